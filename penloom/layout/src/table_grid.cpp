// Grid column widths, percentages, automatic widths and cell borders.

#include <algorithm>
#include <cmath>
#include <map>

#include "penloom/layout/table_grid.hpp"

namespace penloom::layout {

namespace {

uint32_t clamp_span(uint32_t s) { return s == 0 ? 1 : std::min<uint32_t>(s, 63); }
uint32_t clamp_grid(uint32_t g) { return std::min<uint32_t>(g, 63); }
bool positive(const std::optional<float>& v) { return v && std::isfinite(*v) && *v > 0; }

// Column boundaries from the cells' own widths, when every row gives them consistently and they
// add up to the table's preferred width.
std::optional<std::vector<float>> widths_from_cell_boundaries(const doc::Table& t, uint32_t n, float table_width) {
  std::vector<std::optional<float>> bound(static_cast<std::size_t>(n) + 1);
  bound[0] = 0.f;
  for (const doc::Row& row : t.rows) {
    if (row.props.gridBefore || row.props.gridAfter || row.cells.empty()) return std::nullopt;
    uint32_t col = 0;
    float sum = 0;
    for (const doc::Cell& c : row.cells) {
      if (!positive(c.props.width) || c.props.widthPct) return std::nullopt;
      col += clamp_span(c.props.span);
      if (col > n) return std::nullopt;
      sum += *c.props.width;
      if (bound[col] && std::fabs(*bound[col] - sum) > 0.01f) return std::nullopt;
      bound[col] = sum;
    }
    if (col != n) return std::nullopt;
  }
  if (!bound[n] || std::fabs(*bound[n] - table_width) > 0.5f) return std::nullopt;
  std::vector<float> out(n);
  for (uint32_t i = 0; i < n; ++i) {
    if (!bound[i] || !bound[i + 1]) return std::nullopt;
    out[i] = *bound[i + 1] - *bound[i];
    if (!(out[i] > 0)) return std::nullopt;
  }
  return out;
}

// The first row's cell widths, when every row repeats them column by column.
std::optional<std::vector<float>> widths_from_first_row(const doc::Table& t, uint32_t n, float base_sum) {
  if (t.rows.empty()) return std::nullopt;
  const doc::Row& first = t.rows.front();
  if (first.cells.size() != n) return std::nullopt;
  std::vector<float> w;
  float sum = 0;
  for (const doc::Cell& c : first.cells) {
    if (!positive(c.props.width)) return std::nullopt;
    w.push_back(*c.props.width);
    sum += *c.props.width;
  }
  if (std::fabs(sum - base_sum) > 0.01f) return std::nullopt;
  for (const doc::Row& row : t.rows) {
    if (row.cells.size() != n) return std::nullopt;
    for (std::size_t i = 0; i < n; ++i) {
      const doc::CellProps& p = row.cells[i].props;
      if (p.span > 1 || p.widthPct || !p.width || *p.width != w[i]) return std::nullopt;
    }
  }
  return w;
}

}  // namespace

uint32_t table_grid_count(const doc::Table& table) { return std::max<uint32_t>(1, table.column_count()); }

std::vector<float> layout_table_grid_widths(const doc::Table& t, float width) {
  const uint32_t n = table_grid_count(t);
  std::vector<float> b;
  if (t.grid.size() == n) {
    for (float g : t.grid) b.push_back(!std::isfinite(g) ? 72.f : g <= 0 ? 4.f : g);
  } else {
    b.assign(n, width / static_cast<float>(n));
  }
  float sum = 0;
  for (float v : b) sum += v;

  bool from_boundaries = false;
  if (t.props.width && std::isfinite(*t.props.width) && std::fabs(*t.props.width - sum) > 0.5f && !t.props.fixed &&
      !t.props.widthPct && !t.rows.empty()) {
    if (auto w = widths_from_cell_boundaries(t, n, *t.props.width)) {
      b = std::move(*w);
      from_boundaries = true;
    }
  }
  if (!from_boundaries)
    if (auto w = widths_from_first_row(t, n, sum)) b = std::move(*w);

  // Percentages: per start column, and entries spanning several columns.
  std::vector<std::optional<float>> pct(n);
  struct Spanning {
    uint32_t start, span;
    float p;
  };
  std::vector<Spanning> spanning;
  for (const doc::Row& row : t.rows) {
    uint32_t col = clamp_grid(row.props.gridBefore);
    for (const doc::Cell& c : row.cells) {
      if (c.props.width) break;
      const uint32_t s = clamp_span(c.props.span);
      if (positive(c.props.widthPct)) {
        const float p = *c.props.widthPct;
        if (s == 1) {
          if (col < n) pct[col] = std::max(pct[col].value_or(p), p);
        } else {
          spanning.push_back({col, s, p});
        }
      }
      col = col > UINT32_MAX - s ? UINT32_MAX : col + s;
    }
  }
  bool spanning_ok = true;
  std::vector<float> scaled = b;
  for (const Spanning& e : spanning) {
    if (e.start >= n || e.span > n - e.start) {
      spanning_ok = false;
      break;
    }
    float o = 0, u = 0;
    for (uint32_t i = e.start; i < e.start + e.span; ++i) {
      if (pct[i]) o += *pct[i];
      else u += scaled[i];
    }
    const float m = std::max(e.p - o, 0.f);
    if (u > 0) {
      for (uint32_t i = e.start; i < e.start + e.span; ++i)
        if (!pct[i]) pct[i] = scaled[i] * m / u;
    } else if (o > 0 && m > 0) {
      for (uint32_t i = e.start; i < e.start + e.span; ++i)
        if (pct[i]) *pct[i] *= e.p / o;
    }
  }
  if (!spanning_ok) return b;

  bool all = true;
  float o = 0, bsum = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (!pct[i] || !(*pct[i] > 0)) all = false;
    else o += *pct[i];
    bsum += b[i];
  }
  if (!all) return b;
  const float d = (positive(t.props.widthPct) || t.props.fixed || positive(t.props.width)) ? bsum : width;
  if (!(o > 0) || !(d > 0) || !std::isfinite(o) || !std::isfinite(d)) return b;
  if (o <= 100) {
    std::vector<float> cand(n);
    bool differs = false;
    for (uint32_t i = 0; i < n; ++i) {
      cand[i] = *pct[i] / o * d;
      if (std::fabs(cand[i] - b[i]) > d * 0.0002f + 0.05f) differs = true;
    }
    if (differs) b = std::move(cand);
  } else {
    std::vector<float> p(n);
    for (uint32_t i = 0; i < n; ++i) p[i] = *pct[i];
    const float minimum = t.props.fixed ? std::min(d / static_cast<float>(n), 2.f) : 0.f;
    b = layout_percent_widths(p, d, minimum);
  }
  return b;
}

std::vector<float> layout_percent_widths(std::span<const float> p, float d, float m) {
  const std::size_t n = p.size();
  std::vector<float> w(n);
  std::size_t k = 0;
  // Each pass holds at least one more column at the minimum, so n + 1 passes always end it.
  for (std::size_t pass = 0; pass <= n; ++pass) {
    const float avail = std::max(d - static_cast<float>(k) * m, 0.f);
    float used = 0;
    std::size_t clamped = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const float left = avail - used;
      const float share = p[i] * avail / 100.f;
      const float g = std::isnan(left) ? share : std::min(left, share);
      if (!(g > 0) || g < m) {
        w[i] = m;
        ++clamped;
      } else {
        w[i] = g;
        used += g;
      }
    }
    if (k >= n || clamped <= k) break;
    k = clamped;
  }
  return w;
}

std::vector<float> layout_autofit_widths(std::span<const ColumnContent> columns, float available) {
  auto clampw = [](float v) { return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1584.f); };
  std::vector<float> mins, maxs;
  float smin = 0, smax = 0;
  for (const ColumnContent& c : columns) {
    mins.push_back(clampw(c.min));
    maxs.push_back(std::max(clampw(c.max), mins.back()));
    smin += mins.back();
    smax += maxs.back();
  }
  const float x = clampw(available);
  std::vector<float> out(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (smax <= x) out[i] = maxs[i];
    else if (smin >= x || smax <= smin) out[i] = mins[i];
    else out[i] = mins[i] + (maxs[i] - mins[i]) * (x - smin) / (smax - smin);
  }
  return out;
}

bool border_drawn(const std::optional<doc::Border>& b) {
  return b && b->style != doc::BorderStyle::none && b->width > 0;
}

std::array<std::optional<doc::Border>, 4> layout_cell_borders(const doc::Table& t, std::size_t r, std::size_t c) {
  static const doc::Borders kNone;
  return layout_cell_borders(t, r, c, table_grid_count(t), t.column_of_cell(r, c),
                             t.props.borders ? *t.props.borders : kNone, kNone);
}

std::array<std::optional<doc::Border>, 4> layout_cell_borders(const doc::Table& t, std::size_t r, std::size_t c,
                                                                uint32_t n, uint32_t start,
                                                                const doc::Borders& tb, const doc::Borders& rb) {
  std::array<std::optional<doc::Border>, 4> out;
  if (r >= t.rows.size()) return out;
  const doc::Row& row = t.rows[r];
  static const doc::Borders kNone;
  const doc::Borders& own = c < row.cells.size() && row.cells[c].props.borders ? *row.cells[c].props.borders : kNone;
  const doc::Borders& ex = row.props.exceptions && row.props.exceptions->borders ? *row.props.exceptions->borders : kNone;
  const uint32_t span = c < row.cells.size() ? clamp_span(row.cells[c].props.span) : 1;
  const bool first = start == clamp_grid(row.props.gridBefore);
  const uint32_t after = clamp_grid(row.props.gridAfter);
  const bool last = static_cast<uint64_t>(start) + span >= (n > after ? n - after : 0);
  const bool top_row = r == 0, bottom_row = r + 1 == t.rows.size();
  auto pick = [](std::initializer_list<const std::optional<doc::Border>*> list) -> std::optional<doc::Border> {
    for (const auto* b : list)
      if (*b) return **b;
    return std::optional<doc::Border>{};
  };
  out[0] = pick({&own.top, top_row ? &ex.top : &ex.between, &rb.top, top_row ? &tb.top : &tb.between});
  out[2] = pick({&own.bottom, bottom_row ? &ex.bottom : &ex.between, &rb.bottom, bottom_row ? &tb.bottom : &tb.between});
  out[1] = first ? pick({&own.left, &ex.left, &rb.left, &tb.left}) : pick({&own.left, &ex.inside_v, &tb.inside_v});
  out[3] = last ? pick({&own.right, &ex.right, &rb.right, &tb.right}) : pick({&own.right, &ex.inside_v, &tb.inside_v});
  return out;
}

}  // namespace penloom::layout
