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

// Only this many leading bytes of an HTML file are searched for a declared charset.
inline constexpr std::size_t kHtmlCharsetWindow = 2048;

// The label of a meta charset, a content type's charset or an XML declaration's encoding: after
// the first "charset" (else "encoding") in the window, "=" and optional quotes; nothing otherwise.
std::optional<std::string> html_sniff_meta_charset(std::span<const uint8_t> bytes);
// HTML bytes: a byte-order mark decides, then the caller's label (an MHTML part's charset) or the
// sniffed one; a label naming UTF-8 or UTF-16, an unknown one or none take valid UTF-8 as it is
// and anything else as decode_text_bytes does.
std::string html_decode_bytes(std::span<const uint8_t> bytes, std::optional<std::string_view> label);

}  // namespace penloom::formats
