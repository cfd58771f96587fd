// EXIF orientations and resolution units through the whole decode, checked pixel by pixel on
// a small picture whose every pixel differs.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "loom/image_codecs/picture.hpp"

using namespace loom::image_codecs;

namespace {

const DecodeLimits kRoomy{1 << 20, 1 << 24, 1 << 12, 1 << 12, false};

// Where the displayed pixel (x, y) comes from, by the geometric meaning of each code.
std::pair<uint32_t, uint32_t> shown_from(uint16_t code, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  switch (code) {
    case 2: return {w - 1 - x, y};          // mirrored left to right
    case 3: return {w - 1 - x, h - 1 - y};  // turned half a turn
    case 4: return {x, h - 1 - y};          // mirrored top to bottom
    case 5: return {y, x};                  // transposed
    case 6: return {y, h - 1 - x};          // turned a quarter clockwise
    case 7: return {w - 1 - y, h - 1 - x};  // transversed
    case 8: return {w - 1 - y, x};          // turned a quarter counter-clockwise
    default: return {x, y};
  }
}

}  // namespace

TEST(PictureOrientationDecode, EveryExifOrientationPixelByPixel) {
  const uint32_t w = 3, h = 2;
  const auto rgb = fixtures::asymmetric_rgb(w, h);
  for (uint16_t code = 1; code <= 8; ++code) {
    SCOPED_TRACE(code);
    fixtures::PngOptions options;
    options.exif = fixtures::exif_block(code, std::pair<uint32_t, uint32_t>{300, 150}, 2);
    auto file = fixtures::png_rgb(w, h, rgb, options);
    const bool swap = code >= 5;
    EXPECT_EQ(*image_probe_dimensions(file), (Size{swap ? h : w, swap ? w : h}));
    auto image = image_decode_by_format(ImageFormat::Png, file, kRoomy);
    ASSERT_TRUE(image) << image.error().message();
    ASSERT_EQ(image->width, swap ? h : w);
    ASSERT_EQ(image->height, swap ? w : h);
    for (uint32_t y = 0; y < image->height; ++y)
      for (uint32_t x = 0; x < image->width; ++x) {
        auto [sx, sy] = shown_from(code, x, y, w, h);
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(image->pixels[(y * image->width + x) * 3 + c], rgb[(sy * w + sx) * 3 + c]) << x << "," << y;
      }
    // The turn is recorded as done, and the resolution follows the axes.
    EXPECT_EQ(image->metadata.exif->at(18), 1);
    ASSERT_TRUE(image->metadata.resolution);
    EXPECT_EQ(image->metadata.resolution->x, swap ? 150 : 300);
    EXPECT_EQ(image->metadata.resolution->y, swap ? 300 : 150);

    DecodeLimits keep = kRoomy;
    keep.keep_orientation = true;
    auto stored = image_decode_by_format(ImageFormat::Png, file, keep);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->pixels, rgb);
  }
}

TEST(PictureOrientationDecode, ResolutionUnitsAndSources) {
  const auto rgb = fixtures::asymmetric_rgb(2, 2);
  struct Case {
    const char* name;
    fixtures::PngOptions options;
    std::optional<std::pair<float, float>> expected;
  };
  auto exif = [](uint16_t unit) { return fixtures::exif_block(1, std::pair<uint32_t, uint32_t>{300, 150}, unit); };
  std::vector<Case> cases;
  cases.push_back({"exif inches", {}, std::pair{300.0f, 150.0f}});
  cases.back().options.exif = exif(2);
  cases.push_back({"exif centimetres", {}, std::pair{762.0f, 381.0f}});
  cases.back().options.exif = exif(3);
  cases.push_back({"exif without unit", {}, std::pair{300.0f, 150.0f}});
  cases.back().options.exif = exif(0);
  cases.push_back({"exif unit 1", {}, std::nullopt});
  cases.back().options.exif = exif(1);
  cases.push_back({"xmp centimetres", {}, std::pair{299.72f, 299.72f}});
  cases.back().options.xmp = "<r tiff:ResolutionUnit=\"3\" tiff:XResolution=\"118\" tiff:YResolution=\"118\"/>";
  cases.push_back({"xmp unit 4", {}, std::nullopt});
  cases.back().options.xmp = "<r tiff:ResolutionUnit=\"4\" tiff:XResolution=\"118\" tiff:YResolution=\"118\"/>";
  cases.push_back({"phys wins", {}, std::pair{72.0f, 96.0f}});
  cases.back().options.phys_ppm = std::pair<uint32_t, uint32_t>{2835, 3780};
  cases.back().options.exif = exif(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = image_decode_by_format(ImageFormat::Png, fixtures::png_rgb(2, 2, rgb, c.options), kRoomy);
    ASSERT_TRUE(image) << image.error().message();
    if (!c.expected) {
      EXPECT_FALSE(image->metadata.resolution);
      continue;
    }
    ASSERT_TRUE(image->metadata.resolution);
    EXPECT_NEAR(image->metadata.resolution->x, c.expected->first, 1e-3);
    EXPECT_NEAR(image->metadata.resolution->y, c.expected->second, 1e-3);
  }
}

TEST(PictureOrientationDecode, JpegAndTiffOrientationInTheProbe) {
  const auto rgb = fixtures::asymmetric_rgb(2, 1);
  EXPECT_EQ(*image_probe_dimensions(fixtures::jpeg_rgb(2, 1, rgb, 95, false, fixtures::exif_block(6))), (Size{1, 2}));
  EXPECT_EQ(*image_probe_dimensions(fixtures::jpeg_rgb(2, 1, rgb, 95, false, fixtures::exif_block(3))), (Size{2, 1}));
  auto tiff = fixtures::tiff_rgb(2, 1, rgb, 8);
  EXPECT_EQ(*image_probe_dimensions(tiff), (Size{1, 2}));
  auto turned = image_decode_by_format(ImageFormat::Tiff, tiff, kRoomy);
  ASSERT_TRUE(turned) << turned.error().message();
  EXPECT_EQ(turned->width, 1u);
  // Orientation 8 turns a quarter counter-clockwise: the right pixel comes first.
  EXPECT_EQ(std::vector<uint8_t>(turned->pixels.begin(), turned->pixels.begin() + 3),
            std::vector<uint8_t>(rgb.begin() + 3, rgb.begin() + 6));
}
