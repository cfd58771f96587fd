// WordprocessingML value names of the character enumerations.

#include "loom/wordmodel/ooxml_names.hpp"

#include <new>
#include <utility>

#include "num.hpp"

namespace loom::wordmodel {

namespace {
template <class E, std::size_t N>
std::optional<E> lookup(const std::pair<std::string_view, E> (&table)[N], std::string_view v) {
  for (const auto& [name, e] : table)
    if (name == v) return e;
  return std::nullopt;
}
}  // namespace

Underline wordmodel_underline_from_ooxml(std::string_view v) {
  using U = Underline;
  static constexpr std::pair<std::string_view, U> table[] = {
      {"none", U::None},           {"0", U::None},
      {"off", U::None},            {"false", U::None},
      {"single", U::Single},       {"words", U::Words},
      {"double", U::Double},       {"thick", U::Thick},
      {"dotted", U::Dotted},       {"dottedHeavy", U::Dotted},
      {"dash", U::Dash},           {"dashLong", U::Dash},
      {"dashedHeavy", U::Dash},    {"dashLongHeavy", U::Dash},
      {"thickDash", U::Dash},      {"dotDash", U::DotDash},
      {"dashDotHeavy", U::DotDash}, {"dotDotDash", U::DotDotDash},
      {"dashDotDotHeavy", U::DotDotDash}, {"wave", U::Wave},
      {"wavyHeavy", U::Wave},      {"wavyDouble", U::DoubleWave}};
  return lookup(table, v).value_or(U::Single);
}

std::optional<ThemeFont> wordmodel_theme_font_from_ooxml(std::string_view v) {
  using T = ThemeFont;
  static constexpr std::pair<std::string_view, T> table[] = {
      {"majorEastAsia", T::MajorEastAsia}, {"majorBidi", T::MajorBidi}, {"majorAscii", T::MajorAscii},
      {"majorHAnsi", T::MajorHAnsi},       {"minorEastAsia", T::MinorEastAsia}, {"minorBidi", T::MinorBidi},
      {"minorAscii", T::MinorAscii},       {"minorHAnsi", T::MinorHAnsi}};
  return lookup(table, v);
}

Highlight wordmodel_highlight_from_ooxml(std::string_view v) {
  using H = Highlight;
  static constexpr std::pair<std::string_view, H> table[] = {
      {"none", H::None},         {"yellow", H::Yellow},       {"green", H::BrightGreen}, {"cyan", H::Turquoise},
      {"magenta", H::Pink},      {"blue", H::Blue},           {"red", H::Red},           {"black", H::Black},
      {"white", H::White},       {"darkBlue", H::DarkBlue},   {"darkCyan", H::Teal},     {"darkGreen", H::Green},
      {"darkMagenta", H::Violet}, {"darkRed", H::DarkRed},    {"darkYellow", H::DarkYellow},
      {"darkGray", H::Gray50},   {"lightGray", H::Gray25}};
  return lookup(table, v).value_or(H::None);
}

EmphasisMark wordmodel_emphasis_from_ooxml(std::string_view v) {
  using E = EmphasisMark;
  static constexpr std::pair<std::string_view, E> table[] = {
      {"none", E::None}, {"dot", E::Dot}, {"comma", E::Comma}, {"circle", E::Circle}, {"underDot", E::UnderDot}};
  return lookup(table, trim_unicode_space(v)).value_or(E::None);
}

std::optional<CombineBrackets> wordmodel_combine_brackets_from_ooxml(std::string_view v) {
  using C = CombineBrackets;
  static constexpr std::pair<std::string_view, C> table[] = {
      {"none", C::None}, {"round", C::Round}, {"square", C::Square}, {"angle", C::Angle}, {"curly", C::Curly}};
  return lookup(table, v);
}

std::string wordmodel_ligatures_to_ooxml(const Ligatures& l) {
  const bool flags[4] = {l.standard, l.contextual, l.historical, l.discretional};
  static constexpr std::string_view names[4] = {"standard", "contextual", "historical", "discretional"};
  int set = 0;
  for (bool f : flags) set += f;
  if (set == 0) return "none";
  if (set == 4) return "all";
  std::string out;
  for (int i = 0; i < 4; ++i) {
    if (!flags[i]) continue;
    std::string name(names[i]);
    if (!out.empty()) name[0] = static_cast<char>(name[0] - 'a' + 'A');
    out += name;
  }
  return out;
}

std::optional<Ligatures> wordmodel_ligatures_from_ooxml(std::string_view v) {
  for (int k = 0; k < 16; ++k) {
    Ligatures l{(k & 1) != 0, (k & 2) != 0, (k & 4) != 0, (k & 8) != 0};
    if (wordmodel_ligatures_to_ooxml(l) == v) return l;
  }
  return std::nullopt;
}

std::optional<PosTabAlign> wordmodel_ptab_align_from_name(std::string_view v) {
  return enum_from_name<PosTabAlign>(v);
}
std::optional<PosTabBase> wordmodel_ptab_relative_from_name(std::string_view v) {
  return enum_from_name<PosTabBase>(v);
}
std::optional<RubyAlign> wordmodel_ruby_align_from_name(std::string_view v) { return enum_from_name<RubyAlign>(v); }

std::optional<ParagraphTextDirection> wordmodel_para_text_direction_from_ooxml(std::string_view v) {
  // The WordprocessingML names are the model's own.
  return enum_from_name<ParagraphTextDirection>(v);
}

BorderStyle wordmodel_border_style_from_ooxml(std::string_view v) {
  if (v == "nil") return BorderStyle::None;
  if (v == "dashSmallGap") return BorderStyle::Dashed;
  if (v == "dotDotDash") return BorderStyle::DotDash;
  if (v == "doubleWave") return BorderStyle::Wave;
  // Art borders and the three-dimensional styles draw as a plain line.
  return enum_from_name<BorderStyle>(v).value_or(BorderStyle::Single);
}

Result<StackingScan, std::string> StackingScan::create(uint64_t source_len) {
  if (source_len > kMaxSource) return fail(std::string("stacking-order source exceeds 2 GiB"));
  StackingScan s;
  s.bits_ = source_len / 10 + 1;
  s.set_.reset(new (std::nothrow) uint8_t[(s.bits_ + 7) / 8]());
  if (!s.set_) return fail(std::string("stacking-order bitmap allocation failed"));
  return s;
}

void StackingScan::mark(uint32_t value) {
  uint64_t i = 4294967295u - value;
  if (i < bits_) set_[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
}

Result<std::optional<uint32_t>, std::string> StackingScan::finish() && {
  auto set = std::move(set_);
  auto bit = [&](uint64_t i) { return (set[i / 8] >> (i % 8)) & 1; };
  if (!set || bits_ == 0 || !bit(0)) return std::optional<uint32_t>{};
  for (uint64_t i = 1; i < bits_; ++i)
    if (!bit(i)) return std::optional<uint32_t>{static_cast<uint32_t>(4294967295u - i)};
  return fail(std::string("stacking-order scan did not cover its source"));
}

namespace {
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}
}  // namespace

bool font_name_is_monospace(std::string_view name) {
  std::string n = ascii_lower(name);
  for (std::string_view m : {"courier", "mono", "consolas", "menlo", "code"})
    if (n.find(m) != std::string::npos) return true;
  return n == "monaco";
}

GenericFontFamily font_generic_family(std::string_view name) {
  if (font_name_is_monospace(name)) return GenericFontFamily::Mono;
  std::string n = ascii_lower(name);
  for (std::string_view m : {"serif", "times", "georgia", "cambria", "caladea", "garamond", "palatino", "book", "roman",
                             "libertine", "minion", "baskerville", "bodoni", "didot", "charter", "constantia"})
    if (n.find(m) != std::string::npos)
      return n.find("sans") != std::string::npos ? GenericFontFamily::Sans : GenericFontFamily::Serif;
  return GenericFontFamily::Sans;
}

}  // namespace loom::wordmodel
