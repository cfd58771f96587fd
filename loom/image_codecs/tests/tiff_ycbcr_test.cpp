// TIFF YCbCr pages: per-pixel Y, Cb, Cr converted to RGB with the file's reference levels and luma
// weights, files made with libtiff so the stored codes are known exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

#include <tiffio.h>
#include <unistd.h>

#include "loom/image_codecs/picture.hpp"
#include "../src/tiff_ycbcr.hpp"

using namespace loom::image_codecs;

namespace {

using Buf = std::vector<uint8_t>;
const DecodeLimits kRoomy{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, true};

struct YcbcrFile {
  uint32_t width = 1, height = 1;
  uint16_t bits = 8, samples = 3, compression = COMPRESSION_NONE;
  uint16_t sub_h = 1, sub_v = 1;
  std::function<void(TIFF*)> tags;
  Buf strip;  // one strip; for JPEG the RGB pixels libtiff compresses
};

Buf make_ycbcr(const YcbcrFile& f) {
  char name[] = "/tmp/loom-tiff-ycbcr-XXXXXX";
  close(mkstemp(name));
  TIFF* t = TIFFOpen(name, "wl");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, f.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, f.height);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, f.samples);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, f.bits);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, f.compression);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
  TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, f.sub_h, f.sub_v);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, f.height);
  if (f.samples == 4) {
    uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  if (f.compression == COMPRESSION_JPEG) {
    TIFFSetField(t, TIFFTAG_JPEGQUALITY, 95);
    TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  if (f.tags) f.tags(t);
  Buf strip = f.strip;
  TIFFWriteEncodedStrip(t, 0, strip.data(), tmsize_t(strip.size()));
  TIFFClose(t);
  Buf out;
  if (FILE* file = std::fopen(name, "rb")) {
    int ch;
    while ((ch = std::fgetc(file)) != EOF) out.push_back(uint8_t(ch));
    std::fclose(file);
  }
  std::remove(name);
  return out;
}

ImageBuffer decode(const Buf& file) {
  auto image = image_decode_by_format(ImageFormat::Tiff, file, kRoomy);
  EXPECT_TRUE(image) << (image ? "" : image.error().message());
  return image ? std::move(*image) : ImageBuffer{};
}

std::vector<uint16_t> words(const Buf& b) {
  std::vector<uint16_t> w(b.size() / 2);
  std::memcpy(w.data(), b.data(), w.size() * 2);
  return w;
}

Buf bytes_of(std::initializer_list<uint16_t> values) {
  Buf b(values.size() * 2);
  std::memcpy(b.data(), std::data(values), b.size());
  return b;
}

}  // namespace

TEST(PictureTiffYcbcr, EightBitPagesConvertEachPixel) {
  struct Case {
    const char* name;
    std::function<void(TIFF*)> tags;
    Buf ycbcr, rgb;
  } cases[] = {
      {"defaults", nullptr,
       {128, 128, 128, 255, 128, 128, 0, 128, 128, 76, 85, 255, 29, 255, 107, 150, 44, 21},
       {128, 128, 128, 255, 255, 255, 0, 0, 0, 254, 0, 0, 0, 0, 254, 0, 255, 1}},
      {"studio range",
       [](TIFF* t) {
         float ref[6] = {16, 235, 128, 240, 128, 240};
         TIFFSetField(t, TIFFTAG_REFERENCEBLACKWHITE, ref);
       },
       {16, 128, 128, 235, 128, 128, 126, 128, 128, 16, 128, 128, 16, 128, 128, 16, 128, 128},
       {0, 0, 0, 255, 255, 255, 128, 128, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"equal luma weights",
       [](TIFF* t) {
         float luma[3] = {0.25f, 0.5f, 0.25f};
         TIFFSetField(t, TIFFTAG_YCBCRCOEFFICIENTS, luma);
       },
       // red = Y + 1.5 (Cr - 128), blue = Y + 1.5 (Cb - 128), green = Y - 0.75 ((Cr - 128) + (Cb - 128))
       {100, 128, 148, 100, 148, 128, 100, 108, 128, 128, 128, 128, 0, 128, 128, 255, 128, 128},
       {130, 85, 100, 100, 85, 130, 100, 115, 70, 128, 128, 128, 0, 0, 0, 255, 255, 255}},
      {"a JPEG-only rule leaves a plain page's levels",
       [](TIFF* t) {
         float ref[6] = {0, 255, 128, 255, 128, 255};
         TIFFSetField(t, TIFFTAG_REFERENCEBLACKWHITE, ref);
       },
       {128, 128, 128, 255, 128, 128, 0, 128, 128, 76, 85, 255, 29, 255, 107, 150, 44, 21},
       {128, 128, 128, 255, 255, 255, 0, 0, 0, 254, 0, 0, 0, 0, 254, 0, 255, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    YcbcrFile f;
    f.width = 6, f.tags = c.tags, f.strip = c.ycbcr;
    ImageBuffer image = decode(make_ycbcr(f));
    EXPECT_EQ(image.color_model, ColorModel::Rgb);
    EXPECT_EQ(image.sample_type, SampleType::U8);
    EXPECT_EQ(image.pixels, c.rgb);
  }
}

TEST(PictureTiffYcbcr, SixteenBitAndAlphaPages) {
  YcbcrFile wide;
  wide.width = 3, wide.bits = 16;
  wide.strip = bytes_of({32768, 32768, 32768, 65535, 32768, 32768, 0, 32768, 32768});
  ImageBuffer image = decode(make_ycbcr(wide));
  EXPECT_EQ(image.sample_type, SampleType::U16);
  EXPECT_EQ(words(image.pixels), (std::vector<uint16_t>{32768, 32768, 32768, 65535, 65535, 65535, 0, 0, 0}));

  // libtiff reads no extra samples beside interleaved YCbCr, so alpha is shown on a buffer.
  Buf rgba{76, 85, 255, 7, 255, 128, 128, 200};
  tiff_ycbcr_to_rgb(tiff_ycbcr_params(std::nullopt, std::nullopt, COMPRESSION_NONE, 255), rgba, 4, SampleType::U8);
  EXPECT_EQ(rgba, (Buf{254, 0, 0, 7, 255, 255, 255, 200}));
}

TEST(PictureTiffYcbcr, SubsampledAndJpegPagesStillDecode) {
  // Chroma shared by 2x2 pixels: one block of four Y codes and one Cb, Cr pair.
  YcbcrFile sub;
  sub.width = 2, sub.height = 2, sub.sub_h = 2, sub.sub_v = 2;
  sub.strip = {128, 128, 255, 0, 128, 128};
  ImageBuffer image = decode(make_ycbcr(sub));
  EXPECT_EQ(image.pixels, (Buf{128, 128, 128, 128, 128, 128, 255, 255, 255, 0, 0, 0}));

  // JPEG: a flat colour survives within the codec's loss.
  YcbcrFile jpeg;
  jpeg.width = 16, jpeg.height = 16, jpeg.compression = COMPRESSION_JPEG, jpeg.sub_h = 2, jpeg.sub_v = 2;
  for (int i = 0; i < 256; ++i) jpeg.strip.insert(jpeg.strip.end(), {200, 60, 30});
  image = decode(make_ycbcr(jpeg));
  ASSERT_EQ(image.pixels.size(), 256u * 3);
  EXPECT_EQ(image.color_model, ColorModel::Rgb);
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
    EXPECT_NEAR(image.pixels[i], 200, 3);
    EXPECT_NEAR(image.pixels[i + 1], 60, 3);
    EXPECT_NEAR(image.pixels[i + 2], 30, 3);
  }
}

TEST(PictureTiffYcbcr, UnusableTagsFallBackToTheDefaults) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const TiffYcbcrParams defaults = tiff_ycbcr_params(std::nullopt, std::nullopt, COMPRESSION_NONE, 255);
  EXPECT_EQ(defaults.reference, (std::array<double, 6>{0, 255, 128, 255, 128, 255}));
  EXPECT_EQ(defaults.luma, (std::array<double, 3>{0.299, 0.587, 0.114}));
  EXPECT_EQ(tiff_ycbcr_params(std::nullopt, std::nullopt, COMPRESSION_NONE, 65535).reference,
            (std::array<double, 6>{0, 65535, 32768, 65535, 32768, 65535}));
  const std::vector<std::vector<double>> bad_luma = {{0, 0.5, 0.5}, {-0.2, 0.6, 0.6}, {0.3, 1, 0.1}, {0.3, inf, 0.1},
                                                     {0.5, 0.5}, {0.2, 0.2, 0.2, 0.4}};
  for (const auto& luma : bad_luma)
    EXPECT_EQ(tiff_ycbcr_params(std::span<const double>(luma), std::nullopt, COMPRESSION_NONE, 255).luma, defaults.luma);
  const std::vector<std::vector<double>> bad_reference = {{0, 255, 128, 128, 128, 255}, {0, nan, 128, 255, 128, 255},
                                                          {0, 255, 128, 255, 128}};
  for (const auto& ref : bad_reference)
    EXPECT_EQ(tiff_ycbcr_params(std::nullopt, std::span<const double>(ref), COMPRESSION_NONE, 255).reference,
              defaults.reference);
  // JPEG pages ignore both tags.
  const std::vector<double> luma{0.25, 0.5, 0.25}, ref{16, 235, 128, 240, 128, 240};
  const TiffYcbcrParams jpeg = tiff_ycbcr_params(std::span<const double>(luma), std::span<const double>(ref), COMPRESSION_JPEG, 255);
  EXPECT_EQ(jpeg.luma, defaults.luma);
  EXPECT_EQ(jpeg.reference, defaults.reference);
  const TiffYcbcrParams taken = tiff_ycbcr_params(std::span<const double>(luma), std::span<const double>(ref), COMPRESSION_NONE, 255);
  EXPECT_EQ(taken.luma[1], 0.5);
  EXPECT_EQ(taken.reference[1], 235);
}

TEST(PictureTiffYcbcr, BuffersWithoutThreeIntegerChannelsStayAsTheyAre) {
  const TiffYcbcrParams defaults = tiff_ycbcr_params(std::nullopt, std::nullopt, COMPRESSION_NONE, 255);
  Buf f32(12, 0x40);
  tiff_ycbcr_to_rgb(defaults, f32, 3, SampleType::F32);
  EXPECT_EQ(f32, Buf(12, 0x40));
  Buf gray{76, 85, 255, 1};
  tiff_ycbcr_to_rgb(defaults, gray, 2, SampleType::U8);
  EXPECT_EQ(gray, (Buf{76, 85, 255, 1}));
  // Pieces: a buffer longer than one piece converts to its last pixel.
  Buf many(3 * 40000, 128);
  many[many.size() - 3] = 255;
  tiff_ycbcr_to_rgb(defaults, many, 3, SampleType::U8);
  EXPECT_EQ(Buf(many.end() - 6, many.end()), (Buf{128, 128, 128, 255, 255, 255}));
}
