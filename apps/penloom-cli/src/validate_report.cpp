#include "validate_report.hpp"

#include "console_escape.hpp"
#include "loom/json/writer.hpp"

namespace penloom::cli {

namespace v = penloom::validate;

namespace {

std::string_view verdict_word(v::Verdict verdict) {
  switch (verdict) {
    case v::Verdict::Pass: return "PASS";
    case v::Verdict::Fail: return "FAIL";
    case v::Verdict::Incomplete: return "INCOMPLETE";
  }
  return "FAIL";
}

std::string_view severity_word(v::Severity severity) {
  switch (severity) {
    case v::Severity::Corrupt: return "CORRUPT";
    case v::Severity::Error: return "ERROR";
    case v::Severity::Warning: return "WARNING";
  }
  return "ERROR";
}

}  // namespace

std::string validation_report_text(const v::ValidationReport& report) {
  std::string out(verdict_word(report.verdict));
  out += '\n';
  for (const auto& finding : report.findings) {
    out += severity_word(finding.severity);
    out += ' ';
    out += finding.rule;
    if (finding.part) {
      out += " [";
      out += report_escape(*finding.part);
      out += ']';
    }
    out += ' ';
    out += report_escape(finding.message);
    out += '\n';
  }
  for (const auto& note : report.coverage_notes) {
    out += "note: ";
    out += report_escape(note);
    out += '\n';
  }
  return out;
}

std::string validation_report_json(const v::ValidationReport& report) {
  std::string out;
  auto w = loom::json::Writer::pretty(out);
  w.begin_object();
  w.plain_key("verdict");
  w.string(v::verdict_name(report.verdict));
  w.plain_key("findings");
  w.begin_array();
  for (const auto& finding : report.findings) {
    w.begin_object();
    w.plain_key("rule");
    w.string(finding.rule);
    w.plain_key("severity");
    w.string(v::severity_name(finding.severity));
    w.plain_key("evidence");
    w.string(v::evidence_name(finding.evidence));
    w.plain_key("part");
    if (finding.part) w.string(*finding.part);
    else w.null();
    w.plain_key("message");
    w.string(finding.message);
    w.end_object();
  }
  w.end_array();
  w.plain_key("coverage_notes");
  w.begin_array();
  for (const auto& note : report.coverage_notes) w.string(note);
  w.end_array();
  w.plain_key("checks_run");
  w.begin_array();
  for (const auto& code : report.checks_run) w.string(code);
  w.end_array();
  w.end_object();
  out += '\n';
  return out;
}

}  // namespace penloom::cli
