// AutoCorrect's replacement lookup and exception lists.

#include "penloom/engine/autocorrect.hpp"

#include <gtest/gtest.h>

namespace penloom::engine {
namespace {

TEST(EngineAutoCorrect, Lookup) {
  AutoCorrectOptions plain;
  AutoCorrectOptions no_fractions;
  no_fractions.fractions = false;
  AutoCorrectOptions user;
  user.userEntries = {{"teh", "tea"}, {"pnl", "Penloom"}};
  AutoCorrectOptions disabled;
  disabled.disabledEntries = {"..."};
  struct Case {
    const AutoCorrectOptions* options;
    const char* word;
    bool english;
    std::optional<std::string> expected;
  } const cases[] = {
      {&plain, "teh", true, "the"},          {&plain, "Teh", true, "The"},
      {&plain, "TEH", true, "The"},          {&plain, "tEH", true, std::nullopt},
      {&plain, "i", true, "I"},              {&plain, "I", true, "I"},
      {&plain, "Alot", true, "A lot"},       {&plain, "(c)", false, "©"},
      {&plain, "(C)", true, std::nullopt},   {&plain, "teh", false, std::nullopt},
      {&plain, "dont", true, "don't"},       {&plain, "-->", true, "→"},
      {&plain, "1/2", true, "½"},            {&no_fractions, "1/2", true, std::nullopt},
      {&no_fractions, "(tm)", true, "™"},    {&user, "teh", true, "tea"},
      {&user, "Teh", true, std::nullopt},    {&user, "pnl", false, "Penloom"},
      {&user, "adn", true, "and"},           {&disabled, "...", true, std::nullopt},
      {&disabled, ":-)", true, "☺"},         {&plain, "the", true, std::nullopt},
      {&plain, "", true, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(autocorrect_lookup(*c.options, c.word, c.english), c.expected) << c.word << " " << c.english;
}

TEST(EngineAutoCorrect, AbbreviationExceptions) {
  AutoCorrectOptions o;
  const auto builtin = abbreviation_exceptions(o);
  EXPECT_EQ(builtin.size(), 24u);
  EXPECT_TRUE(std::is_sorted(builtin.begin(), builtin.end()));

  o.removedExceptions = {"APPROX."};
  auto without = abbreviation_exceptions(o);
  EXPECT_EQ(std::count(without.begin(), without.end(), "approx."), 0);
  add_abbreviation_exception(o, "APPROX.");  // leaves the removed list, and is no built-in's exact text
  EXPECT_TRUE(o.removedExceptions.empty());
  EXPECT_EQ(o.userExceptions, std::vector<std::string>{"APPROX."});
  o = AutoCorrectOptions{};
  o.removedExceptions = {"approx."};
  add_abbreviation_exception(o, "approx.");  // a built-in comes back, nothing else changes
  EXPECT_TRUE(o.removedExceptions.empty());
  EXPECT_TRUE(o.userExceptions.empty());
  add_abbreviation_exception(o, "Approx.");
  add_abbreviation_exception(o, "Approx.");
  EXPECT_EQ(o.userExceptions, std::vector<std::string>{"Approx."});
  auto effective = abbreviation_exceptions(o);
  EXPECT_EQ(std::count(effective.begin(), effective.end(), "approx."), 1);
  for (const char* bad : {"", "two words", "tab\there", "obj\xEF\xBF\xBC"}) add_abbreviation_exception(o, bad);
  add_abbreviation_exception(o, std::string(256, 'x'));
  EXPECT_EQ(o.userExceptions.size(), 1u);
  add_abbreviation_exception(o, std::string(255, 'x'));
  EXPECT_EQ(o.userExceptions.size(), 2u);
}

TEST(EngineAutoCorrect, ExceptionListsAreBounded) {
  AutoCorrectOptions o;
  for (std::size_t i = 0; i < kMaxAutoCorrectExceptions + 5; ++i) {
    add_abbreviation_exception(o, "w" + std::to_string(i) + ".");
    add_two_caps_exception(o, "WOrd" + std::to_string(i));
  }
  EXPECT_EQ(o.userExceptions.size(), kMaxAutoCorrectExceptions);
  EXPECT_EQ(o.userTwoCapsExceptions.size(), kMaxAutoCorrectExceptions);
}

TEST(EngineAutoCorrect, TwoCapsExceptions) {
  AutoCorrectOptions o;
  add_two_caps_exception(o, "IDs");
  add_two_caps_exception(o, "has space");
  EXPECT_TRUE(o.userTwoCapsExceptions.empty());
  add_two_caps_exception(o, "MHz");
  add_two_caps_exception(o, "MHz");
  EXPECT_EQ(o.userTwoCapsExceptions, std::vector<std::string>{"MHz"});
}

}  // namespace
}  // namespace penloom::engine
