// Conformance of the JSON readers and writers of the document-wide records: settings with their
// zoom, layout, equation, page picture and watermark records, core and custom properties,
// bibliography sources, comments, revisions and property changes.

#include <map>

#include "json_conformance.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/doc/props_json.hpp"

namespace penloom::doc {
namespace {

using form_conformance::Case;
using form_conformance::read_as;
using Comments = std::map<uint32_t, Comment>;

const std::string kDefaultSettings =
    R"({"trackChanges":false,"trackMoves":true,"defaultTab":36.0,"evenOddHeaders":false,"mirrorMargins":false,)"
    R"("gutterAtTop":false,"autoHyphenation":false,"hyphenationZone":18.0,"hyphenateCaps":true,"consecutiveHyphenLimit":0,)"
    R"("pageColor":null,"pagePicture":null,"watermark":null,"majorFont":"Aptos Display","minorFont":"Aptos",)"
    R"("themeColors":[[0,0,0],[255,255,255],[14,40,65],[232,232,232],[21,96,130],[233,113,50],[25,107,36],)"
    R"([15,158,213],[160,43,147],[78,167,46],[70,120,134],[150,96,125]],"themeName":"Loom","footnoteFormat":"decimal",)"
    R"("endnoteFormat":"lowerRoman","protection":null,"compatMode":15,"allowSpaceOfSameStyleInTable":false,)"
    R"("gridH":9.0,"gridV":9.0,"linkStyles":false})";

std::string settings_with(std::string_view replace, std::string_view by) {
  std::string s(kDefaultSettings);
  s.replace(s.find(replace), replace.size(), by);
  return s;
}

TEST(DocJsonConformance, Settings) {
  const std::string full =
      R"({"trackChanges":true,"trackMoves":false,"defaultTab":30.5,"evenOddHeaders":true,"mirrorMargins":true,)"
      R"("gutterAtTop":true,"autoHyphenation":true,"hyphenationZone":10.0,"hyphenateCaps":false,"consecutiveHyphenLimit":2,)"
      R"("pageColor":[1,2,3],"pagePicture":{"media":"m1","fill_type":"tile","title":"t"},)"
      R"("watermark":{"text":"X","font":"F","color":[9,8,7],"diagonal":false,"semitransparent":false,"size":[400.0,120.0]},)"
      R"("majorFont":"A","minorFont":"B","themeColors":[[0,0,0]],"themeName":"T","footnoteFormat":"upperRoman",)"
      R"("endnoteFormat":"decimal","footnotePr":{"pos":"docEnd","numFmt":"hex","numStart":2,"numRestart":"eachPage"},)"
      R"("endnotePr":{"pos":"sectEnd","numFmt":"none","numStart":1,"numRestart":"eachSect"},"protection":"readOnly",)"
      R"("protectFormatting":true,"protectHash":[["alg","SHA-512"]],"compatMode":14,"romanFonts":["R"],)"
      R"("modernFonts":["M"],"fontAltNames":[["x","y"]],"sumParagraphSpacing":true,"doNotExpandShiftReturn":true,)"
      R"("allowSpaceOfSameStyleInTable":true,"doNotSuppressIndentation":true,"gridH":5.0,"gridV":6.0,)"
      R"("math":{"brkBin":"after","brkBinSub":"plusMinus","wrapIndent":36.0,"wrapRight":true},"bibStyle":"APA",)"
      R"("attachedTemplate":"N.dotm","linkStyles":true,"zoom":{"percent":120,"fit":"pageWidth"},)"
      R"("removePersonalInfo":true,"removeDateTime":true,"hideSpellingErrors":true,"hideGrammarErrors":true,)"
      R"("odf":{"tabsFromIndent":true}})";
  const std::string defaults = "ok " + std::string(kDefaultSettings);
  const std::string only_moves_off = "ok " + settings_with(R"("trackMoves":true)", R"("trackMoves":false)");
  const std::string tracked = "ok " + settings_with(R"("trackChanges":false)", R"("trackChanges":true)");
  const std::string no_theme = "ok " + settings_with(kDefaultSettings.substr(kDefaultSettings.find(R"("themeColors")"),
      kDefaultSettings.find(R"(,"themeName")") - kDefaultSettings.find(R"("themeColors")")), R"("themeColors":[])");
  const std::string zoom120 = "ok " + settings_with(R"("linkStyles":false)", R"("linkStyles":false,"zoom":{"percent":120,"fit":null})");
  const std::string zoom150 = "ok " + settings_with(R"("linkStyles":false)", R"("linkStyles":false,"zoom":{"percent":150,"fit":null})");
  const std::string zoom_text = "ok " + settings_with(R"("linkStyles":false)", R"("linkStyles":false,"zoom":{"percent":90,"fit":"textWidth"})");
  const std::string odf_off = "ok " + settings_with(R"("linkStyles":false)", R"("linkStyles":false,"odf":{"tabsFromIndent":false})");
  const Case cases[] = {
      {"every key", &read_as<Settings>, full, "ok ="},
      {"no key", &read_as<Settings>, "{}", defaults},
      {"empty array", &read_as<Settings>, "[]", defaults},
      {"written default", &read_as<Settings>, kDefaultSettings, "ok ="},
      {"one key", &read_as<Settings>, R"({"trackMoves":false})", only_moves_off},
      {"one element", &read_as<Settings>, "[true]", tracked},
      {"three elements", &read_as<Settings>, "[true,false,30.0]",
       "ok " + settings_with(R"("trackChanges":false,"trackMoves":true,"defaultTab":36.0)",
                             R"("trackChanges":true,"trackMoves":false,"defaultTab":30.0)")},
      {"present list replaces", &read_as<Settings>, R"({"themeColors":[]})", no_theme},
      {"shared-model key skipped", &read_as<Settings>, R"({"themeEaScript":{"a":[1,2]}})", defaults},
      {"colour text", &read_as<Settings>, R"({"pageColor":"#0a0B0c"})",
       "ok " + settings_with(R"("pageColor":null)", R"("pageColor":[10,11,12])")},
      {"null colour", &read_as<Settings>, R"({"pageColor":null})", defaults},
      {"null flag", &read_as<Settings>, R"({"trackChanges":null})",
       "err invalid type: null, expected a boolean at line 1 column 20"},
      {"null font", &read_as<Settings>, R"({"majorFont":null})",
       "err invalid type: null, expected a string at line 1 column 17"},
      {"zoom percent alone", &read_as<Settings>, R"({"zoom":{"percent":120}})", zoom120},
      {"zoom fit alone", &read_as<Settings>, R"({"zoom":{"fit":"onePage"}})",
       "err missing field `percent` at line 1 column 25"},
      {"zoom array short", &read_as<Settings>, R"({"zoom":[150]})",
       "err invalid length 1, expected struct Zoom with 2 elements at line 1 column 13"},
      {"zoom array", &read_as<Settings>, R"({"zoom":[150,null]})", zoom150},
      {"zoom fit object", &read_as<Settings>, R"({"zoom":{"percent":90,"fit":{"textWidth":null}}})", zoom_text},
      {"zoom fit unknown", &read_as<Settings>, R"({"zoom":{"percent":90,"fit":"fullPage"}})",
       "err unknown variant `fullPage`, expected one of `onePage`, `pageWidth`, `textWidth` at line 1 column 38"},
      {"odf empty", &read_as<Settings>, R"({"odf":{}})", odf_off},
      {"odf empty array", &read_as<Settings>, R"({"odf":[]})", odf_off},
      {"compat float", &read_as<Settings>, R"({"compatMode":14.5})",
       "err invalid type: floating point `14.5`, expected u32 at line 1 column 18"},
      {"compat negative", &read_as<Settings>, R"({"compatMode":-1})",
       "err invalid value: integer `-1`, expected u32 at line 1 column 16"},
      {"duplicate", &read_as<Settings>, R"({"gridH":1,"gridH":2})", "err duplicate field `gridH` at line 1 column 18"},
      {"45 elements", &read_as<Settings>,
       "[false,true,36,false,false,false,false,18,true,0,null,null,null,\"a\",\"b\",[],\"L\",\"decimal\",\"decimal\","
       "{},{},null,false,[],15,[],[],[],false,false,false,false,9,9,null,null,null,false,null,false,false,false,false,"
       "null,1]",
       "err trailing characters at line 1 column 215",
       "err invalid length 45, expected 44 elements in sequence"},
      {"not a record", &read_as<Settings>, "3", "err invalid type: integer `3`, expected struct Settings at line 1 column 1"},
  };
  form_conformance::check_cases(cases, std::size(cases));
}

TEST(DocJsonConformance, SettingsParts) {
  const Case cases[] = {
      {"zoom", &read_as<Zoom>, R"({"percent":150,"fit":null})", "ok ="},
      {"zoom no key", &read_as<Zoom>, "{}", "err missing field `percent` at line 1 column 2"},
      {"zoom empty array", &read_as<Zoom>, "[]",
       "err invalid length 0, expected struct Zoom with 2 elements at line 1 column 2"},
      {"zoom other", &read_as<Zoom>, "true", "err invalid type: boolean `true`, expected struct Zoom at line 1 column 4"},
      {"math every key", &read_as<MathProps>, R"({"brkBin":"repeat","brkBinSub":"minusPlus","wrapIndent":0.5,"wrapRight":true})", "ok ="},
      {"math defaults", &read_as<MathProps>, "{}",
       R"(ok {"brkBin":"before","brkBinSub":"minusMinus","wrapIndent":72.0,"wrapRight":false})"},
      {"math array", &read_as<MathProps>, R"(["repeat","plusMinus"])",
       R"(ok {"brkBin":"repeat","brkBinSub":"plusMinus","wrapIndent":72.0,"wrapRight":false})"},
      {"math integer", &read_as<MathProps>, R"({"wrapIndent":36})",
       R"(ok {"brkBin":"before","brkBinSub":"minusMinus","wrapIndent":36.0,"wrapRight":false})"},
      {"math unknown", &read_as<MathProps>, R"({"brkBin":"middle"})",
       "err unknown variant `middle`, expected one of `before`, `after`, `repeat` at line 1 column 18"},
      {"watermark defaults", &read_as<Watermark>, "{}",
       R"(ok {"text":"DRAFT","font":"Aptos","color":[192,192,192],"diagonal":true,"semitransparent":true})"},
      {"watermark partly", &read_as<Watermark>, R"({"diagonal":false})",
       R"(ok {"text":"DRAFT","font":"Aptos","color":[192,192,192],"diagonal":false,"semitransparent":true})"},
      {"watermark empty text", &read_as<Watermark>, R"({"text":""})",
       R"(ok {"text":"","font":"Aptos","color":[192,192,192],"diagonal":true,"semitransparent":true})"},
      {"watermark array", &read_as<Watermark>, R"(["CONFIDENTIAL"])",
       R"(ok {"text":"CONFIDENTIAL","font":"Aptos","color":[192,192,192],"diagonal":true,"semitransparent":true})"},
      {"watermark size", &read_as<Watermark>, R"({"size":[400]})",
       "err invalid length 1, expected an array of length 2 at line 1 column 13"},
      {"watermark null colour", &read_as<Watermark>, R"({"color":null})",
       "err invalid type: null, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 13"},
      {"watermark 7 elements", &read_as<Watermark>, R"(["a","b",[1,2,3],true,true,null,1])",
       "err trailing characters at line 1 column 33", "err invalid length 7, expected 6 elements in sequence"},
      {"page picture", &read_as<PagePicture>, R"({"fillType":"tile"})", R"(ok {"media":"","fill_type":"","title":""})"},
      {"odf", &read_as<OdfLayout>, "[true]", R"(ok {"tabsFromIndent":true})"},
  };
  form_conformance::check_cases(cases, std::size(cases));
}

TEST(DocJsonConformance, PropertiesSourcesAndCustom) {
  const std::string empty_core =
      R"(ok {"title":"","subject":"","creator":"","keywords":"","description":"","category":"","lastModifiedBy":"",)"
      R"("created":"","modified":"","revision":0})";
  const Case cases[] = {
      {"core every key", &read_as<CoreProps>,
       R"({"title":"T","subject":"S","creator":"C","keywords":"K","description":"D","category":"G",)"
       R"("lastModifiedBy":"L","created":"2024-01-01T00:00:00Z","modified":"soon","revision":4294967295})",
       "ok ="},
      {"core no key", &read_as<CoreProps>, "{}", empty_core},
      {"core empty array", &read_as<CoreProps>, "[]", empty_core},
      {"core one element", &read_as<CoreProps>, R"(["T"])",
       R"(ok {"title":"T","subject":"","creator":"","keywords":"","description":"","category":"","lastModifiedBy":"",)"
       R"("created":"","modified":"","revision":0})"},
      {"core number text", &read_as<CoreProps>, R"({"created":5})",
       "err invalid type: integer `5`, expected a string at line 1 column 12"},
      {"core null", &read_as<CoreProps>, R"({"title":null})", "err invalid type: null, expected a string at line 1 column 13"},
      {"core revision text", &read_as<CoreProps>, R"({"revision":"3"})",
       "err invalid type: string \"3\", expected u32 at line 1 column 15"},
      {"core revision range", &read_as<CoreProps>, R"({"revision":4294967296})",
       "err invalid value: integer `4294967296`, expected u32 at line 1 column 22"},
      {"core eleven", &read_as<CoreProps>, R"(["","","","","","","","","","0",1])",
       "err invalid type: string \"0\", expected u32 at line 1 column 31"},
      {"custom every key", &read_as<CustomProp>,
       R"({"name":"n","kind":"r8","value":"2.5","linkTarget":"bm","odfUserField":true})", "ok ="},
      {"custom defaults", &read_as<CustomProp>, "{}", R"(ok {"name":"","kind":"","value":""})"},
      {"custom number value", &read_as<CustomProp>, R"({"kind":"r8","value":2.5})",
       "err invalid type: floating point `2.5`, expected a string at line 1 column 24"},
      {"custom null link", &read_as<CustomProp>, R"({"linkTarget":null})", R"(ok {"name":"","kind":"","value":""})"},
      {"custom null name", &read_as<CustomProp>, R"({"name":null})", "err invalid type: null, expected a string at line 1 column 12"},
      {"custom array", &read_as<CustomProp>, R"(["n","bool"])", R"(ok {"name":"n","kind":"bool","value":""})"},
      {"custom six", &read_as<CustomProp>, R"(["n","k","v",null,false,1])", "err trailing characters at line 1 column 25",
       "err invalid length 6, expected 5 elements in sequence"},
      {"source every key", &read_as<Source>,
       R"({"tag":"a","kind":"b","author":"c","corporate":"d","title":"e","year":"f","publisher":"g","city":"h",)"
       R"("journal":"i","volume":"j","pages":"k","url":"l","editor":"m","edition":"n","issue":"o","month":"p",)"
       R"("day":"q","accessed":"r","doi":"s"})",
       "ok ="},
      {"source tag only", &read_as<Source>, R"(["Smi24"])",
       R"(ok {"tag":"Smi24","kind":"","author":"","corporate":"","title":"","year":"","publisher":"","city":"",)"
       R"("journal":"","volume":"","pages":"","url":"","editor":"","edition":"","issue":"","month":"","day":"",)"
       R"("accessed":"","doi":""})"},
      {"source year number", &read_as<Source>, R"({"year":2024})",
       "err invalid type: integer `2024`, expected a string at line 1 column 12"},
  };
  form_conformance::check_cases(cases, std::size(cases));
}

TEST(DocJsonConformance, CommentsRevisionsAndChanges) {
  const Case cases[] = {
      {"comment every key", &read_as<Comment>,
       R"({"author":"A","initials":"AB","date":"d","parent":0,"resolved":true,"part":7,"durableId":"1A","dateUtc":"u"})",
       "ok ="},
      {"comment defaults", &read_as<Comment>, "{}",
       R"(ok {"author":"","initials":"","date":"","parent":null,"resolved":false,"part":0})"},
      {"comment three texts", &read_as<Comment>, R"(["A","B","C"])",
       R"(ok {"author":"A","initials":"B","date":"C","parent":null,"resolved":false,"part":0})"},
      {"comment negative parent", &read_as<Comment>, R"({"parent":-1})",
       "err invalid value: integer `-1`, expected u32 at line 1 column 12"},
      {"comment shared-model key", &read_as<Comment>, R"({"extensions":"<x/>","part":2})",
       R"(ok {"author":"","initials":"","date":"","parent":null,"resolved":false,"part":2})"},
      {"comments map order", &read_as<Comments>, R"({"7":{"author":"x"},"3":{},"7":{"author":"y"}})",
       R"(ok {"3":{"author":"","initials":"","date":"","parent":null,"resolved":false,"part":0},)"
       R"("7":{"author":"y","initials":"","date":"","parent":null,"resolved":false,"part":0}})"},
      {"comments largest id", &read_as<Comments>, R"({"4294967295":{}})",
       R"(ok {"4294967295":{"author":"","initials":"","date":"","parent":null,"resolved":false,"part":0}})"},
      {"comments id range", &read_as<Comments>, R"({"4294967296":{}})",
       "err invalid value: integer `4294967296`, expected u32 at line 1 column 14"},
      {"comments word key", &read_as<Comments>, R"({"a1":{}})",
       "err invalid value: expected key to be a number in quotes at line 1 column 2"},
      {"comments empty key", &read_as<Comments>, R"({"":{}})",
       "err invalid value: expected key to be a number in quotes at line 1 column 2"},
      {"comments space after", &read_as<Comments>, R"({"1 ":{}})", "err expected `\"` at line 1 column 4",
       "err invalid value: expected key to be a number in quotes"},
      {"comments array", &read_as<Comments>, "[]", "err invalid type: sequence, expected a map at line 1 column 0"},
      {"revision every key", &read_as<Revision>,
       R"({"kind":"format","author":"A","date":"d","move_name":"m","date_utc":"u"})", "ok ="},
      {"revision defaults", &read_as<Revision>, "{}", R"(ok {"kind":"insert","author":"","date":""})"},
      {"revision array", &read_as<Revision>, R"(["delete"])", R"(ok {"kind":"delete","author":"","date":""})"},
      {"revision unknown kind", &read_as<Revision>, R"({"kind":"move"})",
       "err unknown variant `move`, expected one of `insert`, `delete`, `format` at line 1 column 14"},
      {"revision camel key", &read_as<Revision>, R"({"dateUtc":"u"})", R"(ok {"kind":"insert","author":"","date":""})"},
      {"change every key", &read_as<PropChange<CharProps>>, R"({"rev":3,"old":{"bold":true}})", "ok ="},
      {"change without rev", &read_as<PropChange<CharProps>>, R"({"old":{}})", "err missing field `rev` at line 1 column 10"},
      {"change no key", &read_as<PropChange<CharProps>>, "{}", "err missing field `rev` at line 1 column 2"},
      {"change without old", &read_as<PropChange<ParaProps>>, R"({"rev":1})", "err missing field `old` at line 1 column 9"},
      {"change one element", &read_as<PropChange<CharProps>>, "[1]",
       "err invalid length 1, expected struct PropChange with 2 elements at line 1 column 3"},
      {"change negative rev", &read_as<PropChange<SectionProps>>, R"({"rev":-1,"old":{}})",
       "err invalid value: integer `-1`, expected u32 at line 1 column 9"},
      {"numbering change", &read_as<NumChange>, "{}", R"(ok {"rev":0,"original":""})"},
      {"numbering change every key", &read_as<NumChange>, R"({"rev":2,"original":"1."})", "ok ="},
  };
  form_conformance::check_cases(cases, std::size(cases));
}


// The reading rules every record shares, shown on the document's own records.
// Paragraph properties whose change holds paragraph properties, `n` times: 2n + 1 objects deep.
std::string nested(int n) {
  std::string s = "{}";
  for (int i = 0; i < n; ++i) s = R"({"fmtChange":{"rev":0,"old":)" + s + "}}";
  return s;
}

TEST(DocJsonConformance, DocumentReadingRules) {
  const std::string deep_ok = R"({"zzz":)" + std::string(126, '[') + std::string(126, ']') + "}";
  const std::string deep_bad = R"({"zzz":)" + std::string(127, '[') + std::string(127, ']') + "}";
  const Case cases[] = {
      {"key case differs", &read_as<CharProps>, R"({"Bold":true,"bold":false})", R"(ok {"bold":false})"},
      {"unknown key deep value", &read_as<CharProps>, R"({"zzz":[[1,2],{"a":null}],"size":3})", R"(ok {"size":3.0})"},
      {"unknown key twice", &read_as<CharProps>, R"({"zzz":1,"zzz":2})", "ok {}"},
      {"unknown key malformed", &read_as<CharProps>, R"({"zzz":[1,],"size":3})", "err trailing comma at line 1 column 11",
       "err trailing comma at line 1 column 11"},
      {"text after the value", &read_as<NumChange>, R"({} x)", "err trailing characters at line 1 column 4",
       "err trailing characters at line 1 column 4"},
      // A skipped value is only checked for form over text; a buffered value is held, so counted.
      {"127 levels skipped", &read_as<CharProps>, deep_ok, "ok {}"},
      {"128 levels skipped", &read_as<CharProps>, deep_bad, "ok {}", "err recursion limit exceeded at line 1 column 134"},
      {"127 levels read", &read_as<ParaProps>, nested(63), "ok " + nested(63)},
      {"128 levels read", &read_as<ParaProps>, nested(64), "err recursion limit exceeded at line 1 column 1778",
       "err recursion limit exceeded at line 1 column 1778"},
      {"enumeration empty object", &read_as<Revision>, R"({"kind":{}})", "err expected value at line 1 column 10",
       "err invalid value: map, expected map with a single key"},
      {"enumeration second key", &read_as<Revision>, R"({"kind":{"insert":null,"delete":null}})",
       "err expected value at line 1 column 22", "err invalid value: map, expected map with a single key"},
      {"null word misspelt", &read_as<Comment>, R"({"parent":nul})", "err expected ident at line 1 column 14",
       "err expected ident at line 1 column 14"},
      {"float for an integer", &read_as<Comment>, R"({"part":1.0})",
       "err invalid type: floating point `1.0`, expected u32 at line 1 column 11"},
      {"integer for a float", &read_as<MathProps>, R"({"wrapIndent":3})",
       R"(ok {"brkBin":"before","brkBinSub":"minusMinus","wrapIndent":3.0,"wrapRight":false})"},
  };
  form_conformance::check_cases(cases, std::size(cases));
}

}  // namespace
}  // namespace penloom::doc
