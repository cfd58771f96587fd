// Table, row and cell properties.
#include <cmath>

#include "loom/docx/props_writer.hpp"
#include "loom/docx/values.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

void width_element(std::string& out, std::string_view name, std::string_view w, std::string_view type) {
  xml_push_empty_tag(out, name, {{"w:w", w}, {"w:type", type}});
}

// Fiftieths of a percent; a product that is not finite gives 0.
std::string pct50(float pct, float hi) {
  if (!std::isfinite(pct)) return "0";
  return int_text(scaled_round(pct, 0.0f, hi, 50.0f));
}

wm::PartialSides4 all_sides(const wm::Sides4& s) { return {s[0], s[1], s[2], s[3]}; }

std::string_view anchor_name(wm::AnchorBase a) {
  switch (a) {
    case wm::AnchorBase::Margin: return "margin";
    case wm::AnchorBase::Page: return "page";
    default: return "text";
  }
}

std::string_view h_spec(wm::AnchorAlign a) {
  switch (a) {
    case wm::AnchorAlign::Start: return "left";
    case wm::AnchorAlign::Center: return "center";
    case wm::AnchorAlign::End: return "right";
    case wm::AnchorAlign::Inside: return "inside";
    case wm::AnchorAlign::Outside: return "outside";
  }
  return "left";
}

std::string_view v_spec(wm::AnchorAlign a) {
  switch (a) {
    case wm::AnchorAlign::Start: return "top";
    case wm::AnchorAlign::Center: return "center";
    case wm::AnchorAlign::End: return "bottom";
    case wm::AnchorAlign::Inside: return "inside";
    case wm::AnchorAlign::Outside: return "outside";
  }
  return "top";
}

std::string_view table_jc(wm::Align a) {
  switch (a) {
    case wm::Align::Center: return "center";
    case wm::Align::Right: return "right";
    default: return "left";
  }
}

void write_float(std::string& out, const wm::TableFloat& f) {
  // dist is left, top, right, bottom.
  std::array<float, 4> dist;
  for (int i = 0; i < 4; ++i) dist[i] = std::isfinite(f.dist[i]) ? std::clamp(f.dist[i], 0.0f, 1584.0f) : 0.0f;
  const Text4 d = docx_pt4_to_twips(dist);
  std::vector<XmlOwnedAttr> attrs;
  attrs.emplace_back("w:leftFromText", d[0]);
  attrs.emplace_back("w:rightFromText", d[2]);
  attrs.emplace_back("w:topFromText", d[1]);
  attrs.emplace_back("w:bottomFromText", d[3]);
  attrs.emplace_back("w:vertAnchor", std::string(anchor_name(f.vRel)));
  attrs.emplace_back("w:horzAnchor", std::string(anchor_name(f.hRel)));
  if (f.hAlign)
    attrs.emplace_back("w:tblpXSpec", std::string(h_spec(*f.hAlign)));
  else
    attrs.emplace_back("w:tblpX", std::isfinite(f.x) ? twips_text(f.x, -14400.0f, 14400.0f) : std::string("0"));
  if (f.vAlign)
    attrs.emplace_back("w:tblpYSpec", std::string(v_spec(*f.vAlign)));
  else
    attrs.emplace_back("w:tblpY", std::isfinite(f.y) ? twips_text(f.y, -14400.0f, 14400.0f) : std::string("0"));
  xml_push_empty_tag_owned(out, "w:tblpPr", attrs);
}

void write_table_look(std::string& out, const wm::TableLook& l) {
  unsigned bits = 0;
  if (l.headerRow) bits |= 0x20;
  if (l.totalRow) bits |= 0x40;
  if (l.firstColumn) bits |= 0x80;
  if (l.lastColumn) bits |= 0x100;
  if (!l.bandedRows) bits |= 0x200;
  if (!l.bandedColumns) bits |= 0x400;
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char val[4] = {kHex[(bits >> 12) & 15], kHex[(bits >> 8) & 15], kHex[(bits >> 4) & 15], kHex[bits & 15]};
  auto f = [](bool b) { return b ? std::string_view("1") : std::string_view("0"); };
  xml_push_empty_tag(out, "w:tblLook",
                     {{"w:val", std::string_view(val, 4)},
                      {"w:firstRow", f(l.headerRow)},
                      {"w:lastRow", f(l.totalRow)},
                      {"w:firstColumn", f(l.firstColumn)},
                      {"w:lastColumn", f(l.lastColumn)},
                      {"w:noHBand", f(!l.bandedRows)},
                      {"w:noVBand", f(!l.bandedColumns)}});
}

// The children that table properties and a row's exceptions share, from "w:jc" to "w:tblCellMar".
void write_table_common(std::string& out, const wm::TableProps& t) {
  if (t.align) xml_push_val_element(out, "w:jc", table_jc(*t.align));
  if (t.indent) width_element(out, "w:tblInd", twips_text(*t.indent, -14400.0f, 14400.0f), "dxa");
  if (t.borders) write_border_set(out, "w:tblBorders", *t.borders, "w:insideH");
  if (t.shading) write_shading(out, *t.shading);
  if (t.fixed) xml_push_empty_tag(out, "w:tblLayout", {{"w:type", "fixed"}});
  if (t.cellMargins) write_cell_margins(out, "w:tblCellMar", all_sides(*t.cellMargins));
}

template <class Props, class Write>
void change_record(std::string& out, std::string_view change_name, std::string_view inner, const Props& props,
                   std::optional<std::span<const XmlOwnedAttr>> change, Write write) {
  if (!change || !props.fmtChange) return;
  xml_push_start_tag_owned(out, change_name, *change);
  xml_push_start_tag(out, inner, {});
  write(out, props.fmtChange->old);
  xml_push_end_tag(out, inner);
  xml_push_end_tag(out, change_name);
}

}  // namespace

void write_table_props(std::string& out, const wm::TableProps& t) {
  if (t.style) xml_push_val_element(out, "w:tblStyle", *t.style);
  if (t.float_) write_float(out, *t.float_);
  if (t.float_ && !t.float_->overlap) xml_push_val_element(out, "w:tblOverlap", "never");
  if (t.bidiVisual) xml_push_empty_tag(out, "w:bidiVisual", {});
  if (t.widthPct)
    width_element(out, "w:tblW", pct50(*t.widthPct, 1000.0f), "pct");
  else if (t.width)
    width_element(out, "w:tblW", twips_text(*t.width, 0.0f, 14400.0f), "dxa");
  else
    width_element(out, "w:tblW", "0", "auto");
  write_table_common(out, t);
  write_table_look(out, t.look);
  if (t.caption) xml_push_val_element(out, "w:tblCaption", *t.caption);
  if (t.description) xml_push_val_element(out, "w:tblDescription", *t.description);
}

void write_tblpr(std::string& out, const wm::TableProps& t, std::optional<std::span<const XmlOwnedAttr>> change) {
  xml_push_start_tag(out, "w:tblPr", {});
  write_table_props(out, t);
  change_record(out, "w:tblPrChange", "w:tblPr", t, change,
                [](std::string& o, const wm::TableProps& old) { write_table_props(o, old); });
  xml_push_end_tag(out, "w:tblPr");
}

void write_row_props(std::string& out, const wm::RowProps& r) {
  if (r.gridBefore) xml_push_val_element(out, "w:gridBefore", int_text(r.gridBefore));
  if (r.gridAfter) xml_push_val_element(out, "w:gridAfter", int_text(r.gridAfter));
  if (r.wBefore) width_element(out, "w:wBefore", twips_text(*r.wBefore, -14400.0f, 14400.0f), "dxa");
  if (r.wAfter) width_element(out, "w:wAfter", twips_text(*r.wAfter, -14400.0f, 14400.0f), "dxa");
  if (r.cantSplit) xml_push_empty_tag(out, "w:cantSplit", {});
  if (r.height) {
    const std::string v = twips_text(std::fabs(*r.height), 0.0f, 14400.0f);
    xml_push_empty_tag(out, "w:trHeight", {{"w:val", v}, {"w:hRule", enum_name(r.heightRule)}});
  }
  if (r.header) xml_push_empty_tag(out, "w:tblHeader", {});
}

void write_row_and_exceptions(std::string& out, const wm::RowProps& r,
                              std::optional<std::span<const XmlOwnedAttr>> change) {
  if (r.exceptions) {
    const auto& t = *r.exceptions;
    xml_push_start_tag(out, "w:tblPrEx", {});
    if (t.widthPct)
      width_element(out, "w:tblW", pct50(*t.widthPct, 1000.0f), "pct");
    else if (t.width)
      width_element(out, "w:tblW", twips_text(*t.width, 0.0f, 14400.0f), "dxa");
    write_table_common(out, t);
    xml_push_end_tag(out, "w:tblPrEx");
  }
  const bool with_change = change && r.fmtChange;
  if (r.gridBefore == 0 && r.gridAfter == 0 && !r.wBefore && !r.height && !r.header && !r.wAfter && !r.cantSplit &&
      !with_change)
    return;
  xml_push_start_tag(out, "w:trPr", {});
  write_row_props(out, r);
  change_record(out, "w:trPrChange", "w:trPr", r, change,
                [](std::string& o, const wm::RowProps& old) { write_row_props(o, old); });
  xml_push_end_tag(out, "w:trPr");
}

void write_cell_props(std::string& out, const wm::CellProps& c) {
  if (c.width)
    width_element(out, "w:tcW", twips_text(*c.width, 0.0f, 14400.0f), "dxa");
  else if (c.widthPct)
    width_element(out, "w:tcW", pct50(*c.widthPct, 100.0f), "pct");
  else
    width_element(out, "w:tcW", "0", "auto");
  if (c.span > 1) xml_push_val_element(out, "w:gridSpan", int_text(std::min<uint32_t>(c.span, 63)));
  if (c.vmerge == wm::VMerge::Restart)
    xml_push_val_element(out, "w:vMerge", "restart");
  else if (c.vmerge == wm::VMerge::Continue)
    xml_push_empty_tag(out, "w:vMerge", {});
  if (c.borders) write_border_set(out, "w:tcBorders", *c.borders, "w:insideH");
  if (c.shading) write_shading(out, *c.shading);
  if (c.noWrap) xml_push_empty_tag(out, "w:noWrap", {});
  if (c.margins)
    write_cell_margins(out, "w:tcMar", all_sides(*c.margins));
  else if (c.partialMargins)
    write_cell_margins(out, "w:tcMar", *c.partialMargins);
  if (c.textDirection != wm::TextFlowDirection::Horizontal || c.textDirectionSet) {
    static constexpr std::string_view kDir[] = {"lrTb", "tbRl", "btLr"};
    xml_push_val_element(out, "w:textDirection", kDir[static_cast<int>(c.textDirection)]);
  }
  if (c.valign) xml_push_val_element(out, "w:vAlign", enum_name(*c.valign));
  if (c.hideMark) xml_push_empty_tag(out, "w:hideMark", {});
}

void write_tcpr(std::string& out, const wm::CellProps& c, std::optional<std::span<const XmlOwnedAttr>> change) {
  xml_push_start_tag(out, "w:tcPr", {});
  write_cell_props(out, c);
  change_record(out, "w:tcPrChange", "w:tcPr", c, change,
                [](std::string& o, const wm::CellProps& old) { write_cell_props(o, old); });
  xml_push_end_tag(out, "w:tcPr");
}

}  // namespace loom::docx
