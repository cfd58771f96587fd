// Text-warp adjustments and custom dash lengths.

#include "penloom/doc/shape_extras.hpp"

#include <algorithm>
#include <cmath>

namespace penloom::doc {

namespace {
// A custom dash uses at most this many (dash, space) pairs.
constexpr std::size_t kMaxDashPairs = 64;
}  // namespace

std::optional<int64_t> warp_adjustment(const TextWarp& warp, std::string_view name) {
  for (const auto& [n, v] : warp.adj)
    if (n == name) return v;
  return std::nullopt;
}

std::vector<float> custom_dash_lengths(const std::vector<std::pair<uint32_t, uint32_t>>& pairs, float width) {
  float w = std::isfinite(width) ? std::clamp(width, 0.25f, 200.0f) : 0.75f;
  std::vector<float> out;
  for (std::size_t i = 0; i < pairs.size() && i < kMaxDashPairs; ++i)
    for (uint32_t v : {pairs[i].first, pairs[i].second})
      out.push_back(std::min(std::max(static_cast<float>(v) / 100000.0f * w, 0.01f), 20000.0f));
  return out;
}

}  // namespace penloom::doc
