#include "loom/proof/affix_file.hpp"

#include <gtest/gtest.h>

namespace loom::proof {
namespace {

AffixFile parse_ok(std::string_view text, bool skip = false) {
  auto f = parse_affix_file(text, skip);
  EXPECT_TRUE(f.has_value()) << (f ? "" : f.error());
  return f ? *f : AffixFile{};
}

TEST(ProofAffixFile, EmptyAndCommentOnlyTextsGiveDefaults) {
  for (std::string_view text : {"", "# a comment\n\n   \n", "sfx A Y 1\nBREAK 2\nSET UTF-8\n"}) {
    auto f = parse_ok(text);
    EXPECT_EQ(f.flag_type, FlagType::Char);
    EXPECT_TRUE(f.suffixes.empty());
    EXPECT_TRUE(f.prefixes.empty());
    EXPECT_FALSE(f.keep_case.has_value());
  }
}

TEST(ProofAffixFile, ClassHeadersAndRuleLines) {
  auto f = parse_ok(
      "PFX C 0 re .\n"
      "PFX B Y 1\n"
      "PFX B 0 un .\n"
      "SFX A Y 2\n"
      "SFX A Y 2\n"
      "SFX A 0 s/XY .\r\n"
      "SFX A 0 0/XY\n"
      "SFX D y 3\n");
  ASSERT_EQ(f.prefixes.size(), 2u);
  EXPECT_FALSE(f.prefixes[0].cross_product);  // rule before any header
  EXPECT_TRUE(f.prefixes[1].cross_product);
  EXPECT_EQ(f.prefixes[1].append, "un");
  ASSERT_EQ(f.suffixes.size(), 4u);
  // A second header-like line is a rule line.
  EXPECT_EQ(f.suffixes[0].strip, "Y");
  EXPECT_EQ(f.suffixes[0].append, "2");
  EXPECT_EQ(f.suffixes[0].condition, ".");
  EXPECT_EQ(f.suffixes[1].strip, "");
  EXPECT_EQ(f.suffixes[1].append, "s");
  EXPECT_EQ(f.suffixes[1].append_flags, "XY");
  EXPECT_EQ(f.suffixes[2].append, "");
  EXPECT_EQ(f.suffixes[2].append_flags, "XY");
  EXPECT_EQ(f.suffixes[2].condition, ".");
  EXPECT_EQ(f.suffixes[3].strip, "y");  // lower-case y is no header
}

TEST(ProofAffixFile, NumbersAndClamps) {
  struct Case {
    std::string_view text;
    std::uint32_t min, word_max, syl;
  };
  for (auto c : {Case{"COMPOUNDMIN 0\n", 1, 0, 0}, Case{"COMPOUNDMIN 99\n", 48, 0, 0}, Case{"COMPOUNDMIN +3\n", 3, 0, 0},
                 Case{"COMPOUNDWORDMAX 20\n", 0, 16, 0}, Case{"COMPOUNDSYLLABLE 500 aeiouy\n", 0, 0, 120}}) {
    auto f = parse_ok(c.text);
    EXPECT_EQ(f.compound_min.value_or(0), c.min) << c.text;
    EXPECT_EQ(f.compound.compound_word_max.value_or(0), c.word_max) << c.text;
    EXPECT_EQ(f.compound.syllable_max, c.syl) << c.text;
  }
  EXPECT_EQ(parse_ok("COMPOUNDSYLLABLE 500 aeiouy\n").compound.syllable_vowels, "aeiouy");
}

TEST(ProofAffixFile, ErrorsNameTheLine) {
  struct Case {
    std::string_view text, message;
  };
  const Case cases[] = {
      {"COMPOUNDMIN -3\n", "line 1: COMPOUNDMIN needs a number"},
      {"\nCOMPOUNDWORDMAX\n", "line 2: COMPOUNDWORDMAX needs a number"},
      {"COMPOUNDSYLLABLE x\n", "line 1: COMPOUNDSYLLABLE needs a number"},
      {"KEEPCASE k\nFLAG long\n", "line 2: FLAG long after flags were read"},
      {"FLAG utf8\n", "line 1: FLAG utf8 is not supported"},
      {"FLAG Long\n", "line 1: FLAG Long is not supported"},
      {"FLAG num\nKEEPCASE 1,2\n", "line 2: KEEPCASE needs one flag: `1,2` is not one flag"},
      {"FLAG num\nKEEPCASE 70000\n", "line 2: KEEPCASE needs one flag: `70000` is not a flag number (0 to 65535)"},
      {"KEEPCASE\n", "line 1: KEEPCASE needs one flag: `` is not one flag"},
      {"FLAG long\nSFX ABC Y 1\n", "line 2: long flags `ABC` have an odd number of characters"},
      {"SFX A Y\n", "line 1: short affix rule"},
      {"SFX A 0 s [abc\n", "line 1: unclosed `[` in condition `[abc`"},
      {"SFX A 0 s ab]\n", "line 1: stray `]` in condition `ab]`"},
      {"PSEUDOROOT x\n", "line 1: PSEUDOROOT is not supported"},
      {"COMPLEXPREFIXES\n", "line 1: COMPLEXPREFIXES is not supported"},
      {"CHECKCOMPOUNDPATTERN 1\nCHECKCOMPOUNDPATTERN a b c\n",
       "line 2: CHECKCOMPOUNDPATTERN `a b c`: only `end[/flag] begin[/flag]` is supported"},
      {"CHECKCOMPOUNDPATTERN\n", "line 1: CHECKCOMPOUNDPATTERN ``: only `end[/flag] begin[/flag]` is supported"},
      {"ICONV 1\nICONV aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa b\n",
       "line 2: ICONV pair longer than 64 bytes"},
  };
  for (const auto& c : cases) {
    auto f = parse_affix_file(c.text, false);
    ASSERT_FALSE(f.has_value()) << c.text;
    EXPECT_EQ(f.error(), c.message) << c.text;
  }
  EXPECT_TRUE(parse_affix_file("KEEPCASE k\nFLAG UTF-8\n", false).has_value());
}

TEST(ProofAffixFile, FlagTypesAndSingleFlags) {
  EXPECT_EQ(parse_ok("FLAG num\nKEEPCASE 12abc\n").keep_case, 12u);
  EXPECT_EQ(parse_ok("KEEPCASE k\xEF\xB8\x8F\n").keep_case, AffixFlag{'k'});
  EXPECT_EQ(parse_ok("FLAG long\nKEEPCASE Ab\n").keep_case, (AffixFlag{'A'} << 32) | 'b');
  auto lenient = parse_flag_list("1,,2,x", FlagType::Num, 100, true);
  ASSERT_TRUE(lenient);
  EXPECT_EQ(*lenient, (std::vector<AffixFlag>{1, 0, 2, 0}));
  EXPECT_EQ(parse_flag_list("007,000", FlagType::Num, 100, false).value(), (std::vector<AffixFlag>{7, 0}));
  EXPECT_EQ(parse_flag_list("ABC", FlagType::Long, 100, true).value().size(), 1u);
  auto many = parse_flag_list("abc", FlagType::Char, 2, false);
  ASSERT_FALSE(many);
  EXPECT_EQ(many.error(), "more than 2 flags in `abc`");
}

TEST(ProofAffixFile, Conditions) {
  using K = ConditionElement::Kind;
  EXPECT_TRUE(parse_affix_condition(".").value().empty());
  auto neg = parse_affix_condition("[^]").value();
  ASSERT_EQ(neg.size(), 1u);
  EXPECT_TRUE(neg[0].negated);
  EXPECT_TRUE(neg[0].matches('z'));
  auto empty = parse_affix_condition("[]").value();
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_FALSE(empty[0].matches('a'));
  auto set = parse_affix_condition("[cba].x").value();
  ASSERT_EQ(set.size(), 3u);
  EXPECT_EQ(set[0].set, (std::vector<char32_t>{'a', 'b', 'c'}));
  EXPECT_EQ(set[1].kind, K::Any);
  EXPECT_EQ(set[2].kind, K::Literal);
  EXPECT_EQ(parse_affix_condition("[^").error(), "unclosed `[` in condition `[^`");
}

TEST(ProofAffixFile, TablesWithCountLines) {
  auto f = parse_ok(
      "MAP 2\nMAP a\xC3\xA1\xC3\xA2\nMAP (\xC3\x9F)(ss)\n"
      "REP 1\nREP a_b c\nREP aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa x\n"
      "ICONV 1\nICONV a\nICONV b c\n"
      "CHECKCOMPOUNDPATTERN 1\nCHECKCOMPOUNDPATTERN o/X b # note\n"
      "AF 2\nAF AB\nAF\n"
      "TRY abcabc\n");
  ASSERT_EQ(f.map_groups.size(), 1u);
  EXPECT_EQ(f.map_groups[0], (std::vector<char32_t>{'a', 0xE1, 0xE2}));
  ASSERT_EQ(f.rep_pairs.size(), 1u);
  EXPECT_EQ(f.rep_pairs[0].first, "a b");
  ASSERT_EQ(f.iconv_pairs.size(), 1u);
  EXPECT_EQ(f.iconv_pairs[0].first, "b");
  ASSERT_EQ(f.compound.check_patterns.size(), 1u);
  EXPECT_EQ(f.compound.check_patterns[0].end, "o/X");
  EXPECT_TRUE(f.flag_aliases_enabled);
  EXPECT_EQ(f.flag_aliases, (std::vector<std::string>{"AB", ""}));
  EXPECT_EQ(f.try_chars, "abc");

  auto off = parse_ok("AF 0\nAF AB\n");
  EXPECT_FALSE(off.flag_aliases_enabled);
  EXPECT_TRUE(off.flag_aliases.empty());

  std::string try_line = "TRY ";
  for (char32_t c = 0x100; c < 0x100 + 200; ++c) {
    std::string s;
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
    try_line += s;
  }
  EXPECT_EQ(parse_ok(try_line).try_chars.size(), 128u * 2);
}

TEST(ProofAffixFile, IgnoreAppliesToAppendTextsOnly) {
  auto f = parse_ok("SFX A Y 1\nSFX A ab xab/B a\nIGNORE a\n");
  ASSERT_EQ(f.suffixes.size(), 1u);
  EXPECT_EQ(f.suffixes[0].append, "xb");
  EXPECT_EQ(f.suffixes[0].strip, "ab");
}

TEST(ProofAffixFile, SkippedCompoundOptionsAndRuleLimit) {
  auto f = parse_ok("COMPOUNDFLAG ab\nLANG hu_HU\nCOMPOUNDMIN 2\n", true);
  EXPECT_FALSE(f.compound.compound_flag.has_value());
  EXPECT_FALSE(f.compound.lang_hungarian);
  EXPECT_EQ(f.compound_min, 2u);
  std::string rules = "COMPOUNDRULE 64\n";
  for (int i = 0; i < 65; ++i) rules += "COMPOUNDRULE AB*\n";
  auto over = parse_affix_file(rules, true);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "line 66: more than 64 COMPOUNDRULE patterns");
  EXPECT_TRUE(parse_ok("LANG hu\n").compound.lang_hungarian);
  EXPECT_FALSE(parse_ok("LANG hun\n").compound.lang_hungarian);
}

}  // namespace
}  // namespace loom::proof
