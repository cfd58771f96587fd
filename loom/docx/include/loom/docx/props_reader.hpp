#pragma once
// The property readers: one WordprocessingML properties element (an element of a parsed part,
// `xml::XmlElement`) becomes a shared-model property record.
//
// Readers look at the direct children only, compare names exactly (prefix included), ignore
// what they do not know, never fail and report nothing; they resolve no style inheritance, and
// they resolve theme colours to RGB while reading. Every number is bounded on the way in.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "loom/wordmodel/char_props.hpp"
#include "loom/wordmodel/para_props.hpp"
#include "loom/wordmodel/section.hpp"
#include "loom/wordmodel/table_props.hpp"
#include "loom/wordmodel/text_effects.hpp"
#include "loom/wordmodel/style.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {

// The fonts of one theme font scheme (major or minor).
struct ThemeFontSet {
  std::string latin, cs;
  std::vector<std::pair<std::string, std::string>> scripts;  // script code, face
};

// What the property readers consult of the reader's state.
struct DocxReadContext {
  // dk1, lt1, dk2, lt2, accent1..accent6, hlink, folHlink.
  std::vector<wordmodel::Rgb> theme_colors;
  // From `w:clrSchemeMapping`: theme indices for text1, background1, text2, background2,
  // accent1..accent6, hyperlink, followedHyperlink.
  std::optional<std::array<uint8_t, 12>> color_map;
  ThemeFontSet major, minor;
  std::optional<std::string> bidi_script;
  std::map<std::string, std::string> style_ids;
};

// ---- Shared value readers ----

std::optional<wordmodel::Rgb> docx_theme_color(const DocxReadContext& ctx, xml::XmlElement element,
                                               std::string_view color, std::string_view tint, std::string_view shade);
std::optional<float> docx_hex_fraction(std::string_view text);
std::optional<wordmodel::Rgb> docx_read_shading(const DocxReadContext& ctx, xml::XmlElement shd);
wordmodel::Border docx_read_border(const DocxReadContext& ctx, xml::XmlElement border);
wordmodel::Borders docx_read_borders(const DocxReadContext& ctx, xml::XmlElement container);
std::string docx_map_style_id(const DocxReadContext& ctx, std::string_view id);
wordmodel::Align docx_parse_align(std::string_view value);

// ---- Runs ----

wordmodel::CharProps docx_read_run_props(const DocxReadContext& ctx, xml::XmlElement rpr);
std::optional<std::string> docx_theme_font(const DocxReadContext& ctx, std::string_view value);
std::optional<std::string> docx_font_name_cut(std::string_view text);
std::string_view docx_script_of_language(std::string_view tag);

// ---- Run text effects ("w14:" elements of "w:rPr") ----

// Replaces the matching effect of `effects` when `element` is one of the five text-effect
// elements; false (and nothing changed) for any other element.
bool docx_read_w14_effect(xml::XmlElement element, const std::vector<wordmodel::Rgb>& theme,
                          wordmodel::TextEffects& effects);
std::optional<wordmodel::TextFill> docx_read_w14_fill(xml::XmlElement element, const std::vector<wordmodel::Rgb>& theme);
// The colour and transparency of the first colour child of `parent`.
std::optional<std::pair<wordmodel::Rgb, float>> docx_read_w14_color(xml::XmlElement parent,
                                                                   const std::vector<wordmodel::Rgb>& theme);
std::optional<wordmodel::Rgb> text_fill_outline_color(const wordmodel::TextFill& fill);

// ---- Paragraphs ----

struct ParaAndMark {
  wordmodel::ParaProps para;
  wordmodel::CharProps mark;
};
// A numbering reference that names only a level.
inline constexpr uint32_t kLevelOnlyNum = 0xFFFFFFFFu;
ParaAndMark docx_read_para_props(const DocxReadContext& ctx, xml::XmlElement ppr);
void docx_resolve_level_numbering(const std::vector<wordmodel::Style>& styles, wordmodel::ParaProps& props,
                                  std::string_view default_style);
std::optional<wordmodel::TabStop> docx_read_tab_stop(xml::XmlElement tab);

// ---- Sections ----

struct HeaderFooterRef {
  std::string kind;  // "default", "first", "even" or as written
  std::string rel_id;
  bool footer = false;
};
struct SectionAndRefs {
  wordmodel::SectionProps section;
  std::vector<HeaderFooterRef> refs;
};
SectionAndRefs docx_read_section_props(const DocxReadContext& ctx, xml::XmlElement sect_pr);
wordmodel::NoteProps docx_read_note_props(xml::XmlElement note_pr, bool with_format);

// ---- Tables ----

wordmodel::TableProps docx_read_table_props(const DocxReadContext& ctx, xml::XmlElement tbl_pr);
wordmodel::RowProps docx_read_row_props(xml::XmlElement tr_pr);
struct CellAndMerge {
  wordmodel::CellProps cell;
  bool continues_hmerge = false;
};
CellAndMerge docx_read_cell_props(const DocxReadContext& ctx, xml::XmlElement tc_pr);
wordmodel::PartialSides4 docx_read_cell_margins(xml::XmlElement margins);
wordmodel::Sides4 docx_cell_margins_or_zero(xml::XmlElement margins);
std::optional<wordmodel::AnchorAlign> docx_parse_float_align(std::string_view value);

}  // namespace loom::docx
