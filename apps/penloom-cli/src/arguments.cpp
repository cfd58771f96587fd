#include "arguments.hpp"

#include <algorithm>
#include <array>

namespace penloom::cli {

namespace {

struct NamedSubcommand {
  std::string_view name;
  Subcommand subcommand;
};

constexpr std::array<NamedSubcommand, 11> kSubcommands{{
    {"convert", Subcommand::Convert},
    {"info", Subcommand::Info},
    {"text", Subcommand::Text},
    {"inspect", Subcommand::Inspect},
    {"render", Subcommand::Render},
    {"run", Subcommand::Run},
    {"commands", Subcommand::Commands},
    {"parity", Subcommand::Parity},
    {"validate", Subcommand::Validate},
    {"mcp", Subcommand::Mcp},
    {"zotero", Subcommand::Zotero},
}};

constexpr std::array<OptionSpec, 6> kConvertOptions{{
    {"--markup", false},
    {"--format", true},
    {"--update-fields", false},
    {"--strict", false},
    {"--password", true},
    {"--password-file", true},
}};
constexpr std::array<OptionSpec, 2> kDocumentOptions{{
    {"--password", true},
    {"--password-file", true},
}};
constexpr std::array<OptionSpec, 5> kRenderOptions{{
    {"--strict", false},
    {"--page", true},
    {"--scale", true},
    {"--password", true},
    {"--password-file", true},
}};
constexpr std::array<OptionSpec, 11> kRunOptions{{
    {"--file", true},
    {"--password", true},
    {"--password-file", true},
    {"--template", true},
    {"--cmd", true},
    {"--script", true},
    {"--save", true},
    {"--page", true},
    {"--scale", true},
    {"--print", false},
    {"--author", true},
}};
constexpr std::array<OptionSpec, 1> kJsonOption{{{"--json", false}}};
constexpr std::array<OptionSpec, 1> kParityOptions{{{"--markdown", false}}};
constexpr std::array<OptionSpec, 4> kZoteroOptions{{
    {"--cmd", true},
    {"--save", true},
    {"--trace", false},
    {"--port", true},
}};
// Checked after the automation roots and the deprecated --connect have been taken out.
constexpr std::array<OptionSpec, 3> kMcpOptions{{
    {"--headless", false},
    {"--when-closed", true},
    {"--author", true},
}};

const OptionSpec* find_option(std::span<const OptionSpec> table, std::string_view name) {
  auto it = std::ranges::find(table, name, &OptionSpec::name);
  return it == table.end() ? nullptr : &*it;
}

// The index of the argument after the first `option`, when there is one.
std::optional<std::size_t> index_after_first(std::span<const std::string> arguments, std::string_view option) {
  auto it = std::ranges::find(arguments, option);
  if (it == arguments.end() || it + 1 == arguments.end()) return std::nullopt;
  return static_cast<std::size_t>(it - arguments.begin()) + 1;
}

}  // namespace

std::optional<Subcommand> subcommand_from_name(std::string_view name) noexcept {
  auto it = std::ranges::find(kSubcommands, name, &NamedSubcommand::name);
  if (it == kSubcommands.end()) return std::nullopt;
  return it->subcommand;
}

std::string_view subcommand_name(Subcommand subcommand) noexcept {
  return std::ranges::find(kSubcommands, subcommand, &NamedSubcommand::subcommand)->name;
}

std::span<const OptionSpec> option_table(Subcommand subcommand) noexcept {
  switch (subcommand) {
    case Subcommand::Convert: return kConvertOptions;
    case Subcommand::Info:
    case Subcommand::Text:
    case Subcommand::Inspect: return kDocumentOptions;
    case Subcommand::Render: return kRenderOptions;
    case Subcommand::Run: return kRunOptions;
    case Subcommand::Commands:
    case Subcommand::Validate: return kJsonOption;
    case Subcommand::Parity: return kParityOptions;
    case Subcommand::Mcp: return kMcpOptions;
    case Subcommand::Zotero: return kZoteroOptions;
  }
  return {};
}

bool is_option_like(std::string_view argument) noexcept { return argument.size() >= 2 && argument.starts_with("--"); }

std::optional<std::string> cli_check_options(std::string_view subcommand, std::span<const std::string> arguments,
                                             std::span<const OptionSpec> table) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!is_option_like(argument)) continue;
    const OptionSpec* option = find_option(table, argument);
    if (option == nullptr) {
      std::string message(subcommand);
      message += ": unknown option --";
      message += std::string_view(argument).substr(2);
      return message;
    }
    if (option->takes_value && i + 1 < arguments.size() && !is_option_like(arguments[i + 1])) ++i;
  }
  return std::nullopt;
}

std::vector<std::size_t> positional_args(std::span<const std::string> arguments, std::span<const OptionSpec> table) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!is_option_like(argument)) {
      positions.push_back(i);
      continue;
    }
    const OptionSpec* option = find_option(table, argument);
    if (option != nullptr && option->takes_value && i + 1 < arguments.size() && !is_option_like(arguments[i + 1])) ++i;
  }
  return positions;
}

std::optional<std::string> cli_option_value(std::span<const std::string> arguments, std::string_view option) {
  auto index = index_after_first(arguments, option);
  if (!index) return std::nullopt;
  return arguments[*index];
}

bool cli_has_flag(std::span<const std::string> arguments, std::string_view flag) noexcept {
  return std::ranges::find(arguments, flag) != arguments.end();
}

std::optional<std::pair<std::string, std::string>> cli_split_command(std::string_view value) {
  auto equals = value.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return std::pair{std::string(value.substr(0, equals)), std::string(value.substr(equals + 1))};
}

std::vector<std::string> cli_command_values(std::span<const std::string> arguments) {
  std::vector<std::string> values;
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == "--cmd") values.push_back(arguments[i + 1]);
  }
  return values;
}

std::optional<std::size_t> document_path_index(Subcommand subcommand, std::span<const std::string> all_arguments) {
  if (all_arguments.empty()) return std::nullopt;
  auto after = all_arguments.subspan(1);
  auto nth_positional = [&](std::size_t n) -> std::optional<std::size_t> {
    auto positions = positional_args(after, option_table(subcommand));
    if (positions.size() <= n) return std::nullopt;
    return positions[n] + 1;
  };
  switch (subcommand) {
    case Subcommand::Convert:
    case Subcommand::Info:
    case Subcommand::Text:
    case Subcommand::Inspect:
    case Subcommand::Render:
    case Subcommand::Validate: return nth_positional(0);
    case Subcommand::Zotero: return nth_positional(1);
    case Subcommand::Run: {
      auto index = index_after_first(after, "--file");
      if (!index) return std::nullopt;
      return *index + 1;
    }
    case Subcommand::Commands:
    case Subcommand::Parity:
    case Subcommand::Mcp: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace penloom::cli
