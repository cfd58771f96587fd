// SmartArt diagrams as stored: templates, names, normalising and item accents.

#include "penloom/doc/smart_art.hpp"

#include <array>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"

namespace penloom::doc {

namespace {

namespace wm = loom::wordmodel;

constexpr std::array<std::string_view, 8> kLayoutLabels{"Basic List",    "Basic Process", "Basic Cycle",  "Hierarchy",
                                                        "Basic Pyramid", "Basic Radial",  "Basic Matrix", "Basic Venn"};
constexpr std::array<std::string_view, 7> kColorsLabels{"Accent 1", "Accent 2", "Accent 3", "Accent 4",
                                                        "Accent 5", "Accent 6", "Colorful"};

constexpr std::size_t kColourfulCycle = 6;

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The text without white space, hyphens and underscores.
std::string squeeze(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    char32_t c = loom::utf8::decode(text, i);
    if (is_white_space(c) || c == U'-' || c == U'_') continue;
    out.append(text.substr(start, i - start));
  }
  return out;
}

std::string without_spaces(std::string_view label) {
  std::string out;
  for (char c : label)
    if (c != ' ') out.push_back(c);
  return out;
}

template <class E, std::size_t N>
std::optional<E> parse_named(std::string_view squeezed, const std::array<std::string_view, N>& labels) {
  for (std::size_t i = 0; i < N; ++i) {
    E e = static_cast<E>(i);
    if (loom::ascii_iequals(squeezed, loom::enum_name(e)) || loom::ascii_iequals(squeezed, without_spaces(labels[i])))
      return e;
  }
  return std::nullopt;
}

}  // namespace

std::string_view smart_art_layout_label(SmartArtLayout layout) { return kLayoutLabels[static_cast<std::size_t>(layout)]; }
std::string_view smart_art_colors_label(SmartArtColors colors) { return kColorsLabels[static_cast<std::size_t>(colors)]; }

SmartArtSpec smart_art_template(SmartArtLayout layout) {
  using L = SmartArtLayout;
  struct Entry {
    const char* text;
    uint8_t level;
  };
  std::vector<Entry> entries;
  switch (layout) {
    case L::BasicList: entries = {{"Ideas", 0}, {"Notes", 0}, {"Drafts", 0}, {"Edits", 0}, {"Final", 0}}; break;
    case L::Process:
    case L::Cycle: entries = {{"Plan", 0}, {"Build", 0}, {"Test", 0}, {"Ship", 0}}; break;
    case L::Hierarchy:
      entries = {{"Lead", 0}, {"Design", 1}, {"Sketches", 2}, {"Build", 1}, {"Code", 2}, {"Test", 2}};
      break;
    case L::Pyramid:
    case L::Venn: entries = {{"People", 0}, {"Process", 0}, {"Tools", 0}}; break;
    case L::Radial: entries = {{"Goal", 0}, {"Plan", 1}, {"Build", 1}, {"Test", 1}, {"Ship", 1}}; break;
    case L::Matrix: entries = {{"Strengths", 0}, {"Weaknesses", 0}, {"Chances", 0}, {"Risks", 0}}; break;
  }
  SmartArtSpec spec;
  spec.layout = layout;
  spec.colors = SmartArtColors::Accent1;
  for (const Entry& e : entries) spec.items.push_back(SmartArtItem{e.text, e.level, std::nullopt, std::nullopt});
  return spec;
}

void smart_art_normalize(SmartArtSpec& spec) { wm::smart_art_normalize_items(spec.items); }
std::string clean_smart_art_text(std::string_view text) { return wm::smart_art_clean_text(text); }
std::vector<std::optional<std::size_t>> smart_art_parents(const SmartArtSpec& spec) {
  return wm::smart_art_parents(spec.items);
}

std::optional<int> smart_art_item_accent(const SmartArtSpec& spec, std::size_t n) {
  if (n >= spec.items.size()) return std::nullopt;
  const bool colourful = spec.colors == SmartArtColors::Colorful;
  const int fixed = static_cast<int>(spec.colors) + 1;
  auto cycle = [](std::size_t k) { return static_cast<int>(k % kColourfulCycle) + 1; };
  switch (spec.layout) {
    case SmartArtLayout::Hierarchy: return colourful ? cycle(n) : fixed;
    case SmartArtLayout::Radial: {
      if (n == 0) return colourful ? 1 : fixed;
      auto parents = smart_art_parents(spec);
      auto on_ring = [&](std::size_t i) { return !parents[i] || *parents[i] == 0; };
      if (!on_ring(n)) return std::nullopt;
      std::size_t k = 0;
      for (std::size_t i = 1; i < n; ++i) k += on_ring(i) ? 1 : 0;
      return colourful ? cycle(k + 1) : fixed;
    }
    default: {
      if (spec.items[n].level != 0) return std::nullopt;
      std::size_t k = 0;
      for (std::size_t i = 0; i < n; ++i) k += spec.items[i].level == 0 ? 1 : 0;
      return colourful ? cycle(k) : fixed;
    }
  }
}

std::optional<SmartArtLayout> parse_smart_art_layout(std::string_view text) {
  std::string s = squeeze(text);
  if (loom::ascii_iequals(s, "list")) return SmartArtLayout::BasicList;
  return parse_named<SmartArtLayout>(s, kLayoutLabels);
}

std::optional<SmartArtColors> parse_smart_art_colors(std::string_view text) {
  return parse_named<SmartArtColors>(squeeze(text), kColorsLabels);
}

}  // namespace penloom::doc
