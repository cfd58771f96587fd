// List counters and labels.

#include "penloom/doc/list_counters.hpp"
#include "penloom/doc/list_levels.hpp"

#include <algorithm>

#include "loom/base/utf8.hpp"
#include "penloom/doc/number_format.hpp"

namespace penloom::doc {

namespace {

// Level texts are read for at most this many characters, and a label stops growing once past
// this many bytes: a hostile level text cannot make every list paragraph expensive.
constexpr std::size_t kLevelTextChars = 64;
constexpr std::size_t kLabelBytes = 256;

uint8_t clamp_level(uint8_t l) { return std::min<uint8_t>(l, 8); }

const Level* effective(const Num& n, const AbstractNum& a, std::size_t i) {
  for (const auto& [lvl, def] : n.levelOverrides)
    if (lvl == i) return &def;
  return i < a.levels.size() ? &a.levels[i] : nullptr;
}

std::optional<uint32_t> start_override(const Num& n, std::size_t i) {
  for (const auto& [lvl, start] : n.startOverrides)
    if (lvl == i) return start;
  return std::nullopt;
}

uint32_t start_value(const Num& n, const AbstractNum& a, std::size_t i) {
  if (i < a.levels.size()) return a.levels[i].start;
  for (const auto& [lvl, def] : n.levelOverrides)
    if (lvl == i) return def.start;
  return 1;
}

// The characters of a level text as (start byte, length) pairs, at most kLevelTextChars.
std::vector<std::string_view> level_chars(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < text.size() && out.size() < kLevelTextChars;) {
    std::size_t n = std::max<std::size_t>(1, loom::utf8::sequence_length(text, i));
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

bool is_placeholder(const std::vector<std::string_view>& cs, std::size_t i) {
  return cs[i] == "%" && i + 1 < cs.size() && cs[i + 1].size() == 1 && cs[i + 1][0] >= '1' && cs[i + 1][0] <= '9';
}

std::string build_label(const Level& d, const Num& n, const AbstractNum& a, const std::array<uint32_t, 9>& c,
                        const std::array<ListCounters::LevelState, 9>& s) {
  if (d.format == NumFormat::Bullet) return d.text;
  std::string out;
  std::vector<std::string_view> cs = level_chars(d.text);
  for (std::size_t i = 0; i < cs.size();) {
    if (!is_placeholder(cs, i)) {
      out += cs[i++];
      continue;
    }
    std::size_t m = static_cast<std::size_t>(cs[i + 1][0] - '1');
    i += 2;
    uint32_t number = 1;
    NumFormat format = NumFormat::Decimal;
    const Level* def = effective(n, a, m);
    if (s[m].used) {
      number = c[m];
      if (def) format = def->format;
    } else if (def) {
      number = def->start;
      format = def->format;
    }
    if (d.legal && format != NumFormat::DecimalZero && format != NumFormat::None) format = NumFormat::Decimal;
    if (format != NumFormat::Bullet && format != NumFormat::None) out += format_list_number(format, number);
    if (out.size() > kLabelBytes) break;
  }
  return out;
}

const std::array<uint32_t, 9>& zeros() {
  static const std::array<uint32_t, 9> z{};
  return z;
}
const std::array<ListCounters::LevelState, 9>& fresh_states() {
  static const std::array<ListCounters::LevelState, 9> s{};
  return s;
}

std::pair<const Num*, const AbstractNum*> find(const Numbering& numbering, uint32_t num) {
  const Num* n = numbering.num(num);
  const AbstractNum* a = n ? numbering.abstract(n->abstractId) : nullptr;
  return {n, a};
}

}  // namespace


NumberingIndex::NumberingIndex(const Numbering& numbering) {
  // The first record with an id wins, as the linear lookups do.
  for (const Num& n : numbering.nums) nums.emplace(n.id, &n);
  for (const AbstractNum& a : numbering.abstracts) abstracts.emplace(a.id, &a);
}

const AbstractNum* NumberingIndex::abstract_of(uint32_t num) const {
  auto n = nums.find(num);
  if (n == nums.end()) return nullptr;
  auto a = abstracts.find(n->second->abstractId);
  return a == abstracts.end() ? nullptr : a->second;
}

bool NumberingIndex::has_level(uint32_t num, uint8_t level) const {
  const AbstractNum* a = abstract_of(num);
  if (!a) return false;
  level = clamp_level(level);
  const Num& n = *nums.at(num);
  for (const auto& [lvl, def] : n.levelOverrides)
    if (lvl == level) return true;
  return a->levels.size() > level;
}

std::optional<ListLabel> ListCounters::next_label(const Num& n, const AbstractNum& a, uint8_t level) {
  const uint8_t l = clamp_level(level);
  const Level* d = effective(n, a, l);
  if (!d) return std::nullopt;
  Level def = *d;
  auto& c = counters.try_emplace(a.id).first->second;
  auto& s = levelState.try_emplace(a.id).first->second;
  if (startApplied.emplace(std::pair{n.id, l}, true).second)
    if (auto o = start_override(n, l)) {
      c[l] = 0;
      s[l].pending = *o;
      s[l].used = false;
    }
  for (uint8_t i = 0; i < l; ++i) {
    if (s[i].used) continue;
    uint32_t value;
    std::optional<uint32_t> o;
    if (startApplied.emplace(std::pair{n.id, i}, true).second) o = start_override(n, i);
    if (o) value = *o;
    else value = s[i].pending ? *s[i].pending : start_value(n, a, i);
    c[i] = value;
    s[i].pending.reset();
    s[i].used = true;
  }
  if (s[l].used) {
    if (c[l] != UINT32_MAX) ++c[l];
  } else {
    c[l] = s[l].pending ? *s[l].pending : start_value(n, a, l);
  }
  s[l].pending.reset();
  s[l].used = true;
  for (uint8_t j = l + 1; j <= 8; ++j) {
    const Level* e = effective(n, a, j);
    if (e && (!e->restart || (e->restartAfter && l >= *e->restartAfter))) continue;
    c[j] = 0;
    if (auto o = start_override(n, j)) s[j].pending = *o;
    else if (e) s[j].pending = e->start;
    else s[j].pending.reset();
    s[j].used = false;
    labels.erase({a.id, j});
  }
  std::string text = build_label(def, n, a, c, s);
  LabelCache cache;
  if (def.format != NumFormat::None) for (uint32_t r : level_text_references(def.text)) cache.references.push_back(uint8_t(r));
  if (def.format != NumFormat::Bullet && def.format != NumFormat::None) cache.lastLabel = text;
  labels.insert_or_assign({a.id, l}, std::move(cache));
  return ListLabel{std::move(text), std::move(def)};
}

std::optional<ListLabel> ListCounters::next_label_in(const Numbering& numbering, uint32_t num, uint8_t level) {
  auto [n, a] = find(numbering, num);
  if (!n || !a) return std::nullopt;
  return next_label(*n, *a, level);
}

std::optional<ListLabel> ListCounters::next_label_indexed(const NumberingIndex& index, uint32_t num, uint8_t level) {
  const AbstractNum* a = index.abstract_of(num);
  if (!a) return std::nullopt;
  return next_label(*index.nums.at(num), *a, level);
}

std::optional<std::string> ListCounters::current_text(const Numbering& numbering, uint32_t num, uint8_t level) const {
  auto [n, a] = find(numbering, num);
  if (!n || !a) return std::nullopt;
  const uint8_t l = clamp_level(level);
  if (auto it = labels.find({a->id, l}); it != labels.end()) return it->second.lastLabel;
  const Level* d = effective(*n, *a, l);
  if (!d || d->format == NumFormat::Bullet || d->format == NumFormat::None) return std::nullopt;
  auto c = counters.find(a->id);
  auto s = levelState.find(a->id);
  return build_label(*d, *n, *a, c == counters.end() ? zeros() : c->second,
                     s == levelState.end() ? fresh_states() : s->second);
}

std::vector<uint8_t> ListCounters::referenced_levels(const Numbering& numbering, uint32_t num, uint8_t level) const {
  auto [n, a] = find(numbering, num);
  const uint8_t l = clamp_level(level);
  if (n && a)
    if (auto it = labels.find({a->id, l}); it != labels.end()) return it->second.references;
  if (n && a)
    if (const Level* d = effective(*n, *a, l)) {
      std::vector<uint8_t> out;
      for (uint32_t r : level_text_references(d->text)) out.push_back(uint8_t(r));
      return out;
    }
  return {};
}

std::optional<std::array<uint32_t, 9>> ListCounters::counters_of(const Numbering& numbering, uint32_t num) const {
  auto [n, a] = find(numbering, num);
  if (!n || !a) return std::nullopt;
  auto it = counters.find(a->id);
  return it == counters.end() ? zeros() : it->second;
}

std::optional<std::array<bool, 9>> ListCounters::labelled_levels(const Numbering& numbering, uint32_t num) const {
  auto [n, a] = find(numbering, num);
  if (!n || !a) return std::nullopt;
  std::array<bool, 9> out{};
  for (uint8_t l = 0; l < 9; ++l) {
    auto it = labels.find({a->id, l});
    out[l] = it != labels.end() && it->second.lastLabel.has_value();
  }
  return out;
}

std::array<std::pair<bool, uint32_t>, 9> ListCounters::snapshot(const NumberingIndex& index, uint32_t num) const {
  std::array<std::pair<bool, uint32_t>, 9> out{};
  const AbstractNum* a = index.abstract_of(num);
  if (!a) return out;
  auto s = levelState.find(a->id);
  auto c = counters.find(a->id);
  if (s == levelState.end() || c == counters.end()) return out;
  for (std::size_t i = 0; i < 9; ++i) out[i] = {s->second[i].used, c->second[i]};
  return out;
}

void ListCounters::restart_at_section_break(const Numbering& numbering) {
  for (const AbstractNum& a : numbering.abstracts) {
    if (!a.restart_after_section_break) continue;
    counters.erase(a.id);
    levelState.erase(a.id);
    for (uint8_t l = 0; l < 9; ++l) labels.erase({a.id, l});
  }
}

}  // namespace penloom::doc
