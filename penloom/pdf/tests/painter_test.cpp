#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <loom/testsupport/pdf_tools.hpp>
#include <penloom/doc/document.hpp>
#include <penloom/fonts/font_face.hpp>
#include <penloom/page_setup/picture.hpp>
#include <penloom/pdf/painter.hpp>

using namespace penloom::pdf;
using penloom::render::DrawList;
namespace render = penloom::render;
using loom::testsupport::have_program;
using loom::testsupport::pdf_text;
using loom::testsupport::run_on_pdf;

namespace {

const float nan_f = std::numeric_limits<float>::quiet_NaN();

render::Glyphs text_run(std::string text, float x, float y) {
  auto face = penloom::fonts::compiled_in_fallback_face();
  render::Glyphs g;
  g.face = face;
  g.size = 12;
  g.text = text;
  float pen = x;
  for (uint32_t i = 0; i < text.size(); ++i) {
    uint32_t gid = face->glyph_index(static_cast<unsigned char>(text[i]));
    g.glyphs.push_back({gid, pen, y});
    g.clusters.emplace_back(i, i + 1);
    pen += static_cast<float>(face->glyph_advance(gid) * 12 / face->units_per_em());
  }
  return g;
}

std::vector<uint8_t> png_bytes() {
  penloom::page_setup::DecodedPicture pic{3, 2, penloom::page_setup::PixelLayout::Rgba8, std::vector<uint8_t>(24, 128)};
  pic.pixels[3] = 0;
  return *penloom::page_setup::picture_encode(pic, penloom::page_setup::PictureFormat::Png);
}

// One of every kind, with some unusable values among them.
DrawList every_kind() {
  DrawList items;
  items.push_back(text_run("Painted text", 72, 72));
  auto italic = text_run("Slanted bold", 72, 92);
  italic.synthetic_italic = italic.synthetic_bold = true;
  italic.h_scale = 1.2f;
  italic.opacity = 0.5f;
  items.push_back(italic);
  items.push_back(render::FillRect{10, 10, 50, 20, 1.7f, {255, 0, 0}, 0});
  items.push_back(render::FillRect{10, 10, nan_f, 20, 1, {255, 0, 0}, 0});
  for (uint8_t style = 0; style < 10; ++style)
    items.push_back(render::Line{std::nullopt, 72, 120.f + style * 8, 300, 120.f + style * 8, 1, 1, style, {0, 0, 0}});
  items.push_back(render::Line{std::nullopt, 2e6f, 0, 10, 10, 1, 1, 0, {}});
  render::Image png;
  png.media = "media/image1.png";
  png.x = 72, png.y = 220, png.w = 60, png.h = 40;
  png.crop_left = 0.1f;
  items.push_back(png);
  render::Image missing = png;
  missing.media = "media/none.png";
  missing.x = 150;
  items.push_back(missing);
  render::Image junk = png;
  junk.media = "media/junk.jpg";
  junk.x = 230;
  items.push_back(junk);
  for (int k = 0; k <= static_cast<int>(render::ShapeKind::curvedConnector); ++k) {
    render::Shape s;
    s.kind = static_cast<render::ShapeKind>(k);
    s.x = 20.f + (k % 10) * 55, s.y = 300.f + (k / 10) * 60, s.w = 45, s.h = 45;
    s.fill = k % 3 == 0   ? render::Fill(render::FillSolid{{0, 128, 255}, 0.6f})
             : k % 3 == 1 ? render::Fill(render::FillLinear{s.x, s.y, s.x + 45, s.y, {{0, {255, 0, 0}, 1}, {1, {0, 0, 255}, 1}}})
                          : render::Fill(render::FillRadial{20, s.x + 22, s.y + 22, {{0, {255, 255, 0}, 1}, {0.5f, {0, 255, 0}, 1}, {1, {0, 0, 0}, 1}}});
    s.stroke = render::Rgb{0, 0, 0};
    s.stroke_width = nan_f;
    if (k == 3) s.dash = {3, 1};
    items.push_back(s);
  }
  items.push_back(render::Polyline{{{0, 0}, {2e6f, 5}, {10, 10}}, 0.1f, 1, {0, 0, 0}});
  items.push_back(render::Polyline{{{50, 50}}, nan_f, nan_f, {0, 0, 0}});
  render::Path path;
  path.segments = {render::PathSeg{render::PathSegKind::Move, {{400, 400}}},
                   render::PathSeg{render::PathSegKind::Cubic, {{420, 380}, {460, 420}, {480, 400}}},
                   render::PathSeg{render::PathSegKind::Close, {}}};
  path.fill = render::FillSolid{{10, 200, 10}, 1};
  path.stroke = render::Rgb{0, 0, 0};
  items.push_back(path);
  DrawList inner;
  inner.push_back(text_run("Turned", 0, 0));
  items.push_back(render::VerticalText{inner, 500, 500, 1});
  items.push_back(render::Transform{inner, 30, true, false, 300, 600});
  items.push_back(render::Transform{inner, 30, false, false, nan_f, 600});
  items.push_back(render::Clip{inner, 100, 650, 100, 40});
  items.push_back(render::Clip{inner, 100, 650, -1, 40});
  items.push_back(render::Figure{"A chart", inner, 0});
  loom::geometry::Path fp = loom::geometry::ellipse_path(300, 700, 40, 20);
  items.push_back(render::FillPath{fp, std::nullopt, std::nullopt, 1, {128, 0, 128}});
  items.push_back(render::MarkChar{0xB6, std::nullopt, 10, 10, 12});
  items.push_back(render::MarkLabel{"Section Break", 10, 10, 8});
  return items;
}

penloom::doc::Document document_with_media() {
  penloom::doc::Document d;
  d.media.emplace("media/image1.png", loom::Arc<std::vector<uint8_t>>::make(png_bytes()));
  d.media.emplace("media/junk.jpg", loom::Arc<std::vector<uint8_t>>::make(std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xC0, 0, 3}));
  return d;
}

std::vector<uint8_t> paint(const penloom::doc::Document& d, const std::set<const penloom::fonts::FontFace*>& outlines,
                           const DrawList& items) {
  PdfExportContext ctx(d, outlines);
  loom::pdf::Document pdf(loom::pdf::Settings{}, loom::pdf::Metadata{});
  pdf_paint_items(ctx, pdf.begin_page(612, 792), items);
  auto bytes = pdf.serialize();
  EXPECT_TRUE(bytes);
  return bytes ? *bytes : std::vector<uint8_t>{};
}

}  // namespace

TEST(PdfPainterPage, EveryKindOfOperationGivesAValidFileWithItsText) {
  if (!have_program("qpdf") || !have_program("pdftotext")) GTEST_SKIP() << "PDF tools missing";
  auto d = document_with_media();
  auto bytes = paint(d, {}, every_kind());
  auto check = run_on_pdf("qpdf --check", bytes);
  EXPECT_EQ(check.status, 0) << check.output;
  std::string text = pdf_text(bytes);
  EXPECT_NE(text.find("Painted text"), std::string::npos) << text;
  EXPECT_NE(text.find("Slanted bold"), std::string::npos) << text;
  std::string s(bytes.begin(), bytes.end());
  EXPECT_NE(s.find("/SMask"), std::string::npos);  // the PNG's transparent pixel
  EXPECT_NE(s.find("/ShadingType 3"), std::string::npos);
  auto fonts = run_on_pdf("pdffonts", bytes);
  EXPECT_NE(fonts.output.find("SourceSans3-Regular"), std::string::npos) << fonts.output;
}

TEST(PdfPainterPage, FacesDrawnAsOutlinesKeepTheirText) {
  if (!have_program("qpdf") || !have_program("pdftotext")) GTEST_SKIP() << "PDF tools missing";
  auto d = document_with_media();
  std::set<const penloom::fonts::FontFace*> outlines = {penloom::fonts::compiled_in_fallback_face().get()};
  DrawList items;
  items.push_back(text_run("Outlined words", 72, 72));
  auto bytes = paint(d, outlines, items);
  EXPECT_EQ(run_on_pdf("qpdf --check", bytes).status, 0);
  auto fonts = run_on_pdf("pdffonts", bytes);
  EXPECT_EQ(fonts.output.find("SourceSans3"), std::string::npos) << fonts.output;  // no font at all
  EXPECT_NE(pdf_text(bytes).find("Outlined words"), std::string::npos);
}

TEST(PdfPainterGeometry, ShapeOutlinesAndTheirRefusals) {
  using K = render::ShapeKind;
  EXPECT_TRUE(shape_outline_path(K::line, 0, 0, 10, 0, std::nullopt));
  EXPECT_FALSE(shape_outline_path(K::rectangle, 0, 0, 10, 0, std::nullopt));
  for (int k = 0; k <= static_cast<int>(K::curvedConnector); ++k) {
    EXPECT_FALSE(shape_outline_path(static_cast<K>(k), 1'000'000, 0, 10, 10, std::nullopt)) << k;
    EXPECT_FALSE(shape_outline_path(static_cast<K>(k), 0, nan_f, 10, 10, std::nullopt)) << k;
  }
  // A frame too thick for a hole is the outer square only; a thinner one gets the hole.
  EXPECT_EQ(shape_outline_path(K::frame, 0, 0, 100, 100, 50000)->size(), 5u);
  EXPECT_EQ(shape_outline_path(K::frame, 0, 0, 100, 100, -1)->size(), 5u);  // counts as 50000
  EXPECT_EQ(shape_outline_path(K::frame, 0, 0, 100, 100, std::nullopt)->size(), 10u);
  // Adjust 80000 is capped at half the short side: a stadium.
  auto stadium = shape_outline_path(K::roundedRectangle, 0, 0, 100, 40, 80000);
  ASSERT_TRUE(stadium);
  EXPECT_EQ(stadium->elements()[0].p[0], (loom::geometry::Point{20, 0}));
  auto elbow = shape_outline_path(K::elbowConnector, 0, 0, 10, 20, std::nullopt);
  EXPECT_EQ(elbow, shape_outline_path(K::straightConnector, 0, 0, 10, 20, std::nullopt));
  EXPECT_EQ(shape_outline_path(K::textBox, 1, 2, 3, 4, std::nullopt), rect_path(1, 2, 3, 4));

  auto star = pdf_star_points(0, 2, 50, 50, 20, 10);
  EXPECT_NEAR(star[0].x, 50, 1e-9);
  EXPECT_NEAR(star[0].y, 45, 1e-9);
  double a = -54 * std::numbers::pi / 180;
  EXPECT_NEAR(star[1].x, 50 + std::cos(a) * 4, 1e-9);
  EXPECT_NEAR(star[1].y, 50 + std::sin(a) * 2, 1e-9);
  auto arrow = block_arrow_points(K::arrow, 100, 20);
  EXPECT_NEAR(arrow[1].x, 0.9, 1e-9);  // the head takes C / 2L of the length
}

TEST(PdfPainterLines, StylesBecomeTheirStrokes) {
  auto ops = [](float thickness, uint8_t style, float x1 = 100, float y1 = 0) {
    loom::pdf::Document pdf(loom::pdf::Settings{}, loom::pdf::Metadata{});
    auto& c = pdf.begin_page(200, 200);
    pdf_draw_styled_line(c, 0, 0, x1, y1, thickness, {0, 0, 0}, style, 1);
    return c.operations();
  };
  auto count = [](const std::string& s, const std::string& n) {
    size_t k = 0;
    for (size_t p = s.find(n); p != std::string::npos; p = s.find(n, p + 1)) ++k;
    return k;
  };
  EXPECT_NE(ops(0, 0).find("0.1 w"), std::string::npos);
  EXPECT_NE(ops(250, 0).find("100 w"), std::string::npos);
  EXPECT_NE(ops(nan_f, 0).find("0.5 w"), std::string::npos);
  EXPECT_NE(ops(2, 1).find("[2 4 ] 0 d"), std::string::npos);
  EXPECT_NE(ops(1, 8).find("[3 1 1 1 ] 0 d"), std::string::npos);
  std::string dbl = ops(2, 3);
  EXPECT_NE(dbl.find("1.2 w"), std::string::npos);
  EXPECT_NE(dbl.find("0 1.8 m\n100 1.8 l"), std::string::npos) << dbl;
  EXPECT_NE(dbl.find("0 -1.8 m\n100 -1.8 l"), std::string::npos) << dbl;
  std::string vertical = ops(2, 3, 0, 100);  // doubled left and right of a vertical line
  EXPECT_NE(vertical.find("-1.8 0 m\n-1.8 100 l"), std::string::npos) << vertical;
  EXPECT_EQ(count(ops(1, 5), " c\n"), 42u);  // a 100-point wave of thickness 1
  EXPECT_EQ(count(ops(1, 5, 50000, 0), " c\n"), 8334u);  // stops after the step reaching 20000
  EXPECT_EQ(ops(1, 0, 1e6f, 0).find(" l\n"), std::string::npos);
}

TEST(PdfPainterEffects, ShadowAndGlowLayers) {
  auto ops = [](penloom::doc::ShapeEffects fx, bool filled, bool outlined, render::ShapeKind kind = render::ShapeKind::rectangle) {
    loom::pdf::Document pdf(loom::pdf::Settings{}, loom::pdf::Metadata{});
    auto& c = pdf.begin_page(200, 200);
    draw_shape_effects(c, kind, std::nullopt, 10, 10, 100, 80, fx, filled, outlined, 1);
    return c.operations();
  };
  auto count = [](const std::string& s, const std::string& n) {
    size_t k = 0;
    for (size_t p = s.find(n); p != std::string::npos; p = s.find(n, p + 1)) ++k;
    return k;
  };
  penloom::doc::ShapeEffects down;
  down.shadow = penloom::doc::Shadow{{0, 0, 0}, 50, 0, 5, 90, false};
  std::string one = ops(down, true, false);
  EXPECT_EQ(count(one, "\nf\n"), 1u);
  EXPECT_NE(one.find("10 15 m\n110 15 l"), std::string::npos) << one;  // 5 points lower, same size

  auto blur = [&](float b) {
    penloom::doc::ShapeEffects fx;
    fx.shadow = penloom::doc::Shadow{{0, 0, 0}, 0, b, 0, 0, false};
    return count(ops(fx, true, false), "\nf\n");
  };
  EXPECT_EQ(blur(0.2f), 1u);
  EXPECT_EQ(blur(3), 3u);
  EXPECT_EQ(blur(30), 12u);

  penloom::doc::ShapeEffects gone;
  gone.shadow = penloom::doc::Shadow{{0, 0, 0}, 100, 4, 2, 0, false};
  EXPECT_EQ(ops(gone, true, false).find("re\n"), std::string::npos);
  EXPECT_EQ(count(ops(gone, true, false), "\nf\n"), 0u);

  penloom::doc::ShapeEffects up;  // -90 degrees points up the page
  up.shadow = penloom::doc::Shadow{{0, 0, 0}, 0, 0, 5, -90, false};
  EXPECT_NE(ops(up, true, false).find("10 5 m\n110 5 l"), std::string::npos);

  penloom::doc::ShapeEffects glow;  // a line with a glow: three strokes, outermost first
  glow.glow = penloom::doc::Glow{{255, 0, 0}, 2, 0};
  std::string g = ops(glow, false, true, render::ShapeKind::line);
  EXPECT_EQ(count(g, "\nS\n"), 3u);
  auto first = g.find(" w\n");
  EXPECT_EQ(g.substr(g.rfind('\n', first) + 1, first - g.rfind('\n', first) - 1), "4.3333");
}

TEST(PdfPainterEffects, SoftEdgesAndTextEffectLayers) {
  penloom::doc::Document d;
  std::set<const penloom::fonts::FontFace*> none;
  auto ops = [&](const render::DrawOp& op) {
    PdfExportContext ctx(d, none);
    loom::pdf::Document pdf(loom::pdf::Settings{}, loom::pdf::Metadata{});
    auto& c = pdf.begin_page(300, 300);
    pdf_paint_item(ctx, c, op);
    return c.operations();
  };
  render::Shape soft;
  soft.x = 50, soft.y = 50, soft.w = 100, soft.h = 60;
  soft.fill = render::FillSolid{{0, 0, 255}, 1};
  soft.stroke = render::Rgb{0, 0, 0};
  soft.stroke_width = 2;
  soft.effects.softEdge = 10;
  std::string s = ops(soft);
  EXPECT_GT(std::count(s.begin(), s.end(), 'f'), 1);     // the fading steps
  EXPECT_EQ(s.find("\nS\n"), std::string::npos) << s;   // and no outline
  soft.effects.softEdge.reset();
  EXPECT_NE(ops(soft).find("\nS\n"), std::string::npos);

  penloom::doc::TextEffects fx;
  fx.outline = penloom::doc::TextOutline{penloom::render::Rgb{255, 0, 0}, 1.5f, 0};
  auto effects = loom::Arc<penloom::doc::TextEffects>::make(fx);
  render::FillPath fp{loom::geometry::ellipse_path(10, 10, 50, 20), effects, std::nullopt, 1, {0, 0, 0}};
  std::string t = ops(fp);
  EXPECT_NE(t.find("1 0 0 RG"), std::string::npos) << t;
  EXPECT_NE(t.find("\nS\n"), std::string::npos) << t;
}

TEST(PdfPainterPictures, PassThroughAdjustmentsAndLimits) {
  namespace ps = penloom::page_setup;
  ps::DecodedPicture rgb{4, 2, ps::PixelLayout::Rgb8, std::vector<uint8_t>(24, 100)};
  auto jpeg = *ps::picture_encode(rgb, ps::PictureFormat::Jpeg);
  auto plain = pdf_image_from_picture(jpeg, 0, 0);
  ASSERT_TRUE(plain);
  EXPECT_EQ((*plain)->kind(), loom::pdf::Image::Kind::Jpeg);
  EXPECT_EQ((*plain)->bytes(), jpeg);  // byte for byte
  auto brighter = pdf_image_from_picture(jpeg, 10000, 0);
  ASSERT_TRUE(brighter);
  EXPECT_EQ((*brighter)->kind(), loom::pdf::Image::Kind::Rgba);

  ps::DecodedPicture ga{1, 1, ps::PixelLayout::GrayAlpha8, {90, 40}};
  auto grey = pdf_image_from_picture(*ps::picture_encode(ga, ps::PictureFormat::Png), 0, 0);
  ASSERT_TRUE(grey);
  EXPECT_EQ((*grey)->bytes(), (std::vector<uint8_t>{90, 90, 90, 40}));

  ps::DecodedPicture ramp{4, 1, ps::PixelLayout::Rgba8, {0, 127, 128, 255, 10, 10, 10, 255, 200, 200, 200, 255, 127, 128, 0, 7}};
  auto png = *ps::picture_encode(ramp, ps::PictureFormat::Png);
  auto hard = pdf_image_from_picture(png, 0, 100000);
  EXPECT_EQ((*hard)->bytes(), (std::vector<uint8_t>{0, 0, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 255, 0, 7}));
  auto flat = pdf_image_from_picture(png, 0, -100000);
  EXPECT_EQ((*flat)->bytes()[0], 128);
  EXPECT_EQ((*flat)->bytes()[15], 7);  // alpha untouched
  auto white = pdf_image_from_picture(png, 100000, 0);
  EXPECT_EQ((*white)->bytes()[4], 255);

  ps::DecodedPicture wide{40000, 1, ps::PixelLayout::Gray8, std::vector<uint8_t>(40000, 3)};
  EXPECT_FALSE(pdf_image_from_picture(*ps::picture_encode(wide, ps::PictureFormat::Png), 0, 0));
  EXPECT_FALSE(pdf_image_from_picture({1, 2, 3}, 0, 0));
}

TEST(PdfPainterPictures, CropsAndOpacity) {
  penloom::doc::Document d = document_with_media();
  std::set<const penloom::fonts::FontFace*> none;
  auto ops = [&](float l, float r, float opacity) {
    PdfExportContext ctx(d, none);
    loom::pdf::Document pdf(loom::pdf::Settings{}, loom::pdf::Metadata{});
    auto& c = pdf.begin_page(300, 300);
    render::Image im;
    im.media = "media/image1.png";
    im.x = 100, im.y = 0, im.w = 100, im.h = 50;
    im.crop_left = l, im.crop_right = r, im.opacity = opacity;
    pdf_paint_item(ctx, c, im);
    return c.operations();
  };
  // A quarter cut on both sides: drawn twice as wide, shifted left by a quarter of the image.
  EXPECT_NE(ops(0.25f, 0.25f, 1).find("200 0 0 -50 50 50 cm"), std::string::npos) << ops(0.25f, 0.25f, 1);
  EXPECT_NE(ops(1, 1, 1).find("20000 0 0 -50 -19800"), std::string::npos) << ops(1, 1, 1);  // 0.005 visible
  EXPECT_EQ(ops(0, 0, 0.9995f).find(" gs"), std::string::npos);
  EXPECT_NE(ops(0, 0, 0.998f).find(" gs"), std::string::npos);
}

TEST(PdfPainterPage, PagePictureTilesCentresOrStretches) {
  namespace ps = penloom::page_setup;
  auto picture = [](uint32_t w, uint32_t h) {
    ps::DecodedPicture p{w, h, ps::PixelLayout::Rgb8, std::vector<uint8_t>(size_t(w) * h * 3, 90)};
    return loom::Arc<std::vector<uint8_t>>::make(*ps::picture_encode(p, ps::PictureFormat::Png));
  };
  penloom::doc::Document d;
  d.media.emplace("media/tile.png", picture(100, 100));
  d.media.emplace("media/dot.png", picture(2, 2));
  d.media.emplace("media/wide.png", picture(6344, 10));  // 4758 points: eight times a 595-point page
  std::set<const penloom::fonts::FontFace*> none;
  auto ops = [&](std::string media, std::string fill) {
    PdfExportContext ctx(d, none);
    loom::pdf::Document pdf(loom::pdf::Settings{}, loom::pdf::Metadata{});
    auto& c = pdf.begin_page(595, 842);
    pdf_paint_page_picture(ctx, c, penloom::doc::PagePicture{media, fill, ""}, 595, 842);
    return c.operations();
  };
  auto count = [](const std::string& s, const std::string& n) {
    size_t k = 0;
    for (size_t p = s.find(n); p != std::string::npos; p = s.find(n, p + 1)) ++k;
    return k;
  };
  EXPECT_EQ(count(ops("media/tile.png", "Tile"), " Do\n"), 96u);  // 8 x 12 squares of 75 points
  EXPECT_EQ(count(ops("media/dot.png", "tile"), " Do\n"), 1u);    // too many tiles: stretched
  EXPECT_NE(ops("media/dot.png", "tile").find("595 0 0 -842 0 842 cm"), std::string::npos);
  EXPECT_NE(ops("media/tile.png", "stretch").find("595 0 0 -842 0 842 cm"), std::string::npos);
  // Eight times the page's width: halved to four times, centred.
  EXPECT_NE(ops("media/wide.png", "center").find("2380 0 0 -3.7516 -892.5"), std::string::npos) << ops("media/wide.png", "center");
}

TEST(PdfPainterPage, WatermarkIsCentredTextAtItsAngle) {
  if (!have_program("pdftotext")) GTEST_SKIP() << "pdftotext missing";
  penloom::doc::Document d;
  std::set<const penloom::fonts::FontFace*> none;
  PdfExportContext ctx(d, none);
  loom::pdf::Document pdf(loom::pdf::Settings{}, loom::pdf::Metadata{});
  auto& c = pdf.begin_page(612, 792);
  penloom::doc::Watermark wm;
  wm.text = "CONFIDENTIAL";
  wm.color = {255, 0, 0};
  pdf_paint_watermark(ctx, c, wm, 612, 792, {72, 72, 468, 648});
  std::string ops = c.operations();
  EXPECT_NE(ops.find("/G0 gs"), std::string::npos);  // semitransparent
  // The diagonal: x and y parts of the first axis are equal and opposite in a y-down frame.
  auto cm = ops.substr(0, ops.find(" cm"));
  cm = cm.substr(cm.rfind('\n') + 1);
  double a, b;
  ASSERT_EQ(std::sscanf(cm.c_str(), "%lf %lf", &a, &b), 2);
  EXPECT_NEAR(a, -b, 1e-3);
  EXPECT_GT(a, 0);
  // A straight one reads back as its text.
  wm.diagonal = false;
  pdf_paint_watermark(ctx, pdf.begin_page(612, 792), wm, 612, 792, {72, 72, 468, 648});
  auto bytes = pdf.serialize();
  ASSERT_TRUE(bytes);
  std::string text = pdf_text(*bytes);
  EXPECT_NE(text.find("CONFIDENTIAL"), std::string::npos) << text;
}

TEST(PdfPainterText, RunsOutsideTheLimitsAreDropped) {
  penloom::doc::Document d;
  std::set<const penloom::fonts::FontFace*> none;
  auto ops = [&](float size, float x) {
    PdfExportContext ctx(d, none);
    loom::pdf::Document pdf(loom::pdf::Settings{}, loom::pdf::Metadata{});
    auto& c = pdf.begin_page(300, 300);
    auto run = text_run("ab", 10, 10);
    run.size = size;
    run.glyphs[1].x = x;
    pdf_paint_item(ctx, c, run);
    return c.operations();
  };
  EXPECT_NE(ops(5000, 20).find("TJ"), std::string::npos);
  EXPECT_EQ(ops(5000.5f, 20).find("TJ"), std::string::npos);
  EXPECT_NE(ops(12, 999999.9f).find("TJ"), std::string::npos);
  EXPECT_EQ(ops(12, 1'000'000).find("TJ"), std::string::npos);
  EXPECT_EQ(ops(12, nan_f).find("TJ"), std::string::npos);
}
