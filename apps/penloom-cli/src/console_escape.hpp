#pragma once
// Escapers for text that the program did not compose itself (engine and reader errors, file,
// author and font names, command results, a citation manager's messages) before it reaches the
// console. Such text may hold control characters that a terminal acts on, or invisible
// formatting characters (bidirectional overrides, zero-width and tag characters) that would
// make a message lie about its content. All functions are pure and never fail.

#include <string>
#include <string_view>

namespace penloom::cli {

// True for the characters that console_escape writes in escaped form (besides tab, line feed
// and carriage return, which get their short escapes).
bool is_console_unsafe_char(char32_t c) noexcept;

// The general escaper: tab, line feed and carriage return become \t, \n and \r, other unsafe
// characters \u{hex}. Backslashes are doubled only when `double_backslashes` is set: for data
// that a reader may want to copy back exactly, not for error texts and warnings.
std::string console_escape(std::string_view text, bool double_backslashes);

// The escaper of the validate text report: a slightly wider set without tag characters, NUL as
// \0, backslashes and quotation marks unchanged.
std::string report_escape(std::string_view text);

// At most 400 characters, then "…" where the text was cut (for trace lines).
std::string cut_for_trace(std::string_view text);

}  // namespace penloom::cli
