#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loom/odf/odt_reader.hpp"
#include "loom/testsupport/zip_builder.hpp"
#include "loom/wordmodel/style.hpp"
#include "loom/wordmodel/table.hpp"
#include "loom/wordmodel/table_props.hpp"
#include "loom/zip/zip_writer.hpp"

namespace {

namespace wm = loom::wordmodel;
using loom::testsupport::bytes_of;
using loom::testsupport::RawEntry;

constexpr std::string_view kNs =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\"";

std::string content(std::string_view automatic, std::string_view body) {
  return "<office:document-content " + std::string(kNs) + "><office:automatic-styles>" + std::string(automatic) +
         "</office:automatic-styles><office:body><office:text>" + std::string(body) +
         "</office:text></office:body></office:document-content>";
}

std::string styles_part(std::string_view named, std::string_view automatic = {}, std::string_view masters = {}) {
  return "<office:document-styles " + std::string(kNs) + "><office:styles>" + std::string(named) +
         "</office:styles><office:automatic-styles>" + std::string(automatic) +
         "</office:automatic-styles><office:master-styles>" + std::string(masters) +
         "</office:master-styles></office:document-styles>";
}

std::vector<uint8_t> package(std::vector<std::pair<std::string, std::string>> parts) {
  auto w = loom::zip::zip_writer_new();
  for (auto& [name, text] : parts) {
    auto r = loom::zip::zip_add_entry(w, name, bytes_of(text), loom::zip::EntryCompression::Deflate, false);
    EXPECT_TRUE(r);
  }
  auto out = loom::zip::zip_finish(std::move(w));
  EXPECT_TRUE(out);
  return *out;
}

std::vector<uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

wm::WordDocument read_ok(const std::vector<uint8_t>& bytes) {
  auto doc = loom::odf::odt_read_document_with_defaults(bytes);
  EXPECT_TRUE(doc) << (doc ? "" : doc.error());
  return doc ? std::move(*doc) : wm::WordDocument();
}

const wm::Paragraph* para_at(const wm::BlockList& list, std::size_t i) {
  return i < list.size() ? std::get_if<wm::Paragraph>(&list[i]->value) : nullptr;
}
const wm::Table* table_at(const wm::BlockList& list, std::size_t i) {
  return i < list.size() ? std::get_if<wm::Table>(&list[i]->value) : nullptr;
}

std::vector<std::string> texts(const wm::BlockList& list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (auto* p = para_at(list, i)) out.push_back(p->text);
  return out;
}

TEST(OdtReadPackage, RefusesWhatIsNotATextPackage) {
  const std::string body = content("", "<text:p>x</text:p>");
  const std::string long_type(101, 'a');
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string error;
  } cases[] = {
      {"no content and no styles", package({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"meta.xml", "<x/>"}}),
       "ODT: content.xml is missing"},
      {"spreadsheet", package({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", body}}),
       "ODT: not a text document (application/vnd.oasis.opendocument.spreadsheet)"},
      {"long media type", package({{"mimetype", long_type}, {"content.xml", body}}), "ODT: not a text document"},
      {"media type with a space", package({{"mimetype", "text/plain x"}, {"content.xml", body}}),
       "ODT: not a text document"},
      {"blank media type", package({{"mimetype", "  \n"}, {"content.xml", body}}), "ODT: not a text document ()"},
      {"two entries of one name",
       loom::testsupport::build_zip({RawEntry("content.xml", bytes_of(body)), RawEntry("content.xml", bytes_of(body))}),
       "ODT: not a valid package (two files of the package share a name)"},
  };
  for (const Case& c : cases) {
    auto r = loom::odf::odt_read_document_with_defaults(c.bytes);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error(), c.error) << c.what;
  }
}

TEST(OdtReadPackage, LimitsEndWithTheirErrors) {
  std::vector<RawEntry> many;
  for (int i = 0; i < 3; ++i) many.emplace_back("f" + std::to_string(i), bytes_of("x"));
  auto declared = loom::testsupport::build_zip(many, {.declared_total = 25000, .cd_offset = std::nullopt});
  auto r = loom::odf::odt_read_document_with_defaults(declared);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "ODT: the package declares 25000 entries, more than 20000");

  // Over the part limit or the package budget, a part counts as absent.
  const std::string body = content("", "<text:p>hello</text:p>");
  auto bytes = package({{"content.xml", body}, {"styles.xml", styles_part("")}});
  auto small = loom::odf::odt_open_package(bytes, {.max_entries = 10, .max_part = body.size() - 1, .max_total = 1 << 20});
  ASSERT_TRUE(small);
  EXPECT_NE(std::string(small->content.begin(), small->content.end()), body);  // the stand-in
  auto budget = loom::odf::odt_open_package(bytes, {.max_entries = 10, .max_part = 1 << 20, .max_total = 10});
  ASSERT_FALSE(budget);
  EXPECT_EQ(budget.error(), "ODT: content.xml is missing");
  // A lying declared size costs no more than the bytes present.
  auto lying = loom::testsupport::build_zip({RawEntry("content.xml", bytes_of(body)).declaring(0xFFFFFFF0u)});
  EXPECT_NO_FATAL_FAILURE((void)loom::odf::odt_read_document_with_defaults(lying));
}

TEST(OdtReadPackage, AcceptsTemplatesAndMissingParts) {
  const std::string body = content("", "<text:p>x</text:p>");
  for (const char* type : {"application/vnd.oasis.opendocument.text-template", "application/vnd.oasis.opendocument.text"}) {
    auto doc = read_ok(package({{"mimetype", type}, {"content.xml", body}}));
    EXPECT_EQ(texts(doc.body), std::vector<std::string>{"x"}) << type;
  }
  auto no_mime = read_ok(package({{"content.xml", body}}));
  EXPECT_EQ(texts(no_mime.body), std::vector<std::string>{"x"});
  auto styles_only = read_ok(package({{"styles.xml", styles_part("")}}));
  EXPECT_EQ(texts(styles_only.body), std::vector<std::string>{""});
}

TEST(OdtReadPackage, SniffsTheStoredMediaType) {
  auto w = loom::zip::zip_writer_new();
  ASSERT_TRUE(loom::zip::zip_add_entry(w, "mimetype", bytes_of("application/vnd.oasis.opendocument.text"),
                                       loom::zip::EntryCompression::Stored, false));
  auto good = loom::zip::zip_finish(std::move(w));
  ASSERT_TRUE(good);
  EXPECT_TRUE(loom::odf::odt_sniff(*good));
  EXPECT_FALSE(loom::odf::odt_sniff(package({{"content.xml", "<x/>"}})));
  EXPECT_FALSE(loom::odf::odt_sniff(bytes_of("PK\x03\x04")));
}

TEST(OdtReadBody, ParagraphTextKeepsSpacesTabsAndBreaks) {
  auto doc = read_ok(package({{"content.xml", content("",
      "<text:p>  a  <text:span>b</text:span> c<text:s text:c=\"3\"/>d<text:tab/>e<text:line-break/>f </text:p>"
      "<text:p>g<text:note><text:note-body><text:p>NOTE</text:p></text:note-body></text:note>h"
      "<office:annotation><text:p>COMMENT</text:p></office:annotation></text:p>"
      "<text:p><text:s text:c=\"99999999999\"/></text:p>")}}));
  auto t = texts(doc.body);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], "a b c   d\te\nf");
  EXPECT_EQ(t[1], "gh");
  EXPECT_EQ(t[2].size(), 4096u);  // a hostile space count is capped
}

TEST(OdtReadStyles, ParentChainsGiveRunAndParagraphFormats) {
  const std::string named =
      "<style:style style:name=\"Base\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"center\" "
      "fo:margin-left=\"1in\"/><style:text-properties fo:font-weight=\"bold\" fo:font-size=\"14pt\"/></style:style>"
      "<style:style style:name=\"Child\" style:family=\"paragraph\" style:parent-style-name=\"Base\">"
      "<style:text-properties fo:font-style=\"italic\"/></style:style>"
      "<style:style style:name=\"A\" style:family=\"paragraph\" style:parent-style-name=\"B\"/>"
      "<style:style style:name=\"B\" style:family=\"paragraph\" style:parent-style-name=\"A\">"
      "<style:text-properties fo:color=\"#ff0000\"/></style:style>"
      "<style:style style:name=\"Em\" style:family=\"text\"><style:text-properties "
      "style:text-underline-style=\"solid\"/></style:style>";
  const std::string automatic =
      "<style:style style:name=\"P1\" style:family=\"paragraph\" style:parent-style-name=\"Child\">"
      "<style:paragraph-properties fo:text-align=\"end\"/></style:style>";
  auto doc = read_ok(package({{"styles.xml", styles_part(named)},
                              {"content.xml", content(automatic,
                                  "<text:p text:style-name=\"P1\">x<text:span text:style-name=\"Em\">y</text:span></text:p>"
                                  "<text:p text:style-name=\"A\">cycle</text:p>")}}));
  const wm::Paragraph* p = para_at(doc.body, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->props.align, wm::Align::Right);
  EXPECT_FLOAT_EQ(p->props.indentLeft.value_or(0), 72);
  ASSERT_EQ(p->runs.size(), 2u);
  const wm::CharProps& x = *p->runs[0].props;
  EXPECT_TRUE(x.bold.value_or(false));
  EXPECT_TRUE(x.italic.value_or(false));
  EXPECT_FLOAT_EQ(x.size.value_or(0), 14);
  EXPECT_TRUE(p->runs[1].props->underline.has_value());
  const wm::Paragraph* cyc = para_at(doc.body, 1);
  ASSERT_NE(cyc, nullptr);
  EXPECT_EQ(cyc->text, "cycle");
}

TEST(OdtReadStyles, UserStylesBecomeNamedStylesAndBuiltInOnesKinds) {
  const std::string named =
      "<style:style style:name=\"Standard\" style:family=\"paragraph\"/>"
      "<style:style style:name=\"Text_20_body\" style:display-name=\"Text body\" style:family=\"paragraph\" "
      "style:parent-style-name=\"Standard\"/>"
      "<style:style style:name=\"Title\" style:family=\"paragraph\"/>"
      "<style:style style:name=\"Base_20_Thing\" style:family=\"paragraph\"><style:paragraph-properties "
      "fo:text-align=\"center\"/></style:style>"
      "<style:style style:name=\"My_20_Style\" style:display-name=\"My Style\" style:family=\"paragraph\" "
      "style:parent-style-name=\"Base_20_Thing\"/>"
      "<style:style style:name=\"Code_20_Word\" style:family=\"text\"><style:text-properties "
      "fo:font-weight=\"bold\"/></style:style>";
  const std::string automatic =
      "<style:style style:name=\"P1\" style:family=\"paragraph\" style:parent-style-name=\"My_20_Style\"/>";
  auto doc = read_ok(package({{"styles.xml", styles_part(named)},
                              {"content.xml", content(automatic,
                                  "<text:p text:style-name=\"P1\">mine <text:span text:style-name=\"Code_20_Word\">w"
                                  "</text:span></text:p><text:p text:style-name=\"Text_20_body\">body</text:p>"
                                  "<text:p text:style-name=\"Title\">title</text:p>")}}));
  const wm::Paragraph* mine = para_at(doc.body, 0);
  const wm::Paragraph* body = para_at(doc.body, 1);
  const wm::Paragraph* title = para_at(doc.body, 2);
  ASSERT_TRUE(mine && body && title);
  EXPECT_EQ(mine->props.style.value_or(""), "MyStyle");
  EXPECT_EQ(mine->props.align, wm::Align::Center);  // from the chain, as direct formatting
  ASSERT_EQ(mine->runs.size(), 2u);
  ASSERT_TRUE(mine->runs[1].props->style);
  EXPECT_EQ(*mine->runs[1].props->style, "CodeWord");
  EXPECT_FALSE(body->props.style.has_value());
  EXPECT_EQ(title->props.style.value_or(""), "Title");
  const wm::Style* my = wm::wordmodel_find_style(doc.styles->styles, "MyStyle");
  ASSERT_NE(my, nullptr);
  EXPECT_EQ(my->name, "My Style");
  EXPECT_EQ(my->basedOn.value_or(""), "BaseThing");
  const wm::Style* base = wm::wordmodel_find_style(doc.styles->styles, "BaseThing");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->name, "Base Thing");  // "_20_" decoded
  EXPECT_EQ(wm::wordmodel_find_style(doc.styles->styles, "Textbody"), nullptr);
  const wm::Style* word = wm::wordmodel_find_style(doc.styles->styles, "CodeWord");
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(word->kind, wm::StyleKind::Character);
}

TEST(OdtReadStyles, DocumentDefaultsMergeTheDefaultStyleAndStandard) {
  const std::string named =
      "<style:default-style style:family=\"paragraph\"><style:paragraph-properties fo:margin-bottom=\"0.25cm\" "
      "fo:margin-top=\"0.5cm\"/><style:text-properties style:font-name=\"Liberation Serif\" fo:font-size=\"10pt\"/>"
      "</style:default-style>"
      "<style:style style:name=\"Standard\" style:family=\"paragraph\"><style:paragraph-properties "
      "fo:margin-top=\"0cm\"/><style:text-properties fo:font-size=\"120%\"/></style:style>";
  auto doc = read_ok(package({{"styles.xml", styles_part(named)}, {"content.xml", content("", "<text:p>x</text:p>")}}));
  const wm::StyleSheet& sheet = *doc.styles;
  EXPECT_FLOAT_EQ(sheet.defaultPara.spaceBefore.value_or(-1), 0);  // "Standard" first
  EXPECT_NEAR(sheet.defaultPara.spaceAfter.value_or(-1), 7.087, 0.01);
  EXPECT_FLOAT_EQ(sheet.defaultPara.indentLeft.value_or(-1), 0);
  EXPECT_FLOAT_EQ(sheet.defaultChr.size.value_or(0), 10);  // a relative size does not count
  ASSERT_TRUE(sheet.defaultChr.font);
  EXPECT_EQ(*sheet.defaultChr.font, "Liberation Serif");
  // The defaults stay out of the runs' direct formatting.
  const wm::Paragraph* p = para_at(doc.body, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->runs[0].props->size.has_value());
}

TEST(OdtReadStyles, DeepChainEnds) {
  std::string named;
  for (int i = 0; i < 5000; ++i)
    named += "<style:style style:name=\"S" + std::to_string(i) + "\" style:family=\"paragraph\" style:parent-style-name=\"S" +
             std::to_string(i + 1) + "\"/>";
  auto doc = read_ok(package({{"styles.xml", styles_part(named)},
                              {"content.xml", content("", "<text:p text:style-name=\"S0\">deep</text:p>")}}));
  EXPECT_EQ(texts(doc.body), std::vector<std::string>{"deep"});
}

TEST(OdtReadBody, HeadingsListsAndLinks) {
  const std::string automatic =
      "<text:list-style style:name=\"L1\"><text:list-level-style-number text:level=\"1\" style:num-format=\"1\" "
      "style:num-suffix=\".\"/><text:list-level-style-bullet text:level=\"2\" text:bullet-char=\"-\"/></text:list-style>";
  auto doc = read_ok(package({{"content.xml", content(automatic,
      "<text:h text:outline-level=\"2\">Head</text:h>"
      "<text:list text:style-name=\"L1\"><text:list-item><text:p>one</text:p><text:list><text:list-item>"
      "<text:p>inner</text:p></text:list-item></text:list></text:list-item></text:list>"
      "<text:list text:style-name=\"L1\"><text:list-item><text:p>other list</text:p></text:list-item></text:list>"
      "<text:p><text:a xlink:href=\"https://example.org/\">site</text:a><text:bookmark text:name=\"bm\"/></text:p>")}}));
  const wm::Paragraph* h = para_at(doc.body, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->props.style.value_or(""), "Heading2");
  const wm::Paragraph* one = para_at(doc.body, 1);
  const wm::Paragraph* inner = para_at(doc.body, 2);
  const wm::Paragraph* other = para_at(doc.body, 3);
  ASSERT_TRUE(one && inner && other);
  ASSERT_TRUE(one->props.numbering && inner->props.numbering && other->props.numbering);
  EXPECT_EQ(one->props.numbering->level, 0);
  EXPECT_EQ(inner->props.numbering->level, 1);
  EXPECT_EQ(one->props.numbering->num, inner->props.numbering->num);
  EXPECT_NE(one->props.numbering->num, other->props.numbering->num);  // one numbering per list
  const wm::Paragraph* link = para_at(doc.body, 4);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->text, "site\xEF\xBF\xBC\xEF\xBF\xBC");  // the bookmark's start and end
  EXPECT_EQ(link->objects.size(), 2u);
  EXPECT_TRUE(link->runs[0].props->link.has_value());
}

TEST(OdtReadBody, LaterParagraphsOfAnItemContinueIt) {
  auto doc = read_ok(package({{"content.xml", content("",
      "<text:list><text:list-item><text:p>first</text:p><text:p>more of first</text:p></text:list-item>"
      "<text:list-item><text:p>second</text:p></text:list-item></text:list>")}}));
  const wm::Paragraph* first = para_at(doc.body, 0);
  const wm::Paragraph* more = para_at(doc.body, 1);
  const wm::Paragraph* second = para_at(doc.body, 2);
  ASSERT_TRUE(first && more && second);
  ASSERT_TRUE(first->props.numbering && second->props.numbering);
  EXPECT_EQ(first->props.numbering->num, second->props.numbering->num);
  EXPECT_FALSE(more->props.numbering.has_value());  // no label of its own
}

TEST(OdtReadPackage, SettingsGiveTheTabSwitch) {
  const std::string settings =
      "<office:document-settings xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\"><office:settings><config:config-item-set>"
      "<config:config-item config:name=\"TabsRelativeToIndent\" config:type=\"boolean\">true</config:config-item>"
      "</config:config-item-set></office:settings></office:document-settings>";
  auto with = read_ok(package({{"content.xml", content("", "<text:p/>")}, {"settings.xml", settings}}));
  ASSERT_TRUE(with.settings.odf);
  EXPECT_TRUE(with.settings.odf->tabsFromIndent);
  auto without = read_ok(package({{"content.xml", content("", "<text:p/>")}}));
  EXPECT_FALSE(without.settings.odf && without.settings.odf->tabsFromIndent);
}

TEST(OdtReadPackage, TruncatedPackagesEndWithAnErrorOrADocument) {
  const auto whole = file_bytes(std::filesystem::path(LOOM_TEST_DATA) / "ooo3.odt");
  ASSERT_FALSE(whole.empty());
  for (std::size_t n = 0; n < whole.size(); n += 97) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    (void)loom::odf::odt_read_document_with_defaults(cut);
  }
  // Flipped bytes through the compressed parts.
  for (std::size_t at = 0; at < whole.size(); at += 211) {
    std::vector<uint8_t> bad = whole;
    bad[at] ^= 0x5A;
    (void)loom::odf::odt_read_document_with_defaults(bad);
  }
}

TEST(OdtReadBody, OutlineNumberingNumbersHeadingsOfNumberedLevels) {
  const std::string named =
      "<text:outline-style style:name=\"Outline\"><text:outline-level-style text:level=\"1\" style:num-format=\"1\" "
      "style:num-suffix=\".\"/><text:outline-level-style text:level=\"2\" style:num-format=\"\"/></text:outline-style>";
  auto doc = read_ok(package({{"styles.xml", styles_part(named)},
                              {"content.xml", content("",
                                  "<text:h text:outline-level=\"1\">A</text:h><text:h text:outline-level=\"2\">B</text:h>"
                                  "<text:list><text:list-item><text:p>item</text:p></text:list-item></text:list>"
                                  "<text:h text:outline-level=\"1\">C</text:h>")}}));
  const wm::Paragraph* a = para_at(doc.body, 0);
  const wm::Paragraph* b = para_at(doc.body, 1);
  const wm::Paragraph* item = para_at(doc.body, 2);
  const wm::Paragraph* c = para_at(doc.body, 3);
  ASSERT_TRUE(a && b && item && c);
  ASSERT_TRUE(a->props.numbering && c->props.numbering && item->props.numbering);
  EXPECT_EQ(a->props.numbering->num, c->props.numbering->num);  // one numbering across the document
  EXPECT_NE(a->props.numbering->num, item->props.numbering->num);
  EXPECT_EQ(a->props.numbering->level, 0);
  EXPECT_FALSE(b->props.numbering.has_value());  // its level shows no number
  EXPECT_EQ(b->props.style.value_or(""), "Heading2");
}

TEST(OdtReadBody, TablesWithSpansCoveredCellsAndRepeats) {
  auto doc = read_ok(package({{"content.xml", content(
      "<style:style style:name=\"C\" style:family=\"table-column\"><style:table-column-properties "
      "style:column-width=\"1in\"/></style:style>",
      "<table:table><table:table-column table:style-name=\"C\" table:number-columns-repeated=\"3\"/>"
      "<table:table-row><table:table-cell table:number-columns-spanned=\"2\"><text:p>a</text:p></table:table-cell>"
      "<table:covered-table-cell/><table:table-cell><text:p>b</text:p></table:table-cell></table:table-row>"
      "<table:table-row table:number-rows-repeated=\"1000000\"><table:table-cell><text:p>r</text:p></table:table-cell>"
      "<table:table-cell/><table:table-cell/></table:table-row></table:table>")}}));
  const wm::Table* t = table_at(doc.body, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->rows.size(), 1025u);  // the repeat is capped
  EXPECT_EQ(t->rows[0].cells.size(), 2u);
  EXPECT_EQ(t->rows[1].cells.size(), 3u);
  EXPECT_EQ(texts(t->rows[0].cells[1].blocks), std::vector<std::string>{"b"});
  ASSERT_EQ(t->grid.size(), 3u);
  EXPECT_FLOAT_EQ(t->grid[0], 72);
}

TEST(OdtReadBody, RepeatsAndSpacesDrawOnOneBudget) {
  // Each element asks for the most it may; together they would be gigabytes.
  std::string spaces = "<text:p>";
  for (int i = 0; i < 20000; ++i) spaces += "<text:s text:c=\"4096\"/>";
  spaces += "</text:p>";
  const std::string big_cell = "<table:table-cell table:number-columns-repeated=\"1024\"><text:p>" +
                               std::string(2000, 'x') + "</text:p></table:table-cell>";
  std::string tables;
  for (int i = 0; i < 4; ++i)
    tables += "<table:table><table:table-row table:number-rows-repeated=\"1024\">" + big_cell + "</table:table-row></table:table>";
  auto doc = read_ok(package({{"content.xml", content("", spaces + tables)}}));
  const wm::Paragraph* p = para_at(doc.body, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_LE(p->text.size(), (64u << 20) + 20000u);
  uint64_t cells = 0;
  for (std::size_t i = 1; i < doc.body.size(); ++i)
    if (const wm::Table* t = table_at(doc.body, i))
      for (const auto& r : t->rows) cells += r.cells.size();
  EXPECT_GT(cells, 0u);
  EXPECT_LT(cells * 2000, 2u * (64u << 20));
}

TEST(OdtReadBody, TableRowAndCellProperties) {
  auto doc = read_ok(package({{"content.xml", content(
      "<style:style style:name=\"T\" style:family=\"table\"><style:table-properties style:width=\"4in\"/></style:style>"
      "<style:style style:name=\"R\" style:family=\"table-row\"><style:table-row-properties "
      "style:min-row-height=\"1cm\"/></style:style>"
      "<style:style style:name=\"C\" style:family=\"table-cell\"><style:table-cell-properties "
      "fo:background-color=\"#00ff00\" style:vertical-align=\"middle\"/></style:style>"
      "<style:style style:name=\"K\" style:family=\"table-column\"><style:table-column-properties "
      "style:rel-column-width=\"1*\"/></style:style>"
      "<style:style style:name=\"K3\" style:family=\"table-column\"><style:table-column-properties "
      "style:rel-column-width=\"3*\"/></style:style>",
      "<table:table table:style-name=\"T\"><table:table-column table:style-name=\"K\"/>"
      "<table:table-column table:style-name=\"K3\"/><table:table-header-rows><table:table-row>"
      "<table:table-cell><text:p>h1</text:p></table:table-cell><table:table-cell><text:p>h2</text:p></table:table-cell>"
      "</table:table-row></table:table-header-rows><table:table-row table:style-name=\"R\">"
      "<table:table-cell table:style-name=\"C\"><text:p>a</text:p></table:table-cell><table:table-cell/>"
      "</table:table-row></table:table>")}}));
  const wm::Table* t = table_at(doc.body, 0);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->rows.size(), 2u);
  // Relative weights share the table's width.
  ASSERT_EQ(t->grid.size(), 2u);
  EXPECT_NEAR(t->grid[0], 72, 0.01);
  EXPECT_NEAR(t->grid[1], 216, 0.01);
  EXPECT_NEAR(t->rows[1].props.height.value_or(0), 28.35, 0.01);
  EXPECT_EQ(t->rows[1].props.heightRule, wm::HeightRule::AtLeast);
  EXPECT_EQ(t->rows[1].cells[0].props.shading, (wm::Rgb{0, 255, 0}));
  EXPECT_EQ(t->rows[1].cells[0].props.valign, wm::CellVAlign::Center);
}

TEST(OdtReadPage, MasterPagesGiveSectionsHeadersAndFooters) {
  const std::string automatic =
      "<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"21cm\" "
      "fo:page-height=\"29.7cm\" fo:margin-top=\"2cm\" fo:margin-bottom=\"2cm\" fo:margin-left=\"2.5cm\" "
      "fo:margin-right=\"2.5cm\"/><style:header-style><style:header-footer-properties fo:min-height=\"0.5cm\" "
      "fo:margin-bottom=\"0.25cm\"/></style:header-style></style:page-layout>"
      "<style:page-layout style:name=\"pm2\"><style:page-layout-properties fo:page-width=\"11in\" "
      "fo:page-height=\"8.5in\" style:print-orientation=\"landscape\"><style:columns fo:column-count=\"2\" "
      "fo:column-gap=\"0.5in\"><style:column-sep style:style=\"solid\"/></style:columns>"
      "</style:page-layout-properties></style:page-layout>";
  const std::string masters =
      "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"><style:header><text:p>Top</text:p>"
      "</style:header><style:header-left style:display=\"false\"><text:p>Hidden</text:p></style:header-left>"
      "<style:footer><text:p>Bottom</text:p></style:footer></style:master-page>"
      "<style:master-page style:name=\"Wide\" style:page-layout-name=\"pm2\"><style:header-left><text:p>Even</text:p>"
      "</style:header-left><style:footer-first><text:p>First</text:p></style:footer-first></style:master-page>";
  const std::string named =
      "<style:style style:name=\"WideStart\" style:family=\"paragraph\" style:master-page-name=\"Wide\"/>";
  auto doc = read_ok(package({{"styles.xml", styles_part(named, automatic, masters)},
                              {"content.xml", content("", "<text:p>first</text:p><text:p text:style-name=\"WideStart\">"
                                                          "second</text:p>")}}));
  const wm::Paragraph* first = para_at(doc.body, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->section);
  EXPECT_NEAR(first->section->pageW, 595.28, 0.01);
  EXPECT_NEAR(first->section->marginLeft, 70.87, 0.01);
  // With a header, the page margin is the header's distance and the body starts below it.
  EXPECT_NEAR(first->section->header, 56.69, 0.01);
  EXPECT_NEAR(first->section->marginTop, 56.69 + 14.17 + 7.09, 0.02);
  EXPECT_NEAR(first->section->footer, 56.69, 0.01);
  EXPECT_NEAR(first->section->marginBottom, 56.69, 0.01);  // the footer has no height of its own
  EXPECT_FLOAT_EQ(doc.last_section.pageW, 792);
  EXPECT_TRUE(doc.last_section.landscape);
  EXPECT_EQ(doc.last_section.columns.count, 2u);
  EXPECT_FLOAT_EQ(doc.last_section.columns.space, 36);
  EXPECT_TRUE(doc.last_section.columns.separator);
  EXPECT_EQ(first->section->columns.count, 1u);
  // The first section keeps its own header and footer.
  ASSERT_TRUE(first->section->headers.default_);
  EXPECT_EQ(texts(doc.parts.at(*first->section->headers.default_).blocks), std::vector<std::string>{"Top"});
  EXPECT_FALSE(first->section->headers.even);  // a hidden left header is no header
  EXPECT_FALSE(first->section->titlePage);
  EXPECT_FALSE(doc.last_section.headers.default_);
  ASSERT_TRUE(doc.last_section.headers.even && doc.last_section.footers.first);
  EXPECT_EQ(texts(doc.parts.at(*doc.last_section.headers.even).blocks), std::vector<std::string>{"Even"});
  EXPECT_EQ(texts(doc.parts.at(*doc.last_section.footers.first).blocks), std::vector<std::string>{"First"});
  EXPECT_TRUE(doc.last_section.titlePage);
  EXPECT_TRUE(doc.settings.evenOddHeaders);
}

TEST(OdtReadPage, NotesConfiguration) {
  struct Case {
    std::string attributes;
    bool endnote;
    wm::NoteProps expected;
  };
  const Case cases[] = {
      {"", false, {std::nullopt, wm::NumFormat::Decimal, std::nullopt, std::nullopt}},
      {"text:start-value=\"0\" style:num-format=\"a\"", false, {std::nullopt, wm::NumFormat::LowerLetter, 1u, std::nullopt}},
      {"text:start-value=\"+4\" style:num-format=\"i\" text:start-numbering-at=\"document\"", false,
       {std::nullopt, wm::NumFormat::LowerRoman, 5u, wm::NoteRestart::Continuous}},
      {"text:start-value=\"-1\" style:num-format=\"A)\" text:start-numbering-at=\"page\" "
       "text:footnotes-position=\"document\"",
       false, {wm::NotePos::DocEnd, wm::NumFormat::Decimal, std::nullopt, wm::NoteRestart::EachPage}},
      {"text:start-value=\"99999\" style:num-format=\"\"", false, {std::nullopt, wm::NumFormat::None, 32767u, std::nullopt}},
      {"text:note-class=\" endnote \" text:footnotes-position=\"document\" text:start-numbering-at=\"chapter\"", true,
       {std::nullopt, wm::NumFormat::Decimal, std::nullopt, wm::NoteRestart::EachSect}},
  };
  for (const Case& c : cases) {
    auto doc = read_ok(package({{"styles.xml", styles_part("<text:notes-configuration " + c.attributes + "/>")},
                                {"content.xml", content("", "<text:p/>")}}));
    EXPECT_EQ(c.endnote ? doc.settings.endnotePr : doc.settings.footnotePr, c.expected) << c.attributes;
  }
}

TEST(OdtReadPage, LineNumberingOfEverySection) {
  struct Case {
    std::string attributes;
    std::optional<wm::LineNumbering> expected;
  };
  const Case cases[] = {
      {"text:increment=\"250\" text:offset=\"2in\" text:restart-on-page=\"true\"",
       wm::LineNumbering{100, 1, 144, wm::LineNumberRestart::Page}},
      {"text:increment=\"0\" text:offset=\"30in\"", wm::LineNumbering{1, 1, 1584, wm::LineNumberRestart::Continuous}},
      {"text:increment=\"+7\" text:offset=\"-1cm\"", wm::LineNumbering{7, 1, 0, wm::LineNumberRestart::Continuous}},
      {"text:increment=\"-3\"", wm::LineNumbering{1, 1, 0, wm::LineNumberRestart::Continuous}},
      {"text:number-lines=\"false\" text:increment=\"5\"", std::nullopt},
      {"text:number-lines=\"False\"", wm::LineNumbering{1, 1, 0, wm::LineNumberRestart::Continuous}},
  };
  for (const Case& c : cases) {
    auto doc = read_ok(package({{"styles.xml", styles_part("<text:linenumbering-configuration " + c.attributes + "/>")},
                                {"content.xml", content("", "<text:p/>")}}));
    EXPECT_EQ(doc.last_section.lineNumbers, c.expected) << c.attributes;
  }
}

TEST(OdtReadStyles, HyphenationPerParagraphBecomesTheDocumentSwitch) {
  const std::string automatic =
      "<style:style style:name=\"H\" style:family=\"paragraph\"><style:text-properties fo:hyphenate=\"true\"/>"
      "</style:style><style:style style:name=\"N\" style:family=\"paragraph\"><style:text-properties "
      "fo:hyphenate=\"false\"/></style:style>";
  auto asked = read_ok(package({{"content.xml", content(automatic,
      "<text:p text:style-name=\"H\">asks</text:p><text:p text:style-name=\"N\">refuses</text:p><text:p>plain</text:p>"
      "<table:table><table:table-row><table:table-cell><text:p>cell</text:p></table:table-cell></table:table-row>"
      "</table:table>")}}));
  EXPECT_TRUE(asked.settings.autoHyphenation);
  EXPECT_FALSE(para_at(asked.body, 0)->props.suppressHyphens.has_value());
  EXPECT_EQ(para_at(asked.body, 1)->props.suppressHyphens, true);
  EXPECT_EQ(para_at(asked.body, 2)->props.suppressHyphens, true);
  EXPECT_EQ(para_at(table_at(asked.body, 3)->rows[0].cells[0].blocks, 0)->props.suppressHyphens, true);

  auto none = read_ok(package({{"content.xml", content(automatic,
      "<text:p text:style-name=\"N\">refuses</text:p><text:p>plain</text:p>")}}));
  EXPECT_FALSE(none.settings.autoHyphenation);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_FALSE(para_at(none.body, i)->props.suppressHyphens.has_value());
}

TEST(OdtReadStyles, LineHeights) {
  auto doc = read_ok(package({{"content.xml", content(
      "<style:style style:name=\"A\" style:family=\"paragraph\"><style:paragraph-properties fo:line-height=\"150%\"/>"
      "</style:style><style:style style:name=\"B\" style:family=\"paragraph\"><style:paragraph-properties "
      "fo:line-height=\"0.5in\"/></style:style><style:style style:name=\"C\" style:family=\"paragraph\">"
      "<style:paragraph-properties style:line-height-at-least=\"12pt\"/></style:style>",
      "<text:p text:style-name=\"A\">a</text:p><text:p text:style-name=\"B\">b</text:p>"
      "<text:p text:style-name=\"C\">c</text:p>")}}));
  const wm::LineSpacing expected[] = {{wm::LineSpacingRule::Multiple, 1.5f}, {wm::LineSpacingRule::Exactly, 36},
                                      {wm::LineSpacingRule::AtLeast, 12}};
  for (std::size_t i = 0; i < 3; ++i) {
    const wm::Paragraph* p = para_at(doc.body, i);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->props.lineSpacing, expected[i]) << i;
  }
}

TEST(OdtReadMeta, DocumentPropertiesFromMeta) {
  const std::string meta = "<office:document-meta " + std::string(kNs) +
                           "><office:meta><dc:title>T</dc:title><meta:initial-creator>Ann</meta:initial-creator>"
                           "<dc:subject>S</dc:subject><meta:keyword>k1</meta:keyword><meta:keyword>k2</meta:keyword>"
                           "<meta:creation-date>2020-01-02T03:04:05</meta:creation-date></office:meta></office:document-meta>";
  auto doc = read_ok(package({{"content.xml", content("", "<text:p/>")}, {"meta.xml", meta}}));
  EXPECT_EQ(doc.core.title, "T");
  EXPECT_EQ(doc.core.creator, "Ann");
  EXPECT_EQ(doc.core.subject, "S");
  EXPECT_EQ(doc.core.keywords, "k1, k2");
  EXPECT_EQ(doc.core.created, "2020-01-02T03:04:05");
}

TEST(OdtReadBody, BrokenContentEndsWithAnError) {
  auto r = loom::odf::odt_read_document_with_defaults(package({{"content.xml", "<office:document-content><office:body><"}}));
  EXPECT_FALSE(r);
  std::string deep = "<office:document-content " + std::string(kNs) + "><office:body><office:text>";
  for (int i = 0; i < 300; ++i) deep += "<text:section>";
  auto d = loom::odf::odt_read_document_with_defaults(package({{"content.xml", deep}}));
  EXPECT_FALSE(d);
}

}  // namespace

namespace {

const wm::Paragraph* find_para(const wm::BlockList& list, std::string_view text) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (auto* p = para_at(list, i); p && p->text.find(text) != std::string::npos) return p;
  return nullptr;
}

// Documents made by OpenOffice (see tests/data/NOTICE).
TEST(OdtReadFiles, OpenOfficeDocumentKeepsHeadingsListsAndLinks) {
  auto doc = read_ok(file_bytes(std::filesystem::path(LOOM_TEST_DATA) / "ooo3.odt"));
  const wm::Paragraph* title = find_para(doc.body, "Apache Tika Test Document");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->props.style.value_or(""), "Heading1");
  std::vector<const wm::Paragraph*> items;
  for (const char* t : {"First item", "Second item", "Third item"}) items.push_back(find_para(doc.body, t));
  for (const wm::Paragraph* p : items) {
    ASSERT_TRUE(p && p->props.numbering);
    EXPECT_EQ(p->props.numbering->num, items[0]->props.numbering->num);
    EXPECT_EQ(p->props.numbering->level, 0);
  }
  const wm::Paragraph* link = find_para(doc.body, "Lucene website");
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->runs[0].props->link.has_value());
  // Index entries read as their shown text; the bibliography mark shows its label.
  EXPECT_NE(find_para(doc.body, "[Solr]"), nullptr);
  EXPECT_EQ(doc.core.title.empty(), false);
}

TEST(OdtReadFiles, TableDocumentKeepsRowsAndCells) {
  auto doc = read_ok(file_bytes(std::filesystem::path(LOOM_TEST_DATA) / "styles3.odt"));
  const wm::Table* t = nullptr;
  for (std::size_t i = 0; i < doc.body.size() && !t; ++i) t = table_at(doc.body, i);
  ASSERT_NE(t, nullptr);
  ASSERT_GE(t->rows.size(), 6u);
  ASSERT_EQ(t->rows[1].cells.size(), 2u);
  EXPECT_EQ(texts(t->rows[1].cells[0].blocks), std::vector<std::string>{"Identificatie vredegerecht"});
  EXPECT_EQ(t->grid.size(), 2u);
}

TEST(OdtReadFiles, EveryCorpusPackageReads) {
  const auto corpus = std::filesystem::path(LOOM_SAMPLES) / ".." / ".." / "shared" / "corpus-dev" / "files";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  std::size_t read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const auto ext = entry.path().extension().string();
    if (ext != ".odt" && ext != ".ott") continue;
    auto doc = loom::odf::odt_read_document_with_defaults(file_bytes(entry.path()));
    ASSERT_TRUE(doc) << entry.path() << ": " << doc.error();
    EXPECT_FALSE(doc->body.empty());
    ++read;
  }
  EXPECT_GT(read, 0u);
}

}  // namespace
