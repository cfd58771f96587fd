#pragma once
// Connection sites of shapes and the connectors glued to them: where a site lies once its shape
// is moved, rotated and mirrored, the nearest site to a point, connector paths, and rerouting
// the glued connectors of a group after its members moved. Also resizing an object and turning
// a stored fill into the paint renderers draw.

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include "penloom/doc/inline_object.hpp"

namespace penloom::doc {

struct Point {
  float x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A shape's frame: top-left corner, size, clockwise rotation in degrees and mirroring.
struct ShapeFrame {
  float x = 0, y = 0, w = 0, h = 0;
  float rot = 0;
  bool flipH = false, flipV = false;
};

struct PathSeg {
  enum class Kind : uint8_t { move, line, cubic };
  Kind kind = Kind::move;
  Point c1, c2, to;  // control points of a cubic
  friend bool operator==(const PathSeg&, const PathSeg&) = default;
};

struct NearestSite {
  Point pos;
  std::size_t index = 0;
  float distance = 0;
};

// Connectors never grow past this many points on an axis when only one end is glued.
inline constexpr float kMaxHalfGluedExtent = 4000;

std::vector<Point> connection_sites(ShapeKind kind, float w, float h);
std::optional<Point> connection_site_position(ShapeKind kind, const ShapeFrame& frame, std::size_t site);
std::optional<NearestSite> nearest_connection_site(ShapeKind kind, const ShapeFrame& frame, Point p);
std::optional<std::vector<PathSeg>> connector_path(ShapeKind kind, float dx, float dy);
bool is_connector(ShapeKind kind);
// Moves the glued connectors among the group's members onto their sites; true when any changed.
bool reroute_connectors(InlineObject& group);
// Sets the size of a picture, graphic, shape or group; a changed side drops its relative size.
void set_size(InlineObject& object, float w, float h);

// What a renderer fills with.
struct SolidPaint {
  Rgb color{};
  float transparency = 0;
  friend bool operator==(const SolidPaint&, const SolidPaint&) = default;
};
struct GradientPaint {
  loom::Arc<Gradient> gradient;  // normalised, shared by every user of the paint
  friend bool operator==(const GradientPaint& a, const GradientPaint& b) { return *a.gradient == *b.gradient; }
};
using Paint = std::variant<std::monostate, SolidPaint, GradientPaint>;
Paint resolve_fill(const Fill& fill);

}  // namespace penloom::doc
