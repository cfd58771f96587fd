#pragma once
// The process exit codes of penloom-cli. Scripts branch on these, so they never change meaning.

namespace penloom::cli {

inline constexpr int kExitSuccess = 0;
// An error message was printed on standard error after "penloom-cli: ".
inline constexpr int kExitFailure = 1;
// The desktop app's launcher options were given to the command-line program.
inline constexpr int kExitLauncherOption = 2;
// A strict PDF or PNG output was refused and nothing was written.
inline constexpr int kExitStrict = 3;

// `validate` reports its verdict through the exit code instead.
inline constexpr int kValidatePass = 0;
inline constexpr int kValidateFail = 1;
inline constexpr int kValidateIncomplete = 2;
inline constexpr int kValidateUsageOrIo = 3;

}  // namespace penloom::cli
