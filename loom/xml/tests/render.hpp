#pragma once
// Compact renderings of events and trees, so that a table of cases can say what it expects in one
// string: "S(a x=1) T(x) E(a)" or "error: <message>".

#include <string>
#include <string_view>

#include "loom/xml/pull_reader.hpp"
#include "loom/xml/tree.hpp"

namespace loom::xml::testing {

inline std::string render_events(std::string_view input, const XmlReadOptions& options = {}) {
  XmlPullReader reader(options, input);
  std::string out;
  for (int guard = 0; guard < 100000; ++guard) {
    auto ev = reader.next();
    if (!ev) return out + (out.empty() ? "" : " ") + "error: " + ev.error().message();
    if (!*ev) return out;
    const XmlEvent& e = **ev;
    if (!out.empty()) out += ' ';
    switch (e.kind) {
      case XmlEventKind::Start:
        out += "S(" + e.name;
        for (const auto& a : e.attributes) out += " " + a.name + "=" + a.value;
        out += ")";
        break;
      case XmlEventKind::End: out += "E(" + e.name + ")"; break;
      case XmlEventKind::Text: out += "T(" + e.text + ")"; break;
      case XmlEventKind::CData: out += "C(" + e.text + ")"; break;
      case XmlEventKind::ProcessingInstruction: out += "P(" + e.name + "|" + e.text + ")"; break;
      case XmlEventKind::Comment: out += "M(" + e.text + ")"; break;
    }
  }
  return out + " (no end)";
}

inline void render_element(XmlElement e, std::string& out) {
  out += "<" + std::string(e.name());
  for (XmlAttributeView a : e.attributes()) out += " " + std::string(a.name) + "=" + std::string(a.value);
  out += ">";
  for (XmlNode n : e.children()) {
    const std::string text(n.text());
    switch (n.kind()) {
      case XmlNodeKind::Element: render_element(n.element(), out); break;
      case XmlNodeKind::Text: out += "T(" + text + ")"; break;
      case XmlNodeKind::CData: out += "C(" + text + ")"; break;
      case XmlNodeKind::ProcessingInstruction: out += "P(" + std::string(n.target()) + "|" + text + ")"; break;
      case XmlNodeKind::Comment: out += "M(" + text + ")"; break;
    }
  }
  out += "</>";
}

inline std::string render(XmlElement e) {
  std::string out;
  render_element(e, out);
  return out;
}

inline std::string render_tree(std::string_view input, const XmlReadOptions& options = {}) {
  auto tree = xml_parse_document(options, input);
  if (!tree) return "error: " + tree.error().message();
  return render(tree->root());
}

inline XmlReadOptions strict_options() {
  XmlReadOptions o;
  o.strict = true;
  return o;
}

}  // namespace loom::xml::testing
