#pragma once
// The two printed forms of a validation report: lines of text (the default) and one pretty
// JSON document (--json).

#include <string>

#include "penloom/validate/report.hpp"

namespace penloom::cli {

// The verdict word, one line per finding and one per coverage note; part names, messages and
// notes pass through report_escape so that every finding takes one line.
std::string validation_report_text(const penloom::validate::ValidationReport& report);

// Pretty-printed with two spaces per level, followed by a line feed.
std::string validation_report_json(const penloom::validate::ValidationReport& report);

}  // namespace penloom::cli
