#pragma once
// Value forms of WordprocessingML, DrawingML and VML attributes, both ways.
//
// Writing: lengths in points (32-bit floats) become twips, half-points, eighths of a point, EMU
// or fiftieths of a percent. Each conversion clamps in points first, scales, then rounds halfway
// cases away from zero; a NaN becomes 0. Reading: every numeric and on/off attribute of a DOCX
// part goes through the parsers here, which never fail: an absent result means "not given or not
// understood" and the caller keeps its default. Texts longer than 40 bytes are never numbers.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "loom/wordmodel/color.hpp"
#include "loom/wordmodel/drawing.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {

// ---- Writing ----

// round(clamp(v, lo, hi) * scale) in single precision, halves away from zero; NaN gives 0.
int64_t scaled_round(float v, float lo, float hi, float scale) noexcept;
// Decimal text of an integer.
std::string int_text(int64_t v);
// twips(v; lo, hi) as text.
std::string twips_text(float v, float lo, float hi);
// Six upper-case hexadecimal digits, red first.
std::string hex_color(wordmodel::Rgb c);

using Text4 = std::array<std::string, 4>;
// Each length clamped to +-14400 pt, times 12700 in double precision, rounded.
Text4 docx_pt4_to_emu(const std::array<float, 4>& pt);
// Each length clamped to +-14400 pt, times 20 in single precision, rounded.
Text4 docx_pt4_to_twips(const std::array<float, 4>& pt);
// EMU capped at 20116800 (22 inches) as points with two decimals and "pt".
Text4 docx_emu4_to_pt_text(const std::array<uint32_t, 4>& emu);
Text4 docx_emu4_to_text(const std::array<uint32_t, 4>& emu);
std::string docx_emu_text(uint32_t emu);

// One character indent as the paragraph writer needs it: the magnitude and signed texts in
// hundredths of a character, and whether the value is a hanging one.
struct CharIndentText {
  std::string magnitude, signed_;
  bool negative = false;
};
std::array<std::optional<CharIndentText>, 3> docx_char_indents(std::optional<float> left, std::optional<float> right,
                                                               std::optional<float> first);
inline auto indent_chars_text(std::optional<float> l, std::optional<float> r, std::optional<float> f) {
  return docx_char_indents(l, r, f);
}

// ---- Reading ----

// Removes Unicode white space at both ends.
std::string_view docx_trim(std::string_view text) noexcept;
// The length in bytes of the Unicode White_Space character at `s[i]`, or 0.
std::size_t docx_white_space_at(std::string_view s, std::size_t i) noexcept;

bool docx_is_off_value(std::string_view text) noexcept;
std::optional<int64_t> docx_parse_int(std::string_view text) noexcept;
// A number with an optional unit as points, within +-14400; `divisor` is the attribute's
// native units per point when no unit is given.
std::optional<float> docx_parse_float(std::string_view text, float divisor) noexcept;
std::optional<float> docx_parse_line_multiple(std::string_view text) noexcept;

// An attribute by qualified name, else by the name's local part.
std::optional<std::string_view> docx_xml_attr(xml::XmlElement element, std::string_view name) noexcept;
// The first child element of exactly that name, or an empty handle.
xml::XmlElement docx_xml_child(xml::XmlElement element, std::string_view name) noexcept;

bool docx_toggle_val(xml::XmlElement element) noexcept;
bool docx_style_is_default(xml::XmlElement style) noexcept;
std::optional<float> docx_attr_float(xml::XmlElement element, std::string_view name) noexcept;
// Indents: a plain integer keeps its low 16 bits as signed twips, as Word reads them.
std::optional<float> docx_attr_twips_i16(xml::XmlElement element, std::string_view name) noexcept;
// Spacing before and after: an integer of 65536 or more keeps its low 16 bits.
std::optional<float> docx_attr_twips_u16(xml::XmlElement element, std::string_view name) noexcept;
// Brightness, contrast and transparency of a picture from its `a:blip`.
wordmodel::PicFx docx_read_pic_fx(xml::XmlElement blip) noexcept;

std::string docx_style_display_name(std::string_view name);
std::optional<uint8_t> docx_heading_level(std::string_view name) noexcept;

bool xml_is_ncname(std::string_view text) noexcept;
bool xml_is_qname(std::string_view text) noexcept;
// The target of a kept glossary relationship line ("D", type, target), or nothing.
std::optional<std::string> docx_kept_glossary_target(std::string_view line);
// Equal, or equal after the last '/': Strict and Transitional forms of one type match.
bool docx_same_part_name(std::string_view a, std::string_view b) noexcept;

// Four percentages from thousandths of a percent (`a:fillToRect`, `a:tileRect`).
std::array<float, 4> docx_read_pct_rect(xml::XmlElement element, std::string_view l, std::string_view t,
                                        std::string_view r, std::string_view b) noexcept;
// "N%" as N/100, "Nf" as N/65536, else the number itself.
std::optional<float> vml_parse_fraction(std::string_view text) noexcept;
// Crop fractions of a `v:imagedata`: left, top, right, bottom, each within [0, 1].
std::array<float, 4> vml_read_crop(xml::XmlElement imagedata) noexcept;
bool docx_theme_font_ok(std::string_view script, std::string_view typeface) noexcept;
// The prefixes that the element's QName-shaped attribute values and texts use, in order.
void docx_mc_prefix_scan(xml::XmlElement element, const std::function<void(std::string_view)>& yield);

// Whether a field instruction is a table of contents ("TOC" as its first word, any case) or an
// add-in field (beginning "ADDIN", any case).
bool docx_is_toc_or_addin(std::string_view instruction) noexcept;

// ---- Start-tag probes over the raw text of one start tag ("<name a='v' ...>") ----

// Adds the key of every namespace declaration ("xmlns", "xmlns:p") to `names`.
void xml_namespace_names(std::string_view start_tag, std::set<std::string>& names);
// Walks the namespace declarations of a start tag whose raw values hold no double quote.
class NamespaceDeclIterator {
 public:
  explicit NamespaceDeclIterator(std::string_view start_tag) noexcept;
  struct Decl {
    std::string_view key, raw_value;
  };
  std::optional<Decl> next() noexcept;

 private:
  std::string_view tag_;
  std::size_t pos_ = 0;
};
inline std::optional<NamespaceDeclIterator::Decl> xml_plain_namespace_decl(NamespaceDeclIterator& it) noexcept {
  return it.next();
}
bool compat_setting_is_mode(std::string_view start_tag) noexcept;


// An on/off attribute: absent is off; present is on unless its value is an off value.
bool docx_attr_flag(xml::XmlElement element, std::string_view name) noexcept;
// The short text a content control shows: at most 1024 characters, control characters as
// blanks, trimmed of Unicode white space.
std::string docx_placeholder_text(std::string_view text);
// Texts reported by a nested chunk, each as "<name> > <text>", appended to `out`.
void docx_prefix_chunk_texts(std::string_view name, std::vector<std::string> texts, std::vector<std::string>& out);
// Whether kept raw XML is drawing markup: an `a:graphic`, a `w:contentPart`, or alternate
// content whose first choice holds a drawing with a graphic.
bool docx_xml_is_drawing(std::string_view xml);

}  // namespace loom::docx
