#pragma once
// The one way the program writes to standard output, and its writes to standard error.
//
// Every printer builds its text in memory, locks standard output, writes it in full, and
// releases the lock, so a printed block is never interleaved with another writer's output and
// reaches a pipe at once. A reader that has gone (broken pipe) turns into
// CliError::StdoutClosed, which ends the program quietly; any other write failure into a
// message with the platform's error text.

#include <string_view>

#include "cli_error.hpp"

namespace penloom::cli {

// Makes standard input, output and error open descriptors (on /dev/null when a parent closed
// them), so that a file opened later can never take their place and receive printed text.
// Called first thing in main.
void ensure_standard_streams_open() noexcept;

// The failure of a write to standard output, from its errno value.
CliError cli_stdout_error(int errno_value);

// Writes `text` to standard output as it stands, under the lock.
CliOutcome write_stdout(std::string_view text);

// The text and a line feed.
CliOutcome print_line(std::string_view text);
// "wrote " and the path, then a line feed.
CliOutcome print_wrote(std::string_view path);
// The help text, unchanged.
CliOutcome print_usage();
// "penloom-cli 0.20.2" and a line feed.
CliOutcome print_version();

// Best-effort write to standard error: the program has no other channel to report its failure.
void write_stderr(std::string_view text) noexcept;

}  // namespace penloom::cli
