#pragma once
// Hyperlink targets shared by the format converters: which targets stay live links, and the
// target of a HYPERLINK field instruction. Also the Thai-digit filter of the list-number writers.

#include <optional>
#include <string>
#include <string_view>

namespace loom::wordmodel {

// The ASCII digits of `text` as Thai digits (U+0E50..U+0E59); every other character is dropped.
std::string to_thai_digits(std::string_view text);
// `text` without U+0000..U+0020 and U+007F, wherever they stand.
std::string strip_link_controls(std::string_view text);

// Whether `target` may be written or accepted as a live link: relative targets and the schemes
// http, https and mailto pass; other schemes, network paths ("//", "\\") and empty targets do not.
bool wordmodel_link_target_allowed(std::string_view target);
// The link target of a HYPERLINK field instruction, joined with its "\l" bookmark as "#anchor";
// nothing when the instruction is not a HYPERLINK field or names neither.
std::optional<std::string> wordmodel_hyperlink_field_target(std::string_view instruction);

}  // namespace loom::wordmodel
