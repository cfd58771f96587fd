// The font table's roman fonts, and the settings that tie the document to its theme: the
// languages whose scripts pick theme fonts and the mapping of colour roles to theme colours.
#include <fmt/format.h>

#include "loom/docx/props_reader.hpp"
#include "loom/docx/values.hpp"
#include "read_internal.hpp"

namespace loom::docx::read {

namespace {

// A font table lists a few hundred fonts at most.
constexpr std::size_t kMaxRomanFonts = 2000;

}  // namespace

void read_font_table(Reader& r, std::string_view part) {
  auto doc = read_part_xml(*r.package, part);
  if (!doc || !*doc) return;
  std::vector<std::string> names;
  for (const auto n : (*doc)->root().children()) {
    const auto font = n.element();
    if (font.name() != "w:font") continue;
    if (docx_xml_attr(docx_xml_child(font, "w:family"), "w:val") != "roman") continue;
    const auto name = docx_xml_attr(font, "w:name");
    if (!name) continue;
    std::size_t at = 0;
    for (;;) {
      if (names.size() >= kMaxRomanFonts) break;
      const auto semi = name->find(';', at);
      names.emplace_back(name->substr(at, semi == std::string_view::npos ? std::string_view::npos : semi - at));
      if (semi == std::string_view::npos) break;
      at = semi + 1;
    }
    if (names.size() >= kMaxRomanFonts) break;
  }
  r.doc.settings.romanFonts = std::move(names);
}

void read_theme_settings(Reader& r, std::string_view part) {
  auto doc = read_part_xml(*r.package, part);
  if (!doc || !*doc) return;
  const auto root = (*doc)->root();
  if (const auto lang = docx_xml_child(root, "w:themeFontLang")) {
    if (const auto bidi = docx_xml_attr(lang, "w:bidi"); bidi && !docx_trim(*bidi).empty())
      r.props.bidi_script = std::string(docx_script_of_language(docx_trim(*bidi)));
    if (const auto ea = docx_xml_attr(lang, "w:eastAsia"); ea && !docx_trim(*ea).empty()) {
      const auto script = docx_script_of_language(docx_trim(*ea));
      if (script == "Hans" || script == "Hant" || script == "Jpan" || script == "Hang")
        r.doc.settings.themeEaScript = std::string(script);
      else
        r.doc.settings.themeEaScript.reset();
    } else {
      r.doc.settings.themeEaScript.reset();
    }
  }
  if (const auto map = docx_xml_child(root, "w:clrSchemeMapping")) {
    static constexpr std::string_view kSlots[] = {"w:t1",      "w:bg1",     "w:t2",      "w:bg2",
                                                  "w:accent1", "w:accent2", "w:accent3", "w:accent4",
                                                  "w:accent5", "w:accent6", "w:hyperlink", "w:followedHyperlink"};
    static constexpr std::string_view kValues[] = {"dark1",   "light1",  "dark2",   "light2",
                                                   "accent1", "accent2", "accent3", "accent4",
                                                   "accent5", "accent6", "hyperlink", "followedHyperlink"};
    std::array<uint8_t, 12> slots{};
    for (uint8_t i = 0; i < 12; ++i) {
      slots[i] = i;
      const auto v = docx_xml_attr(map, kSlots[i]);
      if (!v) continue;
      for (uint8_t k = 0; k < 12; ++k)
        if (*v == kValues[k]) slots[i] = k;
    }
    r.props.color_map = slots;
  }
}

void keep_theme_fonts(Reader& r, xml::XmlElement font_scheme) {
  // Per font element and per kind of script name (short codes, long names), as the theme itself
  // holds a few dozen.
  constexpr std::size_t kMaxScriptLines = 256;
  const auto ok = [](std::string_view v) {
    return !v.empty() && v.size() <= 255 && v.find_first_of("\t\n\r") == std::string_view::npos;
  };
  std::string text;
  for (const std::string_view which : {"major", "minor"}) {
    const auto set = docx_xml_child(font_scheme, which == "major" ? "a:majorFont" : "a:minorFont");
    if (!set) continue;
    for (const std::string_view face : {"ea", "cs"}) {
      const auto typeface = docx_xml_attr(docx_xml_child(set, face == "ea" ? "a:ea" : "a:cs"), "typeface");
      if (typeface && ok(*typeface)) text += fmt::format("{}\tface\t{}\t{}\n", which, face, *typeface);
    }
    std::size_t short_names = 0, long_names = 0;
    for (const auto n : set.children()) {
      const auto e = n.element();
      if (e.name() != "a:font") continue;
      const auto script = docx_xml_attr(e, "script");
      const auto typeface = docx_xml_attr(e, "typeface");
      if (!script || !typeface || !ok(*script) || !ok(*typeface)) continue;
      auto& count = script->size() < 9 ? short_names : long_names;
      if (count >= kMaxScriptLines) continue;
      ++count;
      text += fmt::format("{}\tscript\t{}\t{}\n", which, *script, *typeface);
    }
  }
  if (!text.empty()) r.doc.passthrough.insert_or_assign("penloom:theme.fonts", Arc<std::string>::make(std::move(text)));
}

}  // namespace loom::docx::read
