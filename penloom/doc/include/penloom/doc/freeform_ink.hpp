#pragma once
// Ink strokes, and freeform polylines placed in their shape's frame and measured against a point.

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "loom/wordmodel/drawing.hpp"

namespace penloom::doc {

using loom::wordmodel::Freeform;
using loom::wordmodel::FreePath;
using loom::wordmodel::InkPen;

// One open stroke of `pen` in a w x h space, with the pen's opacity (pen 1, pencil 0.85,
// highlighter 0.5), brought within the freeform limits.
Freeform make_ink_freeform(InkPen pen, float w, float h, std::vector<std::array<float, 2>> points);

// A polyline in frame coordinates.
struct PlacedPath {
  std::vector<std::array<float, 2>> pts;
  bool closed = false;
};

// The first 256 paths (first 5,000 points of each) scaled from the freeform's space into the
// frame at (x, y) of size fw x fh.
std::vector<PlacedPath> place_freeform_paths(const Freeform& f, float x, float y, float fw, float fh);

// The smallest distance from (px, py) to the placed polylines; nothing when none is finite.
std::optional<float> freeform_distance(const Freeform& f, float x, float y, float fw, float fh, float px, float py);

}  // namespace penloom::doc
