// Conformance of the product model's record readers once their value is parsed: paragraphs and
// runs, property changes, tables, rows and cells with their properties, paragraph and section
// properties and their sub-records, borders, East Asian layout and ligatures, character
// properties, shape geometry and lines, anchors, effects and fills, content controls. Each case
// is read from JSON text and from a buffered value.

#include "json_conformance_test_util.hpp"
#include "penloom/doc/content_json.hpp"
#include "penloom/doc/shape_extras_json.hpp"

namespace penloom::doc {
namespace {

using conformance::Case;
using conformance::run;

const std::map<std::string, conformance::Runner>& runners() {
  static const std::map<std::string, conformance::Runner> m = {
      {"Paragraph", run<Paragraph>},       {"Run", run<doc::Run>},
      {"ParaChange", run<PropChange<ParaProps>>}, {"NumChange", run<NumChange>},
      {"Table", run<Table>},               {"Row", run<Row>},
      {"Cell", run<Cell>},                 {"TableProps", run<TableProps>},
      {"ParaProps", run<ParaProps>},       {"TabStop", run<TabStop>},
      {"NumRef", run<NumRef>},             {"TextFrame", run<TextFrame>},
      {"SectionProps", run<SectionProps>}, {"Columns", run<Columns>},
      {"HeaderSet", run<HeaderSet>},       {"NoteProps", run<NoteProps>},
      {"LineNumbering", run<LineNumbering>}, {"DocGrid", run<DocGrid>},
      {"Border", run<Border>},             {"Borders", run<Borders>},
      {"RowProps", run<RowProps>},         {"CellProps", run<CellProps>},
      {"EastAsianLayout", run<EastAsianLayout>}, {"Ligatures", run<Ligatures>},
      {"CharProps", run<CharProps>},       {"ShapeExtra", run<ShapeExtra>},
      {"ArrowStyle", run<ArrowStyle>},     {"HorizontalRule", run<HorizontalRule>},
      {"Float", run<Float>},               {"Gradient", run<Gradient>},
      {"GradStop", run<GradStop>},         {"GradientKind", run<GradientKind>},
      {"TextEffects", run<TextEffects>},   {"Shadow", run<Shadow>},
      {"Reflection", run<Reflection>},     {"PicFx", run<PicFx>},
      {"ContentControl", run<ContentControl>}, {"ListItem", run<ListItem>},
      {"CanvasStyle", run<CanvasStyle>},   {"GroupChild", run<object::GroupChild>},
      {"CellMergeChange", run<CellMergeChange>}, {"CellPicture", run<CellPicture>},
      {"WrapPolygon", run<WrapPolygon>},   {"AltText", run<AltText>},
      {"ShapeEffects", run<ShapeEffects>}, {"TableFloat", run<TableFloat>},
      {"ControlWrap", run<ControlWrap>},   {"TextOutline", run<TextOutline>},
  };
  return m;
}

const std::string kFloatDefault =
    R"({"wrap":"inline","hRel":"column","vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,"distBottom":0.0,)"
    R"("effect":[0.0,0.0,0.0,0.0]})";
const std::string kTablePropsDefault =
    R"({"style":null,"width":null,"widthPct":null,"align":null,"indent":null,"borders":null,"cellMargins":null,)"
    R"("fixed":false,"look":{"headerRow":true,"totalRow":false,"bandedRows":true,"firstColumn":true,"lastColumn":false,)"
    R"("bandedColumns":false},"shading":null,"caption":null})";
const std::string kSectionDefault =
    R"({"start":"nextPage","pageW":612.0,"pageH":792.0,"landscape":false,"marginTop":72.0,"marginBottom":72.0,)"
    R"("marginLeft":72.0,"marginRight":72.0,"header":36.0,"footer":36.0,"gutter":0.0,)"
    R"("columns":{"count":1,"space":36.0,"separator":false,"widths":[]},)"
    R"("headers":{"default":null,"first":null,"even":null},"footers":{"default":null,"first":null,"even":null},)"
    R"("titlePage":false,"pageNumStart":null,"pageNumFormat":"decimal","chapterStyle":null,"chapterSep":null,)"
    R"("lineNumbers":null,"valign":"top","pageBorders":null,"rtl":false,"docGrid":null,"paperSrcFirst":null,)"
    R"("paperSrcOther":null,"noEndnote":null,"footnoteColumns":null})";

// ---------------------------------------------------------------- records read from {}: the keys left
// out at their defaults are the ones missing from the written text

const Case kDefaults[] = {
    {"TextFrame", "{}",
     R"(ok {"w":null,"h":null,"hExact":false,"x":0.0,"y":0.0,"xAlign":null,"yAlign":null,"hAnchor":"","vAnchor":"",)"
     R"("wrap":"","hSpace":0.0,"vSpace":0.0})"},
    {"Columns", "{}", R"(ok {"count":1,"space":36.0,"separator":false,"widths":[]})"},
    {"HeaderSet", "{}", R"(ok {"default":null,"first":null,"even":null})"},
    {"LineNumbering", "{}", R"(ok {"countBy":1,"start":1,"distance":0.0,"restart":"page"})"},
    {"NoteProps", "{}", "ok {}"},
    {"Border", "{}", R"(ok {"style":"none","width":0.0,"color":null,"space":0.0})"},
    {"RowProps", "{}", R"(ok {"height":null,"heightRule":"auto","header":false,"cantSplit":false})"},
    {"CellProps", "{}",
     R"(ok {"width":null,"span":0,"vmerge":"none","shading":null,"borders":null,"margins":null,)"
     R"("textDirection":"horizontal","noWrap":false})"},
    {"CellMergeChange", "{}", R"(ok {"rev":0})"},
    {"CellPicture", "{}", R"(ok {"media":"","size":[0.0,0.0],"repeat":"none","align":[0.0,0.0]})"},
    {"WrapPolygon", "{}", R"(ok {"edited":false,"points":[]})"},
    {"AltText", "{}", "ok {}"},
    {"ArrowStyle", "{}", R"(ok {"kind":"triangle","width":"medium","length":"medium"})"},
    {"CanvasStyle", "{}", R"(ok {"fill":null,"stroke":null,"strokeWidth":0.0})"},
    {"PicFx", "{}", R"(ok {"bright":0,"contrast":0,"transparency":0})"},
    {"ShapeEffects", "{}", "ok {}"},
    {"TableFloat", "{}",
     R"(ok {"hRel":"column","vRel":"column","x":0.0,"y":0.0,"hAlign":null,"vAlign":null,"dist":[0.0,0.0,0.0,0.0],"overlap":false})"},
    {"ControlWrap", "{}", R"(ok {"open":[],"close":0})"},
    {"ListItem", "{}", R"(ok {"display":"","value":""})"},
    {"TextOutline", "[]", R"(ok {"color":[0,0,0],"width":0.75,"transparency":0.0})"},
    {"HeaderSet", R"({"default":-1})", "err invalid value: integer `-1`, expected u32 at line 1 column 13"},
};

TEST(DocJsonConformance, KeysLeftOutAtTheirDefaults) { conformance::check_table(runners(), kDefaults, std::size(kDefaults)); }

// ---------------------------------------------------------------- paragraphs, runs, changes, tables

const Case kStory[] = {
    {"Paragraph", R"({"runs":[],"text":""})", R"(ok {"text":"","runs":[]})"},
    {"Paragraph", R"(["abc",[[3]]])", R"(ok {"text":"abc","runs":[{"len":3}]})"},
    {"Paragraph", R"({"runs":[],"text":"x","section":null,"id":7,"stamp":9})", R"(ok {"text":"x","runs":[]})"},
    {"Paragraph", R"({"text":"","runs":[],"props":null})", "err invalid type: null, expected struct ParaProps at line 1 column 33"},
    {"Paragraph", R"({"runs":[]})", "err missing field `text` at line 1 column 11"},
    {"Paragraph", R"({"text":""})", "err missing field `runs` at line 1 column 11"},
    {"Paragraph", R"({"text":"ab","runs":[{"len":5}]})", R"(ok {"text":"ab","runs":[{"len":5}]})"},
    {"Run", R"({"len":-1})", "err invalid value: integer `-1`, expected usize at line 1 column 9"},
    {"Run", R"({"len":2.0})", "err invalid type: floating point `2.0`, expected usize at line 1 column 10"},
    {"Run", "[]", "err invalid length 0, expected struct Run with 2 elements at line 1 column 2"},
    {"Run", "5", "err invalid type: integer `5`, expected struct Run at line 1 column 1"},
    {"ParaChange", R"({"rev":3,"old":{}})", R"(ok {"rev":3,"old":{}})"},
    {"ParaChange", "[3,{}]", R"(ok {"rev":3,"old":{}})"},
    {"ParaChange", "[3]", "err invalid length 1, expected struct PropChange with 2 elements at line 1 column 3"},
    {"ParaChange", R"({"rev":3,"old":null})", "err invalid type: null, expected struct ParaProps at line 1 column 19"},
    {"ParaChange", R"({"rev":-1,"old":{}})", "err invalid value: integer `-1`, expected u32 at line 1 column 9"},
    {"ParaChange", R"({"rev":"3","old":{}})", R"(err invalid type: string "3", expected u32 at line 1 column 10)"},
    {"ParaChange", R"({"rev":1,"old":{"keepNext":true,"fmtChange":{"rev":0,"old":{}}}})",
     R"(ok {"rev":1,"old":{"keepNext":true,"fmtChange":{"rev":0,"old":{}}}})"},
    {"NumChange", "{}", R"(ok {"rev":0,"original":""})"},
    {"NumChange", R"({"original":5})", "err invalid type: integer `5`, expected a string at line 1 column 13"},
    {"Table", R"({"grid":[],"rows":[]})", R"(ok {"props":)" + kTablePropsDefault + R"(,"grid":[],"rows":[]})"},
    {"Table", "{}", "err missing field `grid` at line 1 column 2"},
    {"Table", R"({"grid":[72]})", "err missing field `rows` at line 1 column 13"},
    {"Table", "[]", "err invalid length 1, expected struct Table with 4 elements at line 1 column 2"},
    {"Table", "[{}]", "err invalid length 1, expected struct Table with 4 elements at line 1 column 4"},
    {"Table", "[{},[72],[]]", R"(ok {"props":)" + kTablePropsDefault + R"(,"grid":[72.0],"rows":[]})"},
    {"Table", R"({"props":null,"grid":[],"rows":[]})", "err invalid type: null, expected struct TableProps at line 1 column 13"},
    {"Table", R"({"grid":[true],"rows":[]})", "err invalid type: boolean `true`, expected f32 at line 1 column 13"},
    {"Table", "[{},[],[],{},0]", "err trailing characters at line 1 column 14",
     "err invalid length 5, expected 4 elements in sequence"},
    {"Table", R"({"grid":[100,100],"rows":[{"cells":[{"blocks":[]}]},{"cells":[]}]})",
     R"(ok {"props":)" + kTablePropsDefault +
         R"(,"grid":[100.0,100.0],"rows":[{"props":{"height":null,"heightRule":"auto","header":false,"cantSplit":false},)"
         R"("cells":[{"props":{"width":null,"span":0,"vmerge":"none","shading":null,"borders":null,"margins":null,)"
         R"("textDirection":"horizontal","noWrap":false},"blocks":[]}]},{"props":{"height":null,"heightRule":"auto",)"
         R"("header":false,"cantSplit":false},"cells":[]}]})"},
    {"Table", R"({"grid":[],"rows":[],"rows":[]})", "err duplicate field `rows` at line 1 column 27"},
    {"Table", R"({"grid":[],"rows":[],"controls":{"close":-1}})", "err invalid value: integer `-1`, expected u32 at line 1 column 43"},
    {"Table", R"({"grid":[],"rows":[],"controls":null})", "err invalid type: null, expected struct ControlWrap at line 1 column 36"},
    {"Row", R"({"cells":[],"controls":{"open":[],"close":2}})",
     R"(ok {"props":{"height":null,"heightRule":"auto","header":false,"cantSplit":false},"cells":[],"controls":{"open":[],"close":2}})"},
    {"Cell", R"({"blocks":[{"kind":"image"}]})",
     "err unknown variant `image`, expected `para` or `table` at line 1 column 26"},
};

TEST(DocJsonConformance, ParagraphsRunsChangesAndTables) { conformance::check_table(runners(), kStory, std::size(kStory)); }

// ---------------------------------------------------------------- property records

const Case kProps[] = {
    {"TableProps", "{}", "ok " + kTablePropsDefault},
    {"TableProps", "[]", "ok " + kTablePropsDefault},
    {"TableProps", R"({"look":[false]})",
     R"(ok {"style":null,"width":null,"widthPct":null,"align":null,"indent":null,"borders":null,"cellMargins":null,)"
     R"("fixed":false,"look":{"headerRow":false,"totalRow":false,"bandedRows":true,"firstColumn":true,"lastColumn":false,)"
     R"("bandedColumns":false},"shading":null,"caption":null})"},
    {"TableProps", R"({"look":null})", "err invalid type: null, expected struct TableLook at line 1 column 12"},
    {"TableProps", R"({"fixed":null})", "err invalid type: null, expected a boolean at line 1 column 13"},
    {"TableProps", R"({"widthPct":true})", "err invalid type: boolean `true`, expected f32 at line 1 column 16"},
    {"TableProps", R"({"align":"start"})",
     "err unknown variant `start`, expected one of `left`, `center`, `right`, `justify`, `distribute` at line 1 column 16"},
    {"TableProps", R"({"cellMargins":[1,2,3]})", "err invalid length 3, expected an array of length 4 at line 1 column 22"},
    {"TableProps", R"({"float":{"hRel":null}})", "err expected value at line 1 column 18",
     "err invalid type: null, expected string or map"},
    {"TableProps", R"({"float":{"dist":[1,2,3,4,5]}})", "err trailing characters at line 1 column 27",
     "err invalid length 5, expected 4 elements in sequence"},
    {"TableProps", R"({"float":{"vRel":"page","vAlign":"bottom"}})",
     "err unknown variant `bottom`, expected one of `start`, `center`, `end`, `inside`, `outside` at line 1 column 41"},
    {"TableProps", R"({"style":null,"style":"x"})", "err duplicate field `style` at line 1 column 21"},
    {"ParaProps", R"({"indent_left":36,"kashida":"medium"})", "ok {}"},
    {"ParaProps", R"({"indentLeft":36.5,"outlineLevel":9,"tabs":[]})", R"(ok {"indentLeft":36.5,"outlineLevel":9,"tabs":[]})"},
    {"ParaProps", R"({"align":null,"align":"left"})", "err duplicate field `align` at line 1 column 21"},
    {"ParaProps", R"({"outlineLevel":256})", "err invalid value: integer `256`, expected u8 at line 1 column 19"},
    {"ParaProps", R"({"outlineLevel":1.0})", "err invalid type: floating point `1.0`, expected u8 at line 1 column 19"},
    {"ParaProps", R"({"tabs":{}})", "err invalid type: map, expected a sequence at line 1 column 8"},
    {"ParaProps", R"({"shading":"#ffcc00"})", R"(ok {"shading":[255,204,0]})"},
    {"ParaProps", "[" + std::string(44 * 5, ' ') + "null" + [] {
       std::string s;
       for (int i = 0; i < 44; ++i) s += ",null";
       return s;
     }() + "]", "ok {}"},
    {"ParaProps", R"(["Heading1","center"])", R"(ok {"style":"Heading1","align":"center"})"},
    {"ParaProps", "true", "err invalid type: boolean `true`, expected struct ParaProps at line 1 column 4"},
    {"TabStop", R"({"pos":72,"align":"decimal","leader":"dot"})", R"(ok {"pos":72.0,"align":"decimal","leader":"dot"})"},
    {"TabStop", "[72]", R"(ok {"pos":72.0,"align":"left","leader":"none"})"},
    {"TabStop", R"({"align":"right"})", "err missing field `pos` at line 1 column 17"},
    {"TabStop", "[]", "err invalid length 0, expected struct TabStop with 3 elements at line 1 column 2"},
    {"TabStop", R"({"pos":72,"align":null})", "err expected value at line 1 column 19",
     "err invalid type: null, expected string or map"},
    {"NumRef", "[3,0]", R"(ok {"num":3,"level":0})"},
    {"NumRef", R"({"num":3})", "err missing field `level` at line 1 column 9"},
    {"NumRef", "{}", "err missing field `num` at line 1 column 2"},
    {"NumRef", "[3]", "err invalid length 1, expected struct NumRef with 2 elements at line 1 column 3"},
    {"NumRef", R"({"num":1,"level":256})", "err invalid value: integer `256`, expected u8 at line 1 column 20"},
    {"TextFrame", R"({"w":null,"xAlign":null,"wrap":"anything"})",
     R"(ok {"w":null,"h":null,"hExact":false,"x":0.0,"y":0.0,"xAlign":null,"yAlign":null,"hAnchor":"","vAnchor":"",)"
     R"("wrap":"anything","hSpace":0.0,"vSpace":0.0})"},
    {"TextFrame", R"({"hAnchor":null})", "err invalid type: null, expected a string at line 1 column 15"},
    {"SectionProps", "{}", "ok " + kSectionDefault},
    {"SectionProps", R"({"page_w":595,"margin_top":20})", "ok " + kSectionDefault},
    {"SectionProps", R"({"pageW":null})", "err invalid type: null, expected f32 at line 1 column 13"},
    {"SectionProps", R"({"pageNumStart":-1})", "err invalid value: integer `-1`, expected u32 at line 1 column 18"},
    {"SectionProps", R"({"valign":"middle"})",
     "err unknown variant `middle`, expected one of `top`, `center`, `both`, `justified`, `justify`, `bottom` at line 1 column 18"},
    {"SectionProps", R"({"start":"newPage"})",
     "err unknown variant `newPage`, expected one of `nextPage`, `continuous`, `evenPage`, `oddPage`, `nextColumn` at line 1 column 18"},
    {"SectionProps", R"({"columns":null})", "err invalid type: null, expected struct Columns at line 1 column 15"},
    {"SectionProps", R"({"chapterStyle":256})", "err invalid value: integer `256`, expected u8 at line 1 column 19"},
    {"SectionProps", R"({"paperSrcFirst":65536})", "err invalid value: integer `65536`, expected u16 at line 1 column 22"},
    {"SectionProps", R"({"start":"continuous","start":"nextPage"})", "err duplicate field `start` at line 1 column 29"},
    {"SectionProps", "[" + [] {
       std::string s = "null";
       for (int i = 0; i < 38; ++i) s += ",null";
       return s;
     }() + "]", "err expected value at line 1 column 2", "err invalid type: null, expected string or map"},
    {"SectionProps", "\"x\"", R"(err invalid type: string "x", expected struct SectionProps at line 1 column 3)"},
    {"Columns", R"({"count":2,"widths":[[200,36],[252,0]]})",
     R"(ok {"count":2,"space":36.0,"separator":false,"widths":[[200.0,36.0],[252.0,0.0]]})"},
    {"Columns", R"({"widths":[[200]]})", "err invalid length 1, expected a tuple of size 2 at line 1 column 16"},
    {"Columns", R"({"widths":[[200,36,1]]})", "err trailing characters at line 1 column 20",
     "err invalid length 3, expected 2 elements in sequence"},
    {"Columns", R"({"widths":null})", "err invalid type: null, expected a sequence at line 1 column 14"},
    {"Columns", R"({"count":1.0})", "err invalid type: floating point `1.0`, expected u32 at line 1 column 12"},
    {"Columns", "[2,18,true]", R"(ok {"count":2,"space":18.0,"separator":true,"widths":[]})"},
    {"HeaderSet", R"({"default":7,"first":null})", R"(ok {"default":7,"first":null,"even":null})"},
    {"NoteProps", R"({"pos":"docEnd","numFmt":"lowerRoman","numStart":1,"numRestart":"eachSect"})",
     R"(ok {"pos":"docEnd","numFmt":"lowerRoman","numStart":1,"numRestart":"eachSect"})"},
    {"LineNumbering", R"({"restart":"section","count_by":5})", R"(ok {"countBy":1,"start":1,"distance":0.0,"restart":"section"})"},
    {"DocGrid", "{}", R"(ok {"type":"default","linePitch":18.0,"charSpace":0})"},
    {"DocGrid", R"({"charSpace":2147483648})", "err invalid value: integer `2147483648`, expected i32 at line 1 column 23"},
    {"Border", R"({"style":"single","width":0.5,"color":"FF0000","space":4})",
     R"(ok {"style":"single","width":0.5,"color":[255,0,0],"space":4.0})"},
    {"Border", R"(["double",1.5])", R"(ok {"style":"double","width":1.5,"color":null,"space":0.0})"},
    {"Border", R"({"style":"solid"})",
     "err unknown variant `solid`, expected one of `none`, `single`, `double`, `dotted`, `dashed`, `thick`, `triple`, "
     "`dotDash`, `wave`, `thinThickSmallGap`, `thickThinSmallGap`, `thinThickThinSmallGap`, `thinThickMediumGap`, "
     "`thickThinMediumGap`, `thinThickThinMediumGap`, `thinThickLargeGap`, `thickThinLargeGap`, `thinThickThinLargeGap` at line 1 column 16"},
    {"Border", R"({"color":[0,128]})", "err invalid length 2, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 16"},
    {"Borders", R"({"top":null,"bottom":{}})",
     R"(ok {"top":null,"left":null,"bottom":{"style":"none","width":0.0,"color":null,"space":0.0},"right":null,"between":null,"inside_v":null})"},
    {"Borders", R"({"inside_v":{"style":"single"}})",
     R"(ok {"top":null,"left":null,"bottom":null,"right":null,"between":null,"inside_v":{"style":"single","width":0.0,"color":null,"space":0.0}})"},
    {"Borders", R"({"top":{"style":"single"},"top":null})", "err duplicate field `top` at line 1 column 31"},
    {"RowProps", R"([12.5,"exact",true])", R"(ok {"height":12.5,"heightRule":"exact","header":true,"cantSplit":false})"},
    {"RowProps", R"({"heightRule":{"atLeast":1}})", "err invalid type: integer `1`, expected unit at line 1 column 26"},
    {"RowProps", R"({"gridBefore":1.0})", "err invalid type: floating point `1.0`, expected u32 at line 1 column 17"},
    {"RowProps", R"({"exceptions":{}})",
     R"(ok {"height":null,"heightRule":"auto","header":false,"cantSplit":false,"exceptions":)" + kTablePropsDefault + "}"},
    {"CellProps", R"({"margins":[1,null,2,3]})", "err invalid type: null, expected f32 at line 1 column 18"},
    {"CellProps", R"({"partialMargins":[null,5,null,null],"vmerge":{"restart":null}})",
     R"(ok {"width":null,"span":0,"vmerge":"restart","shading":null,"borders":null,"margins":null,)"
     R"("partialMargins":[null,5.0,null,null],"textDirection":"horizontal","noWrap":false})"},
    {"CellProps", R"({"mergeChange":{"vMerge":"restart"},"picture":{"media":"image1.png"}})",
     R"(ok {"width":null,"span":0,"vmerge":"none","shading":null,"borders":null,"margins":null,)"
     R"("textDirection":"horizontal","noWrap":false,"mergeChange":{"rev":0,"vMerge":"restart"},)"
     R"("picture":{"media":"image1.png","size":[0.0,0.0],"repeat":"none","align":[0.0,0.0]}})"},
    {"CellProps", R"({"picture":{"size":[10]}})", "err invalid length 1, expected an array of length 2 at line 1 column 23"},
    {"CellProps", R"({"vmerge":null})", "err expected value at line 1 column 11", "err invalid type: null, expected string or map"},
    {"EastAsianLayout", "[7,true]", R"(ok {"id":7,"combine":true})"},
    {"EastAsianLayout", R"({"id":1.0})", "err invalid type: floating point `1.0`, expected i32 at line 1 column 9"},
    {"Ligatures", R"([true,false,true])", R"(ok {"standard":true,"contextual":false,"historical":true,"discretional":false})"},
    {"Ligatures", R"({"discretionary":true})", R"(ok {"standard":false,"contextual":false,"historical":false,"discretional":false})"},
    {"CharProps", R"([null,"Arial",null,11])", R"(ok {"font":"Arial","size":11.0})"},
    {"CharProps", R"({"color":[255,128,0]})", "err invalid type: sequence, expected string or map at line 1 column 20"},
    {"CharProps", R"({"color":"red"})", R"(err invalid value: string "red", expected `auto`, `RRGGBB` or `#RRGGBB` at line 1 column 14)"},
    {"CharProps", R"({"underline":{"double":true}})", "err invalid type: boolean `true`, expected unit at line 1 column 27"},
    {"CharProps", R"({"underline":{}})", "err expected value at line 1 column 15",
     "err invalid value: map, expected map with a single key"},
    {"CharProps", R"({"fontEaTheme":"minorHansi"})",
     "err unknown variant `minorHansi`, expected one of `majorEastAsia`, `majorBidi`, `majorAscii`, `majorHAnsi`, "
     "`minorEastAsia`, `minorBidi`, `minorAscii`, `minorHAnsi` at line 1 column 27"},
    {"CharProps", R"({"ligatures":{},"textEffects":{},"fontAsciiTheme":"minorHAnsi"})",
     R"(ok {"ligatures":{"standard":false,"contextual":false,"historical":false,"discretional":false},"textEffects":{}})"},
};

TEST(DocJsonConformance, PropertyRecords) { conformance::check_table(runners(), kProps, std::size(kProps)); }

// ---------------------------------------------------------------- drawing records and controls

const Case kDrawing[] = {
    {"ShapeExtra", "{}", "ok {}"},
    {"ShapeExtra", R"({"startStyle":null})", "err invalid type: null, expected struct ArrowStyle at line 1 column 18"},
    {"ArrowStyle", R"(["oval"])", R"(ok {"kind":"oval","width":"medium","length":"medium"})"},
    {"ShapeExtra", R"({"start":{"id":5}})", "err missing field `site` at line 1 column 17"},
    {"ShapeExtra", R"({"start":[5]})", "err invalid length 1, expected struct ConnEnd with 2 elements at line 1 column 12"},
    {"ShapeExtra", R"({"warp":{"adj":[]}})", "err missing field `preset` at line 1 column 18"},
    {"ShapeExtra", R"({"warp":["textPlain"]})", R"(ok {"warp":{"preset":"textPlain"}})"},
    {"ShapeExtra", R"({"warp":["textPlain",[["adj",1.5]]]})",
     "err invalid type: floating point `1.5`, expected i64 at line 1 column 32"},
    {"ShapeExtra", R"({"dash":{"dashDot":null}})", R"(ok {"dash":"dashDot"})"},
    {"ShapeExtra", R"({"dash":{"custom":[[4,2]]}})", R"(ok {"dash":{"custom":[[4,2]]}})"},
    {"ShapeExtra", R"({"dash":{"custom":[]}})", R"(ok {"dash":{"custom":[]}})"},
    {"ShapeExtra", R"({"dash":"custom"})", "err invalid type: unit variant, expected newtype variant at line 1 column 16"},
    {"ShapeExtra", R"({"dash":{"custom":[[4]]}})", "err invalid length 1, expected a tuple of size 2 at line 1 column 22"},
    {"ShapeExtra", R"({"dash":{"custom":[[4,2,1]]}})", "err trailing characters at line 1 column 25",
     "err invalid length 3, expected 2 elements in sequence"},
    {"ShapeExtra", R"({"dash":"wavy"})",
     "err unknown variant `wavy`, expected one of `solid`, `dot`, `dash`, `longDash`, `dashDot`, `longDashDot`, "
     "`longDashDotDot`, `systemDash`, `systemDot`, `systemDashDot`, `systemDashDotDot`, `custom` at line 1 column 14"},
    {"ShapeExtra", R"({"dash":null})", "err expected value at line 1 column 9",
     "err invalid type: null, expected string or map"},
    {"ShapeExtra", R"({"cap":"butt"})", "err unknown variant `butt`, expected one of `flat`, `square`, `round` at line 1 column 13"},
    {"ShapeExtra", R"({"id":1,"id":2})", "err duplicate field `id` at line 1 column 12"},
    {"ShapeExtra", R"({"outlineFill":"00FF00","hr":{},"odfGeometry":"M 0 0"})",
     R"(ok {"outlineFill":[0,255,0],"odfGeometry":"M 0 0","hr":{"pct":0.0,"align":"left","standard":false}})"},
    {"HorizontalRule", "{}", R"(ok {"pct":0.0,"align":"left","standard":false})"},
    {"Float", "{}", "ok " + kFloatDefault},
    {"Float", "[]", "ok " + kFloatDefault},
    {"Float", R"(["square","left"])",
     R"(ok {"wrap":"square","wrapText":"left","hRel":"column","vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,)"
     R"("distBottom":0.0,"effect":[0.0,0.0,0.0,0.0]})"},
    {"Float", R"({"wrap_text":"left","hAlign":null,"relW":null})", "ok " + kFloatDefault},
    {"Float", R"({"alt":null})", "err invalid type: null, expected struct AltText at line 1 column 11"},
    {"Float", R"({"effect":null})", "err invalid type: null, expected an array of length 4 at line 1 column 14"},
    {"Float", R"({"z":-1})", "err invalid value: integer `-1`, expected u32 at line 1 column 7"},
    {"Float", R"({"effect":[1,2,3]})", "err invalid length 3, expected an array of length 4 at line 1 column 17"},
    {"Float", R"({"wrapPolygon":{"points":[[0,0],[100,0],[100,100]]}})",
     R"(ok {"wrap":"inline","hRel":"column","vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,"distBottom":0.0,)"
     R"("effect":[0.0,0.0,0.0,0.0],"wrapPolygon":{"edited":false,"points":[[0,0],[100,0],[100,100]]}})"},
    {"Float", R"({"wrapPolygon":{"points":[[1]]}})", "err invalid length 1, expected an array of length 2 at line 1 column 29"},
    {"Float", R"({"wrapPolygon":{"points":[[1.5,2]]}})",
     "err invalid type: floating point `1.5`, expected i32 at line 1 column 30"},
    {"Float", R"({"relW":{"from":"page"}})", "err missing field `pct` at line 1 column 23"},
    {"Float", R"({"relW":{"pct":50}})", "err missing field `from` at line 1 column 18"},
    {"Float", R"({"relW":{"from":"column","pct":50}})",
     "err unknown variant `column`, expected one of `margin`, `page`, `leftMargin`, `rightMargin`, `topMargin`, "
     "`bottomMargin`, `insideMargin`, `outsideMargin` at line 1 column 24"},
    {"Float", R"({"alt":{"title":"x"}})",
     R"(ok {"wrap":"inline","hRel":"column","vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,"distBottom":0.0,)"
     R"("effect":[0.0,0.0,0.0,0.0],"alt":{"title":"x"}})"},
    {"Float", R"({"x":1,"x":2})", "err duplicate field `x` at line 1 column 10"},
    {"Gradient", R"({"stops":[],"kind":{"type":"linear","angle":90}})",
     R"(ok {"stops":[],"kind":{"type":"linear","angle":90.0,"scaled":false},"rotWithShape":false})"},
    {"Gradient", R"([[]])", "err invalid length 1, expected struct Gradient with 5 elements at line 1 column 4"},
    {"Gradient", R"({"stops":[],"kind":["linear",1],"tile":[0,0,0]})",
     "err invalid length 3, expected an array of length 4 at line 1 column 46"},
    {"GradStop", R"({"pos":10})", "err missing field `color` at line 1 column 10"},
    {"GradStop", R"({"color":[0,0,255]})", "err missing field `pos` at line 1 column 19"},
    {"GradientKind", R"({"type":"radial","angle":0})",
     "err unknown variant `radial`, expected `linear` or `path` at line 1 column 16"},
    {"Gradient", R"({"stops":[],"kind":["linear",1],"flip":"both"})",
     "err unknown variant `both`, expected one of `none`, `x`, `y`, `xy` at line 1 column 45"},
    {"TextEffects", R"({"fill":{"type":"none"}})", R"(ok {"fill":{"type":"none"}})"},
    {"Shadow", R"({"blur":1,"blur":2})", "err duplicate field `blur` at line 1 column 16"},
    {"Shadow", "[null,null,null,null,null,null]",
     "err invalid type: null, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 5"},
    {"Reflection", "[]", R"(ok {"transparency":50.0,"size":50.0,"distance":0.0,"blur":0.5})"},
    {"PicFx", R"({"bright":1.5})", "err invalid type: floating point `1.5`, expected i32 at line 1 column 13"},
    {"PicFx", R"({"bright":-100,"contrast":40})", R"(ok {"bright":-100,"contrast":40,"transparency":0})"},
    {"ContentControl", R"({"title":null})", "err invalid type: null, expected a string at line 1 column 13"},
    {"ContentControl", R"({"lock":"locked"})",
     "err unknown variant `locked`, expected one of `unlocked`, `sdtLocked`, `contentLocked`, `sdtContentLocked` at line 1 column 16"},
    {"ContentControl", R"({"extra":["a",1]})", "err invalid type: integer `1`, expected a string at line 1 column 15"},
    {"ContentControl", "[]",
     R"(ok {"tag":"","title":"","lock":"unlocked","placeholder":"","showingPlaceholder":false,"temporary":false,)"
     R"("kind":{"type":"richText"},"placeholderText":"","block":false})"},
    {"ListItem", R"(["One","1","x"])", "err trailing characters at line 1 column 12",
     "err invalid length 3, expected 2 elements in sequence"},
    {"CanvasStyle", R"([null,"00FF00"])", R"(ok {"fill":null,"stroke":[0,255,0],"strokeWidth":0.0})"},
    {"CanvasStyle", R"({"stroke_width":2})", R"(ok {"fill":null,"stroke":null,"strokeWidth":0.0})"},
    {"CanvasStyle", "[null,null,0,1]", "err trailing characters at line 1 column 14",
     "err invalid length 4, expected 3 elements in sequence"},
    {"GroupChild", R"({"x":0,"y":0})", "err missing field `obj` at line 1 column 13"},
    {"GroupChild", "[1,2]", "err invalid length 2, expected struct GroupChild with 3 elements at line 1 column 5"},
};

TEST(DocJsonConformance, DrawingRecordsAndControls) { conformance::check_table(runners(), kDrawing, std::size(kDrawing)); }

}  // namespace
}  // namespace penloom::doc
