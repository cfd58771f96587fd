#include <gtest/gtest.h>

#include "cli_error.hpp"
#include "cli_main.hpp"

namespace penloom::cli {
namespace {

TEST(CliOutcome, EachOutcomeHasItsTextAndExitCode) {
  struct Case {
    CliOutcome outcome;
    std::string stderr_text;
    int exit_code;
  };
  const Case cases[] = {
      {CliOutcome{}, "", 0},
      {loom::fail(cli_error_fixed("info: unknown option --x")), "penloom-cli: info: unknown option --x\n", 1},
      {loom::fail(CliError{CliError::StdoutClosed{}}), "", 0},
      {loom::fail(CliError{CliError::Exit{2}}), "", 2},
      {loom::fail(CliError{CliError::Exit{255}}), "", 255},
      {loom::fail(CliError{CliError::Strict{"penloom-cli: a.pdf\n{\"strict\":true}"}}),
       "penloom-cli: a.pdf\n{\"strict\":true}\n", 3},
  };
  for (const auto& c : cases) {
    const auto report = outcome_report(c.outcome);
    EXPECT_EQ(report.stderr_text, c.stderr_text);
    EXPECT_EQ(report.exit_code, c.exit_code);
  }
}

TEST(CliOutcome, ForeignTextStaysOnOneLineAndFixedTextIsKept) {
  // An engine error holding a line feed prints as the two characters \n.
  EXPECT_EQ(outcome_report(loom::fail(cli_error_from_text("bad\nline \x1b[2J C:\\x"))).stderr_text,
            "penloom-cli: bad\\nline \\u{1b}[2J C:\\x\n");
  EXPECT_EQ(cli_error_fixed("missing argument\n\nusage").message(), "missing argument\n\nusage");
}

TEST(CliOutcome, DisplayTexts) {
  EXPECT_EQ(CliError{CliError::StdoutClosed{}}.message(), "stdout closed");
  EXPECT_EQ(CliError{CliError::Exit{3}}.message(), "exit 3");
  EXPECT_EQ(CliError{CliError::Strict{"report"}}.message(), "report");
}

TEST(CliLauncherOption, MatchesTheNamesAloneOrWithEquals) {
  for (auto argument : {"--profile-root", "--launch-profile", "--profile-root=", "--profile-root=C:\\x",
                        "--launch-profile=nightly"}) {
    EXPECT_TRUE(is_launcher_option(argument)) << argument;
  }
  for (auto argument : {"--profile-rootx", "--launch-profiles", "-profile-root", "--profile", "profile-root=",
                        "--PROFILE-ROOT", ""}) {
    EXPECT_FALSE(is_launcher_option(argument)) << argument;
  }
}

}  // namespace
}  // namespace penloom::cli
