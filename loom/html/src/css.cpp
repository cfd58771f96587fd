#include "loom/html/css.hpp"

#include <charconv>

#include "loom/base/utf8.hpp"
#include "loom/flow/color.hpp"
#include "loom/flow/text.hpp"

namespace loom::html {

namespace {

bool unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim(std::string_view s) {
  while (!s.empty()) {
    std::size_t i = 0;
    const char32_t c = utf8::decode(s, i);
    if (!unicode_space(c)) break;
    s.remove_prefix(i);
  }
  while (!s.empty()) {
    std::size_t start = s.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t i = start;
    const char32_t c = utf8::decode(s, i);
    if (!unicode_space(c)) break;
    s = s.substr(0, start);
  }
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool font_is_monospace(std::string_view lowered) {
  return lowered == "monospace" || lowered.find("courier") != std::string_view::npos ||
         lowered.find("mono") != std::string_view::npos || lowered == "consolas" || lowered == "lucida console";
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string css_unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] != '\\') {
      out.push_back(s[i++]);
      continue;
    }
    ++i;
    if (i >= s.size()) break;
    if (hex_value(s[i]) >= 0) {
      uint32_t v = 0;
      std::size_t n = 0;
      while (i < s.size() && n < 6 && hex_value(s[i]) >= 0) v = v * 16 + static_cast<uint32_t>(hex_value(s[i++])), ++n;
      if (v == 0 || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) v = 0xFFFD;
      utf8::append(out, v);
      if (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\f')) {
        ++i;
      } else if (i < s.size() && s[i] == '\r') {
        ++i;
        if (i < s.size() && s[i] == '\n') ++i;
      }
    } else if (s[i] == '\n' || s[i] == '\f') {
      ++i;
    } else if (s[i] == '\r') {
      ++i;
      if (i < s.size() && s[i] == '\n') ++i;
    } else {
      out.push_back(s[i++]);
    }
  }
  return out;
}

bool weight_is_bold(std::string_view v) {
  if (v.size() >= 4 && v.starts_with("bold")) return true;
  if (v.starts_with('+')) v.remove_prefix(1);
  if (v.empty()) return false;
  uint32_t n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  return ec == std::errc() && p == v.data() + v.size() && n >= 600;
}

std::optional<flow::Rgb> background_value(std::string_view value, std::optional<flow::Rgb> inherited, bool& set) {
  std::string_view v = value;
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' || v.front() == '\f' || v.front() == '\r')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\n' || v.back() == '\f' || v.back() == '\r')) v.remove_suffix(1);
  const std::string l = lower(v);
  set = true;
  if (l == "none" || l == "unset" || l == "initial" || l == "transparent") return std::nullopt;
  if (l == "inherit") return inherited;
  if (auto c = flow::css_color_parse(v)) return c;
  set = false;
  return std::nullopt;
}

}  // namespace

std::string_view css_strip_important(std::string_view value) {
  const std::size_t bang = value.rfind('!');
  if (bang == std::string_view::npos) return value;
  if (lower(trim(value.substr(bang + 1))) != "important") return value;
  return trim(value.substr(0, bang));
}

std::optional<CssDeclaration> css_parse_declaration(std::string_view piece) {
  const std::size_t colon = piece.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return CssDeclaration{lower(trim(piece.substr(0, colon))), css_strip_important(trim(piece.substr(colon + 1)))};
}

std::vector<CssDeclaration> css_declarations(std::string_view text, std::size_t limit) {
  std::vector<CssDeclaration> out;
  std::size_t start = 0, pieces = 0;
  while (pieces < limit && start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    if (auto d = css_parse_declaration(text.substr(start, end - start))) out.push_back(std::move(*d));
    ++pieces;
    if (end == text.size()) break;
    start = end + 1;
  }
  return out;
}

std::optional<float> css_length_points(std::string_view value) {
  std::string_view v = trim(value);
  std::size_t i = 0;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
  while (i < v.size() && ((v[i] >= '0' && v[i] <= '9') || v[i] == '.')) ++i;
  if (i == 0) return std::nullopt;
  double number = 0;
  const char* first = v.data() + (v[0] == '+' ? 1 : 0);
  auto [p, ec] = std::from_chars(first, v.data() + i, number);
  if (ec != std::errc() || p != v.data() + i) return std::nullopt;
  const std::string unit = lower(trim(v.substr(i)));
  double factor;
  if (unit == "pt") factor = 1;
  else if (unit == "px" || unit.empty()) factor = 0.75;
  else if (unit == "in") factor = 72;
  else if (unit == "cm") factor = 72 / 2.54;
  else if (unit == "mm") factor = 72 / 25.4;
  else if (unit == "q") factor = 72 / 101.6;
  else if (unit == "pc") factor = 12;
  else return std::nullopt;
  return static_cast<float>(number * factor);
}

void css_apply_declarations(std::string_view text, flow::FlowRunStyle& style, CssBlockTarget& block,
                            std::optional<flow::Rgb> inherited_background) {
  for (const CssDeclaration& d : css_declarations(text)) {
    const std::string l = lower(d.value);
    const std::string& n = d.name;
    if (n == "color") {
      if (auto c = flow::css_color_parse(d.value)) style.color = *c;
    } else if (n == "font-size") {
      if (auto s = css_length_points(d.value); s && *s >= kMinFontSize && *s <= kMaxFontSize) style.size = *s;
    } else if (n == "font-style") {
      style.italic = (l == "italic" || l == "oblique") ? flow::FlowTri::On : flow::FlowTri::Off;
    } else if (n == "font-weight") {
      style.bold = weight_is_bold(l) ? flow::FlowTri::On : flow::FlowTri::Off;
    } else if (n == "font-family") {
      std::string_view family = d.value.substr(0, d.value.find(','));
      family = trim(family);
      while (!family.empty() && (family.front() == '"' || family.front() == '\'')) family.remove_prefix(1);
      while (!family.empty() && (family.back() == '"' || family.back() == '\'')) family.remove_suffix(1);
      const std::string name = css_unescape(family);
      const std::string ln = lower(name);
      if (font_is_monospace(ln)) {
        style.monospace = true;
      } else if (!name.empty() && ln != "sans-serif" && ln != "serif" && ln != "inherit" && ln != "initial") {
        if (auto f = flow::flow_checked_font_name(name)) style.font = *f;
      } else if (style.font && (ln == "sans-serif" || ln == "serif")) {
        style.font = flow::SharedText::make(ln == "serif" ? "Times New Roman" : "Arial");
      }
    } else if (n == "text-align") {
      if (l == "left" || l == "start") block.align = 0;
      else if (l == "center") block.align = 1;
      else if (l == "right" || l == "end") block.align = 2;
      else if (l == "justify") block.align = 3;
    } else if (n == "vertical-align") {
      style.superscript = l == "super";
      style.subscript = l == "sub";
    } else if (n == "text-decoration" || n == "text-decoration-line") {
      if (l.find("none") != std::string::npos) style.underline = false, style.strike = flow::FlowTri::Unset;
      if (l.find("underline") != std::string::npos) style.underline = true;
      if (l.find("line-through") != std::string::npos) style.strike = flow::FlowTri::On;
    } else if (n == "white-space") {
      block.preserve_white_space = l.starts_with("pre");
    } else if (n == "break-before" || n == "page-break-before") {
      block.break_before = l == "page" || l == "always";
    } else if (n == "break-after" || n == "page-break-after") {
      block.break_after = l == "page" || l == "always";
    } else if (n == "background-color" || n == "background") {
      // The shorthand is read for its colour only: the first word that parses as one.
      bool set = false;
      std::optional<flow::Rgb> bg = background_value(d.value, inherited_background, set);
      if (!set && n == "background") {
        std::size_t s = 0;
        while (s < d.value.size() && !set) {
          const std::size_t e = std::min(d.value.find(' ', s), d.value.size());
          bg = background_value(d.value.substr(s, e - s), inherited_background, set);
          s = e + 1;
        }
      }
      if (set) style.background = bg;
    }
  }
}

}  // namespace loom::html
