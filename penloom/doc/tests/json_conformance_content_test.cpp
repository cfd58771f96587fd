// Conformance of the document JSON form, part 1: the reading rules over the product model's
// records, character properties and their effects, content controls, fields, equations and
// ruby, inline objects, colours and text fills, blocks, paragraphs and tables. Each case is read
// from JSON text and from a buffered value; successful reads show the record written back.

#include "json_conformance_test_util.hpp"
#include "penloom/doc/content_json.hpp"
#include "penloom/doc/shape_extras_json.hpp"

namespace penloom::doc {
namespace {

using conformance::Case;
using conformance::run;

const std::map<std::string, conformance::Runner>& runners() {
  static const std::map<std::string, conformance::Runner> m = {
      {"CharProps", run<CharProps>},
      {"Color", run<Color>},
      {"Ligatures", run<Ligatures>},
      {"EastAsianLayout", run<EastAsianLayout>},
      {"PropChange", run<PropChange<CharProps>>},
      {"TextEffects", run<TextEffects>},
      {"TextOutline", run<TextOutline>},
      {"Shadow", run<Shadow>},
      {"Glow", run<Glow>},
      {"Reflection", run<Reflection>},
      {"TextFill", run<TextFill>},
      {"ContentControl", run<ContentControl>},
      {"ControlKind", run<ControlKind>},
      {"ListItem", run<ListItem>},
      {"InlineObject", run<InlineObject>},
      {"Block", run<Block>},
      {"Paragraph", run<Paragraph>},
      {"Table", run<Table>},
      {"TableLook", run<TableLook>},
      {"Borders", run<Borders>},
      {"Fill", run<Fill>},
  };
  return m;
}

// ---------------------------------------------------------------- reading rules over records

const Case kRules[] = {
    // A record in object and array form; unknown keys skipped whatever they hold.
    {"Ligatures", R"({"standard":true,"zzz":[{"a":[1,{"b":null}]}]})",
     R"(ok {"standard":true,"contextual":false,"historical":false,"discretional":false})"},
    {"Ligatures", "[true]", R"(ok {"standard":true,"contextual":false,"historical":false,"discretional":false})"},
    {"Ligatures", "[true,false,false,false,true]", "err trailing characters at line 1 column 25",
     "err invalid length 5, expected 4 elements in sequence"},
    {"Ligatures", "[true,]", "err trailing comma at line 1 column 7", "parse: trailing comma at line 1 column 7"},
    {"Ligatures", R"("x")", R"(err invalid type: string "x", expected struct Ligatures at line 1 column 3)"},
    // Repeated keys are refused, even with equal values or a null first.
    {"CharProps", R"({"bold":true,"bold":true})", "err duplicate field `bold` at line 1 column 19"},
    {"CharProps", R"({"bold":null,"bold":true})", "err duplicate field `bold` at line 1 column 19"},
    // Keys match byte for byte once escapes are resolved.
    {"CharProps", R"({"Bold":true,"b\u006fld":false})", R"(ok {"bold":false})"},
    // Numbers by width; floats take integers.
    {"CharProps", R"({"ins":-1})", "err invalid value: integer `-1`, expected u32 at line 1 column 9"},
    {"CharProps", R"({"ins":4294967296})", "err invalid value: integer `4294967296`, expected u32 at line 1 column 17"},
    {"CharProps", R"({"ins":2.0})", "err invalid type: floating point `2.0`, expected u32 at line 1 column 10"},
    {"CharProps", R"({"size":11})", R"(ok {"size":11.0})"},
    {"CharProps", R"({"size":"11"})", R"(err invalid type: string "11", expected f32 at line 1 column 12)"},
    {"CharProps", R"({"bold":"true"})", R"(err invalid type: string "true", expected a boolean at line 1 column 14)"},
    {"CharProps", R"({"style":5})", "err invalid type: integer `5`, expected a string at line 1 column 10"},
    // Every key of the character properties takes null as unset.
    {"CharProps", R"({"style":null,"bold":null,"color":null,"textEffects":null,"fmtChange":null})", "ok {}"},
    // Array form: positions in field order.
    {"CharProps", R"(["Emphasis",null,null,14])", R"(ok {"style":"Emphasis","size":14.0})"},
    // Nesting: 127 open arrays and objects read, the 128th is refused.
    {"CharProps", R"({"zzz":)" + std::string(126, '[') + std::string(126, ']') + "}", "ok {}"},
};

TEST(DocJsonConformance, ReadingRules) { conformance::check_table(runners(), kRules, std::size(kRules)); }

// ---------------------------------------------------------------- character properties

const Case kCharProps[] = {
    {"CharProps", "{}", "ok {}"},
    {"CharProps", "[]", "ok {}"},
    {"CharProps", "5", "err invalid type: integer `5`, expected struct CharProps at line 1 column 1"},
    // The text colour: automatic names, hex text, the two tagged forms.
    {"Color", R"("AUTO")", R"(ok "Auto")"},
    {"Color", R"("Automatic")", R"(ok "Auto")"},
    {"Color", R"(" auto")", R"(err invalid value: string " auto", expected `auto`, `RRGGBB` or `#RRGGBB` at line 1 column 7)"},
    {"Color", R"(" #00ff7F ")", R"(ok {"Rgb":[0,255,127]})"},
    {"Color", R"({"Rgb":[255,0,0]})", R"(ok {"Rgb":[255,0,0]})"},
    {"Color", R"({"Rgb":"FF0000"})", R"(ok {"Rgb":[255,0,0]})"},
    {"Color", R"({"Auto":null})", R"(ok "Auto")"},
    {"Color", R"({"Auto":5})", "err invalid type: integer `5`, expected unit at line 1 column 10"},
    {"Color", R"({"auto":null})", "err unknown variant `auto`, expected `Auto` or `Rgb` at line 1 column 13"},
    {"Color", "{}", "err invalid value: map, expected map with a single key at line 1 column 2"},
    {"Color", R"({"Auto":null,"Rgb":[1,2,3]})", "err invalid value: map, expected map with a single key at line 1 column 27"},
    {"Color", "5", "err invalid type: integer `5`, expected string or map at line 1 column 1"},
    {"Color", "[1,2,3]", "err invalid type: sequence, expected string or map at line 1 column 7"},
    {"CharProps", R"({"underlineColor":"auto"})",
     R"(err invalid value: string "auto", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 24)"},
    {"CharProps", R"({"shading":"#0000ff","underlineColor":[1,2,3]})", R"(ok {"underlineColor":[1,2,3],"shading":[0,0,255]})"},
    {"CharProps", R"({"ins":0,"del":4294967295})", R"(ok {"ins":0,"del":4294967295})"},
    // The small records.
    {"EastAsianLayout", R"({"id":2147483648})", "err invalid value: integer `2147483648`, expected i32 at line 1 column 16"},
    {"EastAsianLayout", "{}", "ok {}"},
    {"EastAsianLayout", R"({"id":-2147483648,"combine":true,"combineBrackets":"curly","vert":false,"vertCompress":true})",
     R"(ok {"id":-2147483648,"combine":true,"combineBrackets":"curly","vert":false,"vertCompress":true})"},
    {"Ligatures", R"({"standard":null})", "err invalid type: null, expected a boolean at line 1 column 16"},
    {"PropChange", R"({"old":{}})", "err missing field `rev` at line 1 column 10"},
    {"PropChange", R"({})", "err missing field `rev` at line 1 column 2"},
    {"PropChange", R"({"rev":1})", "err missing field `old` at line 1 column 9"},
    {"PropChange", "[3]", "err invalid length 1, expected struct PropChange with 2 elements at line 1 column 3"},
    {"PropChange", "[]", "err invalid length 0, expected struct PropChange with 2 elements at line 1 column 2"},
    {"PropChange", "[3,{},{}]", "err trailing characters at line 1 column 7",
     "err invalid length 3, expected 2 elements in sequence"},
    {"PropChange", R"({"rev":0,"old":{"fmtChange":{"rev":1,"old":{"bold":true}}}})",
     R"(ok {"rev":0,"old":{"fmtChange":{"rev":1,"old":{"bold":true}}}})"},
};

TEST(DocJsonConformance, CharacterProperties) { conformance::check_table(runners(), kCharProps, std::size(kCharProps)); }

// ---------------------------------------------------------------- text effects

const Case kEffects[] = {
    {"TextEffects", "{}", "ok {}"},
    {"TextEffects", R"({"shadow":null})", "ok {}"},
    {"Shadow", "{}",
     R"(ok {"color":[0,0,0],"transparency":60.0,"blur":4.0,"distance":3.0,"angle":45.0,"rotWithShape":false})"},
    {"Shadow", R"(["FF0000"])",
     R"(ok {"color":[255,0,0],"transparency":60.0,"blur":4.0,"distance":3.0,"angle":45.0,"rotWithShape":false})"},
    {"Shadow", R"([[1,2,3],1,2,3,4,true,7])", "err trailing characters at line 1 column 23",
     "err invalid length 7, expected 6 elements in sequence"},
    {"Shadow", R"({"blur":null})", "err invalid type: null, expected f32 at line 1 column 12"},
    {"Shadow", R"({"rotWithShape":"true"})", R"(err invalid type: string "true", expected a boolean at line 1 column 22)"},
    {"Shadow", R"({"color":null})",
     "err invalid type: null, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 13"},
    {"Glow", "{}", R"(ok {"color":[21,96,130],"size":5.0,"transparency":60.0})"},
    {"Glow", R"({"size":8})", R"(ok {"color":[21,96,130],"size":8.0,"transparency":60.0})"},
    {"Reflection", "{}", R"(ok {"transparency":50.0,"size":50.0,"distance":0.0,"blur":0.5})"},
    {"TextOutline", "{}", R"(ok {"color":[0,0,0],"width":0.75,"transparency":0.0})"},
    {"TextOutline", R"({"color":null})", R"(ok {"color":null,"width":0.75,"transparency":0.0})"},
    {"TextEffects", "5", "err invalid type: integer `5`, expected struct TextEffects at line 1 column 1"},
};

TEST(DocJsonConformance, TextEffects) { conformance::check_table(runners(), kEffects, std::size(kEffects)); }

}  // namespace
}  // namespace penloom::doc
