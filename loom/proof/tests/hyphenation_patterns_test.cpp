#include <gtest/gtest.h>

#include "loom/proof/hyphenation_patterns.hpp"

namespace loom::proof {
namespace {

std::vector<std::uint32_t> breaks(const HyphenationPatterns& set, std::u32string_view word) {
  auto p = hyphenation_priorities(set, word);
  if (!p) return {999};
  return odd_priority_positions(*p, 1, static_cast<std::uint32_t>(word.size()));
}

TEST(ProofHyphenationPatterns, LiangTextbookExample) {
  // The patterns that decide "hy-phen-ation" in Liang's method.
  auto set = compile_hyphenation_patterns("% example\nhy3ph he2n hena4 hen5at 1na n2at\n1tio 2io o2n\n");
  EXPECT_EQ(set.patterns.size(), 9u);
  EXPECT_EQ(breaks(set, U"hyphenation"), (std::vector<std::uint32_t>{2, 6}));
  EXPECT_EQ(breaks(set, U"hyph3n"), (std::vector<std::uint32_t>{999}));  // a character with no code
  auto three = hyphenation_priorities(set, U"hen");
  ASSERT_TRUE(three);
  EXPECT_EQ(three->size(), 4u);
}

TEST(ProofHyphenationPatterns, CommandsGroupsAndExceptions) {
  auto set = compile_hyphenation_patterns(
      "\\message{skipped tokens a1b}\n"
      "\\patterns{ % comment\n"
      "2z'. 2z''\n"
      "}\n"
      "\\hyphenation{as-so-ciate}\n"
      "1- -ab ab--c\n"
      "\\endinput\n"
      "# not a line\n");
  EXPECT_EQ(set.patterns.size(), 2u);  // the apostrophe is a letter; a1b was skipped
  EXPECT_EQ(set.exceptions.at("associate"), (std::vector<std::uint32_t>{2, 4}));
  EXPECT_TRUE(set.exceptions.at("1").empty());
  EXPECT_TRUE(set.exceptions.at("ab").empty());
  EXPECT_EQ(set.exceptions.at("abc"), (std::vector<std::uint32_t>{2}));
  EXPECT_TRUE(compile_hyphenation_patterns("").patterns.empty());
  EXPECT_TRUE(compile_hyphenation_patterns("% only\n%comments\n").patterns.empty());
}

TEST(ProofHyphenationPatterns, Limits) {
  std::string twenty(20, 'a'), twentyone(21, 'b');
  auto set = compile_hyphenation_patterns(twenty + "1 " + twentyone + "1\n");
  EXPECT_EQ(set.patterns.size(), 1u);
  EXPECT_EQ(set.max_pattern_len, 20u);
  // 61 letters besides the full stop fit; the 62nd new letter drops its pattern.
  std::u32string letters;
  for (char32_t c = 0x100; c < 0x100 + 62; ++c) letters.push_back(c);
  HyphenationPatterns many;
  for (char32_t c : letters) add_hyphenation_pattern(many, std::u32string(1, c) + U"1");
  EXPECT_EQ(many.patterns.size(), 61u);
  EXPECT_EQ(many.next_letter_code, 63);
  EXPECT_FALSE(many.code_of(letters.back()).has_value());
}

}  // namespace
}  // namespace loom::proof
