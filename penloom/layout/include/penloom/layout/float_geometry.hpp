#pragma once
// Floating objects on the page: the geometric rules every route that places a paragraph's
// floats shares. A float's size may be given relative to the page or a margin; its position is
// an offset or an alignment inside a reference area (column, margins, page, paragraph, line or
// character); and the area that text must keep clear of it (its wrap exclusion) is its box,
// turned by its rotation and widened by its distances from text. Two exclusions of one float
// in successive passes "match" when the new one lies inside the old one grown by half a point,
// which is the test that lets the page pass stop repeating.
//
// Everything here is pure arithmetic on finite values: a non-finite input becomes 0 and sizes
// are capped, so no document can produce an unbounded or NaN rectangle.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "penloom/doc/anchor.hpp"
#include "penloom/doc/inline_object.hpp"
#include "penloom/layout/lines.hpp"

namespace penloom::layout {

// The largest relative size, in points (22 inches, the largest page).
inline constexpr float kMaxRelativeSize = 15840;
// The largest distance kept between a float and the text around it (22 inches / 10).
inline constexpr float kMaxWrapDistance = 1584;
// The largest float extent, in points.
inline constexpr float kMaxFloatExtent = 4000;
// Floats one paragraph places at most; the rest are left out (with a warning). Each float costs
// every later line of its page a look, so this bounds a page's wrap work.
inline constexpr std::size_t kMaxParagraphFloats = 1000;

struct LayoutRect {
  float x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

// A section's page, in points; top and bottom margins count by their magnitude.
struct SectionGeometry {
  float page_width = 612, page_height = 792;
  float top = 72, bottom = 72, left = 72, right = 72, gutter = 0;
};

// Where the floats of one paragraph are placed: the section's page, the page's index (0-based;
// odd and even pages differ for inside and outside positions), mirrored margins, and the
// column that holds the anchor.
struct FloatContext {
  SectionGeometry geometry;
  uint32_t page_index = 0;
  bool mirror = false;
  float column_x = 72, column_w = 468;
};

// Where the anchor sits: the anchor paragraph's top, the top and height of the line that holds
// the anchor character, and that character's x, all in page coordinates.
struct FloatAnchor {
  float paragraph_y = 0;
  float line_y = 0, line_h = 0;
  float char_x = 0;
};

// A wrap outline of a tight or through float, in page coordinates.
struct WrapOutline {
  std::vector<std::array<float, 2>> points;
  friend bool operator==(const WrapOutline&, const WrapOutline&) = default;
};

struct WrapExclusion {
  LayoutRect rect;
  std::optional<WrapOutline> outline;
  bool top_and_bottom = false;
  doc::WrapSide side = doc::WrapSide::bothSides;
  uint8_t kind = 0;  // 1 tight or through, 0 otherwise
  friend bool operator==(const WrapExclusion&, const WrapExclusion&) = default;
};

// The floats' exclusions recorded for a page: (paragraph key, object index, exclusion).
struct RecordedExclusion {
  uint64_t paragraph = 0;
  uint64_t object = 0;
  WrapExclusion exclusion;
};
using FloatExclusionMap = std::map<uint64_t, std::vector<RecordedExclusion>>;

// Points of a stored wrap polygon that are used, at most (the rest are passed over).
inline constexpr std::size_t kMaxWrapPolygonPoints = 1024;

// The wrap outline of a tight or through float at `rect` from the polygon stored with it (in the
// document's 21600-unit square over the object's frame); none for other wraps or without a
// stored polygon.
std::optional<WrapOutline> layout_stored_wrap_outline(const doc::Float& fl, const LayoutRect& rect);

// A rotation in degrees brought into [0, 360); anything not finite is 0.
float layout_normalise_rotation(float degrees);

// The float's `doc::Float` record and its size, for the four object kinds that float (picture,
// graphic, shape, group); none for every other object or an inline one.
struct FloatingObject {
  const doc::Float* fl = nullptr;
  float w = 0, h = 0;
};
std::optional<FloatingObject> layout_floating_object(const doc::InlineObject& object);

// The width and height to use once `relW` and `relH` apply (a size relative to the page or a
// margin), each at most `kMaxRelativeSize`.
std::pair<float, float> layout_float_rel_size(const FloatContext& ctx, const doc::Float& fl, float w, float h);

// The float's rectangle on the page, for a box of w x h.
LayoutRect layout_float_position(const FloatContext& ctx, const FloatAnchor& anchor, const doc::Float& fl, float w,
                                 float h);

// The area text keeps clear of a float at `rect`; none for inline, behind-text and
// in-front-of-text floats. A tight or through float with an outline wraps its outline's bounds,
// widened by its distances from text.
std::optional<WrapExclusion> layout_float_wrap_exclusion(const LayoutRect& rect, const doc::Float& fl,
                                                         const std::optional<WrapOutline>& outline);

// Whether the new exclusion of a float stands for the recorded one.
bool wrap_exclusion_matches(const WrapExclusion& recorded, const WrapExclusion& fresh);

// Whether the floats of each page kept their exclusions since the recorded pass.
bool float_exclusions_unchanged(const FloatExclusionMap& fresh, const FloatExclusionMap& recorded);

// Folds one pass's floats into the memory kept between passes (page index -> floats). A float
// whose new exclusion stands for the remembered one leaves it alone; any other change widens the
// remembered rectangle to cover both (a change of side makes it top-and-bottom, and its outline
// is dropped), so that repeated passes settle.
void float_memory_merge(FloatExclusionMap& memory, FloatExclusionMap report);

// The line builder's exclusion for a page exclusion, relative to a paragraph whose lines start
// at (origin_x, origin_y).
WrapArea layout_exclusion_to_para(const WrapExclusion& e, float origin_x, float origin_y);

}  // namespace penloom::layout
