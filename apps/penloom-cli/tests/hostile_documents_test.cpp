// Hostile documents through the three roads a server runs on uploads: every shape of the hostile
// generator, built here at a size that takes a moment, is opened, printed as text, converted to
// DOCX and JSON (the DOCX read again), and validated. Each must give its text, keep what the shape
// is made of through the conversion, and never fail or crash. Their growth with size is measured
// by bench/hostile, not here.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "loom/testsupport/hostile_docx.hpp"
#include "penloom/engine/document_io.hpp"
#include "penloom/validate/validate.hpp"

namespace penloom::cli {
namespace {

using loom::testsupport::HostileShape;

std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

struct ShapeCase {
  HostileShape shape;
  uint32_t n;
  std::string first, last;  // texts the plain text must hold
  // In the JSON form of the document after the DOCX round trip: a text and how often it occurs
  // (bookmarks: start and end; sections: each paragraph's and the last).
  std::string kept;
  std::size_t kept_count;
};

TEST(CliHostileDocuments, EveryShapeReadsConvertsAndValidates) {
  const ShapeCase cases[] = {
      {HostileShape::hyperlinks, 10000, "link 0", "link 9999", "https://example.com/", 10000},
      {HostileShape::root_attributes, 50000, "root", "root", "root", 1},
      {HostileShape::style_chains, 2000, "styled 0", "styled 1999", R"("basedOn":"P1998")", 1},
      {HostileShape::paragraphs, 50000, "w", "w", R"("text":"w")", 50000},
      {HostileShape::merged_table, 40, "m", "c", R"("vmerge":"continue")", 39},
      {HostileShape::nested_tables, 10, "core", "core", R"("text":"core")", 10},
      {HostileShape::crossing_bookmarks, 5000, "mark 0", "mark 4999", R"("name":"b4999")", 2},
      {HostileShape::comments, 2000, "noted 0", "noted 1999", "comment 1999", 1},
      {HostileShape::revisions, 5000, "in 0", "in 4999", "out 4999", 1},
      {HostileShape::fonts, 2000, "face 0", "face 1999", R"("font":"Font 1999")", 1},
      {HostileShape::content_controls, 5000, "control 0", "control 4999", R"("t4999")", 1},
      {HostileShape::footnotes, 2000, "cited 1", "cited 2000", "note 2000", 1},
      {HostileShape::headers, 200, "section 0", "section 199", "header 199", 1},
      {HostileShape::sections, 2000, "section 0", "section 1999", R"("pageW":)", 2001},
  };
  for (const ShapeCase& c : cases) {
    const auto& info = loom::testsupport::hostile_shapes()[static_cast<std::size_t>(c.shape)];
    SCOPED_TRACE(fmt::format("{} x{}", info.name, c.n));
    const std::vector<uint8_t> bytes = loom::testsupport::hostile_docx(c.shape, c.n);
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    auto opened = engine::open_document_bytes("hostile.docx", raw);
    ASSERT_TRUE(opened) << opened.error();
    auto text = engine::document_plain_text_bytes("hostile.docx", raw);
    ASSERT_TRUE(text) << text.error();
    EXPECT_TRUE(text->starts_with(c.first)) << text->substr(0, 80);
    EXPECT_NE(text->rfind(c.last), std::string::npos);

    auto docx = engine::document_bytes_for_path(opened->doc, "out.docx");
    ASSERT_TRUE(docx) << docx.error();
    auto again = engine::open_document_bytes("out.docx", *docx);
    ASSERT_TRUE(again) << again.error();
    auto json = engine::document_bytes_for_path(again->doc, "out.json");
    ASSERT_TRUE(json) << json.error();
    EXPECT_EQ(count(*json, c.kept), c.kept_count) << c.kept;
    auto text_again = engine::document_plain_text_bytes("out.docx", *docx);
    ASSERT_TRUE(text_again) << text_again.error();
    EXPECT_EQ(*text_again, *text);

    const auto report = validate::validate_docx_bytes(bytes);
    EXPECT_NE(report.verdict, validate::Verdict::Incomplete);
  }
}

}  // namespace
}  // namespace penloom::cli
