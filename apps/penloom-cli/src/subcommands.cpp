#include "subcommands.hpp"

#include <string>

#include "document_flows.hpp"
#include "exit_codes.hpp"
#include "mcp_options.hpp"
#include "output.hpp"
#include "usage.hpp"
#include "validate_report.hpp"
#include "penloom/validate/validate.hpp"

namespace penloom::cli {

namespace {

// The end of every flow whose work needs the document engine, which this build lacks: each
// flow's argument checks run in full first, so that scripts see their usage errors already.
CliError not_available(Subcommand subcommand) {
  return cli_error_fixed(std::string(subcommand_name(subcommand)) + ": not available yet");
}

CliError missing_argument() {
  std::string message = "missing argument\n\n";
  message += usage_text();
  return cli_error_fixed(std::move(message));
}

// convert, info, text, inspect, render and zotero: the option check, then the positional
// arguments they need.
CliOutcome positional_flow(Subcommand subcommand, const CommandLine& line, std::size_t files_needed) {
  const auto table = option_table(subcommand);
  if (auto refused = cli_check_options(subcommand_name(subcommand), line.arguments, table)) {
    return loom::fail(cli_error_fixed(std::move(*refused)));
  }
  if (positional_args(line.arguments, table).size() < files_needed) return loom::fail(missing_argument());
  return loom::fail(not_available(subcommand));
}

// run, commands and parity take no positional arguments.
CliOutcome options_only_flow(Subcommand subcommand, const CommandLine& line) {
  if (auto refused = cli_check_options(subcommand_name(subcommand), line.arguments, option_table(subcommand))) {
    return loom::fail(cli_error_fixed(std::move(*refused)));
  }
  return loom::fail(not_available(subcommand));
}

// validate prints its own errors and signals everything through the exit code: 1 would read as
// a failed check, so usage and input/output errors take 3.
CliOutcome validate_flow(const CommandLine& line) {
  const auto table = option_table(Subcommand::Validate);
  if (auto refused = cli_check_options("validate", line.arguments, table)) {
    write_stderr("penloom-cli: " + *refused + "\n");
    return loom::fail(CliError{CliError::Exit{kValidateUsageOrIo}});
  }
  if (positional_args(line.arguments, table).size() != 1) {
    std::string message = "penloom-cli: validate takes exactly one file\n\n";
    message += usage_text();
    message += '\n';
    write_stderr(message);
    return loom::fail(CliError{CliError::Exit{kValidateUsageOrIo}});
  }
  const std::string& shown = line.arguments[positional_args(line.arguments, table).front()];
  const std::string& path = line.raw_document_path ? *line.raw_document_path : shown;
  auto report = penloom::validate::validate_docx_package(path);
  if (!report) {
    write_stderr("penloom-cli: " + shown + ": " + report.error() + "\n");
    return loom::fail(CliError{CliError::Exit{kValidateUsageOrIo}});
  }
  const std::string output = cli_has_flag(line.arguments, "--json") ? validation_report_json(*report)
                                                                     : validation_report_text(*report);
  auto written = write_stdout(output);
  if (!written && !std::holds_alternative<CliError::StdoutClosed>(written.error().kind)) {
    write_stderr("penloom-cli: " + written.error().message() + "\n");
    return loom::fail(CliError{CliError::Exit{kValidateUsageOrIo}});
  }
  switch (report->verdict) {
    case penloom::validate::Verdict::Pass: return {};
    case penloom::validate::Verdict::Fail: return loom::fail(CliError{CliError::Exit{kValidateFail}});
    case penloom::validate::Verdict::Incomplete: return loom::fail(CliError{CliError::Exit{kValidateIncomplete}});
  }
  return {};
}

CliOutcome mcp_flow(const CommandLine& line) {
  auto taken = mcp_root_options(line.arguments);
  if (!taken) return loom::fail(cli_error_fixed("mcp: " + taken.error()));
  // The roots are checked as folders by the engine, which comes next in this flow once it exists.
  if (remove_deprecated_connect(taken->remaining)) write_stderr(kConnectDeprecated);
  if (auto refused = cli_check_options("mcp", taken->remaining, option_table(Subcommand::Mcp))) {
    return loom::fail(cli_error_fixed(std::move(*refused)));
  }
  return loom::fail(not_available(Subcommand::Mcp));
}

}  // namespace

CliOutcome run_subcommand(Subcommand subcommand, const CommandLine& line) {
  switch (subcommand) {
    case Subcommand::Convert: return convert_flow(line);
    case Subcommand::Zotero: return positional_flow(subcommand, line, 2);
    case Subcommand::Render:
    case Subcommand::Info:
    case Subcommand::Text:
    case Subcommand::Inspect: return opening_flow(subcommand, line);
    case Subcommand::Run: return run_flow(line);
    case Subcommand::Commands: return commands_flow(line);
    case Subcommand::Parity: return options_only_flow(subcommand, line);
    case Subcommand::Validate: return validate_flow(line);
    case Subcommand::Mcp: return mcp_flow(line);
  }
  return loom::fail(not_available(subcommand));
}

}  // namespace penloom::cli
