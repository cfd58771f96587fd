// `text` and `convert` on documents made by other programs, run as a user's shell would: the
// plain text of DOCX and DOC files, a password-protected package, conversions between DOCX, JSON
// and text, and a sweep over the development corpus (skipped when it is absent) in which every
// file ends with its text or an error, never a crash.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cli_process.hpp"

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
