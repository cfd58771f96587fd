#include <gtest/gtest.h>

#include <cstring>

#include <png.h>

#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/png.hpp"

using namespace loom::image_codecs;

namespace {

// A page-like picture: flat paper, a few gradients and some text-like noise.
ImageBuffer page(uint32_t w, uint32_t h, ColorModel model) {
  const unsigned c = channel_count(model);
  std::vector<uint8_t> px(uint64_t(w) * h * c, 255);
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = px.data() + (uint64_t(y) * w + x) * c;
      if (y % 40 < 12 && x % 300 < 260) {
        seed = seed * 1103515245 + 12345;
        if ((seed >> 16) % 3 == 0) std::memset(p, 20, c);
      } else if (y > h / 2) {
        p[0] = uint8_t(x), p[1 % c] = uint8_t(y);
      }
      if (c == 4) p[3] = 255;
    }
  return *image_from_raw_buffer(w, h, model, SampleType::U8, std::move(px));
}

// Decodes with libpng's simplified reader, as 8-bit RGBA.
std::vector<uint8_t> libpng_rgba(const std::vector<uint8_t>& file, uint32_t* w = nullptr) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return {};
  if (w) *w = image.width;
  return out;
}
std::vector<uint8_t> as_rgba(const ImageBuffer& image) {
  return image_convert_layout(image, ColorModel::Rgba, SampleType::U8).pixels;
}
// The zlib stream's first two bytes, in the first IDAT.
std::pair<uint8_t, uint8_t> zlib_header(const std::vector<uint8_t>& file) {
  for (std::size_t p = 8; p + 10 < file.size();) {
    uint32_t len = (file[p] << 24) | (file[p + 1] << 16) | (file[p + 2] << 8) | file[p + 3];
    if (std::memcmp(&file[p + 4], "IDAT", 4) == 0) return {file[p + 8], file[p + 9]};
    p += 12 + len;
  }
  return {0, 0};
}

}  // namespace

TEST(PicturePngWriter, RowFilterChoice) {
  std::vector<uint8_t> scratch(4), out;
  png_filter_row(std::vector<uint8_t>{10, 20, 30, 40}, {}, 1, scratch, out);
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 10, 10, 10, 10}));  // Sub; Paeth ties and loses
  out.clear();
  png_filter_row(std::vector<uint8_t>{0, 0, 0, 0}, {}, 1, scratch, out);
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 0, 0}));
  out.clear();
  png_filter_row({}, {}, 1, scratch, out);
  EXPECT_EQ(out, (std::vector<uint8_t>{0}));
  out.clear();
  png_filter_row(std::vector<uint8_t>{5, 6, 7, 8}, std::vector<uint8_t>{5, 6, 7, 8}, 1, scratch, out);
  EXPECT_EQ(out, (std::vector<uint8_t>{2, 0, 0, 0, 0}));  // Up
}

TEST(PicturePngWriter, StripedBytesDoNotDependOnThreads) {
  const auto image = page(1024, 1024, ColorModel::Rgba);  // 4 MiB: the striped path
  EncodeOptions options;
  auto one = png_encode(image, SampleType::U8, ColorModel::Rgba, options, 1);
  ASSERT_TRUE(one) << one.error().message();
  EXPECT_EQ(zlib_header(*one), (std::pair<uint8_t, uint8_t>(0x78, 0x9C)));
  for (unsigned threads : {2u, 3u, 8u, 32u}) {
    auto many = png_encode(image, SampleType::U8, ColorModel::Rgba, options, threads);
    ASSERT_TRUE(many);
    EXPECT_EQ(*many, *one) << threads << " threads";
  }
  EXPECT_EQ(libpng_rgba(*one), image.pixels);
  // Level 9 and the fastest level keep their header bytes; both decode to the same pixels.
  for (auto [level, flag] : {std::pair<uint8_t, uint8_t>{1, 0x01}, {3, 0xDA}}) {
    options.png_compression = level;
    auto other = png_encode(image, SampleType::U8, ColorModel::Rgba, options, 4);
    EXPECT_EQ(zlib_header(*other).second, flag);
    EXPECT_EQ(libpng_rgba(*other), image.pixels);
  }
  // One row short of 4 MiB: the ordinary path, the same pixels.
  const auto smaller = page(1024, 1023, ColorModel::Rgba);
  EXPECT_EQ(libpng_rgba(*png_encode(smaller, SampleType::U8, ColorModel::Rgba, {}, 8)), smaller.pixels);
}

TEST(PicturePngWriter, StripesJoinedOrSequentialAreTheSamePieces) {
  const auto image = page(300, 200, ColorModel::Rgb);
  const uint64_t row = 900;
  auto seq = png_compress_stripes(image.pixels, row * 200, std::nullopt, row, 3, 17, 6, true, 1);
  auto par = png_compress_stripes(image.pixels, row * 200, std::nullopt, row, 3, 17, 6, true, 5);
  ASSERT_TRUE(seq && par);
  ASSERT_EQ(seq->size(), 12u);
  for (std::size_t i = 0; i < seq->size(); ++i) {
    EXPECT_EQ((*seq)[i].compressed, (*par)[i].compressed) << i;
    EXPECT_EQ((*seq)[i].filtered_length, (i < 11 ? 17u : 13u) * (row + 1));
  }
  // Rows past the pixels make the whole compression fail.
  EXPECT_FALSE(png_compress_stripes(image.pixels, row * 201, std::nullopt, row, 3, 17, 6, true, 1));
}

TEST(PicturePngWriter, LayoutsMetadataAndRefusals) {
  // 16-bit samples go out big-endian; the picture keeps its own bytes.
  auto deep = *image_from_u16_samples(1, 1, ColorModel::Rgb, std::vector<uint16_t>{0x0102, 0x0304, 0x0506});
  auto before = deep.pixels;
  auto file = png_encode(deep, SampleType::U16, ColorModel::Rgb, {});
  ASSERT_TRUE(file);
  EXPECT_EQ(deep.pixels, before);
  auto back = image_decode_by_format(ImageFormat::Png, *file, {1 << 20, 1 << 20, 100, 100, false});
  EXPECT_EQ(back->pixels, before);

  auto small = page(4, 4, ColorModel::Rgb);
  EXPECT_EQ(png_encode(small, SampleType::U8, ColorModel::Cmyk, {}).error().message(),
            "Png: encode failed: unsupported layout Cmyk");
  EXPECT_EQ(png_encode(small, SampleType::F32, ColorModel::Rgb, {}).error().message(),
            "Png: encode failed: unsupported sample F32");
  auto tagged = small;
  tagged.cicp = Cicp{300, 13, 0, true};
  EXPECT_EQ(png_encode(tagged, SampleType::U8, ColorModel::Rgb, {}).error().message(),
            "Png: encode failed: CICP primaries value 300 does not fit in a byte");
  tagged.cicp = Cicp{1, 13, 6, true};
  tagged.metadata.resolution = Resolution{72, 72};
  tagged.metadata.text_entries = {{"Title", "caf\xC3\xA9"}, {"Euro", "\xE2\x82\xAC"}, {std::string(80, 'k'), "x"},
                                  {"Tab\tkey", "x"}};
  auto out = png_encode(tagged, SampleType::U8, ColorModel::Rgb, {});
  ASSERT_TRUE(out);
  std::string bytes(out->begin(), out->end());
  auto at = [&](const char* what) { return bytes.find(what); };
  EXPECT_NE(at("cICP\x01\x0D\x00\x01"), std::string::npos);
  EXPECT_LT(at("iTXt"), at("cICP"));
  EXPECT_LT(at("cICP"), at("IDAT"));
  EXPECT_NE(at("tEXtTitle"), std::string::npos);
  EXPECT_NE(at("iTXtEuro"), std::string::npos);
  EXPECT_EQ(at("kkkkkkkkkk"), std::string::npos);
  EXPECT_EQ(at("Tab\tkey"), std::string::npos);
  auto decoded = image_decode_by_format(ImageFormat::Png, *out, {1 << 20, 1 << 20, 100, 100, false});
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->metadata.resolution->x, 72);
  ASSERT_EQ(decoded->metadata.text_entries.size(), 2u);
  EXPECT_EQ(decoded->metadata.text_entries[0].value, "caf\xC3\xA9");
  EXPECT_EQ(decoded->metadata.text_entries[1].value, "\xE2\x82\xAC");
  EXPECT_EQ(decoded->cicp->transfer, 13);

  EncodeOptions adam7;
  adam7.interlace = true;
  auto interlaced = png_encode(small, SampleType::U8, ColorModel::Rgb, adam7);
  EXPECT_EQ(libpng_rgba(*interlaced), as_rgba(small));
}
