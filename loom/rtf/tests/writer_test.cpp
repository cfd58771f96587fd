#include <gtest/gtest.h>

#include <string>

#include "loom/flow/text.hpp"
#include "loom/rtf/reader.hpp"
#include "loom/rtf/writer.hpp"

namespace {

using namespace loom::rtf;

std::span<const uint8_t> bytes_of(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

loom::wordmodel::WordDocument read(std::string_view rtf) {
  auto d = rtf_read_document(bytes_of(rtf));
  if (!d) ADD_FAILURE() << d.error();
  return d ? std::move(*d) : loom::wordmodel::WordDocument{};
}

// The written body: what follows the page-setup line of the header.
std::string body_of(const std::string& rtf) {
  const std::size_t at = rtf.find("\\viewkind4\n");
  return at == std::string::npos ? rtf : rtf.substr(at + 11);
}

TEST(RtfWriterEscaping, TextAndTableNames) {
  const std::pair<const char*, const char*> text_cases[] = {
      {"a{b}c\\d", "a\\{b\\}c\\\\d"},
      {"\u00A0\u00AD\u2011", "\\~\\-\\_"},
      {"a\tb\nc\fd\x0E", "a\\tab b\\line c\\page d\\column "},
      {"x\x01\x7Fy", "xy"},
      {"\u00E9", "\\u233?"},
      {"\uFFFD", "\\u-3?"},
      {"\U0001F600", "\\u-10179?\\u-8704?"},
      {"\u0085", "\\u133?"},
  };
  for (const auto& [in, out] : text_cases) EXPECT_EQ(rtf_escape_text(in), out) << in;
  EXPECT_EQ(rtf_escape_table_name("A;B\u0085"), "A\\'3bB");
}

TEST(RtfWriterDocument, HeaderListsWhatTheBodyUses) {
  const std::string out = rtf_writer_entry(read("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 ARIAL;}{\\f2 Consolas;}}"
                                                "{\\colortbl;\\red255\\green0\\blue0;}"
                                                "\\f0 a\\f1\\cf1 b\\f2 c\\par}"),
                                           "  Penloom  ");
  EXPECT_TRUE(out.starts_with("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\uc1\n{\\fonttbl{\\f0\\fswiss\\fcharset0 "))
      << out;
  // Arial and ARIAL are one entry; the fixed-pitch font is written as the monospace face.
  EXPECT_NE(out.find("{\\f1\\fswiss\\fcharset0 Arial;}{\\f2\\fmodern\\fcharset0 Courier New;}}"), std::string::npos) << out;
  EXPECT_NE(out.find("\\pard\\plain\\ql {\\f1 a}{\\f1\\cf1 b}{\\f2\\cf1 c}\\par\n"), std::string::npos) << out;
  EXPECT_NE(out.find("{\\colortbl;\\red255\\green0\\blue0;}\n{\\*\\generator Penloom;}"), std::string::npos) << out;
  EXPECT_NE(out.find("{\\s9\\sbasedon0\\snext9\\sa0\\fs20 Code;}}\n"), std::string::npos);
  EXPECT_NE(out.find("{\\info}\n\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\\viewkind4\n"),
            std::string::npos)
      << out;
  EXPECT_TRUE(out.ends_with("\\par\n}\n"));
}

TEST(RtfWriterBlocks, ParagraphsListsAndTables) {
  const std::string out = body_of(rtf_writer_entry(
      read("{\\rtf1{\\stylesheet{\\s2 heading 2;}}"
           "{\\*\\listtable{\\list{\\listlevel\\levelnfc0}\\listid7}{\\list{\\listlevel\\levelnfc23}\\listid8}}"
           "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}{\\listoverride\\listid8\\ls2}}"
           "\\pard\\s2\\qc Head\\par\\pard Hello\\par"
           "\\pard\\ls1 one\\par\\pard\\ls1 two\\par\\pard\\ls2 dot\\par"
           "\\trowd\\cellx1000\\cellx3000\\pard\\intbl a\\cell b\\cell\\row\\pard end\\par}"),
      ""));
  EXPECT_NE(out.find("\\pard\\plain\\s2\\outlinelevel1\\qc\\sb240\\sa80\\keepn\\b\\fs32 Head\\par\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("\\pard\\plain\\ql Hello\\par\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\\ls1\\ilvl0\\fi-360\\li720 {\\listtext\\pard\\plain 2.\\tab}two\\par\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\\ls2\\ilvl0\\fi-360\\li720 {\\listtext\\pard\\plain \\u8226?\\tab}dot"), std::string::npos) << out;
  EXPECT_NE(out.find("\\trowd\\trgaph108\\trleft0\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs"
                     "\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx1000"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\\cellx3000\n\\pard\\plain\\intbl\\ql a\\cell\n\\pard\\plain\\intbl\\ql b\\cell\n\\row\n"),
            std::string::npos)
      << out;
}

TEST(RtfWriterInlines, RunsLinksFieldsNotesAndPictures) {
  const std::string png_hex =
      "89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d4944415478da63f8cfc0f01f0005"
      "0001ff5ccc1c7a0000000049454e44ae426082";
  const std::string out = body_of(rtf_writer_entry(
      read("{\\rtf1 {\\b bold}{\\i\\fs28 it}{\\field{\\*\\fldinst HYPERLINK \"http://x.example/\"}{\\fldrslt go}}"
           "{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}x{\\footnote\\pard note}"
           "{\\pict\\pngblip\\picwgoal720\\pichgoal720 " + png_hex + "}\\par}"),
      ""));
  EXPECT_NE(out.find("{\\b bold}{\\fs28\\i it}"), std::string::npos) << out;
  EXPECT_NE(out.find("{\\field{\\*\\fldinst HYPERLINK \"http://x.example/\"}{\\fldrslt go}}"), std::string::npos) << out;
  EXPECT_NE(out.find("{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}"), std::string::npos) << out;
  EXPECT_NE(out.find("x{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} \\pard\\plain\\ql note\\par\n}"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("{\\pict\\pngblip\\picw48\\pich48\\picwgoal720\\pichgoal720\n" + png_hex.substr(0, 128) + "\n" +
                     png_hex.substr(128) + "\n}"),
            std::string::npos)
      << out;
}

TEST(RtfWriterRoundTrip, BareWindowsMetafilesGainAndLoseTheirPlaceableHeader) {
  const std::string wmf = "010009000003" "0c0000000000" "030000000000" "030000000000";
  auto first = rtf_reader_entry(bytes_of("{\\rtf1 {\\pict\\wmetafile8\\picw2540\\pich1270 " + wmf + "}\\par}"));
  ASSERT_TRUE(first);
  const auto* img = first->flow.blocks.at(0).para()->inlines.at(0).get_if<loom::flow::inl::Image>();
  ASSERT_TRUE(img);
  EXPECT_EQ(img->format, "wmf");
  const std::vector<uint8_t>& b = *img->media;
  ASSERT_EQ(b.size(), 22u + wmf.size() / 2);
  // Key, frame 1440 x 720 twips at 1440 per inch, and the XOR checksum of the first ten words.
  const std::vector<uint8_t> head(b.begin(), b.begin() + 22);
  EXPECT_EQ(head, (std::vector<uint8_t>{0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0xA0, 0x05, 0xD0, 0x02, 0xA0, 0x05, 0,
                                        0, 0, 0, 0xC1, 0x55}));
  const std::string written =
      rtf_writer_entry(read("{\\rtf1 {\\pict\\wmetafile8\\picw2540\\pich1270 " + wmf + "}\\par}"), "");
  EXPECT_NE(written.find("{\\pict\\wmetafile8"), std::string::npos) << written;
  EXPECT_NE(written.find("\n" + wmf + "\n}"), std::string::npos) << written;
}

TEST(RtfWriterRoundTrip, ReadWriteReadKeepsTextTablesAndNotes) {
  const std::string src =
      "{\\rtf1{\\info{\\title T}{\\author A}}\\pard\\qr Right {\\b bold}\\par"
      "\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000\\pard\\intbl wide\\cell\\cell c\\cell\\row"
      "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl 1\\cell 2\\cell 3\\cell\\row"
      "\\pard after{\\footnote\\pard note}\\par}";
  auto first = rtf_reader_entry(bytes_of(src));
  ASSERT_TRUE(first);
  const std::string written = rtf_writer_entry(read(src), "Penloom");
  auto second = rtf_reader_entry(bytes_of(written));
  ASSERT_TRUE(second) << written;
  EXPECT_EQ(loom::flow::flow_blocks_text(second->flow.blocks), loom::flow::flow_blocks_text(first->flow.blocks));
  EXPECT_EQ(second->flow.title, "T");
  EXPECT_EQ(second->flow.author, "A");
  ASSERT_EQ(second->flow.blocks.size(), 3u) << written;
  const auto* t = second->flow.blocks[1].table();
  ASSERT_TRUE(t);
  ASSERT_EQ(t->rows.at(0).cells.size(), 2u);
  EXPECT_EQ(t->rows[0].cells[0].col_span, 2u);
  const auto& inl = second->flow.blocks[2].para()->inlines;
  EXPECT_TRUE(std::any_of(inl.begin(), inl.end(), [](const auto& i) { return i.template get_if<loom::flow::inl::NoteRef>(); }));
}

}  // namespace
