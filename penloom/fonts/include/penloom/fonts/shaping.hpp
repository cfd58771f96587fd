#pragma once
// Shaping plans kept per thread, so that runs of the same face, script, direction, language and
// features share one compiled plan. This is the only part of the font component that needs the
// text shaper, which is loaded on the first plan built (loom/harfbuzz).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <loom/base/arc.hpp>
#include <penloom/fonts/font_face.hpp>

namespace penloom::fonts {

enum class TextDirection : uint8_t { Unset, LeftToRight, RightToLeft, TopToBottom, BottomToTop };

struct ShapingFeature {
  std::array<char, 4> tag{};
  uint32_t value = 1;
  uint32_t start = 0, end = UINT32_MAX;
  bool operator==(const ShapingFeature&) const = default;
};

struct ShapingRequest {
  FaceRef face;
  TextDirection direction = TextDirection::Unset;
  std::optional<std::array<char, 4>> script;  // ISO 15924 tag, such as "Arab"
  std::optional<std::string> language;        // BCP 47
  std::vector<ShapingFeature> features;
};

// A compiled plan of the shaper; opaque here.
class ShapingPlan {
 public:
  struct Impl;
  explicit ShapingPlan(std::unique_ptr<Impl> impl);
  ~ShapingPlan();
  ShapingPlan(const ShapingPlan&) = delete;
  ShapingPlan& operator=(const ShapingPlan&) = delete;
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

inline constexpr size_t SHAPING_PLAN_CACHE_LIMIT = 64;

// The plan for the request from this thread's cache (built on a miss); nothing when the direction
// is not set, when called again from inside a lookup on the same thread, or when the shaper
// cannot be loaded.
std::optional<loom::Arc<ShapingPlan>> shaping_plan_for(const ShapingRequest& request);
// Plans built on this thread so far (for tests and measurements).
uint64_t shaping_plans_built();

}  // namespace penloom::fonts
