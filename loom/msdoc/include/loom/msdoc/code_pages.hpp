#pragma once
// Single-byte code pages: Windows (874, 1250-1258), Macintosh Roman (10000) and DOS (437, 737,
// 850, 852, 857, 866), with the decoders of legacy documents' 8-bit text. The tables are built
// once per process from ICU's converters, with every byte the published mapping leaves
// undefined decoding to U+FFFD; a lookup is one table read and allocates nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace loom::msdoc {

char32_t decode_single_byte(uint16_t code_page, uint8_t byte);
char32_t decode_windows_byte(uint16_t code_page, uint8_t byte);
char32_t decode_oem_byte(uint16_t code_page, uint8_t byte);
// Bytes 0x80-0x9F by the 1252 table (the five undefined ones as C1 controls), all others as
// the code point of the same value.
char32_t decode_cp1252_byte(uint8_t byte);
bool is_supported_code_page(uint16_t code_page);
// The character typed as digits with Alt held, as on a Windows keyboard.
std::optional<char32_t> alt_code_char(std::string_view digits, uint16_t ansi_code_page, uint16_t oem_code_page);
uint16_t oem_code_page_for_locale(std::optional<std::string_view> locale);

std::string decode_windows_text(std::span<const uint8_t> bytes, uint16_t code_page);
std::string decode_cp1252_text(std::span<const uint8_t> bytes);
std::string decode_cp1252_until_nul(std::span<const uint8_t> bytes, std::size_t max_bytes);
std::string decode_utf16_text(std::span<const uint16_t> units, std::size_t max_chars);
std::string decode_utf16_until_nul(std::span<const uint16_t> units);

}  // namespace loom::msdoc
