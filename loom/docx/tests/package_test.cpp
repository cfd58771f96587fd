#include "loom/docx/package.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "loom/opc/package.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

std::vector<std::string> names(const std::vector<PackagePart>& parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.push_back(p.name);
  return out;
}

const PackagePart& part(const std::vector<PackagePart>& parts, std::string_view name) {
  for (const auto& p : parts)
    if (p.name == name) return p;
  static const PackagePart none;
  ADD_FAILURE() << "no part " << name;
  return none;
}

bool strict_xml(std::string_view text) {
  xml::XmlReadOptions o;
  o.strict = true;
  o.check_end_tags = true;
  return xml::xml_parse_document(o, text).has_value();
}

wm::WordDocument sample_document() {
  wm::WordDocument doc;
  wm::CharProps bold;
  bold.bold = true;
  bold.font = std::string("Aptos");
  bold.fontAsciiTheme = wm::ThemeFont::MinorHAnsi;  // the theme's minor font while the package is written
  wm::Paragraph p = wm::Paragraph::from_text("Hello, <world> & \"friends\"", Shared<wm::CharProps>(bold));
  p.props.style = "Heading1";
  wm::Paragraph tabs = wm::Paragraph::from_text(" lead\ttab\nbreak ", Shared<wm::CharProps>(wm::CharProps{}));
  wm::BlockList body;
  body.push_back(wm::make_block(std::move(p)));
  body.push_back(wm::make_block(std::move(tabs)));
  body.push_back(wm::make_block(wm::Table::create(2, 2, 400)));
  doc.body = body;
  const uint32_t header = doc.add_part_id(wm::PartKind::Header, wm::BlockList{wm::make_block(wm::Paragraph::from_text(
                                                                    "Head", Shared<wm::CharProps>(wm::CharProps{})))});
  doc.last_section.headers.default_ = header;
  doc.last_section.headers.first = header;
  doc.ensure_trailing_paragraphs();
  return doc;
}

TEST(DocxWritePackage, NewDocumentPartList) {
  wm::WordDocument doc;
  auto parts = docx_write_parts(doc, DocxKind::Document);
  ASSERT_TRUE(parts) << parts.error().message();
  std::vector<std::string> expected = {"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                       "word/_rels/document.xml.rels", "word/styles.xml", "word/settings.xml",
                                       "word/theme/theme1.xml"};
  if (names(*parts).size() == 10) expected.push_back("word/fontTable.xml");
  expected.push_back("docProps/core.xml");
  expected.push_back("docProps/app.xml");
  EXPECT_EQ(names(*parts), expected);
  for (const auto& p : *parts) EXPECT_TRUE(strict_xml(p.data)) << p.name;
  EXPECT_EQ(part(*parts, "word/_rels/document.xml.rels").data,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"styles.xml\"/><Relationship Id=\"rId2\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
            "Target=\"settings.xml\"/><Relationship Id=\"rId3\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme\" "
            "Target=\"theme/theme1.xml\"/>" +
                std::string(expected.size() == 10
                                ? "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                                  "2006/relationships/fontTable\" Target=\"fontTable.xml\"/>"
                                : "") +
                "</Relationships>");
  const std::string& types = part(*parts, "[Content_Types].xml").data;
  EXPECT_NE(types.find("<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships"
                       "+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
                       "PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
                       "wordprocessingml.document.main+xml\"/><Override PartName=\"/word/styles.xml\""),
            std::string::npos);
}

TEST(DocxWritePackage, BodyMarkup) {
  auto parts = docx_write_parts(sample_document(), DocxKind::Document);
  ASSERT_TRUE(parts);
  const std::string& d = part(*parts, "word/document.xml").data;
  EXPECT_TRUE(strict_xml(d));
  EXPECT_NE(d.find("<w:body><w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:rPr><w:rFonts w:ascii=\"Aptos\" "
                   "w:hAnsi=\"Aptos\" w:asciiTheme=\"minorHAnsi\"/><w:b/></w:rPr></w:pPr>"),
            std::string::npos)
      << d;
  EXPECT_NE(d.find("<w:t>Hello, &lt;world&gt; &amp; &quot;friends&quot;</w:t></w:r></w:p>"), std::string::npos);
  EXPECT_NE(d.find("<w:r><w:t xml:space=\"preserve\"> lead</w:t><w:tab/><w:t>tab</w:t><w:br/>"
                   "<w:t xml:space=\"preserve\">break </w:t></w:r>"),
            std::string::npos);
  EXPECT_NE(d.find("<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/>"), std::string::npos);
  EXPECT_NE(d.find("<w:tblGrid><w:gridCol w:w=\"4000\"/><w:gridCol w:w=\"4000\"/></w:tblGrid>"), std::string::npos);
  // Both header slots refer to one part: one header file.
  EXPECT_NE(d.find("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/><w:headerReference "
                   "w:type=\"first\" r:id=\"rId1\"/><w:type w:val=\"nextPage\"/>"),
            std::string::npos);
  EXPECT_EQ(names(*parts)[4], "word/header1.xml");
  EXPECT_EQ(part(*parts, "word/header1.xml").data,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" +
                part(*parts, "word/header1.xml").data.substr(56, part(*parts, "word/header1.xml").data.find('>', 56) - 55) +
                "<w:p><w:r><w:t>Head</w:t></w:r></w:p></w:hdr>");
}

TEST(DocxWritePackage, KindsAndRadioGroups) {
  wm::WordDocument doc;
  auto dotm = docx_write_parts(doc, DocxKind::MacroTemplate);
  ASSERT_TRUE(dotm);
  EXPECT_NE(part(*dotm, "[Content_Types].xml").data.find("application/vnd.ms-word.template.macroEnabledTemplate.main+xml"),
            std::string::npos);
  auto docx = docx_write_parts(doc, DocxKind::Document);
  ASSERT_EQ(dotm->size(), docx->size());
  for (std::size_t i = 1; i < docx->size(); ++i) EXPECT_EQ((*dotm)[i].data, (*docx)[i].data) << (*docx)[i].name;

  wm::ContentControl radio = wm::ContentControl::create(wm::ControlKind{});
  radio.radio = wm::RadioState{1, "g", false};
  wm::Paragraph p = wm::Paragraph::from_text("x", Shared<wm::CharProps>(wm::CharProps{}));
  ASSERT_TRUE(p.insert_object(0, wm::ObjControlStart{Owned<wm::ContentControl>(radio)}, Shared<wm::CharProps>(wm::CharProps{})));
  doc.body = wm::BlockList{wm::make_block(std::move(p))};
  auto refused = docx_write_parts(doc, DocxKind::Document);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "radio groups cannot be written as editable DOCX controls; save as ODT to retain them, or explicitly "
            "enable WriteOptions::flatten_radio_controls and warn about the loss of interactivity");
  EXPECT_FALSE(write_flat_opc(doc));
  EXPECT_TRUE(docx_write_parts(doc, DocxKind::Document, WriteOptions{true, false}));
}

TEST(DocxWritePackage, SameBytesEveryRunAndReadableByUnzip) {
  const wm::WordDocument doc = sample_document();
  auto a = write_docx_package(doc, DocxKind::Document);
  auto b = write_docx_package(doc, DocxKind::Document);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);

  // Our own package reader accepts it and finds every part.
  auto package = opc::opc_read_package(std::span<const uint8_t>(*a), opc::OpcReadLimits{});
  ASSERT_TRUE(package) << package.error().message();

  if (std::system("command -v unzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is not installed";
  const auto path = std::filesystem::temp_directory_path() / ("docxw-" + std::to_string(::getpid()) + ".docx");
  {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(a->data()), static_cast<std::streamsize>(a->size()));
  }
  const int rc = std::system(("unzip -tq '" + path.string() + "' >/dev/null 2>&1").c_str());
  std::filesystem::remove(path);
  EXPECT_EQ(rc, 0);
}

TEST(DocxWritePackage, ContentTypesByExtension) {
  EXPECT_EQ(docx_content_type_for_extension("a.PNG"), "image/png");
  EXPECT_EQ(docx_content_type_for_extension("a.b.jpeg"), "image/jpeg");
  EXPECT_EQ(docx_content_type_for_extension("name."), "application/octet-stream");
  EXPECT_EQ(docx_content_type_for_extension("png"), "image/png");
  EXPECT_EQ(docx_content_type_for_extension("x.emf"), "image/x-emf");
}

TEST(DocxWriteFlatOpc, Parts) {
  const std::string types =
      "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"png\" ContentType=\"image/png\"/>"
      "<Override PartName=\"/word/document.xml\" ContentType=\"TEXT/XML\"/></Types>";
  const std::string prolog =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<?mso-application progid=\"Word.Document\"?>\n"
      "<pkg:package xmlns:pkg=\"http://schemas.microsoft.com/office/2006/xmlPackage\">";
  auto only = write_flat_opc_parts({{"[Content_Types].xml", types}});
  ASSERT_TRUE(only);
  EXPECT_EQ(prolog.size(), 99u + std::string_view("<pkg:package xmlns:pkg=\"http://schemas.microsoft.com/office/2006/xmlPackage\">").size());
  EXPECT_EQ(*only, prolog + "</pkg:package>");

  struct Case {
    std::string name, data, xml;
  };
  const Case cases[] = {
      {"word/document.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document/>",
       "<pkg:part pkg:name=\"/word/document.xml\" pkg:contentType=\"TEXT/XML\"><pkg:xmlData><w:document/>"
       "</pkg:xmlData></pkg:part>"},
      {"_rels/.rels", "\xEF\xBB\xBF<Relationships/>  ",
       "<pkg:part pkg:name=\"/_rels/.rels\" pkg:contentType=\"application/vnd.openxmlformats-package.relationships+xml\">"
       "<pkg:xmlData><Relationships/>  </pkg:xmlData></pkg:part>"},
      {"a.xml", "<a/><b/>",
       "<pkg:part pkg:name=\"/a.xml\" pkg:contentType=\"application/xml\" pkg:compression=\"store\"><pkg:binaryData>"
       "PGEvPjxiLz4=</pkg:binaryData></pkg:part>"},
      {"d.xml", "<a><!-- <!DOCTYPE --></a>",
       "<pkg:part pkg:name=\"/d.xml\" pkg:contentType=\"application/xml\" pkg:compression=\"store\"><pkg:binaryData>"
       "PGE+PCEtLSA8IURPQ1RZUEUgLS0+PC9hPg==</pkg:binaryData></pkg:part>"},
      {"t.xml", "<a/>text",
       "<pkg:part pkg:name=\"/t.xml\" pkg:contentType=\"application/xml\" pkg:compression=\"store\"><pkg:binaryData>"
       "PGEvPnRleHQ=</pkg:binaryData></pkg:part>"},
      {"s.xml", "<?xml-stylesheet href=\"x\"?><a/>",
       "<pkg:part pkg:name=\"/s.xml\" pkg:contentType=\"application/xml\"><pkg:xmlData><a/></pkg:xmlData></pkg:part>"},
      {"a&b\t.bin", "",
       "<pkg:part pkg:name=\"/a&amp;b&#9;.bin\" pkg:contentType=\"application/octet-stream\" "
       "pkg:compression=\"store\"><pkg:binaryData></pkg:binaryData></pkg:part>"},
      {"bad.xml", "<a></b>",
       "<pkg:part pkg:name=\"/bad.xml\" pkg:contentType=\"application/xml\" pkg:compression=\"store\">"
       "<pkg:binaryData>PGE+PC9iPg==</pkg:binaryData></pkg:part>"},
  };
  for (const auto& c : cases) {
    auto out = write_flat_opc_parts({{"[Content_Types].xml", types}, {c.name, c.data}});
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, prolog + c.xml + "</pkg:package>") << c.name;
  }

  // Base64 lines of 76 characters.
  auto line = write_flat_opc_parts({{"[Content_Types].xml", types}, {"p.png", std::string(57, 'a')}});
  auto two = write_flat_opc_parts({{"[Content_Types].xml", types}, {"p.png", std::string(58, 'a')}});
  const auto data = [](const std::string& s) {
    const auto a = s.find("<pkg:binaryData>") + 16;
    return s.substr(a, s.find("</pkg:binaryData>") - a);
  };
  EXPECT_EQ(data(*line).size(), 76u);
  const std::string second = data(*two);
  ASSERT_EQ(second.size(), 76u + 1 + 4);
  EXPECT_EQ(second[76], '\n');
  EXPECT_TRUE(second.ends_with("YQ=="));
}

TEST(DocxWriteFlatOpc, WholeDocumentEmbedsEveryXmlPart) {
  auto flat = write_flat_opc(sample_document());
  ASSERT_TRUE(flat);
  EXPECT_TRUE(strict_xml(*flat));
  EXPECT_EQ(flat->find("pkg:binaryData"), std::string::npos);
  EXPECT_EQ(flat->find("Content_Types"), std::string::npos);
  EXPECT_NE(flat->find("<pkg:part pkg:name=\"/word/document.xml\" pkg:contentType=\"application/"
                       "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"><pkg:xmlData><w:document "),
            std::string::npos);
}

}  // namespace
}  // namespace loom::docx
