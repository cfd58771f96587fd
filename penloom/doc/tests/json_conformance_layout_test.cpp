// Conformance of the JSON readers and writers of the page and table records: section properties
// with their sub-records, table, row and cell properties, floating placement, content controls,
// styles, table style parts, numbering, note separators and text bodies.

#include "json_conformance.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/doc/props_json.hpp"
#include "penloom/doc/shape_extras_json.hpp"

namespace penloom::doc {
namespace {

using form_conformance::Case;
using form_conformance::read_as;

const std::string kDefaultSection =
    R"({"start":"nextPage","pageW":612.0,"pageH":792.0,"landscape":false,"marginTop":72.0,"marginBottom":72.0,)"
    R"("marginLeft":72.0,"marginRight":72.0,"header":36.0,"footer":36.0,"gutter":0.0,)"
    R"("columns":{"count":1,"space":36.0,"separator":false,"widths":[]},"headers":{"default":null,"first":null,"even":null},)"
    R"("footers":{"default":null,"first":null,"even":null},"titlePage":false,"pageNumStart":null,"pageNumFormat":"decimal",)"
    R"("chapterStyle":null,"chapterSep":null,"lineNumbers":null,"valign":"top","pageBorders":null,"rtl":false,)"
    R"("docGrid":null,"paperSrcFirst":null,"paperSrcOther":null,"noEndnote":null,"footnoteColumns":null})";

std::string section_with(std::string_view replace, std::string_view by) {
  std::string s = kDefaultSection;
  s.replace(s.find(replace), replace.size(), by);
  return "ok " + s;
}

TEST(DocJsonConformance, SectionProperties) {
  const std::string every_key =
      R"({"start":"oddPage","pageW":595.0,"pageH":842.0,"landscape":true,"marginTop":1.0,"marginBottom":2.0,)"
      R"("marginLeft":3.0,"marginRight":4.0,"header":5.0,"footer":6.0,"headerGap":7.0,"footerGap":8.0,"gutter":9.0,)"
      R"("columns":{"count":2,"space":10.0,"separator":true,"widths":[[200.0,10.0],[190.0,0.0]]},)"
      R"("headers":{"default":1,"first":2,"even":3},"footers":{"default":4,"first":null,"even":null},"titlePage":true,)"
      R"("pageNumStart":5,"pageNumFormat":"chicago","chapterStyle":1,"chapterSep":"emDash","pageNumSet":true,)"
      R"("lineNumbers":{"countBy":5,"start":1,"distance":18.0,"restart":"section"},"valign":"justify","formProt":true,)"
      R"("pageBorders":{"top":null,"left":null,"bottom":null,"right":null,"between":null,"inside_v":null},"rtl":true,)"
      R"("textDirection":"down","textDirectionSet":true,"fmtChange":{"rev":1,"old":)" + kDefaultSection + R"(},)"
      R"("docGrid":{"type":"lines","linePitch":18.0,"charSpace":-2},)"
      R"("footnotePr":{"pos":"beneathText"},)"
      R"("endnotePr":{"numFmt":"lowerLetter"},"paperSrcFirst":7,)"
      R"("paperSrcOther":65535,"noEndnote":false,"footnoteColumns":2,"balanceColumns":true})";
  const Case cases[] = {
      {"every key", &read_as<SectionProps>, every_key, "ok ="},
      {"no key", &read_as<SectionProps>, "{}", "ok " + kDefaultSection},
      {"empty array", &read_as<SectionProps>, "[]", "ok " + kDefaultSection},
      {"three elements", &read_as<SectionProps>, R"(["continuous",595,842])",
       section_with(R"("start":"nextPage","pageW":612.0,"pageH":792.0)", R"("start":"continuous","pageW":595.0,"pageH":842.0)")},
      {"valign both", &read_as<SectionProps>, R"({"valign":"both"})", section_with(R"("valign":"top")", R"("valign":"justify")")},
      {"valign justified", &read_as<SectionProps>, R"({"valign":"justified"})",
       section_with(R"("valign":"top")", R"("valign":"justify")")},
      {"valign case", &read_as<SectionProps>, R"({"valign":"Both"})",
       "err unknown variant `Both`, expected one of `top`, `center`, `both`, `justified`, `justify`, `bottom` at line 1 column 16"},
      {"start object", &read_as<SectionProps>, R"({"start":{"evenPage":null}})",
       section_with(R"("start":"nextPage")", R"("start":"evenPage")")},
      {"start object value", &read_as<SectionProps>, R"({"start":{"evenPage":0}})",
       "err invalid type: integer `0`, expected unit at line 1 column 22"},
      {"start empty object", &read_as<SectionProps>, R"({"start":{}})", "err expected value at line 1 column 11",
       "err invalid value: map, expected map with a single key"},
      {"start null", &read_as<SectionProps>, R"({"start":null})", "err expected value at line 1 column 10",
       "err invalid type: null, expected string or map"},
      {"separator none", &read_as<SectionProps>, R"({"chapterSep":null})", "ok " + kDefaultSection},
      {"line numbering defaults", &read_as<SectionProps>, R"({"lineNumbers":{}})",
       section_with(R"("lineNumbers":null)", R"("lineNumbers":{"countBy":1,"start":1,"distance":0.0,"restart":"page"})")},
      {"grid defaults", &read_as<SectionProps>, R"({"docGrid":{}})",
       section_with(R"("docGrid":null)", R"("docGrid":{"type":"default","linePitch":18.0,"charSpace":0})")},
      {"columns null", &read_as<SectionProps>, R"({"columns":null})",
       "err invalid type: null, expected struct Columns at line 1 column 15"},
      {"notes null", &read_as<SectionProps>, R"({"footnotePr":null})",
       "err invalid type: null, expected struct NoteProps at line 1 column 18"},
      {"width pair short", &read_as<SectionProps>, R"({"columns":{"widths":[[1]]}})",
       "err invalid length 1, expected a tuple of size 2 at line 1 column 25"},
      {"page start negative", &read_as<SectionProps>, R"({"pageNumStart":-1})",
       "err invalid value: integer `-1`, expected u32 at line 1 column 18"},
      {"chapter style range", &read_as<SectionProps>, R"({"chapterStyle":256})",
       "err invalid value: integer `256`, expected u8 at line 1 column 19"},
      {"paper source range", &read_as<SectionProps>, R"({"paperSrcFirst":65536})",
       "err invalid value: integer `65536`, expected u16 at line 1 column 22"},
      {"first header", &read_as<SectionProps>, R"({"headers":{"first":3}})",
       section_with(R"("headers":{"default":null,"first":null,"even":null})", R"("headers":{"default":null,"first":3,"even":null})")},
      {"note props", &read_as<NoteProps>, R"({"numStart":null})", "ok {}"},
  };
  form_conformance::check_cases(cases, std::size(cases));
}

TEST(DocJsonConformance, TableRowAndCellProperties) {
  const std::string default_table =
      R"({"style":null,"width":null,"widthPct":null,"align":null,"indent":null,"borders":null,"cellMargins":null,)"
      R"("fixed":false,"look":{"headerRow":true,"totalRow":false,"bandedRows":true,"firstColumn":true,"lastColumn":false,)"
      R"("bandedColumns":false},"shading":null,"caption":null})";
  const std::string every_table_key =
      R"({"style":"Grid","width":300.0,"widthPct":50.0,"align":"center","indent":5.0,)"
      R"("borders":{"top":null,"left":null,"bottom":null,"right":null,"between":null,"inside_v":null},)"
      R"("cellMargins":[0.0,5.4,0.0,5.4],"fixed":true,"look":{"headerRow":false,"totalRow":true,"bandedRows":false,)"
      R"("firstColumn":false,"lastColumn":true,"bandedColumns":true},"shading":[1,2,3],"caption":"c","description":"d",)"
      R"("float":{"hRel":"page","vRel":"margin","x":1.0,"y":2.0,"hAlign":"center","vAlign":null,)"
      R"("dist":[1.0,2.0,3.0,4.0],"overlap":true},"fmtChange":{"rev":1,"old":)" + default_table + R"(},)"
      R"("bidiVisual":true,"spaceBefore":1.0,"spaceAfter":6.0})";
  const Case cases[] = {
      {"table every key", &read_as<TableProps>, every_table_key, "ok ="},
      {"table no key", &read_as<TableProps>, "{}", "ok " + default_table},
      {"table empty array", &read_as<TableProps>, "[]", "ok " + default_table},
      {"table look partly", &read_as<TableLook>, R"({"headerRow":false})",
       R"(ok {"headerRow":false,"totalRow":false,"bandedRows":true,"firstColumn":true,"lastColumn":false,"bandedColumns":false})"},
      {"table look null", &read_as<TableProps>, R"({"look":null})",
       "err invalid type: null, expected struct TableLook at line 1 column 12"},
      {"table fixed null", &read_as<TableProps>, R"({"fixed":null})",
       "err invalid type: null, expected a boolean at line 1 column 13"},
      {"table array", &read_as<TableProps>, R"(["Grid",300])",
       "ok " + std::string(R"({"style":"Grid","width":300.0)") + default_table.substr(default_table.find(R"(,"widthPct")"))},
      {"table float defaults", &read_as<TableFloat>, "{}",
       R"(ok {"hRel":"column","vRel":"column","x":0.0,"y":0.0,"hAlign":null,"vAlign":null,"dist":[0.0,0.0,0.0,0.0],"overlap":false})"},
      {"table float dist", &read_as<TableFloat>, R"({"dist":[1,2,3]})",
       "err invalid length 3, expected an array of length 4 at line 1 column 15"},
      {"table float dist null", &read_as<TableFloat>, R"({"dist":null})",
       "err invalid type: null, expected an array of length 4 at line 1 column 12"},
      {"table width twice", &read_as<TableProps>, R"({"width":null,"width":6})",
       "err duplicate field `width` at line 1 column 21"},
      {"table align case", &read_as<TableProps>, R"({"align":"Center"})",
       "err unknown variant `Center`, expected one of `left`, `center`, `right`, `justify`, `distribute` at line 1 column 17"},
      {"row defaults", &read_as<RowProps>, "[]", R"(ok {"height":null,"heightRule":"auto","header":false,"cantSplit":false})"},
      {"row grid", &read_as<RowProps>, R"({"gridBefore":2,"wBefore":30})",
       R"(ok {"height":null,"heightRule":"auto","header":false,"cantSplit":false,"gridBefore":2,"wBefore":30.0})"},
      {"row grid negative", &read_as<RowProps>, R"({"gridAfter":-1})",
       "err invalid value: integer `-1`, expected u32 at line 1 column 15"},
      {"cell partial margins", &read_as<CellProps>, R"({"span":0,"partialMargins":[1,null,null,2]})",
       R"(ok {"width":null,"span":0,"vmerge":"none","shading":null,"borders":null,"margins":null,)"
       R"("partialMargins":[1.0,null,null,2.0],"textDirection":"horizontal","noWrap":false})"},
      {"cell partial margins short", &read_as<CellProps>, R"({"partialMargins":[1,2]})",
       "err invalid length 2, expected an array of length 4 at line 1 column 23"},
      {"cell vmerge null", &read_as<CellProps>, R"({"vmerge":null})", "err expected value at line 1 column 11",
       "err invalid type: null, expected string or map"},
      {"cell span float", &read_as<CellProps>, R"({"span":1.0})",
       "err invalid type: floating point `1.0`, expected u32 at line 1 column 11"},
      {"cell merge change", &read_as<CellMergeChange>, R"({"rev":3,"vMerge":"restart"})", "ok ="},
      {"cell picture", &read_as<CellPicture>, R"({"media":"img1"})",
       R"(ok {"media":"img1","size":[0.0,0.0],"repeat":"none","align":[0.0,0.0]})"},
      {"cell picture null media", &read_as<CellPicture>, R"({"media":null})",
       "err invalid type: null, expected a string at line 1 column 13"},
  };
  form_conformance::check_cases(cases, std::size(cases));
}

TEST(DocJsonConformance, PlacementAndCanvas) {
  const std::string default_float =
      R"({"wrap":"inline","hRel":"column","vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,"distBottom":0.0,)"
      R"("effect":[0.0,0.0,0.0,0.0]})";
  const Case cases[] = {
      {"every key", &read_as<Float>,
       R"({"wrap":"tight","wrapText":"largest","hRel":"character","vRel":"line","x":1.0,"y":2.0,"hAlign":"inside",)"
       R"("vAlign":"outside","dist":3.0,"distTop":4.0,"distBottom":5.0,"effect":[1.0,2.0,3.0,4.0],"rot":90.0,"flipH":true,)"
       R"("flipV":true,"wrapPolygon":{"edited":true,"points":[[0,0],[-2147483648,2147483647]]},)"
       R"("alt":{"text":"t","title":"T","decorative":true},"hidden":true,"outsideCell":true,"z":3,"page":1,)"
       R"("relW":{"from":"page","pct":50},"relH":{"from":"margin","pct":20},"bareTurn":true})",
       "ok ="},
      {"no key", &read_as<Float>, "{}", "ok " + default_float},
      {"empty array", &read_as<Float>, "[]", "ok " + default_float},
      {"two elements", &read_as<Float>, R"(["square","left"])",
       R"(ok {"wrap":"square","wrapText":"left","hRel":"column","vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,)"
       R"("distBottom":0.0,"effect":[0.0,0.0,0.0,0.0]})"},
      {"null base", &read_as<Float>, R"({"hRel":null})", "err expected value at line 1 column 9",
       "err invalid type: null, expected string or map"},
      {"relative size without pct", &read_as<Float>, R"({"relW":{"from":"page"}})",
       "err missing field `pct` at line 1 column 23"},
      {"relative size empty", &read_as<Float>, R"({"relW":{}})", "err missing field `from` at line 1 column 10"},
      {"relative size short", &read_as<RelSize>, R"(["page"])",
       "err invalid length 1, expected struct RelSize with 2 elements at line 1 column 8"},
      {"effect three", &read_as<Float>, R"({"effect":[1,2,3]})",
       "err invalid length 3, expected an array of length 4 at line 1 column 17"},
      {"alt null", &read_as<Float>, R"({"alt":null})", "err invalid type: null, expected struct AltText at line 1 column 11"},
      {"wrap case", &read_as<Float>, R"({"wrap":"Square"})",
       "err unknown variant `Square`, expected one of `inline`, `square`, `tight`, `through`, `topAndBottom`, "
       "`behindText`, `inFrontOfText` at line 1 column 16"},
      {"x twice", &read_as<Float>, R"({"x":1,"x":2})", "err duplicate field `x` at line 1 column 10"},
      {"polygon flag", &read_as<WrapPolygon>, "[true]", R"(ok {"edited":true,"points":[]})"},
      {"polygon point three", &read_as<WrapPolygon>, R"({"points":[[1,2,3]]})",
       "err trailing characters at line 1 column 17", "err invalid length 3, expected 2 elements in sequence"},
      {"polygon point one", &read_as<WrapPolygon>, R"({"points":[[1]]})",
       "err invalid length 1, expected an array of length 2 at line 1 column 14"},
      {"polygon coordinate", &read_as<WrapPolygon>, R"({"points":[[2147483648,0]]})",
       "err invalid value: integer `2147483648`, expected i32 at line 1 column 22"},
      {"polygon null", &read_as<WrapPolygon>, R"({"points":null})",
       "err invalid type: null, expected a sequence at line 1 column 14"},
      {"polygon point object", &read_as<WrapPolygon>, R"({"points":[{}]})",
       "err invalid type: map, expected an array of length 2 at line 1 column 11"},
      {"canvas defaults", &read_as<CanvasStyle>, "[]", R"(ok {"fill":null,"stroke":null,"strokeWidth":0.0})"},
      {"canvas null fill", &read_as<CanvasStyle>, "[null]", R"(ok {"fill":null,"stroke":null,"strokeWidth":0.0})"},
      {"canvas stroke text", &read_as<CanvasStyle>, R"({"stroke":"#102030","strokeWidth":2})",
       R"(ok {"fill":null,"stroke":[16,32,48],"strokeWidth":2.0})"},
      {"canvas boolean fill", &read_as<CanvasStyle>, R"({"fill":true})",
       "err data did not match any variant of untagged enum AnyForm at line 1 column 12"},
      {"canvas colour fill", &read_as<CanvasStyle>, R"({"fill":"010203"})", R"(ok {"fill":[1,2,3],"stroke":null,"strokeWidth":0.0})"},
      {"canvas null width", &read_as<CanvasStyle>, R"({"strokeWidth":null})",
       "err invalid type: null, expected f32 at line 1 column 19"},
  };
  form_conformance::check_cases(cases, std::size(cases));
}

TEST(DocJsonConformance, ContentControlRecords) {
  const std::string empty_control =
      R"({"tag":"","title":"","lock":"unlocked","placeholder":"","showingPlaceholder":false,"temporary":false,)"
      R"("kind":{"type":"richText"},"placeholderText":"","block":false})";
  const Case cases[] = {
      {"every key", &read_as<ContentControl>,
       R"({"id":-7,"tag":"t","title":"T","lock":"sdtContentLocked","placeholder":"DefaultPlaceholder","showingPlaceholder":true,)"
       R"("temporary":true,"kind":{"type":"comboBox","items":[{"display":"A","value":"a"}],"lastValue":"a"},)"
       R"("placeholderText":"Choose","block":true,"rprXml":"<w:rPr/>","runProps":{"bold":true},"extra":["<x/>"],)"
       R"("endPrXml":"<w:sdtEndPr/>","formSize":[10.0,20.0],"formRaise":1.5,"formXml":"<f/>"})",
       "ok ="},
      {"no key", &read_as<ContentControl>, "{}", "ok " + empty_control},
      {"shared-model key skipped", &read_as<ContentControl>, R"({"radio":{"group":"g"}})", "ok " + empty_control},
      {"id float", &read_as<ContentControl>, R"({"id":1.5})", "err invalid type: floating point `1.5`, expected i64 at line 1 column 9"},
      {"tag null", &read_as<ContentControl>, R"({"tag":null})", "err invalid type: null, expected a string at line 1 column 11"},
      {"lock object", &read_as<ContentControl>, R"({"lock":{"contentLocked":null}})",
       "ok " + std::string(R"({"tag":"","title":"","lock":"contentLocked")") +
           empty_control.substr(empty_control.find(R"(,"placeholder")"))},
      {"lock case", &read_as<ContentControl>, R"({"lock":"ContentLocked"})",
       "err unknown variant `ContentLocked`, expected one of `unlocked`, `sdtLocked`, `contentLocked`, `sdtContentLocked` "
       "at line 1 column 23"},
      {"array", &read_as<ContentControl>, R"([5,"t"])",
       "ok " + std::string(R"({"id":5,"tag":"t")") + empty_control.substr(empty_control.find(R"(,"title")"))},
      {"form size short", &read_as<ContentControl>, R"({"formSize":[10]})",
       "err invalid length 1, expected an array of length 2 at line 1 column 16"},
      {"kind without type", &read_as<ContentControl>, R"({"kind":{"multiLine":true}})",
       "err missing field `type` at line 1 column 26"},
      {"wrap defaults", &read_as<ControlWrap>, "{}", R"(ok {"open":[],"close":0})"},
      {"wrap close range", &read_as<ControlWrap>, R"({"close":4294967296})",
       "err invalid value: integer `4294967296`, expected u32 at line 1 column 19"},
      {"wrap two", &read_as<ControlWrap>, R"({"open":[{},{"tag":"a"}],"close":2})",
       "ok " + std::string(R"({"open":[)") + empty_control + "," +
           std::string(R"({"tag":"a")") + empty_control.substr(empty_control.find(R"(,"title")")) + R"(],"close":2})"},
  };
  form_conformance::check_cases(cases, std::size(cases));
}

TEST(DocJsonConformance, StylesAndNumbering) {
  const std::string empty_style =
      R"({"id":"","name":"","kind":"paragraph","basedOn":null,"next":null,"linked":null,"para":{},"chr":{},)"
      R"("priority":null,"quick":false,"hidden":false,"builtin":false,"table":null})";
  const std::string table_style =
      R"({"id":"","name":"","kind":"table","basedOn":null,"next":null,"linked":null,"para":{},"chr":{},)"
      R"("priority":null,"quick":false,"hidden":false,"builtin":false,"table":null})";
  const std::string builtin = loom::json::to_compact(StyleSheet::builtin());
  std::string no_styles = builtin;
  no_styles.replace(no_styles.find(R"("styles":[)"), no_styles.rfind(']') - no_styles.find(R"("styles":[)") + 1, R"("styles":[])");
  std::string flag_off = builtin;
  flag_off.replace(flag_off.find(R"("defaultParaPresent":true)"), 25, R"("defaultParaPresent":false)");
  const std::string default_level =
      R"({"start":1,"format":"decimal","text":"%1.","align":"left","indent":36.0,"hanging":18.0,"suffix":"tab",)"
      R"("chr":{},"restart":true,"legal":false,"style":null})";
  const Case cases[] = {
      {"sheet no key", &read_as<StyleSheet>, "{}", "ok " + builtin},
      {"sheet empty array", &read_as<StyleSheet>, "[]", "ok " + builtin},
      {"sheet empty styles", &read_as<StyleSheet>, R"({"styles":[]})", "ok " + no_styles},
      {"sheet flag", &read_as<StyleSheet>, R"({"defaultParaPresent":false})", "ok " + flag_off},
      {"sheet defaults replaced", &read_as<StyleSheet>, R"([{"bold":true},{}])",
       "ok " + std::string(R"({"defaultChr":{"bold":true},"defaultPara":{})") + builtin.substr(builtin.find(R"(,"defaultParaPresent")"))},
      {"style no key", &read_as<Style>, "{}", "ok " + empty_style},
      {"style kind object", &read_as<Style>, R"({"kind":{"table":null}})", "ok " + table_style},
      {"style kind case", &read_as<Style>, R"({"kind":"Table"})",
       "err unknown variant `Table`, expected one of `paragraph`, `character`, `table`, `numbering` at line 1 column 15"},
      {"style kind number", &read_as<Style>, R"({"kind":2})", "err expected value at line 1 column 9",
       "err invalid type: integer `2`, expected string or map"},
      {"style kind value", &read_as<Style>, R"({"kind":{"table":1}})",
       "err invalid type: integer `1`, expected unit at line 1 column 18"},
      {"style priority", &read_as<Style>, R"({"priority":4294967296})",
       "err invalid value: integer `4294967296`, expected u32 at line 1 column 22"},
      {"style id null", &read_as<Style>, R"({"id":null})", "err invalid type: null, expected a string at line 1 column 10"},
      {"style change twice", &read_as<Style>, R"({"paraChange":null,"paraChange":null})",
       "err duplicate field `paraChange` at line 1 column 31"},
      {"parts defaults", &read_as<TableStyleParts>, "[]",
       R"(ok {"borders":null,"fill":null,"cellMargins":null,"headerFill":null,"headerChr":{},"headerBorders":null,)"
       R"("bandFill":null,"bandChr":{},"bandBorders":null,"bandSize":null,"colBandSize":null,"firstColChr":{},"totalChr":{},)"
       R"("totalBorderTop":null,"firstColFill":null,"firstColBorders":null,"lastColFill":null,"lastColChr":{},)"
       R"("lastColBorders":null,"totalFill":null,"totalBorders":null,"colBandFill":null,"colBandChr":{},"colBandBorders":null})"},
      {"parts margin null element", &read_as<TableStyleParts>, R"({"cellMargins":[0,null,0,5.4]})",
       "err invalid type: null, expected f32 at line 1 column 22"},
      {"parts fill forms", &read_as<TableStyleParts>, R"({"fill":"#1F4E79","headerFill":"1f4e79","bandFill":[31,78,121],"regions":{"firstRow":{},"wholeTable":{"vAlign":"bottom"}}})",
       R"(ok {"borders":null,"fill":[31,78,121],"cellMargins":null,"headerFill":[31,78,121],"headerChr":{},)"
       R"("headerBorders":null,"bandFill":[31,78,121],"bandChr":{},"bandBorders":null,"bandSize":null,"colBandSize":null,)"
       R"("firstColChr":{},"totalChr":{},"totalBorderTop":null,"firstColFill":null,"firstColBorders":null,"lastColFill":null,)"
       R"("lastColChr":{},"lastColBorders":null,"totalFill":null,"totalBorders":null,"colBandFill":null,"colBandChr":{},)"
       R"("colBandBorders":null,"regions":{"wholeTable":{"chr":{},"fill":null,"borders":null,"align":null,"vAlign":"bottom"},)"
       R"("firstRow":{"chr":{},"fill":null,"borders":null,"align":null,"vAlign":null}}})"},
      {"parts unknown region", &read_as<TableStyleParts>, R"({"regions":{"firstColumn":{}}})",
       "err unknown variant `firstColumn`, expected one of `wholeTable`, `firstRow`, `lastRow`, `firstCol`, `lastCol`, "
       "`band1Vert`, `band2Vert`, `band1Horz`, `band2Horz`, `neCell`, `nwCell`, `seCell`, `swCell` at line 1 column 26"},
      {"parts null characters", &read_as<TableStyleParts>, R"({"headerChr":null})",
       "err invalid type: null, expected struct CharProps at line 1 column 17"},
      {"part format valign", &read_as<TableRegion>, R"({"vAlign":"middle"})",
       "err unknown variant `middle`, expected one of `top`, `center`, `bottom` at line 1 column 18"},
      {"numbering empty", &read_as<Numbering>, "[]", R"(ok {"abstracts":[],"nums":[]})"},
      {"level defaults", &read_as<Level>, "{}", "ok " + default_level},
      {"level start", &read_as<Level>, "[5]", "ok " + std::string(R"({"start":5)") + default_level.substr(default_level.find(R"(,"format")"))},
      {"level restart off", &read_as<Level>, R"({"restart":false})",
       "ok " + std::string(default_level).replace(default_level.find(R"("restart":true)"), 14, R"("restart":false)")},
      {"level suffix case", &read_as<Level>, R"({"suffix":"Tab"})",
       "err unknown variant `Tab`, expected one of `tab`, `space`, `nothing` at line 1 column 15"},
      {"level text null", &read_as<Level>, R"({"text":null})", "err invalid type: null, expected a string at line 1 column 12"},
      {"abstract camel keys", &read_as<AbstractNum>, R"({"multiLevelType":"x","restartAfterSectionBreak":true})",
       R"(ok {"id":0,"name":null,"levels":[]})"},
      {"num id", &read_as<Num>, R"({"id":3})", R"(ok {"id":3,"abstractId":0,"startOverrides":[]})"},
      {"num start overrides", &read_as<Num>, R"({"startOverrides":[[0,4],[2,1]]})",
       R"(ok {"id":0,"abstractId":0,"startOverrides":[[0,4],[2,1]]})"},
      {"num override short", &read_as<Num>, R"({"startOverrides":[[0]]})",
       "err invalid length 1, expected a tuple of size 2 at line 1 column 22"},
      {"abstract levels twice", &read_as<AbstractNum>, R"({"levels":[],"levels":[]})",
       "err duplicate field `levels` at line 1 column 21"},
  };
  form_conformance::check_cases(cases, std::size(cases));
}

TEST(DocJsonConformance, SeparatorsAndTextBodies) {
  const Case cases[] = {
      {"separators none", &read_as<NoteSeparators>, "{}",
       R"(ok {"separator":null,"continuationSeparator":null,"continuationNotice":null})"},
      {"separators empty list", &read_as<NoteSeparators>, R"({"separator":[]})",
       R"(ok {"separator":[],"continuationSeparator":null,"continuationNotice":null})"},
      {"separators block", &read_as<NoteSeparators>, R"({"separator":[{"text":"Hi","runs":[{"len":2}],"kind":"para"}]})",
       R"(ok {"separator":[{"kind":"para","text":"Hi","runs":[{"len":2}]}],"continuationSeparator":null,"continuationNotice":null})"},
      {"separators one block", &read_as<NoteSeparators>, R"({"separator":{"kind":"para"}})",
       "err invalid type: map, expected a sequence at line 1 column 13"},
      {"separators block case", &read_as<NoteSeparators>, R"({"separator":[{"kind":"Para","text":"","runs":[]}]})",
       "err unknown variant `Para`, expected `para` or `table` at line 1 column 28"},
      {"body defaults", &read_as<TextBody>, "{}",
       R"(ok {"vert":"horz","anchor":"top","next":null,"inset":null,"autoFit":false})"},
      {"body every key", &read_as<TextBody>,
       R"({"vert":"stacked","anchor":"bottom","next":4,"inset":[91440,45720,91440,45720],"autoFit":true,"autoColor":[1,2,3]})",
       "ok ="},
      {"body inset three", &read_as<TextBody>, R"({"inset":[1,2,3]})",
       "err invalid length 3, expected an array of length 4 at line 1 column 16"},
      {"body anchor", &read_as<TextBody>, R"({"anchor":"middle"})",
       "err unknown variant `middle`, expected one of `top`, `center`, `bottom` at line 1 column 18"},
      {"body array", &read_as<TextBody>, R"(["vert270","bottom"])",
       R"(ok {"vert":"vert270","anchor":"bottom","next":null,"inset":null,"autoFit":false})"},
  };
  form_conformance::check_cases(cases, std::size(cases));
}

}  // namespace
}  // namespace penloom::doc
