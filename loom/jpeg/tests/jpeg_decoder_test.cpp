#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "fixtures.hpp"
#include "loom/jpeg/jpeg.hpp"

using loom::jpeg::jpeg_decode;

namespace {

struct Options {
  int components = 3;
  int h = 2, v = 2;  // luma sampling (chroma 1 x 1)
  bool progressive = false;
  int restart_rows = 0;
  int quality = 90;
  bool arithmetic = false;
};

std::vector<uint8_t> encode(uint32_t w, uint32_t h, const std::vector<uint8_t>& samples, const Options& o) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = o.components;
  c.in_color_space = o.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, o.quality, TRUE);
  if (o.components == 3) c.comp_info[0].h_samp_factor = o.h, c.comp_info[0].v_samp_factor = o.v;
  if (o.progressive) jpeg_simple_progression(&c);
  c.restart_in_rows = o.restart_rows;
  c.arith_code = o.arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < h) {
    JSAMPROW row = const_cast<uint8_t*>(samples.data()) + c.next_scanline * w * o.components;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

std::vector<uint8_t> reference(const std::vector<uint8_t>& file, int components) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), file.size());
  jpeg_read_header(&d, TRUE);
  d.out_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  d.dct_method = JDCT_FLOAT;
  d.do_fancy_upsampling = TRUE;
  jpeg_start_decompress(&d);
  std::vector<uint8_t> out(std::size_t(d.output_width) * d.output_height * components);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = out.data() + std::size_t(d.output_scanline) * d.output_width * components;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return out;
}

std::vector<uint8_t> smooth(uint32_t w, uint32_t h, int components) {
  std::vector<uint8_t> out;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < components; ++c)
        out.push_back(uint8_t(128 + 100 * std::sin(0.05 * x + 0.9 * c) * std::cos(0.07 * y + 0.4 * c)));
  return out;
}

}  // namespace

TEST(PictureJpegDecoder, MatchesLibjpegTurboOnItsOwnFiles) {
  struct Case {
    const char* name;
    uint32_t w, h;
    Options o;
  } cases[] = {
      {"420", 61, 37, {}},
      {"444", 40, 24, {.h = 1, .v = 1}},
      {"422", 33, 17, {.h = 2, .v = 1}},
      {"grey", 50, 31, {.components = 1}},
      {"progressive 420", 61, 37, {.progressive = true}},
      {"progressive grey", 29, 45, {.components = 1, .progressive = true}},
      {"restarts", 64, 64, {.restart_rows = 1}},
      {"progressive restarts", 64, 40, {.progressive = true, .restart_rows = 2}},
      {"arithmetic 420", 61, 37, {.arithmetic = true}},
      {"arithmetic grey", 50, 31, {.components = 1, .arithmetic = true}},
      {"arithmetic progressive", 61, 37, {.progressive = true, .arithmetic = true}},
      {"arithmetic progressive grey", 29, 45, {.components = 1, .progressive = true, .arithmetic = true}},
      {"arithmetic restarts", 64, 64, {.restart_rows = 1, .arithmetic = true}},
      {"arithmetic progressive restarts", 64, 40, {.progressive = true, .restart_rows = 2, .arithmetic = true}},
      {"arithmetic high quality", 48, 48, {.h = 1, .v = 1, .quality = 100, .arithmetic = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = encode(c.w, c.h, smooth(c.w, c.h, c.o.components), c.o);
    if (c.o.arithmetic) {
      auto frame = loom::jpeg::jpeg_find_frame_header(file);
      ASSERT_TRUE(frame);
      EXPECT_EQ(frame->marker, c.o.progressive ? 0xCA : 0xC9);
    }
    auto ours = jpeg_decode(file, 1 << 20, 1 << 24, false, 0);
    ASSERT_TRUE(ours) << ours.error().text;
    EXPECT_FALSE(ours->incomplete);
    ASSERT_EQ(ours->width, c.w);
    ASSERT_EQ(ours->components, c.o.components);
    auto theirs = reference(file, c.o.components);
    ASSERT_EQ(ours->samples8.size(), theirs.size());
    // Both use a float IDCT; upsampling differs (bilinear against libjpeg's triangle filter).
    int worst = 0;
    double sum = 0;
    for (std::size_t i = 0; i < theirs.size(); ++i) {
      int d = std::abs(int(ours->samples8[i]) - int(theirs[i]));
      worst = std::max(worst, d);
      sum += d;
    }
    EXPECT_LE(worst, c.o.components == 1 || (c.o.h == 1 && c.o.v == 1) ? 2 : 12);
    EXPECT_LT(sum / double(theirs.size()), 1.5);
  }
}

TEST(PictureJpegDecoder, TruncatedStreamsAndRefusals) {
  const auto file = encode(64, 64, smooth(64, 64, 3), {});
  std::vector<uint8_t> cut(file.begin(), file.begin() + file.size() * 2 / 3);
  auto partial = jpeg_decode(cut, 1 << 20, 1 << 24, false, 0);
  ASSERT_TRUE(partial) << partial.error().text;
  EXPECT_TRUE(partial->incomplete);

  auto text = [](std::vector<uint8_t> bytes) {
    auto r = jpeg_decode(bytes, 1 << 20, 1 << 24, false, 0);
    return r ? std::string("ok") : r.error().text;
  };
  EXPECT_EQ(text({1, 2}), "not a JPEG stream");
  EXPECT_EQ(text({0xFF, 0xD8}), "no frame header");
  std::vector<uint8_t> sof = {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x11, 0, 0xFF, 0xD9};
  EXPECT_EQ(text(sof), "the file ends before any image data");
  auto with = [&](uint8_t marker, uint8_t precision, uint8_t nf) {
    auto b = sof;
    b[3] = marker, b[6] = precision, b[11] = nf;
    return text(b);
  };
  EXPECT_EQ(with(0xC3, 8, 1), "lossless JPEG is not supported");
  EXPECT_EQ(with(0xC5, 8, 1), "hierarchical JPEG is not supported");
  EXPECT_EQ(with(0xC0, 16, 1), "16-bit DCT JPEG is not supported");
  EXPECT_EQ(with(0xC0, 8, 2), "JPEG with 2 components is not supported");
  auto zero_width = sof;
  zero_width[9] = zero_width[10] = 0;
  EXPECT_EQ(text(zero_width), "zero-sized image 0x8");
  auto huge = sof;
  huge[7] = huge[8] = huge[9] = huge[10] = 0xFF;
  auto r = jpeg_decode(huge, 1 << 20, 1 << 24, false, 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, loom::jpeg::JpegError::Kind::Limits);
  EXPECT_EQ(r.error().text, "4294836225 pixels exceed max 1048576");
  std::vector<uint8_t> scan_first = {0xFF, 0xD8, 0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0};
  EXPECT_EQ(text(scan_first), "scan before the frame header");
}

TEST(PictureJpegDecoder, FrameHeaderLocator) {
  const auto file = encode(8, 8, smooth(8, 8, 3), {});
  auto frame = loom::jpeg::jpeg_find_frame_header(file);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->marker, 0xC0);
  EXPECT_EQ(frame->payload[2], 8);  // precision, after the two length bytes
  std::vector<uint8_t> stray = {0xFF, 0xD8, 0xFF, 0xE0, 0, 2, 0x00, 0xFF, 0xC0, 0, 2};
  EXPECT_FALSE(loom::jpeg::jpeg_find_frame_header(stray));
}

TEST(PictureJpegDecoder, ArithmeticConditioningSegments) {
  auto text = [](std::vector<uint8_t> dac) {
    std::vector<uint8_t> b = {0xFF, 0xD8, 0xFF, 0xCC, 0, uint8_t(dac.size() + 2)};
    b.insert(b.end(), dac.begin(), dac.end());
    b.insert(b.end(), {0xFF, 0xD9});
    auto r = jpeg_decode(b, 1 << 20, 1 << 24, false, 0);
    return r ? std::string("ok") : r.error().text;
  };
  EXPECT_EQ(text({0x10, 0}), "DAC Kx out of range");
  EXPECT_EQ(text({0x10, 64}), "DAC Kx out of range");
  EXPECT_EQ(text({0x14, 5}), "bad DAC table id");
  EXPECT_EQ(text({0x20, 5}), "bad DAC table class");
  EXPECT_EQ(text({0x00, 0x12}), "DAC conditioning has L > U");
  EXPECT_EQ(text({0x11, 5, 0x01}), "DAC segment too short");
  EXPECT_EQ(text({0x11, 5, 0x03, 0x21}), "no frame header");  // valid entries are kept
}

TEST(PictureJpegDecoder, ArithmeticScanEnds) {
  // A scan ending at the EOI decodes whole although the decoder reads ahead; without the EOI
  // the data runs out inside the last blocks and the image comes out incomplete.
  const auto file = encode(32, 32, smooth(32, 32, 3), {.arithmetic = true});
  auto whole = jpeg_decode(file, 1 << 20, 1 << 24, false, 0);
  ASSERT_TRUE(whole) << whole.error().text;
  EXPECT_FALSE(whole->incomplete);
  std::vector<uint8_t> no_eoi(file.begin(), file.end() - 2);
  auto cut = jpeg_decode(no_eoi, 1 << 20, 1 << 24, false, 0);
  ASSERT_TRUE(cut) << cut.error().text;
  EXPECT_TRUE(cut->incomplete);

  // A restart marker that is missing ends the scan at the first block after the restart point.
  auto restarts = encode(32, 32, smooth(32, 32, 1), {.components = 1, .restart_rows = 1, .arithmetic = true});
  for (std::size_t i = 0; i + 1 < restarts.size(); ++i)
    if (restarts[i] == 0xFF && restarts[i + 1] == 0xD0) {
      restarts.erase(restarts.begin() + std::ptrdiff_t(i), restarts.begin() + std::ptrdiff_t(i) + 2);
      break;
    }
  auto missing = jpeg_decode(restarts, 1 << 20, 1 << 24, false, 0);
  ASSERT_TRUE(missing) << missing.error().text;
  EXPECT_TRUE(missing->incomplete);
}
