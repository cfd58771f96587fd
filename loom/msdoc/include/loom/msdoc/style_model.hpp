#pragma once
// A legacy document's style entries as the shared model's style sheet: ids and names in the
// forms the rest of the system expects, each style's properties resolved over its based-on
// chain (at most 16 styles), and the document defaults.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "loom/msdoc/style_sheet.hpp"
#include "loom/wordmodel/style.hpp"

namespace loom::msdoc {

inline constexpr std::size_t kMaxStyleChainLength = 16;

wordmodel::StyleSheet build_style_sheet(std::span<const StdEntry> entries, std::span<const std::string> fonts,
                                        const StshDefaultFonts& defaults);
// "heading 1" -> "Heading 1", "normal" -> "Normal", "body text" -> "Body text", ...
std::string style_display_name(std::string_view name);
std::optional<uint8_t> heading_level_of_name(std::string_view name);

}  // namespace loom::msdoc
