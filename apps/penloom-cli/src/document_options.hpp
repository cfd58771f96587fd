#pragma once
// The option readers the document subcommands share: the password, --page and --scale, and
// where `run` starts from.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "loom/base/result.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::cli {

// First match wins: --password, --password-file (line ends at its end removed), then a
// non-empty PENLOOM_PASSWORD. A failure is the message to show.
loom::Result<std::optional<std::string>, std::string> cli_resolve_password(std::span<const std::string> arguments);

// Nothing when the option is absent; the value; or the message to show.
loom::Result<std::optional<uint64_t>, std::string> page_option(std::string_view subcommand,
                                                               std::span<const std::string> arguments);
loom::Result<std::optional<double>, std::string> scale_option(std::string_view subcommand,
                                                              std::span<const std::string> arguments);

// The paper and measurement region from the environment, read afresh on every call:
// PENLOOM_REGION, then LC_ALL, then LC_NUMERIC or LANG as the base with LC_PAPER and
// LC_MEASUREMENT over it; "C", "POSIX" and "C.*" do not count.
engine::RegionSettings cli_paper_region();

}  // namespace penloom::cli
