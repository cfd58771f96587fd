// Table style parts: the chain overlay and the region view over named fields and the map.

#include <type_traits>

#include "penloom/doc/records.hpp"

namespace penloom::doc {

namespace {

void overlay_borders(std::optional<Borders>& target, const std::optional<Borders>& patch) {
  if (!patch) return;
  if (!target) {
    target = patch;
    return;
  }
  for (auto side : {&Borders::top, &Borders::left, &Borders::bottom, &Borders::right, &Borders::between, &Borders::inside_v})
    if ((*patch).*side) (*target).*side = (*patch).*side;
}

template <class T> void replace_if(std::optional<T>& target, const std::optional<T>& patch) {
  if (patch) target = patch;
}

// The named fields of the regions that have them.
template <class P> struct Named {
  using Chr = std::conditional_t<std::is_const_v<P>, const CharProps, CharProps>;
  using Fill = std::conditional_t<std::is_const_v<P>, const std::optional<Rgb>, std::optional<Rgb>>;
  using Box = std::conditional_t<std::is_const_v<P>, const std::optional<Borders>, std::optional<Borders>>;
  Chr* chr;
  Fill* fill;
  Box* borders;
};

template <class P> std::optional<Named<P>> named(P& p, TableRegionKind k) {
  switch (k) {
    case TableRegionKind::wholeTable: return Named<P>{nullptr, &p.fill, &p.borders};
    case TableRegionKind::firstRow: return Named<P>{&p.headerChr, &p.headerFill, &p.headerBorders};
    case TableRegionKind::lastRow: return Named<P>{&p.totalChr, &p.totalFill, &p.totalBorders};
    case TableRegionKind::firstCol: return Named<P>{&p.firstColChr, &p.firstColFill, &p.firstColBorders};
    case TableRegionKind::lastCol: return Named<P>{&p.lastColChr, &p.lastColFill, &p.lastColBorders};
    case TableRegionKind::band1Vert: return Named<P>{&p.colBandChr, &p.colBandFill, &p.colBandBorders};
    case TableRegionKind::band1Horz: return Named<P>{&p.bandChr, &p.bandFill, &p.bandBorders};
    default: return std::nullopt;
  }
}

}  // namespace

void TableRegion::apply(const TableRegion& patch) {
  chr.apply(patch.chr);
  replace_if(fill, patch.fill);
  overlay_borders(borders, patch.borders);
  replace_if(align, patch.align);
  replace_if(vAlign, patch.vAlign);
}

void TableStyleParts::apply(const TableStyleParts& p) {
  for (auto f : {&TableStyleParts::borders, &TableStyleParts::headerBorders, &TableStyleParts::bandBorders,
                 &TableStyleParts::firstColBorders, &TableStyleParts::lastColBorders, &TableStyleParts::totalBorders,
                 &TableStyleParts::colBandBorders})
    overlay_borders(this->*f, p.*f);
  replace_if(totalBorderTop, p.totalBorderTop);
  replace_if(cellMargins, p.cellMargins);
  replace_if(bandSize, p.bandSize);
  replace_if(colBandSize, p.colBandSize);
  for (auto f : {&TableStyleParts::fill, &TableStyleParts::headerFill, &TableStyleParts::bandFill,
                 &TableStyleParts::firstColFill, &TableStyleParts::lastColFill, &TableStyleParts::totalFill,
                 &TableStyleParts::colBandFill})
    replace_if(this->*f, p.*f);
  for (auto f : {&TableStyleParts::headerChr, &TableStyleParts::bandChr, &TableStyleParts::firstColChr,
                 &TableStyleParts::totalChr, &TableStyleParts::lastColChr, &TableStyleParts::colBandChr})
    (this->*f).apply(p.*f);
  for (const auto& [kind, r] : p.regions) regions[kind].apply(r);
}

TableRegion TableStyleParts::region(TableRegionKind k) const {
  auto m = regions.find(k);
  TableRegion out;
  auto n = named(*this, k);
  if (!n) return m == regions.end() ? TableRegion{} : m->second;
  if (n->chr) out.chr = *n->chr;
  out.fill = *n->fill;
  out.borders = *n->borders;
  if (k == TableRegionKind::lastRow && totalBorderTop) {
    if (!totalBorders) {
      out.borders = Borders{};
      out.borders->top = totalBorderTop;
    } else if (!totalBorders->top) {
      out.borders->top = totalBorderTop;
    }
  }
  if (m != regions.end()) {
    out.vAlign = m->second.vAlign;
    if (k != TableRegionKind::wholeTable) out.align = m->second.align;
  }
  return out;
}

void TableStyleParts::set_region(TableRegionKind k, TableRegion r) {
  TableRegion residue;
  if (auto n = named(*this, k)) {
    if (n->chr) *n->chr = std::move(r.chr);
    *n->fill = r.fill;
    if (k == TableRegionKind::lastRow) {
      totalBorderTop.reset();
      totalBorders.reset();
      if (r.borders) {
        totalBorderTop = r.borders->top;
        Borders rest = *r.borders;
        rest.top.reset();
        if (rest.left || rest.bottom || rest.right || rest.between || rest.inside_v) totalBorders = rest;
      }
    } else {
      *n->borders = r.borders;
    }
    residue.vAlign = r.vAlign;
    if (k != TableRegionKind::wholeTable) residue.align = r.align;
  } else {
    residue = std::move(r);
  }
  if (residue.is_empty()) regions.erase(k);
  else regions.insert_or_assign(k, std::move(residue));
}

TableRegion Style::table_region(TableRegionKind k) const {
  TableRegion r = table ? table->region(k) : TableRegion{};
  if (k == TableRegionKind::wholeTable) {
    r.chr = chr;
    r.align = para.align;
  }
  return r;
}

void Style::set_table_region(TableRegionKind k, TableRegion r) {
  if (k == TableRegionKind::wholeTable) {
    chr = r.chr;
    para.align = r.align;
  }
  TableStyleParts parts = table.value_or(TableStyleParts{});
  parts.set_region(k, std::move(r));
  if (parts == TableStyleParts{}) table.reset();
  else table = std::move(parts);
}

std::optional<ResolvedTableStyle> StyleSheet::resolved_style(std::string_view id) const {
  std::vector<const Style*> chain;
  for (const Style* s : based_on_chain(id))
    if (s->kind == StyleKind::table) chain.push_back(s);
  if (chain.empty() || chain.back()->id != id) return std::nullopt;
  ResolvedTableStyle r;
  for (const Style* s : chain) {
    r.para.apply(s->para);
    r.chr.apply(s->chr);
    if (s->table) r.parts.apply(*s->table);
  }
  r.para.style.reset();
  r.chr.style.reset();
  return r;
}

}  // namespace penloom::doc

#include "penloom/doc/document.hpp"

namespace penloom::doc {

std::optional<ParaProps> Document::table_style_para_props(const StoryRef& story, const BlockPath& path) const {
  if (path.size() <= 3) return std::nullopt;
  BlockPath table_path(path.begin(), path.end() - 3);
  const Table* t = table_at(story, table_path);
  if (!t || !t->props.style) return std::nullopt;
  auto r = styles->resolved_style(*t->props.style);
  if (!r) return std::nullopt;
  return r->para;
}

}  // namespace penloom::doc
