#pragma once
// Outlines of preset shapes as polygons (tight text wrapping, export paths) and the small
// polygon tools that turn a picture's opaque cells into a wrap outline.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace penloom::doc {

enum class ShapeKind : uint8_t;

// A point of the shape's unit box: x from the left (0) to the right edge (1), y from the top
// (0) to the bottom edge (1). Polygons are closed implicitly.
using UnitPoint = std::pair<float, float>;
// A grid point (column, row counted downward).
using GridPoint = std::pair<int32_t, int32_t>;

// The outline of `kind` at a size in points; `corner` is the rounded rectangle's corner in
// hundred-thousandths of the shorter side. Nothing for kinds whose outline is their box or
// that have none (rectangle, line, frame, text box, freeform, connectors).
std::optional<std::vector<UnitPoint>> shape_outline(ShapeKind kind, float width, float height,
                                                    std::optional<uint32_t> corner);

// The seven points of a block arrow ("arrow", "arrowLeft", "arrowUp", "arrowDown"); empty for
// any other kind.
std::vector<UnitPoint> arrow_outline(ShapeKind kind, float width, float height);

// The convex hull, starting at the smallest point (by x, then y), collinear points dropped.
std::vector<GridPoint> convex_hull(std::vector<GridPoint> points);

// Drops the vertex spanning the smallest triangle with its neighbours (lowest index on ties)
// until at most `limit` remain; limits below 4 mean 3.
std::vector<GridPoint> reduce_polygon(std::vector<GridPoint> polygon, std::size_t limit);

}  // namespace penloom::doc
