#pragma once
// The page painter: draws display-list operations into a raster canvas, immediately and in list
// order. Every operation sets the canvas state it needs, so the drawing order of a page is exactly
// the order of its list. No operation fails: values that are not finite or out of range take the
// stated defaults or make the one operation draw nothing, and work per operation is bounded
// (dash counts, wave lengths, path extents, outline sizes).

#include <cstdint>
#include <map>
#include <string>

#include "loom/geometry/path.hpp"
#include "penloom/doc/media_index.hpp"
#include "penloom/fonts/font_database.hpp"
#include "penloom/render/canvas.hpp"
#include "penloom/render/display_list.hpp"
#include "penloom/render/render_options.hpp"

namespace penloom::render {

using MediaStore = std::map<std::string, doc::MediaBytes>;

// Limits of one operation's work.
inline constexpr uint64_t DASH_LIMIT = 100'000;           // dashes of one stroke
inline constexpr double WAVE_LENGTH_LIMIT = 20'000;        // points of wavy line drawn
inline constexpr double DEVICE_EXTENT_LIMIT = 1'048'576;   // device pixels a path may reach
inline constexpr size_t DASH_VALUES_LIMIT = 100'001;       // values of one dash list
// Elements of one glyph outline: TrueType glyphs stay far below (65,535 points per glyph);
// a larger outline comes from a hostile composite and is not drawn.
inline constexpr size_t GLYPH_OUTLINE_ELEMENT_LIMIT = 200'000;
// Nesting of groups within one operation; deeper children are not drawn.
inline constexpr uint32_t GROUP_DEPTH_LIMIT = 64;

// The family of formatting marks, labels and the picture placeholder's text.
inline constexpr const char* MARK_FAMILY = "Source Sans 3";

// What one painting call works with.
struct PaintCall {
  RasterCanvas& canvas;
  const MediaStore& media;
  fonts::FontDatabase& fonts;
  const RenderOptions& options;
  bool text_drawn = false;  // set when a glyph run was drawn
  double text_shift = 0;    // device pixels added to every glyph run's x
};

// Draws one operation with `transform` (operation coordinates to device pixels); `visible` is the
// part of the canvas that can receive paint, in the operation's coordinates.
void paint_display_item(PaintCall& call, const DrawOp& op, const loom::geometry::Affine& transform,
                        const loom::geometry::Rect& visible, uint32_t depth = 0);

// Strokes the segment a + offset .. b + offset with the canvas's current stroke.
void stroke_offset_segment(RasterCanvas& canvas, loom::geometry::Point a, loom::geometry::Point b,
                           loom::geometry::Point offset);

// The dash check shared by lines, paths, shapes and effect outlines.
bool dash_usable(std::span<const double> pattern, double path_length);

// A glyph outline of the font database as a geometry path (font units, y down).
loom::geometry::Path glyph_path(const fonts::GlyphPath& glyph);

// Kind painters with parts of their own.
void paint_glyph_run(PaintCall& call, const Glyphs& run, const loom::geometry::Affine& t,
                     const loom::geometry::Rect& visible);
void paint_shape(PaintCall& call, const Shape& shape, const loom::geometry::Affine& t);
void paint_picture(PaintCall& call, const Image& image, const loom::geometry::Affine& t,
                   const loom::geometry::Rect& visible);
void paint_effect_outline(PaintCall& call, const FillPath& item, const loom::geometry::Affine& t,
                          const loom::geometry::Rect& visible);

// Sets the canvas paint from a fill (dark display rule on colours, alpha from opacities).
void set_fill_paint(RasterCanvas& canvas, const Fill& fill, const RenderOptions& options);
// A preset shape's outline in a box (x0, y0, x1, y1).
loom::geometry::Path shape_path(ShapeKind kind, double x0, double y0, double x1, double y1,
                                std::optional<int32_t> adjust);

}  // namespace penloom::render
