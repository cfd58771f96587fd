// DrawingML text bodies as WordprocessingML paragraphs, and DrawingML run properties as `w:rPr`.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "loom/docx/chart_plot.hpp"
#include "loom/docx/locked_canvas.hpp"
#include "loom/docx/values.hpp"
#include "loom/xml/tree_writer.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

constexpr int64_t kMinHalfPoints = 2;
constexpr int64_t kMaxHalfPoints = 3276;

void push_attr(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  xml::xml_escape_attr(value, out);
  out += '"';
}

void push_val(std::string& out, std::string_view name, std::string_view value) {
  out += '<';
  out += name;
  push_attr(out, "w:val", value);
  out += "/>";
}

// The first element of `own` then `defaults` that carries the attribute, and its value.
std::optional<std::string_view> inherited_attr(xml::XmlElement own, std::span<const xml::XmlElement> defaults,
                                               std::string_view name) {
  if (own)
    if (auto v = docx_xml_attr(own, name)) return v;
  for (const auto& d : defaults)
    if (auto v = docx_xml_attr(d, name)) return v;
  return std::nullopt;
}

xml::XmlElement inherited_child(xml::XmlElement own, std::span<const xml::XmlElement> defaults, std::string_view name) {
  if (auto c = docx_xml_child(own, name)) return c;
  for (const auto& d : defaults)
    if (auto c = docx_xml_child(d, name)) return c;
  return {};
}

// A typeface that names a font; theme references ("+mn-lt") name none.
std::optional<std::string_view> typeface(xml::XmlElement font) {
  const auto face = docx_xml_attr(font, "typeface");
  if (!face || face->empty() || face->front() == '+') return std::nullopt;
  return face;
}

std::string_view underline_name(std::string_view u) {
  static constexpr std::pair<std::string_view, std::string_view> kMap[] = {
      {"none", "none"},          {"sng", "single"},          {"dbl", "double"},          {"heavy", "thick"},
      {"dotted", "dotted"},      {"dottedHeavy", "dottedHeavy"}, {"dash", "dash"},       {"dashHeavy", "dashedHeavy"},
      {"dashLong", "dashLong"},  {"dashLongHeavy", "dashLongHeavy"}, {"dotDash", "dotDash"},
      {"dotDashHeavy", "dashDotHeavy"}, {"dotDotDash", "dotDotDash"}, {"dotDotDashHeavy", "dashDotDotHeavy"},
      {"wavy", "wave"},          {"wavyHeavy", "wavyHeavy"},  {"wavyDbl", "wavyDouble"},  {"words", "words"}};
  for (const auto& [from, to] : kMap)
    if (u == from) return to;
  return "single";
}

void push_toggle(std::string& out, std::string_view name, std::string_view value) {
  out += '<';
  out += name;
  if (docx_is_off_value(value)) push_attr(out, "w:val", "0");
  out += "/>";
}

// "lvl": an unsigned 8-bit decimal with an optional "+", after trimming.
std::optional<uint8_t> parse_level(std::string_view text) {
  text = docx_trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  unsigned v = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || v > 255) return std::nullopt;
  return static_cast<uint8_t>(v);
}

// The text nodes directly inside the element's first `a:t`.
std::string run_text(xml::XmlElement run) {
  std::string text;
  for (auto n : docx_xml_child(run, "a:t").children())
    if (n.kind() == xml::XmlNodeKind::Text || n.kind() == xml::XmlNodeKind::CData) text += n.text();
  return text;
}

std::string paragraph_markup(xml::XmlElement p, xml::XmlElement body, std::span<const wm::Rgb> theme) {
  const auto ppr = docx_xml_child(p, "a:pPr");
  unsigned level = 1;
  if (ppr)
    if (const auto lvl = parse_level(docx_xml_attr(ppr, "lvl").value_or("")); lvl && *lvl <= 8) level = *lvl + 1u;
  std::vector<xml::XmlElement> sources;
  if (ppr) sources.push_back(ppr);
  if (const auto lst = docx_xml_child(body, "a:lstStyle")) {
    char name[16];
    std::snprintf(name, sizeof name, "a:lvl%upPr", level);
    if (auto lvl = docx_xml_child(lst, name)) sources.push_back(lvl);
    if (auto def = docx_xml_child(lst, "a:defPPr")) sources.push_back(def);
  }
  std::vector<xml::XmlElement> defaults;
  for (const auto& s : sources)
    if (auto d = docx_xml_child(s, "a:defRPr")) defaults.push_back(d);

  std::string out = "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>";
  for (const auto& s : sources) {
    const auto algn = docx_xml_attr(s, "algn");
    if (!algn) continue;
    static constexpr std::pair<std::string_view, std::string_view> kAlign[] = {
        {"l", "left"}, {"r", "right"}, {"ctr", "center"}, {"just", "both"}, {"dist", "distribute"}};
    for (const auto& [from, to] : kAlign)
      if (*algn == from) push_val(out, "w:jc", to);
    break;  // an unknown value stops the search too
  }
  out += drawingml_run_props_to_wordml(docx_xml_child(p, "a:endParaRPr"), defaults, theme);
  out += "</w:pPr>";
  for (auto n : p.children()) {
    const auto e = n.element();
    if (!e) continue;
    const auto name = e.name();
    const bool text = name == "a:r" || name == "a:fld";
    if (!text && name != "a:br") continue;
    out += "<w:r>";
    out += drawingml_run_props_to_wordml(docx_xml_child(e, "a:rPr"), defaults, theme);
    if (text) {
      out += "<w:t xml:space=\"preserve\">";
      xml::xml_escape_text(run_text(e), out);
      out += "</w:t>";
    } else {
      out += "<w:br/>";
    }
    out += "</w:r>";
  }
  out += "</w:p>";
  return out;
}

}  // namespace

std::string drawingml_run_props_to_wordml(xml::XmlElement rpr, std::span<const xml::XmlElement> defaults,
                                          std::span<const wm::Rgb> theme) {
  std::string out = "<w:rPr>";
  const auto latin = typeface(inherited_child(rpr, defaults, "a:latin"));
  const auto ea = typeface(inherited_child(rpr, defaults, "a:ea"));
  const auto cs = typeface(inherited_child(rpr, defaults, "a:cs"));
  if (latin || ea || cs) {
    out += "<w:rFonts";
    if (latin) {
      push_attr(out, "w:ascii", *latin);
      push_attr(out, "w:hAnsi", *latin);
    }
    if (ea) push_attr(out, "w:eastAsia", *ea);
    if (cs) push_attr(out, "w:cs", *cs);
    out += "/>";
  }
  if (const auto b = inherited_attr(rpr, defaults, "b")) push_toggle(out, "w:b", *b);
  if (const auto i = inherited_attr(rpr, defaults, "i")) push_toggle(out, "w:i", *i);
  if (const auto cap = inherited_attr(rpr, defaults, "cap")) {
    if (*cap == "all") out += "<w:caps/>";
    if (*cap == "small") out += "<w:smallCaps/>";
  }
  if (const auto strike = inherited_attr(rpr, defaults, "strike")) {
    if (*strike == "sngStrike") out += "<w:strike/>";
    if (*strike == "dblStrike") out += "<w:dstrike/>";
    if (*strike == "noStrike") out += "<w:strike w:val=\"0\"/>";
  }
  const auto fill_owner = [&]() -> xml::XmlElement {
    if (docx_xml_child(rpr, "a:solidFill")) return rpr;
    for (const auto& d : defaults)
      if (docx_xml_child(d, "a:solidFill")) return d;
    return {};
  }();
  if (fill_owner)
    if (const auto color = drawingml_find_fill(fill_owner, theme)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X%02X%02X", color->r, color->g, color->b);
      push_val(out, "w:color", hex);
    }
  if (const auto sz = docx_parse_int(inherited_attr(rpr, defaults, "sz").value_or(""))) {
    // Hundredths of a point to half-points.
    const int64_t half = std::clamp<int64_t>((*sz + 25) / 50, kMinHalfPoints, kMaxHalfPoints);
    const auto text = std::to_string(half);
    push_val(out, "w:sz", text);
    push_val(out, "w:szCs", text);
  }
  if (const auto u = inherited_attr(rpr, defaults, "u")) push_val(out, "w:u", underline_name(*u));
  if (const auto base = docx_parse_int(inherited_attr(rpr, defaults, "baseline").value_or("")))
    push_val(out, "w:vertAlign", *base > 0 ? "superscript" : *base < 0 ? "subscript" : "baseline");
  out += "</w:rPr>";
  return out;
}

DrawingmlParagraphs::DrawingmlParagraphs(xml::XmlElement text_body, std::string_view paragraph_name,
                                         std::span<const wm::Rgb> theme)
    : body_(text_body), name_(paragraph_name), theme_(theme), pos_(text_body.children().begin()),
      end_(text_body.children().end()) {}

std::optional<std::string> DrawingmlParagraphs::next() {
  while (body_ && pos_ != end_) {
    const auto e = (*pos_).element();
    ++pos_;
    if (e && e.name() == name_) return paragraph_markup(e, body_, theme_);
  }
  return std::nullopt;
}

std::optional<std::string> drawingml_paragraph_to_wordml(DrawingmlParagraphs& paragraphs) { return paragraphs.next(); }

std::vector<std::string> drawingml_text_body_paragraphs(xml::XmlElement text_body, std::span<const wm::Rgb> theme) {
  std::vector<std::string> out;
  DrawingmlParagraphs it(text_body, "a:p", theme);
  while (auto p = drawingml_paragraph_to_wordml(it)) out.push_back(std::move(*p));
  return out;
}

}  // namespace loom::docx
