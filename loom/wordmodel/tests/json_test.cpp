#include <gtest/gtest.h>

#include <cmath>

#include "json_round_trip.hpp"
#include "json_samples.hpp"
#include "loom/json/value.hpp"
#include "loom/json/writer.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/document.hpp"

namespace wm = loom::wordmodel;
namespace js = loom::json;
namespace sm = loom::wordmodel::samples;

namespace {

using loom::wordmodel::round_trip::expect_round_trip;

const float kNaN = std::nanf("");

// The document records' exact texts: key order, left-out members and always-written ones.
TEST(WordmodelJsonWrite, DocumentRecordTexts) {
  wm::Comment root;
  root.part = 7;
  EXPECT_EQ(js::to_compact(root), R"({"author":"","initials":"","date":"","parent":null,"resolved":false,"part":7})");
  wm::Comment reply = root;
  reply.parent = 3;
  reply.durableId = "1A";
  EXPECT_EQ(js::to_compact(reply),
            R"({"author":"","initials":"","date":"","parent":3,"resolved":false,"part":7,"durableId":"1A"})");
  EXPECT_EQ(js::to_compact(wm::numbering_level_default()),
            R"({"start":1,"format":"decimal","text":"%1.","align":"left","indent":36.0,"hanging":18.0,"suffix":"tab",)"
            R"("chr":{},"restart":true,"legal":false,"style":null})");
  // A level object that leaves keys out takes the default level's values for them.
  auto lv = js::from_text<wm::Level>(R"({"format":"bullet","text":"\u2022"})");
  ASSERT_TRUE(lv);
  EXPECT_EQ(lv->indent, 36);
  EXPECT_TRUE(lv->restart);
  EXPECT_EQ(lv->suffix, wm::LevelSuffix::Tab);
  auto bad = js::from_text<wm::Level>(R"({"suffix":"dash"})");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().message().find("nothing"), std::string::npos) << bad.error().message();
  // Equations carry the equation model's tree in its own JSON form.
  wm::MRun x;
  x.text = "x";
  x.sty = loom::math::Sty::bold;
  wm::Math m;
  m.nodes.push_back(loom::math::MFrac{loom::math::FracKind::bar, {x}, {loom::math::mrun_text("2")}});
  wm::InlineObject eq = wm::ObjEquation{"x/2", false, m};
  EXPECT_EQ(js::to_compact(eq),
            R"({"type":"equation","linear":"x/2","display":false,"math":{"nodes":[{"t":"frac","kind":"bar",)"
            R"("num":[{"t":"run","text":"x","sty":"bold"}],"den":[{"t":"run","text":"2"}]}]}})");
  // Settings read from an empty object are the default settings, except that a compatibility
  // mode left out is unset (the writer leaves out an unset mode).
  auto s = js::from_text<wm::Settings>("{}");
  ASSERT_TRUE(s);
  wm::Settings no_mode;
  no_mode.compatMode.reset();
  EXPECT_EQ(*s, no_mode);
  EXPECT_EQ(js::to_compact(wm::Settings{}).find(R"({"trackChanges":false,"trackMoves":true,"defaultTab":36.0,)"), 0u);
}

std::vector<std::string> member_names(const std::string& object_text) {
  std::vector<std::string> names;
  auto parsed = js::parse_value(object_text);
  EXPECT_TRUE(parsed) << object_text;
  if (parsed)
    for (auto& m : parsed->members()) names.push_back(std::string(m.first));
  return names;
}

// Settings leave out unset optional values, false flags and empty lists, except the members every
// reader expects; what is left out reads back as the default it stands for.
TEST(WordmodelJsonWrite, SettingsWrittenOnlyWhenSet) {
  // Settings with every optional value unset, every list empty and every flag that may be left
  // out false (new documents carry a compatibility mode and theme colours).
  wm::Settings bare;
  bare.compatMode.reset();
  bare.themeColors.clear();
  const std::string plain = js::to_compact(bare);
  EXPECT_EQ(member_names(plain),
            (std::vector<std::string>{"trackChanges", "trackMoves", "defaultTab", "evenOddHeaders", "mirrorMargins",
                                      "gutterAtTop", "autoHyphenation", "hyphenationZone", "hyphenateCaps",
                                      "consecutiveHyphenLimit", "pageColor", "pagePicture", "watermark", "majorFont",
                                      "minorFont", "themeColors", "themeName", "footnoteFormat", "endnoteFormat",
                                      "protection", "allowSpaceOfSameStyleInTable", "gridH", "gridV", "linkStyles"}));
  for (const char* null_member : {R"("pageColor":null)", R"("pagePicture":null)", R"("watermark":null)",
                                  R"("protection":null)", R"("themeColors":[])"})
    EXPECT_NE(plain.find(null_member), std::string::npos) << null_member;

  struct Case {
    const char* name;
    void (*set)(wm::Settings&);
    const char* member;  // the member the change brings in, with its value
  };
  const Case cases[] = {
      {"note start only", [](wm::Settings& s) { s.footnotePr.numStart = 3; }, R"("footnotePr":{"numStart":3})"},
      {"endnote position only", [](wm::Settings& s) { s.endnotePr.pos = wm::NotePos::DocEnd; }, R"("endnotePr":{"pos":)"},
      {"compatibility mode 0", [](wm::Settings& s) { s.compatMode = 0; }, R"("compatMode":0)"},
      {"East Asian script", [](wm::Settings& s) { s.themeEaScript = "Hans"; }, R"("themeEaScript":"Hans")"},
      {"formatting protected", [](wm::Settings& s) { s.protectFormatting = true; }, R"("protectFormatting":true)"},
      {"protection hash",
       [](wm::Settings& s) { s.protectHash = {{"w:cryptSpinCount", "100000"}, {"w:hashValue", "x="}}; },
       R"("protectHash":[["w:cryptSpinCount","100000"],["w:hashValue","x="]])"},
      {"roman fonts", [](wm::Settings& s) { s.romanFonts = {"Times"}; }, R"("romanFonts":["Times"])"},
      {"summed spacing", [](wm::Settings& s) { s.sumParagraphSpacing = true; }, R"("sumParagraphSpacing":true)"},
      {"shift return", [](wm::Settings& s) { s.doNotExpandShiftReturn = true; }, R"("doNotExpandShiftReturn":true)"},
      {"equation settings", [](wm::Settings& s) { s.math = wm::MathSettings{}; }, R"("math":{)"},
      {"bibliography style", [](wm::Settings& s) { s.bibStyle = ""; }, R"("bibStyle":"")"},
      {"template", [](wm::Settings& s) { s.attachedTemplate = "Normal.dotm"; }, R"("attachedTemplate":"Normal.dotm")"},
      {"zoom", [](wm::Settings& s) { s.zoom = wm::Zoom{150, std::nullopt}; }, R"("zoom":{"percent":150,"fit":null})"},
      {"personal information", [](wm::Settings& s) { s.removePersonalInfo = true; }, R"("removePersonalInfo":true)"},
      {"date and time", [](wm::Settings& s) { s.removeDateTime = true; }, R"("removeDateTime":true)"},
      {"spelling", [](wm::Settings& s) { s.hideSpellingErrors = true; }, R"("hideSpellingErrors":true)"},
      {"grammar", [](wm::Settings& s) { s.hideGrammarErrors = true; }, R"("hideGrammarErrors":true)"},
      {"OpenDocument layout", [](wm::Settings& s) { s.odf = wm::OdfLayout{}; }, R"("odf":{"tabsFromIndent":false})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wm::Settings s = bare;
    c.set(s);
    const std::string text = js::to_compact(s);
    EXPECT_NE(text.find(c.member), std::string::npos) << text;
    EXPECT_EQ(member_names(text).size(), 25u) << text;
    // Read back from the text, the tree and the array form (where every member is present).
    expect_round_trip(s, c.name);
  }
  expect_round_trip(bare, "bare settings");

  wm::Settings odd = bare;
  odd.hyphenationZone = kNaN;
  EXPECT_NE(js::to_compact(odd).find(R"("hyphenationZone":null)"), std::string::npos);
}

TEST(WordmodelJsonWrite, CustomPropertyUserFieldOnlyWhenTrue) {
  wm::CustomProp p{"Client", "lpwstr", "ACME", "", false};
  EXPECT_EQ(js::to_compact(p), R"({"name":"Client","kind":"lpwstr","value":"ACME"})");
  p.odfUserField = true;
  EXPECT_EQ(js::to_compact(p), R"({"name":"Client","kind":"lpwstr","value":"ACME","odfUserField":true})");
  auto back = js::from_text<wm::CustomProp>(R"({"name":"a","kind":"b","value":"c","odfUserField":false})");
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->odfUserField);
}

TEST(WordmodelJsonRoundTrip, RecordsReadBackEqualAfterOneJsonPass) {
  // Non-finite floats are written as null and read back as unset (or refused where required).
  wm::ParaProps p;
  p.indentLeft = kNaN;
  EXPECT_EQ(js::to_compact(p), R"({"indentLeft":null})");
  auto back = js::from_text<wm::ParaProps>(js::to_compact(p));
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->indentLeft);
}

struct WriteCase {
  const char* name;
  std::string got;
  std::string want;
};

TEST(WordmodelJsonWrite, ExactTexts) {
  wm::Border b{wm::BorderStyle::Single, 0.5f, std::nullopt, 0};
  wm::Borders only_bottom;
  only_bottom.bottom = b;
  wm::TextFrame frame;
  wm::TextFrame frame_lock;
  frame_lock.anchorLock = false;
  wm::ParaProps bidi;
  bidi.bidi = false;
  wm::ParaProps tabs_empty;
  tabs_empty.tabs = std::vector<wm::TabStop>{};
  wm::CharProps strong;
  strong.style = "Strong";
  strong.bold = true;
  strong.ins = 0;
  wm::CharProps colors;
  colors.color = wm::Color::automatic();
  colors.underlineColor = wm::Rgb{255, 0, 0};
  wm::CharProps eal;
  eal.eastAsianLayout = wm::EastAsianLayout{};
  wm::CharProps fmt;
  fmt.fmtChange = wm::PropChange<wm::CharProps>{3, {}};
  fmt.fmtChange->old.bold = true;
  wm::Ligatures lig{true, false, false, false};
  wm::TableProps tp;
  tp.bidiVisual = true;
  tp.spaceAfter = 6;
  wm::RowProps row;
  row.gridBefore = 2;
  row.wBefore = 30;
  wm::CellProps cell;
  cell.span = 1;
  cell.partialMargins = wm::PartialSides4{std::nullopt, 5.0f, std::nullopt, std::nullopt};
  cell.width = kNaN;
  wm::SectionProps gaps;
  gaps.headerGap = -0.0f;
  gaps.footerGap = kNaN;
  gaps.textDirectionSet = true;
  gaps.footnotePr.numStart = 1;
  wm::Gradient g;
  g.stops = {{0, {0, 0, 0}, 0}, {100, {255, 255, 255}, 0}};
  g.kind = wm::GradientLinear{90, false};
  wm::Gradient g2 = g;
  g2.flip = wm::GradientFlip::Xy;
  g2.tile = std::array<float, 4>{0, 0, 50, 50};
  wm::NoteSeparators seps;
  wm::Part header{wm::PartKind::Header, {wm::make_block(wm::Paragraph())}, {}};
  wm::Paragraph para_with_style;
  para_with_style.props.style = "Title";
  wm::InlineObject shape{wm::ObjShape{}};
  wm::InlineObject group{wm::ObjGroup{}};
  wm::ObjGroup outer;
  outer.children.push_back({0, 0, wm::InlineObject(wm::ObjFieldEnd{}), std::nullopt});
  wm::Float nan_rot;
  nan_rot.rot = kNaN;
  wm::ObjField page_field;
  page_field.instr = "PAGE";
  page_field.result = "3";
  wm::Cell plain_cell = wm::Cell::create();
  wm::Cell wrap_cell = wm::Cell::create();
  wrap_cell.controls.close = 1;

  std::vector<WriteCase> cases = {
      {"border", js::to_compact(b), R"({"style":"single","width":0.5,"color":null,"space":0.0})"},
      {"borders", js::to_compact(only_bottom),
       R"({"top":null,"left":null,"bottom":{"style":"single","width":0.5,"color":null,"space":0.0},"right":null,"between":null,"inside_v":null})"},
      {"tab stop", js::to_compact(wm::TabStop{36, wm::TabAlign::Decimal, wm::TabLeader::Dot}),
       R"({"pos":36.0,"align":"decimal","leader":"dot"})"},
      {"line spacing", js::to_compact(wm::LineSpacing{wm::LineSpacingRule::AtLeast, 0}),
       R"({"rule":"atLeast","value":0.0})"},
      {"line spacing nan", js::to_compact(wm::LineSpacing{wm::LineSpacingRule::Exactly, kNaN}),
       R"({"rule":"exactly","value":null})"},
      {"text frame", js::to_compact(frame),
       R"({"w":null,"h":null,"hExact":false,"x":0.0,"y":0.0,"xAlign":null,"yAlign":null,"hAnchor":"","vAnchor":"","wrap":"","hSpace":0.0,"vSpace":0.0})"},
      {"text frame lock", js::to_compact(frame_lock),
       R"({"w":null,"h":null,"hExact":false,"x":0.0,"y":0.0,"xAlign":null,"yAlign":null,"hAnchor":"","vAnchor":"","wrap":"","anchorLock":false,"hSpace":0.0,"vSpace":0.0})"},
      {"num ref", js::to_compact(wm::NumRef{4294967295u, 0}), R"({"num":4294967295,"level":0})"},
      {"empty para props", js::to_compact(wm::ParaProps{}), "{}"},
      {"present false", js::to_compact(bidi), R"({"bidi":false})"},
      {"empty tab list", js::to_compact(tabs_empty), R"({"tabs":[]})"},
      {"char props order", js::to_compact(strong), R"({"style":"Strong","bold":true,"ins":0})"},
      {"colours", js::to_compact(colors), R"({"underlineColor":[255,0,0],"color":"Auto"})"},
      {"empty east asian layout", js::to_compact(eal), R"({"eastAsianLayout":{}})"},
      {"change record", js::to_compact(fmt), R"({"fmtChange":{"rev":3,"old":{"bold":true}}})"},
      {"num change", js::to_compact(wm::NumChange{}), R"({"rev":0,"original":""})"},
      {"ligatures", js::to_compact(lig),
       R"({"standard":true,"contextual":false,"historical":false,"discretional":false})"},
      {"table props", js::to_compact(tp),
       R"({"style":null,"width":null,"widthPct":null,"align":null,"indent":null,"borders":null,"cellMargins":null,"fixed":false,"look":{"headerRow":false,"totalRow":false,"bandedRows":false,"firstColumn":false,"lastColumn":false,"bandedColumns":false},"shading":null,"caption":null,"bidiVisual":true,"spaceAfter":6.0})"},
      {"row props", js::to_compact(row),
       R"({"height":null,"heightRule":"auto","header":false,"cantSplit":false,"gridBefore":2,"wBefore":30.0})"},
      {"cell props", js::to_compact(cell),
       R"({"width":null,"span":1,"vmerge":"none","shading":null,"borders":null,"margins":null,"partialMargins":[null,5.0,null,null],"textDirection":"horizontal","noWrap":false})"},
      {"section gaps", js::to_compact(gaps).substr(js::to_compact(gaps).find("\"footer\""), 40),
       R"("footer":36.0,"footerGap":null,"gutter":)"},
      {"new paragraph", js::to_compact(wm::Paragraph()), R"({"text":"","runs":[]})"},
      {"paragraph with style", js::to_compact(para_with_style), R"({"text":"","runs":[],"props":{"style":"Title"}})"},
      {"block list", js::to_compact(wm::BlockList{wm::make_block(wm::Paragraph())}),
       R"([{"kind":"para","text":"","runs":[]}])"},
      {"empty block list", js::to_compact(wm::BlockList{}), "[]"},
      {"cell without controls", js::to_compact(plain_cell).substr(js::to_compact(plain_cell).find("\"blocks\"")),
       R"("blocks":[{"kind":"para","text":"","runs":[]}]})"},
      {"cell with close only", js::to_compact(wrap_cell).substr(js::to_compact(wrap_cell).find("\"controls\"")),
       R"("controls":{"open":[],"close":1}})"},
      {"opaque fill", js::to_compact(wm::Fill::solid({255, 0, 0}, -0.0f)), "[255,0,0]"},
      {"translucent fill", js::to_compact(wm::Fill::solid({255, 0, 0}, 50)),
       R"({"type":"solid","color":[255,0,0],"transparency":50.0})"},
      {"nan fill", js::to_compact(wm::Fill::solid({255, 0, 0}, kNaN)),
       R"({"type":"solid","color":[255,0,0],"transparency":null})"},
      {"linear gradient", js::to_compact(wm::Fill::gradient(g)),
       R"({"type":"gradient","stops":[{"pos":0.0,"color":[0,0,0],"transparency":0.0},{"pos":100.0,"color":[255,255,255],"transparency":0.0}],"kind":{"type":"linear","angle":90.0,"scaled":false},"rotWithShape":false})"},
      {"gradient tile flip", js::to_compact(wm::Fill::gradient(g2)).substr(js::to_compact(wm::Fill::gradient(g2)).find("\"tile\"")),
       R"("tile":[0.0,0.0,50.0,50.0],"rotWithShape":false,"flip":"xy"})"},
      {"colour rgb", js::to_compact(wm::Color::of({255, 128, 0})), R"({"Rgb":[255,128,0]})"},
      {"note separators", js::to_compact(seps),
       R"({"separator":null,"continuationSeparator":null,"continuationNotice":null})"},
      {"header part", js::to_compact(header), R"({"kind":"header","blocks":[{"kind":"para","text":"","runs":[]}]})"},
      {"field", js::to_compact(wm::InlineObject(page_field)),
       R"({"type":"field","instr":"PAGE","result":"3","locked":false})"},
      {"field end", js::to_compact(wm::InlineObject(wm::ObjFieldEnd{})), R"({"type":"fieldEnd"})"},
      {"note ref", js::to_compact(wm::InlineObject(wm::ObjNoteRef{})),
       R"({"type":"noteRef","kind":"footnote","id":0,"custom":""})"},
      {"shape", js::to_compact(shape),
       R"({"type":"shape","kind":"rectangle","w":0.0,"h":0.0,"fill":null,"stroke":null,"stroke_width":0.0,"float":{"wrap":"inline","hRel":"column","vRel":"paragraph","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,"distBottom":0.0,"effect":[0.0,0.0,0.0,0.0]},"story":null})"},
      {"nested group", js::to_compact(wm::InlineObject(outer)).substr(js::to_compact(wm::InlineObject(outer)).find("\"children\"")),
       R"("children":[{"x":0.0,"y":0.0,"obj":{"type":"fieldEnd"}}]})"},
      {"nan rotation", js::to_compact(nan_rot).substr(js::to_compact(nan_rot).find("\"rot\"")), R"("rot":null})"},
      {"run without props", js::to_compact(wm::Run{3, {}}), R"({"len":3})"},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;

  // The section of a new document: 28 keys, 614 bytes, counted exactly.
  std::string sec = js::to_compact(wm::SectionProps{});
  EXPECT_EQ(sec.size(), 614u);
  EXPECT_EQ(js::json_length(wm::SectionProps{}), 614u);
  std::string g_text = js::to_compact(gaps);
  EXPECT_EQ(g_text.find("headerGap"), std::string::npos);
  EXPECT_NE(g_text.find(R"("textDirectionSet":true)"), std::string::npos);
  EXPECT_NE(g_text.find(R"("footnotePr":{"numStart":1})"), std::string::npos);
  EXPECT_EQ(g_text.find("endnotePr"), std::string::npos);
  EXPECT_EQ(js::json_length(gaps), g_text.size());
  EXPECT_EQ(js::json_length(wm::CharProps{}), 2u);
  EXPECT_EQ(js::json_length(lig), 76u);
}

struct ReadCase {
  const char* name;
  std::string (*read)(const std::string&);
  std::string input;
  std::string want;  // "ok: <compact text>" or the error message
};

template <class T> std::string via_tree(const std::string& text) {
  auto tree = js::parse_tree(text);
  if (!tree) return "parse: " + tree.error().message();
  auto r = js::from_tree<T>(*tree);
  return r ? "ok: " + js::to_compact(*r) : r.error().message();
}
template <class T> std::string via_text(const std::string& text) {
  auto r = js::from_text<T>(text);
  return r ? "ok: " + js::to_compact(*r) : r.error().message();
}

TEST(WordmodelJsonRead, FormsAndErrors) {
  using CP = wm::CharProps;
  using PP = wm::ParaProps;
  std::vector<ReadCase> cases = {
      // enumerations (value-tree reader)
      {"name outside table", via_tree<CP>, R"({"underline":"Single"})",
       "unknown variant `Single`, expected one of `none`, `single`, `words`, `double`, `thick`, `dotted`, `dash`, "
       "`dotDash`, `dotDotDash`, `wave`, `doubleWave`"},
      {"object form", via_tree<CP>, R"({"fontHansiTheme":{"minorHAnsi":null}})", R"(ok: {"fontHansiTheme":"minorHAnsi"})"},
      {"object with two members", via_tree<CP>, R"({"emphasis":{"dot":null,"circle":null}})",
       "invalid value: map, expected map with a single key"},
      {"object member not null", via_tree<CP>, R"({"emphasis":{"circle":true}})",
       "invalid type: boolean `true`, expected unit"},
      {"number for enumeration", via_tree<CP>, R"({"vertAlign":1})",
       "invalid type: integer `1`, expected string or map"},
      {"two names", via_tree<CP>, R"({"linkHistory":"on"})", "unknown variant `on`, expected `off` or `omitted`"},
      {"exact case", via_tree<CP>, R"({"highlight":"Gray50"})",
       "unknown variant `Gray50`, expected one of `none`, `yellow`, `brightGreen`, `turquoise`, `pink`, `blue`, "
       "`red`, `darkBlue`, `teal`, `green`, `violet`, `darkRed`, `darkYellow`, `gray50`, `gray25`, `black`, `white`"},
      {"unknown key skipped", via_text<CP>, R"({"bold":true,"nope":{"a":[1,2]}})", R"(ok: {"bold":true})"},
      {"null leaves unset", via_text<CP>, R"({"size":null})", "ok: {}"},
      {"duplicate key", via_text<CP>, R"({"bold":true,"bold":false})", "duplicate field `bold` at line 1 column 19"},
      {"too long array", via_tree<CP>, "[" + std::string(53 * 5, 'x').replace(0, 265, [] {
         std::string s;
         for (int i = 0; i < 54; ++i) s += i ? ",null" : "null";
         return s;
       }()) + "]",
       "invalid length 54, expected fewer elements in array"},
      {"short array", via_text<CP>, R"([null,"Arial"])", R"(ok: {"font":"Arial"})"},
      {"not a record", via_tree<CP>, R"("bold")", "invalid type: string \"bold\", expected struct CharProps"},
      {"align object", via_tree<PP>, R"({"align":{"center":null}})", R"(ok: {"align":"center"})"},
      {"align case", via_tree<PP>, R"({"align":"Justify"})",
       "unknown variant `Justify`, expected one of `left`, `center`, `right`, `justify`, `distribute`"},
      {"text direction kept", via_text<PP>, R"({"textDirection":"tb"})", R"(ok: {"textDirection":"tb"})"},
      // line spacing
      {"value before rule", via_text<PP>, R"({"lineSpacing":{"value":2,"rule":"exactly"}})",
       R"(ok: {"lineSpacing":{"rule":"exactly","value":2.0}})"},
      {"missing value", via_tree<PP>, R"({"lineSpacing":{"rule":"exactly"}})", "missing field `value`"},
      {"rule outside table", via_tree<PP>, R"({"lineSpacing":{"rule":"double","value":1}})",
       "unknown variant `double`, expected one of `multiple`, `atLeast`, `exactly`"},
      {"array form", via_text<PP>, R"({"lineSpacing":["atLeast",3]})", R"(ok: {"lineSpacing":{"rule":"atLeast","value":3.0}})"},
      // tab stops, frames, numbering
      {"tab stop defaults", via_text<wm::TabStop>, R"({"pos":72})", R"(ok: {"pos":72.0,"align":"left","leader":"none"})"},
      {"tab stop without pos", via_tree<wm::TabStop>, "{}", "missing field `pos`"},
      {"empty frame", via_tree<wm::TextFrame>, "{}",
       R"(ok: {"w":null,"h":null,"hExact":false,"x":0.0,"y":0.0,"xAlign":null,"yAlign":null,"hAnchor":"","vAnchor":"","wrap":"","hSpace":0.0,"vSpace":0.0})"},
      {"num ref without level", via_tree<wm::NumRef>, R"({"num":3})", "missing field `level`"},
      // borders
      {"empty border", via_tree<wm::Border>, "{}", R"(ok: {"style":"none","width":0.0,"color":null,"space":0.0})"},
      {"ooxml name refused", via_tree<wm::Border>, R"({"style":"nil"})",
       "unknown variant `nil`, expected one of `none`, `single`, `double`, `dotted`, `dashed`, `thick`, `triple`, "
       "`dotDash`, `wave`, `thinThickSmallGap`, `thickThinSmallGap`, `thinThickThinSmallGap`, `thinThickMediumGap`, "
       "`thickThinMediumGap`, `thinThickThinMediumGap`, `thinThickLargeGap`, `thickThinLargeGap`, "
       "`thinThickThinLargeGap`"},
      {"insideV is no key", via_tree<wm::Borders>, R"({"insideV":{"style":"single"}})",
       R"(ok: {"top":null,"left":null,"bottom":null,"right":null,"between":null,"inside_v":null})"},
      // change records
      {"change without old", via_tree<wm::PropChange<CP>>, R"({"rev":1})", "missing field `old`"},
      {"change extra key", via_tree<wm::PropChange<CP>>, R"({"rev":1,"old":{},"x":2})", R"(ok: {"rev":1,"old":{}})"},
      {"change two elements", via_tree<wm::PropChange<CP>>, R"([1,{}])", R"(ok: {"rev":1,"old":{}})"},
      {"change three elements", via_tree<wm::PropChange<CP>>, R"([1,{},2])",
       "invalid length 3, expected fewer elements in array"},
      {"num change defaults", via_tree<wm::NumChange>, "{}", R"(ok: {"rev":0,"original":""})"},
      // colours and fills
      {"colour text", via_tree<wm::Color>, R"("#00ff00")", R"(ok: {"Rgb":[0,255,0]})"},
      {"colour auto object", via_tree<wm::Color>, R"({"Auto":null})", R"(ok: "Auto")"},
      {"colour lower-case key", via_tree<wm::Color>, R"({"auto":null})", "unknown variant `auto`, expected `Auto` or `Rgb`"},
      {"colour number", via_tree<wm::Color>, "5", "invalid type: integer `5`, expected string or map"},
      {"colour object over text", via_text<wm::Color>, R"( { "Rgb" : [ 1 , 2 , 3 ] } )", R"(ok: {"Rgb":[1,2,3]})"},
      {"colour auto object over text", via_text<wm::Color>, R"({"Auto":null})", R"(ok: "Auto")"},
      {"colour short channel list", via_text<wm::Color>, R"({"Rgb":[1,2]})",
       "invalid length 2, expected an array of length 3 at line 1 column 12"},
      {"colour large channel", via_text<wm::Color>, R"({"Rgb":[1,2,300]})",
       "invalid value: integer `300`, expected u8 at line 1 column 15"},
      {"colour second key", via_text<wm::Color>, R"({"Rgb":[1,2,3],"Auto":null})", "expected value at line 1 column 14"},
      {"colour bad text", via_tree<wm::Color>, R"("auto ")",
       "invalid value: string \"auto \", expected `auto`, `RRGGBB` or `#RRGGBB`"},
      {"fill bare colour", via_text<wm::Fill>, "[255,0,0]", "ok: [255,0,0]"},
      {"fill short colour", via_text<wm::Fill>, "[255,0]", "data did not match any variant of untagged enum AnyForm at line 1 column 7"},
      {"fill large channel", via_tree<wm::Fill>, "[256,0,0]", "data did not match any variant of untagged enum AnyForm"},
      {"fill name", via_tree<wm::Fill>, R"("red")", "data did not match any variant of untagged enum AnyForm"},
      {"fill tag last", via_text<wm::Fill>, R"({"color":[1,2,3],"transparency":5,"type":"solid"})",
       R"(ok: {"type":"solid","color":[1,2,3],"transparency":5.0})"},
      // inline objects and blocks
      {"unknown object type", via_tree<wm::InlineObject>, R"({"type":"picture"})",
       "unknown variant `picture`, expected one of `image`, `graphic`, `shape`, `group`, `field`, `fieldStart`, "
       "`fieldEnd`, `controlStart`, `controlEnd`, `noteRef`, `bookmarkStart`, `bookmarkEnd`, `commentStart`, "
       "`commentEnd`, `permStart`, `permEnd`, `equation`, `ruby`, `positionalTab`, `opaque`"},
      {"field start needs instr", via_tree<wm::InlineObject>, R"({"type":"fieldStart"})", "missing field `instr`"},
      {"empty control", via_tree<wm::ContentControl>, "{}",
       R"(ok: {"tag":"","title":"","lock":"unlocked","placeholder":"","showingPlaceholder":false,"temporary":false,"kind":{"type":"richText"},"placeholderText":"","block":false})"},
      {"style sheet without styles keeps built-in", via_tree<wm::StyleSheet>, "{}",
       "ok: " + js::to_compact(wm::default_style_sheet())},
  };
  for (auto& c : cases) {
    std::string got = c.read(c.input);
    if (c.want.rfind("ok: ", 0) == 0)
      EXPECT_EQ(got, c.want) << c.name;
    else
      EXPECT_EQ(got.substr(0, c.want.size()), c.want) << c.name << "\n  got: " << got;
  }
  auto sheet = js::from_text<wm::StyleSheet>(R"({"styles":[]})");
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->styles.empty());
  EXPECT_EQ(sheet->defaultChr, wm::default_style_sheet().defaultChr);
}

TEST(WordmodelJsonRead, ParagraphsReadBackFreshlyStamped) {
  wm::Paragraph p = sm::paragraph();
  std::string text = js::to_compact(p);
  auto a = js::from_text<wm::Paragraph>(text);
  auto b = js::from_text<wm::Paragraph>(text);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->stamp, p.stamp);
  EXPECT_GT(b->stamp, a->stamp);
  // Runs that do not tile the text are normalised on reading.
  auto loose = js::from_text<wm::Paragraph>(R"({"text":"abc","runs":[{"len":1},{"len":0,"props":{"bold":true}},{"len":10}]})");
  ASSERT_TRUE(loose);
  ASSERT_EQ(loose->runs.size(), 1u);
  EXPECT_EQ(loose->runs[0].len, 3u);
  // A block referenced twice is written twice and read back as two blocks.
  auto blk = wm::make_block(wm::Paragraph::from_text("x", {}));
  std::string list = js::to_compact(wm::BlockList{blk, blk});
  EXPECT_EQ(list, R"([{"kind":"para","text":"x","runs":[{"len":1}]},{"kind":"para","text":"x","runs":[{"len":1}]}])");
  auto back = js::from_text<wm::BlockList>(list);
  ASSERT_TRUE(back);
  EXPECT_FALSE(ptr_eq((*back)[0], (*back)[1]));
}

// Within one block list, properties given by the same text are read once and shared by every
// run and mark that gives them, nested tables included; the same record given by another text
// is equal but not shared. Sharing never lets an edit of one run reach another.
TEST(WordmodelJsonRead, EqualFormatTextsShareOneRecord) {
  const std::string text =
      R"([{"kind":"para","text":"abc","runs":[{"len":1,"props":{"bold":true}},{"len":1,"props":{"italic":true}},)"
      R"({"len":1,"props":{"bold":true}}],"mark":{"bold":true}},)"
      R"({"kind":"table","props":{},"grid":[],"rows":[{"props":{},"cells":[{"props":{},"blocks":)"
      R"([{"kind":"para","text":"x","runs":[{"len":1,"props":{"bold":true}}]}]}]}]},)"
      R"({"kind":"para","text":"d","runs":[{"len":1,"props":{ "bold":true}}]}])";
  auto list = js::from_text<wm::BlockList>(text);
  ASSERT_TRUE(list) << list.error().message();
  const wm::Paragraph& first = *(*list)[0]->para();
  const wm::Paragraph& cell = *(*list)[1]->table()->rows[0].cells[0].blocks[0]->para();
  const wm::Paragraph& last = *(*list)[2]->para();
  ASSERT_EQ(first.runs.size(), 3u);
  EXPECT_TRUE(ptr_eq(first.runs[0].props, first.runs[2].props));
  EXPECT_TRUE(ptr_eq(first.runs[0].props, first.mark));
  EXPECT_TRUE(ptr_eq(first.runs[0].props, cell.runs[0].props));
  EXPECT_FALSE(ptr_eq(first.runs[0].props, last.runs[0].props));
  EXPECT_EQ(first.runs[0].props, last.runs[0].props);

  wm::BlockList copy = *list;
  wm::Paragraph& edited = *copy.make_mut(0).para();
  edited.runs[0].props.edit().bold = false;
  EXPECT_EQ(edited.runs[0].props->bold, false);
  EXPECT_EQ(edited.runs[2].props->bold, true);
  EXPECT_EQ(first.runs[0].props->bold, true);
  EXPECT_EQ(cell.runs[0].props->bold, true);
}

// Sharing goes by the text, so values that compare equal but are written differently stay
// apart and come back as given; an invalid object after a shared one fails as it would alone.
TEST(WordmodelJsonRead, FormatSharingKeepsTextsExact) {
  const std::string text =
      R"([{"kind":"para","text":"abc","runs":[{"len":1,"props":{"spacing":0.0}},{"len":1,"props":{"italic":true}},)"
      R"({"len":1,"props":{"spacing":-0.0}}]},{"kind":"para","text":"d","runs":[{"len":1,"props":{"spacing":0.0}}]}])";
  auto list = js::from_text<wm::BlockList>(text);
  ASSERT_TRUE(list) << list.error().message();
  EXPECT_EQ(js::to_compact(*list), text);

  // More distinct formats than are remembered at once, each given twice.
  std::string many = "[";
  for (int round = 0; round < 2; ++round) {
    for (int k = 1; k <= 20; ++k) {
      if (many.size() > 1) many += ",";
      many += R"({"kind":"para","text":"a","runs":[{"len":1,"props":{"size":)" + std::to_string(k) + ".0}}]}";
    }
  }
  many += "]";
  auto read = js::from_text<wm::BlockList>(many);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(js::to_compact(*read), many);

  const std::string bad =
      R"([{"kind":"para","text":"ab","runs":[{"len":1,"props":{"bold":true}},{"len":1,"props":{"bold":1}}]}])";
  auto r = js::from_text<wm::BlockList>(bad);
  ASSERT_FALSE(r);
  // (An error inside a tagged block is placed at the block's end.)
  EXPECT_EQ(r.error().message(),
            "invalid type: integer `1`, expected a boolean at line 1 column " + std::to_string(bad.rfind('}') + 1));
}

}  // namespace

namespace {

// Every prefix of a valid document is refused with an error, never a crash.
TEST(WordmodelJsonRobustness, TruncatedAndDeepInputsGiveErrors) {
  wm::BlockList blocks{wm::make_block(sm::paragraph()), wm::make_block(sm::table())};
  std::string text = js::to_compact(blocks);
  const std::size_t step = text.size() / 400 + 1;
  for (std::size_t n = 0; n < text.size(); n += step) {
    auto r = js::from_text<wm::BlockList>(std::string_view(text).substr(0, n));
    EXPECT_FALSE(r) << n;
  }
  // Change records nested far deeper than the reader's budget.
  std::string deep;
  for (int i = 0; i < 400; ++i) deep += R"({"fmtChange":{"rev":0,"old":)";
  deep += "{}";
  for (int i = 0; i < 400; ++i) deep += "}}";
  auto r = js::from_text<wm::CharProps>(deep);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message().find("recursion limit exceeded"), std::string::npos) << r.error().message();
  // Tables nested in cells, likewise.
  std::string tables;
  for (int i = 0; i < 100; ++i) tables += R"([{"kind":"table","props":{},"grid":[],"rows":[{"props":{},"cells":[{"props":{},"blocks":)";
  tables += "[]";
  for (int i = 0; i < 100; ++i) tables += "}]}]}]";
  EXPECT_FALSE(js::from_text<wm::BlockList>(tables));
}

}  // namespace
