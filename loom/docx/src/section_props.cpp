// Section properties: the children of "w:sectPr" after its header and footer references.
#include <cmath>

#include "loom/docx/props_writer.hpp"
#include "loom/docx/values.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

void write_note_props(std::string& out, std::string_view name, const wm::NoteProps& n) {
  if (n.is_empty()) return;
  xml_push_start_tag(out, name, {});
  if (n.pos) xml_push_val_element(out, "w:pos", enum_name(*n.pos));
  if (n.numFmt) xml_push_val_element(out, "w:numFmt", enum_name(*n.numFmt));
  if (n.numStart) xml_push_val_element(out, "w:numStart", int_text(*n.numStart == 0 ? 1 : std::min<uint32_t>(*n.numStart, 32767)));
  if (n.numRestart) xml_push_val_element(out, "w:numRestart", enum_name(*n.numRestart));
  xml_push_end_tag(out, name);
}

void on_off(std::string& out, std::string_view name, const std::optional<bool>& v) {
  if (!v) return;
  if (*v)
    xml_push_empty_tag(out, name, {});
  else
    xml_push_val_element(out, name, "0");
}

}  // namespace

void write_section_props(std::string& out, const wm::SectionProps& s, std::string_view references) {
  out += references;
  write_note_props(out, "w:footnotePr", s.footnotePr);
  write_note_props(out, "w:endnotePr", s.endnotePr);
  xml_push_val_element(out, "w:type", enum_name(s.start));
  {
    const std::string w = twips_text(s.pageW, 36.0f, 14400.0f), h = twips_text(s.pageH, 36.0f, 14400.0f);
    if (s.landscape)
      xml_push_empty_tag(out, "w:pgSz", {{"w:w", w}, {"w:h", h}, {"w:orient", "landscape"}});
    else
      xml_push_empty_tag(out, "w:pgSz", {{"w:w", w}, {"w:h", h}});
  }
  {
    const std::string top = twips_text(s.marginTop, -14400.0f, 14400.0f),
                      right = twips_text(s.marginRight, 0.0f, 14400.0f),
                      bottom = twips_text(s.marginBottom, -14400.0f, 14400.0f),
                      left = twips_text(s.marginLeft, 0.0f, 14400.0f), header = twips_text(s.header, 0.0f, 14400.0f),
                      footer = twips_text(s.footer, 0.0f, 14400.0f), gutter = twips_text(s.gutter, 0.0f, 14400.0f);
    xml_push_empty_tag(out, "w:pgMar",
                       {{"w:top", top}, {"w:right", right}, {"w:bottom", bottom}, {"w:left", left},
                        {"w:header", header}, {"w:footer", footer}, {"w:gutter", gutter}});
  }
  if (s.paperSrcFirst || s.paperSrcOther) {
    std::vector<XmlOwnedAttr> attrs;
    if (s.paperSrcFirst) attrs.emplace_back("w:first", int_text(*s.paperSrcFirst));
    if (s.paperSrcOther) attrs.emplace_back("w:other", int_text(*s.paperSrcOther));
    xml_push_empty_tag_owned(out, "w:paperSrc", attrs);
  }
  if (s.pageBorders) {
    const XmlAttr offset[] = {{"w:offsetFrom", "text"}};
    write_border_set(out, "w:pgBorders", *s.pageBorders, std::nullopt, offset);
  }
  if (s.lineNumbers) {
    const auto& l = *s.lineNumbers;
    std::vector<XmlOwnedAttr> attrs;
    attrs.emplace_back("w:countBy", int_text(l.countBy == 0 ? 1 : std::min<uint32_t>(l.countBy, 100)));
    attrs.emplace_back("w:start", int_text(l.start == 0 ? 0 : std::min<uint32_t>(l.start - 1, 32767)));
    static constexpr std::string_view kRestart[] = {"newPage", "newSection", "continuous"};
    attrs.emplace_back("w:restart", std::string(kRestart[static_cast<int>(l.restart)]));
    if (l.distance > 0) attrs.emplace_back("w:distance", twips_text(l.distance, 0.0f, 14400.0f));
    xml_push_empty_tag_owned(out, "w:lnNumType", attrs);
  }
  if (s.pageNumSet || s.pageNumStart || s.chapterStyle || s.chapterSep ||
      s.pageNumFormat != wm::NumFormat::Decimal) {
    std::vector<XmlOwnedAttr> attrs;
    attrs.emplace_back("w:fmt", std::string(enum_name(s.pageNumFormat)));
    if (s.pageNumStart) attrs.emplace_back("w:start", int_text(*s.pageNumStart));
    if (s.chapterStyle) attrs.emplace_back("w:chapStyle", int_text(*s.chapterStyle));
    if (s.chapterSep) attrs.emplace_back("w:chapSep", std::string(enum_name(*s.chapterSep)));
    xml_push_empty_tag_owned(out, "w:pgNumType", attrs);
  }
  {
    // Word allows at most 45 columns.
    const uint32_t n = s.columns.count == 0 ? 1 : std::min<uint32_t>(s.columns.count, 45);
    std::vector<XmlOwnedAttr> attrs;
    attrs.emplace_back("w:space", twips_text(s.columns.space, 0.0f, 14400.0f));
    attrs.emplace_back("w:num", int_text(n));
    if (s.columns.separator) attrs.emplace_back("w:sep", "1");
    if (!s.columns.widths.empty() && s.columns.widths.size() == n) {
      attrs.emplace_back("w:equalWidth", "0");
      xml_push_start_tag_owned(out, "w:cols", attrs);
      for (const auto& [w, space] : s.columns.widths) {
        const std::string ws = twips_text(w, 0.0f, 14400.0f), ss = twips_text(space, 0.0f, 14400.0f);
        xml_push_empty_tag(out, "w:col", {{"w:w", ws}, {"w:space", ss}});
      }
      xml_push_end_tag(out, "w:cols");
    } else {
      xml_push_empty_tag_owned(out, "w:cols", attrs);
    }
  }
  if (s.footnoteColumns && *s.footnoteColumns != 0)
    xml_push_val_element(out, "w15:footnoteColumns", int_text(std::min<uint32_t>(*s.footnoteColumns, 45)));
  on_off(out, "w:formProt", s.formProt);
  if (s.valign != wm::PageVAlign::Top) {
    static constexpr std::string_view kVAlign[] = {"top", "center", "both", "bottom"};
    xml_push_val_element(out, "w:vAlign", kVAlign[static_cast<int>(s.valign)]);
  }
  on_off(out, "w:noEndnote", s.noEndnote);
  if (s.titlePage) xml_push_empty_tag(out, "w:titlePg", {});
  if (s.textDirection != wm::TextFlowDirection::Horizontal || s.textDirectionSet) {
    static constexpr std::string_view kDir[] = {"lrTb", "tbRl", "btLr"};
    xml_push_val_element(out, "w:textDirection", kDir[static_cast<int>(s.textDirection)]);
  }
  if (s.rtl) xml_push_empty_tag(out, "w:bidi", {});
  if (s.docGrid) {
    const auto& g = *s.docGrid;
    const float pitch = std::isfinite(g.linePitch) ? g.linePitch : 18.0f;
    std::vector<XmlOwnedAttr> attrs;
    if (g.type != wm::DocGridType::Default) attrs.emplace_back("w:type", std::string(enum_name(g.type)));
    attrs.emplace_back("w:linePitch", twips_text(pitch, 1.0f, 1584.0f));
    if (g.charSpace != 0) attrs.emplace_back("w:charSpace", int_text(std::clamp(g.charSpace, -6488064, 6488064)));
    xml_push_empty_tag_owned(out, "w:docGrid", attrs);
  }
}

}  // namespace loom::docx
