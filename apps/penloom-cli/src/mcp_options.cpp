#include "mcp_options.hpp"

#include "arguments.hpp"

namespace penloom::cli {

namespace {
constexpr std::string_view kReadRoot = "--automation-read-root";
constexpr std::string_view kWriteRoot = "--automation-write-root";
}  // namespace

loom::Result<McpArguments, std::string> mcp_root_options(std::span<const std::string> arguments) {
  McpArguments result;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const auto equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    std::optional<std::string>* root = name == kReadRoot ? &result.roots.read_root
                                       : name == kWriteRoot ? &result.roots.write_root
                                                            : nullptr;
    if (root == nullptr) {
      result.remaining.push_back(argument);
      continue;
    }
    if (root->has_value()) return loom::fail(name + " given twice");
    if (equals != std::string::npos) {
      std::string value = argument.substr(equals + 1);
      if (value.empty()) return loom::fail(name + " needs a non-empty folder");
      *root = std::move(value);
      continue;
    }
    // The next argument is consumed whatever it holds.
    if (i + 1 == arguments.size()) return loom::fail(name + " needs a folder");
    const std::string& value = arguments[++i];
    if (value.empty()) return loom::fail(name + " needs a non-empty folder");
    if (value.starts_with('-')) {
      return loom::fail(name + " needs a folder; use " + name + "=<dir> for a folder starting with '-'");
    }
    *root = value;
  }
  return result;
}

bool remove_deprecated_connect(std::vector<std::string>& arguments) {
  std::vector<std::string> kept;
  kept.reserve(arguments.size());
  bool removed = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--connect") {
      removed = true;
      // The address goes with it, unless what follows is itself an option.
      if (i + 1 < arguments.size() && !is_option_like(arguments[i + 1])) ++i;
      continue;
    }
    if (argument.starts_with("--connect=")) {
      removed = true;
      continue;
    }
    kept.push_back(argument);
  }
  arguments = std::move(kept);
  return removed;
}

}  // namespace penloom::cli
