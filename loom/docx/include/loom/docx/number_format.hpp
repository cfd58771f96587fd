#pragma once
// Spreadsheet number and date format codes as charts carry them, for axis, category and data
// labels: sections, literal text, digit placeholders, grouping, percent and scientific notation;
// serial dates into calendar parts and date and time codes with English names. Any text is a
// valid code; what a code cannot express is printed as literal text or dropped.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loom::docx {

// The sections of a code split at ";" outside double quotes and backslash escapes; at least one.
std::vector<std::string_view> split_format_sections(std::string_view code);
// Decimal places of a placeholder pattern: `#` and `0` after its first ".", at most 12.
int pattern_decimal_places(std::string_view pattern);
// A label for `value`; `step` is the interval between neighbouring labels (1 for categories).
std::string format_number_code(double value, std::string_view code, double step);
// One section applied to a value already signed as the caller wants it.
std::string format_number_section(double value, std::string_view section, double step);

struct SerialDateParts {
  int64_t year = 1900;
  int month = 1, day = 0, weekday = 0;
  int seconds = 0;  // of the day
  friend bool operator==(const SerialDateParts&, const SerialDateParts&) = default;
};
// A spreadsheet serial date (days since 1899-12-30, with the 1900 system's leap day), or the
// 1904 system's; nothing outside years 1900 (1904) to 9999.
std::optional<SerialDateParts> serial_date_parts(double value, bool date1904);
// Whether the first section of the code has a date or time field outside quotes and brackets.
bool format_code_is_date(std::string_view code);
std::string format_date_code(const SerialDateParts& parts, std::string_view code);

}  // namespace loom::docx
