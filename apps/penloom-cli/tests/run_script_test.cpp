// The run-script reader: its messages for every refused shape, its limits, and path resolution.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "run_script.hpp"

namespace penloom::cli {
namespace {

TEST(CliRunScript, RefusedShapes) {
  struct Row {
    std::string text;
    std::string message;
  };
  const std::string expected_item = ": expected a command id or {\"command\": id, \"params\": {\u2026}}";
  const Row rows[] = {
      {"[1]", "a script is a JSON object with a `commands` list"},
      {"{}", "`commands` must be a list"},
      {R"({"commands":"caret.docEnd"})", "`commands` must be a list"},
      {R"({"commands":[]})", "`commands` is empty"},
      {R"({"commands":["a",5]})", "command 2" + expected_item},
      {R"({"commands":[{"params":{}}]})", "command 1" + expected_item},
      {R"({"commands":[{"command":""}]})", "command 1: empty command id"},
      {R"({"commands":["a"],"save":5})", "`save` must be a path or a list of at most 64 paths"},
      {R"({"commands":["a"],"save":[null]})", "`save` entries must be strings"},
      {R"({"commands":["a"],"file":5})", "`file` must be a string"},
      {R"({"commands":["a"],"template":[]})", "`template` must be a string"},
      {"{\"commands\":[\"a\"]} x", "bad JSON: trailing characters at line 1 column 20"},
      {"\xEF\xBB\xBF{\"commands\":[\"a\"]}", "bad JSON: expected value at line 1 column 1"},
  };
  for (const Row& row : rows) {
    auto r = parse_run_script(row.text, std::nullopt);
    ASSERT_FALSE(r) << row.text;
    EXPECT_EQ(r.error(), row.message) << row.text;
  }
}

TEST(CliRunScript, Limits) {
  std::string deep = R"({"commands":[{"command":"a","params":)" + std::string(200, '[') + std::string(200, ']') + "}]}";
  auto nested = parse_run_script(deep, std::nullopt);
  ASSERT_FALSE(nested);
  EXPECT_TRUE(nested.error().starts_with("bad JSON: recursion limit exceeded at line 1")) << nested.error();

  auto many = [](std::size_t n) {
    std::string s = R"({"commands":[)";
    for (std::size_t i = 0; i < n; ++i) s += i ? ",\"c\"" : "\"c\"";
    return s + "]}";
  };
  auto ok = parse_run_script(many(kMaxScriptCommands), std::nullopt);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->commands.size(), kMaxScriptCommands);
  EXPECT_EQ(parse_run_script(many(kMaxScriptCommands + 1), std::nullopt).error(), "too many commands (over 100000)");

  std::string saves = R"({"commands":["a"],"save":[)";
  for (int i = 0; i < 64; ++i) saves += (i ? ",\"o" : "\"o") + std::to_string(i) + ".json\"";
  EXPECT_TRUE(parse_run_script(saves + "]}", std::nullopt));
  EXPECT_FALSE(parse_run_script(saves + ",\"x\"]}", std::nullopt));
}

TEST(CliRunScript, ItemsAndPaths) {
  auto r = parse_run_script(
      R"({"commands":["caret.docEnd",{"command":"text.insert","params":[1]},{"command":"x","params":null}],
          "save":["out/a.json","/abs/b.json"],"file":"in.json","template":"letter"})",
      std::string("D"));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->commands.size(), 3u);
  EXPECT_EQ(r->commands[0].params, loom::json::Tree::object());
  EXPECT_EQ(r->commands[1].params.kind(), loom::json::Kind::array);
  EXPECT_TRUE(r->commands[2].params.is_null());
  EXPECT_EQ(r->save, (std::vector<std::string>{"D/out/a.json", "/abs/b.json"}));
  EXPECT_EQ(r->file, "D/in.json");
  EXPECT_EQ(r->template_, "letter");
}

TEST(CliRunScript, FilesWithinTheSizeLimit) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("cli-script-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string head = R"({"commands":["a"]})";
  auto write = [&](const std::string& name, std::string text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  };
  const std::string exact = write("exact.json", head + std::string(kMaxScriptBytes - head.size(), ' '));
  EXPECT_TRUE(load_run_script(exact, exact));
  const std::string over = write("over.json", head + std::string(kMaxScriptBytes - head.size() + 1, ' '));
  EXPECT_EQ(load_run_script(over, "shown").error(), "--script shown: script too large (over 4 MiB)");
  const std::string bad = write("bad.json", "{\"commands\":[\"\xff\"]}");
  EXPECT_EQ(load_run_script(bad, "b").error(), "--script b: not valid UTF-8");
  EXPECT_EQ(load_run_script((dir / "none").string(), "n").error(), "--script n: No such file or directory (os error 2)");
  const std::string rel = write("rel.json", R"({"commands":["a"],"save":"out.json"})");
  EXPECT_EQ(load_run_script(rel, rel)->save, std::vector<std::string>{(dir / "out.json").string()});
  fs::remove_all(dir);
}

}  // namespace
}  // namespace penloom::cli
