#include "loom/docx/props_reader.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "loom/docx/props_writer.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

constexpr std::string_view kNs = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                 "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";

xml::XmlDocument parse(std::string_view element, std::string_view children) {
  const std::string text = "<" + std::string(element) + " " + std::string(kNs) + ">" + std::string(children) + "</" +
                           std::string(element) + ">";
  auto doc = xml::xml_parse_document(xml::xml_default_options(), text);
  EXPECT_TRUE(doc) << text;
  return std::move(*doc);
}

DocxReadContext theme_context() {
  DocxReadContext ctx;
  ctx.theme_colors = {{0, 0, 0},       {255, 255, 255}, {0x0E, 0x28, 0x41}, {0xE8, 0xE8, 0xE8},
                      {0x15, 0x60, 0x82}, {0xE9, 0x71, 0x32}, {0x19, 0x6B, 0x24}, {0x0F, 0x9E, 0xD5},
                      {0xA0, 0x2B, 0x93}, {0x4E, 0xA7, 0x2E}, {0x46, 0x78, 0x86}, {0x96, 0x60, 0x7D}};
  ctx.major.latin = "Aptos Display";
  ctx.major.cs = "Major CS";
  ctx.major.scripts = {{"Arab", "Major Arab"}};
  ctx.minor.latin = "Aptos";
  return ctx;
}

wm::CharProps rpr(const DocxReadContext& ctx, std::string_view children) {
  auto doc = parse("w:rPr", children);
  return docx_read_run_props(ctx, doc.root());
}

TEST(DocxReadRun, PropertyTable) {
  const DocxReadContext ctx = theme_context();
  struct Case {
    const char* xml;
    std::function<void(wm::CharProps&)> expect;
  };
  const Case cases[] = {
      {"", [](auto&) {}},
      {"<w:b/>", [](auto& c) { c.bold = true; }},
      {"<w:b w:val=\"FALSE\"/><w:i w:val=\"off\"/><w:caps w:val=\"0\"/><w:strike w:val=\"no\"/>",
       [](auto& c) {
         c.bold = false;
         c.italic = false;
         c.caps = false;
         c.strike = true;
       }},
      {"<w:sz w:val=\"24\"/>", [](auto& c) { c.size = 12; }},
      {"<w:sz w:val=\"0\"/><w:szCs w:val=\"x\"/>", [](auto&) {}},
      {"<w:sz w:val=\"1\"/><w:szCs w:val=\"5000\"/>", [](auto& c) { c.size = 1; c.sizeCs = 1638; }},
      {"<w:sz w:val=\"12pt\"/>", [](auto& c) { c.size = 12; }},
      {"<w:w w:val=\"150%\"/>", [](auto& c) { c.scale = 150; }},
      {"<w:w w:val=\"0\"/>", [](auto& c) { c.scale = 1; }},
      {"<w:w w:val=\"1000\"/>", [](auto& c) { c.scale = 600; }},
      {"<w:spacing w:val=\"40\"/><w:position w:val=\"-4\"/><w:kern w:val=\"-2\"/>",
       [](auto& c) {
         c.spacing = 2;
         c.position = -2;
         c.kern = 0;
       }},
      {"<w:spacing w:val=\"-40000\"/>", [](auto& c) { c.spacing = -1584; }},
      {"<w:color w:val=\"AUTO\"/>", [](auto& c) { c.color = wm::Color::automatic(); }},
      {"<w:color w:val=\"FF0000\"/>", [](auto& c) { c.color = wm::Color::of({255, 0, 0}); }},
      {"<w:color w:val=\"red\"/>", [](auto&) {}},
      {"<w:color w:val=\"FF0000\" w:themeColor=\"accent1\"/>",
       [](auto& c) { c.color = wm::Color::of({0x15, 0x60, 0x82}); }},
      {"<w:u w:color=\"00FF00\"/>", [](auto& c) { c.underlineColor = wm::Rgb{0, 255, 0}; }},
      {"<w:u w:val=\"wavyDouble\" w:color=\"auto\"/>", [](auto& c) { c.underline = wm::Underline::DoubleWave; }},
      {"<w:u w:val=\"squiggle\"/>", [](auto& c) { c.underline = wm::Underline::Single; }},
      {"<w:highlight w:val=\"lightGray\"/>", [](auto& c) { c.highlight = wm::Highlight::Gray25; }},
      {"<w:highlight w:val=\"pink\"/>", [](auto& c) { c.highlight = wm::Highlight::None; }},
      {"<w:em/>", [](auto& c) { c.emphasis = wm::EmphasisMark::None; }},
      {"<w:vertAlign w:val=\"sub\"/>", [](auto& c) { c.vertAlign = wm::VertAlign::Baseline; }},
      {"<w:vertAlign w:val=\"superscript\"/>", [](auto& c) { c.vertAlign = wm::VertAlign::Superscript; }},
      {"<w:rStyle w:val=\"Emph\"/>", [](auto& c) { c.style = std::string("Emph"); }},
      {"<w:rStyle w:val=\"Emph\"/><w:rStyle/>", [](auto&) {}},
      {"<w:rFonts w:asciiTheme=\"minorHAnsi\" w:ascii=\"Arial\"/>",
       [](auto& c) {
         c.font = std::string("Aptos");
         c.fontAsciiTheme = wm::ThemeFont::MinorHAnsi;
       }},
      {"<w:rFonts w:hAnsi=\"Arial\"/>", [](auto& c) { c.font = std::string("Arial"); }},
      {"<w:rFonts w:eastAsia=\"MS Mincho\" w:eastAsiaTheme=\"minorEastAsia\" w:cstheme=\"bogus\"/>",
       [](auto& c) {
         c.fontEa = std::string("MS Mincho");
         c.fontEaTheme = wm::ThemeFont::MinorEastAsia;
       }},
      {"<w:rFonts w:asciiTheme=\"majorEastAsia\"/>", [](auto& c) { c.font = std::string("Aptos Display"); }},
      {"<w:rFonts w:asciiTheme=\"majorBidi\"/>", [](auto& c) { c.font = std::string("Times New Roman"); }},
      {"<w:lang w:val=\"en-US\" w:bidi=\"ar-SA\"/><w:lang w:bidi=\" he-IL \"/>",
       [](auto& c) { c.langBidi = std::string("he-IL"); }},
      {"<w:shd w:val=\"clear\" w:fill=\"auto\"/>", [](auto&) {}},
      {"<w:shd w:val=\"solid\" w:color=\"00FF00\"/>", [](auto& c) { c.shading = wm::Rgb{0, 255, 0}; }},
      {"<w:shd w:val=\"solid\" w:fill=\"FF0000\" w:color=\"00FF00\"/>", [](auto& c) { c.shading = wm::Rgb{255, 0, 0}; }},
      {"<w:shd w:val=\"nil\" w:fill=\"FF0000\"/>", [](auto&) {}},
      {"<w:bdr w:sz=\"4\"/>", [](auto& c) { c.border = wm::Border{wm::BorderStyle::Single, 0.5f, std::nullopt, 0}; }},
      {"<w:bdr w:val=\"double\" w:sz=\"200\" w:space=\"40\" w:color=\"auto\"/>",
       [](auto& c) { c.border = wm::Border{wm::BorderStyle::Double, 12, std::nullopt, 31}; }},
      {"<w:bdr w:val=\"dashSmallGap\" w:sz=\"8\"/>",
       [](auto& c) { c.border = wm::Border{wm::BorderStyle::Dashed, 1, std::nullopt, 0}; }},
      {"<w:bdr w:val=\"doubleWave\" w:sz=\"8\"/>",
       [](auto& c) { c.border = wm::Border{wm::BorderStyle::Wave, 1, std::nullopt, 0}; }},
      {"<w:bdr w:val=\"apples\" w:sz=\"8\"/>",
       [](auto& c) { c.border = wm::Border{wm::BorderStyle::Single, 1, std::nullopt, 0}; }},
      {"<w:eastAsianLayout w:combine=\"1\"/>", [](auto& c) { c.eastAsianLayout.emplace().combine = true; }},
      {"<w:eastAsianLayout w:combine=\"True\"/>", [](auto&) {}},
      {"<w:eastAsianLayout w:id=\"-5\" w:combineBrackets=\"curly\"/>",
       [](auto& c) {
         auto& l = c.eastAsianLayout.emplace();
         l.id = -5;
         l.combineBrackets = wm::CombineBrackets::Curly;
       }},
      {"<w14:ligatures w14:val=\"contextualDiscretional\"/>",
       [](auto& c) { c.ligatures = wm::Ligatures{false, true, false, true}; }},
      {"<w14:ligatures w14:val=\"discretionalContextual\"/>", [](auto&) {}},
      {"<w:rPrChange/><w:ins/><w:sym w:char=\"F020\"/>", [](auto&) {}},
  };
  for (const auto& c : cases) {
    wm::CharProps expected;
    c.expect(expected);
    EXPECT_EQ(rpr(ctx, c.xml), expected) << c.xml;
  }
}

TEST(DocxReadRun, ThemeFontsAndFontNames) {
  DocxReadContext ctx = theme_context();
  ctx.bidi_script = "Arab";
  EXPECT_EQ(docx_theme_font(ctx, "majorBidi"), "Major Arab");
  ctx.bidi_script = "Hebr";
  EXPECT_EQ(docx_theme_font(ctx, "majorBidi"), "Major CS");
  EXPECT_EQ(docx_theme_font(ctx, "minorBidi"), "Times New Roman");
  ctx.bidi_script = "Latn";
  EXPECT_EQ(docx_theme_font(ctx, "minorBidi"), "Aptos");
  ctx.minor.latin.clear();
  EXPECT_EQ(docx_theme_font(ctx, "minorHAnsi"), std::nullopt);
  EXPECT_EQ(rpr(ctx, "<w:rFonts w:asciiTheme=\"minorHAnsi\" w:ascii=\"Arial\"/>").font, std::string("Arial"));

  std::string list;
  while (list.size() < 300) list += "Some Font Name;";
  const auto cut = docx_font_name_cut(list);
  ASSERT_TRUE(cut);
  EXPECT_LE(cut->size(), 256u);
  EXPECT_FALSE(cut->ends_with(';'));
  EXPECT_TRUE(cut->ends_with("Some Font Name"));
  EXPECT_EQ(docx_font_name_cut(std::string(300, 'x')), std::nullopt);
  EXPECT_EQ(docx_font_name_cut(""), std::nullopt);
}

TEST(DocxReadRun, ScriptOfLanguage) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"ar-SA", "Arab"}, {"pa-Arab-PK", "Arab"}, {"pa-IN", "Guru"}, {"pa-PK", "Arab"}, {"zh-TW", "Hant"},
      {"zh_hk", "Hant"}, {"zh-CN", "Hans"},      {"sr-Cyrl-RS", "Cyrl"}, {"EN-us", "Latn"}, {"", "Latn"},
      {"ja-JP", "Jpan"}, {"ko", "Hang"},         {"he", "Hebr"},    {"mn-mong", "Mong"}};
  for (const auto& [tag, script] : cases) EXPECT_EQ(docx_script_of_language(tag), script) << tag;
}

TEST(DocxReadValues, ThemeColours) {
  DocxReadContext ctx = theme_context();
  auto colour = [&](std::string_view attrs) {
    auto doc = xml::xml_parse_document(xml::xml_default_options(), "<w:color xmlns:w='x' " + std::string(attrs) + "/>");
    return docx_theme_color(ctx, doc->root(), "w:themeColor", "w:themeTint", "w:themeShade");
  };
  EXPECT_EQ(colour("w:themeColor='text1'"), (wm::Rgb{0, 0, 0}));
  EXPECT_EQ(colour("w:themeColor='accent1' w:themeTint='FF'"), (wm::Rgb{0x15, 0x60, 0x82}));
  EXPECT_EQ(colour("w:themeColor='accent1' w:themeTint='00'"), (wm::Rgb{255, 255, 255}));
  EXPECT_EQ(colour("w:themeColor='light1' w:themeShade='80'"), (wm::Rgb{128, 128, 128}));
  EXPECT_EQ(colour("w:themeColor='light1' w:themeShade='80' w:themeTint='FF'"), (wm::Rgb{255, 255, 255}));
  EXPECT_EQ(colour("w:themeColor='accent7'"), std::nullopt);
  EXPECT_EQ(colour("w:themeColor='Text1'"), std::nullopt);
  ctx.color_map = std::array<uint8_t, 12>{1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(colour("w:themeColor='text1'"), (wm::Rgb{255, 255, 255}));
  EXPECT_EQ(colour("w:themeColor='dark1'"), (wm::Rgb{0, 0, 0}));
  ctx.theme_colors.resize(4);
  EXPECT_EQ(colour("w:themeColor='accent1'"), std::nullopt);
  EXPECT_EQ(docx_hex_fraction("+0ff"), 1.0f);
  EXPECT_EQ(docx_hex_fraction("100"), std::nullopt);
  EXPECT_EQ(docx_hex_fraction("+"), std::nullopt);
}

TEST(DocxReadValues, BordersAndAlignment) {
  const DocxReadContext ctx = theme_context();
  auto doc = parse("w:pBdr", "<w:start w:val=\"single\"/><w:end w:val=\"nil\"/><w:bar/><w:insideV w:val=\"dotted\"/>"
                             "<w:top w:val=\"single\"/><w:top w:val=\"double\"/>");
  const wm::Borders b = docx_read_borders(ctx, doc.root());
  ASSERT_TRUE(b.left && b.right && b.inside_v && b.top);
  EXPECT_EQ(b.right->style, wm::BorderStyle::None);
  EXPECT_EQ(b.top->style, wm::BorderStyle::Double);
  EXPECT_FALSE(b.bottom);
  EXPECT_EQ(docx_parse_align("both"), wm::Align::Justify);
  EXPECT_EQ(docx_parse_align("Center"), wm::Align::Left);
  EXPECT_EQ(docx_parse_align("end"), wm::Align::Right);
  EXPECT_EQ(docx_parse_align("thaiDistribute"), wm::Align::Distribute);
  DocxReadContext mapped;
  mapped.style_ids = {{"a", "b"}, {"gone", ""}};
  EXPECT_EQ(docx_map_style_id(mapped, "a"), "b");
  EXPECT_EQ(docx_map_style_id(mapped, "gone"), "");
  EXPECT_EQ(docx_map_style_id(mapped, "c"), "c");
}

wm::ParaProps ppr(std::string_view children, wm::CharProps* mark = nullptr) {
  auto doc = parse("w:pPr", children);
  auto r = docx_read_para_props(DocxReadContext{}, doc.root());
  if (mark) *mark = r.mark;
  return r.para;
}

TEST(DocxReadParagraph, PropertyTable) {
  struct Case {
    const char* xml;
    std::function<void(wm::ParaProps&)> expect;
  };
  const Case cases[] = {
      {"", [](auto&) {}},
      {"<w:ind w:left=\"720\" w:hanging=\"360\"/>", [](auto& p) { p.indentLeft = 36; p.indentFirst = -18; }},
      {"<w:ind w:start=\"20\"/>", [](auto& p) { p.indentLeft = 1; }},
      {"<w:ind w:left=\"40\" w:start=\"20\"/>", [](auto& p) { p.indentLeft = 2; }},
      {"<w:ind w:hangingChars=\"0\" w:firstLineChars=\"200\"/>", [](auto& p) { p.indentFirstChars = 2; }},
      {"<w:ind w:hangingChars=\"150\"/>", [](auto& p) { p.indentFirstChars = -1.5f; }},
      {"<w:spacing w:before=\"-20\" w:beforeAutospacing=\"True\"/>",
       [](auto& p) {
         p.spaceBefore = 0;
         p.spaceBeforeAuto = false;
       }},
      {"<w:spacing w:line=\"360\"/>",
       [](auto& p) { p.lineSpacing = wm::LineSpacing{wm::LineSpacingRule::Multiple, 1.5f}; }},
      {"<w:spacing w:line=\"300\" w:lineRule=\"atLeast\"/>",
       [](auto& p) { p.lineSpacing = wm::LineSpacing{wm::LineSpacingRule::AtLeast, 15}; }},
      {"<w:spacing w:line=\"0\"/>", [](auto& p) { p.lineSpacing = wm::LineSpacing{wm::LineSpacingRule::Multiple, 0.06f}; }},
      {"<w:spacing w:line=\"100000\"/>",
       [](auto& p) { p.lineSpacing = wm::LineSpacing{wm::LineSpacingRule::Multiple, 132}; }},
      {"<w:framePr w:dropCap=\"drop\" w:lines=\"3\"/>", [](auto& p) { p.dropCap = 3; }},
      {"<w:framePr w:dropCap=\"margin\" w:lines=\"0\" w:hSpace=\"40\"/>",
       [](auto& p) {
         p.dropCap = 1;
         p.dropCapMargin = true;
         p.dropCapDistance = 2;
       }},
      {"<w:framePr w:dropCap=\"none\" w:w=\"2880\" w:yAlign=\"inline\"/>",
       [](auto& p) {
         auto& f = p.frame.emplace();
         f.w = 144;
         f.hAnchor = f.vAnchor = "page";
         f.wrap = "auto";
       }},
      {"<w:numPr><w:numId w:val=\"3\"/></w:numPr>", [](auto& p) { p.numbering = wm::NumRef{3, 0}; }},
      {"<w:numPr><w:numId w:val=\"3\"/><w:ilvl w:val=\"9\"/></w:numPr>", [](auto&) {}},
      {"<w:numPr><w:ilvl w:val=\"2\"/></w:numPr>", [](auto& p) { p.numbering = wm::NumRef{kLevelOnlyNum, 2}; }},
      {"<w:outlineLvl w:val=\"12\"/>", [](auto& p) { p.outlineLevel = 9; }},
      {"<w:outlineLvl w:val=\"-1\"/>", [](auto& p) { p.outlineLevel = 0; }},
      {"<w:jc w:val=\"distribute\"/>", [](auto& p) { p.align = wm::Align::Distribute; }},
      {"<w:jc w:val=\"highKashida\"/><w:jc w:val=\"distribute\"/>",
       [](auto& p) {
         p.align = wm::Align::Distribute;
         p.kashida = wm::Kashida::Long;
       }},
      {"<w:jc w:val=\"both\"/>", [](auto& p) { p.align = wm::Align::Justify; p.kashida = wm::Kashida::None; }},
      {"<w:pStyle w:val=\"Heading1\"/><w:keepNext/><w:widowControl w:val=\"0\"/>",
       [](auto& p) {
         p.style = "Heading1";
         p.keepNext = true;
         p.widowControl = false;
       }},
      {"<w:tabs><w:tab w:val=\"clear\"/><w:tab w:pos=\"720\" w:val=\"end\" w:leader=\"heavy\"/>"
       "<w:tab pos=\"-360\" val=\"Center\"/></w:tabs>",
       [](auto& p) {
         p.tabs = std::vector<wm::TabStop>{{36, wm::TabAlign::Right, wm::TabLeader::Underscore},
                                           {-18, wm::TabAlign::Left, wm::TabLeader::None}};
       }},
      {"<w:textDirection w:val=\"tbRl\"/><w:textAlignment w:val=\"Top\"/>",
       [](auto& p) { p.textDirection = wm::ParagraphTextDirection::TbRl; }},
      {"<w:pPrChange/><w:sectPr/>", [](auto&) {}},
  };
  for (const auto& c : cases) {
    wm::ParaProps expected;
    c.expect(expected);
    EXPECT_EQ(ppr(c.xml), expected) << c.xml;
  }
}

TEST(DocxReadParagraph, TabLimitMarkAndLevelOnlyNumbering) {
  std::string tabs = "<w:tabs>";
  for (int i = 0; i < 70; ++i) tabs += "<w:tab w:pos=\"" + std::to_string(100 * i) + "\"/>";
  tabs += "</w:tabs>";
  EXPECT_EQ(ppr(tabs).tabs->size(), 64u);

  wm::CharProps mark;
  ppr("<w:rPr><w:b/></w:rPr><w:rPr><w:i/></w:rPr>", &mark);
  wm::CharProps italic;
  italic.italic = true;
  EXPECT_EQ(mark, italic);

  std::vector<wm::Style> styles(2);
  styles[0].id = "Normal";
  styles[1].id = "List";
  styles[1].basedOn = "Normal";
  styles[0].para.numbering = wm::NumRef{7, 0};
  wm::ParaProps p;
  p.numbering = wm::NumRef{kLevelOnlyNum, 2};
  p.style = "List";
  docx_resolve_level_numbering(styles, p, "Normal");
  EXPECT_EQ(p.numbering, (wm::NumRef{7, 2}));
  p.numbering = wm::NumRef{kLevelOnlyNum, 2};
  p.style = "Unknown";
  docx_resolve_level_numbering(styles, p, "Normal");
  EXPECT_FALSE(p.numbering);
}

// What the writers write, the readers read back as the same record.
TEST(DocxReadParagraph, WrittenPropertiesReadBack) {
  wm::ParaProps p;
  p.style = "Heading1";
  p.keepNext = true;
  p.widowControl = false;
  p.numbering = wm::NumRef{4, 2};
  p.borders.emplace().between = wm::Border{wm::BorderStyle::Single, 0.5f, wm::Rgb{255, 0, 0}, 1};
  p.shading = wm::Rgb{1, 2, 3};
  p.tabs = std::vector<wm::TabStop>{{72, wm::TabAlign::Decimal, wm::TabLeader::Dot}};
  p.spaceBefore = 6;
  p.spaceAfter = 12;
  p.lineSpacing = wm::LineSpacing{wm::LineSpacingRule::Exactly, 14};
  p.indentLeft = 36;
  p.indentFirst = -18;
  p.align = wm::Align::Justify;
  p.kashida = wm::Kashida::Medium;
  p.outlineLevel = 2;
  p.textAlignment = wm::TextAlignment::Center;
  std::string xml;
  write_para_props(xml, p);
  EXPECT_EQ(ppr(xml), p) << xml;

  wm::CharProps c;
  c.style = std::string("Emph");
  c.font = std::string("Arial");
  c.fontEa = std::string("MS Mincho");
  c.bold = true;
  c.italic = false;
  c.size = 10.5f;
  c.color = wm::Color::of({0x1F, 0x4E, 0x79});
  c.underline = wm::Underline::DoubleWave;
  c.underlineColor = wm::Rgb{0, 0, 255};
  c.highlight = wm::Highlight::Teal;
  c.spacing = -1;
  c.scale = 90;
  c.vertAlign = wm::VertAlign::Subscript;
  c.lang = std::string("fr-FR");
  c.ligatures = wm::Ligatures{true, true, false, false};
  c.eastAsianLayout.emplace().vert = true;
  std::string rxml;
  write_run_props(rxml, c);
  EXPECT_EQ(rpr(DocxReadContext{}, rxml), c) << rxml;
}

}  // namespace
}  // namespace loom::docx
