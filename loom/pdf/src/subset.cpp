#include "subset.hpp"

#include <dlfcn.h>
#include <hb-subset.h>
#include <hb.h>

#include <mutex>

namespace loom::pdf::detail {
namespace {

// The entry points we use, resolved once.
struct HbSubset {
  bool ok = false;
  decltype(&hb_blob_create) blob_create = nullptr;
  decltype(&hb_blob_destroy) blob_destroy = nullptr;
  decltype(&hb_blob_get_data) blob_get_data = nullptr;
  decltype(&hb_face_create) face_create = nullptr;
  decltype(&hb_face_destroy) face_destroy = nullptr;
  decltype(&hb_face_reference_blob) face_reference_blob = nullptr;
  decltype(&hb_face_get_glyph_count) face_get_glyph_count = nullptr;
  decltype(&hb_set_add) set_add = nullptr;
  decltype(&hb_map_get) map_get = nullptr;
  decltype(&hb_subset_input_create_or_fail) input_create = nullptr;
  decltype(&hb_subset_input_destroy) input_destroy = nullptr;
  decltype(&hb_subset_input_glyph_set) input_glyph_set = nullptr;
  decltype(&hb_subset_input_set) input_set = nullptr;
  decltype(&hb_subset_input_set_flags) input_set_flags = nullptr;
  decltype(&hb_subset_input_pin_axis_location) pin_axis = nullptr;
  decltype(&hb_subset_plan_create_or_fail) plan_create = nullptr;
  decltype(&hb_subset_plan_execute_or_fail) plan_execute = nullptr;
  decltype(&hb_subset_plan_destroy) plan_destroy = nullptr;
  decltype(&hb_subset_plan_old_to_new_glyph_mapping) plan_old_to_new = nullptr;
};

template <class F> void resolve(void* lib, const char* name, F& fn, bool& ok) {
  fn = reinterpret_cast<F>(dlsym(lib, name));
  if (!fn) ok = false;
}

const HbSubset& hb() {
  static const HbSubset api = [] {
    HbSubset a;
    void* lib = dlopen("libharfbuzz-subset.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) lib = dlopen("libharfbuzz-subset.so", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return a;
    bool ok = true;
    resolve(lib, "hb_blob_create", a.blob_create, ok);
    resolve(lib, "hb_blob_destroy", a.blob_destroy, ok);
    resolve(lib, "hb_blob_get_data", a.blob_get_data, ok);
    resolve(lib, "hb_face_create", a.face_create, ok);
    resolve(lib, "hb_face_destroy", a.face_destroy, ok);
    resolve(lib, "hb_face_reference_blob", a.face_reference_blob, ok);
    resolve(lib, "hb_face_get_glyph_count", a.face_get_glyph_count, ok);
    resolve(lib, "hb_set_add", a.set_add, ok);
    resolve(lib, "hb_map_get", a.map_get, ok);
    resolve(lib, "hb_subset_input_create_or_fail", a.input_create, ok);
    resolve(lib, "hb_subset_input_destroy", a.input_destroy, ok);
    resolve(lib, "hb_subset_input_glyph_set", a.input_glyph_set, ok);
    resolve(lib, "hb_subset_input_set", a.input_set, ok);
    resolve(lib, "hb_subset_input_set_flags", a.input_set_flags, ok);
    resolve(lib, "hb_subset_input_pin_axis_location", a.pin_axis, ok);
    resolve(lib, "hb_subset_plan_create_or_fail", a.plan_create, ok);
    resolve(lib, "hb_subset_plan_execute_or_fail", a.plan_execute, ok);
    resolve(lib, "hb_subset_plan_destroy", a.plan_destroy, ok);
    resolve(lib, "hb_subset_plan_old_to_new_glyph_mapping", a.plan_old_to_new, ok);
    a.ok = ok;
    return a;
  }();
  return api;
}

// Tables a PDF viewer never reads from an embedded CID font: shaping is done already.
constexpr hb_tag_t DROPPED_TABLES[] = {
    HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
    HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H'),
    HB_TAG('k', 'e', 'r', 'n'), HB_TAG('D', 'S', 'I', 'G'), HB_TAG('m', 'o', 'r', 'x'),
    HB_TAG('k', 'e', 'r', 'x'), HB_TAG('t', 'r', 'a', 'k'), HB_TAG('S', 'T', 'A', 'T'),
    HB_TAG('C', 'O', 'L', 'R'), HB_TAG('C', 'P', 'A', 'L'), HB_TAG('S', 'V', 'G', ' '),
    HB_TAG('s', 'b', 'i', 'x'), HB_TAG('C', 'B', 'D', 'T'), HB_TAG('C', 'B', 'L', 'C'),
    HB_TAG('E', 'B', 'D', 'T'), HB_TAG('E', 'B', 'L', 'C'), HB_TAG('h', 'd', 'm', 'x'),
    HB_TAG('V', 'D', 'M', 'X'), HB_TAG('L', 'T', 'S', 'H'), HB_TAG('P', 'C', 'L', 'T'),
};

}  // namespace

bool subsetter_available() { return hb().ok; }

Result<SubsetResult, std::string> subset_font(const Font& font, std::span<const uint32_t> glyphs) {
  const HbSubset& h = hb();
  if (!h.ok) return fail(std::string("the font subsetter (libharfbuzz-subset) could not be loaded"));
  const auto& data = font.data();
  if (data.empty() || data.size() > UINT32_MAX) return fail(std::string("the font file is empty or too large"));
  hb_blob_t* blob = h.blob_create(reinterpret_cast<const char*>(data.data()), static_cast<unsigned>(data.size()),
                                  HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = h.face_create(blob, font.index());
  h.blob_destroy(blob);
  struct Cleanup {
    const HbSubset& h;
    hb_face_t* face;
    hb_subset_input_t* input = nullptr;
    hb_subset_plan_t* plan = nullptr;
    hb_face_t* out = nullptr;
    ~Cleanup() {
      if (out) h.face_destroy(out);
      if (plan) h.plan_destroy(plan);
      if (input) h.input_destroy(input);
      h.face_destroy(face);
    }
  } c{h, face};
  unsigned count = h.face_get_glyph_count(face);
  if (count == 0) return fail(std::string("the font has no glyphs"));
  c.input = h.input_create();
  if (!c.input) return fail(std::string("out of memory"));
  hb_set_t* set = h.input_glyph_set(c.input);
  h.set_add(set, 0);
  for (uint32_t g : glyphs)
    if (g < count) h.set_add(set, g);
  hb_set_t* drop = h.input_set(c.input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (hb_tag_t t : DROPPED_TABLES) h.set_add(drop, t);
  h.input_set_flags(c.input, HB_SUBSET_FLAGS_NO_HINTING | HB_SUBSET_FLAGS_DESUBROUTINIZE);
  for (const VariationCoordinate& v : font.coordinates()) {
    hb_tag_t tag = HB_TAG(v.tag[0], v.tag[1], v.tag[2], v.tag[3]);
    if (!h.pin_axis(c.input, face, tag, v.value))
      return fail(std::string("the font's variation axis could not be instanced"));
  }
  c.plan = h.plan_create(face, c.input);
  if (!c.plan) return fail(std::string("the font could not be subset"));
  c.out = h.plan_execute(c.plan);
  if (!c.out) return fail(std::string("the font could not be subset"));
  SubsetResult result;
  const hb_map_t* map = h.plan_old_to_new(c.plan);
  result.new_gid.reserve(glyphs.size() + 1);
  result.new_gid[0] = 0;
  for (uint32_t g : glyphs) {
    hb_codepoint_t n = h.map_get(map, g);
    if (n != HB_MAP_VALUE_INVALID) result.new_gid[g] = n;
  }
  hb_blob_t* out_blob = h.face_reference_blob(c.out);
  unsigned len = 0;
  const char* bytes = h.blob_get_data(out_blob, &len);
  if (bytes && len) result.bytes.assign(bytes, bytes + len);
  h.blob_destroy(out_blob);
  if (result.bytes.empty()) return fail(std::string("the font subset came out empty"));
  return result;
}

}  // namespace loom::pdf::detail
