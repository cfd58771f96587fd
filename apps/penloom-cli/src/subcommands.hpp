#pragma once
// The flows of the subcommands, after the runner has read the command line.

#include "arguments.hpp"
#include "cli_error.hpp"
#include "cli_run.hpp"

namespace penloom::cli {

CliOutcome run_subcommand(Subcommand subcommand, const CommandLine& line);

}  // namespace penloom::cli
