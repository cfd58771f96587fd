// Conversion failures: the first failing record ends the conversion, the error carries the
// reader's message behind "shared model conversion: ", and nothing partial comes back.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "bridge_fixtures.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/document.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/docx/bridge.hpp"

namespace {

using namespace bridge_test;
using penloom::docx::DocxError;
using penloom::docx::docx_bridge_from_wordmodel;
using penloom::docx::docx_bridge_to_wordmodel;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

doc::Paragraph product_paragraph() { return doc::Paragraph::from_text("text", doc::CharProps{}); }
doc::Blocks product_blocks(doc::Paragraph p) { return doc::Blocks{doc::share(std::move(p))}; }

doc::Paragraph paragraph_with_bad_spacing() {
  doc::Paragraph p = product_paragraph();
  p.props.lineSpacing = doc::LineSpacing{doc::LineRule::exactly, kNaN};
  return p;
}

struct ExportCase {
  const char* family;
  std::function<void(doc::Document&)> spoil;
};

// A non-finite number is written as null, which a required number refuses.
const ExportCase kExportCases[] = {
    {"settings", [](doc::Document& d) { d.settings.defaultTab = kNaN; }},
    {"style sheet",
     [](doc::Document& d) { d.styles_mut().styles.at(0).para.lineSpacing = doc::LineSpacing{doc::LineRule::exactly, kInf}; }},
    {"numbering",
     [](doc::Document& d) {
       doc::AbstractNum a;
       a.levels.resize(1);
       a.levels[0].indent = kNaN;
       d.numbering_mut().abstracts.push_back(a);
     }},
    {"footnote separators",
     [](doc::Document& d) { d.footnoteSeparators.separator = product_blocks(paragraph_with_bad_spacing()); }},
    {"last section", [](doc::Document& d) { d.lastSection.pageW = kNaN; }},
    {"body paragraph", [](doc::Document& d) { d.body = product_blocks(paragraph_with_bad_spacing()); }},
    {"paragraph mark",
     [](doc::Document& d) {
       doc::Paragraph p = product_paragraph();
       p.mark.edit().border = doc::Border{};
       p.mark.edit().border->width = kNaN;
       d.body = product_blocks(std::move(p));
     }},
    {"inline object",
     [](doc::Document& d) {
       doc::Paragraph p = product_paragraph();
       doc::object::Image image;
       image.w = kNaN;
       ASSERT_TRUE(p.insert_object(0, doc::InlineObject(image), doc::CharProps{}));
       d.body = product_blocks(std::move(p));
     }},
    {"table cell",
     [](doc::Document& d) {
       doc::Table t = doc::Table::new_grid(1, 1, 100);
       t.rows[0].cells[0].blocks = product_blocks(paragraph_with_bad_spacing());
       d.body = doc::Blocks{doc::share(std::move(t)), doc::share(product_paragraph())};
     }},
    {"part", [](doc::Document& d) { d.add_part_or_log(doc::PartKind::header, product_blocks(paragraph_with_bad_spacing())); }},
    {"glossary",
     [](doc::Document& d) {
       doc::BuildingBlock b;
       b.name = "n", b.gallery = "g", b.category = "c";
       b.blocks = product_blocks(paragraph_with_bad_spacing());
       d.glossary.push_back(std::move(b));
     }},
};

TEST(BridgeErrors, ExportFailsPerFamilyWithThePrefixedReaderMessage) {
  for (const ExportCase& c : kExportCases) {
    SCOPED_TRACE(c.family);
    doc::Document d;
    c.spoil(d);
    auto r = docx_bridge_to_wordmodel(d);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, DocxError::Kind::Conversion);
    const std::string text = r.error().message();
    EXPECT_TRUE(text.starts_with("shared model conversion: invalid type: null, expected f32 at line 1 column ")) << text;
  }
}

TEST(BridgeErrors, TheMessageIsTheReadersOwnWithItsPosition) {
  doc::Document d;
  d.settings.defaultTab = kNaN;
  auto direct = loom::json::from_text<wm::Settings>(loom::json::to_compact(d.settings));
  ASSERT_FALSE(direct);
  auto r = docx_bridge_to_wordmodel(d);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "shared model conversion: " + direct.error().message());
  EXPECT_EQ(r.error().detail, direct.error().message());
}

TEST(BridgeErrors, RunSizeAndSpacingAreMadeFiniteOnExport) {
  doc::CharProps props;
  props.size = kInf;
  props.spacing = kNaN;
  props.bold = true;
  doc::Document d;
  d.body = product_blocks(doc::Paragraph::from_text("run", props));
  auto r = docx_bridge_to_wordmodel(d);
  ASSERT_TRUE(r) << r.error().message();
  const wm::CharProps& out = r->body[0]->para()->runs.at(0).props.get();
  EXPECT_EQ(out.size, 0.0f);
  EXPECT_EQ(out.spacing, 0.0f);
  EXPECT_EQ(out.bold, true);
}

struct ImportCase {
  const char* family;
  std::function<void(wm::WordDocument&)> spoil;
};

wm::Paragraph shared_paragraph_with_bad_spacing() {
  wm::Paragraph p = wm::Paragraph::from_text("text", {});
  p.props.lineSpacing = wm::LineSpacing{wm::LineSpacingRule::Exactly, kNaN};
  return p;
}

TEST(BridgeErrors, ImportFailsPerFamilyAndGivesNothing) {
  const ImportCase cases[] = {
      {"settings", [](wm::WordDocument& d) { d.settings.hyphenationZone = kNaN; }},
      {"last section", [](wm::WordDocument& d) { d.last_section.pageW = kNaN; }},
      {"body", [](wm::WordDocument& d) { d.body = {wm::make_block(shared_paragraph_with_bad_spacing())}; }},
      {"endnote separators",
       [](wm::WordDocument& d) { d.endnote_separators.continuationNotice = wm::BlockList{wm::make_block(shared_paragraph_with_bad_spacing())}; }},
      {"part", [](wm::WordDocument& d) { d.add_part_id(wm::PartKind::Footer, {wm::make_block(shared_paragraph_with_bad_spacing())}); }},
  };
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.family);
    wm::WordDocument d;
    c.spoil(d);
    auto r = docx_bridge_from_wordmodel(std::move(d));
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message().starts_with("shared model conversion: invalid type: null, expected f32"))
        << r.error().message();
  }
  auto text = penloom::docx::doc_from_wordmodel([] {
    wm::WordDocument d;
    d.last_section.pageW = kNaN;
    return d;
  }());
  ASSERT_FALSE(text);
  EXPECT_TRUE(text.error().starts_with("shared model conversion: ")) << text.error();
}

TEST(BridgeErrors, LibraryErrorsKeepTheirDisplayText) {
  const loom::docx::DocxError errors[] = {
      {loom::docx::DocxError::Kind::NotZip, "bad"},       {loom::docx::DocxError::Kind::MissingPart, "word/document.xml"},
      {loom::docx::DocxError::Kind::MalformedXml, "x"},  {loom::docx::DocxError::Kind::LimitExceeded, "y"},
      {loom::docx::DocxError::Kind::NotWordXml, {}},     {loom::docx::DocxError::Kind::RadioGroups, {}},
      {loom::docx::DocxError::Kind::Package, "zip"},     {loom::docx::DocxError::Kind::NotWordDocument, "root element is x"}};
  for (const auto& e : errors) EXPECT_EQ(DocxError::from_library(e).message(), e.message());
  EXPECT_EQ(DocxError::conversion("boom").message(), "shared model conversion: boom");
}

}  // namespace
