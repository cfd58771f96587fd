#pragma once
// The PDF painter of a page's display list: every drawing operation that layout produced for a
// page (glyph runs, rectangles, styled lines, pictures, preset shapes, ink, paths and the group
// kinds) drawn onto a page of the PDF writer. The raster painter draws the same records into
// pixels; this is its counterpart for vector output.
//
// It never fails on content: an operation whose geometry is not finite, too large or without
// area draws nothing, and the page goes on. Faces are loaded once per export through the guard;
// a face that cannot be loaded, or that the driver asked to draw as outlines, is drawn as glyph
// outlines with its text kept as actual text.

#include <map>
#include <optional>
#include <array>
#include <set>
#include <tuple>
#include <string>

#include <loom/geometry/path.hpp>
#include <penloom/pdf/glyph_text.hpp>
#include <penloom/pdf/metafile.hpp>
#include <loom/pdf/writer.hpp>
#include <penloom/doc/records.hpp>
#include <penloom/render/display_list.hpp>

namespace penloom::pdf {

// Limits of the painter: coordinates at or beyond this magnitude make an operation draw nothing.
inline constexpr float MAX_COORDINATE = 1'000'000;
// Group nesting deeper than this is not drawn (layout never nests this deep).
inline constexpr uint32_t MAX_GROUP_DEPTH = 64;
// Picture decode budget of one picture (bytes of pixels), and the largest side embedded.
inline constexpr uint64_t PICTURE_DECODE_BUDGET = 536'870'912;
inline constexpr uint32_t MAX_PICTURE_SIDE = 30000;

// What one export attempt keeps while it paints pages.
struct PdfExportContext {
  const doc::Document& document;
  // Faces the driver asked to draw as outlines (after they failed to embed).
  const std::set<const fonts::FontFace*>& outline_faces;

  struct FontEntry {
    fonts::FaceRef face;
    std::optional<loom::Arc<loom::pdf::Font>> pdf;  // nothing: draw this face as outlines
  };
  std::map<const fonts::FontFace*, FontEntry> fonts;
  // The display text of the first font failure other than an unreadable face.
  std::optional<std::string> font_failure;
  // Pictures by (media name, brightness, contrast), failures remembered.
  std::map<std::tuple<std::string, int32_t, int32_t>, std::optional<loom::Arc<loom::pdf::Image>>> pictures;
  // Metafile pictures decoded once per export, with their bitmaps as images.
  struct PreparedMetafile {
    loom::metafile::MetafileDrawing drawing;
    MetafileImages images;
  };
  std::map<std::string, std::optional<loom::Arc<PreparedMetafile>>> metafiles;
  // Each face's glyph-to-character map, built when a run first needs it.
  std::map<const fonts::FontFace*, GlyphCharMap> char_maps;
  // Whether content is written as tagged content (SARA AM is then rewritten with actual text).
  bool tagged = false;

  PdfExportContext(const doc::Document& doc, const std::set<const fonts::FontFace*>& outlines)
      : document(doc), outline_faces(outlines) {}
};

void pdf_paint_items(PdfExportContext& ctx, loom::pdf::Canvas& canvas, const render::DrawList& items);
void pdf_paint_item(PdfExportContext& ctx, loom::pdf::Canvas& canvas, const render::DrawOp& item, uint32_t depth = 0);

// The PDF image of a raster picture (PNG, JPEG, TIFF, WebP, GIF, BMP) with its brightness and
// contrast (thousandths of a percent) applied; plain JPEG pictures pass through unchanged.
std::optional<loom::Arc<loom::pdf::Image>> pdf_image_from_picture(const std::vector<uint8_t>& bytes, int32_t bright,
                                                                   int32_t contrast);

// The document's page picture (tiled, centred or stretched) under a page of this size.
void pdf_paint_page_picture(PdfExportContext& ctx, loom::pdf::Canvas& canvas, const doc::PagePicture& picture,
                            float width, float height);
// The text watermark centred on the content box (x, y, w, h), straight or diagonal.
void pdf_paint_watermark(PdfExportContext& ctx, loom::pdf::Canvas& canvas, const doc::Watermark& watermark,
                         float width, float height, std::array<float, 4> content_box);

// The face behind a PDF font of this export, for naming a font that failed to embed.
std::optional<fonts::FaceRef> pdf_face_of(const PdfExportContext& ctx, const loom::Arc<loom::pdf::Font>& font);

// Whether some operation of the list draws text (a glyph run or turned text), or a picture,
// looking into rotated and clipped groups (not into figures).
bool display_items_have_text(const render::DrawList& items);
bool display_items_have_picture(const render::DrawList& items);

// ---- geometry kit ----

// The outline of a preset shape in its box; nothing when the box is unusable.
std::optional<loom::geometry::Path> shape_outline_path(render::ShapeKind kind, float x, float y, float w, float h,
                                                       std::optional<int32_t> adjust);
// A closed rectangle; nothing when it has no area or is not finite.
std::optional<loom::geometry::Path> rect_path(float x, float y, float w, float h);
// The seven points of a block arrow in unit coordinates of its box.
std::array<loom::geometry::Point, 7> block_arrow_points(render::ShapeKind kind, float w, float h);
// Points of the five-pointed star for indices [a, b) of the ten, in the box.
std::vector<loom::geometry::Point> pdf_star_points(uint32_t a, uint32_t b, float cx, float cy, float w, float h);

// Draws one straight line in one of nine styles (solid, dotted, dashed, double, triple, wavy and
// three dash patterns).
void pdf_draw_styled_line(loom::pdf::Canvas& canvas, float x0, float y0, float x1, float y1, float thickness,
                          render::Rgb colour, uint8_t style, float opacity);

// The outer shadow and glow of a preset shape, as stacks of translucent copies of its outline
// (PDF has no blur), drawn before the shape itself.
void draw_shape_effects(loom::pdf::Canvas& canvas, render::ShapeKind kind, std::optional<int32_t> adjust, float x,
                        float y, float w, float h, const doc::ShapeEffects& effects, bool filled, bool outlined,
                        float outline_width);

// Appends the path to the canvas (quadratics as cubics).
void pdf_append_path(loom::pdf::Canvas& canvas, const loom::geometry::Path& path);

}  // namespace penloom::pdf
