#include <gtest/gtest.h>

#include <penloom/fonts/font_database.hpp>
#include <penloom/fonts/font_file.hpp>

#include "test_fonts.hpp"

namespace penloom::fonts {
namespace {

std::string load_error(const std::vector<uint8_t>& data) {
  auto r = font_data_load(data);
  return r ? "ok" : r.error().message();
}

std::vector<uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

TEST(FontFile, SniffsEveryContainer) {
  EXPECT_EQ(font_kind_sniff(std::vector<uint8_t>{0, 1, 0, 0}), FontKind::TrueType);
  EXPECT_EQ(font_kind_sniff(bytes_of("true")), FontKind::TrueType);
  EXPECT_EQ(font_kind_sniff(bytes_of("typ1")), FontKind::TrueType);
  EXPECT_EQ(font_kind_sniff(bytes_of("OTTO")), FontKind::OpenType);
  EXPECT_EQ(font_kind_sniff(bytes_of("ttcf")), FontKind::Collection);
  EXPECT_EQ(font_kind_sniff(bytes_of("wOFF")), FontKind::Woff);
  EXPECT_EQ(font_kind_sniff(bytes_of("wOF2")), FontKind::Woff2);
  EXPECT_EQ(font_kind_sniff(bytes_of("OTT")), std::nullopt);
  EXPECT_EQ(font_kind_sniff(bytes_of("PK\3\4")), std::nullopt);
}

TEST(FontFile, RefusesWithTheDisplayTexts) {
  EXPECT_EQ(load_error({}), "the font file is empty");
  EXPECT_EQ(load_error(bytes_of("OTT")), "not a font file (TrueType, OpenType, TTC, WOFF or WOFF2)");
  std::vector<uint8_t> big(FONT_FILE_LIMIT, 0);
  big[1] = 1;
  EXPECT_EQ(load_error(big), "ok");  // exactly the limit passes, unchanged
  big.push_back(0);
  EXPECT_EQ(load_error(big), "the font is too large (51 MB; file limit 50 MB, unpacked limit 128 MB)");
  auto typ1 = bytes_of("typ1 whatever follows");
  EXPECT_EQ(*font_data_load(typ1), typ1);
  using E = FontFileError;
  EXPECT_EQ((E{E::AlreadyAvailable{{"A", "B"}}}.message()), "already available: A, B");
  EXPECT_EQ(E{E::TooManyAdded{}}.message(), "too many added fonts (at most 1000); remove some first");
  EXPECT_EQ(E{E::NotAdded{"Foo"}}.message(), "Foo isn't a font you added");
  EXPECT_EQ(E{E::Unreadable{"x"}}.message(), "the font couldn't be read: x");
}

TEST(FontFile, WoffAndWoff2Unpack) {
  auto db = testing::fresh_db();
  for (const char* family : {"Source Sans 3", "Noto Sans Hebrew"}) {
    auto sfnt = testing::compiled_bytes(*db, family);
    auto woff = testing::make_woff1(sfnt);
    auto unpacked = font_data_load(woff);
    ASSERT_TRUE(unpacked) << unpacked.error().message();
    auto face = FontFace::from_data(FontData::shared(loom::Arc<std::vector<uint8_t>>::make(*unpacked)), 0);
    ASSERT_TRUE(face);
    EXPECT_EQ((*face)->family(), family);
    EXPECT_TRUE((*face)->has_char(family[0] == 'S' ? 'A' : 0x05D0));

    auto woff2 = testing::make_woff2(sfnt);
    ASSERT_FALSE(woff2.empty());
    auto unpacked2 = font_data_load(woff2);
    ASSERT_TRUE(unpacked2) << unpacked2.error().message();
    auto face2 = FontFace::from_data(FontData::shared(loom::Arc<std::vector<uint8_t>>::make(*unpacked2)), 0);
    ASSERT_TRUE(face2);
    EXPECT_EQ((*face2)->family(), family);
    EXPECT_EQ((*face2)->glyph_index('A'), (*face)->glyph_index('A'));
  }
}

// Offsets of the WOFF2 table directory entries' length fields.
std::vector<size_t> woff2_length_fields(const std::vector<uint8_t>& w) {
  std::vector<size_t> out;
  size_t count = (w[12] << 8) | w[13], at = 48;
  for (size_t i = 0; i < count; ++i) {
    uint8_t flags = w[at++];
    uint8_t known = flags & 0x3F, version = flags >> 6;
    if (known == 63) at += 4;
    bool glyf_loca = known == 10 || known == 11;
    out.push_back(at);
    while (w[at] & 0x80) ++at;
    ++at;
    if (glyf_loca ? version == 0 : version != 0) {
      out.back() = at;  // the transform length is the stored length
      while (w[at] & 0x80) ++at;
      ++at;
    }
  }
  return out;
}

TEST(FontFile, BrokenWebFontsEndInTheirErrors) {
  auto db = testing::fresh_db();
  auto sfnt = testing::compiled_bytes(*db, "Noto Sans Hebrew");
  auto woff2 = testing::make_woff2(sfnt);
  // A stream that inflates one byte short of (or past) what the directory declares.
  for (int delta : {+1, -1}) {
    auto broken = woff2;
    size_t field = woff2_length_fields(broken).back();
    while (broken[field] & 0x80) ++field;  // last byte of the number
    ASSERT_TRUE(int(broken[field]) + delta >= 0 && int(broken[field]) + delta < 0x80);
    broken[field] = uint8_t(broken[field] + delta);
    EXPECT_EQ(load_error(broken), "the web font couldn't be read: GenericError") << delta;
  }
  // Truncated web fonts.
  for (size_t keep : {size_t(8), size_t(60), woff2.size() / 2}) {
    std::vector<uint8_t> cut(woff2.begin(), woff2.begin() + long(keep));
    EXPECT_EQ(load_error(cut), "the web font couldn't be read: GenericError") << keep;
  }
  auto woff = testing::make_woff1(sfnt);
  std::vector<uint8_t> cut_woff(woff.begin(), woff.begin() + long(woff.size() / 2));
  EXPECT_EQ(load_error(cut_woff), "the web font couldn't be read: GenericError");
  // A WOFF whose entries declare more than the unpacked limit is refused before unpacking.
  auto huge = woff;
  huge[44 + 12] = 0x09;  // first entry's uncompressed length: over 150 MB
  EXPECT_EQ(load_error(huge).rfind("the font is too large (", 0), 0u);
  // A WOFF wrapping a WOFF.
  auto inner = bytes_of("wOFF");
  inner.resize(64, 0);
  std::vector<uint8_t> fake_sfnt = {0, 1, 0, 0, 0, 1, 0, 16, 0, 0, 0, 0};
  fake_sfnt.resize(12 + 16, 0);
  fake_sfnt[12] = 'A';
  fake_sfnt[20] = 0, fake_sfnt[23] = 28, fake_sfnt[27] = 64;
  fake_sfnt.insert(fake_sfnt.end(), inner.begin(), inner.end());
  auto wrapped = testing::make_woff1(fake_sfnt);
  // The encoder puts the sfnt flavor at byte 4; make the unpacked data begin with wOFF.
  wrapped[4] = 'w', wrapped[5] = 'O', wrapped[6] = 'F', wrapped[7] = 'F';
  EXPECT_EQ(load_error(wrapped), "the web font couldn't be read: it doesn't hold a TrueType or OpenType font");
}

TEST(FontFile, ReadsFilesUpToTheLimit) {
  testing::TempDir dir;
  auto path = dir.path / "f.ttf";
  std::filesystem::resize_file((testing::write_file(path, {}), path), FONT_READ_LIMIT);
  auto read = font_file_read(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), FONT_READ_LIMIT);
  std::filesystem::resize_file(path, FONT_READ_LIMIT + 1);
  EXPECT_FALSE(font_file_read(path));
  EXPECT_FALSE(font_file_read(dir.path / "missing.ttf"));
}

}  // namespace
}  // namespace penloom::fonts

#include <brotli/encode.h>

#include <stdexcept>

#include <loom/base/panic.hpp>

#include "woff2_decoder.hpp"

namespace penloom::fonts {
namespace {

// A WOFF2 file whose directory declares one transformed glyf table of `glyf` bytes.
std::vector<uint8_t> woff2_with_glyf_directory(size_t glyf_size) {
  std::vector<uint8_t> w(48, 0);
  w[0] = 'w', w[1] = 'O', w[2] = 'F', w[3] = '2';
  w[13] = 1;       // one table
  w.push_back(10);  // glyf, transform version 0: transformed
  auto base128 = [&](uint32_t v) {
    std::vector<uint8_t> bytes;
    do {
      bytes.insert(bytes.begin(), uint8_t(v & 0x7F));
      v >>= 7;
    } while (v);
    for (size_t i = 0; i + 1 < bytes.size(); ++i) bytes[i] |= 0x80;
    w.insert(w.end(), bytes.begin(), bytes.end());
  };
  base128(uint32_t(glyf_size * 2));  // length in the sfnt
  base128(uint32_t(glyf_size));      // transform length: the stored length
  return w;
}

// A transformed glyf table with one simple glyph of `contours` contours of `points` points each.
std::vector<uint8_t> transformed_glyf(uint16_t contours, uint32_t points) {
  std::vector<uint8_t> t(36, 0);
  t[5] = 1;  // one glyph
  std::vector<uint8_t> contour_stream = {uint8_t(contours >> 8), uint8_t(contours)};
  std::vector<uint8_t> point_stream;
  for (uint16_t i = 0; i < contours; ++i) {
    point_stream.push_back(253);
    point_stream.push_back(uint8_t(points >> 8));
    point_stream.push_back(uint8_t(points));
  }
  auto put32 = [&](size_t at, uint32_t v) {
    t[at] = uint8_t(v >> 24), t[at + 1] = uint8_t(v >> 16), t[at + 2] = uint8_t(v >> 8), t[at + 3] = uint8_t(v);
  };
  put32(8, uint32_t(contour_stream.size()));
  put32(12, uint32_t(point_stream.size()));
  t.insert(t.end(), contour_stream.begin(), contour_stream.end());
  t.insert(t.end(), point_stream.begin(), point_stream.end());
  return t;
}

std::vector<uint8_t> brotli(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out(BrotliEncoderMaxCompressedSize(in.size()) + 64);
  size_t n = out.size();
  BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, in.size(), in.data(), &n, out.data());
  out.resize(n);
  return out;
}

TEST(FontFile, Woff2GlyphPointCheck) {
  struct Case {
    uint16_t contours;
    uint32_t points;
    bool ok;
  };
  // 65,536 points in one glyph pass; one more does not.
  for (const Case& c : {Case{1, 65535, true}, Case{2, 32768, true}, Case{2, 32769, false}, Case{4, 16385, false}}) {
    auto glyf = transformed_glyf(c.contours, c.points);
    auto file = woff2_with_glyf_directory(glyf.size());
    uint8_t flag = 9;
    auto r = woff2_decompress_checked(brotli(glyf), glyf.size(), file, flag);
    EXPECT_EQ(bool(r), c.ok) << c.contours << "x" << c.points;
    EXPECT_EQ(flag, c.ok ? 0 : 1);
    if (!r) {
      EXPECT_EQ(r.error(), "a glyph has more than 65536 points");
    }
  }
  // A stream that inflates to another size than declared leaves the flag alone.
  auto glyf = transformed_glyf(1, 10);
  auto file = woff2_with_glyf_directory(glyf.size());
  uint8_t flag = 7;
  auto longer = woff2_decompress_checked(brotli(glyf), glyf.size() - 1, file, flag);
  ASSERT_FALSE(longer);
  EXPECT_EQ(longer.error(), "the compressed data doesn't have the size the directory gives");
  EXPECT_EQ(flag, 7);
  EXPECT_FALSE(woff2_decompress_checked(std::vector<uint8_t>{1, 2, 3}, 10, file, flag));
  // A truncated transformed table counts as a glyph check failure.
  auto cut = std::vector<uint8_t>(glyf.begin(), glyf.begin() + 20);
  auto r = woff2_decompress_checked(brotli(cut), cut.size(), woff2_with_glyf_directory(cut.size()), flag);
  ASSERT_FALSE(r);
  EXPECT_EQ(flag, 1);
}

// The WOFF2 table decoder is foreign code: a size it refuses on a damaged file is that file's
// error, but a panic raised under it (our own output writer runs inside it) is not swallowed.
TEST(FontFile, Woff2DecoderFailuresAreNotSwallowed) {
  auto db = testing::fresh_db();
  auto woff2 = testing::make_woff2(testing::compiled_bytes(*db, "Noto Sans Hebrew"));
  ASSERT_FALSE(woff2.empty());
  auto real = woff2_unpack(woff2, woff2_decoder());
  ASSERT_TRUE(real) << real.error();
  EXPECT_EQ(font_kind_sniff(*real), FontKind::TrueType);

  Woff2Convert refuses_size = [](const uint8_t*, size_t, woff2::WOFF2Out*) -> bool {
    throw std::length_error("vector::_M_default_append");
  };
  auto refused = woff2_unpack(woff2, refuses_size);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "damaged file");

  Woff2Convert panics = [](const uint8_t*, size_t, woff2::WOFF2Out*) -> bool { loom::panic("output within bounds"); };
  EXPECT_THROW((void)woff2_unpack(woff2, panics), loom::Panic);
  Woff2Convert fails = [](const uint8_t*, size_t, woff2::WOFF2Out*) { return false; };
  EXPECT_EQ(woff2_unpack(woff2, fails).error(), "GenericError");
  EXPECT_EQ(woff2_unpack(woff2, nullptr).error(), "GenericError");
}

}  // namespace
}  // namespace penloom::fonts

#include "database_state.hpp"

namespace penloom::fonts {
namespace {

// A collection of whole fonts, each keeping its own tables.
std::vector<uint8_t> make_collection(const std::vector<std::vector<uint8_t>>& fonts) {
  auto be16 = [](const std::vector<uint8_t>& b, size_t at) { return uint16_t((b[at] << 8) | b[at + 1]); };
  auto be32 = [](const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
  };
  auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 24), b[at + 1] = uint8_t(v >> 16), b[at + 2] = uint8_t(v >> 8), b[at + 3] = uint8_t(v);
  };
  std::vector<uint8_t> out(12 + 4 * fonts.size(), 0);
  out[0] = 't', out[1] = 't', out[2] = 'c', out[3] = 'f', out[5] = 1;
  put32(out, 8, uint32_t(fonts.size()));
  std::vector<size_t> dirs;
  for (size_t f = 0; f < fonts.size(); ++f) {
    put32(out, 12 + 4 * f, uint32_t(out.size()));
    dirs.push_back(out.size());
    size_t n = be16(fonts[f], 4);
    out.insert(out.end(), fonts[f].begin(), fonts[f].begin() + long(12 + 16 * n));
  }
  for (size_t f = 0; f < fonts.size(); ++f) {
    size_t n = be16(fonts[f], 4);
    for (size_t i = 0; i < n; ++i) {
      size_t rec = 12 + 16 * i;
      uint32_t off = be32(fonts[f], rec + 8), len = be32(fonts[f], rec + 12);
      put32(out, dirs[f] + rec + 8, uint32_t(out.size()));
      out.insert(out.end(), fonts[f].begin() + off, fonts[f].begin() + off + len);
      out.resize((out.size() + 3) & ~size_t(3), 0);
    }
  }
  return out;
}

TEST(FontFile, Woff2CollectionsUnpackToTheirFaces) {
  auto db = testing::fresh_db();
  auto ttc = make_collection({testing::compiled_bytes(*db, "Noto Sans Hebrew"), testing::compiled_bytes(*db, "Noto Sans Georgian")});
  auto woff2 = testing::make_woff2(ttc);
  ASSERT_FALSE(woff2.empty());
  auto unpacked = font_data_load(woff2);
  ASSERT_TRUE(unpacked) << unpacked.error().message();
  EXPECT_EQ(font_kind_sniff(*unpacked), FontKind::Collection);
  auto added = fontdb_add_user_font(*db, "pair.woff2", woff2);
  ASSERT_FALSE(added);  // both faces are compiled in already
  EXPECT_EQ(added.error().message(), "already available: Noto Sans Hebrew, Noto Sans Georgian");
  // The same collection whose second font lists one table twice is refused before unpacking.
  size_t at = 48, count = (woff2[12] << 8) | woff2[13];
  for (size_t i = 0; i < count; ++i) {
    uint8_t flags = woff2[at++];
    bool glyf_loca = (flags & 0x3F) == 10 || (flags & 0x3F) == 11;
    if ((flags & 0x3F) == 63) at += 4;
    while (woff2[at] & 0x80) ++at;
    ++at;
    if (glyf_loca ? (flags >> 6) == 0 : (flags >> 6) != 0) {
      while (woff2[at] & 0x80) ++at;
      ++at;
    }
  }
  at += 4;                       // collection version
  ASSERT_EQ(woff2[at++], 2);     // two fonts
  size_t first_tables = woff2[at];
  at += 1 + 4 + first_tables;    // first font: count, flavor, indices
  ASSERT_GE(woff2[at], 2);       // second font's table count
  auto twice = woff2;
  twice[at + 1 + 4 + 1] = twice[at + 1 + 4];
  EXPECT_EQ(load_error(twice),
            "the web font couldn't be read: the collection's font directories are too large or list a table twice");
  auto buffer = loom::Arc<std::vector<uint8_t>>::make(std::move(*unpacked));
  auto georgian = FontFace::from_data(FontData::shared(buffer), 1);
  ASSERT_TRUE(georgian);
  EXPECT_EQ((*georgian)->family(), "Noto Sans Georgian");
  EXPECT_TRUE((*georgian)->has_char(0x10D0));
}

}  // namespace
}  // namespace penloom::fonts
