#pragma once
// The property writers: one shared-model property record becomes the children of its
// WordprocessingML properties element, appended to the part's text.
//
// Each writer emits only the children, in the schema order, and leaves out every unset field;
// the caller writes the enclosing element (except `write_tblpr`, `write_tcpr`,
// `write_row_and_exceptions` and `write_rpr_if_not_empty`, which write whole elements). Equal
// records give byte-identical XML. Nothing fails: out-of-range numbers are clamped, NaN lengths
// are written as 0.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "loom/docx/xml_writer.hpp"
#include "loom/wordmodel/char_props.hpp"
#include "loom/wordmodel/para_props.hpp"
#include "loom/wordmodel/section.hpp"
#include "loom/wordmodel/table_props.hpp"
#include "loom/wordmodel/text_effects.hpp"

namespace loom::docx {

// ---- Shared elements ----

// One border: style ("nil" for none), width in eighths of a point, space, colour or "auto".
void write_border(std::string& out, std::string_view name, const wordmodel::Border& border);
// A group of borders: top, left, bottom, right, then `between` under `fifth` when given, then
// `inside_v` as "w:insideV" when `fifth` is "w:insideH".
void write_border_set(std::string& out, std::string_view group, const wordmodel::Borders& borders,
                      std::optional<std::string_view> fifth, std::span<const XmlAttr> group_attrs = {});
// Four optional margins (top, left, bottom, right) as twips width elements.
void write_cell_margins(std::string& out, std::string_view group, const wordmodel::PartialSides4& margins);
// `<w:shd w:val="clear" w:color="auto" w:fill="RRGGBB"/>`.
void write_shading(std::string& out, wordmodel::Rgb fill);

// ---- Paragraphs ----

// `drop_cap` writes a drop cap as its frame; `numbering_change`, when given (even empty), adds a
// "w:numberingChange" with those attributes inside "w:numPr".
void write_para_props(std::string& out, const wordmodel::ParaProps& props, bool drop_cap = false,
                      std::optional<std::span<const XmlOwnedAttr>> numbering_change = std::nullopt);

// ---- Runs ----

void write_run_props(std::string& out, const wordmodel::CharProps& props);
// The whole "w:rPr", or nothing when the record sets nothing but revision fields.
void write_rpr_if_not_empty(std::string& out, const wordmodel::CharProps& props);
// The "w14:" text effects (glow, shadow, reflection, outline, fill) of a run.
void docx_write_text_effects(std::string& out, const wordmodel::TextEffects& effects);
void docx_write_w14_color(std::string& out, wordmodel::Rgb color, float transparency);

// The theme's major and minor font names for the run writer on this thread, while the returned
// token lives; the previous contents come back when it is dropped.
class ThemeFontScope {
 public:
  ThemeFontScope(std::string major, std::string minor);
  ~ThemeFontScope();
  ThemeFontScope(const ThemeFontScope&) = delete;
  ThemeFontScope& operator=(const ThemeFontScope&) = delete;

 private:
  std::optional<std::pair<std::string, std::string>> previous_;
};
inline ThemeFontScope set_theme_fonts(std::string major, std::string minor) {
  return ThemeFontScope(std::move(major), std::move(minor));
}
// The theme font reference ("minorHAnsi" ...) of `slot` when `font` is that theme font on this thread.
std::optional<std::string_view> theme_font_attr(wordmodel::ThemeFont slot, std::string_view font);

// ---- Tables ----

void write_table_props(std::string& out, const wordmodel::TableProps& props);
void write_tblpr(std::string& out, const wordmodel::TableProps& props,
                 std::optional<std::span<const XmlOwnedAttr>> change = std::nullopt);
void write_row_props(std::string& out, const wordmodel::RowProps& props);
void write_row_and_exceptions(std::string& out, const wordmodel::RowProps& props,
                              std::optional<std::span<const XmlOwnedAttr>> change = std::nullopt);
void write_cell_props(std::string& out, const wordmodel::CellProps& props);
void write_tcpr(std::string& out, const wordmodel::CellProps& props,
                std::optional<std::span<const XmlOwnedAttr>> change = std::nullopt);

// ---- Sections ----

// The children of a "w:sectPr" that the section record holds (header and footer references
// are the package writer's: it passes them in `references`, already written).
void write_section_props(std::string& out, const wordmodel::SectionProps& props, std::string_view references = {});

// ---- Tab stops ----

// "w:tabs" with the first 64 stops, or nothing for an empty list.
void write_tabs(std::string& out, std::span<const wordmodel::TabStop> tabs);

}  // namespace loom::docx
