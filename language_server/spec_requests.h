// The requests that ask what the build will make of a spec, answered from the
// last check of the document: hover (what a name is, its symbol numbers, the
// header's macro and prototype, its documentation comment), the code lens
// with the check value, go to definition and the document's links. The
// outline, completion and semantic tokens have files of their own; all of
// them share what this header declares.
#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "generator/frontend/source_element.h"
#include "language_server/editor_diagnostics.h"
#include "language_server/spec_index.h"
#include "language_server/spec_statements.h"
#include "language_server/text_document.h"

namespace kivls {

// What the server lends a request.
struct RequestContext {
  PositionEncoding encoding = PositionEncoding::kUtf16;
  // The document at a normal absolute path: the open one, or the disk's.
  DocumentLookup lookup;
  // The normal absolute path a source name stands for by the search path
  // rule kivg applies to includes and modules (open documents first);
  // empty when no file is found.
  std::function<std::string(const std::string& name)> resolve;
  // The search path's directories as normal absolute paths, in order.
  std::vector<std::string> searchDirectories;
  // The paths of the open documents that are files.
  std::vector<std::string> openPaths;
};

// The document a request is about, with the check that speaks for it.
struct RequestDocument {
  std::string uri;
  std::string path;  // normal absolute; empty for a document that is no file
  const TextDocument* text = nullptr;
  // The last check that read the document (its own, or one of a document
  // that includes it); null before the first check.
  SpecIndex* index = nullptr;
  // The name the check's locations give this document.
  std::string fileName;
  // The document the check checked: this one, or the one including it.
  DocumentView checked;
};

// The generator location of a byte offset of the document.
kivg::SourceLocation LocationOf(const RequestDocument& document, size_t offset);

// The protocol's Location of a generator location of the check; null when
// the file cannot be placed.
nlohmann::json LocationJson(const RequestContext& context,
                            const RequestDocument& document,
                            const kivg::SourceLocation& location);

// The file an include or import statement names (the name token at
// `token`): the file the check read for it, else the one the search path
// finds now; empty when there is none.
std::string TargetOf(const RequestContext& context,
                     const RequestDocument& document,
                     const ScannedStatement& statement, size_t token);

nlohmann::json Hover(const RequestContext& context,
                     const RequestDocument& document, const Position& at);
nlohmann::json CodeLenses(const RequestDocument& document);
nlohmann::json Definition(const RequestContext& context,
                          const RequestDocument& document, const Position& at);
nlohmann::json DocumentLinks(const RequestContext& context,
                             const RequestDocument& document);

// spec_outline.cc: the document's definitions, imports and includes, classes
// holding their members; and the definitions of every open document and of
// the files their checks read whose names hold the query.
nlohmann::json DocumentSymbols(const RequestContext& context,
                               const RequestDocument& document);
nlohmann::json WorkspaceSymbols(const RequestContext& context,
                                const std::vector<RequestDocument>& open,
                                const std::string& query);

// spec_completion.cc: what may follow where the position stands.
nlohmann::json Completion(const RequestContext& context,
                          const RequestDocument& document, const Position& at);

// semantic_tokens.cc: the legend the server announces, and the tokens of
// the whole document coded as the protocol asks.
nlohmann::json SemanticTokensLegend();
nlohmann::json SemanticTokens(const RequestContext& context,
                              const RequestDocument& document);

}  // namespace kivls
