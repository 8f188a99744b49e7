/*
 * Splits spec text into statements, each a list of tokens with byte ranges, by running the
 * generator's lexer and mapping its line and column positions back to offsets. ScanStatements
 * reads the whole document into a flat list in which each statement carries its block depth, and a
 * block-opening statement's blockEnd is set, at the DEDENT that closes it, to the end of the last
 * statement inside. StatementAt lexes only the lines around one offset, joined by backslash
 * continuations. Both cut a statement after a block colon, so text after a colon on the same line
 * forms a statement of its own. The remaining functions read one scanned statement: its kind from
 * its first two tokens, the token naming it, an import's alias, a def's parentheses, parameters
 * and assigned name, a del's names, and the comment that documents it.
 */
#include "language_server/spec_statements.h"

#include <algorithm>
#include <memory>

#include "generator/frontend/lexer.h"

namespace kivls {

namespace {

using kivg::TokenType;

bool IsIndentationError(TokenType type) {
  return type == TokenType::UNEXPECTED_INDENT ||
         type == TokenType::MISSING_INDENT ||
         type == TokenType::MISMATCHED_INDENT ||
         type == TokenType::INCONSISTENT_INDENT;
}

// Turns the lexer's lines and columns (lines ended by "\n", columns counted
// in bytes from 1) into offsets of the text, for positions that only move
// forward, as a lexer's do.
class OffsetCounter {
 public:
  OffsetCounter(const std::string& text, size_t from, size_t to)
      : text_(text), lineStart_(from), to_(to) {}

  // Walks forward one newline per line still to go, so calls must come with non-decreasing lines;
  // a line beyond the last newline before to_ answers to_. E.g. text "ab\ncd" from 0: OffsetOf(2,
  // 2) finds the newline at 2, sets lineStart_ to 3 and returns 4, the 'd'.
  size_t OffsetOf(int64_t line, int64_t column) {
    while (line_ < line) {
      const size_t newline = text_.find('\n', lineStart_);
      if (newline == std::string::npos || newline >= to_) return to_;
      lineStart_ = newline + 1;
      ++line_;
    }
    if (column < 1) return lineStart_;
    return std::min(lineStart_ + static_cast<size_t>(column - 1), to_);
  }

 private:
  const std::string& text_;
  size_t lineStart_;
  size_t to_;
  // The line that lineStart_ begins, counted from 1 like the lexer's lines.
  int64_t line_ = 1;
};

// Lexes text[from, to) and hands out each token with its byte range;
// indentation errors are left out (a lone line read out of its block has
// one), END ends it.
template <typename Visit>
void Lex(const std::string& text, size_t from, size_t to, Visit&& visit) {
  // The lexer reads a copy of the range, so its positions are relative to `from`, which
  // OffsetCounter adds back.
  kivg::Lexer lexer(text.substr(from, to - from), std::string());
  OffsetCounter offsets(text, from, to);
  for (;;) {
    // Each token is owned here and freed once its fields are moved out.
    std::unique_ptr<kivg::Token> token(lexer.NextToken());
    if (token->type == TokenType::END) return;
    if (IsIndentationError(token->type)) continue;
    ScannedToken scanned;
    scanned.type = token->type;
    scanned.begin =
        offsets.OffsetOf(token->location.line, token->location.column);
    switch (token->type) {
      // A DEDENT has no text of its own, so it spans nothing at its position.
      case TokenType::DEDENT:
        scanned.end = scanned.begin;
        break;
      case TokenType::NEWLINE:
      case TokenType::COLON:
        // A block colon takes the rest of its line; only the colon is its.
        scanned.end = std::min(scanned.begin + 1, to);
        break;
      default:
        // Other tokens end where the lexer's read position now stands, never before their start.
        scanned.end =
            std::max(scanned.begin,
                     offsets.OffsetOf(lexer.inputLine(), lexer.inputColumn()));
        // A rejected numeral's text ends with the character the lexer did
        // not consume.
        if (token->type == TokenType::BAD &&
            token->text.size() == scanned.end - scanned.begin + 1 &&
            scanned.end < to)
          ++scanned.end;
        break;
    }
    scanned.text = std::move(token->text);
    visit(std::move(scanned));
  }
}

// True when the byte before the newline is a backslash, which joins the next line to this one; an
// empty line never continues.
bool EndsWithContinuation(const std::string& text, size_t lineStart,
                          size_t newline) {
  return newline > lineStart && text[newline - 1] == '\\';
}

// An offset just after a newline starts its own line, and an offset on a newline belongs to the
// line that newline ends.
size_t LineStartOf(const std::string& text, size_t offset) {
  if (offset == 0) return 0;
  const size_t newline = text.rfind('\n', offset - 1);
  return newline == std::string::npos ? 0 : newline + 1;
}

// The offset of the next newline at or after offset, or the text's size on the last line.
size_t LineEndOf(const std::string& text, size_t offset) {
  const size_t newline = text.find('\n', offset);
  return newline == std::string::npos ? text.size() : newline;
}

// The line's text after its leading blanks, if it is a comment line.
bool CommentLine(const std::string& text, size_t start, size_t end,
                 std::string* comment) {
  size_t i = start;
  while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
  // Empty and blank-only lines answer false, so they end a run of comment lines.
  if (i == end || text[i] != '#') return false;
  *comment = text.substr(i, end - i);
  return true;
}

// A comment without its "#", one space after it and trailing blanks.
std::string CommentText(std::string comment) {
  // E.g. "#  note \r" becomes " note": only one space after the mark is removed.
  comment.erase(0, 1);
  if (!comment.empty() && comment[0] == ' ') comment.erase(0, 1);
  while (!comment.empty() && (comment.back() == ' ' || comment.back() == '\t' ||
                              comment.back() == '\r'))
    comment.pop_back();
  return comment;
}

}  // namespace

// Prefers the token whose range holds offset; failing that, the last non-empty token ending
// exactly there, so a cursor just after a name still finds it. E.g. tokens [0,3) and [4,5): offset
// 3 gives 0, offset 5 gives 1, offset 6 gives -1.
int ScannedStatement::TokenAt(size_t offset) const {
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].begin <= offset && offset < tokens[i].end)
      return static_cast<int>(i);
  }
  for (size_t i = tokens.size(); i-- > 0;) {
    if (tokens[i].end == offset && tokens[i].end > tokens[i].begin)
      return static_cast<int>(i);
  }
  return -1;
}

std::vector<ScannedStatement> ScanStatements(const std::string& text) {
  std::vector<ScannedStatement> statements;
  std::vector<size_t> openBlocks;  // statements whose block is open
  ScannedStatement current;
  // End of the last statement finished; a DEDENT gives it to the block it closes.
  size_t lastEnd = 0;
  // Stores a non-empty statement with depth equal to the number of blocks open around it; one
  // ending in a colon then opens its own block, which counts only for the statements after it.
  const auto finish = [&]() {
    if (current.tokens.empty()) return;
    current.depth = static_cast<uint32_t>(openBlocks.size());
    current.blockEnd = current.end();
    lastEnd = current.end();
    const bool opensBlock = current.tokens.back().type == TokenType::COLON;
    statements.push_back(std::move(current));
    current = ScannedStatement();
    if (opensBlock) openBlocks.push_back(statements.size() - 1);
  };
  Lex(text, 0, text.size(), [&](ScannedToken token) {
    switch (token.type) {
      case TokenType::NEWLINE:
        finish();
        return;
      // A DEDENT closes the innermost open block, which ends at the last statement finished before
      // it; blocks still open when the text ends keep their own end.
      case TokenType::DEDENT:
        finish();
        if (!openBlocks.empty()) {
          statements[openBlocks.back()].blockEnd = lastEnd;
          openBlocks.pop_back();
        }
        return;
      // A colon ends its statement at once, so text after it on the same line, as in "class A: x",
      // becomes the next statement, one level deeper.
      case TokenType::COLON:
        current.tokens.push_back(std::move(token));
        finish();
        return;
      default:
        current.tokens.push_back(std::move(token));
        return;
    }
  });
  // Stores a last statement that no newline followed.
  finish();
  return statements;
}

ScannedStatement StatementAt(const std::string& text, size_t offset) {
  offset = std::min(offset, text.size());
  // Extends start back while the line above ends in a backslash, and end forward likewise, so a
  // continued statement is lexed whole.
  size_t start = LineStartOf(text, offset);
  while (start > 0 &&
         EndsWithContinuation(text, LineStartOf(text, start - 1), start - 1))
    start = LineStartOf(text, start - 1);
  size_t end = LineEndOf(text, offset);
  while (end < text.size() &&
         EndsWithContinuation(text, LineStartOf(text, end), end))
    end = LineEndOf(text, end + 1);

  ScannedStatement statement;
  bool ended = false;
  // The range is lexed out of its block, so DEDENTs are ignored; statements before the one holding
  // offset are dropped as each one ends.
  Lex(text, start, end, [&](ScannedToken token) {
    if (ended || token.type == TokenType::DEDENT) return;
    if (token.type == TokenType::NEWLINE) {
      // A statement ends here; one that holds the offset is the answer.
      if (!statement.empty() && offset <= token.begin) ended = true;
      if (!ended) statement = ScannedStatement();
      return;
    }
    statement.tokens.push_back(std::move(token));
    // A statement cut at a colon is the answer if offset lies at or before the colon's end;
    // otherwise the text after it starts afresh, so in "class A: x" an offset on x answers x.
    if (statement.tokens.back().type == TokenType::COLON) {
      if (offset <= statement.end()) {
        ended = true;
      } else {
        statement = ScannedStatement();
      }
    }
  });
  // One line shows no block, so blockEnd is the statement's own end.
  statement.blockEnd = statement.end();
  return statement;
}

std::string DocumentationComment(const std::string& text,
                                 const ScannedStatement& statement) {
  if (statement.empty()) return {};
  std::vector<std::string> lines;
  // Gathers the unbroken run of comment lines directly above the statement's first line, nearest
  // first; a blank or code line stops it.
  size_t lineStart = LineStartOf(text, statement.begin());
  while (lineStart > 0) {
    const size_t above = LineStartOf(text, lineStart - 1);
    std::string comment;
    if (!CommentLine(text, above, lineStart - 1, &comment)) break;
    lines.push_back(CommentText(std::move(comment)));
    lineStart = above;
  }
  std::string documentation;
  for (size_t i = lines.size(); i-- > 0;) {
    documentation += lines[i];
    if (i != 0) documentation += '\n';
  }
  if (!lines.empty()) return documentation;

  // With no comment above, a comment trailing the statement on its last line is used, e.g. "X = 1
  // # one" gives "one".
  const size_t lineEnd = LineEndOf(text, statement.end());
  std::string comment;
  if (CommentLine(text, statement.end(), lineEnd, &comment))
    return CommentText(std::move(comment));
  return {};
}

StatementKind KindOf(const ScannedStatement& statement) {
  // The first token picks the kind and the second must fit it; a malformed start such as "def ("
  // or a lone "include" is kOther.
  if (statement.empty()) return StatementKind::kOther;
  const bool named = statement.Is(1, TokenType::NAME);
  switch (statement.tokens[0].type) {
    case TokenType::LIB:
      return StatementKind::kLib;
    case TokenType::INCLUDE:
      return named || statement.Is(1, TokenType::STRING)
                 ? StatementKind::kInclude
                 : StatementKind::kOther;
    case TokenType::IMPORT:
      return named || statement.Is(1, TokenType::STRING)
                 ? StatementKind::kImport
                 : StatementKind::kOther;
    case TokenType::PLUS:
    case TokenType::MINUS:
      return named || statement.Is(1, TokenType::CLASS)
                 ? StatementKind::kFeature
                 : StatementKind::kOther;
    case TokenType::NAME:
      if (statement.tokens.size() == 1) return StatementKind::kBareName;
      return statement.Is(1, TokenType::ASSIGN) ? StatementKind::kConstant
                                                : StatementKind::kOther;
    case TokenType::DEF:
      return named ? StatementKind::kFunction : StatementKind::kOther;
    case TokenType::CLASS:
      return named ? StatementKind::kClass : StatementKind::kOther;
    case TokenType::DEL:
      return named ? StatementKind::kDelete : StatementKind::kOther;
    default:
      return StatementKind::kOther;
  }
}

// 0 is both the answer for kinds whose name comes first and the fallback for kLib, kDelete and
// kOther, so callers check KindOf first. For "+ class" token 1 is the CLASS keyword.
size_t NameToken(const ScannedStatement& statement) {
  switch (KindOf(statement)) {
    case StatementKind::kConstant:
    case StatementKind::kBareName:
      return 0;
    case StatementKind::kInclude:
    case StatementKind::kImport:
    case StatementKind::kFeature:
    case StatementKind::kFunction:
    case StatementKind::kClass:
      return 1;
    default:
      return 0;
  }
}

// 0 means no alias, since token 0 is the keyword: "import a as b" gives 3, "import a" gives 1, and
// an import by string gives 0.
size_t AliasToken(const ScannedStatement& statement) {
  if (KindOf(statement) != StatementKind::kImport) return 0;
  if (statement.Is(2, TokenType::AS) && statement.Is(3, TokenType::NAME))
    return 3;
  return statement.Is(1, TokenType::NAME) ? 1 : 0;
}

FunctionParts PartsOf(const ScannedStatement& statement) {
  FunctionParts parts;
  if (KindOf(statement) != StatementKind::kFunction ||
      !statement.Is(2, TokenType::LEFT_PAREN))
    return parts;
  parts.open = 2;
  // A NAME counts as a parameter only right after "(", ",", "*" or "**", so names inside defaults
  // are skipped. E.g. "def f(a, *b, c=d)" gives 3, 6 and 8, with close 11.
  bool nameExpected = true;
  for (size_t i = 3; i < statement.tokens.size(); ++i) {
    const TokenType type = statement.tokens[i].type;
    if (type == TokenType::RIGHT_PAREN) {
      parts.close = i;
      break;
    }
    if (type == TokenType::NAME && nameExpected) parts.parameters.push_back(i);
    nameExpected = type == TokenType::COMMA || type == TokenType::ASTERISK ||
                   type == TokenType::DOUBLE_ASTERISK;
  }
  // A ")" followed by "= NAME" makes that name cName; without a ")" close stays 0 and no cName is
  // sought.
  if (parts.close != 0 && statement.Is(parts.close + 1, TokenType::ASSIGN) &&
      statement.Is(parts.close + 2, TokenType::NAME))
    parts.cName = parts.close + 2;
  return parts;
}

std::vector<size_t> DeletedNames(const ScannedStatement& statement) {
  std::vector<size_t> names;
  if (KindOf(statement) != StatementKind::kDelete) return names;
  // Names sit at odd indices, split by commas; the walk stops at the first missing name or comma,
  // so "del a, b, c" gives 1, 3 and 5, and "del a b" gives only 1.
  for (size_t i = 1; i < statement.tokens.size(); i += 2) {
    if (!statement.Is(i, TokenType::NAME)) break;
    names.push_back(i);
    if (!statement.Is(i + 1, TokenType::COMMA)) break;
  }
  return names;
}

}  // namespace kivls
