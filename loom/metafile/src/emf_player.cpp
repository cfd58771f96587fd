// EMF record playback.

#include <array>
#include <cmath>

#include "assembly.hpp"
#include "bytes.hpp"
#include "gdi_values.hpp"
#include "emfplus.hpp"
#include "loom/metafile/dib.hpp"
#include "loom/metafile/geometry.hpp"
#include "loom/metafile/limits.hpp"
#include "text_decode.hpp"

namespace loom::metafile {

std::optional<std::array<double, 4>> emf_device_metrics(std::span<const uint8_t> b, bool& micrometres);

namespace {

using detail::has;
using detail::le32;
using detail::lef32;
using detail::les32;

using detail::colorref;
using detail::rop_uses_source;

struct EmfPlayer {
  MetafileCanvas& c;
  EmfPlusPlayer& plus;

  double f(std::span<const uint8_t> r, std::size_t off) { return double(les32(r, off)); }

  void points_record(uint32_t type, std::span<const uint8_t> r) {
    uint32_t count = le32(r, 24);
    if (count > kMaxRecordPoints) return;
    bool wide = type <= 6;
    auto pts = record_points(r.subspan(28), 0, count, wide);
    if (!pts) return;
    switch (type) {
      case 2: case 85:
        if (!pts->empty()) c.poly_bezier((*pts)[0], std::span<const Pt>(*pts).subspan(1));
        break;
      case 3: case 86: c.poly(*pts, true, true, true); break;
      case 4: case 87: c.poly(*pts, false, false, true); break;
      case 5: case 88: c.poly_bezier_to(*pts); break;
      case 6: case 89: c.polyline_to(*pts); break;
    }
  }

  void poly_points_record(uint32_t type, std::span<const uint8_t> r) {
    uint32_t npolys = le32(r, 24);
    if (npolys > kMaxRecordPoints || !has(r, 32, uint64_t(npolys) * 4)) return;
    std::vector<uint32_t> counts(npolys);
    uint64_t sum = 0;
    for (uint32_t i = 0; i < npolys; ++i) {
      counts[i] = le32(r, 32 + 4 * std::size_t(i));
      sum += counts[i];
      if (sum > kMaxRecordPoints) return;
    }
    bool wide = type <= 8;
    auto pts = record_points(r.subspan(32 + 4 * std::size_t(npolys)), 0, sum, wide);
    if (!pts) return;
    bool closed = type == 8 || type == 91;
    c.draw_path(poly_outline(*pts, counts, closed), closed, true);
  }

  void arc_record(uint32_t type, std::span<const uint8_t> r) {
    Pt s{f(r, 24), f(r, 28)}, e{f(r, 32), f(r, 36)};
    if (c.st.arc_clockwise) std::swap(s, e);
    ArcKind k = type == 45 ? ArcKind::Arc : type == 46 ? ArcKind::Chord : ArcKind::Pie;
    c.draw_path(arc_outline(f(r, 8), f(r, 12), f(r, 16), f(r, 20), s, e, k), type != 45, true);
  }

  void clip_region(std::span<const uint8_t> r) {
    uint32_t cb = le32(r, 8), mode = le32(r, 12);
    if (cb == 0) {
      c.clip_reset();
      return;
    }
    if (cb < 32 || r.size() < 28 || le32(r, 20) != 1) return;
    uint32_t n = std::min<uint32_t>(le32(r, 24), kMaxClipRects);
    std::vector<Rect> rects;
    for (uint32_t i = 0; i < n && 64 + 16 * uint64_t(i) <= uint64_t(cb) + 16; ++i) {
      std::size_t o = 48 + 16 * std::size_t(i);
      if (!has(r, o, 16)) return;
      rects.push_back({f(r, o), f(r, o + 4), f(r, o + 8), f(r, o + 12)});
    }
    c.select_clip_rects(rects, mode);
  }

  void text_record(uint32_t type, std::span<const uint8_t> r) {
    uint8_t cs = font_effective_charset(c.st.font ? &**c.st.font : nullptr);
    if (type == 108) {
      double x = f(r, 8), y = f(r, 12);
      uint32_t n = std::min(le32(r, 16), kMaxTextChars), opt = le32(r, 20);
      if (opt & 0x10) return;
      std::optional<Rect> rect;
      std::size_t start = 36;
      if (!(opt & 0x100)) {
        if (r.size() >= 52) rect = Rect{f(r, 36), f(r, 40), f(r, 44), f(r, 48)};
        start = 52;
      }
      DecodedText t;
      if (opt & 0x200) {
        if (!has(r, start, n)) return;
        t = decode_ansi_text(r.subspan(start, n), cs, {});
      } else {
        if (!has(r, start, uint64_t(n) * 2)) return;
        auto u = utf16_units(r, start, n);
        t = decode_utf16_text(u, {});
      }
      c.text_out(x, y, std::move(t.text), {}, opt, rect);
      return;
    }
    double x = f(r, 36), y = f(r, 40);
    uint32_t n = std::min(le32(r, 44), kMaxTextChars), off_str = le32(r, 48), opt = le32(r, 52);
    std::optional<Rect> rect;
    uint32_t off_dx;
    if (opt & 0x100) {
      if (r.size() < 60) return;
      off_dx = le32(r, 56);
    } else {
      if (r.size() < 76) return;
      rect = Rect{f(r, 56), f(r, 60), f(r, 64), f(r, 68)};
      off_dx = le32(r, 72);
    }
    if (opt & 0x10) return;
    std::vector<float> adv;
    if (off_dx != 0) {
      uint64_t step = (opt & 0x2000) ? 8 : 4;
      if (has(r, off_dx, uint64_t(n) * step)) {
        adv.reserve(n);
        for (uint32_t i = 0; i < n; ++i) adv.push_back(float(les32(r, off_dx + i * step)));
      }
    }
    DecodedText t;
    if (type == 84) {
      if (!has(r, off_str, uint64_t(n) * 2)) return;
      t = decode_utf16_text(utf16_units(r, off_str, n), adv);
    } else {
      if (!has(r, off_str, n)) return;
      t = decode_ansi_text(r.subspan(off_str, n), cs, adv);
    }
    c.text_out(x, y, std::move(t.text), std::move(t.advances), opt, rect);
  }

  // The bitmap records: destination, source, field offsets and the operation.
  void bitmap(std::span<const uint8_t> r, DestRect dest, SourceRect src, std::size_t bmi, std::size_t bits, uint32_t rop,
              bool blend, uint64_t blend_word) {
    if (!blend && !rop_uses_source(rop)) {
      c.pat_blt(dest.x, dest.y, dest.w, dest.h, rop);
      return;
    }
    if (!has(r, bmi, 8) || !has(r, bits, 8)) return;
    uint32_t off_bmi = le32(r, bmi), cb_bmi = le32(r, bmi + 4), off_bits = le32(r, bits), cb_bits = le32(r, bits + 4);
    if (cb_bits == 0) return;
    bool bmi_in = has(r, off_bmi, cb_bmi), bits_in = has(r, off_bits, cb_bits);
    if (bmi_in && bits_in) {
      bool alpha = blend && (blend_word & 0x10000);
      auto placed = dib_decode(r.subspan(off_bmi, cb_bmi), r.subspan(off_bits, cb_bits), alpha, src, dest);
      if (placed) {
        bitmap_apply_rop(placed->bitmap, blend ? blend_word : uint64_t(rop) << 32);
        auto& bm = placed->bitmap;
        if (blend)
          c.draw_bitmap(placed->dest_x, placed->dest_y, placed->dest_w, placed->dest_h, std::move(bm.pixels), bm.width, bm.height);
        else
          c.blit(placed->dest_x, placed->dest_y, placed->dest_w, placed->dest_h, std::move(bm.pixels), bm.width, bm.height, rop);
        return;
      }
    }
    if (bmi_in && dib_source_is_empty(r.subspan(off_bmi, cb_bmi),
                                      bits_in ? r.subspan(off_bits, cb_bits) : std::span<const uint8_t>{}, src))
      return;
    c.count_images_dropped();
  }

  void pattern_brush(uint32_t type, std::span<const uint8_t> r) {
    uint32_t ih = le32(r, 8), usage = le32(r, 12);
    uint32_t off_bmi = le32(r, 16), cb_bmi = le32(r, 20), off_bits = le32(r, 24), cb_bits = le32(r, 28);
    bool bmi_in = has(r, off_bmi, cb_bmi);
    if (bmi_in && has(r, off_bits, cb_bits)) {
      if (auto bm = dib_decode_whole(r.subspan(off_bmi, cb_bmi), r.subspan(off_bits, cb_bits), false))
        if (auto brush = dib_pattern_brush(std::move(bm->pixels), bm->width, bm->height, type == 93 || usage == 1)) {
          c.store_object(ih, std::move(*brush));
          return;
        }
    }
    if (bmi_in) {
      auto d = dib_dimensions(r.subspan(off_bmi, cb_bmi));
      if (d && (d->width == 0 || d->height == 0 || d->width >= 256)) return;
    }
    c.count_images_dropped();
  }

  void font(std::span<const uint8_t> r) {
    CanvasFont font;
    font.font_height = float(les32(r, 12));
    font.font_width = float(les32(r, 16));
    font.escapement = double(les32(r, 20));
    font.font_weight = uint16_t(std::clamp<int32_t>(les32(r, 28), 0, 1000));
    font.italic = r.size() > 32 && r[32] != 0;
    font.underline = r.size() > 33 && r[33] != 0;
    font.strike_out = r.size() > 34 && r[34] != 0;
    font.charset = r.size() > 35 ? r[35] : 0;
    std::vector<uint16_t> name;
    for (std::size_t i = 0; i < kMaxFaceNameUnits && has(r, 40 + 2 * i, 2); ++i) {
      uint16_t u = detail::le16(r, 40 + 2 * i);
      if (u == 0) break;
      name.push_back(u);
    }
    font.face_name = trim_unicode_space(decode_utf16_text(name, {}).text);
    c.store_object(le32(r, 8), loom::Arc<CanvasFont>::make(std::move(font)));
  }

  void ext_pen(std::span<const uint8_t> r) {
    GdiPen pen;
    pen.style = le32(r, 28);
    if (le32(r, 36) == 1) pen.style = 5;
    pen.width = (pen.style & 0x000F0000) ? double(le32(r, 32)) : 0.0;
    pen.color = colorref(r, 40);
    if (r.size() >= 52) {
      uint32_t n = std::min(le32(r, 48), kMaxPenDashes);
      for (uint32_t i = 0; i < n && has(r, 52 + 4 * std::size_t(i), 4); ++i) pen.style_entries.push_back(double(le32(r, 52 + 4 * i)));
    }
    c.store_object(le32(r, 8), std::move(pen));
  }

  void dispatch(uint32_t type, std::span<const uint8_t> r) {
    std::size_t n = r.size();
    auto need = [&](std::size_t m) { return n >= m; };
    switch (type) {
      case 9: if (need(16)) c.st.mapping.window_ext = {f(r, 8), f(r, 12)}; return;
      case 10: if (need(16)) c.st.mapping.window_org = {f(r, 8), f(r, 12)}; return;
      case 11: if (need(16)) c.st.mapping.viewport_ext = {f(r, 8), f(r, 12)}; return;
      case 12: if (need(16)) c.st.mapping.viewport_org = {f(r, 8), f(r, 12)}; return;
      case 17: if (need(12)) c.st.mapping.map_mode = le32(r, 8); return;
      case 18: if (need(12)) c.st.background_opaque = le32(r, 8) == 2; return;
      case 19: if (need(12)) c.st.fill_rule = le32(r, 8) != 2 ? 1 : 0; return;
      case 20: if (need(12)) c.st.rop2 = le32(r, 8); return;
      case 22: if (need(12)) c.st.text_align = le32(r, 8); return;
      case 24: if (need(12)) c.st.text_color = colorref(r, 8); return;
      case 25: if (need(12)) c.st.background_color = colorref(r, 8); return;
      case 27: if (need(16)) c.move_to(f(r, 8), f(r, 12)); return;
      case 29: if (need(24)) c.exclude_clip_rect(f(r, 8), f(r, 12), f(r, 16), f(r, 20)); return;
      case 30: if (need(24)) c.intersect_clip_rect(f(r, 8), f(r, 12), f(r, 16), f(r, 20)); return;
      case 31: case 32:
        if (need(24) && les32(r, 12) != 0 && les32(r, 20) != 0) {
          Pt& e = type == 31 ? c.st.mapping.viewport_ext : c.st.mapping.window_ext;
          e = {e.x * f(r, 8) / f(r, 12), e.y * f(r, 16) / f(r, 20)};
        }
        return;
      case 33: if (need(8)) c.save(); return;
      case 34: if (need(12)) c.restore(les32(r, 8)); return;
      case 35: case 36: {
        if (!need(type == 35 ? 32 : 36)) return;
        Matrix m{lef32(r, 8), lef32(r, 12), lef32(r, 16), lef32(r, 20), lef32(r, 24), lef32(r, 28)};
        c.modify_world(type == 35 ? 4 : le32(r, 32), m);
        return;
      }
      case 37: if (need(12)) c.select_object(le32(r, 8)); return;
      case 38:
        if (need(28)) c.store_object(le32(r, 8), GdiPen{{}, f(r, 16), le32(r, 12), colorref(r, 24)});
        return;
      case 39:
        if (need(20)) {
          GdiBrush b{std::nullopt, le32(r, 12), colorref(r, 16), 0};
          if (b.style == 2 && need(24)) b.hatch = le32(r, 20);
          c.store_object(le32(r, 8), std::move(b));
        }
        return;
      case 40: if (need(12)) c.delete_object(le32(r, 8)); return;
      case 57: if (need(12)) c.st.arc_clockwise = le32(r, 8) == 2; return;
      case 58: if (need(12) && le32(r, 8) != 0) c.st.miter_limit = double(le32(r, 8)); return;
      case 59: c.begin_path(); return;
      case 60: c.end_path(); return;
      case 61: c.close_figure(); return;
      case 62: c.draw_current_path(true, false); return;
      case 63: c.draw_current_path(true, true); return;
      case 64: c.draw_current_path(false, true); return;
      case 67: if (need(12)) c.select_clip_path(le32(r, 8)); return;
      case 68: c.abort_path(); return;
      case 75: if (need(16)) clip_region(r); return;
      case 82: if (need(16)) font(r); return;
      case 93: case 94: if (need(32)) pattern_brush(type, r); return;
      case 95: if (need(44)) ext_pen(r); return;
      case 2: case 3: case 4: case 5: case 6: case 85: case 86: case 87: case 88: case 89:
        if (need(28)) points_record(type, r);
        return;
      case 7: case 8: case 90: case 91: if (need(28)) poly_points_record(type, r); return;
      case 42: if (need(24)) c.draw_path(ellipse_outline(f(r, 8), f(r, 12), f(r, 16), f(r, 20)), true, true); return;
      case 43: if (need(24)) c.draw_path(rect_outline(f(r, 8), f(r, 12), f(r, 16), f(r, 20)), true, true); return;
      case 44:
        if (need(32)) c.draw_path(round_rect_outline(f(r, 8), f(r, 12), f(r, 16), f(r, 20), f(r, 24), f(r, 28)), true, true);
        return;
      case 45: case 46: case 47: if (need(40)) arc_record(type, r); return;
      case 54: if (need(16)) { Pt p{f(r, 8), f(r, 12)}; c.polyline_to(std::span<const Pt>(&p, 1)); } return;
      case 76: case 77: case 114: {
        if (!need(44)) return;
        DestRect dest{f(r, 24), f(r, 28), f(r, 32), f(r, 36)};
        SourceRect src{n >= 48 ? les32(r, 44) : 0, n >= 52 ? les32(r, 48) : 0, 0, 0};
        if (type != 76) src.w = n >= 104 ? les32(r, 100) : 0, src.h = n >= 108 ? les32(r, 104) : 0;
        if (type == 114) {
          uint64_t word = 1 | uint64_t(r[42]) << 8 | (uint64_t(r[43] & 1) << 16);
          bitmap(r, dest, src, 84, 92, 0xCC0020, true, word);
          return;
        }
        uint32_t rop = le32(r, 40);
        if (rop == 0x42 || rop == 0xF00021 || rop == 0xFF0062) {
          c.pat_blt(dest.x, dest.y, dest.w, dest.h, rop);
          return;
        }
        bitmap(r, dest, src, 84, 92, rop, false, 0);
        return;
      }
      case 80: {
        if (!need(72)) return;
        int32_t cx = les32(r, 40), cy = les32(r, 44);
        if (cx < 1 || cy < 1) return;
        DestRect dest{f(r, 24), f(r, 28), double(cx), double(cy)};
        SourceRect src{les32(r, 32), int64_t(les32(r, 36)) - les32(r, 68), cx, cy};
        bitmap(r, dest, src, 48, 56, 0xCC0020, false, 0);
        return;
      }
      case 81: {
        if (!need(72)) return;
        DestRect dest{f(r, 24), f(r, 28), n >= 76 ? f(r, 72) : 0, n >= 80 ? f(r, 76) : 0};
        SourceRect src{les32(r, 32), les32(r, 36), les32(r, 40), les32(r, 44)};
        bitmap(r, dest, src, 48, 56, le32(r, 68), false, 0);
        return;
      }
      case 83: case 84: if (need(56)) text_record(type, r); return;
      case 108: if (need(24)) text_record(type, r); return;
      case 1: case 13: case 16: case 21: case 23: case 48: case 49: case 50: case 51: case 52: case 65: case 70:
      case 98: case 99: case 100: case 101: case 104: case 109: case 110: case 111: case 112: case 113:
      case 119: case 120: case 121: case 122:
        return;
      default:
        c.count_modes_ignored();
    }
  }
};

}  // namespace

loom::Result<PlayerResult, MetafileError> play_emf(std::span<const uint8_t> b, uint8_t depth) {
  if (!is_emf(b)) return std::unexpected(MetafileError::BadHeader);
  PlayerResult res;
  MetafileCanvas& c = res.canvas;
  bool micro = false;
  auto metrics = emf_device_metrics(b, micro);
  int32_t fl = les32(b, 24), ft = les32(b, 28), fr = les32(b, 32), fb = les32(b, 36);
  int32_t bl = les32(b, 8), bt = les32(b, 12), br = les32(b, 16), bb = les32(b, 20);
  EmfPlusPlayer plus(depth);
  if (fr > fl && fb > ft && metrics) {
    auto& m = *metrics;
    double gx = micro ? m[0] * 1000 / m[2] / 100 : m[0] / m[2] / 100;
    double gy = micro ? m[1] * 1000 / m[3] / 100 : m[1] / m[3] / 100;
    res.frame.tag = 1;
    res.frame.target = {0.028346456692913385 * (double(fr) - fl), 0.028346456692913385 * (double(fb) - ft)};
    res.frame.origin = {fl * gx, ft * gy};
    res.frame.extent = {(double(fr) - fl) * gx, (double(fb) - ft) * gy};
  } else if (br > bl && bb > bt) {
    res.frame.tag = 0;
    res.frame.origin = {double(bl), double(bt)};
    res.frame.extent = {double(br) - bl, double(bb) - bt};
  }
  if (res.frame.tag != 2) {
    plus.bounds_known = true;
    plus.bounds = {res.frame.origin.x, res.frame.origin.y, res.frame.extent.x, res.frame.extent.y};
  }
  if (br > bl && bb > bt) c.bounds = Rect{double(bl), double(bt), double(br), double(bb)};
  if (metrics) {
    auto& m = *metrics;
    double sx = micro ? m[0] * 1000 / m[2] : m[0] / m[2];
    double sy = micro ? m[1] * 1000 / m[3] : m[1] / m[3];
    if (std::isfinite(sx) && sx > 0 && std::isfinite(sy) && sy > 0) c.st.mapping.device_scale = {sx, sy};
  }
  c.pattern_cell = 1.0;

  if (metafile_pixel_budget() == 0) return std::unexpected(MetafileError::GivenUp);
  EmfPlayer p{c, plus};
  uint64_t records = 0;
  uint64_t off = std::max<uint64_t>(le32(b, 4), 88);
  while (true) {
    if (off > b.size() || b.size() - off < 8) break;
    uint32_t type = le32(b, off), size = le32(b, off + 4);
    if (size < 8 || size % 4 != 0 || size > b.size() - off) break;
    if (type == 14) break;
    auto rec = b.subspan(off, size);
    if (type == 70 && size >= 16 && le32(rec, 12) == 0x2B464D45) {
      plus.play_comment(c, rec.subspan(16));
    } else if (!(plus.dual && !plus.get_dc)) {
      p.dispatch(type, rec);
    }
    ++records;
    off += size;
    if (c.stopped) break;
  }
  if (records == 0) return std::unexpected(MetafileError::GivenUp);
  return res;
}

}  // namespace loom::metafile
