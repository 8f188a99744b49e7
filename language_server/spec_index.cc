/*
 * Holds the tables that let requests find what one check knows about a place in a spec. The
 * constructor takes the check's numbered model and records each definition walk step that has a
 * file location, as a packed line and column plus the file name's address and the step index. It
 * sorts that table so that DefinitionAt can binary-search it. DeletionAt and ReplacedAt do not use
 * the table: they scan the check's deletion list and its warnings each time they are called.
 */
#include "language_server/spec_index.h"

#include <algorithm>

namespace kivls {

namespace {

// Columns beyond this share one place; the file and the element then tell
// the definitions apart.
constexpr uint64_t kColumnBits = 24;
// Here 2^24 - 1 = 16777215, the largest column that fits below the line bits.
constexpr int64_t kLastColumn = (int64_t{1} << kColumnBits) - 1;

}  // namespace

bool SameLocation(const kivg::SourceLocation& a,
                  const kivg::SourceLocation& b) {
  return a.fileName == b.fileName && a.line == b.line && a.column == b.column;
}

// Leaves the table empty when there is no complete model, so DefinitionAt then answers null. Only
// definition steps with an element and a file name are kept, and each keeps its step index so the
// step can be found again in the model's walk.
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
    // The file is kept as the address of the location's own string, and DefinitionAt compares
    // files by that address, not by their text.
    definitions_.push_back({PlaceOf(location), &location.fileName.str(), i});
  }
  std::sort(definitions_.begin(), definitions_.end(),
            [](const Entry& a, const Entry& b) { return a.place < b.place; });
}

uint64_t SpecIndex::PlaceOf(const kivg::SourceLocation& location) {
  return (static_cast<uint64_t>(location.line) << kColumnBits) |
         static_cast<uint64_t>(std::min(location.column, kLastColumn));
}

const kivg::WalkStep* SpecIndex::DefinitionAt(
    const kivg::SourceLocation& location) const {
  if (model_ == nullptr || !location.HasFileName()) return nullptr;
  const uint64_t place = PlaceOf(location);
  const std::string* file = &location.fileName.str();
  // Several entries can share a place, from different files or from clamped columns. So this finds
  // the first entry with the place and then checks each equal one for the same file address and
  // the exact location.
  auto found = std::lower_bound(
      definitions_.begin(), definitions_.end(), place,
      [](const Entry& entry, uint64_t wanted) { return entry.place < wanted; });
  for (; found != definitions_.end() && found->place == place; ++found) {
    const kivg::WalkStep& step = model_->walk.steps()[found->step];
    if (found->file == file && SameLocation(step.element->location, location))
      return &step;
  }
  return nullptr;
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
  // The first warning that stands at the location and carries a related location with a file name
  // is taken as the redefinition, and its related location is returned.
  for (const kivg::Diagnostic& diagnostic : check_.diagnostics()) {
    if (diagnostic.severity == kivg::Severity::kWarning &&
        diagnostic.relatedLocation.HasFileName() &&
        SameLocation(diagnostic.location, location))
      return &diagnostic.relatedLocation;
  }
  return nullptr;
}

}  // namespace kivls
