#pragma once
// Small text and value utilities with rules of their own that several callers share.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/wordmodel/color.hpp"

namespace loom::json {
class Tree;
}

namespace loom::wordmodel {

// The characters of `text` from the first that is neither white space nor a control
// character: at most `take` of them, reading at most `scan` characters in all.
std::u32string visible_prefix_chars(std::string_view text, std::size_t scan, std::size_t take);
// Finite points scaled, rounded half away from zero and clamped to +-86400; at most `limit`.
std::vector<std::array<int32_t, 2>> scaled_integer_points(const std::vector<std::array<float, 2>>& points,
                                                          float scale, std::size_t limit);
inline std::vector<GradStop> sanitize_gradient_stops(const std::vector<GradStop>& stops, std::size_t limit) {
  return wordmodel_clamp_stops(stops, limit);
}
std::vector<std::string> decimal_texts(const std::vector<uint32_t>& numbers);
std::vector<std::string_view> set_flag_names(const std::vector<std::pair<bool, std::string_view>>& flags);
// The entries of object `a` that `b` does not hold with an equal value.
loom::json::Tree json_object_difference(loom::json::Tree a, const loom::json::Tree& b);

}  // namespace loom::wordmodel
