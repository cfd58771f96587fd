// Alternative-format chunks: which reader a chunk goes to by media type, extension and content,
// and the inline picture fitting every imported document goes through.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine_fixture.hpp"
#include "loom/opc/package_writer.hpp"
#include "penloom/engine/document_io.hpp"
#include "penloom/engine/alt_chunks.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

std::span<const uint8_t> bytes_of(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(EngineAltChunk, ReaderByMediaTypeExtensionAndContent) {
  struct Row {
    const char* type;
    const char* part;
    std::string_view bytes;
    std::optional<std::string> first_paragraph;  // none: no result
  };
  const Row rows[] = {
      {"Text/Plain; Charset=\"utf-8\"", "/word/chunk.bin", "plain words", "plain words"},
      {"application/octet-stream", "/word/afchunk.TXT", "from the name", "from the name"},
      {"application/octet-stream", "word\\chunk.", "no extension", std::nullopt},
      {"image/png", "/word/media/x.png", "\x89PNG", std::nullopt},
      // RTF is recognised by its first bytes before the plain-text type is looked at, and its
      // failure is final.
      {"text/plain", "/word/chunk.txt", "{\\rtf1 x}", "x"},
      {"application/rtf", "/word/chunk.txt", "text", std::nullopt},
  };
  for (const Row& r : rows) {
    auto d = alt_chunk_import(r.type, r.part, bytes_of(r.bytes));
    ASSERT_EQ(d.has_value(), r.first_paragraph.has_value()) << r.type << " " << r.part;
    if (d) {
      EXPECT_EQ(texts_of(*d).front(), *r.first_paragraph);
    }
  }
}

TEST(EngineAltChunk, WebArchiveByContent) {
  const std::string mime =
      "MIME-Version: 1.0\r\n"
      "Content-Type: multipart/related; boundary=\"B\"\r\n\r\n"
      "--B\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Location: file:///a.txt\r\n\r\n"
      "archived text\r\n"
      "--B--\r\n";
  auto by_name = alt_chunk_import("application/octet-stream", "/word/chunk.mht", bytes_of(mime));
  auto by_content = alt_chunk_import("application/octet-stream", "/word/chunk.bin", bytes_of(mime));
  ASSERT_TRUE(by_name);
  ASSERT_TRUE(by_content);
  EXPECT_EQ(texts_of(*by_name), texts_of(*by_content));
  EXPECT_NE(texts_of(*by_content).front().find("archived text"), std::string::npos);
}

std::vector<uint8_t> vec(std::string_view s) { return {s.begin(), s.end()}; }

TEST(EngineAltChunk, WordPackagesOpenWithTheirChunks) {
  const std::string rels_ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const std::vector<loom::opc::OpcPartToWrite> parts = {
      {"[Content_Types].xml",
       vec("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"txt\" ContentType=\"text/plain\"/></Types>")},
      {"_rels/.rels", vec("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                          "<Relationship Id=\"rId1\" Type=\"" + rels_ns + "officeDocument\" Target=\"word/document.xml\"/>"
                          "</Relationships>")},
      {"word/document.xml",
       vec("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>"
           "<w:p><w:r><w:t>before</w:t></w:r></w:p><w:altChunk r:id=\"c1\"/></w:body></w:document>")},
      {"word/_rels/document.xml.rels",
       vec("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"c1\" Type=\"" + rels_ns + "aFChunk\" Target=\"chunk.txt\"/></Relationships>")},
      {"word/chunk.txt", vec("chunk text")},
  };
  auto package = loom::opc::opc_write_package(parts);
  ASSERT_TRUE(package);
  auto opened = open_document_bytes(
      "x.docx", std::string_view(reinterpret_cast<const char*>(package->data()), package->size()), std::nullopt,
      std::nullopt);
  ASSERT_TRUE(opened) << opened.error();
  const auto texts = texts_of(opened->doc);
  EXPECT_EQ(texts.front(), "before");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "chunk text"), texts.end());
}

doc::object::Image picture(float w, float h, bool inline_) {
  doc::object::Image img;
  img.w = w;
  img.h = h;
  if (!inline_) img.float_.wrap = doc::WrapKind::square;
  return img;
}

const doc::object::Image& image_at(const doc::Document& d, const doc::BlockPath& path, std::size_t k) {
  return *d.paragraph_at(doc::StoryRef::body(), path)->objects.at(k).get<doc::object::Image>();
}

TEST(EngineAltChunk, FitInlinePicturesToTheNarrowestColumn) {
  doc::Document d = doc_of({"", "", "untouched"});
  // The first section is 100 pt wide; the last one wider.
  doc::SectionProps narrow;
  narrow.pageW = 244;
  narrow.marginLeft = narrow.marginRight = 72;
  doc::make_unique(d.body[0]).para()->section = narrow;
  for (auto img : {picture(300, 150, true), picture(300, 150, false), picture(1000, 2, true),
                   picture(std::numeric_limits<float>::infinity(), 5, true), picture(80, 40, true)})
    ASSERT_TRUE(d.insert_object(at(1, 0), img, doc::CharProps{}));
  doc::Table t = doc::Table::new_grid(1, 1, 100);
  ASSERT_TRUE(t.rows[0].cells[0].blocks[0].make_mut().para()->insert_object(0, picture(500, 100, true), doc::CharProps{}));
  d.body.push_back(doc::share(std::move(t)));
  const doc::Document before = d;

  fit_inline_pictures(d);
  // Objects come in reverse order of insertion at offset 0.
  EXPECT_EQ(image_at(d, {1}, 0).w, 80);
  EXPECT_TRUE(std::isinf(image_at(d, {1}, 1).w));
  EXPECT_EQ(image_at(d, {1}, 2).w, 100);
  EXPECT_EQ(image_at(d, {1}, 2).h, 1);
  EXPECT_EQ(image_at(d, {1}, 3).w, 300);  // floating
  EXPECT_EQ(image_at(d, {1}, 4).w, 100);
  EXPECT_EQ(image_at(d, {1}, 4).h, 50);
  EXPECT_EQ(image_at(d, {3, 0, 0, 0}, 0).w, 100);
  EXPECT_EQ(image_at(d, {3, 0, 0, 0}, 0).h, 20);
  // The copy taken before is unchanged and still shares what was not touched.
  EXPECT_EQ(image_at(before, {1}, 4).w, 300);
  EXPECT_EQ(before.body[2].get(), d.body[2].get());
  EXPECT_NE(before.paragraph_at(doc::StoryRef::body(), {1})->stamp, d.paragraph_at(doc::StoryRef::body(), {1})->stamp);
}

TEST(EngineAltChunk, NarrowPagesStillAllowThirtySixPoints) {
  doc::Document d = doc_of({""});
  d.lastSection.pageW = 100;
  ASSERT_TRUE(d.insert_object(at(0, 0), picture(50, 50, true), doc::CharProps{}));
  fit_inline_pictures(d);
  EXPECT_EQ(image_at(d, {0}, 0).w, 36);
  EXPECT_EQ(image_at(d, {0}, 0).h, 36);
}

}  // namespace
}  // namespace penloom::engine
