// The statements the requests read a document by: what each is, where its
// tokens lie, which block holds it, the one line read alone, and the
// documentation comment of a definition.
#include "language_server/spec_statements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivls {
namespace {

// "kind depth name@begin-end" for each statement, its name token's text
// and place.
std::vector<std::string> Rows(const std::string& text) {
  std::vector<std::string> rows;
  for (const ScannedStatement& statement : ScanStatements(text)) {
    const ScannedToken& name = statement.tokens[NameToken(statement)];
    rows.push_back(std::to_string(static_cast<int>(KindOf(statement))) + " " +
                   std::to_string(statement.depth) + " " + name.text + "@" +
                   std::to_string(name.begin) + "-" + std::to_string(name.end));
  }
  return rows;
}

// The row of a statement whose name token is the needle, where it first
// stands after `after`.
std::string Row(const std::string& text, StatementKind kind, int depth,
                const std::string& name, const std::string& needle,
                const std::string& after = {}) {
  const size_t begin = text.find(needle, text.find(after) + after.size());
  return std::to_string(static_cast<int>(kind)) + " " + std::to_string(depth) +
         " " + name + "@" + std::to_string(begin) + "-" +
         std::to_string(begin + needle.size());
}

TEST(SpecStatements, KindsDepthsAndNamePlaces) {
  const std::string text =
      "lib\n"
      "include \"a b\"\n"
      "import m as n\n"
      "+class\n"
      "class C:  # members\n"
      "\tdef f(x, *y, **z) = F\n"
      "\tclass D:\n"
      "\t\tk = 'a#b'  # a string holds no comment\n"
      "del k, \\\n"
      "  f\n"
      "bare\r\n"
      "x = 1\n";
  EXPECT_EQ(Rows(text),
            (std::vector<std::string>{
                Row(text, StatementKind::kLib, 0, "lib", "lib"),
                // A string's place takes its quotes, its text the value.
                Row(text, StatementKind::kInclude, 0, "a b", "\"a b\""),
                Row(text, StatementKind::kImport, 0, "m", "m", "import"),
                Row(text, StatementKind::kFeature, 0, "class", "class"),
                Row(text, StatementKind::kClass, 0, "C", "C"),
                Row(text, StatementKind::kFunction, 1, "f", "f", "def"),
                Row(text, StatementKind::kClass, 1, "D", "D"),
                Row(text, StatementKind::kConstant, 2, "k", "k"),
                Row(text, StatementKind::kDelete, 0, "del", "del"),
                Row(text, StatementKind::kBareName, 0, "bare", "bare"),
                Row(text, StatementKind::kConstant, 0, "x", "x", "bare"),
            }));
  const std::vector<ScannedStatement> statements = ScanStatements(text);
  // The class keeps its colon alone; its block reaches the nested class's
  // last token.
  EXPECT_EQ(statements[4].tokens.back().end, text.find(':') + 1);
  EXPECT_EQ(statements[4].blockEnd, statements[7].end());
  EXPECT_EQ(statements[6].blockEnd, statements[7].end());
  EXPECT_EQ(statements[7].end(), text.find("'  #") + 1);
  // The continued del holds both names, the second on the next line.
  EXPECT_EQ(DeletedNames(statements[8]), (std::vector<size_t>{1, 3}));
  EXPECT_EQ(statements[8].tokens[3].begin, text.find("  f\n") + 2);
  // def f ( x , * y , ** z ) = F
  const FunctionParts parts = PartsOf(statements[5]);
  EXPECT_EQ(parts.open, 2u);
  EXPECT_EQ(parts.parameters, (std::vector<size_t>{3, 6, 9}));
  EXPECT_EQ(parts.close, 10u);
  EXPECT_EQ(statements[5].tokens[parts.cName].text, "F");
  EXPECT_EQ(AliasToken(statements[2]), 3u);
}

TEST(SpecStatements, OneLineReadAlone) {
  const std::string text =
      "class C:\n"
      "    def f(a,\\\n"
      "          b) = F\n"
      "    y = \"x\\\n"
      "z\"\n"
      "\n"
      "# note\n";
  const struct {
    const char* at;     // the offset is where this text starts
    const char* first;  // the statement's first token, or none
    size_t tokens;
  } cases[] = {
      {"C:", "class", 3},
      {"def", "def", 9},  // continued on the next line
      {"b)", "def", 9},   // on that next line
      {"y =", "y", 3},    // a string continued by an escaped newline
      {"z\"", "y", 3},
      {"\n\n", "y", 3},     // just past the statement's end
      {"\n#", nullptr, 0},  // a blank line
      {"# note", nullptr, 0},
  };
  for (const auto& c : cases) {
    const ScannedStatement statement = StatementAt(text, text.find(c.at));
    EXPECT_EQ(statement.tokens.size(), c.tokens) << c.at;
    if (c.first != nullptr && !statement.empty()) {
      EXPECT_EQ(statement.tokens.front().text, c.first) << c.at;
    }
  }
}

TEST(SpecStatements, DocumentationComments) {
  const struct {
    const char* text;
    const char* definition;  // a text inside it
    const char* comment;
  } cases[] = {
      {"# one\n#  two\n#\nx = 1\n", "x =", "one\n two\n"},
      {"  # indented\n  x = 1\n", "x =", "indented"},
      {"# far\n\nx = 1\n", "x =", ""},
      {"y = 0 # y's own\nx = 1\n", "x =", ""},
      {"x = 1 #tail \n", "x =", "tail"},
      {"s = \"# in a string\"\n", "s =", ""},
      {"class C:  # the class\n    m = 1\n", "C:", "the class"},
      {"# crlf\r\nx = 1\r\n", "x =", "crlf"},
  };
  for (const auto& c : cases) {
    const std::string text = c.text;
    const ScannedStatement statement =
        StatementAt(text, text.find(c.definition));
    EXPECT_EQ(DocumentationComment(text, statement), c.comment) << c.text;
  }
}

}  // namespace
}  // namespace kivls
