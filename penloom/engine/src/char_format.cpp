// Character formatting operations, run by run.

#include "penloom/engine/char_format.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "loom/base/utf8.hpp"

namespace penloom::engine {

using loom::json::Tree;

namespace {

constexpr float kStandardSizes[] = {8, 9, 10, 10.5f, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
constexpr float kSizeSlack = 0.01f;
constexpr std::size_t kMaxStyleChain = 32;  // bounds a cyclic or runaway basedOn chain

struct PaletteEntry {
  std::string_view name;
  doc::Rgb rgb;
};
constexpr PaletteEntry kPalette[] = {
    {"none", {0, 0, 0}},           {"yellow", {0xFF, 0xFF, 0}},     {"green", {0, 0xFF, 0}},
    {"cyan", {0, 0xFF, 0xFF}},     {"magenta", {0xFF, 0, 0xFF}},    {"blue", {0, 0, 0xFF}},
    {"red", {0xFF, 0, 0}},         {"darkBlue", {0, 0, 0x80}},      {"darkCyan", {0, 0x80, 0x80}},
    {"darkGreen", {0, 0x80, 0}},   {"darkMagenta", {0x80, 0, 0x80}}, {"darkRed", {0x80, 0, 0}},
    {"darkYellow", {0x80, 0x80, 0}}, {"darkGray", {0x80, 0x80, 0x80}}, {"lightGray", {0xC0, 0xC0, 0xC0}},
    {"black", {0, 0, 0}},          {"white", {0xFF, 0xFF, 0xFF}},
};

std::string hex(const doc::Rgb& c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : c) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

Tree number_or_null(const std::optional<float>& v) {
  if (!v || !std::isfinite(*v)) return Tree();
  return Tree::floating(static_cast<double>(*v));
}

Tree read_font(const doc::CharProps& c) { return Tree::string(c.font.value_or("")); }
Tree read_size(const doc::CharProps& c) { return number_or_null(c.size); }
Tree read_spacing(const doc::CharProps& c) { return number_or_null(c.spacing); }
Tree read_kern(const doc::CharProps& c) { return number_or_null(c.kern); }
Tree read_color(const doc::CharProps& c) {
  if (c.color)
    if (auto* rgb = std::get_if<doc::ColorRgb>(&*c.color)) return Tree::string(hex(rgb->value));
  return Tree::string("auto");
}
Tree read_underline_color(const doc::CharProps& c) {
  return c.underlineColor ? Tree::string(hex(*c.underlineColor)) : Tree::string("auto");
}
Tree read_shading(const doc::CharProps& c) { return c.shading ? Tree::string(hex(*c.shading)) : Tree(); }
Tree read_highlight(const doc::CharProps& c) {
  if (!c.highlight || *c.highlight == doc::Highlight::none) return Tree();
  return Tree::string(hex(kPalette[static_cast<uint8_t>(*c.highlight)].rgb));
}
Tree read_emphasis(const doc::CharProps& c) {
  return Tree::string(std::string(loom::enum_name(c.emphasis.value_or(doc::EmphasisMark::none))));
}
Tree read_lang(const doc::CharProps& c) { return c.lang ? Tree::string(*c.lang) : Tree(); }

bool same_value(const Tree& a, const Tree& b);

bool same_number(const Tree& a, const Tree& b) {
  using K = loom::json::Kind;
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case K::unsigned_: return a.as_unsigned() == b.as_unsigned();
    case K::signed_: return a.as_signed() == b.as_signed();
    default: return !(a.as_float() < b.as_float()) && !(b.as_float() < a.as_float()) && !std::isnan(a.as_float()) &&
                    !std::isnan(b.as_float());
  }
}

bool same_value(const Tree& a, const Tree& b) {
  using K = loom::json::Kind;
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case K::null: return true;
    case K::boolean: return a.as_bool() == b.as_bool();
    case K::unsigned_:
    case K::signed_:
    case K::floating: return same_number(a, b);
    case K::string: return a.as_string() == b.as_string();
    case K::array: {
      const auto& x = a.items();
      const auto& y = b.items();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!same_value(x[i], y[i])) return false;
      return true;
    }
    default: {
      const auto& x = a.members();
      const auto& y = b.members();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i].first != y[i].first || !same_value(x[i].second, y[i].second)) return false;
      return true;
    }
  }
}

// The highlight a run shows: its own, else its character style's, else its paragraph style's,
// else the document default.
std::optional<doc::Highlight> effective_highlight(const doc::StyleSheet& styles, const doc::Paragraph& p,
                                                  const doc::CharProps& run) {
  if (run.highlight) return run.highlight;
  auto chain = [&](std::optional<std::string> id) -> std::optional<doc::Highlight> {
    for (std::size_t n = 0; id && n < kMaxStyleChain; ++n) {
      const doc::Style* st = styles.get(*id);
      if (!st) break;
      if (st->chr.highlight) return st->chr.highlight;
      id = st->basedOn;
    }
    return std::nullopt;
  };
  if (auto h = chain(run.style)) return h;
  if (auto h = chain(p.props.style ? p.props.style : std::optional<std::string>("Normal"))) return h;
  return styles.defaultChr.highlight;
}

bool is_letter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)); }

void append_utf8(std::string& out, char32_t c) { loom::utf8::append(out, c); }

}  // namespace

void set_spacing(doc::CharProps& c, float points) { c.spacing = points; }
void set_scale(doc::CharProps& c, float percent) { c.scale = percent; }
void set_position(doc::CharProps& c, float points) { c.position = points; }
void set_emphasis(doc::CharProps& c, doc::EmphasisMark mark) { c.emphasis = mark; }
void set_size(doc::CharProps& c, float points) { c.size = c.sizeCs = points; }
void set_color(doc::CharProps& c, doc::Color color) { c.color = color; }
void set_underline_color(doc::CharProps& c, doc::Rgb color) { c.underlineColor = color; }
void set_underline(doc::CharProps& c, doc::Underline underline) { c.underline = underline; }
void set_highlight(doc::CharProps& c, doc::Highlight highlight) { c.highlight = highlight; }
void set_fonts(doc::CharProps& c, std::string_view name, bool east_asian) {
  if (east_asian) {
    c.fontEa = std::string(name);
    c.fontEaTheme.reset();
  } else {
    c.font = c.fontCs = std::string(name);
  }
}
void mark_deleted(doc::CharProps& c, uint32_t revision) { c.del = revision; }
void offset(std::optional<float>& field, float amount) { field = field.value_or(0) + amount; }

float step_font_size(float size, int direction) {
  if (direction > 0) {
    for (float s : kStandardSizes)
      if (s > size + kSizeSlack) return s;
    return (std::floor(size / 10) + 1) * 10;
  }
  float best = 0;
  for (float s : kStandardSizes)
    if (s < size - kSizeSlack) best = s;
  return best < kStandardSizes[0] ? 1.0f : best;
}

void step_size(doc::CharProps& c, float effective, int direction) {
  const float next = std::clamp(step_font_size(c.size.value_or(effective), direction), kMinFontSize, kMaxFontSize);
  set_size(c, next);
}

void clear_char_props(doc::CharProps& c, bool keep_style) {
  doc::CharProps kept = c.retained_on_replace();
  if (keep_style) kept.style = c.style;
  c = std::move(kept);
}

void clear_para_props(doc::ParaProps& p) { p = doc::ParaProps{}; }

std::string change_case_char(std::size_t index, const std::u32string& chars, const std::vector<bool>& upper) {
  std::string out;
  if (index >= chars.size()) return out;
  const char32_t c = chars[index];
  if (c == 0x03A3 && index > 0 && is_letter(chars[index - 1]) && (index + 1 >= chars.size() || !is_letter(chars[index + 1]))) {
    append_utf8(out, 0x03C2);
    return out;
  }
  const bool up = index < upper.size() && upper[index];
  if (!up) {
    if (c >= 'A' && c <= 'Z') {
      append_utf8(out, c + 32);
      return out;
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
      append_utf8(out, c + 32);
      return out;
    }
  }
  icu::UnicodeString u(static_cast<UChar32>(c));
  if (up) u.toUpper(icu::Locale::getRoot());
  else u.toLower(icu::Locale::getRoot());
  u.toUTF8String(out);
  return out;
}

std::optional<Tree> uniform_value(ValueReader read, const std::vector<const doc::CharProps*>& runs) {
  if (runs.empty()) return Tree();
  Tree first = read(*runs.front());
  for (std::size_t i = 1; i < runs.size(); ++i)
    if (!same_value(first, read(*runs[i]))) return std::nullopt;
  return first;
}

ValueReader format_state_reader(std::string_view key) {
  struct Entry {
    std::string_view key;
    ValueReader read;
  };
  static constexpr Entry kReaders[] = {
      {"font", read_font},        {"size", read_size},         {"spacing", read_spacing},
      {"kern", read_kern},        {"color", read_color},       {"underlineColor", read_underline_color},
      {"shading", read_shading},  {"highlight", read_highlight}, {"emphasisMark", read_emphasis},
      {"lang", read_lang},
  };
  for (const Entry& e : kReaders)
    if (e.key == key) return e.read;
  return nullptr;
}

std::string_view highlight_palette_name(uint8_t index) {
  return index < std::size(kPalette) ? kPalette[index].name : std::string_view();
}

std::optional<doc::Rgb> highlight_palette_rgb(uint8_t index) {
  if (index == 0 || index >= std::size(kPalette)) return std::nullopt;
  return kPalette[index].rgb;
}

bool highlight_is(const doc::StyleSheet& styles, const doc::Paragraph& p, std::size_t from, std::size_t to,
                  uint8_t index, bool mark_counts) {
  auto matches = [&](const doc::CharProps& run) {
    const auto h = effective_highlight(styles, p, run);
    const uint8_t have = h ? static_cast<uint8_t>(*h) : 0;
    return have == index;
  };
  if (p.runs.empty()) return true;
  std::size_t at = 0;
  for (const doc::Run& r : p.runs) {
    const std::size_t end = at + r.len;
    const bool overlaps = from == to ? (from >= at && from < end) : (at < to && from < end);
    if (overlaps && !matches(r.props)) return false;
    at = end;
  }
  return !mark_counts || matches(p.mark);
}

std::optional<EnclosingField> enclosing_field_at(const doc::Document& document, const doc::Pos& pos) {
  const doc::Paragraph* p = document.paragraph_at(pos.story, pos.path);
  const doc::InlineObject* o = p ? p->object_at(pos.off) : nullptr;
  const auto* field = o ? o->get<doc::object::Field>() : nullptr;
  if (!field) return std::nullopt;
  auto chars = loom::wordmodel::wordmodel_parse_enclosed_field(field->instr);
  if (!chars) return std::nullopt;
  std::size_t end = 0;
  for (const doc::Run& r : p->runs) {
    end += r.len;
    if (end > pos.off) return EnclosingField{std::move(*chars), r.props};
  }
  return EnclosingField{std::move(*chars), p->mark};
}

void apply_props(doc::CharProps& c, const doc::CharProps& given) { c.apply(given); }

}  // namespace penloom::engine
