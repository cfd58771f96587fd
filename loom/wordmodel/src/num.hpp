#pragma once
// Number helpers shared by the model's clamps.

#include <cmath>
#include <string_view>

namespace loom::wordmodel {

// Raised to lo below lo, lowered to hi above hi; a NaN passes unchanged.
inline float clamp_plain(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}
// A value that is not finite becomes `dflt`; any other is clamped.
inline float clamp_finite(float v, float lo, float hi, float dflt) {
  if (!std::isfinite(v)) return dflt;
  return clamp_plain(v, lo, hi);
}

std::string_view trim_unicode_space(std::string_view s);
bool is_blank(std::string_view s);
// Clamped to [-1e6, 1e6] and reduced into [0, 360).
float reduce_angle(float a);

}  // namespace loom::wordmodel
