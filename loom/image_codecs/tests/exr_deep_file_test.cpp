// Deep OpenEXR files read whole: scan-line and tiled parts built byte by byte, their samples
// and placement, and the refusals of hostile offset tables, chunks and count tables.
#include <gtest/gtest.h>

#include <cstring>

#include "loom/image_codecs/exr_deep.hpp"
#include "loom/image_codecs/exr_read.hpp"

using namespace loom::image_codecs;

namespace {
using Buf = std::vector<uint8_t>;
const DecodeLimits kRoomy{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, false};

void put32(Buf& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void put64(Buf& b, uint64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void putf(Buf& b, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  put32(b, u);
}
void attribute(Buf& b, std::string_view name, std::string_view type, const Buf& value) {
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);
  b.insert(b.end(), type.begin(), type.end());
  b.push_back(0);
  put32(b, uint32_t(value.size()));
  b.insert(b.end(), value.begin(), value.end());
}
Buf box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  Buf v;
  for (int32_t x : {x0, y0, x1, y1}) put32(v, uint32_t(x));
  return v;
}

// A deep picture: channels (all FLOAT), each pixel's samples (one value per channel per
// sample), the data and display windows, and scan lines or tiles of the given size.
struct DeepPicture {
  std::vector<std::string> channels = {"A", "B", "G", "R"};
  uint32_t width = 3, height = 2;
  std::vector<std::vector<std::vector<float>>> pixels;  // [pixel][sample][channel]
  int32_t data_x = 0, data_y = 0;
  std::array<int32_t, 4> display{0, 0, 2, 1};
  uint32_t tile = 0;  // 0: scan lines
};

struct Built {
  Buf file;
  std::vector<uint64_t> chunk_offsets;
  uint64_t table_at = 0;
};

Built build(const DeepPicture& p) {
  Buf b = {0x76, 0x2F, 0x31, 0x01};
  put32(b, 2 | 0x800);
  Buf ch;
  for (const auto& n : p.channels) {
    ch.insert(ch.end(), n.begin(), n.end());
    ch.push_back(0);
    put32(ch, 2);  // FLOAT
    put32(ch, 0);  // pLinear, reserved
    put32(ch, 1);
    put32(ch, 1);
  }
  ch.push_back(0);
  const uint32_t tw = p.tile ? p.tile : p.width, th = p.tile ? p.tile : 1;
  const uint32_t across = (p.width + tw - 1) / tw, down = (p.height + th - 1) / th;
  const uint32_t chunks = across * down;
  attribute(b, "channels", "chlist", ch);
  attribute(b, "compression", "compression", {0});
  attribute(b, "dataWindow", "box2i", box(p.data_x, p.data_y, p.data_x + int32_t(p.width) - 1, p.data_y + int32_t(p.height) - 1));
  attribute(b, "displayWindow", "box2i", box(p.display[0], p.display[1], p.display[2], p.display[3]));
  attribute(b, "lineOrder", "lineOrder", {0});
  Buf one;
  putf(one, 1.0f);
  attribute(b, "pixelAspectRatio", "float", one);
  Buf centre;
  putf(centre, 0), putf(centre, 0);
  attribute(b, "screenWindowCenter", "v2f", centre);
  attribute(b, "screenWindowWidth", "float", one);
  const std::string type = p.tile ? "deeptile" : "deepscanline";
  attribute(b, "type", "string", Buf(type.begin(), type.end()));
  Buf version, count, max_samples;
  put32(version, 1), put32(count, chunks), put32(max_samples, 8);
  attribute(b, "version", "int", version);
  attribute(b, "chunkCount", "int", count);
  attribute(b, "maxSamplesPerPixel", "int", max_samples);
  if (p.tile) {
    Buf t;
    put32(t, p.tile), put32(t, p.tile);
    t.push_back(0);  // one level, round down
    attribute(b, "tiles", "tiledesc", t);
  }
  b.push_back(0);
  Built out;
  out.table_at = b.size();
  b.resize(b.size() + 8 * chunks);
  for (uint32_t ty = 0; ty < down; ++ty)
    for (uint32_t tx = 0; tx < across; ++tx) {
      const uint32_t x0 = tx * tw, x1 = std::min(x0 + tw, p.width), y0 = ty * th, y1 = std::min(y0 + th, p.height);
      out.chunk_offsets.push_back(b.size());
      if (p.tile) {
        put32(b, tx), put32(b, ty), put32(b, 0), put32(b, 0);
      } else {
        put32(b, uint32_t(p.data_y + int32_t(y0)));
      }
      Buf table, data;
      for (uint32_t y = y0; y < y1; ++y) {
        uint32_t running = 0;
        for (uint32_t x = x0; x < x1; ++x) put32(table, running += uint32_t(p.pixels[y * p.width + x].size()));
        for (std::size_t c = 0; c < p.channels.size(); ++c)
          for (uint32_t x = x0; x < x1; ++x)
            for (const auto& sample : p.pixels[y * p.width + x]) putf(data, sample[c]);
      }
      put64(b, table.size()), put64(b, data.size()), put64(b, data.size());
      b.insert(b.end(), table.begin(), table.end());
      b.insert(b.end(), data.begin(), data.end());
    }
  for (std::size_t i = 0; i < out.chunk_offsets.size(); ++i)
    for (int k = 0; k < 8; ++k) b[out.table_at + 8 * i + k] = uint8_t(out.chunk_offsets[i] >> (8 * k));
  out.file = std::move(b);
  return out;
}

// Opaque single samples (A, B, G, R) and one empty pixel.
DeepPicture small() {
  DeepPicture p;
  p.pixels = {{{1, 0.1f, 0.2f, 0.3f}}, {}, {{1, 0.4f, 0.5f, 0.6f}},
              {{1, 0.7f, 0.8f, 0.9f}}, {{1, 1, 1, 1}}, {{1, 0, 0, 0}}};
  return p;
}

std::string error_of(const Buf& file) {
  auto r = exr_decode(file, kRoomy);
  return r ? "ok" : r.error().message();
}

}  // namespace

TEST(PictureExrDeepFile, ScanLinesAndTilesReadEverySample) {
  for (uint32_t tile : {0u, 2u}) {
    SCOPED_TRACE(tile);
    DeepPicture p = small();
    p.tile = tile;
    const Buf file = build(p).file;
    auto image = exr_decode(file, kRoomy);
    ASSERT_TRUE(image) << image.error().message();
    EXPECT_EQ(image->width, 3u);
    EXPECT_EQ(image->height, 2u);
    EXPECT_EQ(image->color_model, ColorModel::Rgba);
    auto f = *image_samples_f32(*image);
    const std::vector<float> expected = {0.3f, 0.2f, 0.1f, 1, 0, 0, 0, 0, 0.6f, 0.5f, 0.4f, 1,
                                         0.9f, 0.8f, 0.7f, 1, 1,  1, 1, 1, 0,    0,    0,    1};
    ASSERT_EQ(f.size(), expected.size());
    for (std::size_t i = 0; i < f.size(); ++i) EXPECT_NEAR(f[i], expected[i], 1e-6) << i;
  }
}

TEST(PictureExrDeepFile, PartSamplesOffsetsAndPlacement) {
  DeepPicture p = small();
  p.pixels[1] = {{0.5f, 0, 0, 0}, {1, 0, 0, 1}};  // two samples
  p.data_x = 1, p.data_y = 2;
  p.display = {0, 0, 9, 9};
  std::vector<ExrPartHeader> headers(1);
  auto& h = headers[0];
  h.deep = true, h.data_x = 1, h.data_y = 2, h.data_width = 3, h.data_height = 2;
  h.display_width = h.display_height = 10;
  h.chunk_count = 2;
  for (const auto& n : p.channels) h.channels.push_back({n, 2});
  auto deep = exr_read_deep_part(build(p).file, headers, 2 | 0x800, kRoomy);
  ASSERT_TRUE(deep) << deep.error().message();
  EXPECT_EQ(deep->pixel_offsets, (std::vector<uint64_t>{0, 1, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(deep->placed);
  EXPECT_EQ(deep->offset_x, 1);
  EXPECT_EQ(deep->offset_y, 2);
  ASSERT_EQ(deep->channels.size(), 4u);
  EXPECT_EQ(deep->channels[3].name, "R");
  EXPECT_EQ(deep->channels[3].samples, (std::vector<float>{0.3f, 0, 1, 0.6f, 0.9f, 1, 0}));
  // A data window past the display window is not placed.
  h.display_width = 2;
  EXPECT_FALSE(exr_read_deep_part(build(p).file, headers, 2 | 0x800, kRoomy)->placed);
  h.compression = 4;
  EXPECT_EQ(exr_read_deep_part(build(p).file, headers, 2 | 0x800, kRoomy).error().message(),
            "OpenExr: deep data with PIZ compression (NONE, RLE and ZIPS are supported)");
  headers[0].deep = false;
  EXPECT_EQ(exr_read_deep_part(build(p).file, headers, 2 | 0x800, kRoomy).error().message(),
            "OpenExr: malformed data: the file has no deep part");
}

TEST(PictureExrDeepFile, HostileChunksAndTables) {
  const Built good = build(small());
  auto patched = [&](uint64_t at, const Buf& bytes) {
    Buf f = good.file;
    std::copy(bytes.begin(), bytes.end(), f.begin() + std::ptrdiff_t(at));
    return f;
  };
  auto u64 = [](uint64_t v) {
    Buf b;
    put64(b, v);
    return b;
  };
  auto i32 = [](int32_t v) {
    Buf b;
    put32(b, uint32_t(v));
    return b;
  };
  const uint64_t first = good.chunk_offsets[0], second = good.chunk_offsets[1];
  const std::string m = "OpenExr: malformed data: ";
  EXPECT_EQ(error_of(patched(good.table_at, u64(good.file.size()))),
            m + "chunk offset " + std::to_string(good.file.size()) + " is outside the chunk area of the file");
  EXPECT_EQ(error_of(patched(good.table_at, u64(3))), m + "chunk offset 3 is outside the chunk area of the file");
  EXPECT_EQ(error_of(patched(first, i32(5))), m + "scan line block y=5 is outside the data window");
  EXPECT_EQ(error_of(patched(first, i32(-1))), m + "scan line block y=-1 is outside the data window");
  EXPECT_EQ(error_of(patched(good.table_at + 8, u64(first))), m + "two chunks cover block 0");
  EXPECT_EQ(error_of(patched(first + 4, u64(1u << 30))), m + "deep chunk sizes point past the end of the file");
  // Counts 1, 0 in one row: cumulative counts cannot go down.
  EXPECT_EQ(error_of(patched(first + 28 + 4, i32(0))), m + "the sample-count table decreases (malformed cumulative counts)");
  // The declared unpacked size disagrees with the counts (3 samples x 4 channels x 4 bytes).
  EXPECT_EQ(error_of(patched(first + 20, u64(40))), m + "the chunk declares 40 bytes of sample data, the count table implies 32");
  // A second chunk moved onto block 0's slot leaves block 1 unseen.
  EXPECT_EQ(error_of(patched(second, i32(0))), m + "two chunks cover block 0");
  Buf cut(good.file.begin(), good.file.begin() + std::ptrdiff_t(good.table_at + 4));
  EXPECT_EQ(error_of(cut).rfind(m, 0), 0u);
}

TEST(PictureExrDeepFile, LimitsComeBeforeAllocation) {
  const Buf file = build(small()).file;
  DecodeLimits tight = kRoomy;
  tight.max_alloc = 64;  // the 3x2x4 channel estimate is 96 bytes
  EXPECT_EQ(exr_decode(file, tight).error().kind, CodecError::Kind::LimitExceeded);
  EXPECT_EQ(exr_header_end(Buf{0x76, 0x2F, 0x31, 0x01, 2, 0, 0, 0, 'a'}), std::nullopt);
}
