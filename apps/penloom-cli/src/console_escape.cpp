#include "console_escape.hpp"

#include <fmt/format.h>

#include "loom/base/utf8.hpp"

namespace penloom::cli {

namespace {

// Code points that trace lines keep before cutting.
constexpr std::size_t kTraceChars = 400;

bool in(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

bool is_report_unsafe_char(char32_t c) {
  return in(c, 0x00, 0x1F) || in(c, 0x7F, 0x9F) || c == 0xAD || c == 0x61C || c == 0x180E || in(c, 0x200B, 0x200F) ||
         in(c, 0x2028, 0x202E) || in(c, 0x2060, 0x206F) || c == 0xFEFF;
}

void append_hex_escape(std::string& out, char32_t c) { fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<std::uint32_t>(c)); }

}  // namespace

bool is_console_unsafe_char(char32_t c) noexcept {
  return in(c, 0x00, 0x1F) || in(c, 0x7F, 0x9F) || c == 0xAD || c == 0x61C || in(c, 0x200B, 0x200F) ||
         in(c, 0x2028, 0x202E) || in(c, 0x2060, 0x2064) || in(c, 0x2066, 0x2069) || c == 0xFEFF ||
         in(c, 0xE0000, 0xE007F);
}

std::string console_escape(std::string_view text, bool double_backslashes) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : loom::utf8::CodePoints(text)) {
    switch (c) {
      case U'\t': out += "\\t"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\\': out += double_backslashes ? "\\\\" : "\\"; break;
      default:
        if (is_console_unsafe_char(c)) {
          append_hex_escape(out, c);
        } else {
          loom::utf8::append(out, c);
        }
    }
  }
  return out;
}

std::string report_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : loom::utf8::CodePoints(text)) {
    switch (c) {
      case U'\0': out += "\\0"; break;
      case U'\t': out += "\\t"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      default:
        if (is_report_unsafe_char(c)) {
          append_hex_escape(out, c);
        } else {
          loom::utf8::append(out, c);
        }
    }
  }
  return out;
}

std::string cut_for_trace(std::string_view text) {
  std::size_t chars = 0;
  const loom::utf8::CodePoints code_points(text);
  for (auto it = code_points.begin(); it != code_points.end(); ++it) {
    if (chars == kTraceChars) return std::string(text.substr(0, it.offset())) + "…";
    ++chars;
  }
  return std::string(text);
}

}  // namespace penloom::cli
