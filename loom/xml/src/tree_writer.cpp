// Element trees back to XML text.

#include "loom/xml/tree_writer.hpp"
#include "loom/base/ascii.hpp"

#include "loom/base/utf8.hpp"
#include "loom/xml/text.hpp"

namespace loom::xml {

namespace {

bool is_xml_char(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Appends the UTF-8 of the character that starts at `i` (invalid bytes as U+FFFD) unless XML 1.0
// does not allow it; advances `i`.
inline void push_char(std::string_view text, std::size_t& i, std::string& out) {
  std::size_t start = i;
  char32_t c = utf8::decode(text, i);
  if (!is_xml_char(c)) return;
  if (c == utf8::kReplacement && i - start == 1) {
    utf8::append(out, c);
  } else {
    out.append(text.data() + start, i - start);
  }
}

}  // namespace

void xml_push_xml_chars(std::string_view text, std::string& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
    } else {
      push_char(text, i, out);
    }
  }
}

void xml_escape_attr(std::string_view text, std::string& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    switch (c) {
      case '\t': out += "&#9;"; ++i; continue;
      case '\n': out += "&#10;"; ++i; continue;
      case '\r': out += "&#13;"; ++i; continue;
      case '"': out += "&quot;"; ++i; continue;
      case '&': out += "&amp;"; ++i; continue;
      case '<': out += "&lt;"; ++i; continue;
      case '>': out += "&gt;"; ++i; continue;
      default: break;
    }
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x80) {
      out.push_back(c);
      ++i;
    } else {
      push_char(text, i, out);
    }
  }
}

std::string xml_escape_attr_string(std::string_view text) {
  std::string out;
  xml_escape_attr(text, out);
  return out;
}

void xml_escape_text(std::string_view text, std::string& out) {
  bool plain = true;
  for (unsigned char b : text) {
    if (!(b == '\t' || b == '\n' || (b >= 0x20 && b <= 0x7E && b != '&' && b != '<' && b != '>'))) {
      plain = false;
      break;
    }
  }
  if (plain) {
    out.append(text);
    return;
  }
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    switch (c) {
      case '\r': out += "&#13;"; ++i; continue;
      case '&': out += "&amp;"; ++i; continue;
      case '<': out += "&lt;"; ++i; continue;
      case '>': out += "&gt;"; ++i; continue;
      default: break;
    }
    unsigned char b = static_cast<unsigned char>(c);
    if (b == '\t' || b == '\n' || (b >= 0x20 && b < 0x80)) {
      out.push_back(c);
      ++i;
    } else {
      push_char(text, i, out);
    }
  }
}

void xml_write_start_tag(XmlElement element, std::string& out) {
  out.push_back('<');
  out += element.name();
  for (XmlAttributeView a : element.attributes()) {
    if (!xml_is_name(a.name)) continue;
    out.push_back(' ');
    out += a.name;
    out += "=\"";
    xml_escape_attr(a.value, out);
    out.push_back('"');
  }
}

void xml_write_end_tag(XmlElement element, std::string& out) {
  out += "</";
  out += element.name();
  out.push_back('>');
}

void xml_write_node(XmlNode node, std::string& out) {
  switch (node.kind()) {
    case XmlNodeKind::Element: return;
    case XmlNodeKind::Text: xml_escape_text(node.text(), out); return;
    case XmlNodeKind::CData: {
      // Characters are left out before the delimiters are looked for: leaving one out may join
      // its neighbours into a delimiter.
      std::string kept;
      xml_push_xml_chars(node.text(), kept);
      out += "<![CDATA[";
      std::string_view rest = kept;
      while (true) {
        std::size_t at = rest.find("]]>");
        if (at == std::string_view::npos) {
          out += rest;
          break;
        }
        out += rest.substr(0, at);
        out += "]]]]><![CDATA[>";
        rest.remove_prefix(at + 3);
      }
      out += "]]>";
      return;
    }
    case XmlNodeKind::ProcessingInstruction: {
      const std::string_view target = node.target();
      if (!xml_is_name(target) || loom::ascii_iequals(target, "xml")) return;
      std::string kept;
      xml_push_xml_chars(node.text(), kept);
      if (kept.find("?>") != std::string::npos) return;
      out += "<?";
      out += target;
      if (!kept.empty()) {
        out.push_back(' ');
        out += kept;
      }
      out += "?>";
      return;
    }
    case XmlNodeKind::Comment: {
      std::string kept;
      xml_push_xml_chars(node.text(), kept);
      if (kept.find("--") != std::string::npos || (!kept.empty() && kept.back() == '-')) return;
      out += "<!--";
      out += kept;
      out += "-->";
      return;
    }
  }
}

void xml_write_element(XmlElement element, std::string& out, std::vector<std::size_t>& positions) {
  if (!element || !xml_is_name(element.name())) return;
  xml_write_start_tag(element, out);
  if (element.children().empty()) {
    out += "/>";
    return;
  }
  out.push_back('>');
  positions.clear();
  struct Frame {
    XmlElement element;
    XmlChildren::iterator next, end;
  };
  std::vector<Frame> frames;
  frames.push_back({element, element.children().begin(), element.children().end()});
  positions.push_back(out.size());
  while (!frames.empty()) {
    Frame& f = frames.back();
    if (f.next != f.end) {
      const XmlNode child = *f.next++;
      if (XmlElement e = child.element()) {
        if (!xml_is_name(e.name())) continue;
        xml_write_start_tag(e, out);
        if (e.children().empty()) {
          out += "/>";
        } else {
          out.push_back('>');
          positions.push_back(out.size());
          frames.push_back({e, e.children().begin(), e.children().end()});
        }
      } else {
        xml_write_node(child, out);
      }
      continue;
    }
    // The element's children are done.
    if (out.size() == positions.back()) {
      out.back() = '/';
      out.push_back('>');
    } else {
      xml_write_end_tag(f.element, out);
    }
    positions.pop_back();
    frames.pop_back();
  }
}

}  // namespace loom::xml
