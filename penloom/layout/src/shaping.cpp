// Text shaping with one face: script runs, direction, contexts, the run's character mapping, the
// shaper call through one HarfBuzz font per face and thread, the fallback when it fails, and the
// regrouping of right-to-left output into logical order.

#include <penloom/layout/shaping.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include <unicode/uchar.h>

#include <loom/base/utf8.hpp>
#include <loom/harfbuzz/harfbuzz.hpp>
#include <penloom/doc/symbol_fonts.hpp>
#include <penloom/fonts/font_database.hpp>
#include <penloom/fonts/script_classes.hpp>

namespace penloom::layout {

namespace {

// Faces whose shaper font a thread keeps. Paragraphs use a handful of faces; a document with
// many more only rebuilds the font (microseconds) for the ones evicted.
constexpr size_t kShaperFontsPerThread = 64;
// Bytes of text one shaper buffer takes at most; HarfBuzz lets a buffer grow to 64 glyphs per
// character, so a piece costs at most a few megabytes whatever the font does.
constexpr size_t kMaxShapedPiece = 16384;

struct ShaperFont {
  fonts::FaceRef face;  // keeps the bytes the blob points into alive
  hb_font_t* font = nullptr;
  uint64_t used = 0;
};

struct ShaperFonts {
  std::vector<ShaperFont> fonts;
  uint64_t clock = 0;
  uint64_t built = 0;
  ~ShaperFonts() {
    // Fonts exist only once the shaper is loaded.
    for (auto& f : fonts) loom::harfbuzz::api()->font_destroy(f.font);
  }
};

ShaperFonts& thread_fonts() {
  thread_local ShaperFonts s;
  return s;
}

// One shaping buffer per thread, cleared for every run; a buffer that failed to grow is
// replaced so the next run starts sound.
hb_buffer_t* thread_buffer(const loom::harfbuzz::Api& hb) {
  struct Holder {
    const loom::harfbuzz::Api& hb;
    hb_buffer_t* buf = hb.buffer_create();
    ~Holder() { hb.buffer_destroy(buf); }
  };
  thread_local Holder h{hb};
  if (!hb.buffer_allocation_successful(h.buf)) {
    hb.buffer_destroy(h.buf);
    h.buf = hb.buffer_create();
  }
  return h.buf;
}

hb_font_t* shaper_font(const loom::harfbuzz::Api& hb, const fonts::FaceRef& face) {
  auto& s = thread_fonts();
  ++s.clock;
  for (auto& f : s.fonts)
    if (f.face->id() == face->id()) {
      f.used = s.clock;
      return f.font;
    }
  const auto& bytes = face->data().bytes;
  hb_blob_t* blob = hb.blob_create(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hb_face = hb.face_create(blob, face->face_index());
  hb.blob_destroy(blob);
  hb_font_t* font = hb.font_create(hb_face);
  hb.face_destroy(hb_face);
  const auto& coords = face->coords();
  if (!coords.empty()) {
    std::vector<int> c(coords.begin(), coords.end());
    hb.font_set_var_coords_normalized(font, c.data(), unsigned(c.size()));
  }
  ++s.built;
  if (s.fonts.size() >= kShaperFontsPerThread) {
    auto oldest = std::min_element(s.fonts.begin(), s.fonts.end(),
                                   [](const ShaperFont& a, const ShaperFont& b) { return a.used < b.used; });
    hb.font_destroy(oldest->font);
    *oldest = ShaperFont{face, font, s.clock};
  } else {
    s.fonts.push_back(ShaperFont{face, font, s.clock});
  }
  return font;
}

struct Decoded {
  std::vector<uint32_t> chars;
  std::vector<uint32_t> offsets;  // byte offset of each character in the text
};

Decoded decode(std::string_view text) {
  Decoded d;
  d.chars.reserve(text.size());
  d.offsets.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    d.offsets.push_back(uint32_t(i));
    d.chars.push_back(loom::utf8::decode(text, i));
  }
  return d;
}

// The shaper looks at a few characters of context on each side; more is never read.
constexpr size_t kContextChars = 8;

std::string_view last_chars(std::string_view text, size_t n) {
  size_t i = text.size();
  while (i > 0 && n > 0) {
    --i;
    while (i > 0 && (uint8_t(text[i]) & 0xC0) == 0x80) --i;
    --n;
  }
  return text.substr(i);
}

std::string_view first_chars(std::string_view text, size_t n) {
  size_t i = 0;
  while (i < text.size() && n > 0) {
    loom::utf8::decode(text, i);
    --n;
  }
  return text.substr(0, i);
}

std::vector<uint32_t> decode_chars(std::string_view text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) out.push_back(loom::utf8::decode(text, i));
  return out;
}

bool strong_rtl(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = uint8_t(text[i]);
    if (b < 0xC2) {  // below U+0080 or a stray byte: nothing strong right to left
      ++i;
      continue;
    }
    uint32_t c = loom::utf8::decode(text, i);
    if (c < 0x590) continue;
    auto d = u_charDirection(UChar32(c));
    if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC) return true;
  }
  return false;
}

int32_t saturate_round(double w) {
  if (std::isnan(w)) return 0;
  double r = std::round(w);  // halves away from zero
  if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return int32_t(r);
}

// One glyph per character from the face's own tables, for a run the shaper could not shape.
void fallback_glyphs(const fonts::FaceRef& face, const Decoded& d, size_t a, size_t b, const SymbolInfo* symbol,
                     bool mapped, bool uppercase, std::vector<ShapedGlyph>& out) {
  if (!face->readable()) return;
  bool has_cmap = face->table("cmap").size() > 3;
  for (size_t k = a; k < b; ++k) {
    uint32_t c = mapped ? shaping_map_char(d.chars[k], symbol, uppercase) : d.chars[k];
    uint32_t g = has_cmap ? face->glyph_index(c) : 0;
    double w = face->glyph_advance(g);
    if (!(w > 0) && !(w <= 0)) w = face->units_per_em() * 0.5;
    out.push_back({d.offsets[k], g, saturate_round(w), 0, 0});
  }
}

// Shapes the characters [a, b) of `d` (offsets relative to the text T) in one direction, run by
// script run, appending glyphs in the shaper's order.
void shape_directed(const fonts::FaceRef& face, std::string_view t, const Decoded& d, bool rtl,
                    const std::vector<ShapingFeature>& features, const SymbolInfo* symbol, bool mapped,
                    bool uppercase, std::string_view pre, std::string_view post, std::vector<ShapedGlyph>& out) {
  if (d.chars.empty()) return;
  std::vector<fonts::ScriptRun> runs;
  bool ascii = std::all_of(t.begin(), t.end(), [](char ch) { return uint8_t(ch) < 0x80; });
  if (ascii) runs.push_back({0, t.size()});
  else runs = fonts::script_runs(t);
  // The shaper may make many glyphs of one character; a long run is shaped in pieces cut after
  // a space (or at a character boundary) so that one buffer stays bounded.
  if (t.size() > kMaxShapedPiece) {
    std::vector<fonts::ScriptRun> cut;
    for (const auto& r : runs) {
      size_t a = r.start;
      while (r.end > a && r.end - a > kMaxShapedPiece) {
        size_t limit = a + kMaxShapedPiece;
        size_t sp = t.rfind(' ', limit - 1);
        size_t b = (sp != std::string_view::npos && sp > a) ? sp + 1 : loom::utf8::floor_char_boundary(t, limit);
        if (b <= a) b = loom::utf8::ceil_char_boundary(t, a + 1);
        cut.push_back({a, b});
        a = b;
      }
      if (a < r.end) cut.push_back({a, r.end});
    }
    runs = std::move(cut);
  }
  // Without the shaper every run takes the fallback, as a face the shaper fails on does.
  const loom::harfbuzz::Api* hb = loom::harfbuzz::api();
  hb_font_t* font = hb ? shaper_font(*hb, face) : nullptr;
  std::vector<hb_feature_t> hb_features;
  hb_features.reserve(features.size());
  for (const auto& f : features)
    hb_features.push_back({HB_TAG(f.tag[0], f.tag[1], f.tag[2], f.tag[3]), f.value, f.start, f.end});
  std::vector<uint32_t> pre_chars, post_chars;
  for (const auto& run : runs) {
    if (run.start >= run.end || run.end > t.size() || !loom::utf8::is_char_boundary(t, run.start) ||
        !loom::utf8::is_char_boundary(t, run.end))
      continue;
    size_t ca = size_t(std::lower_bound(d.offsets.begin(), d.offsets.end(), uint32_t(run.start)) - d.offsets.begin());
    size_t cb = size_t(std::lower_bound(d.offsets.begin(), d.offsets.end(), uint32_t(run.end)) - d.offsets.begin());
    if (!hb) {
      fallback_glyphs(face, d, ca, cb, symbol, mapped, uppercase, out);
      continue;
    }
    std::vector<uint32_t> cps;
    bool with_pre = run.start == 0 && !pre.empty();
    bool with_post = run.end == t.size() && !post.empty();
    if (with_pre) {
      pre_chars = decode_chars(last_chars(pre, kContextChars));
      cps.insert(cps.end(), pre_chars.begin(), pre_chars.end());
    }
    size_t item_offset = cps.size();
    for (size_t k = ca; k < cb; ++k) cps.push_back(mapped ? shaping_map_char(d.chars[k], symbol, uppercase) : d.chars[k]);
    size_t item_length = cb - ca;
    if (with_post) {
      post_chars = decode_chars(first_chars(post, kContextChars));
      cps.insert(cps.end(), post_chars.begin(), post_chars.end());
    }
    hb_buffer_t* buf = thread_buffer(*hb);
    hb->buffer_clear_contents(buf);
    hb->buffer_add_codepoints(buf, cps.data(), int(cps.size()), unsigned(item_offset), int(item_length));
    hb->buffer_guess_segment_properties(buf);
    hb->buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    bool ok = hb->buffer_allocation_successful(buf) &&
              hb->shape_full(font, buf, hb_features.data(), unsigned(hb_features.size()), nullptr) &&
              hb->buffer_allocation_successful(buf);
    if (ok) {
      unsigned n = 0;
      hb_glyph_info_t* info = hb->buffer_get_glyph_infos(buf, &n);
      hb_glyph_position_t* pos = hb->buffer_get_glyph_positions(buf, nullptr);
      out.reserve(out.size() + n);
      for (unsigned g = 0; g < n; ++g) {
        size_t idx = info[g].cluster - item_offset;  // clusters count from the item's first character
        if (idx >= item_length) idx = item_length - 1;
        out.push_back({d.offsets[ca + idx], info[g].codepoint, pos[g].x_advance, pos[g].x_offset, pos[g].y_offset});
      }
    } else {
      fallback_glyphs(face, d, ca, cb, symbol, mapped, uppercase, out);
    }
  }
}

// Groups of glyphs with one cluster, sorted by cluster (stable), for right-to-left output.
void regroup(std::vector<ShapedGlyph>& glyphs, size_t from) {
  struct Group {
    uint64_t cluster;
    size_t a, b;
  };
  std::vector<Group> groups;
  for (size_t i = from; i < glyphs.size(); ++i) {
    if (!groups.empty() && groups.back().cluster == glyphs[i].cluster) groups.back().b = i + 1;
    else groups.push_back({glyphs[i].cluster, i, i + 1});
  }
  std::stable_sort(groups.begin(), groups.end(), [](const Group& x, const Group& y) { return x.cluster < y.cluster; });
  std::vector<ShapedGlyph> sorted;
  sorted.reserve(glyphs.size() - from);
  for (const auto& g : groups) sorted.insert(sorted.end(), glyphs.begin() + long(g.a), glyphs.begin() + long(g.b));
  std::copy(sorted.begin(), sorted.end(), glyphs.begin() + long(from));
}

std::vector<ShapedGlyph> shape_by_directions(const fonts::FaceRef& face, std::string_view text,
                                             const std::vector<ShapingFeature>& features, const SymbolInfo* symbol,
                                             bool mapped, bool uppercase, std::string_view pre, std::string_view post) {
  std::vector<ShapedGlyph> out;
  if (text.empty()) return out;
  out.reserve(text.size());
  if (!strong_rtl(text)) {
    Decoded d = decode(text);
    shape_directed(face, text, d, false, features, symbol, mapped, uppercase, pre, post, out);
    return out;
  }
  for (const auto& run : fonts::direction_runs(text)) {
    if (run.start >= run.end || run.end > text.size() || !loom::utf8::is_char_boundary(text, run.start) ||
        !loom::utf8::is_char_boundary(text, run.end))
      continue;
    std::string_view part = text.substr(run.start, run.end - run.start);
    Decoded d = decode(part);
    size_t from = out.size();
    shape_directed(face, part, d, run.rtl, features, symbol, mapped, uppercase, run.start == 0 ? pre : std::string_view(),
                   run.end == text.size() ? post : std::string_view(), out);
    if (run.rtl) regroup(out, from);
    for (size_t i = from; i < out.size(); ++i) out[i].cluster += run.start;
  }
  return out;
}

// A few symbol characters have a plainer twin that more faces draw: the twin is used when
// neither the run's face nor any face of the database draws the character itself.
uint32_t symbol_alternative(uint32_t m, const SymbolInfo& symbol) {
  uint32_t alt = m == 0x25FC ? 0x25A0 : m == 0x26AB ? 0x25CF : m == 0x2B9A ? 0x27A2 : 0;
  if (!alt) return m;
  auto drawable = [&](uint32_t c) {
    return symbol.face->has_char(c) ||
           (symbol.db && fonts::fontdb_face_for_char(*symbol.db, c, symbol.face->id(), false, false).has_value());
  };
  if (drawable(m)) return m;
  if (drawable(alt)) return alt;
  return m;
}

}  // namespace

uint32_t shaping_map_char(uint32_t c, const SymbolInfo* symbol, bool uppercase) {
  if (symbol) {
    if (symbol->tried_first) {
      if (symbol->face->has_char(c)) return c;
      if (c >= 0x20 && c <= 0xFF && symbol->face->has_char(c + 0xF000)) return c + 0xF000;
    }
    if (const auto* table = doc::font_list_has_symbol_font(symbol->fonts)) {
      uint32_t m = doc::map_symbol_char(*table, c);
      if (m != c && m != 0 && m <= 0x10FFFF && !(m >= 0xD800 && m <= 0xDFFF)) return symbol_alternative(m, *symbol);
    }
  }
  if (c == 0xA0) return 0x20;
  if (!uppercase) return c;
  if (c >= 0x61 && c <= 0x7A) return c - 0x20;
  if (c < 0xB5) return c;
  if (c == 0xB5) return 0x39C;
  if (c == 0xDF) return 0x53;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c < 0x100) return c;
  return uint32_t(u_toupper(UChar32(c)));
}

std::vector<ShapedGlyph> shape_text(const fonts::FaceRef& face, std::string_view text,
                                    const std::vector<ShapingFeature>& features, std::string_view pre,
                                    std::string_view post) {
  return shape_by_directions(face, text, features, nullptr, false, false, pre, post);
}

std::vector<ShapedGlyph> shape_text_mapped(const fonts::FaceRef& face, std::string_view text,
                                           const std::vector<ShapingFeature>& features, const SymbolInfo* symbol,
                                           bool uppercase, std::string_view pre, std::string_view post) {
  return shape_by_directions(face, text, features, symbol, true, uppercase, pre, post);
}

std::vector<ShapedGlyph> shape_run_directed(const fonts::FaceRef& face, std::string_view text,
                                            const std::vector<ShapingFeature>& features, const SymbolInfo* symbol,
                                            bool uppercase, bool rtl, std::string_view pre, std::string_view post) {
  std::vector<ShapedGlyph> out;
  if (text.empty()) return out;
  out.reserve(text.size());
  Decoded d = decode(text);
  shape_directed(face, text, d, rtl, features, symbol, true, uppercase, pre, post, out);
  return out;
}

std::vector<ShapedGlyph> shape_font_run(const fonts::FaceRef& face, std::string_view text,
                                        const std::vector<ShapingFeature>& features, const SymbolInfo* symbol,
                                        bool uppercase, bool rtl, std::string_view pre, std::string_view post) {
  auto out = shape_run_directed(face, text, features, symbol, uppercase, rtl, pre, post);
  if (rtl) regroup(out, 0);
  return out;
}

uint64_t shaper_fonts_built() { return thread_fonts().built; }

std::optional<fonts::FaceRef> layout_next_covering_face(CoveringCandidates& candidates, const fonts::FaceRef& current,
                                                       std::string_view text) {
  for (auto* slot : {&candidates.first, &candidates.second}) {
    if (!*slot) continue;
    fonts::FaceRef face = **slot;
    slot->reset();  // each candidate is taken at most once
    if (face->id() == current->id()) continue;
    auto glyphs = shape_text(face, text, {}, {}, {});
    if (std::none_of(glyphs.begin(), glyphs.end(), [](const ShapedGlyph& g) { return g.glyph == 0; })) return face;
  }
  return std::nullopt;
}

std::optional<std::vector<float>> layout_positive_widths(std::optional<std::vector<float>> widths) {
  if (!widths) return std::nullopt;
  for (float w : *widths)
    if (!(w > 0)) return std::nullopt;
  return widths;
}

}  // namespace penloom::layout
