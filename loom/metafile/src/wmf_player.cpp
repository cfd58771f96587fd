// WMF record playback, with the EMF that a WMF may carry in its comment records.

#include <cmath>

#include "assembly.hpp"
#include "bytes.hpp"
#include "gdi_values.hpp"
#include "loom/metafile/dib.hpp"
#include "loom/metafile/geometry.hpp"
#include "loom/metafile/limits.hpp"
#include "text_decode.hpp"

namespace loom::metafile {

namespace {

using detail::has;
using detail::le16;
using detail::le32;
using detail::les16;

using detail::colorref;
using detail::rop_uses_source;

struct Gatherer {
  enum class Phase { None, Collecting, Complete, Abandoned } phase = Phase::None;
  std::vector<uint8_t> bytes;
  uint32_t total = 0, count = 0, seen = 0;
};

struct WmfPlayer {
  MetafileCanvas& c;
  PlayerResult& res;
  Gatherer g;
  bool settled = false, window_ext_set = false, viewport_ext_set = false;
  Pt captured;

  // A signed 16-bit field, 0 when the record is too short for it.
  double s(std::span<const uint8_t> r, std::size_t off) { return has(r, off, 2) ? double(les16(r, off)) : 0.0; }

  void extent_rule() {
    if (window_ext_set && !settled && !viewport_ext_set) {
      Pt& v = c.st.mapping.viewport_ext;
      const Pt& w = c.st.mapping.window_ext;
      v = {v.x * std::fabs(w.x), v.y * std::fabs(w.y)};
      captured = {std::fabs(w.x), std::fabs(w.y)};
      settled = true;
    }
  }

  void abandon() {
    g.phase = Gatherer::Phase::Abandoned;
    g.bytes.clear();
    g.bytes.shrink_to_fit();
  }

  void escape(std::span<const uint8_t> r) {
    if (r.size() < 18 || le16(r, 6) != 0x000F || le32(r, 10) != 0x43464D57 || le32(r, 14) != 1) return;
    if (g.phase == Gatherer::Phase::Complete || g.phase == Gatherer::Phase::Abandoned) return;
    uint32_t bc = le16(r, 8);
    if (bc < 34 || uint64_t(bc) + 10 > r.size()) return abandon();
    if (le32(r, 18) != 0x00010000 || le32(r, 24) != 0) return abandon();
    uint32_t count = le32(r, 28), cur = le32(r, 32), total = le32(r, 40), remaining = le32(r, 36);
    if (count == 0 || cur == 0 || total == 0 || uint64_t(cur) + 34 > bc) return abandon();
    if (total > kMaxEmbeddedEmfBytes) {
      res.oversize = true;
      return abandon();
    }
    if (!has(r, 44, cur)) return abandon();
    auto chunk = r.subspan(44, cur);
    if (g.phase == Gatherer::Phase::None) {
      if (uint64_t(cur) + remaining != total) return abandon();
      g.bytes.assign(chunk.begin(), chunk.end());
      if (remaining == 0) {
        if (count == 1) g.phase = Gatherer::Phase::Complete;
        else abandon();
      } else {
        g.phase = Gatherer::Phase::Collecting;
        g.total = total, g.count = count, g.seen = 1;
      }
      return;
    }
    if (total != g.total || count != g.count || g.seen >= g.count ||
        uint64_t(g.bytes.size()) + cur + remaining != g.total)
      return abandon();
    g.bytes.insert(g.bytes.end(), chunk.begin(), chunk.end());
    ++g.seen;
    if (remaining == 0) {
      if (g.seen == g.count && g.bytes.size() == g.total) g.phase = Gatherer::Phase::Complete;
      else abandon();
    }
  }

  void font(std::span<const uint8_t> r) {
    CanvasFont f;
    if (r.size() >= 8) {
      f.font_height = float(s(r, 6));
      f.font_width = float(s(r, 8));
      f.escapement = s(r, 10);
      f.font_weight = r.size() >= 16 ? uint16_t(std::clamp<int>(les16(r, 14), 0, 1000)) : 0;
      f.italic = r.size() > 16 && r[16] != 0;
      f.underline = r.size() > 17 && r[17] != 0;
      f.strike_out = r.size() > 18 && r[18] != 0;
      f.charset = r.size() > 19 ? r[19] : 0;
      std::vector<uint8_t> name;
      for (std::size_t i = 24; i < r.size() && name.size() < kMaxFaceNameUnits && r[i] != 0; ++i) name.push_back(r[i]);
      f.face_name = trim_unicode_space(decode_ansi_text(name, f.charset == 2 ? 0 : f.charset, {}).text);
    }
    c.store_object(std::nullopt, loom::Arc<CanvasFont>::make(std::move(f)));
  }

  // Where the bits of a DIB start, or nothing.
  std::optional<uint64_t> bits_offset(std::span<const uint8_t> dib) {
    if (dib.size() >= 20 && le32(dib, 0) >= 40 && (le32(dib, 16) == 4 || le32(dib, 16) == 5)) return le32(dib, 0);
    return dib_layout(dib);
  }

  void pattern_brush(std::span<const uint8_t> r) {
    if (r.size() < 10) {
      c.store_object(std::nullopt, GdiPlaceholder{});
      return;
    }
    bool mono = le16(r, 8) == 1;
    auto dib = r.subspan(10);
    auto off = bits_offset(dib);
    if (off && *off <= dib.size()) {
      if (auto bm = dib_decode_whole(dib.subspan(0, *off), dib.subspan(*off), false))
        if (auto brush = dib_pattern_brush(std::move(bm->pixels), bm->width, bm->height, mono)) {
          c.store_object(std::nullopt, std::move(*brush));
          return;
        }
    }
    c.store_object(std::nullopt, GdiPlaceholder{});
    auto d = dib_dimensions(dib);
    if (!(d && (d->width == 0 || d->height == 0))) c.count_images_dropped();
  }

  void dib_blit(std::span<const uint8_t> r, std::size_t dib_off, uint32_t rop, DestRect dest, SourceRect src) {
    if (!rop_uses_source(rop)) {
      c.pat_blt(dest.x, dest.y, dest.w, dest.h, rop);
      return;
    }
    if (dib_off >= r.size()) return;
    auto dib = r.subspan(dib_off);
    auto off = bits_offset(dib);
    if (off && *off <= dib.size()) {
      if (auto placed = dib_decode(dib.subspan(0, *off), dib.subspan(*off), false, src, dest)) {
        bitmap_apply_rop(placed->bitmap, uint64_t(rop) << 32);
        auto& bm = placed->bitmap;
        c.blit(placed->dest_x, placed->dest_y, placed->dest_w, placed->dest_h, std::move(bm.pixels), bm.width, bm.height, rop);
        return;
      }
    }
    if (off && *off <= dib.size() ? dib_source_is_empty(dib.subspan(0, *off), dib.subspan(*off), src)
                                   : dib_source_is_empty(dib, {}, src))
      return;
    c.count_images_dropped();
  }

  void text(uint16_t fn, std::span<const uint8_t> r) {
    uint8_t cs = font_effective_charset(c.st.font ? &**c.st.font : nullptr);
    if (fn == 0x0521) {
      uint32_t len = le16(r, 6);
      uint32_t used = std::min(len, kMaxTextChars);
      uint64_t padded = (uint64_t(len) + 1) & ~uint64_t(1);
      if (!has(r, 8, used) || !has(r, 8 + padded, 4)) return;
      double y = les16(r, 8 + padded), x = les16(r, 10 + padded);
      auto t = decode_ansi_text(r.subspan(8, used), cs, {});
      c.text_out(x, y, std::move(t.text), {}, 0, std::nullopt);
      return;
    }
    double y = s(r, 6), x = s(r, 8);
    uint32_t len = le16(r, 10), opts = le16(r, 12);
    std::optional<Rect> rect;
    std::size_t start = 14;
    if (opts & 6) {
      rect = Rect{s(r, 14), s(r, 16), s(r, 18), s(r, 20)};
      start = 22;
    }
    if (start > r.size()) return;
    uint32_t used = uint32_t(std::min<uint64_t>({len, r.size() - start, kMaxTextChars}));
    uint64_t dx_off = start + ((uint64_t(len) + 1) & ~uint64_t(1));
    std::vector<float> adv;
    if (used > 0 && has(r, dx_off, uint64_t(used) * 2)) {
      adv.reserve(used);
      for (uint32_t i = 0; i < used; ++i) adv.push_back(float(les16(r, dx_off + 2 * i)));
    }
    auto t = decode_ansi_text(r.subspan(start, used), cs, adv);
    c.text_out(x, y, std::move(t.text), std::move(t.advances), opts, rect);
  }

  void dispatch(uint16_t fn, std::span<const uint8_t> r) {
    uint64_t words = r.size() / 2;
    auto need = [&](uint64_t w) { return words >= w; };
    switch (fn) {
      case 0x001E: c.save(); return;
      case 0x0102: if (need(4)) c.st.background_opaque = le16(r, 6) == 2; return;
      case 0x0103: if (need(4)) c.st.mapping.map_mode = le16(r, 6); return;
      case 0x0104: if (need(4)) c.st.rop2 = le16(r, 6); return;
      case 0x0106: if (need(4)) c.st.fill_rule = le16(r, 6) != 2 ? 1 : 0; return;
      case 0x0127: if (need(4)) c.restore(les16(r, 6)); return;
      case 0x012D:
        if (need(4)) {
          uint16_t v = le16(r, 6);
          c.select_object((v & 0x8000) ? 0x80000000u + (v & 0x7FFF) : v);
        }
        return;
      case 0x012E: if (need(4)) c.st.text_align = le16(r, 6); return;
      case 0x01F0: if (need(4)) c.delete_object(le16(r, 6)); return;
      case 0x0201: if (need(5)) c.st.background_color = colorref(r, 6); return;
      case 0x0209: if (need(5)) c.st.text_color = colorref(r, 6); return;
      case 0x020B: if (need(5)) c.st.mapping.window_org = {s(r, 8), s(r, 6)}; return;
      case 0x020C:
        if (need(5)) {
          c.st.mapping.window_ext = {s(r, 8), s(r, 6)};
          window_ext_set = true;
        }
        extent_rule();
        return;
      case 0x020D: if (need(5)) c.st.mapping.viewport_org = {s(r, 8), s(r, 6)}; return;
      case 0x020E:
        if (need(5)) {
          c.st.mapping.viewport_ext = {s(r, 8), s(r, 6)};
          viewport_ext_set = true;
        }
        return;
      case 0x020F:
        if (need(5)) c.st.mapping.window_org = {c.st.mapping.window_org.x + s(r, 8), c.st.mapping.window_org.y + s(r, 6)};
        return;
      case 0x0211:
        if (need(5)) c.st.mapping.viewport_org = {c.st.mapping.viewport_org.x + s(r, 8), c.st.mapping.viewport_org.y + s(r, 6)};
        return;
      case 0x0410: case 0x0412:
        if (need(7) && les16(r, 6) != 0 && les16(r, 10) != 0) {
          Pt& e = fn == 0x0410 ? c.st.mapping.window_ext : c.st.mapping.viewport_ext;
          e = {e.x * s(r, 12) / s(r, 10), e.y * s(r, 8) / s(r, 6)};
        }
        return;
      case 0x0415: if (need(7)) c.exclude_clip_rect(s(r, 12), s(r, 10), s(r, 8), s(r, 6)); return;
      case 0x0416: if (need(7)) c.intersect_clip_rect(s(r, 12), s(r, 10), s(r, 8), s(r, 6)); return;
      case 0x0626: escape(r); return;
      case 0x02FA:
        if (r.size() >= 16) c.store_object(std::nullopt, GdiPen{{}, s(r, 8), le16(r, 6), colorref(r, 12)});
        return;
      case 0x02FB: font(r); return;
      case 0x02FC:
        if (r.size() >= 12) {
          GdiBrush b{std::nullopt, le16(r, 6), colorref(r, 8), 0};
          if (b.style == 2 && r.size() >= 14) b.hatch = le16(r, 12);
          c.store_object(std::nullopt, std::move(b));
        }
        return;
      case 0x0142: pattern_brush(r); return;
      case 0x00F7: case 0x01F9: case 0x06FF: c.store_object(std::nullopt, GdiPlaceholder{}); return;
      case 0x0213: if (need(5)) { Pt p{s(r, 8), s(r, 6)}; c.polyline_to(std::span<const Pt>(&p, 1)); } return;
      case 0x0214: if (need(5)) c.move_to(s(r, 8), s(r, 6)); return;
      case 0x0324: case 0x0325:
        if (need(4)) {
          auto pts = record_points(r, 8, le16(r, 6), false);
          if (!pts) return;
          if (fn == 0x0324) c.poly(*pts, true, true, true);
          else c.poly(*pts, false, false, true);
        }
        return;
      case 0x0538: {
        if (!need(4)) return;
        uint32_t n = le16(r, 6);
        if (!has(r, 8, uint64_t(n) * 2)) return;
        std::vector<uint32_t> counts(n);
        uint64_t sum = 0;
        for (uint32_t i = 0; i < n; ++i) sum += counts[i] = le16(r, 8 + 2 * i);
        if (sum > kMaxRecordPoints) return;
        auto pts = record_points(r, 8 + 2 * std::size_t(n), sum, false);
        if (!pts) return;
        c.draw_path(poly_outline(*pts, counts, true), true, true);
        return;
      }
      case 0x0418: if (need(7)) c.draw_path(ellipse_outline(s(r, 12), s(r, 10), s(r, 8), s(r, 6)), true, true); return;
      case 0x041B: if (need(7)) c.draw_path(rect_outline(s(r, 12), s(r, 10), s(r, 8), s(r, 6)), true, true); return;
      case 0x061C:
        if (need(9)) c.draw_path(round_rect_outline(s(r, 16), s(r, 14), s(r, 12), s(r, 10), s(r, 8), s(r, 6)), true, true);
        return;
      case 0x0817: case 0x081A: case 0x0830:
        if (need(11)) {
          ArcKind k = fn == 0x0817 ? ArcKind::Arc : fn == 0x081A ? ArcKind::Pie : ArcKind::Chord;
          c.draw_path(arc_outline(s(r, 20), s(r, 18), s(r, 16), s(r, 14), {s(r, 12), s(r, 10)}, {s(r, 8), s(r, 6)}, k),
                      k != ArcKind::Arc, true);
        }
        return;
      case 0x061D: if (need(5)) c.pat_blt(s(r, 16), s(r, 14), s(r, 12), s(r, 10), le32(r, 6)); return;
      case 0x0521: if (need(4)) text(fn, r); return;
      case 0x0A32: if (need(7)) text(fn, r); return;
      case 0x0940: {
        if (!need(5) || r.size() < 10) return;
        uint32_t rop = le32(r, 6);
        if (r.size() < 26) {
          c.pat_blt(s(r, 22), s(r, 20), s(r, 18), s(r, 16), rop);
          return;
        }
        DestRect dest{s(r, 20), s(r, 18), s(r, 16), s(r, 14)};
        SourceRect src{les16(r, 12), les16(r, 10), int64_t(dest.w), int64_t(dest.h)};
        if (rop == 0x42 || rop == 0xF00021 || rop == 0xFF0062) return c.pat_blt(dest.x, dest.y, dest.w, dest.h, rop);
        dib_blit(r, 22, rop, dest, src);
        return;
      }
      case 0x0B41: {
        if (!need(5) || r.size() < 10) return;
        uint32_t rop = le32(r, 6);
        if (r.size() < 30) {
          c.pat_blt(s(r, 26), s(r, 24), s(r, 22), s(r, 20), rop);
          return;
        }
        DestRect dest{s(r, 24), s(r, 22), s(r, 20), s(r, 18)};
        SourceRect src{les16(r, 16), les16(r, 14), les16(r, 12), les16(r, 10)};
        if (rop == 0x42 || rop == 0xF00021 || rop == 0xFF0062) return c.pat_blt(dest.x, dest.y, dest.w, dest.h, rop);
        dib_blit(r, 26, rop, dest, src);
        return;
      }
      case 0x0F43: {
        uint32_t rop = words >= 5 ? le32(r, 6) : 0;
        DestRect dest{s(r, 26), s(r, 24), s(r, 22), s(r, 20)};
        SourceRect src{int64_t(s(r, 18)), int64_t(s(r, 16)), int64_t(s(r, 14)), int64_t(s(r, 12))};
        dib_blit(r, 28, rop, dest, src);
        return;
      }
      case 0x0035: case 0x0037: case 0x0105: case 0x0107: case 0x0108: case 0x0139: case 0x0149: case 0x020A:
      case 0x0231: case 0x0234: case 0x0436:
        return;
      default:
        c.count_modes_ignored();
    }
  }
};

}  // namespace

loom::Result<PlayerResult, MetafileError> play_wmf(std::span<const uint8_t> b, uint8_t) {
  PlayerResult res;
  MetafileCanvas& c = res.canvas;
  std::size_t header = 0;
  bool box_valid = false;
  double left = 0, top = 0, right = 0, bottom = 0, inch = 1440;
  Pt size_pt;
  if (b.size() >= 4 && le32(b, 0) == 0x9AC6CDD7) {
    if (b.size() < 14) return std::unexpected(MetafileError::BadHeader);
    left = les16(b, 6), top = les16(b, 8), right = les16(b, 10), bottom = les16(b, 12);
    if (b.size() >= 16 && le16(b, 14) != 0) inch = le16(b, 14);
    if (right - left > 0 && bottom - top > 0) {
      box_valid = true;
      size_pt = {(right - left) * 72 / inch, (bottom - top) * 72 / inch};
    }
    header = 22;
  }
  if (!has(b, header, 4) || le16(b, header + 2) < 9) return std::unexpected(MetafileError::BadHeader);
  uint64_t off = header + 2 * uint64_t(le16(b, header + 2));
  WmfPlayer p{c, res, {}, false, false, false, {}};
  if (box_valid) {
    c.st.mapping.map_mode = 8;
    c.st.mapping.window_org = {left, top};
    c.st.mapping.window_ext = {right - left, bottom - top};
    c.st.mapping.viewport_ext = size_pt;
    c.pattern_cell = 0.75;
    p.settled = true;
    c.bounds = Rect{0, 0, size_pt.x, size_pt.y};
  }
  uint64_t records = 0;
  while (true) {
    if (off > b.size() || b.size() - off < 6) break;
    uint32_t size = le32(b, off);
    if (size < 3 || uint64_t(size) * 2 > b.size() - off) break;
    uint16_t fn = le16(b, off + 4);
    if (fn == 0) break;
    p.dispatch(fn, b.subspan(off, uint64_t(size) * 2));
    ++records;
    off += uint64_t(size) * 2;
    if (c.stopped) break;
  }
  if (records == 0) return std::unexpected(MetafileError::GivenUp);
  if (p.g.phase == Gatherer::Phase::Complete) res.embedded_emf = std::move(p.g.bytes);
  res.abandoned = p.g.phase == Gatherer::Phase::Abandoned || p.g.phase == Gatherer::Phase::Collecting;

  const CanvasMapping& m = c.st.mapping;
  bool aniso = m.map_mode == 7 || m.map_mode == 8;
  if (box_valid) {
    if (!p.viewport_ext_set && aniso) {
      res.frame = {1, size_pt, {0, 0}, size_pt};
    } else {
      Pt a = c.to_device(left, top), z = c.to_device(right, bottom);
      Pt sz{std::fabs(z.x - a.x), std::fabs(z.y - a.y)};
      if (sz.x == 0 || sz.y == 0 || std::isnan(sz.x) || std::isnan(sz.y)) res.frame.tag = 2;
      else res.frame = {1, size_pt, {std::fmin(a.x, z.x), std::fmin(a.y, z.y)}, sz};
    }
  } else if (!p.viewport_ext_set && aniso && p.settled) {
    res.frame = {0, {}, {0, 0}, p.captured};
  } else if (p.window_ext_set) {
    Pt a = c.to_device(m.window_org.x, m.window_org.y);
    Pt z = c.to_device(m.window_org.x + m.window_ext.x, m.window_org.y + m.window_ext.y);
    res.frame = {0, {}, {std::fmin(a.x, z.x), std::fmin(a.y, z.y)}, {std::fabs(z.x - a.x), std::fabs(z.y - a.y)}};
  }
  return res;
}

}  // namespace loom::metafile
