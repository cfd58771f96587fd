// The header probes behind the grading of mislabelled pictures: stream extents, declined
// layouts, the TIFF directory walk and its bounds, and the decode workspace estimates.

#include <gtest/gtest.h>

#include <cstring>

#include "picture_probes.hpp"

namespace penloom::validate {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }
void append(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }
void le16(Bytes& b, std::uint32_t v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); }
void le32(Bytes& b, std::uint32_t v) { le16(b, v & 0xFFFF); le16(b, v >> 16); }
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A little-endian classic TIFF written directory by directory; values up to four bytes inline.
struct TiffEntrySpec {
  std::uint16_t tag, type;
  std::uint32_t count, value;
};
struct TiffBuilder {
  Bytes b = bytes_of(std::string_view("II*\0\0\0\0\0", 8));
  // Appends a directory and returns its offset; `next` is patched later with link().
  std::uint32_t directory(const std::vector<TiffEntrySpec>& entries) {
    const auto at = static_cast<std::uint32_t>(b.size());
    le16(b, static_cast<std::uint32_t>(entries.size()));
    for (const auto& e : entries) {
      le16(b, e.tag);
      le16(b, e.type);
      le32(b, e.count);
      le32(b, e.value);
    }
    le32(b, 0);
    return at;
  }
  void first(std::uint32_t offset) { put32(b, 4, offset); }
  void link(std::uint32_t from, std::uint32_t to) {
    const std::uint32_t n = b[from] | (b[from + 1] << 8);
    put32(b, from + 2 + 12 * n, to);
  }
};

AlternateImageBudget plenty() { return {1u << 30, 1u << 30}; }

TEST(ValidatePictureProbes, StreamExtentStopsAtTheEndOfEachFormatsStream) {
  Bytes png = bytes_of("\x89PNG\r\n\x1A\n");
  le32(png, 0);  // an empty chunk with big-endian length 0
  append(png, "IHDRxxxx");
  append(png, std::string_view("\0\0\0\0IENDyyyy", 12));
  const std::size_t png_end = png.size();
  png.resize(png.size() + 100, 'z');
  EXPECT_EQ(picture_stream_extent(kPictureFormatPng, png), png_end);

  Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x03, 0x01, 0x11, 0xFF, 0x00, 0x22, 0xFF, 0xD3, 0x33, 0xFF, 0xD9};
  const std::size_t jpeg_end = jpeg.size();
  jpeg.push_back(0x44);
  EXPECT_EQ(picture_stream_extent(kPictureFormatJpeg, jpeg), jpeg_end);
  jpeg.resize(jpeg_end - 2);  // no end of image: the whole part
  EXPECT_EQ(picture_stream_extent(kPictureFormatJpeg, jpeg), jpeg.size());

  Bytes riff = bytes_of("RIFF");
  le32(riff, 11);
  riff.resize(40, 0);
  EXPECT_EQ(picture_stream_extent(kPictureFormatWebP, riff), 40u);
  put32(riff, 4, 12);
  EXPECT_EQ(picture_stream_extent(kPictureFormatWebP, riff), 20u);

  Bytes gif = bytes_of("GIF89a");
  gif.insert(gif.end(), {1, 0, 1, 0, 0x00, 0, 0});
  gif.insert(gif.end(), {',', 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 2, 1, 0, 0});
  gif.push_back(';');
  const std::size_t gif_end = gif.size();
  gif.resize(gif.size() + 20, 'q');
  EXPECT_EQ(picture_stream_extent(kPictureFormatGif, gif), gif_end);

  Bytes tiff = TiffBuilder().b;
  EXPECT_EQ(picture_stream_extent(kPictureFormatTiff, tiff), tiff.size());
}

TEST(ValidatePictureProbes, DeclinedLayoutsAreNamed) {
  const auto frame = [](std::uint8_t marker) {
    return Bytes{0xFF, 0xD8, 0xFF, marker, 0x00, 0x0B, 8, 0, 1, 0, 1, 1, 1, 0x11, 0, 0xFF, 0xD9};
  };
  EXPECT_EQ(declined_layout_reason(kPictureFormatJpeg, frame(0xC0)), std::nullopt);
  EXPECT_EQ(declined_layout_reason(kPictureFormatJpeg, frame(0xC7)), "a differential (hierarchical) JPEG frame");
  const auto webp = [](std::uint8_t tag) {
    Bytes b = bytes_of("RIFF");
    le32(b, 30);
    append(b, "WEBPVP8 ");
    le32(b, 14);
    b.push_back(tag);
    b.resize(34, 0);
    return b;
  };
  EXPECT_EQ(declined_layout_reason(kPictureFormatWebP, webp(0x01)), "a first VP8 frame that is not a keyframe");
  EXPECT_EQ(declined_layout_reason(kPictureFormatWebP, webp(0x00)), std::nullopt);
}

TEST(ValidateTiffWalk, HeadersAndFirstDirectoriesThatCannotBeWalkedAreRejected) {
  auto budget = plenty();
  TiffBuilder t;
  const auto empty = tiff_walk_start(t.b, budget);
  const auto* r = std::get_if<TiffWalkRejected>(&empty);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->message, "the first TIFF directory is missing or cut off");
  Bytes wrong = t.b;
  wrong[2] = 41;
  const auto outcome = tiff_walk_start(wrong, budget);
  ASSERT_TRUE(std::holds_alternative<TiffWalkRejected>(outcome));
  EXPECT_EQ(std::get<TiffWalkRejected>(outcome).message, "not a TIFF or BigTIFF header");
}

TEST(ValidateTiffWalk, ChainsCyclesAndSharedSubdirectories) {
  auto budget = plenty();
  {
    TiffBuilder t;
    const auto a = t.directory({{256, 3, 1, 1}});
    const auto b = t.directory({{256, 3, 1, 1}});
    t.first(a);
    t.link(a, b);
    const auto outcome = tiff_walk_start(t.b, budget);
    ASSERT_TRUE(std::holds_alternative<TiffWalkCompleted>(outcome));
    EXPECT_EQ(std::get<TiffWalkCompleted>(outcome).pages, (std::vector<std::uint64_t>{a, b}));
    t.link(b, a);
    EXPECT_TRUE(std::holds_alternative<TiffWalkMalformedOrCyclic>(tiff_walk_start(t.b, budget)));
  }
  {
    // Two SubIFD pointers to one directory: parsed once, and not a cycle.
    TiffBuilder t;
    const auto shared = t.directory({{256, 3, 1, 1}});
    const auto b = t.directory({{330, 4, 1, shared}});
    const auto a = t.directory({{330, 4, 1, shared}});
    t.first(a);
    t.link(a, b);
    const auto outcome = tiff_walk_start(t.b, budget);
    ASSERT_TRUE(std::holds_alternative<TiffWalkCompleted>(outcome));
    EXPECT_EQ(std::get<TiffWalkCompleted>(outcome).pages, (std::vector<std::uint64_t>{a, b}));
  }
}

TEST(ValidateTiffWalk, BoundsAndBudgetEndTheWalk) {
  {
    TiffBuilder t;
    std::vector<TiffEntrySpec> many;
    for (std::uint16_t i = 0; i < 9000; ++i) many.push_back({static_cast<std::uint16_t>(i + 1), 3, 1, 1});
    t.first(t.directory(many));
    auto budget = plenty();
    const auto outcome = tiff_walk_start(t.b, budget);
    ASSERT_TRUE(std::holds_alternative<TiffWalkBounded>(outcome));
    EXPECT_EQ(std::get<TiffWalkBounded>(outcome).stop_reason, "TIFF directory entrycount bound");
  }
  {
    TiffBuilder t;
    std::uint32_t previous = t.directory({{256, 3, 1, 1}});
    t.first(previous);
    for (int i = 1; i < 1025; ++i) {
      const auto next = t.directory({{256, 3, 1, 1}});
      t.link(previous, next);
      previous = next;
    }
    auto budget = plenty();
    const auto outcome = tiff_walk_start(t.b, budget);
    ASSERT_TRUE(std::holds_alternative<TiffWalkBounded>(outcome));
    EXPECT_EQ(std::get<TiffWalkBounded>(outcome).stop_reason, "TIFF directory count bound");
    AlternateImageBudget small{600, 1u << 30};
    const auto starved = tiff_walk_start(t.b, small);
    ASSERT_TRUE(std::holds_alternative<TiffWalkBounded>(starved));
    EXPECT_EQ(std::get<TiffWalkBounded>(starved).stop_reason, "alternate image decode budget");
  }
  {
    // A GPS pointer with two values: the children are malformed; the queued sibling is left
    // for the resumed pass.
    TiffBuilder t;
    const auto exif = t.directory({{256, 3, 1, 1}});
    const auto a = t.directory({{330, 4, 1, exif}, {34853, 3, 2, 0}});
    t.first(a);
    auto budget = plenty();
    auto outcome = tiff_walk_start(t.b, budget);
    ASSERT_TRUE(std::holds_alternative<TiffWalkMalformedOrCyclic>(outcome));
  }
}

TEST(ValidateTiffWalk, SkippedDirectoriesSuspendTheFirstPass) {
  TiffBuilder t;
  const auto good = t.directory({{256, 3, 1, 1}});
  const auto broken = static_cast<std::uint32_t>(t.b.size());
  le16(t.b, 0);  // a directory with no entries
  le32(t.b, 0);
  const auto a = t.directory({{330, 4, 2, 0}});
  const auto values = static_cast<std::uint32_t>(t.b.size());
  le32(t.b, broken);
  le32(t.b, good);
  put32(t.b, a + 2 + 8, values);
  t.first(a);
  auto budget = plenty();
  auto outcome = tiff_walk_start(t.b, budget);
  ASSERT_TRUE(std::holds_alternative<TiffWalkSuspended>(outcome));
  auto resumed = tiff_walk_resume(std::move(std::get<TiffWalkSuspended>(outcome).walk), budget);
  EXPECT_TRUE(std::holds_alternative<TiffWalkMalformedOrCyclic>(resumed));
}

TEST(ValidateDecodeEstimates, FormatsAndTiffPages) {
  const Bytes ten_thousand(10000, 0);
  EXPECT_EQ(estimate_decode_workspace(kPictureFormatPng, ten_thousand, 1000, 5, std::nullopt).bytes, 81536u);
  EXPECT_EQ(estimate_decode_workspace(kPictureFormatJpeg, ten_thousand, 33, 5, std::nullopt).bytes, 154688u);
  EXPECT_EQ(estimate_decode_workspace(kPictureFormatTiff, ten_thousand, 33, 5, std::nullopt).bytes, 0u);

  // One strip (RowsPerStrip above the height): one worker, no whole-image extra for one sample.
  TiffBuilder t;
  const auto dir = t.directory({{256, 3, 1, 10}, {257, 3, 1, 10}, {258, 3, 1, 16}, {262, 3, 1, 3}, {278, 3, 1, 100}});
  t.first(dir);
  const auto page = read_tiff_page(t.b, dir);
  ASSERT_TRUE(page);
  EXPECT_EQ(tiff_chunk_dimensions(t.b, *page), (std::pair<std::uint64_t, std::uint64_t>{10, 10}));
  const std::uint64_t directory = 4096 + 64 * 5;
  const std::uint64_t chunk = 10 * 10 * 1 * 2;
  const std::uint64_t palette = 24576 + 393216;
  EXPECT_EQ(estimate_decode_workspace(kPictureFormatTiff, t.b, 10, 10, page).bytes,
            palette + 8192 + 2 * chunk + directory);
}

TEST(ValidateDecodeEstimates, JpegStripLayouts) {
  // Tables ending exactly at their end of image are accepted; a byte after it declines the page.
  const Bytes tables = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xD9};
  const Bytes strip = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 8, 0, 8, 0, 8, 1, 1, 0x11, 0,
                       0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 63, 0, 0x12, 0xFF, 0xD9};
  const auto build = [&](const Bytes& t_bytes, const Bytes& s_bytes) {
    TiffBuilder t;
    const auto tables_at = static_cast<std::uint32_t>(t.b.size());
    t.b.insert(t.b.end(), t_bytes.begin(), t_bytes.end());
    const auto strip_at = static_cast<std::uint32_t>(t.b.size());
    t.b.insert(t.b.end(), s_bytes.begin(), s_bytes.end());
    const auto dir = t.directory({{256, 3, 1, 8}, {257, 3, 1, 8}, {259, 3, 1, 7}, {273, 4, 1, strip_at},
                                  {279, 4, 1, static_cast<std::uint32_t>(s_bytes.size())},
                                  {347, 7, static_cast<std::uint32_t>(t_bytes.size()), tables_at}});
    t.first(dir);
    return std::pair{t.b, *read_tiff_page(t.b, dir)};
  };
  {
    const auto [data, page] = build(tables, strip);
    EXPECT_EQ(check_tiff_jpeg_layout(data, page), TiffJpegLayout::Assessable);
    EXPECT_TRUE(estimate_decode_workspace(kPictureFormatTiff, data, 8, 8, page).ok);
  }
  Bytes longer = tables;
  longer.push_back(0);
  EXPECT_EQ(check_tiff_jpeg_layout(build(longer, strip).first, build(longer, strip).second), TiffJpegLayout::Declined);
  const Bytes empty_strip = {0xFF, 0xD8, 0xFF, 0xD9};
  EXPECT_EQ(check_tiff_jpeg_layout(build(tables, empty_strip).first, build(tables, empty_strip).second),
            TiffJpegLayout::Declined);
}

TEST(ValidateDecodeEstimates, AProgressiveFrameTooShortForItsComponentsFailsTheScan) {
  const Bytes frame = {0xFF, 0xC2, 0x00, 0x10, 8, 0x00, 0x40, 0x00, 0x40, 3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11};
  JpegScan scan;
  jpeg_scan_markers(scan, frame, {}, 0, true);
  EXPECT_TRUE(scan.failed);
  const auto workspace = jpeg_frame_workspace(scan);
  ASSERT_TRUE(workspace);
  EXPECT_GE(workspace->workspace, 8192u * 2 * 2);
}

}  // namespace
}  // namespace penloom::validate
