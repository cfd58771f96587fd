// Sort keys by a language's alphabet, index headings and the trimming of numbers.

#include "penloom/doc/sort_key.hpp"

#include <gtest/gtest.h>

namespace penloom::doc {
namespace {

TEST(DocSortKey, OrderFollowsTheLanguage) {
  EXPECT_LT(sort_key("hrad", "cs-CZ"), sort_key("chata", "cs-CZ"));
  EXPECT_LT(sort_key("chata", "cs-CZ"), sort_key("ibis", "cs-CZ"));
  EXPECT_LT(sort_key("chata", "en-US"), sort_key("hrad", "en-US"));
  EXPECT_LT(sort_key("z", "sv"), sort_key("ö", "sv"));
  EXPECT_LT(sort_key("o", "de"), sort_key("ö", "de"));
  EXPECT_LT(sort_key("ö", "de"), sort_key("p", "de"));
  EXPECT_LT(sort_key("n", "es"), sort_key("ñ", "es"));
  EXPECT_LT(sort_key("ñ", "es"), sort_key("o", "es"));
  EXPECT_EQ(sort_key("e\xCC\x81", "en"), sort_key("é", "en"));
  EXPECT_EQ(sort_key("e\xCC\x81", "en").text, "é");
  SortKey lone = sort_key("\xCC\x81" "a", "en");
  EXPECT_EQ(lone.primary, std::vector<uint32_t>{'a' * 16});
  EXPECT_EQ(lone.secondary, std::vector<uint16_t>{0});
  SortKey ae = sort_key("æ", "en");
  EXPECT_EQ(ae.primary, (std::vector<uint32_t>{'a' * 16, 'e' * 16}));
  EXPECT_EQ(ae.secondary, (std::vector<uint16_t>{16, 0}));
  // A mark the composition pairs do not cover adds to the accent of the letter before.
  EXPECT_EQ(sort_key("q\xCC\x81", "en").secondary, std::vector<uint16_t>{0x301 - 0x2E0});
}

TEST(DocSortKey, Languages) {
  EXPECT_TRUE(tailoring_for_language("fil").empty());
  EXPECT_TRUE(tailoring_for_language("").empty());
  EXPECT_EQ(tailoring_for_language("NB_no").size(), tailoring_for_language("da").size());
  EXPECT_FALSE(tailoring_for_language("NB_no").empty());
  EXPECT_EQ(language_subtag(" PT-br"), "pt");
  EXPECT_EQ(compose_marks("A\xCC\x81"), "A\xCC\x81");  // uppercase letters stay
  EXPECT_EQ(compose_marks("\xD0\xB5\xCC\x88"), "ё");
  EXPECT_FALSE(collation_element("\xC3", {}));  // incomplete
}

TEST(DocSortKey, IndexLetter) {
  EXPECT_EQ(index_letter("éclair", "en"), "E");
  EXPECT_EQ(index_letter("éclair", "is"), "É");
  EXPECT_EQ(index_letter("chata", "cs"), "Ch");
  EXPECT_EQ(index_letter("ßa", "de"), "S");
  EXPECT_EQ(index_letter("dzsungel", "hu"), "Dzs");
  EXPECT_EQ(index_letter("æble", "en"), "A");
  EXPECT_EQ(index_letter("ßa", "en"), "S");
  EXPECT_FALSE(index_letter("", "en"));
}

TEST(DocSortKey, TrimSpaceAndCurrency) {
  EXPECT_EQ(trim_space_and_currency(" $ 12.50 € "), "12.50");
  EXPECT_EQ(trim_space_and_currency("$"), "");
  EXPECT_EQ(trim_space_and_currency("1$2"), "1$2");
}

}  // namespace
}  // namespace penloom::doc
