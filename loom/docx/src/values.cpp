#include "loom/docx/values.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"

namespace loom::docx {

namespace {

// Longest text read as a number: longer attribute values are damage, not numbers.
constexpr std::size_t kMaxNumberText = 40;
// Every length read is clamped to this many points either way (about 5 m).
constexpr float kMaxPoints = 14400.0f;
// 22 inches: the largest drawing extent written.
constexpr uint32_t kMaxEmu = 20116800;

int64_t saturate(double r) noexcept {
  if (std::isnan(r)) return 0;
  if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// A decimal integer: optional sign, one or more digits, nothing else.
std::optional<int64_t> plain_integer(std::string_view s) noexcept {
  std::string_view d = s;
  bool neg = false;
  if (!d.empty() && (d[0] == '+' || d[0] == '-')) {
    neg = d[0] == '-';
    d.remove_prefix(1);
  }
  if (d.empty() || !std::all_of(d.begin(), d.end(), is_digit)) return std::nullopt;
  // from_chars takes no '+', and a '-' only in front of the digits it reads.
  uint64_t mag = 0;
  auto [p, ec] = std::from_chars(d.data(), d.data() + d.size(), mag);
  if (ec != std::errc() || p != d.data() + d.size()) return std::nullopt;
  if (neg) {
    if (mag > uint64_t(1) << 63) return std::nullopt;
    return static_cast<int64_t>(0 - mag);
  }
  if (mag > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
  return static_cast<int64_t>(mag);
}

// A finite decimal number (sign, digits, point, exponent) using all of `s`.
std::optional<double> plain_decimal(std::string_view s) noexcept {
  if (s.empty()) return std::nullopt;
  for (char c : s)
    if (!is_digit(c) && c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-') return std::nullopt;
  std::string_view d = s;
  if (d[0] == '+') {
    d.remove_prefix(1);
    if (d.empty() || d[0] == '-' || d[0] == '+') return std::nullopt;
  }
  double v = 0;
  auto [p, ec] = std::from_chars(d.data(), d.data() + d.size(), v);
  if (ec != std::errc() || p != d.data() + d.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

bool is_unicode_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

// ---- Writing ----

int64_t scaled_round(float v, float lo, float hi, float scale) noexcept {
  if (std::isnan(v)) return 0;
  const float c = std::clamp(v, lo, hi);
  const float s = c * scale;
  return saturate(static_cast<double>(std::round(s)));
}

std::string int_text(int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string twips_text(float v, float lo, float hi) { return int_text(scaled_round(v, lo, hi, 20.0f)); }

std::string hex_color(wordmodel::Rgb c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s(6, '0');
  const uint8_t ch[3] = {c.r, c.g, c.b};
  for (int i = 0; i < 3; ++i) {
    s[2 * i] = kHex[ch[i] >> 4];
    s[2 * i + 1] = kHex[ch[i] & 15];
  }
  return s;
}

Text4 docx_pt4_to_emu(const std::array<float, 4>& pt) {
  Text4 out;
  for (int i = 0; i < 4; ++i) {
    const double c = std::isnan(pt[i]) ? 0.0 : std::clamp(static_cast<double>(pt[i]), -14400.0, 14400.0);
    out[i] = int_text(saturate(std::round(c * 12700.0)));
  }
  return out;
}

Text4 docx_pt4_to_twips(const std::array<float, 4>& pt) {
  Text4 out;
  for (int i = 0; i < 4; ++i) out[i] = twips_text(pt[i], -kMaxPoints, kMaxPoints);
  return out;
}

Text4 docx_emu4_to_pt_text(const std::array<uint32_t, 4>& emu) {
  Text4 out;
  for (int i = 0; i < 4; ++i) {
    const float pt = static_cast<float>(std::min(emu[i], kMaxEmu)) / 12700.0f;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, pt, std::chars_format::fixed, 2);
    out[i].assign(buf, r.ptr);
    out[i].append("pt");
  }
  return out;
}

Text4 docx_emu4_to_text(const std::array<uint32_t, 4>& emu) {
  Text4 out;
  for (int i = 0; i < 4; ++i) out[i] = docx_emu_text(emu[i]);
  return out;
}

std::string docx_emu_text(uint32_t emu) { return int_text(std::min(emu, kMaxEmu)); }

std::array<std::optional<CharIndentText>, 3> docx_char_indents(std::optional<float> left, std::optional<float> right,
                                                               std::optional<float> first) {
  std::array<std::optional<CharIndentText>, 3> out;
  const std::optional<float> in[3] = {left, right, first};
  for (int i = 0; i < 3; ++i) {
    if (!in[i]) continue;
    const float v = *in[i];
    CharIndentText t;
    t.magnitude = int_text(std::isnan(v) ? 0 : scaled_round(std::fabs(v), 0.0f, 1584.0f, 100.0f));
    t.signed_ = int_text(scaled_round(v, -1584.0f, 1584.0f, 100.0f));
    t.negative = v < 0;  // false for NaN
    out[i] = std::move(t);
  }
  return out;
}

// ---- Reading ----

std::string_view docx_trim(std::string_view text) noexcept {
  // Leading.
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = i;
    const char32_t c = utf8::decode(text, j);
    if (!is_unicode_space(c)) break;
    i = j;
  }
  text.remove_prefix(i);
  // Trailing: step back over whole characters.
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<uint8_t>(text[start]) & 0xC0) == 0x80 && text.size() - start < 4) --start;
    std::size_t j = start;
    const char32_t c = utf8::decode(text, j);
    if (j != text.size() || !is_unicode_space(c)) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

bool docx_is_off_value(std::string_view text) noexcept {
  const std::string_view t = docx_trim(text);
  return t == "false" || t == "False" || t == "FALSE" || t == "0" || t == "off";
}

std::optional<int64_t> docx_parse_int(std::string_view text) noexcept {
  const std::string_view t = docx_trim(text);
  if (t.empty() || t.size() > kMaxNumberText) return std::nullopt;
  if (auto i = plain_integer(t)) return i;
  if (auto d = plain_decimal(t)) return saturate(std::round(*d));
  return std::nullopt;
}

std::optional<float> docx_parse_float(std::string_view text, float divisor) noexcept {
  const std::string_view t = docx_trim(text);
  if (t.empty() || t.size() > kMaxNumberText) return std::nullopt;
  const char first = t[0];
  if (!is_digit(first) && first != '.' && first != '+' && first != '-' && first != 'e' && first != 'E')
    return std::nullopt;
  std::size_t i = 1;
  while (i < t.size()) {
    const char c = t[i];
    if (is_digit(c) || c == '.') {
      ++i;
    } else if ((c == 'e' || c == 'E') && i + 1 < t.size() &&
               (is_digit(t[i + 1]) ||
                ((t[i + 1] == '+' || t[i + 1] == '-') && i + 2 < t.size() && is_digit(t[i + 2])))) {
      i += (is_digit(t[i + 1]) ? 1 : 2);
    } else {
      break;
    }
  }
  const auto number = plain_decimal(t.substr(0, i));
  if (!number) return std::nullopt;
  const std::string unit = ascii_lowercase(docx_trim(t.substr(i)));
  double v;
  if (unit.empty()) {
    v = *number / divisor;
    if (std::isnan(v)) return std::nullopt;
  } else {
    double per;
    if (unit == "pt") per = 1;
    else if (unit == "in") per = 72;
    else if (unit == "cm") per = 72 / 2.54;
    else if (unit == "mm") per = 72 / 25.4;
    else if (unit == "pc" || unit == "pi") per = 12;
    else if (unit == "px") per = 0.75;
    else if (unit == "emu") per = 1.0 / 12700;
    else return std::nullopt;
    v = *number * per;
  }
  return static_cast<float>(std::clamp(v, -14400.0, 14400.0));
}

std::optional<float> docx_parse_line_multiple(std::string_view text) noexcept {
  const std::string_view t = docx_trim(text);
  const bool has_unit = !t.empty() && ((t.back() | 0x20) >= 'a' && (t.back() | 0x20) <= 'z');
  const auto v = docx_parse_float(t, 240.0f);
  if (!v) return std::nullopt;
  return has_unit ? *v * 20.0f / 240.0f : *v;
}

std::optional<std::string_view> docx_xml_attr(xml::XmlElement element, std::string_view name) noexcept {
  if (!element) return std::nullopt;
  for (const auto& a : element.attributes())
    if (a.name == name) return a.value;
  const auto colon = name.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view local = name.substr(colon + 1);
  for (const auto& a : element.attributes())
    if (a.name == local) return a.value;
  return std::nullopt;
}

xml::XmlElement docx_xml_child(xml::XmlElement element, std::string_view name) noexcept {
  if (!element) return {};
  for (const auto& child : element.children()) {
    const xml::XmlElement e = child.element();
    if (e && e.name() == name) return e;
  }
  return {};
}

bool docx_toggle_val(xml::XmlElement element) noexcept {
  const auto v = docx_xml_attr(element, "w:val");
  return !v || !docx_is_off_value(*v);
}

bool docx_style_is_default(xml::XmlElement style) noexcept {
  const auto v = docx_xml_attr(style, "w:default");
  return v && !docx_is_off_value(*v);
}

std::optional<float> docx_attr_float(xml::XmlElement element, std::string_view name) noexcept {
  const auto v = docx_xml_attr(element, name);
  if (!v) return std::nullopt;
  return docx_parse_float(*v, 20.0f);
}

std::optional<float> docx_attr_twips_i16(xml::XmlElement element, std::string_view name) noexcept {
  const auto v = docx_xml_attr(element, name);
  if (!v) return std::nullopt;
  if (auto i = plain_integer(docx_trim(*v)))
    return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(*i) & 0xFFFF))) / 20.0f;
  return docx_parse_float(*v, 20.0f);
}

std::optional<float> docx_attr_twips_u16(xml::XmlElement element, std::string_view name) noexcept {
  const auto v = docx_xml_attr(element, name);
  if (!v) return std::nullopt;
  if (auto i = plain_integer(docx_trim(*v)); i && *i >= 65536)
    return static_cast<float>(static_cast<uint64_t>(*i) & 0xFFFF) / 20.0f;
  return docx_parse_float(*v, 20.0f);
}

wordmodel::PicFx docx_read_pic_fx(xml::XmlElement blip) noexcept {
  wordmodel::PicFx fx;
  auto clamp_read = [](std::optional<std::string_view> text) -> int32_t {
    if (!text) return 0;
    const auto v = docx_parse_int(*text);
    if (!v) return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(std::clamp<int64_t>(*v, -1000000, 1000000), -100000, 100000));
  };
  if (const auto lum = docx_xml_child(blip, "a:lum")) {
    fx.bright = clamp_read(docx_xml_attr(lum, "bright"));
    fx.contrast = clamp_read(docx_xml_attr(lum, "contrast"));
  }
  if (const auto alpha = docx_xml_child(blip, "a:alphaModFix")) {
    const auto text = docx_xml_attr(alpha, "amt");
    const auto amt = text ? docx_parse_int(*text) : std::nullopt;
    if (amt) {
      if (*amt <= 0) fx.transparency = 100000;
      else if (*amt <= 100000) fx.transparency = static_cast<int32_t>(100000 - *amt);
    }
  }
  return fx;
}

std::string docx_style_display_name(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"caption", "Caption"},
      {"header", "Header"},
      {"footer", "Footer"},
      {"footnote text", "Footnote Text"},
      {"footnote reference", "Footnote Reference"},
      {"endnote text", "Endnote Text"},
      {"endnote reference", "Endnote Reference"},
      {"annotation text", "Annotation Text"},
      {"annotation reference", "Annotation Reference"},
      {"annotation subject", "Annotation Subject"},
      {"table of figures", "Table of Figures"},
      {"normal indent", "Normal Indent"},
      {"line number", "Line Number"},
      {"page number", "Page Number"},
      {"index heading", "Index Heading"},
      {"envelope address", "Envelope Address"},
      {"envelope return", "Envelope Return"},
      {"toa heading", "TOA Heading"},
      {"table of authorities", "Table of Authorities"},
  };
  for (const auto& [stored, display] : kNames)
    if (name == stored) return std::string(display);
  static constexpr std::pair<std::string_view, std::string_view> kNumbered[] = {
      {"heading ", "Heading "}, {"toc ", "TOC "}, {"index ", "Index "}};
  for (const auto& [stored, display] : kNumbered)
    if (name.size() == stored.size() + 1 && name.starts_with(stored) && is_digit(name.back()))
    {
      std::string out(display);
      out.push_back(name.back());
      return out;
    }
  return std::string(name);
}

std::optional<uint8_t> docx_heading_level(std::string_view name) noexcept {
  const std::string_view t = docx_trim(name);
  if (t.size() != 9 || !ascii_iequals(t.substr(0, 8), "heading ")) return std::nullopt;
  if (t[8] < '1' || t[8] > '9') return std::nullopt;
  return static_cast<uint8_t>(t[8] - '1');
}

namespace {
bool name_start_char(char32_t c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}
bool name_char(char32_t c) noexcept {
  return name_start_char(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}
}  // namespace

bool xml_is_ncname(std::string_view text) noexcept {
  if (text.empty() || !utf8::is_valid(text)) return false;
  std::size_t i = 0;
  if (!name_start_char(utf8::decode(text, i))) return false;
  while (i < text.size())
    if (!name_char(utf8::decode(text, i))) return false;
  return true;
}

bool xml_is_qname(std::string_view text) noexcept {
  if (!utf8::is_valid(text)) return false;
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return xml_is_ncname(text);
  return xml_is_ncname(text.substr(0, colon)) && xml_is_ncname(text.substr(colon + 1));
}

std::size_t docx_white_space_at(std::string_view s, std::size_t i) noexcept {
  if (i >= s.size()) return 0;
  const auto c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  auto at = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
  if (c == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
  if (c == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;  // U+1680
  if (c == 0xE2 && at(1) == 0x80 && (at(2) <= 0x8A || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF)) return 3;
  if (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;  // U+3000
  return 0;
}

bool docx_same_part_name(std::string_view a, std::string_view b) noexcept {
  if (a == b) return true;
  const auto la = a.rfind('/'), lb = b.rfind('/');
  return a.substr(la == std::string_view::npos ? 0 : la + 1) == b.substr(lb == std::string_view::npos ? 0 : lb + 1);
}

std::optional<std::string> docx_kept_glossary_target(std::string_view line) {
  std::string_view fields[3];
  std::size_t count = 0, start = 0;
  while (true) {
    const auto tab = line.find('\t', start);
    if (count == 3) return std::nullopt;
    fields[count++] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (count != 3 || fields[0] != "D") return std::nullopt;
  if (!docx_same_part_name(fields[1],
                           "http://schemas.openxmlformats.org/officeDocument/2006/relationships/glossaryDocument"))
    return std::nullopt;
  return std::string(fields[2]);
}

std::array<float, 4> docx_read_pct_rect(xml::XmlElement element, std::string_view l, std::string_view t,
                                        std::string_view r, std::string_view b) noexcept {
  std::array<float, 4> out{};
  const std::string_view names[4] = {l, t, r, b};
  for (int i = 0; i < 4; ++i) {
    const auto text = docx_xml_attr(element, names[i]);
    const auto v = text ? docx_parse_int(*text) : std::nullopt;
    if (v) out[i] = static_cast<float>(std::clamp<int64_t>(*v, -100000000, 100000000)) / 1000.0f;
  }
  return out;
}

std::optional<float> vml_parse_fraction(std::string_view text) noexcept {
  const std::string_view t = docx_trim(text);
  if (t.empty()) return std::nullopt;
  double div = 1;
  std::string_view number = t;
  if (t.back() == '%') {
    div = 100;
    number.remove_suffix(1);
  } else if (t.back() == 'f') {
    div = 65536;
    number.remove_suffix(1);
  }
  const auto v = plain_decimal(number);
  if (!v) return std::nullopt;
  return static_cast<float>(*v / div);
}

std::array<float, 4> vml_read_crop(xml::XmlElement imagedata) noexcept {
  std::array<float, 4> out{};
  const std::string_view names[4] = {"cropleft", "croptop", "cropright", "cropbottom"};
  for (int i = 0; i < 4; ++i) {
    const auto text = docx_xml_attr(imagedata, names[i]);
    const auto v = text ? vml_parse_fraction(*text) : std::nullopt;
    if (v && !std::isnan(*v)) out[i] = std::clamp(*v, 0.0f, 1.0f);
  }
  return out;
}

bool docx_theme_font_ok(std::string_view script, std::string_view typeface) noexcept {
  auto ok = [](std::string_view s) {
    return !s.empty() && s.size() <= 255 && s.find_first_of("\t\n\r") == std::string_view::npos;
  };
  return ok(script) && ok(typeface);
}

void docx_mc_prefix_scan(xml::XmlElement element, const std::function<void(std::string_view)>& yield) {
  if (!element) return;
  auto examine = [&](std::string_view value) {
    const std::string_view t = docx_trim(value);
    const auto colon = t.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view prefix = t.substr(0, colon);
    if (xml_is_ncname(prefix) && xml_is_ncname(t.substr(colon + 1))) yield(prefix);
  };
  for (const auto& a : element.attributes()) {
    const std::string_view n = a.name;
    if (n == "xmlns" || n.starts_with("xmlns:")) continue;
    examine(a.value);
  }
  for (const auto& child : element.children())
    if (child.kind() == xml::XmlNodeKind::Text) examine(child.text());
}

bool docx_is_toc_or_addin(std::string_view instruction) noexcept {
  // Leading white space, then the first word up to the next white space.
  std::string_view t = instruction;
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t j = i;
    if (!is_unicode_space(utf8::decode(t, j))) break;
    i = j;
  }
  t.remove_prefix(i);
  std::size_t end = 0;
  while (end < t.size()) {
    std::size_t j = end;
    if (is_unicode_space(utf8::decode(t, j))) break;
    end = j;
  }
  if (ascii_iequals(t.substr(0, end), "TOC")) return true;
  return t.size() >= 5 && ascii_iequals(t.substr(0, 5), "ADDIN");
}

// ---- Start-tag probes ----

namespace {

bool is_xml_space(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The next attribute of a raw start tag from `pos`: key and raw value; nothing at the end.
// A malformed attribute is skipped up to the next white space.
struct RawAttr {
  std::string_view key, raw;
};
std::optional<RawAttr> next_raw_attr(std::string_view tag, std::size_t& pos) noexcept {
  if (pos == 0) {
    // Skip "<" and the element name.
    pos = tag.starts_with('<') ? 1 : 0;
    while (pos < tag.size() && !is_xml_space(tag[pos]) && tag[pos] != '>' && tag[pos] != '/') ++pos;
  }
  while (pos < tag.size()) {
    while (pos < tag.size() && is_xml_space(tag[pos])) ++pos;
    if (pos >= tag.size() || tag[pos] == '>' || tag[pos] == '/') return std::nullopt;
    const std::size_t key_start = pos;
    while (pos < tag.size() && !is_xml_space(tag[pos]) && tag[pos] != '=' && tag[pos] != '>') ++pos;
    const std::string_view key = tag.substr(key_start, pos - key_start);
    while (pos < tag.size() && is_xml_space(tag[pos])) ++pos;
    if (pos >= tag.size() || tag[pos] != '=') continue;  // no value: skipped
    ++pos;
    while (pos < tag.size() && is_xml_space(tag[pos])) ++pos;
    if (pos >= tag.size() || (tag[pos] != '"' && tag[pos] != '\'')) continue;
    const char quote = tag[pos++];
    const auto end = tag.find(quote, pos);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view raw = tag.substr(pos, end - pos);
    pos = end + 1;
    if (key.empty()) continue;
    return RawAttr{key, raw};
  }
  return std::nullopt;
}

bool is_namespace_key(std::string_view key) noexcept { return key == "xmlns" || key.starts_with("xmlns:"); }

}  // namespace

void xml_namespace_names(std::string_view start_tag, std::set<std::string>& names) {
  std::size_t pos = 0;
  while (auto a = next_raw_attr(start_tag, pos))
    if (is_namespace_key(a->key)) names.emplace(a->key);
}

NamespaceDeclIterator::NamespaceDeclIterator(std::string_view start_tag) noexcept : tag_(start_tag) {}

std::optional<NamespaceDeclIterator::Decl> NamespaceDeclIterator::next() noexcept {
  while (auto a = next_raw_attr(tag_, pos_))
    if (is_namespace_key(a->key) && a->raw.find('"') == std::string_view::npos) return Decl{a->key, a->raw};
  pos_ = tag_.size();
  return std::nullopt;
}

bool compat_setting_is_mode(std::string_view start_tag) noexcept {
  std::size_t pos = 0;
  while (auto a = next_raw_attr(start_tag, pos))
    if (a->key == "w:name" && a->raw == "compatibilityMode") return true;
  return false;
}

}  // namespace loom::docx
