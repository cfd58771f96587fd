// The package check over any bytes: every input ends in a report whose verdict agrees with its
// findings, within the run's budgets.

#include <cstddef>
#include <cstdint>
#include <span>

#include "loom/base/panic.hpp"
#include "penloom/validate/validate.hpp"

using namespace penloom::validate;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ValidationLimits limits;
  // Small budgets reach the limit paths with small inputs.
  limits.max_entries = 64;
  limits.max_part_bytes = 1 << 20;
  limits.max_total_bytes = 4 << 20;
  limits.max_xml_depth = 64;
  limits.max_xml_events = 10'000;
  limits.max_facts = 100;
  limits.max_coverage_notes = 50;
  limits.max_findings_per_rule = 20;
  const ValidationReport report = validate_docx_bytes(std::span<const uint8_t>(data, size), limits);
  bool failing = false;
  for (const auto& f : report.findings) failing |= f.severity != Severity::Warning;
  if (failing != (report.verdict == Verdict::Fail)) loom::panic("verdict disagrees with the findings");
  if (report.coverage_notes.size() > limits.max_coverage_notes) loom::panic("coverage notes over budget");
  return 0;
}
