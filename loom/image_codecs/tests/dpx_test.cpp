// DPX: round trips at every bit depth, both byte orders, tightly packed lines, header texts and
// codes carried as text entries, and the refusals of the reader and writer.
#include <gtest/gtest.h>

#include <cstring>

#include "loom/image_codecs/dpx.hpp"
#include "loom/image_codecs/picture.hpp"

using namespace loom::image_codecs;

namespace {
using Buf = std::vector<uint8_t>;
const DecodeLimits kRoomy{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, false};

EncodeOptions depth(uint8_t d) {
  EncodeOptions o;
  o.dpx_bit_depth = d;
  return o;
}

// The writer's file with every number of the header and data byte-swapped to little-endian.
Buf to_little_endian(Buf f, unsigned bits) {
  std::memcpy(f.data(), "XPDS", 4);
  auto swap = [&](std::size_t at, int n) { std::reverse(f.begin() + at, f.begin() + at + n); };
  for (std::size_t at : {4, 16, 20, 24, 28, 32, 772, 776, 780, 784, 792, 808, 812, 816, 1712, 1724, 1920}) swap(at, 4);
  for (std::size_t at : {768, 770, 804, 806}) swap(at, 2);
  for (std::size_t at = 2048; at < f.size(); at += bits == 10 ? 4 : 2)
    if (bits != 8) swap(at, bits == 10 ? 4 : 2);
  return f;
}
}  // namespace

TEST(PictureDpx, RoundTripsEveryDepthInBothByteOrders) {
  const uint32_t w = 5, h = 3;
  for (uint8_t d : {0, 1, 2, 3}) {
    const unsigned bits = d == 0 ? 8 : d == 1 ? 10 : d == 2 ? 12 : 16;
    for (ColorModel model : {ColorModel::Gray, ColorModel::Rgb, ColorModel::Rgba}) {
      SCOPED_TRACE(testing::Message() << bits << " " << color_model_name(model));
      const SampleType type = bits == 8 ? SampleType::U8 : SampleType::U16;
      Buf px(uint64_t(w) * h * channel_count(model) * sample_bytes(type));
      for (std::size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 53 + 7);
      auto image = *image_from_raw_buffer(w, h, model, type, px);
      auto file = image_encode_by_format(image, ImageFormat::Dpx, depth(d));
      ASSERT_TRUE(file) << file.error().message();
      EXPECT_EQ(image_format_sniff(*file), ImageFormat::Dpx);
      EXPECT_EQ((*file)[803], bits);
      for (const Buf& f : {*file, to_little_endian(*file, bits)}) {
        auto back = image_decode_by_format(ImageFormat::Dpx, f, kRoomy);
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_EQ(back->color_model, model);
        EXPECT_EQ(back->sample_type, type);
        ASSERT_EQ(back->pixels.size(), px.size());
        if (bits == 8 || bits == 16) {
          EXPECT_EQ(back->pixels, px);
        } else {
          const double step = 65535.0 / ((1 << bits) - 1);
          for (std::size_t i = 0; i < px.size(); i += 2)
            ASSERT_NEAR(back->pixels[i] | back->pixels[i + 1] << 8, px[i] | px[i + 1] << 8, step) << i;
        }
      }
    }
  }
}

TEST(PictureDpx, WriterLayoutAndHeaderFields) {
  auto gray = *image_from_raw_buffer(3, 2, ColorModel::Gray, SampleType::U8, {1, 2, 3, 4, 5, 6});
  auto file = *dpx_write_image(gray, SampleType::U8, ColorModel::Gray, EncodeOptions{});
  ASSERT_EQ(file.size(), 2056u);
  EXPECT_EQ(Buf(file.begin() + 2048, file.end()), (Buf{1, 2, 3, 0, 4, 5, 6, 0}));
  EXPECT_EQ(file[803], 8);
  EXPECT_EQ(Buf(file.begin() + 792, file.begin() + 796), (Buf{0, 0, 0, 255}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + 160), "PrismLoom");
  EXPECT_EQ(file[801], 255);
  EXPECT_EQ(Buf(file.begin() + 1920, file.begin() + 1924), Buf(4, 0xFF));

  gray.metadata.text_entries = {{"DPX:Transfer", " 7 "}, {"DPX:Colorimetric", "300"}, {"DPX:Creator", "Scanner\x01X"},
                                {"DPX:TimeCode", "12:34:56:78"}, {"DPX:FrameRate", "23.976"}, {"DPX:FramePosition", "+12"}};
  file = *dpx_write_image(gray, SampleType::U8, ColorModel::Gray, EncodeOptions{});
  EXPECT_EQ(file[801], 7);
  EXPECT_EQ(file[802], 255);
  EXPECT_EQ(Buf(file.begin() + 1920, file.begin() + 1924), (Buf{0x12, 0x34, 0x56, 0x78}));
  auto back = *dpx_read_image(file, kRoomy);
  std::vector<std::pair<std::string, std::string>> props;
  for (const auto& e : back.metadata.text_entries) props.emplace_back(e.key, e.value);
  EXPECT_EQ(props, (std::vector<std::pair<std::string, std::string>>{{"DPX:Creator", "Scanner?X"},
                                                                     {"DPX:Transfer", "7"},
                                                                     {"DPX:FramePosition", "12"},
                                                                     {"DPX:FrameRate", "23.976"},
                                                                     {"DPX:TimeCode", "12:34:56:78"}}));
  gray.metadata.text_entries = {{"DPX:TimeCode", "0x1A2B3C4D"}};
  file = *dpx_write_image(gray, SampleType::U8, ColorModel::Gray, EncodeOptions{});
  EXPECT_EQ(Buf(file.begin() + 1920, file.begin() + 1924), (Buf{0x1A, 0x2B, 0x3C, 0x4D}));
  EXPECT_EQ(dpx_read_image(file, kRoomy)->metadata.text_entries.back().value, "0x1a2b3c4d");

  EXPECT_EQ(dpx_write_image(gray, SampleType::U8, ColorModel::Gray, depth(3)).error().message(),
            "Dpx: encode failed: cannot write U8 samples at 16 bits");
  auto cmyk = *image_from_raw_buffer(1, 1, ColorModel::Cmyk, SampleType::U8, {1, 2, 3, 4});
  EXPECT_EQ(dpx_write_image(cmyk, SampleType::U8, ColorModel::Cmyk, EncodeOptions{}).error().message(),
            "Dpx: encode failed: DPX cannot store Cmyk");
  // 10-bit scaling both ways.
  auto white = *image_from_raw_buffer(2, 1, ColorModel::Gray, SampleType::U16, {0xFF, 0xFF, 0x00, 0x80});
  file = *dpx_write_image(white, SampleType::U16, ColorModel::Gray, depth(1));
  EXPECT_EQ(Buf(file.begin() + 2048, file.end()), (Buf{0xFF, 0xE0, 0x00, 0x00}));  // 1023, 512
  EXPECT_EQ(dpx_read_image(file, kRoomy)->pixels, (Buf{0xFF, 0xFF, 0x20, 0x80}));  // 65535, 32800
}

TEST(PictureDpx, ReaderRefusalsAndLayouts) {
  auto rgb = *image_from_raw_buffer(1, 10, ColorModel::Rgb, SampleType::U8, Buf(30, 9));
  Buf base = *dpx_write_image(rgb, SampleType::U8, ColorModel::Rgb, EncodeOptions{});
  ASSERT_EQ(base.size(), 2048u + 40);
  Buf tight(base.begin(), base.begin() + 2048);
  tight.insert(tight.end(), 30, 9);
  EXPECT_EQ(dpx_read_image(tight, kRoomy)->pixels, Buf(30, 9));
  auto with = [&](std::size_t at, std::initializer_list<uint8_t> v) {
    Buf f = base;
    std::copy(v.begin(), v.end(), f.begin() + at);
    return f;
  };
  struct Case {
    Buf file;
    const char* message;
  } cases[] = {
      {Buf{'S', 'D', 'P'}, "Dpx: malformed data: missing SDPX/XPDS magic number"},
      {Buf(base.begin(), base.begin() + 700), "Dpx: malformed data: the header ends before the orientation"},
      {Buf(base.begin(), base.begin() + 815), "Dpx: malformed data: the header ends before image element 1"},
      {with(770, {0, 0}), "Dpx: malformed data: invalid number of image elements 0"},
      {with(800, {52}), "Dpx: descriptor 52 is not supported (only 6 luma, 50 RGB and 51 RGBA)"},
      {with(780, {0, 0, 0, 1}), "Dpx: data sign 1 (signed samples) is not supported"},
      {with(806, {0, 1}), "Dpx: encoding 1 (run-length encoded data) is not supported"},
      {with(803, {1}), "Dpx: bit size 1 is not supported (only 8, 10, 12 and 16)"},
      {with(804, {0, 1}), "Dpx: packing 1 is not supported at 8 bits"},
      {with(772, {0, 0, 0, 0}), "invalid image: zero-sized image 0x10"},
      {with(772, {0x7F, 0, 0, 0}), "limit exceeded: dimensions 2130706432x10 exceed max 65536x65536"},
      {with(808, {0, 0, 0x10, 0}), "Dpx: malformed data: the image data offset is past the end of the file"},
      {Buf(base.begin(), base.end() - 11), "Dpx: malformed data: truncated image data"},
  };
  for (const auto& c : cases) {
    auto image = dpx_read_image(c.file, kRoomy);
    ASSERT_FALSE(image) << c.message;
    EXPECT_EQ(image.error().message(), c.message);
  }
  // Orientation code 3 (EXIF 3) turns the picture half a turn in the dispatch.
  auto two = *image_from_raw_buffer(2, 1, ColorModel::Gray, SampleType::U8, {1, 2});
  Buf f = *dpx_write_image(two, SampleType::U8, ColorModel::Gray, EncodeOptions{});
  f[769] = 3;
  EXPECT_EQ(image_decode_by_format(ImageFormat::Dpx, f, kRoomy)->pixels, (Buf{2, 1}));
}

TEST(PictureCineon, RoundTripAndHeader) {
  auto rgba = *image_from_raw_buffer(2, 2, ColorModel::Rgba, SampleType::U16,
                                     {0xFF, 0xFF, 0x00, 0x80, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,  //
                                      11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26});
  auto file = image_encode_by_format(rgba, ImageFormat::Cineon, EncodeOptions{});
  ASSERT_TRUE(file) << file.error().message();
  EXPECT_EQ(image_format_sniff(*file), ImageFormat::Cineon);
  EXPECT_EQ((*file)[193], 3);
  EXPECT_EQ((*file)[196 + 28 * 2 + 1], 3);
  EXPECT_EQ(Buf(file->begin() + 196 + 28 * 3, file->begin() + 196 + 28 * 8), Buf(140, 0xFF));
  auto back = image_decode_by_format(ImageFormat::Cineon, *file, kRoomy);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(back->color_model, ColorModel::Rgb);
  auto sample = [](const Buf& p, std::size_t i) { return int(p[2 * i] | p[2 * i + 1] << 8); };
  EXPECT_EQ(sample(back->pixels, 0), 65535);
  EXPECT_EQ(sample(back->pixels, 1), 32800);
  for (std::size_t px = 0; px < 4; ++px)
    for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(sample(back->pixels, px * 3 + c), sample(rgba.pixels, px * 4 + c), 65535.0 / 1023);

  auto gray = *image_from_raw_buffer(3, 1, ColorModel::Gray, SampleType::U16, Buf(6, 0));
  EXPECT_EQ(cineon_write_image(gray, SampleType::U16, ColorModel::Gray)->size(), 2052u);
  EXPECT_EQ(cineon_write_image(gray, SampleType::U8, ColorModel::Gray).error().message(),
            "Cineon: encode failed: cannot write U8 samples at 10 bits");

  Buf f = *file;
  struct Case {
    Buf file;
    const char* message;
  } cases[] = {
      {Buf{0xD7, 0x5F, 0x2A, 0x80}, "Cineon: malformed data: missing the Cineon magic number (802A5FD7)"},
      {Buf(f.begin(), f.begin() + 198), "Cineon: malformed data: the header ends before the bits per pixel"},
      {[&] { Buf x = f; x[198] = 8; return x; }(), "Cineon: 8-bit samples (Cineon frames are 10-bit)"},
      {[&] { Buf x = f; x[193] = 4; return x; }(), "Cineon: 4 channels (Cineon frames have 1 or 3)"},
      {[&] { Buf x = f; x[203] = 0; return x; }(), "invalid image: zero-sized image 0x2"},
      {Buf(f.begin(), f.end() - 1), "Cineon: malformed data: truncated image data"},
  };
  for (const auto& c : cases) {
    auto image = cineon_read_image(c.file, kRoomy);
    ASSERT_FALSE(image) << c.message;
    EXPECT_EQ(image.error().message(), c.message);
  }
}
