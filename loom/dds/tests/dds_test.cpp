// DDS: header checks in their order, decode tables for mask, 16-bit and block formats against
// pixels known by construction, the writer's headers and mip chain, and the block encoders
// scored through the decoders.
#include <gtest/gtest.h>

#include <cstring>

#include "loom/dds/dds.hpp"

using namespace loom::dds;

namespace {

using Buf = std::vector<uint8_t>;

void put32(Buf& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A legacy header; `fourcc` 0 means a mask format.
Buf header(uint32_t w, uint32_t h, uint32_t pf_flags, uint32_t fourcc, uint32_t bits = 0, uint32_t r = 0, uint32_t g = 0,
           uint32_t b = 0, uint32_t a = 0) {
  Buf d(128, 0);
  std::memcpy(d.data(), "DDS ", 4);
  put32(d, 4, 124), put32(d, 8, 0x1007), put32(d, 12, h), put32(d, 16, w), put32(d, 76, 32), put32(d, 80, pf_flags);
  put32(d, 84, fourcc), put32(d, 88, bits), put32(d, 92, r), put32(d, 96, g), put32(d, 100, b), put32(d, 104, a);
  return d;
}
uint32_t cc(const char* s) { return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 | uint32_t(uint8_t(s[3])) << 24; }
Buf dx10(uint32_t w, uint32_t h, uint32_t dxgi, uint32_t dimension = 3, uint32_t misc = 0, uint32_t array = 1, uint32_t misc2 = 0) {
  Buf d = header(w, h, 0x4, cc("DX10"));
  d.resize(148);
  put32(d, 128, dxgi), put32(d, 132, dimension), put32(d, 136, misc), put32(d, 140, array), put32(d, 144, misc2);
  return d;
}
Buf cat(Buf a, const Buf& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(PictureDds, HeaderRefusals) {
  Buf cube = header(4, 4, 0x4, cc("DXT1"));
  put32(cube, 112, 0x200);
  cube.resize(120);
  Buf volume = header(4, 4, 0x4, cc("DXT1"));
  put32(volume, 8, 0x801007), put32(volume, 24, 2);
  struct Case {
    Buf file;
    const char* message;
  } cases[] = {
      {Buf{'D', 'D', 'S'}, "malformed DDS: missing the `DDS ` signature"},
      {Buf{'D', 'D', 'S', 'X', 0, 0, 0, 0}, "malformed DDS: missing the `DDS ` signature"},
      {Buf{'D', 'D', 'S', ' ', 124}, "malformed DDS: truncated header"},
      {cube, "unsupported DDS: cubemaps are not supported"},
      {volume, "unsupported DDS: volume textures are not supported"},
      {header(0, 4, 0x4, cc("DXT1")), "malformed DDS: texture dimensions must be nonzero"},
      {header(4, 4, 0x4, cc("DXT2")), "unsupported DDS: premultiplied-alpha DXT2/DXT4 textures are not supported"},
      {header(4, 4, 0x4, cc("BC4S")), "unsupported DDS: signed (SNORM) `BC4S` textures are not supported"},
      {header(4, 4, 0x4, 0x04030201),
       "unsupported DDS: compression `67305985` is not supported (DXT1, DXT3, DXT5, ATI1/BC4U and ATI2/BC5U are)"},
      {header(4, 4, 0x2, 0), "unsupported DDS: pixel format flags 0x2 are not RGB, luminance or a supported compression"},
      {header(4, 4, 0x40, 0, 12, 0xF), "malformed DDS: 12 bits per pixel is not 8, 16, 24 or 32"},
      {header(4, 4, 0x40, 0, 32, 0xF0F000), "malformed DDS: channel mask 0xf0f000 is not a contiguous field of a 32-bit pixel"},
      {header(4, 4, 0x40, 0, 16, 0x10000), "malformed DDS: channel mask 0x10000 is not a contiguous field of a 16-bit pixel"},
      {header(4, 4, 0x41, 0, 32, 0, 0, 0, 0xFF), "malformed DDS: the pixel format has no colour channel masks"},
      {dx10(4, 4, 71, 4), "unsupported DDS: only 2D textures are supported (resource dimension 4)"},
      {dx10(4, 4, 71, 3, 4), "unsupported DDS: cubemaps are not supported"},
      {dx10(4, 4, 71, 3, 0, 6), "unsupported DDS: texture arrays are not supported (6 textures)"},
      {dx10(4, 4, 28, 3, 0, 1, 2), "unsupported DDS: premultiplied-alpha DX10 textures are not supported (DXGI format 28)"},
      {dx10(4, 4, 81), "unsupported DDS: signed (SNORM) BC4 and BC5 textures are not supported (DXGI format 81)"},
      {dx10(4, 4, 10),
       "unsupported DDS: DXGI format 10 is not supported (BC1 to BC5, 8-bit RGBA or BGRA and 16-bit R, RG or RGBA are)"},
  };
  for (const auto& c : cases) {
    auto h = dds_parse_header(c.file);
    ASSERT_FALSE(h) << c.message;
    EXPECT_EQ(h.error().message(), c.message);
  }
  EXPECT_TRUE(dds_parse_header(dx10(4, 4, 72, 3, 0, 0)));
  // A complete header without its pixels.
  auto h = dds_parse_header(header(4, 4, 0x4, cc("DXT1")));
  ASSERT_TRUE(h);
  EXPECT_EQ(dds_level_layout(*h, 1, 1 << 20).error().message(), "malformed DDS: truncated pixel data: 8 bytes needed");
  Buf small_pitch = header(4, 1, 0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF);
  put32(small_pitch, 8, 0x100F), put32(small_pitch, 20, 8);
  h = dds_parse_header(small_pitch);
  ASSERT_TRUE(h);
  EXPECT_EQ(dds_level_layout(*h, 1, 1 << 20).error().message(), "malformed DDS: row pitch 8 is smaller than the 16-byte pixel row");
}

TEST(PictureDds, DecodeTable) {
  Buf r565 = cat(header(2, 1, 0x40, 0, 16, 0xF800, 0x07E0, 0x001F), {0x00, 0xF8, 0x10, 0x84});  // red; (16, 32, 16)
  Buf x8r8g8b8 = cat(header(1, 1, 0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF), {3, 2, 1, 9});
  Buf a1r5g5b5 = cat(header(2, 1, 0x41, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000), {0xFF, 0x7F, 0x00, 0x80});
  Buf pitched = header(1, 2, 0x20000, 0, 8, 0xFF);
  put32(pitched, 8, 0x100F), put32(pitched, 20, 3);
  pitched = cat(pitched, {7, 0, 0, 9, 0, 0});
  Buf bc1_equal = cat(header(4, 4, 0x4, cc("DXT1")), {0x00, 0xF8, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4});
  Buf bc4_six = cat(header(4, 4, 0x4, cc("ATI1")), {10, 200, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88});  // indices 0,1,2...
  struct Case {
    const char* name;
    Buf file;
    DdsLayout layout;
    Buf pixels;
  } cases[] = {
      {"565", r565, DdsLayout::Rgb, {255, 0, 0, 132, 130, 132}},
      {"X8R8G8B8", x8r8g8b8, DdsLayout::Rgb, {1, 2, 3}},
      {"A1R5G5B5", a1r5g5b5, DdsLayout::Rgba, {255, 255, 255, 0, 0, 0, 0, 255}},
      {"pitched luminance", pitched, DdsLayout::Gray, {7, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto h = dds_parse_header(c.file);
    ASSERT_TRUE(h) << h.error().message();
    EXPECT_EQ(dds_output_layout(*h), c.layout);
    auto px = dds_decode_u8(*h, 1 << 20);
    ASSERT_TRUE(px) << px.error().message();
    EXPECT_EQ(*px, c.pixels);
  }
  // BC1 with c0 == c1: transparent mode; index 3 is clear black. As BC3's colour half: opaque.
  auto h = dds_parse_header(bc1_equal);
  auto px = *dds_decode_u8(*h, 1 << 20);
  EXPECT_EQ(Buf(px.begin(), px.begin() + 16), (Buf{255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 0}));
  const uint8_t half[8] = {0x00, 0xF8, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
  EXPECT_EQ(bc1_decode_colour(half, false)[0][3], 255);
  EXPECT_EQ(bc1_decode_colour(half, false)[3], (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(bc4_palette_u8(10, 200)[6], 0);
  EXPECT_EQ(bc4_palette_u8(10, 200)[7], 255);
  EXPECT_EQ(bc4_palette_u8(200, 10)[2], 173);
  h = dds_parse_header(bc4_six);
  ASSERT_EQ(dds_output_layout(*h), DdsLayout::Gray);
  // Exact widening: 5-bit 3 is 25, 6-bit 11 is 45.
  const uint8_t widen[8] = {uint8_t(3 | (11 << 5)), uint8_t((11 >> 3) | (3 << 3)), 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(bc1_decode_colour(widen, false)[0], (std::array<uint8_t, 4>{25, 45, 25, 255}));
  // 16-bit RG: blue 0 in both decoders; 65535 -> 255, 128 -> 0.
  Buf rg = cat(dx10(1, 1, 35), {0xFF, 0xFF, 0x80, 0x00});
  h = dds_parse_header(rg);
  ASSERT_TRUE(h);
  EXPECT_EQ(*dds_decode_u8(*h, 100), (Buf{255, 0, 0}));
  EXPECT_EQ(*dds_decode_u16(*h, 100), (std::vector<uint16_t>{65535, 128, 0}));
  EXPECT_EQ(dds_decode_u16(*h, 5).error().message(), "decoded texture requires 6 bytes, exceeding limit 5");
  // A 5 x 5 BC1 texture reads 2 x 2 blocks.
  Buf five = cat(header(5, 5, 0x4, cc("DXT1")), Buf(32, 0));
  h = dds_parse_header(five);
  EXPECT_EQ(dds_decode_u8(*h, 100).value().size(), 100u);
}

TEST(PictureDds, WriterHeadersAndMipChain) {
  const Buf red{255, 0, 0, 255};
  auto one = dds_encode(1, 1, DdsLayout::Rgba, red, true, DdsCompression::Bc1);
  ASSERT_TRUE(one);
  ASSERT_EQ(one->size(), 136u);
  auto word = [](const Buf& b, std::size_t at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
  EXPECT_EQ(word(*one, 8), 0x81007u);
  EXPECT_EQ(word(*one, 20), 8u);
  EXPECT_EQ(word(*one, 28), 1u);
  EXPECT_EQ(word(*one, 108), 0x1000u);
  auto back = dds_decode_u8(*dds_parse_header(*one), 100);
  EXPECT_EQ(Buf(back->begin(), back->begin() + 4), red);

  auto bc4 = dds_encode(5, 3, DdsLayout::Gray, Buf(15, 77), true, DdsCompression::Bc4);
  ASSERT_TRUE(bc4);
  EXPECT_EQ(bc4->size(), 148u + 16 + 8 + 8);
  EXPECT_EQ(word(*bc4, 8), 0xA1007u);
  EXPECT_EQ(word(*bc4, 20), 16u);
  EXPECT_EQ(word(*bc4, 28), 3u);
  EXPECT_EQ(word(*bc4, 108), 0x401008u);
  EXPECT_EQ(word(*bc4, 128), 80u);
  EXPECT_EQ(*dds_decode_u8(*dds_parse_header(*bc4), 100), Buf(15, 77));

  // 3 x 3 halves to 1 x 1: the mean of all nine pixels.
  Buf nine(36);
  for (int i = 0; i < 9; ++i) nine[4 * i] = uint8_t(i * 10), nine[4 * i + 1] = 1, nine[4 * i + 2] = 2, nine[4 * i + 3] = 255;
  auto mips = *dds_encode(3, 3, DdsLayout::Rgba, nine, true, DdsCompression::Uncompressed);
  EXPECT_EQ(mips.size(), 128u + 36 + 4);
  EXPECT_EQ(Buf(mips.end() - 4, mips.end()), (Buf{2, 1, 40, 255}));  // B, G, R, A

  auto rgb = *dds_encode(2, 1, DdsLayout::Rgb, Buf{1, 2, 3, 4, 5, 6}, false, DdsCompression::Uncompressed);
  EXPECT_EQ(word(rgb, 20), 8u);
  EXPECT_EQ(word(rgb, 104), 0u);
  EXPECT_EQ(Buf(rgb.begin() + 128, rgb.end()), (Buf{3, 2, 1, 255, 6, 5, 4, 255}));
  EXPECT_EQ(*dds_decode_u8(*dds_parse_header(rgb), 100), (Buf{1, 2, 3, 4, 5, 6}));

  EXPECT_EQ(dds_encode(4, 4, DdsLayout::Rgb, Buf(48), false, DdsCompression::Bc1).error().message(),
            "DDS encode failed: Rgb pixels can't be written as `bc1`");
  EXPECT_TRUE(dds_encode(4, 4, DdsLayout::Rgb, Buf(48), false, DdsCompression::Bc5));
  EXPECT_EQ(dds_encode(4, 4, DdsLayout::Rgb, Buf(47), false, DdsCompression::Uncompressed).error().message(),
            "DDS encode failed: 47 bytes of pixels for a 4x4 Rgb texture");
  EXPECT_EQ(dds_encode(0, 4, DdsLayout::Rgb, {}, false, DdsCompression::Uncompressed).error().message(),
            "DDS encode failed: texture dimensions must be nonzero");
}

TEST(PictureDds, BlockEncoders) {
  RgbaBlock clear{};
  auto b = bc1_encode_block(clear, 0xFFFF);
  EXPECT_EQ(Buf(b.begin(), b.end()), (Buf{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

  RgbaBlock red;
  red.fill({255, 0, 0, 255});
  b = bc1_encode_block(red, 0xFFFF);
  EXPECT_EQ(Buf(b.begin(), b.end()), (Buf{0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}));

  RgbaBlock one_clear = red;
  one_clear[5] = {9, 9, 9, 10};
  b = bc1_encode_block(one_clear, 0xFFFF);
  EXPECT_LE(uint16_t(b[0] | b[1] << 8), uint16_t(b[2] | b[3] << 8));
  EXPECT_EQ(bc1_decode_colour(b.data(), true)[5], (std::array<uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(bc1_decode_colour(b.data(), true)[0], (std::array<uint8_t, 4>{255, 0, 0, 255}));

  // A gradient is reproduced closely through the decoder.
  RgbaBlock ramp;
  for (int i = 0; i < 16; ++i) ramp[i] = {uint8_t(i * 16), uint8_t(255 - i * 16), 64, 255};
  b = bc1_encode_block(ramp, 0xFFFF);
  auto decoded = bc1_decode_colour(b.data(), true);
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(decoded[i][k], ramp[i][k], 40) << i;  // four levels over a 240-wide ramp

  // Partial block: absent pixels take index 0.
  b = bc1_encode_block(ramp, 0x1111);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(b[4 + row] & 0xFC, 0);

  RgbaBlock alpha = red;
  alpha[0][3] = 255, alpha[1][3] = 8, alpha[2][3] = 9;
  auto b2 = bc2_encode_block(alpha, 0xFFFF);
  EXPECT_EQ(b2[0], 0x0F);
  EXPECT_EQ(b2[1] & 0x0F, 1);

  std::array<uint8_t, 16> v{};
  for (int i = 0; i < 16; ++i) v[i] = i % 2 ? 255 : 0;
  v[3] = 100;
  auto c = bc4_encode_channel(v, 0xFFFF);
  EXPECT_EQ(c[0], 100);
  EXPECT_EQ(c[1], 100);
  auto back = bc4_decode_u8(c.data());
  EXPECT_EQ(Buf(back.begin(), back.end()), Buf(v.begin(), v.end()));
  for (int i = 0; i < 16; ++i) v[i] = uint8_t(10 + i * 190 / 15);
  c = bc4_encode_channel(v, 0xFFFF);
  EXPECT_EQ(c[0], 200);
  EXPECT_EQ(c[1], 10);
  for (int i = 0; i < 16; ++i) v[i] = i % 2 ? 255 : 0;
  c = bc4_encode_channel(v, 0xFFFF);
  EXPECT_EQ(c[0], 255);
  EXPECT_EQ(c[1], 0);

  // BC5 ignores blue.
  Buf rgb1(48), rgb2(48);
  for (int i = 0; i < 16; ++i) rgb1[3 * i] = rgb2[3 * i] = uint8_t(i * 9), rgb1[3 * i + 2] = 0, rgb2[3 * i + 2] = uint8_t(i * 13);
  EXPECT_EQ(*dds_encode(4, 4, DdsLayout::Rgb, rgb1, false, DdsCompression::Bc5),
            *dds_encode(4, 4, DdsLayout::Rgb, rgb2, false, DdsCompression::Bc5));
}
