// The pieces under the players: clip lists, convex clipping, outlines, DIBs and text decoding.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../src/text_decode.hpp"
#include "loom/metafile/dib.hpp"
#include "loom/metafile/geometry.hpp"
#include "loom/metafile/limits.hpp"
#include "record_builder.hpp"

using namespace loom::metafile;
using mftest::Bytes;

TEST(MetafileClipRects, OperationsTable) {
  EXPECT_EQ(*clip_intersect_rect(std::nullopt, {0, 0, 10, 10}), (std::vector<Rect>{{0, 0, 10, 10}}));
  EXPECT_TRUE(clip_intersect_rect(std::vector<Rect>{{0, 0, 10, 10}}, {0, 0, 0, 10})->empty());
  EXPECT_EQ(clip_subtract({{0, 0, 10, 10}}, std::vector<Rect>{{2, 2, 8, 8}}),
            (std::vector<Rect>{{0, 0, 10, 2}, {0, 8, 10, 10}, {0, 2, 2, 8}, {8, 2, 10, 8}}));
  EXPECT_FALSE(clip_exclude_rect(std::nullopt, {0, 0, 5, 5}, std::nullopt));
  std::vector<Rect> sixty(60, Rect{0, 0, 1, 1}), ten(10, Rect{2, 2, 3, 3});
  auto orred = clip_combine(sixty, ten, 2, std::nullopt);
  EXPECT_EQ(orred->size(), 64u);
  EXPECT_EQ((*orred)[60], (Rect{2, 2, 3, 3}));
  EXPECT_TRUE(clip_inset(std::vector<Rect>{{0, 0, 6, 10}}, 3, 3).empty());
}

TEST(MetafileConvexClip, NormaliseAndCut) {
  auto sq = clip_polygon_normalise(std::vector<Pt>{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
  ASSERT_TRUE(sq);
  EXPECT_EQ(*sq, (std::vector<Pt>{{10, 0}, {10, 10}, {0, 10}, {0, 0}}));
  auto collinear = clip_polygon_normalise(std::vector<Pt>{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}});
  ASSERT_TRUE(collinear);
  EXPECT_EQ(collinear->size(), 4u);
  EXPECT_FALSE(clip_polygon_normalise(std::vector<Pt>{{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}));
  EXPECT_FALSE(clip_polygon_normalise(std::vector<Pt>{{0, 0}, {1, 1}, {2, 2}}));
  EXPECT_FALSE(clip_polygon_normalise(std::vector<Pt>{{0, 0}, {INFINITY, 1}, {2, 0}}));

  uint64_t work = kCanvasClipWork;
  // A filled and stroked square half inside the clip gives two items, the fill first.
  CanvasPath p;
  p.segments = rect_outline(5, 0, 15, 10);
  p.fill = Rgba{1, 2, 3, 255};
  p.stroke = CanvasStroke{{0, 0, 0, 255}, 1};
  auto pieces = clip_canvas_item(p, *sq, work);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_TRUE(std::get<CanvasPath>(pieces[0]).fill);
  EXPECT_FALSE(std::get<CanvasPath>(pieces[0]).stroke);
  EXPECT_TRUE(std::get<CanvasPath>(pieces[1]).stroke);
  EXPECT_TRUE(clip_canvas_item(p, std::vector<Pt>{{0, 0}, {1, 1}}, work).empty());
}

TEST(MetafileConvexClip, BitmapMaskCost) {
  uint64_t work = kCanvasClipWork;
  auto triangle = *clip_polygon_normalise(std::vector<Pt>{{0, 0}, {3000, 0}, {0, 3000}});
  auto image = [](uint64_t w, uint64_t h) {
    CanvasImage im;
    im.width = w, im.height = h;
    im.pixels.assign(w * h * 4, 255);
    im.rect = {-10, -10, double(w), double(h)};
    im.placement = {double(w), 0, 0, double(h), -10, -10};
    return im;
  };
  EXPECT_EQ(clip_canvas_item(image(1000, 1000), triangle, work).size(), 1u);
  EXPECT_TRUE(clip_canvas_item(image(2000, 1000), triangle, work).empty());
  auto rect = rect_polygon({0, 0, 3000, 3000});
  EXPECT_EQ(clip_canvas_item(image(2000, 1000), rect, work).size(), 1u);
  uint64_t none = 10;  // a picture whose clip work is spent draws nothing more under the clip
  EXPECT_TRUE(clip_canvas_item(image(10, 10), rect, none).empty());
  EXPECT_EQ(none, 0u);
}

TEST(MetafileOutlines, ShapesTable) {
  Segments s;
  arc_beziers(s, 0, 0, 1, 1, 0, 0);
  EXPECT_EQ(s.size(), 1u);
  s.clear();
  arc_beziers(s, 0, 0, 1, 1, 0, 100);
  EXPECT_EQ(s.size(), 8u);
  auto e = ellipse_outline(0, 0, 100, 50);
  EXPECT_EQ(e.size(), 6u);
  EXPECT_EQ(e[0].p[0], (Pt{100, 25}));
  auto rr = round_rect_outline(0, 0, 100, 50, 200, 200);
  EXPECT_EQ(rr.size(), 10u);
  EXPECT_NEAR(rr[0].p[0].x, 50, 1e-9);
  std::vector<Pt> pts{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
  std::vector<uint32_t> counts{2, 0, 10};
  auto po = poly_outline(pts, counts, true);
  EXPECT_EQ(po.size(), 7u);
  EXPECT_TRUE(path_spans_area(rect_outline(0, 0, 1, 1)));
  EXPECT_FALSE(path_spans_area({CanvasSegment::move({0, 0}), CanvasSegment::line({1, 1}), CanvasSegment::line({0, 0})}));
  auto same = arc_outline(0, 0, 10, 10, {10, 5}, {10, 5}, ArcKind::Arc);
  EXPECT_EQ(same.size(), 5u);  // move and a full turn of four curves
}

TEST(MetafileDib, DecodingTable) {
  auto header = [](int32_t w, int32_t h, uint16_t bits, uint32_t compression, uint32_t used = 0) {
    Bytes b;
    b.u32(40).i32(w).i32(h).u16(1).u16(bits).u32(compression).u32(0).i32(0).i32(0).u32(used).u32(0);
    return b;
  };
  // 2 x 2, 24-bit bottom-up, stride 8: the last stored row comes out on top.
  Bytes bits24;
  bits24.u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u16(0).u8(7).u8(8).u8(9).u8(10).u8(11).u8(12).u16(0);
  auto d = dib_decode_whole(header(2, 2, 24, 0).b, bits24.b, false);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->pixels[0], 9);
  EXPECT_EQ(d->pixels[2], 7);
  // A 1-bit DIB whose colour table holds one entry draws value 1 as opaque black.
  Bytes one = header(8, 1, 1, 0, 1);
  one.u8(255).u8(255).u8(255).u8(0);
  Bytes bits1;
  bits1.u8(0x80).u8(0).u16(0);
  auto m = dib_decode_whole(one.b, bits1.b, false);
  ASSERT_TRUE(m);
  EXPECT_EQ((std::array<uint8_t, 4>{m->pixels[0], m->pixels[1], m->pixels[2], m->pixels[3]}), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(m->pixels[4], 255);
  // 16-bit 5-5-5: 31 becomes 255, 16 becomes 132.
  Bytes bits16;
  bits16.u16(uint16_t(31 << 10 | 16 << 5)).u16(0);
  auto c = dib_decode_whole(header(1, 1, 16, 0).b, bits16.b, false);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->pixels[0], 255);
  EXPECT_EQ(c->pixels[1], 132);
  // 32-bit standard masks ignore the fourth byte unless asked.
  Bytes bits32;
  bits32.u8(1).u8(2).u8(3).u8(77);
  EXPECT_EQ(dib_decode_whole(header(1, 1, 32, 0).b, bits32.b, false)->pixels[3], 255);
  EXPECT_EQ(dib_decode_whole(header(1, 1, 32, 0).b, bits32.b, true)->pixels[3], 77);
  EXPECT_FALSE(dib_decode_whole(header(1, 1, 8, 1).b, bits32.b, false));  // run-length: refused
  auto top = dib_parse_header(header(4, -3, 24, 0).b);
  ASSERT_TRUE(top);
  EXPECT_TRUE(top->top_down);
  EXPECT_EQ(top->height, 3u);
  // Source rectangles far outside the bitmap, found by the fuzzer: no overflow, just empty.
  EXPECT_TRUE(dib_source_is_empty(header(4, 4, 24, 0).b, {}, {-1744830464, 0, 10, 10}));
  EXPECT_TRUE(dib_source_is_empty(header(4, 4, 24, 0).b, {}, {0, INT64_MIN + 5, INT64_MAX, 10}));
  EXPECT_FALSE(dib_source_is_empty(header(4, 4, 24, 0).b, {}, {-2, -2, 4, 4}));
  auto bf = bitfield_channel_tables(0xF800, 0x07E0, 0x001F);
  EXPECT_EQ(bf.red.shift, 11u);
  EXPECT_EQ(bf.green.max, 63u);
  EXPECT_EQ(bf.red.table[16], 132);
  EXPECT_EQ(bf.red.table[1], 8);
}

TEST(MetafileDib, EmbeddedPicturesUseTheHookAndTheBudget) {
  static const RasterDecoder fake{
      [](std::span<const uint8_t> b, uint64_t) -> std::optional<std::pair<uint32_t, uint32_t>> {
        if (b.size() < 2) return std::nullopt;
        return std::pair<uint32_t, uint32_t>{b[0], b[1]};
      },
      [](std::span<const uint8_t> b, uint32_t, uint64_t) -> std::optional<DecodedBitmap> {
        return DecodedBitmap{std::vector<uint8_t>(size_t(b[0]) * b[1] * 4, 9), b[0], b[1]};
      }};
  set_raster_decoder(&fake);
  std::vector<uint8_t> pic{20, 10};
  metafile_pixel_budget() = 100;
  EXPECT_FALSE(decode_embedded_picture(pic));
  EXPECT_EQ(metafile_pixel_budget(), 100u);
  metafile_pixel_budget() = 1000;
  auto ok = decode_embedded_picture(pic);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->width, 20u);
  EXPECT_EQ(metafile_pixel_budget(), 800u);
  set_raster_decoder(nullptr);
  EXPECT_FALSE(decode_embedded_picture(pic));
  EXPECT_EQ(sniff_raster_kind(std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), RasterKind::Png);
  EXPECT_EQ(sniff_raster_kind(std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0}), RasterKind::Jpeg);
}

TEST(MetafileText, DecodingTable) {
  std::vector<uint16_t> pair{0xD83D, 0xDE00};
  std::vector<float> adv{3, 4};
  auto t = decode_utf16_text(pair, adv);
  EXPECT_EQ(t.text, "\U0001F600");
  EXPECT_EQ(t.advances, (std::vector<float>{7}));
  EXPECT_EQ(decode_utf16_text(std::vector<uint16_t>{0xD83D, 0x41}, {}).text, "\uFFFDA");
  struct Case {
    std::vector<uint8_t> bytes;
    uint8_t charset;
    const char* text;
  };
  const Case cases[] = {
      {{0x82, 0xA0}, 128, "\u3042"},
      {{0x88, 0x41}, 130, " "},
      {{0x80}, 0, "\u20AC"},
      {{0x80}, 238, "\u20AC"},
      {{0x80}, 204, "\u0402"},
      {{0x80}, 2, "\uF080"},
      {{0x41}, 2, "\uF041"},
      {{0x82}, 128, "\uFFFD"},
      {{0x81}, 0, "\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_ansi_text(c.bytes, c.charset, {}).text, c.text) << int(c.charset);
  auto sj = decode_ansi_text(std::vector<uint8_t>{0x82, 0xA0}, 128, std::vector<float>{5, 6});
  EXPECT_EQ(sj.advances, (std::vector<float>{11}));
  auto three = decode_ansi_text(std::vector<uint8_t>{'a', 'b', 'c'}, 0, std::vector<float>{1, 2});
  EXPECT_EQ(three.advances, (std::vector<float>{1, 2, 0}));
  CanvasFont symbol;
  symbol.face_name = "Symbol";
  symbol.charset = 1;
  EXPECT_EQ(font_effective_charset(&symbol), 2);
  symbol.charset = 0;
  EXPECT_EQ(font_effective_charset(&symbol), 0);
}
