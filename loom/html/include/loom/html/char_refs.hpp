#pragma once
// Character references in HTML text and attribute values: "&name;", "&#123;", "&#x7B;". A name
// table of 249 names, 94 legacy names that may stand without a semicolon, and the windows-1252
// replacement of numeric values 128-159. Names are looked up on at most 32 characters, so a long
// run of letters after "&" costs no more than a short one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace loom::html {

enum class CharRefMode : uint8_t { Text, Attribute };

// A text without "&" comes back unchanged.
std::string html_decode_char_refs(std::string_view text, CharRefMode mode);
// `rest` is the text after one "&": the code point and the bytes of `rest` it used, or nothing
// when the "&" stands for itself.
std::optional<std::pair<char32_t, std::size_t>> html_decode_char_ref(std::string_view rest, CharRefMode mode);
std::optional<char32_t> html_named_char_ref(std::string_view name);
bool html_legacy_char_ref(std::string_view text, std::size_t length);

}  // namespace loom::html
