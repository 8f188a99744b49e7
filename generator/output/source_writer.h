// Writes the generated C source CODE.c: the dispatch function that routes the
// engine's app-function calls to the application's C functions, and the
// KivAppSpec record holding the encoded spec and the check value.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "generator/model/generator.h"

namespace kivg {

// headerFileName is the file part of the header written beside this source,
// named by the source's #include. Requires NumberNames to have numbered the
// names; throws a message text on an internal error.
void WriteSource(const Generator& generator, std::ostream& out,
                 const std::string& headerFileName);

// The encoded spec's bytes for one definition step (or class end) of the walk
// in the given app spec encoding, appended to bytes; false when the step has
// no entry there: a bare name in the newer encodings, or one with a reserved
// number in the oldest, and a module's steps (the writer marks a module's
// start itself). The writer's own code, for whoever shows an entry elsewhere.
bool AppendDefinitionEntry(const DefinitionWalk& walk, uint8_t version,
                           const WalkStep& step, std::string& bytes);

// A 32-bit value as the record writes the check value: exactly eight
// upper-case hexadecimal digits.
std::string HexWord(uint32_t value);

}  // namespace kivg
