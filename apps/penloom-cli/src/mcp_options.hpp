#pragma once
// The options of `mcp` that its option table does not hold: the two automation roots (which,
// unlike every other option, also accept "=") and the deprecated --connect, both taken out of
// the argument list before the table check.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/base/result.hpp"

namespace penloom::cli {

struct McpRootOptions {
  std::optional<std::string> read_root;
  std::optional<std::string> write_root;
};

struct McpArguments {
  McpRootOptions roots;
  // The arguments that are not root options or their values, in order.
  std::vector<std::string> remaining;
};

// Takes the root options out of the arguments after `mcp`; a failure is the message that
// follows "mcp: ".
loom::Result<McpArguments, std::string> mcp_root_options(std::span<const std::string> arguments);

// Removes every --connect with its address, and every --connect=...; true when anything went.
bool remove_deprecated_connect(std::vector<std::string>& arguments);

// The warning printed once when --connect was given.
inline constexpr std::string_view kConnectDeprecated =
    "penloom-cli: --connect is deprecated and will be removed in the next release: plain `penloom-cli mcp` finds the "
    "open Penloom window by itself while AI agents are on in Inkloom Launcher › Settings › AI agents. The address "
    "given is not used.\n";

}  // namespace penloom::cli
