#include "language_server/spec_index.h"

#include <algorithm>
#include <tuple>

namespace kivls {

namespace {

template <typename T>
auto Key(const T& entry) {
  return std::make_tuple(entry.file, entry.line, entry.column);
}

}  // namespace

bool SameLocation(const kivg::SourceLocation& a,
                  const kivg::SourceLocation& b) {
  return a.fileName == b.fileName && a.line == b.line && a.column == b.column;
}

SpecIndex::SpecIndex(SpecCheck& check)
    : check_(check), model_(check.NumberedModel()) {
  if (model_ == nullptr) return;
  const std::vector<kivg::WalkStep>& steps = model_->walk.steps();
  definitions_.reserve(steps.size());
  for (uint32_t i = 0; i < steps.size(); ++i) {
    const kivg::WalkStep& step = steps[i];
    // The generated initializer has no location.
    if (!step.IsDefinition() || step.element == nullptr ||
        !step.element->location.HasFileName())
      continue;
    const kivg::SourceLocation& location = step.element->location;
    definitions_.push_back(
        {&location.fileName.str(), location.line, location.column, i});
  }
  std::sort(definitions_.begin(), definitions_.end(),
            [](const Entry& a, const Entry& b) { return Key(a) < Key(b); });
}

const kivg::WalkStep* SpecIndex::DefinitionAt(
    const kivg::SourceLocation& location) const {
  if (model_ == nullptr || !location.HasFileName()) return nullptr;
  const Entry wanted{&location.fileName.str(), location.line, location.column,
                     0};
  const auto found = std::lower_bound(
      definitions_.begin(), definitions_.end(), wanted,
      [](const Entry& a, const Entry& b) { return Key(a) < Key(b); });
  if (found == definitions_.end() || Key(*found) != Key(wanted)) return nullptr;
  return &model_->walk.steps()[found->step];
}

const SpecCheck::Deletion* SpecIndex::DeletionAt(
    const kivg::SourceLocation& list, size_t position) const {
  for (const SpecCheck::Deletion& deletion : check_.deletions()) {
    if (deletion.position == position && SameLocation(deletion.list, list))
      return &deletion;
  }
  return nullptr;
}

const kivg::SourceLocation* SpecIndex::ReplacedAt(
    const kivg::SourceLocation& location) const {
  for (const kivg::Diagnostic& diagnostic : check_.diagnostics()) {
    if (diagnostic.severity == kivg::Severity::kWarning &&
        diagnostic.relatedLocation.HasFileName() &&
        SameLocation(diagnostic.location, location))
      return &diagnostic.relatedLocation;
  }
  return nullptr;
}

}  // namespace kivls
