// Shared command rules: unit names, key binding records, move names, prefix lengths, and the
// inspection's field entries.

#include "penloom/engine/command_support.hpp"

#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "penloom/engine/field_update.hpp"
#include "penloom/engine/results.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

TEST(EngineCommandSupport, MeasurementUnits) {
  EXPECT_EQ(result_compact(unit_to_json(MeasurementUnit::centimeters)), "\"centimeters\"");
  EXPECT_EQ(unit_from_json(params("\"picas\"")), MeasurementUnit::picas);
  auto bad = unit_from_json(params("\"Inches\""));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(),
            "unknown variant `Inches`, expected one of `inches`, `centimeters`, `millimeters`, `points`, `picas`");
  auto number = unit_from_json(params("3"));
  ASSERT_FALSE(number);
  EXPECT_EQ(number.error(), "invalid type: integer `3`, expected string or map");
}

TEST(EngineCommandSupport, KeyBindingRecord) {
  KeyBinding k{"format.bold", {"Mod+B", "Mod+Shift+B"}};
  EXPECT_EQ(result_compact(key_binding_to_json(k)), R"({"command":"format.bold","keys":["Mod+B","Mod+Shift+B"]})");
}

TEST(EngineCommandSupport, MoveNames) {
  uint32_t counter = 1;
  const std::set<std::string> used{"move1", "move2"};
  EXPECT_EQ(next_move_name(counter, &used), "move3");
  EXPECT_EQ(counter, 4u);
  counter = 1;
  EXPECT_EQ(next_move_name(counter), "move1");
  EXPECT_EQ(next_move_name(counter), "move2");
  EXPECT_EQ(counter, 3u);
}

TEST(EngineCommandSupport, PrefixByteLength) {
  struct Case {
    std::string_view text;
    std::size_t count;
    bool exhausted;
    std::size_t expected;
  } const cases[] = {
      {"a\xC3\xA9z", 2, false, 3},        {"\xEF\xBF\xBC" "abc", 3, false, 0}, {"ab\xEF\xBF\xBC" "c", 5, false, 2},
      {"abc", 0, false, 0},               {"abc", 2, true, 0},                 {"ab", 9, false, 2},
      {"\xF0\x9F\x98\x80x", 1, false, 4}, {"\xE2\x82\xAC", 1, false, 3},       {"\xFFx", 2, false, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(prefix_byte_length(c.text, c.count, c.exhausted), c.expected) << c.text;
}

TEST(EngineCommandSupport, FieldListEntries) {
  EXPECT_EQ(result_compact(field_list_entry("  PAGE \\* Arabic \u3000", "3")),
            R"({"code":"PAGE \\* Arabic","perPage":true,"result":"3"})");
  EXPECT_EQ(result_compact(field_list_entry("page", "")), R"({"code":"page","perPage":true,"result":""})");
  EXPECT_EQ(result_compact(field_list_entry("==sectionpages", "2")), R"({"code":"==sectionpages","perPage":true,"result":"2"})");
  EXPECT_EQ(result_compact(field_list_entry("DATE \\@ \"d MMMM\"", "1 May")),
            R"({"code":"DATE \\@ \"d MMMM\"","perPage":false,"result":"1 May"})");
}

}  // namespace
}  // namespace penloom::engine
