#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loom/proof/word_check.hpp"

namespace loom::proof {
namespace {

TEST(ProofCompoundRule, PatternParsing) {
  using Q = Quantifier;
  auto abc = parse_compound_rule("AB*C?", FlagType::Char).value();
  ASSERT_EQ(abc.size(), 3u);
  EXPECT_EQ(abc[1], (std::pair<AffixFlag, Q>{'B', Q::ZeroOrMore}));
  EXPECT_EQ(abc[2].second, Q::ZeroOrOne);
  EXPECT_EQ(parse_compound_rule(")A", FlagType::Char).value()[0].first, AffixFlag{')'});
  EXPECT_EQ(parse_compound_rule("(aa)(bb)*", FlagType::Long).value().size(), 2u);
  auto never = parse_compound_rule("(aa)-(bb)", FlagType::Long).value();
  ASSERT_EQ(never.size(), 1u);
  EXPECT_EQ(never[0].first, kNoFlag);
  EXPECT_EQ(parse_compound_rule("(aa)[xy]*(bb)", FlagType::Long).value().size(), 2u);
  std::string group48 = "(" + std::string(48, '1') + ")";
  EXPECT_FALSE(parse_compound_rule(group48, FlagType::Num).has_value());  // read, then too big a number
  EXPECT_NE(parse_compound_rule(group48, FlagType::Num).error().find("is not a flag number"), std::string::npos);
  EXPECT_TRUE(parse_compound_rule(std::string(32, 'A'), FlagType::Char).has_value());

  struct Case {
    std::string text;
    FlagType type;
    std::string message;
  };
  const Case errors[] = {
      {"*A", FlagType::Char, "COMPOUNDRULE `*A`: `*` follows no flag"},
      {"A**", FlagType::Char, "COMPOUNDRULE `A**`: `*` follows no flag"},
      {"aa", FlagType::Long, "COMPOUNDRULE `aa`: long and numeric flags are written in ( )"},
      {"(aa", FlagType::Long, "COMPOUNDRULE `(aa`: `(` is not closed"},
      {"(" + std::string(49, '1') + ")", FlagType::Num,
       "COMPOUNDRULE `(" + std::string(49, '1') + ")`: `(` is not closed"},
      {"(aa))", FlagType::Long, "COMPOUNDRULE `(aa))`: `)` closes no group"},
      {"(aa)[x", FlagType::Long, "COMPOUNDRULE `(aa)[x`: `[` is not closed"},
      {std::string(33, 'A'), FlagType::Char, "COMPOUNDRULE `" + std::string(33, 'A') + "`: more than 32 flags"},
      {"", FlagType::Char, "COMPOUNDRULE with no flags"},
      {"\xEF\xB8\x8F", FlagType::Char, "COMPOUNDRULE with no flags"},
  };
  for (const auto& c : errors) {
    auto r = parse_compound_rule(c.text, c.type);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.message);
  }
}

TEST(ProofCompoundRule, Matching) {
  auto d = build_affix_dictionary("COMPOUNDMIN 1\nONLYINCOMPOUND c\nCOMPOUNDRULE 2\nCOMPOUNDRULE n*1t\nCOMPOUNDRULE n*mp\n",
                                  "1/n1\n2/nm\n3/nm\n0/nm\n1st/p\n2nd/p\nth/ptc\nst/pc\n", {}, false);
  ASSERT_TRUE(d) << d.error();
  struct V {
    const char* word;
    bool ok;
  };
  for (auto v : {V{"10th", true}, V{"21st", true}, V{"2nd", true}, V{"23th", true}, V{"th", false}, V{"1", true},
                 V{"st", false}, V{"12", false}})
    EXPECT_EQ(proof_check_word(*d, v.word, plain_check_options(*d)), v.ok) << v.word;
  EXPECT_EQ(d->compound_rule_initials.size(), 6u);
}

TEST(ProofCompoundRule, LongFormsAndForbiddenWordsAreRefused) {
  auto d = build_affix_dictionary("COMPOUNDMIN 1\nFORBIDDENWORD F\nONLYINCOMPOUND O\nCOMPOUNDRULE A*\n", "a/A\nb/A\nab/F\nx/AO\n", {}, false);
  ASSERT_TRUE(d) << d.error();
  auto o = plain_check_options(*d);
  EXPECT_TRUE(proof_check_word(*d, "ba", o));
  EXPECT_FALSE(proof_check_word(*d, "ab", o));
  EXPECT_TRUE(proof_check_word(*d, std::string(48, 'a'), o));
  EXPECT_FALSE(proof_check_word(*d, std::string(49, 'a'), o));
  EXPECT_FALSE(proof_check_word(*d, "x", o));  // one part is no compound
  EXPECT_TRUE(proof_check_word(*d, "xx", o));
}

// Nested stars over a word that almost matches: each search state is expanded once, so this ends.
TEST(ProofCompoundRule, PathologicalPatternsStayBounded) {
  std::string rule;
  for (int i = 0; i < 16; ++i) rule += "A*";
  auto d = build_affix_dictionary("COMPOUNDMIN 1\nCOMPOUNDRULE " + rule + "\nCOMPOUNDRULE A*A*A*B\n", "a/A\naa/A\nb/B\n",
                                  {}, false);
  ASSERT_TRUE(d) << d.error();
  auto o = plain_check_options(*d);
  EXPECT_FALSE(proof_check_word(*d, std::string(47, 'a') + "c", o));
  EXPECT_TRUE(proof_check_word(*d, std::string(47, 'a') + "b", o));
}

TEST(ProofCompoundRule, CompoundSettings) {
  struct Case {
    std::string aff;
    bool settings, word_max, syllables;
  };
  const Case cases[] = {
      {"COMPOUNDMORESUFFIXES\n", false, false, false},
      {"COMPOUNDFLAG X\nCOMPOUNDSYLLABLE 5 aeiou\nCOMPOUNDWORDMAX 2\n", true, false, false},
      {"LANG hu\nCOMPOUNDFLAG X\nCOMPOUNDSYLLABLE 5 aeiou\nCOMPOUNDWORDMAX 2\n", true, true, true},
      {"COMPOUNDFLAG X\nCOMPOUNDWORDMAX 2\n", true, true, false},
  };
  for (const auto& c : cases) {
    auto d = build_affix_dictionary(c.aff, "", {}, false);
    ASSERT_TRUE(d) << c.aff << d.error();
    EXPECT_EQ(d->compound.has_value(), c.settings) << c.aff;
    if (!d->compound) continue;
    EXPECT_EQ(d->compound->compound_word_max.has_value(), c.word_max) << c.aff;
    EXPECT_EQ(d->compound->syllable_max.has_value(), c.syllables) << c.aff;
  }
  auto more = build_affix_dictionary("COMPOUNDFLAG X\nCOMPOUNDMORESUFFIXES\n", "", {}, false);
  ASSERT_FALSE(more);
  EXPECT_EQ(more.error(), "COMPOUNDMORESUFFIXES is not supported with flag-based compounding");

  auto patterns = [](bool force, int count) {
    std::string aff = "FLAG num\nCOMPOUNDFLAG 1\n";
    if (force) aff += "FORCEUCASE 2\n";
    aff += "CHECKCOMPOUNDPATTERN " + std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i) aff += "CHECKCOMPOUNDPATTERN a/" + std::to_string(100 + i) + " 0/3\n";
    return build_affix_dictionary(aff, "", {}, false);
  };
  EXPECT_TRUE(patterns(false, 63));  // 63 + the flag 3 = 64
  EXPECT_TRUE(patterns(true, 62));
  auto over = patterns(true, 63);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "CHECKCOMPOUNDPATTERN: more than 63 distinct flags");
  auto bare = build_affix_dictionary("COMPOUNDFLAG X\nCHECKCOMPOUNDPATTERN 0/X b\n", "", {}, false).value();
  ASSERT_EQ(bare.compound->check_patterns.size(), 1u);
  EXPECT_TRUE(bare.compound->check_patterns[0].bare_stem_only);
  EXPECT_EQ(bare.compound->check_patterns[0].end, "");
  auto bad = build_affix_dictionary("FLAG long\nCOMPOUNDFLAG XX\nCHECKCOMPOUNDPATTERN a/X b\n", "", {}, false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "CHECKCOMPOUNDPATTERN `a/X`: long flags `X` have an odd number of characters");
}

}  // namespace
}  // namespace loom::proof
