// Effective formats: defaults, clamps and derived fields, and style resolution.

#include <gtest/gtest.h>

#include <cmath>

#include "penloom/doc/records.hpp"

namespace penloom::doc {
namespace {

TEST(DocCharFormat, DefaultsClampsAndDerivedFields) {
  CharFormat e = CharFormat::from_props(CharProps{});
  EXPECT_EQ(e.font, "Aptos");
  EXPECT_EQ(e.fontCs, "Aptos");
  EXPECT_EQ(e.size, 11);
  EXPECT_EQ(e.sizeCs, 11);
  EXPECT_EQ(e.scale, 100);
  EXPECT_FALSE(e.bold || e.italic || e.boldCs || e.hidden);
  EXPECT_EQ(e.color, Color{ColorAuto{}});
  EXPECT_FALSE(e.highlight || e.border);

  CharProps p;
  p.symFont = "Symbol";
  p.font = "Arial";
  p.size = 0.5f;
  p.scale = 0;
  p.position = -1000;
  p.kern = NAN;
  p.spacing = NAN;
  p.highlight = Highlight::darkYellow;
  p.border = Border{BorderStyle::single, 0, std::nullopt, 0};
  CharFormat f = CharFormat::from_props(p);
  EXPECT_EQ(f.font, "Symbol");
  EXPECT_EQ(f.fontCs, "Arial");
  EXPECT_EQ(f.size, 1);
  EXPECT_EQ(f.sizeCs, 1);
  EXPECT_EQ(f.scale, 1);
  EXPECT_EQ(f.position, -800);
  EXPECT_EQ(f.kern, 0);
  EXPECT_TRUE(std::isnan(f.spacing));
  EXPECT_EQ(f.highlight, (Rgb{0x80, 0x80, 0x00}));
  EXPECT_FALSE(f.border);
  p.symFont = "   ";
  p.size = 2000;
  p.highlight = Highlight::none;
  f = CharFormat::from_props(p);
  EXPECT_EQ(f.font, "Arial");
  EXPECT_EQ(f.size, 1638);
  EXPECT_FALSE(f.highlight);

  struct Case {
    std::optional<bool> bold, cs, boldCs;
    bool want;
  };
  for (const Case& c : std::vector<Case>{{true, std::nullopt, std::nullopt, true},
                                         {true, true, std::nullopt, false},
                                         {true, std::nullopt, false, false}}) {
    CharProps q;
    q.bold = c.bold;
    q.cs = c.cs;
    q.boldCs = c.boldCs;
    EXPECT_EQ(CharFormat::from_props(q).boldCs, c.want);
  }

  CharProps complex;
  complex.fontCs = "Arial";
  complex.sizeCs = 14;
  CharFormat cs = CharFormat::from_props(complex).complex_script();
  EXPECT_EQ(cs.font, "Arial");
  EXPECT_EQ(cs.size, 14);
}

TEST(DocParaFormat, DefaultsClampsAndDerivedFields) {
  ParaFormat e = ParaFormat::from_props(ParaProps{}, "Normal");
  EXPECT_EQ(e.style, "Normal");
  EXPECT_EQ(e.align, Align::left);
  EXPECT_EQ(e.lineSpacing, (LineSpacing{LineRule::multiple, 1}));
  EXPECT_TRUE(e.widowControl && e.kinsoku && e.wordWrap && e.overflowPunct && e.autoSpaceDE && e.autoSpaceDN &&
              e.adjustRightIndent && e.snapToGrid);
  EXPECT_TRUE(e.tabs.empty());
  EXPECT_FALSE(e.borders || e.frame || e.numbering);

  struct Spacing {
    LineRule rule;
    float value, want;
  };
  for (auto [rule, value, want] : std::vector<Spacing>{{LineRule::exactly, 0.1f, 0.7f},
                                                       {LineRule::multiple, 500, 132},
                                                       {LineRule::atLeast, -5, 0},
                                                       {LineRule::exactly, INFINITY, 12}}) {
    ParaProps p;
    p.lineSpacing = LineSpacing{rule, value};
    EXPECT_EQ(ParaFormat::from_props(p, "").lineSpacing.value, want);
  }

  ParaProps p;
  p.spaceBeforeAuto = true;
  p.spaceBefore = 6;
  p.tabs = std::vector<TabStop>{{72, TabAlign::left}, {NAN, TabAlign::left}, {36, TabAlign::clear}, {18, TabAlign::right}};
  p.outlineLevel = 9;
  p.dropCap = 12;
  p.numbering = NumRef{0, 1};
  p.borders = Borders{};
  p.borders->bottom = Border{BorderStyle::none, 1, std::nullopt, 4};
  ParaFormat f = ParaFormat::from_props(p, "");
  EXPECT_EQ(f.spaceBefore, 14);
  EXPECT_EQ(f.tabs, (std::vector<TabStop>{{18, TabAlign::right}, {72, TabAlign::left}}));
  EXPECT_FALSE(f.outlineLevel);
  EXPECT_EQ(f.dropCap, 10);
  EXPECT_FALSE(f.numbering);
  EXPECT_FALSE(f.borders);
  EXPECT_EQ(f.undrawnBorderSpace, (std::array<float, 4>{0, 0, 4, 0}));
  p.borders->bottom->style = BorderStyle::single;
  f = ParaFormat::from_props(p, "");
  EXPECT_TRUE(f.borders);
  EXPECT_EQ(f.undrawnBorderSpace[2], 0);

  ParaProps framed;
  framed.frame = TextFrame{};
  framed.frame->w = 0;
  framed.frame->h = 0;
  EXPECT_FALSE(ParaFormat::from_props(framed, "").frame);
  framed.frame->h = 20;
  auto kept = ParaFormat::from_props(framed, "").frame;
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->w);
  EXPECT_EQ(kept->h, 20);
}

Style para_style(std::string id, std::optional<std::string> based_on) {
  Style s;
  s.id = id;
  s.name = id;
  s.kind = StyleKind::paragraph;
  s.basedOn = std::move(based_on);
  return s;
}

TEST(DocStyleResolution, ChainsFallbacksAndCycles) {
  StyleSheet sheet;
  sheet.styles.push_back(para_style("A", "B"));
  sheet.styles.push_back(para_style("B", "A"));
  auto ids = [&](std::string_view id) {
    std::vector<std::string> out;
    for (const Style* s : sheet.based_on_chain(id)) out.push_back(s->id);
    return out;
  };
  EXPECT_EQ(ids("A"), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(ids("B"), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(ids("missing").empty());
  StyleSheet deep;
  for (int i = 0; i < 40; ++i) deep.styles.push_back(para_style("S" + std::to_string(i), "S" + std::to_string(i + 1)));
  auto chain = deep.based_on_chain("S0");
  ASSERT_EQ(chain.size(), 32u);
  EXPECT_EQ(chain.front()->id, "S31");

  // An unknown paragraph style resolves as "Normal"; without "Normal", defaults and direct only.
  StyleSheet s;
  s.defaultPara.spaceAfter = 8;
  Style normal = para_style("Normal", std::nullopt);
  normal.para.align = Align::center;
  s.styles.push_back(normal);
  ParaProps unknown;
  unknown.style = "Nope";
  EXPECT_EQ(s.effective_para_props(unknown, nullptr).align, Align::center);
  EXPECT_EQ(s.effective_para_props(ParaProps{}, nullptr).align, Align::center);
  s.styles.clear();
  EXPECT_EQ(s.effective_para_props(ParaProps{}, nullptr).align, Align::left);
  EXPECT_EQ(s.effective_para_props(ParaProps{}, nullptr).spaceAfter, 8);
}

TEST(DocStyleResolution, TabsSymbolFontsCharacterStylesAndCharIndents) {
  StyleSheet s;
  s.defaultPara.tabs = std::vector<TabStop>{{72, TabAlign::left}};
  Style normal = para_style("Normal", std::nullopt);
  normal.para.tabs = std::vector<TabStop>{{72.2f, TabAlign::right}};
  normal.chr.symFont = "Symbol";
  normal.chr.size = 10.5f;
  s.styles.push_back(normal);
  Style body = para_style("Body", std::nullopt);
  body.chr.bold = true;
  s.styles.push_back(body);
  Style emph = para_style("Emph", "Body");
  emph.kind = StyleKind::character;
  emph.chr.italic = true;
  s.styles.push_back(emph);

  EXPECT_EQ(s.effective_para_props(ParaProps{}, nullptr).tabs, (std::vector<TabStop>{{72.2f, TabAlign::right}}));
  s.defaultPara.tabs = std::vector<TabStop>{{71.5f, TabAlign::left}};
  EXPECT_EQ(s.effective_para_props(ParaProps{}, nullptr).tabs.size(), 2u);
  ParaProps empty_tabs;
  empty_tabs.tabs = std::vector<TabStop>{};
  EXPECT_EQ(s.effective_para_props(empty_tabs, nullptr).tabs.size(), 2u);

  CharProps run;
  run.style = "Emph";
  CharFormat f = s.effective_char_props(std::nullopt, nullptr, run);
  EXPECT_TRUE(f.bold);    // from the paragraph style the character style is based on
  EXPECT_TRUE(f.italic);
  EXPECT_EQ(f.font, "Aptos");  // the paragraph style's symbol font is not inherited
  run.symFont = "Wingdings";
  EXPECT_EQ(s.effective_char_props(std::nullopt, nullptr, run).font, "Wingdings");
  CharProps table;
  table.style = "Body";
  EXPECT_FALSE(s.effective_char_props(std::nullopt, &table, CharProps{}).bold);

  ParaProps chars;
  chars.indentLeftChars = 2;
  chars.indentLeft = 5;
  EXPECT_EQ(s.effective_para_props(chars, nullptr).indentLeft, 21);
  chars.indentLeftChars = 200;
  EXPECT_EQ(s.effective_para_props(chars, nullptr).indentLeft, 1584);
  chars.indentLeftChars = 0;
  EXPECT_EQ(s.effective_para_props(chars, nullptr).indentLeft, 5);
}

TEST(DocStyleResolution, ListIndentOverrides) {
  StyleSheet s;
  Style root = para_style("Root", std::nullopt);
  root.para.indentLeft = 10;  // above the nearest numbered style: counts for nothing
  Style numbered = para_style("Numbered", "Root");
  numbered.para.numbering = NumRef{1, 0};
  numbered.para.indentLeft = 0;
  Style leaf = para_style("Leaf", "Numbered");
  leaf.para.indentFirstChars = 0;
  s.styles = {root, numbered, leaf};
  EXPECT_EQ(s.list_indent_overrides("Leaf"), (std::pair<bool, bool>{true, false}));
  EXPECT_EQ(s.list_indent_overrides("Root"), (std::pair<bool, bool>{false, false}));
}

}  // namespace
}  // namespace penloom::doc
