// "w:rPr" into character properties; theme fonts and the script of a language tag.
#include <algorithm>
#include <cmath>

#include "loom/base/ascii.hpp"
#include "loom/docx/props_reader.hpp"
#include "loom/docx/values.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

// Font names past this are a list cut to whole names; East Asian and complex-script names past
// 255 bytes and language tags past 63 are dropped: no real name or tag is that long.
constexpr std::size_t kMaxFontName = 256;
constexpr std::size_t kMaxFontAttr = 255;
constexpr std::size_t kMaxLanguageTag = 63;

std::optional<float> measure(xml::XmlElement e, float divisor, bool strip_percent = false) {
  auto v = docx_xml_attr(e, "w:val");
  if (!v) return std::nullopt;
  std::string_view t = *v;
  if (strip_percent) {
    t = docx_trim(t);
    while (t.ends_with('%')) t.remove_suffix(1);
  }
  return docx_parse_float(t, divisor);
}

std::optional<bool> strict_flag(xml::XmlElement e, std::string_view name) {
  const auto v = docx_xml_attr(e, name);
  if (!v) return std::nullopt;
  const std::string_view t = docx_trim(*v);
  if (t == "1" || t == "on" || t == "true") return true;
  if (t == "0" || t == "off" || t == "false") return false;
  return std::nullopt;
}

wm::Underline parse_underline(std::string_view v) {
  if (auto u = enum_from_name<wm::Underline>(v); u && *u != wm::Underline::DoubleWave) return *u;
  static constexpr std::pair<std::string_view, wm::Underline> kMore[] = {
      {"wavyDouble", wm::Underline::DoubleWave}, {"wavyHeavy", wm::Underline::Wave},
      {"dottedHeavy", wm::Underline::Dotted},    {"dashedHeavy", wm::Underline::Dash},
      {"dashLong", wm::Underline::Dash},         {"dashLongHeavy", wm::Underline::Dash},
      {"dashDotHeavy", wm::Underline::DotDash},  {"dashDotDotHeavy", wm::Underline::DotDotDash}};
  for (const auto& [name, u] : kMore)
    if (v == name) return u;
  return wm::Underline::Single;
}

wm::Highlight parse_highlight(std::string_view v) {
  static constexpr std::string_view kNames[] = {
      "none",      "yellow",      "green",   "cyan",       "magenta",  "blue",      "red",   "darkBlue", "darkCyan",
      "darkGreen", "darkMagenta", "darkRed", "darkYellow", "darkGray", "lightGray", "black", "white"};
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (v == kNames[i]) return static_cast<wm::Highlight>(i);
  return wm::Highlight::None;
}

std::optional<wm::Ligatures> parse_ligatures(std::string_view v) {
  if (v == "none") return wm::Ligatures{};
  if (v == "all") return wm::Ligatures{true, true, true, true};
  static constexpr std::string_view kNames[4] = {"standard", "contextual", "historical", "discretional"};
  // Every other value names its flags in this order, each after the first capitalised.
  for (unsigned mask = 1; mask < 15; ++mask) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
      if (!(mask & (1u << i))) continue;
      const std::size_t at = name.size();
      name += kNames[i];
      if (at) name[at] = static_cast<char>(name[at] - 'a' + 'A');
    }
    if (v == name) return wm::Ligatures{bool(mask & 1), bool(mask & 2), bool(mask & 4), bool(mask & 8)};
  }
  return std::nullopt;
}

std::optional<std::string> bounded_text(std::optional<std::string_view> v, std::size_t max, bool trim) {
  if (!v) return std::nullopt;
  const std::string_view t = trim ? docx_trim(*v) : *v;
  if (t.empty() || t.size() > max) return std::nullopt;
  return std::string(t);
}

void set_text(Owned<std::string>& field, std::optional<std::string> v) {
  if (v)
    field = std::move(*v);
  else
    field = nullptr;
}

bool is_latin_theme(wm::ThemeFont f) {
  return f == wm::ThemeFont::MajorAscii || f == wm::ThemeFont::MajorHAnsi || f == wm::ThemeFont::MinorAscii ||
         f == wm::ThemeFont::MinorHAnsi;
}

void read_fonts(const DocxReadContext& ctx, xml::XmlElement e, wm::CharProps& c) {
  std::optional<std::string> font;
  if (auto t = docx_xml_attr(e, "w:asciiTheme")) font = docx_theme_font(ctx, *t);
  if (!font)
    if (auto t = docx_xml_attr(e, "w:ascii")) font = docx_font_name_cut(*t);
  if (!font)
    if (auto t = docx_xml_attr(e, "w:hAnsiTheme")) font = docx_theme_font(ctx, *t);
  if (!font)
    if (auto t = docx_xml_attr(e, "w:hAnsi")) font = docx_font_name_cut(*t);
  const bool has_font = font.has_value();
  set_text(c.font, std::move(font));
  set_text(c.fontCs, bounded_text(docx_xml_attr(e, "w:cs"), kMaxFontAttr, false));
  set_text(c.fontEa, bounded_text(docx_xml_attr(e, "w:eastAsia"), kMaxFontAttr, false));
  auto theme = [&](std::string_view name) -> std::optional<wm::ThemeFont> {
    const auto v = docx_xml_attr(e, name);
    return v ? enum_from_name<wm::ThemeFont>(*v) : std::nullopt;
  };
  c.fontEaTheme = theme("w:eastAsiaTheme");
  c.fontCsTheme = theme("w:cstheme");
  if (has_font) {
    auto latin = [&](std::string_view name) -> std::optional<wm::ThemeFont> {
      const auto f = theme(name);
      return f && is_latin_theme(*f) ? f : std::nullopt;
    };
    c.fontAsciiTheme = latin("w:asciiTheme");
    c.fontHansiTheme = latin("w:hAnsiTheme");
  }
}

std::optional<wm::Rgb> hex_attr(xml::XmlElement e, std::string_view name) {
  const auto v = docx_xml_attr(e, name);
  return v ? wm::parse_hex_rgb(*v) : std::nullopt;
}

}  // namespace

std::optional<std::string> docx_theme_font(const DocxReadContext& ctx, std::string_view value) {
  const ThemeFontSet& set = value.size() >= 5 && value.starts_with("major") ? ctx.major : ctx.minor;
  if (!value.ends_with("Bidi")) {
    if (set.latin.empty()) return std::nullopt;
    return set.latin;
  }
  if (!ctx.bidi_script) return std::string("Times New Roman");
  std::string face;
  if (*ctx.bidi_script == "Latn") {
    face = set.latin;
  } else {
    for (const auto& [script, f] : set.scripts)
      if (script == *ctx.bidi_script) {
        face = f;
        break;
      }
  }
  if (face.empty()) face = set.cs;
  if (face.empty()) face = "Times New Roman";
  return face;
}

std::optional<std::string> docx_font_name_cut(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.size() <= kMaxFontName) return std::string(text);
  // The longest run of whole leading names that fits.
  std::size_t keep = 0;
  std::size_t at = 0;
  while (at <= text.size()) {
    auto semi = text.find(';', at);
    const std::size_t end = semi == std::string_view::npos ? text.size() : semi + 1;
    if (end > kMaxFontName) break;
    keep = end;
    if (semi == std::string_view::npos) break;
    at = semi + 1;
  }
  std::string_view kept = text.substr(0, keep);
  while (kept.ends_with(';')) kept.remove_suffix(1);
  if (kept.empty()) return std::nullopt;
  return std::string(kept);
}

std::string_view docx_script_of_language(std::string_view tag) {
  static constexpr std::string_view kScripts[] = {
      "Arab", "Armn", "Beng", "Cans", "Cher", "Cyrl", "Deva", "Ethi", "Geor", "Grek", "Gujr", "Guru",
      "Hang", "Hans", "Hant", "Hebr", "Jpan", "Khmr", "Knda", "Laoo", "Latn", "Mlym", "Mong", "Mymr",
      "Orya", "Sinh", "Syrc", "Taml", "Telu", "Tfng", "Thaa", "Thai", "Tibt", "Uigh", "Viet", "Yiii"};
  std::vector<std::string_view> pieces;
  const std::string_view t = docx_trim(tag);
  std::size_t at = 0;
  while (at <= t.size()) {
    const auto end = t.find_first_of("-_", at);
    const std::string_view piece = t.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (!piece.empty()) pieces.push_back(piece);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  if (pieces.empty()) return "Latn";
  for (std::size_t i = 1; i < pieces.size(); ++i)
    for (std::string_view s : kScripts)
      if (ascii_iequals(pieces[i], s)) return s;
  const std::string lang = ascii_lowercase(pieces[0]);
  auto has_region = [&](std::initializer_list<std::string_view> regions) {
    for (std::size_t i = 1; i < pieces.size(); ++i)
      if (pieces[i].size() == 2)
        for (std::string_view r : regions)
          if (ascii_iequals(pieces[i], r)) return true;
    return false;
  };
  static constexpr std::pair<std::string_view, std::string_view> kByLanguage[] = {
      {"ar", "Arab"},  {"fa", "Arab"},  {"ur", "Arab"},  {"ps", "Arab"},  {"sd", "Arab"},  {"ckb", "Arab"},
      {"prs", "Arab"}, {"ug", "Uigh"},  {"vi", "Viet"},  {"he", "Hebr"},  {"yi", "Hebr"},  {"dv", "Thaa"},
      {"th", "Thai"},  {"hi", "Deva"},  {"mr", "Deva"},  {"ne", "Deva"},  {"sa", "Deva"},  {"kok", "Deva"},
      {"bn", "Beng"},  {"as", "Beng"},  {"gu", "Gujr"},  {"or", "Orya"},  {"ta", "Taml"},  {"te", "Telu"},
      {"kn", "Knda"},  {"ml", "Mlym"},  {"si", "Sinh"},  {"lo", "Laoo"},  {"km", "Khmr"},  {"bo", "Tibt"},
      {"my", "Mymr"},  {"am", "Ethi"},  {"ti", "Ethi"},  {"iu", "Cans"},  {"ii", "Yiii"},  {"ka", "Geor"},
      {"hy", "Armn"},  {"el", "Grek"},  {"ja", "Jpan"},  {"ko", "Hang"},  {"syr", "Syrc"}, {"chr", "Cher"}};
  if (lang == "pa") return has_region({"pk"}) ? "Arab" : "Guru";
  if (lang == "zh") return has_region({"hk", "mo", "tw"}) ? "Hant" : "Hans";
  for (const auto& [l, s] : kByLanguage)
    if (lang == l) return s;
  return "Latn";
}

wm::CharProps docx_read_run_props(const DocxReadContext& ctx, xml::XmlElement rpr) {
  wm::CharProps c;
  if (!rpr) return c;
  static constexpr std::pair<std::string_view, std::optional<bool> wm::CharProps::*> kToggles[] = {
      {"w:b", &wm::CharProps::bold},          {"w:bCs", &wm::CharProps::boldCs},
      {"w:i", &wm::CharProps::italic},        {"w:iCs", &wm::CharProps::italicCs},
      {"w:caps", &wm::CharProps::caps},       {"w:smallCaps", &wm::CharProps::smallCaps},
      {"w:strike", &wm::CharProps::strike},   {"w:dstrike", &wm::CharProps::doubleStrike},
      {"w:outline", &wm::CharProps::outline}, {"w:shadow", &wm::CharProps::shadow},
      {"w:emboss", &wm::CharProps::emboss},   {"w:imprint", &wm::CharProps::engrave},
      {"w:noProof", &wm::CharProps::noProof}, {"w:snapToGrid", &wm::CharProps::snapToGrid},
      {"w:vanish", &wm::CharProps::hidden},   {"w:webHidden", &wm::CharProps::webHidden},
      {"w:rtl", &wm::CharProps::rtl},         {"w:cs", &wm::CharProps::cs}};
  for (const auto& child : rpr.children()) {
    const xml::XmlElement e = child.element();
    if (!e) continue;
    const std::string_view name = e.name();
    bool toggled = false;
    for (const auto& [tag, field] : kToggles)
      if (name == tag) {
        c.*field = docx_toggle_val(e);
        toggled = true;
        break;
      }
    if (toggled) continue;
    if (name == "w:sz" || name == "w:szCs") {
      auto v = measure(e, 2.0f);
      if (v && *v > 0) v = std::clamp(*v, 1.0f, 1638.0f);
      else v.reset();
      (name == "w:sz" ? c.size : c.sizeCs) = v;
    } else if (name == "w:kern") {
      const auto v = measure(e, 2.0f);
      c.kern = v ? std::optional<float>(std::clamp(*v, 0.0f, 1638.0f)) : std::nullopt;
    } else if (name == "w:position") {
      const auto v = measure(e, 2.0f);
      c.position = v ? std::optional<float>(std::clamp(*v, -1584.0f, 1584.0f)) : std::nullopt;
    } else if (name == "w:spacing") {
      const auto v = measure(e, 20.0f);
      c.spacing = v ? std::optional<float>(std::clamp(*v, -1584.0f, 1584.0f)) : std::nullopt;
    } else if (name == "w:w") {
      const auto v = measure(e, 1.0f, true);
      c.scale = v ? std::optional<float>(std::clamp(*v, 1.0f, 600.0f)) : std::nullopt;
    } else if (name == "w:rStyle") {
      const auto v = docx_xml_attr(e, "w:val");
      if (v && !v->empty())
        c.style = docx_map_style_id(ctx, *v);
      else
        c.style = nullptr;
    } else if (name == "w:rFonts") {
      read_fonts(ctx, e, c);
    } else if (name == "w:color") {
      if (auto rgb = docx_theme_color(ctx, e, "w:themeColor", "w:themeTint", "w:themeShade")) {
        c.color = wm::Color::of(*rgb);
      } else {
        const auto v = docx_xml_attr(e, "w:val");
        c.color = v ? wm::wordmodel_color_from_text(*v) : std::nullopt;
        if (v && ascii_iequals(*v, "automatic")) c.color.reset();  // only "auto" means automatic here
      }
    } else if (name == "w:u") {
      const auto v = docx_xml_attr(e, "w:val");
      c.underline = v ? std::optional<wm::Underline>(parse_underline(*v)) : std::nullopt;
      c.underlineColor = docx_theme_color(ctx, e, "w:themeColor", "w:themeTint", "w:themeShade");
      if (!c.underlineColor) c.underlineColor = hex_attr(e, "w:color");
    } else if (name == "w:highlight") {
      const auto v = docx_xml_attr(e, "w:val");
      c.highlight = v ? std::optional<wm::Highlight>(parse_highlight(*v)) : std::nullopt;
    } else if (name == "w:em") {
      const auto v = docx_xml_attr(e, "w:val");
      c.emphasis = v ? enum_from_name<wm::EmphasisMark>(*v).value_or(wm::EmphasisMark::None) : wm::EmphasisMark::None;
    } else if (name == "w:vertAlign") {
      const auto v = docx_xml_attr(e, "w:val");
      if (!v) c.vertAlign.reset();
      else if (*v == "superscript") c.vertAlign = wm::VertAlign::Superscript;
      else if (*v == "subscript") c.vertAlign = wm::VertAlign::Subscript;
      else c.vertAlign = wm::VertAlign::Baseline;
    } else if (name == "w:lang") {
      set_text(c.lang, bounded_text(docx_xml_attr(e, "w:val"), kMaxLanguageTag, true));
      set_text(c.langBidi, bounded_text(docx_xml_attr(e, "w:bidi"), kMaxLanguageTag, true));
      set_text(c.langEa, bounded_text(docx_xml_attr(e, "w:eastAsia"), kMaxLanguageTag, true));
    } else if (name == "w:bdr") {
      c.border = docx_read_border(ctx, e);
    } else if (name == "w:shd") {
      c.shading = docx_read_shading(ctx, e);
    } else if (name == "w:eastAsianLayout") {
      wm::EastAsianLayout l;
      if (const auto v = docx_xml_attr(e, "w:id"))
        if (const auto id = docx_parse_int(*v); id && *id >= INT32_MIN && *id <= INT32_MAX)
          l.id = static_cast<int32_t>(*id);
      l.combine = strict_flag(e, "w:combine");
      l.vert = strict_flag(e, "w:vert");
      l.vertCompress = strict_flag(e, "w:vertCompress");
      if (const auto v = docx_xml_attr(e, "w:combineBrackets")) l.combineBrackets = enum_from_name<wm::CombineBrackets>(*v);
      if (l == wm::EastAsianLayout{})
        c.eastAsianLayout = nullptr;
      else
        c.eastAsianLayout = l;
    } else if (name == "w14:ligatures") {
      const auto v = docx_xml_attr(e, "w14:val");
      c.ligatures = v ? parse_ligatures(*v) : std::nullopt;
    }
    else if (name.starts_with("w14:")) {
      wm::TextEffects fx = c.textEffects ? *c.textEffects : wm::TextEffects{};
      docx_read_w14_effect(e, ctx.theme_colors, fx);
      if (fx.is_empty())
        c.textEffects = nullptr;
      else
        c.textEffects = std::move(fx);
    }
  }
  return c;
}

}  // namespace loom::docx
