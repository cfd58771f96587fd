// "w:sectPr", note properties, "w:tblPr", "w:trPr", "w:tcPr" and cell margins.
#include <algorithm>
#include <cmath>

#include "loom/base/ascii.hpp"
#include "loom/docx/props_reader.hpp"
#include "loom/docx/values.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

// Word allows at most 45 text columns and 63 grid columns per cell or row gap.
constexpr uint32_t kMaxColumns = 45;
constexpr uint32_t kMaxGridSpan = 63;
// Table captions and descriptions are cut to this many characters.
constexpr std::size_t kMaxCaption = 10000;

std::optional<int64_t> attr_int(xml::XmlElement e, std::string_view name) {
  const auto v = docx_xml_attr(e, name);
  return v ? docx_parse_int(*v) : std::nullopt;
}

std::optional<float> attr_len(xml::XmlElement e, std::string_view name, float divisor = 20.0f) {
  const auto v = docx_xml_attr(e, name);
  return v ? docx_parse_float(*v, divisor) : std::nullopt;
}

wm::TextFlowDirection cell_direction(std::optional<std::string_view> v) {
  return v ? wm::wordmodel_text_flow_from_ooxml(*v) : wm::TextFlowDirection::Horizontal;
}

wm::NumFormat number_format(std::string_view v) {
  return enum_from_name<wm::NumFormat>(v).value_or(wm::NumFormat::Decimal);
}

bool exact_off(std::optional<std::string_view> v) { return v == "false" || v == "off" || v == "0"; }

void read_width(xml::XmlElement e, std::optional<float>& width, std::optional<float>& pct, bool cell) {
  const std::string_view type = docx_xml_attr(e, "w:type").value_or("dxa");
  const auto w = docx_xml_attr(e, "w:w");
  if (type == "pct") {
    std::optional<float> v;
    if (w) {
      const std::string_view t = docx_trim(*w);
      v = t.ends_with('%') ? docx_parse_float(t.substr(0, t.size() - 1), 1.0f) : docx_parse_float(t, 50.0f);
    }
    pct = v && *v > 0 ? v : std::nullopt;
    return;
  }
  if (type == "auto" || type == "nil") return;
  if (cell && type != "dxa") return;
  if (!w && cell) {
    width.reset();
    return;
  }
  const auto v = docx_parse_float(w.value_or("0"), 20.0f);
  width = v && *v > 0 ? v : std::nullopt;
}

}  // namespace

wm::NoteProps docx_read_note_props(xml::XmlElement e, bool with_format) {
  wm::NoteProps n;
  if (const auto pos = docx_xml_child(e, "w:pos"))
    if (const auto v = docx_xml_attr(pos, "w:val")) n.pos = enum_from_name<wm::NotePos>(*v);
  if (with_format)
    if (const auto fmt = docx_xml_child(e, "w:numFmt"))
      if (const auto v = docx_xml_attr(fmt, "w:val")) n.numFmt = number_format(*v);
  if (const auto start = docx_xml_child(e, "w:numStart"))
    if (const auto v = attr_int(start, "w:val")) n.numStart = static_cast<uint32_t>(std::clamp<int64_t>(*v, 1, 32767));
  if (const auto restart = docx_xml_child(e, "w:numRestart"))
    if (const auto v = docx_xml_attr(restart, "w:val")) n.numRestart = enum_from_name<wm::NoteRestart>(*v);
  return n;
}

SectionAndRefs docx_read_section_props(const DocxReadContext& ctx, xml::XmlElement sect_pr) {
  SectionAndRefs out;
  wm::SectionProps& s = out.section;
  if (!sect_pr) return out;
  for (const auto& child : sect_pr.children()) {
    const xml::XmlElement e = child.element();
    if (!e) continue;
    const std::string_view name = e.name();
    if (name == "w:type") {
      const auto v = docx_xml_attr(e, "w:val");
      const auto start = v ? enum_from_name<wm::SectionStart>(*v) : std::nullopt;
      s.start = start.value_or(wm::SectionStart::NextPage);
    } else if (name == "w:pgSz") {
      if (const auto w = attr_len(e, "w:w"); w && *w >= 36) s.pageW = *w;
      if (const auto h = attr_len(e, "w:h"); h && *h >= 36) s.pageH = *h;
      const auto orient = docx_xml_attr(e, "w:orient");
      s.landscape = orient ? *orient == "landscape" : s.pageW > s.pageH;
    } else if (name == "w:pgMar") {
      const std::pair<std::string_view, float wm::SectionProps::*> sides[] = {
          {"w:top", &wm::SectionProps::marginTop},   {"w:bottom", &wm::SectionProps::marginBottom},
          {"w:left", &wm::SectionProps::marginLeft}, {"w:right", &wm::SectionProps::marginRight},
          {"w:header", &wm::SectionProps::header},   {"w:footer", &wm::SectionProps::footer},
          {"w:gutter", &wm::SectionProps::gutter}};
      for (const auto& [attr, field] : sides)
        if (const auto v = attr_len(e, attr)) s.*field = std::fabs(*v);
      const float limit = std::max(s.pageW, s.pageH);
      for (const auto& [attr, field] : sides) s.*field = std::min(s.*field, limit);
    } else if (name == "w:cols") {
      wm::Columns c;
      const auto num = attr_int(e, "w:num");
      const int64_t n = num ? std::clamp<int64_t>(*num, 0, 0xFFFFFFFFll) : 1;
      c.count = static_cast<uint32_t>(std::min<int64_t>(n == 0 ? 1 : n, kMaxColumns));
      const auto space = docx_attr_float(e, "w:space");
      c.space = space ? std::max(*space, 0.0f) : 36.0f;
      const auto sep = docx_xml_attr(e, "w:sep");
      c.separator = sep && !exact_off(sep);
      if (exact_off(docx_xml_attr(e, "w:equalWidth"))) {
        for (const auto& col : e.children()) {
          const xml::XmlElement ce = col.element();
          if (!ce || ce.name() != "w:col") continue;
          if (c.widths.size() == kMaxColumns) break;
          auto positive = [&](std::string_view attr) {
            const auto v = attr_len(ce, attr);
            return v && *v > 0 ? *v : 0.0f;
          };
          c.widths.emplace_back(positive("w:w"), positive("w:space"));
        }
        if (!c.widths.empty()) c.count = static_cast<uint32_t>(c.widths.size());
      }
      s.columns = std::move(c);
    } else if (name == "w:bidi") {
      s.rtl = docx_toggle_val(e);
    } else if (name == "w:titlePg") {
      s.titlePage = docx_toggle_val(e);
    } else if (name == "w:formProt") {
      s.formProt = docx_toggle_val(e);
    } else if (name == "w:noEndnote") {
      s.noEndnote = docx_toggle_val(e);
    } else if (name == "w:vAlign") {
      const auto v = docx_xml_attr(e, "w:val");
      s.valign = v == "center" ? wm::PageVAlign::Center
                 : v == "both" ? wm::PageVAlign::Justify
                 : v == "bottom" ? wm::PageVAlign::Bottom
                                 : wm::PageVAlign::Top;
    } else if (name == "w:docGrid") {
      wm::DocGrid g;
      if (const auto t = docx_xml_attr(e, "w:type")) g.type = enum_from_name<wm::DocGridType>(*t).value_or(wm::DocGridType::Default);
      const auto pitch = attr_len(e, "w:linePitch");
      g.linePitch = pitch && *pitch > 0 ? std::min(*pitch, 1584.0f) : 18.0f;
      if (const auto cs = attr_int(e, "w:charSpace")) g.charSpace = static_cast<int32_t>(std::clamp<int64_t>(*cs, -6488064, 6488064));
      s.docGrid = g;
    } else if (name == "w:paperSrc") {
      auto tray = [&](std::string_view attr) -> std::optional<uint16_t> {
        const auto v = docx_xml_attr(e, attr);
        if (!v) return std::nullopt;
        std::string_view t = docx_trim(*v);
        if (t.starts_with('+')) t.remove_prefix(1);
        if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
          return std::nullopt;
        uint64_t n = 0;
        for (char c : t) n = std::min<uint64_t>(n * 10 + (c - '0'), 0xFFFFFFFFull);
        return n < 65536 ? std::optional<uint16_t>(static_cast<uint16_t>(n)) : std::nullopt;
      };
      s.paperSrcFirst = tray("w:first");
      s.paperSrcOther = tray("w:other");
    } else if (name == "w:pgNumType") {
      const auto start = attr_int(e, "w:start");
      s.pageNumStart = start ? std::optional<uint32_t>(static_cast<uint32_t>(std::clamp<int64_t>(*start, 0, 0xFFFFFFFFll)))
                             : std::nullopt;
      if (const auto fmt = docx_xml_attr(e, "w:fmt")) s.pageNumFormat = number_format(*fmt);
      const auto chap = attr_int(e, "w:chapStyle");
      s.chapterStyle = chap && std::clamp<int64_t>(*chap, 0, 0xFFFFFFFFll) < 256
                           ? std::optional<uint8_t>(static_cast<uint8_t>(std::max<int64_t>(*chap, 0)))
                           : std::nullopt;
      const auto sep = docx_xml_attr(e, "w:chapSep");
      s.chapterSep = sep ? enum_from_name<wm::ChapterSep>(*sep) : std::nullopt;
      s.pageNumSet = s.pageNumFormat == wm::NumFormat::Decimal && !s.pageNumStart;
    } else if (name == "w:lnNumType") {
      const auto by = attr_int(e, "w:countBy");
      if (!by || *by <= 0) continue;
      wm::LineNumbering l;
      l.countBy = static_cast<uint32_t>(std::min<int64_t>(*by, 100));
      const auto start = attr_int(e, "w:start");
      l.start = start ? static_cast<uint32_t>(std::clamp<int64_t>(*start, 0, 32767) + 1) : 1;
      const auto dist = docx_attr_float(e, "w:distance");
      l.distance = dist && *dist > 0 ? *dist : 0;
      const auto restart = docx_xml_attr(e, "w:restart");
      l.restart = restart == "newSection" ? wm::LineNumberRestart::Section
                  : restart == "continuous" ? wm::LineNumberRestart::Continuous
                                            : wm::LineNumberRestart::Page;
      s.lineNumbers = l;
    } else if (name == "w:pgBorders") {
      s.pageBorders = docx_read_borders(ctx, e);
    } else if (name == "w:footnotePr") {
      s.footnotePr = docx_read_note_props(e, true);
    } else if (name == "w:endnotePr") {
      s.endnotePr = docx_read_note_props(e, true);
    } else if (name == "w:textDirection") {
      const auto v = docx_xml_attr(e, "w:val");
      s.textDirection = cell_direction(v);
      s.textDirectionSet = v == "lrTb";
    } else if (name == "w:headerReference" || name == "w:footerReference") {
      const auto id = docx_xml_attr(e, "r:id");
      if (!id) continue;
      out.refs.push_back({std::string(docx_xml_attr(e, "w:type").value_or("default")), std::string(*id),
                          name == "w:footerReference"});
    } else if (name == "w15:footnoteColumns") {
      const auto v = attr_int(e, "w:val");
      const int64_t n = v ? std::clamp<int64_t>(*v, 0, 0xFFFFFFFFll) : 0;
      s.footnoteColumns = n >= 1 && n <= 45 ? std::optional<uint32_t>(static_cast<uint32_t>(n)) : std::nullopt;
    }
  }
  return out;
}

std::optional<wm::AnchorAlign> docx_parse_float_align(std::string_view v) {
  if (v == "left" || v == "top") return wm::AnchorAlign::Start;
  if (v == "center") return wm::AnchorAlign::Center;
  if (v == "right" || v == "bottom") return wm::AnchorAlign::End;
  if (v == "inside") return wm::AnchorAlign::Inside;
  if (v == "outside") return wm::AnchorAlign::Outside;
  return std::nullopt;
}

wm::PartialSides4 docx_read_cell_margins(xml::XmlElement m) {
  wm::PartialSides4 out;
  auto side = [&](std::string_view name, std::string_view fallback) -> std::optional<float> {
    xml::XmlElement e = docx_xml_child(m, name);
    if (!e && !fallback.empty()) e = docx_xml_child(m, fallback);
    if (!e) return std::nullopt;
    const auto v = attr_len(e, "w:w");
    return v ? std::optional<float>(std::clamp(*v, 0.0f, 1584.0f)) : std::nullopt;
  };
  out[0] = side("w:top", {});
  out[1] = side("w:left", "w:start");
  out[2] = side("w:bottom", {});
  out[3] = side("w:right", "w:end");
  return out;
}

wm::Sides4 docx_cell_margins_or_zero(xml::XmlElement m) {
  const auto p = docx_read_cell_margins(m);
  return {p[0].value_or(0), p[1].value_or(0), p[2].value_or(0), p[3].value_or(0)};
}

wm::TableProps docx_read_table_props(const DocxReadContext& ctx, xml::XmlElement tbl_pr) {
  wm::TableProps t;
  t.look = wm::TableLook{true, false, true, true, false, false};
  if (!tbl_pr) return t;
  for (const auto& child : tbl_pr.children()) {
    const xml::XmlElement e = child.element();
    if (!e) continue;
    const std::string_view name = e.name();
    if (name == "w:tblStyle") {
      const auto v = docx_xml_attr(e, "w:val");
      t.style = v && !v->empty() ? std::optional<std::string>(docx_map_style_id(ctx, *v)) : std::nullopt;
    } else if (name == "w:tblW") {
      read_width(e, t.width, t.widthPct, false);
    } else if (name == "w:jc") {
      const auto v = docx_xml_attr(e, "w:val");
      t.align = v ? std::optional<wm::Align>(docx_parse_align(*v)) : std::nullopt;
    } else if (name == "w:tblInd") {
      t.indent = attr_len(e, "w:w");
    } else if (name == "w:tblBorders") {
      t.borders = docx_read_borders(ctx, e);
    } else if (name == "w:shd") {
      t.shading = docx_read_shading(ctx, e);
    } else if (name == "w:tblLayout") {
      t.fixed = docx_xml_attr(e, "w:type") == "fixed";
    } else if (name == "w:tblCellMar") {
      t.cellMargins = docx_cell_margins_or_zero(e);
    } else if (name == "w:bidiVisual") {
      t.bidiVisual = docx_toggle_val(e);
    } else if (name == "w:tblCaption" || name == "w:tblDescription") {
      const auto v = docx_xml_attr(e, "w:val");
      std::optional<std::string> text;
      if (v) {
        // The first characters, cut on a character boundary.
        std::size_t bytes = 0, chars = 0;
        while (bytes < v->size() && chars < kMaxCaption) {
          ++bytes;
          while (bytes < v->size() && (static_cast<uint8_t>((*v)[bytes]) & 0xC0) == 0x80) ++bytes;
          ++chars;
        }
        text = std::string(v->substr(0, bytes));
      }
      (name == "w:tblCaption" ? t.caption : t.description) = std::move(text);
    } else if (name == "w:tblpPr") {
      wm::TableFloat f;
      const auto h = docx_xml_attr(e, "w:horzAnchor");
      f.hRel = h == "margin" ? wm::AnchorBase::Margin : h == "page" ? wm::AnchorBase::Page : wm::AnchorBase::Column;
      const auto v = docx_xml_attr(e, "w:vertAnchor");
      f.vRel = v == "margin" ? wm::AnchorBase::Margin : v == "page" ? wm::AnchorBase::Page : wm::AnchorBase::Paragraph;
      auto pos = [&](std::string_view attr) {
        const auto p = attr_len(e, attr);
        return p ? std::clamp(*p, -31680.0f, 31680.0f) : 0.0f;
      };
      f.x = pos("w:tblpX");
      f.y = pos("w:tblpY");
      if (const auto a = docx_xml_attr(e, "w:tblpXSpec")) f.hAlign = docx_parse_float_align(*a);
      if (const auto a = docx_xml_attr(e, "w:tblpYSpec")) f.vAlign = docx_parse_float_align(*a);
      f.dist = {std::clamp(pos("w:leftFromText"), 0.0f, 1584.0f), std::clamp(pos("w:topFromText"), 0.0f, 1584.0f),
                std::clamp(pos("w:rightFromText"), 0.0f, 1584.0f), std::clamp(pos("w:bottomFromText"), 0.0f, 1584.0f)};
      f.overlap = true;
      t.float_ = f;
    } else if (name == "w:tblOverlap") {
      if (t.float_) t.float_->overlap = docx_xml_attr(e, "w:val") != "never";
    } else if (name == "w:tblLook") {
      uint32_t bits = 0x04A0;
      if (const auto v = docx_xml_attr(e, "w:val")) {
        std::string_view text = docx_trim(*v);
        if (text.starts_with('+')) text.remove_prefix(1);
        uint64_t n = 0;
        bool ok = !text.empty();
        for (char c : text) {
          int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
          if (d < 0 || (n = n * 16 + d) > 0xFFFFFFFFull) {
            ok = false;
            break;
          }
        }
        if (ok) bits = static_cast<uint32_t>(n);
      }
      bool first_row = bits & 0x20, last_row = bits & 0x40, first_col = bits & 0x80, last_col = bits & 0x100,
           no_h = bits & 0x200, no_v = bits & 0x400;
      auto flag = [&](std::string_view attr, bool& f) {
        if (const auto a = docx_xml_attr(e, attr)) f = !exact_off(a);
      };
      flag("w:firstRow", first_row);
      flag("w:lastRow", last_row);
      flag("w:firstColumn", first_col);
      flag("w:lastColumn", last_col);
      flag("w:noHBand", no_h);
      flag("w:noVBand", no_v);
      t.look = wm::TableLook{first_row, last_row, !no_h, first_col, last_col, !no_v};
    }
  }
  return t;
}

wm::RowProps docx_read_row_props(xml::XmlElement tr_pr) {
  wm::RowProps r;
  if (!tr_pr) return r;
  for (const auto& child : tr_pr.children()) {
    const xml::XmlElement e = child.element();
    if (!e) continue;
    const std::string_view name = e.name();
    if (name == "w:trHeight") {
      const auto v = attr_len(e, "w:val");
      r.height = v ? std::optional<float>(std::fabs(*v)) : std::nullopt;
      const auto rule_text = docx_xml_attr(e, "w:hRule");
      const std::string rule = rule_text ? ascii_lowercase(*rule_text) : std::string();
      r.heightRule = rule == "auto" ? wm::HeightRule::Auto : rule == "exact" ? wm::HeightRule::Exact : wm::HeightRule::AtLeast;
    } else if (name == "w:tblHeader") {
      r.header = docx_toggle_val(e);
    } else if (name == "w:cantSplit") {
      r.cantSplit = docx_toggle_val(e);
    } else if (name == "w:gridBefore" || name == "w:gridAfter") {
      const auto v = attr_int(e, "w:val");
      (name == "w:gridBefore" ? r.gridBefore : r.gridAfter) =
          v ? static_cast<uint32_t>(std::clamp<int64_t>(*v, 0, kMaxGridSpan)) : 0;
    } else if (name == "w:wBefore" || name == "w:wAfter") {
      const auto type = docx_xml_attr(e, "w:type");
      std::optional<float> w;
      if (!type || *type == "dxa")
        if (const auto v = attr_len(e, "w:w"); v && *v >= 0) w = std::min(*v, 14400.0f);
      (name == "w:wBefore" ? r.wBefore : r.wAfter) = w;
    }
  }
  return r;
}

CellAndMerge docx_read_cell_props(const DocxReadContext& ctx, xml::XmlElement tc_pr) {
  CellAndMerge out;
  wm::CellProps& c = out.cell;
  c.span = 1;
  if (!tc_pr) return out;
  for (const auto& child : tc_pr.children()) {
    const xml::XmlElement e = child.element();
    if (!e) continue;
    const std::string_view name = e.name();
    if (name == "w:tcW") {
      read_width(e, c.width, c.widthPct, true);
    } else if (name == "w:gridSpan") {
      const auto v = attr_int(e, "w:val");
      const int64_t n = v ? std::clamp<int64_t>(*v, 0, 0xFFFFFFFFll) : 1;
      c.span = static_cast<uint32_t>(std::min<int64_t>(n == 0 ? 1 : n, kMaxGridSpan));
    } else if (name == "w:vMerge") {
      c.vmerge = docx_xml_attr(e, "w:val") == "restart" ? wm::VMerge::Restart : wm::VMerge::Continue;
    } else if (name == "w:hMerge") {
      out.continues_hmerge = docx_xml_attr(e, "w:val") != "restart";
    } else if (name == "w:vAlign") {
      const auto v = docx_xml_attr(e, "w:val");
      c.valign = v == "center" ? wm::CellVAlign::Center : v == "bottom" ? wm::CellVAlign::Bottom : wm::CellVAlign::Top;
    } else if (name == "w:noWrap") {
      c.noWrap = docx_toggle_val(e);
    } else if (name == "w:hideMark") {
      c.hideMark = docx_toggle_val(e);
    } else if (name == "w:shd") {
      c.shading = docx_read_shading(ctx, e);
    } else if (name == "w:tcBorders") {
      c.borders = docx_read_borders(ctx, e);
    } else if (name == "w:tcMar") {
      const auto m = docx_read_cell_margins(e);
      if (m[0] && m[1] && m[2] && m[3])
        c.margins = wm::Sides4{*m[0], *m[1], *m[2], *m[3]};
      else
        c.partialMargins = m;
    } else if (name == "w:textDirection") {
      const auto v = docx_xml_attr(e, "w:val");
      c.textDirection = cell_direction(v);
      c.textDirectionSet = v == "lrTb";
    }
  }
  return out;
}

}  // namespace loom::docx
