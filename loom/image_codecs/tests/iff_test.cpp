// IFF ILBM and PBM: files built here chunk by chunk and decoded against known pixels, the
// writer's ILBM read back, ByteRun1 edge cases, and the refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "loom/image_codecs/iff.hpp"
#include "loom/image_codecs/picture.hpp"

using namespace loom::image_codecs;

namespace {
using Buf = std::vector<uint8_t>;
const DecodeLimits kRoomy{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, false};

Buf chunk(const char* id, const Buf& data) {
  Buf out(id, id + 4);
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(data.size() >> s));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() & 1) out.push_back(0);
  return out;
}
Buf bmhd(uint16_t w, uint16_t h, uint8_t planes, uint8_t masking, uint8_t compression, uint16_t transparent = 0) {
  return chunk("BMHD", {uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 8), uint8_t(h), 0, 0, 0, 0, planes, masking, compression, 0,
                        uint8_t(transparent >> 8), uint8_t(transparent), 1, 1, 0, 0, 0, 0});
}
Buf form(const char* type, std::initializer_list<Buf> chunks) {
  Buf body(type, type + 4);
  for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Buf out = {'F', 'O', 'R', 'M'};
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(body.size() >> s));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}
}  // namespace

TEST(PictureIff, DecodeTable) {
  struct Case {
    const char* name;
    Buf file;
    ColorModel model;
    Buf pixels;
  } cases[] = {
      {"1 plane, no palette", form("ILBM", {bmhd(2, 1, 1, 0, 0), chunk("BODY", {0x40, 0})}), ColorModel::Rgb, {0, 0, 0, 255, 255, 255}},
      {"1 plane, palette", form("ILBM", {bmhd(2, 1, 1, 0, 0), chunk("CMAP", {9, 8, 7, 1, 2, 3}), chunk("BODY", {0x40, 0})}),
       ColorModel::Rgb, {9, 8, 7, 1, 2, 3}},
      {"2 planes, short palette", form("ILBM", {bmhd(2, 1, 2, 0, 0), chunk("CMAP", {9, 8, 7}), chunk("BODY", {0x80, 0, 0x40, 0})}),
       ColorModel::Rgb, {0, 0, 0, 0, 0, 0}},
      {"mask plane, ByteRun1", form("ILBM", {bmhd(2, 1, 1, 1, 1), chunk("BODY", {0xFF, 0xC0, 0x80, 0x01, 0x80, 0x00})}),
       ColorModel::Rgba, {255, 255, 255, 255, 255, 255, 255, 0}},
      {"transparent colour", form("ILBM", {bmhd(2, 1, 1, 2, 0, 0), chunk("BODY", {0x40, 0})}), ColorModel::Rgba,
       {0, 0, 0, 0, 255, 255, 255, 255}},
      {"pbm", form("PBM ", {bmhd(3, 1, 8, 2, 0, 1), chunk("CMAP", {0, 0, 0, 10, 20, 30, 40, 50, 60}), chunk("BODY", {2, 1, 0, 0})}),
       ColorModel::Rgba, {40, 50, 60, 255, 10, 20, 30, 0, 0, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(image_format_sniff(c.file), ImageFormat::Iff);
    auto image = image_decode_by_format(ImageFormat::Iff, c.file, kRoomy);
    ASSERT_TRUE(image) << image.error().message();
    EXPECT_EQ(image->color_model, c.model);
    EXPECT_EQ(image->pixels, c.pixels);
  }
  // A FORM size past the end still reads when the chunks fit.
  Buf big_form = form("ILBM", {bmhd(2, 1, 1, 0, 0), chunk("BODY", {0x40, 0})});
  big_form[4] = 0x7F;
  EXPECT_TRUE(iff_decode(big_form, kRoomy));
}

TEST(PictureIff, WriterRoundTrip) {
  const uint32_t w = 17, h = 3;
  Buf rgba(uint64_t(w) * h * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 29 + 3);
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = i % 8 == 3 ? 127 : 128;
  auto image = *image_from_raw_buffer(w, h, ColorModel::Rgba, SampleType::U8, rgba);
  auto file = image_encode_by_format(image, ImageFormat::Iff, EncodeOptions{});
  ASSERT_TRUE(file) << file.error().message();
  auto back = image_decode_by_format(ImageFormat::Iff, *file, kRoomy);
  ASSERT_TRUE(back) << back.error().message();
  for (std::size_t i = 0; i < rgba.size(); ++i) EXPECT_EQ(back->pixels[i], i % 4 == 3 ? (rgba[i] >= 128 ? 255 : 0) : rgba[i]) << i;
  auto rgb = *image_from_raw_buffer(1, 1, ColorModel::Rgb, SampleType::U8, {1, 2, 3});
  EXPECT_EQ(image_decode_by_format(ImageFormat::Iff, *iff_encode(rgb, SampleType::U8, ColorModel::Rgb), kRoomy)->pixels, (Buf{1, 2, 3}));
  auto wide = *image_from_raw_buffer(65536, 1, ColorModel::Rgb, SampleType::U8, Buf(65536 * 3));
  EXPECT_EQ(iff_encode(wide, SampleType::U8, ColorModel::Rgb).error().message(),
            "Iff: encode failed: IFF/ILBM stores at most 65535 \u00d7 65535 pixels");
}

TEST(PictureIff, ByteRun1AndRefusals) {
  Buf row(4);
  EXPECT_EQ(*byterun1_decode_row(Buf{0x80, 0xFD, 7, 0x80}, row), 3u);
  EXPECT_EQ(row, Buf(4, 7));
  EXPECT_EQ(byterun1_decode_row(Buf{0xFC, 7}, row).error().message(), "Iff: malformed data: ByteRun1 repeat crosses the plane row");
  EXPECT_EQ(byterun1_decode_row(Buf{0x04, 1, 2, 3, 4, 5}, row).error().message(), "Iff: malformed data: ByteRun1 run crosses the plane row");
  EXPECT_EQ(byterun1_decode_row(Buf{0x02, 1}, row).error().message(), "Iff: malformed data: truncated ByteRun1 run");
  EXPECT_EQ(byterun1_decode_row(Buf{0xFF}, row).error().message(), "Iff: malformed data: truncated ByteRun1 repeat");
  EXPECT_EQ(byterun1_decode_row(Buf{}, row).error().message(), "Iff: malformed data: truncated ByteRun1 data");
  struct Case {
    Buf file;
    const char* message;
  } cases[] = {
      {Buf{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'A', 'C', 'B', 'M'}, "Iff: malformed data: not an IFF/ILBM file (no FORM ... ILBM)"},
      {form("ILBM", {chunk("BODY", {0})}), "Iff: malformed data: no BMHD chunk"},
      {form("ILBM", {chunk("BMHD", Buf(10))}), "Iff: malformed data: BMHD chunk is too short"},
      {form("ILBM", {bmhd(0, 1, 1, 0, 0)}), "Iff: malformed data: zero-sized bitmap"},
      {form("ILBM", {bmhd(1, 1, 12, 0, 0)}), "Iff: 12 bitplanes (1\u20138 with a palette, or 24)"},
      {form("ILBM", {bmhd(1, 1, 1, 3, 0)}), "Iff: masking 3"},
      {form("ILBM", {bmhd(1, 1, 24, 2, 0)}), "Iff: a transparent color in a 24-bitplane ILBM"},
      {form("ILBM", {bmhd(1, 1, 1, 0, 2)}), "Iff: compression 2 (only stored and ByteRun1)"},
      {form("PBM ", {bmhd(1, 1, 8, 1, 0)}), "Iff: PBM requires 8-bit indices without a mask plane"},
      {form("ILBM", {bmhd(1, 1, 1, 0, 0), chunk("CAMG", {0, 0})}), "Iff: malformed data: short CAMG chunk"},
      {form("ILBM", {bmhd(1, 1, 1, 0, 0), chunk("CAMG", {0, 0, 0x08, 0})}), "Iff: EHB and HAM viewport modes"},
      {form("ILBM", {bmhd(1, 1, 1, 0, 0)}), "Iff: malformed data: no BODY chunk"},
      {form("ILBM", {bmhd(1, 2, 1, 0, 0), chunk("BODY", {0, 0, 0})}), "Iff: malformed data: truncated BODY data"},
      {form("ILBM", {bmhd(65535, 65535, 24, 1, 1), chunk("BODY", {0x81, 0})}), "limit exceeded: dimensions 65535x65535 exceed max 4096x4096"},
      {form("ILBM", {bmhd(4000, 4000, 24, 0, 1), chunk("BODY", {0x81, 0})}), "limit exceeded: 48000000 bytes exceed max_alloc 4194304"},
      {form("ILBM", {bmhd(1000, 1000, 24, 0, 1), chunk("BODY", {0x81, 0})}), "limit exceeded: a 2 byte file cannot hold 3024000 bytes of image data"},
  };
  const DecodeLimits tight{1 << 24, 1 << 22, 4096, 4096, false};
  for (const auto& c : cases) {
    auto image = iff_decode(c.file, tight);
    ASSERT_FALSE(image) << c.message;
    EXPECT_EQ(image.error().message(), c.message);
  }
}
