#pragma once
// DrawingML property groups of shapes, pictures and groups: fill, colours, effects, transform,
// non-visual properties, custom geometry, dashes, arrow heads and text warp. Each writer writes
// one group at the place its caller chooses, from a normalised copy of the value, and never fails.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/docx/xml_writer.hpp"
#include "loom/wordmodel/color.hpp"
#include "loom/wordmodel/drawing.hpp"
#include "loom/wordmodel/text_effects.hpp"

namespace loom::docx {

// A DrawingML rotation in degrees with its two flips.
struct PackedRotation {
  float degrees = 0;
  bool flip_h = false, flip_v = false;
};

void drawingml_write_fill(std::string& out, const std::optional<wordmodel::Fill>& fill);
void drawingml_write_srgb(std::string& out, wordmodel::Rgb color, float transparency);
void drawingml_write_srgb_alpha(std::string& out, wordmodel::Rgb color, float transparency);
std::vector<XmlOwnedAttr> drawingml_rect_attrs(const std::array<float, 4>& rect);
void drawingml_write_effects(std::string& out, const std::optional<wordmodel::ShapeEffects>& effects);

std::vector<XmlOwnedAttr> drawingml_angle(const PackedRotation& rotation);
void drawingml_write_xfrm_attrs(std::string& out, const PackedRotation& rotation);
void drawingml_write_xfrm(std::string& out, const PackedRotation& rotation, float x, float y, float cx, float cy);
void drawingml_write_nv_props(std::string& out, std::string_view element, std::string_view id, std::string_view name,
                              std::string_view description, std::string_view title, bool decorative, bool hidden,
                              std::optional<std::string_view> hyperlink_rel);
std::string drawingml_shape_name(wordmodel::ShapeKind kind, const wordmodel::Freeform* freeform, std::string_view id);
void drawingml_write_cust_geom(std::string& out, const wordmodel::Freeform& freeform, float fallback_w,
                               float fallback_h);
void drawingml_write_path_point(std::string& out, std::string_view command, const std::array<float, 2>& point);
void drawingml_write_dash(std::string& out, const wordmodel::LineDash& dash);
void drawingml_write_line_ends(std::string& out, const std::optional<wordmodel::ArrowStyle>& head,
                               const std::optional<wordmodel::ArrowStyle>& tail);
void drawingml_write_text_warp(std::string& out, const wordmodel::TextWarp& warp);

}  // namespace loom::docx
