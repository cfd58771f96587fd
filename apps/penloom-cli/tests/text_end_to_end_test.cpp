// `text` and `convert` on documents made by other programs, run as a user's shell would: the
// plain text of DOCX and DOC files, a password-protected package, conversions between DOCX, JSON
// and text, and a sweep over the development corpus (skipped when it is absent) in which every
// file ends with its text or an error, never a crash.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cli_process.hpp"
#include "loom/opc/package_writer.hpp"

namespace penloom::cli {
namespace {

namespace fs = std::filesystem;

using testing::Ran;

class CliTextEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    program = fs::absolute(PENLOOM_CLI_PATH);
    data = fs::absolute(LOOM_TEST_DATA);
    dir = fs::temp_directory_path() / ("cli-text-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(data)) fs::copy_file(e.path(), dir / e.path().filename());
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string read(const std::string& name) { return testing::read_file(dir / name); }
  Ran run(const std::vector<std::string>& args, const std::string& env = "") {
    return testing::run_program(program, dir, args, env);
  }

  fs::path program, data, dir;
};

TEST_F(CliTextEndToEnd, PlainTextOfWordDocuments) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      // Merged cells: a horizontal merge adds empty cells after its text, a continued vertical
      // merge is empty, short rows are padded to the widest.
      {{"text", "poi-table-merges.doc"}, "A\tB\t\t\nC\tD\tE\tF\n\tG\tH\tI J\nK\t\t\t\n\n"},
      {{"text", "poi-Word6.doc"}, "The quick brown fox jumps over the lazy dog\n"},
      // Endnotes are not part of the body's text.
      {{"text", "mammoth-endnotes.docx"}, "Ouch.\n"},
  };
  for (const Case& c : cases) {
    Ran r = run(c.args);
    EXPECT_EQ(r.code, 0) << c.args[1] << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[1];
  }
  Ran locked = run({"text", "poi-bug53475-password-is-pass.docx"});
  EXPECT_EQ(locked.code, 1);
  EXPECT_EQ(locked.err, "penloom-cli: this document is protected with a password\n");
  Ran wrong = run({"text", "poi-bug53475-password-is-pass.docx", "--password", "nope"});
  EXPECT_EQ(wrong.err, "penloom-cli: the password is incorrect\n");
}

// Equations print their linear text, display equations standing alone too, and a dropped
// capital prints with the word it begins; all of it survives a save as DOCX.
TEST_F(CliTextEndToEnd, EquationsAndDropCapsOfADocx) {
  auto as_bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  const std::string document =
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"><w:body>"
      "<w:p><w:r><w:t xml:space=\"preserve\">Area: </w:t></w:r><m:oMath><m:r><m:t>x</m:t></m:r><m:f><m:num><m:r>"
      "<m:t>a</m:t></m:r></m:num><m:den><m:r><m:t>b</m:t></m:r></m:den></m:f></m:oMath></w:p>"
      "<m:oMathPara><m:oMath><m:sSup><m:e><m:r><m:t>E</m:t></m:r></m:e><m:sup><m:r><m:t>2</m:t></m:r></m:sup></m:sSup>"
      "</m:oMath></m:oMathPara>"
      "<w:p><w:pPr><w:framePr w:dropCap=\"drop\" w:lines=\"3\"/></w:pPr><w:r><w:t>W</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>hen done.</w:t></w:r></w:p></w:body></w:document>";
  const std::vector<loom::opc::OpcPartToWrite> parts{
      {"[Content_Types].xml",
       as_bytes("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Override PartName=\"/word/document.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>")},
      {"_rels/.rels",
       as_bytes("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "officeDocument\" Target=\"word/document.xml\"/></Relationships>")},
      {"word/document.xml", as_bytes(document)},
  };
  const auto bytes = loom::opc::opc_write_package(parts);
  ASSERT_TRUE(bytes);
  std::ofstream(dir / "equations.docx", std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()),
                                                                 static_cast<std::streamsize>(bytes->size()));
  const std::string expected = "Area: x a/b\nE^2\nWhen done.\n";
  Ran r = run({"text", "equations.docx"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  r = run({"convert", "equations.docx", "again.docx"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(read("again.docx").find("PK\x03\x04"), std::string::npos);
  EXPECT_EQ(run({"text", "again.docx"}).out, expected);
}

TEST_F(CliTextEndToEnd, ConvertsToTextJsonAndDocx) {
  Ran r = run({"convert", "poi-table-merges.doc", "merges.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "wrote merges.txt\n");
  EXPECT_EQ(read("merges.txt"), "A\tB\t\t\r\nC\tD\tE\tF\r\n\tG\tH\tI J\r\nK\t\t\t\r\n");

  const Ran original = run({"text", "poi-Word6.doc"});
  r = run({"convert", "poi-Word6.doc", "plain.json"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = run({"convert", "plain.json", "again.docx"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(read("again.docx").starts_with("PK\x03\x04"));
  EXPECT_EQ(run({"text", "again.docx"}).out, original.out);
  // A package saved with a password is encrypted, and opens with it only.
  r = run({"run", "--file", "plain.json", "--cmd", R"(file.save={"path":"sealed.docx","password":"pw"})"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(read("sealed.docx").starts_with("\xD0\xCF\x11\xE0"));
  EXPECT_EQ(run({"text", "sealed.docx", "--password", "pw"}).out, original.out);
  EXPECT_EQ(run({"text", "sealed.docx"}).err, "penloom-cli: this document is protected with a password\n");
}

TEST_F(CliTextEndToEnd, TextFilesTakeThePaperOfTheRegion) {
  std::ofstream(dir / "note.txt") << "x";
  ASSERT_EQ(run({"convert", "note.txt", "us.json"}, "LANG=en_US.UTF-8").code, 0);
  ASSERT_EQ(run({"convert", "note.txt", "de.json"}, "LANG=de_DE.UTF-8").code, 0);
  EXPECT_NE(read("us.json").find("\"pageW\":612.0"), std::string::npos);
  EXPECT_NE(read("de.json").find("\"pageW\":595.3"), std::string::npos);
}

TEST_F(CliTextEndToEnd, EveryCorpusFileEndsWithTextOrAnError) {
  const fs::path corpus = fs::path(LOOM_SAMPLES) / ".." / ".." / "shared" / "corpus-dev" / "files";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no development corpus at " << corpus;
  std::size_t opened = 0, refused = 0;
  for (const auto& e : fs::directory_iterator(corpus)) {
    const Ran r = run({"text", fs::absolute(e.path()).string()});
    EXPECT_FALSE(r.signalled) << e.path().filename() << " ended with " << r.code;
    EXPECT_TRUE(r.code == 0 || r.code == 1) << e.path().filename();
    if (r.code == 1) {
      EXPECT_TRUE(r.err.starts_with("penloom-cli: ")) << r.err;
      ++refused;
    } else {
      ++opened;
    }
  }
  EXPECT_GT(opened, 0u);
  std::cout << opened << " corpus files gave their text, " << refused << " an error\n";
}

}  // namespace
}  // namespace penloom::cli
