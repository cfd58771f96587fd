#pragma once
// What the chart part writer shares with the chart part reader.
#include <optional>
#include <string>
#include <string_view>

#include "loom/wordmodel/drawing.hpp"

namespace loom::docx {

// A finite number in the C locale's plain decimal form, the whole text.
std::optional<double> chart_parse_number(std::string_view text);
// The part text of an already sanitised chart record; without `keep_linked_fmts` the axes'
// "General" formats linked to the source are left out.
std::string chart_write_sanitized(const wordmodel::ChartSpec& spec, bool keep_linked_fmts);

}  // namespace loom::docx
