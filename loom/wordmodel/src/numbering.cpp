// List levels, number-text expansion and the list labels of a walk through a document.

#include <algorithm>
#include <limits>

#include "loom/base/utf8.hpp"
#include "loom/wordmodel/numbering.hpp"

namespace loom::wordmodel {

namespace {

// Number texts are read up to this many characters, and a label stops growing past this many
// bytes, whatever a document stores.
constexpr std::size_t kMaxLevelTextChars = 64;
constexpr std::size_t kMaxLabelBytes = 256;

const Num* find_num(const Numbering& n, uint32_t id) {
  for (const auto& num : n.nums)
    if (num.id == id) return &num;
  return nullptr;
}
const AbstractNum* find_abstract(const Numbering& n, uint32_t id) {
  for (const auto& a : n.abstracts)
    if (a.id == id) return &a;
  return nullptr;
}
// A level override of the instance wins over the abstract definition's level.
const Level* level_definition(const Num& num, const AbstractNum* abs, std::size_t k) {
  for (const auto& [idx, lvl] : num.levelOverrides)
    if (idx == k) return &lvl;
  if (abs && k < abs->levels.size()) return &abs->levels[k];
  return nullptr;
}

// The first `kMaxLevelTextChars` characters of a number text, split into literal characters and
// placeholders (level index >= 0).
template <class Visit> void scan_level_text(std::string_view text, Visit&& visit) {
  std::vector<char32_t> chars;
  for (char32_t c : loom::utf8::CodePoints(text)) {
    if (chars.size() == kMaxLevelTextChars) break;
    chars.push_back(c);
  }
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] != U'%') {
      if (!visit(chars[i], -1)) return;
      continue;
    }
    if (i + 1 < chars.size() && chars[i + 1] >= U'0' && chars[i + 1] <= U'9') {
      int d = static_cast<int>(chars[i + 1] - U'0');
      ++i;
      if (!visit(U'%', d == 0 ? 0 : d - 1)) return;
      continue;
    }
    if (!visit(U'%', -1)) return;  // "%" followed by anything else is itself; the next char is re-read
  }
}

}  // namespace

std::string_view wordmodel_num_format_name(NumFormat f) { return enum_name(f); }

NumFormat wordmodel_num_format_from_name(std::string_view name) {
  return enum_from_name<NumFormat>(name).value_or(NumFormat::Decimal);
}

Level numbering_level_default() { return Level{}; }

Level wordmodel_bullet_level(uint64_t depth, char32_t bullet) {
  Level l = numbering_level_default();
  l.text.clear();
  loom::utf8::append(l.text, bullet);
  l.format = NumFormat::Bullet;
  l.indent = (static_cast<float>(depth) + 1.0f) * 36.0f;
  if (bullet == 0x2022 || bullet == 0x25AA || bullet == 0x25CB)
    l.runProps.font = std::string("Arial");
  else if (bullet >= 0x80 && bullet != 0x2013)
    l.runProps.font = std::string("Segoe UI Symbol");
  return l;
}

std::string wordmodel_expand_level_text(const Numbering& numbering, uint32_t num_id, const Level& level,
                                        const std::array<uint32_t, 9>& counters,
                                        const std::array<bool, 9>& running) {
  const Num* num = find_num(numbering, num_id);
  const AbstractNum* abs = num ? find_abstract(numbering, num->abstractId) : nullptr;
  std::string out;
  scan_level_text(level.text, [&](char32_t c, int idx) {
    if (idx < 0) {
      loom::utf8::append(out, c);
      return true;
    }
    const Level* def = num ? level_definition(*num, abs, static_cast<std::size_t>(idx)) : nullptr;
    uint32_t value = running[idx] ? counters[idx] : def ? def->start : 1;
    NumFormat f = def ? def->format : NumFormat::Decimal;
    if (level.legal && f != NumFormat::DecimalZero && f != NumFormat::None) f = NumFormat::Decimal;
    out += wordmodel_num_format_text(f, value);
    return out.size() <= kMaxLabelBytes;
  });
  return out;
}

std::vector<uint32_t> wordmodel_level_text_refs(std::string_view text) {
  std::vector<uint32_t> refs;
  scan_level_text(text, [&](char32_t, int idx) {
    if (idx >= 0 && std::find(refs.begin(), refs.end(), static_cast<uint32_t>(idx)) == refs.end())
      refs.push_back(static_cast<uint32_t>(idx));
    return true;
  });
  return refs;
}

void wordmodel_build_list_levels(ListKind kind, std::size_t first, std::size_t end, std::vector<Level>& out) {
  static constexpr char32_t cycle[3] = {0x2022, 0x25CB, 0x25AA};
  using K = ListKind;
  using F = NumFormat;
  for (std::size_t l = first; l < end; ++l) {
    std::string n = std::to_string(l + 1);
    std::size_t m = l % 3;
    if (kind.tag == K::Bullet || kind.tag == K::CustomBullet) {
      char32_t c = kind.tag == K::CustomBullet && l == 0 ? kind.bullet : cycle[m];
      out.push_back(wordmodel_bullet_level(l, c));
      continue;
    }
    Level lv = numbering_level_default();
    if (kind.tag == K::Legal) {
      lv.text = "%1.";
      for (std::size_t k = 2; k <= l + 1; ++k) lv.text += "%" + std::to_string(k) + ".";
      lv.indent = 18.0f + 25.0f * static_cast<float>(l);
      lv.hanging = 18.0f + 7.0f * static_cast<float>(l);
      out.push_back(std::move(lv));
      continue;
    }
    std::array<F, 3> formats{};
    bool paren = false;
    switch (kind.tag) {
      case K::Numbered: formats = {F::Decimal, F::LowerLetter, F::LowerRoman}; break;
      case K::NumberedParen: formats = {F::Decimal, F::LowerLetter, F::LowerRoman}, paren = true; break;
      case K::UpperLetter: formats = {F::UpperLetter, F::LowerLetter, F::LowerRoman}; break;
      case K::LowerLetter: formats = {F::LowerLetter, F::LowerRoman, F::Decimal}, paren = true; break;
      case K::LowerLetterDot: formats = {F::LowerLetter, F::LowerRoman, F::Decimal}; break;
      case K::LowerRoman: formats = {F::LowerRoman, F::LowerLetter, F::Decimal}; break;
      default: break;
    }
    lv.text = "%" + n + (paren ? ")" : ".");
    if (kind.tag == K::Outline) {
      static constexpr F outline[5] = {F::UpperRoman, F::UpperLetter, F::Decimal, F::LowerLetter, F::LowerRoman};
      lv.format = l < 5 ? outline[l] : F::Decimal;
    } else {
      lv.format = formats[m];
    }
    lv.indent = 36.0f * static_cast<float>(l + 1);
    lv.hanging = 18.0f;
    out.push_back(std::move(lv));
  }
}

std::optional<ListLabel> wordmodel_next_list_label(ListCounterState& state, const Numbering& numbering,
                                                   uint32_t num_id, uint8_t level) {
  const std::size_t L = std::min<uint8_t>(level, 8);
  const Num* num = find_num(numbering, num_id);
  if (!num) return std::nullopt;
  const AbstractNum* abs = find_abstract(numbering, num->abstractId);
  if (!abs) return std::nullopt;
  const Level* def = level_definition(*num, abs, L);
  if (!def) return std::nullopt;

  auto& C = state.counters[abs->id];
  auto& S = state.states[abs->id];
  auto start_override = [&](std::size_t k) -> std::optional<uint32_t> {
    auto it = num->startOverrides.find(static_cast<uint8_t>(k));
    if (it == num->startOverrides.end()) return std::nullopt;
    return it->second;
  };
  // Each start override acts once per instance and level, on its first paragraph there.
  auto visit_first = [&](std::size_t k) {
    return state.visited.emplace(std::pair{num_id, static_cast<uint8_t>(k)}, true).second;
  };

  if (visit_first(L))
    if (auto s = start_override(L)) {
      C[L] = 0;
      S[L] = {false, *s};
    }
  for (std::size_t a = 0; a < L; ++a) {
    if (S[a].started) continue;
    std::optional<uint32_t> value;
    if (visit_first(a)) value = start_override(a);
    if (!value) {
      if (S[a].pending)
        value = S[a].pending;
      else if (const Level* d = level_definition(*num, abs, a))
        value = d->start;
      else
        value = 1;
    }
    C[a] = *value;
    S[a] = {true, std::nullopt};
  }
  if (S[L].started) {
    if (C[L] != std::numeric_limits<uint32_t>::max()) ++C[L];
  } else {
    C[L] = S[L].pending ? *S[L].pending : def->start;
  }
  S[L] = {true, std::nullopt};
  for (std::size_t d = L + 1; d < 9; ++d) {
    const Level* dd = level_definition(*num, abs, d);
    bool keep = dd && (!dd->restart || (dd->restartAfter && L + 1 > *dd->restartAfter));
    if (!keep) {
      C[d] = 0;
      S[d] = {};
    }
  }

  ListLabel out{{}, *def};
  if (def->format == NumFormat::Bullet) {
    out.text = def->text;
  } else {
    std::array<bool, 9> running{};
    for (std::size_t i = 0; i < 9; ++i) running[i] = S[i].started;
    out.text = wordmodel_expand_level_text(numbering, num_id, *def, C, running);
  }
  return out;
}

}  // namespace loom::wordmodel
