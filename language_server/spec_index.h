// What one check knows, arranged for the requests that ask about a place in
// a document: the definition whose name stands at a generator location, what
// a `del` name removed and what a redefinition replaced, with the model's
// names numbered as kivg numbers them for its outputs. Built once per check,
// by the first request that needs it, so requests reuse the last check's
// model instead of reading the spec again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "generator/model/generator.h"
#include "language_server/spec_check.h"

namespace kivls {

class SpecIndex {
 public:
  explicit SpecIndex(SpecCheck& check);
  SpecIndex(const SpecIndex&) = delete;
  SpecIndex& operator=(const SpecIndex&) = delete;

  SpecCheck& check() const { return check_; }
  // The complete model with its names numbered; null when the check stopped
  // at an error.
  const kivg::Generator* model() const { return model_; }

  // The walk step of the definition whose name is at the location; null
  // when there is none (or no complete model).
  const kivg::WalkStep* DefinitionAt(
      const kivg::SourceLocation& location) const;
  uint32_t StepIndex(const kivg::WalkStep& step) const {
    return static_cast<uint32_t>(&step - model_->walk.steps().data());
  }

  // What the name at `position` of the `del` list located at `list` removed;
  // null when it removed nothing.
  const SpecCheck::Deletion* DeletionAt(const kivg::SourceLocation& list,
                                        size_t position) const;
  // Where the definition that the one at the location replaced stood; null
  // when it replaced none.
  const kivg::SourceLocation* ReplacedAt(
      const kivg::SourceLocation& location) const;

 private:
  // Sorted by place, the line and column packed into one word, so that the
  // sort of a large spec's definitions compares words, not tuples.
  struct Entry {
    uint64_t place;
    const std::string* file;
    uint32_t step;
  };
  static uint64_t PlaceOf(const kivg::SourceLocation& location);

  SpecCheck& check_;
  const kivg::Generator* model_;
  std::vector<Entry> definitions_;  // in location order
};

bool SameLocation(const kivg::SourceLocation& a, const kivg::SourceLocation& b);

}  // namespace kivls
