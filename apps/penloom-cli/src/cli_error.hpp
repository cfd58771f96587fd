#pragma once
// The outcome of a subcommand: success, or one CliError that cli_main turns into text on
// standard error and an exit code.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "loom/base/result.hpp"

namespace penloom::cli {

struct CliError {
  // An error to show after "penloom-cli: " (exit code 1).
  struct Message {
    std::string text;
  };
  // Standard output's reader has gone: end quietly (exit code 0).
  struct StdoutClosed {};
  // The subcommand printed its own report and chose the exit code.
  struct Exit {
    std::uint8_t code = 0;
  };
  // A strict refusal: the report text, printed without prefix (exit code 3).
  struct Strict {
    std::string report;
  };

  std::variant<Message, StdoutClosed, Exit, Strict> kind;

  // The outcome shown as text, where a report must name it.
  std::string message() const;
};

using CliOutcome = loom::Result<void, CliError>;

// From text the program did not compose (platform and engine errors, names from documents):
// escaped for the console so that it stays on one line and cannot drive the terminal.
CliError cli_error_from_text(std::string_view foreign);
// From a message the program composed itself from fixed words and the user's arguments.
CliError cli_error_fixed(std::string text);

// What cli_main prints on standard error for an outcome, and the exit code it ends with.
struct OutcomeReport {
  std::string stderr_text;
  int exit_code = 0;
};
OutcomeReport outcome_report(const CliOutcome& outcome);

}  // namespace penloom::cli
