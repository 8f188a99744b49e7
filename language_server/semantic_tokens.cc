// Semantic tokens: each name of the document coloured by what it names, as
// the statements declare it, and a `del` name by what the last check says it
// removed. The TextMate grammar colours by shape; this is by meaning.
#include <vector>

#include "language_server/spec_requests.h"

namespace kivls {

namespace {

using nlohmann::json;

// Indexes into the legend's lists.
enum TokenKind : int {
  kFunction,
  kParameter,
  kVariable,
  kClass,
  kNamespace,
  kCFunction,
};
// Each modifier is one bit whose position is its index in the legend's tokenModifiers, so a
// declared constant gets kDeclaration | kReadonly = 3.
constexpr int kDeclaration = 1 << 0;
constexpr int kReadonly = 1 << 1;

// One token to colour: token indexes the statement's tokens, kind is a TokenKind and modifiers is
// a set of the bits above.
struct Coloured {
  size_t token;
  int kind;
  int modifiers;
};

// Appends to out the tokens of one statement that name something. SemanticTokens encodes them in
// the order they are pushed, each relative to the one before.
void Colour(const ScannedStatement& statement, const RequestDocument& document,
            std::vector<Coloured>& out) {
  switch (KindOf(statement)) {
    case StatementKind::kFunction: {
      out.push_back({1, kFunction, kDeclaration});
      const FunctionParts parts = PartsOf(statement);
      for (const size_t parameter : parts.parameters)
        out.push_back({parameter, kParameter, kDeclaration});
      // cName is 0 when no C name is bound, since token 0 never holds it.
      if (parts.cName != 0) out.push_back({parts.cName, kCFunction, 0});
      break;
    }
    case StatementKind::kClass:
      out.push_back({1, kClass, kDeclaration});
      break;
    case StatementKind::kConstant:
      out.push_back({0, kVariable, kDeclaration | kReadonly});
      break;
    case StatementKind::kBareName:
      out.push_back({0, kVariable, kDeclaration});
      break;
    case StatementKind::kImport: {
      const size_t alias = AliasToken(statement);
      // When the alias is token 1 itself, only the alias push below colours it, so the same token
      // is not encoded twice. An alias of 0 means the import has none.
      if (statement.Is(1, kivg::TokenType::NAME) && alias != 1)
        out.push_back({1, kNamespace, 0});
      if (alias != 0) out.push_back({alias, kNamespace, kDeclaration});
      break;
    }
    case StatementKind::kDelete: {
      const std::vector<size_t> names = DeletedNames(statement);
      // The location of token 1, where the del list starts, together with the name's position i,
      // is the key DeletionAt matches. Without an index no deletion is found, and every name is
      // coloured as a plain variable.
      const kivg::SourceLocation list =
          document.index != nullptr
              ? LocationOf(document, statement.tokens[1].begin)
              : kivg::SourceLocation();
      for (size_t i = 0; i < names.size(); ++i) {
        const SpecCheck::Deletion* deletion =
            document.index != nullptr ? document.index->DeletionAt(list, i)
                                      : nullptr;
        int kind = kVariable;
        int modifiers = 0;
        // The kind follows the removed element's type. An assignment with a value was a constant
        // and gets readonly. A bare name, or a name with no recorded deletion, stays a plain
        // variable.
        if (deletion != nullptr) {
          const kivg::SourceElement* removed = deletion->removed.get();
          if (dynamic_cast<const kivg::FunctionDefinition*>(removed)) {
            kind = kFunction;
          } else if (dynamic_cast<const kivg::ClassDefinition*>(removed)) {
            kind = kClass;
          } else if (const auto* assignment =
                         dynamic_cast<const kivg::Assignment*>(removed)) {
            if (assignment->value) modifiers = kReadonly;
          }
        }
        out.push_back({names[i], kind, modifiers});
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

// The order of tokenTypes must match TokenKind and the order of tokenModifiers must match the bit
// positions, because the data holds these indexes.
json SemanticTokensLegend() {
  return json{{"tokenTypes",
               {"function", "parameter", "variable", "class", "namespace",
                "cFunction"}},
              {"tokenModifiers", {"declaration", "readonly"}}};
}

// Each token becomes five integers: line delta, start delta, length, kind and modifiers. The start
// delta is relative to the previous start only on the same line. Tokens at (2,4) length 3 and then
// (2,10) length 5 give 2,4,3,… and 0,6,5,…, and a following token at (5,1) gives 3,1,….
json SemanticTokens(const RequestContext& context,
                    const RequestDocument& document) {
  std::vector<int64_t> data;
  Position previous;
  std::vector<Coloured> coloured;
  for (const ScannedStatement& statement :
       ScanStatements(document.text->text())) {
    // Reused for each statement, so its storage is allocated once.
    coloured.clear();
    Colour(statement, document, coloured);
    for (const Coloured& c : coloured) {
      const ScannedToken& token = statement.tokens[c.token];
      const Position start =
          document.text->PositionOf(token.begin, context.encoding);
      const Position end =
          document.text->PositionOf(token.end, context.encoding);
      // The format cannot hold a token that spans lines or is empty, so such tokens are skipped.
      // previous is left unchanged, so the next delta is still measured from the last token
      // encoded.
      if (end.line != start.line || end.character <= start.character) continue;
      data.push_back(start.line - previous.line);
      data.push_back(start.line == previous.line
                         ? start.character - previous.character
                         : start.character);
      data.push_back(end.character - start.character);
      data.push_back(c.kind);
      data.push_back(c.modifiers);
      previous = start;
    }
  }
  return json{{"data", data}};
}

}  // namespace kivls
