// The small queries every reader of element trees shares.

#include <charconv>

#include "loom/base/utf8.hpp"
#include "loom/xml/tree.hpp"

namespace loom::xml {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x9 && c <= 0xD) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Surrounding Unicode White_Space removed.
std::string_view trim(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = i;
    if (!is_white_space(utf8::decode(s, j))) break;
    i = j;
  }
  s.remove_prefix(i);
  while (!s.empty()) {
    std::size_t start = s.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t j = start;
    char32_t c = utf8::decode(s, j);
    if (j != s.size() || !is_white_space(c)) break;
    s.remove_suffix(s.size() - start);
  }
  return s;
}

bool is_declaration(std::string_view name) { return name == "xmlns" || name.starts_with("xmlns:"); }

std::string_view local_part(std::string_view name) {
  std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::optional<std::string_view> exact(XmlElement element, std::string_view name) {
  for (XmlAttributeView a : element.attributes())
    if (a.name == name) return a.value;
  return std::nullopt;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::optional<std::string_view> xml_element_attr(XmlElement element, std::string_view name) {
  if (auto a = exact(element, name)) return a;
  std::size_t colon = name.find(':');
  if (colon != std::string_view::npos) return exact(element, name.substr(colon + 1));
  return std::nullopt;
}

std::optional<std::string_view> xml_attr_ignoring_prefix(XmlElement element, std::string_view name) {
  std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) {
    if (auto a = exact(element, name)) return a;
    for (XmlAttributeView a : element.attributes())
      if (!is_declaration(a.name) && local_part(a.name) == name) return a.value;
    return std::nullopt;
  }
  std::string_view local = name.substr(colon + 1);
  for (XmlAttributeView a : element.attributes()) {
    if (is_declaration(a.name)) continue;
    std::size_t c = a.name.find(':');
    if (c != std::string_view::npos && a.name.substr(c + 1) == local) return a.value;
  }
  return std::nullopt;
}

std::optional<bool> xml_attr_bool(std::string_view text) {
  std::string_view t = trim(text);
  if (t == "1" || t == "t" || t == "true" || t == "on") return true;
  if (t == "0" || t == "f" || t == "false" || t == "off") return false;
  return std::nullopt;
}

bool xml_element_attr_bool(XmlElement element, std::string_view name, bool default_) {
  auto a = exact(element, name);
  if (!a) return default_;
  return xml_attr_bool(*a).value_or(default_);
}

std::optional<std::uint32_t> xml_element_attr_u32(XmlElement element, std::string_view name) {
  auto a = exact(element, name);
  if (!a) return std::nullopt;
  std::string_view t = trim(*a);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (!all_digits(t)) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

std::optional<std::int32_t> xml_parse_i32(std::string_view text) {
  std::string_view t = trim(text);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (!all_digits(t)) return std::nullopt;
  std::int64_t value = 0;
  for (char c : t) {
    value = value * 10 + (c - '0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

XmlMaybeOwned xml_element_text(XmlElement element) {
  auto is_text = [](XmlNode n) { return n.kind() == XmlNodeKind::Text || n.kind() == XmlNodeKind::CData; };
  std::string_view only;
  std::size_t count = 0;
  for (XmlNode n : element.children())
    if (is_text(n)) only = n.text(), ++count;
  if (count <= 1) return XmlMaybeOwned(only);
  std::string joined;
  for (XmlNode n : element.children())
    if (is_text(n)) joined += n.text();
  return XmlMaybeOwned(std::move(joined));
}

}  // namespace loom::xml
