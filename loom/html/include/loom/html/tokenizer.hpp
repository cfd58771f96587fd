#pragma once
// A forgiving HTML scanner: text, start tags (lower-cased names, attributes in source order,
// self-closing mark) and end tags. Comments, doctypes and processing instructions are skipped.
// It never fails and consumes every byte of its input exactly once, so its work is linear in the
// input; unterminated constructs run to the end of the input.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace loom::html {

// Attributes kept per start tag and the longest tag name kept: limits on what one tag may make
// the builder hold, not on what the scanner reads (it reads the rest and drops it).
inline constexpr std::size_t kMaxAttributes = 64;
inline constexpr std::size_t kMaxNameLength = 64;

using HtmlAttributes = std::vector<std::pair<std::string, std::string>>;

namespace tok {
struct Text {
  std::string text;
};
struct StartTag {
  std::string name;
  HtmlAttributes attributes;
  bool self_closing = false;
};
struct EndTag {
  std::string name;
};
}  // namespace tok

using HtmlToken = std::variant<tok::Text, tok::StartTag, tok::EndTag>;

struct HtmlTokenizer {
  std::optional<std::string> raw_text_end;
  std::string_view input;
  std::vector<std::string> skip_elements;
  std::vector<std::string> raw_text_elements;
  std::size_t max_attributes = kMaxAttributes;
  std::size_t max_name_length = kMaxNameLength;
  std::size_t position = 0;

  explicit HtmlTokenizer(std::string_view text) : input(text) {}
};

// The next token, decoded (character references in text and attribute values, attribute names
// lower-cased); nothing at the end of the input.
std::optional<HtmlToken> html_next_token(HtmlTokenizer& t);
// The same without decoding.
std::optional<HtmlToken> html_scan_token(HtmlTokenizer& t);
// The raw content up to the end tag of `name` (or to the end of the input); moves past that tag.
std::string_view html_skip_raw_text(HtmlTokenizer& t, std::string_view name);
std::optional<std::size_t> html_find_end_tag(std::string_view input, std::size_t from, std::string_view name);

}  // namespace loom::html
