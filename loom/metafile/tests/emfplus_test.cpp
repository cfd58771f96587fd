// EMF+ records in EMF comments: the dual rule, objects spanning records, state and clipping.

#include <gtest/gtest.h>

#include "loom/metafile/limits.hpp"
#include "loom/metafile/metafile.hpp"
#include "record_builder.hpp"

using namespace loom::metafile;
using mftest::Bytes;
using mftest::Emf;
using mftest::emfplus;

namespace {

constexpr double kPt = 72.0 / 254.0;

MetafileDrawing decode(Emf& e) {
  metafile_pixel_budget() = kPixelBudgetPerPicture;
  auto d = metafile_decode(e.finish());
  EXPECT_TRUE(d.has_value());
  return d ? std::move(*d) : MetafileDrawing{};
}

Bytes header(bool dual) { return emfplus(0x4001, dual ? 1 : 0, Bytes().u32(0xDBC01002).u32(1).u32(96).u32(96)); }

Bytes fill_rect_argb(uint32_t argb, float x, float y, float w, float h) {
  return emfplus(0x400A, 0x8000, Bytes().u32(argb).u32(1).f32(x).f32(y).f32(w).f32(h));
}

// A solid brush object's bytes.
Bytes solid_brush(uint32_t argb) { return Bytes().u32(0xDBC01002).u32(0).u32(argb); }

const PathItem& path(const MetafileDrawing& d, std::size_t i) { return std::get<PathItem>(d.items.at(i)); }

}  // namespace

TEST(MetafileEmfPlus, DualRuleSkipsGdiRecordsUnlessGetDc) {
  struct Case {
    const char* name;
    bool dual;
    bool get_dc_last;
    std::size_t items;
  };
  const Case cases[] = {
      {"dual: GDI rectangle skipped", true, false, 1},
      {"dual with GetDC last in the comment: GDI rectangle drawn", true, true, 2},
      {"not dual: both drawn", false, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emf e;
    Bytes recs = header(c.dual);
    recs.raw(fill_rect_argb(0xFF0000FF, 0, 0, 10, 10).b);
    if (c.get_dc_last) recs.raw(emfplus(0x4004, 0, Bytes()).b);
    e.plus(recs);
    e.rec(43, {0, 0, 5, 5});
    auto d = decode(e);
    EXPECT_EQ(d.items.size(), c.items);
  }
  // GetDC followed by another EMF+ record in the same comment does not let GDI records draw.
  Emf e;
  Bytes recs = header(true);
  recs.raw(emfplus(0x4004, 0, Bytes()).b).raw(fill_rect_argb(0xFF0000FF, 0, 0, 10, 10).b);
  e.plus(recs);
  e.rec(43, {0, 0, 5, 5});
  EXPECT_EQ(decode(e).items.size(), 1u);
}

TEST(MetafileEmfPlus, InlineColourFill) {
  Emf e;
  e.plus(Bytes().raw(header(true).b).raw(fill_rect_argb(0xFF0000FF, 10, 20, 30, 40).b));
  auto d = decode(e);
  ASSERT_EQ(d.items.size(), 1u);
  EXPECT_EQ(*path(d, 0).fill, (Rgba{0, 0, 255, 255}));
  EXPECT_FALSE(path(d, 0).stroke);
  EXPECT_NEAR(path(d, 0).segments[0].p[0].x, 10 * kPt, 1e-3);
}

TEST(MetafileEmfPlus, ObjectsTable) {
  struct Case {
    const char* name;
    std::function<Bytes()> records;
    std::function<void(const MetafileDrawing&)> check;
  };
  const Case cases[] = {
      {"brush object by id",
       [] {
         Bytes r;
         r.raw(emfplus(0x4008, 0x0100 | 3, solid_brush(0x80FF0000)).b);
         r.raw(emfplus(0x400A, 0, Bytes().u32(3).u32(1).f32(0).f32(0).f32(10).f32(10)).b);
         return r;
       },
       [](const MetafileDrawing& d) { EXPECT_EQ(*path(d, 0).fill, (Rgba{255, 0, 0, 128})); }},
      {"brush object continued over three records",
       [] {
         Bytes obj = solid_brush(0xFF00FF00);
         std::vector<uint8_t> all = obj.b;
         Bytes r;
         auto piece = [&](std::size_t a, std::size_t b, bool cont) {
           Bytes d;
           if (cont) d.u32(uint32_t(all.size()));
           d.raw(std::span<const uint8_t>(all).subspan(a, b - a));
           r.raw(emfplus(0x4008, uint16_t((cont ? 0x8000 : 0) | 0x0100 | 5), d).b);
         };
         piece(0, 4, true);
         piece(4, 8, true);
         piece(8, 12, false);
         r.raw(emfplus(0x400A, 0, Bytes().u32(5).u32(1).f32(0).f32(0).f32(10).f32(10)).b);
         return r;
       },
       [](const MetafileDrawing& d) {
         ASSERT_EQ(d.items.size(), 1u);
         EXPECT_EQ(*path(d, 0).fill, (Rgba{0, 255, 0, 255}));
       }},
      {"a continued piece naming another id discards the first collection",
       [] {
         std::vector<uint8_t> all = solid_brush(0xFF00FF00).b;
         Bytes r;
         r.raw(emfplus(0x4008, 0x8000 | 0x0100 | 5, Bytes().u32(12).raw(std::span(all).subspan(0, 6))).b);
         r.raw(emfplus(0x4008, 0x8000 | 0x0100 | 6, Bytes().u32(12).raw(std::span(all).subspan(0, 6))).b);
         r.raw(emfplus(0x4008, 0x0100 | 5, Bytes().raw(std::span(all).subspan(6))).b);
         r.raw(emfplus(0x400A, 0, Bytes().u32(5).u32(1).f32(0).f32(0).f32(10).f32(10)).b);
         return r;
       },
       [](const MetafileDrawing& d) { EXPECT_TRUE(d.items.empty()); }},
      {"a pen strokes rectangles; brush ids naming a pen fill nothing",
       [] {
         Bytes pen;
         pen.u32(0xDBC01002).u32(0).u32(0).u32(0).f32(2).raw(solid_brush(0xFF112233).b);
         Bytes r;
         r.raw(emfplus(0x4008, 0x0200 | 1, pen).b);
         r.raw(emfplus(0x400B, 1, Bytes().u32(1).f32(0).f32(0).f32(10).f32(10)).b);
         r.raw(emfplus(0x400A, 0, Bytes().u32(1).u32(1).f32(0).f32(0).f32(10).f32(10)).b);
         return r;
       },
       [](const MetafileDrawing& d) {
         ASSERT_EQ(d.items.size(), 1u);
         ASSERT_TRUE(path(d, 0).stroke);
         EXPECT_EQ(path(d, 0).stroke->stroke_color, (Rgba{0x11, 0x22, 0x33, 255}));
         EXPECT_NEAR(path(d, 0).stroke->stroke_width, 2 * kPt, 1e-3);
       }},
      {"a path object filled",
       [] {
         Bytes p;
         p.u32(0xDBC01002).u32(3).u32(0).f32(0).f32(0).f32(10).f32(0).f32(10).f32(10).u8(0).u8(1).u8(0x81);
         Bytes r;
         r.raw(emfplus(0x4008, 0x0300 | 2, p).b);
         r.raw(emfplus(0x4014, 0x8000 | 2, Bytes().u32(0xFFFF0000)).b);
         return r;
       },
       [](const MetafileDrawing& d) {
         ASSERT_EQ(d.items.size(), 1u);
         EXPECT_EQ(path(d, 0).segments.size(), 4u);  // move, line, line, close
       }},
      {"linear gradient fills with a sampled pattern",
       [] {
         Bytes b;
         b.u32(0xDBC01002).u32(4).u32(0).u32(0).f32(0).f32(0).f32(10).f32(10).u32(0xFF000000).u32(0xFFFFFFFF).u32(0).u32(0);
         Bytes r;
         r.raw(emfplus(0x4008, 0x0100 | 4, b).b);
         r.raw(emfplus(0x400A, 0, Bytes().u32(4).u32(1).f32(0).f32(0).f32(10).f32(10)).b);
         return r;
       },
       [](const MetafileDrawing& d) {
         ASSERT_EQ(d.items.size(), 1u);
         const auto& f = std::get<ImageFillItem>(d.items[0]);
         EXPECT_EQ(f.pattern->width, 129u);
       }},
      {"world transform and save/restore",
       [] {
         Bytes r;
         r.raw(emfplus(0x4025, 0, Bytes().u32(7)).b);
         r.raw(emfplus(0x402E, 0, Bytes().f32(2).f32(2)).b);
         r.raw(fill_rect_argb(0xFF000000, 1, 1, 1, 1).b);
         r.raw(emfplus(0x4026, 0, Bytes().u32(7)).b);
         r.raw(fill_rect_argb(0xFF000000, 1, 1, 1, 1).b);
         return r;
       },
       [](const MetafileDrawing& d) {
         ASSERT_EQ(d.items.size(), 2u);
         EXPECT_NEAR(path(d, 0).segments[0].p[0].x, 2 * kPt, 1e-3);
         EXPECT_NEAR(path(d, 1).segments[0].p[0].x, 1 * kPt, 1e-3);
       }},
      {"clip rectangle cuts fills",
       [] {
         Bytes r;
         r.raw(emfplus(0x4032, 0, Bytes().f32(0).f32(0).f32(5).f32(5)).b);
         r.raw(fill_rect_argb(0xFF000000, 0, 0, 10, 10).b);
         r.raw(emfplus(0x4031, 0, Bytes()).b);
         r.raw(fill_rect_argb(0xFF000000, 0, 0, 10, 10).b);
         return r;
       },
       [](const MetafileDrawing& d) {
         ASSERT_EQ(d.items.size(), 2u);
         float max_x = 0;
         for (const auto& s : path(d, 0).segments) max_x = std::max(max_x, s.p[0].x);
         EXPECT_NEAR(max_x, 5 * kPt, 1e-3);
         EXPECT_NEAR(path(d, 1).segments[1].p[0].x, 10 * kPt, 1e-3);
       }},
      {"xor clip combination is counted",
       [] {
         Bytes r;
         r.raw(emfplus(0x4032, 0x0300, Bytes().f32(0).f32(0).f32(5).f32(5)).b);
         return r;
       },
       [](const MetafileDrawing& d) { EXPECT_EQ(d.counters.clips_ignored, 1u); }},
      {"object id of 64 or more is accepted and discarded",
       [] {
         Bytes r;
         r.raw(emfplus(0x4008, 0x0100 | 200, solid_brush(0xFF00FF00)).b);
         r.raw(emfplus(0x400A, 0, Bytes().u32(200).u32(1).f32(0).f32(0).f32(10).f32(10)).b);
         return r;
       },
       [](const MetafileDrawing& d) { EXPECT_TRUE(d.items.empty()); }},
      {"font object and DrawString",
       [] {
         Bytes f;
         f.u32(0xDBC01002).f32(12).u32(2).u32(1).u32(0).u32(5).utf16(u"Arial");
         Bytes s;
         s.u32(0xFF000000).u32(0xFFFFFFFF).u32(5).f32(10).f32(20).f32(0).f32(0).utf16(u"Hello");
         Bytes r;
         r.raw(emfplus(0x4008, 0x0600 | 9, f).b);
         r.raw(emfplus(0x401C, 0x8000 | 9, s).b);
         return r;
       },
       [](const MetafileDrawing& d) {
         ASSERT_EQ(d.items.size(), 1u);
         const TextRun& t = *std::get<TextItem>(d.items[0]).run;
         EXPECT_EQ(t.text, "Hello");
         EXPECT_EQ(t.face_name, "Arial");
         EXPECT_EQ(t.font_height, -12.0f);
         EXPECT_EQ(t.font_weight, 700);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emf e;
    e.plus(Bytes().raw(header(true).b).raw(c.records().b));
    c.check(decode(e));
  }
}

TEST(MetafileEmfPlus, DamagedRecordEndsOnlyItsComment) {
  Emf e;
  Bytes bad = header(true);
  bad.u16(0x400A).u16(0x8000).u32(8).u32(0);  // Size below 12
  bad.raw(fill_rect_argb(0xFF000000, 0, 0, 1, 1).b);
  e.plus(bad);
  e.plus(fill_rect_argb(0xFF000000, 0, 0, 1, 1));
  EXPECT_EQ(decode(e).items.size(), 1u);
}

TEST(MetafileEmfPlus, NestedPictureImageAddsItsCountersOnce) {
  Emf inner;
  inner.rec(43, {0, 0, 254, 254});
  inner.rec(15, {0, 0, 0});  // one unsupported record
  auto nested = inner.finish();
  Bytes image;
  image.u32(0xDBC01002).u32(2).u32(3).u32(uint32_t(nested.size())).raw(nested);
  Bytes draw;
  draw.u32(0).u32(2).f32(0).f32(0).f32(1).f32(1).f32(100).f32(0).f32(50).f32(50);
  Bytes recs = header(true);
  recs.raw(emfplus(0x4008, 0x0500 | 4, image).b);
  recs.raw(emfplus(0x401A, 4, draw).b);
  recs.raw(emfplus(0x401A, 4, draw).b);
  Emf e;
  e.plus(recs);
  auto d = decode(e);
  ASSERT_EQ(d.items.size(), 2u);
  EXPECT_EQ(d.counters.modes_ignored, 1u);
  // The nested square is placed in the destination box (100, 0)-(150, 50).
  EXPECT_NEAR(path(d, 0).segments[0].p[0].x, 100 * kPt, 1e-3);
  EXPECT_NEAR(path(d, 0).segments[2].p[0].x, 150 * kPt, 1e-3);
}

TEST(MetafileEmfPlus, RegionObjectsClipAndFill) {
  // An intersect node of two overlapping rectangles: their overlap (5, 5)-(10, 10), exact.
  Bytes region;
  region.u32(0xDBC01002).u32(3).u32(1);
  region.u32(0x10000000).f32(0).f32(0).f32(10).f32(10);
  region.u32(0x10000000).f32(5).f32(5).f32(10).f32(10);
  Bytes recs = header(true);
  recs.raw(emfplus(0x4008, 0x0400 | 6, region).b);
  recs.raw(emfplus(0x4013, 0x8000 | 6, Bytes().u32(0xFF00FF00)).b);
  recs.raw(emfplus(0x4034, 6, Bytes()).b);
  recs.raw(fill_rect_argb(0xFF000000, 0, 0, 100, 100).b);
  Emf e;
  e.plus(recs);
  auto d = decode(e);
  ASSERT_EQ(d.items.size(), 2u);
  for (const auto& item : d.items)
    for (const auto& s : std::get<PathItem>(item).segments)
      if (s.kind != SegmentKind::Close) {
        EXPECT_GE(s.p[0].x, 5 * kPt - 1e-3);
        EXPECT_LE(s.p[0].x, 10 * kPt + 1e-3);
      }
  EXPECT_EQ(d.counters.clips_ignored, 0u);
}
