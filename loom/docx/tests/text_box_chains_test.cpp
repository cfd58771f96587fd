#include "loom/docx/text_box_chains.hpp"

#include <gtest/gtest.h>

#include "loom/docx/package.hpp"
#include "loom/docx/reader.hpp"
#include "loom/wordmodel/queries.hpp"
#include "read_test_support.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

wm::WordDocument with_text_boxes(uint32_t first, uint32_t last) {
  wm::WordDocument doc;
  for (uint32_t id = first; id <= last; ++id) doc.parts[id] = wm::Part{wm::PartKind::TextBox, {}, {}};
  return doc;
}

std::optional<uint32_t> next_of(const wm::WordDocument& doc, uint32_t part) { return doc.parts.at(part).body.next; }

TEST(DocxTextBoxChains, LinksInChainOrderFirstReadWins) {
  auto doc = with_text_boxes(30, 35);
  docx_link_text_box_chains(doc, {{7, 2, 31}, {7, 0, 30}, {7, 2, 35}, {7, 5, 32}});
  EXPECT_EQ(next_of(doc, 30), std::optional<uint32_t>(31));
  EXPECT_EQ(next_of(doc, 31), std::optional<uint32_t>(32));
  EXPECT_FALSE(next_of(doc, 32));
  EXPECT_FALSE(next_of(doc, 35));

  // No member at position 0: no chain.
  auto orphan = with_text_boxes(40, 41);
  docx_link_text_box_chains(orphan, {{9, 1, 40}, {9, 2, 41}});
  EXPECT_FALSE(next_of(orphan, 40));

  // Two chains side by side, and a link to a part that is not a text box.
  auto two = with_text_boxes(1, 4);
  two.parts[5] = wm::Part{wm::PartKind::Header, {}, {}};
  docx_link_text_box_chains(two, {{2, 1, 4}, {1, 0, 1}, {2, 0, 3}, {1, 3, 2}, {3, 0, 5}, {3, 1, 1}});
  EXPECT_EQ(next_of(two, 1), std::optional<uint32_t>(2));
  EXPECT_EQ(next_of(two, 3), std::optional<uint32_t>(4));
  EXPECT_FALSE(next_of(two, 2));
  EXPECT_FALSE(two.parts.at(5).body.next);
}

TEST(DocxTextBoxChains, OnlyTheFirstMembersOfALongChainAreLinked) {
  auto doc = with_text_boxes(1, 300);
  std::vector<TextBoxLink> links;
  for (uint32_t i = 0; i < 300; ++i) links.push_back({1, i, i + 1});
  docx_link_text_box_chains(doc, links);
  EXPECT_EQ(next_of(doc, 255), std::optional<uint32_t>(256));
  EXPECT_FALSE(next_of(doc, 256));
  EXPECT_EQ(docx_chain_part_ids(std::span(links).first(3), 256), (std::vector<uint32_t>{1, 2, 3}));
}

TEST(DocxTextBoxChains, ChainNumbers) {
  EXPECT_EQ(docx_parse_chain_number("+12"), std::optional<uint32_t>(12));
  EXPECT_EQ(docx_parse_chain_number("4294967295"), std::optional<uint32_t>(4294967295u));
  for (std::string_view bad : {"", "+", "-1", "4294967296", " 1", "1x", "++1"})
    EXPECT_FALSE(docx_parse_chain_number(bad)) << bad;
}

std::string shape(std::string_view text_box) {
  return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"635000\" cy=\"635000\"/><wp:docPr id=\"1\" name=\"S\"/>"
         "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp>"
         "<wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:prstGeom prst=\"rect\"/></wps:spPr>" + std::string(text_box) +
         "<wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

std::optional<uint32_t> story_of(const wm::WordDocument& doc, std::size_t block) {
  if (block >= doc.body.size()) return std::nullopt;
  for (const auto& o : doc.body[block]->para()->objects)
    if (const auto* s = o.get_if<wm::ObjShape>()) return s->story;
  return std::nullopt;
}

TEST(DocxReadTextBoxChains, ContinuationBoxesAreLinkedToTheChain) {
  const std::string body =
      shape("<wps:linkedTxbx id=\"5\" seq=\"2\"/>") +
      shape("<wps:txbx id=\"5\"><w:txbxContent><w:p><w:r><w:t>Flowing text</w:t></w:r></w:p></w:txbxContent></wps:txbx>") +
      shape("<wps:linkedTxbx id=\"5\" seq=\"1\"/>") + shape("<wps:linkedTxbx id=\"5\" seq=\"0\"/>") +
      shape("<wps:linkedTxbx id=\"x\" seq=\"3\"/>");
  const auto doc = read_docx_package(testing::package_of({{"word/document.xml", testing::bytes_of(testing::document_xml(body))}}));
  ASSERT_TRUE(doc) << doc.error().message();
  const auto third = story_of(*doc, 0), first = story_of(*doc, 1), second = story_of(*doc, 2);
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(doc->parts.at(*first).body.next, second);
  EXPECT_EQ(doc->parts.at(*second).body.next, third);
  EXPECT_FALSE(doc->parts.at(*third).body.next);
  EXPECT_EQ(doc->parts.at(*second).kind, wm::PartKind::TextBox);
  EXPECT_EQ(doc->parts.at(*second).blocks.size(), 1u);
  // A position of 0 or an unreadable id makes no continuation box.
  EXPECT_FALSE(story_of(*doc, 3));
  EXPECT_FALSE(story_of(*doc, 4));
  EXPECT_TRUE(write_docx_package(*doc, DocxKind::Document));
}

// A saved chain reads back as a chain: the first box holds the text, the others continue it.
TEST(DocxReadTextBoxChains, ChainsSurviveARoundTrip) {
  const std::string body =
      shape("<wps:txbx id=\"5\"><w:txbxContent><w:p><w:r><w:t>Flowing text</w:t></w:r></w:p></w:txbxContent></wps:txbx>") +
      shape("<wps:linkedTxbx id=\"5\" seq=\"1\"/>") + shape("<wps:linkedTxbx id=\"5\" seq=\"2\"/>") +
      shape("<wps:txbx><w:txbxContent><w:p><w:r><w:t>Alone</w:t></w:r></w:p></w:txbxContent></wps:txbx>");
  const auto doc = read_docx_package(testing::package_of({{"word/document.xml", testing::bytes_of(testing::document_xml(body))}}));
  ASSERT_TRUE(doc) << doc.error().message();
  ASSERT_EQ(wm::wordmodel_text_box_chains(*doc).size(), 1u);
  const auto bytes = write_docx_package(*doc, DocxKind::Document);
  ASSERT_TRUE(bytes);
  const auto back = read_docx_package(*bytes);
  ASSERT_TRUE(back) << back.error().message();
  const auto chains = wm::wordmodel_text_box_chains(*back);
  ASSERT_EQ(chains.size(), 1u);
  ASSERT_EQ(chains[0].size(), 3u);
  EXPECT_EQ(chains[0][0], story_of(*back, 0));
  EXPECT_EQ(chains[0][1], story_of(*back, 1));
  EXPECT_EQ(chains[0][2], story_of(*back, 2));
  EXPECT_FALSE(back->parts.at(*story_of(*back, 3)).body.next);
}

}  // namespace
}  // namespace loom::docx
