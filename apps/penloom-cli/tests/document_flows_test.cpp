// The document subcommands run as a user's shell would, on real files in a temporary folder:
// run (commands, scripts from a file and from standard input, outputs checked before any is
// written), commands, convert, and the option readers they share.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "cli_process.hpp"
#include "document_options.hpp"
#include "penloom/doc/document_json.hpp"

namespace penloom::cli {
namespace {

namespace fs = std::filesystem;

using testing::Ran;

class CliDocumentFlows : public ::testing::Test {
 protected:
  void SetUp() override {
    program = fs::absolute(PENLOOM_CLI_PATH);
    dir = fs::temp_directory_path() / ("cli-flows-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    doc::Document d;
    d.body.clear();
    for (const char* t : {"first paragraph", "second"})
      d.body.push_back(doc::share(doc::Paragraph::from_text(t, doc::CharProps{})));
    write("sample.json", doc::write_document_json(d));
  }
  void TearDown() override { fs::remove_all(dir); }

  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
  std::string read(const std::string& name) { return testing::read_file(dir / name); }
  // The document's JSON without what every save stamps on it.
  std::string content(const std::string& name) {
    auto d = doc::read_document_json(read(name));
    if (!d) return "<" + d.error() + ">";
    d->core = doc::CoreProps{};
    return doc::write_document_json(*d);
  }
  std::vector<std::string> texts(const std::string& name) {
    auto d = doc::read_document_json(read(name));
    if (!d) return {"<" + d.error() + ">"};
    std::vector<std::string> out;
    for (const auto& p : d->paragraph_paths(doc::StoryRef::body()))
      out.push_back(d->paragraph_at(doc::StoryRef::body(), p)->text);
    return out;
  }
  Ran run(const std::vector<std::string>& args, const std::string& stdin_name = "") {
    return testing::run_program(program, dir, args, "", stdin_name);
  }

  fs::path program;
  fs::path dir;
};

TEST_F(CliDocumentFlows, RunEditsAndSaves) {
  Ran r = run({"run", "--file", "sample.json", "--cmd", R"(text.insert={"text":"Hello "})", "--save", "out.json"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "wrote out.json\n");
  EXPECT_EQ(texts("out.json"), (std::vector<std::string>{"Hello first paragraph", "second"}));

  // Undo restores exactly; redo reapplies exactly.
  r = run({"run", "--file", "sample.json", "--cmd", R"(text.insert={"text":"Hello "})", "--cmd", "edit.undo", "--save",
           "undone.json"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(content("undone.json"), content("sample.json"));
  r = run({"run", "--file", "sample.json", "--cmd", R"(text.insert={"text":"Hello "})", "--cmd", "edit.undo", "--cmd",
           "edit.redo", "--save", "redone.json"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(content("redone.json"), content("out.json"));
  // Every save stamps the time, the user and one more revision.
  auto saved = doc::read_document_json(read("out.json"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->core.modified, "1970-01-01T23:59:59Z");
  EXPECT_EQ(saved->core.created, "1970-01-01T23:59:59Z");
  EXPECT_EQ(saved->core.lastModifiedBy, "Penloom User");
  EXPECT_EQ(saved->core.revision, 1u);
}

TEST_F(CliDocumentFlows, RunScriptsFromFileAndStandardInput) {
  write("script.json", R"({"file":"sample.json","commands":["caret.docEnd",{"command":"text.insert","params":{"text":"!"}}],
                           "save":"scripted.json"})");
  Ran r = run({"run", "--script", "script.json", "--save", "second.json", "--print"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "caret.docEnd: {\"anchor\":{\"off\":6,\"path\":[1],\"story\":\"body\"},\"focus\":{\"off\":6,\"path\":[1],\"story\":\"body\"}}\n"
            "text.insert: {\"anchor\":{\"off\":7,\"path\":[1],\"story\":\"body\"},\"focus\":{\"off\":7,\"path\":[1],\"story\":\"body\"}}\n"
            "wrote scripted.json\nwrote second.json\n");
  EXPECT_EQ(texts("scripted.json"), (std::vector<std::string>{"first paragraph", "second!"}));
  EXPECT_EQ(content("second.json"), content("scripted.json"));

  write("stdin.json", R"({"commands":[{"command":"text.insert","params":{"text":"new"}}],"save":"fromstdin.json"})");
  r = run({"run", "--script", "-"}, "stdin.json");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(texts("fromstdin.json"), std::vector<std::string>{"new"});

  std::string many = R"({"commands":[)";
  for (int i = 0; i < 100000; ++i) many += i ? ",\"caret.right\"" : "\"caret.right\"";
  write("many.json", many + "]}");
  r = run({"run", "--file", "sample.json", "--script", "many.json", "--save", "many-out.json"});
  EXPECT_EQ(r.code, 0) << r.err;
  write("toomany.json", many + ",\"caret.right\"]}");
  r = run({"run", "--script", "toomany.json"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "penloom-cli: --script toomany.json: too many commands (over 100000)\n");
}

// The program's listing and the catalogue's commands on files.
class CliCatalog : public CliDocumentFlows {};

TEST_F(CliCatalog, ListingEqualsTheGoldenFile) {
  Ran r = run({"commands", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out == testing::read_file(PENLOOM_CATALOG_GOLDEN)) << "the listing differs from " << PENLOOM_CATALOG_GOLDEN;
  Ran text = run({"commands"});
  ASSERT_EQ(text.code, 0) << text.err;
  const std::size_t lines = static_cast<std::size_t>(std::count(text.out.begin(), text.out.end(), '\n'));
  const std::string golden = testing::read_file(PENLOOM_CATALOG_GOLDEN);
  std::size_t ids = 0;
  for (std::size_t at = golden.find("\"id\""); at != std::string::npos; at = golden.find("\"id\"", at + 1)) ++ids;
  EXPECT_EQ(lines, ids + 1);  // the validator's own line ends the text listing
  EXPECT_TRUE(text.out.starts_with("text.insert "));
}

TEST_F(CliCatalog, FormatCommandsOnAFile) {
  doc::Document d;
  d.body.clear();
  auto p = doc::Paragraph::from_text("ab", doc::CharProps{});
  ASSERT_TRUE(p.update_runs_in_range(0, 1, [](doc::CharProps& c) { c.bold = true; }));
  d.body.push_back(doc::share(std::move(p)));
  write("mixed.json", doc::write_document_json(d));
  Ran r = run({"run", "--file", "mixed.json", "--cmd", R"(caret.docEnd={"extend":true})", "--cmd", "format.bold", "--save",
               "plain.json"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto saved = doc::read_document_json(read("plain.json"));
  ASSERT_TRUE(saved);
  for (const doc::Run& run : saved->paragraph_at(doc::StoryRef::body(), {0})->runs) EXPECT_NE(run.props->bold, true);
  const std::pair<const char*, const char*> failures[] = {
      {R"(format.emphasisMark={"mark":"x"})",
       "format.emphasisMark: bad parameters: unknown emphasis mark `x` (none, dot, comma, circle, underDot)"},
      {R"(view.readTextSize={"value":200})", "view.readTextSize: bad parameters: reading text size must be 75–150%"},
      {"format.subscript", "format.subscript: not available: format.subscript: not built in this version"},
  };
  for (const auto& [cmd, err] : failures) {
    Ran f = run({"run", "--file", "mixed.json", "--cmd", cmd, "--save", "never.json"});
    EXPECT_EQ(f.code, 1) << cmd;
    EXPECT_EQ(f.err, std::string("penloom-cli: ") + err + "\n");
    EXPECT_FALSE(fs::exists(dir / "never.json")) << cmd;
  }
}

TEST_F(CliDocumentFlows, RunFailuresWriteNothing) {
  struct Row {
    std::vector<std::string> args;
    std::string err;
  };
  const Row rows[] = {
      {{"--cmd", R"(caret.set={"page":1})"}, "caret.set: not available: caret.set: placing the caret at a point needs page layout"},
      {{"--cmd", "text.insert={\"text\":"}, "text.insert: bad JSON params: EOF while parsing a value at line 1 column 8"},
      {{"--cmd", "text.insert={\"text\":5}"}, "text.insert: bad parameters: `text` (string) is required"},
      {{"--cmd", "no.such"}, "no.such: unknown command `no.such`"},
      {{"--save", "missing/x.json"}, "missing/x.json: folder missing does not exist"},
      {{"--save", "folder"}, "folder: is a folder, not a file"},
      {{"--cmd"}, "--cmd needs a value"},
      {{"--save", ""}, "run: --save requires a path"},
      {{"--page", "0"}, "run: invalid --page `0`: page numbers start at 1"},
      {{"--scale", "-2"}, "run: invalid --scale `-2`: scale must be a finite positive number"},
      {{"--author", "me", "--cmd", R"(file.setAuthor={"name":1})"}, "file.setAuthor: bad parameters: `name` (string) is required"},
  };
  fs::create_directories(dir / "folder");
  for (const Row& row : rows) {
    std::vector<std::string> args{"run", "--file", "sample.json", "--save", "first.json"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    Ran r = run(args);
    EXPECT_EQ(r.code, 1) << row.err;
    EXPECT_EQ(r.err, "penloom-cli: " + row.err + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir / "first.json")) << row.err;
  }
  write("bad-script.json", R"({"commands":["caret.docEnd",{"command":"edit.undoTo","params":{"count":1}}]})");
  Ran r = run({"run", "--script", "bad-script.json", "--save", "first.json"});
  EXPECT_EQ(r.err, "penloom-cli: command 2 (edit.undoTo): not available: edit.undoTo: there is nothing to undo\n");
  EXPECT_FALSE(fs::exists(dir / "first.json"));
}

TEST_F(CliDocumentFlows, HostileScripts) {
  // A 10 MB parameter string does not fit a script (4 MiB at most); one of almost 4 MiB is typed.
  auto script_with = [](std::size_t n) {
    return R"({"commands":[{"command":"text.insert","params":{"text":")" + std::string(n, 'x') + R"("}}],"save":"big-out.json"})";
  };
  write("huge.json", script_with(10u << 20));
  Ran r = run({"run", "--script", "huge.json"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "penloom-cli: --script huge.json: script too large (over 4 MiB)\n");
  EXPECT_FALSE(fs::exists(dir / "big-out.json"));
  write("big.json", script_with((4u << 20) - 100));
  r = run({"run", "--script", "big.json"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(texts("big-out.json"), std::vector<std::string>{std::string((4u << 20) - 100, 'x')});
  // Nesting beyond the reader's budget, in a script and in a --cmd value.
  write("deep.json", R"({"commands":[{"command":"text.insert","params":)" + std::string(200, '[') + std::string(200, ']') + "}]}");
  r = run({"run", "--script", "deep.json"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.starts_with("penloom-cli: --script deep.json: bad JSON: recursion limit exceeded at line 1 column ")) << r.err;
  r = run({"run", "--cmd", "text.insert=" + std::string(200, '[') + std::string(200, ']'), "--save", "deep-out.json"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.starts_with("penloom-cli: text.insert: bad JSON params: recursion limit exceeded at line 1 column ")) << r.err;
  EXPECT_FALSE(fs::exists(dir / "deep-out.json"));
  // Parameters of the wrong shape are the command's business: an array is no object.
  r = run({"run", "--cmd", "text.insert=[\"x\"]"});
  EXPECT_EQ(r.err, "penloom-cli: text.insert: bad parameters: `text` (string) is required\n");
}

TEST_F(CliDocumentFlows, ConvertRoundTrips) {
  Ran r = run({"convert", "sample.json", "copy.json"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "wrote copy.json\n");
  EXPECT_EQ(content("copy.json"), content("sample.json"));
  r = run({"convert", "copy.json", "again.JSON"});
  EXPECT_EQ(content("again.JSON"), content("sample.json"));
  EXPECT_EQ(doc::read_document_json(read("again.JSON"))->core.revision, 2u);
  r = run({"convert", "sample.json", "x.txt", "--strict"});
  EXPECT_EQ(r.err, "penloom-cli: convert: --strict needs a .pdf or .png output\n");
  r = run({"convert", "sample.json", "x.json", "--format", "--strict"});
  EXPECT_EQ(r.err, "penloom-cli: convert: --format requires a value\n");
  r = run({"convert", "sample.json", "x.json", "--format", "a", "--format", "b"});
  EXPECT_EQ(r.err, "penloom-cli: convert: duplicate --format option\n");
  // A failed conversion leaves the target alone.
  write("target.fodt", "old");
  r = run({"convert", "sample.json", "target.fodt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "penloom-cli: target.fodt: saving as .fodt is not available yet\n");
  EXPECT_EQ(read("target.fodt"), "old");
  write("fake.json", "%PDF-1.7");
  r = run({"info", "fake.json"});
  EXPECT_EQ(r.err, "penloom-cli: fake.json: expected value at line 1 column 1\n");
  // A web page under a Word name opens by its content.
  write("page.docx", "<!DOCTYPE html><p>hi</p>");
  r = run({"convert", "page.docx", "out.txt"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(read("out.txt"), "hi");
}

TEST_F(CliDocumentFlows, ConvertsBetweenJsonDocxAndText) {
  Ran r = run({"convert", "sample.json", "sample.docx"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(read("sample.docx").starts_with("PK"));
  r = run({"convert", "sample.docx", "back.json"});
  ASSERT_EQ(r.code, 0) << r.err;
  Ran a = run({"text", "sample.json"});
  Ran b = run({"text", "back.json"});
  EXPECT_EQ(a.code, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  r = run({"convert", "sample.docx", "plain.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The file has CR LF line ends and no final one; `text` prints line feeds and ends the output.
  std::string lf = read("plain.txt");
  EXPECT_EQ(lf.find("\r\n") == std::string::npos, lf.find('\n') == std::string::npos);
  EXPECT_FALSE(lf.ends_with("\n"));
  std::erase(lf, '\r');
  EXPECT_EQ(lf + "\n", a.out);
  write("notes.txt", "first\r\nsecond");
  r = run({"text", "notes.txt"});
  EXPECT_EQ(r.out, "first\nsecond\n");
}

TEST_F(CliDocumentFlows, CommandsListing) {
  Ran r = run({"commands"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.out.starts_with("text.insert                      Type Text                                                     Editing\n"))
      << r.out.substr(0, 200);
  EXPECT_TRUE(r.out.ends_with("\nvalidate                         Structural integrity check\n"));
  r = run({"commands", "--json"});
  EXPECT_EQ(r.code, 0);
  auto list = loom::json::parse_tree(r.out);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->kind(), loom::json::Kind::array);
  const auto& first = list->items().front();
  EXPECT_EQ(first.find("id")->as_string(), "text.insert");
  EXPECT_TRUE(first.find("mutates")->as_bool());
  EXPECT_EQ(first.find("shortcut")->as_string(), "");
}

TEST(CliPassword, ResolutionOrder) {
  const fs::path file = fs::temp_directory_path() / ("cli-pw-" + std::to_string(::getpid()));
  auto resolve = [](std::vector<std::string> args) { return cli_resolve_password(args); };
  ::unsetenv("PENLOOM_PASSWORD");
  EXPECT_EQ(*resolve({"--password", "a", "--password", "b"}), "a");
  EXPECT_EQ(*resolve({"--password", ""}), "");
  EXPECT_EQ(*resolve({"--password", "--x"}), "--x");
  EXPECT_EQ(*resolve({}), std::nullopt);
  std::ofstream(file, std::ios::binary) << " pass \r\n\n";
  EXPECT_EQ(*resolve({"--password-file", file.string()}), " pass ");
  std::ofstream(file, std::ios::binary) << "\r\n";
  EXPECT_EQ(*resolve({"--password-file", file.string()}), "");
  std::ofstream(file, std::ios::binary) << "\xff";
  EXPECT_FALSE(resolve({"--password-file", file.string()}));
  EXPECT_EQ(resolve({"--password-file", "/nonexistent/pw"}).error(),
            "--password-file /nonexistent/pw: No such file or directory (os error 2)");
  ::setenv("PENLOOM_PASSWORD", "env", 1);
  EXPECT_EQ(*resolve({"--password"}), "env");  // the last argument: ignored
  EXPECT_EQ(*resolve({"--password", "cli"}), "cli");
  ::setenv("PENLOOM_PASSWORD", "", 1);
  EXPECT_EQ(*resolve({}), std::nullopt);
  ::unsetenv("PENLOOM_PASSWORD");
  fs::remove(file);
}

TEST(CliPageScale, Values) {
  auto page = [](std::vector<std::string> a) { return page_option("render", a); };
  auto scale = [](std::vector<std::string> a) { return scale_option("render", a); };
  EXPECT_EQ(**page({"--page", "+7"}), 7u);
  EXPECT_EQ(page({"--page", "2", "--page", "3"}).error(), "render: duplicate --page option");
  EXPECT_EQ(page({"--page", "--scale", "2"}).error(), "render: --page requires a value");
  for (const char* bad : {"-1", "1.5", "18446744073709551616", ""})
    EXPECT_EQ(page({"--page", bad}).error(), std::string("render: invalid --page `") + bad + "`: not a valid integer");
  EXPECT_EQ(page({"--page", "000"}).error(), "render: invalid --page `0`: page numbers start at 1");
  EXPECT_TRUE(scale({"--scale", "1e-320"}));
  for (const char* bad : {"0", "-0", "-2", "inf", "NaN"})
    EXPECT_EQ(scale({"--scale", bad}).error(),
              std::string("render: invalid --scale `") + bad + "`: scale must be a finite positive number");
  EXPECT_EQ(scale({"--scale", "two"}).error(), "render: invalid --scale `two`: not a number");
}

}  // namespace
}  // namespace penloom::cli

namespace penloom::cli {
namespace {

TEST(CliPaperRegion, EnvironmentOrder) {
  const char* names[] = {"PENLOOM_REGION", "LC_ALL", "LC_NUMERIC", "LANG", "LC_PAPER", "LC_MEASUREMENT"};
  auto with = [&](std::vector<std::pair<const char*, const char*>> env) {
    for (const char* n : names) ::unsetenv(n);
    for (auto [n, v] : env) ::setenv(n, v, 1);
    auto r = cli_paper_region();
    for (const char* n : names) ::unsetenv(n);
    return r;
  };
  using Paper = engine::RegionSettings::Paper;
  auto r = with({});
  EXPECT_EQ(r.locale, (engine::Locale{"en", "US"}));
  r = with({{"LANG", "C.UTF-8"}, {"LC_ALL", "POSIX"}});
  EXPECT_EQ(r.locale, (engine::Locale{"en", "US"}));
  r = with({{"LANG", "de_DE.UTF-8"}, {"LC_PAPER", "en_US.UTF-8"}});
  EXPECT_EQ(r.locale, (engine::Locale{"de", "DE"}));
  EXPECT_EQ(r.paper, Paper::Letter);
  r = with({{"PENLOOM_REGION", "en-GB"}, {"LC_ALL", "en_US.UTF-8"}});
  EXPECT_EQ(r.locale, (engine::Locale{"en", "GB"}));
  EXPECT_EQ(r.paper, Paper::FollowRegion);
  r = with({{"LC_NUMERIC", " pl_PL "}, {"LANG", "fr_FR"}, {"LC_MEASUREMENT", "en_LR"}});
  EXPECT_EQ(r.locale, (engine::Locale{"pl", "PL"}));
  EXPECT_EQ(r.measurement, engine::RegionSettings::Measurement::UsCustomary);
  // New documents follow the region's paper.
  engine::Session s = engine::Session::create(doc::Document());
  s.region = with({{"PENLOOM_REGION", "en-GB"}});
  EXPECT_FLOAT_EQ(s.new_blank_document().lastSection.pageW, 595.3f);
  s.region = with({{"LANG", "es_MX.UTF-8"}});
  EXPECT_FLOAT_EQ(s.new_blank_document().lastSection.pageW, 612.0f);
  EXPECT_TRUE(s.execute("file.new", loom::json::Tree::object()));
  EXPECT_FLOAT_EQ(s.cur.doc.lastSection.pageW, 612.0f);
}

}  // namespace
}  // namespace penloom::cli
