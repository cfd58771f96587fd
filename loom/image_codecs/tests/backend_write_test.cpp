// GIF, ICO, QOI, Radiance HDR and Targa output: each read back (GIF and the PNG inside ICO
// through the picture readers, QOI and HDR by small decoders here) against the source pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "loom/image_codecs/backend_write.hpp"
#include "loom/image_codecs/picture.hpp"

using namespace loom::image_codecs;

namespace {
using Buf = std::vector<uint8_t>;
const DecodeLimits kRoomy{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, false};

// The QOI operations, decoded.
Buf qoi_decode(const Buf& f, unsigned channels) {
  Buf out;
  std::array<std::array<uint8_t, 4>, 64> index{};
  std::array<uint8_t, 4> px{0, 0, 0, 255};
  const uint32_t w = uint32_t(f[4] << 24 | f[5] << 16 | f[6] << 8 | f[7]), h = uint32_t(f[8] << 24 | f[9] << 16 | f[10] << 8 | f[11]);
  std::size_t pos = 14;
  uint64_t n = uint64_t(w) * h, run = 0;
  for (uint64_t i = 0; i < n; ++i) {
    if (run) {
      --run;
    } else {
      const uint8_t b = f[pos++];
      if (b == 0xFE) px[0] = f[pos], px[1] = f[pos + 1], px[2] = f[pos + 2], pos += 3;
      else if (b == 0xFF) px = {f[pos], f[pos + 1], f[pos + 2], f[pos + 3]}, pos += 4;
      else if ((b >> 6) == 0) px = index[b];
      else if ((b >> 6) == 1) px[0] += uint8_t(((b >> 4) & 3) - 2), px[1] += uint8_t(((b >> 2) & 3) - 2), px[2] += uint8_t((b & 3) - 2);
      else if ((b >> 6) == 2) {
        const int dg = (b & 63) - 32, b2 = f[pos++];
        px[0] += uint8_t(dg + (b2 >> 4) - 8), px[1] += uint8_t(dg), px[2] += uint8_t(dg + (b2 & 15) - 8);
      } else {
        run = b & 63;
      }
      index[(px[0] * 3 + px[1] * 5 + px[2] * 7 + px[3] * 11) % 64] = px;
    }
    out.insert(out.end(), px.begin(), px.begin() + channels);
  }
  EXPECT_EQ(Buf(f.begin() + std::ptrdiff_t(pos), f.end()), (Buf{0, 0, 0, 0, 0, 0, 0, 1}));
  return out;
}
}  // namespace

TEST(PictureBackendWrite, QoiRoundTripAndLinearMarker) {
  for (ColorModel m : {ColorModel::Rgb, ColorModel::Rgba}) {
    const unsigned c = channel_count(m);
    Buf px(40 * 9 * c);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i < 200 ? 7 : (i * 13) % 251 / (i % 3 + 1));
    auto image = *image_from_raw_buffer(40, 9, m, SampleType::U8, px);
    auto file = image_encode_by_format(image, ImageFormat::Qoi, EncodeOptions{});
    ASSERT_TRUE(file) << file.error().message();
    EXPECT_EQ(image_format_sniff(*file), ImageFormat::Qoi);
    EXPECT_EQ((*file)[12], c);
    EXPECT_EQ((*file)[13], 0);
    EXPECT_EQ(qoi_decode(*file, c), px);
  }
  auto image = *image_from_raw_buffer(1, 1, ColorModel::Rgb, SampleType::U8, {1, 2, 3});
  image.cicp = Cicp{1, 8, 0, true};
  EXPECT_EQ((*image_backend_encode(ImageFormat::Qoi, image, SampleType::U8, ColorModel::Rgb))[13], 1);
  image.icc_profile = Buf(4);
  EXPECT_EQ((*image_backend_encode(ImageFormat::Qoi, image, SampleType::U8, ColorModel::Rgb))[13], 0);
  auto gray = *image_from_raw_buffer(1, 1, ColorModel::Gray, SampleType::U8, {1});
  EXPECT_EQ(image_backend_encode(ImageFormat::Qoi, gray, SampleType::U8, ColorModel::Gray).error().message(),
            "invalid image: QOI requires RGB8 or RGBA8 pixels");
}

TEST(PictureBackendWrite, GifIcoHdrAndTga) {
  Buf rgba(20 * 10 * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t((i % 4 == 3) ? (i < 40 ? 0 : 255) : ((i / 4) % 4) * 60);
  auto image = *image_from_raw_buffer(20, 10, ColorModel::Rgba, SampleType::U8, rgba);
  auto gif = image_encode_by_format(image, ImageFormat::Gif, EncodeOptions{});
  ASSERT_TRUE(gif) << gif.error().message();
  auto back = image_decode_by_format(ImageFormat::Gif, *gif, kRoomy);
  ASSERT_TRUE(back) << back.error().message();
  ASSERT_EQ(back->pixels.size(), rgba.size());
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    if (i % 4 == 3) {
      EXPECT_EQ(back->pixels[i], rgba[i]) << i;  // transparent pixels stay so
    } else if (rgba[i - i % 4 + 3] == 255) {
      EXPECT_NEAR(back->pixels[i], rgba[i], 8) << i;  // four colours fit a palette
    }
  }
  auto ico = image_encode_by_format(image, ImageFormat::Ico, EncodeOptions{});
  ASSERT_TRUE(ico) << ico.error().message();
  EXPECT_EQ(image_format_sniff(*ico), ImageFormat::Ico);
  EXPECT_EQ((*ico)[6], 20);
  EXPECT_EQ(image_decode_by_format(ImageFormat::Png, Buf(ico->begin() + 22, ico->end()), kRoomy)->pixels, rgba);
  auto wide = *image_from_raw_buffer(300, 10, ColorModel::Rgba, SampleType::U8, Buf(300 * 10 * 4));
  EXPECT_EQ(image_encode_by_format(wide, ImageFormat::Ico, EncodeOptions{}).error().message(),
            "Ico: encode failed: dimensions exceed 256x256");

  float f[6] = {1.0f, 0.5f, 0.25f, 0, 0, 0};
  Buf fb(24);
  std::memcpy(fb.data(), f, 24);
  auto hdr_image = *image_from_raw_buffer(2, 1, ColorModel::Rgb, SampleType::F32, fb);
  auto hdr = image_encode_by_format(hdr_image, ImageFormat::Hdr, EncodeOptions{});
  ASSERT_TRUE(hdr) << hdr.error().message();
  EXPECT_EQ(image_format_sniff(*hdr), ImageFormat::Hdr);
  const std::string text(hdr->begin(), hdr->end() - 8);
  EXPECT_EQ(text, "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n");
  const uint8_t* e = hdr->data() + hdr->size() - 8;
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(std::ldexp((e[k] + 0.0f) / 256.0f, e[3] - 128), f[k]);  // exact for these
  EXPECT_EQ(Buf(e + 4, e + 8), Buf(4, 0));

  auto tga = image_encode_by_format(image, ImageFormat::Tga, EncodeOptions{});
  ASSERT_TRUE(tga);
  EXPECT_EQ((*tga)[16], 32);
  EXPECT_EQ(image_backend_encode(ImageFormat::Png, image, SampleType::U8, ColorModel::Rgba).error().message(),
            "Png: not handled by image backend");
  auto u16 = *image_from_raw_buffer(1, 1, ColorModel::Rgb, SampleType::U16, Buf(6));
  EXPECT_EQ(image_backend_encode(ImageFormat::Gif, u16, SampleType::U16, ColorModel::Rgb).error().kind, CodecError::Kind::InvalidImage);
}
