// EMF records turned into drawing items and device-context changes, built as small record streams.

#include <gtest/gtest.h>

#include <cmath>

#include "loom/metafile/limits.hpp"
#include "loom/metafile/metafile.hpp"
#include "record_builder.hpp"

using namespace loom::metafile;
using mftest::Bytes;
using mftest::Emf;

namespace {

// The test EMF maps 0.01 mm frames to points; its device has 10 pixels a millimetre and the
// frame (0, 0)-(2540, 2540) is 254 device pixels wide, mapped to 72 points.
constexpr double kPt = 72.0 / 254.0;

MetafileDrawing decode(Emf& e) {
  metafile_pixel_budget() = kPixelBudgetPerPicture;
  auto d = metafile_decode(e.finish());
  EXPECT_TRUE(d.has_value());
  return d ? std::move(*d) : MetafileDrawing{};
}

const PathItem& path(const MetafileDrawing& d, std::size_t i) { return std::get<PathItem>(d.items.at(i)); }

Bytes colorref(uint8_t r, uint8_t g, uint8_t b) { return Bytes().u8(r).u8(g).u8(b).u8(0); }

}  // namespace

TEST(MetafileEmf, RectangleIsFilledWithTheBrushAndStrokedWithThePen) {
  Emf e;
  e.rec(43, {10, 20, 110, 70});
  auto d = decode(e);
  ASSERT_EQ(d.items.size(), 1u);
  const PathItem& p = path(d, 0);
  ASSERT_TRUE(p.fill && p.stroke);
  EXPECT_EQ(*p.fill, (Rgba{255, 255, 255, 255}));   // default white brush
  EXPECT_EQ(p.stroke->stroke_color, (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(p.stroke->stroke_width, 0.0f);           // default hairline pen
  EXPECT_NEAR(p.segments[0].p[0].x, 10 * kPt, 1e-3);
  EXPECT_NEAR(p.segments[2].p[0].y, 70 * kPt, 1e-3);
  EXPECT_NEAR(d.size.width, 72.0, 1e-3);
}

TEST(MetafileEmf, DeviceContextRecordsTable) {
  struct Case {
    const char* name;
    std::function<void(Emf&)> records;
    std::function<void(const MetafileDrawing&)> check;
  };
  const Case cases[] = {
      {"pen: created, selected, width scaled to points",
       [](Emf& e) {
         e.rec(38, Bytes().u32(1).u32(0).i32(10).i32(0).raw(colorref(255, 0, 0).b));
         e.rec(37, {1});
         e.rec(43, {0, 0, 100, 100});
       },
       [](const MetafileDrawing& d) {
         ASSERT_TRUE(path(d, 0).stroke);
         EXPECT_EQ(path(d, 0).stroke->stroke_color, (Rgba{255, 0, 0, 255}));
         EXPECT_NEAR(path(d, 0).stroke->stroke_width, 10 * kPt, 1e-3);
       }},
      {"dashed pen gives dashes",
       [](Emf& e) {
         e.rec(38, Bytes().u32(1).u32(1).i32(2).i32(0).raw(colorref(0, 0, 0).b));
         e.rec(37, {1});
         e.rec(43, {0, 0, 100, 100});
       },
       [](const MetafileDrawing& d) {
         ASSERT_EQ(path(d, 0).dashes.size(), 2u);
         EXPECT_NEAR(path(d, 0).dashes[0], 3 * 2 * kPt, 1e-3);
       }},
      {"null brush and null pen draw nothing",
       [](Emf& e) {
         e.rec(37, {int32_t(0x80000005)});
         e.rec(37, {int32_t(0x80000008)});
         e.rec(43, {0, 0, 100, 100});
       },
       [](const MetafileDrawing& d) { EXPECT_TRUE(d.items.empty()); }},
      {"solid brush colour",
       [](Emf& e) {
         e.rec(39, Bytes().u32(2).u32(0).raw(colorref(0, 128, 0).b).u32(0));
         e.rec(37, {2});
         e.rec(42, {0, 0, 100, 50});
       },
       [](const MetafileDrawing& d) {
         ASSERT_TRUE(path(d, 0).fill);
         EXPECT_EQ(*path(d, 0).fill, (Rgba{0, 128, 0, 255}));
         EXPECT_EQ(path(d, 0).segments.size(), 6u);  // ellipse: move, four cubics, close
       }},
      {"hatched brush fills with an 8 x 8 pattern",
       [](Emf& e) {
         e.rec(39, Bytes().u32(2).u32(2).raw(colorref(0, 0, 255).b).u32(4));
         e.rec(37, {2});
         e.rec(43, {0, 0, 100, 100});
       },
       [](const MetafileDrawing& d) {
         ASSERT_EQ(d.items.size(), 2u);
         const auto& f = std::get<ImageFillItem>(d.items[0]);
         EXPECT_EQ(f.pattern->width, 8u);
         EXPECT_TRUE(std::holds_alternative<PathItem>(d.items[1]));
       }},
      {"deleting the selected brush keeps drawing with it",
       [](Emf& e) {
         e.rec(39, Bytes().u32(2).u32(0).raw(colorref(9, 9, 9).b).u32(0));
         e.rec(37, {2});
         e.rec(40, {2});
         e.rec(43, {0, 0, 100, 100});
       },
       [](const MetafileDrawing& d) { EXPECT_EQ(*path(d, 0).fill, (Rgba{9, 9, 9, 255})); }},
      {"object index past the table is dropped and selecting it changes nothing",
       [](Emf& e) {
         e.rec(39, Bytes().u32(5000).u32(0).raw(colorref(9, 9, 9).b).u32(0));
         e.rec(37, {5000});
         e.rec(43, {0, 0, 100, 100});
       },
       [](const MetafileDrawing& d) { EXPECT_EQ(*path(d, 0).fill, (Rgba{255, 255, 255, 255})); }},
      {"font and text",
       [](Emf& e) {
         Bytes f;
         f.u32(3).i32(-20).i32(0).i32(0).i32(0).i32(700).u8(1).u8(0).u8(0).u8(0).u32(0).utf16(u" Arial ").u16(0);
         e.rec(82, f);
         e.rec(37, {3});
         e.rec(24, Bytes().raw(colorref(1, 2, 3).b));
         Bytes t;  // EMR_EXTTEXTOUTW with ETO_NO_RECT
         t.i32(0).i32(0).i32(0).i32(0).u32(1).f32(1).f32(1);
         t.i32(10).i32(20).u32(2).u32(64).u32(0x100).u32(0).u32(0);
         t.utf16(u"Hi");
         e.rec(84, t);
       },
       [](const MetafileDrawing& d) {
         const TextRun& r = *std::get<TextItem>(d.items.at(0)).run;
         EXPECT_EQ(r.text, "Hi");
         EXPECT_EQ(r.face_name, "Arial");
         EXPECT_EQ(r.font_weight, 700);
         EXPECT_EQ(r.italic, 1);
         EXPECT_EQ(r.text_color, (Rgba{1, 2, 3, 255}));
         EXPECT_NEAR(r.transform.e, 10 * kPt, 1e-3);
       }},
      {"intersect clip rect clips later items",
       [](Emf& e) {
         e.rec(30, {0, 0, 50, 50});
         e.rec(43, {0, 0, 100, 100});
       },
       [](const MetafileDrawing& d) {
         ASSERT_TRUE(path(d, 0).clip.clip_rects);
         ASSERT_EQ(path(d, 0).clip.clip_rects->size(), 1u);
         EXPECT_NEAR((*path(d, 0).clip.clip_rects)[0].x1, 50 * kPt, 1e-3);
       }},
      {"an empty intersection hides everything until restored",
       [](Emf& e) {
         e.rec(33, {});
         e.rec(30, {0, 0, 0, 50});
         e.rec(43, {0, 0, 100, 100});
         e.rec(34, {-1});
         e.rec(43, {0, 0, 100, 100});
       },
       [](const MetafileDrawing& d) {
         ASSERT_EQ(d.items.size(), 1u);
         EXPECT_FALSE(path(d, 0).clip.clip_rects);
       }},
      {"save and restore bring the text colour back",
       [](Emf& e) {
         e.rec(25, Bytes().raw(colorref(1, 1, 1).b));
         e.rec(33, {});
         e.rec(33, {});
         e.rec(25, Bytes().raw(colorref(2, 2, 2).b));
         e.rec(34, {1});
         e.rec(18, {2});
         Bytes t;
         t.i32(0).i32(0).i32(0).i32(0).u32(1).f32(1).f32(1);
         t.i32(0).i32(0).u32(1).u32(64).u32(0x100).u32(0).u32(0).utf16(u"x");
         e.rec(84, t);
       },
       [](const MetafileDrawing& d) {
         EXPECT_EQ(std::get<TextItem>(d.items.at(0)).run->background_color, (Rgba{1, 1, 1, 255}));
       }},
      {"world transform scales geometry",
       [](Emf& e) {
         e.rec(35, Bytes().f32(2).f32(0).f32(0).f32(2).f32(5).f32(0));
         e.rec(43, {0, 0, 10, 10});
       },
       [](const MetafileDrawing& d) {
         EXPECT_NEAR(path(d, 0).segments[0].p[0].x, 5 * kPt, 1e-3);
         EXPECT_NEAR(path(d, 0).segments[1].p[0].x, 25 * kPt, 1e-3);
       }},
      {"anisotropic mapping with window and viewport",
       [](Emf& e) {
         e.rec(17, {8});
         e.rec(9, {1000, 1000});
         e.rec(11, {100, 50});
         e.rec(43, {0, 0, 1000, 1000});
       },
       [](const MetafileDrawing& d) {
         EXPECT_NEAR(path(d, 0).segments[2].p[0].x, 100 * kPt, 1e-3);
         EXPECT_NEAR(path(d, 0).segments[2].p[0].y, 50 * kPt, 1e-3);
       }},
      {"path bracket filled without a stroke",
       [](Emf& e) {
         e.rec(59, {});
         e.rec(43, {0, 0, 10, 10});
         e.rec(60, {});
         e.rec(62, {0, 0, 0, 0});
       },
       [](const MetafileDrawing& d) {
         ASSERT_EQ(d.items.size(), 1u);
         EXPECT_TRUE(path(d, 0).fill);
         EXPECT_FALSE(path(d, 0).stroke);
       }},
      {"clip path becomes a shared clip path",
       [](Emf& e) {
         e.rec(59, {});
         e.rec(42, {0, 0, 40, 40});
         e.rec(60, {});
         e.rec(67, {5});
         e.rec(43, {0, 0, 100, 100});
         e.rec(43, {0, 0, 50, 50});
       },
       [](const MetafileDrawing& d) {
         ASSERT_EQ(d.items.size(), 2u);
         ASSERT_EQ(path(d, 0).clip.clip_paths.size(), 1u);
         EXPECT_TRUE(ptr_eq(path(d, 0).clip.clip_paths[0], path(d, 1).clip.clip_paths[0]));
       }},
      {"clip path with OR mode is counted as approximated",
       [](Emf& e) {
         e.rec(30, {0, 0, 90, 90});
         e.rec(59, {});
         e.rec(42, {0, 0, 40, 40});
         e.rec(60, {});
         e.rec(67, {2});
       },
       [](const MetafileDrawing& d) { EXPECT_EQ(d.counters.clips_ignored, 1u); }},
      {"unsupported record counted, known-and-ignored not",
       [](Emf& e) {
         e.rec(15, {0, 0, 0});  // EMR_SETPIXELV
         e.rec(98, {1});        // EMR_SETICMMODE
         e.rec(43, {0, 0, 1, 1});
       },
       [](const MetafileDrawing& d) { EXPECT_EQ(d.counters.modes_ignored, 1u); }},
      {"polyline16 with too few point bytes is skipped and the next record plays",
       [](Emf& e) {
         e.rec(87, Bytes().i32(0).i32(0).i32(0).i32(0).u32(3).i16(1).i16(1).i16(2).i16(2));
         e.rec(43, {0, 0, 1, 1});
       },
       [](const MetafileDrawing& d) { EXPECT_EQ(d.items.size(), 1u); }},
      {"polypolygon draws each figure",
       [](Emf& e) {
         Bytes b;
         b.i32(0).i32(0).i32(0).i32(0).u32(2).u32(6).u32(3).u32(3);
         for (int v : {0, 0, 10, 0, 10, 10, 20, 20, 30, 20, 30, 30}) b.i32(v);
         e.rec(8, b);
       },
       [](const MetafileDrawing& d) { EXPECT_EQ(path(d, 0).segments.size(), 8u); }},
      {"XOR pen draws nothing",
       [](Emf& e) {
         e.rec(20, {7});
         e.rec(43, {0, 0, 10, 10});
       },
       [](const MetafileDrawing& d) { EXPECT_TRUE(d.items.empty()); }},
      {"PATCOPY blit fills with the brush and reads no bitmap",
       [](Emf& e) {
         e.rec(39, Bytes().u32(2).u32(0).raw(colorref(7, 7, 7).b).u32(0));
         e.rec(37, {2});
         Bytes b;
         b.i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(20).i32(20).u32(0xF00021);
         e.rec(76, b);
       },
       [](const MetafileDrawing& d) {
         ASSERT_EQ(d.items.size(), 1u);
         EXPECT_EQ(*path(d, 0).fill, (Rgba{7, 7, 7, 255}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emf e;
    c.records(e);
    c.check(decode(e));
  }
}

TEST(MetafileEmf, StretchDibitsDrawsTheBitmap) {
  // A 2 x 2, 24-bit bottom-up DIB: rows stored bottom first, each padded to 8 bytes.
  Bytes bmi;
  bmi.u32(40).i32(2).i32(2).u16(1).u16(24).u32(0).u32(0).i32(0).i32(0).u32(0).u32(0);
  Bytes bits;
  bits.u8(0).u8(0).u8(255).u8(0).u8(255).u8(0).u16(0);      // bottom row: red, green
  bits.u8(255).u8(0).u8(0).u8(255).u8(255).u8(255).u16(0);  // top row: blue, white
  Bytes r;
  r.i32(0).i32(0).i32(0).i32(0);                   // bounds
  r.i32(10).i32(10).i32(0).i32(0).i32(2).i32(2);   // xDest, yDest, xSrc, ySrc, cxSrc, cySrc
  r.u32(80).u32(40).u32(120).u32(16);              // offBmi, cbBmi, offBits, cbBits (record offsets)
  r.u32(0).u32(0xCC0020).i32(20).i32(20);          // iUsage, rop, cxDest, cyDest
  r.raw(bmi.b).raw(bits.b);
  Emf e;
  e.rec(81, r);
  auto d = decode(e);
  ASSERT_EQ(d.items.size(), 1u);
  const auto& b = std::get<BitmapItem>(d.items[0]);
  ASSERT_EQ(b.width, 2u);
  EXPECT_EQ(b.pixels[2], 255);  // top-left is blue
  EXPECT_EQ(b.pixels[8], 255);  // bottom-left is red
  EXPECT_NEAR(b.dest.x0, 10 * kPt, 1e-3);
  EXPECT_NEAR(b.dest.x1, 20 * kPt, 1e-3);
}

TEST(MetafileEmf, HeaderAndEmptinessRules) {
  Emf only_eof;
  metafile_pixel_budget() = kPixelBudgetPerPicture;
  auto r = metafile_decode(only_eof.finish());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), MetafileError::GivenUp);

  Emf one_save;
  one_save.rec(33, {});
  auto d = metafile_decode(one_save.finish());
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->items.empty());
  EXPECT_NEAR(d->size.width, 72, 1e-3);

  auto bytes = Emf().finish();
  bytes[40] = 'X';
  EXPECT_EQ(metafile_decode(bytes).error(), MetafileError::NotMetafile);
  EXPECT_FALSE(is_metafile(bytes));
  EXPECT_EQ(metafile_decode(bytes, 4).error(), MetafileError::GivenUp);
  std::vector<uint8_t> three{1, 2, 3};
  EXPECT_EQ(metafile_decode(three).error(), MetafileError::NotMetafile);
}

TEST(MetafileEmf, NaturalSizeFromTheHeader) {
  Emf a4(21000, 29700);
  a4.rec(43, {0, 0, 1, 1});
  auto s = metafile_natural_size(a4.finish());
  ASSERT_TRUE(s);
  EXPECT_NEAR(s->width, 595.28, 0.01);
  EXPECT_NEAR(s->height, 841.89, 0.01);
}
