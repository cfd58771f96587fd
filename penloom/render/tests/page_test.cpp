#include "penloom/render/page.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "loom/image_codecs/png.hpp"
#include "penloom/render/colour_glyph.hpp"
#include "penloom/render/effects.hpp"
#include "penloom/render/painter.hpp"

namespace pr = penloom::render;
namespace lg = loom::geometry;
namespace ic = loom::image_codecs;

namespace {

const float kInf = std::numeric_limits<float>::infinity();

const uint8_t* px(const pr::PageRaster& r, uint32_t x, uint32_t y) { return &r.pixels[(size_t(y) * r.width + x) * 4]; }

}  // namespace

TEST(RenderPage, PixelSizesFromScalesAndLimits) {
  struct Case {
    float w, h, scale;
    uint32_t pw, ph;
  };
  Case cases[] = {
      {612, 792, 2, 1224, 1584},      {612, 792, 1.01f, 619, 800},    {612, 792, 0, 612, 792},
      {612, 792, -3, 612, 792},       {612, 792, kInf, 612, 792},     {0, 0, 1, 1, 1},
      {612, 50000, 1, 612, 16000},    {612, 2e6f, 0.01f, 7, 10000},   {612, 792, 1e6f, 16000, 16000},
  };
  for (const auto& c : cases) {
    auto [w, h] = pr::page_pixel_size(c.w, c.h, c.scale);
    EXPECT_EQ(w, c.pw) << c.w << "x" << c.h << " @" << c.scale;
    EXPECT_EQ(h, c.ph) << c.w << "x" << c.h << " @" << c.scale;
  }
  struct Fit {
    uint32_t w, h, fw, fh;
  };
  for (auto f : {Fit{16000, 16000, 10000, 10000}, Fit{12000, 16000, 8660, 11547}, Fit{10000, 10001, 9999, 10000},
                 Fit{612, 792, 612, 792}})
    EXPECT_EQ(pr::page_area_fit(f.w, f.h), std::make_pair(f.fw, f.fh)) << f.w << "x" << f.h;
}

TEST(RenderPage, PassesPaintPaperBackgroundLayersAndSubpixelText) {
  penloom::doc::Document doc;
  pr::RenderPage page;
  page.width = 100, page.height = 50;
  page.layers.body.items.push_back(pr::FillRect{10, 10, 20, 20, 1, {0, 0, 0}});
  page.layers.header_footer.items.push_back(pr::FillRect{60, 10, 20, 20, 1, {0, 0, 0}});
  page.layers.header_footer.opacity = pr::FADED_LAYER_OPACITY;
  pr::RenderOptions options;
  auto r = pr::render_page_at_scale(doc, page, 1, options);
  ASSERT_EQ(r.width, 100u);
  ASSERT_EQ(r.pixels.size(), 100u * 50 * 4);
  EXPECT_EQ(px(r, 20, 20)[0], 0);
  EXPECT_NEAR(px(r, 70, 20)[0], 140, 1);  // the faded layer: 45 % black over white
  EXPECT_EQ(px(r, 50, 40)[3], 255);       // the paper is opaque
  // The document's page colour, unless the options override it.
  doc.settings.pageColor = penloom::doc::Rgb{0, 0, 255};
  EXPECT_EQ(px(pr::render_page_at_scale(doc, page, 1, options), 50, 40)[2], 255);
  options.paper_override = pr::Rgb{0, 255, 0};
  EXPECT_EQ(px(pr::render_page_at_scale(doc, page, 1, options), 50, 40)[1], 255);
  // Without text, sub-pixel rendering gives the plain result.
  options.paper_override.reset();
  pr::RenderOptions rgb = options;
  rgb.subpixel_order = pr::SubpixelOrder::Rgb;
  EXPECT_EQ(pr::render_page_at_scale(doc, page, 1, rgb).pixels, pr::render_page_at_scale(doc, page, 1, options).pixels);
}

TEST(RenderPage, WatermarkIsCentredUnderTheContent) {
  penloom::doc::Document doc;
  pr::RenderPage page;
  page.width = 612, page.height = 792;
  doc.settings.watermark = penloom::doc::Watermark{"DRAFT", "Source Sans 3", {0, 0, 0}, false, false, std::nullopt};
  auto r = pr::render_page_at_scale(doc, page, 0.5f, {});
  // Ink lies around the page centre (153, 198 at half scale), not at the corners.
  int centre = 0, corner = 0;
  for (uint32_t y = 150; y < 250; ++y)
    for (uint32_t x = 60; x < 250; ++x) centre += px(r, x, y)[0] < 128;
  for (uint32_t y = 0; y < 60; ++y)
    for (uint32_t x = 0; x < 60; ++x) corner += px(r, x, y)[0] < 250;
  EXPECT_GT(centre, 500);
  EXPECT_EQ(corner, 0);
  doc.settings.watermark->text = "   ";
  auto blank = pr::render_page_at_scale(doc, page, 0.5f, {});
  EXPECT_EQ(std::count(blank.pixels.begin(), blank.pixels.end(), 255), ptrdiff_t(blank.pixels.size()));
}

TEST(RenderPage, PngRoundTripUnpremultipliesAndRefusesBadRasters) {
  pr::PageRaster r{{0, 0, 0, 255, 64, 0, 0, 128, 10, 20, 30, 0, 255, 255, 255, 255}, 2, 2};
  auto png = pr::render_encode_png(r);
  ASSERT_FALSE(png.empty());
  auto decoded = ic::png_decode(png, {1 << 20, 1 << 24, 1 << 10, 1 << 10});
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 2u);
  EXPECT_EQ(decoded->color_model, ic::ColorModel::Rgba);
  EXPECT_EQ(decoded->pixels, (std::vector<uint8_t>{0, 0, 0, 255, 128, 0, 0, 128, 10, 20, 30, 0, 255, 255, 255, 255}));
  EXPECT_TRUE(pr::render_encode_png({{1, 2, 3}, 2, 2}).empty());
  EXPECT_TRUE(pr::render_encode_png({{}, 0, 0}).empty());
  // A page-sized raster compresses to the same bytes on one thread and on many.
  pr::PageRaster page{std::vector<uint8_t>(1224 * 1584 * 4), 1224, 1584};
  for (size_t i = 0; i < page.pixels.size(); ++i) page.pixels[i] = uint8_t((i * 7919) >> 9);
  for (size_t i = 3; i < page.pixels.size(); i += 4) page.pixels[i] = 255;
  EXPECT_EQ(pr::render_encode_png(page, 1), pr::render_encode_png(page, 8));
}

TEST(RenderPage, HostileSizesAndCountsEndInTheLimits) {
  penloom::doc::Document doc;
  pr::RenderPage page;
  page.width = 612, page.height = 792;
  // A million items, most outside the visible area, one in it: the page still renders.
  for (int i = 0; i < 1'000'000; ++i)
    page.layers.body.items.push_back(pr::FillRect{float(5000 + i % 1000), float(i / 1000), 1, 1, 1, {0, 0, 0}});
  page.layers.body.items.push_back(pr::FillRect{0, 0, 10, 10, 1, {0, 0, 0}});
  auto r = pr::render_page_at_scale(doc, page, 0.1f, {});
  EXPECT_EQ(r.width, 62u);
  EXPECT_EQ(px(r, 0, 0)[0], 0);
  // Nested groups deeper than the limit are cut, not followed.
  pr::DrawOp deep = pr::FillRect{0, 0, 10, 10, 1, {0, 0, 0}};
  for (int i = 0; i < 10'000; ++i) {
    pr::Figure group{"", {}, 255};
    group.items.push_back(std::move(deep));
    deep = std::move(group);
  }
  pr::RenderPage nested;
  nested.width = 20, nested.height = 20;
  nested.layers.body.items.push_back(std::move(deep));
  auto n = pr::render_page_at_scale(doc, nested, 1, {});
  EXPECT_EQ(px(n, 5, 5)[0], 255);
  // Taken apart one level at a time: destroying 10,000 levels by recursion would overflow the
  // stack of a sanitizer build.
  pr::DrawList items = std::move(nested.layers.body.items);
  while (!items.empty()) {
    auto* group = std::get_if<pr::Figure>(&items.front().value);
    pr::DrawList inner = group ? std::move(group->items) : pr::DrawList{};
    items = std::move(inner);
  }
}

TEST(RenderEffects, BlurStepsAndTextEffectLayers) {
  EXPECT_TRUE(pr::effects_blur_steps(0, 10, 0).empty());
  auto one = pr::effects_blur_steps(2, 2.1f, 0.5f);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FLOAT_EQ(one[0].amount, 2.05f);
  auto steps = pr::effects_blur_steps(0, 30, 0.6f);
  EXPECT_EQ(steps.size(), 12u);
  // Painted in order over each other, the steps cover alpha in total.
  float covered = 0;
  for (auto s : steps) covered = covered + s.alpha * (1 - covered);
  EXPECT_NEAR(covered, 0.6f, 1e-4);
  EXPECT_GT(steps.front().amount, steps.back().amount);

  lg::Path glyphs = lg::rect_path(0, 0, 100, 20);
  penloom::doc::TextEffects fx;
  fx.shadow = penloom::doc::Shadow{{128, 128, 128}, 0, 0, 2, 225, false};
  fx.glow = penloom::doc::Glow{{255, 0, 0}, 0, 0};
  fx.outline = penloom::doc::TextOutline{std::nullopt, 0.1f, 0};
  fx.reflection = penloom::doc::Reflection{0, 0, 0, 0};
  auto layers = pr::text_effect_layers(glyphs, fx, {0, 0, 255}, 0.5f);
  // Reflection, one shadow fill (blur 0), no glow (size 0), the fill, the outline.
  ASSERT_EQ(layers.size(), 4u);
  EXPECT_FALSE(layers[0].own);
  EXPECT_EQ(layers[1].mode, 0);
  EXPECT_FLOAT_EQ(std::get<pr::LayerSolid>(layers[1].paint).alpha, 0.5f);
  EXPECT_TRUE(layers[2].own);
  EXPECT_EQ(layers[3].mode, 1);
  EXPECT_FLOAT_EQ(layers[3].stroke_width, 0.25f);
  // The reflection fades over at least 1 % of the text height, below the text.
  auto& lin = std::get<pr::LayerLinear>(layers[0].paint);
  EXPECT_FLOAT_EQ(lin.y0, 20);
  EXPECT_NEAR(lin.y1, 20.2f, 1e-5);
  EXPECT_TRUE(pr::text_effect_layers({}, fx, {0, 0, 0}, 1).empty());
}

TEST(RenderColourGlyphs, BucketsCacheBudgetAndCommandDrawing) {
  struct Case {
    double size;
    uint32_t bucket;
  };
  for (auto c : {Case{0.3, 1}, Case{3, 4}, Case{4, 4}, Case{4.01, 8}, Case{5000, 4096},
                 Case{std::numeric_limits<double>::quiet_NaN(), 64}, Case{17, 32}, Case{30, 32}})
    EXPECT_EQ(pr::colour_glyph_bucket(c.size), c.bucket) << c.size;

  // A 2048 x 2048 bitmap costs 16,777,280; a second one evicts the first.
  pr::ColourGlyphCache cache;
  auto big = loom::Arc<pr::ColourGlyph>::make(pr::ColourGlyph{pr::ColourBitmap{
      loom::Arc<pr::Pixmap>::make(pr::Pixmap{2048, 2048, {}}), 0, 0, 1, 1}});
  EXPECT_EQ(pr::colour_glyph_cost(big), 16'777'280u);
  cache.insert({1, 1, 64}, big, 16'777'280);
  cache.insert({1, 2, 64}, big, 16'777'280);
  EXPECT_FALSE(cache.contains({1, 1, 64}));
  EXPECT_TRUE(cache.contains({1, 2, 64}));
  cache.insert({1, 3, 64}, std::nullopt, 40'000'000);  // too costly to keep, evicts nothing
  EXPECT_FALSE(cache.contains({1, 3, 64}));
  EXPECT_TRUE(cache.contains({1, 2, 64}));

  // A recorded colour glyph: a clip to a box filled with the text colour at half alpha.
  namespace pf = penloom::fonts;
  pf::GlyphPath box;
  box.elements = {{pf::PathVerb::MoveTo, {0, 0}}, {pf::PathVerb::LineTo, {1000, 0}},
                  {pf::PathVerb::LineTo, {1000, 1000}}, {pf::PathVerb::LineTo, {0, 1000}},
                  {pf::PathVerb::Close, {}}};
  std::vector<pf::PaintCommand> commands{pf::paint::PushClip{box},
                                         pf::paint::Solid{pf::PaintColor{pf::PaintForeground{0.5f}}},
                                         pf::paint::PopClip{}, pf::paint::PopClip{}};
  pr::ColourGlyph glyph{commands};
  pr::RasterCanvas canvas(20, 20, 1);
  canvas.set_solid(1, 1, 1, 1);
  canvas.fill_rect(0, 0, 20, 20);
  // 1000 font units to 10 pixels; the colour space's y axis points up, so the box lies above the
  // glyph origin at (5, 15).
  pr::draw_colour_glyph(canvas, glyph, lg::Affine{0.01, 0, 0, 0.01, 5, 15}, 1000, {255, 0, 0}, 1);
  EXPECT_EQ(canvas.open_layers(), 0u);
  std::vector<uint8_t> out(20 * 20 * 4);
  canvas.rasterise(out);
  auto at = [&](int x, int y) { return &out[(y * 20 + x) * 4]; };
  EXPECT_EQ(at(10, 10)[0], 255);
  EXPECT_NEAR(at(10, 10)[1], 128, 1);
  EXPECT_EQ(at(10, 17)[1], 255);  // below the origin: untouched
}

TEST(RenderColourGlyphs, BitmapGlyphsOfASystemColourFont) {
  auto& db = penloom::fonts::fontdb_global();
  auto face = penloom::fonts::fontdb_face_for_char(db, 0x1F600, 0, false, false);
  if (!face || !(*face)->has_color_tables()) GTEST_SKIP() << "no colour emoji face installed";
  pr::Glyphs run;
  run.face = *face;
  run.size = 40;
  run.glyphs = {pr::PositionedGlyph{(*face)->glyph_index(0x1F600), 5, 45}};
  pr::RasterCanvas canvas(60, 60, 1);
  canvas.set_solid(1, 1, 1, 1);
  canvas.fill_rect(0, 0, 60, 60);
  penloom::render::MediaStore media;
  pr::RenderOptions options;
  pr::PaintCall call{canvas, media, db, options, false, 0};
  pr::paint_display_item(call, run, {}, {-40, -40, 100, 100});
  EXPECT_FALSE(call.text_drawn);  // colour images do not count as text
  std::vector<uint8_t> out(60 * 60 * 4);
  canvas.rasterise(out);
  // The grinning face is yellow: strong red and green, weak blue.
  int yellow = 0;
  for (size_t i = 0; i < out.size(); i += 4) yellow += out[i] > 200 && out[i + 1] > 150 && out[i + 2] < 100;
  EXPECT_GT(yellow, 200);
}
