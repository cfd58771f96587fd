#pragma once
// Enclosed characters: a short text drawn inside a circle, square, triangle or diamond, stored in
// documents as an EQ field that overstrikes the enclosure symbol and the text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loom::wordmodel {

enum class EnclosureShape : uint8_t { Circle, Square, Triangle, Diamond };

struct EnclosedChars {
  std::string text;  // as it stands in the field argument, not trimmed
  bool enlarge = false;  // the enlarged-symbol style; false shrinks the text
  EnclosureShape shape = EnclosureShape::Circle;
  friend bool operator==(const EnclosedChars&, const EnclosedChars&) = default;
};

enum class EqAlign : uint8_t { Left, Center, Right };

// The arguments of an EQ overstrike ("eq \\o\\al(a,b)"): at most 16 texts, unescaped, and their alignment.
struct EqOverstrike {
  std::vector<std::string> args;
  EqAlign align = EqAlign::Center;
};

// The overstrike of an "eq \\o" field code; nothing for any other code or one without its ")".
std::optional<EqOverstrike> wordmodel_parse_eq_overstrike(std::string_view code);
// One raw overstrike argument as drawn: brackets and nested switches dropped, escapes resolved.
std::string wordmodel_overstrike_arg_text(std::string_view raw);

// The shape of one enclosure symbol (white space around it allowed); nothing for anything else.
std::optional<EnclosureShape> wordmodel_enclosure_shape_of(std::string_view text);
// "eq \o\ac(<symbol>,<escaped text>)", with " \* enlarge" for the enlarged style.
std::string wordmodel_enclosed_field_code(const EnclosedChars& chars);
// The record of an EQ overstrike code of a symbol and a text; nothing for any other code.
std::optional<EnclosedChars> wordmodel_parse_enclosed_field(std::string_view code);

}  // namespace loom::wordmodel
