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
