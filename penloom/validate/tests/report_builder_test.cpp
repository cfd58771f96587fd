// The report builder: grading, withholding of absence findings, the two budgets, sorting and
// the verdict.

#include <gtest/gtest.h>

#include "penloom/validate/report.hpp"

namespace penloom::validate {
namespace {

TEST(ValidateReportBuilder, VerdictFollowsSeverityThenIncompleteness) {
  struct Case {
    std::vector<const char*> rules;
    bool incomplete;
    Verdict verdict;
  };
  const std::vector<Case> cases{
      {{}, false, Verdict::Pass},
      {{"REF-STYLE"}, false, Verdict::Pass},  // warnings alone never fail
      {{"REF-STYLE"}, true, Verdict::Incomplete},
      {{"PKG-NOT-ZIP"}, false, Verdict::Fail},  // corrupt
      {{"REL-DANGLING"}, true, Verdict::Fail},  // an error wins over incompleteness
      {{"NOT-IN-THE-TABLE"}, false, Verdict::Fail},
  };
  for (const auto& c : cases) {
    ReportBuilder b;
    for (const char* rule : c.rules) b.add_finding(rule, std::nullopt, "m");
    b.add_coverage_note("an informative note");
    if (c.incomplete) b.mark_incomplete();
    EXPECT_EQ(std::move(b).finish().verdict, c.verdict);
  }
  EXPECT_EQ(rule_grade("NOT-IN-THE-TABLE").severity, Severity::Error);
  EXPECT_EQ(rule_grade("NOT-IN-THE-TABLE").evidence, Evidence::Inferred);
  EXPECT_EQ(rule_codes().size(), 60u);
}

TEST(ValidateReportBuilder, AbsenceFindingsAreWithheldWhileEntriesAreUnexamined) {
  ReportBuilder b;
  b.mark_entries_unexamined();
  b.add_finding("REL-DANGLING", "a", "dropped");
  b.add_finding("REF-STYLE", "a", "kept: a warning");
  b.add_rel_typed_finding("a", "kept: never withheld");
  b.add_graded_finding("REL-DANGLING", Severity::Warning, Evidence::Observed, "a", "kept: graded as a warning");
  const auto report = std::move(b).finish();
  ASSERT_EQ(report.findings.size(), 3u);
  for (const auto& f : report.findings) EXPECT_TRUE(f.message.starts_with("kept")) << f.message;
  EXPECT_TRUE(report.coverage_notes.empty());
}

TEST(ValidateReportBuilder, PerRuleBudgetKeepsTheFirstFindingsAndNotesOnce) {
  ValidationLimits limits;
  limits.max_findings_per_rule = 5;
  ReportBuilder b(limits);
  for (int i = 0; i < 8; ++i) b.add_finding("REF-STYLE", std::nullopt, std::to_string(i));
  const auto report = std::move(b).finish();
  EXPECT_EQ(report.findings.size(), 5u);
  ASSERT_EQ(report.coverage_notes.size(), 1u);
  EXPECT_EQ(report.coverage_notes[0], "more than 5 REF-STYLE findings were found; further ones were not recorded");
  EXPECT_EQ(report.verdict, Verdict::Incomplete);
}

TEST(ValidateReportBuilder, CoverageNoteBudgetEndsWithTheExhaustedNote) {
  ValidationLimits limits;
  limits.max_coverage_notes = 3;
  ReportBuilder b(limits);
  for (int i = 0; i < 6; ++i) b.add_coverage_note("note " + std::to_string(i));
  const auto report = std::move(b).finish();
  EXPECT_EQ(report.coverage_notes,
            (std::vector<std::string>{"note 0", "note 1", "coverage-note budget exhausted; additional explanations omitted"}));
  EXPECT_EQ(report.verdict, Verdict::Incomplete);

  limits.max_coverage_notes = 0;
  ReportBuilder none(limits);
  none.add_coverage_note("dropped");
  const auto empty = std::move(none).finish();
  EXPECT_TRUE(empty.coverage_notes.empty());
  EXPECT_EQ(empty.verdict, Verdict::Incomplete);
}

TEST(ValidateReportBuilder, FindingsSortByPartThenRuleThenMessageStably) {
  ReportBuilder b;
  b.add_finding("REF-STYLE", "word/styles.xml", "b");
  b.add_finding("REF-STYLE", "word/document.xml", "z");
  b.add_finding("REF-NOTE", "word/document.xml", "y");
  b.add_finding("REF-STYLE", std::nullopt, "x");
  b.add_finding("REF-STYLE", "word/document.xml", "a");
  b.add_finding("REF-STYLE", "word/document.xml", "a");
  const auto report = std::move(b).finish();
  std::vector<std::string> order;
  for (const auto& f : report.findings) order.push_back(f.part.value_or("") + "|" + f.rule + "|" + f.message);
  EXPECT_EQ(order, (std::vector<std::string>{"|REF-STYLE|x", "word/document.xml|REF-NOTE|y", "word/document.xml|REF-STYLE|a",
                                             "word/document.xml|REF-STYLE|a", "word/document.xml|REF-STYLE|z",
                                             "word/styles.xml|REF-STYLE|b"}));
}

TEST(ValidateReportBuilder, DrawingCoordinateCheckIsListedOnce) {
  ReportBuilder b;
  b.mark_dml_coordinate_check_run();
  b.mark_dml_coordinate_check_run();
  EXPECT_EQ(std::move(b).finish().checks_run, std::vector<std::string>{"DML-COORDINATE"});
}

}  // namespace
}  // namespace penloom::validate
