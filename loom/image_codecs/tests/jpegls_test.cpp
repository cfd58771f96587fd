// JPEG-LS: lossless round trips of gray and RGB pictures at 8 and 16 bits (smooth, noisy and
// flat, so that regular, run and run-interruption coding all take part), the written layout,
// and the decoder's refusals.
#include <gtest/gtest.h>

#include "loom/image_codecs/jpegls.hpp"
#include "loom/image_codecs/picture.hpp"

using namespace loom::image_codecs;

namespace {
using Buf = std::vector<uint8_t>;
const DecodeLimits kRoomy{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, false};

Buf picture(uint32_t w, uint32_t h, unsigned channels, unsigned bytes, int kind) {
  Buf px(uint64_t(w) * h * channels * bytes);
  uint32_t seed = 7;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (unsigned c = 0; c < channels; ++c) {
        seed = seed * 1103515245 + 12345;
        uint32_t v = kind == 0 ? (x * 3 + y * 5 + c * 40) : kind == 1 ? (seed >> 16) : ((x / 7 + y / 5) % 2 ? 200 : 17);
        if (bytes == 2) v = kind == 1 ? (seed >> 8) & 0xFFFF : v * 97;
        const uint64_t at = ((uint64_t(y) * w + x) * channels + c) * bytes;
        px[at] = uint8_t(v);
        if (bytes == 2) px[at + 1] = uint8_t(v >> 8);
      }
  return px;
}
}  // namespace

TEST(PictureJpegLs, LosslessRoundTrips) {
  for (unsigned bytes : {1u, 2u})
    for (unsigned channels : {1u, 3u})
      for (int kind : {0, 1, 2})
        for (auto [w, h] : {std::pair{1u, 1u}, std::pair{37u, 23u}, std::pair{100u, 3u}}) {
          SCOPED_TRACE(testing::Message() << bytes << " " << channels << " " << kind << " " << w << "x" << h);
          const Buf px = picture(w, h, channels, bytes, kind);
          auto image = *image_from_raw_buffer(w, h, channels == 1 ? ColorModel::Gray : ColorModel::Rgb,
                                              bytes == 1 ? SampleType::U8 : SampleType::U16, px);
          auto file = image_encode_by_format(image, ImageFormat::JpegLs, EncodeOptions{});
          ASSERT_TRUE(file) << file.error().message();
          EXPECT_EQ(image_format_sniff(*file), ImageFormat::JpegLs);
          auto back = image_decode_by_format(ImageFormat::JpegLs, *file, kRoomy);
          ASSERT_TRUE(back) << back.error().message();
          EXPECT_EQ(back->color_model, image.color_model);
          EXPECT_EQ(back->sample_type, image.sample_type);
          EXPECT_EQ(back->pixels, px);
          // After 0xFF inside entropy-coded data the next byte's top bit is clear.
          for (std::size_t i = 14; i + 1 < file->size(); ++i)
            if ((*file)[i] == 0xFF && (*file)[i + 1] != 0xDA && (*file)[i + 1] != 0xD9) {
              ASSERT_LT((*file)[i + 1], 0x80) << i;
            }
        }
}

TEST(PictureJpegLs, WrittenLayout) {
  auto one = *image_from_raw_buffer(1, 1, ColorModel::Gray, SampleType::U8, {77});
  auto file = *jpeg_ls_encode(one, SampleType::U8, ColorModel::Gray);
  EXPECT_EQ(Buf(file.begin(), file.begin() + 15), (Buf{0xFF, 0xD8, 0xFF, 0xF7, 0, 11, 8, 0, 1, 0, 1, 1, 1, 0x11, 0}));
  EXPECT_EQ(Buf(file.begin() + 15, file.begin() + 25), (Buf{0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(Buf(file.end() - 2, file.end()), (Buf{0xFF, 0xD9}));
  auto flat = *image_from_raw_buffer(100, 100, ColorModel::Gray, SampleType::U8, Buf(10000, 42));
  file = *jpeg_ls_encode(flat, SampleType::U8, ColorModel::Gray);
  EXPECT_LT(file.size(), 200u);  // run mode throughout
  EXPECT_EQ(jpeg_ls_decode(file, kRoomy)->pixels, Buf(10000, 42));

  auto rgba = *image_from_raw_buffer(1, 1, ColorModel::Rgba, SampleType::U8, {1, 2, 3, 4});
  EXPECT_EQ(jpeg_ls_encode(rgba, SampleType::U8, ColorModel::Rgba).error().message(),
            "JpegLs: encode failed: no JPEG-LS layout for Rgba");
  auto f32 = *image_from_raw_buffer(1, 1, ColorModel::Gray, SampleType::F32, Buf(4));
  EXPECT_EQ(jpeg_ls_encode(f32, SampleType::F32, ColorModel::Gray).error().message(),
            "JpegLs: encode failed: JPEG-LS stores 8 or 16 bits per sample, not F32");
  auto wide = *image_from_raw_buffer(65536, 1, ColorModel::Gray, SampleType::U8, Buf(65536));
  EXPECT_EQ(jpeg_ls_encode(wide, SampleType::U8, ColorModel::Gray).error().message(),
            "JpegLs: encode failed: dimensions exceed 65535x65535: 65536x1");
}

TEST(PictureJpegLs, DecoderRefusals) {
  auto rgb = *image_from_raw_buffer(4, 3, ColorModel::Rgb, SampleType::U8, picture(4, 3, 3, 1, 1));
  const Buf file = *jpeg_ls_encode(rgb, SampleType::U8, ColorModel::Rgb);
  // Offsets in the written file: SOF55 at 2 (length 17), first SOS at 21.
  auto with = [&](std::size_t at, uint8_t v) {
    Buf f = file;
    f[at] = v;
    return f;
  };
  std::size_t second_scan = 0;
  for (std::size_t i = 22; i + 1 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == 0xDA) {
      second_scan = i;
      break;
    }
  ASSERT_GT(second_scan, 0u);
  Buf two_scans(file.begin(), file.begin() + second_scan);
  Buf cut(file.begin(), file.begin() + 33);
  Buf dri(file.begin(), file.begin() + 21);
  dri.insert(dri.end(), {0xFF, 0xDD, 0, 4, 0, 2});
  dri.insert(dri.end(), file.begin() + 21, file.end());
  Buf lse(file.begin(), file.begin() + 21);
  lse.insert(lse.end(), {0xFF, 0xF8, 0, 13, 1, 0, 255, 0, 3, 0, 7, 0, 21, 0, 2});
  lse.insert(lse.end(), file.begin() + 21, file.end());
  struct Case {
    Buf file;
    const char* message;
  } cases[] = {
      {Buf{0xFF}, "JpegLs: malformed data: not a JPEG-LS file"},
      {Buf{0xFF, 0xD8, 0xFF, 0xDB, 0, 2, 0xFF, 0xC0, 0, 2}, "JpegLs: malformed data: not a JPEG-LS file"},
      {two_scans, "JpegLs: malformed data: the file ends before every component is coded"},
      {cut, "JpegLs: malformed data: the entropy-coded data ends early"},
      {with(29, 1), "JpegLs: interleaved scans (ILV 1 and 2)"},
      {with(28, 200), "JpegLs: malformed data: invalid MAXVAL or NEAR"},
      {with(27, 1), "JpegLs: mapping tables"},
      {with(26, 9), "JpegLs: malformed data: a scan names an unknown component"},
      {with(30, 1), "JpegLs: a point transform"},
      {dri, "JpegLs: a restart interval"},
      {lse, "JpegLs: malformed data: invalid threshold or RESET preset"},
      {with(6, 17), "JpegLs: malformed data: unsupported frame header"},
  };
  for (const auto& c : cases) {
    auto image = jpeg_ls_decode(c.file, kRoomy);
    ASSERT_FALSE(image) << c.message;
    EXPECT_EQ(image.error().message(), c.message);
  }
  // A huge frame is refused at the header, before any plane.
  DecodeLimits tight = kRoomy;
  tight.max_width = 2;
  EXPECT_EQ(jpeg_ls_decode(file, tight).error().kind, CodecError::Kind::LimitExceeded);
  // Trailing bytes after EOI are never read; a missing EOI is fine.
  Buf trailing = file;
  trailing.insert(trailing.end(), {0xFF, 0xF7, 0, 1});
  EXPECT_TRUE(jpeg_ls_decode(trailing, kRoomy));
  EXPECT_TRUE(jpeg_ls_decode(Buf(file.begin(), file.end() - 2), kRoomy));
}
