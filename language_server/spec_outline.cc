// The outline of a document and the workspace's symbols, from the statements
// of each file as the lexer reads them, so that a document with an error
// still has its outline.
#include <algorithm>
#include <cctype>
#include <set>

#include "language_server/spec_requests.h"

namespace kivls {

namespace {

using nlohmann::json;

// The protocol's SymbolKind numbers.
constexpr int kSymbolFile = 1;
constexpr int kSymbolModule = 2;
constexpr int kSymbolClass = 5;
constexpr int kSymbolMethod = 6;
constexpr int kSymbolFunction = 12;
constexpr int kSymbolVariable = 13;
constexpr int kSymbolConstant = 14;

// Classes nested deeper than this show their members at this depth: an
// outline that deep is of no use, and the reply stays shallow for the JSON
// writer, which recurses.
constexpr uint32_t kMaxOutlineDepth = 64;

// nameToken indexes the token whose text names the symbol and whose range is its selection range.
struct Symbol {
  std::string name;
  int kind = 0;
  std::string detail;
  size_t nameToken = 0;
};

// The symbol a statement declares; kind 0 when it declares none.
Symbol SymbolOf(const RequestContext& context, const RequestDocument& document,
                const ScannedStatement& statement) {
  Symbol symbol;
  const std::string& text = document.text->text();
  // The text runs from the first token's begin to the last token's end, with the spacing between
  // them kept, as in "(a, b=1)".
  const auto textFrom = [&](size_t first, size_t last) {
    return text.substr(
        statement.tokens[first].begin,
        statement.tokens[last].end - statement.tokens[first].begin);
  };
  switch (KindOf(statement)) {
    case StatementKind::kFunction: {
      const FunctionParts parts = PartsOf(statement);
      // A function inside a class body has a depth above 0 and is shown as a method.
      symbol.kind = statement.depth > 0 ? kSymbolMethod : kSymbolFunction;
      symbol.nameToken = 1;
      // close is 0 when the parameter list has no closing parenthesis; then the detail holds only
      // " = cname", if a C name is bound.
      if (parts.close != 0) symbol.detail = textFrom(parts.open, parts.close);
      if (parts.cName != 0)
        symbol.detail += " = " + statement.tokens[parts.cName].text;
      break;
    }
    case StatementKind::kClass:
      symbol.kind = kSymbolClass;
      symbol.nameToken = 1;
      break;
    case StatementKind::kConstant:
      symbol.kind = kSymbolConstant;
      // Tokens 2 to the last hold the value after the name and "=".
      if (statement.tokens.size() > 2)
        symbol.detail = textFrom(2, statement.tokens.size() - 1);
      break;
    case StatementKind::kBareName:
      symbol.kind = kSymbolVariable;
      break;
    case StatementKind::kImport:
    case StatementKind::kInclude: {
      const bool imported = KindOf(statement) == StatementKind::kImport;
      symbol.kind = imported ? kSymbolModule : kSymbolFile;
      // An import is named by its alias when it has one, otherwise by the module token 1; an
      // include always uses token 1.
      symbol.nameToken = imported ? AliasToken(statement) : 1;
      if (symbol.nameToken == 0) symbol.nameToken = 1;
      // The detail is the path that was read or resolved; when there is none, it says "name.kivs
      // not found".
      symbol.detail = TargetOf(context, document, statement, 1);
      if (symbol.detail.empty())
        symbol.detail = statement.tokens[1].text + ".kivs not found";
      break;
    }
    default:
      return symbol;
  }
  symbol.name = statement.tokens[symbol.nameToken].text;
  if (symbol.name.empty()) symbol.kind = 0;  // the protocol wants a name
  return symbol;
}

Range RangeBetween(const RequestContext& context,
                   const RequestDocument& document, size_t begin, size_t end) {
  return {document.text->PositionOf(begin, context.encoding),
          document.text->PositionOf(end, context.encoding)};
}

// The query must already be lowercase. The name is lowered here, so the match ignores case, and an
// empty query matches every name.
bool Contains(const std::string& name, const std::string& lowerQuery) {
  if (lowerQuery.empty()) return true;
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return lower.find(lowerQuery) != std::string::npos;
}

}  // namespace

json DocumentSymbols(const RequestContext& context,
                     const RequestDocument& document) {
  // A class whose members are still being gathered; depth is its clamped statement depth.
  struct Open {
    json symbol;
    json children = json::array();
    uint32_t depth;
  };
  json top = json::array();
  std::vector<Open> open;
  const auto target = [&]() -> json& {
    return open.empty() ? top : open.back().children;
  };
  // Closes every open class at the given depth or deeper, attaching its children and adding it to
  // its parent or to the top. A statement at depth d thus lands in the class at depth d - 1. For
  // class A at depth 0 with def f at depth 1, f goes under A, and the next statement at depth 0
  // closes A.
  const auto closeTo = [&](uint32_t depth) {
    while (!open.empty() && open.back().depth >= depth) {
      Open finished = std::move(open.back());
      open.pop_back();
      finished.symbol["children"] = std::move(finished.children);
      target().push_back(std::move(finished.symbol));
    }
  };
  for (const ScannedStatement& statement :
       ScanStatements(document.text->text())) {
    // Depths are clamped, so members of classes nested too deeply join the class at the deepest
    // level kept.
    const uint32_t depth = std::min(statement.depth, kMaxOutlineDepth);
    closeTo(depth);
    const Symbol symbol = SymbolOf(context, document, statement);
    if (symbol.kind == 0) continue;
    const ScannedToken& name = statement.tokens[symbol.nameToken];
    // The range runs from the statement's start to its blockEnd, so a class covers its body; the
    // selection range is just the name.
    json item{
        {"name", symbol.name},
        {"kind", symbol.kind},
        {"range", RangeJson(RangeBetween(context, document, statement.begin(),
                                         statement.blockEnd))},
        {"selectionRange",
         RangeJson(RangeBetween(context, document, name.begin, name.end))}};
    if (!symbol.detail.empty()) item["detail"] = symbol.detail;
    // Only classes shallower than the limit are opened. A class at the limit is added as a leaf,
    // and its members, clamped to the same depth, become its siblings.
    if (symbol.kind == kSymbolClass && statement.depth < kMaxOutlineDepth) {
      open.push_back(Open{std::move(item), json::array(), depth});
    } else {
      target().push_back(std::move(item));
    }
  }
  // Flushes the classes still open when the document ends.
  closeTo(0);
  return top;
}

json WorkspaceSymbols(const RequestContext& context,
                      const std::vector<RequestDocument>& open,
                      const std::string& query) {
  std::string lowerQuery = query;
  std::transform(
      lowerQuery.begin(), lowerQuery.end(), lowerQuery.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      });
  json symbols = json::array();
  // Each file is listed once, even when several open documents' checks read it.
  std::set<std::string> seen;  // URIs already listed
  const auto list = [&](const RequestDocument& file) {
    if (!seen.insert(file.uri).second) return;
    std::vector<std::string> classes;  // around the statement
    for (const ScannedStatement& statement :
         ScanStatements(file.text->text())) {
      // classes holds the names of the classes around the statement. It is cut back to the
      // statement's depth, and a class found at depth d replaces entry d, so its members at depth
      // d + 1 see it.
      classes.resize(std::min<size_t>(classes.size(), statement.depth));
      const Symbol symbol = SymbolOf(context, file, statement);
      if (symbol.kind == kSymbolClass) {
        classes.resize(statement.depth);
        classes.push_back(symbol.name);
      }
      // Includes (file symbols) are not listed, and names that do not match the query are skipped.
      if (symbol.kind == 0 || symbol.kind == kSymbolFile ||
          !Contains(symbol.name, lowerQuery))
        continue;
      const ScannedToken& name = statement.tokens[symbol.nameToken];
      json item{{"name", symbol.name},
                {"kind", symbol.kind},
                {"location",
                 {{"uri", file.uri},
                  {"range", RangeJson(RangeBetween(context, file, name.begin,
                                                   name.end))}}}};
      // The enclosing class names are joined with ":", for example "A:B" for a member of B inside
      // A.
      const size_t outer = std::min<size_t>(classes.size(), statement.depth);
      if (outer > 0) {
        std::string container = classes[0];
        for (size_t i = 1; i < outer; ++i) container += ":" + classes[i];
        item["containerName"] = container;
      }
      symbols.push_back(std::move(item));
    }
  };
  for (const RequestDocument& document : open) {
    list(document);
    if (document.index == nullptr) continue;
    // The files its check read, from the editor where they are open.
    for (const std::string& path : document.index->check().pathsAsked()) {
      const DocumentView view = context.lookup(path);
      if (view.text == nullptr) continue;
      RequestDocument file;
      file.uri = view.uri;
      file.path = path;
      file.text = view.text;
      list(file);
    }
  }
  return symbols;
}

}  // namespace kivls
