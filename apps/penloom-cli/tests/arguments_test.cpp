#include "arguments.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace penloom::cli {
namespace {

using Args = std::vector<std::string>;

struct CheckCase {
  Subcommand subcommand;
  Args arguments;
  std::optional<std::string> message;
};

TEST(CliCheckOptions, RefusesWhatTheTableDoesNotHold) {
  const CheckCase cases[] = {
      {Subcommand::Convert, {"a.docx", "b.pdf", "--markup", "--strict", "--update-fields"}, std::nullopt},
      {Subcommand::Convert, {"a", "b", "--format", "flatopc"}, std::nullopt},
      {Subcommand::Convert, {"a", "b", "--format=flatopc"}, "convert: unknown option --format=flatopc"},
      {Subcommand::Convert, {"a", "b", "--"}, "convert: unknown option --"},
      {Subcommand::Convert, {"a", "b", "--page", "2"}, "convert: unknown option --page"},
      // A value is skipped, so it may look like anything that is not an option.
      {Subcommand::Info, {"a", "--password", "-x"}, std::nullopt},
      {Subcommand::Info, {"a", "--password", "--bogus"}, "info: unknown option --bogus"},
      // A value that begins with "--" is checked as an option in its own right.
      {Subcommand::Info, {"a", "--password", "--password-file"}, std::nullopt},
      {Subcommand::Info, {"a", "--password", "--", "x"}, "info: unknown option --"},
      // Single-hyphen forms and a lone hyphen are not checked.
      {Subcommand::Text, {"-", "-x", "-"}, std::nullopt},
      {Subcommand::Inspect, {"a", "--strict"}, "inspect: unknown option --strict"},
      {Subcommand::Render, {"a", "b", "--page", "1", "--scale", "2", "--strict"}, std::nullopt},
      {Subcommand::Render, {"a", "b", "--markup"}, "render: unknown option --markup"},
      {Subcommand::Commands, {"--json"}, std::nullopt},
      {Subcommand::Commands, {"--markdown"}, "commands: unknown option --markdown"},
      {Subcommand::Parity, {"--markdown", "extra"}, std::nullopt},
      {Subcommand::Parity, {"--json"}, "parity: unknown option --json"},
      {Subcommand::Validate, {"a.docx", "--json"}, std::nullopt},
      {Subcommand::Zotero, {"refresh", "a.docx", "--cmd", "x", "--save", "o", "--trace", "--port", "1"}, std::nullopt},
      {Subcommand::Zotero, {"refresh", "a.docx", "--json"}, "zotero: unknown option --json"},
      {Subcommand::Mcp, {"--headless", "--when-closed", "launch", "--author", "me"}, std::nullopt},
      {Subcommand::Mcp, {"--when-closed=launch"}, "mcp: unknown option --when-closed=launch"},
      // The first refused option is the one reported.
      {Subcommand::Run, {"--one", "--two"}, "run: unknown option --one"},
  };
  for (const auto& c : cases) {
    const auto name = subcommand_name(c.subcommand);
    EXPECT_EQ(cli_check_options(name, c.arguments, option_table(c.subcommand)), c.message)
        << name << " " << testing::PrintToString(c.arguments);
  }
}

TEST(CliCheckOptions, EveryTableAcceptsItsOwnOptions) {
  for (auto subcommand : {Subcommand::Convert, Subcommand::Info, Subcommand::Text, Subcommand::Inspect,
                          Subcommand::Render, Subcommand::Run, Subcommand::Commands, Subcommand::Parity,
                          Subcommand::Validate, Subcommand::Mcp, Subcommand::Zotero}) {
    Args arguments;
    for (const auto& option : option_table(subcommand)) {
      arguments.emplace_back(option.name);
      if (option.takes_value) arguments.emplace_back("value");
    }
    EXPECT_EQ(cli_check_options(subcommand_name(subcommand), arguments, option_table(subcommand)), std::nullopt)
        << subcommand_name(subcommand);
  }
}

struct PositionalCase {
  Subcommand subcommand;
  Args arguments;
  std::vector<std::size_t> positions;
};

TEST(CliPositionalArgs, FollowsTheOptionTable) {
  const PositionalCase cases[] = {
      {Subcommand::Convert, {"in", "out"}, {0, 1}},
      {Subcommand::Convert, {"--format", "flatopc", "in", "out"}, {2, 3}},
      {Subcommand::Convert, {"--markup", "in", "--strict", "out"}, {1, 3}},
      {Subcommand::Validate, {"--json", "a.docx"}, {1}},
      {Subcommand::Info, {"-", "x"}, {0, 1}},
      {Subcommand::Info, {"--password", "-", "a"}, {2}},
      {Subcommand::Info, {"--password"}, {}},
      {Subcommand::Info, {"--password", "--password-file", "p", "a"}, {3}},
      // "--" alone is neither positional nor a terminator.
      {Subcommand::Info, {"--", "a"}, {1}},
      // An unknown option and "=" forms skip only themselves.
      {Subcommand::Info, {"--password=x", "a"}, {1}},
      {Subcommand::Info, {"--bogus", "a"}, {1}},
      {Subcommand::Render, {"a", "--page", "2", "b.png"}, {0, 3}},
      {Subcommand::Zotero, {"--port", "8080", "refresh", "a.docx", "extra"}, {2, 3, 4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(positional_args(c.arguments, option_table(c.subcommand)), c.positions)
        << subcommand_name(c.subcommand) << " " << testing::PrintToString(c.arguments);
  }
}

TEST(CliOptionReaders, ValueFlagAndCommands) {
  const Args args{"--author", "--print", "--cmd", "a=1", "--cmd", "--x", "--author", "second", "--cmd"};
  EXPECT_EQ(cli_option_value(args, "--author"), "--print");
  EXPECT_EQ(cli_option_value(args, "--save"), std::nullopt);
  EXPECT_EQ(cli_option_value(Args{"x", "--author"}, "--author"), std::nullopt);
  EXPECT_EQ(cli_option_value(Args{"--save", ""}, "--save"), "");

  EXPECT_TRUE(cli_has_flag(args, "--print"));
  EXPECT_FALSE(cli_has_flag(args, "--trace"));

  EXPECT_EQ(cli_command_values(args), (std::vector<std::string>{"a=1", "--x"}));
  EXPECT_EQ(cli_command_values(Args{"--cmd"}), std::vector<std::string>{});
}

TEST(CliSplitCommand, SplitsAtTheFirstEquals) {
  using Split = std::optional<std::pair<std::string, std::string>>;
  EXPECT_EQ(cli_split_command("caret.docEnd"), Split{});
  EXPECT_EQ(cli_split_command("text.insert={\"text\":\"a=b\"}"), (Split{{"text.insert", "{\"text\":\"a=b\"}"}}));
  EXPECT_EQ(cli_split_command("id="), (Split{{"id", ""}}));
  EXPECT_EQ(cli_split_command("=x"), (Split{{"", "x"}}));
}

TEST(CliSubcommands, NamesRoundTripAndOthersAreUnknown) {
  for (auto name : {"convert", "info", "text", "inspect", "render", "run", "commands", "parity", "validate", "mcp",
                    "zotero"}) {
    auto subcommand = subcommand_from_name(name);
    ASSERT_TRUE(subcommand) << name;
    EXPECT_EQ(subcommand_name(*subcommand), name);
  }
  for (auto name : {"", "Convert", "help", "-h", "validate "}) EXPECT_EQ(subcommand_from_name(name), std::nullopt);
}

struct DocumentPathCase {
  Args all;
  std::optional<std::size_t> index;
};

TEST(CliDocumentPathIndex, NamesTheOneArgumentThatMayBeAnyPath) {
  const DocumentPathCase cases[] = {
      {{"convert", "in", "out"}, 1},
      {{"convert", "--format", "x", "in", "out"}, 3},
      {{"info", "--password", "p"}, std::nullopt},
      {{"validate", "--json", "a"}, 2},
      {{"zotero", "refresh", "doc"}, 2},
      {{"zotero", "refresh"}, std::nullopt},
      {{"run", "--save", "x", "--file", "f", "--file", "g"}, 4},
      {{"run", "--file"}, std::nullopt},
      {{"commands", "x"}, std::nullopt},
      {{"mcp", "x"}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto subcommand = subcommand_from_name(c.all[0]);
    ASSERT_TRUE(subcommand);
    EXPECT_EQ(document_path_index(*subcommand, c.all), c.index) << testing::PrintToString(c.all);
  }
}

}  // namespace
}  // namespace penloom::cli
