#pragma once
// Numbers in table formulas: cell texts read the way their language writes numbers (decimal
// comma or point, digit groups, currency signs and words, hyphen, en dash or minus sign, a
// trailing percent sign), and results written in the language's decimal convention. Language
// tags are optional; subtags are separated by "-" or "_".

#include <optional>
#include <string>
#include <string_view>

namespace penloom::doc {

// "," or ".".
std::string_view decimal_separator(std::optional<std::string_view> lang);
// The text without currency signs, currency words and white space around it.
std::string_view strip_currency(std::string_view text);
std::optional<double> parse_formula_number(std::string_view text, std::optional<std::string_view> lang);
std::string format_formula_number(double value, std::optional<std::string_view> lang);
// White space and currency signs removed from both ends.
std::string_view trim_currency_and_space(std::string_view text);
// The primary subtag of a language tag, ASCII letters lowered.
std::string primary_language(std::string_view tag);

}  // namespace penloom::doc
