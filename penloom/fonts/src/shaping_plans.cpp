// The per-thread shaping plan cache over the shaper (HarfBuzz).

#include <penloom/fonts/shaping.hpp>

#include <algorithm>
#include <deque>

#include <loom/harfbuzz/harfbuzz.hpp>

namespace penloom::fonts {

struct ShapingPlan::Impl {
  hb_face_t* face = nullptr;
  hb_shape_plan_t* plan = nullptr;
  ~Impl() {
    // A plan exists only once the shaper is loaded.
    const auto* hb = loom::harfbuzz::api();
    if (plan) hb->shape_plan_destroy(plan);
    if (face) hb->face_destroy(face);
  }
};

ShapingPlan::ShapingPlan(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ShapingPlan::~ShapingPlan() = default;

namespace {

// What a plan was built for; a plan serves a request only when all of it matches.
struct PlanKey {
  const uint8_t* data = nullptr;
  size_t length = 0;
  uint32_t face_id = 0;
  uint32_t face_index = 0;
  TextDirection direction = TextDirection::Unset;
  std::optional<std::array<char, 4>> script;
  std::optional<std::string> language;
  std::vector<ShapingFeature> features;
  std::vector<int16_t> coords;
  bool operator==(const PlanKey&) const = default;
};

struct Entry {
  PlanKey key;
  loom::Arc<ShapingPlan> plan;
};

struct ThreadCache {
  std::deque<Entry> entries;
  bool in_use = false;
  uint64_t built = 0;
};

ThreadCache& cache() {
  thread_local ThreadCache c;
  return c;
}

hb_direction_t hb_direction(TextDirection d) {
  switch (d) {
    case TextDirection::LeftToRight: return HB_DIRECTION_LTR;
    case TextDirection::RightToLeft: return HB_DIRECTION_RTL;
    case TextDirection::TopToBottom: return HB_DIRECTION_TTB;
    case TextDirection::BottomToTop: return HB_DIRECTION_BTT;
    default: return HB_DIRECTION_INVALID;
  }
}

loom::Arc<ShapingPlan> build(const loom::harfbuzz::Api& hb, const ShapingRequest& r) {
  auto impl = std::make_unique<ShapingPlan::Impl>();
  const auto& bytes = r.face->data().bytes;
  // The face's bytes outlive the plan only while someone holds the face; the blob copies nothing
  // and the plan is dropped with the cache entry or its last holder.
  hb_blob_t* blob = hb.blob_create(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  impl->face = hb.face_create(blob, r.face->face_index());
  hb.blob_destroy(blob);
  hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
  props.direction = hb_direction(r.direction);
  props.script = r.script ? hb.script_from_string(r.script->data(), 4) : HB_SCRIPT_INVALID;
  props.language = r.language ? hb.language_from_string(r.language->c_str(), int(r.language->size())) : HB_LANGUAGE_INVALID;
  std::vector<hb_feature_t> features;
  for (const auto& f : r.features)
    features.push_back({HB_TAG(f.tag[0], f.tag[1], f.tag[2], f.tag[3]), f.value, f.start, f.end});
  std::vector<int> coords(r.face->coords().begin(), r.face->coords().end());
  impl->plan = hb.shape_plan_create2(impl->face, &props, features.data(), unsigned(features.size()), coords.data(),
                                     unsigned(coords.size()), nullptr);
  return loom::Arc<ShapingPlan>::make(std::move(impl));
}

}  // namespace

std::optional<loom::Arc<ShapingPlan>> shaping_plan_for(const ShapingRequest& r) {
  if (r.direction == TextDirection::Unset) return std::nullopt;
  const auto* hb = loom::harfbuzz::api();
  if (!hb) return std::nullopt;
  ThreadCache& c = cache();
  if (c.in_use) return std::nullopt;
  c.in_use = true;
  struct Release {
    ThreadCache& c;
    ~Release() { c.in_use = false; }
  } release{c};
  PlanKey key{r.face->data().bytes.data(), r.face->data().bytes.size(), r.face->id(), r.face->face_index(),
              r.direction, r.script, r.language, r.features, r.face->coords()};
  for (const auto& e : c.entries)
    if (e.key == key) return e.plan;
  auto plan = build(*hb, r);
  ++c.built;
  if (c.entries.size() >= SHAPING_PLAN_CACHE_LIMIT) c.entries.pop_front();
  c.entries.push_back({std::move(key), plan});
  return plan;
}

uint64_t shaping_plans_built() { return cache().built; }

}  // namespace penloom::fonts
