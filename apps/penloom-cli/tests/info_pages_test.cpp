// `info` reports the pages of the document's layout; over the development corpus (skipped when
// it is absent) the page counts agree with the reference counts for most of the files that open.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli_process.hpp"
#include "loom/json/value.hpp"

namespace penloom::cli {
namespace {

namespace fs = std::filesystem;
using testing::Ran;

// The "pages" member of an info result, or -1.
long pages_of(const std::string& out) {
  const std::size_t at = out.find("\"pages\": ");
  if (at == std::string::npos) return -1;
  return std::strtol(out.c_str() + at + 9, nullptr, 10);
}

class LayoutPageInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    program = fs::absolute(PENLOOM_CLI_PATH);
    dir = fs::temp_directory_path() / ("cli-info-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path program, dir;
};

TEST_F(LayoutPageInfo, ReportsPagesWordsAndParagraphs) {
  const fs::path doc = fs::absolute(LOOM_TEST_DATA) / "mammoth-endnotes.docx";
  const Ran r = testing::run_program(program, dir, {"info", doc.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(pages_of(r.out), 1);
  EXPECT_NE(r.out.find("\"paragraphs\": 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"words\": 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"layoutMs\": "), std::string::npos) << r.out;
  const Ran inspect = testing::run_program(program, dir, {"inspect", doc.string()});
  ASSERT_EQ(inspect.code, 0) << inspect.err;
  EXPECT_EQ(pages_of(inspect.out), 1);
  EXPECT_NE(inspect.out.find("\"kind\": \"endnote\""), std::string::npos);
}

TEST_F(LayoutPageInfo, CorpusPageCountsMatchTheReference) {
  const fs::path corpus = fs::absolute(fs::path(LOOM_SAMPLES) / ".." / ".." / "shared" / "corpus-dev");
  std::ifstream tsv(corpus / "reference-pages.tsv");
  if (!tsv) GTEST_SKIP() << "no development corpus at " << corpus;
  std::string line;
  std::getline(tsv, line);  // header
  int opened = 0, same = 0;
  std::ostringstream differ;
  while (std::getline(tsv, line)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string name = line.substr(0, tab);
    const long want = std::strtol(line.c_str() + tab + 1, nullptr, 10);
    const Ran r = testing::run_program(program, dir, {"info", (corpus / "files" / name).string()});
    EXPECT_FALSE(r.signalled) << name;
    if (r.code != 0) continue;  // a format this build cannot open yet
    ++opened;
    const long got = pages_of(r.out);
    if (got == want) ++same;
    else differ << "  " << name << ": " << got << " pages, reference " << want << "\n";
  }
  std::cout << same << " of " << opened << " opened corpus files have the reference page count\n" << differ.str();
  ASSERT_GT(opened, 0);
  EXPECT_GE(same * 10, opened * 8) << differ.str();
}

}  // namespace
}  // namespace penloom::cli
