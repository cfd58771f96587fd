// The shared model's chart, SmartArt and wrap polygon readers that the bridge's drawing roads
// use: required keys, defaults, named values and the exact refusals.

#include "json_both.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "penloom/doc/content_json.hpp"
#include "penloom/doc/props_json.hpp"

namespace {

namespace wm = loom::wordmodel;
namespace doc = penloom::doc;
using json_both::Case;
using json_both::expect_result;
using json_both::via;

template <class T> void run_one(std::initializer_list<Case> cases) {
  for (const Case& c : cases) expect_result(via<T>(c.input), c.want, "shared", c.input);
}

TEST(DocxJsonChartSpec, SharedReaders) {
  const std::string axis = R"({"title":null,"min":null,"max":null,"fmt":null,"gridlines":false,"labels":true,"line":true})";
  run_one<wm::ChartSpec>({
      {R"({"type":"pie"})", R"(ok: {"type":"pie","categories":[],"series":[],"title":null,"legend":null,)"
                            R"("dataLabels":false,"catAxis":...)"},
      {R"({"categories":[],"series":[],"title":"t","legend":"top","dataLabels":true})",
       "missing field `type` at line 1 column 74"},
      {"[]", "invalid length 0, expected struct ChartSpec with 8 elements at line 1 column 2"},
      {R"({"type":"Pie"})",
       "unknown variant `Pie`, expected one of `column`, `columnStacked`, `bar`, `barStacked`, `line`, `area`, `pie`, "
       "`doughnut`, `scatter` at line 1 column 13"},
      {R"({"type":"pie","legend":"none"})",
       "unknown variant `none`, expected one of `right`, `left`, `top`, `bottom` at line 1 column 29"},
      {R"({"type":"pie","catAxis":null})", "invalid type: null, expected struct ChartAxis at line 1 column 28"},
  });
  EXPECT_EQ(via<wm::ChartSpec>(R"({"type":"pie","legend":null})"), via<wm::ChartSpec>(R"({"type":"pie"})"));
  for (const char* a : {"{}", "[]"}) {
    const std::string input = std::string(R"({"type":"bar","catAxis":)") + a + "}";
    EXPECT_EQ(via<wm::ChartSpec>(input), via<wm::ChartSpec>(R"({"type":"bar"})")) << input;
  }
  EXPECT_NE(via<wm::ChartSpec>(R"({"type":"pie"})").find(R"("catAxis":)" + axis), std::string::npos);
  run_one<wm::ChartAxis>({
      {R"(["t",0,10,"0",true])", R"(ok: {"title":"t","min":0.0,"max":10.0,"fmt":"0","gridlines":true,"labels":true,"line":true})"},
  });
  run_one<wm::ChartSeries>({
      {R"({"name":"s"})", R"(ok: {"name":"s","values":[],"fill":null,"noFill":false,"lineW":null,"noLine":false,)"
                          R"("markers":null,"smooth":false,"labels":null,"fmt":null})"},
      {R"({"name":"s","values":[1,null,2.5]})", R"(ok: {"name":"s","values":[1.0,null,2.5],...)"},
      {R"({"name":"s","markers":null})", R"(ok: {"name":"s","values":[],"fill":null,"noFill":false,"lineW":null,)"
                                         R"("noLine":false,"markers":null,...)"},
      {R"({"name":"s","smooth":null})", "invalid type: null, expected a boolean at line 1 column 25"},
      {R"({"name":null})", "invalid type: null, expected a string at line 1 column 12"},
      {"[]", "invalid length 0, expected struct ChartSeries with 10 elements at line 1 column 2"},
  });
}

TEST(DocxJsonSmartArt, SharedReadersAndWrapPolygons) {
  run_one<wm::SmartArtSpec>({
      {R"({"layout":"venn"})", R"(ok: {"layout":"venn","items":[],"colors":"accent1"})"},
      {R"(["venn"])", R"(ok: {"layout":"venn","items":[],"colors":"accent1"})"},
      {"[]", "invalid length 0, expected struct SmartArtSpec with 3 elements at line 1 column 2"},
      {"{}", "missing field `layout` at line 1 column 2"},
      {R"({"layout":"Venn"})",
       "unknown variant `Venn`, expected one of `basicList`, `process`, `cycle`, `hierarchy`, `pyramid`, `radial`, "
       "`matrix`, `venn` at line 1 column 16"},
      {R"({"layout":"venn","colors":{"colorful":null}})", R"(ok: {"layout":"venn","items":[],"colors":"colorful"})"},
      {"1", "invalid type: integer `1`, expected struct SmartArtSpec at line 1 column 1"},
  });
  run_one<wm::SmartArtItem>({
      {R"({"text":"a"})", R"(ok: {"text":"a","level":0})"},
      {R"({"text":"a","color":" #d9E2F3 "})", R"(ok: {"text":"a","level":0,"color":[217,226,243]})"},
      {R"({"text":"a","color":"D9E2F3"})", R"(ok: {"text":"a","level":0,"color":[217,226,243]})"},
      {R"({"text":"a","opacity":40})", R"(ok: {"text":"a","level":0,"opacity":40})"},
      {"[]", "invalid length 0, expected struct SmartArtItem with 4 elements at line 1 column 2"},
      {R"({"level":1})", "missing field `text` at line 1 column 11"},
      {R"({"text":"a","level":256})", "invalid value: integer `256`, expected u8 at line 1 column 23"},
      {R"({"text":"a","level":1.5})", "invalid type: floating point `1.5`, expected u8 at line 1 column 23"},
      {R"({"text":"a","color":"D9E2F"})",
       "invalid value: string \"D9E2F\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 27"},
      {R"({"text":"a","color":[1,2]})", "invalid length 2, expected ..."},
  });
  json_both::run_both<doc::WrapPolygon, wm::WrapPolygon>({
      {"{}", R"(ok: {"edited":false,"points":[]})"},
      {R"({"points":[[-3,-4]]})", R"(ok: {"edited":false,"points":[[-3,-4]]})"},
      {R"({"points":[[1,2,3]]})", "trailing characters at line 1 column ..."},
      {R"({"points":[[1]]})", "invalid length 1, expected an array of length 2 at line 1 column ..."},
      {R"({"points":[{}]})", "invalid type: map, expected an array of length 2 at line 1 column ..."},
      {R"({"points":[[2147483648,0]]})", "invalid value: integer `2147483648`, expected i32 at line 1 column ..."},
  });
}

}  // namespace

namespace {

TEST(DocxJsonEffects, ShadowAndGlowDefaultsAndColours) {
  json_both::run_both<doc::Shadow, wm::Shadow>({
      {"{}", R"(ok: {"color":[0,0,0],"transparency":60.0,"blur":4.0,"distance":3.0,"angle":45.0,"rotWithShape":false})"},
      {"[]", R"(ok: {"color":[0,0,0],"transparency":60.0,"blur":4.0,"distance":3.0,"angle":45.0,"rotWithShape":false})"},
      {R"(["#FF0000",20])", R"(ok: {"color":[255,0,0],"transparency":20.0,"blur":4.0,...)"},
      {R"({"angle":400,"transparency":-5,"softEdge":{"r":1}})", R"(ok: {"color":[0,0,0],"transparency":-5.0,"blur":4.0,"distance":3.0,"angle":400.0,...)"},
      {R"({"color":null})", "invalid type: null, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column ..."},
  });
  json_both::run_both<doc::Glow, wm::Glow>({
      {"{}", R"(ok: {"color":[21,96,130],"size":5.0,"transparency":60.0})"},
      {"[]", R"(ok: {"color":[21,96,130],"size":5.0,"transparency":60.0})"},
      {R"({"color":"156082"})", R"(ok: {"color":[21,96,130],"size":5.0,"transparency":60.0})"},
      {R"({"color":null})", "invalid type: null, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column ..."},
  });
}

TEST(DocxJsonEmbedded, EveryKeyRequired) {
  run_one<wm::Embedded>({
      {R"({"xml":"","refs":[]})", R"(ok: {"xml":"","refs":[]})"},
      {R"({"xml":""})", "missing field `refs` at line 1 column 10"},
      {"{}", "missing field `xml` at line 1 column 2"},
      {R"([""])", "invalid length 1, expected struct Embedded with 2 elements at line 1 column 4"},
      {R"({"xml":"","refs":null})", "invalid type: null, expected a sequence at line 1 column 21"},
  });
  run_one<wm::EmbeddedRef>({
      {R"(["rId1","image","media/a.png",false])",
       R"(ok: {"id":"rId1","kind":"image","target":"media/a.png","external":false})"},
      {R"(["rId1","image","media/a.png"])", "invalid length 3, expected struct EmbeddedRef with 4 elements at line 1 column 30"},
      {R"({"id":"a","kind":"b","target":"c","external":"true","mode":1})",
       "invalid type: string \"true\", expected a boolean at line 1 column 51"},
      {R"({"id":"a","kind":"b","target":null,"external":true})", "invalid type: null, expected a string at line 1 column 34"},
      {R"({"id":"a","kind":"b","target":"c","external":true,"mode":1})",
       R"(ok: {"id":"a","kind":"b","target":"c","external":true})"},
  });
}

}  // namespace

namespace {

TEST(DocxJsonInlineObject, VariantsAndRequiredKeys) {
  using json_both::run_both;
  run_both<doc::InlineObject, wm::InlineObject>({
      {R"({"type":"fieldEnd","instr":"x"})", R"(ok: {"type":"fieldEnd"})"},
      {R"({"type":"image","w":10,"h":10})", "missing field `media` at line 1 column ..."},
      {R"({"type":"bookmark"})", "unknown variant `bookmark`, expected one of ..."},
      {R"({"type":"field","instr":"PAGE","result":"1"})", R"(ok: {"type":"field","instr":"PAGE","result":"1"...)"},
      {R"({"type":"permStart","id":2})", R"(ok: {"type":"permStart","id":2})"},
      {R"({"type":"image","media":"m","w":1e999,"h":1})", "number out of range at line 1 column ..."},
  });
  EXPECT_EQ(via<doc::InlineObject>(R"({"type":"positionalTab"})"), via<wm::InlineObject>(R"({"type":"positionalTab"})"));
  const std::string pic = via<doc::InlineObject>(R"({"type":"image","media":"m","w":10,"h":10})");
  EXPECT_TRUE(pic.starts_with(R"(ok: {"type":"image","media":"m","w":10.0,"h":10.0)")) << pic;
}

TEST(DocxJsonFloat, PlacementForms) {
  using json_both::run_both;
  EXPECT_EQ(via<doc::Float>("{}"), via<doc::Float>("[]"));
  run_both<doc::Float, wm::Float>({
      {R"({"wrap":"square","wrapText":"left"})", R"(ok: {...)"},
      {R"({"hRel":"pages"})", "unknown variant `pages`, expected one of ..."},
      {R"({"wrap":"tight","hAlign":null})", R"(ok: {...)"},
  });
  const std::string sq = via<wm::Float>(R"({"wrap":"square","wrapText":"left"})");
  EXPECT_NE(sq.find(R"("wrapText":"left")"), std::string::npos) << sq;
  EXPECT_EQ(via<doc::Float>(R"({"wrap":"square","wrapText":"left"})"), sq);
  // The relative size is the product's only: its reader requires "pct", the shared one skips it.
  EXPECT_EQ(via<wm::Float>(R"({"relW":{"from":"page"}})"), via<wm::Float>("{}"));
  EXPECT_TRUE(via<doc::Float>(R"({"relW":{"from":"page"}})").starts_with("missing field `pct`"))
      << via<doc::Float>(R"({"relW":{"from":"page"}})");
  for (const char* t : {R"({"rot":0,"z":0,"page":0})", R"({"alt":{"text":"","title":"","decorative":false}})"})
    EXPECT_EQ(via<doc::Float>(t), via<doc::Float>("{}")) << t;
  const std::string set = via<wm::Float>(R"({"rot":90,"z":1,"page":1})");
  EXPECT_EQ(set, via<doc::Float>(R"({"rot":90,"z":1,"page":1})"));
}

}  // namespace

namespace {

TEST(DocxJsonGraphic, RequiredKeysAndItems) {
  using json_both::run_both;
  run_both<doc::Graphic, wm::Graphic>({
      {R"({"kind":"ink"})", R"(ok: {"kind":"ink","items":[],"w":0.0,"h":0.0})"},
      {R"({"items":[],"w":1,"h":1})", "missing field `kind` at line 1 column 24"},
      {R"({"kind":"chart","chart":null})", R"(ok: {"kind":"chart","items":[],"w":0.0,"h":0.0})"},
      {R"({"kind":"ink","items":[{"type":"shape","kind":"rectangle"}]})", "missing field `rect` at line 1 column ..."},
      {R"({"kind":"ink","items":[{"type":"path"}]})", "missing field `segs` at line 1 column ..."},
      {R"({"kind":"ink","items":[{"type":"text","rect":[0,0,1,1],"text":"a","size":9}]})",
       "missing field `color` at line 1 column ..."},
      {R"({"kind":"ink","items":[{"type":"image","rect":[0,0,1,1]}]})", "missing field `media` at line 1 column ..."},
      {R"({"kind":"ink","items":[{"type":"shape","rect":[0,0,1,1],"kind":"rectangle","fill":"FF0000","stroke":null}]})",
       R"(ok: {"kind":"ink","items":[{"type":"shape","rect":[0.0,0.0,1.0,1.0],"kind":"rectangle","fill":[255,0,0],)"
       R"("stroke":null,"stroke_width":0.0...)"},
  });
}

}  // namespace

namespace {

// A shape of each model with one nested record under test.
std::string shape_with(std::string_view key_and_value) {
  return std::string(R"({"type":"shape","kind":"rectangle","w":1,"h":1,)") + std::string(key_and_value) + "}";
}

// A fill is read as whichever of its forms fits, so a fill missing a required key fits none.
constexpr const char* kAnyForm = "data did not match any variant of untagged enum AnyForm at line 1 column ...";

TEST(DocxJsonShapeRecords, FillsGroupsAndWarpsRequireTheirKeys) {
  using json_both::run_both;
  run_both<doc::InlineObject, wm::InlineObject>({
      {shape_with(R"("fill":{"type":"gradient","kind":{"type":"linear","angle":0}})").c_str(),
       kAnyForm},
      {shape_with(R"("fill":{"type":"gradient","stops":[]})").c_str(), kAnyForm},
      {shape_with(R"("fill":{"type":"gradient","stops":[],"kind":{"type":"linear"}})").c_str(),
       kAnyForm},
      {shape_with(R"("fill":{"type":"gradient","stops":[],"kind":{"type":"path","shape":"circle"}})").c_str(),
       kAnyForm},
      {shape_with(R"("fill":{"type":"solid"})").c_str(), kAnyForm},
      {shape_with(R"("extra":{"warp":{"adj":[]}})").c_str(), "missing field `preset` at line 1 column ..."},
      {R"({"type":"group","w":1,"h":1,"ch_w":1,"ch_h":1,"children":[{"x":1,"y":2}]})",
       "missing field `obj` at line 1 column ..."},
      {R"({"type":"group","w":1,"h":1,"ch_w":1,"ch_h":1,"children":[{"y":2,"obj":{"type":"fieldEnd"}}]})",
       "missing field `x` at line 1 column ..."},
  });
}

}  // namespace

namespace {

// (The product keeps a dash given as "solid" as set, the shared model as the default it equals;
// both draw a solid line.)
TEST(DocxJsonShapeRecords, FreeformAndExtrasDefaultsMatch) {
  for (const char* extra : {R"("freeform":{})", R"("freeform":{"paths":[{}]})", R"("extra":{"startStyle":{}})",
                            R"("extra":{"cap":"flat","id":0})", R"("extra":{"startStyle":{"kind":"triangle"}})",
                            R"("extra":{"hr":{}})", R"("extra":{"start":{"id":1,"site":2}})"}) {
    const std::string input = shape_with(extra);
    const std::string p = via<doc::InlineObject>(input);
    EXPECT_TRUE(p.starts_with("ok")) << input << ": " << p;
    EXPECT_EQ(p, via<wm::InlineObject>(input)) << input;
  }
  const std::string ff = via<wm::InlineObject>(shape_with(R"("freeform":{})"));
  EXPECT_NE(ff.find(R"("freeform":{"w":0.0,"h":0.0,"paths":[],"alpha":1.0})"), std::string::npos) << ff;
}

}  // namespace

namespace {

// Both models name a union's variants alike in their messages: in capitals, as the variants are.
TEST(DocxJsonInlineObject, ArrayFormMessagesNameVariantsAlike) {
  const struct {
    const char* input;
    const char* message;
  } cases[] = {
      {R"(["equation"])", "invalid length 0, expected struct variant InlineObject::Equation with 3 elements"},
      {R"(["opaque","f"])", "invalid length 1, expected struct variant InlineObject::Opaque with 3 elements"},
      {R"(["image"])", "invalid length 0, expected struct variant InlineObject::Image with 8 elements"},
  };
  for (const auto& c : cases) {
    const std::string shared = via<wm::InlineObject>(c.input);
    EXPECT_NE(shared.find(c.message), std::string::npos) << shared;
    EXPECT_EQ(shared, via<doc::InlineObject>(c.input));
  }
}

}  // namespace
