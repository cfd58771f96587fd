// JPEG XL writing: lossless codestreams decoded back with libjxl for every layout, the 16-bit
// alpha declaration, and the refusals that come before the encoder.
#include <gtest/gtest.h>

#include "loom/image_codecs/jxl.hpp"
#include "loom/image_codecs/picture.hpp"

#ifdef PICTURES_HAVE_LIBJXL
#include <jxl/decode.h>
#endif

using namespace loom::image_codecs;

namespace {
using Buf = std::vector<uint8_t>;

#ifdef PICTURES_HAVE_LIBJXL
struct Decoded {
  JxlBasicInfo info{};
  Buf pixels;
};
std::optional<Decoded> decode(const Buf& file, unsigned channels, unsigned bytes) {
  JxlDecoder* d = JxlDecoderCreate(nullptr);
  JxlDecoderSubscribeEvents(d, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE);
  JxlDecoderSetInput(d, file.data(), file.size());
  JxlDecoderCloseInput(d);
  Decoded out;
  const JxlPixelFormat format{channels, bytes == 2 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_LITTLE_ENDIAN, 0};
  bool ok = false;
  for (;;) {
    JxlDecoderStatus s = JxlDecoderProcessInput(d);
    if (s == JXL_DEC_BASIC_INFO) {
      JxlDecoderGetBasicInfo(d, &out.info);
    } else if (s == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
      size_t size = 0;
      JxlDecoderImageOutBufferSize(d, &format, &size);
      out.pixels.resize(size);
      JxlDecoderSetImageOutBuffer(d, &format, out.pixels.data(), size);
    } else if (s == JXL_DEC_FULL_IMAGE) {
      ok = true;
    } else if (s == JXL_DEC_SUCCESS) {
      break;
    } else {
      ok = false;
      break;
    }
  }
  JxlDecoderDestroy(d);
  if (!ok) return std::nullopt;
  return out;
}
#endif

Buf pattern(uint64_t n) {
  Buf b(n);
  for (uint64_t i = 0; i < n; ++i) b[i] = uint8_t(i * 73 + (i >> 5));
  return b;
}
}  // namespace

TEST(PictureJxl, LosslessRoundTrips) {
  if (!jxl_available()) GTEST_SKIP() << "libjxl is not installed";
#ifdef PICTURES_HAVE_LIBJXL
  for (ColorModel m : {ColorModel::Gray, ColorModel::GrayA, ColorModel::Rgb, ColorModel::Rgba})
    for (SampleType t : {SampleType::U8, SampleType::U16}) {
      SCOPED_TRACE(testing::Message() << color_model_name(m) << " " << sample_type_name(t));
      const uint32_t w = 13, h = 7;
      const Buf px = pattern(uint64_t(w) * h * channel_count(m) * sample_bytes(t));
      auto image = *image_from_raw_buffer(w, h, m, t, px);
      auto file = jxl_encode(image, t, m);
      ASSERT_TRUE(file) << file.error().message();
      EXPECT_EQ(image_format_sniff(*file), ImageFormat::Jxl);
      EXPECT_EQ((*file)[0], 0xFF);  // a bare codestream, never the container
      auto back = decode(*file, channel_count(m), sample_bytes(t));
      ASSERT_TRUE(back);
      EXPECT_EQ(back->info.bits_per_sample, sample_bytes(t) * 8);
      if (has_alpha(m)) {
        EXPECT_EQ(back->info.alpha_bits, sample_bytes(t) * 8);
      }
      EXPECT_EQ(back->pixels, px);
    }
#endif
}

TEST(PictureJxl, Refusals) {
  auto cmyk = *image_from_raw_buffer(2, 2, ColorModel::Cmyk, SampleType::U8, Buf(16));
  EXPECT_EQ(jxl_encode(cmyk, SampleType::U8, ColorModel::Cmyk).error().message(),
            "Jxl: JPEG XL export supports grayscale and RGB, with optional alpha");
  auto f32 = *image_from_raw_buffer(2, 2, ColorModel::Rgb, SampleType::F32, Buf(48));
  EXPECT_EQ(jxl_encode(f32, SampleType::F32, ColorModel::Rgb).error().message(),
            "Jxl: JPEG XL lossless export supports 8 or 16-bit integer pixels");
  auto thin = *image_from_raw_buffer(1, 100, ColorModel::Gray, SampleType::U8, Buf(100));
  EXPECT_EQ(jxl_encode(thin, SampleType::U8, ColorModel::Gray).error().message(), "Jxl: encode failed: The width is less than 2\n");
  auto flat = *image_from_raw_buffer(100, 1, ColorModel::Gray, SampleType::U8, Buf(100));
  EXPECT_EQ(jxl_encode(flat, SampleType::U8, ColorModel::Gray).error().message(), "Jxl: encode failed: The height is less than 2\n");
  // A hand-made header declaring 16-bit RGB with one default alpha channel, width 512 and
  // height 3: the rewrite inserts exactly 16 bits.
  Buf head{0xFF, 0x0A};
  std::vector<std::pair<uint32_t, int>> fields = {{0, 1}, {0, 2}, {2, 9}, {0, 3}, {0, 2}, {511, 9}, {0, 1}, {0, 1}, {0, 1},
                                                  {3, 2}, {15, 6}, {0, 1}, {1, 2}, {1, 1}, {0, 1}, {1, 1}, {0, 2}, {1, 1}};
  uint64_t pos = 16;
  for (auto [v, n] : fields)
    for (int i = 0; i < n; ++i, ++pos) {
      if (pos % 8 == 0) head.push_back(0);
      head.back() |= uint8_t(((v >> i) & 1) << (pos % 8));
    }
  head.insert(head.end(), {0xAB, 0xCD});
  auto rewritten = jxl_declare_alpha_16(head, 512, 3);
  ASSERT_TRUE(rewritten) << rewritten.error().message();
  EXPECT_EQ(rewritten->size(), head.size() + 2);
  EXPECT_EQ(Buf(rewritten->end() - 2, rewritten->end()), (Buf{0xAB, 0xCD}));
  EXPECT_FALSE(jxl_declare_alpha_16(head, 512, 4));
}
