#pragma once
// Readers of VML's own notations in legacy drawings (`w:pict`): the CSS-like style text, rotation
// and flips, the anchor of a floating shape, two-number attributes, stroke and shape-type
// lookups through `v:shapetype`, hyperlinks, the text box, and the text watermark shape.
// They never fail: what they cannot read is absent, and the caller applies its defaults.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "loom/wordmodel/drawing.hpp"
#include "loom/wordmodel/inline_object.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {

// Limits of the VML readers.
inline constexpr std::size_t kVmlGroupDepth = 8;
inline constexpr std::size_t kVmlLinkMaxBytes = 8192;
inline constexpr uint64_t kVmlLinkBudget = 64ull << 20;
inline constexpr std::size_t kWatermarkTextChars = 200;
inline constexpr std::size_t kWatermarkFontChars = 100;
inline constexpr float kWatermarkMaxSize = 4000;

std::optional<std::string_view> vml_style_get(std::string_view style, std::string_view name);
std::string css_unescape(std::string_view text);

struct VmlRotation {
  float degrees = 0;
  bool flip_h = false, flip_v = false;
};
VmlRotation vml_rotation_flip(std::string_view style);
// `outside_cell`: the caller places the shape without regard to an enclosing table cell.
wordmodel::Float vml_read_float(xml::XmlElement shape, std::string_view style, bool outside_cell);
std::optional<std::array<float, 2>> vml_attr_pair(xml::XmlElement element, std::string_view name);
std::optional<std::string_view> vml_stroke_attr(xml::XmlElement shape, xml::XmlElement shapetype,
                                                std::string_view stroke_name, std::optional<std::string_view> shape_name);
std::optional<uint32_t> vml_shape_type_number(xml::XmlElement shape, xml::XmlElement shapetype, std::string_view type_ref);

struct VmlShapetypeIndex {
  std::unordered_map<std::string, std::optional<std::string>> hrefs;  // by shapetype id
  bool read_links = false;
};
// The shapetypes of a container and of its groups (at most eight levels).
VmlShapetypeIndex vml_shapetype_index(xml::XmlElement container, bool read_links);
void vml_index_shapetypes(VmlShapetypeIndex& index, xml::XmlElement parent);
void vml_index_group(VmlShapetypeIndex& index, xml::XmlElement group, std::size_t level);

std::optional<std::string> vml_shape_href(const VmlShapetypeIndex& index, xml::XmlElement shape);
// The reader's running total of link bytes copied.
struct VmlLinkState {
  uint64_t total = 0;
};
std::optional<std::string> vml_shape_link(const VmlShapetypeIndex& index, VmlLinkState& state, xml::XmlElement shape);

struct VmlTextbox {
  xml::XmlElement textbox, content;
};
std::optional<VmlTextbox> vml_find_textbox(xml::XmlElement element);

// A VML colour ("#RRGGBB", "#RGB" or a colour name, optionally followed by a bracketed index).
std::optional<wordmodel::Rgb> vml_parse_color(std::string_view text);
// "false" (any case), "0", "f" or "F", after trimming; absent is not off.
bool vml_is_off(std::optional<std::string_view> value);
// The model's shape kind of a DrawingML preset geometry name (rectangle for names it lacks).
wordmodel::ShapeKind drawingml_shape_kind(std::string_view preset);
// The shape kind of a VML shape-type number; nothing for numbers without a preset (text paths,
// pictures, freeforms).
std::optional<wordmodel::ShapeKind> vml_preset_from_spt(uint32_t spt);
// A shape's fill from its `filled`, `fillcolor` and `v:fill`, each falling back to its shapetype's.
std::optional<wordmodel::Fill> vml_read_fill(xml::XmlElement shape, xml::XmlElement shapetype);
// A `path` outline scaled from its coordinate space to `width` by `height` points, curves
// flattened and arcs drawn as chords, with the path's own no-fill (`nf`) and no-stroke (`ns`)
// marks; nothing when it draws nothing or uses formulas.
struct VmlPath {
  wordmodel::Freeform freeform;
  bool no_fill = false, no_stroke = false;
};
std::optional<VmlPath> vml_path_to_freeform(std::string_view path, std::optional<std::string_view> coordsize,
                                            std::optional<std::string_view> coordorigin, float width, float height);

// A text-path shape recognised as the document's text watermark.
std::optional<wordmodel::Watermark> vml_read_watermark(xml::XmlElement shape);
// The watermark as a run holding its VML shape, for the header at 1-based `position`; empty when
// its text is blank. `docx_insert_watermark` puts that run first in a story's first paragraph.
std::string docx_write_watermark(const wordmodel::Watermark& mark, std::size_t position);
void docx_insert_watermark(std::string& story_xml, std::string_view run);

}  // namespace loom::docx
