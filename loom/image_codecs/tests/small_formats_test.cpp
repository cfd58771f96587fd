// Netpbm, XPM, PCX and Targa: decode tables against pixels known by construction, round trips
// through the writers, and hostile headers refused before any pixel memory is reserved.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/small_formats.hpp"

using namespace loom::image_codecs;

namespace {

using Buf = std::vector<uint8_t>;
const DecodeLimits kRoomy{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, false};
const DecodeLimits kTight{1 << 20, 1 << 22, 4096, 4096, false};

Buf text(std::string_view s) { return Buf(s.begin(), s.end()); }
Buf cat(Buf a, const Buf& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(PicturePnm, DecodeTable) {
  struct Case {
    const char* name;
    Buf file;
    ColorModel model;
    SampleType type;
    Buf pixels;
  } cases[] = {
      {"P1 with comment between digits", text("P1\n2 1\n# c\n0\n1"), ColorModel::Gray, SampleType::U8, {255, 0}},
      {"P1 digits run together", text("P1 4 1 0110"), ColorModel::Gray, SampleType::U8, {255, 0, 0, 255}},
      {"P4 nine wide ignores padding", cat(text("P4 9 1\n"), {0x80, 0x7F}), ColorModel::Gray, SampleType::U8,
       {0, 255, 255, 255, 255, 255, 255, 255, 255}},
      {"P2 maxval 15 scales", text("P2 2 1 15 15 +0"), ColorModel::Gray, SampleType::U8, {255, 0}},
      {"P5 extra byte ignored", cat(text("P5 2 1 255\n"), {7, 9, 1}), ColorModel::Gray, SampleType::U8, {7, 9}},
      {"P5 16-bit big-endian", cat(text("P5 1 1 65535\n"), {0x12, 0x34}), ColorModel::Gray, SampleType::U16, {0x34, 0x12}},
      {"P5 maxval 1000", cat(text("P5 1 1 1000\n"), {0x03, 0xE8}), ColorModel::Gray, SampleType::U16, {0xFF, 0xFF}},
      {"P3", text("P3 1 1 255 1 2 3"), ColorModel::Rgb, SampleType::U8, {1, 2, 3}},
      {"P6", cat(text("P6 1 1 255\n"), {4, 5, 6}), ColorModel::Rgb, SampleType::U8, {4, 5, 6}},
      {"PAM depth 4 no tuple", cat(text("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nENDHDR  \r\n"), {1, 2, 3, 4}),
       ColorModel::Rgba, SampleType::U8, {1, 2, 3, 4}},
      {"PAM black and white", cat(text("P7 WIDTH 2 HEIGHT 1 DEPTH 1 MAXVAL 1 TUPLTYPE BLACKANDWHITE ENDHDR\n"), {0, 1}),
       ColorModel::Gray, SampleType::U8, {0, 255}},
      {"PAM CMYK", cat(text("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n"), {9, 8, 7, 6}),
       ColorModel::Cmyk, SampleType::U8, {9, 8, 7, 6}},
      {"Pf little-endian rows bottom first", cat(text("Pf 1 2 -1.0\n"), {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40}),
       ColorModel::Gray, SampleType::F32, {0, 0, 0, 0x40, 0, 0, 0x80, 0x3F}},
      {"Pf big-endian", cat(text("Pf 1 1 1\n"), {0x3F, 0x80, 0, 0}), ColorModel::Gray, SampleType::F32, {0, 0, 0x80, 0x3F}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(image_format_sniff(c.file), ImageFormat::Pnm);
    auto image = image_decode_by_format(ImageFormat::Pnm, c.file, kRoomy);
    ASSERT_TRUE(image) << image.error().message();
    EXPECT_EQ(image->color_model, c.model);
    EXPECT_EQ(image->sample_type, c.type);
    EXPECT_EQ(image->pixels, c.pixels);
  }
}

TEST(PicturePnm, RefusesBadFilesWithTheirMessages) {
  struct Case {
    Buf file;
    const char* message;
  } cases[] = {
      {text("X1"), "Pnm: malformed data: not a Netpbm file"},
      {text("P9 1 1"), "Pnm: malformed data: unknown Netpbm subtype"},
      {text("P6 0 1 255\n"), "invalid image: zero-sized image 0x1"},
      {cat(text("P5 2 1 255\n"), {7}), "Pnm: malformed data: truncated raster"},
      {text("P2 1 1 15 16"), "Pnm: malformed data: sample exceeds maxval"},
      {text("P2 1 1 15 -1"), "Pnm: malformed data: invalid integer in header"},
      {text("P2 2 1 15 1"), "Pnm: malformed data: unexpected end of header"},
      {text("P5 1 1 70000\n"), "Pnm: malformed data: invalid maxval 70000"},
      {text("P5 1 1 255"), "Pnm: malformed data: missing whitespace after header"},
      {text("P1 1 1 2"), "Pnm: malformed data: invalid PBM digit"},
      {text("P1 2 1 0"), "Pnm: malformed data: truncated raster"},
      {text("Pf 1 1 0\n    "), "Pnm: malformed data: invalid PFM scale"},
      {text("Pf 1 1 inf\n    "), "Pnm: malformed data: invalid PFM scale"},
      {text("P7 WIDTH 1 HEIGHT 1 DEPTH 1 ENDHDR\n"), "Pnm: malformed data: incomplete PAM header"},
      {text("P7 WIDTH 1 HEIGHT 1 DEPTH 1 MAXVAL 255 FOO"), "Pnm: malformed data: unknown PAM header field"},
      {text("P7 WIDTH 1 HEIGHT 1 DEPTH 1 MAXVAL 255 ENDHDR x\n"), "Pnm: malformed data: unexpected data after PAM ENDHDR"},
      {text("P7 WIDTH 1 HEIGHT 1 DEPTH 1 MAXVAL 255 ENDHDR"), "Pnm: malformed data: unterminated PAM ENDHDR line"},
      {text("P7 WIDTH 1 HEIGHT 1 DEPTH 4 MAXVAL 255 TUPLTYPE GRAYSCALE ENDHDR\n"),
       "Pnm: PAM tuple type \"GRAYSCALE\" with depth 4"},
      {text("P7 WIDTH 1 HEIGHT 1 DEPTH 3 MAXVAL 255 TUPLTYPE RGB TUPLTYPE RGB ENDHDR\n"),
       "Pnm: PAM tuple type \"RGB RGB\" with depth 3"},
      // Hostile sizes: refused by the limits before any raster memory.
      {text("P6 4294967295 4294967295 255\n"), "limit exceeded: dimensions 4294967295x4294967295 exceed max 4096x4096"},
      {text("P6 1000 1000 65535\n"), "limit exceeded: 6000000 bytes exceed max_alloc 4194304"},
      {text("P3 1024 1024 255\n1 2 3"), "Pnm: malformed data: unexpected end of header"},
  };
  for (const auto& c : cases) {
    auto image = pnm_decode(c.file, kTight);
    ASSERT_FALSE(image) << c.message;
    EXPECT_EQ(image.error().message(), c.message);
  }
}

TEST(PicturePnm, WriterRoundTripsEveryLayout) {
  struct Case {
    ColorModel model;
    SampleType type;
    const char* magic;
  } cases[] = {
      {ColorModel::Gray, SampleType::U16, "P5\n3 2\n65535\n"},
      {ColorModel::Rgb, SampleType::U8, "P6\n3 2\n255\n"},
      {ColorModel::GrayA, SampleType::U8, "P7\nWIDTH 3\nHEIGHT 2\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n"},
      {ColorModel::CmykA, SampleType::U16, "P7\nWIDTH 3\nHEIGHT 2\nDEPTH 5\nMAXVAL 65535\nTUPLTYPE CMYK_ALPHA\nENDHDR\n"},
      {ColorModel::Rgb, SampleType::F32, "PF\n3 2\n-1.0\n"},
      {ColorModel::Gray, SampleType::F32, "Pf\n3 2\n-1.0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.magic);
    const uint64_t n = 3 * 2 * channel_count(c.model) * sample_bytes(c.type);
    Buf pixels(n);
    for (uint64_t i = 0; i < n; ++i) pixels[i] = uint8_t(i * 37 + 11);
    if (c.type == SampleType::F32)
      for (uint64_t i = 3; i < n; i += 4) pixels[i] = 0x3F;  // finite floats
    auto image = *image_from_raw_buffer(3, 2, c.model, c.type, pixels);
    auto file = image_encode_by_format(image, ImageFormat::Pnm, EncodeOptions{});
    ASSERT_TRUE(file) << file.error().message();
    EXPECT_EQ(std::string(file->begin(), file->begin() + std::strlen(c.magic)), c.magic);
    auto back = image_decode_by_format(ImageFormat::Pnm, *file, kRoomy);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->color_model, c.model);
    EXPECT_EQ(back->sample_type, c.type);
    EXPECT_EQ(back->pixels, pixels);
  }
  auto half = *image_from_raw_buffer(1, 1, ColorModel::Gray, SampleType::F16, {0, 0x3C});
  EXPECT_EQ(pnm_encode(half, SampleType::F16, ColorModel::Gray).error().message(), "Pnm: encode failed: unsupported sample F16");
  auto rgba = *image_from_raw_buffer(1, 1, ColorModel::Rgba, SampleType::F32, Buf(16));
  EXPECT_EQ(pnm_encode(rgba, SampleType::F32, ColorModel::Rgba).error().message(), "Pnm: encode failed: PFM cannot store Rgba");
}

namespace {
const char kXpm3[] =
    "/* XPM */\n"
    "static char * x[] = {\n"
    "/* columns rows colors chars-per-pixel */\n"
    "\"3 2 4 1 0 0\",  // hot spot fields are ignored\n"
    "\"a c #FFF\",\n"
    "\"\\\" m black c #ff0000\",\n"
    "\"b c None\",\n"
    "\". c light goldenrod yellow\",\n"
    "/* pixels */ \"a\\\"b\",\n"
    "\"..a\"};\n";
}

TEST(PictureXpm, DecodesBothFormsAgainstTheirPalettes) {
  auto image = image_decode_by_format(ImageFormat::Xpm, text(kXpm3), kRoomy);
  ASSERT_TRUE(image) << image.error().message();
  EXPECT_EQ(image->color_model, ColorModel::Rgba);
  EXPECT_EQ(image->pixels, (Buf{255, 255, 255, 255, 255, 0, 0, 255, 0, 0, 0, 0,  //
                                  250, 250, 210, 255, 250, 250, 210, 255, 255, 255, 255, 255}));
  auto plain = text("! XPM2\n! a comment\n2 1 2 2\nab c gray\n! c teal\nab! \n");
  image = image_decode_by_format(ImageFormat::Xpm, plain, kRoomy);
  ASSERT_TRUE(image) << image.error().message();
  EXPECT_EQ(image->pixels, (Buf{190, 190, 190, 255, 0, 128, 128, 255}));
}

TEST(PictureXpm, ColourValues) {
  using C = std::optional<std::array<uint8_t, 4>>;
  struct Case {
    const char* value;
    C colour;
  } cases[] = {
      {"nOnE", std::array<uint8_t, 4>{0, 0, 0, 0}},
      {"#fff", std::array<uint8_t, 4>{255, 255, 255, 255}},
      {"#FFFFffffFFFF", std::array<uint8_t, 4>{255, 255, 255, 255}},
      {"#102030", std::array<uint8_t, 4>{16, 32, 48, 255}},
      {"#fffff", std::nullopt},
      {"#ggg", std::nullopt},
      {"light_goldenrod-yellow", std::array<uint8_t, 4>{250, 250, 210, 255}},
      {"Gray50", std::array<uint8_t, 4>{127, 127, 127, 255}},
      {"maroon", std::array<uint8_t, 4>{176, 48, 96, 255}},
      {"navy blue", std::array<uint8_t, 4>{0, 0, 128, 255}},
      {"fuchsia", std::array<uint8_t, 4>{255, 0, 255, 255}},
      {"no such colour", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(xpm_parse_colour(c.value), c.colour) << c.value;
}

TEST(PictureXpm, RefusesBadFilesWithTheirMessages) {
  auto xpm = [](std::string body) { return text("/* XPM */\n" + body); };
  struct Case {
    Buf file;
    const char* message;
  } cases[] = {
      {text("/* XP"), "Xpm: malformed data: not an XPM2/XPM3 image"},
      {xpm("/* open"), "Xpm: malformed data: unterminated C comment"},
      {xpm("\"1 1 1 1\\"), "Xpm: malformed data: truncated C escape"},
      {xpm("\"1 1 1 1"), "Xpm: malformed data: unterminated XPM string"},
      {xpm(""), "Xpm: malformed data: missing image header"},
      {xpm("\"1 1 1\""), "Xpm: malformed data: missing chars per pixel"},
      {xpm("\"1 x 1 1\""), "Xpm: malformed data: invalid height"},
      {xpm("\"1 1 0 1\""), "Xpm: malformed data: invalid XPM dimensions, palette size or chars per pixel"},
      {xpm("\"1 1 1 9\""), "Xpm: malformed data: invalid XPM dimensions, palette size or chars per pixel"},
      {xpm("\"4294967296 1 1 1\""), "Xpm: malformed data: width overflow"},
      {xpm("\"100000 100000 1 1\""), "limit exceeded: dimensions 100000x100000 exceed max 4096x4096"},
      {xpm("\"1 1 1 1\" \"a c red\""), "Xpm: malformed data: truncated palette or image rows"},
      {xpm("\"1 1 1 2\" \"a\" \"aa\""), "Xpm: malformed data: truncated colour key"},
      {xpm("\"1 1 1 1\" \"a s sym\" \"a\""), "Xpm: malformed data: unsupported or missing XPM colour"},
      {xpm("\"1 1 2 1\" \"a c red\" \"a c blue\" \"a\""), "Xpm: malformed data: duplicate XPM palette key"},
      {xpm("\"2 2 1 1\" \"a c red\" \"aa\" \"a\""), "Xpm: malformed data: XPM row has the wrong width"},
      {xpm("\"1 1 1 1\" \"a c red\" \"b\""), "Xpm: malformed data: unknown palette key"},
  };
  for (const auto& c : cases) {
    auto image = xpm_decode(c.file, kTight);
    ASSERT_FALSE(image) << c.message;
    EXPECT_EQ(image.error().message(), c.message);
  }
  EXPECT_EQ(image_encode_by_format(*image_from_raw_buffer(1, 1, ColorModel::Rgb, SampleType::U8, {1, 2, 3}),
                                   ImageFormat::Xpm, EncodeOptions{})
                .error()
                .kind,
            CodecError::Kind::Unsupported);
}

namespace {
// A PCX header with the fields the cases vary; 16-colour palette entry i is (i, 2i, 3i).
Buf pcx_header(unsigned bpp, unsigned planes, uint16_t w, uint16_t h, uint16_t bpl, uint16_t palette_info = 1,
                 uint16_t dpi_x = 0, uint16_t dpi_y = 0) {
  Buf b(128, 0);
  b[0] = 10, b[1] = 5, b[2] = 1, b[3] = uint8_t(bpp);
  b[8] = uint8_t(w - 1), b[9] = uint8_t((w - 1) >> 8), b[10] = uint8_t(h - 1), b[11] = uint8_t((h - 1) >> 8);
  b[12] = uint8_t(dpi_x), b[13] = uint8_t(dpi_x >> 8), b[14] = uint8_t(dpi_y), b[15] = uint8_t(dpi_y >> 8);
  for (int i = 0; i < 16; ++i) b[16 + 3 * i] = uint8_t(i), b[17 + 3 * i] = uint8_t(2 * i), b[18 + 3 * i] = uint8_t(3 * i);
  b[65] = uint8_t(planes), b[66] = uint8_t(bpl), b[67] = uint8_t(bpl >> 8), b[68] = uint8_t(palette_info);
  return b;
}
}  // namespace

TEST(PicturePcx, DecodeTable) {
  Buf palette256(769, 0);
  palette256[0] = 12;
  for (int i = 0; i < 256; ++i) palette256[1 + 3 * i] = uint8_t(255 - i), palette256[2 + 3 * i] = 7, palette256[3 + 3 * i] = uint8_t(i);
  struct Case {
    const char* name;
    Buf file;
    ColorModel model;
    Buf pixels;
  } cases[] = {
      // Planar 16 colours: pixel 0 index 0b0101, pixel 1 index 0b1010.
      {"1 bit, 4 planes", cat(pcx_header(1, 4, 2, 1, 1), {0x80, 0x40, 0x80, 0x40}), ColorModel::Rgb,
       {5, 10, 15, 10, 20, 30}},
      {"4 bit, 1 plane", cat(pcx_header(4, 1, 2, 1, 1), {0x3C}), ColorModel::Rgb, {3, 6, 9, 12, 24, 36}},
      {"8 bit, 3 planes with a run", cat(pcx_header(8, 3, 2, 1, 2), {0xC2, 9, 1, 2, 3, 4}), ColorModel::Rgb,
       {9, 1, 3, 9, 2, 4}},
      {"8 bit, 4 planes", cat(pcx_header(8, 4, 1, 1, 1), {1, 2, 3, 4}), ColorModel::Rgba, {1, 2, 3, 4}},
      {"8 bit greyscale", cat(pcx_header(8, 1, 2, 1, 2, 2), {0xC1, 0xC5, 9}), ColorModel::Rgb, {0xC5, 0xC5, 0xC5, 9, 9, 9}},
      {"8 bit with trailing palette", cat(cat(pcx_header(8, 1, 2, 1, 2), {0, 100}), palette256), ColorModel::Rgb,
       {255, 7, 0, 155, 7, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(image_format_sniff(c.file), ImageFormat::Pcx);
    auto image = image_decode_by_format(ImageFormat::Pcx, c.file, kRoomy);
    ASSERT_TRUE(image) << image.error().message();
    EXPECT_EQ(image->color_model, c.model);
    EXPECT_EQ(image->pixels, c.pixels);
    EXPECT_FALSE(image->metadata.resolution);
  }
  auto dpi = pcx_decode(cat(pcx_header(8, 4, 1, 1, 1, 1, 300, 300), {1, 2, 3, 4}), kRoomy);
  ASSERT_TRUE(dpi && dpi->metadata.resolution);
  EXPECT_EQ(dpi->metadata.resolution->x, 300);
  EXPECT_FALSE(pcx_decode(cat(pcx_header(8, 4, 1, 1, 1, 1, 300, 0), {1, 2, 3, 4}), kRoomy)->metadata.resolution);
}

TEST(PicturePcx, RefusesBadFilesWithTheirMessages) {
  auto with = [](Buf b, std::size_t at, uint8_t v) {
    b[at] = v;
    return b;
  };
  const Buf ok = pcx_header(8, 4, 1, 1, 1);
  const char* kHeader = "Pcx: malformed data: invalid PCX header or unsupported pixel layout";
  struct Case {
    Buf file;
    const char* message;
  } cases[] = {
      {Buf(ok.begin(), ok.begin() + 127), kHeader},
      {with(ok, 0, 5), kHeader},
      {with(ok, 1, 6), kHeader},
      {with(ok, 2, 0), kHeader},
      {pcx_header(8, 2, 1, 1, 1), kHeader},
      {pcx_header(4, 2, 1, 1, 1), kHeader},
      {pcx_header(8, 1, 1, 1, 1), "Pcx: malformed data: 8-bit indexed PCX has no 256-colour palette"},
      {cat(pcx_header(8, 1, 64, 10, 64, 2), Buf(29, 0)), "Pcx: malformed data: PCX pixel data is too short for the declared image"},
      {cat(pcx_header(8, 4, 2, 1, 2), {1, 2, 3, 4, 5, 6, 0xC3, 1}), "Pcx: malformed data: RLE packet crosses a scanline or has zero length"},
      {cat(pcx_header(8, 4, 2, 1, 2), {0xC0, 1, 0, 0, 0, 0, 0}), "Pcx: malformed data: RLE packet crosses a scanline or has zero length"},
      {cat(pcx_header(8, 4, 2, 1, 2), {1, 2, 3, 4, 5, 6, 7, 0xC1}), "Pcx: malformed data: truncated RLE packet"},
      {cat(pcx_header(8, 4, 2, 2, 2), {0xC8, 1, 0xC7, 1}), "Pcx: malformed data: truncated pixel RLE"},
      {pcx_header(8, 4, 65535, 65535, 65535), "limit exceeded: dimensions 65535x65535 exceed max 4096x4096"},
  };
  for (const auto& c : cases) {
    auto image = pcx_decode(c.file, kTight);
    ASSERT_FALSE(image) << c.message;
    EXPECT_EQ(image.error().message(), c.message);
  }
}

TEST(PictureTga, WritesRunLengthPackets) {
  auto one = tga_encode(*image_from_raw_buffer(1, 1, ColorModel::Rgb, SampleType::U8, {10, 20, 30}));
  ASSERT_TRUE(one);
  ASSERT_EQ(one->size(), 48u);
  EXPECT_EQ((*one)[2], 10);
  EXPECT_EQ((*one)[16], 24);
  EXPECT_EQ(Buf(one->begin() + 18, one->begin() + 22), (Buf{0x00, 0x1E, 0x14, 0x0A}));
  EXPECT_EQ(std::string(one->end() - 18, one->end() - 1), "TRUEVISION-XFILE.");
  EXPECT_EQ(image_format_sniff(*one), ImageFormat::Tga);

  auto packets = [](Buf row, ColorModel m) {
    const uint32_t w = uint32_t(row.size() / channel_count(m));
    auto file = *tga_encode(*image_from_raw_buffer(w, 1, m, SampleType::U8, row));
    return Buf(file.begin() + 18, file.end() - 26);
  };
  EXPECT_EQ(packets(Buf(300, 5), ColorModel::Gray), (Buf{0xFF, 5, 0xFF, 5, 0xAB, 5}));
  EXPECT_EQ(packets({1, 2, 3, 3, 4}, ColorModel::Gray), (Buf{0x01, 1, 2, 0x81, 3, 0x00, 4}));
  Buf distinct(200);
  for (int i = 0; i < 200; ++i) distinct[i] = uint8_t(i);
  auto raw = packets(distinct, ColorModel::Gray);
  ASSERT_EQ(raw.size(), 202u);
  EXPECT_EQ(raw[0], 127);
  EXPECT_EQ(raw[129], 71);
  EXPECT_EQ(packets({7, 9, 7, 9}, ColorModel::GrayA), (Buf{0x81, 7, 9}));

  auto file = *tga_encode(*image_from_raw_buffer(1, 1, ColorModel::GrayA, SampleType::U8, {7, 9}));
  EXPECT_EQ(file[2], 11);
  EXPECT_EQ(file[16], 16);
  EXPECT_EQ(file[17], 8);
}

TEST(PictureTga, RefusesLayoutsItCannotStore) {
  EXPECT_EQ(tga_encode(*image_from_raw_buffer(1, 1, ColorModel::Gray, SampleType::U16, {0, 0})).error().message(),
            "Tga: encode failed: U16 samples (Targa stores 8 bits)");
  EXPECT_EQ(tga_encode(*image_from_raw_buffer(1, 1, ColorModel::Cmyk, SampleType::U8, {0, 0, 0, 0})).error().message(),
            "Tga: encode failed: no Targa layout for Cmyk");
  EXPECT_EQ(tga_encode(*image_from_raw_buffer(70000, 1, ColorModel::Gray, SampleType::U8, Buf(70000))).error().message(),
            "Tga: encode failed: dimensions exceed 65535x65535: 70000x1");
  // Through the dispatch a 16-bit CMYK picture is converted first.
  auto cmyk = *image_from_raw_buffer(1, 1, ColorModel::Cmyk, SampleType::U16, Buf(8));
  auto out = image_encode_by_format(cmyk, ImageFormat::Tga, EncodeOptions{});
  ASSERT_TRUE(out) << out.error().message();
  EXPECT_EQ((*out)[16], 24);
}
