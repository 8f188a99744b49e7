// The server's side of the requests about documents: it finds the document,
// brings its check up to date, picks the check that speaks for it and hands
// the request to the code that answers it (spec_requests.h).
#include "generator/driver/source_stack.h"
#include "language_server/document_file_system.h"
#include "language_server/language_server.h"
#include "language_server/uri.h"

namespace kivls {

namespace {

using nlohmann::json;

// Fails unless params holds a "position" object whose line and character are both integers. Both
// are checked before either is stored, so a failed read leaves *position untouched.
bool ReadPosition(const json& params, Position* position) {
  const auto found = params.find("position");
  if (found == params.end() || !found->is_object()) return false;
  const auto line = found->find("line");
  const auto character = found->find("character");
  if (line == found->end() || character == found->end() ||
      !line->is_number_integer() || !character->is_number_integer())
    return false;
  position->line = line->get<int64_t>();
  position->character = character->get<int64_t>();
  return true;
}

}  // namespace

// Returns false only for a method that is none of the document requests, which leaves it to the
// caller. Hover and completion answer from an including document's check when one read this file;
// definition and the list requests use the document's own check.
bool LanguageServer::AnswerDocumentRequest(const std::string& method,
                                           const json& id, const json& params) {
  using Answer =
      json (*)(const RequestContext&, const RequestDocument&, const Position&);
  Answer atPosition = nullptr;
  bool preferIncluder = false;
  if (method == "textDocument/hover") {
    atPosition = Hover;
    preferIncluder = true;
  } else if (method == "textDocument/definition") {
    atPosition = Definition;
  } else if (method == "textDocument/completion") {
    atPosition = Completion;
    preferIncluder = true;
  } else if (method == "workspace/symbol") {
    // The symbols span every open document, so stale ones are checked first and each is viewed
    // with its own check. A missing or non-string query counts as empty.
    CheckStaleDocuments();
    const auto query = params.find("query");
    std::vector<RequestDocument> open;
    for (auto& entry : documents_) open.push_back(ViewFor(entry.second, false));
    Respond(id, WorkspaceSymbols(Context(), open,
                                 query != params.end() && query->is_string()
                                     ? query->get<std::string>()
                                     : std::string()));
    return true;
  } else if (method != "textDocument/documentSymbol" &&
             method != "textDocument/documentLink" &&
             method != "textDocument/semanticTokens/full" &&
             method != "textDocument/codeLens") {
    return false;
  }

  OpenDocument* document = Find(params);
  if (document == nullptr) {
    // Not open: nothing is known of it.
    Respond(id, atPosition != nullptr || method == "textDocument/codeLens"
                    ? json()
                    : json::array());
    return true;
  }
  // A request right after a change sees the changed text checked.
  if (document->stale) CheckStaleDocuments();
  const RequestContext context = Context();
  const RequestDocument view = ViewFor(*document, preferIncluder);
  if (atPosition != nullptr) {
    Position position;
    // The position is read only after the document is found, so an unknown document answers null
    // even without a valid position.
    if (!ReadPosition(params, &position)) {
      RespondError(id, -32602, "Invalid params: a position is needed");
      return true;
    }
    Respond(id, atPosition(context, view, position));
  } else if (method == "textDocument/documentSymbol") {
    Respond(id, DocumentSymbols(context, view));
  } else if (method == "textDocument/documentLink") {
    Respond(id, DocumentLinks(context, view));
  } else if (method == "textDocument/semanticTokens/full") {
    Respond(id, SemanticTokens(context, view));
  } else {
    // Code lenses need only the view, not the context.
    Respond(id, CodeLenses(view));
  }
  return true;
}

// Built afresh for each request. Its lambdas capture this, so they hold only while the server
// lives. resolve searches the search path through a file system given the open documents' texts by
// path; a file that cannot be opened gives an empty string, and any other result gives its
// resolved path.
RequestContext LanguageServer::Context() {
  RequestContext context;
  context.encoding = encoding_;
  context.lookup = [this](const std::string& path) { return ViewOfPath(path); };
  context.resolve = [this](const std::string& name) {
    DocumentFileSystem files(
        [this](const std::string& path) -> const std::string* {
          const auto found = uriOfPath_.find(path);
          return found == uriOfPath_.end()
                     ? nullptr
                     : &documents_.at(found->second).text.text();
        },
        root_);
    const kivg::SourceText text =
        kivg::FindSourceFile(files, searchPath_, name);
    return text.status == kivg::SourceText::kOpenFailed
               ? std::string()
               : files.Resolve(text.path);
  };
  // An empty search-path entry stands for the root itself. Every entry becomes a normal absolute
  // path against the root.
  for (const std::string& entry : searchPath_)
    context.searchDirectories.push_back(
        NormalPath(AbsolutePath(root_, entry.empty() ? "." : entry)));
  for (const auto& entry : uriOfPath_) context.openPaths.push_back(entry.first);
  return context;
}

SpecIndex* LanguageServer::IndexOf(OpenDocument& document) {
  if (!document.check) return nullptr;
  // The index is built from the current check by the first request that needs it and then kept; a
  // document with no check gets null.
  if (!document.index)
    document.index = std::make_unique<SpecIndex>(*document.check);
  return document.index.get();
}

RequestDocument LanguageServer::ViewFor(OpenDocument& document,
                                        bool preferIncluder) {
  // The view always shows the document's own URI and text. Only the check behind it (index,
  // checked document, file name) may come from another open document.
  RequestDocument view;
  view.uri = document.uri;
  view.path = document.path;
  view.text = &document.text;
  view.checked = DocumentView{document.uri, &document.text};
  OpenDocument* speaker = &document;
  // Takes the first open document, in URI order, whose check has a model and read this path. A
  // document without a path is never searched for this way.
  if (preferIncluder && !document.path.empty()) {
    for (auto& entry : documents_) {
      OpenDocument& other = entry.second;
      if (&other == &document || !other.check ||
          other.check->model() == nullptr)
        continue;
      const std::string name = other.check->FileNameOf(document.path);
      // An empty name means the other check never read this path. A name equal to that check's
      // main file name is skipped, so another check speaks only for a file it included or
      // imported.
      if (name.empty() || name == other.check->mainFileName()) continue;
      speaker = &other;
      view.fileName = name;
      view.checked = DocumentView{other.uri, &other.text};
      break;
    }
  }
  view.index = IndexOf(*speaker);
  // With no includer speaking, the file name is the document's own main file. Without a check, the
  // index is null and the file name stays empty.
  if (speaker == &document && document.check)
    view.fileName = document.check->mainFileName();
  return view;
}

}  // namespace kivls
