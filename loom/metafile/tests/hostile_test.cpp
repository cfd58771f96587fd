// Hostile streams end as the limits say: never a crash, a hang or memory taken from a declared size.

#include <gtest/gtest.h>

#include <cmath>

#include "loom/metafile/limits.hpp"
#include "loom/metafile/metafile.hpp"
#include "record_builder.hpp"

using namespace loom::metafile;
using mftest::Bytes;
using mftest::Emf;
using mftest::Wmf;
using mftest::emfplus;

namespace {
loom::Result<MetafileDrawing, MetafileError> decode(const std::vector<uint8_t>& b) {
  metafile_pixel_budget() = kPixelBudgetPerPicture;
  return metafile_decode(b);
}
}  // namespace

TEST(MetafileHostile, RecordSizesPastTheEnd) {
  Emf e;
  e.rec(43, {0, 0, 10, 10});
  auto b = e.bytes_no_eof();
  Bytes lie;
  lie.u32(43).u32(0x7FFFFFF0).i32(0).i32(0);
  b.insert(b.end(), lie.b.begin(), lie.b.end());
  auto d = decode(b);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->items.size(), 1u);

  Wmf w;
  w.rec(0x041B, {10, 10, 0, 0});
  auto wb = w.finish();
  wb.resize(wb.size() - 6);
  Bytes wl;
  wl.u32(0xFFFFFFFF).u16(0x041B);
  wb.insert(wb.end(), wl.b.begin(), wl.b.end());
  ASSERT_TRUE(decode(wb));
}

TEST(MetafileHostile, ObjectIndexesPastTheTable) {
  Emf e;
  e.rec(37, {4095});
  e.rec(37, {int32_t(0x7FFFFFFF)});
  e.rec(40, {int32_t(0xFFFFFFF0)});
  e.rec(38, Bytes().u32(0xFFFFFFFF).u32(0).i32(1).i32(0).u32(0));
  Bytes plus;
  plus.raw(emfplus(0x4015, 0xFF, Bytes().u32(0xFFFFFFFF)).b);
  plus.raw(emfplus(0x401A, 0x40, Bytes().u32(0).u32(2).f32(0).f32(0).f32(1).f32(1).f32(0).f32(0).f32(1).f32(1)).b);
  e.plus(plus);
  e.rec(43, {0, 0, 10, 10});
  auto d = decode(e.finish());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->items.size(), 1u);
}

TEST(MetafileHostile, TenMillionRecords) {
  // Ten million 8-byte records: played one by one without keeping anything per record.
  Emf e;
  auto b = e.bytes_no_eof();
  const std::size_t n = 10'000'000;
  std::size_t start = b.size();
  b.resize(start + n * 8);
  for (std::size_t i = 0; i < n; ++i) {
    uint8_t* r = &b[start + i * 8];
    r[0] = 59, r[1] = r[2] = r[3] = 0, r[4] = 8, r[5] = r[6] = r[7] = 0;  // EMR_BEGINPATH
  }
  auto d = decode(b);
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->items.empty());
}

TEST(MetafileHostile, ItemLimitStopsAndMarksTruncated) {
  Emf e;
  for (std::size_t i = 0; i < kMaxCanvasItems + 10; ++i) e.rec(43, {0, 0, 10, 10});
  auto d = decode(e.finish());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->items.size(), kMaxCanvasItems);
  EXPECT_EQ(d->truncated, 1);
}

TEST(MetafileHostile, SaveNestingAMillionDeep) {
  Emf e;
  for (int i = 0; i < 1'000'000; ++i) e.rec(33, {});
  e.rec(43, {0, 0, 10, 10});
  auto d = decode(e.finish());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->truncated, 1);  // the 1025th save raised the stop flag
  EXPECT_TRUE(d->items.empty());

  Wmf w;
  for (int i = 0; i < 1'000'000; ++i) w.rec(0x001E, {});
  auto wd = decode(w.finish());
  ASSERT_TRUE(wd);
  EXPECT_EQ(wd->truncated, 1);

  // EMF+ saves beyond 64 are ignored, and restores find nothing past the stack.
  Emf p;
  Bytes recs;
  for (uint32_t i = 0; i < 100'000; ++i) recs.raw(emfplus(0x4025, 0, Bytes().u32(i)).b);
  for (uint32_t i = 0; i < 1000; ++i) recs.raw(emfplus(0x4026, 0, Bytes().u32(99'999 - i)).b);
  p.plus(recs);
  p.rec(43, {0, 0, 10, 10});
  auto pd = decode(p.finish());
  ASSERT_TRUE(pd);
  EXPECT_EQ(pd->items.size(), 1u);
}

TEST(MetafileHostile, PolygonsClaimingABillionPoints) {
  Emf e;
  e.rec(3, {0, 0, 0, 0, 1'000'000'000, 1, 1, 2, 2});
  e.rec(86, {0, 0, 0, 0, 1'000'000'000, 0x00010001});
  e.rec(8, {0, 0, 0, 0, 2, 0, 500'000'000, 500'000'000, 0, 0});
  e.rec(8, {0, 0, 0, 0, 1'000'000'000, 0});
  Bytes plus;
  plus.raw(emfplus(0x400C, 0x8000, Bytes().u32(0xFF000000).u32(1'000'000'000).f32(0).f32(0)).b);
  plus.raw(emfplus(0x4008, 0x0300 | 1, Bytes().u32(0).u32(1'000'000'000).u32(0).f32(0).f32(0)).b);
  e.plus(plus);
  auto d = decode(e.finish());
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->items.empty());

  Wmf w;
  w.rec(0x0324, {-1, 0, 0});  // 65,535 points claimed, two given
  w.rec(0x0538, {2, -1, -1, 0, 0});
  ASSERT_TRUE(decode(w.finish()));
}

TEST(MetafileHostile, HugeContinuedObjectAndBitmapsClaimNoMemory) {
  Emf e;
  Bytes plus;
  plus.raw(emfplus(0x4008, 0x8000 | 0x0500 | 1, Bytes().u32(0xFFFFFFFF).u32(0)).b);
  Bytes img;  // a raw 30000 x 30000 bitmap declared in 28 bytes
  img.u32(0xDBC01002).u32(1).i32(30000).i32(30000).i32(120000).u32(0x26200A).u32(0);
  plus.raw(emfplus(0x4008, 0x0500 | 2, img).b);
  plus.raw(emfplus(0x401A, 2, Bytes().u32(0).u32(2).f32(0).f32(0).f32(10).f32(10).f32(0).f32(0).f32(10).f32(10)).b);
  e.plus(plus);
  Bytes bmi;  // a DIB of 100000 x 100000 pixels
  bmi.i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(1).i32(1);
  bmi.u32(80).u32(40).u32(120).u32(4).u32(0).u32(0xCC0020).i32(1).i32(1);
  bmi.u32(40).i32(100000).i32(100000).u16(1).u16(32).u32(0).u32(0).i32(0).i32(0).u32(0).u32(0).u32(0);
  e.rec(81, bmi);
  auto d = decode(e.finish());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->counters.images_dropped, 2u);
}

TEST(MetafileHostile, TruncationsOfAValidPictureNeverCrash) {
  Emf e;
  e.rec(82, Bytes().u32(3).i32(-20).i32(0).i32(0).i32(0).i32(700).u32(0).u32(0).utf16(u"Arial").u16(0));
  e.rec(37, {3});
  e.rec(43, {0, 0, 100, 100});
  e.plus(Bytes().raw(emfplus(0x400A, 0x8000, Bytes().u32(0xFF0000FF).u32(1).f32(0).f32(0).f32(5).f32(5)).b));
  auto full = e.finish();
  for (std::size_t n = 0; n <= full.size(); ++n) {
    std::vector<uint8_t> cut(full.begin(), full.begin() + n);
    metafile_pixel_budget() = kPixelBudgetPerPicture;
    (void)metafile_decode(cut);
    (void)metafile_natural_size(cut);
  }
}

TEST(MetafileHostile, ComplexClipPolygonOverManyItemsStaysBounded) {
  // A convex clip of 100,000 points (a circle) and 200,000 rectangles half inside it: the clipping
  // work of the whole picture is bounded, not just that of each item.
  Bytes path;
  const uint32_t n = 100'000;
  path.u32(0xDBC01002).u32(n).u32(0);
  for (uint32_t i = 0; i < n; ++i) {
    double a = 2 * 3.141592653589793 * i / n;
    path.f32(float(1000 + 1000 * std::cos(a))).f32(float(1000 + 1000 * std::sin(a)));
  }
  for (uint32_t i = 0; i < n; ++i) path.u8(i == 0 ? 0 : 1);
  Emf e;
  Bytes first;
  first.raw(emfplus(0x4001, 1, Bytes().u32(0xDBC01002).u32(1).u32(96).u32(96)).b);
  first.raw(emfplus(0x4008, 0x0300 | 1, path).b);
  first.raw(emfplus(0x4033, 1, Bytes()).b);
  e.plus(first);
  for (int rec = 0; rec < 4; ++rec) {
    Bytes rects;
    rects.u32(0xFF000000).u32(50'000);
    for (int i = 0; i < 50'000; ++i) rects.f32(1900).f32(float(i % 2000)).f32(200).f32(1);
    e.plus(emfplus(0x400A, 0x8000, rects));
  }
  auto d = decode(e.finish());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->truncated, 1);
}

TEST(MetafileHostile, NestedPictureReplayedUnderAnEmptyClipStaysBounded) {
  // Each 40-byte DrawImage record replays ten thousand nested items, all clipped away.
  Emf inner;
  for (int i = 0; i < 10'000; ++i) inner.rec(43, {0, 0, 10, 10});
  auto nested = inner.finish();
  Bytes image;
  image.u32(0xDBC01002).u32(2).u32(3).u32(uint32_t(nested.size())).raw(nested);
  Bytes recs;
  recs.raw(emfplus(0x4001, 1, Bytes().u32(0xDBC01002).u32(1).u32(96).u32(96)).b);
  recs.raw(emfplus(0x4008, 0x0500 | 1, image).b);
  recs.raw(emfplus(0x4032, 0, Bytes().f32(0).f32(0).f32(1).f32(1)).b);
  recs.raw(emfplus(0x4032, 0x0100, Bytes().f32(5).f32(5).f32(1).f32(1)).b);  // intersect: empty
  Bytes draw;
  draw.u32(0).u32(2).f32(0).f32(0).f32(1).f32(1).f32(0).f32(0).f32(50).f32(50);
  for (int i = 0; i < 2'000; ++i) recs.raw(emfplus(0x401A, 1, draw).b);
  Emf e;
  e.plus(recs);
  auto d = decode(e.finish());
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->items.empty());
  EXPECT_EQ(d->truncated, 1);
}
