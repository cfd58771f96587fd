#pragma once
// The run-script reader: `{"file"?, "template"?, "commands": [{"command": id, "params"?: {…}} |
// id, …], "save"?: [OUT, …]}`, read within fixed limits (4 MiB of text, 100000 commands, 64
// outputs, the JSON reader's nesting budget); relative paths resolve against the script's folder.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/json/value.hpp"

namespace penloom::cli {

inline constexpr std::size_t kMaxScriptBytes = 4u << 20;
inline constexpr std::size_t kMaxScriptCommands = 100000;
inline constexpr std::size_t kMaxScriptSaves = 64;

struct ScriptCommand {
  std::string id;
  loom::json::Tree params;
};

struct RunScript {
  std::vector<ScriptCommand> commands;
  std::vector<std::string> save;
  std::optional<std::string> file;
  std::optional<std::string> template_;
};

loom::Result<RunScript, std::string> parse_run_script(std::string_view text, const std::optional<std::string>& base);
// The path "-" reads standard input; messages name the path as `shown` (its text form).
loom::Result<RunScript, std::string> load_run_script(const std::string& path, const std::string& shown);
std::string resolve_script_path(const std::string& path, const std::optional<std::string>& base);

}  // namespace penloom::cli
