// The table layouter: column widths from the grid, preferred widths and content, the table's
// horizontal position, every cell laid out through the block flow, row heights under their
// height rules with vertical merges spread over the rows they span, and the row records with
// their fills, rules and cell regions.

#include <algorithm>
#include <cmath>

#include "penloom/layout/table_queries.hpp"
#include "table_layout.hpp"

namespace penloom::layout {

namespace {

uint32_t clamp_span(uint32_t s) { return s == 0 ? 1 : std::min<uint32_t>(s, 63); }
uint32_t clamp_grid(uint32_t g) { return std::min<uint32_t>(g, 63); }
uint32_t sat_add(uint32_t a, uint32_t b) { return a > UINT32_MAX - b ? UINT32_MAX : a + b; }
float sane(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1584.f) : 0.f; }
bool is_set(const std::optional<float>& v) { return v.has_value(); }
bool positive(const std::optional<float>& v) { return v && std::isfinite(*v) && *v > 0; }
float border_space(const std::optional<doc::Border>& b) { return border_drawn(b) ? std::min(b->width, 12.f) : 0.f; }

std::optional<doc::ResolvedTableStyle> table_style(const doc::Document& d, const doc::Table& t) {
  if (!t.props.style) return std::nullopt;
  return d.styles->resolved_style(*t.props.style);
}

// The table's cell margins, else its style's, else 0 and 5.4 points.
std::array<float, 4> table_margins(const doc::Table& t, const std::optional<doc::ResolvedTableStyle>& style) {
  std::array<float, 4> m{0, 5.4f, 0, 5.4f};
  if (t.props.cellMargins) m = *t.props.cellMargins;
  else if (style && style->parts.cellMargins) m = *style->parts.cellMargins;
  for (float& v : m) v = sane(v);
  return m;
}

std::array<float, 4> cell_margins(const doc::CellProps& p, const std::array<float, 4>& table) {
  std::array<float, 4> m = table;
  if (p.margins) {
    m = *p.margins;
  } else if (p.partialMargins) {
    for (int i = 0; i < 4; ++i)
      if ((*p.partialMargins)[i]) m[i] = *(*p.partialMargins)[i];
  }
  for (float& v : m) v = sane(v);
  return m;
}

// Whether a cell's last block is a paragraph without text: a hidden-mark cell of that kind
// may make its row lower than the least row height.
bool ends_empty_paragraph(const doc::Cell& c) {
  if (c.blocks.empty()) return true;
  const doc::Paragraph* p = c.blocks.back()->para();
  return p && p->text.empty();
}

bool any_preferred_width(const doc::Table& t) {
  if (is_set(t.props.width) || is_set(t.props.widthPct)) return true;
  for (const doc::Row& r : t.rows)
    for (const doc::Cell& c : r.cells)
      if (is_set(c.props.width) || is_set(c.props.widthPct)) return true;
  return false;
}

// (least, natural) width of a paragraph: its widest run of text and objects between break
// opportunities, and its widest unwrapped line, both with the paragraph's positive indents.
ColumnContent para_content(PassState& st, const doc::Paragraph& p) {
  const loom::Arc<ParaLines> wide = para_lines(st.ctx, st.doc, p, 100000.f, st.fields, st.line_options);
  float mx = 0, mn = 0;
  for (const PageLine& l : wide->lines) mx = std::max(mx, l.right - std::max(l.left, 0.f));
  if (wide->layout) {
    float run = 0;
    for (const LayoutItem& it : (*wide->layout)->items) {
      if (it.kind == LayoutItemKind::text || it.kind == LayoutItemKind::object) {
        run += std::max(it.width, 0.f);
        mn = std::max(mn, run);
        if (it.break_after) run = 0;
      } else if (it.kind != LayoutItemKind::ignored) {
        run = 0;
      }
    }
  }
  auto pos = [](float v) { return std::isfinite(v) ? std::max(v, 0.f) : 0.f; };
  const doc::ParaFormat& pf = wide->props;
  const float extra = pos(pf.indentLeft) + pos(pf.indentRight) + pos(pf.indentFirst);
  return {mn + extra, std::max(mx, mn) + extra};
}

ColumnContent nested_content(PassState& st, const doc::Table& t, uint32_t depth) {
  if (depth >= kMaxContentWidthDepth) return {};
  const std::vector<float>& grid = t.grid;
  float finite_sum = 0;
  for (float g : grid)
    if (std::isfinite(g)) finite_sum += std::max(g, 0.f);
  float v = 0;
  bool cell_widths = false;
  for (const doc::Row& r : t.rows)
    for (const doc::Cell& c : r.cells) cell_widths |= is_set(c.props.width) || is_set(c.props.widthPct);
  if (t.props.width) v = std::isnan(*t.props.width) ? finite_sum : *t.props.width;
  else if (t.props.widthPct || cell_widths) v = finite_sum;
  v = std::isfinite(v) ? std::clamp(v, 0.f, 100000.f) : (v > 0 ? 100000.f : 0.f);
  if (t.props.fixed && v > 0) return {v, v};
  const auto inner = layout_table_content_widths(st, t, depth + 1, layout_table_grid_widths(t, v));
  if (!inner) return {v, v};
  float smin = 0, smax = 0;
  for (const ColumnContent& c : *inner) smin += c.min, smax += c.max;
  return {std::max(smin, v), std::max(smax, v)};
}

}  // namespace

std::optional<std::vector<ColumnContent>> layout_table_content_widths(PassState& st, const doc::Table& t,
                                                                      uint32_t depth,
                                                                      const std::vector<float>& grid) {
  const auto tm = table_margins(t, table_style(st.doc, t));
  const uint32_t n = table_grid_count(t);
  std::vector<ColumnContent> cols(n);
  struct Spanning {
    uint32_t start, span;
    ColumnContent value;
  };
  std::vector<Spanning> spanning;
  bool any = false;
  for (const doc::Row& row : t.rows) {
    uint32_t col = clamp_grid(row.props.gridBefore);
    for (const doc::Cell& cell : row.cells) {
      const uint32_t s = clamp_span(cell.props.span);
      if (cell.props.vmerge != doc::VMerge::continue_) {
        ColumnContent pair;
        for (const doc::SharedBlock& b : cell.blocks) {
          ColumnContent c;
          if (const doc::Paragraph* p = b->para()) c = para_content(st, *p);
          else if (const doc::Table* nested = b->table()) c = nested_content(st, *nested, depth);
          pair.min = std::max(pair.min, c.min);
          pair.max = std::max(pair.max, c.max);
        }
        any |= pair.max > 0;
        const auto m = cell_margins(cell.props, tm);
        pair.min += m[1] + m[3];
        pair.max += m[1] + m[3];
        if (s == 1) {
          if (col < n) cols[col] = {std::max(cols[col].min, pair.min), std::max(cols[col].max, pair.max)};
        } else {
          spanning.push_back({col, s, pair});
        }
      }
      col = sat_add(col, s);
    }
    if (row.props.gridBefore && positive(row.props.wBefore)) {
      const float w = std::min(*row.props.wBefore, 1584.f);
      spanning.push_back({0, clamp_grid(row.props.gridBefore), {w, w}});
    }
    if (row.props.gridAfter && positive(row.props.wAfter)) {
      const float w = std::min(*row.props.wAfter, 1584.f);
      spanning.push_back({col, clamp_grid(row.props.gridAfter), {w, w}});
    }
  }
  if (!any) return std::nullopt;
  const bool proportional = any_preferred_width(t);
  for (const Spanning& e : spanning) {
    if (e.start >= n) continue;
    const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(e.start) + e.span, n));
    const uint32_t k = end - e.start;
    float f = 0, v = 0, gsum = 0;
    for (uint32_t i = e.start; i < end; ++i) {
      f += cols[i].min, v += cols[i].max;
      if (i < grid.size()) gsum += std::isfinite(grid[i]) ? std::clamp(grid[i], 0.f, 100000.f) : 0.f;
    }
    const float dmin = std::max(e.value.min - f, 0.f), dmax = std::max(e.value.max - v, 0.f);
    const bool by_grid = proportional && grid.size() >= end && gsum > 0;
    for (uint32_t i = e.start; i < end; ++i) {
      const float g = by_grid ? (std::isfinite(grid[i]) ? std::clamp(grid[i], 0.f, 100000.f) : 0.f) / gsum
                              : 1.f / static_cast<float>(k);
      cols[i].min += dmin * g;
      cols[i].max += dmax / static_cast<float>(k);
    }
  }
  return cols;
}

namespace {

// Column widths of step after step: grid, target width, read mode, content, limit.
std::vector<float> final_widths(PassState& st, const doc::Table& t, float W, uint32_t depth) {
  const uint32_t n = table_grid_count(t);
  std::vector<float> w = layout_table_grid_widths(t, W);
  float S = 0;
  for (float v : w) S += v;
  float T = S;
  const bool pct = positive(t.props.widthPct);
  const bool pts = !pct && positive(t.props.width);
  if (pct || pts) {
    T = pct ? std::min(*t.props.widthPct / 100.f, 10.f) * W : *t.props.width;
    if (S > 0 && S < 1) {
      for (float& v : w) v = T * (v / S);
    } else {
      const float f = T / std::max(S, 1.f);
      for (float& v : w) v *= f;
    }
  } else if (S > 1.5f * W) {
    if (!t.props.fixed) {
      const float f = W / std::max(S, 1.f);
      for (float& v : w) v *= f;
      T = W;
    }
  }
  if (view_kind(st.options) == ViewKind::reading && W > 0 && W < T) {
    for (float& v : w) v *= W / T;
    T = W;
  }
  if (!t.props.fixed && std::isfinite(W)) {
    const auto content = layout_table_content_widths(st, t, depth, w);
    if (content && content->size() == n) {
      if (!any_preferred_width(t)) {
        float smin = 0, smax = 0;
        for (const ColumnContent& c : *content) smin += c.min, smax += std::max(c.min, c.max);
        float f = 1;
        if (smax > W) f = (W > smin && smax - smin >= 0.01f) ? (W - smin) / (smax - smin) : 0.f;
        for (uint32_t i = 0; i < n; ++i) {
          const ColumnContent& c = (*content)[i];
          w[i] = std::max(c.min + f * (std::max(c.min, c.max) - c.min), 4.f);
        }
      } else {
        float D = 0;
        std::vector<float> slacks;
        for (uint32_t i = 0; i < n; ++i) {
          D += std::max(0.f, (*content)[i].min - w[i]);
          if (w[i] - (*content)[i].min > 0) slacks.push_back(w[i] - (*content)[i].min);
        }
        if (D >= 0.01f) {
          std::sort(slacks.begin(), slacks.end());
          float share = 0;
          std::size_t k = slacks.size();
          for (float s : slacks) {
            share = D / static_cast<float>(k);
            if (!(share > s)) break;
            D -= s;
            --k;
            if (k == 0) break;
          }
          for (uint32_t i = 0; i < n; ++i) {
            const float mn = (*content)[i].min;
            if (w[i] < mn) w[i] = mn;
            else w[i] -= std::min(share, w[i] - mn);
          }
        }
      }
    }
  }
  float sum = 0;
  for (float v : w) sum += v;
  const float cap = std::isnan(T) ? W : std::max(W, T);
  if (sum > cap && sum > 0) {
    for (float& v : w) v *= cap / sum;
  }
  for (float& v : w)
    if (!std::isfinite(v) || v < 0) v = 0;
  return w;
}

float half_border(const std::optional<doc::Border>& b) { return border_drawn(b) ? std::min(b->width, 12.f) * 0.5f : 0.f; }

// The border a table's leading edge shows: the first cell's own, the first row's exceptions',
// then the table's.
std::optional<doc::Border> leading_left(const doc::Table& t) {
  if (!t.rows.empty()) {
    const doc::Row& r = t.rows.front();
    if (!r.cells.empty() && r.cells.front().props.borders && r.cells.front().props.borders->left)
      return r.cells.front().props.borders->left;
    if (r.props.exceptions && r.props.exceptions->borders && r.props.exceptions->borders->left)
      return r.props.exceptions->borders->left;
  }
  return t.props.borders ? t.props.borders->left : std::nullopt;
}

// The left border of the first row's last cell, as a right-to-left table's leading edge.
std::optional<doc::Border> rtl_leading(const doc::Table& t) {
  if (t.rows.empty() || t.rows.front().cells.empty()) return t.props.borders ? t.props.borders->left : std::nullopt;
  const doc::Row& r = t.rows.front();
  const doc::Cell& lastc = r.cells.back();
  if (lastc.props.borders && lastc.props.borders->left) return lastc.props.borders->left;
  if (r.props.exceptions && r.props.exceptions->borders) {
    auto b = r.cells.size() >= 2 ? r.props.exceptions->borders->inside_v : r.props.exceptions->borders->left;
    if (b) return b;
  }
  if (t.props.borders) return r.cells.size() >= 2 ? t.props.borders->inside_v : t.props.borders->left;
  return std::nullopt;
}

float table_x(PassState& st, const doc::Table& t, const std::optional<doc::ResolvedTableStyle>& style, float W,
              float width, std::vector<float>& edges) {
  float x = t.props.indent && std::isfinite(*t.props.indent) ? *t.props.indent : 0.f;
  const bool rtl = t.props.bidiVisual;
  if (st.doc.settings.compatMode < 15) {
    float left = table_margins(t, style)[1];
    if (!t.rows.empty() && !t.rows.front().cells.empty())
      left = cell_margins(t.rows.front().cells.front().props, table_margins(t, style))[1];
    x -= left;
  } else {
    x += half_border(leading_left(t));
    if (rtl) x += half_border(rtl_leading(t));
  }
  const bool reading = view_kind(st.options) == ViewKind::reading;
  const doc::Align align = t.props.align.value_or(doc::Align::left);
  if (reading) {
    const float A = W - std::max(x, 0.f);
    const float H = std::isnan(W) ? width * 0.5f : std::min(width, W) * 0.5f;
    const float R = std::max(std::max(A, H), 1.f);
    if (width > R && align != doc::Align::center && align != doc::Align::right) {
      for (float& e : edges) e *= R / width;
      width = R;
    }
  }
  if (align == doc::Align::center) x = (W - width) / 2;
  else if (align == doc::Align::right) x = rtl ? 0.f : W - width;
  else if (rtl) x = W - width - x;
  if (reading) {
    if (W < width) x = rtl ? W - width : 0.f;
    else x = std::clamp(x, 0.f, W - width);
  }
  return std::isfinite(x) ? x : 0.f;
}

// The table's borders edge by edge over its style's.
doc::Borders merged_borders(const doc::Table& t, const std::optional<doc::ResolvedTableStyle>& style) {
  doc::Borders out;
  if (style && style->parts.borders) out = *style->parts.borders;
  if (t.props.borders) {
    const doc::Borders& own = *t.props.borders;
    for (auto m : {&doc::Borders::top, &doc::Borders::left, &doc::Borders::bottom, &doc::Borders::right,
                   &doc::Borders::between, &doc::Borders::inside_v})
      if (own.*m) out.*m = own.*m;
  }
  return out;
}

// Which conditional regions of the table style apply to a cell: a bit per region.
enum : uint16_t {
  kWhole = 1 << 0, kBand1Vert = 1 << 1, kBand2Vert = 1 << 2, kBand1Horz = 1 << 3, kBand2Horz = 1 << 4,
  kFirstCol = 1 << 5, kLastCol = 1 << 6, kFirstRow = 1 << 7, kLastRow = 1 << 8, kNe = 1 << 9, kNw = 1 << 10,
  kSe = 1 << 11, kSw = 1 << 12
};

uint16_t cell_mask(std::size_t r, std::size_t R, uint32_t c, uint32_t s, uint32_t n, const doc::TableLook& look,
                   uint32_t band, uint32_t col_band) {
  uint16_t m = kWhole;
  const bool header = r == 0 && look.headerRow;
  const bool total = r + 1 == R && look.totalRow && R >= 2;
  const bool first = c == 0 && look.firstColumn;
  const bool last = sat_add(c, s) >= n && look.lastColumn && n >= 2;
  if (band != 0 && look.bandedRows && !header) {
    const std::size_t h = look.headerRow ? 1 : 0;
    const std::size_t k = (r > h ? r - h : 0) / std::min<uint32_t>(std::max<uint32_t>(band, 1), 1000);
    m |= k % 2 == 0 ? kBand1Horz : kBand2Horz;
  }
  if (col_band != 0 && look.bandedColumns && !first) {
    const uint32_t f = look.firstColumn ? 1 : 0;
    const uint32_t k = (c > f ? c - f : 0) / std::min<uint32_t>(std::max<uint32_t>(col_band, 1), 1000);
    m |= k % 2 == 0 ? kBand1Vert : kBand2Vert;
  }
  if (first) m |= kFirstCol;
  if (last) m |= kLastCol;
  if (header) m |= kFirstRow;
  if (total) m |= kLastRow;
  if (header && last) m |= kNe;
  if (header && first) m |= kNw;
  if (total && last) m |= kSe;
  if (total && first) m |= kSw;
  return m;
}

// What the style's regions of one mask give a cell: their borders folded edge by edge in the
// order they apply, and the last fill and vertical alignment any of them sets.
struct RegionSummary {
  uint16_t mask = 0;
  doc::Borders borders;
  std::optional<doc::Rgb> shading;
  std::optional<doc::CellVAlign> valign;
};

RegionSummary region_summary(const doc::ResolvedTableStyle& style, uint16_t mask) {
  using K = doc::TableRegionKind;
  static constexpr std::pair<K, uint16_t> kOrder[] = {
      {K::wholeTable, kWhole}, {K::band1Vert, kBand1Vert}, {K::band2Vert, kBand2Vert}, {K::band1Horz, kBand1Horz},
      {K::band2Horz, kBand2Horz}, {K::firstCol, kFirstCol}, {K::lastCol, kLastCol}, {K::firstRow, kFirstRow},
      {K::lastRow, kLastRow}, {K::neCell, kNe}, {K::nwCell, kNw}, {K::seCell, kSe}, {K::swCell, kSw}};
  RegionSummary out;
  out.mask = mask;
  for (auto [kind, bit] : kOrder) {
    if (!(mask & bit)) continue;
    const doc::TableRegion region = style.parts.region(kind);
    if (region.fill) out.shading = region.fill;
    if (region.vAlign) out.valign = region.vAlign;
    if (kind != K::wholeTable && region.borders) {
      for (auto m : {&doc::Borders::top, &doc::Borders::left, &doc::Borders::bottom, &doc::Borders::right})
        if ((*region.borders).*m) out.borders.*m = (*region.borders).*m;
    }
  }
  return out;
}

// One cell as laid out, before its row's height is known.
struct LaidCell {
  std::vector<PageItem> items;
  std::array<std::optional<doc::Border>, 4> borders;  // top, left, bottom, right
  float left_margin = 0, right_margin = 0;
  uint32_t column = 0, span = 1;
  std::optional<doc::Rgb> shading;
  float height = 0, x = 0, w = 0, content_bottom = 0, content_top = 0;
  doc::CellVAlign valign = doc::CellVAlign::top;
  doc::VMerge vmerge = doc::VMerge::none;
  std::size_t merge_end = 0;  // the last row of the merge this cell starts or continues
};

struct LaidRow {
  std::vector<LaidCell> cells;
  float height = 0, bottom_space = 0, border_below = 0;
};

bool has_continue_at(const std::vector<LaidCell>& cells, uint32_t column) {
  // Cells are in grid order: a binary search on their first column.
  auto it = std::lower_bound(cells.begin(), cells.end(), column,
                             [](const LaidCell& c, uint32_t col) { return c.column < col; });
  return it != cells.end() && it->column == column && it->vmerge == doc::VMerge::continue_;
}

// (first grid column, continues a merge) of every cell of a model row, in order.
std::vector<std::pair<uint32_t, bool>> row_starts(const doc::Table& t, std::size_t r) {
  std::vector<std::pair<uint32_t, bool>> out;
  if (r >= t.rows.size()) return out;
  uint32_t col = clamp_grid(t.rows[r].props.gridBefore);
  for (const doc::Cell& c : t.rows[r].cells) {
    out.emplace_back(col, c.props.vmerge == doc::VMerge::continue_);
    col = sat_add(col, clamp_span(c.props.span));
  }
  return out;
}

bool starts_continue_at(const std::vector<std::pair<uint32_t, bool>>& starts, uint32_t column) {
  auto it = std::lower_bound(starts.begin(), starts.end(), std::pair<uint32_t, bool>{column, false});
  return it != starts.end() && it->first == column && it->second;
}

doc::Rgb rgb_or_black(const std::optional<doc::Rgb>& c) { return c.value_or(doc::Rgb{0, 0, 0}); }
uint32_t rgb_value(const doc::Rgb& c) { return (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2]; }

PageItem rule(const doc::Border& b, float x1, float y1, float x2, float y2) {
  return PageItem{item::Line{b.width, x1, y1, x2, y2, rgb_value(rgb_or_black(b.color)), 0}};
}

PageItem fill(float x, float y, float w, float h, const doc::Rgb& c) {
  auto s = [](float v) { return std::isfinite(v) ? v : 0.f; };
  return PageItem{item::Rect{s(x), s(y), std::max(s(w), 0.f), std::max(s(h), 0.f), rgb_value(c), 0}};
}

}  // namespace

float layout_table_edge_offset(const PassState& st, const doc::Table& t) {
  const bool compat15 = st.doc.settings.compatMode >= 15;
  if (!t.props.bidiVisual) {
    if (!compat15) {
      const auto style = table_style(st.doc, t);
      float left = table_margins(t, style)[1];
      if (!t.rows.empty() && !t.rows.front().cells.empty())
        left = cell_margins(t.rows.front().cells.front().props, table_margins(t, style))[1];
      const float indent = t.props.indent && std::isfinite(*t.props.indent) ? *t.props.indent : 0.f;
      return left - indent;
    }
    return -half_border(leading_left(t));
  }
  if (!compat15) return 0.f;
  return half_border(rtl_leading(t)) - (border_drawn(leading_left(t)) ? 0.f : 0.72f);
}

TableLayout layout_table(PassState& st, const doc::StoryRef& story, const doc::Table& t, const doc::BlockPath& path,
                         float W, uint32_t depth, RowSelection sel) {
  TableLayout out;
  const uint32_t n = table_grid_count(t);
  std::vector<float> widths = final_widths(st, t, W, depth);
  std::vector<float> edges(static_cast<std::size_t>(n) + 1, 0.f);
  for (uint32_t i = 0; i < n; ++i) edges[i + 1] = edges[i] + widths[i];
  float width = edges[n];
  const std::optional<doc::ResolvedTableStyle> style = table_style(st.doc, t);
  out.x = table_x(st, t, style, W, width, edges);
  width = edges[n];
  out.width = width;
  out.columns = std::move(widths);

  const auto tm = table_margins(t, style);
  const doc::Borders table_borders = merged_borders(t, style);
  const uint32_t band = style ? style->parts.bandSize.value_or(0) : 0;
  const uint32_t col_band = style ? style->parts.colBandSize.value_or(0) : 0;
  std::vector<RegionSummary> summaries;  // one per mask met, found by a short search
  static const RegionSummary kNoRegions;
  const std::size_t R = t.rows.size();
  const std::size_t laid = sel.kind == RowSelection::Kind::first_rows ? std::min<uint64_t>(sel.count, R) : R;
  std::vector<LaidRow> rows(laid);
  // The merges that go on past the laid-out rows.
  const std::vector<std::pair<uint32_t, bool>> beyond = row_starts(t, laid);
  for (std::size_t r = 0; r < laid; ++r) {
    const doc::Row& row = t.rows[r];
    const std::vector<std::pair<uint32_t, bool>> starts = row_starts(t, r);
    LaidRow& lr = rows[r];
    float mt = 0, mb = 0;
    for (const doc::Cell& c : row.cells) {
      const auto m = cell_margins(c.props, tm);
      mt = std::max(mt, m[0]);
      mb = std::max(mb, m[2]);
    }
    uint32_t col = clamp_grid(row.props.gridBefore);
    bool all_hidden = !row.cells.empty();
    float max_min_height = 0;
    lr.cells.reserve(row.cells.size());
    for (std::size_t ci = 0; ci < row.cells.size(); ++ci) {
      const doc::Cell& cell = row.cells[ci];
      LaidCell lc;
      lc.span = clamp_span(cell.props.span);
      lc.column = col;
      lc.merge_end = r;
      float x0 = edges[std::min<uint32_t>(col, n)], x1 = edges[std::min<uint64_t>(uint64_t{col} + lc.span, n)];
      if (t.props.bidiVisual) {
        const float a = std::max(width - x1, 0.f), b = std::max(width - x0, 0.f);
        x0 = a, x1 = b;
      }
      lc.x = x0;
      lc.w = x1 - x0;
      const auto m = cell_margins(cell.props, tm);
      lc.left_margin = m[1];
      lc.right_margin = m[3];
      const float cw = std::max(lc.w - m[1] - m[3], 4.f);
      const RegionSummary* regions = &kNoRegions;
      if (style) {
        const uint16_t mask = cell_mask(r, R, col, lc.span, n, t.props.look, band, col_band);
        auto it = std::find_if(summaries.begin(), summaries.end(), [&](const RegionSummary& x) { return x.mask == mask; });
        if (it == summaries.end()) {
          summaries.push_back(region_summary(*style, mask));
          it = summaries.end() - 1;
        }
        regions = &*it;
      }
      lc.borders = layout_cell_borders(t, r, ci, n, col, table_borders, regions->borders);
      if (t.props.bidiVisual) std::swap(lc.borders[1], lc.borders[3]);
      lc.shading = cell.props.shading ? cell.props.shading : regions->shading ? regions->shading : t.props.shading;
      lc.valign = cell.props.valign ? *cell.props.valign : regions->valign.value_or(doc::CellVAlign::top);
      lc.vmerge = cell.props.vmerge;
      // The rule above: the cell's own, else the widest bottom rule of the cells above it.
      float top = 0;
      if (border_drawn(lc.borders[0])) {
        top = border_space(lc.borders[0]);
      } else if (lc.vmerge != doc::VMerge::continue_ && r > 0) {
        const auto& prev = rows[r - 1].cells;
        auto it = std::partition_point(prev.begin(), prev.end(),
                                       [&](const LaidCell& a) { return sat_add(a.column, a.span) <= col; });
        for (; it != prev.end() && it->column < sat_add(col, lc.span); ++it) {
          if (it->vmerge != doc::VMerge::none && starts_continue_at(starts, it->column)) continue;
          top = std::max(top, border_space(it->borders[2]));
        }
      }
      const float e = r + 1 == R ? border_space(lc.borders[2]) : 0.f;
      if (r + 1 != R) lr.border_below = std::max(lr.border_below, border_space(lc.borders[2]));
      const float minimum = e + top + mt + mb;
      max_min_height = std::max(max_min_height, minimum);
      float content = 0;
      const bool hidden = cell.props.hideMark && ends_empty_paragraph(cell);
      if (lc.vmerge != doc::VMerge::continue_) {
        doc::BlockPath cell_path = path;
        cell_path.push_back(static_cast<uint32_t>(r));
        cell_path.push_back(static_cast<uint32_t>(ci));
        LaidStory s = layout_block_flow(st, cell.blocks, story, cell_path, cw, depth);
        content = hidden ? 0.f : s.height;
        for (PageItem& it : s.items) layout_item_translate(it, x0 + m[1], top + mt);
        lc.items = std::move(s.items);
      }
      if (!(lc.vmerge == doc::VMerge::continue_ || hidden)) all_hidden = false;
      lc.content_top = top + mt;
      lc.height = content + minimum;
      lc.content_bottom = lc.height - mb - e;
      if (lc.vmerge != doc::VMerge::restart) lr.height = std::max(lr.height, lc.height);
      lr.bottom_space = std::max(lr.bottom_space, mb + e);
      lr.cells.push_back(std::move(lc));
      col = sat_add(col, lr.cells.back().span);
    }
    const std::optional<float> h = row.props.height && std::isfinite(*row.props.height)
                                       ? std::optional<float>(std::min(*row.props.height, 1584.f))
                                       : std::nullopt;
    const bool exact = row.props.heightRule == doc::HeightRule::exact && h && *h > 0;
    if (exact) lr.height = *h + mb;
    else if (h && *h > 0) lr.height = std::max(lr.height, *h + max_min_height);
    if (!exact && !all_hidden) lr.height = std::max(lr.height, 4.f);
  }

  // Vertical merges: a merged cell taller than its rows lengthens the last of them.
  for (std::size_t r = 0; r < laid; ++r) {
    for (LaidCell& c : rows[r].cells) {
      if (c.vmerge != doc::VMerge::restart) continue;
      std::size_t j = r;
      float sum = rows[r].height;
      while (j + 1 < laid && has_continue_at(rows[j + 1].cells, c.column)) {
        ++j;
        sum += rows[j].height;
      }
      c.merge_end = j;
      for (std::size_t k = r + 1; k <= j; ++k) {
        auto it = std::lower_bound(rows[k].cells.begin(), rows[k].cells.end(), c.column,
                                   [](const LaidCell& a, uint32_t col) { return a.column < col; });
        it->merge_end = j;
      }
      const bool goes_on = j + 1 == laid && laid < R && starts_continue_at(beyond, c.column);
      if (!goes_on && sum < c.height) rows[j].height += c.height - sum;
    }
  }
  // Heights of rows a..b (inclusive) in constant time.
  std::vector<double> prefix(laid + 1, 0.0);
  for (std::size_t r = 0; r < laid; ++r) prefix[r + 1] = prefix[r] + rows[r].height;
  auto span_height = [&](std::size_t a, std::size_t b) { return static_cast<float>(prefix[b + 1] - prefix[a]); };

  // Row records.
  std::vector<std::optional<doc::Rgb>> merge_shading(n);
  for (std::size_t r = 0; r < laid; ++r) {
    const bool emit = sel.kind != RowSelection::Kind::one_row || sel.row == r;
    LaidRow& lr = rows[r];
    const doc::Row& row = t.rows[r];
    if (!emit) {
      for (const LaidCell& c : lr.cells)
        if (c.vmerge == doc::VMerge::restart && c.column < n) merge_shading[c.column] = c.shading;
      continue;
    }
    TableRowLayout tr;
    tr.height = lr.height;
    tr.bottom_reserve = lr.bottom_space;
    tr.border_below = lr.border_below;
    const bool exact = row.props.heightRule == doc::HeightRule::exact && row.props.height && *row.props.height > 0;
    for (std::size_t ci = 0; ci < lr.cells.size(); ++ci) {
      LaidCell& c = lr.cells[ci];
      const bool cont = c.vmerge == doc::VMerge::continue_;
      const bool restart = c.vmerge == doc::VMerge::restart;
      float H = restart ? span_height(r, c.merge_end) : lr.height;
      float Hp = H;
      if (restart && sel.kind == RowSelection::Kind::one_row) Hp = std::min(H, std::isnan(sel.limit) ? 0.f : std::max(0.f, sel.limit));
      TableCellLayout cl;
      cl.item_first = tr.items.size();
      cl.content_top = c.content_top;
      if (!cont) {
        if (c.shading) tr.items.push_back(fill(c.x, 0, c.w, H, *c.shading));
        float offset = 0;
        if (c.valign != doc::CellVAlign::top)
          offset = std::max(0.f, (Hp - c.height) * (c.valign == doc::CellVAlign::center ? 0.5f : 1.f));
        const uint64_t first = tr.items.size();
        for (PageItem& it : c.items) {
          layout_item_translate(it, 0, offset);
          tr.items.push_back(std::move(it));
        }
        cl.content_bottom = offset + c.content_bottom;
        if (offset > 0)
          cl.alignment = CellAlignment{first, tr.items.size(), offset, c.height,
                                       static_cast<uint8_t>(c.valign == doc::CellVAlign::center ? 1 : 2)};
      }
      const auto& b = c.borders;
      auto half = [](const std::optional<doc::Border>& x) {
        return border_drawn(x) ? std::max(x->width, x->style == doc::BorderStyle::thick ? 1.5f : 0.25f) * 0.5f : 0.f;
      };
      const float xl = c.x - half(b[1]), xr = c.x + c.w + half(b[3]);
      if (border_drawn(b[0]) && !cont) tr.items.push_back(rule(*b[0], xl, 0, xr, 0));
      bool held_back = false;
      if (restart || cont) {
        const bool ends = c.merge_end == r && !(r + 1 == laid && laid < R && starts_continue_at(beyond, c.column));
        if (restart && c.column < n) merge_shading[c.column] = c.shading;
        if (!ends) {
          tr.continuing_merges.emplace_back(c.x, c.w);
          if (border_drawn(b[2])) tr.bottom_rules.push_back(rule(*b[2], xl, lr.height, xr, lr.height));
          held_back = true;
        } else if (cont) {
          tr.ending_merges.emplace_back(c.x, c.w);
        }
      }
      if (border_drawn(b[2]) && !held_back) tr.items.push_back(rule(*b[2], xl, lr.height, xr, lr.height));
      if (cont) {
        const float bh = span_height(r, std::max(c.merge_end, r));
        if (c.column < n && merge_shading[c.column]) tr.backgrounds.push_back(fill(c.x, 0, c.w, bh, *merge_shading[c.column]));
        if (border_drawn(b[0])) tr.backgrounds.push_back(rule(*b[0], xl, 0, xr, 0));
      }
      if (border_drawn(b[1])) tr.items.push_back(rule(*b[1], c.x, 0, c.x, lr.height));
      if (border_drawn(b[3])) tr.items.push_back(rule(*b[3], c.x + c.w, 0, c.x + c.w, lr.height));
      const bool overflow = (exact && c.height > H + 0.01f) || (t.props.fixed && c.w - c.left_margin - c.right_margin < 4);
      item::CellRegion region{path, story, c.x, 0, c.w, cont ? lr.height : H, r, ci, false};
      region.merged_continue = cont;
      region.overflow = overflow;
      tr.items.push_back(PageItem{std::move(region)});
      cl.item_end = tr.items.size();
      tr.cells.push_back(cl);
    }
    out.rows.push_back(std::move(tr));
  }
  return out;
}

TableBorderContext layout_table_border_context(const doc::Document& d, const doc::Table& t) {
  TableBorderContext c;
  c.style = table_style(d, t);
  c.borders = merged_borders(t, c.style);
  c.table = &t;
  c.grid_count = table_grid_count(t);
  return c;
}

std::array<std::optional<doc::Border>, 4> layout_cell_borders_at(const TableBorderContext& c, std::size_t r,
                                                                   std::size_t k) {
  if (!c.table || r >= c.table->rows.size() || k >= c.table->rows[r].cells.size()) return {};
  const doc::Table& t = *c.table;
  const uint32_t start = t.column_of_cell(r, k);
  doc::Borders region;
  if (c.style) {
    const uint32_t span = clamp_span(t.rows[r].cells[k].props.span);
    const uint16_t mask = cell_mask(r, t.rows.size(), start, span, c.grid_count, t.props.look,
                                    c.style->parts.bandSize.value_or(0), c.style->parts.colBandSize.value_or(0));
    region = region_summary(*c.style, mask).borders;
  }
  return layout_cell_borders(t, r, k, c.grid_count, start, c.borders, region);
}

std::array<float, 4> layout_cell_margins_at(const doc::Document& d, const doc::Table& t, std::size_t r,
                                            std::size_t k) {
  const auto tm = table_margins(t, table_style(d, t));
  if (r >= t.rows.size() || k >= t.rows[r].cells.size()) return tm;
  return cell_margins(t.rows[r].cells[k].props, tm);
}

}  // namespace penloom::layout
