// The package walk: main part selection, the parts around it, the errors that stop a read, and
// hostile packages (deep nesting, budgets, claimed sizes, cycles, nested packages).
#include <gtest/gtest.h>

#include <cstring>

#include "loom/json/record.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "read_test_support.hpp"

namespace loom::docx {
namespace {

using testing::bytes_of;
using testing::document_xml;
using testing::package_of;
using testing::rels_xml;
namespace wm = wordmodel;

std::string read_error(const std::vector<uint8_t>& bytes) {
  auto doc = read_docx_package(bytes);
  return doc ? std::string("ok") : doc.error().message();
}

std::string plain(const wm::BlockList& blocks) {
  std::string out;
  for (const auto& b : blocks)
    wm::for_each_paragraph(*b, [&](const wm::Paragraph& p) { out += p.plain_text() + "|"; });
  return out;
}

const std::string kHello = document_xml("<w:p><w:r><w:t>hello</w:t></w:r></w:p>");

TEST(DocxReadPackage, MainPartSelection) {
  // No package relationships: the fixed name.
  {
    auto doc = read_docx_package(package_of({{"word/document.xml", bytes_of(kHello)},
                                             {"_rels/.rels", bytes_of(rels_xml({}))}}));
    ASSERT_TRUE(doc) << doc.error().message();
    EXPECT_EQ(plain(doc->body), "hello|");
  }
  // An external officeDocument relationship is passed over.
  {
    auto doc = read_docx_package(
        package_of({{"word/document.xml", bytes_of(kHello)},
                    {"_rels/.rels", bytes_of(rels_xml({{"rId1", "officeDocument", "http://example.com/x.xml"}}))}}));
    ASSERT_TRUE(doc) << doc.error().message();
    EXPECT_EQ(plain(doc->body), "hello|");
  }
  // Another main part name, reached through the relationship (Strict type URIs match by their
  // last segment).
  {
    auto doc = read_docx_package(package_of(
        {{"main/doc.xml", bytes_of(kHello)}, {"_rels/.rels", bytes_of(rels_xml({{"rId1", "officeDocument", "main/doc.xml"}}))}}));
    ASSERT_TRUE(doc) << doc.error().message();
    EXPECT_EQ(plain(doc->body), "hello|");
  }
  // Without a body the document still ends with one paragraph.
  {
    auto doc = read_docx_package(package_of({{"word/document.xml", bytes_of(std::string("<w:document") +
                                                                              std::string(testing::kNs) + "/>")}}));
    ASSERT_TRUE(doc) << doc.error().message();
    EXPECT_EQ(doc->body.size(), 1u);
  }
}

TEST(DocxReadPackage, ErrorsThatStopTheRead) {
  EXPECT_EQ(read_error(bytes_of("not a zip at all")).rfind("not a valid zip package: ", 0), 0u);
  EXPECT_EQ(read_error(package_of({{"word/other.xml", bytes_of(kHello)}})), "missing part: word/document.xml");
  EXPECT_EQ(read_error(package_of({{"word/document.xml",
                                    bytes_of("<w:glossaryDocument" + std::string(testing::kNs) + "/>")}})),
            "not a Word document: root element is w:glossaryDocument");
  EXPECT_EQ(read_error(package_of({{"word/document.xml", bytes_of("<w:document <<")}})).rfind("malformed XML: ", 0),
            0u);
}

TEST(DocxReadPackage, StylesNotesCommentsHeadersAndPictures) {
  const std::string styles =
      "<w:styles" + std::string(testing::kNs) +
      "><w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault></w:docDefaults>"
      "<w:latentStyles w:count=\"1\"><w:lsdException w:name=\"Normal\"/></w:latentStyles>"
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
      "<w:rPr><w:b/></w:rPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Loop\"><w:basedOn w:val=\"Loop\"/></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"Heading1\"><w:name w:val=\"duplicate\"/><w:basedOn w:val=\"Normal\"/>"
      "</w:style></w:styles>";
  const std::string body =
      "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:commentRangeStart w:id=\"5\"/><w:r><w:t>T</w:t></w:r>"
      "<w:commentRangeEnd w:id=\"5\"/><w:r><w:footnoteReference w:id=\"2\"/></w:r>"
      "<w:r><w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/><wp:docPr id=\"1\" name=\"p\"/><a:graphic>"
      "<a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rImg\"/></pic:blipFill></pic:pic></a:graphicData>"
      "</a:graphic></wp:inline></w:drawing></w:r></w:p>"
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH\"/><w:footerReference w:type=\"first\" r:id=\"rF\"/>"
      "</w:sectPr>";
  auto doc = read_docx_package(package_of({
      {"word/document.xml", bytes_of(document_xml(body))},
      {"word/_rels/document.xml.rels",
       bytes_of(rels_xml({{"rS", "styles", "styles.xml"},
                          {"rH", "header", "header1.xml"},
                          {"rF", "footer", "footer1.xml"},
                          {"rN", "footnotes", "footnotes.xml"},
                          {"rC", "comments", "comments.xml"},
                          {"rImg", "image", "media/image1.png"}}))},
      {"word/styles.xml", bytes_of(styles)},
      {"word/header1.xml", bytes_of("<w:hdr" + std::string(testing::kNs) + "><w:p><w:r><w:t>head</w:t></w:r></w:p></w:hdr>")},
      {"word/footer1.xml", bytes_of("<w:ftr" + std::string(testing::kNs) + "><w:p><w:r><w:t>foot</w:t></w:r></w:p></w:ftr>")},
      {"word/footnotes.xml",
       bytes_of("<w:footnotes" + std::string(testing::kNs) +
                "><w:footnote w:type=\"separator\" w:id=\"0\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
                "<w:footnote w:id=\"2\"><w:p><w:r><w:t>note</w:t></w:r></w:p></w:footnote></w:footnotes>")},
      {"word/comments.xml",
       bytes_of("<w:comments" + std::string(testing::kNs) +
                "><w:comment w:id=\"5\" w:author=\"Ann\" w:initials=\"A\"><w:p><w:r><w:t>c</w:t></w:r></w:p></w:comment>"
                "</w:comments>")},
      {"word/media/image1.png", bytes_of("\x89PNG")},
  }));
  ASSERT_TRUE(doc) << doc.error().message();
  const auto& sheet = *doc->styles;
  ASSERT_EQ(sheet.styles.size(), 3u);
  // The second style with one id replaces the first in its place.
  EXPECT_EQ(sheet.styles[1].name, "duplicate");
  EXPECT_EQ(sheet.styles[1].kind, wm::StyleKind::Character);
  EXPECT_EQ(sheet.styles[1].basedOn, "Normal");
  EXPECT_FALSE(sheet.styles[2].basedOn);         // based on itself
  EXPECT_EQ(sheet.defaultChr.size, 11.0f);
  ASSERT_TRUE(sheet.latentStyles);
  EXPECT_NE(sheet.latentStyles->find("lsdException"), std::string::npos);
  const auto chain = wm::wordmodel_style_chain(sheet.styles, "Heading1");
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0]->id, "Normal");

  const auto& section = doc->last_section;
  ASSERT_TRUE(section.headers.default_ && section.footers.first);
  EXPECT_EQ(plain(doc->parts.at(*section.headers.default_).blocks), "head|");
  EXPECT_EQ(plain(doc->parts.at(*section.footers.first).blocks), "foot|");
  ASSERT_EQ(doc->comments.size(), 1u);
  EXPECT_EQ(doc->comments.begin()->second.author, "Ann");
  EXPECT_TRUE(doc->footnote_separators.separator);
  const auto& para = *doc->body[0]->para();
  ASSERT_EQ(para.objects.size(), 4u);
  EXPECT_TRUE(para.objects[0].get_if<wm::ObjCommentStart>());
  const auto* note = para.objects[2].get_if<wm::ObjNoteRef>();
  ASSERT_TRUE(note);
  EXPECT_EQ(plain(doc->parts.at(note->id).blocks), "note|");
  const auto* image = para.objects[3].get_if<wm::ObjImage>();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->media, "image1.png");
  EXPECT_EQ(image->w, 1.0f);
  ASSERT_TRUE(doc->media.contains("image1.png"));
}

TEST(DocxReadPackage, NumberingWithOverridesAndStyleLinks) {
  const std::string ns(testing::kNs);
  const std::string numbering =
      "<w:numbering" + ns +
      "><w:abstractNum w:abstractNumId=\"1\"><w:name w:val=\"L\"/>"
      "<w:lvl><w:start w:val=\"3\"/><w:numFmt w:val=\"upperRoman\"/><w:lvlText w:val=\"%1)\"/><w:lvlJc w:val=\"end\"/>"
      "<w:pPr><w:ind w:left=\"720\" w:firstLine=\"360\"/></w:pPr></w:lvl>"
      "<w:lvl w:ilvl=\"9\"><w:start w:val=\"5\"/></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"custom\"/><w:lvlText w:val=\"" + std::string(70, 'x') + "\"/></w:lvl>"
      "</w:abstractNum>"
      "<w:abstractNum w:abstractNumId=\"2\"><w:numStyleLink w:val=\"ListStyle\"/></w:abstractNum>"
      "<w:abstractNum><w:lvl/></w:abstractNum>"
      "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"1\"/>"
      "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"x\"/><w:lvl><w:start w:val=\"7\"/></w:lvl></w:lvlOverride>"
      "<w:lvlOverride><w:startOverride w:val=\"2\"/></w:lvlOverride></w:num>"
      "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"2\"/></w:num></w:numbering>";
  const std::string styles = "<w:styles" + ns +
                             "><w:style w:type=\"numbering\" w:styleId=\"ListStyle\"><w:pPr><w:numPr>"
                             "<w:numId w:val=\"4\"/></w:numPr></w:pPr></w:style></w:styles>";
  auto doc = read_docx_package(package_of({
      {"word/document.xml", bytes_of(kHello)},
      {"word/_rels/document.xml.rels",
       bytes_of(rels_xml({{"rS", "styles", "styles.xml"}, {"rN", "numbering", "numbering.xml"}}))},
      {"word/styles.xml", bytes_of(styles)},
      {"word/numbering.xml", bytes_of(numbering)},
  }));
  ASSERT_TRUE(doc) << doc.error().message();
  const auto& num = *doc->numbering;
  ASSERT_EQ(num.abstracts.size(), 2u);  // the definition without an id is dropped
  const auto& def = num.abstracts[0];
  EXPECT_EQ(def.name, "L");
  ASSERT_EQ(def.levels.size(), 9u);
  EXPECT_EQ(def.levels[0].start, 3u);
  EXPECT_EQ(def.levels[0].format, wm::NumFormat::UpperRoman);
  EXPECT_EQ(def.levels[0].text, "%1)");
  EXPECT_EQ(def.levels[0].align, wm::Align::Right);
  EXPECT_EQ(def.levels[0].indent, 36.0f);
  EXPECT_EQ(def.levels[0].hanging, -18.0f);
  EXPECT_EQ(def.levels[1].start, 0u);  // no w:start
  EXPECT_EQ(def.levels[1].format, wm::NumFormat::Decimal);
  EXPECT_EQ(def.levels[1].text.size(), 64u);
  EXPECT_EQ(def.levels[2].text, "");  // blank level
  // The linked definition takes the levels of the definition its numbering style names.
  EXPECT_EQ(num.abstracts[1].levels, def.levels);
  ASSERT_EQ(num.nums.size(), 2u);
  EXPECT_EQ(num.nums[0].startOverrides, (std::map<uint8_t, uint32_t>{{0, 7}}));
}

TEST(DocxReadPackage, GlossaryAndProperties) {
  const std::string ns(testing::kNs);
  const std::string glossary =
      "<w:glossaryDocument" + ns +
      "><w:docParts>"
      "<w:docPart><w:docPartPr><w:name w:val=\"Sig\"/><w:category><w:name w:val=\"General\"/>"
      "<w:gallery w:val=\"autoTxt\"/></w:category><w:types><w:type w:val=\"bbPlcHdr\"/><w:type w:val=\"bogus\"/>"
      "<w:type w:val=\"bbPlcHdr\"/></w:types></w:docPartPr>"
      "<w:docPartBody><w:p><w:r><w:footnoteReference w:id=\"2\"/><w:t>Regards</w:t></w:r></w:p></w:docPartBody></w:docPart>"
      "<w:docPart><w:docPartPr><w:name w:val=\"\"/></w:docPartPr><w:docPartBody><w:p/></w:docPartBody></w:docPart>"
      "</w:docParts></w:glossaryDocument>";
  auto doc = read_docx_package(package_of({
      {"word/document.xml", bytes_of(kHello)},
      {"_rels/.rels", bytes_of(rels_xml({{"rId1", "officeDocument", "word/document.xml"},
                                         {"rId2", "metadata/core-properties", "docProps/core.xml"},
                                         {"rId3", "custom-properties", "docProps/custom.xml"}}))},
      {"word/_rels/document.xml.rels", bytes_of(rels_xml({{"rG", "glossaryDocument", "glossary/document.xml"}}))},
      {"word/glossary/document.xml", bytes_of(glossary)},
      {"docProps/core.xml",
       bytes_of("<cp:coreProperties xmlns:cp=\"c\" xmlns:dc=\"d\"><dc:title>T</dc:title><dc:creator>Me</dc:creator>"
                "<cp:revision>4</cp:revision></cp:coreProperties>")},
      {"docProps/custom.xml",
       bytes_of("<Properties xmlns:vt=\"v\"><property fmtid=\"x\" pid=\"2\" name=\"Client\"><vt:lpwstr>ACME</vt:lpwstr>"
                "</property><property name=\"Count\"><vt:i4>3</vt:i4></property></Properties>")},
  }));
  ASSERT_TRUE(doc) << doc.error().message();
  ASSERT_EQ(doc->glossary.size(), 1u);
  const auto& entry = doc->glossary[0];
  EXPECT_EQ(entry.name, "Sig");
  EXPECT_EQ(entry.category, "General");
  EXPECT_EQ(entry.gallery, "autoTxt");
  EXPECT_EQ(entry.types, std::vector<std::string>{"bbPlcHdr"});
  EXPECT_EQ(plain(entry.blocks), "Regards|");  // the main document's notes are not reachable
  EXPECT_EQ(doc->core.title, "T");
  EXPECT_EQ(doc->core.creator, "Me");
  EXPECT_EQ(doc->core.revision, 4u);
  ASSERT_EQ(doc->custom_props.size(), 2u);
  EXPECT_EQ(doc->custom_props[0].name, "Client");
  EXPECT_EQ(doc->custom_props[0].kind, "lpwstr");
  EXPECT_EQ(doc->custom_props[0].value, "ACME");
  EXPECT_EQ(doc->custom_props[1].kind, "i4");
}

TEST(DocxReadPackage, MacroProjectAnchorsAndLinks) {
  const std::string body =
      "<w:p><w:hyperlink r:id=\"rL\" w:tooltip=\"tip\"><w:r><w:t>web</w:t></w:r></w:hyperlink>"
      "<w:r><w:drawing><wp:anchor distT=\"12700\" distL=\"25400\"><wp:positionH relativeFrom=\"page\">"
      "<wp:align>center</wp:align></wp:positionH><wp:positionV relativeFrom=\"margin\"><wp:posOffset>-12700"
      "</wp:posOffset></wp:positionV><wp:extent cx=\"12700\" cy=\"12700\"/><wp:wrapSquare/><wp:docPr id=\"3\"/>"
      "<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rImg\"/></pic:blipFill></pic:pic>"
      "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>";
  auto doc = read_docx_package(package_of({
      {"word/document.xml", bytes_of(document_xml(body))},
      {"word/_rels/document.xml.rels", bytes_of(rels_xml({{"rV", "vbaProject", "vbaProject.bin"},
                                                          {"rL", "hyperlink", "https://example.com/"},
                                                          {"rImg", "image", "media/p.png"}}))},
      {"word/vbaProject.bin", bytes_of("macro-bytes")},
      {"word/media/p.png", bytes_of("png")},
  }));
  ASSERT_TRUE(doc) << doc.error().message();
  ASSERT_TRUE(doc->passthrough.contains("word/vbaProject.bin"));
  EXPECT_EQ(*doc->passthrough.at("word/vbaProject.bin"), "macro-bytes");
  const auto& p = *doc->body[0]->para();
  ASSERT_TRUE(p.runs[0].props->link);
  EXPECT_EQ(*p.runs[0].props->link, "https://example.com/");
  ASSERT_TRUE(p.runs[0].props->linkTooltip);
  EXPECT_EQ(**p.runs[0].props->linkTooltip, "tip");
  const auto* image = p.objects[0].get_if<wm::ObjImage>();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->float_.wrap, wm::WrapKind::Square);
  EXPECT_EQ(image->float_.h_rel, wm::AnchorBase::Page);
  EXPECT_EQ(image->float_.v_rel, wm::AnchorBase::Margin);
  EXPECT_EQ(image->float_.h_align, wm::AnchorAlign::Center);
  EXPECT_EQ(image->float_.y, -1.0f);
  EXPECT_EQ(image->float_.dist, 2.0f);
  EXPECT_EQ(image->float_.dist_top, 1.0f);
}

TEST(DocxReadPackage, CommentRepliesAndIds) {
  const std::string ns(testing::kNs);
  auto doc = read_docx_package(package_of({
      {"word/document.xml",
       bytes_of(document_xml("<w:p><w:commentRangeStart w:id=\"x\"/><w:r><w:t>a</w:t></w:r><w:commentRangeEnd w:id=\"x\"/></w:p>"))},
      {"word/_rels/document.xml.rels",
       bytes_of(rels_xml({{"rC", "comments", "comments.xml"}, {"rE", "commentsExtended", "commentsExtended.xml"},
                          {"rI", "commentsIds", "commentsIds.xml"}}))},
      {"word/comments.xml",
       bytes_of("<w:comments" + ns + "><w:comment w:id=\"7\" w:author=\"A\"><w:p w14:paraId=\"AA\"/></w:comment>"
                "<w:comment w:id=\"x\" w:author=\"B\"><w:p w14:paraId=\"BB\"/></w:comment>"
                "<w:comment w:id=\"0\" w:author=\"C\"><w:p/></w:comment></w:comments>")},
      {"word/commentsExtended.xml",
       bytes_of("<w15:commentsEx xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\"><w15:commentEx w15:paraId=\"AA\" w15:done=\"1\"/>"
                "<w15:commentEx w15:paraId=\"BB\" w15:paraIdParent=\"AA\"/></w15:commentsEx>")},
      {"word/commentsIds.xml",
       bytes_of("<w16cid:commentsIds xmlns:w16cid=\"http://schemas.microsoft.com/office/word/2016/wordml/cid\"><w16cid:commentId w16cid:paraId=\"BB\" w16cid:durableId=\"1a2b\"/>"
                "<w16cid:commentId w16cid:paraId=\"AA\" w16cid:durableId=\"7FFFFFFF\"/></w16cid:commentsIds>")},
  }));
  ASSERT_TRUE(doc) << doc.error().message();
  ASSERT_EQ(doc->comments.size(), 3u);
  EXPECT_EQ(doc->comments.at(7).author, "A");
  EXPECT_TRUE(doc->comments.at(7).resolved);
  EXPECT_EQ(doc->comments.at(7).durableId, "");  // out of range
  EXPECT_EQ(doc->comments.at(0).author, "B");   // not a number: the first free number
  EXPECT_EQ(doc->comments.at(0).parent, 7u);
  EXPECT_EQ(doc->comments.at(0).durableId, "1A2B");
  EXPECT_EQ(doc->comments.at(1).author, "C");   // 0 is taken
  const auto& p = *doc->body[0]->para();
  ASSERT_TRUE(p.objects[0].get_if<wm::ObjCommentStart>());
  EXPECT_EQ(p.objects[0].get_if<wm::ObjCommentStart>()->id, 0u);
}

// Headers whose relationships lead back to themselves are read once each.
TEST(DocxReadPackage, RelationshipCycles) {
  const std::string hdr_body = "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rBack\"/></w:sectPr>"
                               "</w:pPr><w:r><w:t>h</w:t></w:r></w:p>";
  auto doc = read_docx_package(package_of({
      {"word/document.xml",
       bytes_of(document_xml("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH\"/>"
                             "<w:headerReference w:type=\"even\" r:id=\"rSelf\"/></w:sectPr>"))},
      {"word/_rels/document.xml.rels",
       bytes_of(rels_xml({{"rH", "header", "header1.xml"}, {"rSelf", "header", "document.xml"}}))},
      {"word/header1.xml", bytes_of("<w:hdr" + std::string(testing::kNs) + ">" + hdr_body + "</w:hdr>")},
      {"word/_rels/header1.xml.rels", bytes_of(rels_xml({{"rBack", "header", "header2.xml"}}))},
      {"word/header2.xml", bytes_of("<w:hdr" + std::string(testing::kNs) + ">" + hdr_body + "</w:hdr>")},
      {"word/_rels/header2.xml.rels", bytes_of(rels_xml({{"rBack", "header", "header1.xml"}}))},
  }));
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_EQ(doc->parts.size(), 2u);
  EXPECT_FALSE(doc->last_section.headers.even);
}

TEST(DocxReadPackage, ElementBudget) {
  auto opened = opc::opc_read_package(package_of({{"word/document.xml", bytes_of(kHello)}}), docx_package_limits());
  ASSERT_TRUE(opened);
  PackageBudget package{std::move(*opened), 3, 3};
  auto out = docx_read_main(package, DocxReadLimits{});
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().message(), "limit exceeded: more than 3 XML elements, 3 left of the package's 3 budget");
}

std::string nest(std::string_view open, std::string_view close, std::string_view inner, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += open;
  out += inner;
  for (int i = 0; i < n; ++i) out += close;
  return out;
}

std::size_t table_depth(const wm::BlockList& blocks) {
  std::size_t deepest = 0;
  for (const auto& b : blocks)
    if (const auto* t = b->table())
      for (const auto& row : t->rows)
        for (const auto& cell : row.cells) deepest = std::max(deepest, 1 + table_depth(cell.blocks));
  return deepest;
}

TEST(DocxReadPackage, HostileNesting) {
  // Elements nested deeper than the XML reader allows: a limit error of the main part.
  const std::string deep = nest("<w:customXml>", "</w:customXml>", "", 300);
  auto err = docx_read_document_xml(document_xml(deep));
  ASSERT_FALSE(err);
  EXPECT_EQ(err.error().message().rfind("limit exceeded: ", 0), 0u);
  // Tables in cells below the story depth limit (a nested document starts deep) become one
  // paragraph of their text.
  const std::string tables = nest("<w:tbl><w:tr><w:tc>", "</w:tc></w:tr></w:tbl>", "<w:p><w:r><w:t>in</w:t></w:r></w:p>", 10);
  auto opened = opc::opc_read_package(package_of({{"word/document.xml", bytes_of(document_xml(tables))}}), docx_package_limits());
  ASSERT_TRUE(opened);
  PackageBudget package{std::move(*opened)};
  DocxReadLimits limits;
  limits.blockDepthBase = kDocxMaxBlockDepth - 4;
  auto t = docx_read_main(package, limits);
  ASSERT_TRUE(t) << t.error().message();
  EXPECT_EQ(table_depth(t->document.body), 4u);
  EXPECT_EQ(plain(t->document.body), "in|||||");  // each cell ends with a paragraph
  // Text boxes in text boxes: four levels are read.
  const std::string boxes = nest(
      "<w:p><w:r><w:pict><v:shape><v:textbox><w:txbxContent>", "</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>",
      "<w:p><w:r><w:t>core</w:t></w:r></w:p>", 30);
  auto b = docx_read_document_xml(document_xml(boxes));
  ASSERT_TRUE(b) << b.error().message();
  EXPECT_EQ(b->parts.size(), kDocxMaxTextBoxDepth);
  // Alternate content inside alternate content.
  const std::string alt = "<w:p>" +
                          nest("<mc:AlternateContent><mc:Fallback>", "</mc:Fallback></mc:AlternateContent>",
                               "<w:r><w:t>x</w:t></w:r>", 60) +
                          "</w:p>";
  auto a = docx_read_document_xml(document_xml(alt));
  ASSERT_TRUE(a) << a.error().message();
  EXPECT_EQ(a->body[0]->para()->text, "");
}

// A part whose declared size is 500 MB: refused before anything is inflated.
TEST(DocxReadPackage, SettingsAndPageBackground) {
  const std::string ns(testing::kNs);
  auto doc = read_docx_package(package_of({
      {"word/document.xml",
       bytes_of("<w:document" + ns + "><w:background w:color=\"#00FF00\"><v:background><v:fill r:id=\"rP\" type=\"tile\" "
                "o:title=\"bg\"/></v:background></w:background><w:body/></w:document>")},
      {"word/_rels/document.xml.rels",
       bytes_of(rels_xml({{"rS", "settings", "settings.xml"}, {"rP", "image", "media/a.png"}, {"rQ", "image", "other/a.png"}}))},
      {"word/settings.xml",
       bytes_of("<w:settings" + ns + "><w:zoom w:percent=\"900%\"/><w:defaultTabStop w:val=\"0\"/>"
                "<w:doNotTrackMoves/><w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\"/>"
                "<w:attachedTemplate r:id=\"rT\"/><w:compat><w:compatSetting w:name=\"compatibilityMode\" "
                "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat></w:settings>")},
      {"word/_rels/settings.xml.rels", bytes_of(rels_xml({{"rT", "attachedTemplate", "file:///Normal.dotm"}}))},
      {"word/media/a.png", bytes_of("one")},
      {"word/other/a.png", bytes_of("two")},
  }));
  ASSERT_TRUE(doc) << doc.error().message();
  const auto& s = doc->settings;
  ASSERT_TRUE(s.zoom);
  EXPECT_EQ(s.zoom->percent, 500u);
  EXPECT_EQ(s.defaultTab, 36.0f);  // zero is not a tab width
  EXPECT_FALSE(s.trackMoves);
  EXPECT_EQ(s.protection, "readOnly");
  EXPECT_EQ(s.attachedTemplate, "file:///Normal.dotm");
  EXPECT_EQ(s.compatMode, 15u);
  EXPECT_EQ(s.pageColor, (wm::Rgb{0, 0xFF, 0}));
  ASSERT_TRUE(s.pagePicture);
  EXPECT_EQ(s.pagePicture->media, "a.png");
  EXPECT_EQ(s.pagePicture->fill_type, "tile");
  EXPECT_EQ(s.pagePicture->title, "bg");
}

TEST(DocxReadPackage, ClaimedSize) {
  auto bytes = package_of({{"word/document.xml", bytes_of(kHello)}});
  const std::string name = "word/document.xml";
  const uint32_t claimed = 500'000'000;
  for (std::size_t i = 0; i + 46 + name.size() < bytes.size(); ++i) {
    if (std::memcmp(bytes.data() + i, "PK\x03\x04", 4) == 0 && std::memcmp(bytes.data() + i + 30, name.data(), name.size()) == 0)
      std::memcpy(bytes.data() + i + 22, &claimed, 4);
    if (std::memcmp(bytes.data() + i, "PK\x01\x02", 4) == 0 && std::memcmp(bytes.data() + i + 46, name.data(), name.size()) == 0)
      std::memcpy(bytes.data() + i + 24, &claimed, 4);
  }
  const std::string error = read_error(bytes);
  EXPECT_EQ(error.rfind("limit exceeded: ", 0), 0u) << error;
}

// A chunk naming the main part itself (not a package), and chunks nested in chunks.
TEST(DocxReadPackage, AlternativeFormatChunks) {
  auto chunk_doc = [](const std::string& text, const std::vector<uint8_t>* inner) {
    std::vector<opc::OpcPartToWrite> parts{
        {"word/document.xml",
         bytes_of(document_xml("<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>" + (inner ? "<w:altChunk r:id=\"rC\"/>" : "") +
                               "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>"))}};
    if (inner) {
      parts.push_back({"word/_rels/document.xml.rels", bytes_of(rels_xml({{"rC", "aFChunk", "chunk.docx"}}))});
      parts.push_back({"word/chunk.docx", *inner});
    }
    return package_of(parts);
  };
  std::vector<uint8_t> level = chunk_doc("L6", nullptr);
  for (int i = 5; i >= 0; --i) level = chunk_doc("L" + std::to_string(i), &level);
  auto doc = read_docx_package(level);
  ASSERT_TRUE(doc) << doc.error().message();
  // The top document and four levels of chunks.
  EXPECT_EQ(plain(doc->body), "L0|L1|L2|L3|L4||||||");
  std::size_t sections = 0;
  for (const auto& b : doc->body) sections += b->para() && b->para()->section ? 1 : 0;
  EXPECT_EQ(sections, 1u);

  auto self = read_docx_package(package_of(
      {{"word/document.xml", bytes_of(document_xml("<w:altChunk r:id=\"rC\"/><w:p/>"))},
       {"word/_rels/document.xml.rels", bytes_of(rels_xml({{"rC", "aFChunk", "document.xml"}}))}}));
  ASSERT_TRUE(self) << self.error().message();
  EXPECT_EQ(self->body.size(), 1u);
}

// Nested packages draw on the outermost expansion budget: four levels of a package that
// inflates well cannot read more than the outer limit allows.
TEST(DocxReadPackage, NestedExpansionBudget) {
  const std::string big(4 << 20, 'a');  // compresses to a few KB
  std::vector<uint8_t> level = package_of({{"word/document.xml", bytes_of(kHello)}, {"word/filler.bin", bytes_of(big)}});
  for (int i = 0; i < 4; ++i) {
    level = package_of({{"word/document.xml", bytes_of(document_xml("<w:altChunk r:id=\"rC\"/><w:p/>"))},
                        {"word/_rels/document.xml.rels", bytes_of(rels_xml({{"rC", "aFChunk", "chunk.docx"}}))},
                        {"word/chunk.docx", level},
                        {"word/filler.bin", bytes_of(big)}});
  }
  opc::OpcReadLimits limits = docx_package_limits();
  limits.max_read_bytes = limits.max_charged_bytes = 12 << 20;
  auto opened = opc::opc_read_package(level, limits);
  ASSERT_TRUE(opened) << opened.error().message();
  PackageBudget package{std::move(*opened)};
  auto out = docx_read_main(package, DocxReadLimits{});
  ASSERT_TRUE(out) << out.error().message();
  // The outer package and at most one nested level fit in 12 MiB of 4 MiB fillers.
  EXPECT_LT(out->document.body.size(), 4u);
  auto budget = *package.package.budget();
  EXPECT_LE(budget->used(), uint64_t{12} << 20);
}

}  // namespace
}  // namespace loom::docx
