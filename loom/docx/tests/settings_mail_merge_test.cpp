// The kept settings part and the mail merge carry-over: what the reader keeps, and what the
// writer's settings merge makes of it.
#include "../src/settings_mail_merge.hpp"

#include <gtest/gtest.h>

#include "loom/testsupport/log_capture.hpp"
#include "read_test_support.hpp"

namespace {

using namespace loom::docx;
using namespace loom::docx::testing;
namespace wm = loom::wordmodel;

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kSourceType = std::string(kR) + "/mailMergeSource";
const std::string kHeaderType = std::string(kR) + "/mailMergeHeaderSource";

std::string settings_with(std::string_view inner) {
  return "<w:settings xmlns:w=\"" + std::string(kW) + "\" xmlns:r=\"" + std::string(kR) + "\">" + std::string(inner) +
         "</w:settings>";
}

std::string rel(std::string_view id, std::string_view type, std::string_view target, std::string_view mode) {
  std::string out = "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(type) + "\" Target=\"" +
                    std::string(target) + "\"";
  if (!mode.empty()) out += " TargetMode=\"" + std::string(mode) + "\"";
  return out + "/>";
}

std::string rels_doc(std::string_view inner) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + std::string(inner) +
         "</Relationships>";
}

wm::KeptData kept(std::optional<std::string> settings, std::optional<std::string> rels) {
  wm::KeptData k;
  if (settings) k.emplace(std::string(kKeptSettingsOrig), loom::Arc<std::string>::make(*settings));
  if (rels) k.emplace(std::string(kKeptSettingsMailMergeRels), loom::Arc<std::string>::make(*rels));
  return k;
}

TEST(DocxReadSettingsMerge, CarriesExternalSources) {
  const std::string merge =
      "<w:mailMerge><w:mainDocumentType w:val=\"formLetters\"/><w:dataSource r:id=\"rId1\"/>"
      "<w:odso><w:src r:id=\"rId1\"/></w:odso></w:mailMerge>";
  PartRels rels;
  rels.add(std::string(kR) + "/attachedTemplate", "file:///t.dotx", true);
  auto carried = docx_carry_mail_merge(
      kept(settings_with(merge), rels_doc(rel("rId1", kSourceType, "file:///C:/data.xlsx", "external"))), rels);
  ASSERT_TRUE(carried) << carried.error().message();
  ASSERT_TRUE(*carried);
  // One new relationship for both references, after the template's.
  ASSERT_EQ(rels.entries().size(), 2u);
  EXPECT_EQ(rels.entries()[1].id, "rId2");
  EXPECT_EQ(rels.entries()[1].type, kSourceType);
  EXPECT_EQ(rels.entries()[1].target, "file:///C:/data.xlsx");
  EXPECT_TRUE(rels.entries()[1].external);
  EXPECT_EQ(**carried,
            "<w:mailMerge xmlns:w=\"" + std::string(kW) + "\" xmlns:r=\"" + std::string(kR) +
                "\"><w:mainDocumentType w:val=\"formLetters\"/><w:dataSource r:id=\"rId2\"/>"
                "<w:odso><w:src r:id=\"rId2\"/></w:odso></w:mailMerge>");
}

TEST(DocxReadSettingsMerge, NothingToCarry) {
  PartRels rels;
  auto none = docx_carry_mail_merge({}, rels);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  // Kept settings without a mail merge, or unreadable ones without relationships: nothing.
  EXPECT_FALSE(*docx_carry_mail_merge(kept(settings_with("<w:zoom w:percent=\"90\"/>"), std::nullopt), rels));
  EXPECT_FALSE(*docx_carry_mail_merge(kept("<w:settings", std::nullopt), rels));
  EXPECT_TRUE(rels.empty());
}

TEST(DocxReadSettingsMerge, Refusals) {
  const auto ok_rel = rel("rId1", kSourceType, "file:///d.csv", "External");
  struct Case {
    std::optional<std::string> settings, rels;
    std::string text;
  };
  const Case cases[] = {
      {std::nullopt, rels_doc(ok_rel), "retained mail merge settings are missing"},
      {settings_with("<w:zoom/>"), rels_doc(ok_rel), "retained mail merge settings are missing"},
      {"<w:settings", rels_doc(ok_rel), "unreadable retained settings: "},
      {settings_with("<w:mailMerge/><w:mailMerge/>"), std::nullopt, "multiple mailMerge elements"},
      {settings_with("<w:mailMerge><w:dataSource r:id=\"rId1\"/></w:mailMerge>"),
       rels_doc(rel("rId1", kSourceType, "file:///d.csv", "")),
       "unsupported or empty source relationship rId1; only external mail merge sources are preserved"},
      {settings_with("<w:mailMerge><w:headerSource r:id=\"rId1\"/></w:mailMerge>"), rels_doc(ok_rel),
       "unsupported or empty source relationship rId1; only external mail merge sources are preserved"},
      {settings_with("<w:mailMerge><w:dataSource r:id=\"rId1\"/></w:mailMerge>"),
       rels_doc(rel("rId1", kSourceType, "  ", "External")),
       "unsupported or empty source relationship rId1; only external mail merge sources are preserved"},
      {settings_with("<w:mailMerge><w:dataSource r:id=\"rId1\"/></w:mailMerge>"), rels_doc(ok_rel + ok_rel),
       "ambiguous source relationship rId1"},
      {settings_with("<w:mailMerge><w:dataSource r:id=\"rId9\"/></w:mailMerge>"), rels_doc(ok_rel),
       "missing source relationship rId9"},
      {settings_with("<w:mailMerge><w:dataSource r:id=\"  \"/></w:mailMerge>"), rels_doc(ok_rel),
       "expected one nonempty source relationship ID"},
      {settings_with("<w:mailMerge><w:dataSource/></w:mailMerge>"), rels_doc(ok_rel),
       "expected one nonempty source relationship ID"},
      {settings_with("<w:mailMerge><x:odd xmlns:x=\"urn:x\"/></w:mailMerge>"), rels_doc(ok_rel),
       "unrecognised namespace in mailMerge"},
      {settings_with("<w:mailMerge/>"), std::string(1'048'577, ' '), "retained source relationships exceed 1 MiB"},
      {settings_with("<w:mailMerge/>"), "<Relationships", "unreadable retained source relationships: "},
  };
  for (const auto& c : cases) {
    PartRels rels;
    auto r = docx_carry_mail_merge(kept(c.settings, c.rels), rels);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().kind, DocxError::Kind::MailMerge);
    EXPECT_TRUE(r.error().message().starts_with("mail merge: " + c.text)) << r.error().message();
  }
}

TEST(DocxReadSettingsMerge, RelationshipsFollowTheRootFlavour) {
  PartRels rels;
  rels.add_with_id("rId1", std::string(kR) + "/attachedTemplate", "t.dotx", true);
  rels.add_with_id("rId2", kSourceType, "file:///d.csv", true);
  rels.add_with_id("rId3", "http://purl.oclc.org/ooxml/officeDocument/relationships/mailMergeHeaderSource", "h.csv",
                   true);
  auto strict = docx_settings_relationships(
      "<?xml version=\"1.0\"?><!-- c --><w:settings xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:zoom/></w:settings>",
      rels);
  ASSERT_TRUE(strict) << strict.error().message();
  EXPECT_EQ(strict->entries()[0].type, std::string(kR) + "/attachedTemplate");
  EXPECT_EQ(strict->entries()[1].type, "http://purl.oclc.org/ooxml/officeDocument/relationships/mailMergeSource");
  auto transitional = docx_settings_relationships(settings_with("<w:zoom/>"), rels);
  ASSERT_TRUE(transitional);
  EXPECT_EQ(transitional->entries()[2].type, kHeaderType);
  EXPECT_EQ(transitional->entries()[2].id, "rId3");

  EXPECT_EQ(docx_settings_relationships("<x:settings xmlns:x=\"urn:other\"></x:settings>", rels).error().message(),
            "mail merge: unsupported settings namespace");
  // Empty-element tags are passed over on the way to the root.
  EXPECT_EQ(docx_settings_relationships("<?xml version=\"1.0\"?><w:settings/>", rels).error().message(),
            "mail merge: missing settings root");
  EXPECT_EQ(docx_settings_relationships("<!-- never closed", rels).error().kind, DocxError::Kind::MalformedXml);
}

TEST(DocxReadSettingsMerge, KeptRelationshipsLimits) {
  std::vector<PartRels::Entry> many(1024, PartRels::Entry{"rId1", "t", "x", false});
  EXPECT_TRUE(write_kept_settings_rels(many));
  many.push_back(many.back());
  EXPECT_EQ(write_kept_settings_rels(many).error().message(),
            "limit exceeded: too many mail merge settings relationships");
  const std::vector<PartRels::Entry> big{{"rId1", "t", std::string(1'048'600, 'a'), true}};
  EXPECT_EQ(write_kept_settings_rels(big).error().message(),
            "limit exceeded: mail merge settings relationships exceed 1 MiB");
  const std::vector<PartRels::Entry> one{{"rId1", kSourceType, "file:///a&b.csv", true}};
  EXPECT_EQ(*write_kept_settings_rels(one),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
                kSourceType + "\" Target=\"file:///a&amp;b.csv\" TargetMode=\"External\"/></Relationships>");
}

TEST(DocxReadSettingsMerge, ReaderKeepsSettingsForTheWriter) {
  const auto read = [](std::string settings, std::string rels) {
    std::vector<loom::opc::OpcPartToWrite> parts{
        {"word/document.xml", bytes_of(document_xml("<w:p/>"))},
        {"word/_rels/document.xml.rels", bytes_of(rels_xml({{"rId1", "settings", "settings.xml"}}))},
        {"word/settings.xml", bytes_of(settings)}};
    if (!rels.empty()) parts.push_back({"word/_rels/settings.xml.rels", bytes_of(rels)});
    auto doc = read_docx_package(package_of(parts));
    EXPECT_TRUE(doc) << doc.error().message();
    return doc ? doc->passthrough : wm::KeptData{};
  };
  // Everything modelled: nothing kept.
  EXPECT_TRUE(read(settings_with("<w:zoom w:percent=\"120\"/><w:compat><w:compatSetting w:name=\"compatibilityMode\" "
                                 "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>"),
                   "")
                  .empty());
  // Something the model lacks: the part as stored, and no relationships.
  const auto rsids = settings_with("<w:rsids><w:rsidRoot w:val=\"00A1\"/></w:rsids>");
  const auto k = read(rsids, "");
  ASSERT_TRUE(k.contains(std::string(kKeptSettingsOrig)));
  EXPECT_EQ(*k.at(std::string(kKeptSettingsOrig)), rsids);
  EXPECT_FALSE(k.contains(std::string(kKeptSettingsMailMergeRels)));

  // A mail merge: the part and its relationships, which the carry-over then uses.
  const auto merge = settings_with("<w:mailMerge><w:dataSource r:id=\"rId7\"/></w:mailMerge>");
  const auto m = read(merge, rels_doc(rel("rId7", kSourceType, "file:///d.csv", "External")));
  ASSERT_TRUE(m.contains(std::string(kKeptSettingsMailMergeRels)));
  PartRels rels;
  auto carried = docx_carry_mail_merge(m, rels);
  ASSERT_TRUE(carried) << carried.error().message();
  ASSERT_TRUE(*carried);
  EXPECT_NE(carried->value().find("r:id=\"rId1\""), std::string::npos);
  ASSERT_EQ(rels.entries().size(), 1u);
  EXPECT_EQ(rels.entries()[0].target, "file:///d.csv");
}

TEST(DocxReadSettingsMerge, TooManyRelationshipsKeepsThePartOnly) {
  std::string rels;
  for (int i = 0; i < 1025; ++i) rels += rel("rId" + std::to_string(i), kSourceType, "file:///d.csv", "External");
  loom::testsupport::LogCapture capture;
  std::vector<loom::opc::OpcPartToWrite> parts{
      {"word/document.xml", bytes_of(document_xml("<w:p/>"))},
      {"word/_rels/document.xml.rels", bytes_of(rels_xml({{"rId1", "settings", "settings.xml"}}))},
      {"word/settings.xml", bytes_of(settings_with("<w:mailMerge/>"))},
      {"word/_rels/settings.xml.rels", bytes_of(rels_doc(rels))}};
  auto doc = read_docx_package(package_of(parts));
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->passthrough.contains(std::string(kKeptSettingsOrig)));
  EXPECT_FALSE(doc->passthrough.contains(std::string(kKeptSettingsMailMergeRels)));
  const auto messages = capture.messages();
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      "docx: not keeping mail merge relationships: limit exceeded: too many mail merge settings "
                      "relationships"),
            messages.end());
}

}  // namespace

namespace {

wm::Settings settings_read(const std::string& inner) {
  std::vector<loom::opc::OpcPartToWrite> parts{
      {"word/document.xml", bytes_of(document_xml("<w:p/>"))},
      {"word/_rels/document.xml.rels", bytes_of(rels_xml({{"rId1", "settings", "settings.xml"}}))},
      {"word/settings.xml", bytes_of(settings_with(inner))}};
  auto doc = read_docx_package(package_of(parts));
  EXPECT_TRUE(doc);
  return doc ? doc->settings : wm::Settings{};
}

TEST(DocxReadSettingsProtection, Table) {
  using Hash = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    std::string attrs;
    std::optional<std::string> protection;
    bool formatting;
    Hash hash;
  };
  const std::string salt1025(1025, 's');
  const Case cases[] = {
      {"w:edit=\"readOnly\" w:enforcement=\"1\"", "readOnly", false, {}},
      {"w:edit=\"readOnly\"", "readOnly", false, {}},
      {"w:edit=\"readOnly\" w:enforcement=\"0\"", std::nullopt, false, {}},
      {"w:edit=\"readOnly\" w:enforcement=\"False\"", "readOnly", false, {}},
      {"w:edit=\"none\"", std::nullopt, false, {}},
      {"w:edit=\"none\" w:formatting=\"1\"", "none", true, {}},
      {"w:edit=\"forms\" w:formatting=\"false\"", "forms", false, {}},
      {"w:formatting=\"False\"", "none", true, {}},
      {"w:edit=\"comments\" w:saltValue=\"" + salt1025 + "\" hashValue=\"h\" w:algorithmName=\"SHA-512\" w:spinCount=\"\"",
       "comments", false, Hash{{"w:algorithmName", "SHA-512"}, {"w:hashValue", "h"}}},
  };
  for (const auto& c : cases) {
    const auto s = settings_read("<w:documentProtection " + c.attrs + "/>");
    EXPECT_EQ(s.protection, c.protection) << c.attrs.substr(0, 60);
    EXPECT_EQ(s.protectFormatting, c.formatting) << c.attrs.substr(0, 60);
    EXPECT_EQ(s.protectHash, c.hash) << c.attrs.substr(0, 60);
  }
  // Not enforced: what an earlier element set stays.
  const auto kept = settings_read(
      "<w:documentProtection w:edit=\"trackedChanges\"/><w:documentProtection w:edit=\"readOnly\" w:enforcement=\"off\"/>");
  EXPECT_EQ(kept.protection, "trackedChanges");
}

}  // namespace

namespace {

TEST(DocxReadFontTableAndThemeSettings, RomanFontsAndEastAsianScript) {
  std::string fonts = "<w:fonts xmlns:w=\"" + std::string(kW) + "\">";
  fonts += "<w:font w:name=\"Times;Georgia;\"><w:family w:val=\"roman\"/></w:font>";
  fonts += "<w:font w:name=\"Arial\"><w:family w:val=\"swiss\"/></w:font>";
  fonts += "<w:font w:name=\"Capital\"><w:family w:val=\"Roman\"/></w:font>";
  fonts += "<w:font><w:family w:val=\"roman\"/></w:font>";
  for (int i = 0; i < 2500; ++i) fonts += "<w:font w:name=\"f" + std::to_string(i) + "\"><w:family w:val=\"roman\"/></w:font>";
  fonts += "</w:fonts>";
  const auto read = [&](const std::string& settings) {
    auto doc = read_docx_package(package_of({
        {"word/document.xml", bytes_of(document_xml("<w:p/>"))},
        {"word/_rels/document.xml.rels",
         bytes_of(rels_xml({{"rId1", "settings", "settings.xml"}, {"rId2", "fontTable", "fontTable.xml"}}))},
        {"word/settings.xml", bytes_of(settings_with(settings))},
        {"word/fontTable.xml", bytes_of(fonts)},
    }));
    EXPECT_TRUE(doc);
    return doc ? doc->settings : wm::Settings{};
  };
  const auto s = read("<w:themeFontLang w:val=\"en-US\" w:eastAsia=\"zh-CN\" w:bidi=\"ar-SA\"/>");
  ASSERT_EQ(s.romanFonts.size(), 2000u);
  EXPECT_EQ(std::vector<std::string>(s.romanFonts.begin(), s.romanFonts.begin() + 4),
            (std::vector<std::string>{"Times", "Georgia", "", "f0"}));
  EXPECT_EQ(s.themeEaScript, "Hans");
  EXPECT_FALSE(read("<w:themeFontLang w:eastAsia=\"en-GB\"/>").themeEaScript);
}

}  // namespace

namespace {

TEST(DocxReadFontTableAndThemeSettings, ColourMapping) {
  std::string theme = "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
                      "<a:clrScheme name=\"t\">";
  const char* slots[] = {"dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6",
                         "hlink", "folHlink"};
  for (int i = 0; i < 12; ++i)
    theme += std::string("<a:") + slots[i] + "><a:srgbClr val=\"0000" + (i < 10 ? "0" : "") + std::to_string(i) +
             "\"/></a:" + slots[i] + ">";
  theme += "</a:clrScheme></a:themeElements></a:theme>";
  const auto color = [&](const std::string& settings, std::string_view theme_color) {
    auto doc = read_docx_package(package_of({
        {"word/document.xml", bytes_of(document_xml("<w:p><w:r><w:rPr><w:color w:val=\"123456\" w:themeColor=\"" +
                                                    std::string(theme_color) + "\"/></w:rPr><w:t>x</w:t></w:r></w:p>"))},
        {"word/_rels/document.xml.rels",
         bytes_of(rels_xml({{"rId1", "settings", "settings.xml"}, {"rId2", "theme", "theme/theme1.xml"}}))},
        {"word/settings.xml", bytes_of(settings_with(settings))},
        {"word/theme/theme1.xml", bytes_of(theme)},
    }));
    EXPECT_TRUE(doc);
    decltype(wm::CharProps{}.color) out;
    if (doc)
      wm::for_each_paragraph(*doc->body[0], [&](const wm::Paragraph& p) {
        if (!p.runs.empty()) out = p.runs[0].props->color;
      });
    return out;
  };
  const auto dark = color("", "text1");
  const auto light = color("", "background1");
  ASSERT_TRUE(dark && light);
  EXPECT_NE(dark, light);
  // Text and background swapped; an unknown value keeps its slot.
  const std::string swapped = "<w:clrSchemeMapping w:bg1=\"dark1\" w:t1=\"light1\" w:accent1=\"purple\"/>";
  EXPECT_EQ(color(swapped, "text1"), light);
  EXPECT_EQ(color(swapped, "background1"), dark);
  EXPECT_EQ(color(swapped, "accent1"), color("", "accent1"));
}

}  // namespace

namespace {

TEST(DocxReadFontTableAndThemeSettings, ThemeFontsKept) {
  const auto read = [](const std::string& fonts) {
    const std::string theme = "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
                              "<a:fontScheme name=\"f\">" + fonts + "</a:fontScheme></a:themeElements></a:theme>";
    auto doc = read_docx_package(package_of({
        {"word/document.xml", bytes_of(document_xml("<w:p/>"))},
        {"word/_rels/document.xml.rels", bytes_of(rels_xml({{"rId2", "theme", "theme/theme1.xml"}}))},
        {"word/theme/theme1.xml", bytes_of(theme)},
    }));
    EXPECT_TRUE(doc);
    auto it = doc->passthrough.find("penloom:theme.fonts");
    return it == doc->passthrough.end() ? std::string("<none>") : *it->second;
  };
  EXPECT_EQ(read("<a:majorFont><a:latin typeface=\"Calibri Light\"/><a:ea typeface=\"\"/><a:cs typeface=\"Arial\"/>"
                 "<a:font script=\"Jpan\" typeface=\"Yu Gothic\"/><a:font script=\"Hang\"/></a:majorFont>"
                 "<a:minorFont><a:ea typeface=\"SimSun\"/><a:font script=\"Arab\" typeface=\"Times&#9;New\"/></a:minorFont>"),
            "major\tface\tcs\tArial\nmajor\tscript\tJpan\tYu Gothic\nminor\tface\tea\tSimSun\n");
  EXPECT_EQ(read("<a:majorFont><a:latin typeface=\"Calibri\"/></a:majorFont><a:minorFont/>"), "<none>");
}

}  // namespace
