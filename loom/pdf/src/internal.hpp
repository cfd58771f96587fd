#pragma once
// Helpers shared by the writer's source files.

#include <span>
#include <string>
#include <string_view>

#include <loom/pdf/writer.hpp>

namespace loom::pdf::detail {

ContentHash content_hash_parts(std::span<const std::span<const uint8_t>> parts);

// A number as PDF writes it: at most four decimals, no exponent, no trailing zeros; a value
// that is not finite is written as 0.
void append_number(std::string& out, double v);
// A PDF name (after the slash), with bytes outside the regular set escaped as #XX.
void append_name(std::string& out, std::string_view name);
void append_hex(std::string& out, std::span<const uint8_t> bytes);

}  // namespace loom::pdf::detail
