#pragma once
// The command-line grammar: subcommands, their option tables, and the small readers every
// subcommand uses over its arguments.
//
// Options are whole arguments that begin with two hyphens; a value is always the next
// argument, never joined with "=". An argument of at least two characters beginning with "--"
// is never taken as a value where an option needs one (except by cli_option_value, which reads
// verbatim), so a forgotten value does not swallow the next option.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace penloom::cli {

enum class Subcommand { Convert, Info, Text, Inspect, Render, Run, Commands, Parity, Validate, Mcp, Zotero };

std::optional<Subcommand> subcommand_from_name(std::string_view name) noexcept;
std::string_view subcommand_name(Subcommand subcommand) noexcept;

// One row of a subcommand's option table.
struct OptionSpec {
  std::string_view name;  // with its leading "--"
  bool takes_value = false;
};

std::span<const OptionSpec> option_table(Subcommand subcommand) noexcept;

// True for an argument that reads as an option: at least two characters, beginning with "--".
bool is_option_like(std::string_view argument) noexcept;

// Checks the arguments after the subcommand against its table: nothing, or the unknown-option
// message ("<subcommand>: unknown option --<rest>").
std::optional<std::string> cli_check_options(std::string_view subcommand, std::span<const std::string> arguments,
                                             std::span<const OptionSpec> table);

// Indices of the positional arguments, in order.
std::vector<std::size_t> positional_args(std::span<const std::string> arguments, std::span<const OptionSpec> table);

// The argument right after the first occurrence of `option`, taken verbatim (it may begin with
// "--"); nothing when the option is absent or is the last argument.
std::optional<std::string> cli_option_value(std::span<const std::string> arguments, std::string_view option);

// True when any argument equals `flag`.
bool cli_has_flag(std::span<const std::string> arguments, std::string_view flag) noexcept;

// A --cmd value split at its first "=" into (id, parameter text); nothing without "=".
std::optional<std::pair<std::string, std::string>> cli_split_command(std::string_view value);

// The argument after each "--cmd", in order (a "--cmd" that is the last argument yields nothing).
std::vector<std::string> cli_command_values(std::span<const std::string> arguments);

// Which argument of the whole list (the subcommand is index 0) may name a document with a path
// that is not valid Unicode: the one path the program must be able to open as typed.
std::optional<std::size_t> document_path_index(Subcommand subcommand, std::span<const std::string> all_arguments);

}  // namespace penloom::cli
