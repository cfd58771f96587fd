// Enclosed characters: the product's record over the shared model's field code reader and writer
// (one implementation of the EQ overstrike code serves both models).

#include "penloom/doc/enclosed_chars.hpp"

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "loom/wordmodel/enclosed.hpp"

namespace penloom::doc {

namespace {

namespace wm = loom::wordmodel;

EncloseShape from_shared(wm::EnclosureShape s) {
  switch (s) {
    case wm::EnclosureShape::Circle: return EncloseShape::circle;
    case wm::EnclosureShape::Square: return EncloseShape::square;
    case wm::EnclosureShape::Triangle: return EncloseShape::triangle;
    case wm::EnclosureShape::Diamond: return EncloseShape::diamond;
  }
  return EncloseShape::circle;
}

wm::EnclosureShape to_shared(EncloseShape s) {
  switch (s) {
    case EncloseShape::circle: return wm::EnclosureShape::Circle;
    case EncloseShape::square: return wm::EnclosureShape::Square;
    case EncloseShape::triangle: return wm::EnclosureShape::Triangle;
    case EncloseShape::diamond: return wm::EnclosureShape::Diamond;
  }
  return wm::EnclosureShape::Circle;
}

bool is_wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

std::optional<EncloseShape> enclose_shape_of_text(std::string_view text) {
  if (auto s = wm::wordmodel_enclosure_shape_of(text)) return from_shared(*s);
  return std::nullopt;
}

std::optional<EncloseShape> enclose_shape_by_name(std::string_view name) {
  std::string_view n = loom::utf8::trim_white_space(name);
  for (EncloseShape s : {EncloseShape::circle, EncloseShape::square, EncloseShape::triangle, EncloseShape::diamond})
    if (loom::ascii_iequals(n, loom::enum_name(s))) return s;
  return std::nullopt;
}

std::optional<EncloseStyle> enclose_style_by_name(std::string_view name) {
  std::string_view n = loom::utf8::trim_white_space(name);
  for (EncloseStyle s : {EncloseStyle::shrink, EncloseStyle::enlarge})
    if (loom::ascii_iequals(n, loom::enum_name(s))) return s;
  return std::nullopt;
}

std::string enclosed_field_code(const EnclosedChars& chars) {
  return wm::wordmodel_enclosed_field_code({chars.text, chars.style == EncloseStyle::enlarge, to_shared(chars.shape)});
}

std::optional<EnclosedChars> parse_enclosed_field(std::string_view code) {
  auto shared = wm::wordmodel_parse_enclosed_field(code);
  if (!shared) return std::nullopt;
  return EnclosedChars{std::move(shared->text), shared->enlarge ? EncloseStyle::enlarge : EncloseStyle::shrink,
                       from_shared(shared->shape)};
}

bool is_enclosable_text(std::string_view text) {
  std::size_t count = 0, wide = 0;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = loom::utf8::decode(text, i);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFC) return false;
    ++count;
    if (is_wide(c)) ++wide;
  }
  return count == 1 || (count == 2 && wide == 0);
}

}  // namespace penloom::doc
