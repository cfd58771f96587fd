#pragma once
// Path geometry shared by the page rasteriser and the PDF writer: paths of move, line, quadratic,
// cubic and close elements in f64, affine transforms, exact bounding boxes, arcs and ellipses as
// cubic Béziers, flattening into polylines, and dashing.
//
// Everything here is pure and bounded: flattening and dashing take an explicit budget of output
// points or dashes and give nothing when a path would exceed it, so that no single path can make
// a painter do unbounded work. Nothing allocates from a count it has not checked against a budget.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace loom::geometry {

struct Point {
  double x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A box with x0 <= x1 and y0 <= y1 when it comes from a bounds computation.
struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  bool intersects(const Rect& o) const { return x0 <= o.x1 && y0 <= o.y1 && x1 >= o.x0 && y1 >= o.y0; }
  bool finite() const;
  Rect united(const Rect& o) const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// (x, y) -> (a x + c y + e, b x + d y + f).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static Affine translate(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Rotation by `radians` (positive turns x towards y, clockwise on a y-down page).
  static Affine rotate(double radians);
  // `this` applied after `inner`: (this * inner)(p) = this(inner(p)).
  Affine operator*(const Affine& inner) const;
  Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  Point apply_vector(Point v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  double determinant() const { return a * d - b * c; }
  bool finite() const;
  // Nothing when the transform is singular or not finite.
  std::optional<Affine> inverse() const;
  // The bounding box of the four mapped corners of `r`.
  Rect map_rect(const Rect& r) const;
  friend bool operator==(const Affine&, const Affine&) = default;
};

enum class Verb : uint8_t { Move, Line, Quad, Cubic, Close };

// Move and Line use p[0]; Quad control p[0], end p[1]; Cubic controls p[0], p[1], end p[2].
struct Element {
  Verb verb = Verb::Move;
  Point p[3]{};
  friend bool operator==(const Element&, const Element&) = default;
};

class Path {
 public:
  void move_to(Point p) { elements_.push_back({Verb::Move, {p, {}, {}}}); }
  void line_to(Point p) { elements_.push_back({Verb::Line, {p, {}, {}}}); }
  void quad_to(Point c, Point p) { elements_.push_back({Verb::Quad, {c, p, {}}}); }
  void cubic_to(Point c1, Point c2, Point p) { elements_.push_back({Verb::Cubic, {c1, c2, p}}); }
  void close() { elements_.push_back({Verb::Close, {}}); }
  void push(const Element& e) { elements_.push_back(e); }

  const std::vector<Element>& elements() const { return elements_; }
  std::vector<Element>& elements() { return elements_; }
  bool empty() const { return elements_.empty(); }
  size_t size() const { return elements_.size(); }

  // Whether every coordinate of every element is finite.
  bool finite() const;
  // The exact bounding box of the drawn geometry (curve extrema, not control points); nothing
  // for an empty path or one with a coordinate that is not finite.
  std::optional<Rect> bounds() const;
  // The box of every point, control points included (cheaper, never smaller than `bounds`).
  std::optional<Rect> control_bounds() const;
  Path transformed(const Affine& t) const;
  // The sum of the distances between consecutive points of every element, control points
  // included: the length that the dash budget is measured against.
  double polygon_length() const;

  friend bool operator==(const Path&, const Path&) = default;

 private:
  std::vector<Element> elements_;
};

// ---- shapes as cubics ----
// A rectangle (x, y, w, h), clockwise on a y-down page.
Path rect_path(double x, double y, double w, double h);
// The ellipse inscribed in the box, four cubics starting at the right-most point.
Path ellipse_path(double x, double y, double w, double h);
// A rectangle with corners rounded by radii rx, ry (clamped to half the sides).
Path rounded_rect_path(double x, double y, double w, double h, double rx, double ry);
// Appends an elliptic arc from `start` sweeping `sweep` radians as cubics of at most 90 degrees
// each (at most 64 of them; a larger sweep is cut there). When the path is empty or ends with a
// close, the arc starts with a move, else with a line to its first point.
void append_arc(Path& path, Point centre, double rx, double ry, double start, double sweep);

// ---- flattening ----
struct Polyline {
  std::vector<Point> points;
  bool closed = false;
};
// Curves become line runs within `tolerance` (same units as the path; at least 1e-6). Nothing
// when more than `max_points` points would be produced or a coordinate is not finite.
std::optional<std::vector<Polyline>> flatten(const Path& path, double tolerance, uint64_t max_points);

// ---- dashes ----
// Whether a dash pattern may be used on a path of length `path_length`: every value finite and
// not negative, their sum finite and above zero, the length finite, and
// count * (length / sum + 2) at most `max_dashes`.
bool dash_pattern_usable(std::span<const double> pattern, double path_length, uint64_t max_dashes);
// The "on" pieces of the flattened path under the pattern, starting `offset` into it. Nothing
// when the pattern is not usable or more than `max_points` points would be produced.
std::optional<std::vector<Polyline>> dash_path(const Path& path, std::span<const double> pattern, double offset,
                                               double tolerance, uint64_t max_dashes, uint64_t max_points);

}  // namespace loom::geometry
