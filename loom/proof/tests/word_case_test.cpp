#include <gtest/gtest.h>

#include "loom/proof/affix_dictionary.hpp"

namespace loom::proof {
namespace {

TEST(ProofWordCase, Classes) {
  struct Case {
    const char* text;
    WordCase expected;
  };
  const Case cases[] = {
      {"A", WordCase::Title},          {"\xC3\x9F", WordCase::Lower},  {"\xC3\x89" "COLE", WordCase::Upper},
      {"STRA\xC3\x9F" "E", WordCase::Upper}, {"McDonald", WordCase::Mixed}, {"iPhone", WordCase::Mixed},
      {"1984", WordCase::Lower},       {"AB", WordCase::Upper},         {"A1", WordCase::Title},
      {"\xC3\x9F" "A", WordCase::Upper}, {"", WordCase::Lower},
  };
  for (const auto& c : cases) EXPECT_EQ(word_case(c.text), c.expected) << c.text;
}

TEST(ProofWordCase, FirstCharacterMappings) {
  EXPECT_EQ(proof_capitalize_first("stra\xC3\x9F" "e"), "Stra\xC3\x9F" "e");
  EXPECT_EQ(proof_capitalize_first("\xC3\x9F" "a"), "SSa");
  EXPECT_EQ(proof_capitalize_first("\xC2\xB5"), "\xCE\x9C");
  EXPECT_EQ(proof_capitalize_first(""), "");
  EXPECT_EQ(proof_lowercase_first("\xC4\xB0stanbul"), "i\xCC\x87stanbul");
  EXPECT_EQ(proof_lowercase("\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCF\x82");  // final sigma
}

}  // namespace
}  // namespace loom::proof
