#include <gtest/gtest.h>

#include <variant>

#include "loom/metafile/limits.hpp"
#include "loom/metafile/metafile.hpp"
#include "penloom/page_setup/metafile_pictures.hpp"
#include "penloom/page_setup/picture.hpp"

using namespace penloom::page_setup;
namespace mf = loom::metafile;

namespace {

void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void put_ints(std::vector<uint8_t>& b, std::initializer_list<uint32_t> vs) {
  for (uint32_t v : vs) put32(b, v);
}

// An EMF of one EMR_STRETCHDIBITS whose DIB is a PNG (BI_PNG), drawn at (10, 10) over 20 x 20.
std::vector<uint8_t> emf_with_png(const std::vector<uint8_t>& png) {
  std::vector<uint8_t> b;
  put_ints(b, {1, 88, 0, 0, 253, 253, 0, 0, 2540, 2540, 0x464D4520, 0x10000, 0, 0});
  put_ints(b, {0, 0, 0, 0, 1000, 1000, 100, 100});  // handles, description, palette, device
  std::vector<uint8_t> r;
  put_ints(r, {0, 0, 0, 0, 10, 10, 0, 0, 2, 2, 80, 40, 120, uint32_t(png.size()), 0, 0xCC0020, 20, 20});
  put_ints(r, {40, 2, 2, 1, 5, uint32_t(png.size()), 0, 0, 0, 0});  // one plane, no bit count, BI_PNG
  r.insert(r.end(), png.begin(), png.end());
  while (r.size() % 4) r.push_back(0);
  put_ints(b, {81, uint32_t(8 + r.size())});
  b.insert(b.end(), r.begin(), r.end());
  put_ints(b, {14, 20, 0, 0, 20});
  auto patch = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  patch(48, uint32_t(b.size()));
  patch(52, 3);
  return b;
}

std::vector<const mf::BitmapItem*> bitmaps(const mf::MetafileDrawing& d) {
  std::vector<const mf::BitmapItem*> out;
  for (const auto& item : d.items)
    if (const auto* b = std::get_if<mf::BitmapItem>(&item)) out.push_back(b);
  return out;
}

}  // namespace

TEST(PageSetupMetafilePictures, AnEmfCarryingAPngDrawsItsBitmap) {
  // Top row red, green; bottom row blue, white; RGB so the gate's output is widened to RGBA.
  DecodedPicture picture{2, 2, PixelLayout::Rgb8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}};
  auto png = picture_encode(picture, PictureFormat::Png);
  ASSERT_TRUE(png);
  const auto emf = emf_with_png(*png);

  mf::set_raster_decoder(nullptr);
  mf::metafile_pixel_budget() = mf::kPixelBudgetPerPicture;
  auto without = mf::metafile_decode(emf);
  ASSERT_TRUE(without);
  EXPECT_TRUE(bitmaps(*without).empty());
  EXPECT_GT(without->counters.images_dropped, 0u);

  install_metafile_picture_decoder();
  mf::metafile_pixel_budget() = mf::kPixelBudgetPerPicture;
  auto with = mf::metafile_decode(emf);
  mf::set_raster_decoder(nullptr);
  ASSERT_TRUE(with);
  auto drawn = bitmaps(*with);
  ASSERT_EQ(drawn.size(), 1u);
  const mf::BitmapItem& b = *drawn[0];
  ASSERT_EQ(b.width, 2u);
  ASSERT_EQ(b.height, 2u);
  EXPECT_EQ(b.pixels, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}));
  EXPECT_EQ(with->counters.images_dropped, 0u);
}
