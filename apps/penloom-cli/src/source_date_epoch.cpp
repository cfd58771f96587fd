#include "source_date_epoch.hpp"

#include <cstdlib>

#include "console_escape.hpp"
#include "loom/base/utf8.hpp"

namespace penloom::cli {

namespace {

// Unicode White_Space, the characters trimmed around the value.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_white_space(loom::utf8::decode(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = loom::utf8::floor_char_boundary(text, end - 1);
    std::size_t next = start;
    if (!is_white_space(loom::utf8::decode(text, next))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool is_accepted_seconds(std::string_view digits) {
  if (digits.empty()) return false;
  unsigned long long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Checked at each digit, so the value never overflows however many digits follow.
    if (value > kLastSourceDateEpoch) return false;
  }
  return true;
}

// The value in double quotes, with quotes, backslashes and every character that could
// disturb a terminal escaped.
std::string quoted(std::string_view value) {
  std::string out = "\"";
  for (char c : console_escape(value, true)) {
    // The escaper leaves quotation marks alone and writes none of its own.
    if (c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace

std::optional<std::string> source_date_epoch_warning_for(std::optional<std::string_view> raw_value) {
  if (!raw_value || !loom::utf8::is_valid(*raw_value)) return std::nullopt;
  std::string_view value = trim_white_space(*raw_value);
  if (value.empty()) return std::nullopt;
  std::string_view digits = value.starts_with('+') ? value.substr(1) : value;
  if (is_accepted_seconds(digits)) return std::nullopt;
  return "SOURCE_DATE_EPOCH=" + quoted(*raw_value) +
         " is not a whole number of seconds from 1970 to 9999-12-31, so saved and exported files take the clock's date";
}

std::optional<std::string> source_date_epoch_warning() {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (value == nullptr) return std::nullopt;
  return source_date_epoch_warning_for(std::string_view(value));
}

}  // namespace penloom::cli
