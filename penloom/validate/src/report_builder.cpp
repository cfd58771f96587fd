#include "penloom/validate/report.hpp"

#include <algorithm>
#include <array>

namespace penloom::validate {

namespace {

struct RuleRow {
  std::string_view code;
  Severity severity;
  Evidence evidence;
};

using S = Severity;
using E = Evidence;

constexpr std::array<RuleRow, 60> kRules{{
    {"PKG-NOT-ZIP", S::Corrupt, E::ByConstruction},
    {"PKG-DUP-ENTRY", S::Error, E::Observed},
    {"PKG-CASE-COLLISION", S::Error, E::Observed},
    {"PKG-NO-CONTENT-TYPES", S::Corrupt, E::ByConstruction},
    {"PKG-NO-MAIN", S::Error, E::Observed},
    {"CT-UNDECLARED", S::Error, E::Observed},
    {"CT-MAIN-TYPE", S::Error, E::Observed},
    {"CT-DUP-MAIN", S::Error, E::Observed},
    {"CT-DUP-DEFAULT", S::Error, E::ByConstruction},
    {"CT-DUP-OVERRIDE", S::Error, E::ByConstruction},
    {"XML-DOCTYPE", S::Error, E::Observed},
    {"XML-MALFORMED", S::Corrupt, E::ByConstruction},
    {"XML-UNDECLARED-PREFIX", S::Corrupt, E::ByConstruction},
    {"XML-INVALID-CHAR", S::Corrupt, E::ByConstruction},
    {"STRUCT-END-P", S::Error, E::Observed},
    {"MATH-PLACEMENT", S::Error, E::MsDocumented},
    {"COMMENT-RANGE-COUNT", S::Error, E::MsDocumented},
    {"BOOKMARK-COUNT", S::Warning, E::MsDocumented},
    {"PERM-COUNT", S::Warning, E::MsDocumented},
    {"MOVE-RANGE-COUNT", S::Error, E::Observed},
    {"NOTE-PR-LISTING", S::Error, E::Observed},
    {"NOTE-PR-DANGLING", S::Warning, E::Inferred},
    {"PROTECTION-PASSWORD", S::Warning, E::MsDocumented},
    {"HEADERSOURCE-PRESENT", S::Error, E::Observed},
    {"DML-COORDINATE", S::Error, E::Observed},
    {"CONTENTPART-TYPE", S::Error, E::Observed},
    {"REL-DUP-ID", S::Error, E::Observed},
    {"REL-DANGLING", S::Error, E::Observed},
    {"REL-TYPED", S::Error, E::Observed},
    {"REL-REF-MISSING", S::Error, E::Inferred},
    {"CT-MISMATCH", S::Error, E::MsDocumented},
    {"ID-COMMENT-DUP", S::Error, E::Observed},
    {"ID-COMMENT-REF", S::Error, E::Observed},
    {"ID-DOCPR-DUP", S::Warning, E::Observed},
    {"ID-BOOKMARK-DUP", S::Warning, E::Observed},
    {"BOOKMARK-UNPAIRED", S::Warning, E::Observed},
    {"COMMENT-RANGE-UNPAIRED", S::Warning, E::MsDocumented},
    {"PARAID-DUP", S::Warning, E::MsDocumented},
    {"PARAID-VALUE", S::Warning, E::MsDocumented},
    {"ID-REVISION-DUP", S::Warning, E::Observed},
    {"NOTE-DUP", S::Error, E::MsDocumented},
    {"REF-NOTE", S::Error, E::Observed},
    {"REF-HEADER", S::Error, E::Observed},
    {"REF-STYLE", S::Warning, E::Observed},
    {"STYLE-DUP-ID", S::Warning, E::Observed},
    {"STYLE-DUP-NAME", S::Warning, E::Observed},
    {"STYLE-RESERVED-NAME", S::Warning, E::MsDocumented},
    {"STYLE-RESERVED-ID", S::Warning, E::MsDocumented},
    {"STYLE-COUNT", S::Warning, E::MsDocumented},
    {"STYLE-ID-LENGTH", S::Warning, E::Inferred},
    {"FONT-DUP-NAME", S::Warning, E::Observed},
    {"PROP-DUP-NAME", S::Error, E::Observed},
    {"NUM-DANGLING", S::Warning, E::Inferred},
    {"COMMENTEX-LINK", S::Warning, E::Inferred},
    {"FLD-UNBALANCED", S::Error, E::Observed},
    {"STRUCT-TC-NO-P", S::Error, E::Inferred},
    {"STRUCT-DELTEXT", S::Warning, E::Observed},
    {"STRUCT-MOVE-UNPAIRED", S::Warning, E::Observed},
    {"CUSTOMXML-SCHEMA", S::Error, E::MsDocumented},
    {"MEDIA-MAGIC", S::Error, E::Observed},
}};

// The rules that conclude that something is absent: untrustworthy while some archive entry
// could not be tied to its directory record.
constexpr std::array<std::string_view, 16> kAbsenceRules{
    "PKG-NO-CONTENT-TYPES", "PKG-NO-MAIN",     "CT-UNDECLARED", "CT-MAIN-TYPE",     "NOTE-PR-LISTING",
    "NOTE-PR-DANGLING",     "CUSTOMXML-SCHEMA", "REL-DANGLING",  "REL-TYPED",        "REL-REF-MISSING",
    "REF-NOTE",             "REF-HEADER",       "REF-STYLE",     "NUM-DANGLING",     "COMMENTEX-LINK",
    "ID-COMMENT-REF"};

constexpr std::string_view kNotesExhausted = "coverage-note budget exhausted; additional explanations omitted";

bool is_absence_rule(std::string_view rule) {
  return std::find(kAbsenceRules.begin(), kAbsenceRules.end(), rule) != kAbsenceRules.end();
}

}  // namespace

std::string_view severity_name(Severity s) noexcept {
  switch (s) {
    case Severity::Corrupt: return "Corrupt";
    case Severity::Error: return "Error";
    case Severity::Warning: return "Warning";
  }
  return "Error";
}

std::string_view evidence_name(Evidence e) noexcept {
  switch (e) {
    case Evidence::ByConstruction: return "ByConstruction";
    case Evidence::MsDocumented: return "MsDocumented";
    case Evidence::Observed: return "Observed";
    case Evidence::Inferred: return "Inferred";
  }
  return "Inferred";
}

std::string_view verdict_name(Verdict v) noexcept {
  switch (v) {
    case Verdict::Pass: return "Pass";
    case Verdict::Fail: return "Fail";
    case Verdict::Incomplete: return "Incomplete";
  }
  return "Fail";
}

RuleGrade rule_grade(std::string_view rule) noexcept {
  for (const auto& row : kRules) {
    if (row.code == rule) return {row.severity, row.evidence};
  }
  return {Severity::Error, Evidence::Inferred};
}

std::vector<std::string_view> rule_codes() {
  std::vector<std::string_view> out;
  for (const auto& row : kRules) out.push_back(row.code);
  return out;
}

void ReportBuilder::store(std::string_view rule, Severity severity, Evidence evidence, std::optional<std::string> part,
                          std::string message, bool withhold_absence) {
  if (withhold_absence && severity != Severity::Warning && entries_unexamined_ && is_absence_rule(rule)) return;
  if (!admit_rule_finding(rule)) return;
  findings_.push_back(Finding{std::string(rule), severity, evidence, std::move(part), std::move(message)});
}

void ReportBuilder::add_finding(std::string_view rule, std::optional<std::string> part, std::string message) {
  const RuleGrade grade = rule_grade(rule);
  store(rule, grade.severity, grade.evidence, std::move(part), std::move(message), true);
}

void ReportBuilder::add_graded_finding(std::string_view rule, Severity severity, Evidence evidence,
                                       std::optional<std::string> part, std::string message) {
  store(rule, severity, evidence, std::move(part), std::move(message), true);
}

void ReportBuilder::add_rel_typed_finding(std::optional<std::string> part, std::string message) {
  const RuleGrade grade = rule_grade("REL-TYPED");
  store("REL-TYPED", grade.severity, grade.evidence, std::move(part), std::move(message), false);
}

void ReportBuilder::add_admitted_finding(std::string_view rule, Severity severity, Evidence evidence,
                                         std::optional<std::string> part, std::string message) {
  findings_.push_back(Finding{std::string(rule), severity, evidence, std::move(part), std::move(message)});
}

bool ReportBuilder::admit_rule_finding(std::string_view rule) {
  const std::uint64_t cap = limits_.max_findings_per_rule;
  auto [it, inserted] = rule_counts_.try_emplace(std::string(rule), 0);
  std::uint64_t& count = it->second;
  if (count < cap) {
    ++count;
    return true;
  }
  if (count == cap) {
    incomplete_ = true;
    if (notes_.size() < limits_.max_coverage_notes) {
      notes_.push_back("more than " + std::to_string(cap) + " " + std::string(rule) +
                       " findings were found; further ones were not recorded");
    }
    count = cap + 1;
  }
  return false;
}

void ReportBuilder::add_dml_coordinate_finding(std::optional<std::string> part, std::string message) {
  if (dml_calls_ != UINT64_MAX) ++dml_calls_;
  const std::uint64_t cap = limits_.max_findings_per_rule;
  const std::uint64_t bound = cap == UINT64_MAX ? cap : cap + 1;
  if (dml_calls_ > bound) return;
  add_finding("DML-COORDINATE", std::move(part), std::move(message));
}

void ReportBuilder::mark_dml_coordinate_check_run() {
  if (dml_listed_) return;
  dml_listed_ = true;
  checks_.emplace_back("DML-COORDINATE");
}

void ReportBuilder::mark_check_run(std::string_view rule) { checks_.emplace_back(rule); }

void ReportBuilder::add_coverage_note(std::string note) {
  if (notes_.size() < limits_.max_coverage_notes) {
    notes_.push_back(std::move(note));
    return;
  }
  incomplete_ = true;
  if (limits_.max_coverage_notes != 0 && notes_.back() != kNotesExhausted) notes_.back() = std::string(kNotesExhausted);
}

ValidationReport ReportBuilder::finish() && {
  std::stable_sort(findings_.begin(), findings_.end(), [](const Finding& a, const Finding& b) {
    const std::string_view pa = a.part ? std::string_view(*a.part) : std::string_view();
    const std::string_view pb = b.part ? std::string_view(*b.part) : std::string_view();
    if (pa != pb) return pa < pb;
    if (a.rule != b.rule) return a.rule < b.rule;
    return a.message < b.message;
  });
  ValidationReport report;
  const bool failing = std::any_of(findings_.begin(), findings_.end(), [](const Finding& f) {
    return f.severity == Severity::Corrupt || f.severity == Severity::Error;
  });
  report.verdict = failing ? Verdict::Fail : (incomplete_ ? Verdict::Incomplete : Verdict::Pass);
  report.findings = std::move(findings_);
  report.coverage_notes = std::move(notes_);
  report.checks_run = std::move(checks_);
  return report;
}

}  // namespace penloom::validate
