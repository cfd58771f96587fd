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

namespace penloom::doc {

namespace {
// Dash and gap lengths are kept within these bounds whatever the width.
constexpr float kMinSegment = 0.01f, kMaxSegment = 20000;
// Effect rings: edges within ±1000 points, bands about 1.5 points wide, 3 to 12 rings.
constexpr float kMaxEdge = 1000, kBandWidth = 1.5f, kThinBand = 0.25f;
constexpr int kMinRings = 3, kMaxRings = 12;
}  // namespace

LineDash LineDash::from_preset_name(std::string_view name) {
  static constexpr std::pair<std::string_view, DashPreset> kNames[] = {
      {"dot", DashPreset::dot},
      {"dash", DashPreset::dash},
      {"lgDash", DashPreset::longDash},
      {"dashDot", DashPreset::dashDot},
      {"lgDashDot", DashPreset::longDashDot},
      {"lgDashDotDot", DashPreset::longDashDotDot},
      {"sysDash", DashPreset::systemDash},
      {"sysDot", DashPreset::systemDot},
      {"sysDashDot", DashPreset::systemDashDot},
      {"sysDashDotDot", DashPreset::systemDashDotDot},
  };
  for (auto [n, p] : kNames)
    if (n == name) return LineDash{p};
  return LineDash{DashPreset::solid};
}

std::vector<float> LineDash::segments(float width) const {
  if (const auto* pairs = std::get_if<std::vector<std::pair<uint32_t, uint32_t>>>(&value))
    return custom_dash_lengths(*pairs, width);
  const float w = std::isfinite(width) ? std::clamp(width, 0.25f, 200.0f) : 0.75f;
  std::vector<float> ratios;
  switch (std::get<DashPreset>(value)) {
    case DashPreset::solid: return {};
    case DashPreset::dot: ratios = {1, 3}; break;
    case DashPreset::dash: ratios = {4, 3}; break;
    case DashPreset::longDash: ratios = {8, 3}; break;
    case DashPreset::dashDot: ratios = {4, 3, 1, 3}; break;
    case DashPreset::longDashDot: ratios = {8, 3, 1, 3}; break;
    case DashPreset::longDashDotDot: ratios = {8, 3, 1, 3, 1, 3}; break;
    case DashPreset::systemDash: ratios = {3, 1}; break;
    case DashPreset::systemDot: ratios = {1, 1}; break;
    case DashPreset::systemDashDot: ratios = {3, 1, 1, 1}; break;
    case DashPreset::systemDashDotDot: ratios = {3, 1, 1, 1, 1, 1}; break;
  }
  for (float& r : ratios) r = std::clamp(r * w, kMinSegment, kMaxSegment);
  return ratios;
}

std::vector<std::pair<float, float>> feather_rings(float inner, float outer, float opacity) {
  auto safe = [](float v) { return std::isfinite(v) ? std::clamp(v, -kMaxEdge, kMaxEdge) : 0.0f; };
  const float d = safe(inner), e = safe(outer);
  if (!std::isfinite(opacity) || std::clamp(opacity, 0.0f, 1.0f) <= 0) return {};
  const float f = std::min(opacity, 1.0f);
  const float g = std::max(e - d, 0.0f);
  if (g < kThinBand) return {{(d + e) / 2, f}};
  const int n = std::clamp(static_cast<int>(std::ceil(g / kBandWidth)), kMinRings, kMaxRings);
  std::vector<std::pair<float, float>> rings;
  for (int k = 1; k <= n; ++k) {
    const float fk = static_cast<float>(k), fn = static_cast<float>(n);
    const float pos = e - (fk - 0.5f) * g / fn;
    const float t = 1 - (fk - 1) * f / fn;
    const float o = t > 0 ? 1 - (1 - f * fk / fn) / t : 1;
    rings.emplace_back(pos, std::clamp(o, 0.0f, 1.0f));
  }
  return rings;
}

}  // namespace penloom::doc
