// Deep OpenEXR: block unpacking for each compression with its size checks, and flattening of
// deep samples (channel choice, depth order, compositing, un-premultiplying, placement).
#include <gtest/gtest.h>

#include <cmath>

#include <zlib.h>

#include "loom/image_codecs/exr_deep.hpp"

using namespace loom::image_codecs;

namespace {
using Buf = std::vector<uint8_t>;
const DecodeLimits kRoomy{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, false};

// The filters applied before packing: interleave halves, then the predictor.
Buf filter(const Buf& raw) {
  Buf t(raw.size());
  const std::size_t half = (raw.size() + 1) / 2;
  for (std::size_t i = 0; i < raw.size(); ++i) (i % 2 == 0 ? t[i / 2] : t[half + i / 2]) = raw[i];
  Buf out(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) out[i] = i == 0 ? t[0] : uint8_t(t[i] - t[i - 1] + 128);
  return out;
}
Buf zip(const Buf& b) {
  uLongf n = compressBound(uLong(b.size()));
  Buf out(n);
  compress(out.data(), &n, b.data(), uLong(b.size()));
  out.resize(n);
  return out;
}
DeepChannel channel(std::string name, std::vector<float> s) { return DeepChannel{std::move(name), std::move(s), 2}; }
}  // namespace

TEST(PictureExrDeep, BlockDecompression) {
  Buf filtered{0x01, 0x80, 0x80, 0x02};
  ASSERT_TRUE(exr_undo_predictor_interleave(filtered));
  EXPECT_EQ(filtered, (Buf{0x01, 0x01, 0x01, 0x83}));
  for (uint8_t c : {0, 1, 2}) EXPECT_TRUE(deep_block_decompress(c, {}, 0, "x")->empty());
  Buf raw(64);
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * i % 251);
  // RLE of the filtered bytes as literals.
  Buf f = filter(raw), rle{uint8_t(-int(f.size()))};
  rle.insert(rle.end(), f.begin(), f.end());
  EXPECT_EQ(*deep_block_decompress(1, rle, raw.size(), "block"), raw);
  EXPECT_EQ(deep_block_decompress(1, Buf{0x7F, 0x41}, 127, "block").error().message(),
            "OpenExr: malformed data: block: RLE data expands past 127 bytes");
  EXPECT_EQ(deep_block_decompress(1, Buf{0x7F}, 200, "block").error().message(),
            "OpenExr: malformed data: block: RLE run points past the compressed data");
  EXPECT_EQ(deep_block_decompress(1, Buf{0x00, 0x41}, 5, "block").error().message(),
            "OpenExr: malformed data: block: RLE data expands to 1 bytes, expected 5");
  ASSERT_NE(zip(filter(raw)).size(), raw.size() - 1);  // not mistaken for a stored block
  ASSERT_NE(zip(filter(raw)).size(), raw.size() + 1);
  EXPECT_EQ(*deep_block_decompress(2, zip(filter(raw)), raw.size(), "block"), raw);
  EXPECT_EQ(deep_block_decompress(2, zip(filter(raw)), raw.size() - 1, "block").error().message(),
            "OpenExr: malformed data: block: zlib data expands past 63 bytes");
  EXPECT_EQ(deep_block_decompress(2, zip(filter(raw)), raw.size() + 1, "block").error().message(),
            "OpenExr: malformed data: block: zlib data expands to 64 bytes, expected 65");
  EXPECT_EQ(deep_block_decompress(2, Buf{1, 2, 3}, 10, "block").error().message(), "OpenExr: malformed data: block: zlib data is malformed");
  EXPECT_EQ(deep_block_decompress(0, Buf{1, 2}, 3, "block").error().message(),
            "OpenExr: malformed data: block: expected 3 uncompressed bytes, found 2");
  EXPECT_EQ(deep_block_decompress(4, Buf{1}, 3, "block").error().message(),
            "OpenExr: deep data with PIZ compression (NONE, RLE and ZIPS are supported)");
  EXPECT_EQ(*deep_block_decompress(4, Buf{1, 2, 3}, 3, "block"), (Buf{1, 2, 3}));  // stored as is
}

TEST(PictureExrDeep, Flattening) {
  auto flat = [](std::vector<DeepChannel> channels, std::vector<uint64_t> offsets, uint32_t w = 1) {
    DeepSamples d;
    d.channels = std::move(channels);
    d.pixel_offsets = std::move(offsets);
    d.width = w, d.height = 1;
    return exr_flatten_deep(d, kRoomy);
  };
  auto f32 = [](const ImageBuffer& image) { return *image_samples_f32(image); };
  // R, G, B without alpha or depth: the first sample wins.
  auto image = flat({channel("R", {0.2f, 0.9f}), channel("G", {0.3f, 0.9f}), channel("B", {0.4f, 0.9f})}, {0, 2});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->color_model, ColorModel::Rgb);
  EXPECT_EQ(f32(*image), (std::vector<float>{0.2f, 0.3f, 0.4f}));
  ASSERT_EQ(image->notes.size(), 1u);
  EXPECT_EQ(image->notes[0].a, 2u);
  // Y and A: (0.5, 0.5) then (1.0, 1.0) give alpha 1, grey 1.0.
  image = flat({channel("Y", {0.5f, 1.0f}), channel("A", {0.5f, 1.0f})}, {0, 2});
  EXPECT_EQ(image->color_model, ColorModel::GrayA);
  EXPECT_EQ(f32(*image), (std::vector<float>{1.0f, 1.0f}));
  // Premultiplied one sample: R 0.25 at alpha 0.5 gives 0.5.
  image = flat({channel("R", {0.25f}), channel("G", {0.25f}), channel("B", {0.25f}), channel("A", {0.5f})}, {0, 1});
  EXPECT_EQ(f32(*image), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
  // Depth order: Z 3, NaN, 1 composite as 1, 3, NaN.
  image = flat({channel("Y", {0.3f, 0.9f, 0.1f}), channel("Z", {3.0f, NAN, 1.0f})}, {0, 3});
  EXPECT_EQ(f32(*image), (std::vector<float>{0.1f}));
  // A lone channel of any name is grey; an empty pixel stays zero.
  image = flat({channel("depth", {7.0f})}, {0, 0, 1}, 2);
  EXPECT_EQ(f32(*image), (std::vector<float>{0.0f, 7.0f}));
  EXPECT_EQ(flat({channel("R", {}), channel("G", {}), channel("Z", {})}, {0, 0}).error().message(),
            "OpenExr: no R/G/B or Y channels in the deep part");
  // Placement on the display window.
  DeepSamples d;
  d.channels = {channel("Y", {0.5f})};
  d.pixel_offsets = {0, 1};
  d.width = d.height = 1;
  d.placed = true, d.display_width = 3, d.display_height = 2, d.offset_x = 2, d.offset_y = 1;
  image = exr_flatten_deep(d, kRoomy);
  ASSERT_TRUE(image);
  EXPECT_EQ(f32(*image), (std::vector<float>{0, 0, 0, 0, 0, 0.5f}));
  EXPECT_EQ(image->notes[0].kind, uint8_t(DecodeNoteKind::CanvasPlacement));
}
