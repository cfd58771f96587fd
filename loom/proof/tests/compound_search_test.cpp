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

TEST(ProofCompoundSearch, DirectiveTables) {
  const Table tables[] = {
      {"compound flag", "COMPOUNDFLAG X\nCOMPOUNDMIN 3\n", "foo/X\nbar/X\nab/X\n",
       {{"foobar", true}, {"foo", true}, {"barfoobar", true}, {"abfoo", false}, {"foobaz", false}}},
      {"begin, middle, end", "COMPOUNDBEGIN B\nCOMPOUNDMIDDLE M\nCOMPOUNDEND E\n", "foo/B\nmid/M\nbar/E\n",
       {{"foobar", true}, {"foomidbar", true}, {"barfoo", false}, {"midbar", false}, {"foomid", false}}},
      {"check compound case", "COMPOUNDFLAG X\nCHECKCOMPOUNDCASE\n", "foo/X\nBar/X\n-ab/X\n",
       {{"fooBar", false}, {"foo-ab", true}}},
      {"triple", "COMPOUNDFLAG X\nCOMPOUNDMIN 2\nCHECKCOMPOUNDTRIPLE\n", "xx/X\nxy/X\nyx/X\n",
       {{"xxxy", false}, {"yxxx", false}, {"xyxy", true}}},
      {"simplified triple", "COMPOUNDFLAG X\nCHECKCOMPOUNDTRIPLE\nSIMPLIFIEDTRIPLE\n", "schiff/X\nfahrt/X\n",
       {{"schiffahrt", true}, {"schifffahrt", false}}},
      {"dup", "COMPOUNDFLAG X\nCHECKCOMPOUNDDUP\n", "foo/X\nbar/X\n", {{"foofoo", false}, {"foofoobar", true}}},
      {"word max and root", "COMPOUNDFLAG X\nCOMPOUNDWORDMAX 2\nCOMPOUNDROOT R\n", "foo/X\nbar/X\nbaz/XR\n",
       {{"foobar", true}, {"foobarfoo", false}, {"foobaz", false}}},
      {"force ucase", "COMPOUNDFLAG X\nFORCEUCASE U\n", "foo/X\nbar/XU\n",
       {{"foobar", false}, {"Foobar", true}, {"barfoo", true}}},
      {"pattern", "COMPOUNDFLAG X\nCHECKCOMPOUNDPATTERN 1\nCHECKCOMPOUNDPATTERN o b\n", "foo/X\nbar/X\nabc/X\n",
       {{"foobar", false}, {"fooabc", true}, {"abcbar", true}}},
      {"affixed parts", "COMPOUNDFLAG X\nCOMPOUNDPERMITFLAG P\nSFX S Y 2\nSFX S 0 s .\nSFX S 0 e/P .\nPFX U Y 1\nPFX U 0 un .\n",
       "foo/XSU\nbar/XS\n",
       {{"foobars", true}, {"foosbar", false}, {"fooebar", true}, {"unfoobar", true}, {"barunfoo", false}}},
      {"needaffix and onlyincompound", "COMPOUNDFLAG X\nNEEDAFFIX N\nONLYINCOMPOUND O\nSFX S Y 1\nSFX S 0 s .\n",
       "foo/XN\nbar/XS\nbaz/XO\n",
       {{"foobar", false}, {"bazbar", true}, {"baz", false}, {"barbaz", true}}},
      {"forbid flag", "COMPOUNDFLAG X\nCOMPOUNDFORBIDFLAG F\n", "foo/X\nbar/XF\n",
       {{"foobar", true}, {"barfoo", false}}},
      {"rep", "COMPOUNDFLAG X\nCHECKCOMPOUNDREP\nREP 1\nREP ff f\n", "staff/X\nfold/X\nstafold\n",
       {{"stafffold", true}, {"stafffoldstaff", true}, {"staffold", false}}},
      {"near miss: split into two words", "COMPOUNDFLAG X\n", "foo/X\nbar/X\nbaz/X\nfoobar\n",
       {{"foobarbaz", false}, {"barbaz", true}}},
      {"near miss: no split suggestions", "COMPOUNDFLAG X\nNOSPLITSUGS\n", "foo/X\nbar/X\nbaz/X\nfoobar\n",
       {{"foobarbaz", true}}},
      {"near miss: keyboard neighbour", "COMPOUNDFLAG X\n", "foo/X\nbar/X\nbaz/X\nfoobarbax\nbax\n",
       {{"foobarbaz", false}, {"barbaz", true}}},
      {"near miss: swap and REP", "COMPOUNDFLAG X\nREP 1\nREP ^foo fu\n", "foo/X\nbar/X\nbaz/X\nfoobrabaz\nfubarfoo\n",
       {{"foobarbaz", false}, {"foobarfoo", false}, {"barbazfoo", true}}},
      {"mixed word", "COMPOUNDFLAG X\n", "foo/X\nbar/X\n", {{"FooBar", false}, {"fooBar", false}, {"Foobar", true}}},
  };
  for (const auto& t : tables) {
    auto d = build_affix_dictionary(t.aff, t.dic, {}, false);
    ASSERT_TRUE(d.has_value()) << t.name << ": " << d.error();
    for (const auto& v : t.verdicts)
      EXPECT_EQ(proof_check_word(*d, v.word, plain_check_options(*d)), v.correct) << t.name << ": " << v.word;
  }
}

TEST(ProofCompoundSearch, LengthLimitAndStepBudget) {
  auto d = build_affix_dictionary("COMPOUNDFLAG X\nCOMPOUNDMIN 1\n", "abcdefgh/X\nx/X\na/X\naa/X\ncc/X\n", {}, false).value();
  auto o = plain_check_options(d);
  std::string part = "abcdefgh";
  std::string w120, w113;
  for (int i = 0; i < 15; ++i) w120 += part;
  for (int i = 0; i < 14; ++i) w113 += part;
  EXPECT_TRUE(proof_check_word(d, w120, o));
  EXPECT_FALSE(proof_check_word(d, w120 + "x", o));
  EXPECT_TRUE(proof_check_word(d, w113 + "x", o));
  // Sixteen parts at most.
  EXPECT_TRUE(proof_check_word(d, std::string(30, 'c') + "x", o));
  EXPECT_FALSE(proof_check_word(d, std::string(32, 'c') + "x", o));
  // A word with no way to end spends its steps and answers no.
  EXPECT_FALSE(proof_check_word(d, std::string(100, 'a') + "b", o));
}

}  // namespace
}  // namespace loom::proof

namespace loom::proof {
namespace {

TEST(ProofCompoundSearch, SplitQuery) {
  auto d = build_affix_dictionary("COMPOUNDFLAG X\nCOMPOUNDMIN 1\n", "foo/X\nbar/X\nfoob/X\nar/X\n\xC3\xA9t\xC3\xA9/X\n",
                                  {}, false)
               .value();
  struct Case {
    std::string word;
    std::size_t position;
    int answer;
  };
  const Case cases[] = {
      {"foobar", 3, 0}, {"foobar", 4, 0}, {"foobar", 2, 1}, {"foobar", 0, 2},    {"foobar", 6, 2},
      {"foobaz", 3, 2}, {"Foobar", 3, 0}, {"foo\xC3\xA9t\xC3\xA9", 4, 2} /* inside a character */,
      {"foo\xC3\xA9t\xC3\xA9", 3, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(compound_split_query(d, c.word, c.position), c.answer) << c.word << " " << c.position;
  auto none = build_affix_dictionary("", "foo\n", {}, false).value();
  EXPECT_EQ(compound_split_query(none, "foofoo", 3), 2);
}

}  // namespace
}  // namespace loom::proof
