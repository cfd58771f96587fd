#include "loom/base/enum_names.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace sample::inner {
// A table declared in a namespace other than loom's, as the components do.
enum class Rule : uint8_t { multiple, atLeast, exactly };
LOOM_ENUM_NAMES(Rule, "LineSpacing", "multiple", "atLeast", "exactly");
enum class Plain : uint8_t { a, b };
}  // namespace sample::inner

namespace {

using sample::inner::Plain;
using sample::inner::Rule;

static_assert(loom::NamedEnum<Rule>);
static_assert(!loom::NamedEnum<Plain>);
static_assert(!loom::NamedEnum<int>);
static_assert(loom::enum_count<Rule>() == 3);
static_assert(loom::enum_name(Rule::atLeast) == "atLeast");

TEST(EnumNames, NamesRoundTripAndLookupIsExact) {
  EXPECT_EQ(loom::EnumNames<Rule>::type, "LineSpacing");
  ASSERT_EQ(loom::enum_names<Rule>().size(), 3u);
  for (auto r : {Rule::multiple, Rule::atLeast, Rule::exactly})
    EXPECT_EQ(loom::enum_from_name<Rule>(loom::enum_name(r)), r);
  for (const char* bad : {"", "AtLeast", "atleast", " atLeast", "atLeast ", "at"})
    EXPECT_FALSE(loom::enum_from_name<Rule>(bad).has_value()) << bad;
}

TEST(EnumNames, OutOfRangeAndDebugNames) {
  EXPECT_EQ(loom::enum_name(static_cast<Rule>(7)), "");
  EXPECT_EQ(loom::enum_debug_name(Rule::exactly), "Exactly");
  EXPECT_EQ(loom::enum_debug_name(static_cast<Rule>(7)), "");
}

}  // namespace
