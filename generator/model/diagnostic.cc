/*
 * FormatDiagnostic builds each record's printed line, and DiagnosticPrinter writes and flushes it.
 * The base sink's Deleted does nothing, so only a listener that overrides it learns of deletions.
 */
#include "generator/model/diagnostic.h"

namespace kivg {

std::string FormatDiagnostic(const Diagnostic& diagnostic) {
  std::string line;
  if (diagnostic.location.HasFileName())
    line = FormatLocation(diagnostic.location) + ": ";
  if (!diagnostic.fromDriver)
    line += diagnostic.severity == Severity::kError ? "Error: " : "Warning: ";
  line += diagnostic.message;
  line += '\n';
  return line;
}

void DiagnosticSink::Deleted(const SourceLocation&, size_t,
                             const std::shared_ptr<SourceElement>&) {}

void DiagnosticPrinter::Report(const Diagnostic& diagnostic) {
  stream_ << FormatDiagnostic(diagnostic);
  stream_.flush();
}

}  // namespace kivg
