// The styles part: document defaults, the kept latent styles, one "w:style" per style.
#include <array>
#include <cmath>

#include "loom/base/ascii.hpp"
#include "loom/docx/parts.hpp"
#include "loom/docx/props_writer.hpp"
#include "loom/docx/values.hpp"

namespace loom::docx {

namespace wm = wordmodel;

std::vector<XmlOwnedAttr> docx_revision_attrs(PartWriterContext& ctx, uint32_t rev) {
  std::vector<XmlOwnedAttr> attrs;
  attrs.emplace_back("w:id", int_text(ctx.next_revision_id++));
  const wm::Revision* r = ctx.doc && rev < ctx.doc->revisions.size() ? &ctx.doc->revisions[rev] : nullptr;
  const bool personal = ctx.doc && ctx.doc->settings.removePersonalInfo;
  const bool dates = ctx.doc && ctx.doc->settings.removeDateTime;
  attrs.emplace_back("w:author", r && !personal && !r->author.empty() ? r->author : std::string("Author"));
  if (r && !dates && !r->date.empty()) attrs.emplace_back("w:date", r->date);
  if (r && !dates && !r->date_utc.empty()) attrs.emplace_back("w16du:dateUtc", r->date_utc);
  return attrs;
}

std::string docx_style_stored_name(std::string_view name) {
  static constexpr std::string_view kBuiltin[] = {
      "Caption",        "Header",          "Footer",           "Footnote Text",      "Footnote Reference",
      "Endnote Text",   "Endnote Reference", "Annotation Text", "Annotation Reference", "Annotation Subject",
      "Table of Figures", "Normal Indent", "Line Number",      "Page Number",        "Index Heading",
      "Envelope Address", "Envelope Return", "TOA Heading",    "Table of Authorities"};
  for (std::string_view display : kBuiltin)
    if (ascii_iequals(name, display)) return ascii_lowercase(display);
  static constexpr std::pair<std::string_view, std::string_view> kNumbered[] = {
      {"Heading ", "heading "}, {"TOC ", "toc "}, {"Index ", "index "}};
  for (const auto& [display, stored] : kNumbered)
    if (name.size() == display.size() + 1 && name.starts_with(display) && name.back() >= '0' && name.back() <= '9') {
      std::string out(stored);
      out.push_back(name.back());
      return out;
    }
  return std::string(name);
}

namespace {

constexpr wm::TableRegion kRegionOrder[] = {
    wm::TableRegion::WholeTable, wm::TableRegion::Band1Vert, wm::TableRegion::Band2Vert, wm::TableRegion::Band1Horz,
    wm::TableRegion::Band2Horz,  wm::TableRegion::FirstCol,  wm::TableRegion::LastCol,   wm::TableRegion::FirstRow,
    wm::TableRegion::LastRow,    wm::TableRegion::NeCell,    wm::TableRegion::NwCell,    wm::TableRegion::SeCell,
    wm::TableRegion::SwCell};

std::string_view standard_default_id(wm::StyleKind kind) {
  switch (kind) {
    case wm::StyleKind::Paragraph: return "Normal";
    case wm::StyleKind::Character: return "DefaultParagraphFont";
    case wm::StyleKind::Table: return "TableNormal";
    case wm::StyleKind::Numbering: return "NoList";
  }
  return {};
}

wm::CharProps strip_revisions(const wm::CharProps& p) {
  wm::CharProps c = p;
  c.linkHistory.reset();
  c.ins.reset();
  c.del.reset();
  c.fmtChange = nullptr;
  return c;
}

wm::ParaProps strip_para_changes(const wm::ParaProps& p) {
  wm::ParaProps c = p;
  c.numChange = nullptr;
  c.fmtChange = nullptr;
  return c;
}

void write_table_style(std::string& out, const wm::TableStyleParts& t) {
  if (t.bandSize || t.colBandSize || t.indent || t.borders || t.cellMargins) {
    xml_push_start_tag(out, "w:tblPr", {});
    if (t.bandSize) xml_push_val_element(out, "w:tblStyleRowBandSize", int_text(std::min<uint32_t>(*t.bandSize, 1000)));
    if (t.colBandSize)
      xml_push_val_element(out, "w:tblStyleColBandSize", int_text(std::min<uint32_t>(*t.colBandSize, 1000)));
    if (t.indent) {
      const std::string w = twips_text(*t.indent, -14400.0f, 14400.0f);
      xml_push_empty_tag(out, "w:tblInd", {{"w:w", w}, {"w:type", "dxa"}});
    }
    if (t.borders) write_border_set(out, "w:tblBorders", *t.borders, "w:insideH");
    if (t.cellMargins) {
      const auto& m = *t.cellMargins;
      write_cell_margins(out, "w:tblCellMar", {m[0], m[1], m[2], m[3]});
    }
    xml_push_end_tag(out, "w:tblPr");
  }
  for (const wm::TableRegion region : kRegionOrder) {
    const wm::PartFormat f = wm::wordmodel_table_region_format(t, region);
    const bool whole = region == wm::TableRegion::WholeTable;
    const bool borders = f.borders && !whole;
    const bool chr = !strip_revisions(f.chr).is_empty();
    if (!f.fill && !f.vAlign && !f.align && !chr && !borders) continue;
    xml_push_start_tag(out, "w:tblStylePr", {{"w:type", enum_name(region)}});
    if (f.align) {
      wm::ParaProps p;
      p.align = f.align;
      xml_push_start_tag(out, "w:pPr", {});
      write_para_props(out, p);
      xml_push_end_tag(out, "w:pPr");
    }
    if (chr) {
      xml_push_start_tag(out, "w:rPr", {});
      write_run_props(out, f.chr);
      xml_push_end_tag(out, "w:rPr");
    }
    if (borders || f.fill || f.vAlign) {
      xml_push_start_tag(out, "w:tcPr", {});
      if (borders) write_border_set(out, "w:tcBorders", *f.borders, "w:insideH");
      if (f.fill) write_shading(out, *f.fill);
      if (f.vAlign) xml_push_val_element(out, "w:vAlign", enum_name(*f.vAlign));
      xml_push_end_tag(out, "w:tcPr");
    }
    xml_push_end_tag(out, "w:tblStylePr");
  }
}

void write_style(PartWriterContext& ctx, std::string& out, const wm::Style& s, const wm::StyleSheet& sheet,
                 const std::vector<wm::StyleKind>& default_kinds) {
  XmlAttr attrs[4];
  std::size_t n = 0;
  attrs[n++] = {"w:type", enum_name(s.kind)};
  attrs[n++] = {"w:styleId", s.id};
  if (s.default_) {
    attrs[n++] = {"w:default", "1"};
  } else if (s.id == standard_default_id(s.kind)) {
    const bool kind_flagged = std::find(default_kinds.begin(), default_kinds.end(), s.kind) != default_kinds.end();
    if (!kind_flagged)
      attrs[n++] = {"w:default", "1"};
    else if (s.kind == wm::StyleKind::Paragraph)
      attrs[n++] = {"w:default", "0"};
  }
  if (!s.builtin) attrs[n++] = {"w:customStyle", "1"};
  xml_push_start_tag(out, "w:style", std::span<const XmlAttr>(attrs, n));
  xml_push_val_element(out, "w:name", docx_style_stored_name(s.name.empty() ? s.id : s.name));
  if (s.basedOn) xml_push_val_element(out, "w:basedOn", *s.basedOn);
  if (s.next) xml_push_val_element(out, "w:next", *s.next);
  if (s.linked) xml_push_val_element(out, "w:link", *s.linked);
  if (s.priority) xml_push_val_element(out, "w:uiPriority", int_text(*s.priority));
  if (s.hidden) {
    xml_push_empty_tag(out, "w:semiHidden", {});
    xml_push_empty_tag(out, "w:unhideWhenUsed", {});
  }
  if (s.quick) xml_push_empty_tag(out, "w:qFormat", {});
  if (s.locked) xml_push_empty_tag(out, "w:locked", {});

  if (s.kind != wm::StyleKind::Character) {
    const bool change = s.paraChange && strip_para_changes(s.paraChange->old) != strip_para_changes(s.para);
    if (!s.para.is_empty() || change) {
      xml_push_start_tag(out, "w:pPr", {});
      if (s.para.align == wm::Align::Justify && !s.para.kashida) {
        wm::ParaProps copy = s.para;
        const auto resolved = wm::wordmodel_resolve_paragraph_style(sheet.styles, s.id, sheet.defaultPara, {});
        copy.kashida = resolved.para.kashida;
        write_para_props(out, copy);
      } else {
        write_para_props(out, s.para);
      }
      if (change) {
        const auto rev = docx_revision_attrs(ctx, s.paraChange->rev);
        xml_push_start_tag_owned(out, "w:pPrChange", rev);
        xml_push_start_tag(out, "w:pPr", {});
        write_para_props(out, s.paraChange->old);
        xml_push_end_tag(out, "w:pPr");
        xml_push_end_tag(out, "w:pPrChange");
      }
      xml_push_end_tag(out, "w:pPr");
    }
  }
  if (s.kind != wm::StyleKind::Numbering) {
    const wm::CharProps current = strip_revisions(s.chr);
    const bool change = s.chrChange && strip_revisions(s.chrChange->old) != current;
    if (!current.is_empty() || change) {
      xml_push_start_tag(out, "w:rPr", {});
      write_run_props(out, s.chr);
      if (change) {
        const auto rev = docx_revision_attrs(ctx, s.chrChange->rev);
        xml_push_start_tag_owned(out, "w:rPrChange", rev);
        xml_push_start_tag(out, "w:rPr", {});
        write_run_props(out, s.chrChange->old);
        xml_push_end_tag(out, "w:rPr");
        xml_push_end_tag(out, "w:rPrChange");
      }
      xml_push_end_tag(out, "w:rPr");
    }
  }
  if (s.table) write_table_style(out, *s.table);
  xml_push_end_tag(out, "w:style");
}

}  // namespace

std::string write_styles_part(PartWriterContext& ctx, const wm::StyleSheet& sheet) {
  std::string out = xml_writer_new();
  xml_push_start_tag(out, "w:styles", docx_root_namespaces());
  xml_push_start_tag(out, "w:docDefaults", {});
  xml_push_start_tag(out, "w:rPrDefault", {});
  xml_push_start_tag(out, "w:rPr", {});
  if (sheet.defaultChr.size) {
    write_run_props(out, sheet.defaultChr);
  } else {
    wm::CharProps copy = sheet.defaultChr;
    copy.size = 11.0f;
    write_run_props(out, copy);
  }
  xml_push_end_tag(out, "w:rPr");
  xml_push_end_tag(out, "w:rPrDefault");
  if (sheet.defaultParaPresent || !sheet.defaultPara.is_empty()) {
    xml_push_start_tag(out, "w:pPrDefault", {});
    xml_push_start_tag(out, "w:pPr", {});
    write_para_props(out, sheet.defaultPara);
    xml_push_end_tag(out, "w:pPr");
    xml_push_end_tag(out, "w:pPrDefault");
  }
  xml_push_end_tag(out, "w:docDefaults");
  if (sheet.latentStyles) out += *sheet.latentStyles;
  std::vector<wm::StyleKind> default_kinds;
  for (const auto& s : sheet.styles)
    if (s.default_) default_kinds.push_back(s.kind);
  for (const auto& s : sheet.styles) write_style(ctx, out, s, sheet, default_kinds);
  xml_push_end_tag(out, "w:styles");
  return out;
}

}  // namespace loom::docx
