// Canonical prefixes: documents that bind the vocabularies to other prefixes, or use the Strict
// namespace names, read as their transitional twins; the drawing-namespace corrections and the
// rewritten "Requires" lists.
#include <gtest/gtest.h>

#include "loom/docx/namespaces.hpp"
#include "loom/json/record.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/xml/tree.hpp"
#include "read_test_support.hpp"

namespace loom::docx {
namespace {

constexpr std::string_view kBody =
    "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Hello </w:t></w:r>"
    "<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:r><w:t>choice</w:t></w:r></mc:Choice>"
    "<mc:Fallback><w:r><w:t>fallback</w:t></w:r></mc:Fallback></mc:AlternateContent></w:p>";

std::string body_json(const std::string& document) {
  auto doc = docx_read_document_xml(document);
  if (!doc) return "error: " + doc.error().message();
  return json::to_compact(doc->body);
}

// The same body with every prefix renamed and the namespaces bound to those names.
std::string renamed(std::string_view w_uri) {
  std::string body(kBody);
  const auto swap = [&](std::string_view from, std::string_view to) {
    for (std::size_t at = body.find(from); at != std::string::npos; at = body.find(from, at + to.size()))
      body.replace(at, from.size(), to);
  };
  swap("w:", "ns0:");
  swap("mc:", "ns1:");
  swap("\"wps\"", "\"shp\"");
  return "<ns0:document xmlns:ns0=\"" + std::string(w_uri) +
         "\" xmlns:ns1=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
         " xmlns:shp=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><ns0:body>" +
         body + "</ns0:body></ns0:document>";
}

TEST(DocxReadNamespaces, OtherPrefixesAndStrictReadAsTransitional) {
  const std::string expected = body_json(testing::document_xml(kBody));
  ASSERT_NE(expected.find("choice"), std::string::npos) << expected;
  ASSERT_NE(expected.find("center"), std::string::npos) << expected;
  EXPECT_EQ(body_json(renamed("http://schemas.openxmlformats.org/wordprocessingml/2006/main")), expected);
  EXPECT_EQ(body_json(renamed("http://purl.oclc.org/ooxml/wordprocessingml/main")), expected);
  // The main namespace as the default namespace.
  std::string unprefixed(kBody);
  for (std::size_t at = unprefixed.find("w:"); at != std::string::npos; at = unprefixed.find("w:", at))
    unprefixed.erase(at, 2);
  EXPECT_EQ(body_json("<document xmlns=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
                      " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
                      " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><body>" +
                      unprefixed + "</body></document>"),
            expected);
  // An undeclared requirement is not understood: the fallback is read.
  EXPECT_NE(body_json("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><w:body>" +
                      std::string(kBody).replace(std::string(kBody).find("\"wps\""), 5, "\"zz\"") + "</w:body></w:document>")
                .find("fallback"),
            std::string::npos);
  // A root in an unknown namespace is not a document.
  EXPECT_TRUE(body_json("<w:document xmlns:w=\"urn:other\"><w:body/></w:document>").starts_with("error"));
}

TEST(DocxReadNamespaces, PrefixLookup) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"http://www.w3.org/XML/1998/namespace", "xml"},
      {"http://schemas.microsoft.com/office/word/2016/wordml/cid", "w16cid"},
      {"http://purl.oclc.org/ooxml/drawingml/main", "a"},
      {"http://schemas.openxmlformats.org/drawingml/2006/main", "a"},
      {"http://purl.oclc.org/ooxml/drawingml/chart", "?"},
      {"urn:other", "?"},
  };
  for (const auto& [uri, prefix] : cases) EXPECT_EQ(docx_prefix_for_namespace(uri), prefix) << uri;
  EXPECT_EQ(docx_namespace_table().size(), 48u);
  EXPECT_EQ(docx_namespace_table()[kDocxMainNamespaceCount - 1].first, "w16du");
}

// Element names of a parsed fragment, depth first.
std::string names_of(std::string_view text) {
  xml::XmlReadOptions options = xml::xml_default_options();
  options.name_mode = xml::XmlNameMode::Canonical;
  options.namespace_table = &docx_reader_namespaces();
  auto doc = xml::xml_parse_document(options, text);
  if (!doc) return "error";
  std::string out;
  const auto walk = [&](auto&& self, xml::XmlElement e) -> void {
    out += std::string(e.name()) + " ";
    for (auto n : e.children())
      if (auto c = n.element()) self(self, c);
  };
  walk(walk, doc->root());
  return out;
}

TEST(DocxReadNamespaces, DrawingNamespaceCorrections) {
  const std::string wp = " xmlns:x=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"";
  const std::string w06 = " xmlns:y=\"http://schemas.microsoft.com/office/word/2006/wordml\"";
  const std::pair<std::string, std::string_view> cases[] = {
      {"<x:inline" + wp + "><x:wsp><x:spPr/><x:txbx><x:txbxContent/></x:txbx></x:wsp><x:spPr/></x:inline>",
       "wp:inline wps:wsp wps:spPr wps:txbx w:txbxContent wp:spPr "},
      {"<x:inline" + wp + "><x:txbxContent/><x:wgp><x:grpSpPr/></x:wgp><x:wpc><x:bg/></x:wpc></x:inline>",
       "wp:inline wp:txbxContent wpg:wgp wpg:grpSpPr wpc:wpc wpc:bg "},
      {"<x:wsp" + wp + w06 + "><x:txbx><y:txbxContent/></x:txbx></x:wsp>", "wps:wsp wps:txbx w:txbxContent "},
      {"<y:txbxContent" + w06 + "/>", "?:txbxContent "},
  };
  for (const auto& [xml_text, names] : cases) EXPECT_EQ(names_of(xml_text), names) << xml_text;
}

TEST(DocxReadNamespaces, RequiresListsTakeCanonicalPrefixes) {
  const std::vector<xml::XmlNamespaceBinding> bindings = {
      {"x14", "http://schemas.microsoft.com/office/word/2010/wordml"},
      {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
      {"", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
  };
  const auto rewrite = [&](std::string_view v) { return docx_rewrite_requires_prefixes("mc:Choice", "Requires", v, bindings); };
  EXPECT_EQ(rewrite("x14 wps"), "w14 wps");
  EXPECT_EQ(rewrite(" x14\tzz "), "w14 ?");
  EXPECT_EQ(rewrite("xml"), "xml");
  EXPECT_EQ(rewrite("  "), "");
  std::string many;
  for (int i = 0; i < 64; ++i) many += "wps ";
  EXPECT_NE(rewrite(many), "?");
  EXPECT_EQ(rewrite(many + "wps"), "?");
  EXPECT_EQ(rewrite(std::string(129, 'a')), "?");
  EXPECT_EQ(rewrite(std::string(128, 'a')), "?");  // unbound, but a piece of its own
  EXPECT_FALSE(docx_rewrite_requires_prefixes("mc:Fallback", "Requires", "x14", bindings));
  EXPECT_FALSE(docx_rewrite_requires_prefixes("mc:Choice", "Other", "x14", bindings));
  // Inside a document: a choice that requires an understood namespace under another prefix is read.
  const std::string doc =
      "<w:document" + std::string(testing::kNs) + " xmlns:s=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
      "<w:body><w:p><mc:AlternateContent><mc:Choice Requires=\"s\"><w:r><w:t>choice</w:t></w:r></mc:Choice>"
      "<mc:Fallback><w:r><w:t>fallback</w:t></w:r></mc:Fallback></mc:AlternateContent></w:p></w:body></w:document>";
  EXPECT_NE(body_json(doc).find("choice"), std::string::npos) << body_json(doc);
}

}  // namespace
}  // namespace loom::docx
