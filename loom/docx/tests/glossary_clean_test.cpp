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
