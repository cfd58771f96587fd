// QuickDraw PICT pictures built as small opcode streams.

#include <gtest/gtest.h>

#include "loom/metafile/limits.hpp"
#include "loom/metafile/metafile.hpp"
#include "record_builder.hpp"

using namespace loom::metafile;
using mftest::Bytes;

namespace {
// A version-2 picture with the frame (0, 0)-(100, 50); the opcodes follow the version opcode.
Bytes pict_v2() {
  Bytes b;
  b.be16(0).be16(0).be16(0).be16(50).be16(100);
  b.be16(0x0011).be16(0x02FF);
  b.be16(0x0C00).be16(0xFFFE).be16(0).be32(0x00480000).be32(0x00480000);
  b.be16(0).be16(0).be16(50).be16(100).be32(0);
  return b;
}
MetafileDrawing decode(Bytes b) {
  metafile_pixel_budget() = kPixelBudgetPerPicture;
  auto d = metafile_decode(b.b);
  EXPECT_TRUE(d.has_value());
  return d ? std::move(*d) : MetafileDrawing{};
}
}  // namespace

TEST(MetafilePict, EndOpcodeGivesAnEmptyDrawingOfTheFrame) {
  Bytes b = pict_v2();
  b.be16(0x00FF);
  auto d = decode(b);
  EXPECT_TRUE(d.items.empty());
  EXPECT_EQ(d.size.width, 100);
  EXPECT_EQ(d.size.height, 50);
  EXPECT_EQ(d.truncated, 0);
  EXPECT_EQ(d.source_kind, 2);
}

TEST(MetafilePict, OpcodesTable) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> ops;
    std::function<void(const MetafileDrawing&)> check;
  };
  const Case cases[] = {
      {"two connected lines become one polyline",
       [](Bytes& b) {
         b.be16(0x0020).be16(10).be16(10).be16(10).be16(20);
         b.be16(0x0021).be16(20).be16(20);
       },
       [](const MetafileDrawing& d) {
         ASSERT_EQ(d.items.size(), 1u);
         EXPECT_EQ(std::get<PathItem>(d.items[0]).segments.size(), 3u);
       }},
      {"a NOP between lines gives two items",
       [](Bytes& b) {
         b.be16(0x0020).be16(10).be16(10).be16(10).be16(20);
         b.be16(0x0000);
         b.be16(0x0021).be16(20).be16(20);
       },
       [](const MetafileDrawing& d) { EXPECT_EQ(d.items.size(), 2u); }},
      {"zero-length line with pen (2, 3) fills a 2 x 3 rectangle",
       [](Bytes& b) {
         b.be16(0x0007).be16(3).be16(2);
         b.be16(0x0020).be16(5).be16(5).be16(5).be16(5);
       },
       [](const MetafileDrawing& d) {
         const auto& p = std::get<PathItem>(d.items.at(0));
         EXPECT_TRUE(p.fill);
         EXPECT_EQ(p.segments[2].p[0].x, 7);
         EXPECT_EQ(p.segments[2].p[0].y, 8);
       }},
      {"frame rectangle strokes inside the shape",
       [](Bytes& b) {
         b.be16(0x0007).be16(2).be16(2);
         b.be16(0x0030).be16(10).be16(10).be16(20).be16(20);
       },
       [](const MetafileDrawing& d) {
         const auto& p = std::get<PathItem>(d.items.at(0));
         ASSERT_TRUE(p.stroke);
         EXPECT_EQ(p.segments[0].p[0].x, 11);
         EXPECT_EQ(p.stroke->stroke_width, 2);
       }},
      {"paint oval with a red foreground",
       [](Bytes& b) {
         b.be16(0x000E).be32(205);
         b.be16(0x0051).be16(0).be16(0).be16(20).be16(10);
       },
       [](const MetafileDrawing& d) {
         const auto& p = std::get<PathItem>(d.items.at(0));
         EXPECT_EQ(*p.fill, (Rgba{255, 0, 0, 255}));
         EXPECT_EQ(p.segments[0].p[0].x, 5);  // a tall oval starts at its bottom point
         EXPECT_EQ(p.segments[0].p[0].y, 20);
       }},
      {"long text with a classic font id",
       [](Bytes& b) {
         b.be16(0x0003).be16(21);
         b.be16(0x0004).u8(0x05).u8(0);
         b.be16(0x0028).be16(30).be16(10).u8(4).u8('a').u8(0x0D).u8('b').u8(0x7F);
       },
       [](const MetafileDrawing& d) {
         const TextRun& t = *std::get<TextItem>(d.items.at(0)).run;
         EXPECT_EQ(t.text, "ab");
         EXPECT_EQ(t.face_name, "Helvetica");
         EXPECT_EQ(t.font_weight, 700);
         EXPECT_EQ(t.underline, 1);
         EXPECT_EQ(t.font_height, -12);
       }},
      {"empty clip region hides later drawing",
       [](Bytes& b) {
         b.be16(0x0001).be16(10).be16(0).be16(0).be16(0).be16(0);
         b.be16(0x0031).be16(0).be16(0).be16(20).be16(10);
       },
       [](const MetafileDrawing& d) { EXPECT_TRUE(d.items.empty()); }},
      {"unknown opcode with a 32-bit length is skipped and counted",
       [](Bytes& b) {
         b.be16(0x00D5).be32(3).u8(1).u8(2).u8(3).u8(0);
         b.be16(0x0031).be16(0).be16(0).be16(20).be16(10);
       },
       [](const MetafileDrawing& d) {
         EXPECT_EQ(d.counters.modes_ignored, 1u);
         EXPECT_EQ(d.items.size(), 1u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = pict_v2();
    c.ops(b);
    b.pad4();
    b.be16(0x00FF);
    c.check(decode(b));
  }
}

TEST(MetafilePict, ProbeAndStops) {
  Bytes b = pict_v2();
  b.be16(0x0030).be16(0);  // truncated inside the rectangle
  auto d = decode(b);
  EXPECT_EQ(d.truncated, 1);
  EXPECT_EQ(d.source_kind, 0);

  Bytes flat;
  flat.be16(0).be16(0).be16(0).be16(0).be16(100).be16(0x0011).be16(0x02FF).be16(0x0C00);
  metafile_pixel_budget() = kPixelBudgetPerPicture;
  EXPECT_EQ(metafile_decode(flat.b).error(), MetafileError::NotMetafile);

  // More opcodes than the limit: stop reason 1.
  Bytes many = pict_v2();
  for (uint32_t i = 0; i < kPictMaxOpcodes + 10; ++i) many.be16(0x0000);
  auto m = decode(many);
  EXPECT_EQ(m.truncated, 1);
  EXPECT_EQ(m.source_kind, 1);

  Bytes prefixed;
  prefixed.b.assign(512, 0);
  prefixed.raw(pict_v2().b).be16(0x00FF);
  EXPECT_EQ(decode(prefixed).size.width, 100);
  auto size = metafile_natural_size(prefixed.b);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->height, 50);
}

TEST(MetafilePict, PackedPixelMaps) {
  // An 8 x 2, 8-bit pixel map with a two-entry colour table and PackBits rows.
  auto pixmap = [](std::vector<std::vector<uint8_t>> rows) {
    Bytes b;
    b.be16(0x0098).be16(0x8000 | 8).be16(0).be16(0).be16(2).be16(8);
    b.be16(0).be16(0).be32(0).be32(0x00480000).be32(0x00480000).be16(0).be16(8).be16(1).be16(8).be32(0).be32(0).be32(0);
    b.be32(0).be16(0).be16(1);                               // seed, flags, size - 1
    b.be16(0).be16(0).be16(0).be16(0);                        // entry 0: black
    b.be16(1).be16(0xFFFF).be16(0).be16(0);                   // entry 1: red
    b.be16(0).be16(0).be16(2).be16(8).be16(0).be16(0).be16(2).be16(8).be16(0);  // source, destination, srcCopy
    for (const auto& r : rows) b.u8(uint8_t(r.size())).raw(r);
    return b;
  };
  Bytes good = pict_v2();
  good.raw(pixmap({{0xF9, 0x01}, {0x07, 0, 1, 0, 1, 0, 1, 0, 1}}).b);
  good.pad4();
  good.be16(0x00FF);
  auto d = decode(good);
  ASSERT_EQ(d.items.size(), 1u);
  const auto& bm = std::get<BitmapItem>(d.items[0]);
  ASSERT_EQ(bm.width, 8u);
  ASSERT_EQ(bm.height, 2u);
  EXPECT_EQ(bm.pixels[0], 255);                 // row 0 red
  EXPECT_EQ(bm.pixels[8 * 4 + 0], 0);           // row 1 starts black
  EXPECT_EQ(bm.pixels[8 * 4 + 4], 255);         // then red
  EXPECT_EQ(d.counters.images_dropped, 0u);

  // A run longer than the row damages the map: nothing drawn, counted, and the next opcode reads.
  Bytes bad = pict_v2();
  bad.raw(pixmap({{0xF7, 0x01}, {0xF9, 0x01}}).b);
  bad.pad4();
  bad.be16(0x0031).be16(0).be16(0).be16(20).be16(10);
  bad.be16(0x00FF);
  auto e = decode(bad);
  EXPECT_EQ(e.counters.images_dropped, 1u);
  ASSERT_EQ(e.items.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<PathItem>(e.items[0]));
}
