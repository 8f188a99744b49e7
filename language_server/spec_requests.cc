/*
 * Answers the hover, definition, code lens and document link requests, and supplies location
 * helpers shared with the other request files. A request finds the statement and token at the
 * editor position by scanning the text. It then asks the document's SpecIndex, when there is one,
 * about the complete numbered model, or about what the check read when the check stopped early.
 * HoverWriter picks a text by statement kind and builds markdown with macro lines, prototypes,
 * encoded bytes and the documentation comment, and says when numbers are not yet known. LocationOf
 * turns byte offsets into the 1-based locations that the index matches, and LocationJson turns
 * such locations back into editor ranges.
 */
#include "language_server/spec_requests.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "format/reserved_names.h"
#include "format/spec_file_format.h"
#include "format/value_coding.h"
#include "generator/output/header_writer.h"
#include "generator/output/source_writer.h"

namespace kivls {

namespace {

using kivg::StepKind;
using kivg::TokenType;
using kivg::WalkStep;
using nlohmann::json;
namespace reserved_names = kivformat::reserved_names;

// Markdown inline code that holds any text.
std::string Code(std::string_view text) {
  // Uses one backtick, or a double-backtick fence padded with spaces when the text holds a
  // backtick: "a`b" becomes "`` a`b ``".
  const std::string fence =
      text.find('`') == std::string_view::npos ? "`" : "`` ";
  const std::string close = fence == "`" ? "`" : " ``";
  return fence + std::string(text) + close;
}

// Gives uppercase hex pairs separated by spaces, such as "0A FF" for those two bytes; no bytes
// give "".
std::string HexBytes(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (!text.empty()) text += ' ';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

// A string value shown with every byte outside printable ASCII escaped.
std::string Quoted(std::string_view value) {
  std::string text = "\"";
  for (const char c : value) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Quotes and backslashes get a backslash, and every other byte outside 0x20 to 0x7E becomes
    // \xNN. A tab shows as \x09, and each byte of a multi-byte UTF-8 character is escaped on its
    // own.
    if (byte == '"' || byte == '\\') {
      text += '\\';
      text += c;
    } else if (byte < 0x20 || byte > 0x7E) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      text += escape;
    } else {
      text += c;
    }
  }
  return text + "\"";
}

// A value as the encoded spec codes it: its type, its value and its bytes.
std::string EncodedValue(const kivg::WalkValue& value) {
  std::string shown;
  switch (value.type) {
    case kivg::LiteralType::None:
      shown = "None";
      break;
    case kivg::LiteralType::Ellipsis:
      shown = "Ellipsis";
      break;
    case kivg::LiteralType::Boolean:
      shown = std::string("Boolean ") + (value.booleanValue ? "True" : "False");
      break;
    case kivg::LiteralType::Integer:
      shown = "Integer " + std::to_string(value.integerValue);
      break;
    case kivg::LiteralType::Float: {
      char digits[40];
      // %.17g prints enough significant digits for a double to read back as the same value.
      std::snprintf(digits, sizeof digits, "%.17g", value.realValue);
      shown = std::string("Float ") + digits;
      break;
    }
    case kivg::LiteralType::String:
      shown = "String " + Quoted(value.stringValue()) + " (" +
              std::to_string(value.stringLength) +
              (value.stringLength == 1 ? " byte)" : " bytes)");
      break;
  }
  std::string bytes;
  // The bytes shown are those PutValue writes for the coded value.
  kivformat::coding::PutValue(bytes, value.Coded());
  return shown + ", coded " + Code(HexBytes(bytes));
}

// The header's macro line for a name, when the header lists its number.
std::string MacroLine(const kivg::Generator& model, std::string_view name) {
  // Without a symbol for the name there is no line. A symbol above lastNameSymbol (or any symbol
  // when it is unset, read as -1) has no macro either: with lastNameSymbol 9, symbol 12 gives "".
  if (!model.nameSymbols.Contains(name)) return {};
  const int32_t symbol = model.nameSymbols.Lookup(name);
  if (symbol > model.lastNameSymbol.value_or(-1)) return {};
  std::string line = "#define ";
  kivg::AppendSymbolMacroName(model, name, line);
  return line + " " + std::to_string(symbol) + "\n";
}

// An empty input gives "", so callers can append the result unconditionally.
std::string CBlock(const std::string& lines) {
  return lines.empty() ? std::string() : "\n\n```c\n" + lines + "```";
}

std::string EntryText(const kivg::Generator& model, const WalkStep& step) {
  std::string bytes;
  // When AppendDefinitionEntry writes no entry, the hover says so and names the encoding version.
  if (!kivg::AppendDefinitionEntry(model.walk, model.appSpecFormatVersion, step,
                                   bytes))
    return "\n\nNo entry in the encoded spec (app spec encoding " +
           std::to_string(model.appSpecFormatVersion) + ").";
  return "\n\nEncoded spec entry (app spec encoding " +
         std::to_string(model.appSpecFormatVersion) +
         "): " + Code(HexBytes(bytes));
}

// The names of the classes around a member step, joined as qualified names
// are, with the member's own name last.
std::string QualifiedName(const kivg::Generator& model, const WalkStep& step) {
  std::string name(step.name);
  const std::vector<WalkStep>& steps = model.walk.steps();
  uint32_t depth = step.depth;
  // Walks back from the member's index. Each kClassBegin one level shallower than the current
  // depth encloses it, so its name is prepended and the depth drops. f at depth 2 in B (depth 1)
  // in A (depth 0) gives "A:B:f". The "i-- > 0" test stops at the first step.
  for (size_t i = static_cast<size_t>(&step - steps.data());
       depth > 0 && i-- > 0;) {
    if (steps[i].kind == StepKind::kClassBegin && steps[i].depth == depth - 1) {
      name = std::string(steps[i].name) + ":" + name;
      --depth;
    }
  }
  return name;
}

std::string Located(const kivg::SourceLocation& location) {
  return Code(kivg::FormatLocation(location));
}

const char* KindName(const kivg::SourceElement& element) {
  if (dynamic_cast<const kivg::FunctionDefinition*>(&element))
    return "function";
  if (dynamic_cast<const kivg::ClassDefinition*>(&element)) return "class";
  const auto* assignment = dynamic_cast<const kivg::Assignment*>(&element);
  return assignment != nullptr && assignment->value ? "constant" : "bare name";
}

const kivg::Generator* Reading(const RequestDocument& document) {
  return document.index != nullptr ? document.index->check().reading()
                                   : nullptr;
}

// What a reserved name is, when the name is one in this spec.
std::string ReservedText(const RequestDocument& document,
                         std::string_view name) {
  const kivg::Generator* reading = Reading(document);
  // Without a reading, features is 0, so rows that need a feature are not present.
  const uint8_t features = reading != nullptr ? reading->features : 0;
  for (const reserved_names::Row& row : reserved_names::kRows) {
    if (name == row.name && reserved_names::IsPresent(row, features))
      return "\n\n" + Code(name) + " is a reserved name: number " +
             std::to_string(row.symbol) + ".";
  }
  return {};
}

std::string TextOf(const RequestDocument& document,
                   const ScannedStatement& statement, size_t first,
                   size_t last) {
  const ScannedToken& a = statement.tokens[first];
  const ScannedToken& b = statement.tokens[last];
  return document.text->text().substr(a.begin, b.end - a.begin);
}

class HoverWriter {
 public:
  // Holds references to its arguments, so it is built and used within one call, as Hover does.
  HoverWriter(const RequestContext& context, const RequestDocument& document,
              const ScannedStatement& statement, size_t token)
      : context_(context),
        document_(document),
        statement_(statement),
        token_(token),
        model_(document.index != nullptr ? document.index->model() : nullptr) {}

  // Only certain tokens of each statement kind get a text: the name of a constant, bare name or
  // class, and the name or alias of an import, for example.
  std::string Write() {
    const ScannedToken& token = statement_.tokens[token_];
    std::string text;
    switch (KindOf(statement_)) {
      case StatementKind::kFunction:
        text = Function();
        break;
      case StatementKind::kConstant:
      case StatementKind::kBareName:
        if (token_ == 0) text = Definition();
        break;
      case StatementKind::kClass:
        if (token_ == 1) text = Definition();
        break;
      case StatementKind::kImport:
        if (token_ == 1 || token_ == AliasToken(statement_)) text = Import();
        break;
      case StatementKind::kInclude:
        if (token_ == 1) text = Include();
        break;
      case StatementKind::kFeature:
        text = Feature();
        break;
      case StatementKind::kDelete:
        text = Delete();
        break;
      default:
        break;
    }
    // Any NAME token that is a reserved name gets that note. When it is the only text, substr(2)
    // drops the leading blank line.
    if (token.type == TokenType::NAME) {
      const std::string reserved = ReservedText(document_, token.text);
      if (!reserved.empty())
        text = text.empty() ? reserved.substr(2) : text + reserved;
    }
    return text;
  }

 private:
  const WalkStep* StepAt(size_t token) const {
    if (document_.index == nullptr) return nullptr;
    return document_.index->DefinitionAt(
        LocationOf(document_, statement_.tokens[token].begin));
  }

  // When a model exists but has no step here, the definition was removed later in the spec; with
  // no model, the check did not finish.
  std::string NoNumbers() const {
    if (model_ != nullptr)
      return "\n\n*Removed later in the spec (by a `del` or a redefinition): "
             "it has no number.*";
    return "\n\n*Symbol numbers once the spec checks without errors.*";
  }

  std::string Documentation() const {
    const std::string comment =
        DocumentationComment(document_.text->text(), statement_);
    return comment.empty() ? std::string() : "\n\n---\n\n" + comment;
  }

  std::string Function() {
    const FunctionParts parts = PartsOf(statement_);
    const WalkStep* step = StepAt(1);
    const std::string& name = statement_.tokens[1].text;
    // Parameters are checked first, since their tokens are also part of the function statement.
    const auto parameter =
        std::find(parts.parameters.begin(), parts.parameters.end(), token_);
    if (parameter != parts.parameters.end())
      return Parameter(
          step, static_cast<size_t>(parameter - parts.parameters.begin()));
    // Keywords, punctuation and default values in a def get no hover.
    if (token_ != 1 && token_ != parts.cName) return {};

    std::string text = "**function** " + Code(name);
    if (parts.close != 0)
      text +=
          " " + Code(TextOf(document_, statement_, parts.open, parts.close));
    if (parts.cName != 0)
      text += " bound to the C function " +
              Code(statement_.tokens[parts.cName].text);
    if (step == nullptr) return text + NoNumbers() + Documentation();

    const kivg::Generator& model = *model_;
    // Macro lines for the function's name and for each of its parameter names.
    std::string macros = MacroLine(model, step->name);
    for (const kivg::WalkParameter& p : model.walk.ParametersOf(*step))
      macros += MacroLine(model, p.name);
    text += CBlock(macros);
    if (step->IsMember())
      text += "\n\nMember of a class: its qualified name " +
              Code(QualifiedName(model, *step)) + " has number " +
              std::to_string(step->qualifiedSymbol) +
              ", which only the encoded spec holds.";

    // The header declares the prototype of the first definition bound to the C name. When the
    // hovered step is a later one, the hover points to that first definition.
    const WalkStep& first = model.walk.steps()[step->firstBinding];
    std::string prototype;
    kivg::AppendPrototype(model.walk, first, prototype);
    text += "\n\n" + Code(model.headerFileName) + " declares:";
    text += CBlock(prototype);
    if (&first != step)
      text += "\n\nThe prototype is that of the first definition bound to " +
              Code(step->internalName) + ": " + Code(first.name) + " at " +
              Located(first.element->location) + ".";
    return text + EntryText(model, *step) + Documentation();
  }

  std::string Parameter(const WalkStep* function, size_t position) {
    const ScannedToken& token = statement_.tokens[token_];
    std::string text = "**parameter** " + Code(token.text) + " of " +
                       Code(statement_.tokens[1].text);
    // position is checked against parameterCount before it indexes ParametersOf.
    if (function == nullptr || position >= function->parameterCount)
      return text + NoNumbers();
    const kivg::WalkParameter& parameter =
        model_->walk.ParametersOf(*function).begin()[position];
    switch (parameter.kind) {
      case kivg::ParameterKind::Positional:
        text += ", positional";
        break;
      case kivg::ParameterKind::TupleGroup:
        text += ", tuple group";
        break;
      case kivg::ParameterKind::DictionaryGroup:
        text += ", dictionary group";
        break;
    }
    text += ", number " + std::to_string(parameter.symbol);
    if (parameter.hasDefault)
      text += "\n\nDefault: " + EncodedValue(parameter.defaultValue);
    return text + CBlock(MacroLine(*model_, parameter.name));
  }

  // A constant, a bare name or a class.
  std::string Definition() {
    const ScannedToken& token = statement_.tokens[token_];
    const WalkStep* step = StepAt(token_);
    std::string text;
    switch (KindOf(statement_)) {
      case StatementKind::kClass:
        text = "**class** " + Code(token.text);
        if (step != nullptr) {
          const auto* cls =
              dynamic_cast<const kivg::ClassDefinition*>(step->element);
          // The member count is the size of the class's definition map, or 0 if the element is not
          // a class.
          const size_t members = cls != nullptr ? cls->definitions->size() : 0;
          text += ": " + std::to_string(members) +
                  (members == 1 ? " member" : " members");
        }
        break;
      case StatementKind::kConstant:
        text = "**constant** " + Code(token.text);
        if (step != nullptr && step->hasValue)
          text += "\n\nValue: " + EncodedValue(step->value);
        break;
      default:
        text = "**bare name** " + Code(token.text) + " (no value)";
        break;
    }
    if (step == nullptr) return text + NoNumbers() + Documentation();
    text += "\n\nNumber " + std::to_string(step->nameSymbol) + ".";
    text += CBlock(MacroLine(*model_, step->name));
    return text + EntryText(*model_, *step) + Documentation();
  }

  std::string Import() {
    const std::string& module = statement_.tokens[1].text;
    const size_t aliasToken = AliasToken(statement_);
    const std::string alias =
        aliasToken != 0 ? statement_.tokens[aliasToken].text : module;
    std::string text =
        "**import** module " + Code(module) + " as " + Code(alias);
    const std::string path = TargetOf(context_, document_, statement_, 1);
    text += path.empty() ? "\n\n" + Code(module + ".kivs") +
                               " is not found on the search path."
                         : "\n\nRead from " + Code(path) + ".";
    if (model_ == nullptr) return text + NoNumbers();
    // The module symbol is shown only when the alias is bound and its module is numbered. Symbol 3
    // shows as "(the engine's -3)".
    const auto binding = model_->importsByAlias.find(alias);
    if (binding != model_->importsByAlias.end() &&
        model_->moduleSymbols.Contains(binding->second.moduleName)) {
      const int32_t number =
          model_->moduleSymbols.Lookup(binding->second.moduleName);
      text += "\n\nModule symbol " + std::to_string(number) +
              " (the engine's " +
              std::to_string(-static_cast<int64_t>(number)) +
              "); the alias has number " +
              std::to_string(model_->nameSymbols.Lookup(alias)) + ".";
    }
    return text + CBlock(MacroLine(*model_, alias));
  }

  std::string Include() {
    const std::string& name = statement_.tokens[1].text;
    const std::string path = TargetOf(context_, document_, statement_, 1);
    std::string text = "**include** " + Code(name);
    return text + (path.empty() ? "\n\n" + Code(name + ".kivs") +
                                      " is not found on the search path."
                                : "\n\nReads " + Code(path) + ".");
  }

  std::string Feature() {
    const ScannedToken& name = statement_.tokens[1];
    // tokens[0] is "+" or "-", and token 1 names the feature.
    const bool enable = statement_.tokens[0].type == TokenType::PLUS;
    std::string text =
        std::string("**feature** ") + (enable ? "+" : "-") + Code(name.text);
    // Only "class" is a feature here; any other name gets "No such feature."
    if (name.text != "class") return text + "\n\nNo such feature.";
    if (!enable)
      return text +
             "\n\nTurns the class feature off; what counts is its "
             "state after the last source file.";
    text +=
        "\n\nTurns the class feature on: class definitions, spec file format " +
        std::to_string(kivformat::spec_file::kFirstVersionWithFeatures) +
        " with its features byte, and the reserved names";
    // Lists the reserved names whose row carries the class feature bit, with their numbers.
    for (const reserved_names::Row& row : reserved_names::kRows) {
      if (row.features & kivformat::spec_file::kClassFeature)
        text += " " + Code(row.name) + " " + std::to_string(row.symbol);
    }
    text += "; finalization defines " + Code(reserved_names::kInit.name) +
            " when the main spec has none.";
    const kivg::Generator* reading = Reading(document_);
    // The state after the last file is shown only when there is both a complete model and a
    // reading.
    if (model_ != nullptr && reading != nullptr)
      text += (reading->features & kivformat::spec_file::kClassFeature)
                  ? "\n\nOn after the last source file."
                  : "\n\nOff after the last source file.";
    return text;
  }

  std::string Delete() {
    const std::vector<size_t> names = DeletedNames(statement_);
    const auto at = std::find(names.begin(), names.end(), token_);
    if (at == names.end()) return {};
    const ScannedToken& token = statement_.tokens[token_];
    std::string text = "**del** " + Code(token.text);
    // Uses the same key as the semantic colouring and Definition: the location of tokens[1] with
    // the name's position in the list.
    const SpecCheck::Deletion* deletion =
        document_.index == nullptr
            ? nullptr
            : document_.index->DeletionAt(
                  LocationOf(document_, statement_.tokens[1].begin),
                  static_cast<size_t>(at - names.begin()));
    if (deletion == nullptr) return text;
    return text + ": removes the " + KindName(*deletion->removed) +
           " defined at " + Located(deletion->removed->location) + ".";
  }

  const RequestContext& context_;
  const RequestDocument& document_;
  const ScannedStatement& statement_;
  size_t token_;
  const kivg::Generator* model_;
};

// The statement at an editor position and the token there; false when no
// token is.
bool TokenAtPosition(const RequestContext& context,
                     const RequestDocument& document, const Position& at,
                     ScannedStatement* statement, size_t* token) {
  // TokenAt is negative when the offset is on no token, such as in whitespace.
  const size_t offset = document.text->OffsetOf(at, context.encoding);
  *statement = StatementAt(document.text->text(), offset);
  const int found = statement->TokenAt(offset);
  if (found < 0) return false;
  *token = static_cast<size_t>(found);
  return true;
}

Range RangeOf(const RequestDocument& document, const ScannedToken& token,
              PositionEncoding encoding) {
  return {document.text->PositionOf(token.begin, encoding),
          document.text->PositionOf(token.end, encoding)};
}

}  // namespace

kivg::SourceLocation LocationOf(const RequestDocument& document,
                                size_t offset) {
  const std::string& text = document.text->text();
  // For text "ab\ncd" at offset 4 (the 'd'), the search from 3 finds the newline at 2, so
  // lineStart is 3. The line is 1 plus one newline, so 2, and the column is 4 - 3 + 1 = 2.
  offset = std::min(offset, text.size());
  const size_t lineStart =
      offset == 0 ? 0 : text.rfind('\n', offset - 1) + 1;  // npos + 1 is 0
  const int64_t line =
      1 +
      std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n');
  return kivg::SourceLocation(kivg::FileName(document.fileName), line,
                              static_cast<int64_t>(offset - lineStart) + 1);
}

json LocationJson(const RequestContext& context,
                  const RequestDocument& document,
                  const kivg::SourceLocation& location) {
  // null without a file name or an index, since only the check can map other files to paths.
  if (!location.HasFileName() || document.index == nullptr) return nullptr;
  const SpecCheck& check = document.index->check();
  DocumentView view;
  // The document's own name uses its editor text, and the check's main file uses the view it was
  // checked from. Any other file goes through PathOf and then the editor lookup, and an unknown
  // path gives null.
  if (location.fileName.str() == document.fileName) {
    view = DocumentView{document.uri, document.text};
  } else if (location.fileName.str() == check.mainFileName()) {
    view = document.checked;
  } else {
    const std::string path = check.PathOf(location.fileName.str());
    if (path.empty()) return nullptr;
    view = context.lookup(path);
  }
  Range range;
  // When no text is available for the file, the range stays default-constructed and only the uri
  // locates it.
  if (view.text != nullptr)
    range = TokenRange(*view.text, location, context.encoding);
  return json{{"uri", view.uri}, {"range", RangeJson(range)}};
}

std::string TargetOf(const RequestContext& context,
                     const RequestDocument& document,
                     const ScannedStatement& statement, size_t token) {
  const ScannedToken& name = statement.tokens[token];
  // An include is resolved to the path the check read at that include's location, and an import to
  // the path it read for the file name. When there was no check, or it read neither, the search
  // path resolves the name, and "" means not found.
  const std::string fileName = name.text + ".kivs";
  if (document.index != nullptr) {
    const SpecCheck& check = document.index->check();
    const std::string read =
        KindOf(statement) == StatementKind::kInclude
            ? check.PathIncludedAt(LocationOf(document, name.begin))
            : check.PathOf(fileName);
    if (!read.empty()) return read;
  }
  return context.resolve(fileName);
}

json Hover(const RequestContext& context, const RequestDocument& document,
           const Position& at) {
  ScannedStatement statement;
  size_t token;
  if (!TokenAtPosition(context, document, at, &statement, &token))
    return nullptr;
  const std::string text =
      HoverWriter(context, document, statement, token).Write();
  // No text means no hover, returned as null.
  if (text.empty()) return nullptr;
  return json{{"contents", {{"kind", "markdown"}, {"value", text}}},
              {"range", RangeJson(RangeOf(document, statement.tokens[token],
                                          context.encoding))}};
}

json CodeLenses(const RequestDocument& document) {
  json lenses = json::array();
  if (document.index == nullptr || document.index->model() == nullptr)
    return lenses;
  const kivg::Generator& model = *document.index->model();
  const kivg::ListedNames& listed = document.index->check().listedNames();
  // The names counted are those numbered past listed.first. With 12 name symbols and listed.first
  // 10 there are 2, and the title shows the symbols of entries 10 and 11.
  const size_t numbered = model.nameSymbols.size() - listed.first;
  std::string title = "Check value 0x" + kivg::HexWord(*model.checkValue) +
                      ", " + std::to_string(numbered) +
                      (numbered == 1 ? " name" : " names") + " numbered";
  if (numbered != 0)
    title +=
        " (" + std::to_string(model.nameSymbols.EntryAt(listed.first).second) +
        " to " +
        std::to_string(
            model.nameSymbols.EntryAt(model.nameSymbols.size() - 1).second) +
        ")";
  // A single lens at the default range, with an empty command string.
  lenses.push_back(json{{"range", RangeJson(Range{})},
                        {"command", {{"title", title}, {"command", ""}}}});
  return lenses;
}

json Definition(const RequestContext& context, const RequestDocument& document,
                const Position& at) {
  ScannedStatement statement;
  size_t token;
  if (!TokenAtPosition(context, document, at, &statement, &token))
    return nullptr;
  // Links to the default range of the resolved file; an empty path gives null.
  const auto fileAt = [&](const std::string& path) -> json {
    if (path.empty()) return nullptr;
    return json{{"uri", context.lookup(path).uri},
                {"range", RangeJson(Range{})}};
  };
  switch (KindOf(statement)) {
    case StatementKind::kInclude:
      if (token == 1) return fileAt(TargetOf(context, document, statement, 1));
      return nullptr;
    case StatementKind::kImport:
      if (token == 1 || token == AliasToken(statement))
        return fileAt(TargetOf(context, document, statement, 1));
      return nullptr;
    case StatementKind::kDelete: {
      if (document.index == nullptr) return nullptr;
      const std::vector<size_t> names = DeletedNames(statement);
      const auto at = std::find(names.begin(), names.end(), token);
      if (at == names.end()) return nullptr;
      const SpecCheck::Deletion* deletion = document.index->DeletionAt(
          LocationOf(document, statement.tokens[1].begin),
          static_cast<size_t>(at - names.begin()));
      if (deletion == nullptr) return nullptr;
      // A del name leads to the definition it removed.
      return LocationJson(context, document, deletion->removed->location);
    }
    default:
      break;
  }
  // A definition's name leads to the definition it replaces.
  const size_t name = NameToken(statement);
  const StatementKind kind = KindOf(statement);
  // Only the name token of a function, class, constant or bare name asks ReplacedAt, using that
  // token's location.
  if (document.index == nullptr || token != name ||
      (kind != StatementKind::kFunction && kind != StatementKind::kClass &&
       kind != StatementKind::kConstant && kind != StatementKind::kBareName))
    return nullptr;
  const kivg::SourceLocation* replaced = document.index->ReplacedAt(
      LocationOf(document, statement.tokens[name].begin));
  if (replaced == nullptr) return nullptr;
  return LocationJson(context, document, *replaced);
}

// The module or file name token of each include and import links to the target's uri; names that
// do not resolve get no link.
json DocumentLinks(const RequestContext& context,
                   const RequestDocument& document) {
  json links = json::array();
  for (const ScannedStatement& statement :
       ScanStatements(document.text->text())) {
    const StatementKind kind = KindOf(statement);
    if (kind != StatementKind::kInclude && kind != StatementKind::kImport)
      continue;
    const std::string path = TargetOf(context, document, statement, 1);
    if (path.empty()) continue;
    links.push_back(json{
        {"range",
         RangeJson(RangeOf(document, statement.tokens[1], context.encoding))},
        {"target", context.lookup(path).uri}});
  }
  return links;
}

}  // namespace kivls
