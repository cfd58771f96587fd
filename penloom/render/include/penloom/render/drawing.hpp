#pragma once
// Turning the document's drawing objects into display-list operations: a model fill into a paint
// for its box, a shape into its operations (preset shapes handed to the painters; lines,
// connectors and freeforms drawn as paths and polylines with their arrowheads), and the small
// drawings of item painting (box borders, the border-style to line-pattern table, transforms
// composed through nested groups). Rotation and flips are applied by the caller
// (`draw_push_transformed`), so everything here works in the unrotated box.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "penloom/doc/document.hpp"
#include "penloom/doc/inline_object.hpp"
#include "penloom/render/display_list.hpp"

namespace penloom::render {

// The model fill (normalised first) as a paint over the rectangle (x, y, w, h).
Fill layout_fill_paint(const std::optional<doc::Fill>& fill, float x, float y, float w, float h);

// What `draw_shape` reads of a shape, assembled by the caller.
struct ShapeView {
  float x = 0, y = 0, w = 0, h = 0;
  doc::ShapeKind kind = doc::ShapeKind::rectangle;
  std::optional<doc::Fill> fill;
  std::optional<Rgb> stroke;
  float stroke_width = 0;
  const loom::wordmodel::Freeform* freeform = nullptr;
  const doc::ShapeExtra* extra = nullptr;
  doc::ShapeEffects effects;
};
inline constexpr size_t FREEFORM_PATH_LIMIT = 256;
inline constexpr size_t FREEFORM_POINT_LIMIT = 5000;

void draw_shape(const ShapeView& shape, bool hide_ink, DrawList& out);
// Moves the ends of a path inwards: the start by up to `start` along -start_dir, the end by up to
// `end` along -end_dir, never past the share of the path each end may take.
void path_pull_back_ends(std::vector<PathSeg>& segments, float start, std::pair<float, float> start_dir, float end,
                         std::pair<float, float> end_dir);
// A filled triangle at the last point, pointing away from the previous distinct point.
std::optional<DrawOp> arrowhead_at_path_end(const std::vector<std::pair<float, float>>& points, Rgb colour,
                                            float stroke_width, doc::ArrowStyle style);

// A check box: the inner box outlined, crossed when checked.
void paint_check_box(float x, float y, float w, float h, bool checked, Rgb colour, float opacity, DrawList& out);
// The colours of revision authors when revisions are shown: authors take the palette's six
// colours in the order they first appear among the document's revisions. Built once per paint.
class RevisionColours {
 public:
  explicit RevisionColours(const doc::Document& document);
  Rgb of(uint32_t revision) const;

 private:
  std::vector<uint32_t> ordinal_;  // per revision record
};

// ---- item painting helpers ----
// The `Line` pattern code of a border style code.
uint8_t line_pattern_for_border(uint8_t border_style);
// The narrowest line a border style draws.
float minimum_line_width(uint8_t border_style);

struct BorderRecord {
  std::optional<Rgb> colour;
  float width = 0;
  float space = 0;
  uint8_t style = 0;
};
// The four lines of a box border, top, bottom, left, right.
void paint_border_box(const BorderRecord& border, float left, float right, float top, float bottom, float opacity,
                      DrawList& out);

struct ItemTransform {
  float rotation = 0;
  bool flip_h = false, flip_v = false;
};
// An item's transform under its parent's: a mirrored parent turns its child the other way.
ItemTransform compose_transform(const ItemTransform& item, const ItemTransform& parent);

}  // namespace penloom::render
