#pragma once
// The help text and the version line.

#include <string_view>

namespace penloom::cli {

// The whole help output, ending with a line feed.
std::string_view usage_text() noexcept;
// "penloom-cli <version>" and a line feed.
std::string_view version_line() noexcept;

}  // namespace penloom::cli
