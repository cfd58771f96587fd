#pragma once
// The program's entry: refuses the desktop app's launcher options, runs the start-up checks,
// runs the subcommand, and turns its outcome into text on standard error and an exit code.

#include <span>
#include <string>
#include <string_view>

namespace penloom::cli {

// True for the desktop app's launcher options, alone or with "=".
bool is_launcher_option(std::string_view argument) noexcept;

inline constexpr std::string_view kLauncherOptionRefused =
    "penloom-cli: --launch-profile and --profile-root are the desktop app's Nightly bootstrap, not a CLI option\n";

// The process exit code for the arguments after the program name.
int cli_main(std::span<const std::string> arguments);

}  // namespace penloom::cli
