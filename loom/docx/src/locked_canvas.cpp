// Locked drawing canvases as WordprocessingML group markup, for the ordinary group reader.
#include "loom/docx/locked_canvas.hpp"

#include "loom/docx/values.hpp"
#include "loom/xml/tree_writer.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

struct Writer {
  std::span<const wm::Rgb> theme;
  std::string out;
  std::vector<std::size_t> scratch;

  void attrs_of(xml::XmlElement e) {
    for (const auto a : e.attributes()) {
      if (a.name == "xmlns" || a.name.starts_with("xmlns:")) continue;
      out += ' ';
      out += a.name;
      out += "=\"";
      xml::xml_escape_attr(a.value, out);
      out += '"';
    }
  }

  // The element under another name, its attributes and content unchanged.
  void renamed(xml::XmlElement e, std::string_view name) {
    out += '<';
    out += name;
    attrs_of(e);
    out += '>';
    for (auto n : e.children()) {
      if (auto c = n.element())
        xml::xml_write_element(c, out, scratch);
      else
        xml::xml_write_node(n, out);
    }
    out += "</";
    out += name;
    out += '>';
  }

  // `<name .../>` with the attributes of `from` (an empty element when `from` is missing).
  void empty_from(xml::XmlElement from, std::string_view name) {
    out += '<';
    out += name;
    attrs_of(from);
    out += "/>";
  }

  void shape(xml::XmlElement sp, std::string_view nv_name) {
    out += "<wps:wsp>";
    empty_from(docx_xml_child(docx_xml_child(sp, nv_name), "a:cNvPr"), "wps:cNvPr");
    out += "<wps:cNvSpPr/>";
    if (auto sp_pr = docx_xml_child(sp, "a:spPr")) renamed(sp_pr, "wps:spPr");
    if (auto style = docx_xml_child(sp, "a:style")) renamed(style, "wps:style");
    auto body = docx_xml_child(sp, "a:txBody");
    if (!body) body = docx_xml_child(docx_xml_child(sp, "a:txSp"), "a:txBody");
    if (body) {
      out += "<wps:txbx><w:txbxContent>";
      DrawingmlParagraphs paragraphs(body, "a:p", theme);
      while (auto p = drawingml_paragraph_to_wordml(paragraphs)) out += *p;
      out += "</w:txbxContent></wps:txbx>";
      if (auto body_pr = docx_xml_child(body, "a:bodyPr"))
        renamed(body_pr, "wps:bodyPr");
      else
        out += "<wps:bodyPr/>";
    }
    out += "</wps:wsp>";
  }

  void picture(xml::XmlElement pic) {
    out += "<pic:pic><pic:nvPicPr>";
    empty_from(docx_xml_child(docx_xml_child(pic, "a:nvPicPr"), "a:cNvPr"), "pic:cNvPr");
    out += "<pic:cNvPicPr/></pic:nvPicPr>";
    if (auto fill = docx_xml_child(pic, "a:blipFill")) renamed(fill, "pic:blipFill");
    if (auto sp_pr = docx_xml_child(pic, "a:spPr")) renamed(sp_pr, "pic:spPr");
    out += "</pic:pic>";
  }

  void members(xml::XmlElement group, int depth) {
    for (auto n : group.children()) {
      const auto m = n.element();
      if (!m) continue;
      const auto name = m.name();
      if (name == "a:sp") {
        shape(m, "a:nvSpPr");
      } else if (name == "a:cxnSp") {
        shape(m, "a:nvCxnSpPr");
      } else if (name == "a:pic") {
        picture(m);
      } else if (name == "a:grpSp" && depth + 1 < kLockedCanvasMaxGroupDepth) {
        out += "<wpg:grpSp>";
        empty_from(docx_xml_child(docx_xml_child(m, "a:nvGrpSpPr"), "a:cNvPr"), "wpg:cNvPr");
        out += "<wpg:cNvGrpSpPr/>";
        if (auto props = docx_xml_child(m, "a:grpSpPr")) renamed(props, "wpg:grpSpPr");
        members(m, depth + 1);
        out += "</wpg:grpSp>";
      }
    }
  }
};

}  // namespace

std::string lockedcanvas_to_group(xml::XmlElement canvas, std::span<const wm::Rgb> theme) {
  Writer w{theme, {}, {}};
  w.out = "<wpg:wgp><wpg:cNvGrpSpPr/>";
  if (auto props = docx_xml_child(canvas, "a:grpSpPr"))
    w.renamed(props, "wpg:grpSpPr");
  else
    w.out += "<wpg:grpSpPr/>";
  w.members(canvas, 0);
  w.out += "</wpg:wgp>";
  return std::move(w.out);
}

}  // namespace loom::docx
