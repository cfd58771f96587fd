// The document settings in both models' JSON forms: defaults from the default record for every
// absent key (object and positional forms), each model's own keys skipped by the other, and the
// exact refusals.

#include <gtest/gtest.h>

#include "loom/wordmodel/json/document.hpp"
#include "penloom/doc/document_json.hpp"

namespace {

namespace wm = loom::wordmodel;
namespace doc = penloom::doc;

template <class T> std::string via(std::string_view input) {
  auto r = loom::json::from_text<T>(input);
  if (!r) return r.error().message();
  return "ok: " + loom::json::to_compact(*r);
}

TEST(DocxJsonSettings, AbsentKeysTakeTheDefaultRecord) {
  EXPECT_EQ(via<doc::Settings>("{}"), via<doc::Settings>("[]"));
  EXPECT_EQ(via<wm::Settings>("{}"), via<wm::Settings>("[]"));
  for (auto* read : {+[](std::string_view t) { return via<doc::Settings>(t); },
                     +[](std::string_view t) { return via<wm::Settings>(t); }}) {
    const std::string two = read("[true,false]");
    EXPECT_TRUE(two.starts_with(R"(ok: {"trackChanges":true,"trackMoves":false,"defaultTab":36.0,)")) << two;
    const std::string def = read("{}");
    for (const char* part : {R"("hyphenationZone":18.0,"hyphenateCaps":true,"consecutiveHyphenLimit":0,)",
                             R"("majorFont":"Aptos Display","minorFont":"Aptos",)",
                             R"("themeColors":[[0,0,0],[255,255,255],[14,40,65],[232,232,232],[21,96,130],)"
                             R"([233,113,50],[25,107,36],[15,158,213],[160,43,147],[78,167,46],[70,120,134],)"
                             R"([150,96,125]],"themeName":"Loom","footnoteFormat":"decimal","endnoteFormat":"lowerRoman",)",
                             R"("gridH":9.0,"gridV":9.0,)"})
      EXPECT_NE(def.find(part), std::string::npos) << part << " in " << def;
  }
  // The product always holds a compatibility mode; the shared model keeps an absent one unset.
  EXPECT_NE(via<doc::Settings>("{}").find(R"("compatMode":15,)"), std::string::npos);
  EXPECT_EQ(via<wm::Settings>("{}").find("compatMode"), std::string::npos);
}

TEST(DocxJsonSettings, EachModelSkipsTheOthersKeys) {
  EXPECT_EQ(via<doc::Settings>(R"({"themeEaScript":"Jpan"})"), via<doc::Settings>("{}"));
  EXPECT_EQ(via<wm::Settings>(R"({"modernFonts":["A"],"fontAltNames":[["a","b"]],"doNotSuppressIndentation":true})"),
            via<wm::Settings>("{}"));
}

TEST(DocxJsonSettings, Refusals) {
  const struct {
    const char* input;
    const char* product;
    const char* shared;  // nullptr: as the product
  } cases[] = {
      {R"({"compatMode":null})", "invalid type: null, expected u32 at line 1 column 18", "ok"},
      {R"({"zoom":null})", "ok", nullptr},
      {R"({"zoom":{"fit":"onePage"}})", "missing field `percent` at line 1 column 25", nullptr},
      {R"({"footnotePr":null})", "invalid type: null, expected struct NoteProps at line 1 column 18", nullptr},
      {R"({"footnotePr":{}})", "ok", nullptr},
      {R"({"defaultTab":"36"})", "invalid type: string \"36\", expected f32 at line 1 column 18", nullptr},
      {R"({"trackChanges":true,"trackChanges":true})", "duplicate field `trackChanges` at line 1 column 35", nullptr},
      {R"({"consecutiveHyphenLimit":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 28", nullptr},
      {R"({"consecutiveHyphenLimit":1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 29",
       nullptr},
      {R"({"protectHash":[["a"]]})", "invalid length 1, expected a tuple of size 2 at line 1 column 21", nullptr},
      {R"({"protectHash":[["a","b","c"]]})", "trailing characters at line 1 column 26", nullptr},
      {R"({"footnoteFormat":"roman"})", nullptr, nullptr},
      {R"({"zoom":{"percent":null}})", "invalid type: null, expected u32 at line 1 column 23", nullptr},
      {R"({"zoom":{"percent":90,"fit":"bestFit"}})",
       "unknown variant `bestFit`, expected one of `onePage`, `pageWidth`, `textWidth` at line 1 column 37", nullptr},
      {R"({"zoom":{"percent":90,"fit":null}})", "ok", nullptr},
      {R"({"themeColors":null})", "invalid type: null, expected a sequence at line 1 column 19", nullptr},
      {R"({"trackChanges":null})", "invalid type: null, expected a boolean at line 1 column 20", nullptr},
      {R"({"majorFont":null})", "invalid type: null, expected a string at line 1 column 17", nullptr},
  };
  for (const auto& c : cases) {
    auto shorten = [](std::string s) { return s.starts_with("ok: ") ? std::string("ok") : s; };
    const std::string p = shorten(via<doc::Settings>(c.input));
    const std::string s = shorten(via<wm::Settings>(c.input));
    if (c.product == nullptr) {
      EXPECT_TRUE(p.starts_with("unknown variant `roman`, expected one of `decimal`")) << p;
      EXPECT_EQ(s, p) << c.input;
      continue;
    }
    EXPECT_EQ(p, c.product) << "product: " << c.input;
    EXPECT_EQ(s, c.shared ? c.shared : c.product) << "shared: " << c.input;
  }
}

}  // namespace

namespace {

TEST(DocxJsonSettings, PagePictureAndWatermark) {
  const struct {
    const char* input;
    const char* want;
  } cases[] = {
      {R"({"watermark":{}})", R"("watermark":{"text":"DRAFT","font":"Aptos","color":[192,192,192],"diagonal":true,)"
                              R"("semitransparent":true})"},
      {R"({"watermark":[]})", R"("watermark":{"text":"DRAFT","font":"Aptos","color":[192,192,192],"diagonal":true,)"
                              R"("semitransparent":true})"},
      {R"({"watermark":{"text":"X","diagonal":false,"size":[400,100]}})",
       R"("watermark":{"text":"X","font":"Aptos","color":[192,192,192],"diagonal":false,"semitransparent":true,)"
       R"("size":[400.0,100.0]})"},
      {R"({"pagePicture":{"media":"m","fillType":"tile"}})", R"("pagePicture":{"media":"m","fill_type":"","title":""})"},
      {R"({"pageColor":"#FF0000"})", R"("pageColor":[255,0,0])"},
      {R"({"themeColors":[]})", R"("themeColors":[],)"},
      {R"({"zoom":{"percent":120}})", R"("zoom":{"percent":120,"fit":null})"},
  };
  for (const auto& c : cases) {
    for (const std::string& got : {via<doc::Settings>(c.input), via<wm::Settings>(c.input)})
      EXPECT_NE(got.find(c.want), std::string::npos) << c.input << "\n got " << got;
  }
  for (const char* bad : {R"({"watermark":{"color":null}})", R"({"watermark":{"size":[1]}})",
                          R"({"watermark":{"size":[1,2,3]}})", R"({"watermark":{"text":"a","text":"b"}})",
                          R"({"zoom":{}})", R"({"footnoteFormat":null})"}) {
    const std::string p = via<doc::Settings>(bad);
    EXPECT_FALSE(p.starts_with("ok")) << bad << ": " << p;
    EXPECT_EQ(p, via<wm::Settings>(bad)) << bad;
  }
  // Each model reads colours with its own reader, so the two name a short colour differently.
  EXPECT_EQ(via<doc::Settings>(R"({"pageColor":[1,2]})"),
            "invalid length 2, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 18");
  EXPECT_EQ(via<wm::Settings>(R"({"pageColor":[1,2]})"), "invalid length 2, expected an array of length 3 at line 1 column 18");
}

}  // namespace
