// The common JSON forms of records both models declare, read and written through each model's
// tables as the bridge uses them: exact texts, defaults and error messages.

#include <gtest/gtest.h>

#include <functional>

#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/document.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/docx/bridge.hpp"

namespace {

namespace wm = loom::wordmodel;
namespace doc = penloom::doc;

// Reads `input` as T and gives "ok: " + its compact text, or the error's display text.
template <class T> std::string via(std::string_view input) {
  auto r = loom::json::from_text<T>(input);
  if (!r) return r.error().message();
  return "ok: " + loom::json::to_compact(*r);
}

struct Case {
  const char* what;
  std::function<std::string(std::string_view)> read;
  const char* input;
  const char* want;
};

void run(std::span<const Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(c.read(c.input), c.want) << c.what;
}

TEST(DocxJsonTextBody, BothModelsShareTheForm) {
  const char* kDefault = R"(ok: {"vert":"horz","anchor":"top","next":null,"inset":null,"autoFit":false})";
  const Case cases[] = {
      {"shared default", via<wm::TextBody>, "{}", kDefault},
      {"product default", via<doc::TextBody>, "{}", kDefault},
      {"colour last", via<doc::TextBody>, R"({"autoColor":[255,0,0],"vert":"vert270"})",
       R"(ok: {"vert":"vert270","anchor":"top","next":null,"inset":null,"autoFit":false,"autoColor":[255,0,0]})"},
      {"inset of three", via<wm::TextBody>, R"({"inset":[1,2,3]})",
       "invalid length 3, expected an array of length 4 at line 1 column 16"},
      {"inset of three (product)", via<doc::TextBody>, R"({"inset":[1,2,3]})",
       "invalid length 3, expected an array of length 4 at line 1 column 16"},
      {"colour above 255", via<doc::TextBody>, R"({"autoColor":[256,0,0]})",
       "invalid value: integer `256`, expected u8 at line 1 column 17"},
  };
  run(cases);
}

TEST(DocxJsonPart, KindsMatchByteForByte) {
  const Case cases[] = {
      {"shared text box", via<wm::Part>, R"({"kind":"textBox","blocks":[]})", R"(ok: {"kind":"textBox","blocks":[]})"},
      {"product text box", via<doc::Part>, R"({"kind":"textBox","blocks":[]})",
       R"(ok: {"kind":"textBox","blocks":[],"body":{"vert":"horz","anchor":"top","next":null,"inset":null,"autoFit":false}})"},
      {"lower case b", via<doc::Part>, R"({"kind":"textbox"})",
       "unknown variant `textbox`, expected one of `header`, `footer`, `footnote`, `endnote`, `comment`, `textBox` at "
       "line 1 column 17"},
  };
  run(cases);
}

TEST(DocxJsonNoteSeparators, AbsentAndEmptyDiffer) {
  const Case cases[] = {
      {"shared", via<wm::NoteSeparators>, R"({"separator":[]})",
       R"(ok: {"separator":[],"continuationSeparator":null,"continuationNotice":null})"},
      {"product", via<doc::NoteSeparators>, R"({"separator":[]})",
       R"(ok: {"separator":[],"continuationSeparator":null,"continuationNotice":null})"},
  };
  run(cases);
}

TEST(DocxJsonNumbering, OverridesArePairsAndIdentifiersTexts) {
  const Case cases[] = {
      {"shared start overrides", via<wm::Num>, R"({"id":1,"abstractId":0,"startOverrides":[[0,5],[2,1]]})",
       R"(ok: {"id":1,"abstractId":0,"startOverrides":[[0,5],[2,1]],"levelOverrides":[]})"},
      {"product start overrides", via<doc::Num>, R"({"id":1,"abstractId":0,"startOverrides":[[0,5],[2,1]]})",
       R"(ok: {"id":1,"abstractId":0,"startOverrides":[[0,5],[2,1]]})"},
      {"shared identifiers", via<wm::AbstractNum>, R"({"id":3,"name":null,"nsid":"1A2B3C4D","tmpl":"0409001F"})",
       R"(ok: {"id":3,"name":"","levels":[],"nsid":"1A2B3C4D","tmpl":"0409001F"})"},
      {"shared skips the product's restart key", via<wm::AbstractNum>,
       R"({"id":3,"restart_after_section_break":true})", R"(ok: {"id":3,"name":"","levels":[]})"},
      {"a start override is a pair", via<wm::Num>, R"({"startOverrides":[[0]]})",
       "invalid length 1, expected a tuple of size 2 at line 1 column 22"},
  };
  run(cases);
}

TEST(DocxJsonFill, AnyFormMessage) {
  const Case cases[] = {
      {"colour text", via<doc::object::Shape>, R"({"kind":"ellipse","w":1,"h":1,"fill":"00FF00"})", ""},
      {"pattern", via<doc::object::Shape>, R"({"fill":{"type":"pattern"}})",
       "data did not match any variant of untagged enum AnyForm at line 1 column 26"},
  };
  EXPECT_TRUE(cases[0].read(cases[0].input).find(R"("fill":[0,255,0])") != std::string::npos)
      << cases[0].read(cases[0].input);
  EXPECT_EQ(cases[1].read(cases[1].input), cases[1].want);
  EXPECT_EQ(via<wm::ObjShape>(R"({"fill":{"type":"pattern"}})"), cases[1].want);
}

}  // namespace

namespace {

TEST(DocxJsonColor, ReadersShareTheirMessages) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"color":"Auto"})", "ok"},
      {R"({"color":"auto"})", "ok"},
      {R"({"color":"#FF8000"})", "ok"},
      {R"({"color":{"Rgb":[1,2,3]}})", "ok"},
      {R"({"color":"red"})",
       "invalid value: string \"red\", expected `auto`, `RRGGBB` or `#RRGGBB` at line 1 column 14"},
      {R"({"color":7})", "invalid type: integer `7`, expected string or map at line 1 column 10"},
  };
  for (const auto& [input, want] : cases) {
    for (const std::string& got : {via<wm::CharProps>(input), via<doc::CharProps>(input)}) {
      if (std::string_view(want) == "ok")
        EXPECT_TRUE(got.starts_with("ok: ")) << input << " " << got;
      else
        EXPECT_EQ(got, want) << input;
    }
  }
}

// A map of two keys: the product's reader names the rule it broke; the shared reader stops at the
// second key.
TEST(DocxJsonColor, TwoKeyMap) {
  EXPECT_EQ(via<doc::CharProps>(R"({"color":{"Rgb":[1,2,3],"x":1}})"),
            "invalid value: map, expected map with a single key at line 1 column 30");
  EXPECT_EQ(via<wm::CharProps>(R"({"color":{"Rgb":[1,2,3],"x":1}})"), "expected value at line 1 column 23");
}

TEST(DocxJsonLineSpacing, ReadersShareTheirMessages) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"lineSpacing":{"rule":"exactly","value":12}})", R"(ok: {"lineSpacing":{"rule":"exactly","value":12.0}})"},
      {R"({"lineSpacing":["atLeast",14]})", R"(ok: {"lineSpacing":{"rule":"atLeast","value":14.0}})"},
      {R"({"lineSpacing":null})", "ok: {}"},
      {R"({"lineSpacing":{"rule":"exactly","rule":"multiple","value":1}})", "duplicate field `rule` at line 1 column 39"},
      {R"({"lineSpacing":{"rule":"exactly"}})", "missing field `value` at line 1 column 33"},
      {R"({"lineSpacing":["exactly"]})", "invalid length 1, expected adjacently tagged enum LineSpacing at line 1 column 26"},
  };
  for (const auto& [input, want] : cases) {
    EXPECT_EQ(via<wm::ParaProps>(input), want) << "shared " << input;
    EXPECT_EQ(via<doc::ParaProps>(input), want) << "product " << input;
  }
}

}  // namespace

namespace {

template <class T> std::string via_list(std::string_view input) { return via<std::vector<T>>(input); }

TEST(DocxJsonRevision, BothModelsReadTheSameForm) {
  const char* kDefault = R"(ok: {"kind":"insert","author":"","date":""})";
  const Case cases[] = {
      {"empty object", via<doc::Revision>, "{}", kDefault},
      {"empty array", via<doc::Revision>, "[]", kDefault},
      {"shared empty array", via<wm::Revision>, "[]", kDefault},
      {"shared empty object", via<wm::Revision>, "{}", kDefault},
      // The shared record holds the two texts as text, empty for "none": nothing is written for them.
      {"shared empty move name", via<wm::Revision>, R"({"kind":"delete","move_name":"","date_utc":"u"})",
       R"(ok: {"kind":"delete","author":"","date":"","date_utc":"u"})"},
      {"shared null texts", via<wm::Revision>, R"({"move_name":null,"date_utc":null})", kDefault},
      {"shared capital kind", via<wm::Revision>, R"({"kind":"Insert"})",
       "unknown variant `Insert`, expected one of `insert`, `delete`, `format` at line 1 column 16"},
      {"shared kind as one-key object", via<wm::Revision>, R"({"kind":{"format":null}})",
       R"(ok: {"kind":"format","author":"","date":""})"},
      {"positional", via<doc::Revision>, R"(["delete","Ann","2020-01-01"])",
       R"(ok: {"kind":"delete","author":"Ann","date":"2020-01-01"})"},
      {"six elements", via<doc::Revision>, R"(["delete","a","b",null,null,1])", "trailing characters at line 1 column 29"},
      {"camel-case keys skipped", via<doc::Revision>, R"({"moveName":"m","dateUtc":"d"})", kDefault},
      {"capital kind", via<doc::Revision>, R"({"kind":"Insert"})",
       "unknown variant `Insert`, expected one of `insert`, `delete`, `format` at line 1 column 16"},
      {"kind as one-key object", via<doc::Revision>, R"({"kind":{"format":null}})",
       R"(ok: {"kind":"format","author":"","date":""})"},
      {"null date", via<doc::Revision>, R"({"date":null})", "invalid type: null, expected a string at line 1 column 12"},
      {"null date_utc", via<doc::Revision>, R"({"date_utc":null})", kDefault},
      {"date kept as written", via<doc::Revision>, R"({"date":"yesterday","move_name":"m1"})",
       R"(ok: {"kind":"insert","author":"","date":"yesterday","move_name":"m1"})"},
      {"whole null", via<doc::Revision>, "null", "invalid type: null, expected struct Revision at line 1 column 4"},
  };
  run(cases);
}

TEST(DocxJsonComment, BothModelsReadTheSameForm) {
  const char* kDefault = R"(ok: {"author":"","initials":"","date":"","parent":null,"resolved":false,"part":0})";
  const Case cases[] = {
      {"empty object", via<doc::Comment>, "{}", kDefault},
      {"extensions skipped", via<doc::Comment>, R"({"extensions":[{"uri":"x"}],"other":1})", kDefault},
      {"parent naming nothing", via<doc::Comment>, R"({"parent":7})",
       R"(ok: {"author":"","initials":"","date":"","parent":7,"resolved":false,"part":0})"},
      {"negative part", via<doc::Comment>, R"({"part":-1})",
       "invalid value: integer `-1`, expected u32 at line 1 column 10"},
      {"shared negative part", via<wm::Comment>, R"({"part":-1})",
       "invalid value: integer `-1`, expected u32 at line 1 column 10"},
      {"fractional part", via<doc::Comment>, R"({"part":1.5})",
       "invalid type: floating point `1.5`, expected u32 at line 1 column 11"},
      {"resolved twice", via<doc::Comment>, R"({"resolved":false,"resolved":false})",
       "duplicate field `resolved` at line 1 column 28"},
      {"whole null", via<doc::Comment>, "null", "invalid type: null, expected struct Comment at line 1 column 4"},
  };
  run(cases);
}

TEST(DocxJsonFitState, FormsDefaultsAndRefusals) {
  const char* kDefault =
      R"(ok: {"cumDelta":0.0,"cumSpace":0.0,"reducedFontSizes":[],"reducedLineSpacings":[],"reducedParagraphSpacings":[],)"
      R"("originalFontSizes":[],"originalLineSpacings":[],"originalParagraphSpacings":[],"originalFontLocations":{},)"
      R"("originalLineSpacingLocations":{},"originalParagraphSpacingLocations":{}})";
  auto head = [](std::string_view r) { return std::string(r.substr(0, r.find(",\"reduced"))); };
  auto fit = [&](std::string_view in) { return head(via<doc::FitState>(in)); };
  const Case whole[] = {
      {"empty object", via<doc::FitState>, "{}", kDefault},
      {"empty array", via<doc::FitState>, "[]", kDefault},
      {"unknown keys skipped", via<doc::FitState>, R"({"CumDelta":1,"x":[1,"a",null,{}]})", kDefault},
  };
  run(whole);
  const Case cases[] = {
      {"one element", fit, "[1.5]", R"(ok: {"cumDelta":1.5,"cumSpace":0.0)"},
      {"two elements", fit, "[1.5,2]", R"(ok: {"cumDelta":1.5,"cumSpace":2.0)"},
      {"integer", fit, R"({"cumDelta":3})", R"(ok: {"cumDelta":3.0,"cumSpace":0.0)"},
      {"null float", fit, R"({"cumDelta":null})", "invalid type: null, expected f32 at line 1 column 16"},
      {"null list", fit, R"({"reducedFontSizes":null})", "invalid type: null, expected a sequence at line 1 column 24"},
      {"null map", fit, R"({"originalFontLocations":null})", "invalid type: null, expected a map at line 1 column 29"},
      {"array for a map", fit, R"({"originalFontLocations":[]})",
       "invalid type: sequence, expected a map at line 1 column 25"},
      {"object for a list", fit, R"({"reducedFontSizes":{}})", "invalid type: map, expected a sequence at line 1 column 20"},
      {"duplicate", fit, R"({"cumSpace":1,"cumSpace":2})", "duplicate field `cumSpace` at line 1 column 24"},
      {"twelve elements", fit, "[0,0,[],[],[],[],[],[],{},{},{},1]", "trailing characters at line 1 column 33"},
      {"eleven elements", fit, "[0,0,[],[],[],[],[],[],{},{},{}]", R"(ok: {"cumDelta":0.0,"cumSpace":0.0)"},
      {"whole null", fit, "null", "invalid type: null, expected struct FitState at line 1 column 4"},
  };
  run(cases);
  auto later = via<doc::FitState>(R"({"originalFontLocations":{"b":1,"a":2,"b":3}})");
  EXPECT_NE(later.find(R"("originalFontLocations":{"a":2.0,"b":3.0})"), std::string::npos) << later;
}

}  // namespace

namespace {

TEST(DocxJsonSource, BothModelsReadTheSameForm) {
  const std::string empty19 =
      R"("tag":"","kind":"","author":"","corporate":"","title":"","year":"","publisher":"","city":"",)"
      R"("journal":"","volume":"","pages":"","url":"","editor":"","edition":"","issue":"","month":"","day":"",)"
      R"("accessed":"","doi":"")";
  const std::string kDefault = "ok: {" + empty19 + "}";
  std::string tag_title = kDefault;
  tag_title.replace(tag_title.find(R"("tag":"")"), 8, R"("tag":"T")");
  tag_title.replace(tag_title.find(R"("title":"")"), 10, R"("title":"X")");
  const std::string twenty = "[" + [] {
    std::string s;
    for (int i = 0; i < 20; ++i) s += i ? ",\"a\"" : "\"a\"";
    return s;
  }() + "]";
  for (auto read : {std::function<std::string(std::string_view)>(via<doc::Source>),
                    std::function<std::string(std::string_view)>(via<wm::Source>)}) {
    const struct {
      std::string input, want;
    } cases[] = {
        {"{}", kDefault},
        {"[]", kDefault},
        {R"({"title":"X","tag":"T","other":{"a":[null]}})", tag_title},
        {R"({"year":"2021"})", "ok: {" + std::string(empty19).replace(empty19.find(R"("year":"")"), 9, R"("year":"2021")") + "}"},
        {R"({"year":2021})", "invalid type: integer `2021`, expected a string at line 1 column 12"},
        {R"({"title":null})", "invalid type: null, expected a string at line 1 column 13"},
        {R"({"author":"a","author":"b"})", "duplicate field `author` at line 1 column 22"},
        {twenty, "trailing characters at line 1 column 78"},
        {"1", "invalid type: integer `1`, expected struct Source at line 1 column 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.input), c.want) << c.input;
  }
}

}  // namespace

namespace {

using CommentMap = std::map<uint32_t, doc::Comment>;
using SharedCommentMap = std::map<uint32_t, wm::Comment>;

TEST(DocxJsonComment, MapsKeyedByDecimalIds) {
  const std::string empty = R"({"author":"","initials":"","date":"","parent":null,"resolved":false,"part":0})";
  const std::string ascending = "ok: {\"2\":" + empty + ",\"7\":" + empty + ",\"10\":" + empty + "}";
  const std::string five = "ok: {\"5\":" + empty + "}";
  const Case cases[] = {
      {"empty", via<CommentMap>, "{}", "ok: {}"},
      {"ascending ids", via<CommentMap>, R"({"10":{},"2":{},"7":{}})", ascending.c_str()},
      {"shared ascending ids", via<SharedCommentMap>, R"({"10":{},"2":{},"7":{}})", ascending.c_str()},
      {"not a number", via<CommentMap>, R"({"x":{}})",
       "invalid value: expected key to be a number in quotes at line 1 column 2"},
      {"shared not a number", via<SharedCommentMap>, R"({"x":{}})",
       "invalid value: expected key to be a number in quotes at line 1 column 2"},
      {"shared null optional texts", via<SharedCommentMap>,
       R"({"5":{"durableId":null,"dateUtc":null,"extensions":null}})", five.c_str()},
      {"product null optional texts", via<CommentMap>, R"({"5":{"durableId":null,"dateUtc":null}})", five.c_str()},
      {"extensions skipped by the product", via<CommentMap>, R"({"5":{"extensions":["<x/>"]}})", five.c_str()},
      {"shared extensions are one text, written last", via<SharedCommentMap>, R"({"5":{"extensions":"<x/>","part":3}})",
       R"(ok: {"5":{"author":"","initials":"","date":"","parent":null,"resolved":false,"part":3,"extensions":"<x/>"}})"},
      {"shared extensions as a list refused", via<SharedCommentMap>, R"({"5":{"extensions":["<x/>"]}})",
       "invalid type: sequence, expected a string at line 1 column 19"},
  };
  run(cases);
}

}  // namespace

namespace {

TEST(DocxJsonCustomProp, BothModelsReadTheSameForm) {
  const char* kDefault = R"(ok: {"name":"","kind":"","value":""})";
  // Both models leave out a user-field flag that is false.
  const char* kShared = kDefault;
  const Case cases[] = {
      {"empty object", via<doc::CustomProp>, "{}", kDefault},
      {"shared empty object", via<wm::CustomProp>, "{}", kShared},
      {"shared empty array", via<wm::CustomProp>, "[]", kShared},
      {"shared null link", via<wm::CustomProp>, R"({"linkTarget":null})", kShared},
      {"shared empty link not written", via<wm::CustomProp>, R"({"linkTarget":""})", kShared},
      {"shared link", via<wm::CustomProp>, R"({"linkTarget":"bm1"})",
       R"(ok: {"name":"","kind":"","value":"","linkTarget":"bm1"})"},
      {"shared user field", via<wm::CustomProp>, R"({"odfUserField":true})",
       R"(ok: {"name":"","kind":"","value":"","odfUserField":true})"},
      {"null name", via<wm::CustomProp>, R"({"name":null})", "invalid type: null, expected a string at line 1 column 12"},
      {"null flag", via<doc::CustomProp>, R"({"odfUserField":null})",
       "invalid type: null, expected a boolean at line 1 column 20"},
  };
  run(cases);
}

// A property without a link keeps none through the shared model.
TEST(DocxJsonCustomProp, NoLinkStaysNoLinkAcrossTheBridge) {
  doc::Document d;
  d.customProps.push_back(doc::CustomProp{"Client", "text", "ACME", std::nullopt, false});
  d.customProps.push_back(doc::CustomProp{"Ref", "text", "x", std::string("bm1"), true});
  auto shared = penloom::docx::docx_bridge_to_wordmodel(d);
  ASSERT_TRUE(shared);
  auto back = penloom::docx::docx_bridge_from_wordmodel(std::move(*shared));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->customProps, d.customProps);
}

}  // namespace
