#include <gtest/gtest.h>

#include "loom/docx/package.hpp"
#include "loom/docx/sdt_plan.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

Shared<wm::CharProps> plain() { return Shared<wm::CharProps>(wm::CharProps{}); }
wm::Paragraph text(std::string_view t) { return wm::Paragraph::from_text(t, plain()); }

// The body of the main document, without the final section properties.
std::string body_of(wm::WordDocument doc) {
  auto parts = docx_write_parts(doc, DocxKind::Document);
  EXPECT_TRUE(parts);
  if (!parts) return {};
  for (const auto& p : *parts) {
    if (p.name != "word/document.xml") continue;
    EXPECT_TRUE(xml::xml_parse_document(xml::xml_default_options(), p.data)) << p.data;
    const auto open = p.data.find("<w:body>") + 8;
    const auto end = p.data.rfind("<w:sectPr");
    return p.data.substr(open, end - open);
  }
  return {};
}
std::string rels_of(const wm::WordDocument& doc) {
  auto parts = docx_write_parts(doc, DocxKind::Document);
  for (const auto& p : *parts)
    if (p.name == "word/_rels/document.xml.rels") return p.data;
  return {};
}

wm::WordDocument one(wm::Paragraph p) {
  wm::WordDocument doc;
  doc.body = wm::BlockList{wm::make_block(std::move(p))};
  return doc;
}

void edit(wm::Paragraph& p, uint64_t a, uint64_t b, const std::function<void(wm::CharProps&)>& f) {
  ASSERT_TRUE(p.update_runs_in_range(a, b, f));
}

TEST(DocxWriteStory, Hyperlinks) {
  wm::Paragraph p = text("see here and #top end");
  edit(p, 4, 8, [](wm::CharProps& c) {
    c.link = std::string("https://example.com/?a=1&b=2");
    c.linkTooltip = Shared<std::string>(std::string("Tip"));
  });
  edit(p, 13, 17, [](wm::CharProps& c) {
    c.link = std::string("#top");
    c.linkHistory = wm::LinkHistory::Omitted;
  });
  const wm::WordDocument doc = one(std::move(p));
  EXPECT_EQ(body_of(doc),
            "<w:p><w:r><w:t xml:space=\"preserve\">see </w:t></w:r><w:hyperlink r:id=\"rId1\" w:tooltip=\"Tip\" "
            "w:history=\"1\"><w:r><w:t>here</w:t></w:r></w:hyperlink><w:r><w:t xml:space=\"preserve\"> and </w:t></w:r>"
            "<w:hyperlink w:anchor=\"top\"><w:r><w:t>#top</w:t></w:r></w:hyperlink><w:r><w:t xml:space=\"preserve\"> "
            "end</w:t></w:r></w:p>");
  EXPECT_NE(rels_of(doc).find("Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                              "hyperlink\" Target=\"https://example.com/?a=1&amp;b=2\" TargetMode=\"External\""),
            std::string::npos);
}

TEST(DocxWriteStory, TrackedChanges) {
  wm::WordDocument doc;
  doc.revisions = {{"ins", "Ann", "2024-01-02T03:04:05Z", "", ""}, {"del", "Bob", "", "", ""}, {"insert", "Cy", "", "m", ""}};
  wm::Paragraph p = text("keep new gone moved");
  edit(p, 5, 8, [](wm::CharProps& c) { c.ins = 0; });
  edit(p, 9, 13, [](wm::CharProps& c) { c.del = 1; });
  edit(p, 14, 19, [](wm::CharProps& c) { c.ins = 2; });
  doc.body = wm::BlockList{wm::make_block(std::move(p))};
  const std::string expected =
      "<w:p><w:r><w:t xml:space=\"preserve\">keep </w:t></w:r><w:ins w:id=\"1\" w:author=\"Ann\" "
      "w:date=\"2024-01-02T03:04:05Z\"><w:r><w:t>new</w:t></w:r></w:ins><w:r><w:t xml:space=\"preserve\"> </w:t></w:r>"
      "<w:del w:id=\"2\" w:author=\"Bob\"><w:r><w:delText>gone</w:delText></w:r></w:del><w:r><w:t "
      "xml:space=\"preserve\"> </w:t></w:r><w:moveToRangeStart w:id=\"3\" w:name=\"m\" w:author=\"Cy\"/><w:moveTo w:id=\"4\" "
      "w:author=\"Cy\"><w:r><w:t>moved</w:t></w:r></w:moveTo><w:moveToRangeEnd w:id=\"3\"/></w:p>";
  EXPECT_EQ(body_of(doc), expected);
  doc.settings.removePersonalInfo = true;
  doc.settings.removeDateTime = true;
  // Revision ids count from 1, one per element.
  EXPECT_NE(body_of(doc).find("<w:ins w:id=\"1\" w:author=\"Author\"><w:r><w:t>new</w:t>"), std::string::npos);
}

wm::ContentControl control(std::string tag, bool block) {
  wm::ContentControl c;
  c.tag = std::move(tag);
  c.block = block;
  return c;
}

// A paragraph of pieces: texts, and control starts/ends and other objects at the given places.
wm::Paragraph with_objects(std::string_view t, std::vector<std::pair<uint64_t, wm::InlineObject>> objects) {
  wm::Paragraph p = text(t);
  // From the end, so earlier offsets stay valid.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) EXPECT_TRUE(p.insert_object(it->first, it->second, plain()));
  return p;
}
wm::InlineObject start(std::string tag, bool block) {
  return wm::ObjControlStart{Owned<wm::ContentControl>(control(std::move(tag), block))};
}
wm::InlineObject end() { return wm::ObjControlEnd{}; }

std::size_t count(const std::string& s, std::string_view what) {
  std::size_t n = 0;
  for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(DocxWriteStory, ContentControlPlacement) {
  const auto body = [](std::vector<wm::BlockRef> blocks) {
    wm::WordDocument doc;
    doc.body = wm::BlockList{};
    for (auto& b : blocks) doc.body.push_back(std::move(b));
    return body_of(doc);
  };
  // A whole paragraph marked as a block control.
  const std::string whole = body({wm::make_block(with_objects("abc", {{0, start("a", true)}, {3, end()}}))});
  EXPECT_TRUE(whole.starts_with("<w:sdt><w:sdtPr>")) << whole;
  EXPECT_NE(whole.find("<w:sdtContent><w:p><w:r><w:t>abc</w:t></w:r></w:p></w:sdtContent></w:sdt>"), std::string::npos)
      << whole;
  // The same without the block flag stays inside the paragraph.
  const std::string inside = body({wm::make_block(with_objects("abc", {{0, start("a", false)}, {3, end()}}))});
  EXPECT_TRUE(inside.starts_with("<w:p><w:sdt><w:sdtPr>")) << inside;
  EXPECT_NE(inside.find("<w:r><w:t>abc</w:t></w:r></w:sdtContent></w:sdt></w:p>"), std::string::npos) << inside;
  // Text after the end keeps it inside; a bookmark end does not.
  EXPECT_TRUE(body({wm::make_block(with_objects("abcd", {{0, start("a", true)}, {3, end()}}))}).starts_with("<w:p><w:sdt>"));
  EXPECT_TRUE(body({wm::make_block(
                  with_objects("abc", {{0, start("a", true)}, {3, end()}, {3, wm::ObjBookmarkEnd{"b"}}}))})
                  .starts_with("<w:sdt>"));
  // Across paragraphs, whatever the flag.
  const std::string across = body({wm::make_block(with_objects("one", {{0, start("x", false)}})), wm::make_block(text("two")),
                                   wm::make_block(with_objects("three", {{5, end()}}))});
  EXPECT_TRUE(across.starts_with("<w:sdt>")) << across;
  EXPECT_TRUE(across.ends_with("three</w:t></w:r></w:p></w:sdtContent></w:sdt>")) << across;
  // Unmatched markers are written nowhere.
  const std::string unmatched = body({wm::make_block(with_objects("ab", {{0, end()}, {1, start("u", true)}}))});
  EXPECT_EQ(unmatched, "<w:p><w:r><w:t>a</w:t><w:t>b</w:t></w:r></w:p>");
  // A table opening two controls and closing both.
  wm::Table t = wm::Table::create(1, 1, 100);
  t.controls.open = {control("outer", true), control("inner", true)};
  t.controls.close = 2;
  const std::string table = body({wm::make_block(std::move(t))});
  EXPECT_EQ(count(table, "<w:sdt>"), 2u);
  EXPECT_TRUE(table.ends_with("</w:tbl></w:sdtContent></w:sdt></w:sdtContent></w:sdt>")) << table;
  EXPECT_LT(table.find("w:val=\"outer\""), table.find("w:val=\"inner\""));
}

TEST(DocxWriteStory, ContentControlPlanEdges) {
  // Nested in a run-level control: stays run-level even with the block flag.
  wm::BlockList nested{wm::make_block(
      with_objects("xab", {{0, start("outer", false)}, {1, start("inner", true)}, {3, end()}, {3, end()}}))};
  const SdtPlan n = docx_plan_sdt(nested);
  EXPECT_TRUE(n.open_before[0].empty());
  EXPECT_EQ(n.inline_offsets[0].size(), 4u);

  // The first ends in the paragraph where the second starts: the second opens one block later.
  wm::BlockList touching{wm::make_block(with_objects("a", {{0, start("1", false)}})),
                         wm::make_block(with_objects("bc", {{1, end()}, {1, start("2", false)}})),
                         wm::make_block(text("d")), wm::make_block(with_objects("e", {{1, end()}}))};
  const SdtPlan t = docx_plan_sdt(touching);
  ASSERT_EQ(t.open_before[0].size(), 1u);
  EXPECT_EQ(t.open_before[0][0]->tag, "1");
  EXPECT_TRUE(t.open_before[1].empty());
  ASSERT_EQ(t.open_before[2].size(), 1u);
  EXPECT_EQ(t.open_before[2][0]->tag, "2");
  EXPECT_EQ(t.close_after[1], 1u);
  EXPECT_EQ(t.close_after[3], 1u);

  wm::Table big = wm::Table::create(1, 1, 100);
  big.controls.close = 20000;
  wm::BlockList closes{wm::make_block(std::move(big))};
  EXPECT_EQ(docx_plan_sdt(closes).close_after[0], 0u);  // no starts: nothing to close
}

}  // namespace
}  // namespace loom::docx

namespace loom::docx {
namespace {

TEST(DocxWriteStory, Equations) {
  wm::ObjEquation inline_eq;
  inline_eq.linear = "x^2";
  wm::ObjEquation kept;
  kept.math.omml = "<m:oMath><m:r><m:t>y</m:t></m:r></m:oMath>";
  kept.linear = "y";
  wm::ObjEquation display;
  display.display = true;
  wm::MRun z;
  z.text = "z";
  display.math.nodes = {z};
  display.math.jc = wm::MathJc::left;
  wm::Paragraph p = with_objects("a b", {{1, inline_eq}, {2, kept}});
  const std::string body = body_of(one(std::move(p)));
  EXPECT_NE(body.find("<w:r><w:t>a</w:t></w:r><m:oMath><m:sSup>"), std::string::npos) << body;
  EXPECT_NE(body.find("<m:oMath><m:r><m:t>y</m:t></m:r></m:oMath>"), std::string::npos) << body;
  const std::string shown = body_of(one(with_objects("", {{0, display}})));
  EXPECT_EQ(shown,
            "<w:p><m:oMathPara><m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr><m:oMath><m:r><w:rPr><w:rFonts "
            "w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/></w:rPr><m:t xml:space=\"preserve\">z</m:t></m:r>"
            "</m:oMath></m:oMathPara></w:p>");
}

}  // namespace
}  // namespace loom::docx
