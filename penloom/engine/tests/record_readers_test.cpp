// The rules every record read from command parameters follows (keys in ascending order, unknown
// keys skipped, the first failure reported, value names with their single-key object form,
// integer ranges), with their exact messages, and the two forms records are written in.

#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "loom/json/record.hpp"
#include "penloom/doc/props_json.hpp"
#include "penloom/doc/section_props.hpp"
#include "penloom/engine/results.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

template <class T> std::string read_message(std::string_view json) {
  auto r = loom::json::from_tree<T>(params(json));
  return r ? "ok" : r.error().message();
}

struct ReaderCase {
  const char* record;
  const char* json;
  const char* expected;  // "ok" when the read succeeds
};

TEST(EngineRecordReaders, RulesAndMessages) {
  const ReaderCase cases[] = {
      {"section", R"({"PageW": true})", "ok"},  // another letter case is another (unknown) key
      {"section", R"({"pageW": true, "footer": true})", "invalid type: boolean `true`, expected f32"},
      {"section", R"({"pageW": 1e39})", "ok"},
      {"section", R"({"start": {"oddPage": null}})", "ok"},
      {"section", R"({"start": {"oddPage": 1}})", "invalid type: integer `1`, expected unit"},
      {"section", R"({"start": {}})", "invalid value: map, expected map with a single key"},
      {"section", R"({"start": {"a": null, "b": null}})", "invalid value: map, expected map with a single key"},
      {"section", R"({"start": 3})", "invalid type: integer `3`, expected string or map"},
      {"section", R"({"chapterSep": "x"})",
       "unknown variant `x`, expected one of `hyphen`, `period`, `colon`, `emDash`, `enDash`"},
      {"section", R"({"pageNumStart": 2})", "ok"},
      {"section", R"({"pageNumStart": 2.0})", "invalid type: floating point `2.0`, expected u32"},
      {"section", R"({"pageNumStart": -1})", "invalid value: integer `-1`, expected u32"},
      {"section", R"("x")", "invalid type: string \"x\", expected struct SectionProps"},
      {"section", "null", "invalid type: null, expected struct SectionProps"},
      {"section", "3", "invalid type: integer `3`, expected struct SectionProps"},
      {"char", R"({"size": 2.0, "spacing": 2})", "ok"},
      {"char", R"({"size": true})", "invalid type: boolean `true`, expected f32"},
      {"char", R"({"highlight": null, "vertAlign": {"baseline": null}})", "ok"},
      {"char", R"({"highlight": 3})", "invalid type: integer `3`, expected string or map"},
      {"char", R"({"underline": "x"})",
       "unknown variant `x`, expected one of `none`, `single`, `words`, `double`, `thick`, `dotted`, `dash`, "
       "`dotDash`, `dotDotDash`, `wave`, `doubleWave`"},
      {"char", R"({"ligatures": {"standard": null}})", "invalid type: null, expected a boolean"},
      {"char", R"({"textEffects": {"shadow": {"blur": true}}})", "invalid type: boolean `true`, expected f32"},
      {"char", R"({"ins": 2.0})", "invalid type: floating point `2.0`, expected u32"},
      {"char", R"({"color": "Auto"})", "ok"},
      {"char", R"({"color": {"Rgb": [1, 2, 3]}})", "ok"},
      {"para", R"({"align": "Center"})",
       "unknown variant `Center`, expected one of `left`, `center`, `right`, `justify`, `distribute`"},
      {"para", R"({"align": {"left": 1}})", "invalid type: integer `1`, expected unit"},
      {"para", R"({"align": 3})", "invalid type: integer `3`, expected string or map"},
      {"para", R"({"outlineLevel": 256})", "invalid value: integer `256`, expected u8"},
      {"para", R"({"lineSpacing": {"rule": "x"}})",
       "unknown variant `x`, expected one of `multiple`, `atLeast`, `exactly`"},
      {"para", R"({"tabs": [{"pos": 1, "align": "x"}]})",
       "unknown variant `x`, expected one of `left`, `center`, `right`, `decimal`, `bar`, `clear`"},
  };
  for (const ReaderCase& c : cases) {
    const std::string_view r = c.record;
    const std::string got = r == "section" ? read_message<doc::SectionProps>(c.json)
                          : r == "char"    ? read_message<doc::CharProps>(c.json)
                                           : read_message<doc::ParaProps>(c.json);
    EXPECT_EQ(got, c.expected) << c.record << " " << c.json;
  }
}

// A command passes a reader's failure on unchanged, as a bad parameter, and changes nothing.
TEST(EngineRecordReaders, CommandsPassFailuresOn) {
  Session s = Session::create(doc_of({"a"}));
  auto r = s.execute("para.set", params(R"({"props": {"outlineLevel": 256}})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, CmdError::Kind::BadParams);
  EXPECT_EQ(r.error().display(), "bad parameters: invalid value: integer `256`, expected u8");
  EXPECT_TRUE(s.cur.history.undo.empty());
}

// The tree orders keys by bytes and widens 32-bit floats; pretty text keeps the record's order,
// the 32-bit value's shortest form and two blanks per level.
TEST(EngineRecordReaders, WrittenForms) {
  doc::CharProps c;
  c.size = 10.3f;
  c.bold = true;
  c.color = doc::Color{doc::ColorRgb{{1, 2, 3}}};
  EXPECT_EQ(result_compact(loom::json::to_tree(c)), R"({"bold":true,"color":{"Rgb":[1,2,3]},"size":10.300000190734863})");
  EXPECT_EQ(loom::json::to_pretty(c),
            "{\n  \"size\": 10.3,\n  \"bold\": true,\n  \"color\": {\n    \"Rgb\": [\n      1,\n      2,\n      3\n    ]\n  }\n}");
  doc::ParaProps p;
  p.indentLeft = 11.0f;
  EXPECT_EQ(result_compact(loom::json::to_tree(p)), R"({"indentLeft":11.0})");
  EXPECT_EQ(loom::json::to_pretty(doc::ParaProps{}), "{}");
}

}  // namespace
}  // namespace penloom::engine
