#pragma once
// The subcommand runner: reads the argument list, answers help and version itself, refuses
// arguments that are not valid Unicode (except the one document path that may name any file),
// and hands the rest to the subcommand's flow.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli_error.hpp"

namespace penloom::cli {

// What a subcommand's flow receives.
struct CommandLine {
  // The arguments after the subcommand name, as text (invalid sequences replaced).
  std::vector<std::string> arguments;
  // The document path as given, when it is not valid UTF-8: opened in place of the text form.
  std::optional<std::string> raw_document_path;
  // The bytes after the first --script: `run` opens its script as typed.
  std::optional<std::string> raw_script_path;
};

// Runs the command line (the process's arguments after the program name, as given).
CliOutcome cli_run(std::span<const std::string> raw_arguments);

}  // namespace penloom::cli
