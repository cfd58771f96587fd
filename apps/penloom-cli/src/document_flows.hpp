#pragma once
// The subcommands that drive the engine: convert, info, text, inspect, render, run and
// commands. Each works through the engine's commands (Session::execute), never on the document
// itself.

#include "arguments.hpp"
#include "cli_error.hpp"
#include "cli_run.hpp"
#include "penloom/doc/document.hpp"

namespace penloom::cli {

CliOutcome convert_flow(const CommandLine& line);
// info, text, inspect and render: their checks, then the document is opened; `text` prints its
// plain text, the others need page layout, which this build lacks.
CliOutcome opening_flow(Subcommand subcommand, const CommandLine& line);
CliOutcome run_flow(const CommandLine& line);
CliOutcome commands_flow(const CommandLine& line);

}  // namespace penloom::cli
