// Writes the generated C header CODE.h that the application includes: the
// declaration of the app spec record, a symbol macro per script-visible name
// and the prototype of every application function the dispatch calls.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "generator/model/generator.h"

namespace kivg {

// Reads the numbers NumberNames gave out; throws
// "Internal error: Symbol not assigned" when it has not run.
void WriteHeader(const Generator& generator, std::ostream& out);

// The header's text for pieces of it, for whoever shows them elsewhere (the
// language server's hover): the prototype of one function step, from its
// return-type line to the line that closes the parameter list; and the name
// of a name's symbol macro, KIV_APP_<id>_SYM_<name>.
void AppendPrototype(const DefinitionWalk& walk, const WalkStep& function,
                     std::string& text);
void AppendSymbolMacroName(const Generator& generator, std::string_view name,
                           std::string& text);

}  // namespace kivg
