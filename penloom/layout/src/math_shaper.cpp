// Equation text through HarfBuzz. Fonts are kept per thread, a few faces at a time: an equation
// shapes many short texts in one or two faces.

#include "math_shaper.hpp"

#include <deque>

#include <hb.h>

namespace penloom::layout {

namespace {

// Faces whose shaper font a thread keeps.
constexpr size_t kFontsPerThread = 8;

struct CachedFont {
  fonts::FaceRef face;  // keeps the bytes the font reads alive
  hb_font_t* font = nullptr;
};

struct FontCache {
  std::deque<CachedFont> entries;
  ~FontCache() {
    for (auto& e : entries) hb_font_destroy(e.font);
  }
  hb_font_t* get(const fonts::FaceRef& face) {
    for (auto& e : entries)
      if (e.face->id() == face->id()) return e.font;
    const auto& bytes = face->data().bytes;
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* hb_face = hb_face_create(blob, face->face_index());
    hb_blob_destroy(blob);
    hb_font_t* font = hb_font_create(hb_face);
    hb_face_destroy(hb_face);
    const auto& coords = face->coords();
    if (!coords.empty()) hb_font_set_var_coords_normalized(font, std::vector<int>(coords.begin(), coords.end()).data(),
                                                           unsigned(coords.size()));
    if (entries.size() >= kFontsPerThread) {
      hb_font_destroy(entries.front().font);
      entries.pop_front();
    }
    entries.push_back({face, font});
    return font;
  }
};

}  // namespace

std::vector<ShapedMathGlyph> shape_math_glyphs(const fonts::FaceRef& face, std::string_view text, uint8_t scriptLevel) {
  std::vector<ShapedMathGlyph> out;
  if (text.empty()) return out;
  thread_local FontCache cache;
  hb_font_t* font = cache.get(face);
  hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_add_utf8(buf, text.data(), int(text.size()), 0, int(text.size()));
  hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(buf);
  hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
  hb_feature_t ssty{HB_TAG('s', 's', 't', 'y'), scriptLevel, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
  hb_shape(font, buf, scriptLevel > 0 ? &ssty : nullptr, scriptLevel > 0 ? 1 : 0);
  unsigned n = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  out.reserve(n);
  for (unsigned i = 0; i < n; ++i)
    out.push_back({info[i].codepoint, info[i].cluster, float(pos[i].x_advance), float(pos[i].x_offset),
                   float(pos[i].y_offset)});
  hb_buffer_destroy(buf);
  return out;
}

}  // namespace penloom::layout
