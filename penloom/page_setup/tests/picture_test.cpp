#include <gtest/gtest.h>

#include <zlib.h>

#include "fixtures.hpp"
#include "loom/image_codecs/picture.hpp"
#include "penloom/page_setup/picture.hpp"

using namespace penloom::page_setup;

namespace {

void put_be32(std::vector<uint8_t>& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
void chunk(std::vector<uint8_t>& b, const char* type, std::vector<uint8_t> data) {
  put_be32(b, uint32_t(data.size()));
  std::size_t start = b.size();
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data.begin(), data.end());
  put_be32(b, uint32_t(crc32(0, b.data() + start, uInt(b.size() - start))));
}
// A PNG header with the given chunks before a stand-in IDAT.
std::vector<uint8_t> png(uint32_t w, uint32_t h, uint8_t depth, uint8_t type, bool trns_before, bool trns_after = false) {
  std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  put_be32(ihdr, w);
  put_be32(ihdr, h);
  ihdr.insert(ihdr.end(), {depth, type, 0, 0, 0});
  chunk(b, "IHDR", ihdr);
  if (type == 3) chunk(b, "PLTE", {0, 0, 0, 255, 255, 255});
  if (trns_before) chunk(b, "tRNS", {0});
  chunk(b, "IDAT", {0});
  if (trns_after) chunk(b, "tRNS", {0});
  chunk(b, "IEND", {});
  return b;
}

}  // namespace

TEST(PicturePageSetup, ProbeEstimatesAndAlpha) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint64_t estimate;
    bool alpha;
  } cases[] = {
      {"rgb8", png(100, 100, 8, 2, false), 80'000, false},
      {"rgba16", png(100, 100, 16, 6, false), 120'000, true},
      {"palette with tRNS", png(100, 100, 8, 3, true), 80'000, true},
      {"palette, tRNS after the data", png(100, 100, 8, 3, false, true), 80'000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = picture_probe(c.bytes);
    ASSERT_TRUE(p) << p.error().message();
    EXPECT_EQ(p->decode_estimate, c.estimate);
    EXPECT_EQ(p->has_alpha, c.alpha);
    EXPECT_EQ(p->format, PictureFormat::Png);
  }
  EXPECT_EQ(picture_probe(png(0, 10, 8, 2, false)).error().message(), "the picture is damaged (its PNG header can't be read)");
  auto webp = fixtures::webp_lossless_rgb(1000, 1000, std::vector<uint8_t>(3'000'000, 9));
  EXPECT_EQ(picture_probe(webp)->decode_estimate, 8'000'000u);
  auto jpeg = fixtures::jpeg_rgb(64, 32, fixtures::asymmetric_rgb(64, 32));
  auto j = picture_probe(jpeg);
  ASSERT_TRUE(j);
  EXPECT_EQ(j->decode_estimate, 64u * 32 * 8);
  EXPECT_FALSE(j->has_alpha);
  std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(picture_probe(text).error().message(), "not a supported picture (PNG, JPEG, GIF, WebP, BMP or TIFF)");
  EXPECT_EQ(picture_classify(text, 100), PictureClass::UnsupportedFormat);
  EXPECT_FALSE(picture_dimensions(text));
}

TEST(PicturePageSetup, TiffCompressionGate) {
  auto tiff = fixtures::tiff_rgb(4, 3, fixtures::asymmetric_rgb(4, 3));  // LZW
  EXPECT_TRUE(picture_probe(tiff));
  // Compression 7 (JPEG): find the Compression entry's value and change it.
  for (std::size_t i = 8; i + 12 <= tiff.size(); i += 2)
    if (tiff[i] == 0x03 && tiff[i + 1] == 0x01 && tiff[i + 2] == 3) {
      tiff[i + 8] = 7;
      break;
    }
  auto refused = picture_probe(tiff);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "TIFF pictures with JPEG or an unknown compression can't be read");
  EXPECT_EQ(picture_classify(tiff, 1000), PictureClass::UnsupportedFormat);
  EXPECT_EQ(*picture_dimensions(tiff), std::pair(4u, 3u));  // no compression check here
}

TEST(PicturePageSetup, DecodeBudgetsAndSides) {
  const auto rgb = fixtures::asymmetric_rgb(20, 10);
  auto file = fixtures::png_rgb(20, 10, rgb);
  auto probe = picture_probe(file);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->decode_estimate, 1600u);
  auto over = picture_decode(*probe, 1599);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "the picture is too large (20 \u00D7 10 pixels)");
  auto ok = picture_decode(*probe, 1600);
  ASSERT_TRUE(ok) << ok.error().message();
  EXPECT_EQ(ok->layout, PixelLayout::Rgb8);
  EXPECT_EQ(ok->pixels, rgb);
  EXPECT_EQ(picture_decode_bytes(file, 1 << 20, 19).error().message(),
            "the picture is damaged (it has no pixels or a side past the limit)");
  EXPECT_TRUE(picture_decode_bytes(file, 1 << 20, 20));
  EXPECT_EQ(picture_classify(file, 20), PictureClass::Decodable);
  EXPECT_EQ(picture_classify(file, 19), PictureClass::Undecodable);

  auto deep = *loom::image_codecs::image_from_u16_samples(2, 1, loom::image_codecs::ColorModel::Gray,
                                                          std::vector<uint16_t>{0, 65535});
  auto deep_png = loom::image_codecs::image_encode_by_format(deep, loom::image_codecs::ImageFormat::Png, {});
  auto decoded = picture_decode_bytes(*deep_png, 1 << 20, 100);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->layout, PixelLayout::Rgba8);
  EXPECT_EQ(decoded->pixels, (std::vector<uint8_t>{0, 0, 0, 255, 255, 255, 255, 255}));
}

TEST(PicturePageSetup, BoundedDimensionsAndEncode) {
  EXPECT_TRUE(picture_dimensions_bounded(png(8192, 8192, 8, 2, false)));
  EXPECT_FALSE(picture_dimensions_bounded(png(8193, 8192, 8, 2, false)));
  DecodedPicture picture{2, 1, PixelLayout::Rgb8, {1, 2, 3, 4, 5, 6}};
  EXPECT_EQ(picture_encode(picture, PictureFormat::Pnm).error(), "unsupported format: Pnm");
  for (auto f : {PictureFormat::Png, PictureFormat::Jpeg, PictureFormat::Gif, PictureFormat::WebP, PictureFormat::Tiff,
                 PictureFormat::Bmp}) {
    auto bytes = picture_encode(picture, f);
    ASSERT_TRUE(bytes) << picture_format_name(f) << ": " << bytes.error();
    EXPECT_EQ(*picture_dimensions(*bytes), std::pair(2u, 1u)) << picture_format_name(f);
  }
  DecodedPicture wrong{2, 2, PixelLayout::Rgb8, {1, 2, 3}};
  EXPECT_EQ(picture_encode(wrong, PictureFormat::Png).error(),
            "invalid image: buffer has 3 bytes, expected 12 for 2x2 Rgb U8");
}
