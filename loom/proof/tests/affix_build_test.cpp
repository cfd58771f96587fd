#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "loom/proof/affix_dictionary.hpp"

namespace loom::proof {
namespace {

AffixDictionary build_ok(std::string_view aff, std::string_view dic) {
  auto d = build_affix_dictionary(aff, dic, {"test"}, false);
  EXPECT_TRUE(d.has_value()) << (d ? "" : d.error());
  return d ? std::move(*d) : AffixDictionary{};
}

std::vector<std::string> stems_of(const AffixDictionary& d) {
  std::vector<std::string> out;
  for (std::uint32_t i = 0; i < d.stem_count(); ++i) out.emplace_back(d.stem(i));
  return out;
}

// The flag values of a set, as characters, for readable expectations.
std::string set_text(const AffixDictionary& d, FlagSetId id) {
  std::string out;
  for (FlagNumber n : d.flag_set(id)) out += static_cast<char>(d.flag_values[n]);
  return out;
}

std::string flags_of(const AffixDictionary& d, std::string_view word) {
  auto i = d.find_stem(word);
  return i ? set_text(d, d.stem_flag_sets[*i]) : "<none>";
}

TEST(ProofAffixBuild, DicLinesAndCountLine) {
  std::string long_word(121, 'x');
  std::string max_word(120, 'y');
  auto d = build_ok("",
                    "\xEF\xBB\xBF" "3\n"
                    "word/AB po:noun\n"
                    "tabbed\tAB\n"
                    "New York\n"
                    "and\\/or/A\n"
                    "a\\b/A\n" +
                        long_word + "\n" + max_word + "\r\n3\n");
  EXPECT_EQ(stems_of(d), (std::vector<std::string>{"3", "New York", "a\\b", "tabbed", "word", max_word}));
  EXPECT_EQ(flags_of(d, "word"), "AB");
  EXPECT_EQ(flags_of(d, "tabbed"), "");
  EXPECT_EQ(flags_of(d, "a\\b"), "A");
  EXPECT_EQ(flags_of(d, long_word), "<none>");
  EXPECT_EQ(build_ok("", "+3\nx\n").stem_count(), 1u);
}

TEST(ProofAffixBuild, EmptyDictionary) {
  auto d = build_ok("", "");
  EXPECT_EQ(d.stem_count(), 0u);
  EXPECT_EQ(d.stem_slots, (std::vector<std::uint32_t>{kEmptySlot, kEmptySlot}));
  EXPECT_EQ(d.flag_set_ends, (std::vector<std::uint32_t>{0, 0}));
  EXPECT_FALSE(d.find_stem("a"));
}

TEST(ProofAffixBuild, StemsSortedAndFoundThroughTheHashTable) {
  auto d = build_ok("", "b\na\nab\nabcdefghijklmnopq\n");
  EXPECT_EQ(stems_of(d), (std::vector<std::string>{"a", "ab", "abcdefghijklmnopq", "b"}));
  EXPECT_GE(d.stem_slots.size(), 8u);
  for (std::uint32_t i = 0; i < d.stem_count(); ++i) EXPECT_EQ(d.find_stem(d.stem(i)), i);
  EXPECT_FALSE(d.find_stem("abc"));
}

TEST(ProofAffixBuild, AliasReferences) {
  auto d = build_ok("AF 5\nAF A\nAF B\nAF C\nAF D\nAF E\n", "w2/2\nw2x/2x\nw0/0\nw99/99\nwab/AB\n");
  EXPECT_EQ(flags_of(d, "w2"), "B");
  EXPECT_EQ(flags_of(d, "w2x"), "B");
  for (auto w : {"w0", "w99", "wab"}) EXPECT_EQ(flags_of(d, w), "") << w;
}

TEST(ProofAffixBuild, Homonyms) {
  auto d = build_ok("NEEDAFFIX N\nONLYINCOMPOUND O\nFORBIDDENWORD F\n",
                    "ab/A\nab/B\nsame/A\nsame/A\nneed/NA\nneed/B\nboth/NA\nboth/NB\ncomp/AO\ncomp/B\n");
  EXPECT_EQ(flags_of(d, "ab"), "AB");
  auto ab = *d.find_stem("ab");
  ASSERT_TRUE(d.homonym_sets.contains(ab));
  EXPECT_EQ(d.homonym_sets.at(ab).size(), 2u);
  EXPECT_FALSE(d.homonym_sets.contains(*d.find_stem("same")));
  EXPECT_EQ(flags_of(d, "need"), "AB");  // one homonym stands alone
  EXPECT_EQ(flags_of(d, "both"), "ABN");
  auto comp = *d.find_stem("comp");
  EXPECT_EQ(flags_of(d, "comp"), "B");
  ASSERT_TRUE(d.only_in_compound_sets.contains(comp));
  EXPECT_EQ(set_text(d, d.only_in_compound_sets.at(comp)), "AO");
  EXPECT_FALSE(d.all_homonyms_sets.contains(comp));
}

TEST(ProofAffixBuild, EntriesWithTooManyFlagsKeepTheirExclusions) {
  std::string many;
  for (int i = 1; i <= 10000; ++i) many += std::to_string(i) + ",";
  many += "7";
  auto d = build_ok("FLAG num\nFORBIDDENWORD 7\n", "alone/" + many + "\npair/" + many + "\npair/3\n");
  EXPECT_FALSE(d.find_stem("alone"));
  auto pair = d.find_stem("pair");
  ASSERT_TRUE(pair);
  EXPECT_TRUE(d.set_has(d.stem_flag_sets[*pair], d.forbidden_word));
  EXPECT_TRUE(d.set_has(d.stem_flag_sets[*pair], d.flag_number(3)));
  EXPECT_EQ(d.flag_set(d.stem_flag_sets[*pair]).size(), 2u);
}

TEST(ProofAffixBuild, EntriesPastTheFlagReaderLimitAreDropped) {
  std::string huge;
  for (int i = 0; i < 32769; ++i) huge += std::to_string(i % 60000) + ",";
  huge.pop_back();
  auto d = build_affix_dictionary("FLAG num\nFORBIDDENWORD 7\n", "gone/" + huge + "\nkept/1\n", {}, false);
  ASSERT_TRUE(d) << d.error();
  EXPECT_FALSE(d->find_stem("gone"));
  EXPECT_TRUE(d->find_stem("kept"));
}

TEST(ProofAffixBuild, DistinctFlagLimit) {
  std::string dic;
  for (int i = 0; i < 65536; ++i) dic += "w/" + std::to_string(i) + "\n";
  auto ok = build_affix_dictionary("FLAG num\n", dic, {}, false);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->flag_values.size(), 65536u);
  // Long flags of CJK pairs give 257 * 256 distinct values.
  auto over2 = build_affix_dictionary("FLAG long\n", [] {
    std::string s;
    for (char32_t a = 0x4E00; a < 0x4E00 + 257; ++a)
      for (char32_t b = 0x4E00; b < 0x4E00 + 256; ++b) {
        s += "x/";
        for (char32_t c : {a, b}) {
          s += static_cast<char>(0xE0 | (c >> 12));
          s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
          s += static_cast<char>(0x80 | (c & 0x3F));
        }
        s += '\n';
      }
    return s;
  }(), {}, false);
  ASSERT_FALSE(over2);
  EXPECT_EQ(over2.error(), "more than 65536 distinct flags");
}

TEST(ProofAffixBuild, RulesAndIndexes) {
  auto d = build_ok(
      "PFX P Y 1\nPFX P 0 un .\n"
      "SFX S Y 3\nSFX S 0 s/T .\nSFX S y ies y\nSFX S 0 s [^y]\n"
      "SFX T Y 1\nSFX T 0 \xC3\xA9s .\n",
      "try/S\n");
  ASSERT_EQ(d.suffixes.size(), 4u);
  EXPECT_EQ(d.suffixes[2].condition.size(), 1u);
  EXPECT_NE(d.suffixes[0].continuation, 0u);
  const auto& s_groups = d.suffix_index.at("s");
  ASSERT_EQ(s_groups.size(), 1u);
  EXPECT_EQ(s_groups[0].rules, (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(s_groups[0].inner_rules, (std::vector<std::uint32_t>{0}));
  EXPECT_TRUE(d.suffix_index.at("\xC3\xA9s")[0].outer_rules == (std::vector<std::uint32_t>{3}));
  EXPECT_EQ(d.suffixes_by_class[*d.flag_number('S')], (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_TRUE(d.has_continuation_classes);
  EXPECT_EQ(d.max_suffix_append_chars, 3u);
  EXPECT_EQ(d.max_prefix_append_chars, 2u);
  EXPECT_EQ(d.prefix_index.at("un"), (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(d.compound_min, 3u);
}

TEST(ProofAffixBuild, MixedCaseIndexAndConversions) {
  auto d = build_ok("ICONV 2\nICONV a b\nICONV a c\nICONV xyz q\n", "McDonald\nPARIS\nParis\n");
  EXPECT_EQ(d.lowercase_stems.size(), 1u);
  EXPECT_EQ(d.lowercase_stems.at("mcdonald").size(), 1u);
  EXPECT_EQ(d.iconv.index.at("a"), 1u);
  EXPECT_EQ(d.iconv.longest_from, 3u);
}

TEST(ProofAffixBuild, BuildErrors) {
  struct Case {
    std::string_view aff, dic, message;
  };
  const Case cases[] = {
      {"SFX A Y 1\nSFX A 0 s/xyz\nFLAG long\n", "", "line 3: FLAG long after flags were read"},
      {"FLAG long\nSFX AB Y 1\nSFX AB 0 s/XYZ .\n", "", "long flags `XYZ` have an odd number of characters"},
      {"AF 1\nAF A\nSFX A Y 1\nSFX A 0 s/2 .\n", "w/1\n", ""},
  };
  for (const auto& c : cases) {
    auto d = build_affix_dictionary(c.aff, c.dic, {}, false);
    if (c.message.empty()) {
      EXPECT_TRUE(d.has_value()) << c.aff;
    } else {
      ASSERT_FALSE(d.has_value()) << c.aff;
      EXPECT_EQ(d.error(), c.message);
    }
  }
}

}  // namespace
}  // namespace loom::proof
