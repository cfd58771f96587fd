// Word 6.0/95 files: the reader over a laid-out file (8-bit text in the file's code page), the
// font table, and the code page choice from fonts, styles and languages.
#include <gtest/gtest.h>

#include "loom/msdoc/reader.hpp"
#include "loom/msdoc/word6.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;

namespace {

// A Word 6.0/95 stream: the FIB (384 bytes), then the 8-bit text; no property pages.
Bytes word6_stream(const std::string& text, uint16_t charset, uint16_t flags = 0) {
  Bytes w(384, 0);
  put16(w, 0, 0xA5DC);
  put16(w, 10, flags);
  put16(w, 20, charset);
  put32(w, 24, 384);
  put32(w, 28, static_cast<uint32_t>(384 + text.size()));
  put32(w, 52, static_cast<uint32_t>(text.size()));
  w.insert(w.end(), text.begin(), text.end());
  return w;
}

std::string body_text(const loom::wordmodel::WordDocument& doc) {
  std::string all;
  for (const auto& b : doc.body)
    if (b->para()) all += b->para()->text + "|";
  return all;
}

}  // namespace

TEST(MsdocWord6, TextInTheFileCodePage) {
  struct Case {
    const char* name;
    uint16_t charset;
    std::string text, expected;
  };
  const Case cases[] = {
      {"Western", 0, "Caf\xE9\rtwo\r", "Caf\u00E9|two|"},
      {"Mac Roman", 256, "\x8E\r", "\u00E9|"},
      {"unknown charset keeps ASCII only", 7, "a\xE9\r", "a\uFFFD|"},
  };
  for (const auto& c : cases) {
    const auto doc = doc_binary_read(compound({{"WordDocument", word6_stream(c.text, c.charset)}}), std::nullopt);
    ASSERT_TRUE(doc) << c.name << ": " << doc.error().message();
    EXPECT_EQ(body_text(*doc), c.expected) << c.name;
  }
  const auto locked = doc_binary_read(compound({{"WordDocument", word6_stream("x\r", 0, 0x0100)}}), std::nullopt);
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error().kind, DocBinaryError::Kind::Encrypted);
  const auto fast_saved = doc_binary_read(compound({{"WordDocument", word6_stream("x\r", 0, 0x0004)}}), std::nullopt);
  ASSERT_FALSE(fast_saved);
  EXPECT_EQ(fast_saved.error().text, "the fast-saved file has no piece table");
}

TEST(MsdocWord6, FontTable) {
  Bytes t = {0, 0};
  auto entry = [&](uint8_t charset, const std::string& name) {
    Bytes e(6, 0);
    e[4] = charset;
    e.insert(e.end(), name.begin(), name.end());
    e.push_back(0);
    e[0] = static_cast<uint8_t>(e.size() - 1);
    t.insert(t.end(), e.begin(), e.end());
  };
  entry(0, "Times");
  entry(204, "Arial Cyr\xE9");
  put16(t, 0, static_cast<uint16_t>(t.size()));
  auto fonts = read_word6_fonts(t, 0, static_cast<uint32_t>(t.size()));
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[0].name, "Times");
  EXPECT_EQ(fonts[1].name, "Arial Cyr\u00E9");
  EXPECT_EQ(fonts[1].charset, 204);
  EXPECT_TRUE(read_word6_fonts(t, 0, 1).empty());
  EXPECT_TRUE(read_word6_fonts(t, 4, static_cast<uint32_t>(t.size())).empty()) << "past the stream";
}

TEST(MsdocWord6, CodePageChoice) {
  const std::vector<Word6Font> fonts = {{"Times", 0}, {"Cyr", 204}, {"Mincho", 128}};
  std::vector<StyleFontInfo> styles(3);
  styles[0].istd_base = kNoBaseStyle;
  styles[1] = {false, 0, true, 0x0408, 0};  // Greek language, based on 0
  styles[2] = {true, 1, false, 0, 1};       // the Cyrillic font, based on 1
  struct Case {
    const char* name;
    uint16_t istd;
    std::optional<uint16_t> ftc, lid;
    uint16_t expected;
  };
  const Case cases[] = {
      {"nothing known", 0, std::nullopt, std::nullopt, 1252},
      {"style language", 1, std::nullopt, std::nullopt, 1253},
      {"style font wins over language", 2, std::nullopt, std::nullopt, 1251},
      {"direct font", 1, 2, std::nullopt, 932},
      {"direct font without a charset of its own", 1, 0, std::nullopt, 1253},
      {"direct language", 0, std::nullopt, 0x0419, 1251},
      {"Serbian Cyrillic", 0, std::nullopt, 0x0C1A, 1251},
      {"Croatian", 0, std::nullopt, 0x041A, 1250},
      {"Simplified Chinese", 0, std::nullopt, 0x0804, 936},
      {"font index past the table", 0, 9, std::nullopt, 1252},
  };
  for (const auto& c : cases) EXPECT_EQ(word6_code_page(fonts, styles, c.istd, c.ftc, c.lid), c.expected) << c.name;
}

namespace {

// A Word 6.0/95 file whose text is set in font 1 of charset `charset` (one CHPX page with sprm
// 93): the FIB, the text, the font table, the bin table, then the page at 1024.
Bytes word6_with_font(const std::string& text, uint8_t charset) {
  Bytes w = word6_stream(text, 0);
  const uint32_t text_fc = 384, text_end = static_cast<uint32_t>(384 + text.size());
  Bytes fonts = {0, 0};
  for (const auto& [cs, name] : {std::pair<uint8_t, std::string>{0, "Times"}, {charset, "Mincho"}}) {
    Bytes e(6, 0);
    e[4] = cs;
    e.insert(e.end(), name.begin(), name.end());
    e.push_back(0);
    e[0] = static_cast<uint8_t>(e.size() - 1);
    fonts.insert(fonts.end(), e.begin(), e.end());
  }
  put16(fonts, 0, static_cast<uint16_t>(fonts.size()));
  const auto font_fc = static_cast<uint32_t>(w.size());
  w.insert(w.end(), fonts.begin(), fonts.end());
  Bytes bin(10, 0);
  put32(bin, 0, text_fc);
  put32(bin, 4, text_end);
  put16(bin, 8, 2);  // page 2
  const auto bin_fc = static_cast<uint32_t>(w.size());
  w.insert(w.end(), bin.begin(), bin.end());
  w.resize(1024, 0);
  Bytes page(512, 0);
  put32(page, 0, text_fc);
  put32(page, 4, text_end);
  page[8] = 100;  // the run's properties at word 100
  page[200] = 3;
  page[201] = 93;  // sprmCFtc, font 1
  put16(page, 202, 1);
  page[511] = 1;
  w.insert(w.end(), page.begin(), page.end());
  put32(w, 0x58 + 8 * 12, bin_fc);
  put32(w, 0x58 + 8 * 12 + 4, static_cast<uint32_t>(bin.size()));
  put32(w, 0x58 + 8 * 15, font_fc);
  put32(w, 0x58 + 8 * 15 + 4, static_cast<uint32_t>(fonts.size()));
  return w;
}

}  // namespace

// Text tagged with an East Asian code page is refused only when it holds a byte the code page
// would decode differently from ASCII.
TEST(MsdocWord6, EastAsianTagsOnAsciiText) {
  const auto ascii = doc_binary_read(compound({{"WordDocument", word6_with_font("Hello\r", 128)}}), std::nullopt);
  ASSERT_TRUE(ascii) << ascii.error().message();
  EXPECT_EQ(body_text(*ascii), "Hello|");
  const auto kana = doc_binary_read(compound({{"WordDocument", word6_with_font("\x82\xA0\r", 128)}}), std::nullopt);
  ASSERT_FALSE(kana);
  EXPECT_EQ(kana.error().text, "Word 6.0/95 text in an East Asian code page is not read yet");
  // The same bytes in a Cyrillic font read.
  const auto cyrillic = doc_binary_read(compound({{"WordDocument", word6_with_font("\xC0\r", 204)}}), std::nullopt);
  ASSERT_TRUE(cyrillic) << cyrillic.error().message();
  EXPECT_EQ(body_text(*cyrillic), "\u0410|");
}
