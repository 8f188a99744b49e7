// One check of an open document: the generator's whole front end and
// finalization run in memory on the editor's text, exactly as kivg reads a
// spec (the same first error, every warning before it), with nothing
// written. The check keeps what it found: the diagnostic records, where each
// source file came from, every path it asked for and, when the whole spec
// was read, the completed model for later requests.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "generator/driver/command_line.h"
#include "generator/driver/run_sequence.h"
#include "generator/model/diagnostic.h"
#include "generator/model/name_numbering.h"
#include "language_server/document_file_system.h"

namespace kivls {

// One statement on the way from the checked document to a source file: the
// include or import that asked for the next file.
struct IncludeStep {
  kivg::SourceLocation location;
  bool imported = false;
};

class SpecCheck : private kivg::DiagnosticSink {
 public:
  // source: SOURCE as kivg would be given it (the document's path, or a
  // name made up for a document that is no file); text: the document's
  // text.
  SpecCheck(const std::string& source, std::string text,
            DocumentFileSystem::OpenText openText, const std::string& root,
            kivg::SearchPath searchPath);
  ~SpecCheck() override;
  SpecCheck(const SpecCheck&) = delete;
  SpecCheck& operator=(const SpecCheck&) = delete;

  // In the order they were reported.
  const std::vector<kivg::Diagnostic>& diagnostics() const {
    return diagnostics_;
  }

  // The name the checked document's own locations carry.
  const std::string& mainFileName() const { return mainFileName_; }
  // The normal absolute path of a file that locations name; empty for the
  // checked document itself and for a name the check did not read.
  std::string PathOf(const std::string& fileName) const;
  // The name the check's locations give the file at a normal absolute path
  // (the checked document's own for the empty path); empty when the check
  // read no such file.
  std::string FileNameOf(const std::string& path) const;
  // The normal absolute path of the file that the include at the location
  // had the check read; empty when it read none there.
  std::string PathIncludedAt(const kivg::SourceLocation& location) const;
  // The statements that led from the checked document to the file of a
  // location, the one in the checked document last; empty for a location in
  // the checked document.
  std::vector<IncludeStep> ChainOf(const kivg::SourceLocation& location) const;

  // Every normal absolute path the check asked for, found or not.
  const std::set<std::string>& pathsAsked() const {
    return files_.pathsAsked();
  }

  // The completed model, or null when the check stopped at an error.
  const kivg::Generator* model() const;
  // The completed model with its names numbered as kivg numbers them for
  // its outputs, numbered on the first call; null when the check stopped
  // at an error.
  const kivg::Generator* NumberedModel();
  // Which of the name table's entries the spec file lists; valid once
  // NumberedModel gave a model.
  const kivg::ListedNames& listedNames() const { return listed_; }
  // The model as far as the check read it, complete or not; null when
  // nothing was read.
  const kivg::Generator* reading() const;

  // What each name of a `del` removed, in the order the check read them.
  struct Deletion {
    kivg::SourceLocation list;  // of the list's first name
    size_t position = 0;        // of the name in the list
    std::shared_ptr<kivg::SourceElement> removed;
  };
  const std::vector<Deletion>& deletions() const { return deletions_; }

 private:
  void Report(const kivg::Diagnostic& diagnostic) override;
  void Deleted(const kivg::SourceLocation& list, size_t position,
               const std::shared_ptr<kivg::SourceElement>& removed) override;

  DocumentFileSystem files_;
  kivg::GeneratorOptions options_;
  kivg::OutputNames names_;
  std::string mainFileName_;
  std::vector<kivg::Diagnostic> diagnostics_;
  std::unique_ptr<kivg::RunSequence> run_;
  bool complete_ = false;
  bool numbered_ = false;
  bool numberingFailed_ = false;
  kivg::ListedNames listed_;
  std::vector<Deletion> deletions_;
};

}  // namespace kivls
