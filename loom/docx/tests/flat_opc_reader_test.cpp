#include "loom/docx/flat_opc.hpp"

#include <gtest/gtest.h>

namespace loom::docx {
namespace {

namespace wm = wordmodel;

std::span<const uint8_t> bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }
std::string text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

const std::string kOpen = "<pkg:package xmlns:pkg=\"http://schemas.microsoft.com/office/2006/xmlPackage\">";

std::string flat(std::string_view parts) { return kOpen + std::string(parts) + "</pkg:package>"; }

TEST(DocxReadFlatOpc, Sniffing) {
  EXPECT_EQ(docx_sniff_xml_kind(bytes(flat(""))), WordXmlKind::FlatOpc);
  EXPECT_EQ(docx_sniff_xml_kind(bytes("<?xml version=\"1.0\"?><!-- c --><?pi x?><!DOCTYPE x>" + flat(""))),
            WordXmlKind::FlatOpc);
  EXPECT_EQ(docx_sniff_xml_kind(bytes("\xEF\xBB\xBF" + flat(""))), WordXmlKind::FlatOpc);
  EXPECT_EQ(docx_sniff_xml_kind(bytes("<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\"/>")),
            WordXmlKind::WordMl2003);
  EXPECT_EQ(docx_sniff_xml_kind(bytes("<pkg:package xmlns:pkg=\"urn:other\"/>")), WordXmlKind::Other);
  EXPECT_EQ(docx_sniff_xml_kind(bytes("<x:package xmlns:x=\"http://schemas.microsoft.com/office/2006/xmlPackage\"/>")),
            WordXmlKind::FlatOpc);
  EXPECT_EQ(docx_sniff_xml_kind(bytes("not xml")), WordXmlKind::Other);
  EXPECT_EQ(docx_sniff_xml_kind(bytes("")), WordXmlKind::Other);
  std::string many;
  for (int i = 0; i < 10001; ++i) many += "<!---->";
  EXPECT_EQ(docx_sniff_xml_kind(bytes(many + flat(""))), WordXmlKind::Other);
  // UTF-16 little-endian with its byte order mark.
  const std::string utf8 = flat("");
  std::string utf16 = "\xFF\xFE";
  for (char c : utf8) {
    utf16 += c;
    utf16 += '\0';
  }
  EXPECT_EQ(docx_sniff_xml_kind(bytes(utf16)), WordXmlKind::FlatOpc);
}

TEST(DocxReadFlatOpc, PartsAndDeclarations) {
  const std::string file =
      "<pkg:package xmlns:pkg=\"http://schemas.microsoft.com/office/2006/xmlPackage\" xmlns:w=\"outer\" xmlns:x=\"X\">"
      "<pkg:part pkg:name=\"/word/document.xml\" pkg:contentType=\"application/xml\" xmlns:w=\"inner\">"
      "<pkg:xmlData><?xml version=\"1.0\"?><!-- note --><w:document xmlns:x=\"own\"><w:body/></w:document>"
      "</pkg:xmlData></pkg:part>"
      "<pkg:part pkg:name=\"/media/a.bin\" pkg:contentType=\"image/png\"><pkg:binaryData>SGVs\n bG8&#61;"
      "</pkg:binaryData><pkg:xmlData><x/></pkg:xmlData></pkg:part>"
      "<pkg:part pkg:contentType=\"text/plain\"><pkg:binaryData>AA==</pkg:binaryData></pkg:part>"
      "<pkg:part pkg:name=\"/media/a.bin\"><pkg:binaryData>AA==</pkg:binaryData></pkg:part>"
      "<pkg:part pkg:name=\"text.txt\" pkg:contentType=\"a&#10;b\"><pkg:xmlData>just text</pkg:xmlData></pkg:part>"
      "<pkg:part pkg:name=\"empty.bin\" pkg:contentType=\"application/octet-stream\"><pkg:xmlData/></pkg:part>"
      "<other/></pkg:package><after-the-root/>";
  auto parts = read_flat_opc_parts(bytes(file));
  ASSERT_TRUE(parts) << parts.error().message();
  EXPECT_EQ(text(parts->at("word/document.xml")),
            "<w:document xmlns:w=\"inner\" xmlns:x=\"own\"><w:body/></w:document>");
  EXPECT_EQ(text(parts->at("media/a.bin")), "Hello");
  EXPECT_EQ(text(parts->at("text.txt")), "just text");
  EXPECT_EQ(parts->at("empty.bin").size(), 0u);
  EXPECT_EQ(parts->size(), 5u);
  EXPECT_EQ(text(parts->at("[Content_Types].xml")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Override "
            "PartName=\"/word/document.xml\" ContentType=\"application/xml\"/><Override PartName=\"/media/a.bin\" "
            "ContentType=\"image/png\"/><Override PartName=\"/empty.bin\" "
            "ContentType=\"application/octet-stream\"/></Types>");
}

TEST(DocxReadFlatOpc, Errors) {
  struct Case {
    std::string file;
    std::string message;
  };
  std::string many_parts;
  for (int i = 0; i < 20001; ++i) many_parts += "<x/>";
  std::string deep = kOpen;
  for (int i = 0; i < 260; ++i) deep += "<d>";
  const Case cases[] = {
      {"<pkg:package xmlns:pkg=\"urn:other\"/>", "not a Word document: the root element isn't a Flat OPC pkg:package"},
      {flat("<pkg:part/>"), "not a Word document: the Flat OPC package has no parts"},
      {flat("<pkg:part pkg:name=\"a\"><pkg:binaryData>&amp;</pkg:binaryData></pkg:part>"),
       "malformed XML: part a has invalid base64 data"},
      {flat("<pkg:part pkg:name=\"a\"><pkg:binaryData>AB</pkg:binaryData></pkg:part>"),
       "malformed XML: part a has invalid base64 data"},
      {flat(many_parts), "limit exceeded: more than 20000 parts"},
      {deep, "limit exceeded: XML nesting too deep"},
      {flat("<pkg:part><a></b></pkg:part>"), ""},
  };
  for (const auto& c : cases) {
    auto r = read_flat_opc_parts(bytes(c.file));
    ASSERT_FALSE(r) << c.message;
    if (!c.message.empty()) EXPECT_EQ(r.error().message(), c.message);
    else EXPECT_EQ(r.error().kind, DocxError::Kind::MalformedXml);
  }
  // 260 levels read (the root and 259 below it, closed).
  std::string ok = kOpen + "<pkg:part pkg:name=\"a\"><pkg:binaryData>AA==</pkg:binaryData></pkg:part>";
  for (int i = 0; i < 259; ++i) ok += "<d>";
  for (int i = 0; i < 259; ++i) ok += "</d>";
  ok += "</pkg:package>";
  EXPECT_TRUE(read_flat_opc_parts(bytes(ok)));

  FlatOpcLimits small;
  small.max_part_bytes = 4;
  auto big = read_flat_opc_parts(
      bytes(flat("<pkg:part pkg:name=\"a\"><pkg:binaryData>AAAAAAAAAAAA</pkg:binaryData></pkg:part>")), small);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().message(), "limit exceeded: a binary part is larger than the size limit");
}

TEST(DocxReadFlatOpc, WrittenPackageReadsBack) {
  wm::WordDocument doc;
  doc.body = wm::BlockList{wm::make_block(wm::Paragraph::from_text("Hello & <you>", Shared<wm::CharProps>(wm::CharProps{})))};
  auto parts = docx_write_parts(doc, DocxKind::Document);
  auto file = write_flat_opc(doc);
  ASSERT_TRUE(parts && file);
  auto read = read_flat_opc_parts(bytes(*file));
  ASSERT_TRUE(read) << read.error().message();
  for (const auto& p : *parts) {
    if (p.name == "[Content_Types].xml") continue;
    ASSERT_TRUE(read->contains(p.name)) << p.name;
    // The part's own declaration stands for the file's.
    EXPECT_EQ(text(read->at(p.name)), p.data.substr(56)) << p.name;
  }
  auto package = read_flat_opc_package(bytes(*file));
  ASSERT_TRUE(package) << package.error().message();
}

}  // namespace
}  // namespace loom::docx
