// The TIFF writer: files read back through the TIFF reader (libtiff) for every compression and
// sample layout, tag values checked in the written directories, pyramid levels and their
// filter, and the refusals of extra planes that do not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <map>

#include <tiffio.h>
#include <unistd.h>

#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/tiff_write.hpp"

using namespace loom::image_codecs;

namespace {

using Buf = std::vector<uint8_t>;
const DecodeLimits kRoomy{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, true};

// The directories of a little-endian classic or BigTIFF file: tag -> (type, count, value bytes).
struct Entry {
  uint16_t type;
  uint64_t count;
  Buf value;
  uint64_t number(std::size_t i = 0) const {
    const unsigned size = type == 3 ? 2 : type == 16 ? 8 : type == 1 || type == 7 ? 1 : 4;
    uint64_t v = 0;
    for (unsigned k = 0; k < size; ++k) v |= uint64_t(value[i * size + k]) << (8 * k);
    return v;
  }
};
using Directory = std::map<uint16_t, Entry>;

std::vector<Directory> directories(const Buf& f) {
  auto rd = [&](uint64_t at, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(f.at(at + i)) << (8 * i);
    return v;
  };
  const bool big = rd(2, 2) == 43;
  const int off = big ? 8 : 4;
  std::vector<Directory> out;
  uint64_t at = rd(big ? 8 : 4, off);
  while (at != 0 && out.size() < 32) {
    Directory d;
    const uint64_t n = rd(at, big ? 8 : 2);
    for (uint64_t i = 0; i < n; ++i) {
      const uint64_t e = at + (big ? 8 : 2) + i * (big ? 20 : 12);
      Entry entry{uint16_t(rd(e + 2, 2)), rd(e + 4, off), {}};
      const unsigned size = entry.type == 3 || entry.type == 8 ? 2 : entry.type == 4 || entry.type == 9 || entry.type == 11 ? 4
                            : entry.type == 5 || entry.type == 10 || entry.type >= 12 ? 8 : 1;
      const uint64_t length = entry.count * size;
      const uint64_t value_at = length <= uint64_t(off) ? e + 4 + off : rd(e + 4 + off, off);
      entry.value.assign(f.begin() + value_at, f.begin() + value_at + length);
      d[uint16_t(rd(e, 2))] = entry;
    }
    out.push_back(d);
    at = rd(at + (big ? 8 : 2) + n * (big ? 20 : 12), off);
  }
  return out;
}

// The samples of directory `page` as libtiff decodes them (compression and predictor undone).
struct LibtiffPage {
  uint32_t width = 0, height = 0;
  uint16_t samples = 0, bits = 0, photometric = 0;
  Buf pixels;
};
std::optional<LibtiffPage> libtiff_read(const Buf& file, uint16_t page = 0) {
  // One file per process: CTest runs the tests of this program side by side.
  const std::string path = testing::TempDir() + "/tiff_writer_test_" + std::to_string(getpid()) + ".tif";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return std::nullopt;
  LibtiffPage out;
  bool ok = TIFFSetDirectory(tif, page);
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &out.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &out.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &out.samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &out.bits);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &out.photometric);
  for (tstrip_t s = 0; ok && s < TIFFNumberOfStrips(tif); ++s) {
    Buf strip(TIFFStripSize(tif));
    tmsize_t n = TIFFReadEncodedStrip(tif, s, strip.data(), tmsize_t(strip.size()));
    if (n < 0) ok = false;
    else out.pixels.insert(out.pixels.end(), strip.begin(), strip.begin() + n);
  }
  TIFFClose(tif);
  std::remove(path.c_str());
  if (!ok) return std::nullopt;
  return out;
}

Buf pattern(uint64_t n, unsigned seed) {
  Buf b(n);
  for (uint64_t i = 0; i < n; ++i) b[i] = uint8_t((i * seed + i / 7) ^ (i >> 3));
  return b;
}

EncodeOptions with(uint8_t compression, bool big = false, bool pyramid = false) {
  EncodeOptions o;
  o.tiff_compression = compression;
  o.tiff_force_bigtiff = big;
  o.tiff_pyramid = pyramid;
  return o;
}

}  // namespace

TEST(PictureTiffWriter, RoundTripsEveryCompressionAndLayout) {
  struct Layout {
    ColorModel model;
    SampleType type;
  } layouts[] = {{ColorModel::Gray, SampleType::U8},  {ColorModel::Rgb, SampleType::U8},   {ColorModel::Rgba, SampleType::U8},
                 {ColorModel::Rgb, SampleType::U16},  {ColorModel::GrayA, SampleType::U16}, {ColorModel::Cmyk, SampleType::U8},
                 {ColorModel::Rgb, SampleType::F32}};
  for (uint8_t compression = 0; compression < 4; ++compression)
    for (bool big : {false, true})
      for (const auto& l : layouts) {
        SCOPED_TRACE(testing::Message() << int(compression) << " big " << big << " " << color_model_name(l.model) << " "
                                        << sample_type_name(l.type));
        const uint32_t w = 37, h = 23;
        Buf pixels = pattern(uint64_t(w) * h * channel_count(l.model) * sample_bytes(l.type), 13 + compression);
        if (l.type == SampleType::F32)
          for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0x3E;
        auto image = *image_from_raw_buffer(w, h, l.model, l.type, pixels);
        auto file = image_encode_by_format(image, ImageFormat::Tiff, with(compression, big));
        ASSERT_TRUE(file) << file.error().message();
        EXPECT_EQ((*file)[2], big ? 43 : 42);
        auto back = libtiff_read(*file);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->samples, channel_count(l.model));
        EXPECT_EQ(back->bits, sample_bytes(l.type) * 8);
        EXPECT_EQ(back->pixels, pixels);
        auto dirs = directories(*file);
        ASSERT_EQ(dirs.size(), 1u);
        const uint16_t kCompression[] = {1, 5, 8, 32773};
        EXPECT_EQ(dirs[0].at(259).number(), kCompression[compression]);
        if (compression == 1 || compression == 2) {
          EXPECT_EQ(dirs[0].at(317).number(), l.type == SampleType::F32 ? 1u : 2u);
        }
      }
}

TEST(PictureTiffWriter, LzwHandlesLongAndIncompressibleStrips) {
  // Enough codes to pass every width change and several table resets.
  for (unsigned seed : {0u, 1u}) {
    const uint32_t w = 640, h = 480;
    Buf pixels(uint64_t(w) * h * 3);
    uint32_t x = 12345;
    for (auto& p : pixels) {
      x = x * 1103515245 + 12345;
      p = seed ? uint8_t(x >> 24) : uint8_t((&p - pixels.data()) / 97);
    }
    auto image = *image_from_raw_buffer(w, h, ColorModel::Rgb, SampleType::U8, pixels);
    auto file = image_encode_by_format(image, ImageFormat::Tiff, with(1));
    ASSERT_TRUE(file);
    auto back = libtiff_read(*file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, pixels);
    // And through the picture reader.
    auto decoded = image_decode_by_format(ImageFormat::Tiff, *file, kRoomy);
    ASSERT_TRUE(decoded) << decoded.error().message();
    EXPECT_EQ(decoded->pixels, pixels);
  }
}

TEST(PictureTiffWriter, LayoutTagsAndExtraPlanes) {
  auto rgba = *image_from_raw_buffer(2, 1, ColorModel::Rgba, SampleType::U8, pattern(8, 3));
  auto d = directories(*tiff_encode(rgba, SampleType::U8, ColorModel::Rgba, with(0)))[0];
  EXPECT_EQ(d.at(262).number(), 2u);
  EXPECT_EQ(d.at(277).number(), 4u);
  EXPECT_EQ(d.at(258).count, 4u);
  EXPECT_EQ(d.at(338).number(), 2u);

  auto cmyk = *image_from_raw_buffer(2, 1, ColorModel::Cmyk, SampleType::F32, Buf(32, 0));
  d = directories(*tiff_encode(cmyk, SampleType::F32, ColorModel::Cmyk, with(1)))[0];
  EXPECT_EQ(d.at(262).number(), 5u);
  EXPECT_EQ(d.at(258).number(3), 32u);
  EXPECT_EQ(d.at(339).number(3), 3u);
  EXPECT_EQ(d.at(317).number(), 1u);

  // Gray U16 with two extra planes: gray, plane 0, plane 1 per pixel.
  auto gray = *image_from_raw_buffer(2, 1, ColorModel::Gray, SampleType::U16, {1, 0, 2, 0});
  gray.metadata.extra_planes = {{{3, 0, 4, 0}, 1}, {{5, 0, 6, 0}, 7}};
  auto file = *tiff_encode(gray, SampleType::U16, ColorModel::Gray, with(0));
  d = directories(file)[0];
  EXPECT_EQ(d.at(277).number(), 3u);
  EXPECT_EQ(d.at(338).value, (Buf{1, 0, 0, 0}));
  const uint64_t strip = d.at(273).number();
  EXPECT_EQ(Buf(file.begin() + strip, file.begin() + strip + 12), (Buf{1, 0, 3, 0, 5, 0, 2, 0, 4, 0, 6, 0}));

  auto many = *image_from_raw_buffer(1, 1, ColorModel::CmykA, SampleType::U8, Buf(5, 9));
  many.metadata.extra_planes.assign(16, ExtraPlane{{1}, 0});
  EXPECT_EQ(directories(*tiff_encode(many, SampleType::U8, ColorModel::CmykA, with(0)))[0].at(277).number(), 21u);
  many.metadata.extra_planes.push_back(ExtraPlane{{1}, 0});
  EXPECT_EQ(tiff_encode(many, SampleType::U8, ColorModel::CmykA, with(0)).error().message(),
            "Tiff: encode failed: TIFF stores at most 16 extra samples");
  auto short_plane = *image_from_raw_buffer(2, 1, ColorModel::Gray, SampleType::U16, Buf(4));
  short_plane.metadata.extra_planes = {{Buf(3), 0}};
  EXPECT_EQ(tiff_encode(short_plane, SampleType::U16, ColorModel::Gray, with(0)).error().message(),
            "Tiff: encode failed: extra sample 0 is 3 bytes; a 2x1 U16 image needs exactly 4 (one sample per pixel)");
}

TEST(PictureTiffWriter, LabChromaIsStoredSigned) {
  Buf lab8{50, 128, 200};
  tiff_lab_chroma_to_signed(lab8, 3, 8);
  EXPECT_EQ(lab8, (Buf{50, 0x00, 0x48}));
  Buf lab16{7, 0, 0x80, 0x80, 0xFF, 0xFF, 7, 0, 0, 0, 0, 0};  // (7, 32896, 65535), (7, 0, 0)
  tiff_lab_chroma_to_signed(lab16, 3, 16);
  EXPECT_EQ(lab16, (Buf{7, 0, 0, 0, 0x00, 0x7F, 7, 0, 0x00, 0x80, 0x00, 0x80}));
  auto image = *image_from_raw_buffer(1, 1, ColorModel::Lab, SampleType::U8, {50, 128, 200});
  auto file = *tiff_encode(image, SampleType::U8, ColorModel::Lab, with(0));
  auto d = directories(file)[0];
  EXPECT_EQ(d.at(262).number(), 8u);
  const uint64_t strip = d.at(273).number();
  EXPECT_EQ(Buf(file.begin() + strip, file.begin() + strip + 3), (Buf{50, 0, 0x48}));
}

TEST(PictureTiffWriter, MetadataTags) {
  auto image = *image_from_raw_buffer(1, 1, ColorModel::Rgb, SampleType::U8, {1, 2, 3});
  image.metadata.text_entries = {{"make", "Acme"}, {"MODEL", "X1"}, {"Author", "nobody"}, {"Artist", "caf\xc3\xa9"}};
  image.metadata.resolution = Resolution{300.0f, 299.5f};
  image.metadata.photoshop_resources = Buf{'8', 'B', 'I', 'M'};
  image.icc_profile = Buf(200, 1);
  // A big-endian Exif block with Make (shadowed by the text entry) and Copyright, and an Exif
  // directory with one SHORT.
  Buf exif{'M', 'M', 0, 42, 0, 0, 0, 8, 0, 3,
           0x01, 0x0F, 0, 2, 0, 0, 0, 4, 'A', 'B', 'C', 0,         // Make "ABC"
           0x82, 0x98, 0, 2, 0, 0, 0, 3, 'C', 'D', 0, 0,           // Copyright "CD"
           0x87, 0x69, 0, 4, 0, 0, 0, 1, 0, 0, 0, 50,              // ExifIFD -> 50
           0, 0, 0, 0,
           0, 1, 0xA0, 0x01, 0, 3, 0, 0, 0, 1, 0x12, 0x34, 0, 0, 0, 0, 0, 0};  // ColorSpace 0x1234
  Buf prefixed{'E', 'x', 'i', 'f', 0, 0};
  prefixed.insert(prefixed.end(), exif.begin(), exif.end());
  image.metadata.exif = prefixed;
  EncodeOptions o = with(0);
  auto file = *tiff_encode(image, SampleType::U8, ColorModel::Rgb, o);
  auto d = directories(file)[0];
  EXPECT_EQ(d.at(271).value, (Buf{'A', 'c', 'm', 'e', 0}));
  EXPECT_EQ(d.at(272).value, (Buf{'X', '1', 0}));
  EXPECT_FALSE(d.count(315));  // not 7-bit ASCII
  EXPECT_EQ(d.at(33432).value, (Buf{'C', 'D', 0}));
  EXPECT_EQ(d.at(296).number(), 2u);
  EXPECT_EQ(d.at(282).value, (Buf{0xE0, 0x93, 0x04, 0, 0xE8, 0x03, 0, 0}));  // 300000/1000
  EXPECT_EQ(d.at(283).number(), 299500u);
  EXPECT_EQ(d.at(34675).count, 200u);
  EXPECT_EQ(d.at(34377).count, 4u);
  ASSERT_TRUE(d.count(34665));
  // The Exif directory's SHORT arrives little-endian.
  const uint64_t sub = d.at(34665).number();
  EXPECT_EQ(Buf(file.begin() + sub, file.begin() + sub + 12), (Buf{1, 0, 0x01, 0xA0, 3, 0, 1, 0, 0, 0, 0x34, 0x12}));

  o.write_metadata = false;
  o.embed_icc = false;
  d = directories(*tiff_encode(image, SampleType::U8, ColorModel::Rgb, o))[0];
  EXPECT_FALSE(d.count(271) || d.count(34665) || d.count(34675));
  EXPECT_EQ(d.at(296).number(), 1u);
  EXPECT_EQ(d.at(34377).count, 4u);
}

TEST(PictureTiffWriter, PyramidLevels) {
  struct Case {
    uint32_t w, h;
    std::vector<std::pair<uint32_t, uint32_t>> levels;
  } cases[] = {{65, 1, {{33, 1}}}, {64, 64, {}}, {1000, 600, {{500, 300}, {250, 150}, {125, 75}, {63, 38}}}};
  for (const auto& c : cases) {
    auto image = *image_from_raw_buffer(c.w, c.h, ColorModel::Rgba, SampleType::U8, pattern(uint64_t(c.w) * c.h * 4, 5));
    auto file = image_encode_by_format(image, ImageFormat::Tiff, with(2, false, true));
    ASSERT_TRUE(file) << file.error().message();
    auto dirs = directories(*file);
    ASSERT_EQ(dirs.size(), c.levels.size() + 1);
    for (std::size_t i = 0; i < c.levels.size(); ++i) {
      EXPECT_EQ(dirs[i + 1].at(256).number(), c.levels[i].first);
      EXPECT_EQ(dirs[i + 1].at(257).number(), c.levels[i].second);
      EXPECT_EQ(dirs[i + 1].at(254).number(), 1u);
      EXPECT_EQ(dirs[i + 1].at(338).number(), 2u);
      auto page = libtiff_read(*file, uint16_t(i + 1));
      ASSERT_TRUE(page);
      EXPECT_EQ(page->pixels.size(), uint64_t(c.levels[i].first) * c.levels[i].second * 4);
    }
  }
}

TEST(PictureTiffWriter, ReducedLevelFilter) {
  auto gray = *image_from_raw_buffer(3, 3, ColorModel::Gray, SampleType::U8, {1, 2, 9, 2, 2, 9, 9, 9, 77});
  auto level = *tiff_reduce_level(gray);
  EXPECT_EQ(level.width, 2u);
  EXPECT_EQ(level.pixels, (Buf{2, 9, 9, 77}));  // 7/4 rounds to 2
  auto one = *image_from_raw_buffer(1, 1, ColorModel::Gray, SampleType::U8, {42});
  EXPECT_EQ(tiff_reduce_level(one)->pixels, Buf{42});
  auto rgba = *image_from_raw_buffer(2, 2, ColorModel::Rgba, SampleType::U8,
                                     {255, 0, 0, 255, 9, 9, 9, 0, 9, 9, 9, 0, 9, 9, 9, 0});
  EXPECT_EQ(tiff_reduce_level(rgba)->pixels, (Buf{255, 0, 0, 64}));
  auto clear = *image_from_raw_buffer(1, 2, ColorModel::Rgba, SampleType::U8, {9, 9, 9, 0, 7, 7, 7, 0});
  EXPECT_EQ(tiff_reduce_level(clear)->pixels, (Buf{0, 0, 0, 0}));
  float nan_pair[2] = {NAN, 1.0f};
  Buf f32(8);
  std::memcpy(f32.data(), nan_pair, 8);
  auto fl = *image_from_raw_buffer(2, 1, ColorModel::Gray, SampleType::F32, f32);
  float out;
  std::memcpy(&out, tiff_reduce_level(fl)->pixels.data(), 4);
  EXPECT_TRUE(std::isnan(out));
}

TEST(PictureTiffWriter, BigTiffChoiceAndSampleWriters) {
  EXPECT_TRUE(tiff_choose_bigtiff(4'294'967'296, false));
  EXPECT_FALSE(tiff_choose_bigtiff(4'294'967'295, false));
  EXPECT_TRUE(tiff_choose_bigtiff(0, true));
  Buf out;
  const float f[] = {0.5f, 1.5f, -0.1f, NAN};
  append_f32_as_u16_le(f, out);
  EXPECT_EQ(out, (Buf{0x00, 0x80, 0xFF, 0xFF, 0, 0, 0, 0}));
  out.clear();
  const uint16_t u[] = {0x0FFF, 0x1234};
  append_u16_shifted_be(u, out);
  EXPECT_EQ(out, (Buf{0xFF, 0xF0, 0x23, 0x40}));
  out.clear();
  append_u16_be(std::span(u + 1, 1), out);
  EXPECT_EQ(out, (Buf{0x12, 0x34}));
  out.clear();
  append_f32_le(std::span(f, 1), out);
  EXPECT_EQ(out, (Buf{0, 0, 0, 0x3F}));
}
