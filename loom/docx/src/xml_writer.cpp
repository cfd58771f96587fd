#include "loom/docx/xml_writer.hpp"

#include <array>
#include <cstdint>

namespace loom::docx {

namespace {

// What each byte needs: 0 copy, 1 drop, 2 replace, 3 look further (the lead byte of U+FFFE/U+FFFF).
constexpr std::array<uint8_t, 256> make_classes() {
  std::array<uint8_t, 256> c{};
  for (int i = 0; i < 0x20; ++i) c[i] = 1;
  for (char ch : {'\t', '\n', '\r', '"', '&', '\'', '<', '>'}) c[static_cast<uint8_t>(ch)] = 2;
  c[0xEF] = 3;
  return c;
}
constexpr std::array<uint8_t, 256> kClass = make_classes();

std::string_view replacement(char c) {
  switch (c) {
    case '\t': return "&#9;";
    case '\n': return "&#10;";
    case '\r': return "&#13;";
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '\'': return "&apos;";
    case '<': return "&lt;";
    default: return "&gt;";
  }
}

}  // namespace

void xml_escape(std::string& out, std::string_view text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const std::size_t n = text.size();
  std::size_t run = 0;  // start of the bytes not yet copied
  std::size_t i = 0;
  while (true) {
    while (i < n && kClass[p[i]] == 0) ++i;
    if (i >= n) break;
    const uint8_t cls = kClass[p[i]];
    if (cls == 3) {
      // U+FFFE and U+FFFF are not XML characters; other characters after 0xEF are.
      if (i + 2 < n && p[i + 1] == 0xBF && (p[i + 2] & 0xFE) == 0xBE) {
        out.append(text.data() + run, i - run);
        i += 3;
        run = i;
      } else {
        ++i;
      }
      continue;
    }
    out.append(text.data() + run, i - run);
    if (cls == 2) out.append(replacement(text[i]));
    run = ++i;
  }
  out.append(text.data() + run, n - run);
}

std::string xml_escaped(std::string_view text) {
  std::string out;
  xml_escape(out, text);
  return out;
}

std::string xml_writer_new() { return std::string(kXmlDeclaration); }

void xml_push_attrs(std::string& out, std::span<const XmlAttr> attrs) {
  for (const auto& [name, value] : attrs) {
    out += ' ';
    out += name;
    out += "=\"";
    xml_escape(out, value);
    out += '"';
  }
}

void xml_push_start_tag(std::string& out, std::string_view name, std::span<const XmlAttr> attrs) {
  out += '<';
  out += name;
  xml_push_attrs(out, attrs);
  out += '>';
}
void xml_push_start_tag(std::string& out, std::string_view name, std::initializer_list<XmlAttr> attrs) {
  xml_push_start_tag(out, name, std::span<const XmlAttr>(attrs.begin(), attrs.size()));
}

void xml_push_empty_tag(std::string& out, std::string_view name, std::span<const XmlAttr> attrs) {
  out += '<';
  out += name;
  xml_push_attrs(out, attrs);
  out += "/>";
}
void xml_push_empty_tag(std::string& out, std::string_view name, std::initializer_list<XmlAttr> attrs) {
  xml_push_empty_tag(out, name, std::span<const XmlAttr>(attrs.begin(), attrs.size()));
}

void xml_push_end_tag(std::string& out, std::string_view name) {
  out += "</";
  out += name;
  out += '>';
}

void xml_push_val_element(std::string& out, std::string_view name, std::string_view value) {
  out += '<';
  out += name;
  out += " w:val=\"";
  xml_escape(out, value);
  out += "\"/>";
}

void xml_push_text_element(std::string& out, std::string_view name, std::span<const XmlAttr> attrs,
                           std::string_view text) {
  xml_push_start_tag(out, name, attrs);
  xml_escape(out, text);
  xml_push_end_tag(out, name);
}

namespace {
void push_owned(std::string& out, std::string_view name, std::span<const XmlOwnedAttr> attrs, std::string_view end) {
  out += '<';
  out += name;
  for (const auto& [n, v] : attrs) {
    out += ' ';
    out += n;
    out += "=\"";
    xml_escape(out, v);
    out += '"';
  }
  out += end;
}
}  // namespace

void xml_push_start_tag_owned(std::string& out, std::string_view name, std::span<const XmlOwnedAttr> attrs) {
  push_owned(out, name, attrs, ">");
}
void xml_push_empty_tag_owned(std::string& out, std::string_view name, std::span<const XmlOwnedAttr> attrs) {
  push_owned(out, name, attrs, "/>");
}

std::span<const XmlAttr> docx_root_namespaces() {
  static constexpr XmlAttr kNamespaces[] = {
      {"xmlns:w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
      {"xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
      {"xmlns:wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
      {"xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
      {"xmlns:c", "http://schemas.openxmlformats.org/drawingml/2006/chart"},
      {"xmlns:pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
      {"xmlns:mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
      {"xmlns:w14", "http://schemas.microsoft.com/office/word/2010/wordml"},
      {"xmlns:wpi", "http://schemas.microsoft.com/office/word/2010/wordprocessingInk"},
      {"xmlns:w15", "http://schemas.microsoft.com/office/word/2012/wordml"},
      {"xmlns:wp14", "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"},
      {"xmlns:wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
      {"xmlns:wpg", "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"},
      {"xmlns:wpc", "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"},
      {"xmlns:dgm", "http://schemas.openxmlformats.org/drawingml/2006/diagram"},
      {"xmlns:dsp", "http://schemas.microsoft.com/office/drawing/2008/diagram"},
      {"xmlns:m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
      {"xmlns:v", "urn:schemas-microsoft-com:vml"},
      {"xmlns:o", "urn:schemas-microsoft-com:office:office"},
      {"xmlns:w10", "urn:schemas-microsoft-com:office:word"},
      {"xmlns:cx", "http://schemas.microsoft.com/office/drawing/2014/chartex"},
      {"xmlns:cx1", "http://schemas.microsoft.com/office/drawing/2015/9/8/chartex"},
      {"xmlns:cx2", "http://schemas.microsoft.com/office/drawing/2015/10/21/chartex"},
      {"xmlns:cx3", "http://schemas.microsoft.com/office/drawing/2016/5/9/chartex"},
      {"xmlns:cx4", "http://schemas.microsoft.com/office/drawing/2016/5/10/chartex"},
      {"xmlns:cx5", "http://schemas.microsoft.com/office/drawing/2016/5/11/chartex"},
      {"xmlns:cx6", "http://schemas.microsoft.com/office/drawing/2016/5/12/chartex"},
      {"xmlns:cx7", "http://schemas.microsoft.com/office/drawing/2016/5/13/chartex"},
      {"xmlns:cx8", "http://schemas.microsoft.com/office/drawing/2016/5/14/chartex"},
      {"xmlns:w16du", "http://schemas.microsoft.com/office/word/2023/wordml/word16du"},
      {"mc:Ignorable", "w14 w15 wp14 w16du"},
  };
  return kNamespaces;
}

}  // namespace loom::docx
