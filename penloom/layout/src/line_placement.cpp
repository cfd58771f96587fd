// Line placement: items into lines by greedy first fit on glued widths, with tabs, the list
// label, wrap exclusions, line heights and baselines, alignment and justification, and the
// visual order of mixed-direction lines.

#include <algorithm>
#include <cmath>
#include <limits>

#include <penloom/layout/lines.hpp>
#include <penloom/layout/text_rules.hpp>

#include <penloom/layout/shaping.hpp>

#include "internal.hpp"

namespace penloom::layout {

namespace {

// Moves past floats that leave no room are bounded, as are retries of a line.
constexpr int kMaxFloatMoves = 50;

bool counts_for_height(LayoutItemKind k) {
  return k != LayoutItemKind::space && k != LayoutItemKind::tab && k != LayoutItemKind::ignored;
}
bool is_break(LayoutItemKind k) {
  return k == LayoutItemKind::lineBreak || k == LayoutItemKind::pageBreak || k == LayoutItemKind::columnBreak;
}
bool is_content(const LayoutItem& it) {
  if (it.kind == LayoutItemKind::space || it.kind == LayoutItemKind::ignored) return false;
  if (it.kind == LayoutItemKind::object && it.width == 0 && it.ascent == 0 && it.descent == 0) return false;
  return true;
}

float finite_or(float v, float d) { return std::isfinite(v) ? v : d; }

// The hyphen a line shows in a run style: the first glyph of "-" shaped with its face, at its
// size and character scale; glyph 0 and width 0 for a style that does not exist.
LineHyphen hyphen_of(const ParaLayout& pl, uint32_t font) {
  if (font >= pl.fonts.size()) return {font, 0, 0.0f};
  const auto& f = pl.fonts[font];
  auto glyphs = shape_text(f.face, "-", {}, {}, {});
  uint32_t g = 0;
  double advance = 0;
  if (!glyphs.empty()) {
    g = glyphs[0].glyph;
    advance = glyphs[0].x_advance;
  } else {
    g = f.face->glyph_index('-');
    advance = f.face->glyph_advance(g);
    if (!(advance > 0)) advance = std::round(f.face->units_per_em() * 0.5);
  }
  if (g == 0) return {font, 0, 0.0f};
  const auto& style = *pl.run_styles[f.run_style];
  double scale = std::isfinite(style.scale) && style.scale > 0 ? style.scale / 100.0 : 1.0;
  return {font, g, float(advance * (f.size / std::max(f.face->units_per_em(), 1.0)) * scale)};
}

struct Segment {
  float left, right;
};

// Where a line of test height h can stand at y among the exclusions: moves y down past
// top-and-bottom floats and past bands without a wide enough gap.
Segment line_segment(const std::vector<WrapArea>& ex, float& y, float h, float area_left, float area_right) {
  if (ex.empty()) return {area_left, area_right};
  for (int moves = 0; moves < kMaxFloatMoves; ++moves) {
    bool moved = false;
    for (int pass = 0; pass < kMaxFloatMoves; ++pass) {
      float lowest = y;
      for (const auto& e : ex)
        if (e.top_and_bottom && e.top < y + h && e.bottom > y && e.left < area_right && e.right > area_left)
          lowest = std::max(lowest, e.bottom);
      if (lowest <= y) break;
      y = lowest;
      moved = true;
    }
    (void)moved;
    // Intervals the other exclusions cut out of the band.
    std::vector<std::pair<float, float>> cuts;
    float nearest_bottom = std::numeric_limits<float>::infinity();
    float min_gap = 18;
    for (const auto& e : ex) {
      if (e.top_and_bottom || !(e.top < y + h && e.bottom > y)) continue;
      float l = e.left, r = e.right;
      if (e.wrap_side == 1) r = area_right;
      else if (e.wrap_side == 2) l = area_left;
      else if (e.wrap_side != 0) {
        float left_room = e.left - area_left, right_room = area_right - e.right;
        if (left_room >= right_room) r = area_right;
        else l = area_left;
      }
      cuts.push_back({l, r});
      nearest_bottom = std::min(nearest_bottom, e.bottom);
      if (e.wide_gap) min_gap = 20;
    }
    std::sort(cuts.begin(), cuts.end());
    float x = area_left;
    for (const auto& [l, r] : cuts) {
      if (l - x >= min_gap) return {x, std::max(l, x + 1)};
      x = std::max(x, r);
    }
    if (area_right - x >= min_gap || cuts.empty()) return {x, std::max(area_right, x + 1)};
    if (!std::isfinite(nearest_bottom) || nearest_bottom <= y) break;
    y = nearest_bottom;
  }
  return {area_left, area_right};
}

}  // namespace

std::vector<float> layout_glued_run_widths(std::span<const LayoutItem> items, std::span<const uint32_t> hyphen_points) {
  std::vector<float> g(items.size() + 1, 0.0f);
  for (size_t i = items.size(); i-- > 0;) {
    const auto& it = items[i];
    float w = it.kind == LayoutItemKind::space ? 0.0f : it.width;
    bool glued = it.break_after == 0;
    if (!glued && !hyphen_points.empty()) {
      if (hyphen_points.size() == 1) glued = hyphen_points[0] == i;
      else glued = std::binary_search(hyphen_points.begin(), hyphen_points.end(), uint32_t(i));
    }
    g[i] = glued ? w + g[i + 1] : w;
  }
  return g;
}

void line_squeeze_spaces(std::span<const LayoutItem> items, std::vector<float>& xs, uint64_t first_item, uint64_t from,
                         uint64_t end, float limit_x, float delta) {
  uint64_t a = std::max(first_item, from);
  end = std::min<uint64_t>(end, items.size());
  auto x_of = [&](uint64_t i) {
    uint64_t k = i - first_item;
    return k < xs.size() ? xs[k] : std::numeric_limits<float>::max();
  };
  double total = 0;
  for (uint64_t i = a; i < end; ++i)
    if (items[i].kind == LayoutItemKind::space && x_of(i) < limit_x - 0.01f) total += items[i].width;
  if (!std::isfinite(delta) || !(total > 0) || !std::isfinite(total)) return;
  double f = std::min(0.25, std::max(0.0, -double(delta) / total));
  double sum = 0;
  for (uint64_t i = a; i < end; ++i) {
    uint64_t k = i - first_item;
    bool collected = items[i].kind == LayoutItemKind::space && x_of(i) < limit_x - 0.01f;
    if (k < xs.size()) xs[k] -= float(sum);
    if (collected) sum += items[i].width * f;
  }
  if (!xs.empty()) xs.back() -= float(sum);
}

TabStopHit next_tab_stop(float x, std::span<const doc::TabStop> stops, float default_interval, bool hanging,
                         float hanging_pos, float default_origin) {
  float t = x + 0.01f;
  const doc::TabStop* found = nullptr;
  for (const auto& s : stops)
    if (s.pos > t && (!found || s.pos < found->pos)) found = &s;
  if (hanging && hanging_pos > t && (!found || found->pos > hanging_pos)) return {hanging_pos, doc::TabAlign::left, doc::TabLeader::none};
  if (found) return {found->pos, found->align, found->leader};
  float b = default_interval > 1 ? default_interval : 36;
  float g = std::isfinite(default_origin) ? std::clamp(default_origin, -1584.0f, 1584.0f) : 0.0f;
  float d = x - g;
  double n = d < -0.01f ? std::ceil((d - 0.01) / b) : std::floor((d + 0.01) / b) + 1;
  double pos = std::min(double(g) + n * b, 1000000.0);
  return {float(pos), doc::TabAlign::left, doc::TabLeader::none};
}

namespace detail {

void place_lines(ParaLayout& pl, const LineBuildParams& params, uint32_t mark_font) {
  const auto& items = pl.items;
  const auto& pp = pl.props;
  const size_t n = items.size();
  float width = std::max(finite_or(params.width, 1.0f), 1.0f);
  float ind_left = finite_or(pp.indentLeft, 0), ind_right = finite_or(pp.indentRight, 0);
  float ind_first = finite_or(pp.indentFirst, 0);
  float default_tab = params.document ? params.document->settings.defaultTab : 72.0f;
  if (!std::isfinite(default_tab)) default_tab = 72.0f;
  bool hanging = ind_first < 0;
  uint8_t align = uint8_t(pp.align);
  bool grid = params.grid.on && params.grid.type != 0 && params.grid.type != 2 && pp.snapToGrid &&
              params.grid.line_pitch > 0;
  int compat = params.document ? int(params.document->settings.compatMode) : 15;
  auto glued = layout_glued_run_widths(items, pl.hyphen_points);
  const ItemFont* mark = mark_font < pl.fonts.size() ? &pl.fonts[mark_font] : nullptr;
  float rule_factor = pp.lineSpacing.rule == doc::LineRule::multiple ? finite_or(pp.lineSpacing.value, 1.0f) : 1.0f;
  float mark_h = mark ? (mark->ascent + mark->descent) : 14.0f;

  auto snap = [&](float h) {
    if (!grid || !std::isfinite(h)) return h;
    float pitch = params.grid.line_pitch;
    double c = std::clamp(std::ceil(double(h) / pitch - 0.001), 1.0, 10000.0);
    return float(std::min(c * pitch, 1000000.0));
  };
  auto item_metrics = [&](const LayoutItem& it, float& asc, float& desc) {
    if (it.kind == LayoutItemKind::object) {
      asc = std::max(asc, it.ascent);
      desc = std::max(desc, it.descent);
      return;
    }
    const ItemFont* f = it.font < pl.fonts.size() ? &pl.fonts[it.font] : nullptr;
    if (!f) return;
    const auto& style = *pl.run_styles[f->run_style];
    float s = std::clamp(finite_or(style.size, 11.0f), 1.0f, 1638.0f);
    float a = f->ascent, d = f->descent;
    // A superscript or subscript claims the line height of its full size.
    if (style.vertAlign != doc::VertAlign::baseline) {
      float r = std::round(s * 0.65f * 2.0f) / 2.0f;
      if (r > 0) {
        a *= s / r;
        d *= s / r;
      }
    }
    float shift = finite_or(f->baseline_shift, 0);
    if (shift > 0) a += shift;
    else d -= shift;
    float es = std::clamp(finite_or(style.size, 0.0f), 0.0f, 1638.0f);
    if (style.emphasis == doc::EmphasisMark::underDot) d = std::max(d, std::max(-shift, 0.0f) + 0.42f * es);
    else if (style.emphasis != doc::EmphasisMark::none) a = std::max(a, std::max(shift, 0.0f) + 1.32f * es);
    asc = std::max({asc, a, it.ascent});
    desc = std::max({desc, d, it.descent});
  };

  float y = finite_or(params.start_y, 0);
  size_t i = 0;
  bool first = true;
  float max_width = 0;
  while (true) {
    ParaLine line;
    line.first_item = uint32_t(i);
    float area_left = ind_left + (first ? ind_first : 0);
    // The lines a drop cap spans start after the room it reserves.
    if (pl.drop_cap.present && pl.lines.size() < pl.drop_cap.lines) area_left = std::max(area_left, ind_left) + pl.drop_cap.reserved;
    float area_right = width - ind_right;
    float test_h = std::max(mark_h * rule_factor, 1.0f);
    Segment seg = line_segment(params.exclusions, y, test_h, area_left, area_right);
    line.left = seg.left;
    line.right = std::max(seg.right, seg.left + 1);
    float x = line.left;
    // The list label on the first line.
    if (first && pl.label) {
      auto& lab = *pl.label;
      float lx = x;
      if (lab.label.align == doc::Align::right) lx = x - lab.width;
      else if (lab.label.align == doc::Align::center) lx = x - lab.width / 2;
      lab.x = lx;
      float after = lx + lab.width;
      if (lab.label.suffix == 1) {
        const ItemFont* lf = lab.font < pl.fonts.size() ? &pl.fonts[lab.font] : nullptr;
        after += lf ? lf->size / 4 : 3.0f;
      } else if (lab.label.suffix == 0 && !(lab.width <= 0.01f && std::abs(after - ind_left) <= 0.01f)) {
        auto stop = next_tab_stop(after, pp.tabs, default_tab, hanging, ind_left, 0);
        float pos = stop.pos;
        if (lab.label.tab && std::isfinite(*lab.label.tab) && *lab.label.tab > after + 0.01f && *lab.label.tab < pos)
          pos = *lab.label.tab;
        after = pos;
      }
      x = after;
    }
    std::vector<float> xs;
    xs.reserve(std::min<size_t>(n - i, 256) + 1);
    size_t j = i;
    size_t last_break = SIZE_MAX;  // line may end after this item
    bool content = false;
    float space_total = 0, since_break = 0;
    // Pending centre/right/decimal tab: its item index, stop and x where it started.
    std::optional<size_t> pending_tab;
    TabStopHit pending_stop;
    float pending_x = 0;
    std::optional<float> decimal_x;  // left of the first decimal mark after a pending decimal tab
    auto settle_tab = [&](size_t end) {
      if (!pending_tab) return;
      size_t t = *pending_tab;
      float text_w = x - pending_x;
      float w = 0;
      if (pending_stop.align == doc::TabAlign::center) w = std::max(0.0f, pending_stop.pos - pending_x - text_w / 2);
      else if (pending_stop.align == doc::TabAlign::decimal && decimal_x) w = std::max(0.0f, pending_stop.pos - *decimal_x);
      else w = std::max(0.0f, pending_stop.pos - pending_x - text_w);
      pl.items[t].width = w;
      float shift = w;
      if (shift > 0.001f)
        for (size_t k = t + 1 - line.first_item; k < xs.size(); ++k) xs[k] += shift;
      x += shift;
      (void)end;
      pending_tab.reset();
      decimal_x.reset();
    };
    LineEnd end_kind = LineEnd::wrapped;
    bool ended = false;
    while (j < n) {
      auto& it = pl.items[j];
      if (it.kind == LayoutItemKind::tab) {
        settle_tab(j);
        auto stop = next_tab_stop(x, pp.tabs, default_tab, hanging && first, ind_left, 0);
        if ((stop.align == doc::TabAlign::left || stop.align == doc::TabAlign::bar) && stop.pos > line.right + 0.01f &&
            content) {
          break;  // the tab starts the next line
        }
        xs.push_back(x);
        if (stop.align == doc::TabAlign::center || stop.align == doc::TabAlign::right ||
            stop.align == doc::TabAlign::decimal) {
          pending_tab = j;
          pending_stop = stop;
          pending_x = x;
          it.width = 0;
        } else {
          it.width = (stop.pos > line.right + 0.01f && !content) ? std::max(0.0f, stop.pos - x) : std::max(0.0f, stop.pos - x);
          if (stop.pos > line.right + 0.01f && !content && j > i) it.width = 0;
          x += it.width;
        }
        content = true;
        last_break = j;
        since_break = 0;
        ++j;
        continue;
      }
      if (is_break(it.kind)) {
        xs.push_back(x);
        ++j;
        end_kind = it.kind == LayoutItemKind::lineBreak ? LineEnd::lineBreak
                   : it.kind == LayoutItemKind::pageBreak ? LineEnd::pageBreak
                                                           : LineEnd::columnBreak;
        ended = true;
        break;
      }
      bool always = it.kind == LayoutItemKind::space || it.kind == LayoutItemKind::ignored;
      float allowance = 0;
      if ((align == 3) && compat > 14) allowance = std::min(0.25f * space_total, 0.355f * since_break);
      // Inside the line's first unbreakable stretch a break is forced anyway: only the item
      // itself has to fit (a word longer than the line breaks between its clusters).
      float reach = x + (last_break == SIZE_MAX ? it.width : glued[j]);
      if (!always && content && reach > line.right + 0.01f + allowance) {
        // End at the last opportunity before this item; without one, break the word here.
        if (last_break != SIZE_MAX && last_break >= i) {
          size_t cut = last_break + 1;
          // A hyphenated break needs room for the hyphen.
          while (true) {
            bool hyph = std::binary_search(pl.hyphen_points.begin(), pl.hyphen_points.end(), uint32_t(cut - 1));
            if (!hyph) break;
            float hw = hyphen_of(pl, pl.items[cut - 1].font).advance;
            float at = cut - i < xs.size() ? xs[cut - i] : x;
            if (at + hw <= line.right + 0.01f) break;
            size_t prev = SIZE_MAX;
            for (size_t k = cut - 1; k-- > i;)
              if (pl.items[k].break_after) {
                prev = k;
                break;
              }
            if (prev == SIZE_MAX) break;
            cut = prev + 1;
          }
          j = cut;
          xs.resize(j - i);
        }
        break;
      }
      xs.push_back(x);
      if (pending_tab && it.decimal_mark && !decimal_x) decimal_x = x;
      x += it.width;
      if (it.kind == LayoutItemKind::space) space_total += it.width;
      else since_break += it.width;
      if (is_content(it)) content = true;
      if (it.break_after) {
        last_break = j;
        since_break = 0;
      }
      ++j;
    }
    settle_tab(j);
    if (j == i && i < n && !ended) {
      // Nothing fitted: take one item so the paragraph always advances.
      xs.push_back(x);
      x += pl.items[j].width;
      ++j;
    }
    line.end_item = uint32_t(j);
    // Positions: the left edge of each item, then the right edge of the last.
    xs.resize(j - i);
    float end_x = xs.empty() ? x : xs.back() + pl.items[j - 1].width;
    xs.push_back(end_x);
    if (xs.capacity() > xs.size() + xs.size() / 4) xs.shrink_to_fit();
    line.item_xs = std::move(xs);
    line.start_offset = i < n ? pl.items[i].start : uint32_t(pl.text_len);
    line.end_offset = j > i ? pl.items[j - 1].end : line.start_offset;
    if (!ended) end_kind = j >= n ? LineEnd::paragraphEnd : LineEnd::wrapped;
    line.end_kind = end_kind;
    // A soft hyphen at the end of a wrapped line shows a hyphen.
    if (end_kind == LineEnd::wrapped && j > i &&
        std::binary_search(pl.hyphen_points.begin(), pl.hyphen_points.end(), uint32_t(j - 1))) {
      line.hyphen = hyphen_of(pl, pl.items[j - 1].font);
    }
    // Height and baseline.
    float asc = 0, desc = 0;
    bool any = false;
    for (size_t k = i; k < j; ++k)
      if (counts_for_height(pl.items[k].kind) && !is_break(pl.items[k].kind)) {
        item_metrics(pl.items[k], asc, desc);
        any = true;
      }
    if (!any) {
      asc = mark ? mark->ascent : 10;
      desc = mark ? mark->descent : 3;
    }
    if (first && pl.label) {
      asc = std::max(asc, pl.label->ascent);
      if (pl.label->font < pl.fonts.size()) desc = std::max(desc, pl.fonts[pl.label->font].descent);
    }
    float natural = asc + desc;
    float h;
    switch (pp.lineSpacing.rule) {
      case doc::LineRule::exactly: h = finite_or(pp.lineSpacing.value, natural); break;
      case doc::LineRule::atLeast: h = std::max(finite_or(pp.lineSpacing.value, 0), snap(natural)); break;
      default: h = snap(natural) * rule_factor; break;
    }
    if (!std::isfinite(h) || h < 0) h = natural;
    line.top = y;
    line.height = h;
    line.ascent = asc;
    line.descent = desc;
    if (grid) line.baseline = y + std::max(0.0f, (h - asc - desc) / 2) + asc;
    else if (pp.lineSpacing.rule != doc::LineRule::multiple) line.baseline = y + h - desc;
    else line.baseline = y + std::max(std::min(rule_factor, 1.0f) * asc, std::min(asc, h - desc));
    // Alignment: the free space after the last visible item.
    size_t last_vis = j;
    while (last_vis > i) {
      const auto& it = pl.items[last_vis - 1];
      if (it.kind == LayoutItemKind::space || is_break(it.kind) || it.kind == LayoutItemKind::ignored ||
          (it.kind == LayoutItemKind::object && it.width == 0))
        --last_vis;
      else
        break;
    }
    float content_end = last_vis > i ? line.item_xs[last_vis - i - 1] + pl.items[last_vis - 1].width : line.left;
    if (line.hyphen) content_end += line.hyphen->advance;
    max_width = std::max(max_width, content_end - line.left);
    float free = line.right - content_end;
    auto shift_from = [&](size_t from, float dx) {
      for (size_t k = from; k < line.item_xs.size(); ++k) line.item_xs[k] += dx;
    };
    bool rtl_para = pp.bidi;
    uint8_t eff_align = align;
    if (rtl_para && (align == 0 || align == 2)) eff_align = align == 0 ? 2 : 0;
    if (eff_align == 1 && free > 0) shift_from(0, free / 2);
    else if (eff_align == 2 && free > 0) shift_from(0, free);
    else if (eff_align == 3) {
      bool expand = end_kind == LineEnd::wrapped || end_kind == LineEnd::lineBreak;
      size_t points = 0;
      for (size_t k = i; k < last_vis; ++k) points += pl.items[k].kind == LayoutItemKind::space;
      if (points > 0 && ((free > 0 && expand) || free < 0)) {
        // One pass: every item after the k-th expansion point moves by the sum of the first k.
        if (free > 0) {
          float shift = 0, each = free / float(points);
          for (size_t k = i; k < j; ++k) {
            line.item_xs[k - i] += shift;
            if (k < last_vis && pl.items[k].kind == LayoutItemKind::space) shift += each;
          }
          line.item_xs[j - i] += shift;
        } else {
          line_squeeze_spaces(pl.items, line.item_xs, i, i, last_vis, line.right, free);
        }
      }
    } else if (eff_align == 4 && free > 0) {
      size_t vis = 0;
      for (size_t k = i; k < last_vis; ++k) vis += is_content(pl.items[k]);
      if (vis > 1) {
        float shift = 0, each = free / float(vis - 1);
        bool seen = false;
        for (size_t k = i; k < j; ++k) {
          if (k < last_vis && is_content(pl.items[k])) {
            if (seen) shift += each;
            seen = true;
          }
          line.item_xs[k - i] += shift;
        }
        line.item_xs[j - i] += shift;
      }
    }
    // Visual order of a line holding right-to-left items (trailing white space at the base level).
    if (!pl.levels.empty() || rtl_para) {
      uint8_t base = rtl_para ? 1 : 0;
      size_t count = j - i;
      std::vector<uint8_t> lv(count, base);
      for (size_t k = 0; k < count; ++k) {
        uint32_t s = pl.items[i + k].start;
        lv[k] = s < pl.levels.size() ? pl.levels[s] : base;
      }
      for (size_t k = count; k-- > 0;) {
        auto kind = pl.items[i + k].kind;
        if (kind == LayoutItemKind::tab || kind == LayoutItemKind::lineBreak) lv[k] = base;
        else if (kind == LayoutItemKind::space || kind == LayoutItemKind::pageBreak ||
                 kind == LayoutItemKind::columnBreak || kind == LayoutItemKind::ignored)
          lv[k] = base;  // every item after it in the trailing stretch took the base level
        else
          break;
      }
      bool all_zero = base == 0 && std::all_of(lv.begin(), lv.end(), [](uint8_t l) { return l == 0; });
      if (!all_zero && count > 0) {
        float hyphen_w = line.hyphen ? line.hyphen->advance : 0;
        std::vector<float> w(count);
        float sum = 0;
        for (size_t k = 0; k < count; ++k) {
          w[k] = k + 1 < line.item_xs.size() ? line.item_xs[k + 1] - line.item_xs[k] : 0;
          sum += w[k];
        }
        w[count - 1] -= hyphen_w;
        auto order = visual_order(lv);
        float t = line.item_xs.front();
        line.visual.assign(count, LineVisualEntry{0, 0, base});
        for (uint32_t k : order) {
          line.visual[k] = LineVisualEntry{t, w[k], lv[k]};
          t += w[k];
        }
        line.visual_order = std::move(order);
        const auto& lastv = line.visual[count - 1];
        float endx = (lastv.rtl & 1) ? lastv.x - hyphen_w : lastv.x + lastv.width + hyphen_w;
        for (size_t k = 0; k < count; ++k) line.item_xs[k] = line.visual[k].x;
        line.item_xs[count] = endx;
        for (auto& v : line.visual) v.rtl = v.rtl & 1;
      }
    }
    pl.lines.push_back(std::move(line));
    if (first) pl.first_line_height = h;
    y += h;
    first = false;
    i = j;
    if (i >= n) {
      // Content ending in a break gets one more empty line.
      if (ended) {
        ParaLine empty;
        empty.first_item = empty.end_item = uint32_t(n);
        empty.start_offset = empty.end_offset = uint32_t(pl.text_len);
        float a = mark ? mark->ascent : 10, d = mark ? mark->descent : 3;
        float eh = pp.lineSpacing.rule == doc::LineRule::exactly ? finite_or(pp.lineSpacing.value, a + d)
                   : pp.lineSpacing.rule == doc::LineRule::atLeast
                       ? std::max(finite_or(pp.lineSpacing.value, 0), snap(a + d))
                       : snap(a + d) * rule_factor;
        empty.top = y;
        empty.height = eh;
        empty.ascent = a;
        empty.descent = d;
        empty.baseline = y + std::min(a, eh - d);
        empty.left = ind_left;
        empty.right = width - ind_right;
        empty.item_xs.push_back(ind_left);
        empty.end_kind = LineEnd::paragraphEnd;
        pl.lines.push_back(std::move(empty));
        y += eh;
      }
      break;
    }
  }
  pl.natural_height = y - finite_or(params.start_y, 0);
  pl.max_line_width = max_width;
}

}  // namespace detail

}  // namespace penloom::layout
