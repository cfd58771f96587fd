// The settings merge: the scanner, the keep decision, the merge of a fresh settings part into
// the kept one, and the compat merge.
#include <gtest/gtest.h>

#include "loom/docx/package.hpp"
#include "loom/docx/settings_merge.hpp"

#include <algorithm>

namespace loom::docx {
namespace {

namespace wm = wordmodel;

constexpr std::string_view kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kRoot =
    "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";

std::string settings(std::string_view children, std::string_view root = kRoot) {
  return std::string(kDecl) + std::string(root) + std::string(children) + "</w:settings>";
}

std::string merged(std::string_view kept, std::string_view fresh_children) {
  wm::WordDocument doc;
  doc.passthrough.insert_or_assign("penloom:settings.orig", Arc<std::string>::make(std::string(kept)));
  return docx_merge_settings(settings(fresh_children), doc);
}

TEST(DocxWriteSettingsMerge, Scanner) {
  const std::string text = settings("<w:zoom w:percent=\"100\"/><!-- a > comment --><?pi x?><w:rsids a=\"x>y\">"
                                    "<w:rsid w:val=\"1\"/><w:rsid w:val=\"2\"></w:rsid></w:rsids>");
  const auto scan = xml_scan_children(text, "w:settings");
  ASSERT_TRUE(scan);
  ASSERT_EQ(scan->children.size(), 2u);
  EXPECT_EQ(scan->children[0].name, "w:zoom");
  EXPECT_EQ(text.substr(scan->children[0].start, scan->children[0].end - scan->children[0].start),
            "<w:zoom w:percent=\"100\"/>");
  EXPECT_EQ(scan->children[1].name, "w:rsids");
  EXPECT_EQ(text.substr(scan->children[1].end, 13), "</w:settings>");
  EXPECT_EQ(text.substr(0, scan->contentStart), std::string(kDecl) + std::string(kRoot));
  const std::string refused[] = {
      settings("<![CDATA[x]]>"), settings("<!DOCTYPE x>"), settings("<w:a>"), settings("</w:a>"),
      std::string(kDecl) + "<w:settings/>", "<w:other/>"};
  for (const auto& r : refused) EXPECT_FALSE(xml_scan_children(r, "w:settings")) << r;
}

TEST(DocxWriteSettingsMerge, KeepDecision) {
  struct Case {
    const char* children;
    bool keep;
  };
  const Case cases[] = {
      {"<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"720\"/>", false},
      {"<w:zoom/><w:compat><w:compatSetting w:name=\"compatibilityMode\" w:uri=\"u\" w:val=\"15\"/></w:compat>", false},
      {"<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"15\"/><w:useFELayout/></w:compat>", true},
      {"<w:docVars><w:docVar w:name=\"a\" w:val=\"b\"/></w:docVars>", true},
      {"<w14:docId w14:val=\"1\"/>", true},
  };
  for (const auto& c : cases) EXPECT_EQ(docx_settings_worth_keeping(settings(c.children)), c.keep) << c.children;
  EXPECT_FALSE(docx_settings_worth_keeping("\xff\xfe"));
}

TEST(DocxWriteSettingsMerge, ModelWinsKeptRestStays) {
  const std::string kept = settings(
      "<w:zoom w:percent=\"150\"/><w:trackRevisions/><w:defaultTabStop w:val=\"708\"/><w:docVars><w:docVar "
      "w:name=\"a\" w:val=\"b\"/></w:docVars><w:rsids><w:rsidRoot w:val=\"00A1\"/></w:rsids>"
      "<w:themeFontLang w:val=\"en-US\"/><w:clrSchemeMapping w:bg1=\"light1\"/>"
      "<w:attachedSchema r:id=\"rId9\"/>");
  EXPECT_EQ(merged(kept, "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"720\"/>"),
            settings("<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"720\"/><w:docVars><w:docVar "
                     "w:name=\"a\" w:val=\"b\"/></w:docVars><w:rsids><w:rsidRoot w:val=\"00A1\"/></w:rsids>"
                     "<w:themeFontLang w:val=\"en-US\"/><w:clrSchemeMapping w:bg1=\"light1\"/>"));
}

TEST(DocxWriteSettingsMerge, NewModelledChildTakesItsRank) {
  const std::string kept = settings("<w:zoom w:percent=\"100\"/><w:doNotTrackMoves/><w:defaultTabStop w:val=\"720\"/>");
  EXPECT_EQ(merged(kept, "<w:zoom w:percent=\"100\"/><w:trackRevisions/><w:doNotTrackMoves/>"
                         "<w:defaultTabStop w:val=\"720\"/><w:characterSpacingControl w:val=\"doNotCompress\"/>"),
            settings("<w:zoom w:percent=\"100\"/><w:trackRevisions/><w:doNotTrackMoves/><w:defaultTabStop "
                     "w:val=\"720\"/><w:characterSpacingControl w:val=\"doNotCompress\"/>"));
}

TEST(DocxWriteSettingsMerge, KeptMathAndCompat) {
  const std::string root_m = std::string(kRoot).insert(kRoot.size() - 1,
      " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"");
  const std::string kept = settings(
      "<w:compat><w:useFELayout/><w:compatSetting w:name=\"other\" w:val=\"1\"/>"
      "<w:compatSetting w:name=\"compatibilityMode\" w:val=\"14\"/></w:compat><m:mathPr><m:mathFont m:val=\"X\"/></m:mathPr>",
      root_m);
  const std::string fresh_compat =
      "<w:compat><w:doNotExpandShiftReturn/><w:compatSetting w:name=\"compatibilityMode\" w:val=\"15\"/></w:compat>";
  EXPECT_EQ(merged(kept, fresh_compat + "<m:mathPr><m:mathFont m:val=\"Y\"/></m:mathPr>"),
            settings("<w:compat><w:doNotExpandShiftReturn/><w:useFELayout/><w:compatSetting w:name=\"other\" w:val=\"1\"/>"
                     "<w:compatSetting w:name=\"compatibilityMode\" w:val=\"15\"/></w:compat>"
                     "<m:mathPr><m:mathFont m:val=\"X\"/></m:mathPr>",
                     root_m));
  // An empty kept compat with nothing to say disappears.
  EXPECT_EQ(merged(settings("<w:zoom/><w:compat/>"), "<w:zoom/>"), settings("<w:zoom/>"));
  EXPECT_EQ(docx_merge_compat("<w:compat/>", ""), "");
}

TEST(DocxWriteSettingsMerge, AbandonedForTheFreshPart) {
  const std::string fresh_children = "<w:zoom w:percent=\"100\"/><m:mathPr><m:mathFont m:val=\"Y\"/></m:mathPr>";
  const std::string fresh = settings(fresh_children);
  // No "m" declared in the kept root; a CDATA section; not UTF-8.
  EXPECT_EQ(merged(settings("<w:zoom/>"), fresh_children), fresh);
  EXPECT_EQ(merged(settings("<w:zoom/><![CDATA[x]]>"), "<w:zoom/>"), settings("<w:zoom/>"));
  EXPECT_EQ(merged(settings("<w:docVars>\xff</w:docVars>"), "<w:zoom/>"), settings("<w:zoom/>"));
  wm::WordDocument none;
  EXPECT_EQ(docx_merge_settings(fresh, none), fresh);
}

// The rest of a written package is Transitional: a Strict kept part comes out in the
// Transitional namespaces, its kept children with it, and the fresh elements as written.
TEST(DocxWriteSettingsMerge, StrictKeptPartComesOutTransitional) {
  const std::string strict_root =
      "<w:settings xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\" "
      "xmlns:r='http://purl.oclc.org/ooxml/officeDocument/relationships' "
      "xmlns:m=\"http://purl.oclc.org/ooxml/officeDocument/math\">";
  const std::string transitional_root =
      "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships' "
      "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\">";
  const std::string kept = settings(
      "<w:mailMerge><w:mainDocumentType w:val=\"formLetters\"/></w:mailMerge><w:footnotePr><w:footnote w:id=\"-1\"/>"
      "</w:footnotePr><w:rsids><w:rsidRoot w:val=\"1\"/></w:rsids>",
      strict_root);
  const std::string fresh_merge =
      "<w:mailMerge xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:query/></w:mailMerge>";
  const std::string fresh_notes = "<w:footnotePr><w:footnote w:id=\"-1\"/><w:footnote w:id=\"0\"/></w:footnotePr>";
  EXPECT_EQ(merged(kept, fresh_merge + fresh_notes),
            settings(fresh_merge + fresh_notes + "<w:rsids><w:rsidRoot w:val=\"1\"/></w:rsids>", transitional_root));
}

TEST(DocxWriteSettingsMerge, CutKeptPartsEndWithAPart) {
  // Every prefix of a kept part: the merge gives the fresh part or a merged one that keeps the
  // kept prolog and ending; the keep decision answers.
  const std::string kept = settings(
      "<w:zoom w:percent=\"120\"/><!-- c --><w:compat><w:useFELayout/><w:compatSetting w:name=\"compatibilityMode\" "
      "w:val=\"14\"/></w:compat><w:mailMerge><w:query/></w:mailMerge><w:rsids><w:rsidRoot w:val=\"1\"/></w:rsids>");
  for (std::size_t n = 0; n <= kept.size(); ++n) {
    const std::string cut = kept.substr(0, n);
    (void)docx_settings_worth_keeping(cut);
    const std::string out = merged(cut, "<w:zoom w:percent=\"100\"/>");
    EXPECT_TRUE(out == settings("<w:zoom w:percent=\"100\"/>") || out.find("<w:zoom w:percent=\"100\"/>") != std::string::npos)
        << n;
  }
}

TEST(DocxWriteSettingsMerge, PackageWritesTheMergedPart) {
  wm::WordDocument doc;
  doc.settings.trackChanges = true;
  doc.passthrough.insert_or_assign(
      "penloom:settings.orig",
      Arc<std::string>::make(settings("<w:zoom w:percent=\"90\"/><w:docVars><w:docVar w:name=\"k\" w:val=\"v\"/>"
                                      "</w:docVars>")));
  const auto parts = docx_write_parts(doc, DocxKind::Document);
  ASSERT_TRUE(parts);
  const auto it = std::find_if(parts->begin(), parts->end(), [](const PackagePart& p) { return p.name == "word/settings.xml"; });
  ASSERT_NE(it, parts->end());
  EXPECT_TRUE(it->data.starts_with(std::string(kDecl) + std::string(kRoot))) << it->data;
  EXPECT_NE(it->data.find("<w:trackRevisions/>"), std::string::npos);
  EXPECT_NE(it->data.find("<w:docVars><w:docVar w:name=\"k\" w:val=\"v\"/></w:docVars>"), std::string::npos);
  EXPECT_EQ(it->data.find("w:percent=\"90\""), std::string::npos);
}

}  // namespace
}  // namespace loom::docx
