// Tables of contents: the model's block range, the reader's passes from Word's form (content
// control, complex field over the entries) into the model's, and the writer's way back.
#include "loom/docx/toc.hpp"

#include <gtest/gtest.h>

#include "loom/docx/package.hpp"
#include "loom/docx/reader.hpp"
#include "read_test_support.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

const Shared<wm::CharProps> kPlain{wm::CharProps{}};

// A paragraph of a style; `items` are text pieces and objects in order.
struct Item {
  std::string text;
  std::optional<wm::InlineObject> object;
};
Item t(std::string s) { return Item{std::move(s), std::nullopt}; }
Item o(wm::InlineObject obj) { return Item{"", std::move(obj)}; }

wm::BlockRef para(std::optional<std::string> style, std::vector<Item> items = {}) {
  wm::Paragraph p = wm::Paragraph::from_text("", kPlain);
  p.props.style = std::move(style);
  for (auto& item : items) {
    if (item.object) EXPECT_TRUE(p.insert_object(p.text.size(), std::move(*item.object), kPlain));
    else EXPECT_TRUE(p.insert_text(p.text.size(), item.text, kPlain));
  }
  return wm::make_block(std::move(p));
}

wm::ObjField toc_field(std::string instr = "TOC \\o \"1-3\" \\h") { return wm::ObjField{std::move(instr), "", false, false, false, ""}; }
wm::ObjControlStart toc_control(bool list = false, std::string gallery = "Table of Contents") {
  wm::ContentControl c;
  c.kind = wm::CtlGallery{list, std::move(gallery), "", true};
  c.block = true;
  return wm::ObjControlStart{Owned<wm::ContentControl>(std::move(c))};
}

std::string shape(const wm::BlockList& blocks) {
  std::string out;
  for (const auto& b : blocks) {
    const auto* p = b->para();
    if (!p) {
      out += "[table]";
      continue;
    }
    out += "[" + p->props.style.value_or("") + ":";
    std::size_t n = 0;
    for (std::size_t at = 0; at < p->text.size();) {
      if (p->text.compare(at, 3, wm::kObjectMarker) == 0) {
        const auto& obj = p->objects[n++];
        out += obj.get_if<wm::ObjField>()       ? "{field}"
               : obj.get_if<wm::ObjFieldStart>() ? "{begin}"
               : obj.get_if<wm::ObjFieldEnd>()   ? "{end}"
               : obj.get_if<wm::ObjControlStart>() ? "{sdt}"
               : obj.get_if<wm::ObjControlEnd>()   ? "{/sdt}"
                                                    : "{obj}";
        at += 3;
      } else {
        out += p->text[at++];
      }
    }
    out += "]";
  }
  return out;
}

TEST(DocxToc, BlockRange) {
  using Range = std::optional<std::pair<std::size_t, std::size_t>>;
  struct Case {
    const char* name;
    std::vector<wm::BlockRef> blocks;
    Range expected;
  };
  wm::Table table;
  std::vector<Case> cases;
  cases.push_back({"entries then normal", {para("Normal", {o(toc_field())}), para("TOC1"), para("TOC2"), para("TOC2"), para("Normal")}, Range{{0, 3}}});
  cases.push_back({"entries to the end", {para(std::nullopt), para("TOC1", {o(toc_field(" toc \\o"))}), para("TOC1"), para("TOC3")}, Range{{1, 3}}});
  cases.push_back({"heading after the field", {para("Normal", {o(toc_field())}), para("TOCHeading"), para("TOC1")}, std::nullopt});
  cases.push_back({"TOCX", {para("Normal", {o(toc_field("TOCX"))}), para("TOC1")}, std::nullopt});
  cases.push_back({"switch glued to the word", {para("Normal", {o(toc_field("TOC\\o"))}), para("TOC1")}, std::nullopt});
  cases.push_back({"blank instruction", {para("Normal", {o(toc_field("   "))}), para("TOC1")}, std::nullopt});
  cases.push_back({"field in the last block", {para("TOC1"), para("Normal", {o(toc_field())})}, std::nullopt});
  cases.push_back({"table between", {para("Normal", {o(toc_field())}), wm::make_block(table), para("TOC1")}, std::nullopt});
  cases.push_back({"already in a control", {para("Normal", {o(toc_control()), o(toc_field())}), para("TOC1", {o(wm::ObjControlEnd{})})}, std::nullopt});
  {
    wm::ObjField with_result = toc_field();
    with_result.result = "old";
    cases.push_back({"a field with a result is passed over",
                     {para("Normal", {o(with_result)}), para("TOC1"), para("Normal", {o(toc_field())}), para("TOC2")}, Range{{2, 3}}});
  }
  {
    auto last = para("TOC2");
    wm::Paragraph p = *last->para();
    p.section = Owned<wm::SectionProps>(wm::SectionProps{});
    cases.push_back({"a section break ends the entries",
                     {para("Normal", {o(toc_field())}), para("TOC1"), wm::make_block(std::move(p)), para("TOC2")}, Range{{0, 1}}});
  }
  for (auto& c : cases) EXPECT_EQ(find_toc_block_range(wm::BlockList(c.blocks.begin(), c.blocks.end())), c.expected) << c.name;
}

TEST(DocxToc, ControlUnwrappedIntoTheModelShape) {
  struct Case {
    const char* name;
    std::vector<wm::BlockRef> blocks;
    std::string expected;
  };
  std::vector<Case> cases;
  cases.push_back({"heading, field over the entries",
                   {para("TOCHeading", {o(toc_control()), t("Contents")}),
                    para("TOC1", {o(wm::ObjFieldStart{"TOC \\o", false, false}), t("One")}),
                    para("TOC2", {t("Two"), o(wm::ObjFieldEnd{}), o(wm::ObjControlEnd{})}), para("Normal", {t("after")})},
                   "[TOCHeading:Contents{field}][TOC1:One][TOC2:Two][Normal:after]"});
  cases.push_back({"field end in a paragraph of its own",
                   {para("TOCHeading", {o(toc_control()), t("Contents")}),
                    para("TOC1", {o(wm::ObjFieldStart{"TOC \\o", false, false}), t("One")}), para("TOC2", {t("Two")}),
                    para("Normal", {o(wm::ObjFieldEnd{}), o(wm::ObjControlEnd{})})},
                   "[TOCHeading:Contents{field}][TOC1:One][TOC2:Two]"});
  cases.push_back({"no heading text",
                   {para("Normal", {o(toc_control())}), para("TOC1", {o(wm::ObjFieldStart{"toc", false, false}), t("One")}),
                    para("TOC1", {t("Two"), o(wm::ObjFieldEnd{}), o(wm::ObjControlEnd{})})},
                   "[Normal:{field}][TOC1:One][TOC1:Two]"});
  // Left as they were:
  const std::vector<wm::BlockRef> list_kind = {para("TOCHeading", {o(toc_control(true)), t("C")}),
                                               para("TOC1", {o(wm::ObjFieldStart{"TOC", false, false}), t("One")}),
                                               para("TOC1", {t("Two"), o(wm::ObjFieldEnd{}), o(wm::ObjControlEnd{})})};
  cases.push_back({"part list", list_kind, "[TOCHeading:{sdt}C][TOC1:{begin}One][TOC1:Two{end}{/sdt}]"});
  cases.push_back({"control not at the start",
                   {para("TOCHeading", {t("C"), o(toc_control())}), para("TOC1", {o(wm::ObjFieldStart{"TOC", false, false})}),
                    para("TOC1", {t("Two"), o(wm::ObjFieldEnd{}), o(wm::ObjControlEnd{})})},
                   "[TOCHeading:C{sdt}][TOC1:{begin}][TOC1:Two{end}{/sdt}]"});
  cases.push_back({"an entry after the field's end",
                   {para("TOCHeading", {o(toc_control()), t("C")}), para("TOC1", {o(wm::ObjFieldStart{"TOC", false, false})}),
                    para("TOC1", {t("Two"), o(wm::ObjFieldEnd{})}), para("TOC1", {t("Three"), o(wm::ObjControlEnd{})})},
                   "[TOCHeading:{sdt}C][TOC1:{begin}][TOC1:Two{end}][TOC1:Three{/sdt}]"});
  for (auto& c : cases) {
    wm::BlockList body(c.blocks.begin(), c.blocks.end());
    docx_unwrap_toc_control(body);
    EXPECT_EQ(shape(body), c.expected) << c.name;
  }
}

TEST(DocxToc, FieldMovesOnlyIntoAHeadingWithoutOne) {
  wm::BlockList body{para("TOCHeading", {t("C"), o(toc_field())}), para("TOC1", {o(toc_field()), t("One")})};
  docx_toc_fields_to_headings(body);
  EXPECT_EQ(shape(body), "[TOCHeading:C{field}][TOC1:{field}One]");
  body = wm::BlockList{para("TOCHeading", {t("C")}), para("TOC1", {o(toc_field()), t("One")})};
  docx_toc_fields_to_headings(body);
  EXPECT_EQ(shape(body), "[TOCHeading:C{field}][TOC1:One]");
}

// Word's form read from a package: linked entries lose the hyperlink style inside the field only.
TEST(DocxReadToc, WordsFormReadsIntoTheModelShapeAndWritesBack) {
  const std::string link_run = "<w:hyperlink w:anchor=\"_Toc1\"><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t>";
  const std::string body =
      "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/><w:docPartUnique/></w:docPartObj>"
      "</w:sdtPr><w:sdtContent><w:p><w:pPr><w:pStyle w:val=\"TOCHeading\"/></w:pPr><w:r><w:t>Contents</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:pStyle w:val=\"TOC1\"/></w:pPr><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
      "<w:r><w:instrText> TOC \\o \"1-3\" \\h </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
      link_run + "One</w:t></w:r></w:hyperlink></w:p>"
      "<w:p><w:pPr><w:pStyle w:val=\"TOC2\"/></w:pPr>" + link_run + "Two</w:t></w:r></w:hyperlink>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p></w:sdtContent></w:sdt>"
      "<w:p>" + link_run + "Outside</w:t></w:r></w:hyperlink></w:p>";
  auto doc = read_docx_package(testing::package_of({{"word/document.xml", testing::bytes_of(testing::document_xml(body))}}));
  ASSERT_TRUE(doc);
  EXPECT_EQ(shape(doc->body), "[TOCHeading:Contents{field}][TOC1:One][TOC2:Two][:Outside]");
  auto style_of = [&](std::size_t block) {
    const auto& runs = doc->body[block]->para()->runs;
    return runs.back().props->style ? std::string(*runs.back().props->style) : std::string("-");
  };
  EXPECT_EQ(style_of(1), "-");
  EXPECT_EQ(style_of(2), "-");
  EXPECT_EQ(style_of(3), "Hyperlink");

  auto written = write_docx_package(*doc, DocxKind::Document);
  ASSERT_TRUE(written);
  auto back = read_docx_package(*written);
  ASSERT_TRUE(back);
  EXPECT_EQ(shape(back->body), shape(doc->body));
  const auto* field = back->body[0]->para()->objects.back().get_if<wm::ObjField>();
  ASSERT_TRUE(field);
  EXPECT_EQ(field->instr, "TOC \\o \"1-3\" \\h");
  EXPECT_TRUE(field->result.empty());
}

}  // namespace
}  // namespace loom::docx
