// List numbers of body paragraphs for cross-references.

#include "penloom/engine/paragraph_numbers.hpp"

#include <algorithm>
#include <array>

#include "loom/base/utf8.hpp"

namespace penloom::engine {

namespace {

constexpr std::size_t kLevels = 9;
constexpr std::size_t kMaxStyleChain = 32;  // bounds a cyclic or runaway basedOn chain

// The paragraph's list: its own, else its style chain's.
std::optional<doc::NumRef> numbering_of(const doc::Document& d, const doc::Paragraph& p) {
  if (p.props.numbering) return p.props.numbering;
  std::optional<std::string> id = p.props.style;
  for (std::size_t n = 0; id && n < kMaxStyleChain; ++n) {
    const doc::Style* st = d.styles->get(*id);
    if (!st) break;
    if (st->para.numbering) return st->para.numbering;
    id = st->basedOn;
  }
  return std::nullopt;
}

struct ListState {
  std::array<std::optional<uint32_t>, kLevels> counters{};
};

uint32_t start_of(const doc::Numbering& numbering, uint32_t num, std::size_t level) {
  if (const doc::Num* n = numbering.num(num))
    for (const auto& [lv, start] : n->startOverrides)
      if (lv == level) return start;
  const doc::Level* l = numbering.effective_level(num, level);
  return l ? l->start : 1;
}

// A level's text with its %1..%9 placeholders filled; the levels it shows besides its own.
std::optional<std::string> level_text(const doc::Numbering& numbering, uint32_t num, std::size_t level,
                                      const ListState& st, std::vector<uint32_t>& shown) {
  const doc::Level* l = numbering.effective_level(num, level);
  if (!l || l->format == doc::NumFormat::None || l->format == doc::NumFormat::Bullet) return std::nullopt;
  std::string out;
  const std::string& t = l->text;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '%' && i + 1 < t.size() && t[i + 1] >= '1' && t[i + 1] <= '9') {
      const std::size_t k = static_cast<std::size_t>(t[i + 1] - '1');
      ++i;
      if (k > level) continue;
      const doc::Level* lk = numbering.effective_level(num, k);
      const uint32_t value = st.counters[k].value_or(lk ? lk->start : 1);
      doc::NumFormat f = lk ? lk->format : doc::NumFormat::Decimal;
      if (l->legal && k != level) f = doc::NumFormat::Decimal;
      out += doc::format_list_number(f, value);
      if (k != level && std::find(shown.begin(), shown.end(), k) == shown.end()) shown.push_back(static_cast<uint32_t>(k));
      continue;
    }
    out += t[i];
  }
  return out;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Trimmed, trailing full stops removed, trimmed again at the end.
std::string clean(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  while (!s.empty() && s.back() == '.') s.remove_suffix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

bool alnum_at(std::string_view s, bool last) {
  if (s.empty()) return false;
  char32_t c;
  if (last) {
    std::size_t i = s.size();
    while (i > 0 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) --i;
    if (i > 0) --i;
    c = loom::utf8::decode(s, i);
  } else {
    std::size_t i = 0;
    c = loom::utf8::decode(s, i);
  }
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return true;  // letters and digits beyond ASCII count too
}

}  // namespace

NumberingRecords body_numbering_records(const doc::Document& d) {
  NumberingRecords out;
  std::map<uint32_t, ListState> lists;
  const doc::Numbering& numbering = *d.numbering;
  const doc::StoryRef body = doc::StoryRef::body();
  for (auto& path : d.paragraph_paths(body)) {
    const doc::Paragraph* p = d.paragraph_at(body, path);
    if (!p) continue;
    auto ref = numbering_of(d, *p);
    if (!ref || ref->num == 0 || !numbering.num(ref->num)) continue;
    const std::size_t level = std::min<std::size_t>(ref->level, kLevels - 1);
    if (!numbering.effective_level(ref->num, level)) continue;
    ListState& st = lists[ref->num];
    st.counters[level] = st.counters[level] ? *st.counters[level] + (*st.counters[level] < UINT32_MAX)
                                            : start_of(numbering, ref->num, level);
    for (std::size_t k = level + 1; k < kLevels; ++k) {
      const doc::Level* lk = numbering.effective_level(ref->num, k);
      if (!lk || lk->restart) st.counters[k].reset();
    }
    ParagraphNumbering rec;
    rec.list = ref->num;
    for (std::size_t k = 0; k <= level; ++k) {
      rec.counters.push_back(st.counters[k]);
      rec.counted.push_back(st.counters[k].has_value());
      std::vector<uint32_t> shown;
      rec.texts.push_back(level_text(numbering, ref->num, k, st, shown));
      rec.shown.push_back(std::move(shown));
    }
    out.emplace(std::move(path), std::move(rec));
  }
  return out;
}

std::optional<std::string> reference_paragraph_number(const NumberingRecords& records, const doc::BlockPath& target,
                                                      const std::optional<doc::BlockPath>& referring, char which) {
  auto it = records.find(target);
  if (it == records.end() || it->second.counters.empty()) return std::nullopt;
  const ParagraphNumbering& t = it->second;
  const std::size_t level = t.counters.size() - 1;
  if (!t.texts[level]) return std::nullopt;
  std::string result = clean(*t.texts[level]);
  if (which == 'n') return result;
  std::size_t c = 0;
  if (which == 'r' && referring) {
    if (auto r = records.find(*referring); r != records.end() && r->second.list == t.list) {
      c = level;
      for (std::size_t k = 0; k < level; ++k) {
        if (!t.counted[k]) continue;
        const std::optional<uint32_t> mine = t.counters[k];
        const std::optional<uint32_t> theirs = k < r->second.counters.size() ? r->second.counters[k] : std::nullopt;
        if (!mine || !theirs || *mine != *theirs) {
          c = k;
          break;
        }
      }
    }
  }
  std::vector<uint32_t> shown = t.shown[level];
  for (std::size_t k = level; k-- > c;) {
    if (std::find(shown.begin(), shown.end(), k) != shown.end() || !t.counted[k] || !t.texts[k]) continue;
    std::string text = clean(*t.texts[k]);
    if (!text.empty() && alnum_at(text, true) && alnum_at(result, false)) return std::nullopt;
    result = text + result;
    shown.insert(shown.end(), t.shown[k].begin(), t.shown[k].end());
  }
  return result;
}

}  // namespace penloom::engine
