// Run font choice: the family a run's font name becomes, and its East Asian font name.

#include <penloom/layout/run_fonts.hpp>

#include <loom/base/ascii.hpp>
#include <loom/base/utf8.hpp>
#include <penloom/doc/symbol_fonts.hpp>
#include <penloom/fonts/font_database.hpp>
#include <penloom/fonts/names.hpp>
#include <penloom/fonts/resolve.hpp>

namespace penloom::layout {

namespace {

std::string_view trim(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

bool installed(fonts::FontDatabase& db, std::string_view name) {
  return fonts::fontdb_has_family(db, name) || fonts::fontdb_has_family(db, fonts::strip_charset_suffix(name));
}

std::optional<std::string> kept_text(const doc::Document& doc, const std::string& key) {
  auto it = doc.passthrough.find(key);
  if (it == doc.passthrough.end()) return std::nullopt;
  std::string_view text(reinterpret_cast<const char*>(it->second->data()), it->second->size());
  if (!loom::utf8::is_valid(text)) return std::nullopt;
  return std::string(text);
}

}  // namespace

bool font_list_in_names(std::string_view list, const std::vector<std::string>& names) {
  if (names.empty()) return false;
  size_t i = 0;
  while (i <= list.size()) {
    size_t j = list.find(';', i);
    if (j == std::string_view::npos) j = list.size();
    std::string_view piece = trim(list.substr(i, j - i));
    if (!piece.empty())
      for (const auto& n : names)
        if (loom::ascii_iequals(piece, n)) return true;
    i = j + 1;
  }
  return false;
}

std::optional<std::string> layout_generic_family(std::string_view name) {
  if (name.find(';') != std::string_view::npos) return std::nullopt;
  std::string lower = loom::ascii_lowercase(trim(name));
  auto starts = [&](std::string_view p) { return lower.rfind(p, 0) == 0; };
  if (lower == "helv" || (starts("helv") && lower.size() >= 5)) return "Arial";
  if (starts("arial")) return "Arial";
  if (starts("times")) return "Times New Roman";
  if (starts("courier")) return "Courier New";
  if (starts("segoe ui")) return "Segoe UI";
  return std::nullopt;
}

std::string layout_family_for_run(fonts::FontDatabase& db, const doc::Document* doc, std::string_view name,
                                  bool substitute) {
  std::string requested(name);
  std::optional<std::string> alt;
  bool roman = false, modern = false;
  if (doc) {
    for (const auto& [n, a] : doc->settings.fontAltNames)
      if (loom::ascii_iequals(n, name)) {
        alt = a;
        break;
      }
    roman = font_list_in_names(name, doc->settings.romanFonts);
  }
  if (!alt && !roman && (!substitute || trim(name).empty())) return requested;
  if (name.find(';') != std::string_view::npos) {
    if (!fonts::fontdb_resolve_family(db, name, false, false).substituted) return requested;
  } else if (installed(db, name)) {
    return requested;
  }
  if (alt && !trim(*alt).empty()) {
    std::string a(trim(*alt));
    if (installed(db, a) || fonts::family_substitute_installed(db, a) || loom::ascii_iequals(a, "calibri")) return a;
  }
  if (doc) modern = font_list_in_names(name, doc->settings.modernFonts);
  std::string lower = loom::ascii_lowercase(name);
  if (fonts::family_is_thai(name) || fonts::family_is_persian_sans(lower) || doc::font_list_has_symbol_font(name) ||
      fonts::family_has_definite_class(name) || fonts::family_has_known_substitutes(name))
    return requested;
  if (substitute)
    if (auto g = layout_generic_family(name)) return *g;
  if (roman) return "Cambria";
  if (modern) {
    if (alt) return "Cambria";
    if (!substitute || name.find(';') != std::string_view::npos) return requested;
    return "Calibri";
  }
  if (!substitute || name.find(';') != std::string_view::npos || fonts::family_is_serif_or_mono_class(name))
    return requested;
  return "Calibri";
}

std::optional<std::string> theme_fonts_find(std::string_view text, std::string_view group, std::string_view kind,
                                            std::string_view key) {
  size_t i = 0;
  while (i < text.size()) {
    size_t e = text.find('\n', i);
    if (e == std::string_view::npos) e = text.size();
    std::string_view line = text.substr(i, e - i);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    i = e + 1;
    size_t t1 = line.find('\t');
    if (t1 == std::string_view::npos) continue;
    size_t t2 = line.find('\t', t1 + 1);
    if (t2 == std::string_view::npos) continue;
    size_t t3 = line.find('\t', t2 + 1);
    if (t3 == std::string_view::npos) continue;
    if (line.substr(0, t1) != group || line.substr(t1 + 1, t2 - t1 - 1) != kind || line.substr(t2 + 1, t3 - t2 - 1) != key)
      continue;
    std::string_view face = line.substr(t3 + 1);
    if (trim(face).empty()) continue;
    return std::string(face);
  }
  return std::nullopt;
}

std::optional<std::string> layout_theme_ea_typeface(const doc::Document& doc, bool major) {
  auto fonts = kept_text(doc, "penloom:theme.fonts");
  if (!fonts) return std::nullopt;
  std::string_view group = major ? "major" : "minor";
  if (auto face = theme_fonts_find(*fonts, group, "face", "ea")) return face;
  // The per-script typeface of the document's East Asian theme language.
  auto settings = kept_text(doc, "penloom:settings.orig");
  if (!settings) return std::nullopt;
  size_t at = settings->find("themeFontLang");
  if (at == std::string::npos) return std::nullopt;
  size_t close = settings->find('>', at);
  std::string_view element = std::string_view(*settings).substr(at, close == std::string::npos ? std::string::npos : close - at);
  size_t attr = element.find("eastAsia=\"");
  if (attr == std::string_view::npos) return std::nullopt;
  size_t vstart = attr + 10, vend = element.find('"', vstart);
  if (vend == std::string_view::npos) return std::nullopt;
  std::string_view value = trim(element.substr(vstart, vend - vstart));
  if (value.empty()) return std::nullopt;
  std::vector<std::string> tags;
  for (auto piece : loom::split_runs(value, [](char c) { return c == '-' || c == '_'; }))
    tags.push_back(loom::ascii_lowercase(piece));
  if (tags.empty()) return std::nullopt;
  std::optional<std::string> script;
  for (const auto& t : tags) {
    if (t.size() != 4) continue;
    if (t == "jpan") script = "Jpan";
    else if (t == "hans") script = "Hans";
    else if (t == "hant") script = "Hant";
    else if (t == "hang") script = "Hang";
    if (script) break;
  }
  if (!script && tags[0].size() == 2) {
    if (tags[0] == "zh") {
      bool trad = false;
      for (const auto& t : tags)
        if (t == "hk" || t == "mo" || t == "tw") trad = true;
      script = trad ? "Hant" : "Hans";
    } else if (tags[0] == "ko") {
      script = "Hang";
    } else if (tags[0] == "ja") {
      script = "Jpan";
    }
  }
  if (!script) return std::nullopt;
  return theme_fonts_find(*fonts, group, "script", *script);
}

std::optional<std::string> layout_east_asian_font_name(const doc::Document* doc, const EffectiveCharProps& format) {
  auto usable = [](const std::string& s) -> std::optional<std::string> {
    if (trim(s).empty()) return std::nullopt;
    return s;
  };
  if (format.fontEaTheme) {
    switch (*format.fontEaTheme) {
      case doc::ThemeFont::majorEastAsia: return doc ? layout_theme_ea_typeface(*doc, true) : std::nullopt;
      case doc::ThemeFont::minorEastAsia: return doc ? layout_theme_ea_typeface(*doc, false) : std::nullopt;
      case doc::ThemeFont::majorAscii: case doc::ThemeFont::majorHAnsi:
        return doc ? usable(doc->settings.majorFont) : std::nullopt;
      case doc::ThemeFont::minorAscii: case doc::ThemeFont::minorHAnsi:
        return doc ? usable(doc->settings.minorFont) : std::nullopt;
      case doc::ThemeFont::majorBidi: case doc::ThemeFont::minorBidi: return std::nullopt;
    }
  }
  if (format.fontEa) return usable(*format.fontEa);
  return std::nullopt;
}

bool char_has_ink(uint32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFC) return false;
  switch (c) {
    case 0x20: case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
    case 0xAD: case 0x34F: case 0x61C: case 0x115F: case 0x1160: case 0x17B4: case 0x17B5: case 0x3164: case 0xFEFF:
    case 0xFFA0:
      return false;
    default: break;
  }
  if ((c >= 0x2000 && c <= 0x200F) || (c >= 0x180B && c <= 0x180F) || (c >= 0x202A && c <= 0x202E) ||
      (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFFF0 && c <= 0xFFF8) ||
      (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF))
    return false;
  return true;
}

std::string_view text_prefix_256_chars(std::string_view text) {
  size_t i = 0, n = 0;
  while (i < text.size() && n < 256) {
    loom::utf8::decode(text, i);
    ++n;
  }
  return text.substr(0, i);
}

}  // namespace penloom::layout
