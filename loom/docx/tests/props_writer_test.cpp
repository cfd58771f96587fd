#include "loom/docx/props_writer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace loom::docx {
namespace {

namespace wm = wordmodel;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

template <class T> struct Case {
  const char* name;
  std::function<void(T&)> build;
  std::string_view xml;
};

std::string para_xml(const wm::ParaProps& p, bool drop_cap = false) {
  std::string out;
  write_para_props(out, p, drop_cap);
  return out;
}

TEST(DocxWriteParagraph, PropertyTable) {
  const Case<wm::ParaProps> cases[] = {
      {"empty", [](auto&) {}, ""},
      {"keepNext on", [](auto& p) { p.keepNext = true; }, "<w:keepNext/>"},
      {"keepNext off", [](auto& p) { p.keepNext = false; }, "<w:keepNext w:val=\"0\"/>"},
      {"style escaped", [](auto& p) { p.style = "A&B"; }, "<w:pStyle w:val=\"A&amp;B\"/>"},
      {"outline level capped", [](auto& p) { p.outlineLevel = 12; }, "<w:outlineLvl w:val=\"9\"/>"},
      {"numbering level capped", [](auto& p) { p.numbering = wm::NumRef{7, 11}; },
       "<w:numPr><w:ilvl w:val=\"8\"/><w:numId w:val=\"7\"/></w:numPr>"},
      {"single spacing", [](auto& p) { p.lineSpacing = wm::LineSpacing{wm::LineSpacingRule::Multiple, 1.0f}; },
       "<w:spacing w:line=\"240\" w:lineRule=\"auto\"/>"},
      {"tiny multiple", [](auto& p) { p.lineSpacing = wm::LineSpacing{wm::LineSpacingRule::Multiple, 0.01f}; },
       "<w:spacing w:line=\"14\" w:lineRule=\"auto\"/>"},
      {"huge multiple", [](auto& p) { p.lineSpacing = wm::LineSpacing{wm::LineSpacingRule::Multiple, 500}; },
       "<w:spacing w:line=\"31680\" w:lineRule=\"auto\"/>"},
      {"exactly negative", [](auto& p) { p.lineSpacing = wm::LineSpacing{wm::LineSpacingRule::Exactly, -12}; },
       "<w:spacing w:line=\"240\" w:lineRule=\"exact\"/>"},
      {"at least", [](auto& p) { p.lineSpacing = wm::LineSpacing{wm::LineSpacingRule::AtLeast, 14}; },
       "<w:spacing w:line=\"280\" w:lineRule=\"atLeast\"/>"},
      {"space before clamps", [](auto& p) { p.spaceBefore = -5; }, "<w:spacing w:before=\"0\"/>"},
      {"space before NaN", [](auto& p) { p.spaceBefore = kNaN; }, "<w:spacing w:before=\"0\"/>"},
      {"space before big", [](auto& p) { p.spaceBefore = 20000; }, "<w:spacing w:before=\"288000\"/>"},
      {"spacing order",
       [](auto& p) {
         p.spaceAfter = 6;
         p.spaceAfterAuto = false;
         p.spaceBeforeAuto = true;
         p.spaceBefore = 1;
       },
       "<w:spacing w:before=\"20\" w:beforeAutospacing=\"1\" w:after=\"120\" w:afterAutospacing=\"0\"/>"},
      {"hanging", [](auto& p) { p.indentFirst = -18; }, "<w:ind w:hanging=\"360\"/>"},
      {"first line", [](auto& p) { p.indentFirst = 18; }, "<w:ind w:firstLine=\"360\"/>"},
      {"hanging chars", [](auto& p) { p.indentFirstChars = -2; }, "<w:ind w:hangingChars=\"200\"/>"},
      {"indent order",
       [](auto& p) {
         p.indentRight = 1;
         p.indentLeftChars = 1.5f;
         p.indentLeft = 36;
         p.indentRightChars = -1;
       },
       "<w:ind w:leftChars=\"150\" w:left=\"720\" w:rightChars=\"-100\" w:right=\"20\"/>"},
      {"halves away from zero", [](auto& p) { p.indentLeft = 0.125f; p.indentRight = -0.125f; },
       "<w:ind w:left=\"3\" w:right=\"-3\"/>"},
      {"kashida long", [](auto& p) { p.align = wm::Align::Justify; p.kashida = wm::Kashida::Long; },
       "<w:jc w:val=\"highKashida\"/>"},
      {"justify", [](auto& p) { p.align = wm::Align::Justify; }, "<w:jc w:val=\"both\"/>"},
      {"kashida alone", [](auto& p) { p.kashida = wm::Kashida::Short; }, ""},
      {"text frame align",
       [](auto& p) {
         wm::TextFrame f;
         f.xAlign = "center";
         f.wrap = "around";
         f.hAnchor = "page";
         f.vAnchor = "text";
         f.y = 10;
         f.hSpace = kNaN;
         f.h = 50;
         f.hExact = true;
         f.anchorLock = true;
         p.frame = f;
       },
       "<w:framePr w:h=\"1000\" w:hRule=\"exact\" w:wrap=\"around\" w:anchorLock=\"1\" w:vAnchor=\"text\" "
       "w:hAnchor=\"page\" w:xAlign=\"center\" w:y=\"200\"/>"},
      {"text frame bare", [](auto& p) { p.frame = wm::TextFrame{}; },
       "<w:framePr w:wrap=\"\" w:vAnchor=\"\" w:hAnchor=\"\" w:x=\"0\" w:y=\"0\"/>"},
      {"empty tab list", [](auto& p) { p.tabs = std::vector<wm::TabStop>{}; }, ""},
      {"tabs",
       [](auto& p) {
         p.tabs = std::vector<wm::TabStop>{{72, wm::TabAlign::Decimal, wm::TabLeader::Dot},
                                           {100, wm::TabAlign::Left, wm::TabLeader::None}};
       },
       "<w:tabs><w:tab w:val=\"decimal\" w:leader=\"dot\" w:pos=\"1440\"/><w:tab w:val=\"left\" w:pos=\"2000\"/>"
       "</w:tabs>"},
      {"borders inside_v only", [](auto& p) { p.borders.emplace().inside_v = wm::Border{}; }, "<w:pBdr></w:pBdr>"},
      {"borders",
       [](auto& p) {
         auto& b = p.borders.emplace();
         b.between = wm::Border{wm::BorderStyle::Single, 0.5f, wm::Rgb{255, 0, 0}, 1};
         b.top = wm::Border{wm::BorderStyle::None, 0, std::nullopt, 0};
       },
       "<w:pBdr><w:top w:val=\"nil\" w:sz=\"0\" w:space=\"0\" w:color=\"auto\"/>"
       "<w:between w:val=\"single\" w:sz=\"4\" w:space=\"1\" w:color=\"FF0000\"/></w:pBdr>"},
      {"shading", [](auto& p) { p.shading = wm::Rgb{31, 78, 121}; },
       "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"1F4E79\"/>"},
      {"schema order",
       [](auto& p) {
         p.outlineLevel = 1;
         p.textAlignment = wm::TextAlignment::Baseline;
         p.textDirection = wm::ParagraphTextDirection::TbRlV;
         p.mirrorIndents = true;
         p.contextualSpacing = true;
         p.snapToGrid = false;
         p.bidi = true;
         p.suppressHyphens = true;
         p.suppressLineNumbers = true;
         p.widowControl = false;
         p.pageBreakBefore = true;
         p.keepLines = true;
         p.style = "Heading1";
       },
       "<w:pStyle w:val=\"Heading1\"/><w:keepLines/><w:pageBreakBefore/><w:widowControl w:val=\"0\"/>"
       "<w:suppressLineNumbers/><w:suppressAutoHyphens/><w:bidi/><w:snapToGrid w:val=\"0\"/>"
       "<w:contextualSpacing/><w:mirrorIndents/><w:textDirection w:val=\"tbRlV\"/>"
       "<w:textAlignment w:val=\"baseline\"/><w:outlineLvl w:val=\"1\"/>"},
  };
  for (const auto& c : cases) {
    wm::ParaProps p;
    c.build(p);
    EXPECT_EQ(para_xml(p), c.xml) << c.name;
  }
}

TEST(DocxWriteParagraph, DropCapAndFrame) {
  wm::ParaProps p;
  p.dropCap = 14;
  p.frame = wm::TextFrame{};
  p.frame->wrap = "around";
  EXPECT_EQ(para_xml(p, true),
            "<w:framePr w:dropCap=\"drop\" w:lines=\"10\" w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"text\"/>");
  EXPECT_EQ(para_xml(p, false), "<w:framePr w:wrap=\"around\" w:vAnchor=\"\" w:hAnchor=\"\" w:x=\"0\" w:y=\"0\"/>");
  p.dropCap = 3;
  p.dropCapMargin = true;
  p.dropCapDistance = 2000;
  EXPECT_EQ(para_xml(p, true),
            "<w:framePr w:dropCap=\"margin\" w:lines=\"3\" w:hSpace=\"31680\" w:wrap=\"around\" w:vAnchor=\"text\" "
            "w:hAnchor=\"text\"/>");
  p.dropCapDistance = 0;
  EXPECT_EQ(para_xml(p, true).find("w:hSpace"), std::string::npos);
}

TEST(DocxWriteParagraph, TabsCutAt64AndNumberingChange) {
  wm::ParaProps p;
  p.tabs = std::vector<wm::TabStop>(70, wm::TabStop{});
  const std::string xml = para_xml(p);
  std::size_t count = 0;
  for (std::size_t at = 0; (at = xml.find("<w:tab ", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 64u);

  std::string out;
  const std::vector<XmlOwnedAttr> none;
  write_para_props(out, wm::ParaProps{}, false, std::span<const XmlOwnedAttr>(none));
  EXPECT_EQ(out, "<w:numPr><w:numberingChange/></w:numPr>");
}

std::string run_xml(const wm::CharProps& p) {
  std::string out;
  write_run_props(out, p);
  return out;
}

TEST(DocxWriteRun, PropertyTable) {
  const Case<wm::CharProps> cases[] = {
      {"empty", [](auto&) {}, ""},
      {"bold on", [](auto& p) { p.bold = true; }, "<w:b/>"},
      {"bold off", [](auto& p) { p.bold = false; }, "<w:b w:val=\"0\"/>"},
      {"tiny size", [](auto& p) { p.size = 0.4f; }, "<w:sz w:val=\"2\"/>"},
      {"huge size", [](auto& p) { p.size = 2000; }, "<w:sz w:val=\"3276\"/>"},
      {"half rounds away", [](auto& p) { p.size = 10.25f; }, "<w:sz w:val=\"21\"/>"},
      {"NaN size", [](auto& p) { p.sizeCs = kNaN; }, "<w:szCs w:val=\"2\"/>"},
      {"spacing", [](auto& p) { p.spacing = -2000; }, "<w:spacing w:val=\"-31680\"/>"},
      {"scale", [](auto& p) { p.scale = 0; }, "<w:w w:val=\"1\"/>"},
      {"kern", [](auto& p) { p.kern = -3; }, "<w:kern w:val=\"0\"/>"},
      {"position NaN", [](auto& p) { p.position = kNaN; }, "<w:position w:val=\"0\"/>"},
      {"underline colour only", [](auto& p) { p.underlineColor = wm::Rgb{1, 2, 255}; },
       "<w:u w:color=\"0102FF\"/>"},
      {"double wave", [](auto& p) { p.underline = wm::Underline::DoubleWave; }, "<w:u w:val=\"wavyDouble\"/>"},
      {"underline with colour",
       [](auto& p) {
         p.underline = wm::Underline::Single;
         p.underlineColor = wm::Rgb{0, 0, 0};
       },
       "<w:u w:val=\"single\" w:color=\"000000\"/>"},
      {"highlight", [](auto& p) { p.highlight = wm::Highlight::Gray25; }, "<w:highlight w:val=\"lightGray\"/>"},
      {"highlight teal", [](auto& p) { p.highlight = wm::Highlight::Teal; }, "<w:highlight w:val=\"darkCyan\"/>"},
      {"colour auto", [](auto& p) { p.color = wm::Color::automatic(); }, "<w:color w:val=\"auto\"/>"},
      {"colour", [](auto& p) { p.color = wm::Color::of({0x1F, 0x4E, 0x79}); }, "<w:color w:val=\"1F4E79\"/>"},
      {"ligatures pair",
       [](auto& p) {
         p.ligatures = wm::Ligatures{};
         p.ligatures->contextual = p.ligatures->discretional = true;
       },
       "<w14:ligatures w14:val=\"contextualDiscretional\"/>"},
      {"ligatures none", [](auto& p) { p.ligatures = wm::Ligatures{}; }, "<w14:ligatures w14:val=\"none\"/>"},
      {"ligatures all", [](auto& p) { p.ligatures = wm::Ligatures{true, true, true, true}; },
       "<w14:ligatures w14:val=\"all\"/>"},
      {"ligatures historical", [](auto& p) { p.ligatures = wm::Ligatures{false, false, true, false}; },
       "<w14:ligatures w14:val=\"historical\"/>"},
      {"east asian id", [](auto& p) { p.eastAsianLayout.emplace().id = -5; }, "<w:eastAsianLayout w:id=\"-5\"/>"},
      {"east asian empty", [](auto& p) { p.eastAsianLayout.emplace(); }, "<w:eastAsianLayout/>"},
      {"lang order",
       [](auto& p) {
         p.langBidi = std::string("ar-SA");
         p.lang = std::string("en-US");
       },
       "<w:lang w:val=\"en-US\" w:bidi=\"ar-SA\"/>"},
      {"fonts",
       [](auto& p) {
         p.font = std::string("Aptos");
         p.fontCs = std::string("Arial");
         p.fontEa = std::string("MS Mincho");
         p.fontAsciiTheme = wm::ThemeFont::MinorHAnsi;
         p.fontEaTheme = wm::ThemeFont::MinorEastAsia;
         p.fontCsTheme = wm::ThemeFont::MinorBidi;
       },
       "<w:rFonts w:ascii=\"Aptos\" w:hAnsi=\"Aptos\" w:eastAsia=\"MS Mincho\" w:cs=\"Arial\" "
       "w:eastAsiaTheme=\"minorEastAsia\" w:cstheme=\"minorBidi\"/>"},
      {"schema order",
       [](auto& p) {
         p.ligatures = wm::Ligatures{true, false, false, false};
         p.emphasis = wm::EmphasisMark::UnderDot;
         p.cs = true;
         p.rtl = false;
         p.vertAlign = wm::VertAlign::Superscript;
         p.shading = wm::Rgb{255, 255, 0};
         p.border = wm::Border{wm::BorderStyle::Double, 20, std::nullopt, 40};
         p.webHidden = true;
         p.hidden = true;
         p.engrave = true;
         p.doubleStrike = true;
         p.italicCs = false;
         p.style = std::string("Emph");
       },
       "<w:rStyle w:val=\"Emph\"/><w:iCs w:val=\"0\"/><w:dstrike/><w:imprint/><w:vanish/><w:webHidden/>"
       "<w:bdr w:val=\"double\" w:sz=\"96\" w:space=\"31\" w:color=\"auto\"/>"
       "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/><w:vertAlign w:val=\"superscript\"/>"
       "<w:rtl w:val=\"0\"/><w:cs/><w:em w:val=\"underDot\"/><w14:ligatures w14:val=\"standard\"/>"},
  };
  for (const auto& c : cases) {
    wm::CharProps p;
    c.build(p);
    EXPECT_EQ(run_xml(p), c.xml) << c.name;
  }
}

TEST(DocxWriteRun, ThemeFontsFollowTheThreadSlot) {
  wm::CharProps p;
  p.font = std::string("APTOS DISPLAY");
  p.fontAsciiTheme = wm::ThemeFont::MajorHAnsi;
  p.fontHansiTheme = wm::ThemeFont::MinorHAnsi;
  const std::string plain = "<w:rFonts w:ascii=\"APTOS DISPLAY\" w:hAnsi=\"APTOS DISPLAY\"/>";
  EXPECT_EQ(run_xml(p), plain);
  {
    auto scope = set_theme_fonts("Aptos Display", "Aptos");
    EXPECT_EQ(run_xml(p),
              "<w:rFonts w:ascii=\"APTOS DISPLAY\" w:hAnsi=\"APTOS DISPLAY\" w:asciiTheme=\"majorHAnsi\"/>");
    EXPECT_EQ(theme_font_attr(wm::ThemeFont::MinorHAnsi, "APTOS DISPLAY"), std::nullopt);
    {
      auto inner = set_theme_fonts("Other", "");
      EXPECT_EQ(theme_font_attr(wm::ThemeFont::MinorAscii, ""), std::nullopt);
      EXPECT_EQ(run_xml(p), plain);
    }
    EXPECT_EQ(theme_font_attr(wm::ThemeFont::MajorAscii, "aptos display"), "majorAscii");
  }
  EXPECT_EQ(run_xml(p), plain);
}

TEST(DocxWriteRun, WrapperLeavesOutRevisionOnlyRecords) {
  wm::CharProps p;
  std::string out;
  write_rpr_if_not_empty(out, p);
  p.ins = 3;
  p.fmtChange = wm::PropChange<wm::CharProps>{};
  write_rpr_if_not_empty(out, p);
  EXPECT_EQ(out, "");
  p.italic = true;
  write_rpr_if_not_empty(out, p);
  EXPECT_EQ(out, "<w:rPr><w:i/></w:rPr>");
}

std::string effects_xml(const wm::TextEffects& e) {
  std::string out;
  docx_write_text_effects(out, e);
  return out;
}

TEST(DocxWriteTextEffects, EffectTable) {
  const Case<wm::TextEffects> cases[] = {
      {"nothing", [](auto&) {}, ""},
      {"glow of size 0", [](auto& e) { e.glow = wm::Glow{{1, 2, 3}, 0, 60}; }, ""},
      {"glow", [](auto& e) { e.glow = wm::Glow{{1, 2, 255}, 5, 60}; },
       "<w14:glow w14:rad=\"63500\"><w14:srgbClr w14:val=\"0102FF\"><w14:alpha w14:val=\"60000\"/></w14:srgbClr>"
       "</w14:glow>"},
      {"big glow", [](auto& e) { e.glow = wm::Glow{{0, 0, 0}, 200, 0}; },
       "<w14:glow w14:rad=\"1905000\"><w14:srgbClr w14:val=\"000000\"/></w14:glow>"},
      {"shadow",
       [](auto& e) { e.shadow = wm::Shadow{{0, 0, 0}, 100, 4, 3, -90, true}; },
       "<w14:shadow w14:blurRad=\"50800\" w14:dist=\"38100\" w14:dir=\"16200000\" w14:sx=\"100000\" "
       "w14:sy=\"100000\" w14:kx=\"0\" w14:ky=\"0\" w14:algn=\"ctr\"><w14:srgbClr w14:val=\"000000\">"
       "<w14:alpha w14:val=\"100000\"/></w14:srgbClr></w14:shadow>"},
      {"shadow angle 360", [](auto& e) { e.shadow = wm::Shadow{{0, 0, 0}, 0, 0, 0, 360, false}; },
       "<w14:shadow w14:blurRad=\"0\" w14:dist=\"0\" w14:dir=\"0\" w14:sx=\"100000\" w14:sy=\"100000\" "
       "w14:kx=\"0\" w14:ky=\"0\" w14:algn=\"ctr\"><w14:srgbClr w14:val=\"000000\"/></w14:shadow>"},
      {"shadow angle NaN", [](auto& e) { e.shadow = wm::Shadow{{0, 0, 0}, 0, 0, 0, kNaN, false}; },
       "<w14:shadow w14:blurRad=\"0\" w14:dist=\"0\" w14:dir=\"2700000\" w14:sx=\"100000\" w14:sy=\"100000\" "
       "w14:kx=\"0\" w14:ky=\"0\" w14:algn=\"ctr\"><w14:srgbClr w14:val=\"000000\"/></w14:shadow>"},
      {"reflection", [](auto& e) { e.reflection = wm::Reflection{30, 50, 0, 0.5f}; },
       "<w14:reflection w14:blurRad=\"6350\" w14:stA=\"70000\" w14:stPos=\"0\" w14:endA=\"0\" "
       "w14:endPos=\"50000\" w14:dist=\"0\" w14:dir=\"5400000\" w14:fadeDir=\"5400000\" w14:sx=\"100000\" "
       "w14:sy=\"-100000\" w14:kx=\"0\" w14:ky=\"0\" w14:algn=\"bl\"/>"},
      {"outline without colour", [](auto& e) { e.outline = wm::TextOutline{std::nullopt, kInf, 0}; },
       "<w14:textOutline w14:w=\"9525\" w14:cap=\"flat\" w14:cmpd=\"sng\" w14:algn=\"ctr\"><w14:noFill/>"
       "<w14:prstDash w14:val=\"solid\"/><w14:round/></w14:textOutline>"},
      {"fill none", [](auto& e) { e.fill = wm::TextFill{wm::TextFillNone{}}; },
       "<w14:textFill><w14:noFill/></w14:textFill>"},
      {"fill solid", [](auto& e) { e.fill = wm::TextFill{wm::TextFillSolid{{255, 0, 0}, 0}}; },
       "<w14:textFill><w14:solidFill><w14:srgbClr w14:val=\"FF0000\"/></w14:solidFill></w14:textFill>"},
      {"empty gradient", [](auto& e) { e.fill = wm::TextFill{wm::TextFillGradient{{}, 90}}; }, ""},
      {"gradient",
       [](auto& e) {
         e.fill = wm::TextFill{wm::TextFillGradient{{{100, {0, 0, 255}, 0}, {0, {255, 0, 0}, 0}}, 90}};
       },
       "<w14:textFill><w14:gradFill><w14:gsLst><w14:gs w14:pos=\"0\"><w14:srgbClr w14:val=\"FF0000\"/></w14:gs>"
       "<w14:gs w14:pos=\"100000\"><w14:srgbClr w14:val=\"0000FF\"/></w14:gs></w14:gsLst>"
       "<w14:lin w14:ang=\"5400000\" w14:scaled=\"0\"/></w14:gradFill></w14:textFill>"},
  };
  for (const auto& c : cases) {
    wm::TextEffects e;
    c.build(e);
    EXPECT_EQ(effects_xml(e), c.xml) << c.name;
  }
}

TEST(DocxWriteTextEffects, GradientKeepsTenStopsInPositionOrder) {
  wm::TextFillGradient g;
  for (int i = 0; i < 12; ++i) g.stops.push_back({static_cast<float>(i < 2 ? 50 : 10 * (11 - i)), {uint8_t(i), 0, 0}, 0});
  wm::TextEffects e;
  e.fill = wm::TextFill{g};
  const std::string xml = effects_xml(e);
  std::size_t count = 0;
  for (std::size_t at = 0; (at = xml.find("<w14:gs ", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 10u);
  // Stops 0 and 1 share position 50 and keep their stored order.
  EXPECT_LT(xml.find("w14:val=\"000000\""), xml.find("w14:val=\"010000\""));
}

template <class T, class F> std::string with(const T& value, F write) {
  std::string out;
  write(out, value);
  return out;
}

TEST(DocxWriteTable, CellTable) {
  const Case<wm::CellProps> cases[] = {
      {"no width", [](auto&) {}, "<w:tcW w:w=\"0\" w:type=\"auto\"/>"},
      {"both widths", [](auto& c) { c.width = 72; c.widthPct = 50; }, "<w:tcW w:w=\"1440\" w:type=\"dxa\"/>"},
      {"pct capped", [](auto& c) { c.widthPct = 150; }, "<w:tcW w:w=\"5000\" w:type=\"pct\"/>"},
      {"span 1", [](auto& c) { c.span = 1; }, "<w:tcW w:w=\"0\" w:type=\"auto\"/>"},
      {"span capped", [](auto& c) { c.span = 100; }, "<w:tcW w:w=\"0\" w:type=\"auto\"/><w:gridSpan w:val=\"63\"/>"},
      {"direction set", [](auto& c) { c.textDirectionSet = true; },
       "<w:tcW w:w=\"0\" w:type=\"auto\"/><w:textDirection w:val=\"lrTb\"/>"},
      {"both margins",
       [](auto& c) {
         c.margins = wm::Sides4{1, 2, 3, 4};
         c.partialMargins = wm::PartialSides4{9, 9, 9, 9};
       },
       "<w:tcW w:w=\"0\" w:type=\"auto\"/><w:tcMar><w:top w:w=\"20\" w:type=\"dxa\"/>"
       "<w:left w:w=\"40\" w:type=\"dxa\"/><w:bottom w:w=\"60\" w:type=\"dxa\"/>"
       "<w:right w:w=\"80\" w:type=\"dxa\"/></w:tcMar>"},
      {"partial margin",
       [](auto& c) { c.partialMargins = wm::PartialSides4{std::nullopt, 2000, std::nullopt, std::nullopt}; },
       "<w:tcW w:w=\"0\" w:type=\"auto\"/><w:tcMar><w:left w:w=\"31680\" w:type=\"dxa\"/></w:tcMar>"},
      {"order",
       [](auto& c) {
         c.hideMark = true;
         c.valign = wm::CellVAlign::Center;
         c.textDirection = wm::TextFlowDirection::Up;
         c.noWrap = true;
         c.shading = wm::Rgb{0, 0, 0};
         c.borders = wm::Borders{};
         c.borders->inside_v = wm::Border{wm::BorderStyle::Single, 0.75f, std::nullopt, 0};
         c.vmerge = wm::VMerge::Continue;
       },
       "<w:tcW w:w=\"0\" w:type=\"auto\"/><w:vMerge/><w:tcBorders>"
       "<w:insideV w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"auto\"/></w:tcBorders>"
       "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"000000\"/><w:noWrap/><w:textDirection w:val=\"btLr\"/>"
       "<w:vAlign w:val=\"center\"/><w:hideMark/>"},
  };
  for (const auto& c : cases) {
    wm::CellProps p;
    c.build(p);
    EXPECT_EQ(with(p, [](std::string& o, const wm::CellProps& v) { write_cell_props(o, v); }), c.xml) << c.name;
  }
}

TEST(DocxWriteTable, RowTable) {
  const std::vector<XmlOwnedAttr> change = {{"w:id", "1"}, {"w:author", "A<B"}};
  struct RowCase {
    const char* name;
    std::function<void(wm::RowProps&)> build;
    bool with_change;
    std::string_view xml;
  };
  const RowCase cases[] = {
      {"nothing", [](auto&) {}, true, ""},
      {"height rule alone", [](auto& r) { r.heightRule = wm::HeightRule::Exact; }, false, ""},
      {"negative height", [](auto& r) { r.height = -30; r.heightRule = wm::HeightRule::AtLeast; }, false,
       "<w:trPr><w:trHeight w:val=\"600\" w:hRule=\"atLeast\"/></w:trPr>"},
      {"change only", [](auto& r) { r.fmtChange = wm::PropChange<wm::RowProps>{}; r.fmtChange->old.header = true; },
       true, "<w:trPr><w:trPrChange w:id=\"1\" w:author=\"A&lt;B\"><w:trPr><w:tblHeader/></w:trPr></w:trPrChange></w:trPr>"},
      {"change without list", [](auto& r) { r.fmtChange = wm::PropChange<wm::RowProps>{}; }, false, ""},
      {"order",
       [](auto& r) {
         r.header = true;
         r.cantSplit = true;
         r.wAfter = 1;
         r.wBefore = 2;
         r.gridAfter = 3;
         r.gridBefore = 4;
       },
       false,
       "<w:trPr><w:gridBefore w:val=\"4\"/><w:gridAfter w:val=\"3\"/><w:wBefore w:w=\"40\" w:type=\"dxa\"/>"
       "<w:wAfter w:w=\"20\" w:type=\"dxa\"/><w:cantSplit/><w:tblHeader/></w:trPr>"},
      {"exceptions",
       [](auto& r) {
         auto& t = r.exceptions.emplace();
         t.width = 100;
         t.align = wm::Align::Center;
         t.fixed = true;
         t.style = "NotWritten";
       },
       false,
       "<w:tblPrEx><w:tblW w:w=\"2000\" w:type=\"dxa\"/><w:jc w:val=\"center\"/><w:tblLayout w:type=\"fixed\"/>"
       "</w:tblPrEx>"},
  };
  for (const auto& c : cases) {
    wm::RowProps r;
    c.build(r);
    std::string out;
    if (c.with_change)
      write_row_and_exceptions(out, r, std::span<const XmlOwnedAttr>(change));
    else
      write_row_and_exceptions(out, r);
    EXPECT_EQ(out, c.xml) << c.name;
  }
}

TEST(DocxWriteTable, TableTable) {
  const Case<wm::TableProps> cases[] = {
      {"default",
       [](auto&) {},
       "<w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblLook w:val=\"0600\" w:firstRow=\"0\" w:lastRow=\"0\" "
       "w:firstColumn=\"0\" w:lastColumn=\"0\" w:noHBand=\"1\" w:noVBand=\"1\"/>"},
      {"look 04A0",
       [](auto& t) {
         t.look.headerRow = t.look.firstColumn = t.look.bandedRows = true;
         t.widthPct = 150;
         t.width = 72;
       },
       "<w:tblW w:w=\"7500\" w:type=\"pct\"/><w:tblLook w:val=\"04A0\" w:firstRow=\"1\" w:lastRow=\"0\" "
       "w:firstColumn=\"1\" w:lastColumn=\"0\" w:noHBand=\"0\" w:noVBand=\"1\"/>"},
      {"float",
       [](auto& t) {
         wm::TableFloat f;
         f.x = kInf;
         f.y = 20000;
         f.dist = {2000, 1, kNaN, -3};
         f.hRel = wm::AnchorBase::Page;
         f.vRel = wm::AnchorBase::Paragraph;
         t.float_ = f;
         t.widthPct = 2000;
         t.align = wm::Align::Justify;
         t.caption = "Cap";
         t.description = "Desc";
         t.style = "Grid";
         t.bidiVisual = true;
       },
       "<w:tblStyle w:val=\"Grid\"/><w:tblpPr w:leftFromText=\"31680\" w:rightFromText=\"0\" "
       "w:topFromText=\"20\" w:bottomFromText=\"0\" w:vertAnchor=\"text\" w:horzAnchor=\"page\" w:tblpX=\"0\" "
       "w:tblpY=\"288000\"/><w:tblOverlap w:val=\"never\"/><w:bidiVisual/><w:tblW w:w=\"50000\" w:type=\"pct\"/>"
       "<w:jc w:val=\"left\"/><w:tblLook w:val=\"0600\" w:firstRow=\"0\" w:lastRow=\"0\" w:firstColumn=\"0\" "
       "w:lastColumn=\"0\" w:noHBand=\"1\" w:noVBand=\"1\"/><w:tblCaption w:val=\"Cap\"/>"
       "<w:tblDescription w:val=\"Desc\"/>"},
  };
  for (const auto& c : cases) {
    wm::TableProps t;
    c.build(t);
    EXPECT_EQ(with(t, [](std::string& o, const wm::TableProps& v) { write_table_props(o, v); }), c.xml) << c.name;
  }
}

TEST(DocxWriteShared, BorderSets) {
  wm::Borders b;
  b.between = wm::Border{wm::BorderStyle::Dotted, 1, wm::Rgb{0, 0, 0}, 0};
  b.inside_v = wm::Border{wm::BorderStyle::Wave, 1, std::nullopt, 0};
  std::string out;
  write_border_set(out, "w:pBdr", b, "w:between");
  EXPECT_EQ(out, "<w:pBdr><w:between w:val=\"dotted\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/></w:pBdr>");
  out.clear();
  write_border_set(out, "w:tblBorders", b, "w:insideH");
  EXPECT_EQ(out,
            "<w:tblBorders><w:insideH w:val=\"dotted\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>"
            "<w:insideV w:val=\"wave\" w:sz=\"8\" w:space=\"0\" w:color=\"auto\"/></w:tblBorders>");
  out.clear();
  write_border_set(out, "w:tcBorders", wm::Borders{}, "w:insideH");
  EXPECT_EQ(out, "<w:tcBorders></w:tcBorders>");
}

std::string section_xml(const wm::SectionProps& s) {
  std::string out;
  write_section_props(out, s);
  return out;
}

TEST(DocxWriteSection, DefaultAndOptions) {
  wm::SectionProps s;
  EXPECT_EQ(section_xml(s),
            "<w:type w:val=\"nextPage\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" "
            "w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>"
            "<w:cols w:space=\"720\" w:num=\"1\"/>");
  s.pageW = 10;
  s.marginTop = -20;
  s.marginLeft = -20;
  s.landscape = true;
  s.columns.count = 3;
  s.columns.widths = {{100, 10}, {100, 10}};
  s.pageNumStart = 5;
  s.lineNumbers = wm::LineNumbering{0, 1, 0, wm::LineNumberRestart::Section};
  s.footnotePr.numStart = 0;
  s.docGrid = wm::DocGrid{wm::DocGridType::Lines, kNaN, 0};
  s.valign = wm::PageVAlign::Justify;
  s.titlePage = true;
  EXPECT_EQ(section_xml(s),
            "<w:footnotePr><w:numStart w:val=\"1\"/></w:footnotePr><w:type w:val=\"nextPage\"/>"
            "<w:pgSz w:w=\"720\" w:h=\"15840\" w:orient=\"landscape\"/><w:pgMar w:top=\"-400\" w:right=\"1440\" "
            "w:bottom=\"1440\" w:left=\"0\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>"
            "<w:lnNumType w:countBy=\"1\" w:start=\"0\" w:restart=\"newSection\"/>"
            "<w:pgNumType w:fmt=\"decimal\" w:start=\"5\"/><w:cols w:space=\"720\" w:num=\"3\"/>"
            "<w:vAlign w:val=\"both\"/><w:titlePg/><w:docGrid w:type=\"lines\" w:linePitch=\"360\"/>");
  s = wm::SectionProps{};
  s.columns.count = 2;
  s.columns.widths = {{100, 10}, {200, 0}};
  s.columns.separator = true;
  EXPECT_EQ(section_xml(s).substr(section_xml(s).find("<w:cols")),
            "<w:cols w:space=\"720\" w:num=\"2\" w:sep=\"1\" w:equalWidth=\"0\"><w:col w:w=\"2000\" w:space=\"200\"/>"
            "<w:col w:w=\"4000\" w:space=\"0\"/></w:cols>");
}

}  // namespace
}  // namespace loom::docx
