#include "penloom/render/canvas.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "penloom/render/context_pool.hpp"

namespace pr = penloom::render;
namespace lg = loom::geometry;

namespace {

// A scene that uses every canvas facility: transforms, gradients, strokes with dashes, images,
// nested layers with clips, opacities and a blend mode.
void draw_scene(pr::RasterCanvas& c) {
  c.set_transform(lg::Affine::scale(1.5, 1.5));
  c.set_solid(1, 1, 1, 1);
  c.fill_rect(0, 0, 400, 600);
  c.set_paint(pr::LinearPaint{0, 0, 200, 400, {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0.5f}}}});
  c.fill_path(lg::ellipse_path(10, 10, 180, 380));
  c.set_stroke({3, pr::LineJoin::Round, pr::LineCap::Round, 4, {6, 4}, 0});
  c.set_solid(0, 0.5f, 0, 1);
  c.stroke_path(lg::rounded_rect_path(20, 20, 150, 300, 20, 20));
  c.push_layer(lg::ellipse_path(50, 100, 120, 200), 0.6f);
  c.set_paint(pr::RadialPaint{100, 200, 80, {{0, {1, 1, 0, 1}}, {1, {0, 1, 1, 1}}}});
  c.fill_rect(0, 0, 400, 600);
  c.push_layer(std::nullopt, 1, 23);  // multiply
  c.set_solid(0.5f, 0.5f, 0.5f, 1);
  c.fill_rect(60, 150, 80, 80);
  c.pop_layer();
  c.pop_layer();
  pr::Pixmap pix{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 128}};
  auto shared = loom::Arc<pr::Pixmap>::make(pix);
  c.set_transform(lg::Affine::scale(1.5, 1.5) * lg::Affine::rotate(0.3));
  c.set_image(pr::ImagePaint{shared, lg::Affine::scale(20, 20), true, true});
  c.fill_rect(150, 200, 90, 90);
}

std::vector<uint8_t> rasterise(unsigned workers) {
  pr::RasterCanvas c(300, 900, workers);
  draw_scene(c);
  std::vector<uint8_t> out(300 * 900 * 4);
  c.rasterise(out);
  return out;
}

const uint8_t* px(const std::vector<uint8_t>& b, int w, int x, int y) { return &b[(size_t(y) * w + x) * 4]; }

}  // namespace

TEST(RenderCanvas, BandsGiveTheSameBytesWhateverTheWorkerCount) {
  auto one = rasterise(1);
  for (unsigned workers : {2u, 3u, 8u}) EXPECT_EQ(one, rasterise(workers)) << workers << " workers";
  // The scene did draw: the top-left is the white paper, and the ellipse is coloured.
  EXPECT_EQ(px(one, 300, 0, 0)[0], 255);
  EXPECT_NE(px(one, 300, 150, 300)[1], 255);
}

TEST(RenderCanvas, LayersClipCompositeAndCloseWhenLeftOpen) {
  pr::RasterCanvas c(40, 20, 1);
  c.set_solid(1, 1, 1, 1);
  c.fill_rect(0, 0, 40, 20);
  c.push_layer(lg::rect_path(0, 0, 20, 20), 0.5f);
  c.set_solid(0, 0, 0, 1);
  c.fill_rect(0, 0, 40, 20);  // only the left half is inside the clip
  EXPECT_EQ(c.open_layers(), 1u);
  std::vector<uint8_t> out(40 * 20 * 4);
  c.rasterise(out);  // the open layer is closed by the rasteriser
  EXPECT_NEAR(px(out, 40, 5, 5)[0], 128, 1);
  EXPECT_EQ(px(out, 40, 5, 5)[3], 255);
  EXPECT_EQ(px(out, 40, 30, 5)[0], 255);
  // A pop without a push is ignored.
  c.pop_layer();
  c.pop_layer();
  EXPECT_EQ(c.open_layers(), 0u);
}

TEST(RenderCanvas, PixelsArePremultipliedRgbaInByteOrder) {
  pr::RasterCanvas c(2, 1, 1);
  c.set_solid(1, 0, 0, 0.5f);  // half-transparent red over nothing
  c.fill_rect(0, 0, 1, 1);
  c.set_solid(0, 0, 1, 1);
  c.fill_rect(1, 0, 1, 1);
  std::vector<uint8_t> out(2 * 4);
  c.rasterise(out);
  EXPECT_EQ(out, (std::vector<uint8_t>{128, 0, 0, 128, 0, 0, 255, 255}));
}

TEST(RenderContextPool, WorkerCountsAndReuse) {
  struct Case {
    unsigned processors, workers;
  };
  for (auto c : {Case{0, 2}, Case{1, 1}, Case{4, 3}, Case{32, 8}})
    EXPECT_EQ(pr::primary_worker_count(c.processors), c.workers) << c.processors;

  pr::ContextPool pool(4);
  auto first = pool.take(100, 100);
  EXPECT_TRUE(first.primary());
  EXPECT_EQ(first.canvas().workers(), 3u);
  const pr::RasterCanvas* address = &first.canvas();
  first.canvas().fill_rect(0, 0, 1, 1);
  pool.give_back(first);
  EXPECT_FALSE(first.holds());
  pool.give_back(first);  // harmless
  auto again = pool.take(50, 60);
  EXPECT_EQ(&again.canvas(), address);  // the same canvas, reset to the new size
  EXPECT_EQ(again.canvas().width(), 50);
  EXPECT_EQ(again.canvas().recorded(), 0u);
  // Three overlapping borrowers beside the primary: two spares are kept, the third destroyed.
  auto s1 = pool.take(10, 10), s2 = pool.take(10, 10), s3 = pool.take(10, 10);
  EXPECT_FALSE(s1.primary());
  EXPECT_EQ(s1.canvas().workers(), 1u);
  pool.give_back(s1);
  pool.give_back(s2);
  pool.give_back(s3);
  pool.give_back(again);
  EXPECT_EQ(pool.spare_count(), 2u);
  EXPECT_TRUE(pool.has_primary());
  // A spare borrowed for 3000 x 2000 pixels is destroyed at give back; a small one is kept.
  auto p = pool.take(10, 10);
  auto big = pool.take(3000, 2000);
  EXPECT_EQ(big.size(), 6'000'000u);
  EXPECT_EQ(pool.spare_count(), 1u);
  pool.give_back(big);
  EXPECT_EQ(pool.spare_count(), 1u);
  pool.give_back(p);
}

TEST(RenderContextPool, LargePrimaryIsReleasedAfterFourSmallRenders) {
  pr::ContextPool pool(2);
  auto cycle = [&](uint16_t w, uint16_t h) {
    auto c = pool.take(w, h);
    pool.give_back(c);
    return pool.has_primary();
  };
  EXPECT_TRUE(cycle(5000, 5000));
  EXPECT_TRUE(cycle(1000, 1000));
  EXPECT_TRUE(cycle(1000, 1000));
  EXPECT_TRUE(cycle(1000, 1000));
  EXPECT_FALSE(cycle(1000, 1000));  // the fourth small render lets the large primary go
  EXPECT_TRUE(cycle(1000, 1000));   // statistics restarted: a new small primary is kept
  // A large render in between resets the streak.
  pr::ContextPool other(2);
  auto cycle2 = [&](uint16_t w, uint16_t h) {
    auto c = other.take(w, h);
    other.give_back(c);
    return other.has_primary();
  };
  cycle2(5000, 5000);
  for (int i = 0; i < 3; ++i) cycle2(100, 100);
  EXPECT_TRUE(cycle2(5000, 5000));
  EXPECT_TRUE(cycle2(100, 100));
  // A render abandoned without giving back leaves the primary free again.
  {
    auto lost = other.take(10, 10);
    EXPECT_TRUE(lost.primary());
  }
  EXPECT_TRUE(other.take(10, 10).primary());
}
