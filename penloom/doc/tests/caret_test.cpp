// Caret stops over grapheme clusters and stacked syllables.

#include "penloom/doc/caret.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace penloom::doc {
namespace {

using V = std::vector<std::size_t>;

TEST(DocCaret, Stops) {
  const std::string accent = "e\xCC\x81";  // e + U+0301
  EXPECT_FALSE(is_caret_stop(accent, 1));
  EXPECT_TRUE(is_caret_stop(accent, 3));
  EXPECT_EQ(caret_stops(accent + "x"), (V{0, 3}));
  EXPECT_EQ(caret_stops("\r\n"), (V{0}));
  EXPECT_FALSE(is_caret_stop("\r\n", 1));
  EXPECT_EQ(caret_stops(""), V{});
  EXPECT_TRUE(is_caret_stop("", 0));
  EXPECT_EQ(caret_stops("ab"), (V{0, 1}));
  const std::string euro = "a\xE2\x82\xAC";  // a €
  EXPECT_FALSE(is_caret_stop(euro, 2));       // inside a character
  EXPECT_EQ(caret_stops(euro), (V{0, 1}));
  // A flag (two regional indicators) is one unit.
  EXPECT_EQ(caret_stops("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAAx"), (V{0, 8}));
}

TEST(DocCaret, StackedSyllables) {
  // Myanmar KA, VIRAMA, KA, AA: never after the virama, never before the vowel sign.
  const std::string t = "\xE1\x80\x80\xE1\x80\xB9\xE1\x80\x80\xE1\x80\xAC";
  EXPECT_FALSE(is_caret_stop(t, 6));
  EXPECT_FALSE(is_caret_stop(t, 9));
  EXPECT_EQ(caret_stops(t), (V{0}));
  EXPECT_EQ(caret_stops(t + "a"), (V{0, 12}));
}

TEST(DocCaret, MyanmarSyllableStarts) {
  const std::string ka = "\xE1\x80\x80", asat = "\xE1\x80\xBA", ya = "\xE1\x80\xBB", dot = "\xE1\x80\xB7";
  EXPECT_EQ(myanmar_syllable_starts(ka + ka), (V{3}));
  EXPECT_EQ(myanmar_syllable_starts(ka + ka + asat), V{});
  EXPECT_EQ(myanmar_syllable_starts(ka + ka + ya + dot), V{});
  EXPECT_EQ(myanmar_syllable_starts(ka + ka + ya + ka), (V{3, 9}));
  EXPECT_EQ(myanmar_syllable_starts("a" + ka), V{});
}

}  // namespace
}  // namespace penloom::doc
