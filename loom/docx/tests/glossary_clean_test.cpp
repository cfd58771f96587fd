#include "loom/docx/glossary_clean.hpp"

#include <gtest/gtest.h>

namespace loom::docx {
namespace {

constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:glossaryDocument "
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\" xmlns:o=\"urn:other\">";

TEST(DocxWriteGlossaryClean, AttributesAndPresence) {
  const std::string body =
      std::string(kHead) +
      "<w:ins w:id=\"1\" w:author=\"Ann &amp; Co\" w:date='2024-01-01' w:initials=\"AC\">text &lt; here<!-- c --></w:ins>"
      "<w15:person w15:author=\"Ann\"><w15:presenceInfo w15:providerId=\"AD\" w15:userId=\"ann@x\"><x/></w15:presenceInfo>"
      "</w15:person><o:e author=\"keep\" dateUtc=\"2024\"/><w:p author=\"main\" o:q='say \"hi\"'/></w:glossaryDocument>";
  const struct {
    bool personal, dates;
    std::string_view want;
  } cases[] = {
      {false, true,
       "<w:ins w:id=\"1\" w:author=\"Ann &amp; Co\" w:initials=\"AC\">text &lt; here<!-- c --></w:ins><w15:person "
       "w15:author=\"Ann\"><w15:presenceInfo w15:providerId=\"AD\" w15:userId=\"ann@x\"><x/></w15:presenceInfo></w15:person>"
       "<o:e author=\"keep\"/><w:p author=\"main\" o:q=\"say &quot;hi&quot;\"/></w:glossaryDocument>"},
      {true, false,
       "<w:ins w:id=\"1\" w:author=\"Author\" w:date=\"2024-01-01\" w:initials=\"A\">text &lt; here<!-- c --></w:ins>"
       "<w15:person w15:author=\"Author\"></w15:person><o:e author=\"keep\" dateUtc=\"2024\"/><w:p author=\"Author\" "
       "o:q=\"say &quot;hi&quot;\"/></w:glossaryDocument>"},
  };
  for (const auto& c : cases) {
    const auto out = docx_clean_kept_xml(body, c.personal, c.dates);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, std::string(kHead) + std::string(c.want));
  }
}

TEST(DocxWriteGlossaryClean, RefusalsAndNames) {
  EXPECT_FALSE(docx_clean_kept_xml("\xFF\xFE<\0a\0/\0>\0", true, true));
  EXPECT_FALSE(docx_clean_kept_xml("<a><b></a>", true, true));
  EXPECT_FALSE(docx_clean_kept_xml(std::string("<a>\0</a>", 8), true, true));
  const std::string untouched = "<?xml version=\"1.0\"?>\n<a   x = 'y' >\n  <b/>\n</a >\n";
  EXPECT_EQ(docx_clean_kept_xml(untouched, true, true), std::optional<std::string>("<?xml version=\"1.0\"?>\n<a x=\"y\">\n  <b/>\n</a >\n"));
  EXPECT_EQ(docx_clean_kept_xml("\xEF\xBB\xBF<a/>", true, true), std::optional<std::string>("\xEF\xBB\xBF<a/>"));
  EXPECT_FALSE(docx_clean_kept_xml("<w15:presenceInfo xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\">",
                                   true, false));
  EXPECT_TRUE(docx_kept_part_is_xml("word/glossary/document.xml"));
  EXPECT_TRUE(docx_kept_part_is_xml("customXml/item1.XML"));
  EXPECT_TRUE(docx_kept_part_is_xml("a.rels.xml"));
  EXPECT_FALSE(docx_kept_part_is_xml("word/media/image1.png"));
}

}  // namespace
}  // namespace loom::docx

#include "loom/docx/package.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

void keep(wm::WordDocument& doc, const std::string& key, std::string value) {
  doc.passthrough.insert_or_assign(key, Arc<std::string>::make(std::move(value)));
}

std::string part(const std::vector<PackagePart>& parts, std::string_view name) {
  for (const auto& p : parts)
    if (p.name == name) return p.data;
  return "(missing)";
}

wm::WordDocument with_kept_glossary(std::string document) {
  wm::WordDocument doc;
  keep(doc, "word/glossary/document.xml", std::move(document));
  keep(doc, "word/glossary/media/image1.png", "\x89PNG w:author=\"x\"");
  keep(doc, "penloom:embedded.parts",
       "P\tword/glossary/document.xml\tapplication/vnd.openxmlformats-officedocument.wordprocessingml.document.glossary+xml\n"
       "P\tword/glossary/media/image1.png\timage/png\n"
       "R\tword/glossary/document.xml\trId1\thttp://schemas.openxmlformats.org/officeDocument/2006/relationships/image\t"
       "word/glossary/media/image1.png\tI\n");
  keep(doc, "penloom:unmodelled.roots",
       "D\thttp://schemas.openxmlformats.org/officeDocument/2006/relationships/glossaryDocument\tword/glossary/document.xml\n");
  return doc;
}

TEST(DocxWriteGlossaryClean, KeptGlossaryInThePackage) {
  const std::string source =
      "<w:glossaryDocument xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:ins w:author=\"Ann\" w:date=\"2024-01-01\"/></w:glossaryDocument>";
  wm::WordDocument doc = with_kept_glossary(source);
  auto kept = docx_write_parts(doc, DocxKind::Document);
  ASSERT_TRUE(kept);
  EXPECT_EQ(part(*kept, "word/glossary/document.xml"), source);

  doc.settings.removePersonalInfo = true;
  auto cleaned = docx_write_parts(doc, DocxKind::Document);
  ASSERT_TRUE(cleaned);
  EXPECT_NE(part(*cleaned, "word/glossary/document.xml").find("<w:ins w:author=\"Author\" w:date=\"2024-01-01\"/>"),
            std::string::npos);
  EXPECT_EQ(part(*cleaned, "word/glossary/media/image1.png"), "\x89PNG w:author=\"x\"");

  wm::WordDocument broken = with_kept_glossary("<w:glossaryDocument><w:ins>");
  broken.settings.removeDateTime = true;
  auto left_out = docx_write_parts(broken, DocxKind::Document);
  ASSERT_TRUE(left_out);
  EXPECT_EQ(part(*left_out, "word/glossary/document.xml"), "(missing)");
  EXPECT_EQ(part(*left_out, "word/_rels/document.xml.rels").find("glossaryDocument"), std::string::npos);
}

}  // namespace
}  // namespace loom::docx
