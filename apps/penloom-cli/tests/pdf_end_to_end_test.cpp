// `convert` to .pdf end to end: the program writes a file that passes qpdf's check, embeds its
// fonts as subsets, gives its text back, carries the same bytes on every run under one
// SOURCE_DATE_EPOCH, and under --strict writes nothing and exits 3 when a character cannot be drawn.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cli_process.hpp"

namespace penloom::cli {
namespace {

namespace fs = std::filesystem;
using testing::Ran;

bool have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::string tool_output(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen((cmd + " 2>&1").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class PdfCliEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    program = fs::absolute(PENLOOM_CLI_PATH);
    dir = fs::temp_directory_path() / ("cli-pdf-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path program, dir;
};

TEST_F(PdfCliEndToEnd, ConvertWritesACheckedFileWithItsTextAndFonts) {
  if (!have("qpdf") || !have("pdftotext") || !have("pdffonts")) GTEST_SKIP() << "PDF tools missing";
  const fs::path doc = fs::absolute(LOOM_TEST_DATA) / "mammoth-endnotes.docx";
  Ran r = testing::run_program(program, dir, {"convert", doc.string(), "out.pdf"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "wrote out.pdf\n");
  const std::string path = (dir / "out.pdf").string();
  EXPECT_NE(tool_output("qpdf --check '" + path + "'").find("No syntax or stream encoding errors"), std::string::npos);
  std::string text = tool_output("pdftotext -enc UTF-8 '" + path + "' -");
  EXPECT_NE(text.find("Ouch."), std::string::npos) << text;
  EXPECT_NE(text.find("tachyon"), std::string::npos) << text;
  std::string fonts = tool_output("pdffonts '" + path + "'");
  EXPECT_NE(fonts.find("CID TrueType"), std::string::npos) << fonts;
  EXPECT_EQ(fonts.find(" no "), std::string::npos) << fonts;  // every face embedded, as a subset, mapped

  // The same epoch gives the same bytes, also for a document without a creation date.
  std::ofstream(dir / "plain.txt") << "Plain words\n";
  ASSERT_EQ(testing::run_program(program, dir, {"convert", "plain.txt", "a.pdf"}).code, 0);
  ASSERT_EQ(testing::run_program(program, dir, {"convert", "plain.txt", "b.pdf"}).code, 0);
  EXPECT_EQ(testing::read_file(dir / "a.pdf"), testing::read_file(dir / "b.pdf"));
  EXPECT_NE(testing::read_file(dir / "a.pdf").find("/CreationDate (D:19700101235959Z)"), std::string::npos);
}

TEST_F(PdfCliEndToEnd, StrictRefusalWritesNothing) {
  std::ofstream(dir / "pua.txt") << "Text with \xcd\xb8 in it\n";
  Ran r = testing::run_program(program, dir, {"convert", "pua.txt", "out.pdf", "--strict"});
  EXPECT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_FALSE(fs::exists(dir / "out.pdf"));
  EXPECT_NE(r.err.find("penloom-cli: strict: 1 character cannot be drawn: U+0378 (×1)\n"), std::string::npos) << r.err;
  r = testing::run_program(program, dir, {"convert", "pua.txt", "out.pdf"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "out.pdf"));
}

}  // namespace
}  // namespace penloom::cli
