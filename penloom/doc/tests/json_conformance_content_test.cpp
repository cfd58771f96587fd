// Conformance of the document JSON form, part 1: the reading rules over the product model's
// records, character properties and their effects, content controls, fields, equations and
// ruby, inline objects, colours and text fills, blocks, paragraphs and tables. Each case is read
// from JSON text and from a buffered value; successful reads show the record written back.

#include "json_conformance_test_util.hpp"
#include "penloom/doc/content_json.hpp"
#include "penloom/doc/document_json.hpp"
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
      {"Document", run<Document>},
      {"Underline", run<Underline>},
  };
  return m;
}

// ---------------------------------------------------------------- reading rules over records

const Case kRules[] = {
    // The whole input is one value.
    {"Document", "", "err EOF while parsing a value at line 1 column 0", "parse: EOF while parsing a value at line 1 column 0"},
    {"Document", "{\"body\":[]}\n5", "err trailing characters at line 2 column 1",
     "parse: trailing characters at line 2 column 1"},
    // An enumeration named by a one-key object: a second key is refused.
    {"Underline", R"({"single":null,"double":null})", "err expected value at line 1 column 14",
     "err invalid value: map, expected map with a single key"},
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

namespace penloom::doc {
namespace {

using conformance::Case;

// ---------------------------------------------------------------- content controls

const Case kControls[] = {
    {"ContentControl", "{}",
     R"(ok {"tag":"","title":"","lock":"unlocked","placeholder":"","showingPlaceholder":false,)"
     R"("temporary":false,"kind":{"type":"richText"},"placeholderText":"","block":false})"},
    {"ContentControl",
     R"({"id":-5,"tag":"t","title":"T","lock":"sdtContentLocked","placeholder":"p","showingPlaceholder":true,)"
     R"("temporary":true,"kind":{"type":"text","multiLine":true},"placeholderText":"x","block":true,"rprXml":"<r/>",)"
     R"("runProps":{"bold":true},"extra":["<a/>"],"endPrXml":"<e/>","formSize":[120,18.5],"formRaise":2,"formXml":"<f/>"})",
     R"(ok {"id":-5,"tag":"t","title":"T","lock":"sdtContentLocked","placeholder":"p","showingPlaceholder":true,)"
     R"("temporary":true,"kind":{"type":"text","multiLine":true},"placeholderText":"x","block":true,"rprXml":"<r/>",)"
     R"("runProps":{"bold":true},"extra":["<a/>"],"endPrXml":"<e/>","formSize":[120.0,18.5],"formRaise":2.0,"formXml":"<f/>"})"},
    {"ContentControl", R"({"kind":{}})", "err missing field `type` at line 1 column 10"},
    {"ContentControl", R"({"kind":{"type":"RichText"}})",
     "err unknown variant `RichText`, expected one of `richText`, `text`, `checkBox`, `comboBox`, `dropDown`, `date`, "
     "`picture`, `gallery`, `repeatingSection`, `repeatingSectionItem` at line 1 column 26"},
    {"ContentControl", R"({"id":5.0})", "err invalid type: floating point `5.0`, expected i64 at line 1 column 9"},
    {"ContentControl", R"({"id":9223372036854775808})",
     "err invalid value: integer `9223372036854775808`, expected i64 at line 1 column 25"},
    {"ContentControl", R"({"formSize":[1]})", "err invalid length 1, expected an array of length 2 at line 1 column 15"},
    {"ContentControl", R"({"extra":null})", "err invalid type: null, expected a sequence at line 1 column 13"},
    {"ContentControl", R"({"runProps":null,"formSize":null})",
     R"(ok {"tag":"","title":"","lock":"unlocked","placeholder":"","showingPlaceholder":false,)"
     R"("temporary":false,"kind":{"type":"richText"},"placeholderText":"","block":false})"},
    {"ContentControl", "true", "err invalid type: boolean `true`, expected struct ContentControl at line 1 column 4"},
    {"ControlKind", R"({"type":"picture","multiLine":true})", R"(ok {"type":"picture"})"},
    {"ControlKind", R"({"type":"text"})", R"(ok {"type":"text","multiLine":false})"},
    {"ControlKind", R"({"type":"text","multiLine":"yes"})",
     R"(err invalid type: string "yes", expected a boolean at line 1 column 33)"},
    {"ControlKind", R"({"type":"checkBox"})", "err missing field `checked` at line 1 column 19"},
    {"ControlKind",
     R"({"type":"checkBox","checked":true,"checkedChar":"☒","uncheckedChar":"☐","uncheckedFont":"Segoe UI Symbol"})",
     "err missing field `checkedFont` at line 1 column 110"},
    {"ControlKind",
     R"({"type":"checkBox","checked":true,"checkedChar":"☒","checkedFont":"Segoe UI Symbol","uncheckedChar":"☐",)"
     R"("uncheckedFont":"Segoe UI Symbol"})",
     R"(ok {"type":"checkBox","checked":true,"checkedChar":"☒","checkedFont":"Segoe UI Symbol","uncheckedChar":"☐",)"
     R"("uncheckedFont":"Segoe UI Symbol"})"},
    {"ControlKind", R"({"type":"checkBox","checked":true,"checkedChar":9746})",
     "err invalid type: integer `9746`, expected a character at line 1 column 53"},
    {"ControlKind", R"({"type":"checkBox","checked":true,"checkedChar":"ab"})",
     R"(err invalid value: string "ab", expected a character at line 1 column 53)"},
    {"ControlKind", R"({"type":"comboBox"})", "err missing field `items` at line 1 column 19"},
    {"ControlKind", R"({"type":"comboBox","items":[]})", R"(ok {"type":"comboBox","items":[],"lastValue":""})"},
    {"ControlKind", R"({"type":"dropDown","items":[{"display":"A"}]})",
     R"(ok {"type":"dropDown","items":[{"display":"A","value":""}],"lastValue":""})"},
    {"ControlKind", R"({"type":"dropDown","items":null})", "err invalid type: null, expected a sequence at line 1 column 32"},
    {"ControlKind", R"(["comboBox"])",
     "err invalid length 0, expected struct variant ControlKind::ComboBox with 2 elements at line 1 column 12"},
    {"ControlKind", R"(["dropDown"])",
     "err invalid length 0, expected struct variant ControlKind::DropDown with 2 elements at line 1 column 12"},
    {"ControlKind", R"({"type":"date"})",
     R"(ok {"type":"date","fullDate":"","format":"","lid":"","calendar":"","storeAs":""})"},
    {"ControlKind", R"({"type":"gallery","gallery":"Table of Contents","unique":true})",
     R"(ok {"type":"gallery","list":false,"gallery":"Table of Contents","category":"","unique":true})"},
    {"ControlKind", R"({"type":"repeatingSection","title":"R","noInsertDelete":true})",
     R"(ok {"type":"repeatingSection","title":"R","noInsertDelete":true})"},
    {"ControlKind", R"(["picture",1])", "err invalid length 1, expected 0 elements in sequence at line 1 column 13"},
    {"ControlKind", R"({"type":6})", "err invalid type: integer `6`, expected variant identifier at line 1 column 9",
     R"(ok {"type":"picture"})"},
    {"ControlKind", R"({"type":10})", "err invalid type: integer `10`, expected variant identifier at line 1 column 10",
     "err invalid value: integer `10`, expected variant index 0 <= i < 10"},
    {"ControlKind", R"({"type":"text","type":"text"})", "err duplicate field `type` at line 1 column 21"},
    {"ControlKind", R"("text")", R"(err invalid type: string "text", expected internally tagged enum ControlKind at line 1 column 6)"},
    {"ListItem", "5", "err invalid type: integer `5`, expected struct ListItem at line 1 column 1"},
    {"ListItem", R"(["A"])", R"(ok {"display":"A","value":""})"},
};

TEST(DocJsonConformance, ContentControls) { conformance::check_table(runners(), kControls, std::size(kControls)); }

// ---------------------------------------------------------------- inline objects

const Case kObjects[] = {
    {"InlineObject", R"({"type":"image","media":"m","w":100,"h":50})",
     R"(ok {"type":"image","media":"m","w":100.0,"h":50.0,"alt":"","float":{"wrap":"inline","hRel":"column",)"
     R"("vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,"distBottom":0.0,"effect":[0.0,0.0,0.0,0.0]},)"
     R"("crop":[0.0,0.0,0.0,0.0]})"},
    {"InlineObject", R"({"type":"image","w":1,"h":2})", "err missing field `media` at line 1 column 28"},
    {"InlineObject", R"({"type":"image","media":"m","h":2})", "err missing field `w` at line 1 column 34"},
    {"InlineObject", R"({"type":"image","media":"m","w":1,"h":2,"crop":[1,2,3,4,5]})",
     "err invalid length 5, expected 4 elements in sequence at line 1 column 59"},
    {"InlineObject", R"({"type":"image","media":"m","w":1,"h":2,"crop":[1,2,3]})",
     "err invalid length 3, expected an array of length 4 at line 1 column 55"},
    {"InlineObject", R"({"name":"b","type":"bookmarkEnd","zzz":{}})", R"(ok {"type":"bookmarkEnd","name":"b"})"},
    {"InlineObject", R"({"type":"commentStart","id":4294967295})", R"(ok {"type":"commentStart","id":4294967295})"},
    {"InlineObject", R"({"type":"commentStart","id":-1})",
     "err invalid value: integer `-1`, expected u32 at line 1 column 31"},
    {"InlineObject", R"({"type":"commentStart","id":1.5})",
     "err invalid type: floating point `1.5`, expected u32 at line 1 column 32"},
    {"InlineObject", R"({"type":"Image"})",
     "err unknown variant `Image`, expected one of `image`, `graphic`, `shape`, `group`, `field`, `fieldStart`, "
     "`fieldEnd`, `controlStart`, `controlEnd`, `noteRef`, `bookmarkStart`, `bookmarkEnd`, `commentStart`, "
     "`commentEnd`, `permStart`, `permEnd`, `equation`, `ruby`, `positionalTab`, `opaque` at line 1 column 15"},
    {"InlineObject", R"({"type":"fieldEnd","instr":"x"})", R"(ok {"type":"fieldEnd"})"},
    {"InlineObject", R"(["fieldEnd",1])", "err invalid length 1, expected 0 elements in sequence at line 1 column 14"},
    {"InlineObject", R"(["positionalTab"])",
     R"(ok {"type":"positionalTab","align":"left","relative_to":"margin","leader":"none"})"},
    {"InlineObject", R"(["positionalTab","left","margin","none","x"])",
     "err invalid length 4, expected 3 elements in sequence at line 1 column 44"},
    {"InlineObject", R"({"type":"noteRef","kind":"endnote","id":3})",
     R"(ok {"type":"noteRef","kind":"endnote","id":3,"custom":""})"},
    {"InlineObject", R"(["noteRef","endnote"])",
     "err invalid length 1, expected struct variant InlineObject::NoteRef with 3 elements at line 1 column 21"},
    {"InlineObject", R"({"type":"permStart","id":2})", R"(ok {"type":"permStart","id":2})"},
    {"InlineObject", R"({"type":"opaque","format":"odf"})", "err missing field `xml` at line 1 column 32"},
    {"InlineObject", R"({"type":"opaque","format":"odf","xml":"<x/>"})",
     R"(ok {"type":"opaque","format":"odf","xml":"<x/>","text":""})"},
    {"InlineObject", R"({"type":"permEnd","id":1,"id":1})", "err duplicate field `id` at line 1 column 32"},
    {"InlineObject", R"({"type":"permEnd","type":"permEnd","id":1})", "err duplicate field `type` at line 1 column 24"},
    {"InlineObject", "[]", "err missing field `type` at line 1 column 2"},
    {"InlineObject", R"({"type":20})", "err invalid type: integer `20`, expected variant identifier at line 1 column 10",
     "err invalid value: integer `20`, expected variant index 0 <= i < 20"},
    {"InlineObject", R"({"type":"controlStart"})", "err missing field `control` at line 1 column 23"},
    {"InlineObject", R"(["controlStart"])",
     "err invalid length 0, expected struct variant InlineObject::ControlStart with 1 element at line 1 column 16"},
    {"InlineObject", R"({"type":"controlStart","control":{"id":7,"tag":"name","kind":{"type":"text","multiLine":false}}})",
     R"(ok {"type":"controlStart","control":{"id":7,"tag":"name","title":"","lock":"unlocked","placeholder":"",)"
     R"("showingPlaceholder":false,"temporary":false,"kind":{"type":"text","multiLine":false},"placeholderText":"",)"
     R"("block":false}})"},
    // Fields.
    {"InlineObject", R"({"type":"field","instr":" PAGE "})",
     R"(ok {"type":"field","instr":" PAGE ","result":"","locked":false})"},
    {"InlineObject", R"({"type":"field","result":"3"})", "err missing field `instr` at line 1 column 29"},
    {"InlineObject", R"({"type":"fieldStart"})", "err missing field `instr` at line 1 column 21"},
    {"InlineObject", R"({"type":"fieldStart","instr":"TOC","result":"x"})",
     R"(ok {"type":"fieldStart","instr":"TOC","locked":false})"},
    {"InlineObject", R"({"type":"field","instr":"DATE","locked":1})",
     "err invalid type: integer `1`, expected a boolean at line 1 column 42"},
    {"InlineObject", R"(["field","PAGE"])", R"(ok {"type":"field","instr":"PAGE","result":"","locked":false})"},
    {"InlineObject", R"(["field"])",
     "err invalid length 0, expected struct variant InlineObject::Field with 6 elements at line 1 column 9"},
    {"InlineObject", R"({"type":"field","instr":"A","instr":"A"})", "err duplicate field `instr` at line 1 column 40"},
    {"InlineObject",
     R"({"type":"field","instr":"FORMTEXT","result":"r","locked":true,"dirty":true,"code":true,"form":"<ffData/>"})",
     R"(ok {"type":"field","instr":"FORMTEXT","result":"r","locked":true,"dirty":true,"code":true,"form":"<ffData/>"})"},
    // Equations and ruby.
    {"InlineObject", R"({"type":"equation","linear":""})", R"(ok {"type":"equation","linear":"","display":false})"},
    {"InlineObject", R"({"type":"equation","display":true})", "err missing field `linear` at line 1 column 34"},
    {"InlineObject", R"({"type":"ruby","base":"漢字","ruby":"かんじ","size":5,"raise":9})",
     R"(ok {"type":"ruby","base":"漢字","ruby":"かんじ","align":"center","size":5.0,"raise":9.0,"base_size":0.0})"},
    {"InlineObject", R"({"type":"ruby","base":"x","ruby":"y","size":5})", "err missing field `raise` at line 1 column 46"},
    {"InlineObject", R"({"type":"ruby"})", "err missing field `base` at line 1 column 15"},
    {"InlineObject", R"({"type":"ruby","base":"x","ruby":"y","size":5,"raise":9,"baseSize":12})",
     R"(ok {"type":"ruby","base":"x","ruby":"y","align":"center","size":5.0,"raise":9.0,"base_size":0.0})"},
    {"InlineObject", R"({"type":"ruby","base":"x","ruby":"y","size":"5","raise":9})",
     R"(err invalid type: string "5", expected f32 at line 1 column 58)"},
    {"InlineObject", R"({"type":"ruby","base":"x","ruby":"y","size":5,"raise":9,"align":"justify"})",
     "err unknown variant `justify`, expected one of `center`, `distributeLetter`, `distributeSpace`, `left`, `right`, "
     "`rightVertical` at line 1 column 74"},
    {"InlineObject",
     R"(["ruby","x","y","left",5,9,12,"ja-JP",{"bold":true}])",
     R"(ok {"type":"ruby","base":"x","ruby":"y","align":"left","size":5.0,"raise":9.0,"base_size":12.0,)"
     R"("lang":"ja-JP","props":{"bold":true}})"},
    // Shapes, groups and graphics.
    {"InlineObject", R"(["shape","ellipse",72,36])",
     "err invalid length 3, expected struct variant InlineObject::Shape with 11 elements at line 1 column 25"},
    {"InlineObject", R"({"type":"shape","kind":"ellipse","w":72,"h":36,"strokeWidth":2})",
     R"(ok {"type":"shape","kind":"ellipse","w":72.0,"h":36.0,"fill":null,"stroke":null,"stroke_width":0.0,)"
     R"("float":{"wrap":"inline","hRel":"column","vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,)"
     R"("distBottom":0.0,"effect":[0.0,0.0,0.0,0.0]},"story":null})"},
    {"InlineObject", R"({"type":"shape","kind":"ellipse","w":72,"h":36,"fill":"00FF00","stroke":[1,2,3]})",
     R"(ok {"type":"shape","kind":"ellipse","w":72.0,"h":36.0,"fill":[0,255,0],"stroke":[1,2,3],"stroke_width":0.0,)"
     R"("float":{"wrap":"inline","hRel":"column","vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,)"
     R"("distBottom":0.0,"effect":[0.0,0.0,0.0,0.0]},"story":null})"},
    {"InlineObject", R"({"type":"shape","kind":"ellipse","w":72,"h":36,"effects":null})",
     "err invalid type: null, expected struct ShapeEffects at line 1 column 62"},
    {"InlineObject", R"({"type":"group","w":1,"h":2,"ch_h":2,"children":[]})",
     "err missing field `ch_w` at line 1 column 51"},
    {"InlineObject", R"({"type":"group","w":1,"h":2,"ch_w":1,"ch_h":2,"children":[{"x":0,"y":0,"obj":{"name":"b"}}]})",
     "err missing field `type` at line 1 column 92"},
    {"InlineObject", R"({"type":"graphic","w":1,"h":2})", "err missing field `graphic` at line 1 column 30"},
};

TEST(DocJsonConformance, InlineObjects) { conformance::check_table(runners(), kObjects, std::size(kObjects)); }

// ---------------------------------------------------------------- blocks, paragraphs and tables

const std::string kNested127 = std::string(126, '[') + std::string(126, ']');
const std::string kNested128 = std::string(127, '[') + std::string(127, ']');

const Case kBlocks[] = {
    {"Block", R"({"kind":"para","text":"","runs":[]})", R"(ok {"kind":"para","text":"","runs":[]})"},
    {"Block", R"({"text":"","runs":[],"kind":"para"})", R"(ok {"kind":"para","text":"","runs":[]})"},
    {"Block", R"({"Kind":"para","text":"","runs":[]})", "err missing field `kind` at line 1 column 35"},
    {"Block", R"({"kind":"Para","text":"","runs":[]})",
     "err unknown variant `Para`, expected `para` or `table` at line 1 column 14"},
    {"Block", R"({"kind":"para","kind":"para","text":"","runs":[]})", "err duplicate field `kind` at line 1 column 21"},
    {"Block", R"({"kind":"para"})", "err missing field `text` at line 1 column 15"},
    {"Block", R"({"kind":"para","para":{"text":"x","runs":[]}})", "err missing field `text` at line 1 column 45"},
    {"Block", R"({"kind":"para","text":"","runs":[],"section":null})", R"(ok {"kind":"para","text":"","runs":[]})"},
    {"Block", R"({"kind":"para","text":"","runs":[],"objects":null})",
     "err invalid type: null, expected a sequence at line 1 column 50"},
    {"Block", R"({"kind":"table","grid":[100,200.5],"rows":[]})",
     R"(ok {"kind":"table","props":{"style":null,"width":null,"widthPct":null,"align":null,"indent":null,)"
     R"("borders":null,"cellMargins":null,"fixed":false,"look":{"headerRow":true,"totalRow":false,"bandedRows":true,)"
     R"("firstColumn":true,"lastColumn":false,"bandedColumns":false},"shading":null,"caption":null},)"
     R"("grid":[100.0,200.5],"rows":[]})"},
    {"Block", R"({"kind":"table","rows":[]})", "err missing field `grid` at line 1 column 26"},
    {"Block", R"({"kind":"table"})", "err missing field `grid` at line 1 column 16"},
    {"Block", R"({"kind":"table","grid":[]})", "err missing field `rows` at line 1 column 26"},
    {"Block", R"({"kind":"table","grid":[],"rows":[{}]})", "err missing field `cells` at line 1 column 38"},
    {"Block", R"({"kind":"table","grid":[],"rows":[{"cells":[{}]}]})", "err missing field `blocks` at line 1 column 50"},
    // Tags by index inside a buffered value only.
    {"Block", R"({"kind":1,"grid":[],"rows":[]})",
     "err invalid type: integer `1`, expected variant identifier at line 1 column 9",
     R"(ok {"kind":"table","props":{"style":null,"width":null,"widthPct":null,"align":null,"indent":null,)"
     R"("borders":null,"cellMargins":null,"fixed":false,"look":{"headerRow":true,"totalRow":false,"bandedRows":true,)"
     R"("firstColumn":true,"lastColumn":false,"bandedColumns":false},"shading":null,"caption":null},"grid":[],"rows":[]})"},
    {"Block", R"({"kind":"table","grid":[],"rows":[{"cells":[{"blocks":[{"kind":2}]}]}]})",
     "err invalid value: integer `2`, expected variant index 0 <= i < 2 at line 1 column 71"},
    {"Block", R"({"kind":"para","text":"￼","runs":[{"len":3}],"objects":[{"type":0,"media":"m","w":1,"h":1}]})",
     R"(ok {"kind":"para","text":"￼","runs":[{"len":3}],"objects":[{"type":"image","media":"m","w":1.0,"h":1.0,)"
     R"("alt":"","float":{"wrap":"inline","hRel":"column","vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,)"
     R"("distBottom":0.0,"effect":[0.0,0.0,0.0,0.0]},"crop":[0.0,0.0,0.0,0.0]}]})"},
    // A run needs its length.
    {"Block", R"({"kind":"para","text":"a","runs":[{"props":{}}]})", "err missing field `len` at line 1 column 48"},
    // Values taken into the buffer count against the nesting limit; the tagged object is one level.
    {"Block", R"({"kind":"para","text":"","runs":[],"zzz":)" + kNested127 + "}", R"(ok {"kind":"para","text":"","runs":[]})"},
    {"Block", R"({"kind":"para","text":"","runs":[],"zzz":)" + kNested128 + "}",
     "err recursion limit exceeded at line 1 column 168", "parse: recursion limit exceeded at line 1 column 168"},
    {"TableLook", "{}",
     R"(ok {"headerRow":true,"totalRow":false,"bandedRows":true,"firstColumn":true,"lastColumn":false,"bandedColumns":false})"},
    {"TableLook", R"({"headerRow":1})", "err invalid type: integer `1`, expected a boolean at line 1 column 14"},
    {"Borders", R"({"insideV":{"style":"single"}})",
     R"(ok {"top":null,"left":null,"bottom":null,"right":null,"between":null,"inside_v":null})"},
};

TEST(DocJsonConformance, BlocksParagraphsAndTables) { conformance::check_table(runners(), kBlocks, std::size(kBlocks)); }

// ---------------------------------------------------------------- colours and fills

const Case kFills[] = {
    {"Shadow", R"({"color":" FF8000 "})", R"(ok {"color":[255,128,0],"transparency":60.0,"blur":4.0,"distance":3.0,"angle":45.0,"rotWithShape":false})"},
    {"Shadow", R"({"color":"#ff8000"})", R"(ok {"color":[255,128,0],"transparency":60.0,"blur":4.0,"distance":3.0,"angle":45.0,"rotWithShape":false})"},
    {"Shadow", R"({"color":"\t#Ff8000\n"})", R"(ok {"color":[255,128,0],"transparency":60.0,"blur":4.0,"distance":3.0,"angle":45.0,"rotWithShape":false})"},
    {"Shadow", R"({"color":"#FF800"})", R"(err invalid value: string "#FF800", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 17)"},
    {"Shadow", R"({"color":"FF80001"})", R"(err invalid value: string "FF80001", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 18)"},
    {"Shadow", R"({"color":"##FF8000"})", R"(err invalid value: string "##FF8000", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 19)"},
    {"Shadow", R"({"color":"0xFF8000"})", R"(err invalid value: string "0xFF8000", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 19)"},
    {"Shadow", R"({"color":"orange"})", R"(err invalid value: string "orange", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 17)"},
    {"Shadow", R"({"color":[255,128]})", "err invalid length 2, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 18"},
    {"Shadow", R"({"color":[255,128,0,0]})", "err invalid length 4, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 21"},
    {"Shadow", R"({"color":[255,128,0,0,0]})", "err invalid length 4, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 21"},
    {"Shadow", R"({"color":[256,0,0]})", "err invalid value: integer `256`, expected u8 at line 1 column 13"},
    {"Shadow", R"({"color":[1.0,0,0]})", "err invalid type: floating point `1.0`, expected u8 at line 1 column 13"},
    {"Shadow", R"({"color":{}})", "err invalid type: map, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 9"},
    // Text fills: tagged inside the object.
    {"TextFill", R"({"type":"solid"})", "err missing field `color` at line 1 column 16"},
    {"TextFill", R"({"type":"solid","color":"00FF00"})", R"(ok {"type":"solid","color":[0,255,0],"transparency":0.0})"},
    {"TextFill", R"({"type":"gradient","stops":[]})", R"(ok {"type":"gradient","stops":[],"angle":0.0})"},
    {"TextFill", R"({"type":"gradient"})", "err missing field `stops` at line 1 column 19"},
    {"TextFill", R"({"type":"none","color":"00FF00"})", R"(ok {"type":"none"})"},
    {"TextFill", R"("none")", R"(err invalid type: string "none", expected internally tagged enum TextFill at line 1 column 6)"},
    {"TextFill", R"(["solid","00FF00"])", R"(ok {"type":"solid","color":[0,255,0],"transparency":0.0})"},
    {"TextFill", R"(["gradient",[[0,"000000"],[100,[255,255,255],50]],90])",
     R"(ok {"type":"gradient","stops":[{"pos":0.0,"color":[0,0,0],"transparency":0.0},)"
     R"({"pos":100.0,"color":[255,255,255],"transparency":50.0}],"angle":90.0})"},
    {"TextFill", R"(["solid"])", "err invalid length 0, expected struct variant TextFill::Solid with 2 elements at line 1 column 9"},
    {"TextFill", R"({"type":"gradient","stops":[{"color":"000000"}]})", "err missing field `pos` at line 1 column 48"},
    {"TextFill", R"({"type":"gradient","stops":["x"]})", R"(err invalid type: string "x", expected struct GradStop at line 1 column 33)"},
    {"TextFill", R"({"type":"gradient","stops":[],"angle":1,"angle":2})", "err duplicate field `angle` at line 1 column 50"},
    // Shape fills: a colour, or a tagged value; any failure is one message.
    {"Fill", R"("00FF00")", "ok [0,255,0]"},
    {"Fill", "[0,255,0]", "ok [0,255,0]"},
    {"Fill", R"(["solid","00FF00"])", "ok [0,255,0]"},
    {"Fill", R"({"type":"solid","color":"00FF00","transparency":25})", R"(ok {"type":"solid","color":[0,255,0],"transparency":25.0})"},
    {"Fill", R"({"type":0,"color":"00FF00","transparency":25})", R"(ok {"type":"solid","color":[0,255,0],"transparency":25.0})"},
    {"Fill", R"({"type":"solid","transparency":25})", "err data did not match any variant of untagged enum AnyForm at line 1 column 34"},
    {"Fill", R"({"type":"gradient","stops":[[0,"000000"],[100,"FFFFFF"]],"kind":{"type":"linear","angle":45}})",
     R"(ok {"type":"gradient","stops":[{"pos":0.0,"color":[0,0,0],"transparency":0.0},{"pos":100.0,"color":[255,255,255],)"
     R"("transparency":0.0}],"kind":{"type":"linear","angle":45.0,"scaled":false},"rotWithShape":false})"},
    {"Fill", R"({"type":"gradient","stops":[],"kind":{"angle":45}})", "err data did not match any variant of untagged enum AnyForm at line 1 column 50"},
    {"Fill", R"({"type":"gradient","stops":[[100,"000000"],[0,"000000",200],[-10,"000000"]],"kind":["linear",0],"tile":null})",
     R"(ok {"type":"gradient","stops":[{"pos":100.0,"color":[0,0,0],"transparency":0.0},{"pos":0.0,"color":[0,0,0],)"
     R"("transparency":200.0},{"pos":-10.0,"color":[0,0,0],"transparency":0.0}],"kind":{"type":"linear","angle":0.0,"scaled":false},)"
     R"("rotWithShape":false})"},
    {"Fill", R"({"type":"gradient","stops":[],"kind":["linear",0],"tile":[1,2,3]})", "err data did not match any variant of untagged enum AnyForm at line 1 column 65"},
    {"Fill", R"({"type":"gradient","stops":[],"kind":["path","circle",[1,2,3,4,5]]})", "err data did not match any variant of untagged enum AnyForm at line 1 column 67"},
    {"Fill", R"({"type":"gradient","stops":[],"kind":["path","circle"]})", "err data did not match any variant of untagged enum AnyForm at line 1 column 55"},
    {"Fill", R"({"type":"gradient","stops":[],"kind":["path","rect",[1,2,3,4]],"tile":[5,6,7,8],"rotWithShape":true,"flip":"xy"})",
     R"(ok {"type":"gradient","stops":[],"kind":{"type":"path","shape":"rect","focus":[1.0,2.0,3.0,4.0]},)"
     R"("tile":[5.0,6.0,7.0,8.0],"rotWithShape":true,"flip":"xy"})"},
};

TEST(DocJsonConformance, ColoursAndFills) { conformance::check_table(runners(), kFills, std::size(kFills)); }

// Every paragraph read takes a fresh stamp.
TEST(DocJsonConformance, ParagraphsReadTakeFreshStamps) {
  const char* text = R"({"text":"a","runs":[{"len":1}]})";
  auto a = loom::json::from_text<Paragraph>(text);
  auto b = loom::json::from_text<Paragraph>(text);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->stamp, b->stamp);
}

}  // namespace
}  // namespace penloom::doc
