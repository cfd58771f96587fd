// TIFF pages read keeping their samples: every layout the writer makes read back unchanged, and
// files made directly with libtiff for the stored kinds the writer does not make (32 and 64-bit
// integers, doubles, WhiteIsZero, associated alpha, planar tiles, cut-off strips).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <functional>

#include <tiffio.h>
#include <unistd.h>

#include "loom/image_codecs/picture.hpp"

using namespace loom::image_codecs;

namespace {

using Buf = std::vector<uint8_t>;
const DecodeLimits kRoomy{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, true};

template <typename T>
Buf bytes_of(std::initializer_list<T> values) {
  Buf b(values.size() * sizeof(T));
  std::memcpy(b.data(), std::data(values), b.size());
  return b;
}

struct Page {
  uint32_t width = 2, height = 2;
  uint16_t samples = 1, bits = 8, format = SAMPLEFORMAT_UINT, photometric = PHOTOMETRIC_MINISBLACK;
  uint16_t planar = PLANARCONFIG_CONTIG;
  std::vector<uint16_t> extra;
  uint32_t tile = 0;          // tile edge, or 0 for one row a strip
  std::vector<Buf> chunks;    // strips or tiles, written as they stand
  std::function<void(TIFF*)> tags;
};

// A little-endian file made by libtiff from raw chunks.
Buf make_tiff(const Page& p) {
  char name[] = "/tmp/loom-tiff-samples-XXXXXX";
  int fd = mkstemp(name);
  close(fd);
  TIFF* t = TIFFOpen(name, "wl");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, p.samples);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, p.bits);
  TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, p.format);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, p.photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, p.planar);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  if (p.tags) p.tags(t);
  if (!p.extra.empty()) TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(p.extra.size()), p.extra.data());
  if (p.tile) {
    TIFFSetField(t, TIFFTAG_TILEWIDTH, p.tile);
    TIFFSetField(t, TIFFTAG_TILELENGTH, p.tile);
  } else {
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1);
  }
  for (std::size_t i = 0; i < p.chunks.size(); ++i) {
    Buf c = p.chunks[i];
    if (p.tile) TIFFWriteEncodedTile(t, uint32_t(i), c.data(), tmsize_t(c.size()));
    else TIFFWriteEncodedStrip(t, uint32_t(i), c.data(), tmsize_t(c.size()));
  }
  TIFFClose(t);
  Buf out;
  if (FILE* f = std::fopen(name, "rb")) {
    int ch;
    while ((ch = std::fgetc(f)) != EOF) out.push_back(uint8_t(ch));
    std::fclose(f);
  }
  std::remove(name);
  return out;
}

}  // namespace

TEST(PictureTiffSamples, WriterLayoutsReadBackUnchanged) {
  struct Layout {
    ColorModel model;
    SampleType type;
  } layouts[] = {{ColorModel::Gray, SampleType::U8},   {ColorModel::GrayA, SampleType::U8}, {ColorModel::Rgb, SampleType::U16},
                 {ColorModel::Rgba, SampleType::U16},  {ColorModel::GrayA, SampleType::U16}, {ColorModel::Cmyk, SampleType::U8},
                 {ColorModel::Cmyk, SampleType::U16},  {ColorModel::Rgb, SampleType::F32},  {ColorModel::Gray, SampleType::F32},
                 {ColorModel::Lab, SampleType::U8},    {ColorModel::Lab, SampleType::U16}};
  const uint32_t w = 9, h = 5;
  for (uint8_t compression = 0; compression < 4; ++compression)
    for (const auto& l : layouts) {
      SCOPED_TRACE(testing::Message() << int(compression) << " " << color_model_name(l.model) << " " << sample_type_name(l.type));
      const uint64_t n = uint64_t(w) * h * channel_count(l.model);
      Buf pixels(n * sample_bytes(l.type));
      for (uint64_t i = 0; i < n; ++i) {
        if (l.type == SampleType::U8) pixels[i] = uint8_t(i * 37 + 11);
        else if (l.type == SampleType::F32) { float v = float(i) / 8 - 1; std::memcpy(&pixels[4 * i], &v, 4); }
        else {
          // Lab chroma in whole units (257 steps) so the signed storage keeps it exactly.
          uint16_t v = l.model == ColorModel::Lab ? uint16_t(257 * (i % 250)) : uint16_t(i * 1237 + 5);
          std::memcpy(&pixels[2 * i], &v, 2);
        }
      }
      auto image = *image_from_raw_buffer(w, h, l.model, l.type, pixels);
      EncodeOptions options;
      options.tiff_compression = compression;
      auto file = image_encode_by_format(image, ImageFormat::Tiff, options);
      ASSERT_TRUE(file) << file.error().message();
      auto back = image_decode_by_format(ImageFormat::Tiff, *file, kRoomy);
      ASSERT_TRUE(back) << back.error().message();
      EXPECT_EQ(back->color_model, l.model);
      EXPECT_EQ(back->sample_type, l.type);
      EXPECT_EQ(back->pixels, pixels);
      EXPECT_TRUE(back->notes.empty());
    }
}

TEST(PictureTiffSamples, StoredKindsAndTheirOutputs) {
  struct Case {
    const char* name;
    Page page;
    ColorModel model;
    SampleType type;
    Buf pixels;
  };
  auto page = [](uint16_t samples, uint16_t bits, uint16_t format, uint16_t photometric, std::vector<Buf> chunks) {
    Page p;
    p.width = 2, p.height = 1, p.samples = samples, p.bits = bits, p.format = format, p.photometric = photometric;
    p.chunks = std::move(chunks);
    return p;
  };
  std::vector<Case> cases = {
      {"u32 grey keeps the upper half", page(1, 32, 1, 1, {bytes_of<uint32_t>({0x12345678, 0xFFFF0000})}), ColorModel::Gray,
       SampleType::U16, bytes_of<uint16_t>({0x1234, 0xFFFF})},
      {"u64 grey keeps the top 16 bits", page(1, 64, 1, 1, {bytes_of<uint64_t>({0xABCD000000000001ull, 7})}), ColorModel::Gray,
       SampleType::U16, bytes_of<uint16_t>({0xABCD, 0})},
      {"doubles become floats", page(1, 64, 3, 1, {bytes_of<double>({0.25, -3.5})}), ColorModel::Gray, SampleType::F32,
       bytes_of<float>({0.25f, -3.5f})},
      {"half floats as stored", page(1, 16, 3, 1, {bytes_of<uint16_t>({0x3C00, 0xC000})}), ColorModel::Gray, SampleType::F16,
       bytes_of<uint16_t>({0x3C00, 0xC000})},
      {"WhiteIsZero 16-bit is inverted", page(1, 16, 1, 0, {bytes_of<uint16_t>({0, 1000})}), ColorModel::Gray, SampleType::U16,
       bytes_of<uint16_t>({65535, 64535})},
      {"WhiteIsZero float is inverted", page(1, 32, 3, 0, {bytes_of<float>({0.25f, 1})}), ColorModel::Gray, SampleType::F32,
       bytes_of<float>({0.75f, 0})},
      {"grey and alpha without ExtraSamples", page(2, 8, 1, 1, {Buf{10, 20, 30, 40}}), ColorModel::GrayA, SampleType::U8,
       Buf{10, 20, 30, 40}},
      {"CMYK 8-bit", page(4, 8, 1, 5, {Buf{1, 2, 3, 4, 5, 6, 7, 8}}), ColorModel::Cmyk, SampleType::U8, Buf{1, 2, 3, 4, 5, 6, 7, 8}},
      {"CIELab 8-bit chroma recentred", page(3, 8, 1, 8, {Buf{50, 0xFB, 0x05, 100, 0x80, 0x7F}}), ColorModel::Lab, SampleType::U8,
       Buf{50, 123, 133, 100, 0, 255}},
      {"CIELab 16-bit chroma rescaled", page(3, 16, 1, 8, {bytes_of<uint16_t>({9, uint16_t(-256), 256, 9, 0, 0x7F00})}),
       ColorModel::Lab, SampleType::U16, bytes_of<uint16_t>({9, 32896 - 257, 32896 + 257, 9, 32896, 65535})},
      {"ICCLab 16-bit chroma rescaled", page(3, 16, 1, 9, {bytes_of<uint16_t>({9, 32768 + 512, 32768, 9, 0, 65535})}),
       ColorModel::Lab, SampleType::U16, bytes_of<uint16_t>({9, 32896 + 514, 32896, 9, 0, 65535})},
  };
  {
    Page p = page(4, 16, 1, 2, {bytes_of<uint16_t>({1000, 2000, 0, 32768, 7, 7, 7, 0})});
    p.extra = {EXTRASAMPLE_ASSOCALPHA};
    cases.push_back({"associated alpha is divided out", p, ColorModel::Rgba, SampleType::U16,
                     bytes_of<uint16_t>({2000, 4000, 0, 32768, 0, 0, 0, 0})});
    p.extra = {EXTRASAMPLE_UNASSALPHA};
    cases.push_back({"unassociated alpha is kept", p, ColorModel::Rgba, SampleType::U16,
                     bytes_of<uint16_t>({1000, 2000, 0, 32768, 7, 7, 7, 0})});
    p.extra = {EXTRASAMPLE_UNSPECIFIED};
    cases.push_back({"an unspecified extra sample is not alpha", p, ColorModel::Rgb, SampleType::U16,
                     bytes_of<uint16_t>({1000, 2000, 0, 7, 7, 7})});
  }
  {
    // 3x3 RGB in 2x2 planar tiles: plane r, g, b each holds four tiles.
    Page p;
    p.width = p.height = 3, p.samples = 3, p.bits = 16, p.photometric = 2, p.planar = PLANARCONFIG_SEPARATE, p.tile = 16;
    Buf expect(3 * 3 * 3 * 2);
    for (uint16_t plane = 0; plane < 3; ++plane) {
      std::vector<uint16_t> tile(16 * 16);
      for (uint16_t y = 0; y < 3; ++y)
        for (uint16_t x = 0; x < 3; ++x) {
          const uint16_t v = uint16_t(1000 * plane + 10 * y + x);
          tile[y * 16 + x] = v;
          std::memcpy(&expect[((y * 3 + x) * 3 + plane) * 2], &v, 2);
        }
      Buf bytes(tile.size() * 2);
      std::memcpy(bytes.data(), tile.data(), bytes.size());
      p.chunks.push_back(bytes);
    }
    cases.push_back({"planar tiles", p, ColorModel::Rgb, SampleType::U16, expect});
  }
  {
    Page p = page(1, 1, 1, 0, {Buf{0b10100000}});  // WhiteIsZero bilevel
    p.width = 3;
    cases.push_back({"1-bit WhiteIsZero", p, ColorModel::Gray, SampleType::U8, Buf{0, 255, 0}});
    p = page(1, 2, 1, 1, {Buf{0b00011011}});
    p.width = 4;
    cases.push_back({"2-bit grey", p, ColorModel::Gray, SampleType::U8, Buf{0, 85, 170, 255}});
  }
  static std::vector<uint16_t> map4(48), map16(3 << 16);
  for (unsigned i = 0; i < 16; ++i) map4[i] = uint16_t(i * 0x1111), map4[16 + i] = 0xAB00, map4[32 + i] = uint16_t(0xFFFF - i * 0x1000);
  for (unsigned i = 0; i < 65536; ++i) map16[i] = uint16_t(i), map16[65536 + i] = 0x1234, map16[131072 + i] = uint16_t(~i);
  {
    Page p = page(1, 4, 1, 3, {Buf{0x1F}});
    p.tags = [](TIFF* t) { TIFFSetField(t, TIFFTAG_COLORMAP, map4.data(), map4.data() + 16, map4.data() + 32); };
    cases.push_back({"4-bit palette", p, ColorModel::Rgb, SampleType::U8, Buf{0x11, 0xAB, 0xEF, 0xFF, 0xAB, 0x0F}});
    p = page(1, 16, 1, 3, {bytes_of<uint16_t>({2, 65535})});
    p.tags = [](TIFF* t) { TIFFSetField(t, TIFFTAG_COLORMAP, map16.data(), map16.data() + 65536, map16.data() + 131072); };
    cases.push_back({"16-bit palette keeps 16 bits", p, ColorModel::Rgb, SampleType::U16,
                     bytes_of<uint16_t>({2, 0x1234, 65533, 65535, 0x1234, 0})});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = make_tiff(c.page);
    ASSERT_FALSE(file.empty());
    auto image = image_decode_by_format(ImageFormat::Tiff, file, kRoomy);
    ASSERT_TRUE(image) << image.error().message();
    EXPECT_EQ(image->color_model, c.model);
    EXPECT_EQ(image->sample_type, c.type);
    EXPECT_EQ(image->pixels, c.pixels);
  }
}

TEST(PictureTiffSamples, CutOffStripsAndBudgets) {
  Page p;
  p.width = 2, p.height = 3, p.bits = 16;
  p.chunks = {bytes_of<uint16_t>({1, 2}), bytes_of<uint16_t>({3, 4}), bytes_of<uint16_t>({5, 6})};
  auto file = make_tiff(p);
  auto whole = image_decode_by_format(ImageFormat::Tiff, file, kRoomy);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->pixels, bytes_of<uint16_t>({1, 2, 3, 4, 5, 6}));
  // libtiff puts the strips right after the header, so the offsets table reads 8, 12, 16.
  auto repoint = [&](std::vector<uint32_t> to) {
    const Buf table = bytes_of<uint32_t>({8, 12, 16});
    Buf out = file;
    auto at = std::search(out.begin(), out.end(), table.begin(), table.end());
    EXPECT_NE(at, out.end());
    if (at != out.end()) std::memcpy(&*at, to.data(), 12);
    return out;
  };
  auto partial = image_decode_by_format(ImageFormat::Tiff, repoint({8, 12, 0x7FFFFFF0}), kRoomy);
  ASSERT_TRUE(partial) << partial.error().message();
  EXPECT_EQ(partial->pixels, bytes_of<uint16_t>({1, 2, 3, 4, 0, 0}));
  ASSERT_EQ(partial->notes.size(), 1u);
  EXPECT_EQ(partial->notes[0].kind, uint8_t(DecodeNoteKind::IncompleteData));
  auto none = image_decode_by_format(ImageFormat::Tiff, repoint({0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFF0}), kRoomy);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "Tiff: malformed data: the image data is missing (cut off or past the end of the file)");
  // Eight bytes of strips cannot make a 4000x4000 16-bit page: refused before its pixels exist.
  Page huge;
  huge.width = huge.height = 4000, huge.bits = 16;
  huge.chunks = {Buf(8)};
  EXPECT_EQ(image_decode_by_format(ImageFormat::Tiff, make_tiff(huge), kRoomy).error().message(),
            "Tiff: malformed data: the strips or tiles in this file hold 8 bytes, too few for a 4000x4000 image");
  // A 16-bit page is budgeted at two bytes a sample.
  DecodeLimits tight = kRoomy;
  tight.max_alloc = 2 * 3 * 2 - 1;
  EXPECT_FALSE(image_decode_by_format(ImageFormat::Tiff, file, tight));
}

TEST(PictureTiffSamples, PageMetadata) {
  auto decode = [](std::function<void(TIFF*)> tags) {
    Page p;
    p.width = 1, p.height = 1, p.bits = 16;
    p.chunks = {bytes_of<uint16_t>({9})};
    p.tags = std::move(tags);
    auto image = image_decode_by_format(ImageFormat::Tiff, make_tiff(p), kRoomy);
    EXPECT_TRUE(image);
    return image ? image->metadata : ImageMetadata{};
  };
  auto cm = decode([](TIFF* t) {
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 100.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 50.0f);
    TIFFSetField(t, TIFFTAG_MAKE, "Camera");
    TIFFSetField(t, TIFFTAG_ARTIST, "\xFF\xFE");  // not UTF-8: dropped
    TIFFSetField(t, TIFFTAG_SOFTWARE, "");          // nothing left: dropped
    TIFFSetField(t, TIFFTAG_COPYRIGHT, "\xC2\xA9 me");
    static const char xmp[] = "<x:xmpmeta/>\0\0";
    TIFFSetField(t, TIFFTAG_XMLPACKET, uint32_t(sizeof xmp), xmp);
  });
  ASSERT_TRUE(cm.resolution);
  EXPECT_FLOAT_EQ(cm.resolution->x, 254.0f);
  EXPECT_FLOAT_EQ(cm.resolution->y, 127.0f);
  ASSERT_EQ(cm.text_entries.size(), 2u);
  EXPECT_EQ(cm.text_entries[0].key, "Make");
  EXPECT_EQ(cm.text_entries[0].value, "Camera");
  EXPECT_EQ(cm.text_entries[1].key, "Copyright");
  EXPECT_EQ(cm.text_entries[1].value, "\xC2\xA9 me");
  EXPECT_EQ(cm.xmp, "<x:xmpmeta/>");
  auto no_unit = decode([](TIFF* t) {
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 72.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 72.0f);
  });
  EXPECT_FALSE(no_unit.resolution);
  auto inch = decode([](TIFF* t) {
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 150.0f);
  });
  ASSERT_TRUE(inch.resolution);
  EXPECT_FLOAT_EQ(inch.resolution->x, 300.0f);
  EXPECT_FLOAT_EQ(inch.resolution->y, 150.0f);
}

TEST(PictureTiffSamples, RefusedLayouts) {
  struct Case {
    const char* message;
    uint16_t samples, bits, format, photometric;
  } cases[] = {
      {"Tiff: signed integer samples", 1, 16, 2, 1},
      {"Tiff: 12-bit samples (sample format 1)", 1, 12, 1, 1},
      {"Tiff: 4-bit samples with 3 samples per pixel", 3, 4, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Page p;
    p.width = 1, p.height = 1, p.samples = c.samples, p.bits = c.bits, p.format = c.format, p.photometric = c.photometric;
    p.chunks = {Buf(16)};
    auto image = image_decode_by_format(ImageFormat::Tiff, make_tiff(p), kRoomy);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().message(), c.message);
  }
}

TEST(PictureTiffSamples, ExtraSamplesBecomePlanes) {
  struct Case {
    const char* name;
    uint16_t samples, photometric, planar;
    std::vector<uint16_t> extra;
    ColorModel model;
    std::vector<std::pair<uint16_t, uint16_t>> planes;  // (first pixel's value, code)
  } cases[] = {
      {"grey with two unnamed samples", 3, 1, 1, {}, ColorModel::Gray, {{1, 0}, {2, 0}}},
      {"chunky RGB with an unspecified fourth", 4, 2, 1, {0}, ColorModel::Rgb, {{3, 0}}},
      {"planar RGB, alpha then a mask", 5, 2, 2, {2, 0}, ColorModel::Rgba, {{4, 0}}},
      {"chunky RGB, a mask then alpha", 5, 2, 1, {0, 2}, ColorModel::Rgba, {{3, 0}}},
      {"planar CMYK, a mask then alpha", 6, 5, 2, {0, 1}, ColorModel::CmykA, {{4, 0}}},
      {"RGB with twenty extras keeps sixteen", 23, 2, 1, std::vector<uint16_t>(20, 0), ColorModel::Rgb, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Page p;
    p.width = 2, p.height = 1, p.bits = 16, p.samples = c.samples, p.photometric = c.photometric, p.planar = c.planar;
    p.extra = c.extra;
    // Sample k of pixel x holds 10 * x + k.
    if (c.planar == 2) {
      for (uint16_t k = 0; k < c.samples; ++k) p.chunks.push_back(bytes_of<uint16_t>({k, uint16_t(10 + k)}));
    } else {
      std::vector<uint16_t> v;
      for (uint16_t x = 0; x < 2; ++x)
        for (uint16_t k = 0; k < c.samples; ++k) v.push_back(uint16_t(10 * x + k));
      Buf b(v.size() * 2);
      std::memcpy(b.data(), v.data(), b.size());
      p.chunks = {b};
    }
    auto image = image_decode_by_format(ImageFormat::Tiff, make_tiff(p), kRoomy);
    ASSERT_TRUE(image) << image.error().message();
    EXPECT_EQ(image->color_model, c.model);
    const auto& planes = image->metadata.extra_planes;
    if (c.samples == 23) {
      ASSERT_EQ(planes.size(), 16u);
      EXPECT_EQ(planes[15].samples, bytes_of<uint16_t>({18, 28}));
      ASSERT_EQ(image->notes.size(), 1u);
      EXPECT_EQ(image->notes[0].kind, uint8_t(DecodeNoteKind::ExtraSamplesOverSixteen));
      EXPECT_EQ(image->notes[0].a, 4u);
      continue;
    }
    ASSERT_EQ(planes.size(), c.planes.size());
    for (std::size_t m = 0; m < planes.size(); ++m) {
      EXPECT_EQ(planes[m].samples, bytes_of<uint16_t>({c.planes[m].first, uint16_t(10 + c.planes[m].first)}));
      EXPECT_EQ(planes[m].code, c.planes[m].second);
    }
    EXPECT_TRUE(image->notes.empty());
  }
  // Extras that would break the budget are dropped with a note; the picture still decodes.
  Page p;
  p.width = 64, p.height = 64, p.bits = 16, p.samples = 5, p.photometric = 1, p.extra = {0, 0, 0, 0};
  p.chunks.assign(64, Buf(64 * 5 * 2));
  DecodeLimits tight = kRoomy;
  tight.max_alloc = 64 * 64 * 2 * 4;
  auto image = image_decode_by_format(ImageFormat::Tiff, make_tiff(p), tight);
  ASSERT_TRUE(image) << image.error().message();
  EXPECT_TRUE(image->metadata.extra_planes.empty());
  ASSERT_EQ(image->notes.size(), 1u);
  EXPECT_EQ(image->notes[0].kind, uint8_t(DecodeNoteKind::ExtraSamplesOverMemory));
  EXPECT_EQ(image->notes[0].a, 4u);
}
