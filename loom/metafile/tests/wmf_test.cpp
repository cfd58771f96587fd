// WMF records: headers and bounds, the object table, text, and an EMF carried in comments.

#include <gtest/gtest.h>

#include "loom/metafile/limits.hpp"
#include "loom/metafile/metafile.hpp"
#include "record_builder.hpp"

using namespace loom::metafile;
using mftest::Bytes;
using mftest::Emf;
using mftest::Wmf;

namespace {
MetafileDrawing decode(const std::vector<uint8_t>& b) {
  metafile_pixel_budget() = kPixelBudgetPerPicture;
  auto d = metafile_decode(b);
  EXPECT_TRUE(d.has_value());
  return d ? std::move(*d) : MetafileDrawing{};
}
const PathItem& path(const MetafileDrawing& d, std::size_t i) { return std::get<PathItem>(d.items.at(i)); }

// A WMFC comment escape carrying one chunk of an EMF.
Bytes wmfc(uint32_t count, uint32_t total, uint32_t remaining, std::span<const uint8_t> chunk) {
  Bytes p;
  p.u16(0x000F).u16(uint16_t(34 + chunk.size()));
  p.u32(0x43464D57).u32(1).u32(0x00010000).u16(0).u32(0).u32(count).u32(uint32_t(chunk.size())).u32(remaining).u32(total);
  p.raw(chunk);
  return p;
}
}  // namespace

TEST(MetafileWmf, PlaceableHeaderGivesPointsAndMapping) {
  Wmf w(true, 1440, 720, 1440);
  w.rec(0x041B, {720, 1440, 0, 0});  // rectangle: bottom, right, top, left
  auto d = decode(w.finish());
  EXPECT_NEAR(d.size.width, 72, 1e-3);
  EXPECT_NEAR(d.size.height, 36, 1e-3);
  ASSERT_EQ(d.items.size(), 1u);
  EXPECT_NEAR(path(d, 0).segments[2].p[0].x, 72, 1e-3);

  Wmf zero_inch(true, 1440, 720, 0);
  zero_inch.rec(0x041B, {720, 1440, 0, 0});
  EXPECT_NEAR(decode(zero_inch.finish()).size.width, 72, 1e-3);
  Wmf half(true, 1440, 720, 720);
  half.rec(0x041B, {720, 1440, 0, 0});
  EXPECT_NEAR(decode(half.finish()).size.width, 144, 1e-3);
}

TEST(MetafileWmf, ExtentRuleMakesOneLogicalUnitOnePictureUnit) {
  Wmf w;
  w.rec(0x0103, {8});
  w.rec(0x020B, {0, 0});
  w.rec(0x020C, {-1000, 2000});
  w.rec(0x041B, {500, 1000, 0, 0});
  auto d = decode(w.finish());
  EXPECT_NEAR(d.size.width, 2000, 1e-3);
  EXPECT_NEAR(d.size.height, 1000, 1e-3);
}

TEST(MetafileWmf, ObjectTableTakesTheLowestFreeSlot) {
  Wmf w;
  w.rec_bytes(0x02FA, Bytes().u16(0).i16(4).i16(0).u8(255).u8(0).u8(0).u8(0));  // pen: slot 0
  w.rec_bytes(0x02FC, Bytes().u16(0).u8(0).u8(0).u8(255).u8(0).u16(0));        // brush: slot 1
  w.rec(0x01F0, {0});                                                           // delete slot 0
  w.rec_bytes(0x02FC, Bytes().u16(0).u8(0).u8(255).u8(0).u8(0).u16(0));         // brush: slot 0
  w.rec(0x012D, {0});
  w.rec(0x041B, {10, 10, 0, 0});
  w.rec(0x012D, {int16_t(0x8004)});  // stock black brush
  w.rec(0x041B, {10, 10, 0, 0});
  auto d = decode(w.finish());
  ASSERT_EQ(d.items.size(), 2u);
  EXPECT_EQ(*path(d, 0).fill, (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(*path(d, 1).fill, (Rgba{0, 0, 0, 255}));
}

TEST(MetafileWmf, TextRecords) {
  Wmf w;
  Bytes font;
  font.i16(-16).i16(0).i16(0).i16(0).i16(400).u8(0).u8(1).u8(0).u8(0).u32(0);
  for (char c : std::string("Times New Roman")) font.u8(uint8_t(c));
  font.u8(0);
  w.rec_bytes(0x02FB, font);
  w.rec(0x012D, {0});
  Bytes ext;
  ext.i16(20).i16(10).u16(100).u16(0);
  for (char c : std::string("0123456789")) ext.u8(uint8_t(c));  // StringLength claims 100 bytes
  w.rec_bytes(0x0A32, ext);
  auto d = decode(w.finish());
  ASSERT_EQ(d.items.size(), 1u);
  const TextRun& t = *std::get<TextItem>(d.items[0]).run;
  EXPECT_EQ(t.text, "0123456789");
  EXPECT_EQ(t.face_name, "Times New Roman");
  EXPECT_EQ(t.underline, 1);
}

TEST(MetafileWmf, EmbeddedEmfReplacesAnEmptyWmf) {
  Emf e;
  e.rec(43, {0, 0, 100, 100});
  e.rec(15, {0, 0, 0});  // one unsupported record, to see the counters summed
  auto emf = e.finish();
  auto half = emf.size() / 2;
  for (uint8_t depth : {0, 3}) {
    Wmf w;
    w.rec(0x0001 + 0x0100, {});  // an unsupported WMF record, counted
    w.rec_bytes(0x0626, wmfc(2, uint32_t(emf.size()), uint32_t(emf.size() - half), std::span(emf).subspan(0, half)));
    w.rec_bytes(0x0626, wmfc(2, uint32_t(emf.size()), 0, std::span(emf).subspan(half)));
    metafile_pixel_budget() = kPixelBudgetPerPicture;
    auto d = metafile_decode(w.finish(), depth);
    ASSERT_TRUE(d);
    if (depth == 0) {
      EXPECT_EQ(d->items.size(), 1u);
      EXPECT_EQ(d->counters.modes_ignored, 2u);
      EXPECT_EQ(d->truncated, 0);
    } else {
      EXPECT_TRUE(d->items.empty());
      EXPECT_EQ(d->truncated, 1);
    }
  }
  // A second piece declaring another total abandons the gathering.
  Wmf w;
  w.rec_bytes(0x0626, wmfc(2, uint32_t(emf.size()), uint32_t(emf.size() - half), std::span(emf).subspan(0, half)));
  w.rec_bytes(0x0626, wmfc(2, uint32_t(emf.size() + 4), 0, std::span(emf).subspan(half)));
  auto d = decode(w.finish());
  EXPECT_TRUE(d.items.empty());
  EXPECT_EQ(d.truncated, 1);
}

TEST(MetafileWmf, HeaderFailures) {
  std::vector<uint8_t> key{0xD7, 0xCD, 0xC6, 0x9A};
  EXPECT_TRUE(is_metafile(key));
  EXPECT_EQ(metafile_decode(key).error(), MetafileError::BadHeader);
  Wmf w;
  auto b = w.finish();
  EXPECT_EQ(metafile_decode(b).error(), MetafileError::GivenUp);  // no record before META_EOF
  std::vector<uint8_t> v2{1, 0, 9, 0, 0, 2};
  EXPECT_FALSE(is_metafile(v2));
}

TEST(MetafileWmf, NaturalSizeFromThePlaceableHeader) {
  Wmf w(true, 1440, 720, 1440);
  w.rec(0x041B, {720, 1440, 0, 0});
  auto s = metafile_natural_size(w.finish());
  ASSERT_TRUE(s);
  EXPECT_NEAR(s->width, 72, 1e-3);
  EXPECT_NEAR(s->height, 36, 1e-3);
  // A mapping record sends it to a full decode, whose frame still comes from the placeable box.
  Wmf m(true, 1440, 720, 720);
  m.rec(0x0103, {8});
  m.rec(0x041B, {720, 1440, 0, 0});
  auto ms = metafile_natural_size(m.finish());
  ASSERT_TRUE(ms);
  EXPECT_NEAR(ms->width, 144, 1e-3);
}

TEST(MetafileWmf, DeviceContextRecordsTable) {
  struct Case {
    const char* name;
    std::function<void(Wmf&)> records;
    std::function<void(const MetafileDrawing&)> check;
  };
  const Case cases[] = {
      {"pen created and selected",
       [](Wmf& w) {
         w.rec_bytes(0x02FA, Bytes().u16(0).i16(3).i16(0).u8(0).u8(0).u8(255).u8(0));
         w.rec(0x012D, {0});
         w.rec(0x0325, {2, 0, 0, 10, 10});
       },
       [](const MetafileDrawing& d) {
         ASSERT_TRUE(path(d, 0).stroke);
         EXPECT_EQ(path(d, 0).stroke->stroke_color, (Rgba{0, 0, 255, 255}));
         EXPECT_FALSE(path(d, 0).fill);
       }},
      {"null pen selected from the stock objects",
       [](Wmf& w) {
         w.rec(0x012D, {int16_t(0x8008)});
         w.rec(0x041B, {10, 10, 0, 0});
       },
       [](const MetafileDrawing& d) { EXPECT_FALSE(path(d, 0).stroke); }},
      {"intersect and exclude clip rectangles",
       [](Wmf& w) {
         w.rec(0x0416, {10, 10, 0, 0});
         w.rec(0x0415, {5, 10, 0, 0});  // bottom, right, top, left
         w.rec(0x041B, {10, 10, 0, 0});
       },
       [](const MetafileDrawing& d) {
         ASSERT_TRUE(path(d, 0).clip.clip_rects);
         ASSERT_EQ(path(d, 0).clip.clip_rects->size(), 1u);
         EXPECT_EQ((*path(d, 0).clip.clip_rects)[0].y0, 5);  // the top half was excluded
       }},
      {"save and restore bring the brush back",
       [](Wmf& w) {
         w.rec(0x001E, {});
         w.rec(0x012D, {int16_t(0x8004)});
         w.rec(0x0127, {-1});
         w.rec(0x041B, {10, 10, 0, 0});
       },
       [](const MetafileDrawing& d) { EXPECT_EQ(*path(d, 0).fill, (Rgba{255, 255, 255, 255})); }},
      {"window origin and extent with a viewport",
       [](Wmf& w) {
         w.rec(0x0103, {8});
         w.rec(0x020E, {50, 100});
         w.rec(0x020B, {100, 100});
         w.rec(0x020C, {200, 200});
         w.rec(0x041B, {300, 300, 100, 100});
       },
       [](const MetafileDrawing& d) {
         EXPECT_NEAR(d.size.width, 100, 1e-3);
         EXPECT_NEAR(path(d, 0).segments[2].p[0].x, 100, 1e-3);
         EXPECT_NEAR(path(d, 0).segments[2].p[0].y, 50, 1e-3);
       }},
      {"unsupported records are counted, known ones are not",
       [](Wmf& w) {
         w.rec(0x0922, {0, 0, 0, 0, 0, 0, 0, 0});  // META_BITBLT
         w.rec(0x0107, {3});                       // META_SETSTRETCHBLTMODE
         w.rec(0x041B, {10, 10, 0, 0});
       },
       [](const MetafileDrawing& d) { EXPECT_EQ(d.counters.modes_ignored, 1u); }},
      {"PATCOPY DIB blit fills with the brush",
       [](Wmf& w) {
         w.rec(0x012D, {int16_t(0x8004)});
         Bytes b;
         b.u32(0xF00021).i16(0).i16(0).i16(20).i16(20).i16(0).i16(0).i16(0).i16(0);
         w.rec_bytes(0x0940, b);
       },
       [](const MetafileDrawing& d) { EXPECT_EQ(*path(d, 0).fill, (Rgba{0, 0, 0, 255})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wmf w;
    c.records(w);
    c.check(decode(w.finish()));
  }
}
