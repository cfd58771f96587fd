#pragma once
// The validation report and the builder that every check of `validate` writes into.
//
// A run records findings (defects, graded by severity and by the kind of evidence behind the
// rule), coverage notes (what was not examined, and why) and the list of checks that ran. The
// builder grades findings from a fixed rule table, withholds findings that conclude absence
// while the package reader could not tie every entry to its directory record, caps findings per
// rule and coverage notes, and finally sorts the findings and computes the verdict. Every cap is
// a named limit of `ValidationLimits`; no operation fails.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace penloom::validate {

enum class Severity : std::uint8_t { Corrupt = 0, Error = 1, Warning = 2 };
enum class Evidence : std::uint8_t { ByConstruction = 0, MsDocumented = 1, Observed = 2, Inferred = 3 };
enum class Verdict : std::uint8_t { Pass = 0, Fail = 1, Incomplete = 2 };

// "Corrupt", "Error", "Warning" / "ByConstruction", ... / "Pass", "Fail", "Incomplete".
std::string_view severity_name(Severity s) noexcept;
std::string_view evidence_name(Evidence e) noexcept;
std::string_view verdict_name(Verdict v) noexcept;

struct Finding {
  std::string rule;
  Severity severity = Severity::Error;
  Evidence evidence = Evidence::Inferred;
  std::optional<std::string> part;  // the package part, as named in the archive
  std::string message;
  bool operator==(const Finding&) const = default;
};

struct ValidationReport {
  Verdict verdict = Verdict::Pass;
  std::vector<Finding> findings;
  std::vector<std::string> coverage_notes;
  std::vector<std::string> checks_run;
};

// The nine limits of a run; fixed, with no option to change them. Tests may lower them to reach
// the budgets with small inputs.
struct ValidationLimits {
  // The input file as a whole; larger files are not examined at all.
  std::uint64_t max_input_bytes = 536'870'912;
  // ZIP entries examined; also declarations of [Content_Types].xml and relationships per part.
  std::uint64_t max_entries = 20'000;
  // Decompressed size of one part: a bigger part is a bomb, not a document.
  std::uint64_t max_part_bytes = 268'435'456;
  // Decompressed size of all parts together.
  std::uint64_t max_total_bytes = 536'870'912;
  // Element nesting while scanning one part: real documents stay below a hundred.
  std::uint64_t max_xml_depth = 512;
  // Events read from one part.
  std::uint64_t max_xml_events = 2'000'000;
  // Entries of each table of facts (ids, references, names) kept across parts.
  std::uint64_t max_facts = 200'000;
  std::uint64_t max_coverage_notes = 10'000;
  std::uint64_t max_findings_per_rule = 5'000;
};

// The grade that the rule table gives a code (Error/Inferred for codes not in it).
struct RuleGrade {
  Severity severity;
  Evidence evidence;
};
RuleGrade rule_grade(std::string_view rule) noexcept;
// The 60 codes of the rule table, in table order.
std::vector<std::string_view> rule_codes();

class ReportBuilder {
 public:
  explicit ReportBuilder(ValidationLimits limits = {}) : limits_(limits) {}

  const ValidationLimits& limits() const noexcept { return limits_; }
  bool incomplete() const noexcept { return incomplete_; }
  bool entries_unexamined() const noexcept { return entries_unexamined_; }
  const std::vector<Finding>& findings() const noexcept { return findings_; }
  const std::vector<std::string>& coverage_notes() const noexcept { return notes_; }
  const std::vector<std::string>& checks_run() const noexcept { return checks_; }

  // Graded by the rule table; withheld when it concludes absence and entries are unexamined.
  void add_finding(std::string_view rule, std::optional<std::string> part, std::string message);
  // The caller's grade in place of the table's.
  void add_graded_finding(std::string_view rule, Severity severity, Evidence evidence,
                          std::optional<std::string> part, std::string message);
  // A REL-TYPED finding that is never withheld.
  void add_rel_typed_finding(std::optional<std::string> part, std::string message);
  // Appends a finding that admit_rule_finding has already let through.
  void add_admitted_finding(std::string_view rule, Severity severity, Evidence evidence, std::optional<std::string> part,
                            std::string message);
  // The per-rule cap: true when one more finding of the rule may be stored.
  bool admit_rule_finding(std::string_view rule);
  void add_dml_coordinate_finding(std::optional<std::string> part, std::string message);
  void mark_dml_coordinate_check_run();
  std::uint64_t dml_coordinate_calls() const noexcept { return dml_calls_; }
  void mark_check_run(std::string_view rule);
  void add_coverage_note(std::string note);
  void mark_incomplete() noexcept { incomplete_ = true; }
  void mark_entries_unexamined() noexcept { entries_unexamined_ = true; }

  // Sorts the findings (part, rule, message) and decides the verdict.
  ValidationReport finish() &&;

 private:
  void store(std::string_view rule, Severity severity, Evidence evidence, std::optional<std::string> part,
             std::string message, bool withhold_absence);

  ValidationLimits limits_;
  std::vector<Finding> findings_;
  std::vector<std::string> notes_;
  std::vector<std::string> checks_;
  std::unordered_map<std::string, std::uint64_t> rule_counts_;
  std::uint64_t dml_calls_ = 0;
  bool dml_listed_ = false;
  bool incomplete_ = false;
  bool entries_unexamined_ = false;
};

}  // namespace penloom::validate
