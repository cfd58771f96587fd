// Kept drawing markup brought up to date: extents, VML geometry, alternative text and
// relationship ids.
#include "loom/docx/drawing_markup.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "loom/base/utf8.hpp"
#include "loom/docx/xml_writer.hpp"

namespace loom::docx {

namespace {

// Kept markup deeper than this is neither copied nor searched: drawings nest a few levels.
constexpr int kMaxDepth = 256;

int64_t emu_of(double points) {
  if (std::isnan(points)) return 0;
  return static_cast<int64_t>(std::round(std::clamp(points, -14400.0, 14400.0) * 12700.0));
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return out;
}

EditNode copy(xml::XmlElement e, int depth) {
  EditNode n;
  n.name = std::string(e.name());
  for (const auto& a : e.attributes()) n.attrs.emplace_back(std::string(a.name), std::string(a.value));
  if (depth >= kMaxDepth) return n;
  for (auto c : e.children()) {
    if (const auto ce = c.element()) {
      n.children.push_back(copy(ce, depth + 1));
    } else if (c.kind() == xml::XmlNodeKind::Text || c.kind() == xml::XmlNodeKind::CData) {
      EditNode t;
      t.is_text = true;
      t.name = std::string(c.text());
      n.children.push_back(std::move(t));
    }
  }
  return n;
}

void write(std::string& out, const EditNode& n) {
  if (n.is_text) {
    xml_escape(out, n.name);
    return;
  }
  out += '<';
  out += n.name;
  for (const auto& [name, value] : n.attrs) {
    out += ' ';
    out += name;
    out += "=\"";
    xml_escape(out, value);
    out += '"';
  }
  if (n.children.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  for (const auto& c : n.children) write(out, c);
  out += "</";
  out += n.name;
  out += '>';
}

}  // namespace

EditNode edit_node_from(xml::XmlElement element) { return element ? copy(element, 0) : EditNode{}; }

std::string edit_node_xml(const EditNode& node) {
  std::string out;
  write(out, node);
  return out;
}

bool docx_is_rel_attr(std::string_view element, std::string_view attr) {
  if (attr.starts_with("r:") || attr == "o:relid") return true;
  static constexpr std::array<std::string_view, 23> kElements = {
      "a:blip", "a:hlinkClick", "a:hlinkHover", "a:audioFile", "a:videoFile", "c:chart", "cx:chart", "dgm:relIds",
      "o:OLEObject", "v:fill", "v:imagedata", "w:attachedTemplate", "w:control", "w:embedBold", "w:embedBoldItalic",
      "w:embedItalic", "w:embedRegular", "w:footerReference", "w:headerReference", "w:hyperlink", "w:object",
      "w:subDoc", "w14:contentPart"};
  static constexpr std::array<std::string_view, 9> kPlain = {"embed", "relid", "link", "pict", "id", "dm", "lo", "qs", "cs"};
  return std::find(kElements.begin(), kElements.end(), element) != kElements.end() &&
         std::find(kPlain.begin(), kPlain.end(), attr) != kPlain.end();
}

void docx_push_emu(std::string& out, float points) { out += std::to_string(emu_of(points)); }

std::string docx_fmt_pt(float points) {
  const double v = std::isfinite(points) ? std::clamp(static_cast<double>(points), -14400.0, 14400.0) : 0.0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.ends_with('0')) s.pop_back();
  if (s.ends_with('.')) s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

void docx_set_extent(EditNode& element, float width, float height) {
  auto emu = [](float pt) {
    const double v = std::isnan(pt) || pt < 0 ? 0.0 : std::min(static_cast<double>(pt), 14400.0);
    return std::to_string(static_cast<int64_t>(std::round(v * 12700.0)));
  };
  for (auto& [name, value] : element.attrs) {
    if (name == "cx") value = emu(width);
    else if (name == "cy") value = emu(height);
  }
}

void xml_node_set_attr(EditNode& element, std::string_view name, std::string_view value) {
  for (auto& [n, v] : element.attrs)
    if (n == name) {
      v = std::string(value);
      return;
    }
  if (!value.empty()) element.attrs.emplace_back(std::string(name), std::string(value));
}

bool vml_style_keep_decl(std::string_view decl, bool absolute) {
  const std::string_view piece = trim(decl);
  if (piece.empty()) return false;
  const std::string name = lower(trim(piece.substr(0, piece.find(':'))));
  if (name == "width" || name == "height" || name == "rotation" || name == "flip") return false;
  if (absolute && (name == "top" || name == "left" || name == "margin-top" || name == "margin-left")) return false;
  return true;
}

std::string vml_style_with_geometry(std::string_view style, float width, float height, const VmlGeometry& object) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const auto semi = style.find(';', start);
    pieces.push_back(style.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  bool absolute = false;
  for (const auto p : pieces) {
    const auto colon = p.find(':');
    if (colon == std::string_view::npos) continue;
    if (lower(trim(p.substr(0, colon))) == "position" && lower(trim(p.substr(colon + 1))) == "absolute") absolute = true;
  }
  std::vector<std::string> out;
  for (const auto p : pieces)
    if (vml_style_keep_decl(p, absolute)) out.emplace_back(trim(p));
  if (absolute) {
    out.push_back("margin-left:" + docx_fmt_pt(object.x) + "pt");
    out.push_back("margin-top:" + docx_fmt_pt(object.y) + "pt");
  }
  const auto size = [](float v) { return std::isnan(v) || v < 0 ? 0.0f : v; };
  out.push_back("width:" + docx_fmt_pt(size(width)) + "pt");
  out.push_back("height:" + docx_fmt_pt(size(height)) + "pt");
  if (std::isfinite(object.rotation)) {
    float r = std::fmod(object.rotation, 360.0f);
    if (r < 0) r += 360.0f;
    if (!(r >= 0 && r < 360)) r = 0;
    if (r != 0) out.push_back("rotation:" + docx_fmt_pt(r));
  }
  if (object.flip_h || object.flip_v)
    out.push_back(std::string("flip:") + (object.flip_h && object.flip_v ? "x y" : object.flip_h ? "x" : "y"));
  std::string joined;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i) joined += ';';
    joined += out[i];
  }
  return joined;
}

void docx_collect_rel_ids(const EditNode& element, std::set<std::string>& ids, int depth) {
  if (depth > kMaxDepth || element.is_text) return;
  for (const auto& [name, value] : element.attrs)
    if (docx_is_rel_attr(element.name, name)) ids.insert(value);
  for (const auto& c : element.children) docx_collect_rel_ids(c, ids, depth + 1);
}

void docx_remap_rel_ids(EditNode& element, const std::map<std::string, std::string>& map, int depth) {
  if (depth > kMaxDepth || element.is_text) return;
  for (auto& [name, value] : element.attrs)
    if (docx_is_rel_attr(element.name, name))
      if (const auto it = map.find(value); it != map.end()) value = it->second;
  for (auto& c : element.children) docx_remap_rel_ids(c, map, depth + 1);
}

std::string docx_remap_relid_text(std::string_view text, const std::map<std::string, std::string>& map) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (true) {
    const auto hit = text.find("relId=\"", at);
    if (hit == std::string_view::npos) break;
    const std::size_t value_start = hit + 7;
    out.append(text.substr(at, value_start - at));
    const auto close = text.find('"', value_start);
    const std::size_t value_end = close == std::string_view::npos ? text.size() : close;
    const std::string_view value = text.substr(value_start, value_end - value_start);
    const auto it = utf8::is_valid(value) ? map.find(std::string(value)) : map.end();
    out += it != map.end() ? std::string_view(it->second) : value;
    at = value_end;
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace loom::docx
