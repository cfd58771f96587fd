#include <gtest/gtest.h>

#include "loom/msdoc/style_sheet.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;

namespace {

struct StyleSpec {
  uint16_t sti;
  uint8_t sgc;
  uint16_t base;
  std::u16string name;
  std::vector<Bytes> upx;
};

Bytes std_record(const StyleSpec& st, uint16_t stdf) {
  Bytes d(stdf, 0);
  put16(d, 0, st.sti);
  put16(d, 2, static_cast<uint16_t>(st.sgc | (st.base << 4)));
  d[4] = static_cast<uint8_t>(st.upx.size());
  d.push_back(static_cast<uint8_t>(st.name.size()));
  d.push_back(0);
  for (char16_t c : st.name) {
    d.push_back(static_cast<uint8_t>(c));
    d.push_back(static_cast<uint8_t>(c >> 8));
  }
  d.push_back(0);
  d.push_back(0);
  for (const auto& u : st.upx) {
    d.push_back(static_cast<uint8_t>(u.size()));
    d.push_back(0);
    d.insert(d.end(), u.begin(), u.end());
    if (u.size() % 2) d.push_back(0xEE);
  }
  Bytes r(2);
  put16(r, 0, static_cast<uint16_t>(d.size()));
  r.insert(r.end(), d.begin(), d.end());
  return r;
}

Bytes stsh(const std::vector<StyleSpec>& styles, uint16_t stdf = 10, uint16_t cstd_override = 0, bool empty_slot = false) {
  const uint16_t cb_stshi = 18;
  Bytes b(2 + cb_stshi, 0);
  put16(b, 0, cb_stshi);
  put16(b, 2, cstd_override ? cstd_override : static_cast<uint16_t>(styles.size() + (empty_slot ? 1 : 0)));
  put16(b, 4, stdf);
  put16(b, 2 + 12, 3);  // ascii default font
  if (empty_slot) b.insert(b.end(), {0, 0});
  for (const auto& s : styles) {
    Bytes r = std_record(s, stdf);
    b.insert(b.end(), r.begin(), r.end());
  }
  return b;
}

std::vector<StdEntry> read(const Bytes& b) { return *read_stsh(b, 0, static_cast<uint32_t>(b.size())); }

}  // namespace

TEST(MsdocStyleSheet, Entries) {
  const Bytes papx = {1, 0, 0x03, 0x24, 0x01};  // istd 1, then sprmPJc80 1
  for (uint16_t stdf : {10, 18}) {
    auto styles = read(stsh({{0, 1, 0x0FFF, u"Normal", {papx, {0x35, 0x08, 1}}},
                             {1, 0, 0, u"Überschrift 1", {Bytes{1, 0}}},
                             {0x0FFE, 2, 0, u"My Emphasis", {{0x36, 0x08, 1}, {9, 9}}}},
                            stdf, 0, true));
    ASSERT_EQ(styles.size(), 4u) << stdf;
    EXPECT_EQ(styles[0], StdEntry{});  // the empty slot keeps its istd
    EXPECT_EQ(styles[1].name, "Normal");
    EXPECT_EQ(styles[1].papx, (Bytes{0x03, 0x24, 0x01}));
    EXPECT_EQ(styles[1].chpx, (Bytes{0x35, 0x08, 1}));
    EXPECT_EQ(styles[1].istd_base, 0x0FFF);
    EXPECT_EQ(styles[2].name, "heading 1");  // built-in names win over the file's
    EXPECT_EQ(styles[2].sgc, 1);             // sgc 0 is read as a paragraph style
    EXPECT_TRUE(styles[2].papx.empty());     // a UPX holding only the istd
    EXPECT_EQ(styles[3].name, "My Emphasis");
    EXPECT_EQ(styles[3].sgc, 2);
    EXPECT_EQ(styles[3].chpx, (Bytes{0x36, 0x08, 1}));  // only the first UPX of a character style
    EXPECT_TRUE(styles[3].papx.empty());
  }
  // cstd larger than the records present: the list is shorter.
  EXPECT_EQ(read(stsh({{0, 1, 0x0FFF, u"Normal", {}}}, 10, 50)).size(), 1u);
}

TEST(MsdocStyleSheet, BoundsAndDefaults) {
  Bytes b = stsh({{0, 1, 0x0FFF, u"Normal", {}}});
  EXPECT_TRUE(read_stsh(b, 0, 3)->empty());
  EXPECT_EQ(read_stsh(b, 1, static_cast<uint32_t>(b.size())).error().message(), "malformed document: STSH outside the Table stream");
  // A truncated record becomes an empty slot and ends the list.
  Bytes cut(b.begin(), b.begin() + 2 + 18 + 2 + 5);
  auto styles = read_stsh(cut, 0, static_cast<uint32_t>(cut.size()));
  ASSERT_EQ(styles->size(), 1u);
  EXPECT_EQ((*styles)[0].sgc, 0);

  auto fonts = read_stsh_default_fonts(b, 0, static_cast<uint32_t>(b.size()));
  EXPECT_EQ(fonts.ascii, 3);
  EXPECT_EQ(fonts.other, 0);
  EXPECT_EQ(fonts.complex, std::nullopt);  // an 18-byte header has no ftcBi
  Bytes header(2 + 22, 0);
  put16(header, 0, 22);
  put16(header, 2 + 18, 4);
  EXPECT_EQ(read_stsh_default_fonts(header, 0, 24).complex, std::nullopt);
  put16(header, 2 + 20, 4);
  EXPECT_EQ(read_stsh_default_fonts(header, 0, 24).complex, 4);
  Bytes small(2 + 14, 0);
  put16(small, 0, 14);
  auto f = read_stsh_default_fonts(small, 0, 16);
  EXPECT_TRUE(f.ascii);
  EXPECT_FALSE(f.far_east);
}

TEST(MsdocStyleSheet, BuiltinNames) {
  struct Case {
    uint16_t sti;
    const char* name;
  } cases[] = {{0, "Normal"},          {9, "heading 9"},          {27, "toc 9"},
               {47, "List"},           {61, "List Number 5"},     {65, "Default Paragraph Font"},
               {72, "List Continue 5"}, {105, "Normal Table"},    {107, "No List"},
               {133, "Table Grid 8"},  {153, "Balloon Text"},     {171, "Colorful Grid"},
               {172, "Light Shading Accent 1"}, {177, "Medium List 1 Accent 1"}, {178, "Revision"},
               {181, "Intense Quote"}, {182, "Medium List 2 Accent 1"}, {189, "Colorful Grid Accent 1"},
               {190, "Light Shading Accent 2"}, {259, "Colorful Grid Accent 6"}, {260, "Subtle Emphasis"},
               {266, "TOC Heading"}};
  for (const auto& c : cases) EXPECT_EQ(builtin_style_name(c.sti), c.name) << c.sti;
  EXPECT_EQ(builtin_style_name(267), std::nullopt);
}

namespace {

// A Word 6.0/95 STD: sti, sgc | base << 4, cupx, then padding to the base size, the name (length
// byte, bytes, terminator) and the UPXs at even offsets.
Bytes word6_std(uint16_t sti, uint8_t sgc, uint16_t base_istd, const std::string& name, const std::vector<Bytes>& upx) {
  Bytes d(10, 0);
  put16(d, 0, sti);
  put16(d, 2, static_cast<uint16_t>(sgc | (base_istd << 4)));
  put16(d, 4, static_cast<uint16_t>(upx.size()));
  d.push_back(static_cast<uint8_t>(name.size()));
  d.insert(d.end(), name.begin(), name.end());
  d.push_back(0);
  for (const auto& u : upx) {
    if (d.size() % 2) d.push_back(0);
    d.push_back(static_cast<uint8_t>(u.size()));
    d.push_back(0);
    d.insert(d.end(), u.begin(), u.end());
  }
  Bytes r(2);
  put16(r, 0, static_cast<uint16_t>(d.size()));
  r.insert(r.end(), d.begin(), d.end());
  return r;
}

}  // namespace

TEST(MsdocStyleSheet, Word6Layout) {
  Bytes stream(8, 0);  // the STSH at offset 8 of the WordDocument stream
  Bytes stsh(8, 0);
  put16(stsh, 0, 6);   // cbStshi
  put16(stsh, 2, 4);   // cstd
  put16(stsh, 4, 10);  // cbSTDBaseInFile
  const Bytes papx = {0x01, 0x00, 0x05, 0x01};  // istd 1, justification centre
  const Bytes chpx = {0x55, 0x01, 0x5D, 0x02, 0x00, 0x61, 0x09, 0x04};  // bold, font 2, language 0x0409
  for (const Bytes& r : {word6_std(0, 1, 0x0FFF, "Normal", {papx, chpx}), word6_std(0x0FFE, 0, 0, "Eigen", {chpx}),
                         Bytes{4, 0, 1, 2, 3, 4}, word6_std(0x0FFE, 2, 0, "Zeichen\xE9", {chpx})}) {
    stsh.insert(stsh.end(), r.begin(), r.end());
  }
  stream.insert(stream.end(), stsh.begin(), stsh.end());
  auto sheet = read_word6_stsh(stream, 8, static_cast<uint32_t>(stsh.size()));
  ASSERT_EQ(sheet.entries.size(), 4u);
  ASSERT_EQ(sheet.fonts.size(), 4u);
  EXPECT_EQ(sheet.entries[0].name, "Normal");
  EXPECT_EQ(sheet.entries[0].papx, (Bytes{0x03, 0x24, 0x01}));
  EXPECT_EQ(sheet.entries[0].chpx, (Bytes{0x35, 0x08, 0x01, 0x4F, 0x4A, 0x02, 0x00}));
  EXPECT_TRUE(sheet.fonts[0].has_ftc);
  EXPECT_EQ(sheet.fonts[0].ftc, 2);
  EXPECT_EQ(sheet.fonts[0].lid, 0x0409);
  EXPECT_EQ(sheet.entries[1].sgc, 0);  // kept as read
  EXPECT_EQ(sheet.entries[1].name, "Eigen");
  EXPECT_EQ(sheet.entries[1].chpx, (Bytes{0x35, 0x08, 0x01, 0x4F, 0x4A, 0x02, 0x00}));
  EXPECT_EQ(sheet.entries[2], StdEntry{});  // too short to be a style
  EXPECT_EQ(sheet.fonts[2].istd_base, 0x0FFF);
  EXPECT_EQ(sheet.entries[3].name, "Zeichen\xC3\xA9");
  EXPECT_TRUE(read_word6_stsh(stream, 8, 5).entries.empty());
  EXPECT_TRUE(read_word6_stsh(stream, 9, static_cast<uint32_t>(stsh.size())).entries.empty());
}
