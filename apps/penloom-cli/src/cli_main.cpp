#include "cli_main.hpp"

#include <algorithm>

#include "cli_run.hpp"
#include "exit_codes.hpp"
#include "output.hpp"
#include "source_date_epoch.hpp"

namespace penloom::cli {

bool is_launcher_option(std::string_view argument) noexcept {
  // The names are ASCII, so the raw bytes match exactly where the text form would.
  return argument == "--profile-root" || argument == "--launch-profile" || argument.starts_with("--profile-root=") ||
         argument.starts_with("--launch-profile=");
}

int cli_main(std::span<const std::string> arguments) {
  // Refused wherever it stands, before anything else runs, even when the rest is wrong.
  if (std::ranges::any_of(arguments, [](const std::string& a) { return is_launcher_option(a); })) {
    write_stderr(kLauncherOptionRefused);
    return kExitLauncherOption;
  }

  if (auto warning = source_date_epoch_warning()) write_stderr("penloom-cli: warning: " + *warning + "\n");

  const OutcomeReport report = outcome_report(cli_run(arguments));
  if (!report.stderr_text.empty()) write_stderr(report.stderr_text);
  return report.exit_code;
}

}  // namespace penloom::cli
