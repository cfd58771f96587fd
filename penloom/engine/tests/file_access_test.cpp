// Confined file access, the safe save and opening and saving documents, on real files in a
// temporary folder.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine_fixture.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/engine/document_io.hpp"
#include "penloom/engine/file_access.hpp"
#include "penloom/engine/results.hpp"
#include "penloom/engine/sniff.hpp"

namespace penloom::engine {
namespace {

namespace fs = std::filesystem;
using namespace penloom::engine::testing;

class EngineFileAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("engine-files-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "in" / "sub");
    fs::create_directories(root / "outside");
    write(root / "in" / "a.txt", "hello");
    write(root / "outside" / "secret.txt", "secret");
  }
  void TearDown() override { fs::remove_all(root); }
  static void write(const fs::path& p, std::string_view text) { std::ofstream(p, std::ios::binary) << text; }
  static std::string read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
  fs::path root;
};

std::optional<AutomationScope> scope_of(const fs::path& read, const fs::path& write) {
  return *automation_scope_new(read.string(), write.string());
}

TEST_F(EngineFileAccess, ConfinementResolvesLinksAndRefusesDevicesAndTraversal) {
  const auto scope = scope_of(root / "in", root / "in");
  const std::string in = fs::canonical(root / "in").string();
  fs::create_symlink(root / "outside" / "secret.txt", root / "in" / "link.txt");
  fs::create_directory_symlink(root / "outside", root / "in" / "dirlink");
  fs::create_symlink(root / "in" / "a.txt", root / "outside" / "into.txt");
  fs::create_symlink(root / "in" / "gone", root / "in" / "dangling");
  for (const fs::path& ok : {root / "in" / "a.txt", root / "in" / "sub" / ".." / "a.txt", root / "in" / "sub" / "new.json",
                             root / "in" / "new" / "deeper" / "x.json", root / "in" / "COM0", root / "in" / "COM10",
                             root / "in" / "console.txt", root / "in" / "nul x"}) {
    EXPECT_FALSE(check_confined(scope, ok, Access::Read)) << ok;
    EXPECT_FALSE(check_confined(scope, ok, Access::Write)) << ok;
  }
  EXPECT_FALSE(check_confined(std::nullopt, "/dev/null", Access::Read));  // no scope: no confinement
  // A link outside the write root that leads inside may be read, not replaced.
  EXPECT_FALSE(check_confined(scope_of(root, root / "in"), root / "outside" / "into.txt", Access::Read));
  struct Row {
    fs::path path;
    Access access;
    std::string message;
  };
  const auto outside = [&](const fs::path& p, const char* mode) {
    return std::string("automation path rejected: outside the ") + mode + " root " + in + ": " + p.string();
  };
  const Row refused[] = {
      {root / "in" / "link.txt", Access::Read, outside(root / "in" / "link.txt", "read")},
      {root / "in" / "link.txt", Access::Write, outside(root / "in" / "link.txt", "write")},
      {root / "in" / "dirlink" / "secret.txt", Access::Read, outside(root / "in" / "dirlink" / "secret.txt", "read")},
      {root / "in" / ".." / "outside" / "secret.txt", Access::Read, outside(root / "in" / ".." / "outside" / "secret.txt", "read")},
      {root / "in" / "new" / ".." / ".." / "x", Access::Write, outside(root / "in" / "new" / ".." / ".." / "x", "write")},
      {"/dev/null", Access::Read, outside("/dev/null", "read")},
      {root / "in" / "dangling", Access::Read, "automation path rejected: a link that leads nowhere: " + (root / "in" / "dangling").string()},
      {"", Access::Read, "automation path rejected: path is empty"},
  };
  for (const Row& row : refused) {
    auto e = check_confined(scope, row.path, row.access);
    ASSERT_TRUE(e) << row.path;
    EXPECT_EQ(e->text, row.message);
  }
  auto e = check_confined(scope_of(root, root / "in"), root / "outside" / "into.txt", Access::Write);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->text, outside(root / "outside" / "into.txt", "write"));
  for (const char* name : {"notes/con.txt", "NUL", "aux:stream", "Com1", "lpt9.log", "COM\u00B2", "CONOUT$", "clock$"}) {
    auto r = check_confined(scope, root / "in" / name, Access::Read);
    ASSERT_TRUE(r) << name;
    EXPECT_EQ(r->text, "automation path rejected: reserved device names are not allowed: " + (root / "in" / name).string());
  }
  std::optional<AutomationScope> read_only = *automation_scope_new((root / "in").string(), std::nullopt);
  EXPECT_EQ(check_confined(read_only, root / "in" / "a.txt", Access::Write)->text,
            "automation filesystem access is not granted: write authority is absent: " + (root / "in" / "a.txt").string());
  // A root given through a link confines to where the link leads.
  fs::create_directory_symlink(root / "in", root / "inlink");
  EXPECT_FALSE(check_confined(scope_of(root / "inlink", root / "inlink"), root / "in" / "a.txt", Access::Read));
  const std::string file_root = (root / "in" / "a.txt").string();
  EXPECT_EQ(automation_scope_new(file_root, std::nullopt).error(),
            "cannot open the automation read root `" + file_root + "`: not a directory");
  EXPECT_EQ(automation_scope_new(std::nullopt, "/nonexistent").error(),
            "cannot open the automation write root `/nonexistent`: No such file or directory (os error 2)");
  EXPECT_FALSE(*automation_scope_new(std::nullopt, std::nullopt));
}

TEST_F(EngineFileAccess, SafeSaveReplacesOrLeavesTheTarget) {
  const fs::path target = root / "in" / "a.txt";
  ASSERT_TRUE(safe_save(target, std::string_view("new text")));
  EXPECT_EQ(read(target), "new text");
  // A target that is a folder: the rename fails, the folder is untouched, no temporary is left.
  const fs::path folder = root / "in" / "sub";
  write(folder / "keep", "k");
  auto r = safe_save(folder, std::string_view("x"));
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().text.find("(os error "), std::string::npos);
  EXPECT_EQ(read(folder / "keep"), "k");
  std::size_t entries = 0;
  for (auto& e : fs::directory_iterator(root / "in")) entries += e.path().filename().string().starts_with(".");
  EXPECT_EQ(entries, 0u);
  // A missing folder; a target without a file name.
  EXPECT_FALSE(safe_save(root / "missing" / "x.json", std::string_view("x")));
  EXPECT_EQ(safe_save(root / "in" / "..", std::string_view("x")).error().text, "save destination needs a file name");
  // The replaced file keeps its mode bits.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(safe_save(target, std::string_view("again")));
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(read(target), "again");
}

TEST_F(EngineFileAccess, OpensAndSavesJsonDocuments) {
  const fs::path path = root / "in" / "d.json";
  // Words as the document counts them: Unicode white space, a dash alone no word, each ideograph one.
  const std::vector<std::string> texts{"one \u00A0 \u2014 x", "\u65E5\u672C"};
  write(path, doc::write_document_json(doc_of(texts)));
  auto opened = open_document(path.string(), std::nullopt, std::nullopt);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(texts_of(opened->doc), texts);

  Session s = Session::create(doc_of({""}));
  auto r = s.execute("file.open", params(R"({"path":")" + path.string() + R"("})"));
  ASSERT_TRUE(r) << r.error().display();
  // The untouched blank document makes way for the file.
  EXPECT_EQ(s.document_count(), 1u);
  EXPECT_EQ(result_compact(*r), R"({"alreadyOpen":false,"encrypted":false,"id":)" + std::to_string(s.cur.id) +
                                    R"(,"paragraphs":2,"path":")" + path.string() + R"(","words":4})");
  auto reopened = s.execute("file.open", params(R"({"path":")" + (root / "in" / "." / "d.json").string() + R"("})"));
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(reopened->find("alreadyOpen")->as_bool());
  EXPECT_EQ(s.document_count(), 1u);
  write(root / "in" / "empty.json", "");
  ASSERT_TRUE(s.execute("file.open", params(R"({"path":")" + (root / "in" / "empty.json").string() + R"("})")));
  EXPECT_EQ(s.document_count(), 2u);  // the open document has a file: the empty one opens beside it, blank
  EXPECT_EQ(texts_of(s.cur.doc), std::vector<std::string>{""});
  // Bytes sent with the command.
  ASSERT_TRUE(s.execute("file.open", params(R"({"path":"sent.json","data":"eyJib2R5IjpbXX0="})")));
  EXPECT_EQ(s.cur.path, "sent.json");
  EXPECT_EQ(s.execute("file.open", params(R"({"path":"x.json","data":"!!"})")).error().display(),
            "bad parameters: `data` must be base64");
  ASSERT_TRUE(s.activate_document(s.open_order[0]));
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"zero "})")));
  const fs::path out = root / "in" / "out.json";
  ASSERT_TRUE(s.execute("file.save", params(R"({"path":")" + out.string() + R"("})")));
  EXPECT_FALSE(s.cur.dirty);
  auto again = open_document(out.string(), std::nullopt, std::nullopt);
  ASSERT_TRUE(again);
  EXPECT_EQ(texts_of(again->doc), (std::vector<std::string>{"zero " + texts[0], texts[1]}));

  struct Row {
    std::string path;
    std::string content;
    std::string message;
  };
  const std::string base = (root / "in").string() + "/";
  const Row bad[] = {
      {base + "zip.json", std::string("PK\x03\x04", 4) + "[Content_Types].xml", "expected value at line 1 column 1"},
      {base + "broken.json", "{\"body\": [", ""},
      {base + "bin.xyz", std::string("\x01\x02\x03\0", 4), "unsupported format `.xyz` (not a document or text file)"},
      {base + "bin", std::string("\x01\x02\x03\0", 4), "not a document or text file Penloom can open"},
      {base + "sub", "", "not a file"},
      {base + "fifo", "", "not a file"},
  };
  ::mkfifo((root / "in" / "fifo").c_str(), 0600);
  for (const Row& row : bad) {
    if (!fs::exists(row.path)) write(row.path, row.content);
    auto e = open_document(row.path, std::nullopt, std::nullopt);
    ASSERT_FALSE(e) << row.path;
    EXPECT_TRUE(e.error().starts_with(row.path + ": " + row.message)) << e.error();
  }
  auto missing = open_document(base + "none.json", std::nullopt, std::nullopt);
  EXPECT_EQ(missing.error(), base + "none.json: No such file or directory (os error 2)");
  // A failing save leaves the target as it was.
  write(out, "old");
  auto failed = s.execute("file.save", params(R"({"path":")" + base + R"(out.fodt"})"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(read(out), "old");
}

TEST_F(EngineFileAccess, ConfinedSessionRefusesOutsidePaths) {
  Session s = Session::create(doc_of({""}));
  s.scope = scope_of(root / "in", root / "in");
  const std::string outside = (root / "outside" / "x.json").string();
  auto r = s.execute("file.save", params(R"({"path":")" + outside + R"("})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(),
            "automation path rejected: outside the write root " + fs::canonical(root / "in").string() + ": " + outside);
  EXPECT_FALSE(fs::exists(outside));
}

TEST(EngineSniff, RecognisesFormatsByContent) {
  auto kind = [](std::string_view b) { return sniff_kind(std::span<const char>(b.data(), b.size())); };
  auto html = [](std::string_view b) { return looks_like_html(std::span<const char>(b.data(), b.size())); };
  auto text = [](std::string_view b) { return looks_like_text(std::span<const char>(b.data(), b.size())); };
  struct Row {
    std::string bytes;
    std::string_view kind;
  };
  const Row rows[] = {
      {std::string("PK\x03\x04", 4), "zip"},
      {std::string("PK\x03", 3), ""},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "ole"},
      {"{\\rtf1", "rtf"},
      {"{\\rt", ""},
      {"\xEF\xBB\xBF\n<?xml version=\"1.0\"?><pkg:package xmlns:pkg=\"x\">", "xml"},
      {"<?xml version=\"1.0\"?>\n<w:wordDocument>", "xml"},
      {"x<?xml version=\"1.0\"?><pkg:package>", ""},
      {"  <!-- c --><?xml version=\"1.0\"?>\n<!DOCTYPE HTML><p>", "html"},
      {"MIME-Version: 1.0\r\nContent-Type: text/plain", "mht"},
      {"plain words", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(kind(row.bytes), row.kind) << row.bytes;
  EXPECT_TRUE(html("<html>"));
  EXPECT_FALSE(html("<htmlx>"));
  EXPECT_TRUE(html("<!doctype html"));
  EXPECT_FALSE(html("<!-- never closed <html>"));
  EXPECT_FALSE(html("<!--" + std::string(4100, 'x') + "--><html>"));
  const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("<\0h\0t\0m\0l\0>\0", 12);
  EXPECT_TRUE(html(utf16));
  std::string hundred(99, 'a');
  EXPECT_TRUE(text(hundred + '\x01'));
  EXPECT_FALSE(text(std::string(98, 'a') + "\x01\x02"));
  EXPECT_FALSE(text("%PDF-1.7"));
  EXPECT_FALSE(text(std::string("abc\0d", 5)));  // a zero byte outside UTF-16
  EXPECT_TRUE(text(""));
}

}  // namespace
}  // namespace penloom::engine

namespace penloom::engine {
namespace {

TEST_F(EngineFileAccess, SaveRulesAndStamps) {
  ::setenv("SOURCE_DATE_EPOCH", "0", 1);
  Session s = Session::create(doc_of({"x"}));
  const std::string base = (root / "in").string() + "/";
  struct Row {
    std::string params;
    std::string message;
  };
  const Row refused[] = {
      {R"({"copy":true})", "bad parameters: `copy` needs a `path`: the copy has to go somewhere"},
      {R"({"path":")" + base + R"(a.json","strict":true})", "bad parameters: `strict` applies to a .pdf or .png output only"},
      {R"({"path":")" + base + R"(a.json","password":"pw"})",
       "bad parameters: only Word documents (.docx, .docm, .dotx, .dotm) and OpenDocument text files (.odt, .ott) can be "
       "saved with a password"},
      {R"({"path":")" + base + R"(a.json","password":""})",
       "bad parameters: `password` must be a non-empty string (file.encrypt removes a password)"},
      {R"({"path":")" + base + R"(a.json","copy":true,"password":"pw"})",
       "bad parameters: `password` changes the document's own saves, so it can't come with `copy` (use file.encrypt)"},
      {R"({"path":")" + base + R"(a.json","format":"flatopc"})",
       "bad parameters: `format` is \"wordml2003\" or \"flatopc\", and only for an .xml file"},
  };
  for (const Row& row : refused) {
    auto r = s.execute("file.save", params(row.params));
    ASSERT_FALSE(r) << row.params;
    EXPECT_EQ(r.error().display(), row.message);
  }
  EXPECT_FALSE(fs::exists(root / "in" / "a.json"));

  auto unsaved = s.execute("file.save", Tree::object());
  ASSERT_TRUE(unsaved);
  EXPECT_EQ(result_compact(*unsaved), R"({"saved":false})");
  EXPECT_EQ(result_compact(s.events.back()), R"({"open":"saveAs"})");

  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"y"})")));
  auto copy = s.execute("file.save", params(R"({"path":")" + base + R"(copy.json","copy":true})"));
  ASSERT_TRUE(copy);
  EXPECT_EQ(result_compact(*copy), R"({"copy":true,"encrypted":false,"path":")" + base + R"(copy.json","saved":true})");
  EXPECT_TRUE(s.cur.dirty);
  EXPECT_FALSE(s.cur.path);
  EXPECT_EQ(s.cur.doc.core.revision, 0u);  // a copy leaves the stamps alone
  auto saved = s.execute("file.save", params(R"({"path":")" + base + R"(own.json"})"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(result_compact(*saved),
            R"({"encrypted":false,"path":")" + base + R"(own.json","rewritten":false,"saved":true})");
  EXPECT_FALSE(s.cur.dirty);
  EXPECT_EQ(s.cur.path, base + "own.json");
  EXPECT_EQ(s.cur.doc.core.modified, "1970-01-01T00:00:00Z");
  ASSERT_TRUE(s.execute("file.save", Tree::object()));  // to its own file now
  EXPECT_EQ(s.cur.doc.core.revision, 2u);
  EXPECT_EQ(s.cur.doc.core.created, "1970-01-01T00:00:00Z");
  auto on_disk = open_document(base + "own.json", std::nullopt, std::nullopt);
  ASSERT_TRUE(on_disk);
  EXPECT_EQ(on_disk->doc.core.revision, 2u);
  ::unsetenv("SOURCE_DATE_EPOCH");
}

}  // namespace
}  // namespace penloom::engine
