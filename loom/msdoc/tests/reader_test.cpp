// The whole reader over small documents laid out by the test: paragraphs, runs, special
// characters, fields, tables, piece modifiers, and the errors that end a read.
#include <gtest/gtest.h>

#include "loom/msdoc/reader.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;
namespace wm = loom::wordmodel;

namespace {

Bytes file_of(const Document& d) { return compound({{"WordDocument", d.word_document}, {"1Table", d.table}}); }

std::vector<const wm::Paragraph*> body_paragraphs(const wm::WordDocument& doc) {
  std::vector<const wm::Paragraph*> out;
  for (const auto& b : doc.body)
    if (b->para()) out.push_back(b->para());
  return out;
}

const Bytes kBold = {0x35, 0x08, 0x01};
const Bytes kInTable = {0x00, 0x00, 0x16, 0x24, 0x01};                  // istd 0, sprmPFInTable
// And sprmPFTtp, and sprmTDefTable with two cells of 1440 twips.
const Bytes kRowEnd = {0x00, 0x00, 0x16, 0x24, 0x01, 0x17, 0x24, 0x01, 0x08, 0xD6, 0x08, 0x00, 0x02, 0x00, 0x00, 0xA0, 0x05, 0x40, 0x0B};
const Bytes kCentered = {0x00, 0x00, 0x61, 0x24, 0x01};

}  // namespace

TEST(MsdocReader, TextOfParagraphs) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<std::string> paragraphs;
  };
  const Case cases[] = {
      {"two paragraphs", u"Hello\rWorld\r", {"Hello", "World"}},
      {"text after the last mark", u"One\rTwo", {"One", "Two"}},
      {"tab, line break, hyphens", u"a\tb\vc\x1E" u"d\x1F" u"e\r", {"a\tb\nc\u2011d\u00ADe"}},
      {"dropped controls", u"x\x05y\x03z\x02\x08\r", {"xyz"}},
      {"page break stays without a section end", u"p\x0Cq\r", {"p\fq"}},
      {"field", u"\x13PAGE \x14" u"7\x15 pages\r", {"\uFFFC pages"}},
      {"field without a result", u"\x13 PAGE \x15\r", {"\uFFFC"}},
      {"field left open", u"a\x13PAGE\x14" u"3", {"a"}},
      {"field left open after a paragraph end in its result", u"a\x13PAGE\x14" u"3\r", {"a\uFFFC" "3\uFFFC"}},
  };
  for (const auto& c : cases) {
    const auto doc = doc_binary_read(file_of(rich_document(c.text, {}, {})), std::nullopt);
    ASSERT_TRUE(doc) << c.name << ": " << doc.error().message();
    std::vector<std::string> got;
    for (const auto* p : body_paragraphs(*doc)) got.push_back(p->text);
    EXPECT_EQ(got, c.paragraphs) << c.name;
  }
}

TEST(MsdocReader, RunAndParagraphProperties) {
  // "plain bold\r" with "bold" in bold, the paragraph centred.
  const auto d = rich_document(u"plain bold\rnext\r", {{0, {}}, {6, kBold}, {10, {}}}, {{0, kCentered}, {11, {0, 0}}});
  const auto doc = doc_binary_read(file_of(d), std::nullopt);
  ASSERT_TRUE(doc) << doc.error().message();
  const auto paras = body_paragraphs(*doc);
  ASSERT_EQ(paras.size(), 2u);
  ASSERT_EQ(paras[0]->runs.size(), 2u);
  EXPECT_EQ(paras[0]->runs[0].len, 6u);
  EXPECT_NE(paras[0]->runs[1].props->bold, paras[0]->runs[0].props->bold);
  EXPECT_EQ(paras[0]->props.align, wm::Align::Center);
  EXPECT_FALSE(paras[1]->props.align);
}

TEST(MsdocReader, PieceModifiersFormatTheirText) {
  // Second piece: bold through a one-byte modifier (isprm 0x55, value 1).
  const auto d = rich_document(u"ab\r", {}, {}, {{1, 0}, {3, 1, 0x01AA}});
  const auto doc = doc_binary_read(file_of(d), std::nullopt);
  ASSERT_TRUE(doc) << doc.error().message();
  const auto paras = body_paragraphs(*doc);
  ASSERT_EQ(paras.size(), 1u);
  ASSERT_EQ(paras[0]->runs.size(), 2u);
  EXPECT_NE(paras[0]->runs[0].props->bold, paras[0]->runs[1].props->bold);
}

TEST(MsdocReader, FieldsBecomeObjects) {
  struct Case {
    const char* name;
    std::u16string text;
    std::string instr, result;
  };
  const Case cases[] = {
      {"simple", u"\x13 PAGE \x14" u"7\x15\r", "PAGE", "7"},
      {"nested field inside the instruction", u"\x13IF \x13PAGE\x14" u"1\x15 = 1 \x14yes\x15\r", "IF PAGE1 = 1", "yes"},
      {"second separator ignored", u"\x13X\x14" u"a\x14" u"b\x15\r", "X", "ab"},
      {"fields nested in the result give their results", u"\x13 TOC \x14\x13 PAGEREF x \\h \x14" u"5\x15!\x15\r", "TOC", "5!"},
  };
  for (const auto& c : cases) {
    const auto doc = doc_binary_read(file_of(rich_document(c.text, {}, {})), std::nullopt);
    ASSERT_TRUE(doc) << c.name;
    const auto paras = body_paragraphs(*doc);
    ASSERT_EQ(paras.size(), 1u) << c.name;
    ASSERT_EQ(paras[0]->objects.size(), 1u) << c.name;
    const auto* field = paras[0]->objects[0].get_if<wm::ObjField>();
    ASSERT_TRUE(field) << c.name;
    EXPECT_EQ(field->instr, c.instr) << c.name;
    EXPECT_EQ(field->result, c.result) << c.name;
  }
}

TEST(MsdocReader, HyperlinkResultCarriesItsTarget) {
  const auto doc =
      doc_binary_read(file_of(rich_document(u"\x13 HYPERLINK \"http://example.com/\" \x14site\x15!\r", {}, {})), std::nullopt);
  ASSERT_TRUE(doc) << doc.error().message();
  const auto paras = body_paragraphs(*doc);
  ASSERT_EQ(paras.size(), 1u);
  EXPECT_EQ(paras[0]->text, "site!");
  ASSERT_EQ(paras[0]->runs.size(), 2u);
  ASSERT_TRUE(paras[0]->runs[0].props->link);
  EXPECT_EQ(*paras[0]->runs[0].props->link, "http://example.com/");
  EXPECT_FALSE(paras[0]->runs[1].props->link);
}

TEST(MsdocReader, CellAndRowMarksMakeATable) {
  // before | a | b | row end | after
  const auto d = rich_document(u"before\ra\x07" u"b\x07\x07" u"after\r",
                               {}, {{0, {0, 0}}, {7, kInTable}, {11, kRowEnd}, {12, {0, 0}}});
  const auto doc = doc_binary_read(file_of(d), std::nullopt);
  ASSERT_TRUE(doc) << doc.error().message();
  ASSERT_EQ(doc->body.size(), 3u);
  const auto* table = doc->body[1]->table();
  ASSERT_TRUE(table);
  ASSERT_EQ(table->rows.size(), 1u);
  ASSERT_EQ(table->rows[0].cells.size(), 2u);
  EXPECT_EQ(table->rows[0].cells[0].blocks[0]->para()->text, "a");
  EXPECT_EQ(table->rows[0].cells[1].blocks[0]->para()->text, "b");
  EXPECT_EQ(doc->body[2]->para()->text, "after");
  EXPECT_EQ(table->grid, (std::vector<float>{72, 72}));
}

TEST(MsdocReader, ErrorsEndTheRead) {
  const auto plain = rich_document(u"x\r", {}, {});
  Bytes no_clx_word = plain.word_document;
  put32(no_clx_word, 154 + 8 * 33 + 4, 0);
  Bytes encrypted_word = plain.word_document;
  encrypted_word[11] |= 0x01;
  Bytes stray(600, 0x41);
  struct Case {
    const char* name;
    Bytes file;
    DocBinaryError::Kind kind;
    std::string text;
  };
  const Case cases[] = {
      {"not a compound file", stray, DocBinaryError::Kind::NotCompoundFile, ""},
      {"no WordDocument stream", compound({{"Other", {1, 2, 3}}}), DocBinaryError::Kind::NotWord97, "no WordDocument stream"},
      {"no piece table", compound({{"WordDocument", no_clx_word}, {"1Table", plain.table}}), DocBinaryError::Kind::Malformed,
       "the FIB has no piece table (Clx)"},
      {"encrypted without a password", compound({{"WordDocument", encrypted_word}, {"1Table", plain.table}}),
       DocBinaryError::Kind::PasswordRequired, ""},
  };
  for (const auto& c : cases) {
    const auto doc = doc_binary_read(c.file, std::nullopt);
    ASSERT_FALSE(doc) << c.name;
    EXPECT_EQ(doc.error().kind, c.kind) << c.name << ": " << doc.error().message();
    if (!c.text.empty()) {
      EXPECT_EQ(doc.error().text, c.text) << c.name;
    }
  }
}

TEST(MsdocReader, MissingTableStreamReadsAsEmpty) {
  const auto plain = rich_document(u"x\r", {}, {});
  const auto doc = doc_binary_read(compound({{"WordDocument", plain.word_document}}), std::nullopt);
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().kind, DocBinaryError::Kind::Malformed);
}

TEST(MsdocReader, FootnotesBecomePartsWithTheirReferences) {
  // Main text "a<ref>b\r", then the footnote story "<ref>note\r" and a closing mark.
  auto d = rich_document(u"a\x02" u"b\r\x02note\r\r", {}, {});
  put32(d.word_document, 76, 4);  // ccp_text
  put32(d.word_document, 80, 8);  // ccp_ftn: the note and the closing mark
  const Bytes refs = {1, 0, 0, 0, 4, 0, 0, 0, 1, 0};        // CPs 1, 4 and one FRD
  const Bytes texts = {0, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0};  // the note is CPs 0-7 of its story
  put32(d.word_document, 154 + 8 * 2, static_cast<uint32_t>(d.table.size()));
  put32(d.word_document, 154 + 8 * 2 + 4, static_cast<uint32_t>(refs.size()));
  d.table.insert(d.table.end(), refs.begin(), refs.end());
  put32(d.word_document, 154 + 8 * 3, static_cast<uint32_t>(d.table.size()));
  put32(d.word_document, 154 + 8 * 3 + 4, static_cast<uint32_t>(texts.size()));
  d.table.insert(d.table.end(), texts.begin(), texts.end());
  const auto doc = doc_binary_read(file_of(d), std::nullopt);
  ASSERT_TRUE(doc) << doc.error().message();
  const auto paras = body_paragraphs(*doc);
  ASSERT_EQ(paras.size(), 1u);
  EXPECT_EQ(paras[0]->text, "a\xEF\xBF\xBC" "b");
  ASSERT_EQ(paras[0]->objects.size(), 1u);
  const auto* ref = paras[0]->objects[0].get_if<wm::ObjNoteRef>();
  ASSERT_TRUE(ref);
  ASSERT_EQ(doc->parts.count(ref->id), 1u);
  const auto& part = doc->parts.at(ref->id);
  EXPECT_EQ(part.kind, wm::PartKind::Footnote);
  ASSERT_FALSE(part.blocks.empty());
  EXPECT_EQ(part.blocks[0]->para()->text, "note");
}

TEST(MsdocReader, HeadersLoseTheirClosingParagraph) {
  // Main text "body\r" with one section; the header story holds the note separators' six
  // empty ranges, then the section's default header "Top\r\r" and the closing mark.
  auto d = rich_document(u"body\rTop\r\r\r", {}, {});
  put32(d.word_document, 76, 5);  // ccp_text
  put32(d.word_document, 84, 6);  // ccp_hdd
  // PlcfHdd: 6 separator ranges (empty), then even header (empty) and default header (0-5).
  const std::vector<uint32_t> hdd = {0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 5, 5, 6};
  Bytes plc(4 * hdd.size());
  for (std::size_t i = 0; i < hdd.size(); ++i) put32(plc, 4 * i, hdd[i]);
  put32(d.word_document, 154 + 8 * 11, static_cast<uint32_t>(d.table.size()));
  put32(d.word_document, 154 + 8 * 11 + 4, static_cast<uint32_t>(plc.size()));
  d.table.insert(d.table.end(), plc.begin(), plc.end());
  // PlcfSed: one section over the main text, its SEPX absent.
  Bytes sed(4 * 2 + 12, 0);
  put32(sed, 4, 5);
  put32(sed, 8 + 2, 0xFFFFFFFF);
  put32(d.word_document, 154 + 8 * 6, static_cast<uint32_t>(d.table.size()));
  put32(d.word_document, 154 + 8 * 6 + 4, static_cast<uint32_t>(sed.size()));
  d.table.insert(d.table.end(), sed.begin(), sed.end());
  const auto doc = doc_binary_read(file_of(d), std::nullopt);
  ASSERT_TRUE(doc) << doc.error().message();
  ASSERT_TRUE(doc->last_section.headers.default_);
  const auto& part = doc->parts.at(*doc->last_section.headers.default_);
  EXPECT_EQ(part.kind, wm::PartKind::Header);
  ASSERT_EQ(part.blocks.size(), 1u);
  EXPECT_EQ(part.blocks[0]->para()->text, "Top");
  EXPECT_FALSE(doc->last_section.headers.even);
}

// A table of contents whose entries are paragraphs, each a HYPERLINK holding a PAGEREF: every
// entry stays a paragraph of its own with the entry's text and page, and the field's start and
// end stand in the first and last paragraph.
TEST(MsdocReader, FieldResultsKeepTheirParagraphs) {
  const auto d = rich_document(
      u"\x13 TOC \\o \x14\x13 HYPERLINK \\l \"_Toc1\" \x14Intro\t\x13 PAGEREF _Toc1 \\h \x14" u"1\x15\x15\r"
      u"\x13 HYPERLINK \\l \"_Toc2\" \x14" u"Body\t\x13 PAGEREF _Toc2 \\h \x14" u"2\x15\x15\r\x15" u"after\r",
      {}, {});
  const auto doc = doc_binary_read(file_of(d), std::nullopt);
  ASSERT_TRUE(doc) << doc.error().message();
  const auto paras = body_paragraphs(*doc);
  ASSERT_EQ(paras.size(), 3u);
  EXPECT_EQ(paras[0]->plain_text(), "Intro\t1");
  EXPECT_EQ(paras[1]->plain_text(), "Body\t2");
  EXPECT_EQ(paras[2]->plain_text(), "after");
  ASSERT_FALSE(paras[0]->objects.empty());
  const auto* start = paras[0]->objects[0].get_if<wm::ObjFieldStart>();
  ASSERT_TRUE(start);
  EXPECT_EQ(start->instr, "TOC \\o");
  ASSERT_EQ(paras[2]->objects.size(), 1u);
  EXPECT_TRUE(paras[2]->objects[0].get_if<wm::ObjFieldEnd>());

  // A hyperlink whose result spans a paragraph mark keeps each part in its paragraph, linked.
  const auto link = doc_binary_read(
      file_of(rich_document(u"\x13 HYPERLINK \"http://example.com/\" \x14one\rtwo\x15!\r", {}, {})), std::nullopt);
  ASSERT_TRUE(link) << link.error().message();
  const auto lp = body_paragraphs(*link);
  ASSERT_EQ(lp.size(), 2u);
  EXPECT_EQ(lp[0]->text, "one");
  EXPECT_EQ(lp[1]->text, "two!");
  ASSERT_TRUE(lp[0]->runs[0].props->link);
  ASSERT_TRUE(lp[1]->runs[0].props->link);
  EXPECT_EQ(*lp[1]->runs[0].props->link, "http://example.com/");
  EXPECT_FALSE(lp[1]->runs.back().props->link);
}

// A phonetic guide kept as an EQ field without a result reads as ruby over its base text; other
// equation fields stay fields.
TEST(MsdocReader, PhoneticGuideFieldsBecomeRuby) {
  const auto read = [](const std::u16string& text) {
    auto doc = doc_binary_read(file_of(rich_document(text, {}, {})), std::nullopt);
    EXPECT_TRUE(doc) << doc.error().message();
    return doc ? *doc->body[0]->para() : wm::Paragraph{};
  };
  const auto p = read(u"\x13 EQ \\* jc2 \\* \"Font:MS Mincho\" \\* hps10 \\o\\ad(\\s\\up 9(\u304B\u3093),\u6F22)\x15\u5B57\r");
  ASSERT_EQ(p.objects.size(), 1u);
  const auto* ruby = p.objects[0].get_if<wm::ObjRuby>();
  ASSERT_TRUE(ruby);
  EXPECT_EQ(ruby->base, "\u6F22");
  EXPECT_EQ(ruby->ruby, "\u304B\u3093");
  EXPECT_EQ(ruby->align, wm::RubyAlign::DistributeSpace);
  EXPECT_EQ(ruby->size, 5.0f);
  EXPECT_EQ(ruby->raise, 9.0f);
  EXPECT_EQ(p.plain_text(), "\u6F22\u5B57");

  EXPECT_EQ(read(u"\x13 EQ \\o\\ad(,a\\,b)\x15\r").text, "a,b");  // no guide: the base as text
  const auto fraction = read(u"\x13 EQ \\f(1,2)\x15\r");
  ASSERT_EQ(fraction.objects.size(), 1u);
  EXPECT_TRUE(fraction.objects[0].get_if<wm::ObjField>());
  // With a result, the field keeps it.
  const auto shown = read(u"\x13 EQ \\o\\ad(\\s\\up 9(x),y)\x14y\x15\r");
  ASSERT_EQ(shown.objects.size(), 1u);
  EXPECT_TRUE(shown.objects[0].get_if<wm::ObjField>());
}
