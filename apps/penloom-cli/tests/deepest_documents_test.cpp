// The deepest structures the readers keep must survive every writer: a document nested as deep as
// the model allows (tables in tables, content controls in controls) is saved as JSON, DOCX and
// Flat OPC and opened again with the same text and the same structure. Deeper input is cut at the
// readers, its text kept, so the same holds for it.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "loom/testsupport/zip_builder.hpp"
#include "loom/wordmodel/nesting.hpp"
#include "penloom/engine/document_io.hpp"

namespace penloom::cli {
namespace {

namespace ts = loom::testsupport;

std::string docx_with_body(const std::string& body) {
  constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  const auto zip = ts::build_zip({
      {"[Content_Types].xml",
       ts::bytes_of(R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                    R"(<Default Extension="xml" ContentType="application/xml"/>)"
                    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)")},
      {"_rels/.rels",
       ts::bytes_of(R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)")},
      {"word/document.xml",
       ts::bytes_of(fmt::format(R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="{}"><w:body>{}<w:p/></w:body></w:document>)",
                                kW, body))},
  });
  return std::string(zip.begin(), zip.end());
}

std::string para(uint32_t k) { return fmt::format("<w:p><w:r><w:t>core{}</w:t></w:r></w:p>", k); }

// Level k holds level k+1, then its own paragraph: the text reads from the innermost out.
std::string nested_tables(uint32_t levels, uint32_t k = 0) {
  if (k == levels) return "";
  return R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc>)" + nested_tables(levels, k + 1) +
         para(k) + "</w:tc></w:tr></w:tbl>";
}

std::string nested_controls(uint32_t levels, uint32_t k = 0) {
  if (k == levels) return "";
  return fmt::format(R"(<w:sdt><w:sdtPr><w:tag w:val="t{}"/></w:sdtPr><w:sdtContent>)", k) +
         nested_controls(levels, k + 1) + para(k) + "</w:sdtContent></w:sdt>";
}

std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(CliDeepestDocuments, EveryWriterReadsBackTheDeepestStructureTheReadersKeep) {
  constexpr uint32_t kTables = loom::wordmodel::kMaxTableNesting;
  struct Case {
    std::string name, body;
    uint32_t texts;           // paragraphs "core0".."coreN-1", all of which must read as text
    std::string_view marker;  // in the JSON form, once per kept level
    std::size_t kept;
  };
  const Case cases[] = {
      {"tables at the budget", nested_tables(kTables), kTables, R"("rows":)", kTables},
      {"tables past the budget", nested_tables(kTables + 5), kTables + 5, R"("rows":)", kTables},
      {"tables far past the budget", nested_tables(80), 80, R"("rows":)", kTables},
      {"controls in controls", nested_controls(30), 30, R"("tag":)", 30},
      {"controls past the wrapping budget", nested_controls(45), 45, R"("tag":)", 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = docx_with_body(c.body);
    auto opened = engine::open_document_bytes("deep.docx", bytes);
    ASSERT_TRUE(opened) << opened.error();
    auto json = engine::document_bytes_for_path(opened->doc, "deep.json");
    ASSERT_TRUE(json) << json.error();
    EXPECT_EQ(count(*json, c.marker), c.kept);
    auto text = engine::document_plain_text_bytes("deep.json", *json);
    ASSERT_TRUE(text) << text.error();
    for (uint32_t k = 0; k < c.texts; ++k) EXPECT_NE(text->find(fmt::format("core{}", k)), std::string::npos) << k;

    for (const char* path : {"again.json", "again.docx", "again.xml"}) {
      SCOPED_TRACE(path);
      auto saved = engine::document_bytes_for_path(opened->doc, path);
      ASSERT_TRUE(saved) << saved.error();
      auto back = engine::open_document_bytes(path, *saved);
      ASSERT_TRUE(back) << back.error();
      auto back_json = engine::document_bytes_for_path(back->doc, "back.json");
      ASSERT_TRUE(back_json) << back_json.error();
      EXPECT_EQ(count(*back_json, c.marker), c.kept);
      auto back_text = engine::document_plain_text_bytes(path, *saved);
      ASSERT_TRUE(back_text) << back_text.error();
      EXPECT_EQ(*back_text, *text);
    }
  }
}

}  // namespace
}  // namespace penloom::cli
