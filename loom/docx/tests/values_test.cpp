#include "loom/docx/values.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "loom/xml/tree.hpp"

namespace loom::docx {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

xml::XmlDocument parse(std::string_view text) {
  auto doc = xml::xml_parse_document(xml::xml_default_options(), text);
  EXPECT_TRUE(doc.has_value());
  return std::move(*doc);
}

TEST(DocxWriteValues, TwipsRoundHalfAwayAndClamp) {
  struct Case {
    float v, lo, hi;
    std::string_view out;
  };
  const Case cases[] = {
      {0.125f, -14400, 14400, "3"}, {-0.125f, -14400, 14400, "-3"}, {12, 0, 14400, "240"},
      {-5, 0, 14400, "0"},          {kNaN, 0, 14400, "0"},          {20000, 0, 14400, "288000"},
      {kInf, -1584, 1584, "31680"}, {0.025f, -14400, 14400, "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(twips_text(c.v, c.lo, c.hi), c.out) << c.v;
  EXPECT_EQ(hex_color({31, 78, 121}), "1F4E79");
  EXPECT_EQ(docx_pt4_to_twips({0.025f, -20000, kNaN, 1}), (Text4{"1", "-288000", "0", "20"}));
}

TEST(DocxWriteValues, EmuConversions) {
  EXPECT_EQ(docx_pt4_to_emu({1.5f, -20000, kNaN, 0}), (Text4{"19050", "-182880000", "0", "0"}));
  EXPECT_EQ(docx_emu4_to_pt_text({5080, 30000000, 0, 12700}), (Text4{"0.40pt", "1584.00pt", "0.00pt", "1.00pt"}));
  EXPECT_EQ(docx_emu4_to_text({1, 4000000000u, 0, 20116800}), (Text4{"1", "20116800", "0", "20116800"}));
  EXPECT_EQ(docx_emu_text(20116801), "20116800");
}

TEST(DocxWriteValues, CharIndents) {
  const auto r = docx_char_indents(1.5f, std::nullopt, -2.0f);
  ASSERT_TRUE(r[0] && r[2]);
  EXPECT_FALSE(r[1]);
  EXPECT_EQ(r[0]->magnitude, "150");
  EXPECT_FALSE(r[0]->negative);
  EXPECT_EQ(r[2]->magnitude, "200");
  EXPECT_EQ(r[2]->signed_, "-200");
  EXPECT_TRUE(r[2]->negative);
  const auto n = docx_char_indents(kNaN, 5000.0f, std::nullopt);
  EXPECT_EQ(n[0]->magnitude, "0");
  EXPECT_EQ(n[0]->signed_, "0");
  EXPECT_FALSE(n[0]->negative);
  EXPECT_EQ(n[1]->signed_, "158400");
}

TEST(DocxReadValues, OffValuesAndToggles) {
  for (std::string_view off : {" false ", "FALSE", "False", "0", "off", "\xC2\xA0" "0"})
    EXPECT_TRUE(docx_is_off_value(off)) << off;
  for (std::string_view on : {"Off", "no", "00", "true", "1", ""}) EXPECT_FALSE(docx_is_off_value(on)) << on;
  auto doc = parse("<r xmlns:w='x'><w:b/><w:b w:val='0'/><w:b w:val='on'/><w:b val='off'/>"
                   "<w:style w:default='1'/><w:style/></r>");
  std::vector<bool> toggles;
  for (auto c : doc.root().children()) toggles.push_back(docx_toggle_val(c.element()));
  EXPECT_EQ(toggles, (std::vector<bool>{true, false, true, false, true, true}));
  auto children = doc.root().children();
  auto it = children.begin();
  std::advance(it, 4);
  EXPECT_TRUE(docx_style_is_default((*it).element()));
  ++it;
  EXPECT_FALSE(docx_style_is_default((*it).element()));
}

TEST(DocxReadValues, ParseInt) {
  const std::string long_digits(41, '1');
  struct Case {
    std::string_view in;
    std::optional<int64_t> out;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {long_digits, std::nullopt},
      {"+7", 7},
      {"7.5", 8},
      {"-7.5", -8},
      {"12.5", 13},
      {"-0.5", -1},
      {"1e3", 1000},
      {"1e400", std::nullopt},
      {"abc", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"99999999999999999999", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {" 42 ", 42},
  };
  for (const auto& c : cases) EXPECT_EQ(docx_parse_int(c.in), c.out) << c.in;
}

TEST(DocxReadValues, ParseFloatWithUnits) {
  struct Case {
    std::string_view in;
    float divisor;
    std::optional<float> out;
  };
  const Case cases[] = {
      {"240", 20, 12.0f},     {"1in", 20, 72.0f},      {"2.54cm", 20, 72.0f},  {"25.4mm", 20, 72.0f},
      {"1 pc", 20, 12.0f},    {"1pi", 20, 12.0f},      {"4px", 20, 3.0f},      {"12700emu", 20, 1.0f},
      {"12 PT", 20, 12.0f},   {"1e9", 20, 14400.0f},   {"-1e9", 20, -14400.0f}, {"12em", 20, std::nullopt},
      {"1.2.3", 20, std::nullopt}, {"-", 20, std::nullopt}, {"e5", 20, std::nullopt}, {"", 20, std::nullopt},
      {"24", 2, 12.0f},       {"1e", 20, std::nullopt}, {".5pt", 20, 0.5f},
  };
  for (const auto& c : cases) {
    const auto v = docx_parse_float(c.in, c.divisor);
    ASSERT_EQ(v.has_value(), c.out.has_value()) << c.in;
    if (v) {
      EXPECT_NEAR(*v, *c.out, 1e-4) << c.in;
    }
  }
  EXPECT_NEAR(*docx_parse_line_multiple("480"), 2.0f, 1e-6);
  EXPECT_NEAR(*docx_parse_line_multiple("24pt"), 2.0f, 1e-6);
  EXPECT_NEAR(*docx_parse_line_multiple("360"), 1.5f, 1e-6);
  EXPECT_FALSE(docx_parse_line_multiple("x"));
}

TEST(DocxReadValues, TwipsAttributes) {
  auto doc = parse("<w:ind xmlns:w='x' w:left='32768' w:right='1.5in' w:a='40000' w:before='65536' "
                   "w:after='65556' w:b='240' w:c='-240' hanging='20'/>");
  const auto e = doc.root();
  EXPECT_NEAR(*docx_attr_twips_i16(e, "w:left"), -1638.4f, 1e-3);
  EXPECT_NEAR(*docx_attr_twips_i16(e, "w:right"), 108.0f, 1e-4);
  EXPECT_NEAR(*docx_attr_twips_i16(e, "w:a"), -1276.8f, 1e-3);
  EXPECT_NEAR(*docx_attr_twips_u16(e, "w:before"), 0.0f, 1e-6);
  EXPECT_NEAR(*docx_attr_twips_u16(e, "w:after"), 1.0f, 1e-6);
  EXPECT_NEAR(*docx_attr_twips_u16(e, "w:b"), 12.0f, 1e-6);
  EXPECT_NEAR(*docx_attr_twips_u16(e, "w:c"), -12.0f, 1e-6);
  EXPECT_NEAR(*docx_attr_float(e, "w:hanging"), 1.0f, 1e-6);  // found by its local name
  EXPECT_FALSE(docx_attr_float(e, "w:missing"));
}

TEST(DocxReadValues, PictureAdjustments) {
  auto doc = parse("<r xmlns:a='x'><a:blip><a:alphaModFix amt='60000'/><a:lum bright='150000' contrast='-20000'/>"
                   "</a:blip><a:blip><a:alphaModFix amt='-1'/></a:blip><a:blip><a:alphaModFix amt='100001'/>"
                   "<a:lum bright='x'/></a:blip></r>");
  std::vector<wordmodel::PicFx> fx;
  for (auto c : doc.root().children()) fx.push_back(docx_read_pic_fx(c.element()));
  ASSERT_EQ(fx.size(), 3u);
  EXPECT_EQ(fx[0].transparency, 40000);
  EXPECT_EQ(fx[0].bright, 100000);
  EXPECT_EQ(fx[0].contrast, -20000);
  EXPECT_EQ(fx[1].transparency, 100000);
  EXPECT_EQ(fx[2].transparency, 0);
  EXPECT_EQ(fx[2].bright, 0);
}

TEST(DocxReadValues, StyleNames) {
  EXPECT_EQ(docx_style_display_name("footnote text"), "Footnote Text");
  EXPECT_EQ(docx_style_display_name("Footnote text"), "Footnote text");
  EXPECT_EQ(docx_style_display_name("toc 3"), "TOC 3");
  EXPECT_EQ(docx_style_display_name("index 2"), "Index 2");
  EXPECT_EQ(docx_style_display_name("heading 0"), "Heading 0");
  EXPECT_EQ(docx_style_display_name("heading 10"), "heading 10");
  EXPECT_EQ(docx_style_display_name("toa heading"), "TOA Heading");
  EXPECT_EQ(docx_heading_level("Heading 1"), 0);
  EXPECT_EQ(docx_heading_level("HEADING 9"), 8);
  EXPECT_EQ(docx_heading_level(" heading 3 "), 2);
  for (std::string_view bad : {"heading 0", "heading 10", "heading +1", "heading"})
    EXPECT_FALSE(docx_heading_level(bad)) << bad;
}

TEST(DocxReadValues, XmlNames) {
  for (std::string_view ok : {"w:p", "p", "_x", "\xC3\xA9t\xC3\xA9", "a-b.c"}) EXPECT_TRUE(xml_is_qname(ok)) << ok;
  for (std::string_view bad : {"a:b:c", ":p", "p:", "1p", "", "\xFF"}) EXPECT_FALSE(xml_is_qname(bad)) << bad;
  EXPECT_FALSE(xml_is_ncname("w:p"));
}

TEST(DocxReadValues, KeptGlossaryLine) {
  const std::string t = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/glossaryDocument";
  const std::string strict = "http://purl.oclc.org/ooxml/officeDocument/relationships/glossaryDocument";
  EXPECT_EQ(docx_kept_glossary_target("D\t" + t + "\tword/glossary/document.xml"), "word/glossary/document.xml");
  EXPECT_EQ(docx_kept_glossary_target("D\t" + strict + "\tg.xml"), "g.xml");
  EXPECT_FALSE(docx_kept_glossary_target("P\t" + t + "\tg.xml"));
  EXPECT_FALSE(docx_kept_glossary_target("D\t" + t + "\tg.xml\textra"));
  EXPECT_FALSE(docx_kept_glossary_target("D\t" + t));
}

TEST(DocxReadValues, RectCropAndThemeFonts) {
  auto doc = parse("<r xmlns:a='x'><a:fillToRect l='50000' t='200000000' r='x'/>"
                   "<v:imagedata cropleft='10%' croptop='32768f' cropright='2' cropbottom='-1'/></r>");
  auto it = doc.root().children().begin();
  const auto rect = docx_read_pct_rect((*it).element(), "l", "t", "r", "b");
  EXPECT_EQ(rect, (std::array<float, 4>{50, 100000, 0, 0}));
  ++it;
  const auto crop = vml_read_crop((*it).element());
  EXPECT_NEAR(crop[0], 0.1f, 1e-6);
  EXPECT_NEAR(crop[1], 0.5f, 1e-6);
  EXPECT_EQ(crop[2], 1.0f);
  EXPECT_EQ(crop[3], 0.0f);
  EXPECT_TRUE(docx_theme_font_ok("Jpan", "MS Mincho"));
  EXPECT_FALSE(docx_theme_font_ok("Jpan", ""));
  EXPECT_FALSE(docx_theme_font_ok(std::string(256, 'a'), "x"));
  EXPECT_FALSE(docx_theme_font_ok("Jpan", "a\tb"));
}

TEST(DocxReadValues, PrefixScan) {
  auto doc = parse("<x xmlns:w='u' a=' w:footnote ' b='a:b:c' c='plain'>m:oMath</x>");
  std::vector<std::string> prefixes;
  docx_mc_prefix_scan(doc.root(), [&](std::string_view p) { prefixes.emplace_back(p); });
  EXPECT_EQ(prefixes, (std::vector<std::string>{"w", "m"}));
}

TEST(DocxReadValues, TocAndAddinFields) {
  for (std::string_view yes : {"TOC \\o \"1-3\"", "  toc", "ADDIN ZOTERO_ITEM", "addinfo", "\xC2\xA0TOC"})
    EXPECT_TRUE(docx_is_toc_or_addin(yes)) << yes;
  for (std::string_view no : {"TOCX", "PAGE", "", " ADDI"}) EXPECT_FALSE(docx_is_toc_or_addin(no)) << no;
}

TEST(DocxWriteStartTag, Probes) {
  std::set<std::string> names;
  xml_namespace_names("<w:document xmlns=\"d\" xmlns:w=\"w\" xmlnsx=\"no\" w:a='1'>", names);
  EXPECT_EQ(names, (std::set<std::string>{"xmlns", "xmlns:w"}));

  NamespaceDeclIterator it("<r xmlns:a='say \"hi\"' xmlns:b=\"plain\" other=\"1\" xmlns:c='x'/>");
  auto d = xml_plain_namespace_decl(it);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->key, "xmlns:b");
  EXPECT_EQ(d->raw_value, "plain");
  d = xml_plain_namespace_decl(it);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->key, "xmlns:c");
  EXPECT_FALSE(xml_plain_namespace_decl(it));

  EXPECT_TRUE(compat_setting_is_mode("<w:compatSetting w:name=\"compatibilityMode\" w:val=\"15\"/>"));
  EXPECT_FALSE(compat_setting_is_mode("<w:compatSetting w:name=\"compatibilitymode\"/>"));
  EXPECT_FALSE(compat_setting_is_mode("<w:compatSetting x:name=\"compatibilityMode\"/>"));
  EXPECT_FALSE(compat_setting_is_mode("<w:compatSetting broken w:name=\"compatibilityMode"));
}

}  // namespace
}  // namespace loom::docx
