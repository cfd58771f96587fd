#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "loom/proof/affix_decode.hpp"
#include "loom/proof/word_check.hpp"

namespace loom::proof {
namespace {

std::string decoded_aff(std::string_view aff) {
  auto t = affix_decode_files(aff, "");
  EXPECT_TRUE(t.has_value()) << (t ? "" : t.error());
  return t ? t->aff : std::string();
}

TEST(ProofAffixDecode, EncodingsFromTheSetLine) {
  struct Case {
    std::string aff, expected_fragment;
  };
  const Case cases[] = {
      {"TRY \xC3\xA9\n", "TRY \xC3\xA9"},  // no SET: UTF-8
      {"SET utf-8\nTRY \xC3\xA9\n", "TRY \xC3\xA9"},
      {"SET KOI8-R\r\nTRY \xC1\n", "TRY \xD0\xB0"},                // а
      {"SET CP1251\nTRY \x98\xE0\n", "TRY \xEF\xBF\xBD\xD0\xB0"},  // unassigned 0x98, а
      {"SET ISO8859-7\nTRY \xA4\n", "TRY \xE2\x82\xAC"},           // €
      {"SET ISO8859-1\nTRY \xE9\n", "TRY \xC3\xA9"},
      {"SET ISO8859-9\nTRY \xFD\n", "TRY \xC4\xB1"},  // ı
      {"SET ISO8859-15\nTRY \xA4\n", "TRY \xE2\x82\xAC"},
  };
  for (const auto& c : cases) EXPECT_TRUE(decoded_aff(c.aff).contains(c.expected_fragment)) << c.aff;
  // A SET line with a leading blank does not count, so this pair is UTF-8.
  EXPECT_TRUE(decoded_aff(" SET KOI8-R\nTRY \xD0\xB0\n").contains("TRY \xD0\xB0"));
  auto bad = affix_decode_files("SET ISO8859-5\n", "");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "unsupported encoding ISO8859-5");
}

TEST(ProofAffixDecode, SingleByteFlagsAreWidened) {
  auto t = affix_decode_files("SFX \xC3\xA9 Y 1\nSFX \xC3\xA9 0 s/\xC3\xA9 .\nAF \xC3\xA9\nKEEPCASE ab\n# \xFF\n",
                              "word/\xC3\xA9\tpo:x\xC3\xA9\n");
  ASSERT_TRUE(t) << t.error();
  EXPECT_EQ(t->aff, "SFX \xC3\x83 Y 1\nSFX \xC3\x83 0 s/\xC3\x83\xC2\xA9 .\nAF \xC3\x83\xC2\xA9\nKEEPCASE ab\n# \xEF\xBF\xBD\n");
  EXPECT_EQ(t->dic, "word/\xC3\x83\xC2\xA9\tpo:x\xC3\xA9\n");
}

TEST(ProofAffixDecode, InvalidUtf8IsReported) {
  struct Case {
    std::string aff, dic, message;
  };
  const Case cases[] = {
      {"FLAG long\nTRY \xFF\n", "", ".aff: not UTF-8: invalid utf-8 sequence of 1 bytes from index 14"},
      {"FLAG UTF-8\n", "a\xC3", ".dic: not UTF-8: incomplete utf-8 byte sequence from index 1"},
      {"SFX A 0 s \xFF\n", "", ".aff line 1: not UTF-8: invalid utf-8 sequence of 1 bytes from index 0"},
      {"REP a \xFF\n", "", ".aff line 1: not UTF-8: invalid utf-8 sequence of 1 bytes from index 0"},
      {"", "ok\nw\xE0\x80/A\n", ".dic line 2: not UTF-8: invalid utf-8 sequence of 1 bytes from index 1"},
  };
  for (const auto& c : cases) {
    auto t = affix_decode_files(c.aff, c.dic);
    ASSERT_FALSE(t) << c.aff;
    EXPECT_EQ(t.error(), c.message);
  }
  EXPECT_TRUE(affix_decode_files("REP 2 # \xFF\nREP a b # \xFF\n", ""));
}

TEST(ProofAffixDecode, LoadsAPairFromDisk) {
  auto dir = std::filesystem::temp_directory_path() / ("proof-pair-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "x.aff") << "SET ISO8859-1\nSFX S Y 1\nSFX S 0 s .\n";
  std::ofstream(dir / "x.dic") << "1\ncaf\xE9/S\n";
  auto d = load_hunspell_pair((dir / "x.aff").string(), (dir / "x.dic").string());
  ASSERT_TRUE(d) << d.error();
  EXPECT_TRUE(proof_check_word(*d, "caf\xC3\xA9s", plain_check_options(*d)));
  EXPECT_EQ(d->sources, (std::vector<std::string>{"Hunspell dictionary " + (dir / "x.dic").string()}));
  auto missing = load_hunspell_pair((dir / "none.aff").string(), (dir / "x.dic").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), (dir / "none.aff").string() + ": No such file or directory");
  auto folder = read_dictionary_file(dir.string());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(), dir.string() + ": not a regular file");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace loom::proof
