// Theme, core and extended properties, and the generated font table.
#include <algorithm>
#include <array>
#include <set>
#include <unordered_set>
#include <cstring>

#include "loom/base/ascii.hpp"
#include "loom/docx/parts.hpp"
#include "loom/docx/values.hpp"

namespace loom::docx {

namespace wm = wordmodel;

std::vector<std::array<std::string_view, 4>> kept_records_split(std::string_view text) {
  std::vector<std::array<std::string_view, 4>> out;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::array<std::string_view, 4> f;
    std::size_t at = 0;
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
      const auto tab = line.find('\t', at);
      if (tab == std::string_view::npos) {
        ok = false;
        break;
      }
      f[i] = line.substr(at, tab - at);
      at = tab + 1;
    }
    if (!ok) continue;
    f[3] = line.substr(at);
    out.push_back(f);
  }
  return out;
}

namespace {

std::string_view kept_text(const wm::WordDocument& doc, const std::string& key) {
  const auto it = doc.passthrough.find(key);
  return it == doc.passthrough.end() ? std::string_view() : std::string_view(*it->second);
}

}  // namespace

std::string docx_write_theme(const wm::WordDocument& doc) {
  static constexpr std::string_view kNames[12] = {"a:dk1",     "a:lt1",     "a:dk2",     "a:lt2",
                                                  "a:accent1", "a:accent2", "a:accent3", "a:accent4",
                                                  "a:accent5", "a:accent6", "a:hlink",   "a:folHlink"};
  static constexpr wm::Rgb kDefaults[12] = {{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0x0E, 0x28, 0x41},
                                            {0xE8, 0xE8, 0xE8}, {0x15, 0x60, 0x82}, {0xE9, 0x71, 0x32},
                                            {0x19, 0x6B, 0x24}, {0x0F, 0x9E, 0xD5}, {0xA0, 0x2B, 0x93},
                                            {0x4E, 0xA7, 0x2E}, {0x46, 0x78, 0x86}, {0x96, 0x60, 0x7D}};
  const auto& s = doc.settings;
  const std::string_view name = s.themeName.empty() ? std::string_view("Loom") : std::string_view(s.themeName);
  std::string out = xml_writer_new();
  xml_push_start_tag(out, "a:theme", {{"xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main"}, {"name", name}});
  xml_push_start_tag(out, "a:themeElements", {});
  xml_push_start_tag(out, "a:clrScheme", {{"name", name}});
  for (int i = 0; i < 12; ++i) {
    const wm::Rgb c = i < static_cast<int>(s.themeColors.size()) ? s.themeColors[i] : kDefaults[i];
    xml_push_start_tag(out, kNames[i], {});
    const std::string hex = hex_color(c);
    xml_push_empty_tag(out, "a:srgbClr", {{"val", hex}});
    xml_push_end_tag(out, kNames[i]);
  }
  xml_push_end_tag(out, "a:clrScheme");
  xml_push_start_tag(out, "a:fontScheme", {{"name", name}});
  const auto kept = kept_records_split(kept_text(doc, "penloom:theme.fonts"));
  auto face = [&](std::string_view scheme, std::string_view key) -> std::string_view {
    for (const auto& r : kept)
      if (r[0] == scheme && r[1] == "face" && r[2] == key) return r[3];
    return {};
  };
  const std::pair<std::string_view, std::string_view> schemes[2] = {{"a:majorFont", "major"}, {"a:minorFont", "minor"}};
  for (const auto& [element, key] : schemes) {
    xml_push_start_tag(out, element, {});
    xml_push_empty_tag(out, "a:latin", {{"typeface", key == "major" ? s.majorFont : s.minorFont}});
    xml_push_empty_tag(out, "a:ea", {{"typeface", face(key, "ea")}});
    xml_push_empty_tag(out, "a:cs", {{"typeface", face(key, "cs")}});
    for (const auto& r : kept)
      if (r[0] == key && r[1] == "script") xml_push_empty_tag(out, "a:font", {{"script", r[2]}, {"typeface", r[3]}});
    xml_push_end_tag(out, element);
  }
  xml_push_end_tag(out, "a:fontScheme");
  xml_push_start_tag(out, "a:fmtScheme", {{"name", name}});
  constexpr std::string_view kSolid = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  out += "<a:fillStyleLst>";
  for (int i = 0; i < 3; ++i) out += kSolid;
  out += "</a:fillStyleLst><a:lnStyleLst>";
  for (std::string_view w : {"6350", "12700", "19050"}) {
    xml_push_start_tag(out, "a:ln", {{"w", w}, {"cap", "flat"}, {"cmpd", "sng"}, {"algn", "ctr"}});
    out += kSolid;
    out += "<a:prstDash val=\"solid\"/><a:miter lim=\"800000\"/></a:ln>";
  }
  out += "</a:lnStyleLst><a:effectStyleLst>";
  for (int i = 0; i < 3; ++i) out += "<a:effectStyle><a:effectLst/></a:effectStyle>";
  out += "</a:effectStyleLst><a:bgFillStyleLst>";
  for (int i = 0; i < 3; ++i) out += kSolid;
  out += "</a:bgFillStyleLst>";
  xml_push_end_tag(out, "a:fmtScheme");
  xml_push_end_tag(out, "a:themeElements");
  out += "<a:objectDefaults/><a:extraClrSchemeLst/></a:theme>";
  return out;
}

std::string docx_write_core_props(const wm::WordDocument& doc) {
  const auto& c = doc.core;
  const bool personal = doc.settings.removePersonalInfo;
  std::string out = xml_writer_new();
  xml_push_start_tag(out, "cp:coreProperties",
                     {{"xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
                      {"xmlns:dc", "http://purl.org/dc/elements/1.1/"},
                      {"xmlns:dcterms", "http://purl.org/dc/terms/"},
                      {"xmlns:dcmitype", "http://purl.org/dc/dcmitype/"},
                      {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"}});
  auto text = [&](std::string_view name, std::string_view value) {
    if (!value.empty()) xml_push_text_element(out, name, {}, value);
  };
  text("dc:title", c.title);
  text("dc:subject", c.subject);
  text("dc:creator", personal ? std::string_view() : std::string_view(c.creator));
  text("cp:keywords", c.keywords);
  text("dc:description", c.description);
  text("cp:lastModifiedBy", personal ? std::string_view() : std::string_view(c.lastModifiedBy));
  text("cp:category", c.category);
  if (c.revision) text("cp:revision", int_text(c.revision));
  const XmlAttr w3c[] = {{"xsi:type", "dcterms:W3CDTF"}};
  if (!c.created.empty()) xml_push_text_element(out, "dcterms:created", w3c, c.created);
  if (!c.modified.empty()) xml_push_text_element(out, "dcterms:modified", w3c, c.modified);
  xml_push_end_tag(out, "cp:coreProperties");
  return out;
}

namespace {

// Words of text without object markers: a word starts at every non-space byte after a space.
// Written with comparisons rather than a table so that the compiler can vectorise it.
uint64_t plain_words(const uint8_t* t, std::size_t n) {
  auto is_space = [](uint8_t c) { return static_cast<unsigned>(c == ' ') | static_cast<unsigned>(c - 9u <= 4u); };
  uint64_t words = 0;
  if (n) words += !is_space(t[0]);
  for (std::size_t i = 1; i < n; ++i) words += is_space(t[i - 1]) & !is_space(t[i]);
  return words;
}

}  // namespace

uint64_t docx_paragraph_words(const wm::Paragraph& p) {
  const auto* t = reinterpret_cast<const uint8_t*>(p.text.data());
  const std::size_t n = p.text.size();
  if (p.objects.empty()) return plain_words(t, n);
  // Object markers separate words: the text between two markers counts on its own.
  uint64_t words = 0;
  std::size_t start = 0;
  while (start < n) {
    const void* hit = std::memchr(t + start, 0xEF, n - start);
    std::size_t at = hit ? static_cast<std::size_t>(static_cast<const uint8_t*>(hit) - t) : n;
    while (at < n && !(at + 2 < n && t[at + 1] == 0xBF && t[at + 2] == 0xBC)) {
      hit = std::memchr(t + at + 1, 0xEF, n - at - 1);
      at = hit ? static_cast<std::size_t>(static_cast<const uint8_t*>(hit) - t) : n;
    }
    words += plain_words(t + start, at - start);
    start = at + 3;
  }
  return words;
}

namespace {

// Words and paragraphs of the body, tables included.
std::pair<uint64_t, uint64_t> body_counts(const wm::WordDocument& doc) {
  uint64_t words = 0, paragraphs = 0;
  for (const auto& ref : doc.body)
    wm::for_each_paragraph(*ref, [&](const wm::Paragraph& p) {
      ++paragraphs;
      words += docx_paragraph_words(p);
    });
  return {words, paragraphs};
}

}  // namespace

std::string docx_write_app_props(const wm::WordDocument& doc) {
  const auto [words, paragraphs] = body_counts(doc);
  return docx_write_app_props(doc, words, paragraphs);
}

std::string docx_write_app_props(const wm::WordDocument& doc, uint64_t words, uint64_t paragraphs) {
  std::string out = xml_writer_new();
  xml_push_start_tag(out, "Properties",
                     {{"xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
                      {"xmlns:vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"}});
  xml_push_text_element(out, "Application", {}, "Penloom");
  xml_push_text_element(out, "Words", {}, int_text(static_cast<int64_t>(words)));
  xml_push_text_element(out, "Paragraphs", {}, int_text(static_cast<int64_t>(paragraphs)));
  xml_push_text_element(out, "DocSecurity", {}, "0");
  const std::string_view kept = kept_text(doc, "penloom:app.kept");
  std::size_t start = 0;
  while (start < kept.size()) {
    const auto end = kept.find('\n', start);
    std::string_view line = kept.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? kept.size() : end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, tab), value = line.substr(tab + 1);
    static constexpr std::string_view kKept[] = {"Template",  "Manager",     "Company",   "HyperlinkBase",
                                                 "ScaleCrop", "LinksUpToDate", "SharedDoc", "HyperlinksChanged"};
    if (std::find(std::begin(kKept), std::end(kKept), name) == std::end(kKept)) continue;
    if (doc.settings.removePersonalInfo && (name == "Company" || name == "Manager")) continue;
    xml_push_text_element(out, name, {}, value);
  }
  xml_push_end_tag(out, "Properties");
  return out;
}

// ---- Font table ----

namespace {

// Longest font name kept, and the most names listed: beyond that a document is damaged.
constexpr std::size_t kMaxFontName = 256;
constexpr std::size_t kMaxFonts = 1000;

struct FontCollector {
  std::set<std::string, std::less<>> names;
  // Run formats are shared between runs: each record is looked at once (the last one met is
  // checked first, as neighbouring runs and marks mostly share theirs).
  std::unordered_set<const wm::CharProps*> seen;
  const wm::CharProps* last = nullptr;
  bool first_time(const wm::CharProps* p) {
    if (p == last) return false;
    last = p;
    return seen.insert(p).second;
  }
  void add(std::string_view name) {
    const std::string_view t = docx_trim(name);
    if (t.empty() || t.size() > kMaxFontName || names.size() >= kMaxFonts || names.contains(t)) return;
    names.emplace(t);
  }
  void add(const wm::CharProps& p) {
    if (p.font) add(*p.font);
    if (p.fontEa) add(*p.fontEa);
    if (p.fontCs) add(*p.fontCs);
    if (p.symFont) add(*p.symFont);
  }
  void add_blocks(const wm::BlockList& blocks) {
    for (const auto& ref : blocks)
      wm::for_each_paragraph(*ref, [&](const wm::Paragraph& p) {
        if (first_time(&*p.mark)) add(*p.mark);
        for (const auto& r : p.runs)
          if (first_time(&*r.props)) add(*r.props);
      });
  }
};

bool is_symbol_font(std::string_view name) {
  // Fonts whose characters are symbols rather than letters.
  static constexpr std::string_view kSymbol[] = {"Symbol",        "Wingdings", "Wingdings 2", "Wingdings 3",
                                                 "Webdings",      "Marlett",   "MT Extra",    "ZapfDingbats",
                                                 "Zapf Dingbats", "MS Outlook", "Bookshelf Symbol 7"};
  std::size_t start = 0;
  while (start <= name.size()) {
    auto end = name.find(';', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view alt = docx_trim(name.substr(start, end - start));
    for (std::string_view s : kSymbol)
      if (ascii_iequals(alt, s)) return true;
    start = end + 1;
  }
  return false;
}

int font_family_class(std::string_view name) {
  const std::string l = ascii_lowercase(name);
  for (std::string_view m : {"courier", "mono", "consolas", "menlo", "code"})
    if (l.find(m) != std::string::npos) return 2;
  if (l == "monaco") return 2;
  if (l.find("sans") == std::string::npos)
    for (std::string_view s : {"serif", "times", "georgia", "cambria", "caladea", "garamond", "palatino", "book",
                               "roman", "libertine", "minion", "baskerville", "bodoni", "didot", "charter",
                               "constantia"})
      if (l.find(s) != std::string::npos) return 0;
  return 1;
}

}  // namespace

std::string docx_write_font_table(const wm::WordDocument& doc) {
  FontCollector c;
  c.add(doc.styles->defaultChr);
  for (const auto& s : doc.styles->styles) c.add(s.chr);
  for (const auto& a : doc.numbering->abstracts)
    for (const auto& l : a.levels) c.add(l.runProps);
  for (const auto& n : doc.numbering->nums)
    for (const auto& [index, l] : n.levelOverrides) c.add(l.runProps);
  c.add_blocks(doc.body);
  for (const auto& [id, part] : doc.parts) c.add_blocks(part.blocks);
  if (c.names.empty()) return {};
  std::string out = xml_writer_new();
  xml_push_start_tag(out, "w:fonts",
                     {{"xmlns:w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
                      {"xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}});
  for (const auto& name : c.names) {
    xml_push_start_tag(out, "w:font", {{"w:name", name}});
    if (is_symbol_font(name)) {
      xml_push_val_element(out, "w:charset", "02");
      xml_push_val_element(out, "w:family", "auto");
      xml_push_val_element(out, "w:pitch", "variable");
    } else {
      const bool roman_listed = std::any_of(doc.settings.romanFonts.begin(), doc.settings.romanFonts.end(),
                                            [&](const std::string& r) { return ascii_iequals(r, name); });
      const int cls = roman_listed ? 0 : font_family_class(name);
      xml_push_val_element(out, "w:family", cls == 2 ? "modern" : cls == 0 ? "roman" : "swiss");
      xml_push_val_element(out, "w:pitch", cls == 2 ? "fixed" : "variable");
    }
    xml_push_end_tag(out, "w:font");
  }
  xml_push_end_tag(out, "w:fonts");
  return out;
}

}  // namespace loom::docx
