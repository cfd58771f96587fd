// Opening and saving by extension and by content: which reader each file reaches and what it
// says when it cannot read it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loom/zip/zip_writer.hpp"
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

TEST(EngineDocumentIo, TextMarkdownAndWebPagesOpenByExtensionAndByContent) {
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
      // Web pages open by extension, and by content under a Word name.
      {"page.HTM", "<h1>Title</h1><p>one &amp; <b>two</b></p>", {"Title", "one & two"}},
      {"page.docx", "<!DOCTYPE html><p>hi</p>", {"hi"}},
      {"notes.md", "# x\n\n*a* b", {"x", "a b"}},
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

// A small OpenDocument text package, `mimetype` stored first as the format asks.
std::string odt_package(std::string_view paragraph) {
  auto w = loom::zip::zip_writer_new();
  const std::string mime = "application/vnd.oasis.opendocument.text";
  const std::string content =
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text><text:p>" +
      std::string(paragraph) + "</text:p></office:text></office:body></office:document-content>";
  auto add = [&](std::string_view name, const std::string& text, loom::zip::EntryCompression c) {
    EXPECT_TRUE(loom::zip::zip_add_entry(w, name, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, c, false));
  };
  add("mimetype", mime, loom::zip::EntryCompression::Stored);
  add("content.xml", content, loom::zip::EntryCompression::Deflate);
  auto bytes = loom::zip::zip_finish(std::move(w));
  EXPECT_TRUE(bytes);
  return std::string(bytes->begin(), bytes->end());
}

TEST(EngineDocumentIo, OpenDocumentTextOpensByExtensionAndByContent) {
  const std::string odt = odt_package("hello");
  for (const char* path : {"a.odt", "a.OTT", "noext", "wrongly-named.docx"}) {
    auto opened = open_document_bytes(path, odt);
    ASSERT_TRUE(opened) << path << ": " << opened.error();
    EXPECT_EQ(texts(opened->doc), std::vector<std::string>{"hello"}) << path;
  }
  // The package's own page is absent here: the caller's page stands.
  doc::SectionProps a4;
  a4.pageW = 595.3f;
  a4.pageH = 841.9f;
  auto opened = open_document_bytes("a.odt", odt, std::nullopt, a4);
  ASSERT_TRUE(opened);
  EXPECT_FLOAT_EQ(opened->doc.lastSection.pageW, 595.3f);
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
      {"a.odt", "x",
       "ODT: not a valid package (not a ZIP archive: the data is too short to hold an end of central directory record)"},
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
      {"out.fodt", "out.fodt: saving as .fodt is not available yet"},
  };
  for (const Case& c : cases) {
    auto bytes = document_bytes_for_path(d, c.path);
    ASSERT_FALSE(bytes) << c.path;
    EXPECT_EQ(bytes.error(), c.error);
  }
  auto json = document_bytes_for_path(d, "OUT.JSON");
  ASSERT_TRUE(json);
  EXPECT_TRUE(json->starts_with("{"));
  auto pdf = document_bytes_for_path(d, "out.PDF");
  ASSERT_TRUE(pdf) << pdf.error();
  EXPECT_TRUE(pdf->starts_with("%PDF-1.7\n"));
}

}  // namespace
}  // namespace penloom::engine

namespace penloom::engine {
namespace {

doc::Document two_paragraphs() {
  doc::Document d;
  d.body.clear();
  for (const char* t : {"First line", "Second"}) d.body.push_back(doc::share(doc::Paragraph::from_text(t, {})));
  return d;
}

TEST(EngineDocumentIoWord, PackagesOpenByContentWhateverWordNameTheyHave) {
  auto package = document_bytes_for_path(two_paragraphs(), "a.DOCX");
  ASSERT_TRUE(package) << package.error();
  ASSERT_TRUE(package->starts_with("PK\x03\x04"));
  for (const char* path : {"b.docx", "b.doc", "b.rtf", "b.dotm", "noext"}) {
    auto opened = open_document_bytes(path, *package);
    ASSERT_TRUE(opened) << path << ": " << opened.error();
    EXPECT_EQ(texts(opened->doc), (std::vector<std::string>{"First line", "Second"})) << path;
    EXPECT_FALSE(opened->encrypted);
  }
  auto rtf = open_document_bytes("b.docx", "{\\rtf1 hello}");
  ASSERT_TRUE(rtf) << rtf.error();
  EXPECT_EQ(texts(rtf->doc), (std::vector<std::string>{"hello"}));
}

TEST(EngineDocumentIoWord, FlatOpcRoundTrip) {
  auto xml = document_bytes_for_path(two_paragraphs(), "a.xml");
  ASSERT_TRUE(xml) << xml.error();
  EXPECT_NE(xml->find("pkg:package"), std::string::npos);
  for (const char* path : {"a.xml", "noext"}) {
    auto opened = open_document_bytes(path, *xml);
    ASSERT_TRUE(opened) << path << ": " << opened.error();
    EXPECT_EQ(texts(opened->doc), (std::vector<std::string>{"First line", "Second"}));
  }
  SaveOptions word2003;
  word2003.wordml2003 = true;
  EXPECT_FALSE(document_bytes_for_path(two_paragraphs(), "a.xml", word2003));
}

TEST(EngineDocumentIoWord, PasswordsEncryptAndOpenPackages) {
  SaveOptions sealed;
  sealed.password = "secret";
  auto bytes = document_bytes_for_path(two_paragraphs(), "a.docx", sealed);
  ASSERT_TRUE(bytes) << bytes.error();
  ASSERT_TRUE(bytes->starts_with("\xD0\xCF\x11\xE0"));
  // An encrypted package opens under any Word name, and only with its password.
  for (const char* path : {"a.docx", "a.doc", "noext"}) {
    auto opened = open_document_bytes(path, *bytes, std::string("secret"));
    ASSERT_TRUE(opened) << path << ": " << opened.error();
    EXPECT_TRUE(opened->encrypted);
    EXPECT_EQ(texts(opened->doc), (std::vector<std::string>{"First line", "Second"}));
  }
  EXPECT_EQ(open_document_bytes("a.docx", *bytes).error(), "this document is protected with a password");
  EXPECT_EQ(open_document_bytes("a.docx", *bytes, std::string("nope")).error(), "the password is incorrect");
  // Formats that carry no password are written plain.
  auto text = document_bytes_for_path(two_paragraphs(), "a.txt", sealed);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, "First line\r\nSecond");
}

TEST(EngineDocumentIoWord, TextWithMarkupEndsWithTheComments) {
  doc::Document d = two_paragraphs();
  doc::Paragraph p = doc::Paragraph::from_text("Noted", {});
  ASSERT_TRUE(p.insert_object(0, doc::object::CommentStart{1}, {}));
  ASSERT_TRUE(p.insert_object(p.text.size(), doc::object::CommentEnd{1}, {}));
  d.body.push_back(doc::share(p));
  doc::Blocks note;
  note.push_back(doc::share(doc::Paragraph::from_text("Check this", {})));
  doc::Comment c;
  c.author = "Ann";
  c.part = d.add_part_or_log(doc::PartKind::comment, note);
  d.comments[1] = c;
  SaveOptions markup;
  markup.markup = true;
  auto with = document_bytes_for_path(d, "a.txt", markup);
  ASSERT_TRUE(with) << with.error();
  EXPECT_EQ(*with, "First line\r\nSecond\r\nNoted\r\n\r\nComments\r\n\r\n[1] Ann on \xE2\x80\x9CNoted\xE2\x80\x9D: Check this\r\n");
  EXPECT_EQ(*document_bytes_for_path(d, "a.txt"), "First line\r\nSecond\r\nNoted");
}

}  // namespace
}  // namespace penloom::engine
