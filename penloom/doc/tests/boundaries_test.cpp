// Word, sentence and caret boundaries: tables of (text, offset, expected).

#include <gtest/gtest.h>

#include "penloom/doc/boundaries.hpp"

namespace penloom::doc {
namespace {

using Range = std::pair<std::size_t, std::size_t>;

TEST(DocBoundaries, WordChars) {
  for (char32_t c : {U'a', U'\u00E9', U'\u00DF', U'\u0663', U'_', U'\''}) EXPECT_TRUE(is_word_char(c)) << static_cast<uint32_t>(c);
  for (char32_t c : {U' ', U'-', U',', U'\u2019'}) EXPECT_FALSE(is_word_char(c)) << static_cast<uint32_t>(c);
}

TEST(DocBoundaries, WordAndSentenceRanges) {
  struct Case {
    std::string text;
    std::size_t off;
    Range word;
  };
  const std::string dont = "don\xE2\x80\x99t stop";
  for (const Case& c : std::vector<Case>{{"hello world", 2, {0, 6}},
                                         {"hello world", 5, {0, 6}},
                                         {"hello world", 6, {6, 11}},
                                         {"hello world", 11, {6, 11}},
                                         {"hello world", 99, {6, 11}},
                                         {"a . b", 2, {2, 4}},
                                         {"a .", 3, {3, 3}},
                                         {dont, 1, {0, 8}},
                                         {"", 0, {0, 0}}})
    EXPECT_EQ(word_range_at(c.text, c.off), c.word) << c.text << " " << c.off;

  struct Sentence {
    std::string text;
    std::size_t off;
    Range want;
  };
  for (const Sentence& c : std::vector<Sentence>{{"Hello. World", 2, {0, 7}},
                                                 {"Hello. World", 7, {7, 12}},
                                                 {"Hello. World", 6, {0, 7}},
                                                 {"Pi is 3.14 now", 12, {8, 14}},
                                                 {"Why?! Yes", 4, {4, 6}}})
    EXPECT_EQ(sentence_range_at(c.text, c.off), c.want) << c.text << " " << c.off;
}

TEST(DocBoundaries, WordStarts) {
  struct Case {
    std::string text;
    std::size_t off, next, prev;
  };
  for (const Case& c : std::vector<Case>{{"abc, def", 0, 3, 0},
                                         {"abc, def", 3, 5, 0},
                                         {"abc, def", 5, 8, 0},
                                         {"abc, def", 8, 8, 5},
                                         {"ab cd", 1, 3, 0},
                                         {"don\xE2\x80\x99t", 7, 7, 6}}) {
    EXPECT_EQ(next_word_start(c.text, c.off), c.next) << c.text << " " << c.off;
    EXPECT_EQ(prev_word_start(c.text, c.off), c.prev) << c.text << " " << c.off;
  }
}

TEST(DocBoundaries, CaretAndDeleteStops) {
  const std::string accent = "e\xCC\x81x";          // e, U+0301, x
  const std::string fatha = "\xD8\xA8\xD9\x8E";     // beh, fatha
  EXPECT_EQ(next_caret_stop(accent, 0), 3u);
  EXPECT_EQ(next_caret_stop(accent, 1), 3u);  // inside a character: from its start
  EXPECT_EQ(prev_caret_stop(accent, 3), 0u);
  EXPECT_EQ(next_caret_stop(accent, 4), 4u);
  EXPECT_EQ(prev_caret_stop(accent, 0), 0u);
  EXPECT_EQ(prev_delete_stop(fatha, 4), 2u);
  EXPECT_EQ(prev_delete_stop(accent, 3), 0u);
  EXPECT_EQ(prev_delete_stop(accent, 0), 0u);

  EXPECT_TRUE(first_strong_is_rtl("123 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"));
  EXPECT_FALSE(first_strong_is_rtl("(abc)"));
  EXPECT_TRUE(first_strong_is_rtl("\xE2\x80\x8F" "abc"));
  EXPECT_FALSE(first_strong_is_rtl(""));
}

}  // namespace
}  // namespace penloom::doc
