// The document grid of a section, grid snapping of East Asian items and automatic spacing where
// East Asian text meets Latin letters or digits. Both only widen or re-centre items.

#include <algorithm>
#include <cmath>

#include <unicode/uchar.h>

#include <loom/base/utf8.hpp>
#include <penloom/layout/lines.hpp>
#include <penloom/layout/text_rules.hpp>

#include "internal.hpp"

namespace penloom::layout {

namespace {

bool in_grid_set(uint32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x2FF0 && c <= 0x303F) ||
         (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3100 && c <= 0x312F) || (c >= 0x3130 && c <= 0x318F) ||
         (c >= 0x3190 && c <= 0x31FF) || (c >= 0x3200 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
         (c >= 0x20000 && c <= 0x3FFFF);
}

bool in_hangul(uint32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xFFA0 && c <= 0xFFDC);
}

bool alphabetic(uint32_t c) {
  if (c < 0x80) return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  return c >= 0xAA && u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}
bool alnum(uint32_t c) {
  if (c < 0x80) return alphabetic(c) || (c >= '0' && c <= '9');
  return alphabetic(c) || (c >= 0xB2 && u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE);
}

uint32_t first_char(std::string_view text, uint32_t at) {
  if (at >= text.size()) return 0;
  size_t i = at;
  return loom::utf8::decode(text, i);
}
uint32_t last_char(std::string_view text, uint32_t start, uint32_t end) {
  if (end > text.size() || end <= start) return 0;
  size_t i = end - 1;
  while (i > start && (uint8_t(text[i]) & 0xC0) == 0x80) --i;
  return loom::utf8::decode(text, i);
}

}  // namespace

bool is_east_asian_alnum(uint32_t c) { return is_cjk(c) && alnum(c) && !in_hangul(c); }
bool is_non_east_asian_letter(uint32_t c) { return alphabetic(c) && !is_cjk(c) && !in_hangul(c); }

DocGrid layout_doc_grid(const doc::Document& doc, const doc::SectionProps& section) {
  DocGrid g;
  if (!section.docGrid || section.docGrid->type == doc::DocGridType::default_) {
    g.type = section.docGrid ? 0 : 255;
    return g;
  }
  const auto& dg = *section.docGrid;
  g.type = uint8_t(dg.type);
  g.on = true;
  g.line_pitch = std::isfinite(dg.linePitch) ? std::clamp(dg.linePitch, 1.0f, 1584.0f) : 18.0f;
  auto normal = doc.styles->effective_char_props(std::string("Normal"), nullptr, doc::CharProps{});
  g.base_font_size = std::isfinite(normal.size) ? std::clamp(normal.size, 1.0f, 1584.0f) : 10.5f;
  if (dg.type == doc::DocGridType::linesAndChars || dg.type == doc::DocGridType::snapToChars) {
    g.char_grid = true;
    float space = float(std::clamp<int64_t>(dg.charSpace, -6488064, 6488064)) / 4096.0f;
    g.char_pitch = std::clamp(g.base_font_size + space, 1.0f, 1584.0f);
  }
  g.snap_chars = dg.type == doc::DocGridType::snapToChars;
  return g;
}

namespace detail {

void snap_to_grid(ParaLayout& pl, std::string_view text, const DocGrid& grid, bool snap_para) {
  if (!snap_para || !grid.char_grid) return;
  float pitch = grid.char_pitch;
  float base = std::max(grid.base_font_size, 1.0f);
  for (auto& it : pl.items) {
    if ((it.kind != LayoutItemKind::text && it.kind != LayoutItemKind::space) || !(it.width > 0)) continue;
    bool east_asian = in_grid_set(first_char(text, it.start));
    if (!east_asian && !(it.kind == LayoutItemKind::text && grid.snap_chars)) continue;
    double cells;
    if (east_asian) {
      float size = it.font < pl.fonts.size() ? pl.fonts[it.font].size : base;
      cells = std::round(size / base);
    } else {
      cells = std::ceil(it.width / pitch - 0.01);
    }
    cells = std::clamp(cells, 1.0, 64.0);
    float width = float(pitch * cells);
    float shift = (width - it.width) * 0.5f;
    for (uint32_t g = it.glyph_start; g < it.glyph_end && g < pl.glyphs.size(); ++g) pl.glyphs[g].x += shift;
    it.width = width;
  }
}

void auto_space(ParaLayout& pl, std::string_view text, bool de, bool dn,
                const std::vector<std::pair<uint32_t, std::optional<fonts::FaceRef>>>& run_faces) {
  if (!de && !dn) return;
  auto face_at = [&](uint32_t pos) -> const std::optional<fonts::FaceRef>* {
    auto it = std::upper_bound(run_faces.begin(), run_faces.end(), pos,
                               [](uint32_t v, const auto& e) { return v < e.first; });
    return it == run_faces.end() ? nullptr : &it->second;
  };
  uint32_t c = 0;
  bool have = false;
  size_t prev = 0;
  for (size_t k = 0; k < pl.items.size(); ++k) {
    auto& it = pl.items[k];
    if (it.kind != LayoutItemKind::text) {
      if (!(it.kind == LayoutItemKind::ignored && it.width == 0)) have = false;
      continue;
    }
    uint32_t f = first_char(text, it.start), l = last_char(text, it.start, it.end);
    if (have) {
      auto& p = pl.items[prev];
      float extra = 0;
      const ItemFont* pf = p.font < pl.fonts.size() ? &pl.fonts[p.font] : nullptr;
      if (is_east_asian_alnum(c) && ((de && is_non_east_asian_letter(f)) || (dn && f >= '0' && f <= '9'))) {
        const auto* rf = face_at(p.start);
        if (!(rf && *rf && !(**rf)->has_char(c)) && pf) extra = std::clamp(0.25f * pf->size, 0.0f, 400.0f);
      } else if (is_east_asian_alnum(f) && ((de && is_non_east_asian_letter(c)) || (dn && c >= '0' && c <= '9'))) {
        const auto* rf = face_at(it.start);
        if (!(rf && *rf && !(**rf)->has_char(f)) && pf) {
          double upem = pf->face->units_per_em();
          double avg = pf->face->average_width();
          if (!(avg > 0)) avg = upem * 0.5;
          double r = upem > 0 ? std::clamp(std::min(avg, upem) / upem, 0.0, 1.0) : 0.5;
          extra = std::clamp(float(0.5 * r * pf->size), 0.0f, 400.0f);
        }
      }
      if (extra > 0) {
        p.width += extra;
        pl.auto_space.push_back({uint32_t(prev), extra});
      }
    }
    c = l;
    have = true;
    prev = k;
  }
}

}  // namespace detail

}  // namespace penloom::layout
