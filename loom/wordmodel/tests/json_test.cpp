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

}  // namespace
