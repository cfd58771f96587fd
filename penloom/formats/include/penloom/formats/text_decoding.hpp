#pragma once
// Bytes of unknown or declared encoding to UTF-8 text. Every decoder here gives a text for any
// bytes (malformed sequences become U+FFFD); only an unknown charset label gives nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace penloom::formats {

// Byte-order-less UTF-16 is guessed from the zero bytes of this many leading bytes.
inline constexpr std::size_t kUtf16GuessWindow = 512;

// A UTF-32 byte-order mark in either order decides; nothing when the bytes start with none.
std::optional<std::string> decode_utf32_with_bom(std::span<const uint8_t> bytes);
// UTF-8 mark, UTF-16 marks, byte-order-less UTF-16 guessed from zero bytes, valid UTF-8, else
// windows-1252 (the legacy encoding of last resort).
std::string decode_text_bytes(std::span<const uint8_t> bytes);
// Under a charset label of the WHATWG Encoding Standard (and "utf-32", "utf-32le", "utf-32be");
// a byte-order mark wins over the label. Nothing when the label names no known encoding.
std::optional<std::string> decode_text_with_label(std::span<const uint8_t> bytes, std::string_view label);

}  // namespace penloom::formats
