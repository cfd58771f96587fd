#pragma once
// Enclosed characters: one full-width character, or up to two half-width ones, drawn inside a
// circle, square, triangle or diamond. The document keeps them as EQ fields that overstrike the
// shape's character and the text ("eq \o\ac(○,A)"); these are the record, its names, the field
// code written for it, the reader that recognises such a code, and the rule for what text may be
// enclosed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "loom/base/enum_names.hpp"

namespace penloom::doc {

enum class EncloseStyle : uint8_t { shrink, enlarge };
LOOM_ENUM_NAMES(EncloseStyle, "EncloseStyle", "shrink", "enlarge");
enum class EncloseShape : uint8_t { circle, square, triangle, diamond };
LOOM_ENUM_NAMES(EncloseShape, "EncloseShape", "circle", "square", "triangle", "diamond");

struct EnclosedChars {
  std::string text;  // as it stands in the field, not trimmed
  EncloseStyle style = EncloseStyle::shrink;
  EncloseShape shape = EncloseShape::circle;
  friend bool operator==(const EnclosedChars&, const EnclosedChars&) = default;
};

// The shape whose character the text is (white space around it allowed).
std::optional<EncloseShape> enclose_shape_of_text(std::string_view text);
// "circle", "square", "triangle", "diamond" in any ASCII case, white space around allowed.
std::optional<EncloseShape> enclose_shape_by_name(std::string_view name);
// "shrink", "enlarge" in any ASCII case, white space around allowed.
std::optional<EncloseStyle> enclose_style_by_name(std::string_view name);
// "eq \o\ac(<shape character>,<escaped text>)", then " \* enlarge" for the enlarged style.
std::string enclosed_field_code(const EnclosedChars& chars);
// The enclosed character of a field code; nothing for any other code.
std::optional<EnclosedChars> parse_enclosed_field(std::string_view code);
// Whether a text may be enclosed: one character, or two that are not wide; no control characters.
bool is_enclosable_text(std::string_view text);

}  // namespace penloom::doc
