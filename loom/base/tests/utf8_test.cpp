#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace utf8 = loom::utf8;

struct ValidityCase {
  const char* name;
  std::string bytes;
  std::optional<std::size_t> first_invalid;
  std::string repaired;
};

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

TEST(Utf8, ValidationAndRepair) {
  const std::vector<ValidityCase> cases = {
      {"ascii", "plain text", std::nullopt, "plain text"},
      {"all widths", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", std::nullopt, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"lone continuation", "a\x80z", 1, "a" + R + "z"},
      {"overlong two-byte", "\xC0\xAF", 0, R + R},
      {"overlong three-byte", "\xE0\x80\xAF", 0, R + R + R},
      {"surrogate", "\xED\xA0\x80", 0, R + R + R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0, R + R + R + R},
      {"truncated at end", "ab\xE2\x82", 2, "ab" + R},
      {"truncated mid-text", "\xF0\x9F\x98x", 0, R + "x"},
      {"F5 and up never valid", "\xF5\x80", 0, R + R},
      {"long ascii run then bad", std::string(40, 'a') + "\xFF", 40, std::string(40, 'a') + R},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8::first_invalid(c.bytes), c.first_invalid);
    EXPECT_EQ(utf8::to_valid(c.bytes), c.repaired);
    EXPECT_TRUE(utf8::is_valid(utf8::to_valid(c.bytes)));
  }
}

TEST(Utf8, Boundaries) {
  const std::string s = "a\xC3\xA9\xE2\x82\xAC";  // a é €
  const bool expected[] = {true, true, false, true, false, false, true};
  for (std::size_t i = 0; i <= s.size(); ++i) EXPECT_EQ(utf8::is_char_boundary(s, i), expected[i]) << i;
  EXPECT_FALSE(utf8::is_char_boundary(s, 99));
  EXPECT_EQ(utf8::floor_char_boundary(s, 2), 1u);
  EXPECT_EQ(utf8::ceil_char_boundary(s, 2), 3u);
  EXPECT_EQ(utf8::floor_char_boundary(s, 5), 3u);
  EXPECT_EQ(utf8::ceil_char_boundary(s, 5), 6u);
  EXPECT_EQ(utf8::floor_char_boundary(s, 100), s.size());
}

TEST(Utf8, EncodeDecodeRoundTripAndIteration) {
  const std::vector<char32_t> cps = {U'a', 0xE9, 0x20AC, 0xFFFC, 0x1F600, 0x10FFFF};
  std::string s;
  for (char32_t c : cps) utf8::append(s, c);
  EXPECT_TRUE(utf8::is_valid(s));
  std::vector<char32_t> back;
  for (char32_t c : utf8::CodePoints(s)) back.push_back(c);
  EXPECT_EQ(back, cps);
  EXPECT_EQ(utf8::count_chars(s), cps.size());
}

TEST(Utf8, DecodingBrokenTextNeverReadsPastTheEnd) {
  const std::string s = "x\xE2\x82";  // truncated euro sign
  std::vector<char32_t> got;
  for (char32_t c : utf8::CodePoints(s)) got.push_back(c);
  EXPECT_EQ(got, (std::vector<char32_t>{U'x', utf8::kReplacement, utf8::kReplacement}));
}

}  // namespace

TEST(Utf8, TrimWhiteSpace) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\n", ""},
      {"\u3000\u00A0x y\u2029\u0085", "x y"},   // ideographic, no-break, paragraph separator, next line
      {"\u200Bx\u200B", "\u200Bx\u200B"},       // zero width space is not white space
      {"\xFFx \xE2\x80", "\xFFx \xE2\x80"},    // invalid bytes are kept
      {"\xE2\x80\x80" "a" "\xE2\x80\x8A", "a"},     // U+2000 and U+200A, the ends of the space range
  };
  for (const Case& c : cases) EXPECT_EQ(loom::utf8::trim_white_space(c.in), c.out) << c.in;
  EXPECT_TRUE(loom::utf8::is_white_space(0x1680));
  EXPECT_FALSE(loom::utf8::is_white_space(0x180E));
}
