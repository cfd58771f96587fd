// The lossy WebP road: frames of our own VP8 encoder decoded by libwebp (quality, sizes, alpha),
// the container's chunks and the encoder's refusals.
#include <gtest/gtest.h>
#include <webp/decode.h>

#include <cmath>

#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/vp8.hpp"

using namespace loom::image_codecs;

namespace {

using Buf = std::vector<uint8_t>;

// A picture with the traits of a photograph: smooth shading, a few soft shapes with edges,
// texture and a little sensor noise.
Buf photo(uint32_t w, uint32_t h) {
  Buf px(uint64_t(w) * h * 3);
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      const double noise = double((seed >> 16) % 7) - 3.0;
      const double sky = 120 + 80 * double(y) / h;
      const double dx = double(x) - 0.6 * w, dy = double(y) - 0.45 * h;
      const bool disc = dx * dx + dy * dy < 0.04 * w * w;
      const double texture = 12 * std::sin(x * 0.21) * std::cos(y * 0.17);
      double r = sky + texture, g = sky * 0.9 + 20 * std::sin(x * 0.03), b = 200 - 60 * double(y) / h;
      if (disc) r = 210 + texture * 0.5, g = 150 + 10 * std::sin(y * 0.1), b = 60;
      if (y > 0.7 * h) r = 70 + texture, g = 110 + texture, b = 50;
      const double c[3] = {r + noise, g + noise, b + noise};
      for (int k = 0; k < 3; ++k) px[(uint64_t(y) * w + x) * 3 + k] = uint8_t(std::clamp(c[k], 0.0, 255.0));
    }
  return px;
}

double psnr(const Buf& a, const Buf& b) {
  double se = 0;
  for (std::size_t i = 0; i < a.size(); ++i) se += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  if (se == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 * double(a.size()) / se);
}

std::vector<uint8_t> lossy(const ImageBuffer& image, uint8_t quality) {
  EncodeOptions o;
  o.webp_lossless = false;
  o.webp_quality = quality;
  auto file = image_encode_by_format(image, ImageFormat::WebP, o);
  EXPECT_TRUE(file) << file.error().message();
  return file ? *file : std::vector<uint8_t>{};
}

// libwebp's reading of the file: RGB (or RGBA) pixels, empty when it refuses.
Buf decoded(const std::vector<uint8_t>& file, bool rgba, int& w, int& h) {
  uint8_t* px = rgba ? WebPDecodeRGBA(file.data(), file.size(), &w, &h) : WebPDecodeRGB(file.data(), file.size(), &w, &h);
  if (!px) return {};
  Buf out(px, px + uint64_t(w) * h * (rgba ? 4 : 3));
  WebPFree(px);
  return out;
}

}  // namespace

TEST(PictureWebpLossy, PhotographDecodesWellAndSmallerThanLossless) {
  const uint32_t w = 256, h = 192;
  const Buf px = photo(w, h);
  const ImageBuffer image = *image_from_raw_buffer(w, h, ColorModel::Rgb, SampleType::U8, px);
  const auto file = lossy(image, 80);
  int dw = 0, dh = 0;
  const Buf back = decoded(file, false, dw, dh);
  ASSERT_EQ(dw, int(w));
  ASSERT_EQ(dh, int(h));
  EXPECT_GE(psnr(px, back), 35.0);
  auto lossless = image_encode_by_format(image, ImageFormat::WebP, EncodeOptions{});
  ASSERT_TRUE(lossless);
  EXPECT_GE(double(lossless->size()) / double(file.size()), 1.5) << lossless->size() << " vs " << file.size();

  // Better quality, closer picture; every quality decodes.
  double last = 0;
  for (const uint8_t q : {0, 50, 100}) {
    const Buf b = decoded(lossy(image, q), false, dw, dh);
    ASSERT_FALSE(b.empty()) << int(q);
    const double p = psnr(px, b);
    EXPECT_GT(p, last) << int(q);
    last = p;
  }
  EXPECT_EQ(lossy(image, 250), lossy(image, 100));
}

// Sizes that are no multiple of a macroblock: the edges repeat into the padding and the decoded
// picture keeps the size (smooth shading here, which 4:2:0 chroma keeps whole).
TEST(PictureWebpLossy, OddSizesAndEdges) {
  for (const auto& [w, h] : {std::pair<uint32_t, uint32_t>{1, 1}, {17, 1}, {33, 19}, {1, 40}}) {
    Buf px(uint64_t(w) * h * 3);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        for (int k = 0; k < 3; ++k) px[(uint64_t(y) * w + x) * 3 + k] = uint8_t(60 + 3 * x + 2 * y + 20 * k);
    const auto file = lossy(*image_from_raw_buffer(w, h, ColorModel::Rgb, SampleType::U8, px), 90);
    int dw = 0, dh = 0;
    const Buf back = decoded(file, false, dw, dh);
    ASSERT_EQ(dw, int(w)) << w << "x" << h;
    ASSERT_EQ(dh, int(h));
    EXPECT_GE(psnr(px, back), 35.0) << w << "x" << h;
  }
}

TEST(PictureWebpLossy, AlphaAndContainer) {
  const uint32_t w = 20, h = 10;
  const Buf rgb = photo(w, h);
  Buf rgba(uint64_t(w) * h * 4);
  for (uint64_t i = 0; i < uint64_t(w) * h; ++i) {
    for (int k = 0; k < 3; ++k) rgba[4 * i + k] = rgb[3 * i + k];
    rgba[4 * i + 3] = 255;
  }
  const auto plain = lossy(*image_from_raw_buffer(w, h, ColorModel::Rgb, SampleType::U8, rgb), 80);
  // Opaque alpha: the simple form, the same bytes as without alpha.
  EXPECT_EQ(lossy(*image_from_raw_buffer(w, h, ColorModel::Rgba, SampleType::U8, rgba), 80), plain);
  ASSERT_GE(plain.size(), 20u);
  EXPECT_EQ(std::string(plain.begin() + 12, plain.begin() + 16), "VP8 ");
  const uint32_t riff = plain[4] | plain[5] << 8 | plain[6] << 16 | uint32_t(plain[7]) << 24;
  EXPECT_EQ(riff, plain.size() - 8);

  rgba[4 * 7 + 3] = 0;  // one transparent pixel
  const auto with_alpha = lossy(*image_from_raw_buffer(w, h, ColorModel::Rgba, SampleType::U8, rgba), 80);
  EXPECT_EQ(std::string(with_alpha.begin() + 12, with_alpha.begin() + 16), "VP8X");
  EXPECT_EQ(with_alpha[20], 0x10);
  EXPECT_EQ(std::string(with_alpha.begin() + 30, with_alpha.begin() + 34), "ALPH");
  EXPECT_EQ(with_alpha[38], 0);  // no compression, no filtering
  int dw = 0, dh = 0;
  const Buf back = decoded(with_alpha, true, dw, dh);
  ASSERT_EQ(back.size(), rgba.size());
  for (uint64_t i = 0; i < uint64_t(w) * h; ++i) EXPECT_EQ(back[4 * i + 3], rgba[4 * i + 3]) << i;
}

TEST(PictureWebpLossy, FlatPictureSkipsEveryMacroblock) {
  Yuv420Image yuv;
  yuv.width = 40, yuv.height = 24;
  yuv.y.assign(40 * 24, 128);
  yuv.u.assign(20 * 12, 128);
  yuv.v.assign(20 * 12, 128);
  const auto frame = vp8_encode_frame(yuv, 80);
  ASSERT_TRUE(frame);
  // Nothing to code: the token partition is the flushed empty coder.
  ASSERT_GT(frame->size(), 14u);
  EXPECT_EQ(Buf(frame->end() - 4, frame->end()), Buf(4, 0));
  const uint32_t p1 = ((*frame)[0] | (*frame)[1] << 8 | (*frame)[2] << 16) >> 5;
  EXPECT_EQ(frame->size(), 10 + p1 + 4);
  EXPECT_EQ(Buf(frame->begin() + 3, frame->begin() + 10), (Buf{0x9D, 0x01, 0x2A, 40, 0, 24, 0}));
}

TEST(PictureWebpLossy, Refusals) {
  Yuv420Image yuv;
  yuv.width = 16384, yuv.height = 1;
  EXPECT_EQ(vp8_encode_frame(yuv, 80).error(), Vp8EncodeError::Dimensions);
  yuv.width = 0;
  EXPECT_EQ(vp8_encode_frame(yuv, 80).error(), Vp8EncodeError::Dimensions);
  yuv.width = 2, yuv.height = 2;
  yuv.y.assign(4, 0);
  yuv.u.assign(0, 0);
  yuv.v.assign(1, 0);
  EXPECT_EQ(vp8_encode_frame(yuv, 80).error(), Vp8EncodeError::PlaneSizes);
  EncodeOptions o;
  o.webp_lossless = false;
  auto wide = image_encode_by_format(*image_from_raw_buffer(16384, 1, ColorModel::Rgb, SampleType::U8, Buf(16384 * 3)),
                                     ImageFormat::WebP, o);
  ASSERT_FALSE(wide);
  EXPECT_NE(wide.error().message().find("lossy WebP holds at most 16383 pixels per side"), std::string::npos);
}

namespace {

// The boolean decoder of RFC 6386 section 7.3, enough to read a frame header back.
struct BoolDecoder {
  const uint8_t* p;
  const uint8_t* end;
  uint32_t value = 0, range = 255;
  int bit_count = 0;
  BoolDecoder(const uint8_t* data, std::size_t n) : p(data), end(data + n) {
    for (int i = 0; i < 2; ++i) value = (value << 8) | next();
  }
  uint8_t next() { return p < end ? *p++ : 0; }
  bool get(uint8_t prob) {
    const uint32_t split = 1 + (((range - 1) * prob) >> 8);
    const uint32_t big = split << 8;
    bool bit;
    if (value >= big) {
      range -= split;
      value -= big;
      bit = true;
    } else {
      range = split;
      bit = false;
    }
    while (range < 128) {
      value <<= 1;
      range <<= 1;
      if (++bit_count == 8) {
        bit_count = 0;
        value |= next();
      }
    }
    return bit;
  }
  uint32_t literal(int bits) {
    uint32_t v = 0;
    while (bits-- > 0) v = (v << 1) | get(128);
    return v;
  }
};

}  // namespace

// The quality sets the quantizer index and the loop-filter level the frame header carries.
TEST(PictureWebpLossy, QualityToQuantizerAndFilterLevel) {
  Yuv420Image yuv;
  yuv.width = 16, yuv.height = 16;
  yuv.y.assign(256, 90);
  yuv.u.assign(64, 128);
  yuv.v.assign(64, 128);
  const struct {
    uint8_t quality;
    uint32_t qi, level;
  } cases[] = {{100, 0, 0}, {80, 22, 15}, {50, 59, 33}, {0, 127, 63}, {200, 0, 0}};
  for (const auto& c : cases) {
    const auto frame = vp8_encode_frame(yuv, c.quality);
    ASSERT_TRUE(frame);
    BoolDecoder d(frame->data() + 10, frame->size() - 10);
    EXPECT_EQ(d.literal(4), 0u);  // colour space, clamping, segmentation, filter type
    EXPECT_EQ(d.literal(6), c.level) << int(c.quality);
    EXPECT_EQ(d.literal(3), 0u);  // sharpness
    EXPECT_EQ(d.literal(1), 0u);  // no filter deltas
    EXPECT_EQ(d.literal(2), 0u);  // one token partition
    EXPECT_EQ(d.literal(7), c.qi) << int(c.quality);
  }
}

// The chunks behind the VP8X header follow the options: the ICC profile when it is embedded,
// EXIF made for a resolution other than 72 dpi, XMP with the picture's packet.
TEST(PictureWebpLossy, MetadataChunks) {
  const auto chunks = [](const std::vector<uint8_t>& file) {
    std::string codes;
    for (std::size_t at = 12; at + 8 <= file.size();) {
      codes += std::string(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at) + 4) + "|";
      const uint32_t n = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | uint32_t(file[at + 7]) << 24;
      at += 8 + n + (n % 2);
    }
    return codes;
  };
  ImageBuffer image = *image_from_raw_buffer(4, 4, ColorModel::Rgb, SampleType::U8, photo(4, 4));
  image.icc_profile = std::vector<uint8_t>{1, 2, 3};  // odd length: padded
  image.metadata.resolution = Resolution{72, 72};
  EncodeOptions o;
  o.webp_lossless = false;
  auto file = image_encode_by_format(image, ImageFormat::WebP, o);
  ASSERT_TRUE(file);
  EXPECT_EQ(chunks(*file), "VP8X|ICCP|VP8 |");
  EXPECT_EQ((*file)[20], 0x20);
  image.metadata.resolution = Resolution{300, 300};
  image.metadata.xmp = std::string("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
  file = image_encode_by_format(image, ImageFormat::WebP, o);
  ASSERT_TRUE(file);
  EXPECT_EQ(chunks(*file), "VP8X|ICCP|VP8 |EXIF|XMP |");
  EXPECT_EQ((*file)[20], 0x20 | 0x08 | 0x04);
  o.embed_icc = false;
  o.write_metadata = false;
  file = image_encode_by_format(image, ImageFormat::WebP, o);
  ASSERT_TRUE(file);
  EXPECT_EQ(chunks(*file), "VP8 |");
  int w = 0, h = 0;
  EXPECT_FALSE(decoded(*file, false, w, h).empty());
}
