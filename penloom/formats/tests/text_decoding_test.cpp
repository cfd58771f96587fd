// Decoding bytes of unknown or declared encoding.
#include <gtest/gtest.h>

#include <string>

#include "penloom/formats/text_decoding.hpp"

namespace {

namespace fmt = penloom::formats;

std::span<const uint8_t> bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(FormatsTextDecoding, Utf32NeedsItsByteOrderMark) {
  EXPECT_EQ(fmt::decode_utf32_with_bom(bytes(std::string("\xFF\xFE\0\0" "A\0\0\0" "B\0\0\0" "\x01", 13))), "AB");
  EXPECT_EQ(fmt::decode_utf32_with_bom(bytes(std::string("\0\0\xFE\xFF\0\0\0C", 8))), "C");
  EXPECT_EQ(fmt::decode_utf32_with_bom(bytes(std::string("\0\0\xFE\xFF", 4))), "");
  // Surrogates and values above U+10FFFF are not characters.
  EXPECT_EQ(fmt::decode_utf32_with_bom(bytes(std::string("\xFF\xFE\0\0\0\xD8\0\0\0\0\x11\0", 12))),
            "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_FALSE(fmt::decode_utf32_with_bom(bytes(std::string("\xFF\xFE\0", 3))));
  EXPECT_FALSE(fmt::decode_utf32_with_bom(bytes("abcd")));
}

TEST(FormatsTextDecoding, Labels) {
  struct Case {
    std::string label;
    std::string input;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"  UTF-32BE ", std::string("\0\0\0h\0\0\0i", 8), "hi"},
      {"utf-32le", std::string("\xFF\xFE\0\0x\0\0\0", 8), "x"},
      {"utf-32", std::string("y\0\0\0", 4), "y"},
      {"latin1", "\x80\xE9", "\xE2\x82\xAC\xC3\xA9"},
      {"utf-8", std::string("\xFF\xFEo\0k\0", 6), "ok"},
      {"utf-8", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"UTF-16BE", std::string("\0a", 2), "a"},
      {"shift_jis", "\x82\xA0", "\xE3\x81\x82"},
      {"koi8-r", "\xC1", "\xD0\xB0"},
      {"windows-1251", "\xE0", "\xD0\xB0"},
      {"x-unknown", "abc", std::nullopt},
      {"", "abc", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(fmt::decode_text_with_label(bytes(c.input), c.label), c.text) << c.label;
}

TEST(FormatsTextDecoding, GuessesUtf16OnlyFromManyZeroBytes) {
  EXPECT_EQ(fmt::decode_text_bytes(bytes(std::string("a\0b\0c\0", 6))), "abc");
  EXPECT_EQ(fmt::decode_text_bytes(bytes(std::string("\0a\0b", 4))), "ab");
  // One NUL among text is a NUL, not UTF-16.
  EXPECT_EQ(fmt::decode_text_bytes(bytes(std::string("abcdef\0gh", 9))), std::string("abcdef\0gh", 9));
  // An unpaired surrogate and a final odd byte.
  EXPECT_EQ(fmt::decode_text_bytes(bytes(std::string("\xFF\xFE\x00\xD8x", 5))), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace

TEST(FormatsTextDecoding, HtmlCharsetFromTheCallerOrTheFirstTwoKilobytes) {
  const std::string cyrillic = "\xC0\xE1";  // windows-1251 for U+0410 U+0431
  struct Case {
    std::string input;
    std::optional<std::string_view> label;
    std::string text;
  };
  const Case cases[] = {
      {"<meta charset=\"windows-1251\">" + cyrillic, std::nullopt, "<meta charset=\"windows-1251\">\u0410\u0431"},
      {"<meta content='text/html; CHARSET = koi8-r'>\xE1", std::nullopt, "<meta content='text/html; CHARSET = koi8-r'>\u0410"},
      {"<?xml version='1.0' encoding='windows-1251'?>" + cyrillic, std::nullopt,
       "<?xml version='1.0' encoding='windows-1251'?>\u0410\u0431"},
      {cyrillic, std::string_view("windows-1251"), "\u0410\u0431"},
      {"caf\xC3\xA9", std::string_view("windows-1251"), "caf\xD0\x93\xC2\xA9"},
      // A label naming UTF-8 (or nothing known) on bytes that are no UTF-8 falls back to the guess.
      {"a\x80", std::string_view("utf-8"), "a\u20AC"},
      {"\xEF\xBB\xBFok", std::string_view("windows-1251"), "ok"},
      // A mention of charset without "=" hides the real declaration.
      {"<!-- charset --><meta charset=windows-1251>\xC0", std::nullopt, "<!-- charset --><meta charset=windows-1251>\xC3\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(fmt::html_decode_bytes(bytes(c.input), c.label), c.text) << c.input;
  const std::string late = std::string(2048, ' ') + "<meta charset=windows-1251>";
  EXPECT_FALSE(fmt::html_sniff_meta_charset(bytes(late)));
}

TEST(FormatsTextDecoding, LegacyBytesAreGuessedFromTheirStatistics) {
  // Russian and Arabic text in their Windows code pages, a few sentences each.
  std::string ru, ar;
  for (int i = 0; i < 20; ++i) {
    ru += "\xC0\xF0\xE5\xED\xE4\xE0 \xEF\xF0\xEE\xE4\xE0\xE6\xE0 \xEA\xE2\xE0\xF0\xF2\xE8\xF0, \xEA\xEE\xEC\xED\xE0\xF2. ";
    ar += "\xDD\xED \xDE\xD1\xED\xC9 \xE3\xE4 \xC7\xE1\xDE\xD1\xEC \xDF\xC7\xE4 \xE5\xE4\xC7\xDF \xD1\xCC\xE1. ";
  }
  EXPECT_TRUE(fmt::decode_text_bytes(bytes(ru)).starts_with("\u0410\u0440\u0435\u043D\u0434\u0430 "));
  EXPECT_TRUE(fmt::decode_text_bytes(bytes(ar)).starts_with("\u0641\u064A "));
}
