#pragma once
// The CSS declarations of style attributes: split at ";" (at most 512 pieces, so a long style
// text costs no more than its first 512 declarations), applied in order onto a flow run style
// and three paragraph flags. Unknown names and unreadable values are ignored without notice.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/flow/types.hpp"

namespace loom::html {

inline constexpr std::size_t kMaxDeclarations = 512;
// Font sizes outside this range are ignored, not clamped.
inline constexpr float kMinFontSize = 1, kMaxFontSize = 1638;

struct CssDeclaration {
  std::string name;  // ASCII lower-cased
  std::string_view value;
};

std::optional<CssDeclaration> css_parse_declaration(std::string_view piece);
std::vector<CssDeclaration> css_declarations(std::string_view text, std::size_t limit = kMaxDeclarations);
std::string_view css_strip_important(std::string_view value);
// A CSS length in points: pt, px (0.75 pt), in, cm, mm, pc, q; a bare number is taken as px.
std::optional<float> css_length_points(std::string_view value);

// Paragraph alignment: 0 left, 1 centre, 2 right, 3 justify.
struct CssBlockTarget {
  std::optional<uint8_t> align;
  bool preserve_white_space = false;
  bool break_before = false, break_after = false;
};

void css_apply_declarations(std::string_view text, flow::FlowRunStyle& style, CssBlockTarget& block,
                            std::optional<flow::Rgb> inherited_background);

}  // namespace loom::html
