#include "cli_run.hpp"

#include <algorithm>

#include "arguments.hpp"
#include "loom/base/utf8.hpp"
#include "output.hpp"
#include "subcommands.hpp"
#include "usage.hpp"

namespace penloom::cli {

namespace {

// The whole argument list as text, with the raw forms that may stand in for it.
struct ReadArguments {
  std::vector<std::string> text;
  std::optional<Subcommand> subcommand;
  std::optional<std::string> raw_document_path;
  std::optional<std::string> raw_script_path;
};

// Turns the arguments into text and refuses those that are not valid UTF-8, except the one
// document path (and `run`'s script path) that may name any file.
loom::Result<ReadArguments, CliError> read_arguments(std::span<const std::string> raw_arguments) {
  ReadArguments read;

  // Captured before anything is checked, as the bytes that were given.
  std::optional<std::size_t> script_index;
  if (auto it = std::ranges::find(raw_arguments, "--script"); it != raw_arguments.end() && it + 1 != raw_arguments.end()) {
    script_index = static_cast<std::size_t>(it - raw_arguments.begin()) + 1;
    read.raw_script_path = raw_arguments[*script_index];
  }

  read.text.reserve(raw_arguments.size());
  for (const std::string& argument : raw_arguments) read.text.push_back(loom::utf8::to_valid(argument));

  std::optional<std::size_t> document_index;
  if (!read.text.empty()) read.subcommand = subcommand_from_name(read.text[0]);
  if (read.subcommand) document_index = document_path_index(*read.subcommand, read.text);

  for (std::size_t i = 0; i < raw_arguments.size(); ++i) {
    if (loom::utf8::is_valid(raw_arguments[i])) continue;
    if (i == document_index) {
      read.raw_document_path = raw_arguments[i];
      continue;
    }
    if (read.subcommand == Subcommand::Run && i == script_index) continue;
    return loom::fail(cli_error_fixed("argument " + std::to_string(i + 1) + " is not valid Unicode: " + read.text[i]));
  }
  return read;
}

}  // namespace

CliOutcome cli_run(std::span<const std::string> raw_arguments) {
  auto read = read_arguments(raw_arguments);
  if (!read) return loom::fail(std::move(read.error()));
  const std::vector<std::string>& text = read->text;

  if (text.empty()) return print_usage();
  const std::string& first = text[0];
  if (first == "-h" || first == "--help" || first == "help") return print_usage();
  if (first == "-V" || first == "--version") return print_version();
  if (!read->subcommand) {
    std::string message = "unknown command `" + first + "`\n\n";
    message += usage_text();
    return loom::fail(cli_error_fixed(std::move(message)));
  }

  // Help anywhere after the subcommand wins, also where it stands as an option's value.
  if (std::any_of(text.begin() + 1, text.end(), [](const std::string& a) { return a == "-h" || a == "--help"; })) {
    return print_usage();
  }

  CommandLine line{.arguments = std::vector<std::string>(text.begin() + 1, text.end()),
                   .raw_document_path = std::move(read->raw_document_path),
                   .raw_script_path = std::move(read->raw_script_path)};
  return run_subcommand(*read->subcommand, line);
}

}  // namespace penloom::cli
