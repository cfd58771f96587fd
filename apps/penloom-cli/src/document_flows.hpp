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
// The document's plain text as `text` prints it: line feeds between lines, invalid UTF-8 replaced.
loom::Result<std::string, std::string> cli_document_text(const penloom::doc::Document& document);
// info, text, inspect and render: their checks, then the document is opened; `text` prints its
// plain text, the others need page layout, which this build lacks.
CliOutcome opening_flow(Subcommand subcommand, const CommandLine& line);
CliOutcome run_flow(const CommandLine& line);
CliOutcome commands_flow(const CommandLine& line);

}  // namespace penloom::cli
