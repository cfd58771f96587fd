#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loom/flow/text.hpp"
#include "loom/rtf/reader.hpp"

namespace {

using namespace loom::flow;
using loom::rtf::rtf_reader_entry;

std::span<const uint8_t> bytes_of(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

loom::rtf::RtfParseResult parse(std::string_view rtf) {
  auto r = rtf_reader_entry(bytes_of(rtf));
  if (!r) ADD_FAILURE() << r.error();
  return r ? std::move(*r) : loom::rtf::RtfParseResult{};
}

// The text of the first paragraph (its inline texts, field results included).
std::string first_text(std::string_view rtf) {
  auto r = parse(rtf);
  const FlowParagraph* p = r.flow.blocks.empty() ? nullptr : r.flow.blocks[0].para();
  return p ? flow_inlines_text(p->inlines) : std::string("<no paragraph>");
}

TEST(RtfReaderDecoding, TextOfCodePagesUnicodeAndFallbacks) {
  struct Case {
    const char* rtf;
    const char* text;
  };
  const Case cases[] = {
      {"{\\rtf1 \\u8364?}", "\u20AC"},
      {"{\\rtf1 \\uc2\\u8364??x}", "\u20ACx"},
      {"{\\rtf1 \\uc0\\u8364 x}", "\u20ACx"},
      {"{\\rtf1 \\u-10179?\\u-8704?}", "\U0001F600"},
      {"{\\rtf1 \\u-8704?}", "\uFFFD"},
      {"{\\rtf1 \\u-4064?}", "\uF020"},
      {"{\\rtf1 \\u70000?}", "\u1170"},
      // The fallback may be a hex escape or \bin data.
      {"{\\rtf1 \\u8364\\'80x}", "\u20ACx"},
      {"{\\rtf1 \\uc1\\u8364\\bin1 Zx}", "\u20ACx"},
      // Without fallbacks the second word is taken as the first one's fallback.
      {"{\\rtf1 \\u-10179\\u-8704 x}", "x"},
      {"{\\rtf1\\ansi\\ansicpg1251 \\'c0}", "\u0410"},
      {"{\\rtf1 \\'80}", "\u20AC"},
      {"{\\rtf1 {\\fonttbl{\\f1\\fcharset128 MS Mincho;}}\\f1\\'82\\'a0}", "\u3042"},
      {"{\\rtf1 {\\fonttbl{\\f1\\fcharset128 MS Mincho;}}\\f1\\'82\\b x}", "\uFFFDx"},
      {"{\\rtf1 {\\fonttbl{\\f2\\fcharset2 Symbol;}}\\f2\\'b7}", "\uF0B7"},
      {"{\\rtf1 {\\fonttbl{\\f1\\fcharset204 Arial;}}{\\f1\\'c0}\\'c0}", "\u0410\u00C0"},
      {"{\\rtf1 a\\~b\\-c\\_d\\\\\\{\\}}", "a\u00A0b\u00ADc\u2011d\\{}"},
      {"{\\rtf1 a\\tab b\\emdash\\ldblquote q\\rdblquote}", "a\tb\u2014\u201Cq\u201D"},
      {"{\\rtf1 {\\v hidden words}shown}", "shown"},
      {"{\\rtf1 {\\*\\unknowndest skipped}kept}", "kept"},
      {"{\\rtf1 {\\*\\generator x;}{\\info{\\title T}}body}", "body"},
  };
  for (const Case& c : cases) EXPECT_EQ(first_text(c.rtf), c.text) << c.rtf;
}

TEST(RtfReaderDecoding, FontAndColourTables) {
  auto r = parse("{\\rtf1{\\fonttbl{\\f0 Times\\'3b New;}{\\f1 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                 "\\f0 a\\f1\\cf1 b\\cf0 c}");
  const auto& inl = r.flow.blocks.at(0).para()->inlines;
  ASSERT_EQ(inl.size(), 3u);
  EXPECT_EQ(**inl[0].get_if<inl::Text>()->style.font, "Times; New");
  EXPECT_EQ(**inl[1].get_if<inl::Text>()->style.font, "Arial");
  EXPECT_EQ(inl[1].get_if<inl::Text>()->style.color, (Rgb{255, 0, 0}));
  EXPECT_FALSE(inl[2].get_if<inl::Text>()->style.color) << "index 0 is the automatic colour";
}

TEST(RtfReaderFormatting, RunsAndParagraphs) {
  auto r = parse("{\\rtf1{\\stylesheet{\\s1 heading 1;}}\\pard\\s1\\qc\\sb240 Title\\par"
                 "\\pard Plain {\\b\\i bi}{\\ul u}{\\strike s}{\\super 2}{\\fs48 big}\\par}");
  ASSERT_EQ(r.flow.blocks.size(), 2u);
  const FlowParagraph& h = *r.flow.blocks[0].para();
  EXPECT_EQ(h.kind, FlowParaKind::Heading);
  EXPECT_EQ(h.heading_level, 1);
  EXPECT_EQ(h.align, std::optional<uint8_t>(1));
  EXPECT_EQ(h.space_before, std::optional<float>(12));
  const FlowParagraph& p = *r.flow.blocks[1].para();
  EXPECT_EQ(p.kind, FlowParaKind::Normal);
  EXPECT_FALSE(p.align);
  ASSERT_EQ(p.inlines.size(), 6u);
  const auto style = [&](std::size_t k) { return p.inlines[k].get_if<inl::Text>()->style; };
  EXPECT_TRUE(style(1).is_bold() && style(1).is_italic());
  EXPECT_TRUE(style(2).underline);
  EXPECT_TRUE(style(3).is_strike());
  EXPECT_TRUE(style(4).superscript);
  EXPECT_EQ(style(5).size, std::optional<float>(24));
  EXPECT_FALSE(style(0).is_bold()) << "group formatting ends with its group";
}

TEST(RtfReaderTables, RowsCellsAndMerges) {
  auto r = parse("{\\rtf1 before\\par"
                 "\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000\\pard\\intbl wide\\cell\\cell c\\cell\\row"
                 "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl a\\cell b\\par b2\\cell c\\cell\\row"
                 "\\pard after\\par}");
  ASSERT_EQ(r.flow.blocks.size(), 3u);
  const FlowTable* t = r.flow.blocks[1].table();
  ASSERT_TRUE(t);
  ASSERT_EQ(t->rows.size(), 2u);
  EXPECT_EQ(t->column_widths, (std::vector<float>{50, 50, 50}));
  ASSERT_EQ(t->rows[0].cells.size(), 2u);
  EXPECT_EQ(t->rows[0].cells[0].col_span, 2u);
  EXPECT_EQ(flow_blocks_text(t->rows[0].cells[0].blocks), "wide");
  ASSERT_EQ(t->rows[1].cells.size(), 3u);
  EXPECT_EQ(t->rows[1].cells[1].blocks.size(), 2u) << "two paragraphs in one cell";
  EXPECT_EQ(flow_paragraph_plain_text(*r.flow.blocks[2].para()), "after");
}

TEST(RtfReaderFields, LinksFieldsNotesAndAnnotations) {
  auto r = parse("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://a.example/%22q\"}{\\fldrslt link}} "
                 "{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}} "
                 "x{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} note text}"
                 "{\\*\\atnid AB}{\\*\\atnauthor Ann}\\chatn{\\*\\annotation{\\*\\atnref 1}comment text}\\par}");
  const auto& inl = r.flow.blocks.at(0).para()->inlines;
  const auto* link = inl.at(0).get_if<inl::Text>();
  ASSERT_TRUE(link && link->style.link);
  EXPECT_EQ(**link->style.link, "http://a.example/\"q");
  EXPECT_EQ(link->text, "link");
  const inl::Field* page = nullptr;
  const inl::NoteRef* note = nullptr;
  const inl::Comment* comment = nullptr;
  for (const auto& i : inl) {
    if (auto* f = i.get_if<inl::Field>()) page = f;
    if (auto* n = i.get_if<inl::NoteRef>()) note = n;
    if (auto* c = i.get_if<inl::Comment>()) comment = c;
  }
  ASSERT_TRUE(page);
  EXPECT_EQ(page->instr, "PAGE");
  EXPECT_EQ(page->result, "3");
  ASSERT_TRUE(note);
  EXPECT_EQ(note->note_kind, 0);
  EXPECT_EQ(flow_blocks_text(note->blocks), " note text");
  ASSERT_TRUE(comment && comment->comment);
  EXPECT_EQ(comment->comment->author, "Ann");
  EXPECT_EQ(comment->comment->initials, "AB");
  EXPECT_EQ(flow_blocks_text(comment->comment->blocks), "comment text");
}

TEST(RtfReaderDocument, InformationPageSetupAndPictures) {
  const std::string png_hex =
      "89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d4944415478da63f8cfc0f01f0005"
      "0001ff5ccc1c7a0000000049454e44ae426082";
  auto r = parse("{\\rtf1\\paperw11906\\paperh16838\\margl1440\\margr1440 {\\info{\\title My title}{\\author Me}"
                 "{\\creatim\\yr2024\\mo3\\dy5\\hr7\\min9}}"
                 "{\\pict\\pngblip\\picwgoal720\\pichgoal360 " + png_hex + "}\\par}");
  EXPECT_EQ(r.flow.title, "My title");
  EXPECT_EQ(r.flow.author, "Me");
  EXPECT_EQ(r.flow.created, "2024-03-05T07:09:00Z");
  EXPECT_NEAR(r.section.pageW, 595.3f, 0.01f);
  EXPECT_NEAR(r.section.pageH, 841.9f, 0.01f);
  const auto& inl = r.flow.blocks.at(0).para()->inlines;
  ASSERT_EQ(inl.size(), 1u);
  const auto* img = inl[0].get_if<inl::Image>();
  ASSERT_TRUE(img);
  EXPECT_EQ(img->format, "png");
  EXPECT_EQ(img->media->size(), png_hex.size() / 2);
  EXPECT_EQ(img->size, (FlowSize{36, 18}));
}

TEST(RtfReaderHostile, LimitsEndAsDocuments) {
  // Not RTF at all, and the signature's case.
  for (std::string_view bad : {"", "   ", "{\\RTF1 x}", "hello", "{\\rt"}) {
    auto r = rtf_reader_entry(bytes_of(bad));
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error(), "not an RTF document (it doesn't start with {\\rtf)");
  }
  // 513 nested groups: the surplus brace is counted and its text read in the 512th group's state.
  std::string deep = "{\\rtf1 ";
  for (int k = 0; k < 512; ++k) deep += "{";
  deep += "\\b x";
  for (int k = 0; k < 512; ++k) deep += "}";
  deep += " y}";
  auto d = parse(deep);
  EXPECT_EQ(d.dropped_groups, 1u);
  EXPECT_EQ(flow_blocks_text(d.flow.blocks), "x y");
  // A 33-letter word: the 33rd letter starts text.
  EXPECT_EQ(first_text("{\\rtf1 \\" + std::string(32, 'a') + "bc}"), "bc");
  // \bin past the end, and unbalanced braces both ways.
  EXPECT_EQ(first_text("{\\rtf1 a{\\pict\\bin999999 xyz"), "a");
  EXPECT_EQ(first_text("{\\rtf1 a}}}} b"), "a b");
  EXPECT_EQ(first_text("{\\rtf1 {{{ a"), " a");
  // 40 fields open at once and 100,001 field instructions.
  std::string fields = "{\\rtf1 ";
  for (int k = 0; k < 40; ++k) fields += "{\\field{\\*\\fldinst PAGE}{\\fldrslt ";
  fields += "r";
  for (int k = 0; k < 40; ++k) fields += "}}";
  fields += "}";
  EXPECT_EQ(flow_blocks_text(parse(fields).flow.blocks), "r");
  std::string many = "{\\rtf1 ";
  for (int k = 0; k < 100001; ++k) many += "{\\field{\\*\\fldinst PAGE}}";
  many += "}";
  auto m = parse(many);
  std::size_t count = 0;
  for (const auto& i : m.flow.blocks.at(0).para()->inlines) count += i.get_if<inl::Field>() ? 1 : 0;
  EXPECT_EQ(count, loom::rtf::kMaxFieldInstructions);
}

TEST(RtfReaderHostile, PictureCap) {
  // Hex data past 64 MiB stops growing at the cap instead of following the file.
  std::string big = "{\\rtf1 {\\pict\\pngblip ";
  big.append(2 * loom::rtf::kMaxPictureBytes + 64, 'a');
  big += "}}";
  auto r = rtf_reader_entry(bytes_of(big));
  ASSERT_TRUE(r);  // not a PNG: no picture, but no failure either
}

}  // namespace

namespace {

TEST(RtfReaderDocument, SectionsKeepTheirPageSetup) {
  auto r = parse("{\\rtf1\\paperw12240\\paperh15840 \\sectd\\lndscpsxn\\pgwsxn15840\\pghsxn12240 wide\\sect"
                 "\\sectd tall\\par}");
  ASSERT_EQ(r.flow.blocks.size(), 2u);
  const FlowParagraph& first = *r.flow.blocks[0].para();
  ASSERT_TRUE(first.section);
  EXPECT_EQ(first.section->pageW, 792);
  EXPECT_TRUE(first.section->landscape);
  EXPECT_FALSE(r.flow.blocks[1].para()->section);
  EXPECT_EQ(r.section.pageW, 612);
  EXPECT_FALSE(r.section.landscape);
}

TEST(RtfReaderRevisions, MarksTakeTheirAuthorsFromTheRevisionTable) {
  auto r = parse("{\\rtf1{\\*\\revtbl {Unknown;}{Ann;}{Bob;}}"
                 "a{\\revised\\revauth1 new}{\\deleted\\revauthdel2 old}{\\revised\\revauth2 \\par}b\\par}");
  ASSERT_EQ(r.flow.blocks.size(), 2u);
  const FlowParagraph& p = *r.flow.blocks[0].para();
  ASSERT_EQ(p.inlines.size(), 3u);
  const auto& ins = p.inlines[1].get_if<inl::Text>()->style.inserted;
  const auto& del = p.inlines[2].get_if<inl::Text>()->style.deleted;
  ASSERT_TRUE(ins && del);
  EXPECT_EQ(ins->author, "Ann");
  EXPECT_EQ(del->author, "Bob");
  ASSERT_TRUE(p.mark_insert);
  EXPECT_EQ(p.mark_insert->author, "Bob");
  EXPECT_FALSE(r.flow.blocks[1].para()->mark_insert);
}

}  // namespace

namespace {

TEST(RtfReaderDocument, HeadersAndFootersGoToTheFinalSection) {
  const std::string rtf =
      "{\\rtf1\\titlepg{\\header\\pard old}{\\header\\pard Running head\\par}{\\headerf\\pard First head\\par}"
      "{\\footerl\\pard Even foot\\par}\\pard Body\\par}";
  auto r = parse(rtf);
  ASSERT_EQ(r.headers.size(), 3u);
  EXPECT_TRUE(r.headers[0].header);
  EXPECT_EQ(flow_blocks_text(r.headers[0].blocks), "Running head");
  EXPECT_EQ(r.headers[1].slot, 1);
  EXPECT_FALSE(r.headers[2].header);
  EXPECT_EQ(r.headers[2].slot, 2);
  EXPECT_EQ(flow_blocks_text(r.flow.blocks), "Body") << "header text stays out of the body";
  auto doc = loom::rtf::rtf_read_document(bytes_of(rtf));
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->last_section.titlePage);
  EXPECT_TRUE(doc->last_section.headers.default_ && doc->last_section.headers.first);
  EXPECT_TRUE(doc->last_section.footers.even);
  EXPECT_FALSE(doc->last_section.footers.default_);
}

}  // namespace

namespace {

TEST(RtfReaderFields, AnnotationsCoverTheirRange) {
  auto r = parse("{\\rtf1 Before {\\*\\atrfstart 77}covered text{\\*\\atrfend 77} after"
                 "{\\*\\atnid MM}{\\*\\atnauthor Mia}\\chatn{\\*\\annotation{\\*\\atnref 77} the comment}\\par}");
  const auto& inl = r.flow.blocks.at(0).para()->inlines;
  std::vector<std::string> shape;
  for (const auto& i : inl) {
    if (auto* t = i.get_if<inl::Text>()) shape.push_back(t->text);
    else if (i.get_if<inl::Comment>()) shape.push_back("<c>");
    else if (i.get_if<inl::CommentEnd>()) shape.push_back("</c>");
  }
  EXPECT_EQ(shape, (std::vector<std::string>{"Before ", "<c>", "covered text", "</c>", " after"}));
  const auto* c = inl.at(1).get_if<inl::Comment>();
  ASSERT_TRUE(c && c->comment);
  EXPECT_EQ(c->comment->author, "Mia");
  EXPECT_EQ(flow_blocks_text(c->comment->blocks), " the comment");
}

}  // namespace
