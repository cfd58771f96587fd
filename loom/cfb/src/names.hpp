#pragma once
#include <string>
#include <string_view>

namespace loom::cfb {

// UTF-16 code units of UTF-8 text (invalid bytes as U+FFFD).
std::u16string utf16_units(std::string_view text);
// UTF-8 of UTF-16 units, every unpaired surrogate as U+FFFD.
std::string utf8_from_utf16(std::u16string_view units);
char16_t upper_unit(char16_t unit);

}  // namespace loom::cfb
