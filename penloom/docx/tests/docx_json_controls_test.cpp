// Content controls in both models' JSON forms: the record's defaults, its named and tagged values,
// the form size pair, the wrap of a table, row or cell, and the shared model's own radio state.

#include "json_both.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "penloom/doc/props_json.hpp"

namespace {

namespace wm = loom::wordmodel;
namespace doc = penloom::doc;
using json_both::run_both;
using json_both::via;

TEST(DocxJsonContentControl, DefaultsFormsAndRefusals) {
  EXPECT_EQ(via<doc::ContentControl>("{}"), via<doc::ContentControl>("[]"));
  EXPECT_EQ(via<wm::ContentControl>("{}"), via<wm::ContentControl>("[]"));
  run_both<doc::ContentControl, wm::ContentControl>({
      {"{}", R"(ok: {"tag":"","title":"","lock":"unlocked","placeholder":"",...)"},
      {R"([7,"t","T"])", R"(ok: {"id":7,"tag":"t","title":"T","lock":"unlocked",...)"},
      {R"({"id":-5})", R"(ok: {"id":-5,...)"},
      {R"({"id":1.5})", "invalid type: floating point `1.5`, expected i64 at line 1 column 9"},
      {R"({"lock":{"sdtLocked":null}})", R"(ok: {"tag":"","title":"","lock":"sdtLocked",...)"},
      {R"({"lock":"locked"})",
       "unknown variant `locked`, expected one of `unlocked`, `sdtLocked`, `contentLocked`, `sdtContentLocked` at "
       "line 1 column 16"},
      {R"({"kind":"picture"})", "invalid type: string \"picture\", expected ..."},
      {R"({"formSize":[1]})", "invalid length 1, expected an array of length 2 at line 1 column 15"},
      {R"({"formSize":[1,2,3]})", "trailing characters at line 1 column ..."},
      {R"({"tag":null})", "invalid type: null, expected a string at line 1 column 11"},
      {R"({"extra":null})", "invalid type: null, expected a sequence at line 1 column 13"},
      {"1", "invalid type: integer `1`, expected struct ContentControl at line 1 column 1"},
  });
  for (const auto& [a, b] : {std::pair{R"({"kind":{"type":"picture","x":1}})", R"({"kind":{"type":"picture"}})"},
                             std::pair{R"({"formSize":[1,2.5],"formRaise":3})", R"({"formSize":[1.0,2.5],"formRaise":3.0})"},
                             std::pair{R"({"formSize":null,"Tag":"x"})", "{}"}}) {
    EXPECT_EQ(via<doc::ContentControl>(a), via<doc::ContentControl>(b)) << a;
    EXPECT_EQ(via<wm::ContentControl>(a), via<wm::ContentControl>(b)) << a;
  }
  EXPECT_NE(via<wm::ContentControl>(R"({"formSize":[1,2.5]})").find(R"("formSize":[1.0,2.5])"), std::string::npos);
  // The radio state is the shared model's only: the product skips the key.
  EXPECT_NE(via<wm::ContentControl>(R"({"radio":{}})").find(R"("radio":{"form":0,"group":"","defaultSelected":false})"),
            std::string::npos)
      << via<wm::ContentControl>(R"({"radio":{}})");
  EXPECT_EQ(via<wm::ContentControl>(R"({"radio":null})"), via<wm::ContentControl>("{}"));
  EXPECT_EQ(via<doc::ContentControl>(R"({"radio":{"form":1}})"), via<doc::ContentControl>("{}"));
}

TEST(DocxJsonControlWrap, OpenAndClose) {
  run_both<doc::ControlWrap, wm::ControlWrap>({
      {"{}", R"(ok: {"open":[],"close":0})"},
      {R"({"close":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 19"},
      {R"({"open":null})", "invalid type: null, expected a sequence at line 1 column 12"},
      {"null", "invalid type: null, expected struct ControlWrap at line 1 column 4"},
  });
}

}  // namespace

namespace {

TEST(DocxJsonContentControl, EveryKindReadsAlikeInBothModels) {
  for (const char* kind : {"richText", "text", "date", "picture", "gallery",
                           "repeatingSection", "repeatingSectionItem"}) {
    const std::string input = std::string(R"({"kind":{"type":")") + kind + R"("}})";
    const std::string p = via<doc::ContentControl>(input);
    EXPECT_TRUE(p.starts_with("ok")) << p;
    EXPECT_EQ(p, via<wm::ContentControl>(input)) << kind;
  }
  for (const char* input : {R"({"kind":{"type":"checkBox","checked":true,"checkedChar":"2612","checkedFont":"MS Gothic"}})",
                            R"({"kind":{"type":"dropDown","items":[["a","1"]],"lastValue":"1"}})",
                            R"({"kind":{"type":"date","fullDate":"2024-01-02","format":"d/M/yyyy","lid":"en-GB"}})",
                            R"({"kind":{"type":"text","multiLine":true}})", R"({"kind":{"type":"Picture"}})",
                            R"({"kind":{}})"})
    EXPECT_EQ(via<doc::ContentControl>(input), via<wm::ContentControl>(input)) << input;
}

}  // namespace

namespace {

TEST(DocxJsonContentControl, KindRefusalsAreTheSameInBothModels) {
  run_both<doc::ContentControl, wm::ContentControl>({
      {R"({"kind":{"type":"checkBox","checked":true}})", "missing field `checkedChar` at line 1 column ..."},
      {R"({"kind":{"type":"comboBox"}})", "missing field `items` at line 1 column ..."},
      {R"({"kind":{"type":"comboBox","items":[]}})", R"(ok: {...)"},
      {R"({"kind":{"multiLine":false,"type":"text"}})", R"(ok: {...)"},
      {R"({"kind":{"type":"Text"}})", "unknown variant `Text`, expected one of `richText`, `text`, ..."},
      {R"({"kind":{"type":"text","multiLine":1}})", "invalid type: integer `1`, expected a boolean at line 1 column ..."},
      {R"({"kind":{"type":"checkBox","checked":true,"checkedChar":"ab","checkedFont":"","uncheckedChar":"c",)"
       R"("uncheckedFont":""}})",
       "invalid value: string \"ab\", expected a character at line 1 column ..."},
      {R"({"kind":{"type":"checkBox","checked":true,"checkedChar":1,"checkedFont":"","uncheckedChar":"c",)"
       R"("uncheckedFont":""}})",
       "invalid type: integer `1`, expected a character at line 1 column ..."},
      {R"({"kind":{"type":"date","lid":5}})", "invalid type: integer `5`, expected a string at line 1 column ..."},
      {R"({"kind":{"type":"dropDown","items":[{"value":"b"}]}})", R"(ok: {...)"},
  });
  const std::string box = R"({"kind":{"type":"checkBox","checked":true,"checkedChar":"☒","checkedFont":"MS Gothic",)"
                          R"("uncheckedChar":"☐","uncheckedFont":"MS Gothic"}})";
  EXPECT_NE(via<wm::ContentControl>(box).find(R"("checkedChar":"☒")"), std::string::npos);
  EXPECT_EQ(via<wm::ContentControl>(box), via<doc::ContentControl>(box));
}

}  // namespace
