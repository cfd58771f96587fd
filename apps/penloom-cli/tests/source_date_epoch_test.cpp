#include "source_date_epoch.hpp"

#include <gtest/gtest.h>

namespace penloom::cli {
namespace {

std::string warning_for(const std::string& quoted_value) {
  return "SOURCE_DATE_EPOCH=" + quoted_value +
         " is not a whole number of seconds from 1970 to 9999-12-31, so saved and exported files take the clock's date";
}

TEST(CliSourceDateEpoch, AcceptsSecondsUpToTheEndOf9999) {
  const std::optional<std::string_view> quiet[] = {
      std::nullopt, "", "   ", "\t\n", "0", "1700000000", "+1700000000", "  42  ", "\u00A042\u3000",
      "253402300799", "000000000000000000000000000001",
      // Not UTF-8: left for the clock without a word.
      std::string_view("\xff", 1),
  };
  for (auto value : quiet) EXPECT_EQ(source_date_epoch_warning_for(value), std::nullopt) << value.value_or("(unset)");
}

TEST(CliSourceDateEpoch, WarnsWithTheUntrimmedValueEscaped) {
  const std::pair<std::string_view, std::string> cases[] = {
      {"abc", "\"abc\""},
      {"+", "\"+\""},
      {"-", "\"-\""},
      {"-1", "\"-1\""},
      {"++1", "\"++1\""},
      {"1.5", "\"1.5\""},
      {"1 2", "\"1 2\""},
      {"253402300800", "\"253402300800\""},
      {"99999999999999999999999", "\"99999999999999999999999\""},
      {" 12x ", "\" 12x \""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"x\ny\x1b", "\"x\\ny\\u{1b}\""},
      {"\u202Eevil", "\"\\u{202e}evil\""},
  };
  for (const auto& [value, quoted] : cases) {
    EXPECT_EQ(source_date_epoch_warning_for(value), warning_for(quoted)) << value;
  }
}

}  // namespace
}  // namespace penloom::cli
