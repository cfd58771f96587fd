#pragma once
// Text decoding of RTF bytes: single-byte code pages, symbol fonts and the four East Asian
// double-byte pages, and the `\fcharset` table.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace loom::rtf {

bool rtf_is_multibyte_code_page(uint16_t code_page);
// A byte of a single-byte code page. Code page 42 (symbol fonts) maps 0x80 and above into the
// private-use page U+F000; unknown pages decode as windows-1252.
char32_t rtf_decode_single(uint16_t code_page, uint8_t byte);
// Whole double-byte sequences; an incomplete or invalid sequence becomes U+FFFD.
std::string rtf_decode_multibyte(uint16_t code_page, std::string_view bytes);
std::optional<uint16_t> rtf_charset_code_page(int32_t charset);
bool rtf_code_page_known(uint32_t code_page);

}  // namespace loom::rtf
