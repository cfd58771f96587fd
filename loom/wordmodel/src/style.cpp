#include "loom/wordmodel/style.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "loom/wordmodel/table.hpp"

namespace loom::wordmodel {

namespace {

thread_local const StyleLookupScope* t_lookup = nullptr;

// Below this many styles a linear search is as quick as the index.
constexpr std::size_t kIndexedStyles = 16;

}  // namespace

StyleLookupScope::StyleLookupScope(const std::vector<Style>& styles)
    : styles_(&styles), data_(styles.data()), size_(styles.size()), outer_(t_lookup) {
  if (styles.size() >= kIndexedStyles) {
    index_.reserve(styles.size());
    for (const Style& s : styles) index_.try_emplace(s.id, &s);  // the first of an id wins
  }
  t_lookup = this;
}

StyleLookupScope::~StyleLookupScope() { t_lookup = outer_; }

const Style* StyleLookupScope::find(const std::vector<Style>& styles, std::string_view id) const {
  for (const StyleLookupScope* s = this; s; s = s->outer_) {
    // A list that moved or grew since the index was built is searched, not trusted.
    if (s->styles_ != &styles || s->data_ != styles.data() || s->size_ != styles.size() || s->index_.empty())
      continue;
    const auto it = s->index_.find(id);
    return it == s->index_.end() ? nullptr : it->second;
  }
  for (const Style& s : styles)
    if (s.id == id) return &s;
  return nullptr;
}

const Style* wordmodel_find_style(const std::vector<Style>& styles, std::string_view id) {
  if (t_lookup && styles.size() >= kIndexedStyles) return t_lookup->find(styles, id);
  for (const Style& s : styles)
    if (s.id == id) return &s;
  return nullptr;
}

std::vector<const Style*> wordmodel_style_chain(const std::vector<Style>& styles, std::string_view id) {
  std::vector<const Style*> chain;
  const Style* cur = wordmodel_find_style(styles, id);
  while (cur) {
    bool seen = std::any_of(chain.begin(), chain.end(), [&](const Style* s) { return s->id == cur->id; });
    if (seen) break;  // a cycle: the repeated style is not added again
    chain.push_back(cur);
    if (!cur->basedOn) break;
    const Style* parent = wordmodel_find_style(styles, *cur->basedOn);
    if (!parent || chain.size() >= kMaxStyleChain) break;
    cur = parent;
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

std::optional<std::vector<TabStop>> wordmodel_merge_tab_stops(const std::optional<std::vector<TabStop>>& acc,
                                                              const std::optional<std::vector<TabStop>>& next) {
  if (!next) return acc;
  if (!acc) return next;
  std::vector<TabStop> out;
  for (const TabStop& a : *acc) {
    bool near = std::any_of(next->begin(), next->end(),
                            [&](const TabStop& n) { return std::fabs(n.pos - a.pos) < 0.5f; });
    if (!near) out.push_back(a);
  }
  out.insert(out.end(), next->begin(), next->end());
  return out;
}

ParaCharProps wordmodel_resolve_paragraph_style(const std::vector<Style>& styles, std::string_view id,
                                                ParaProps para, CharProps chr) {
  if (!wordmodel_find_style(styles, id)) id = "Normal";
  for (const Style* s : wordmodel_style_chain(styles, id)) {
    if (s->kind != StyleKind::Paragraph) continue;
    ParaProps layer = s->para;
    layer.tabs = wordmodel_merge_tab_stops(para.tabs, layer.tabs);
    para.apply(layer);
    chr.apply(s->chr);
  }
  para.style.reset();
  return {std::move(para), std::move(chr)};
}

CharProps wordmodel_style_run_props(const std::vector<Style>& styles, std::optional<std::string_view> para_style,
                                    std::optional<std::string_view> char_style, CharProps start) {
  CharProps chr =
      wordmodel_resolve_paragraph_style(styles, para_style.value_or("Normal"), ParaProps{}, std::move(start)).chr;
  if (char_style)
    for (const Style* s : wordmodel_style_chain(styles, *char_style))
      if (s->kind == StyleKind::Paragraph || s->kind == StyleKind::Character) chr.apply(s->chr);
  return chr;
}

void wordmodel_style_sheet_upsert(StyleSheet& sheet, Style style) {
  for (Style& s : sheet.styles)
    if (s.id == style.id) {
      s = std::move(style);
      return;
    }
  sheet.styles.push_back(std::move(style));
}

StyleSheet wordmodel_style_sheet_empty() {
  StyleSheet s;
  s.defaultParaPresent = true;
  return s;
}

// ---- Table style regions ----

std::optional<TableRegion> wordmodel_table_region_from_name(std::string_view name) {
  return enum_from_name<TableRegion>(name);
}

namespace {

struct Named {
  CharProps TableStyleParts::* chr;
  std::optional<Rgb> TableStyleParts::* fill;
  std::optional<Borders> TableStyleParts::* borders;
};

std::optional<Named> named_fields(TableRegion r) {
  using P = TableStyleParts;
  switch (r) {
    case TableRegion::FirstRow: return Named{&P::headerChr, &P::headerFill, &P::headerBorders};
    case TableRegion::FirstCol: return Named{&P::firstColChr, &P::firstColFill, &P::firstColBorders};
    case TableRegion::LastCol: return Named{&P::lastColChr, &P::lastColFill, &P::lastColBorders};
    case TableRegion::Band1Vert: return Named{&P::colBandChr, &P::colBandFill, &P::colBandBorders};
    case TableRegion::Band1Horz: return Named{&P::bandChr, &P::bandFill, &P::bandBorders};
    default: return std::nullopt;
  }
}

void overlay_borders(std::optional<Borders>& lower, const std::optional<Borders>& upper) {
  if (!upper) return;
  if (!lower) {
    lower = upper;
    return;
  }
  auto side = [](std::optional<Border>& l, const std::optional<Border>& u) {
    if (u) l = u;
  };
  side(lower->top, upper->top);
  side(lower->left, upper->left);
  side(lower->bottom, upper->bottom);
  side(lower->right, upper->right);
  side(lower->between, upper->between);
  side(lower->inside_v, upper->inside_v);
}

}  // namespace

PartFormat wordmodel_table_region_format(const TableStyleParts& p, TableRegion region) {
  auto it = p.regions.find(region);
  PartFormat e = it == p.regions.end() ? PartFormat{} : it->second;
  switch (region) {
    case TableRegion::WholeTable: {
      PartFormat f;
      f.fill = p.fill;
      f.borders = p.borders;
      f.vAlign = e.vAlign;
      return f;
    }
    case TableRegion::LastRow: {
      PartFormat f;
      f.chr = p.totalChr;
      f.fill = p.totalFill;
      if (p.totalBorders) {
        f.borders = p.totalBorders;
        if (!f.borders->top) f.borders->top = p.totalBorderTop;
      } else if (p.totalBorderTop) {
        f.borders = Borders{};
        f.borders->top = p.totalBorderTop;
      }
      f.align = e.align;
      f.vAlign = e.vAlign;
      return f;
    }
    default: break;
  }
  if (auto n = named_fields(region)) {
    PartFormat f;
    f.chr = p.*(n->chr);
    f.fill = p.*(n->fill);
    f.borders = p.*(n->borders);
    f.align = e.align;
    f.vAlign = e.vAlign;
    return f;
  }
  return e;
}

void wordmodel_set_table_region_format(TableStyleParts& p, TableRegion region, PartFormat f) {
  PartFormat rest;
  switch (region) {
    case TableRegion::WholeTable:
      p.fill = f.fill;
      p.borders = f.borders;
      rest.vAlign = f.vAlign;
      break;
    case TableRegion::LastRow:
      p.totalChr = f.chr;
      p.totalFill = f.fill;
      if (f.borders) {
        p.totalBorderTop = f.borders->top;
        Borders others = *f.borders;
        others.top.reset();
        if (others == Borders{})
          p.totalBorders.reset();
        else
          p.totalBorders = others;
      } else {
        p.totalBorderTop.reset();
        p.totalBorders.reset();
      }
      rest.align = f.align;
      rest.vAlign = f.vAlign;
      break;
    default:
      if (auto n = named_fields(region)) {
        p.*(n->chr) = f.chr;
        p.*(n->fill) = f.fill;
        p.*(n->borders) = f.borders;
        rest.align = f.align;
        rest.vAlign = f.vAlign;
      } else {
        rest = std::move(f);
      }
  }
  if (wordmodel_region_format_is_empty(rest))
    p.regions.erase(region);
  else
    p.regions[region] = std::move(rest);
}

void wordmodel_region_format_overlay(PartFormat& lower, const PartFormat& upper) {
  lower.chr.apply(upper.chr);
  if (upper.fill) lower.fill = upper.fill;
  if (upper.align) lower.align = upper.align;
  if (upper.vAlign) lower.vAlign = upper.vAlign;
  overlay_borders(lower.borders, upper.borders);
}

bool wordmodel_region_format_is_empty(const PartFormat& f) {
  return f.chr.is_empty() && !f.fill && !f.borders && !f.align && !f.vAlign;
}

void wordmodel_table_parts_overlay(TableStyleParts& l, const TableStyleParts& u) {
  overlay_borders(l.borders, u.borders);
  overlay_borders(l.headerBorders, u.headerBorders);
  overlay_borders(l.bandBorders, u.bandBorders);
  overlay_borders(l.firstColBorders, u.firstColBorders);
  overlay_borders(l.lastColBorders, u.lastColBorders);
  overlay_borders(l.totalBorders, u.totalBorders);
  overlay_borders(l.colBandBorders, u.colBandBorders);
  auto take = [](auto& dst, const auto& src) {
    if (src) dst = src;
  };
  take(l.fill, u.fill);
  take(l.headerFill, u.headerFill);
  take(l.bandFill, u.bandFill);
  take(l.firstColFill, u.firstColFill);
  take(l.lastColFill, u.lastColFill);
  take(l.totalFill, u.totalFill);
  take(l.colBandFill, u.colBandFill);
  take(l.cellMargins, u.cellMargins);
  take(l.indent, u.indent);
  take(l.bandSize, u.bandSize);
  take(l.colBandSize, u.colBandSize);
  take(l.totalBorderTop, u.totalBorderTop);
  l.headerChr.apply(u.headerChr);
  l.bandChr.apply(u.bandChr);
  l.firstColChr.apply(u.firstColChr);
  l.totalChr.apply(u.totalChr);
  l.lastColChr.apply(u.lastColChr);
  l.colBandChr.apply(u.colBandChr);
  for (const auto& [region, fmt] : u.regions) wordmodel_region_format_overlay(l.regions[region], fmt);
}

std::optional<ResolvedTableStyle> wordmodel_resolved_table_style(const std::vector<Style>& styles,
                                                                 std::string_view id) {
  std::vector<const Style*> kept;
  for (const Style* s : wordmodel_style_chain(styles, id))
    if (s->kind == StyleKind::Table) kept.push_back(s);
  if (kept.empty() || kept.back()->id != id) return std::nullopt;
  ResolvedTableStyle r;
  for (const Style* s : kept) {
    r.para.apply(s->para);
    r.chr.apply(s->chr);
    if (s->table) wordmodel_table_parts_overlay(r.parts, *s->table);
  }
  r.para.style.reset();
  r.chr.style.reset();
  return r;
}

std::optional<std::vector<std::vector<CharProps>>> wordmodel_table_cell_run_props(const std::vector<Style>& styles,
                                                                                  const Table& table) {
  if (!table.props.style) return std::nullopt;
  auto resolved = wordmodel_resolved_table_style(styles, *table.props.style);
  if (!resolved) return std::nullopt;
  const TableStyleParts& parts = resolved->parts;
  auto span_of = [](uint32_t s) { return std::min<uint64_t>(s == 0 ? 1 : s, 63); };

  uint64_t cols = 0;
  for (const Row& r : table.rows) {
    uint64_t n = std::min<uint64_t>(r.props.gridBefore, 63) + std::min<uint64_t>(r.props.gridAfter, 63);
    for (const Cell& c : r.cells) n += span_of(c.props.span);
    cols = std::max(cols, n);
  }
  cols = std::max<uint64_t>(cols, table.grid.size());
  cols = std::clamp<uint64_t>(cols, 1, 63);

  const TableLook& look = table.props.look;
  const std::size_t nrows = table.rows.size();
  bool first_row_on = look.headerRow;
  bool last_row_on = look.totalRow && nrows >= 2;
  bool first_col_on = look.firstColumn;
  bool last_col_on = look.lastColumn && cols >= 2;
  uint64_t band = parts.bandSize ? std::min<uint64_t>(*parts.bandSize, 1000) : 0;
  uint64_t col_band = parts.colBandSize ? std::min<uint64_t>(*parts.colBandSize, 1000) : 0;
  bool row_bands = look.bandedRows && band > 0;
  bool col_bands = look.bandedColumns && col_band > 0;

  constexpr TableRegion kOrder[] = {TableRegion::WholeTable, TableRegion::Band1Vert, TableRegion::Band2Vert,
                                    TableRegion::Band1Horz,  TableRegion::Band2Horz, TableRegion::FirstCol,
                                    TableRegion::LastCol,    TableRegion::FirstRow,  TableRegion::LastRow,
                                    TableRegion::NeCell,     TableRegion::NwCell,    TableRegion::SeCell,
                                    TableRegion::SwCell};
  std::map<uint32_t, CharProps> cache;  // by region set
  std::vector<std::vector<CharProps>> out;
  out.reserve(nrows);
  for (std::size_t r = 0; r < nrows; ++r) {
    const Row& row = table.rows[r];
    std::vector<CharProps> cells;
    cells.reserve(row.cells.size());
    uint64_t c = std::min<uint64_t>(row.props.gridBefore, 63);
    for (const Cell& cell : row.cells) {
      uint64_t end = c + span_of(cell.props.span);
      bool H = r == 0 && first_row_on;
      bool T = r + 1 == nrows && last_row_on;
      bool F = c == 0 && first_col_on;
      bool L = end >= cols && last_col_on;
      uint32_t set = 1u << static_cast<int>(TableRegion::WholeTable);
      auto add = [&](TableRegion g) { set |= 1u << static_cast<int>(g); };
      if (H) add(TableRegion::FirstRow);
      if (T) add(TableRegion::LastRow);
      if (F) add(TableRegion::FirstCol);
      if (L) add(TableRegion::LastCol);
      if (row_bands && !H) {
        uint64_t R = first_row_on ? (r == 0 ? 0 : r - 1) : r;
        add((R / band) % 2 == 0 ? TableRegion::Band1Horz : TableRegion::Band2Horz);
      }
      if (col_bands && !F) {
        uint64_t K = first_col_on ? (c == 0 ? 0 : c - 1) : c;
        add((K / col_band) % 2 == 0 ? TableRegion::Band1Vert : TableRegion::Band2Vert);
      }
      if (H && F) add(TableRegion::NwCell);
      if (H && L) add(TableRegion::NeCell);
      if (T && F) add(TableRegion::SwCell);
      if (T && L) add(TableRegion::SeCell);
      auto it = cache.find(set);
      if (it == cache.end()) {
        CharProps props;
        for (TableRegion g : kOrder) {
          if (!(set & (1u << static_cast<int>(g)))) continue;
          if (g == TableRegion::WholeTable)
            props.apply(resolved->chr);
          else
            props.apply(wordmodel_table_region_format(parts, g).chr);
        }
        it = cache.emplace(set, std::move(props)).first;
      }
      cells.push_back(it->second);
      c = end;
    }
    out.push_back(std::move(cells));
  }
  return out;
}

CellBorders wordmodel_table_cell_borders(const std::vector<RegionBorders>& entries, uint32_t row, uint32_t row_count,
                                         bool first_col, bool last_col) {
  CellBorders out;
  auto put = [](std::optional<Border>& dst, const std::optional<Border>& cand) {
    if (cand) dst = cand;
  };
  for (const auto& [region, b] : entries) {
    switch (region) {
      case TableRegion::FirstRow:
      case TableRegion::LastRow:
      case TableRegion::Band1Horz:
      case TableRegion::Band2Horz:
        put(out.top, b.top);
        put(out.bottom, b.bottom);
        put(out.left, first_col ? b.left : b.inside_v);
        put(out.right, last_col ? b.right : b.inside_v);
        break;
      case TableRegion::FirstCol:
      case TableRegion::LastCol:
      case TableRegion::Band1Vert:
      case TableRegion::Band2Vert:
        put(out.left, b.left);
        put(out.right, b.right);
        put(out.top, row > 0 ? b.between : b.top);
        put(out.bottom, row + 1 < row_count ? b.between : b.bottom);
        break;
      default:
        put(out.top, b.top);
        put(out.left, b.left);
        put(out.bottom, b.bottom);
        put(out.right, b.right);
    }
  }
  return out;
}

}  // namespace loom::wordmodel
