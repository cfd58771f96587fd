// The reader proper: styles.xml, content.xml and meta.xml read through one event pump into the
// flow document, then into the shared model.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <functional>
#include <set>
#include <unordered_map>

#include "loom/base/log.hpp"
#include "loom/base/white_space.hpp"
#include "loom/flow/to_wordmodel.hpp"
#include "loom/odf/odt_reader.hpp"
#include "loom/xml/pull_reader.hpp"

namespace loom::odf {

namespace {

namespace wm = loom::wordmodel;
using namespace loom::flow;
using xml::XmlEvent;
using xml::XmlEventKind;

// ---- limits, each with its reason
constexpr int kMaxStyleDepth = 64;            // real chains are a handful long; deeper is hostile
constexpr uint32_t kMaxRepeat = 1024;         // repeated columns/rows: spreadsheets-in-text write 1M
constexpr uint32_t kMaxTableRows = 32767;     // what the shared model keeps
constexpr uint32_t kMaxSpaces = 4096;         // text:s c="..." on one element
constexpr uint32_t kMaxListDepth = 10;        // list levels 1-10
constexpr uint32_t kMaxTableDepth = 32;       // nested tables
constexpr uint64_t kMaxBlocks = 4'000'000;    // paragraphs and tables in one story
// What spaces (text:s) and repeated rows and cells may add to a document beyond its own bytes: a
// few bytes of markup can ask for thousands of copies, so copies draw on one budget per read.
constexpr uint64_t kMaxExpansion = 64ull << 20;

// The namespaces this reader knows, under the prefixes it matches on.
const xml::XmlNamespaceTable& namespaces() {
  static const xml::XmlNamespaceTable table = [] {
    xml::XmlNamespaceTable t;
    t.entries = {
        {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
        {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
        {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
        {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
        {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
        {"svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
        {"draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
        {"xlink", "http://www.w3.org/1999/xlink"},
        {"dc", "http://purl.org/dc/elements/1.1/"},
        {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
        {"number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
        {"xml", "http://www.w3.org/XML/1998/namespace"},
        {"config", "urn:oasis:names:tc:opendocument:xmlns:config:1.0"},
    };
    t.fallback_prefix = "other";
    return t;
  }();
  return table;
}

// ---- the event pump
class Pump {
 public:
  explicit Pump(std::span<const uint8_t> bytes) : reader_(options(), bytes) {}
  // The next event into `ev`; false at the end or on an error (kept in `error`).
  bool next() {
    auto r = reader_.next_into(ev);
    if (!r) {
      error = r.error().message();
      return false;
    }
    return *r;
  }
  std::size_t depth() const { return reader_.depth(); }
  // Passes over the rest of the element whose start was just read.
  void skip_element() {
    const std::size_t d = depth();
    while (depth() >= d && next()) {
    }
  }
  const std::string* attr(std::string_view name) const {
    for (const auto& a : ev.attributes)
      if (a.name == name) return &a.value;
    return nullptr;
  }
  std::string attr_or(std::string_view name, std::string_view fallback = {}) const {
    const std::string* v = attr(name);
    return v ? *v : std::string(fallback);
  }
  XmlEvent ev;
  std::string error;

 private:
  static xml::XmlReadOptions options() {
    auto o = xml::xml_default_options();
    o.name_mode = xml::XmlNameMode::Canonical;
    o.namespace_table = &namespaces();
    o.keep_namespace_declarations = false;
    return o;
  }
  xml::XmlPullReader reader_;
};

// ---- value parsing
std::optional<double> parse_number(std::string_view s, std::size_t& used) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  double v = 0;
  const char* b = s.data();
  if (!s.empty() && s.front() == '+') ++b;
  auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
  if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
  used = static_cast<std::size_t>(p - s.data());
  return v;
}

// A length in points: cm, mm, in, pt, pc, px; nothing for other units or percentages.
std::optional<float> length_pt(std::string_view s) {
  std::size_t used = 0;
  auto v = parse_number(s, used);
  if (!v) return std::nullopt;
  std::string_view unit = s.substr(used);
  double f = 0;
  if (unit == "pt") f = 1;
  else if (unit == "cm") f = 72 / 2.54;
  else if (unit == "mm") f = 72 / 25.4;
  else if (unit == "in" || unit == "inch") f = 72;
  else if (unit == "pc") f = 12;
  else if (unit == "px") f = 0.75;
  else return std::nullopt;
  const double pt = *v * f;
  if (std::fabs(pt) > 1e6) return std::nullopt;
  return static_cast<float>(pt);
}

std::optional<uint32_t> parse_count(const std::string* s, uint32_t cap) {
  if (!s) return std::nullopt;
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), v);
  if (ec != std::errc() || v == 0) return std::nullopt;
  return static_cast<uint32_t>(std::min<uint64_t>(v, cap));
}

std::optional<Rgb> parse_color(std::string_view s) {
  if (s.size() != 7 || s[0] != '#') return std::nullopt;
  uint8_t c[3];
  for (int i = 0; i < 3; ++i) {
    auto [p, ec] = std::from_chars(s.data() + 1 + 2 * i, s.data() + 3 + 2 * i, c[i], 16);
    if (ec != std::errc() || p != s.data() + 3 + 2 * i) return std::nullopt;
  }
  return Rgb{c[0], c[1], c[2]};
}

// "_20_" and other "_xx_" hexadecimal escapes of style names, decoded for display.
std::string decode_style_name(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '_' && i + 3 < s.size() && s[i + 3] == '_') {
      unsigned v = 0;
      auto [p, ec] = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
      if (ec == std::errc() && p == s.data() + i + 3 && v >= 0x20 && v < 0x7F) {
        out.push_back(static_cast<char>(v));
        i += 3;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// ---- styles
struct OdfStyleProps {
  std::optional<FlowTri> bold, italic, strike;
  std::optional<bool> underline, superscript, subscript;
  std::optional<float> size;
  std::optional<std::string> font;
  std::optional<Rgb> color, background;
  std::optional<uint8_t> align;
  std::optional<float> indent_left, indent_right, indent_first, space_before, space_after;
  std::optional<wm::LineSpacing> line_spacing;
  std::optional<bool> page_break_before, keep_next;
  std::optional<float> column_width, rel_column_width, table_width;
  std::optional<Rgb> cell_background;
  std::optional<wm::CellVAlign> cell_valign;
  std::optional<float> row_height, row_min_height;
  std::optional<bool> hyphenate;

  // Fills what this record leaves unset from `base`.
  void inherit(const OdfStyleProps& base) {
#define LOOM_ODF_INHERIT(f) \
  if (!f) f = base.f;
    LOOM_ODF_INHERIT(bold) LOOM_ODF_INHERIT(italic) LOOM_ODF_INHERIT(strike) LOOM_ODF_INHERIT(underline)
    LOOM_ODF_INHERIT(superscript) LOOM_ODF_INHERIT(subscript) LOOM_ODF_INHERIT(size) LOOM_ODF_INHERIT(font)
    LOOM_ODF_INHERIT(color) LOOM_ODF_INHERIT(background) LOOM_ODF_INHERIT(align) LOOM_ODF_INHERIT(indent_left)
    LOOM_ODF_INHERIT(indent_right) LOOM_ODF_INHERIT(indent_first) LOOM_ODF_INHERIT(space_before)
    LOOM_ODF_INHERIT(space_after) LOOM_ODF_INHERIT(page_break_before) LOOM_ODF_INHERIT(keep_next)
    LOOM_ODF_INHERIT(hyphenate) LOOM_ODF_INHERIT(line_spacing)
#undef LOOM_ODF_INHERIT
  }
};

struct OdfStyle {
  std::string family, parent, master_page, list_style, display;
  std::optional<uint8_t> outline_level;
  OdfStyleProps props;
};

struct ListLevel {
  FlowListMarker marker;
  bool ordered = false;
  uint32_t start = 1;
};
using ListStyle = std::array<std::optional<ListLevel>, kMaxListDepth>;

struct PageLayout {
  std::optional<float> width, height, top, bottom, left, right;
  bool landscape = false;
  // Header and footer areas: height (or least height) and the space between them and the body.
  float header_height = 0, header_space = 0, footer_height = 0, footer_space = 0;
  uint32_t columns = 1;
  std::optional<float> column_gap;
  bool column_rule = false;
};

struct MasterPage {
  std::string layout;
  std::optional<FlowBlocks> header, footer;
  // Left (even) and first pages, when they differ from the rest.
  std::optional<FlowBlocks> header_even, footer_even, header_first, footer_first;
};

// One set of styles: the named ones of styles.xml and the automatic ones of one part.
struct StyleSet {
  std::map<std::pair<std::string, std::string>, OdfStyle> named, automatic;  // (family, name)
  std::map<std::string, OdfStyleProps> defaults;                            // by family
  std::map<std::string, ListStyle> lists_named, lists_automatic;
  // How footnotes and endnotes are numbered and placed; a later element of a class wins.
  std::optional<wm::NoteProps> footnotes, endnotes;
  // Line numbering of every section; absent when off or not configured.
  std::optional<wm::LineNumbering> line_numbers;
  // The document-wide numbering of headings by outline level.
  std::optional<ListStyle> outline;
  std::map<std::string, PageLayout> page_layouts;
  std::map<std::string, MasterPage> masters;
  std::string first_master;
  // The user's own paragraph and text styles: (family, name) -> style id in the shared model.
  std::map<std::pair<std::string, std::string>, std::string> user_ids;
  // The nearest named style of a chain (an automatic style names its named parent).
  const std::string* named_of(const std::string& family, const std::string& name) const {
    if (named.contains({family, name}) && !automatic.contains({family, name})) return &name;
    if (auto it = automatic.find({family, name}); it != automatic.end() && named.contains({family, it->second.parent}))
      return &it->second.parent;
    return nullptr;
  }
  const OdfStyle* find(const std::string& family, const std::string& name) const {
    if (auto it = automatic.find({family, name}); it != automatic.end()) return &it->second;
    if (auto it = named.find({family, name}); it != named.end()) return &it->second;
    return nullptr;
  }
  const ListStyle* find_list(const std::string& name) const {
    if (auto it = lists_automatic.find(name); it != lists_automatic.end()) return &it->second;
    if (auto it = lists_named.find(name); it != lists_named.end()) return &it->second;
    return nullptr;
  }
  // The style's properties resolved along its parents, the family's default last. A cycle or a
  // chain deeper than the limit ends where it is found.
  OdfStyleProps resolve(const std::string& family, const std::string& name) const {
    OdfStyleProps out;
    const OdfStyle* s = find(family, name);
    for (int depth = 0; s && depth < kMaxStyleDepth; ++depth) {
      out.inherit(s->props);
      if (s->parent.empty() || s->parent == name) break;
      s = named.contains({family, s->parent}) ? &named.at({family, s->parent}) : nullptr;
    }
    // The family's default style is not laid over: for paragraphs and text it becomes the
    // document defaults, which every run and paragraph inherits anyway.
    if (family != "paragraph" && family != "text")
      if (auto it = defaults.find(family); it != defaults.end()) out.inherit(it->second);
    return out;
  }
  // A style attribute found along the chain (outline level, master page, list style).
  template <class F> auto chain_find(const std::string& family, const std::string& name, F get) const
      -> decltype(get(std::declval<const OdfStyle&>())) {
    const OdfStyle* s = find(family, name);
    for (int depth = 0; s && depth < kMaxStyleDepth; ++depth) {
      if (auto v = get(*s)) return v;
      if (s->parent.empty()) break;
      auto it = named.find({family, s->parent});
      s = it == named.end() ? nullptr : &it->second;
    }
    return {};
  }
};

void read_text_props(const Pump& p, OdfStyleProps& props) {
  if (auto v = p.attr("fo:font-weight")) props.bold = (*v == "bold" || (std::isdigit(static_cast<unsigned char>((*v)[0])) && std::atoi(v->c_str()) >= 600)) ? FlowTri::On : FlowTri::Off;
  if (auto v = p.attr("fo:font-style")) props.italic = (*v == "italic" || *v == "oblique") ? FlowTri::On : FlowTri::Off;
  if (auto v = p.attr("style:text-underline-style")) props.underline = *v != "none";
  if (auto v = p.attr("style:text-line-through-style")) props.strike = *v != "none" ? FlowTri::On : FlowTri::Off;
  if (auto v = p.attr("fo:font-size"))
    if (auto pt = length_pt(*v); pt && *pt > 0) props.size = *pt;
  if (auto v = p.attr("style:font-name")) props.font = *v;
  else if (auto f = p.attr("fo:font-family")) props.font = *f;
  if (auto v = p.attr("fo:color")) props.color = parse_color(*v);
  if (auto v = p.attr("fo:background-color")) props.background = parse_color(*v);
  if (auto v = p.attr("style:text-position")) {
    props.superscript = v->starts_with("super") || (!v->empty() && std::isdigit(static_cast<unsigned char>((*v)[0])) && std::atof(v->c_str()) > 0);
    props.subscript = v->starts_with("sub") || v->starts_with("-");
  }
  if (auto v = p.attr("fo:hyphenate")) props.hyphenate = *v == "true";
}

void read_paragraph_props(const Pump& p, OdfStyleProps& props) {
  if (auto v = p.attr("fo:text-align")) {
    if (*v == "center") props.align = 1;
    else if (*v == "end" || *v == "right") props.align = 2;
    else if (*v == "justify") props.align = 3;
    else props.align = 0;
  }
  if (auto v = p.attr("fo:margin-left")) props.indent_left = length_pt(*v);
  if (auto v = p.attr("fo:margin-right")) props.indent_right = length_pt(*v);
  if (auto v = p.attr("fo:text-indent")) props.indent_first = length_pt(*v);
  if (auto v = p.attr("fo:margin-top")) props.space_before = length_pt(*v);
  if (auto v = p.attr("fo:margin-bottom")) props.space_after = length_pt(*v);
  if (auto v = p.attr("fo:break-before")) props.page_break_before = *v == "page";
  // Line height: a percentage is a multiple, a length exact; "at least" and leading lengths.
  if (auto v = p.attr("fo:line-height")) {
    std::size_t used = 0;
    if (v->ends_with('%')) {
      if (auto pct = parse_number(*v, used); pct && *pct > 0 && *pct <= 1000)
        props.line_spacing = wm::LineSpacing{wm::LineSpacingRule::Multiple, static_cast<float>(*pct / 100)};
    } else if (auto pt = length_pt(*v); pt && *pt > 0) {
      props.line_spacing = wm::LineSpacing{wm::LineSpacingRule::Exactly, std::min(*pt, kMaxLength)};
    }
  } else if (auto least = p.attr("style:line-height-at-least")) {
    if (auto pt = length_pt(*least); pt && *pt > 0)
      props.line_spacing = wm::LineSpacing{wm::LineSpacingRule::AtLeast, std::min(*pt, kMaxLength)};
  }
  if (auto v = p.attr("fo:keep-with-next")) props.keep_next = *v == "always";
}

uint8_t number_format(std::string_view f) {
  // The shared model's codes: 0 decimal, 1 upper roman, 2 lower roman, 3 upper letter, 4 lower letter.
  if (f == "I") return 1;
  if (f == "i") return 2;
  if (f == "A") return 3;
  if (f == "a") return 4;
  if (f.empty()) return 10;
  return 0;
}

std::string clip_affix(std::string s) {
  std::erase_if(s, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '%'; });
  if (s.size() > 8) s.resize(8);
  while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
  if (!s.empty() && (static_cast<unsigned char>(s.back()) & 0x80)) s.pop_back();
  return s;
}

void read_list_style(Pump& p, ListStyle& out) {
  const std::size_t d = p.depth();
  while (p.next() && p.depth() >= d) {
    if (p.ev.kind != XmlEventKind::Start) continue;
    const bool number = p.ev.name == "text:list-level-style-number" || p.ev.name == "text:outline-level-style";
    const bool bullet = p.ev.name == "text:list-level-style-bullet";
    if (!number && !bullet) continue;
    auto level = parse_count(p.attr("text:level"), 1000);
    if (!level || *level > kMaxListDepth) continue;
    ListLevel l;
    if (number) {
      l.marker.format = number_format(p.attr_or("style:num-format"));
      l.ordered = l.marker.format != 10;
      l.marker.prefix = clip_affix(p.attr_or("style:num-prefix"));
      l.marker.suffix = clip_affix(p.attr_or("style:num-suffix"));
      l.marker.display_levels = static_cast<uint8_t>(std::clamp<uint32_t>(parse_count(p.attr("text:display-levels"), 9).value_or(1), 1, 9));
      l.start = parse_count(p.attr("text:start-value"), 1u << 20).value_or(1);
    } else {
      l.marker.format = 9;
      l.marker.prefix = clip_affix(p.attr_or("text:bullet-char", "\xE2\x80\xA2"));
    }
    out[*level - 1] = std::move(l);
  }
}

void read_page_layout(Pump& p, PageLayout& out) {
  const std::size_t d = p.depth();
  bool in_header = false, in_footer = false;
  while (p.next() && p.depth() >= d) {
    if (p.ev.kind == XmlEventKind::Start && (p.ev.name == "style:header-style" || p.ev.name == "style:footer-style")) {
      in_header = p.ev.name == "style:header-style";
      in_footer = !in_header;
      continue;
    }
    if (p.ev.kind == XmlEventKind::Start && p.ev.name == "style:header-footer-properties" && (in_header || in_footer)) {
      auto len = [&](std::string_view name) {
        const std::string* v = p.attr(name);
        auto pt = v ? length_pt(*v) : std::nullopt;
        return pt && *pt > 0 ? std::min(*pt, kMaxLength) : 0.0f;
      };
      const float height = std::max(len("svg:height"), len("fo:min-height"));
      if (in_header) {
        out.header_height = height;
        out.header_space = len("fo:margin-bottom");
      } else {
        out.footer_height = height;
        out.footer_space = len("fo:margin-top");
      }
      continue;
    }
    if (p.ev.kind == XmlEventKind::Start && p.ev.name == "style:columns" && !in_header && !in_footer) {
      out.columns = parse_count(p.attr("fo:column-count"), 45).value_or(1);
      if (auto v = p.attr("fo:column-gap")) out.column_gap = length_pt(*v);
      continue;
    }
    if (p.ev.kind == XmlEventKind::Start && p.ev.name == "style:column-sep") {
      out.column_rule = p.attr_or("style:style") != "none";
      continue;
    }
    if (p.ev.kind != XmlEventKind::Start || p.ev.name != "style:page-layout-properties") continue;
    if (auto v = p.attr("fo:page-width")) out.width = length_pt(*v);
    if (auto v = p.attr("fo:page-height")) out.height = length_pt(*v);
    if (auto v = p.attr("fo:margin-top")) out.top = length_pt(*v);
    if (auto v = p.attr("fo:margin-bottom")) out.bottom = length_pt(*v);
    if (auto v = p.attr("fo:margin-left")) out.left = length_pt(*v);
    if (auto v = p.attr("fo:margin-right")) out.right = length_pt(*v);
    out.landscape = p.attr_or("style:print-orientation") == "landscape";
  }
}

// A style element's body: its property elements.
void read_style(Pump& p, OdfStyle& s) {
  s.family = p.attr_or("style:family");
  s.display = p.attr_or("style:display-name");
  s.parent = p.attr_or("style:parent-style-name");
  s.master_page = p.attr_or("style:master-page-name");
  s.list_style = p.attr_or("style:list-style-name");
  if (auto lvl = parse_count(p.attr("style:default-outline-level"), 10)) s.outline_level = static_cast<uint8_t>(*lvl);
  const std::size_t d = p.depth();
  while (p.next() && p.depth() >= d) {
    if (p.ev.kind != XmlEventKind::Start) continue;
    if (p.ev.name == "style:text-properties") read_text_props(p, s.props);
    else if (p.ev.name == "style:paragraph-properties") read_paragraph_props(p, s.props);
    else if (p.ev.name == "style:table-column-properties") {
      if (auto v = p.attr("style:column-width")) s.props.column_width = length_pt(*v);
      if (auto v = p.attr("style:rel-column-width")) {
        std::size_t used = 0;
        if (auto n = parse_number(*v, used); n && *n > 0) s.props.rel_column_width = static_cast<float>(*n);
      }
    } else if (p.ev.name == "style:table-properties") {
      if (auto v = p.attr("style:width")) s.props.table_width = length_pt(*v);
    } else if (p.ev.name == "style:table-row-properties") {
      if (auto v = p.attr("style:row-height")) s.props.row_height = length_pt(*v);
      if (auto v = p.attr("style:min-row-height")) s.props.row_min_height = length_pt(*v);
    } else if (p.ev.name == "style:table-cell-properties") {
      if (auto v = p.attr("fo:background-color")) s.props.cell_background = parse_color(*v);
      if (auto v = p.attr("style:vertical-align")) {
        if (*v == "top") s.props.cell_valign = wm::CellVAlign::Top;
        else if (*v == "middle") s.props.cell_valign = wm::CellVAlign::Center;
        else if (*v == "bottom") s.props.cell_valign = wm::CellVAlign::Bottom;
      }
    }
  }
}


// The name a style shows: its display name, else its name with "_xx_" escapes decoded.
std::string shown_name(const std::string& name, const OdfStyle& s) {
  return s.display.empty() ? decode_style_name(name) : s.display;
}

bool numbered_name(std::string_view n, std::string_view stem) {
  if (!n.starts_with(stem)) return false;
  n.remove_prefix(stem.size());
  return !n.empty() && std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Styles the office suites define themselves map to the flow model's kinds, not to named styles.
bool builtin_style(std::string_view n) {
  static constexpr std::string_view kNames[] = {
      "Standard", "Default Paragraph Style", "Default Style", "Text body", "Body Text", "Heading", "List", "Caption",
      "Index", "Title", "Subtitle", "Quotations", "Preformatted Text", "Table Contents", "Table Heading", "Header",
      "Footer", "Header and Footer", "Footnote", "Endnote", "Contents Heading", "List Paragraph", "Frame contents",
      "Text", "Illustration", "Drawing", "Table", "Figure", "Horizontal Line", "List Contents", "List Heading",
      "Salutation", "Signature", "Sender", "Addressee", "Marginalia", "First line indent", "Hanging indent",
      "Text body indent", "Footnote Symbol", "Endnote Symbol", "Footnote anchor", "Endnote anchor", "Internet link",
      "Visited Internet Link", "Emphasis", "Strong Emphasis", "Source Text", "Numbering Symbols", "Bullet Symbols",
      "Placeholder", "Citation", "Example", "User Entry", "Variable", "Definition", "Teletype", "Line numbering",
      "Main index entry", "Page Number", "Index Link", "Drop Caps", "Rubies", "Vertical Numbering Symbols"};
  for (std::string_view k : kNames)
    if (n == k) return true;
  return numbered_name(n, "Heading ") || numbered_name(n, "Contents ") || numbered_name(n, "Index ") ||
         numbered_name(n, "Numbering ") || numbered_name(n, "List ") || numbered_name(n, "Bibliography ") ||
         numbered_name(n, "Numbering ") || n.starts_with("Numbering ") || n.starts_with("List ");
}

// Gives each user style of `set` a shared-model id: its shown name without spaces and
// punctuation, made unique.
void assign_user_ids(StyleSet& set) {
  std::set<std::string> used = {"Normal", "DefaultParagraphFont", "Title", "Quote", "Code", "ListParagraph"};
  for (int i = 1; i <= 9; ++i) used.insert("Heading" + std::to_string(i));
  for (const auto& [key, style] : set.named) {
    if (key.first != "paragraph" && key.first != "text") continue;
    const std::string shown = shown_name(key.second, style);
    if (builtin_style(shown)) continue;
    std::string id;
    for (char c : shown)
      if (std::isalnum(static_cast<unsigned char>(c)) || (static_cast<unsigned char>(c) & 0x80)) id.push_back(c);
    if (id.empty()) id = "Style";
    if (id.size() > 200) id.resize(200);
    std::string unique = id;
    for (int n = 2; used.contains(unique); ++n) unique = id + std::to_string(n);
    used.insert(unique);
    set.user_ids[key] = unique;
  }
}

// ---- the body

struct BodyReader {
  const StyleSet& styles;
  Pump& p;
  uint32_t next_num_id = 1;
  std::map<std::string, uint32_t> list_ids;  // xml:id of a list, for continue-list
  uint32_t last_num_id = 0;
  uint32_t outline_num_id = 0;  // the headings' numbering, made on the first numbered heading
  uint64_t blocks = 0;
  uint64_t expansion_left = kMaxExpansion;
  // Takes `cost` from the expansion budget; false (and nothing taken) when it does not fit.
  bool expand(uint64_t cost) {
    if (cost > expansion_left) return false;
    expansion_left -= cost;
    return true;
  }
  // About what one more copy of these blocks costs.
  static uint64_t weight(const FlowBlocks& blocks) {
    uint64_t w = 0;
    for (const FlowBlock& b : blocks) {
      w += 64;
      if (const FlowParagraph* para = b.para()) {
        for (const FlowInline& i : para->inlines)
          if (const auto* t = i.get_if<inl::Text>()) w += t->text.size();
      } else if (const FlowTable* t = b.table()) {
        for (const FlowRow& r : t->rows)
          for (const FlowCell& c : r.cells) w += 16 + weight(c.blocks);
      }
    }
    return w;
  }
  // Section tracking through master pages.
  std::string current_master;
  bool track_sections = false;
  FlowBlocks* body_out = nullptr;
  std::function<wm::SectionProps(const std::string&)> section_for;
  std::vector<std::string> closed_masters;  // the master page of each section closed so far
  bool hyphenation_seen = false;

  // A text style resolved once: its formats and, for a user style, its shared-model id.
  struct TextStyleInfo {
    OdfStyleProps props;
    std::optional<std::string> id;
  };
  std::unordered_map<std::string, TextStyleInfo> text_cache;
  const TextStyleInfo& text_style(const std::string& name) {
    if (auto it = text_cache.find(name); it != text_cache.end()) return it->second;
    TextStyleInfo info;
    info.props = styles.resolve("text", name);
    if (const std::string* named = styles.named_of("text", name))
      if (auto id = styles.user_ids.find({"text", *named}); id != styles.user_ids.end()) info.id = id->second;
    return text_cache.emplace(name, std::move(info)).first->second;
  }
  // A paragraph style resolved once.
  struct ParaStyleInfo {
    OdfStyleProps props;
    std::optional<std::string> id;
    FlowParaKind kind = FlowParaKind::Normal;
    std::optional<uint8_t> outline_level;
    std::string master;
  };
  std::unordered_map<std::string, ParaStyleInfo> para_cache;
  const ParaStyleInfo& para_style(const std::string& name) {
    if (auto it = para_cache.find(name); it != para_cache.end()) return it->second;
    ParaStyleInfo info;
    info.props = styles.resolve("paragraph", name);
    if (const std::string* named = styles.named_of("paragraph", name)) {
      if (auto id = styles.user_ids.find({"paragraph", *named}); id != styles.user_ids.end()) {
        info.id = id->second;
      } else {
        const std::string shown = shown_name(*named, styles.named.at({"paragraph", *named}));
        if (shown == "Title") info.kind = FlowParaKind::Title;
        else if (shown == "Quotations") info.kind = FlowParaKind::Quote;
        else if (shown == "Preformatted Text") info.kind = FlowParaKind::Code;
      }
    }
    info.outline_level = styles.chain_find("paragraph", name, [](const OdfStyle& s) { return s.outline_level; });
    info.master = styles.chain_find("paragraph", name, [](const OdfStyle& s) {
      return s.master_page.empty() ? std::optional<std::string>() : std::optional<std::string>(s.master_page);
    }).value_or("");
    return para_cache.emplace(name, std::move(info)).first->second;
  }
  static void apply(FlowRunStyle& r, const OdfStyleProps& s) {
    if (s.bold) r.bold = *s.bold;
    if (s.italic) r.italic = *s.italic;
    if (s.strike) r.strike = *s.strike;
    if (s.underline) r.underline = *s.underline;
    if (s.superscript) r.superscript = *s.superscript;
    if (s.subscript) r.subscript = *s.subscript;
    if (s.size) r.size = *s.size;
    if (s.font) r.font = SharedText::make(*s.font);
    if (s.color) r.color = *s.color;
    if (s.background) r.background = *s.background;
  }

  // Text of a paragraph or heading, with the run style at hand.
  struct Inline {
    FlowParagraph& para;
    bool last_space = true;  // collapses white space; leading white space goes
    void text(std::string_view s, const FlowRunStyle& style) {
      std::string out;
      for (char c : s) {
        const bool ws = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (ws) {
          if (!last_space) out.push_back(' ');
          last_space = true;
        } else {
          out.push_back(c);
          last_space = false;
        }
      }
      raw(out, style);
    }
    void raw(std::string_view s, const FlowRunStyle& style) {
      if (s.empty()) return;
      if (!para.inlines.empty())
        if (auto* t = para.inlines.back().get_if<inl::Text>(); t && t->style == style) {
          t->text.append(s);
          return;
        }
      para.inlines.push_back(inl::Text{style, std::string(s)});
    }
  };

  // Elements whose content belongs to the second reader (notes, comments, frames, changes).
  static bool skipped_inline(std::string_view n) {
    return n == "text:note" || n == "office:annotation" || n == "office:annotation-end" || n.starts_with("draw:") ||
           n == "text:tracked-changes" || n == "text:change" || n == "text:change-start" || n == "text:change-end" ||
           n == "text:toc-mark" || n == "text:alphabetical-index-mark" ||
           n == "text:user-index-mark" || n.starts_with("other:") || n == "text:ruby-text";
  }

  void read_inlines(Inline& in, const FlowRunStyle& style, int depth) {
    const std::size_t d = p.depth();
    while (p.next() && p.depth() >= d) {
      if (p.ev.kind == XmlEventKind::Text || p.ev.kind == XmlEventKind::CData) {
        in.text(p.ev.text, style);
        continue;
      }
      if (p.ev.kind != XmlEventKind::Start) continue;
      const std::string name = p.ev.name;
      if (name == "text:s") {
        uint32_t n = parse_count(p.attr("text:c"), kMaxSpaces).value_or(1);
        if (n > 1 && !expand(n)) n = 1;
        in.raw(std::string(n, ' '), style);
        in.last_space = true;
        p.skip_element();
      } else if (name == "text:tab") {
        in.raw("\t", style);
        in.last_space = true;
        p.skip_element();
      } else if (name == "text:line-break") {
        in.raw("\n", style);
        in.last_space = true;
        p.skip_element();
      } else if (name == "text:span" && depth < kMaxStyleDepth) {
        FlowRunStyle inner = style;
        const TextStyleInfo& info = text_style(p.attr_or("text:style-name"));
        apply(inner, info.props);
        if (info.id) {
          wm::CharProps kept;
          kept.style = *info.id;
          inner.char_props = std::move(kept);
        }
        read_inlines(in, inner, depth + 1);
      } else if (name == "text:a" && depth < kMaxStyleDepth) {
        FlowRunStyle inner = style;
        if (auto href = p.attr("xlink:href")) inner.link = SharedText::make(*href);
        apply(inner, text_style(p.attr_or("text:style-name")).props);
        read_inlines(in, inner, depth + 1);
      } else if (name == "text:bookmark") {
        const std::string n = p.attr_or("text:name");
        in.para.inlines.push_back(inl::BookmarkStart{n});
        in.para.inlines.push_back(inl::BookmarkEnd{n});
        p.skip_element();
      } else if (name == "text:bookmark-start") {
        in.para.inlines.push_back(inl::BookmarkStart{p.attr_or("text:name")});
        p.skip_element();
      } else if (name == "text:bookmark-end") {
        in.para.inlines.push_back(inl::BookmarkEnd{p.attr_or("text:name")});
        p.skip_element();
      } else if (skipped_inline(name) || depth >= kMaxStyleDepth) {
        p.skip_element();
      } else {
        // Fields, ruby bases, meta and the like: their shown text stays.
        read_inlines(in, style, depth + 1);
      }
    }
  }

  void push(FlowBlocks& out, FlowBlock b) {
    if (++blocks > kMaxBlocks) return;
    out.push_back(std::move(b));
  }

  void paragraph(FlowBlocks& out, bool heading, const std::optional<FlowListInfo>& list) {
    FlowParagraph para;
    const std::string style = p.attr_or("text:style-name");
    const ParaStyleInfo& info = para_style(style);
    const OdfStyleProps& props = info.props;
    para.align = props.align;
    para.indent_left = props.indent_left;
    para.indent_right = props.indent_right;
    para.indent_first = props.indent_first;
    para.space_before = props.space_before;
    para.space_after = props.space_after;
    para.line_spacing = props.line_spacing;
    para.page_break_before = props.page_break_before.value_or(false);
    para.keep_next = props.keep_next.value_or(false);
    if (props.hyphenate.value_or(false)) {
      // Marked as asking; settled once the whole body is read (see normalise_hyphenation).
      hyphenation_seen = true;
      wm::ParaProps kept;
      kept.suppressHyphens = false;
      para.kept_props = std::move(kept);
    }
    if (heading) {
      auto level = parse_count(p.attr("text:outline-level"), 10);
      if (!level) level = info.outline_level;
      para.kind = FlowParaKind::Heading;
      para.heading_level = static_cast<uint8_t>(std::clamp<uint32_t>(level.value_or(1), 1, 9));
      // Numbered outline levels number the headings through one list of their own.
      if (!list && styles.outline && p.attr_or("text:is-list-header") != "true") {
        const auto& lvl = (*styles.outline)[para.heading_level - 1];
        if (lvl && lvl->ordered) {
          if (!outline_num_id) outline_num_id = next_num_id++;
          FlowListInfo outline;
          outline.level = static_cast<uint8_t>(para.heading_level - 1);
          outline.num_id = outline_num_id;
          outline.marker = lvl->marker;
          outline.ordered = true;
          outline.start = lvl->start;
          para.list = outline;
        }
      }
    } else if (!list) {
      para.kind = info.kind;
    }
    if (list) para.list = *list;
    if (info.id) {
      if (!para.kept_props) para.kept_props = wm::ParaProps{};
      para.kept_props->style = *info.id;
    }
    if (track_sections && !info.master.empty() && info.master != current_master) section_break(out, info.master);
    FlowRunStyle base;
    apply(base, props);
    Inline in{para};
    read_inlines(in, std::move(base), 0);
    // Trailing collapsed space.
    if (!para.inlines.empty())
      if (auto* t = para.inlines.back().get_if<inl::Text>(); t && in.last_space && t->text.ends_with(' ') &&
                                                          !t->text.ends_with("  "))
        t->text.pop_back();
    push(out, FlowBlock(std::move(para)));
  }

  // A master page change: the last paragraph so far closes a section with the old page.
  void section_break(FlowBlocks& out, const std::string& master) {
    if (&out == body_out && !current_master.empty()) {
      for (auto it = out.rbegin(); it != out.rend(); ++it)
        if (auto* para = it->para()) {
          para->section = section_for(current_master);
          closed_masters.push_back(current_master);
          break;
        }
    }
    if (&out == body_out) current_master = master;
  }

  void list(FlowBlocks& out, uint32_t level, const std::string& inherited_style, uint32_t num_id, int depth) {
    std::string style = p.attr_or("text:style-name");
    if (style.empty()) style = inherited_style;
    if (level == 0) {
      const std::string* cont = p.attr("text:continue-list");
      const bool continue_numbering = p.attr_or("text:continue-numbering") == "true";
      if (cont && list_ids.contains(*cont)) num_id = list_ids[*cont];
      else if (continue_numbering && last_num_id) num_id = last_num_id;
      else num_id = next_num_id++;
      if (auto id = p.attr("xml:id")) list_ids[*id] = num_id;
      last_num_id = num_id;
    }
    const ListStyle* ls = styles.find_list(style);
    const std::size_t d = p.depth();
    while (p.next() && p.depth() >= d) {
      if (p.ev.kind != XmlEventKind::Start) continue;
      if (p.ev.name != "text:list-item" && p.ev.name != "text:list-header") {
        p.skip_element();
        continue;
      }
      const bool header = p.ev.name == "text:list-header";
      FlowListInfo info;
      info.level = static_cast<uint8_t>(std::min(level, kMaxListDepth - 1));
      info.num_id = num_id;
      if (ls && (*ls)[info.level]) {
        const ListLevel& l = *(*ls)[info.level];
        info.marker = l.marker;
        info.ordered = l.ordered;
        info.start = l.start;
      } else {
        info.ordered = false;
        info.marker = FlowListMarker{9, "\xE2\x80\xA2", {}, 1, 255};
      }
      const std::size_t di = p.depth();
      bool labelled = header;  // an item's label goes on its first paragraph only
      while (p.next() && p.depth() >= di) {
        if (p.ev.kind != XmlEventKind::Start) continue;
        if (p.ev.name == "text:p" || p.ev.name == "text:h") {
          std::optional<FlowListInfo> li;
          if (!labelled) li = info;
          const std::size_t before = out.size();
          paragraph(out, p.ev.name == "text:h", li);
          if (labelled && out.size() > before)
            if (FlowParagraph* para = out.back().para()) {
              para->list_continuation = true;
              para->list_continuation_level = info.level;
            }
          labelled = true;
        } else if (p.ev.name == "text:list" && depth < static_cast<int>(kMaxListDepth)) {
          list(out, level + 1, style, num_id, depth + 1);
        } else {
          block(out, depth + 1);
        }
      }
    }
  }

  void table(FlowBlocks& out, int depth) {
    FlowTable t;
    std::vector<float> widths;
    std::vector<float> rel;
    uint64_t header_rows = 0;
    bool in_header = false;
    const std::string tstyle = p.attr_or("table:style-name");
    const std::size_t d = p.depth();
    std::vector<FlowRowHeight> heights;
    bool any_height = false;
    auto read_row = [&](uint32_t repeat) {
      FlowRow row;
      FlowRowHeight height;
      if (const OdfStyle* rs = styles.find("table-row", p.attr_or("table:style-name"))) {
        if (rs->props.row_height && *rs->props.row_height > 0) height = {*rs->props.row_height, 1};
        else if (rs->props.row_min_height && *rs->props.row_min_height > 0) height = {*rs->props.row_min_height, 0};
      }
      const std::size_t dr = p.depth();
      while (p.next() && p.depth() >= dr) {
        if (p.ev.kind != XmlEventKind::Start) continue;
        if (p.ev.name == "table:covered-table-cell") {
          p.skip_element();
          continue;
        }
        if (p.ev.name != "table:table-cell") {
          p.skip_element();
          continue;
        }
        FlowCell cell;
        cell.col_span = parse_count(p.attr("table:number-columns-spanned"), 1024).value_or(1);
        cell.row_span = parse_count(p.attr("table:number-rows-spanned"), kMaxTableRows).value_or(1);
        const uint32_t cell_repeat = parse_count(p.attr("table:number-columns-repeated"), kMaxRepeat).value_or(1);
        cell.header = in_header;
        if (const OdfStyle* cs = styles.find("table-cell", p.attr_or("table:style-name"))) {
          cell.shading = cs->props.cell_background;
          cell.valign = cs->props.cell_valign;
        }
        const std::size_t dc = p.depth();
        while (p.next() && p.depth() >= dc)
          if (p.ev.kind == XmlEventKind::Start) block(cell.blocks, depth + 1);
        const uint64_t cell_weight = 16 + weight(cell.blocks);
        for (uint32_t i = 0; i < cell_repeat && row.cells.size() < kMaxRepeat; ++i) {
          if (i > 0 && !expand(cell_weight)) break;
          row.cells.push_back(cell);
        }
      }
      uint64_t row_weight = 16;
      for (const FlowCell& c : row.cells) row_weight += 16 + weight(c.blocks);
      for (uint32_t i = 0; i < repeat && t.rows.size() < kMaxTableRows; ++i) {
        if (i > 0 && !expand(row_weight)) break;
        t.rows.push_back(row);
        heights.push_back(height);
        any_height |= height.rule != 2;
        if (in_header) ++header_rows;
      }
    };
    std::function<void()> rows = [&]() {
      const std::size_t dg = p.depth();
      while (p.next() && p.depth() >= dg) {
        if (p.ev.kind != XmlEventKind::Start) continue;
        const std::string n = p.ev.name;
        if (n == "table:table-row") {
          read_row(parse_count(p.attr("table:number-rows-repeated"), kMaxRepeat).value_or(1));
        } else if (n == "table:table-column") {
          const uint32_t rep = parse_count(p.attr("table:number-columns-repeated"), kMaxRepeat).value_or(1);
          const OdfStyle* cs = styles.find("table-column", p.attr_or("table:style-name"));
          for (uint32_t i = 0; i < rep && widths.size() < kMaxRepeat; ++i) {
            widths.push_back(cs && cs->props.column_width ? *cs->props.column_width : 0.0f);
            rel.push_back(cs && cs->props.rel_column_width ? *cs->props.rel_column_width : 0.0f);
          }
          p.skip_element();
        } else if (n == "table:table-header-rows") {
          in_header = true;
          rows();
          in_header = false;
        } else if (n == "table:table-rows" || n == "table:table-row-group" || n == "table:table-columns" ||
                   n == "table:table-header-columns" || n == "table:table-column-group") {
          rows();
        } else {
          p.skip_element();
        }
      }
    };
    (void)d;
    rows();
    if (t.rows.empty()) return;
    // Relative weights give the widths when absolute ones are missing, scaled to the table width.
    const bool all_abs = !widths.empty() && std::all_of(widths.begin(), widths.end(), [](float w) { return w > 0; });
    if (!all_abs && !rel.empty() && std::all_of(rel.begin(), rel.end(), [](float w) { return w > 0; })) {
      const OdfStyle* tstyle_rec = styles.find("table", tstyle);
      const float total = tstyle_rec && tstyle_rec->props.table_width ? *tstyle_rec->props.table_width : 468.0f;
      float sum = 0;
      for (float r : rel) sum += r;
      widths.clear();
      for (float r : rel) widths.push_back(total * r / sum);
    }
    if (!widths.empty() && std::all_of(widths.begin(), widths.end(), [](float w) { return w > 0; })) t.column_widths = widths;
    const OdfStyle* ts = styles.find("table", tstyle);
    if (header_rows || any_height || (ts && ts->props.table_width)) {
      FlowTableLayout layout;
      layout.header_rows = header_rows;
      if (any_height) layout.row_heights = std::move(heights);
      if (ts && ts->props.table_width && *ts->props.table_width > 0) layout.width = ts->props.table_width;
      t.layout = std::move(layout);
    }
    push(out, FlowBlock(std::move(t)));
  }

  // One block-level element whose start was just read.
  void block(FlowBlocks& out, int depth) {
    const std::string name = p.ev.name;
    if (name == "text:p") paragraph(out, false, std::nullopt);
    else if (name == "text:h") paragraph(out, true, std::nullopt);
    else if (name == "text:list" && depth < kMaxStyleDepth) list(out, 0, {}, 0, depth);
    else if (name == "table:table" && depth < static_cast<int>(kMaxTableDepth)) table(out, depth);
    else if ((name == "text:section" || name == "text:index-body" || name == "text:index-title" ||
              name == "text:table-of-content" || name == "text:alphabetical-index" || name == "text:illustration-index" ||
              name == "text:table-index" || name == "text:object-index" || name == "text:user-index" ||
              name == "text:bibliography" || name == "text:soft-page-break" || name == "office:text") &&
             depth < kMaxStyleDepth)
      blocks_until_end(out, depth + 1);
    else p.skip_element();
  }

  void blocks_until_end(FlowBlocks& out, int depth) {
    const std::size_t d = p.depth();
    while (p.next() && p.depth() >= d) {
      if (p.ev.kind != XmlEventKind::Start) continue;
      if (p.ev.name == "text:index-source" || p.ev.name == "text:sequence-decls" ||
          p.ev.name == "text:variable-decls" || p.ev.name == "text:user-field-decls" ||
          p.ev.name == "office:forms" || p.ev.name == "text:tracked-changes") {
        p.skip_element();
        continue;
      }
      block(out, depth);
    }
  }
};

std::optional<wm::LineNumbering> read_line_numbering(const Pump& p) {
  auto attr = [&](std::string_view name) -> std::optional<std::string_view> {
    if (const std::string* v = p.attr(name)) return utf8::trim_white_space(*v);
    return std::nullopt;
  };
  if (attr("text:number-lines") == "false") return std::nullopt;
  wm::LineNumbering out;
  out.start = 1;
  out.countBy = 1;
  if (auto inc = attr("text:increment")) {
    std::string_view digits = *inc;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    uint32_t v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size()) out.countBy = std::clamp<uint32_t>(v, 1, 100);
  }
  if (const std::string* off = p.attr("text:offset"))
    if (auto pt = length_pt(*off)) out.distance = std::clamp(*pt, 0.0f, kMaxLength);
  out.restart = attr("text:restart-on-page") == "true" ? wm::LineNumberRestart::Page : wm::LineNumberRestart::Continuous;
  return out;
}

wm::NoteProps read_notes_configuration(const Pump& p, bool endnote) {
  auto attr = [&](std::string_view name) -> std::optional<std::string> {
    if (const std::string* v = p.attr(name)) return std::string(utf8::trim_white_space(*v));
    return std::nullopt;
  };
  wm::NoteProps out;
  const std::string format = attr("style:num-format").value_or("1");
  if (format.empty()) out.numFmt = wm::NumFormat::None;
  else if (format == "A") out.numFmt = wm::NumFormat::UpperLetter;
  else if (format == "a") out.numFmt = wm::NumFormat::LowerLetter;
  else if (format == "I") out.numFmt = wm::NumFormat::UpperRoman;
  else if (format == "i") out.numFmt = wm::NumFormat::LowerRoman;
  else out.numFmt = wm::NumFormat::Decimal;
  if (auto start = attr("text:start-value")) {
    std::string_view digits = *start;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // The attribute counts from 0.
    if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size())
      out.numStart = static_cast<uint32_t>(std::min<uint64_t>(v, 32766) + 1);
  }
  if (auto at = attr("text:start-numbering-at"))
    out.numRestart = *at == "chapter" ? wm::NoteRestart::EachSect
                     : *at == "page"  ? wm::NoteRestart::EachPage
                                      : wm::NoteRestart::Continuous;
  if (!endnote)
    if (auto pos = attr("text:footnotes-position")) {
      if (*pos == "page") out.pos = wm::NotePos::PageBottom;
      else if (*pos == "document") out.pos = wm::NotePos::DocEnd;
    }
  return out;
}

// Reads the style containers of one part into `set`, up to `office:body`. Master pages (styles.xml
// only) read their headers and footers with `headers`.
void read_style_part(Pump& p, StyleSet& set, BodyReader* headers, bool automatic_part) {
  // Depth: 1 is the root, 2 the containers, 3 the styles.
  std::string container;
  while (p.next()) {
    if (p.ev.kind != XmlEventKind::Start) continue;
    if (p.depth() == 2) {
      container = p.ev.name;
      if (container == "office:body") return;
      continue;
    }
    if (p.depth() != 3) continue;
    const std::string n = p.ev.name;
    const bool automatic = container == "office:automatic-styles";
    if (n == "style:style") {
      OdfStyle s;
      const std::string name = p.attr_or("style:name");
      read_style(p, s);
      auto& map = automatic ? set.automatic : set.named;
      map[{s.family, name}] = std::move(s);
    } else if (n == "style:default-style") {
      OdfStyle s;
      read_style(p, s);
      set.defaults[s.family] = s.props;
    } else if (n == "text:list-style") {
      const std::string name = p.attr_or("style:name");
      ListStyle ls;
      read_list_style(p, ls);
      (automatic ? set.lists_automatic : set.lists_named)[name] = ls;
    } else if (n == "text:linenumbering-configuration") {
      set.line_numbers = read_line_numbering(p);
      p.skip_element();
    } else if (n == "text:notes-configuration") {
      const bool endnote = utf8::trim_white_space(p.attr_or("text:note-class")) == "endnote";
      (endnote ? set.endnotes : set.footnotes) = read_notes_configuration(p, endnote);
      p.skip_element();
    } else if (n == "text:outline-style") {
      ListStyle ls;
      read_list_style(p, ls);
      set.outline = ls;
    } else if (n == "style:page-layout") {
      const std::string name = p.attr_or("style:name");
      read_page_layout(p, set.page_layouts[name]);
    } else if (n == "style:master-page" && !automatic_part) {
      const std::string name = p.attr_or("style:name");
      MasterPage& m = set.masters[name];
      m.layout = p.attr_or("style:page-layout-name");
      if (set.first_master.empty()) set.first_master = name;
      const std::size_t d = p.depth();
      while (p.next() && p.depth() >= d) {
        if (p.ev.kind != XmlEventKind::Start || p.depth() != d + 1) continue;
        const std::string& kind = p.ev.name;
        std::optional<FlowBlocks>* slot = kind == "style:header"         ? &m.header
                                          : kind == "style:footer"       ? &m.footer
                                          : kind == "style:header-left"  ? &m.header_even
                                          : kind == "style:footer-left"  ? &m.footer_even
                                          : kind == "style:header-first" ? &m.header_first
                                          : kind == "style:footer-first" ? &m.footer_first
                                                                         : nullptr;
        if (slot && headers && p.attr_or("style:display") != "false") {
          FlowBlocks blocks;
          headers->blocks_until_end(blocks, 1);
          if (!blocks.empty()) *slot = std::move(blocks);
        } else {
          p.skip_element();
        }
      }
    } else {
      p.skip_element();
    }
  }
}

wm::SectionProps page_section(const StyleSet& set, const std::string& master, const wm::SectionProps& defaults) {
  wm::SectionProps s = defaults;
  s.lineNumbers = set.line_numbers;
  auto m = set.masters.find(master);
  if (m == set.masters.end()) return s;
  auto l = set.page_layouts.find(m->second.layout);
  if (l == set.page_layouts.end()) return s;
  const PageLayout& pl = l->second;
  auto fit = [](std::optional<float> v, float fallback, float lo, float hi) {
    return v && *v >= lo && *v <= hi ? *v : fallback;
  };
  s.pageW = fit(pl.width, s.pageW, 36, kMaxLength);
  s.pageH = fit(pl.height, s.pageH, 36, kMaxLength);
  s.marginTop = fit(pl.top, s.marginTop, 0, s.pageH);
  s.marginBottom = fit(pl.bottom, s.marginBottom, 0, s.pageH);
  s.marginLeft = fit(pl.left, s.marginLeft, 0, s.pageW);
  s.marginRight = fit(pl.right, s.marginRight, 0, s.pageW);
  s.landscape = pl.landscape || s.pageW > s.pageH;
  if (pl.columns > 1) {
    s.columns.count = pl.columns;
    if (pl.column_gap && *pl.column_gap >= 0) s.columns.space = std::min(*pl.column_gap, s.pageW);
    s.columns.separator = pl.column_rule;
  }
  // The page margin runs to the header or footer; the body starts past them and their spacing.
  if (m->second.header) {
    s.header = s.marginTop;
    s.marginTop = std::min(s.marginTop + pl.header_height + pl.header_space, s.pageH);
  }
  if (m->second.footer) {
    s.footer = s.marginBottom;
    s.marginBottom = std::min(s.marginBottom + pl.footer_height + pl.footer_space, s.pageH);
  }
  return s;
}

// Hyphenation is asked per paragraph here and switched per document in the shared model: when
// any paragraph asks, the switch is on and every other paragraph refuses explicitly; when none
// does, no paragraph says anything.
void normalise_hyphenation(FlowBlocks& blocks, bool on, int depth = 0) {
  if (depth > 64) return;
  for (FlowBlock& b : blocks) {
    if (FlowParagraph* para = b.para()) {
      const bool asks = para->kept_props && para->kept_props->suppressHyphens == false;
      if (asks) {
        para->kept_props->suppressHyphens.reset();
      } else if (on) {
        if (!para->kept_props) para->kept_props = wm::ParaProps{};
        para->kept_props->suppressHyphens = true;
      }
    } else if (FlowTable* t = b.table()) {
      for (FlowRow& r : t->rows)
        for (FlowCell& c : r.cells) normalise_hyphenation(c.blocks, on, depth + 1);
    }
  }
}

// The user's own styles into the shared model's sheet, with their own formats and parents.
void add_user_styles(wm::WordDocument& doc, const StyleSet& set) {
  if (set.user_ids.empty()) return;
  wm::StyleSheet& sheet = doc.styles_mut();
  for (const auto& [key, id] : set.user_ids) {
    const OdfStyle& s = set.named.at(key);
    wm::Style out;
    out.id = id;
    out.name = shown_name(key.second, s);
    out.kind = key.first == "text" ? wm::StyleKind::Character : wm::StyleKind::Paragraph;
    if (auto parent = set.user_ids.find({key.first, s.parent}); parent != set.user_ids.end()) out.basedOn = parent->second;
    else if (out.kind == wm::StyleKind::Paragraph) out.basedOn = "Normal";
    FlowRunStyle run;
    BodyReader::apply(run, s.props);
    out.chr = flow_char_props(run);
    if (out.kind == wm::StyleKind::Paragraph) {
      FlowParagraph fp;
      fp.align = s.props.align;
      fp.indent_left = s.props.indent_left;
      fp.indent_right = s.props.indent_right;
      fp.indent_first = s.props.indent_first;
      fp.space_before = s.props.space_before;
      fp.space_after = s.props.space_after;
      out.para = flow_para_props(fp, false, 0);
    }
    sheet.styles.push_back(std::move(out));
  }
}

// The document defaults: the paragraph default style merged with the named "Standard" style,
// "Standard" first, property by property; spacing falls back to zero.
void apply_document_defaults(wm::WordDocument& doc, const StyleSet& set) {
  static const OdfStyleProps kNone;
  auto standard_it = set.named.find({"paragraph", "Standard"});
  const OdfStyleProps& standard = standard_it == set.named.end() ? kNone : standard_it->second.props;
  auto default_it = set.defaults.find("paragraph");
  const OdfStyleProps& fallback = default_it == set.defaults.end() ? kNone : default_it->second;
  OdfStyleProps merged = standard;
  merged.inherit(fallback);
  wm::StyleSheet& sheet = doc.styles_mut();
  FlowRunStyle run;
  if (merged.font) run.font = SharedText::make(*merged.font);
  run.size = merged.size;
  run.color = merged.color;
  const wm::CharProps chr = flow_char_props(run);
  if (merged.font) sheet.defaultChr.font = chr.font;
  if (merged.size) sheet.defaultChr.size = chr.size;
  if (merged.color) sheet.defaultChr.color = chr.color;
  sheet.defaultPara.spaceBefore = merged.space_before.value_or(0);
  sheet.defaultPara.spaceAfter = merged.space_after.value_or(0);
  sheet.defaultPara.indentLeft = merged.indent_left.value_or(0);
  sheet.defaultPara.indentRight = merged.indent_right.value_or(0);
  sheet.defaultPara.indentFirst = merged.indent_first.value_or(0);
  sheet.defaultPara.lineSpacing = wm::LineSpacing{};
  sheet.defaultParaPresent = true;
}

// A boolean configuration item of settings.xml; absent or unreadable counts as false.
bool read_setting_flag(std::span<const uint8_t> bytes, std::string_view name) {
  Pump p(bytes);
  bool in_item = false;
  while (p.next()) {
    if (p.ev.kind == XmlEventKind::Start) {
      in_item = p.ev.name == "config:config-item" && p.attr_or("config:name") == name;
    } else if (p.ev.kind == XmlEventKind::Text && in_item) {
      return p.ev.text == "true";
    } else {
      in_item = false;
    }
  }
  return false;
}

void read_meta(std::span<const uint8_t> bytes, FlowDocument& flow) {
  Pump p(bytes);
  std::string* target = nullptr;
  std::string initial_creator;
  while (p.next()) {
    if (p.ev.kind == XmlEventKind::Start) {
      const std::string& n = p.ev.name;
      if (n == "dc:title") target = &flow.title;
      else if (n == "dc:creator") target = &flow.author;
      else if (n == "meta:initial-creator") target = &initial_creator;
      else if (n == "dc:subject") target = &flow.subject;
      else if (n == "meta:keyword") {
        if (!flow.keywords.empty()) flow.keywords += ", ";
        target = &flow.keywords;
      } else if (n == "dc:description") target = &flow.description;
      else if (n == "meta:creation-date") target = &flow.created;
      else target = nullptr;
    } else if (p.ev.kind == XmlEventKind::End) {
      target = nullptr;
    } else if (target && p.ev.kind == XmlEventKind::Text && target->size() < 65536) {
      target->append(p.ev.text);
    }
  }
  if (flow.author.empty()) flow.author = initial_creator;
}

}  // namespace

Result<wm::WordDocument, std::string> odt_read_document(std::span<const uint8_t> bytes, const wm::SectionProps& defaults) {
  auto parts = odt_open_package(bytes);
  if (!parts) return fail(std::move(parts.error()));
  StyleSet master_styles;
  FlowDocument flow;
  // styles.xml: named styles, its automatic styles (for headers and footers), master pages.
  if (parts->styles) {
    Pump p(*parts->styles);
    // Styles and automatic styles come before the master pages in the part, so one pass reads
    // the headers with their styles known.
    BodyReader headers{master_styles, p};
    read_style_part(p, master_styles, &headers, false);
    if (!p.error.empty()) log::warn("loom_odf::read", "styles.xml: " + p.error);
  }
  assign_user_ids(master_styles);
  StyleSet body_styles = master_styles;
  body_styles.automatic.clear();
  body_styles.lists_automatic.clear();
  Pump p(parts->content);
  read_style_part(p, body_styles, nullptr, true);
  BodyReader body{body_styles, p};
  body.track_sections = true;
  body.body_out = &flow.blocks;
  body.current_master = master_styles.first_master;
  body.section_for = [&](const std::string& m) { return page_section(master_styles, m, defaults); };
  if (p.ev.kind == XmlEventKind::Start && p.ev.name == "office:body") body.blocks_until_end(flow.blocks, 0);
  if (!p.error.empty()) return fail("ODT: content.xml: " + p.error);
  if (parts->meta) read_meta(*parts->meta, flow);
  const bool tabs_from_indent = parts->settings && read_setting_flag(*parts->settings, "TabsRelativeToIndent");

  normalise_hyphenation(flow.blocks, body.hyphenation_seen);
  for (auto& [name, master] : master_styles.masters) {
    if (master.header) normalise_hyphenation(*master.header, false);
    if (master.footer) normalise_hyphenation(*master.footer, false);
  }
  wm::SectionProps last = page_section(master_styles, body.current_master, defaults);
  wm::WordDocument doc = flow_import_blocks(flow, last);
  doc.settings.autoHyphenation = body.hyphenation_seen;
  apply_document_defaults(doc, master_styles);
  if (tabs_from_indent) doc.settings.odf = wm::OdfLayout{true};
  if (master_styles.footnotes) {
    doc.settings.footnotePr = *master_styles.footnotes;
    if (master_styles.footnotes->numFmt) doc.settings.footnoteFormat = *master_styles.footnotes->numFmt;
  }
  if (master_styles.endnotes) {
    doc.settings.endnotePr = *master_styles.endnotes;
    if (master_styles.endnotes->numFmt) doc.settings.endnoteFormat = *master_styles.endnotes->numFmt;
  }
  add_user_styles(doc, master_styles);
  // Headers and footers of each master page used, attached to the sections that use it.
  // Each master page's stories become parts once, shared by every section that uses it.
  struct StoryIds {
    wm::HeaderSet headers, footers;
    bool title_page = false;
  };
  std::map<std::string, StoryIds> parts_of;
  auto add_story = [&](wm::PartKind kind, const std::optional<FlowBlocks>& blocks) -> std::optional<uint32_t> {
    if (!blocks) return std::nullopt;
    auto refs = flow_blocks_for_document(doc, *blocks);
    return doc.add_part_id(kind, wm::BlockList(refs.begin(), refs.end()));
  };
  auto part_ids = [&](const std::string& master) {
    if (auto it = parts_of.find(master); it != parts_of.end()) return it->second;
    StoryIds ids;
    if (auto m = master_styles.masters.find(master); m != master_styles.masters.end()) {
      const MasterPage& mp = m->second;
      ids.headers.default_ = add_story(wm::PartKind::Header, mp.header);
      ids.footers.default_ = add_story(wm::PartKind::Footer, mp.footer);
      ids.headers.even = add_story(wm::PartKind::Header, mp.header_even);
      ids.footers.even = add_story(wm::PartKind::Footer, mp.footer_even);
      ids.headers.first = add_story(wm::PartKind::Header, mp.header_first);
      ids.footers.first = add_story(wm::PartKind::Footer, mp.footer_first);
      ids.title_page = ids.headers.first || ids.footers.first;
      if (ids.headers.even || ids.footers.even) doc.settings.evenOddHeaders = true;
    }
    parts_of[master] = ids;
    return ids;
  };
  auto attach = [](wm::SectionProps& section, const StoryIds& ids) {
    section.headers = ids.headers;
    section.footers = ids.footers;
    if (ids.title_page) section.titlePage = true;
  };
  // Section ends in body order match the masters closed, in order.
  const auto ends = doc.sections();
  std::vector<std::size_t> end_blocks;
  for (std::size_t i = 0; i + 1 < ends.size(); ++i) end_blocks.push_back(ends[i].first);
  for (std::size_t i = 0; i < end_blocks.size() && i < body.closed_masters.size(); ++i) {
    const StoryIds ids = part_ids(body.closed_masters[i]);
    auto para = doc.paragraph_mut(wm::StoryRef{}, {static_cast<uint32_t>(end_blocks[i])});
    if (!para || !(*para)->section) continue;
    attach(*(*para)->section, ids);
  }
  attach(doc.last_section, part_ids(body.current_master));
  return doc;
}

Result<wm::WordDocument, std::string> odt_read_document_with_defaults(std::span<const uint8_t> bytes) {
  wm::SectionProps s;
  s.pageW = 612;
  s.pageH = 792;
  s.marginTop = s.marginBottom = s.marginLeft = s.marginRight = 72;
  s.header = s.footer = 36;
  s.columns.count = 1;
  s.columns.space = 36;
  return odt_read_document(bytes, s);
}

}  // namespace loom::odf
