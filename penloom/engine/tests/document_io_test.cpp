// Opening and saving by extension and by content: which reader each file reaches and what it
// says when it cannot read it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "penloom/engine/document_io.hpp"

namespace penloom::engine {
namespace {

std::vector<std::string> texts(const doc::Document& d) {
  std::vector<std::string> out;
  for (const doc::SharedBlock& b : d.body) out.push_back(b->para() ? b->para()->text : "<table>");
  return out;
}

TEST(EngineDocumentIo, Extensions) {
  const std::pair<const char*, const char*> cases[] = {
      {"report.DOCX", "docx"}, {".docx", "docx"}, {"notes.", ""}, {"dir.v2/readme", ""},
      {"a\\b.TxT", "txt"},     {"x.tar.gz", "gz"}, {"plain", ""},
  };
  for (const auto& [path, ext] : cases) EXPECT_EQ(extension_of(path), ext) << path;
}

TEST(EngineDocumentIo, TextOpensByExtensionAndAsTheFallbackOfUnknownContent) {
  struct Case {
    std::string path, bytes;
    std::vector<std::string> paragraphs;
  };
  const Case cases[] = {
      {"notes.TXT", "one\r\ntwo", {"one", "two"}},
      {"zip.txt", std::string("PK\x03\x04", 4) + "x", {"PKx"}},
      {"noext", "", {""}},
      {"noext", std::string("\xFF\xFE\0\0h\0\0\0", 8), {"h"}},
      {"data.xyz", "plain words", {"plain words"}},
      // A Word name over a web archive without a page opens through its text part.
      {"mail.doc", "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nfrom mail", {"from mail"}},
  };
  for (const Case& c : cases) {
    auto opened = open_document_bytes(c.path, c.bytes);
    ASSERT_TRUE(opened) << c.path << ": " << opened.error();
    EXPECT_EQ(texts(opened->doc), c.paragraphs) << c.path;
    EXPECT_FALSE(opened->encrypted);
  }
}

TEST(EngineDocumentIo, TextTakesTheImportSection) {
  doc::SectionProps a4;
  a4.pageW = 595.3f;
  a4.pageH = 841.9f;
  for (const char* path : {"a.txt", "noext"}) {
    auto opened = open_document_bytes(path, "x", std::nullopt, a4);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->doc.lastSection, a4) << path;
  }
}

TEST(EngineDocumentIo, RefusalsNameTheReason) {
  struct Case {
    std::string path, bytes, error;
  };
  const Case cases[] = {
      {"bin", std::string("\x01\x02\x03\0", 4), "bin: not a document or text file Penloom can open"},
      {"bin.xyz", std::string("\x01\x02\x03\0", 4), "bin.xyz: unsupported format `.xyz` (not a document or text file)"},
      // The DOCX reader's own text: a plain-text ".docx" is no ZIP package.
      {"plain.docx", "just text", "not a valid zip package: the data is too short to hold an end of central directory record"},
      {"noext", std::string("PK\x03\x04", 4),
       "noext: not a document Penloom can open (not a valid zip package: the data is too short to hold an end of central "
       "directory record)"},
      {"page.docx", "<!DOCTYPE html><p>hi</p>", "page.docx: can't open web pages"},
      {"notes.md", "# x", "notes.md: opening .md files is not available yet"},
      {"a.odt", "x", "a.odt: opening .odt files is not available yet"},
      {"broken.xml", "<?xml version=\"1.0\"?><w:document xmlns:w=\"x\"/>", "not a Word XML document"},
  };
  for (const Case& c : cases) {
    auto opened = open_document_bytes(c.path, c.bytes);
    ASSERT_FALSE(opened) << c.path;
    EXPECT_EQ(opened.error(), c.error) << c.path;
  }
}

TEST(EngineDocumentIo, SavingPicksTheWriterByExtension) {
  const doc::Document d = doc::Document::from_plain_text("x");
  struct Case {
    std::string path, error;
  };
  const Case cases[] = {
      {"out", "out: can't save as `.`"},
      {"out.xyz", "out.xyz: can't save as `.xyz`"},
      {"out.mhtml", "out.mhtml: can't save as `.mhtml`"},
      {"out.md", "out.md: saving as .md is not available yet"},
      {"out.pdf", "out.pdf: saving as .pdf is not available yet"},
  };
  for (const Case& c : cases) {
    auto bytes = document_bytes_for_path(d, c.path);
    ASSERT_FALSE(bytes) << c.path;
    EXPECT_EQ(bytes.error(), c.error);
  }
  auto json = document_bytes_for_path(d, "OUT.JSON");
  ASSERT_TRUE(json);
  EXPECT_TRUE(json->starts_with("{"));
}

}  // namespace
}  // namespace penloom::engine
