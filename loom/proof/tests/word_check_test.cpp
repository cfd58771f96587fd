#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loom/proof/word_check.hpp"

namespace loom::proof {
namespace {

struct Verdict {
  std::string word;
  bool correct;
};

struct Table {
  const char* name;
  std::string aff, dic;
  std::vector<Verdict> verdicts;
};

bool check(const AffixDictionary& d, std::string_view w) { return proof_check_word(d, w, plain_check_options(d)); }

TEST(ProofWordCheck, DirectiveTables) {
  const Table tables[] = {
      {"suffixes and prefixes",
       "PFX U Y 1\nPFX U 0 un .\nPFX R N 1\nPFX R 0 re .\n"
       "SFX S Y 2\nSFX S y ies [^aeiou]y\nSFX S 0 s [^y]\nSFX D N 1\nSFX D 0 ed .\n",
       "try/SU\nwork/SDURT\nplay/S\n",
       {{"try", true}, {"tries", true}, {"trys", false}, {"untry", true}, {"untries", true}, {"works", true},
        {"reworks", false} /* R lacks cross products */, {"rework", true}, {"reworked", false}, {"worked", true},
        {"unworked", false} /* D lacks cross products */, {"plays", false} /* [^y] refuses the y */, {"plaies", false}, {"", false},
        {"Tries", true}, {"TRIES", true}, {"tRIES", false}}},
      {"two suffixes",
       "SFX A Y 1\nSFX A 0 able/B .\nSFX B Y 1\nSFX B 0 s .\n", "drink/A\n",
       {{"drink", true}, {"drinkable", true}, {"drinkables", true}, {"drinks", false}}},
      {"needaffix, onlyincompound, forbidden",
       "NEEDAFFIX N\nONLYINCOMPOUND O\nFORBIDDENWORD F\nSFX S Y 1\nSFX S 0 s .\n",
       "foo/NS\nbar/OS\nbaz/S\nbazs/F\n",
       {{"foo", false}, {"foos", true}, {"bar", false}, {"bars", false}, {"baz", true}, {"bazs", false}}},
      {"circumfix",
       "CIRCUMFIX X\nPFX P Y 1\nPFX P 0 ge/X .\nSFX S Y 2\nSFX S 0 t/X .\nSFX S 0 en .\n", "mach/PS\n",
       {{"gemacht", true}, {"gemach", false}, {"macht", false}, {"machen", true}, {"gemachen", false}}},
      {"fullstrip",
       "FULLSTRIP\nSFX A Y 1\nSFX A x abc .\nPFX B Y 1\nPFX B y def .\n", "x/A\ny/B\n",
       {{"abc", true}, {"def", true}}},
      {"no fullstrip", "SFX A Y 1\nSFX A x abc .\nPFX B Y 1\nPFX B y def .\n", "x/A\ny/B\n",
       {{"abc", false}, {"def", false}}},
      {"keepcase", "KEEPCASE K\n", "hello/K\nworld\n",
       {{"hello", true}, {"Hello", false}, {"HELLO", false}, {"World", true}, {"WORLD", true}}},
      {"mixed stems", "SFX S Y 1\nSFX S 0 s .\n", "McDonald/S\n",
       {{"McDonald", true}, {"MCDONALDS", true}, {"mcdonald", false}, {"McDonalds", true}}},
      {"checksharps", "CHECKSHARPS\n", "Stra\xC3\x9F" "e\n", {{"STRASSE", true}, {"Strasse", false}}},
      {"iconv and ignore", "ICONV 2\nICONV a b\nICONV aa c\nIGNORE \xC2\xA8\n", "cb\nbar\n",
       {{"aab", true}, {"c\xC2\xA8" "b", true}, {"aar", false}}},
      {"homonyms with prefix and suffix",
       "PFX P Y 1\nPFX P 0 re .\nSFX S Y 1\nSFX S 0 s .\n", "do/P\ndo/S\nmake/PS\n",
       {{"redo", true}, {"dos", true}, {"redos", false}, {"remakes", true}}},
  };
  for (const auto& t : tables) {
    auto d = build_affix_dictionary(t.aff, t.dic, {}, false);
    ASSERT_TRUE(d.has_value()) << t.name << ": " << d.error();
    for (const auto& v : t.verdicts) EXPECT_EQ(check(*d, v.word), v.correct) << t.name << ": " << v.word;
  }
}

TEST(ProofWordCheck, LengthLimits) {
  std::string stem(120, 'a');
  auto d = build_affix_dictionary("", stem + "\n", {}, false).value();
  EXPECT_TRUE(check(d, stem));
  // A long word is tested only as typed: no case retries past 480 bytes.
  auto d2 = build_affix_dictionary("IGNORE x\n", "b\n", {}, false).value();
  EXPECT_TRUE(check(d2, "xbx"));
  EXPECT_FALSE(check(d2, std::string(481, 'x') + "b"));
  EXPECT_EQ(affix_check(d, stem + "a", plain_check_options(d), true), AffixOutcome::NotFound);
}

TEST(ProofWordCheck, SpentBudgetEndsTheLookup) {
  auto d = build_affix_dictionary("SFX S Y 1\nSFX S 0 s .\n", "cat/S\n", {}, false).value();
  auto saved = begin_suggestion_budget();
  EXPECT_EQ(affix_check(d, "cats", plain_check_options(d), true), AffixOutcome::Found);
  EXPECT_LT(current_suggestion_budget().remaining, kSuggestionRunBudget);
  end_suggestion_budget({true, 0});
  EXPECT_EQ(affix_check(d, "cats", plain_check_options(d), true), AffixOutcome::BudgetSpent);
  EXPECT_EQ(affix_check(d, "cat", plain_check_options(d), true), AffixOutcome::Found);
  end_suggestion_budget(saved);
  EXPECT_FALSE(current_suggestion_budget().active);
}

// Many prefixes and continuation classes over one stem: the lookup stays within its budget.
TEST(ProofWordCheck, PathologicalAffixesAreBounded) {
  std::string aff = "PFX P Y 200\n";
  for (int i = 0; i < 200; ++i) aff += "PFX P 0 " + std::string(1 + i % 6, 'a') + "/S .\n";
  aff += "SFX S Y 200\n";
  for (int i = 0; i < 200; ++i) aff += "SFX S 0 " + std::string(1 + i % 6, 'a') + "/S .\n";
  auto d = build_affix_dictionary(aff, "a/PS\n", {}, false).value();
  auto o = plain_check_options(d);
  auto r = affix_check(d, std::string(100, 'a') + "b", o, true);
  EXPECT_NE(r, AffixOutcome::Found);
}

}  // namespace
}  // namespace loom::proof
