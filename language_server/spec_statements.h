// The statements of a spec source as the generator's own lexer reads them,
// with the byte range of every token, for the requests that ask what stands
// at a place in a document (hover, definition, completion) and for the
// outline and the semantic tokens. Nothing here parses: a statement is the
// run of tokens up to a NEWLINE, a block colon or a DEDENT, where the grammar
// ends one, and a block is what lies between a block colon and the DEDENT
// that closes it (in a valid spec, a class body).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "generator/frontend/token.h"

namespace kivls {

struct ScannedToken {
  kivg::TokenType type = kivg::TokenType::END;
  std::string text;  // as the lexer gives it: a string's decoded value
  size_t begin = 0;  // byte offsets in the text
  size_t end = 0;
};

struct ScannedStatement {
  // Without the NEWLINE that ends it; a class header keeps its COLON, which
  // covers the colon alone.
  std::vector<ScannedToken> tokens;
  uint32_t depth = 0;  // blocks open around the statement
  // For a statement that opens a block: the end of the block's last token
  // (the header's own end while the block is empty).
  size_t blockEnd = 0;

  bool empty() const { return tokens.empty(); }
  size_t begin() const { return tokens.empty() ? 0 : tokens.front().begin; }
  size_t end() const { return tokens.empty() ? 0 : tokens.back().end; }
  bool Is(size_t index, kivg::TokenType type) const {
    return index < tokens.size() && tokens[index].type == type;
  }
  // The token covering the offset, or the one that ends there; -1 if none.
  int TokenAt(size_t offset) const;
};

// What a statement is, by its first tokens, as the grammar's rules begin.
enum class StatementKind {
  kOther,
  kLib,       // lib
  kInclude,   // include NAME|STRING
  kImport,    // import NAME|STRING [as NAME]
  kFeature,   // +NAME, -NAME, +class, -class
  kConstant,  // NAME = literal
  kBareName,  // NAME
  kFunction,  // def NAME(parameters) = NAME
  kClass,     // class NAME:
  kDelete,    // del NAME, ...
};
StatementKind KindOf(const ScannedStatement& statement);

// The token of an include's name, of an import's module and of its alias
// (the module's own when it has none), of a definition's name; 0 when the
// statement has none.
size_t NameToken(const ScannedStatement& statement);
size_t AliasToken(const ScannedStatement& statement);

// The pieces of a `def`: its parentheses, its parameters' name tokens in
// order and the C name after "=" (0 for any of them that is missing).
struct FunctionParts {
  size_t open = 0;
  size_t close = 0;
  std::vector<size_t> parameters;
  size_t cName = 0;
};
FunctionParts PartsOf(const ScannedStatement& statement);

// The name tokens of a `del`, in list order.
std::vector<size_t> DeletedNames(const ScannedStatement& statement);

// Every statement of the text, in order; DEDENTs and blank lines make none.
std::vector<ScannedStatement> ScanStatements(const std::string& text);

// The statement of the line holding the offset (with the lines that
// continuation backslashes join to it), as the lexer reads that line alone;
// empty for a blank or comment line. Costs the line, not the document.
ScannedStatement StatementAt(const std::string& text, size_t offset);

// A definition's documentation comment: the run of comment lines directly
// above the statement's first line, each without its "#" and one space
// after it; or, when there is none, the comment that ends the statement's
// line. Empty when there is neither.
std::string DocumentationComment(const std::string& text,
                                 const ScannedStatement& statement);

}  // namespace kivls
