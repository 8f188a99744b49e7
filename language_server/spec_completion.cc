// Completion: what may follow the tokens before the position on its line.
// Keywords and literals come from the token list; names in scope and C
// names from the last check's model (complete or as far as it read); spec
// files from the search path's directories.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "language_server/spec_requests.h"

namespace kivls {

namespace {

using kivg::TokenType;
using nlohmann::json;

// The protocol's CompletionItemKind numbers.
constexpr int kItemFunction = 3;
constexpr int kItemVariable = 6;
constexpr int kItemClass = 7;
constexpr int kItemKeyword = 14;
constexpr int kItemFile = 17;
constexpr int kItemConstant = 21;

// Searches the keyword table for the token type; a type that is not a keyword yields "", which
// becomes an empty label.
const char* Spelling(TokenType type) {
  for (const kivg::Keyword& keyword : kivg::kKeywords) {
    if (keyword.type == type) return keyword.spelling;
  }
  return "";
}

// The detail field is left out when it is empty.
json Item(const std::string& label, int kind, const std::string& detail = {}) {
  json item{{"label", label}, {"kind", kind}};
  if (!detail.empty()) item["detail"] = detail;
  return item;
}

json Keywords(std::initializer_list<TokenType> types) {
  json items = json::array();
  for (const TokenType type : types)
    items.push_back(Item(Spelling(type), kItemKeyword));
  return items;
}

// A keyword counts as a word, so both a partly typed "de" and a whole "def" under the cursor are
// dropped as the prefix being typed.
bool IsWord(const ScannedToken& token) {
  if (token.type == TokenType::NAME) return true;
  for (const kivg::Keyword& keyword : kivg::kKeywords) {
    if (keyword.type == token.type) return true;
  }
  return false;
}

// The tokens before the offset, without the word being typed there.
std::vector<ScannedToken> TokensBefore(const ScannedStatement& statement,
                                       const std::string& text, size_t offset) {
  std::vector<ScannedToken> before;
  for (const ScannedToken& token : statement.tokens) {
    // Tokens are in source order, so the first one starting at or after the cursor ends the tokens
    // before it.
    if (token.begin >= offset) break;
    before.push_back(token);
  }
  if (!before.empty()) {
    const ScannedToken& last = before.back();
    // The last token is being typed when it reaches the cursor and is a word. For "del fo|" the
    // token "fo" ends at the offset, so only [del] is left and the names in scope are proposed.
    const bool typing = last.end >= offset && IsWord(last);
    // An unfinished string is a bad token starting with its quote.
    const bool quoting = last.type == TokenType::BAD &&
                         (text[last.begin] == '"' || text[last.begin] == '\'');
    if (typing || quoting) before.pop_back();
  }
  return before;
}

// Matches only when the count and each type are equal, so a longer prefix never matches a shorter
// shape.
bool Shape(const std::vector<ScannedToken>& tokens,
           std::initializer_list<TokenType> types) {
  if (tokens.size() != types.size()) return false;
  size_t i = 0;
  for (const TokenType type : types) {
    if (tokens[i++].type != type) return false;
  }
  return true;
}

// Anything that is neither a function, a class nor an assignment with a value is reported as a
// variable.
int KindOfDefinition(const kivg::SourceElement& element) {
  if (dynamic_cast<const kivg::FunctionDefinition*>(&element))
    return kItemFunction;
  if (dynamic_cast<const kivg::ClassDefinition*>(&element)) return kItemClass;
  const auto* assignment = dynamic_cast<const kivg::Assignment*>(&element);
  return assignment != nullptr && assignment->value ? kItemConstant
                                                    : kItemVariable;
}

// The main module's definitions as far as the check read them.
const kivg::DefinitionMap* MainDefinitions(const SpecIndex& index) {
  // The complete model is used first, taking the first entry of its modules map. When there is no
  // model, or its modules are empty, this falls back to what the check read, under the empty
  // module key.
  if (const kivg::Generator* model = index.model()) {
    if (!model->modules.empty())
      return model->modules.begin()->second.definitions.get();
  }
  const kivg::Generator* reading = index.check().reading();
  if (reading == nullptr) return nullptr;
  const auto found = reading->moduleDefinitions.find("");
  return found == reading->moduleDefinitions.end() ? nullptr
                                                   : found->second.get();
}

// The names of the scope the offset lies in: the top level, or the body of
// the classes around it.
json NamesInScope(const RequestDocument& document, size_t offset) {
  json items = json::array();
  // Without an index there is no model to ask, so nothing is proposed.
  if (document.index == nullptr) return items;
  const kivg::DefinitionMap* scope = MainDefinitions(*document.index);
  const std::string& text = document.text->text();
  for (const ScannedStatement& statement : ScanStatements(text)) {
    // Statements before the cursor are walked in order, and the scope narrows into each class
    // whose body holds the cursor. For "class A:" then "class B:" then the cursor, the scope goes
    // from the main map to A's to B's. Once a lookup fails the scope is null and the loop stops.
    if (scope == nullptr || statement.begin() >= offset) break;
    if (KindOf(statement) != StatementKind::kClass) continue;
    // The body is taken to end at the newline at or after blockEnd, so a cursor later on the
    // body's last line still counts as inside it.
    size_t bodyEnd = text.find('\n', statement.blockEnd);
    if (bodyEnd == std::string::npos) bodyEnd = text.size();
    // Classes are skipped when the cursor is in their header, past their body, or when they have
    // no body (blockEnd equals the statement's end).
    if (statement.end() >= offset || offset > bodyEnd ||
        statement.blockEnd == statement.end())
      continue;
    // The class is looked up by its name token. If the name is missing or is not a class, the
    // scope becomes null and the result is empty.
    const auto member = scope->find(statement.tokens[1].text);
    const auto* cls =
        member == scope->end()
            ? nullptr
            : dynamic_cast<const kivg::ClassDefinition*>(member->second.get());
    scope = cls != nullptr ? cls->definitions.get() : nullptr;
  }
  if (scope == nullptr) return items;
  for (const auto& [name, element] : *scope)
    items.push_back(Item(name, KindOfDefinition(*element)));
  return items;
}

// For example, "Bound by f with 2 parameters: another definition bound to it must have as many".
std::string BindingDetail(const std::string& function, size_t count) {
  return "Bound by " + function + " with " + std::to_string(count) +
         (count == 1 ? " parameter" : " parameters") +
         ": another definition bound to it must have as many";
}

// The C names the spec binds, each with the definition that binds it first.
json CNames(const RequestDocument& document) {
  json items = json::array();
  if (document.index == nullptr) return items;
  // With a complete model, each C name comes from the walk step that DeclaresPrototype picks for
  // it, in walk order.
  if (const kivg::Generator* model = document.index->model()) {
    const std::vector<kivg::WalkStep>& steps = model->walk.steps();
    for (uint32_t i = 0; i < steps.size(); ++i) {
      if (!kivg::DeclaresPrototype(steps[i], i)) continue;
      items.push_back(Item(
          std::string(steps[i].internalName), kItemFunction,
          BindingDetail(std::string(steps[i].name), steps[i].parameterCount)));
    }
    return items;
  }
  const kivg::Generator* reading = document.index->check().reading();
  if (reading == nullptr) return items;
  // As far as the check read: every module's maps, members included.
  std::map<std::string, std::pair<std::string, size_t>> bound;
  // A stack over every module's maps. Each class's member map is pushed when the class is met, so
  // nested members are visited too.
  std::vector<const kivg::DefinitionMap*> maps;
  for (const auto& entry : reading->moduleDefinitions)
    maps.push_back(entry.second.get());
  while (!maps.empty()) {
    const kivg::DefinitionMap* map = maps.back();
    maps.pop_back();
    for (const auto& [name, element] : *map) {
      if (const auto* cls =
              dynamic_cast<const kivg::ClassDefinition*>(element.get()))
        maps.push_back(cls->definitions.get());
      const auto* function =
          dynamic_cast<const kivg::FunctionDefinition*>(element.get());
      if (function == nullptr) continue;
      // emplace keeps the entry for the first definition this walk reaches for a C name, and later
      // ones are ignored. Iterating the map lists the C names in sorted order.
      bound.emplace(
          function->internalName,
          std::make_pair(name, function->parameters->parameters.size()));
    }
  }
  for (const auto& [cName, binding] : bound)
    items.push_back(Item(cName, kItemFunction,
                         BindingDetail(binding.first, binding.second)));
  return items;
}

// The spec files the search path finds, by the names an include or import
// gives them; the first directory that has a name wins, as in the search.
json SpecFiles(const RequestContext& context) {
  // The suffix that import and include names lack.
  static const std::string kSuffix = ".kivs";
  std::map<std::string, std::string> found;  // name to path
  // A file qualifies only if it is longer than the suffix and ends with it, so a file named just
  // ".kivs" is ignored. emplace keeps the first directory's path, and directories are visited in
  // search order: "a.kivs" in both dir1 and dir2 gives dir1/a.kivs.
  const auto add = [&](const std::string& directory, const std::string& file) {
    if (file.size() <= kSuffix.size() ||
        file.compare(file.size() - kSuffix.size(), kSuffix.size(), kSuffix) !=
            0)
      return;
    const std::string name = file.substr(0, file.size() - kSuffix.size());
    found.emplace(name, directory + "/" + file);
  };
  for (const std::string& directory : context.searchDirectories) {
    // With the error_code overloads, a missing or unreadable directory adds no files and throws
    // nothing, and the iteration stops at its first error.
    std::error_code error;
    std::filesystem::directory_iterator entries(directory, error);
    // A set, so a file both on disk and open in the editor is added once.
    std::set<std::string> files;
    for (; !error && entries != std::filesystem::directory_iterator();
         entries.increment(error)) {
      if (entries->is_regular_file(error))
        files.insert(entries->path().filename().string());
    }
    // Open documents are found before they are saved.
    for (const std::string& path : context.openPaths) {
      // An open path counts only if its parent is exactly this directory: the prefix must match
      // and the last slash must come right after it. With directory "/specs", "/specs/a.kivs"
      // (slash at 6, size 6) gives "a.kivs", but "/specs2/a.kivs" (slash at 7) does not.
      const size_t slash = path.rfind('/');
      if (slash != std::string::npos &&
          path.compare(0, slash, directory) == 0 &&
          slash == (directory == "/" ? 0 : directory.size()))
        files.insert(path.substr(slash + 1));
    }
    for (const std::string& file : files) add(directory, file);
  }
  // found is a map, so the items come sorted by name.
  json items = json::array();
  for (const auto& [name, path] : found)
    items.push_back(Item(name, kItemFile, path));
  return items;
}

}  // namespace

// Chooses the proposals from the shape of the statement's tokens before the cursor, with the word
// being typed left out.
json Completion(const RequestContext& context, const RequestDocument& document,
                const Position& at) {
  const std::string& text = document.text->text();
  const size_t offset = document.text->OffsetOf(at, context.encoding);
  const ScannedStatement statement = StatementAt(text, offset);
  const std::vector<ScannedToken> before =
      TokensBefore(statement, text, offset);

  // Nothing before the cursor means a statement is starting, so the statement keywords are
  // offered.
  if (before.empty())
    return Keywords({TokenType::DEF, TokenType::CLASS, TokenType::DEL,
                     TokenType::IMPORT, TokenType::INCLUDE, TokenType::LIB});
  // A lone "+" or "-" starts a feature statement, and "class" is the only feature offered.
  if (Shape(before, {TokenType::PLUS}) || Shape(before, {TokenType::MINUS}))
    return Keywords({TokenType::CLASS});
  if (Shape(before, {TokenType::INCLUDE}) || Shape(before, {TokenType::IMPORT}))
    return SpecFiles(context);

  const TokenType last = before.back().type;
  const TokenType first = before.front().type;
  // Inside a del list, right after "del" or after a comma, the names that can be deleted are
  // offered.
  if (first == TokenType::DEL &&
      (last == TokenType::DEL || last == TokenType::COMMA))
    return NamesInScope(document, offset);
  // A literal is expected after "name =" (exactly two tokens), or after "=" in a def before any
  // closing parenthesis, that is, as a parameter's default. "def f(a =" therefore offers True,
  // False and None.
  const bool literalExpected =
      last == TokenType::ASSIGN &&
      ((before.size() == 2 && first == TokenType::NAME) ||
       (first == TokenType::DEF &&
        std::none_of(before.begin(), before.end(), [](const ScannedToken& t) {
          return t.type == TokenType::RIGHT_PAREN;
        })));
  if (literalExpected)
    return Keywords({TokenType::TRUE, TokenType::FALSE, TokenType::NONE});
  // After "def f(a) =" the closing parenthesis comes just before "=", so the C names to bind are
  // offered.
  if (first == TokenType::DEF && last == TokenType::ASSIGN &&
      before.size() >= 2 &&
      before[before.size() - 2].type == TokenType::RIGHT_PAREN)
    return CNames(document);
  // Any other shape gets no proposals.
  return json::array();
}

}  // namespace kivls
