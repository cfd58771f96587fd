#pragma once
// Legacy form fields: the check box, drop-down list or text input a `Field` keeps as
// WordprocessingML text in its `form` member, read afresh each time layout draws one. The reader
// searches the text for elements by name and takes values only from `w:val` attributes; it
// never fails and reads at most the first 64 list entries.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace penloom::doc {

namespace form {
struct CheckBox {
  std::string name;
  bool checked = false;
  std::optional<float> size;  // points
  friend bool operator==(const CheckBox&, const CheckBox&) = default;
};
struct DropDown {
  std::string name;
  std::vector<std::string> entries;
  uint64_t selected = 0;
  friend bool operator==(const DropDown&, const DropDown&) = default;
};
struct TextInput {
  std::string name;
  std::optional<uint32_t> maxLength;
  friend bool operator==(const TextInput&, const TextInput&) = default;
};
}  // namespace form

using LegacyFormField = std::variant<form::CheckBox, form::DropDown, form::TextInput>;

std::optional<LegacyFormField> parse_legacy_form_field(std::string_view text);
// The first start tag of the element (from "<" through ">"), as (offset, length).
std::optional<std::pair<std::size_t, std::size_t>> find_start_tag(std::string_view text, std::string_view name);
// The whole first element of that name, start tag through end tag.
std::optional<std::pair<std::size_t, std::size_t>> find_element(std::string_view text, std::string_view name);
// The decoded value of the tag's `w:val` attribute.
std::optional<std::string> w_val_attribute(std::string_view tag);

}  // namespace penloom::doc
