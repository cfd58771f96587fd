#pragma once
// Custom DrawingML outlines (`a:custGeom`) as the model's freeforms: the geometry evaluated at
// the shape's size (guides, then paths of moves, lines, curves and arcs), curves flattened into
// eight segments each, subpaths in points. Also the fill opacity a freeform keeps and the ink
// tool and stroke order a drawing's name carries. Nothing here fails: input that gives no
// outline gives nothing, and over-long input is cut at the limits below.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "loom/wordmodel/drawing.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {

// Paths of one outline, subpaths in all, and points of one subpath.
inline constexpr std::size_t kMaxGeometryPaths = 256;
inline constexpr std::size_t kMaxGeometrySubpaths = 256;
inline constexpr std::size_t kMaxGeometryPoints = 5000;

// The point at `t` of the Bézier curve with these control points; (0, 0) for none.
std::array<double, 2> bezier_point(std::span<const std::array<double, 2>> points, double t);
// The outline of the `a:custGeom` child of a shape's properties, for a shape of `width` by
// `height` points.
std::optional<wordmodel::Freeform> custom_geometry_freeform(xml::XmlElement sp_pr, float width, float height);
// The opacity of a solid fill's `a:alpha` (1 without one).
float fill_alpha_opacity(xml::XmlElement sp_pr);

// "Ink Pen 5 #2": the tool (second word, any case, after the exact first word "Ink") and the
// stroke order (the first later "#n" word past the third).
std::optional<wordmodel::InkPen> ink_tool_from_name(std::string_view name);
std::optional<uint32_t> ink_stroke_order_from_name(std::string_view name);

}  // namespace loom::docx
