#include "subset.hpp"

#include <loom/harfbuzz/harfbuzz.hpp>

namespace loom::pdf::detail {
namespace {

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

bool subsetter_available() { return loom::harfbuzz::subset_api() != nullptr; }

Result<SubsetResult, std::string> subset_font(const Font& font, std::span<const uint32_t> glyphs) {
  const loom::harfbuzz::Api* shaper = loom::harfbuzz::api();
  const loom::harfbuzz::SubsetApi* sub = loom::harfbuzz::subset_api();
  if (!shaper || !sub) return fail(std::string("the font subsetter (libharfbuzz-subset) could not be loaded"));
  const auto& h = *shaper;
  const auto& u = *sub;
  const auto& data = font.data();
  if (data.empty() || data.size() > UINT32_MAX) return fail(std::string("the font file is empty or too large"));
  hb_blob_t* blob = h.blob_create(reinterpret_cast<const char*>(data.data()), static_cast<unsigned>(data.size()),
                                  HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = h.face_create(blob, font.index());
  h.blob_destroy(blob);
  struct Cleanup {
    const loom::harfbuzz::Api& h;
    const loom::harfbuzz::SubsetApi& u;
    hb_face_t* face;
    hb_subset_input_t* input = nullptr;
    hb_subset_plan_t* plan = nullptr;
    hb_face_t* out = nullptr;
    ~Cleanup() {
      if (out) h.face_destroy(out);
      if (plan) u.plan_destroy(plan);
      if (input) u.input_destroy(input);
      h.face_destroy(face);
    }
  } c{h, u, face};
  unsigned count = u.face_get_glyph_count(face);
  if (count == 0) return fail(std::string("the font has no glyphs"));
  c.input = u.input_create_or_fail();
  if (!c.input) return fail(std::string("out of memory"));
  hb_set_t* set = u.input_glyph_set(c.input);
  u.set_add(set, 0);
  for (uint32_t g : glyphs)
    if (g < count) u.set_add(set, g);
  hb_set_t* drop = u.input_set(c.input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (hb_tag_t t : DROPPED_TABLES) u.set_add(drop, t);
  u.input_set_flags(c.input, HB_SUBSET_FLAGS_NO_HINTING | HB_SUBSET_FLAGS_DESUBROUTINIZE);
  for (const VariationCoordinate& v : font.coordinates()) {
    hb_tag_t tag = HB_TAG(v.tag[0], v.tag[1], v.tag[2], v.tag[3]);
    if (!u.input_pin_axis_location(c.input, face, tag, v.value))
      return fail(std::string("the font's variation axis could not be instanced"));
  }
  c.plan = u.plan_create_or_fail(face, c.input);
  if (!c.plan) return fail(std::string("the font could not be subset"));
  c.out = u.plan_execute_or_fail(c.plan);
  if (!c.out) return fail(std::string("the font could not be subset"));
  SubsetResult result;
  const hb_map_t* map = u.plan_old_to_new_glyph_mapping(c.plan);
  result.new_gid.reserve(glyphs.size() + 1);
  result.new_gid[0] = 0;
  for (uint32_t g : glyphs) {
    hb_codepoint_t n = u.map_get(map, g);
    if (n != HB_MAP_VALUE_INVALID) result.new_gid[g] = n;
  }
  hb_blob_t* out_blob = u.face_reference_blob(c.out);
  unsigned len = 0;
  const char* bytes = u.blob_get_data(out_blob, &len);
  if (bytes && len) result.bytes.assign(bytes, bytes + len);
  h.blob_destroy(out_blob);
  if (result.bytes.empty()) return fail(std::string("the font subset came out empty"));
  return result;
}

}  // namespace loom::pdf::detail
