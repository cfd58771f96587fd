// Conformance of the JSON readers and writers of the formatting records: character and paragraph
// properties with their colours, tab stops, borders, frames and line spacing, text effects,
// section properties, table, row and cell properties, styles and numbering.

#include "json_conformance.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/doc/props_json.hpp"

namespace penloom::doc {
namespace {

using form_conformance::Case;
using form_conformance::read_as;

TEST(DocJsonConformance, CharacterAndEffectRecords) {
  const std::string every_key =
      R"({"style":"Emph","font":"Aptos","symFont":"Symbol","size":10.5,"bold":true,"italic":false,"underline":"dotDash",)"
      R"("underlineColor":[1,2,3],"strike":true,"doubleStrike":false,"color":"Auto","highlight":"darkYellow",)"
      R"("shading":[4,5,6],"border":{"style":"double","width":0.5,"color":null,"space":1.0},"vertAlign":"superscript",)"
      R"("caps":true,"smallCaps":false,"hidden":true,"webHidden":false,"snapToGrid":true,"spacing":-0.5,"scale":90.0,)"
      R"("position":3.0,"kern":8.0,"emphasis":"underDot","ligatures":{"standard":true,"contextual":false,)"
      R"("historical":true,"discretional":false},"outline":true,"shadow":false,"emboss":true,"engrave":false,)"
      R"("textEffects":{"glow":{"color":[21,96,130],"size":5.0,"transparency":60.0}},"lang":"en-GB","noProof":true,)"
      R"("rtl":false,"cs":true,"fontCs":"Arial","fontEa":"MS Mincho","fontEaTheme":"minorEastAsia","sizeCs":9.0,)"
      R"("boldCs":true,"italicCs":false,"langBidi":"ar-SA","langEa":"ja-JP","eastAsianLayout":{"id":7,"combine":true,)"
      R"("combineBrackets":"curly","vert":false,"vertCompress":true},"link":"https://example.org","ins":0,)"
      R"("del":4294967295,"fmtChange":{"rev":2,"old":{"color":{"Rgb":[255,0,0]}}}})";
  const Case cases[] = {
      {"every key", &read_as<CharProps>, every_key, "ok ="},
      {"no key", &read_as<CharProps>, "{}", "ok {}"},
      {"empty array", &read_as<CharProps>, "[]", "ok {}"},
      {"short array", &read_as<CharProps>, R"(["S",null,null,12])", R"(ok {"style":"S","size":12.0})"},
      {"null is unset", &read_as<CharProps>, R"({"bold":null})", "ok {}"},
      {"null counts as given", &read_as<CharProps>, R"({"bold":null,"bold":true})",
       "err duplicate field `bold` at line 1 column 19"},
      {"shared-model keys skipped", &read_as<CharProps>,
       R"({"fontAsciiTheme":"minorHAnsi","linkTooltip":{"a":[[1]]},"linkHistory":true,"italic":true})",
       R"(ok {"italic":true})"},
      {"colour words", &read_as<CharProps>, R"({"color":"AutoMatic"})", R"(ok {"color":"Auto"})"},
      {"colour auto object", &read_as<CharProps>, R"({"color":{"Auto":null}})", R"(ok {"color":"Auto"})"},
      {"colour hex", &read_as<CharProps>, R"({"color":" #A0b0C0 "})", R"(ok {"color":{"Rgb":[160,176,192]}})"},
      {"colour rgb text", &read_as<CharProps>, R"({"color":{"Rgb":"0a0b0c"}})", R"(ok {"color":{"Rgb":[10,11,12]}})"},
      {"colour blank before auto", &read_as<CharProps>, R"({"color":" auto"})",
       "err invalid value: string \" auto\", expected `auto`, `RRGGBB` or `#RRGGBB` at line 1 column 16"},
      {"colour three digits", &read_as<CharProps>, R"({"color":"abc"})",
       "err invalid value: string \"abc\", expected `auto`, `RRGGBB` or `#RRGGBB` at line 1 column 14"},
      {"colour array", &read_as<CharProps>, R"({"color":[1,2,3]})",
       "err invalid type: sequence, expected string or map at line 1 column 16"},
      {"colour lower-case tag", &read_as<CharProps>, R"({"color":{"rgb":[1,2,3]}})",
       "err unknown variant `rgb`, expected `Auto` or `Rgb` at line 1 column 24"},
      {"colour empty object", &read_as<CharProps>, R"({"color":{}})",
       "err invalid value: map, expected map with a single key at line 1 column 11"},
      {"colour auto with value", &read_as<CharProps>, R"({"color":{"Auto":1}})",
       "err invalid type: integer `1`, expected unit at line 1 column 19"},
      {"colour rgb word", &read_as<CharProps>, R"({"color":{"Rgb":"auto"}})",
       "err invalid value: string \"auto\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 23"},
      {"underline colour forms", &read_as<CharProps>, R"({"underlineColor":"#010203","shading":"0A0B0C"})",
       R"(ok {"underlineColor":[1,2,3],"shading":[10,11,12]})"},
      {"underline colour two", &read_as<CharProps>, R"({"underlineColor":[1,2]})",
       "err invalid length 2, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 23"},
      {"underline colour above 255", &read_as<CharProps>, R"({"underlineColor":[1,2,256]})",
       "err invalid value: integer `256`, expected u8 at line 1 column 26"},
      {"insertion range", &read_as<CharProps>, R"({"ins":4294967296})",
       "err invalid value: integer `4294967296`, expected u32 at line 1 column 17"},
      {"insertion fraction", &read_as<CharProps>, R"({"ins":1.5})",
       "err invalid type: floating point `1.5`, expected u32 at line 1 column 10"},
      {"underline case", &read_as<CharProps>, R"({"underline":"Single"})",
       "err unknown variant `Single`, expected one of `none`, `single`, `words`, `double`, `thick`, `dotted`, `dash`, "
       "`dotDash`, `dotDotDash`, `wave`, `doubleWave` at line 1 column 21"},
      {"ligatures empty", &read_as<Ligatures>, "{}",
       R"(ok {"standard":false,"contextual":false,"historical":false,"discretional":false})"},
      {"ligatures array", &read_as<Ligatures>, "[true]",
       R"(ok {"standard":true,"contextual":false,"historical":false,"discretional":false})"},
      {"ligatures null", &read_as<Ligatures>, R"({"standard":null})",
       "err invalid type: null, expected a boolean at line 1 column 16"},
      {"ligatures twice", &read_as<Ligatures>, R"({"contextual":true,"contextual":true})",
       "err duplicate field `contextual` at line 1 column 31"},
      {"east asian", &read_as<EastAsianLayout>, "[7,true]", R"(ok {"id":7,"combine":true})"},
      {"east asian id range", &read_as<EastAsianLayout>, R"({"id":2147483648})",
       "err invalid value: integer `2147483648`, expected i32 at line 1 column 16"},
      {"east asian brackets", &read_as<EastAsianLayout>, R"({"combineBrackets":"Round"})",
       "err unknown variant `Round`, expected one of `none`, `round`, `square`, `angle`, `curly` at line 1 column 26"},
      {"not a record", &read_as<CharProps>, R"("bold")",
       "err invalid type: string \"bold\", expected struct CharProps at line 1 column 6"},
  };
  form_conformance::check_cases(cases, std::size(cases));
}

TEST(DocJsonConformance, ParagraphProperties) {
  const std::string every_key =
      R"({"style":"Body","align":"justify","indentLeft":1.0,"indentRight":2.0,"indentFirst":-3.0,"indentLeftChars":1.5,)"
      R"("indentRightChars":0.0,"indentFirstChars":2.0,"spaceBefore":6.0,"spaceAfter":8.0,"spaceBeforeAuto":true,)"
      R"("spaceAfterAuto":false,"lineSpacing":{"rule":"atLeast","value":12.0},"contextualSpacing":true,)"
      R"("mirrorIndents":false,"adjustRightIndent":true,"keepNext":true,"keepLines":false,"pageBreakBefore":true,)"
      R"("widowControl":false,"outlineLevel":255,"numbering":{"num":3,"level":0},)"
      R"("tabs":[{"pos":36.0,"align":"decimal","leader":"dot"}],"shading":[1,2,3],)"
      R"("borders":{"top":{"style":"single","width":1.0,"color":[0,0,0],"space":2.0},"left":null,"bottom":null,)"
      R"("right":null,"between":null,"inside_v":null},"suppressHyphens":true,"suppressLineNumbers":false,"bidi":true,)"
      R"("textDirection":"tbRlV","dropCap":3,"dropCapMargin":true,"dropCapDistance":4.0,"dropCapFont":"Cambria",)"
      R"("frame":{"w":100.0,"h":50.0,"hExact":true,"x":1.0,"y":2.0,"xAlign":"center","yAlign":"top","hAnchor":"page",)"
      R"("vAnchor":"margin","wrap":"around","anchorLock":true,"hSpace":3.0,"vSpace":4.0},"kinsoku":false,"wordWrap":true,)"
      R"("overflowPunct":false,"topLinePunct":true,"autoSpaceDE":false,"autoSpaceDN":true,)"
      R"("numChange":{"rev":1,"original":"1."},"fmtChange":{"rev":0,"old":{"align":"left"}},"snapToGrid":false,)"
      R"("textAlignment":"baseline","listItem":2})";
  const Case cases[] = {
      {"every key", &read_as<ParaProps>, every_key, "ok ="},
      {"no key", &read_as<ParaProps>, "{}", "ok {}"},
      {"kashida skipped", &read_as<ParaProps>, R"({"kashida":{"x":1}})", "ok {}"},
      {"null then value", &read_as<ParaProps>, R"({"keepNext":null,"keepNext":true})",
       "err duplicate field `keepNext` at line 1 column 27"},
      {"null change", &read_as<ParaProps>, R"({"fmtChange":null})", "ok {}"},
      {"outline level range", &read_as<ParaProps>, R"({"outlineLevel":256})",
       "err invalid value: integer `256`, expected u8 at line 1 column 19"},
      {"drop cap fraction", &read_as<ParaProps>, R"({"dropCap":1.5})",
       "err invalid type: floating point `1.5`, expected u8 at line 1 column 14"},
      {"spacing value first", &read_as<ParaProps>, R"({"lineSpacing":{"value":12,"rule":"atLeast"}})",
       R"(ok {"lineSpacing":{"rule":"atLeast","value":12.0}})"},
      {"spacing array", &read_as<ParaProps>, R"({"lineSpacing":["exactly",14]})",
       R"(ok {"lineSpacing":{"rule":"exactly","value":14.0}})"},
      {"spacing unknown keys", &read_as<ParaProps>,
       R"({"lineSpacing":{"a":1,"rule":"multiple","b":[2],"value":1.15,"c":{}}})",
       R"(ok {"lineSpacing":{"rule":"multiple","value":1.15}})"},
      {"spacing without value", &read_as<ParaProps>, R"({"lineSpacing":{"rule":"multiple"}})",
       "err missing field `value` at line 1 column 34"},
      {"spacing without rule", &read_as<ParaProps>, R"({"lineSpacing":{"value":1}})",
       "err missing field `rule` at line 1 column 26"},
      {"spacing unknown rule", &read_as<ParaProps>, R"({"lineSpacing":{"rule":"double","value":2}})",
       "err unknown variant `double`, expected one of `multiple`, `atLeast`, `exactly` at line 1 column 31"},
      {"spacing value twice", &read_as<ParaProps>, R"({"lineSpacing":{"value":1,"value":2,"rule":"multiple"}})",
       "err duplicate field `value` at line 1 column 33"},
      {"spacing short array", &read_as<ParaProps>, R"({"lineSpacing":["exactly"]})",
       "err invalid length 1, expected adjacently tagged enum LineSpacing at line 1 column 26"},
      {"spacing empty array", &read_as<ParaProps>, R"({"lineSpacing":[]})",
       "err invalid length 0, expected adjacently tagged enum LineSpacing at line 1 column 17"},
      {"spacing number rule", &read_as<ParaProps>, R"({"lineSpacing":[1,2]})",
       "err invalid type: integer `1`, expected variant identifier at line 1 column 17",
       R"(ok {"lineSpacing":{"rule":"atLeast","value":2.0}})"},  // a buffered tag may be the variant's index
      {"spacing not a record", &read_as<ParaProps>, R"({"lineSpacing":1.5})",
       "err invalid type: floating point `1.5`, expected adjacently tagged enum LineSpacing at line 1 column 18"},
      {"numbering without level", &read_as<ParaProps>, R"({"numbering":{"num":3}})",
       "err missing field `level` at line 1 column 22"},
      {"numbering array", &read_as<ParaProps>, R"({"numbering":[3,0]})", R"(ok {"numbering":{"num":3,"level":0}})"},
      {"numbering short array", &read_as<ParaProps>, R"({"numbering":[3]})",
       "err invalid length 1, expected struct NumRef with 2 elements at line 1 column 16"},
      {"tab stop alone", &read_as<TabStop>, R"({"pos":36})", R"(ok {"pos":36.0,"align":"left","leader":"none"})"},
      {"tab stop array", &read_as<TabStop>, "[36]", R"(ok {"pos":36.0,"align":"left","leader":"none"})"},
      {"tab stop without pos", &read_as<TabStop>, R"({"align":"right"})", "err missing field `pos` at line 1 column 17"},
      {"tab stop empty array", &read_as<TabStop>, "[]",
       "err invalid length 0, expected struct TabStop with 3 elements at line 1 column 2"},
      {"tab stop align", &read_as<TabStop>, R"({"pos":1,"align":"Left"})",
       "err unknown variant `Left`, expected one of `left`, `center`, `right`, `decimal`, `bar`, `clear` at line 1 column 23"},
      {"border defaults", &read_as<Border>, "[]", R"(ok {"style":"none","width":0.0,"color":null,"space":0.0})"},
      {"border three", &read_as<Border>, R"(["dotted",1,"#FFFFFF"])",
       R"(ok {"style":"dotted","width":1.0,"color":[255,255,255],"space":0.0})"},
      {"borders camel key", &read_as<Borders>, R"({"insideV":{},"top":null})",
       R"(ok {"top":null,"left":null,"bottom":null,"right":null,"between":null,"inside_v":null})"},
      {"frame defaults", &read_as<TextFrame>, "{}",
       R"(ok {"w":null,"h":null,"hExact":false,"x":0.0,"y":0.0,"xAlign":null,"yAlign":null,"hAnchor":"","vAnchor":"",)"
       R"("wrap":"","hSpace":0.0,"vSpace":0.0})"},
      {"frame pair", &read_as<TextFrame>, "[100,50]",
       R"(ok {"w":100.0,"h":50.0,"hExact":false,"x":0.0,"y":0.0,"xAlign":null,"yAlign":null,"hAnchor":"","vAnchor":"",)"
       R"("wrap":"","hSpace":0.0,"vSpace":0.0})"},
      {"frame null anchor", &read_as<TextFrame>, R"({"hAnchor":null})",
       "err invalid type: null, expected a string at line 1 column 15"},
      {"frame twice", &read_as<TextFrame>, R"({"w":null,"w":1})", "err duplicate field `w` at line 1 column 13"},
      {"not a record", &read_as<ParaProps>, "true", "err invalid type: boolean `true`, expected struct ParaProps at line 1 column 4"},
  };
  form_conformance::check_cases(cases, std::size(cases));
}

TEST(DocJsonConformance, TextEffectRecords) {
  const Case cases[] = {
      {"every key", &read_as<TextEffects>,
       R"({"fill":{"type":"gradient","stops":[{"pos":0.0,"color":[1,2,3],"transparency":0.0}],"angle":90.0},)"
       R"("outline":{"color":null,"width":1.0,"transparency":5.0},)"
       R"("shadow":{"color":[0,0,0],"transparency":60.0,"blur":4.0,"distance":3.0,"angle":45.0,"rotWithShape":true},)"
       R"("glow":{"color":[1,1,1],"size":2.0,"transparency":3.0},)"
       R"("reflection":{"transparency":1.0,"size":2.0,"distance":3.0,"blur":4.0}})",
       "ok ="},
      {"all null", &read_as<TextEffects>, R"({"fill":null,"outline":null,"shadow":null,"glow":null,"reflection":null})", "ok {}"},
      {"shadow defaults", &read_as<Shadow>, "{}",
       R"(ok {"color":[0,0,0],"transparency":60.0,"blur":4.0,"distance":3.0,"angle":45.0,"rotWithShape":false})"},
      {"glow colour only", &read_as<Glow>, R"({"color":"FFFFFF"})",
       R"(ok {"color":[255,255,255],"size":5.0,"transparency":60.0})"},
      {"glow defaults", &read_as<Glow>, "[]", R"(ok {"color":[21,96,130],"size":5.0,"transparency":60.0})"},
      {"outline defaults", &read_as<TextOutline>, "{}", R"(ok {"color":[0,0,0],"width":0.75,"transparency":0.0})"},
      {"outline null colour", &read_as<TextOutline>, R"({"color":null})", R"(ok {"color":null,"width":0.75,"transparency":0.0})"},
      {"reflection array", &read_as<Reflection>, "[20]",
       R"(ok {"transparency":20.0,"size":50.0,"distance":0.0,"blur":0.5})"},
      {"shadow empty array", &read_as<TextEffects>, R"({"shadow":[]})",
       R"(ok {"shadow":{"color":[0,0,0],"transparency":60.0,"blur":4.0,"distance":3.0,"angle":45.0,"rotWithShape":false}})"},
      {"shadow null colour", &read_as<Shadow>, R"({"color":null})",
       "err invalid type: null, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 13"},
      {"shadow blur text", &read_as<Shadow>, R"({"blur":"4"})", "err invalid type: string \"4\", expected f32 at line 1 column 11"},
      {"shadow seven", &read_as<Shadow>, R"([[0,0,0],1,2,3,4,true,5])", "err trailing characters at line 1 column 23",
       "err invalid length 7, expected 6 elements in sequence"},
      {"fill unknown type", &read_as<TextEffects>, R"({"fill":{"type":"pattern"}})",
       "err unknown variant `pattern`, expected one of `none`, `solid`, `gradient` at line 1 column 25"},
  };
  form_conformance::check_cases(cases, std::size(cases));
}

}  // namespace
}  // namespace penloom::doc
