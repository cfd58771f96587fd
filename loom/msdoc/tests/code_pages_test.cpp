#include <gtest/gtest.h>

#include "loom/msdoc/code_pages.hpp"

using namespace loom::msdoc;

TEST(MsdocCodePages, SingleBytes) {
  struct Case {
    uint16_t code_page;
    uint8_t byte;
    char32_t want;
  } cases[] = {{1252, 0x80, 0x20AC}, {1252, 0x81, 0x0081}, {1252, 0xE9, 0x00E9}, {1250, 0x8A, 0x0160}, {1251, 0x98, 0xFFFD},
               {1255, 0xCA, 0x05BA}, {10000, 0xDB, 0x20AC}, {437, 0x80, 0x00C7}, {866, 0x80, 0x0410}, {857, 0xD5, 0xFFFD},
               {42, 0xB7, 0xF0B7},   {42, 0x41, 0x0041},    {932, 0x82, 0x201A}, {874, 0xA1, 0x0E01}, {874, 0xDB, 0xFFFD},
               {1253, 0xAA, 0xFFFD}, {1251, 0xC0, 0x0410}, {437, 0xE6, 0x00B5}, {852, 0xAA, 0x00AC},  {1257, 0xFF, 0x02D9}, {737, 0x80, 0x0391}};
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<uint32_t>(decode_single_byte(c.code_page, c.byte)), static_cast<uint32_t>(c.want))
        << c.code_page << " " << int(c.byte);
  }
  EXPECT_EQ(decode_windows_byte(437, 0x80), U'\u20AC');
  EXPECT_EQ(decode_oem_byte(850, 0x01), U'\u263A');
  EXPECT_EQ(decode_oem_byte(850, 0x7F), U'\u2302');
  EXPECT_EQ(decode_oem_byte(1252, 0x80), U'\u00C7');
  EXPECT_EQ(decode_oem_byte(866, 0x41), U'A');
}

TEST(MsdocCodePages, SupportedAndAltCodes) {
  for (uint16_t c : {437, 737, 850, 852, 857, 866, 874, 932, 936, 949, 950, 1250, 1255, 1258, 10000}) EXPECT_TRUE(is_supported_code_page(c)) << c;
  for (uint16_t c : {42, 0, 1200, 65001}) EXPECT_FALSE(is_supported_code_page(c)) << c;
  EXPECT_EQ(alt_code_char("0128", 1252, 437), U'\u20AC');  // leading zero: ANSI
  EXPECT_EQ(alt_code_char("128", 1252, 437), U'\u00C7');   // OEM
  EXPECT_EQ(alt_code_char("1", 1252, 437), U'\u263A');
  EXPECT_EQ(alt_code_char("8364", 1252, 437), U'\u20AC');
  EXPECT_EQ(alt_code_char("0", 1252, 437), std::nullopt);
  EXPECT_EQ(alt_code_char("12345678", 1252, 437), std::nullopt);
  EXPECT_EQ(alt_code_char("55296", 1252, 437), std::nullopt);  // a surrogate
  EXPECT_EQ(alt_code_char("0129", 1252, 437), std::nullopt);   // U+0081, a C1 control
  EXPECT_EQ(alt_code_char("12a", 1252, 437), std::nullopt);
  EXPECT_EQ(oem_code_page_for_locale(std::nullopt), 437);
  EXPECT_EQ(oem_code_page_for_locale("de-DE"), 850);
  EXPECT_EQ(oem_code_page_for_locale("en_US.UTF-8"), 437);
  EXPECT_EQ(oem_code_page_for_locale("en-GB"), 850);
  EXPECT_EQ(oem_code_page_for_locale("sr-Latn-RS"), 852);
  EXPECT_EQ(oem_code_page_for_locale("sr-Cyrl-RS"), 437);
  EXPECT_EQ(oem_code_page_for_locale("az-Cyrl"), 866);
  EXPECT_EQ(oem_code_page_for_locale("ru"), 866);
  EXPECT_EQ(oem_code_page_for_locale("deu"), 437);
}

TEST(MsdocCodePages, Strings) {
  const uint8_t bytes[] = {'a', 0x80, 0, 'b'};
  EXPECT_EQ(decode_cp1252_text(bytes), std::string("a\xE2\x82\xAC\0b", 6));
  EXPECT_EQ(decode_cp1252_until_nul(bytes, 10), "a\xE2\x82\xAC");
  EXPECT_EQ(decode_cp1252_until_nul(bytes, 1), "a");
  const uint8_t cyr[] = {0xC0, 0xC1};
  EXPECT_EQ(decode_windows_text(cyr, 1251), "\xD0\x90\xD0\x91");
  const uint16_t units[] = {'h', 0xD83D, 0xDE00, 0xDE00, 0, 'x'};
  EXPECT_EQ(decode_utf16_text(units, 3), "h\xF0\x9F\x98\x80\xEF\xBF\xBD");
  EXPECT_EQ(decode_utf16_text(units, 2), "h\xF0\x9F\x98\x80");
  EXPECT_EQ(decode_utf16_until_nul(units), "h\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

TEST(MsdocCodePages, TablesMatchThePublishedMappings) {
  // FNV-1a over the 128 entries of each table, taken when every table was compared byte by
  // byte with the published mapping files: a change in the ICU data behind them shows here.
  const std::pair<uint16_t, uint64_t> expected[] = {{874, 0x4775f4d02490001dULL},
                                                    {1250, 0x84a469485cf250baULL},
                                                    {1251, 0x875f4381219f9208ULL},
                                                    {1253, 0x6ba9e414a6f96fcaULL},
                                                    {1254, 0x22f4d42272c93ae0ULL},
                                                    {1255, 0xc6f312b2c7433b8eULL},
                                                    {1256, 0x9db24ae2cec223e0ULL},
                                                    {1257, 0x1acac0cbecfb6ffdULL},
                                                    {1258, 0x77f17e4963c0ada5ULL},
                                                    {10000, 0xfcf2f2b735bcffe8ULL},
                                                    {437, 0x287a00c7e098b2e0ULL},
                                                    {737, 0xb226caed8bbb1302ULL},
                                                    {850, 0xdb9f5e248f910490ULL},
                                                    {852, 0xef17aa482509abcbULL},
                                                    {857, 0x2722c5043977bec4ULL},
                                                    {866, 0xe80a00cc88b882bdULL}};
  for (const auto& [code_page, fingerprint] : expected) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (int b = 0x80; b <= 0xFF; ++b) {
      h ^= static_cast<uint64_t>(decode_single_byte(code_page, static_cast<uint8_t>(b)));
      h *= 0x100000001b3ULL;
    }
    EXPECT_EQ(h, fingerprint) << code_page;
  }
}
