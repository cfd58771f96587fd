// DDS through the picture dispatch: layouts by pixel format, limits before allocation, the
// writer's layouts, and DDS errors turned into codec errors.
#include <gtest/gtest.h>

#include <cstring>

#include "loom/image_codecs/dds_bridge.hpp"
#include "loom/image_codecs/picture.hpp"

using namespace loom::image_codecs;

namespace {
using Buf = std::vector<uint8_t>;
const DecodeLimits kRoomy{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, false};

Buf dds_header(uint32_t w, uint32_t h, uint32_t pf_flags, const char* fourcc, uint32_t bits, uint32_t mask) {
  Buf d(128, 0);
  auto put = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = uint8_t(v >> (8 * i));
  };
  std::memcpy(d.data(), "DDS ", 4);
  put(4, 124), put(8, 0x1007), put(12, h), put(16, w), put(80, pf_flags), put(88, bits), put(92, mask);
  if (fourcc) std::memcpy(d.data() + 84, fourcc, 4);
  return d;
}
}  // namespace

TEST(PictureDdsDispatch, DecodesUnderTheLimits) {
  Buf bc1 = dds_header(1024, 1024, 0x4, "DXT1", 0, 0);
  bc1.resize(128 + 256 * 256 * 8);
  EXPECT_EQ(image_format_sniff(bc1), ImageFormat::Dds);
  DecodeLimits tight = kRoomy;
  tight.max_alloc = 4'000'000;
  EXPECT_EQ(image_decode_by_format(ImageFormat::Dds, bc1, tight).error().message(),
            "limit exceeded: 4194304 bytes exceed max_alloc 4000000");
  tight.max_alloc = 4'194'304;
  auto image = image_decode_by_format(ImageFormat::Dds, bc1, tight);
  ASSERT_TRUE(image) << image.error().message();
  EXPECT_EQ(image->color_model, ColorModel::Rgba);

  Buf wide = dds_header(1, 1, 0x20000, nullptr, 16, 0xFFFF);
  wide.insert(wide.end(), {0x34, 0x12});
  image = image_decode_by_format(ImageFormat::Dds, wide, kRoomy);
  ASSERT_TRUE(image) << image.error().message();
  EXPECT_EQ(image->color_model, ColorModel::Gray);
  EXPECT_EQ(image->sample_type, SampleType::U16);
  EXPECT_EQ(image->pixels, (Buf{0x34, 0x12}));

  Buf narrow = dds_header(1, 1, 0x20000, nullptr, 8, 0xFF);
  narrow.push_back(7);
  EXPECT_EQ(image_decode_by_format(ImageFormat::Dds, narrow, kRoomy)->sample_type, SampleType::U8);

  Buf huge = dds_header(1 << 20, 1 << 20, 0x4, "DXT5", 0, 0);
  EXPECT_EQ(image_decode_by_format(ImageFormat::Dds, huge, kRoomy).error().kind, CodecError::Kind::LimitExceeded);
  EXPECT_EQ(image_decode_by_format(ImageFormat::Dds, Buf{'D', 'D', 'S', ' '}, kRoomy).error().message(),
            "Dds: malformed data: truncated header");
}

TEST(PictureDdsDispatch, WritesEveryCompressionThroughTheDispatch) {
  const uint32_t w = 9, h = 6;
  Buf rgba(uint64_t(w) * h * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i % 4 == 3 ? 255 : i * 7);
  auto image = *image_from_raw_buffer(w, h, ColorModel::Rgba, SampleType::U8, rgba);
  for (uint8_t compression = 0; compression <= 5; ++compression) {
    SCOPED_TRACE(int(compression));
    EncodeOptions o;
    o.dds_compression = compression;
    o.dds_mipmaps = true;
    auto file = image_encode_by_format(image, ImageFormat::Dds, o);
    ASSERT_TRUE(file) << file.error().message();
    auto back = image_decode_by_format(ImageFormat::Dds, *file, kRoomy);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->width, w);
    static constexpr ColorModel kModels[] = {ColorModel::Rgba, ColorModel::Rgba, ColorModel::Rgba,
                                             ColorModel::Rgba, ColorModel::Gray, ColorModel::Rgb};
    EXPECT_EQ(back->color_model, kModels[compression]);
    if (compression == 0) {
      EXPECT_EQ(back->pixels, rgba);
    }
  }
  auto lab = *image_from_raw_buffer(1, 1, ColorModel::Lab, SampleType::U8, {1, 2, 3});
  EXPECT_EQ(dds_encode_image(lab, ColorModel::Lab, EncodeOptions{}).error().message(),
            "Dds: encode failed: Lab pixels can't be written as `none`");
}
