#pragma once
// Geometry over the preset shape kinds: the outline polygon of a shape as fractions of its box
// (for wrap polygons of floating shapes that carry none), and the connection sites where glued
// connector ends attach, before and after the shape's rotation and flips.

#include <cstdint>
#include <optional>
#include <vector>

#include "loom/wordmodel/enums.hpp"

namespace loom::wordmodel {

struct ShapePoint {
  double x = 0, y = 0;
  friend bool operator==(const ShapePoint&, const ShapePoint&) = default;
};

// The outline as fractions of the box (0,0 top left, 1,1 bottom right, y downward); nothing for
// kinds without a polygon. `corner`: the rounded rectangle's corner in 1/100000 of the shorter
// side (at most 50000 counts).
std::optional<std::vector<ShapePoint>> shape_outline_polygon(ShapeKind kind, float width, float height,
                                                             std::optional<uint32_t> corner);
// The sites in the shape's own box, in points from its top-left corner, numbered from 0.
std::vector<ShapePoint> shape_connection_sites(ShapeKind kind, float width, float height);
// Site `site` of a shape whose box is at (x, y) on the page, mirrored by the flips about the
// box's centre and then turned clockwise by `rotation` degrees; nothing for a site the kind does
// not have or a point that is not finite.
std::optional<ShapePoint> shape_site_position(ShapeKind kind, double x, double y, double width, double height,
                                              double rotation, bool flip_h, bool flip_v, uint32_t site);

}  // namespace loom::wordmodel
