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
