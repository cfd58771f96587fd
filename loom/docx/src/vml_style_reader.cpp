// VML notations: style text, rotation, anchors, shapetype lookups, links and text boxes.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "loom/docx/props_reader.hpp"
#include "loom/docx/values.hpp"
#include "loom/docx/vml_reader.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

constexpr float kMaxLength = 14400;
constexpr float kMaxDistance = 1584;
constexpr int kMaxTextboxDepth = 256;

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view t) {
  while (true) {
    if (!t.empty() && is_ws(t.front())) t.remove_prefix(1);
    else if (t.starts_with("\xC2\xA0")) t.remove_prefix(2);
    else break;
  }
  while (true) {
    if (!t.empty() && is_ws(t.back())) t.remove_suffix(1);
    else if (t.ends_with("\xC2\xA0")) t.remove_suffix(2);
    else break;
  }
  return t;
}

bool ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool style_is(std::string_view style, std::string_view name, std::string_view value) {
  const auto v = vml_style_get(style, name);
  return v && ieq(*v, value);
}

float length(std::string_view style, std::string_view name) {
  const auto v = vml_style_get(style, name);
  const auto f = v ? docx_parse_float(*v, 1.0f) : std::nullopt;
  return f && std::isfinite(*f) ? *f : 0.0f;
}

float reduce_degrees(float r) {
  if (!std::isfinite(r)) return 0;
  r = std::fmod(r, 360.0f);
  if (r < 0) r += 360.0f;
  return r >= 0 && r < 360.0f ? r : 0.0f;
}

std::optional<uint32_t> parse_u32(std::string_view t) {
  t = trim(t);
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string_view> vml_style_get(std::string_view style, std::string_view name) {
  std::size_t end = style.size();
  while (true) {
    const std::size_t semi = end == 0 ? std::string_view::npos : style.rfind(';', end - 1);
    const std::size_t begin = semi == std::string_view::npos ? 0 : semi + 1;
    const std::string_view decl = style.substr(begin, end - begin);
    if (const auto colon = decl.find(':'); colon != std::string_view::npos)
      if (ieq(trim(decl.substr(0, colon)), name)) return trim(decl.substr(colon + 1));
    if (semi == std::string_view::npos) return std::nullopt;
    end = semi;
  }
}

std::string css_unescape(std::string_view text) {
  text = trim(text);
  if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front())
    text = trim(text.substr(1, text.size() - 2));
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (i + 1 >= text.size()) {
      out += '\\';
      break;
    }
    std::size_t j = i + 1;
    uint32_t cp = 0;
    while (j < text.size() && j - (i + 1) < 6 && hex_digit(text[j]) >= 0) cp = cp * 16 + static_cast<uint32_t>(hex_digit(text[j++]));
    if (j == i + 1) {
      out += text[j];
      i = j;
      continue;
    }
    if (cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) append_utf8(out, cp);
    if (j < text.size() && is_ws(text[j])) ++j;
    i = j - 1;
  }
  return out;
}

VmlRotation vml_rotation_flip(std::string_view style) {
  VmlRotation r;
  if (const auto v = vml_style_get(style, "rotation")) {
    const bool fixed = v->ends_with("fd");
    const std::string_view number = trim(fixed ? v->substr(0, v->size() - 2) : *v);
    double d = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), d);
    const bool ok = !number.empty() && ec == std::errc() && ptr == number.data() + number.size();
    r.degrees = ok ? reduce_degrees(static_cast<float>(fixed ? d / 65536.0 : d)) : 0.0f;
  }
  if (const auto f = vml_style_get(style, "flip")) {
    r.flip_h = f->find('x') != std::string_view::npos;
    r.flip_v = f->find('y') != std::string_view::npos;
  }
  return r;
}

wm::Float vml_read_float(xml::XmlElement shape, std::string_view style, bool outside_cell) {
  wm::Float f;
  f.hidden = style_is(style, "visibility", "hidden");
  if (!style_is(style, "position", "absolute")) {
    f.wrap = wm::WrapKind::Inline;
    f.wrap_text = wm::WrapSide::BothSides;
    f.h_rel = wm::AnchorBase::Column;
    f.v_rel = wm::AnchorBase::Paragraph;
  } else {
    const auto z = vml_style_get(style, "z-index");
    const auto zi = z ? docx_parse_int(*z) : std::nullopt;
    f.wrap = zi && *zi < 0 ? wm::WrapKind::BehindText : wm::WrapKind::InFrontOfText;
    f.wrap_text = wm::WrapSide::BothSides;
    if (const xml::XmlElement wrap = docx_xml_child(shape, "w10:wrap")) {
      if (const auto t = docx_xml_attr(wrap, "type")) {
        if (ieq(*t, "square")) f.wrap = wm::WrapKind::Square;
        else if (ieq(*t, "tight")) f.wrap = wm::WrapKind::Tight;
        else if (ieq(*t, "through")) f.wrap = wm::WrapKind::Through;
        else if (ieq(*t, "topAndBottom") || ieq(*t, "top-and-bottom")) f.wrap = wm::WrapKind::TopAndBottom;
      }
      if (const auto s = docx_xml_attr(wrap, "side")) {
        const std::string_view side = trim(*s);
        if (ieq(side, "left")) f.wrap_text = wm::WrapSide::Left;
        else if (ieq(side, "right")) f.wrap_text = wm::WrapSide::Right;
        else if (ieq(side, "largest")) f.wrap_text = wm::WrapSide::Largest;
      }
    }
    using B = wm::AnchorBase;
    f.h_rel = B::Column;
    if (const auto h = vml_style_get(style, "mso-position-horizontal-relative")) {
      if (ieq(*h, "margin")) f.h_rel = B::Margin;
      else if (ieq(*h, "page")) f.h_rel = B::Page;
      else if (ieq(*h, "char")) f.h_rel = B::Character;
      else if (ieq(*h, "left-margin-area")) f.h_rel = B::LeftMargin;
      else if (ieq(*h, "right-margin-area")) f.h_rel = B::RightMargin;
      else if (ieq(*h, "inner-margin-area")) f.h_rel = B::InsideMargin;
      else if (ieq(*h, "outer-margin-area")) f.h_rel = B::OutsideMargin;
    }
    f.v_rel = B::Paragraph;
    if (const auto v = vml_style_get(style, "mso-position-vertical-relative")) {
      if (ieq(*v, "margin")) f.v_rel = B::Margin;
      else if (ieq(*v, "page")) f.v_rel = B::Page;
      else if (ieq(*v, "line")) f.v_rel = B::Line;
      else if (ieq(*v, "top-margin-area")) f.v_rel = B::TopMargin;
      else if (ieq(*v, "bottom-margin-area")) f.v_rel = B::BottomMargin;
      else if (ieq(*v, "inner-margin-area")) f.v_rel = B::InsideMargin;
      else if (ieq(*v, "outer-margin-area")) f.v_rel = B::OutsideMargin;
    }
    f.x = std::clamp(length(style, "left") + length(style, "margin-left"), -kMaxLength, kMaxLength);
    f.y = std::clamp(length(style, "top") + length(style, "margin-top"), -kMaxLength, kMaxLength);
    const auto align = [&](std::string_view name) -> std::optional<wm::AnchorAlign> {
      const auto v = vml_style_get(style, name);
      if (!v) return std::nullopt;
      if (*v == "left" || *v == "top") return wm::AnchorAlign::Start;
      if (*v == "center") return wm::AnchorAlign::Center;
      if (*v == "right" || *v == "bottom") return wm::AnchorAlign::End;
      if (*v == "inside") return wm::AnchorAlign::Inside;
      if (*v == "outside") return wm::AnchorAlign::Outside;
      return std::nullopt;
    };
    f.h_align = align("mso-position-horizontal");
    f.v_align = align("mso-position-vertical");
    // An alignment places the object whatever its offset says.
    if (f.h_align) f.x = 0;
    if (f.v_align) f.y = 0;
    const auto dist = [&](std::string_view name) { return std::clamp(length(style, name), 0.0f, kMaxDistance); };
    f.dist = std::max(dist("mso-wrap-distance-left"), dist("mso-wrap-distance-right"));
    f.dist_top = dist("mso-wrap-distance-top");
    f.dist_bottom = dist("mso-wrap-distance-bottom");
    if (outside_cell) {
      f.outside_cell = true;
    } else if (const auto allow = docx_xml_attr(shape, "o:allowincell")) {
      const std::string_view a = trim(*allow);
      f.outside_cell = a == "false" || a == "f" || a == "0";
    }
  }
  const VmlRotation r = vml_rotation_flip(style);
  f.rot = reduce_degrees(r.degrees);
  f.flip_h = r.flip_h;
  f.flip_v = r.flip_v;
  return f;
}

std::optional<std::array<float, 2>> vml_attr_pair(xml::XmlElement element, std::string_view name) {
  const auto v = docx_xml_attr(element, name);
  if (!v) return std::nullopt;
  const auto comma = v->find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // Coordinate spaces ("21600,21600") are plain numbers beyond the length bound: those are read
  // whole; numbers with a unit are lengths.
  const auto read = [](std::string_view t) -> std::optional<float> {
    t = trim(t);
    double d = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    if (!t.empty() && ec == std::errc() && ptr == t.data() + t.size() && std::isfinite(d) && std::fabs(d) < 1e9)
      return static_cast<float>(d);
    return docx_parse_float(t, 1.0f);
  };
  const auto a = read(v->substr(0, comma));
  const auto b = read(v->substr(comma + 1));
  if (!a || !b) return std::nullopt;
  return std::array<float, 2>{*a, *b};
}

std::optional<std::string_view> vml_stroke_attr(xml::XmlElement shape, xml::XmlElement shapetype, std::string_view stroke_name,
                                                std::optional<std::string_view> shape_name) {
  if (const auto v = docx_xml_attr(docx_xml_child(shape, "v:stroke"), stroke_name)) return v;
  if (shape_name)
    if (const auto v = docx_xml_attr(shape, *shape_name)) return v;
  if (!shapetype) return std::nullopt;
  if (const xml::XmlElement stroke = docx_xml_child(shapetype, "v:stroke")) {
    if (const auto v = docx_xml_attr(stroke, stroke_name)) return v;
    return shape_name ? docx_xml_attr(shapetype, *shape_name) : std::nullopt;
  }
  return shape_name ? docx_xml_attr(shapetype, *shape_name) : std::nullopt;
}

std::optional<uint32_t> vml_shape_type_number(xml::XmlElement shape, xml::XmlElement shapetype, std::string_view type_ref) {
  if (const auto v = docx_xml_attr(shape, "o:spt"))
    if (const auto n = parse_u32(*v)) return n;
  if (const auto v = docx_xml_attr(shapetype, "o:spt"))
    if (const auto n = parse_u32(*v)) return n;
  if (type_ref.size() >= 8 && type_ref.starts_with("_x0000_t")) return parse_u32(type_ref.substr(8));
  return std::nullopt;
}

void vml_index_shapetypes(VmlShapetypeIndex& index, xml::XmlElement parent) {
  for (const auto& c : parent.children()) {
    const xml::XmlElement st = c.element();
    if (!st || st.name() != "v:shapetype") continue;
    const auto id = docx_xml_attr(st, "id");
    if (!id) continue;
    const auto href = docx_xml_attr(st, "href");
    index.hrefs.try_emplace(std::string(*id), href ? std::optional<std::string>(std::string(*href)) : std::nullopt);
  }
}

void vml_index_group(VmlShapetypeIndex& index, xml::XmlElement group, std::size_t level) {
  vml_index_shapetypes(index, group);
  if (level + 1 >= kVmlGroupDepth) return;
  for (const auto& c : group.children())
    if (c.element() && c.element().name() == "v:group") vml_index_group(index, c.element(), level + 1);
}

VmlShapetypeIndex vml_shapetype_index(xml::XmlElement container, bool read_links) {
  VmlShapetypeIndex index;
  index.read_links = read_links;
  vml_index_shapetypes(index, container);
  for (const auto& c : container.children())
    if (c.element() && c.element().name() == "v:group") vml_index_group(index, c.element(), 0);
  return index;
}

std::optional<std::string> vml_shape_href(const VmlShapetypeIndex& index, xml::XmlElement shape) {
  if (const auto href = docx_xml_attr(shape, "href")) {
    const std::string_view t = trim(*href);
    return t.empty() ? std::nullopt : std::optional<std::string>(std::string(t));
  }
  if (index.hrefs.empty()) return std::nullopt;
  const auto type = docx_xml_attr(shape, "type");
  if (!type) return std::nullopt;
  std::string_view ref = trim(*type);
  while (ref.starts_with('#')) ref.remove_prefix(1);
  const auto it = index.hrefs.find(std::string(ref));
  if (it == index.hrefs.end() || !it->second) return std::nullopt;
  const std::string_view t = trim(*it->second);
  return t.empty() ? std::nullopt : std::optional<std::string>(std::string(t));
}

std::optional<std::string> vml_shape_link(const VmlShapetypeIndex& index, VmlLinkState& state, xml::XmlElement shape) {
  if (!index.read_links) return std::nullopt;
  auto href = vml_shape_href(index, shape);
  if (!href || href->empty() || href->size() > kVmlLinkMaxBytes || state.total + href->size() > kVmlLinkBudget) return std::nullopt;
  state.total += href->size();
  return href;
}

namespace {

std::optional<VmlTextbox> find_textbox(xml::XmlElement e, int depth) {
  if (!e || depth > kMaxTextboxDepth) return std::nullopt;
  for (const auto& c : e.children()) {
    const xml::XmlElement ce = c.element();
    if (!ce) continue;
    if (ce.name() == "v:textbox")
      if (const xml::XmlElement content = docx_xml_child(ce, "w:txbxContent")) return VmlTextbox{ce, content};
    if (auto found = find_textbox(ce, depth + 1)) return found;
  }
  return std::nullopt;
}

}  // namespace

std::optional<VmlTextbox> vml_find_textbox(xml::XmlElement element) { return find_textbox(element, 0); }

}  // namespace loom::docx
