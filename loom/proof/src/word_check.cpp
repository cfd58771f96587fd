#include <algorithm>

#include <unicode/uchar.h>

#include "compound_search.hpp"
#include "loom/base/utf8.hpp"
#include "loom/proof/word_check.hpp"

namespace loom::proof {
namespace {

constexpr std::size_t kMaxMixedStemTries = 16;
constexpr std::size_t kMaxSharpSOccurrences = 5;

bool capitalised_case(std::string_view s) {
  auto c = word_case(s);
  return c == WordCase::Title || c == WordCase::Upper;
}

bool is_ignored(const AffixDictionary& d, char32_t c) {
  return std::find(d.ignore_chars.begin(), d.ignore_chars.end(), c) != d.ignore_chars.end();
}

// An all-capitals word whose stem is written in mixed case (MCDONALDS for McDonald).
bool mixed_stem_match(const AffixDictionary& d, std::string_view l, const CheckOptions& o) {
  if (d.lowercase_stems.empty()) return false;
  std::size_t tries = 0, pos = 0;
  while (pos < l.size()) {
    utf8::decode(l, pos);
    auto it = d.lowercase_stems.find(std::string(l.substr(0, pos)));
    if (it == d.lowercase_stems.end()) continue;
    for (std::uint32_t s : it->second) {
      std::string candidate = std::string(d.stem(s)) + std::string(l.substr(pos));
      bool ok = affix_check(d, candidate, o, true) == AffixOutcome::Found;
      if (ok || ++tries == kMaxMixedStemTries) return ok;
    }
  }
  return false;
}

bool sharp_s_forms(const AffixDictionary& d, std::string_view l, const CheckOptions& o) {
  std::vector<std::size_t> at;
  for (std::size_t p = l.find("ss"); p != std::string_view::npos && at.size() < kMaxSharpSOccurrences;
       p = l.find("ss", p + 2))
    at.push_back(p);
  for (unsigned mask = 1; mask < (1u << at.size()); ++mask) {
    std::string v;
    std::size_t from = 0;
    for (std::size_t i = 0; i < at.size(); ++i) {
      if (!(mask & (1u << i))) continue;
      v.append(l.substr(from, at[i] - from));
      v.append("\xC3\x9F");
      from = at[i] + 2;
    }
    v.append(l.substr(from));
    if (check_word_form(d, v, o, capitalised_case(v))) return true;
    std::string t = proof_capitalize_first(v);
    if (check_word_form(d, t, o, capitalised_case(t))) return true;
  }
  return false;
}

constexpr std::size_t kMaxRuleFormBytes = 48;

std::uint64_t compound_budget(const CheckOptions& o) { return o.short_budget ? 8192 : 65536; }

// Matches the COMPOUNDRULE patterns against a form cut at character boundaries; part results are
// shared by all patterns, and each search state is expanded once.
bool compound_rule_match(const AffixDictionary& d, std::string_view form, const CheckOptions& o) {
  std::vector<std::size_t> bounds{0};
  for (std::size_t i = 0; i < form.size();) {
    utf8::decode(form, i);
    bounds.push_back(i);
  }
  const std::size_t n = bounds.size() - 1;
  // Per (start, end): unknown, no part, or the part's flag set.
  std::vector<std::optional<std::optional<FlagSetId>>> parts((n + 1) * (n + 1));
  auto part = [&](std::size_t s, std::size_t m) -> std::optional<FlagSetId> {
    auto& slot = parts[s * (n + 1) + m];
    if (!slot) {
      std::optional<FlagSetId> result;
      if (auto i = d.find_stem(form.substr(bounds[s], bounds[m] - bounds[s]))) {
        auto all = d.all_homonyms_sets.find(*i);
        FlagSetId id = all != d.all_homonyms_sets.end() ? all->second : d.stem_flag_sets[*i];
        if (!options_exclude(o, d.flag_set(id)) && !d.set_has(id, d.forbidden_word) && !d.set_has(id, d.need_affix))
          result = id;
      }
      slot = result;
    }
    return *slot;
  };
  for (const auto& rule : d.compound_rules) {
    const std::size_t e_count = rule.size();
    std::vector<std::uint8_t> visited((n + 1) * (e_count + 1) * 3, 0);
    struct State {
      std::size_t s, e, p;
    };
    std::vector<State> stack{{0, 0, 0}};
    while (!stack.empty()) {
      State st = stack.back();
      stack.pop_back();
      auto& seen = visited[(st.s * (e_count + 1) + st.e) * 3 + st.p];
      if (seen) continue;
      seen = 1;
      if (st.e == e_count) {
        if (st.s == n && st.p == 2) return true;
        continue;
      }
      const auto& el = rule[st.e];
      if (el.quantifier != Quantifier::ExactlyOne) stack.push_back({st.s, st.e + 1, st.p});
      if (!el.known) continue;
      for (std::size_t m = st.s + 1; m <= n; ++m) {
        if (m - st.s < d.compound_min) continue;
        auto id = part(st.s, m);
        if (!id || !d.set_has(*id, el.flag)) continue;
        stack.push_back({m, el.quantifier == Quantifier::ZeroOrMore ? st.e : st.e + 1, std::min<std::size_t>(st.p + 1, 2)});
      }
    }
  }
  return false;
}

}  // namespace

std::string proof_input_convert(const AffixDictionary& d, std::string_view word) {
  if (d.iconv.pairs.empty() && d.ignore_chars.empty()) return std::string(word);
  std::string out;
  out.reserve(word.size());
  std::size_t pos = 0;
  std::vector<std::size_t> ends;
  while (pos < word.size()) {
    ends.clear();
    if (d.iconv.longest_from > 0)
      for (std::size_t e = pos; e < word.size();) {
        utf8::decode(word, e);
        if (e - pos > d.iconv.longest_from) break;
        ends.push_back(e);
      }
    bool matched = false;
    for (auto e = ends.rbegin(); e != ends.rend(); ++e) {
      auto it = d.iconv.index.find(std::string(word.substr(pos, *e - pos)));
      if (it == d.iconv.index.end()) continue;
      out += ignore_chars_filter(d.iconv.pairs[it->second].second, d.ignore_chars);
      pos = *e;
      matched = true;
      break;
    }
    if (matched) continue;
    std::size_t start = pos;
    char32_t c = utf8::decode(word, pos);
    if (!is_ignored(d, c)) out.append(word.substr(start, pos - start));
  }
  return out;
}

bool check_word_form(const AffixDictionary& d, std::string_view form, const CheckOptions& options, bool capitalised) {
  if (affix_check(d, form, options, true) == AffixOutcome::Found) return true;
  if (!form.empty() && form.size() <= kMaxRuleFormBytes && !d.compound_rules.empty()) {
    std::size_t at = 0;
    char32_t first = utf8::decode(form, at);
    bool initial = std::find(d.compound_rule_initials.begin(), d.compound_rule_initials.end(), first) !=
                   d.compound_rule_initials.end();
    auto hit = initial ? stem_lookup(d, form) : std::nullopt;
    bool forbidden = hit && d.set_has(d.stem_flag_sets[hit->index], d.forbidden_word);
    if (initial && !forbidden && compound_rule_match(d, form, options)) return true;
  }
  std::uint64_t budget = compound_budget(options);
  return compound_check(d, form, options, capitalised, budget);
}

bool proof_check_word(const AffixDictionary& d, std::string_view word, const CheckOptions& options) {
  std::string w = word.size() <= kMaxConvertedWordBytes ? proof_input_convert(d, word) : std::string(word);
  if (check_word_form(d, w, options, capitalised_case(w))) return true;
  if (w.size() > kMaxConvertedWordBytes) return false;
  CheckOptions retry = options;
  retry.case_excluded = d.keep_case;
  switch (word_case(w)) {
    case WordCase::Lower: return false;
    case WordCase::Title: {
      std::string l = proof_lowercase(w);
      if (d.check_sharps && l.contains("\xC3\x9F")) return check_word_form(d, l, options, true);
      return check_word_form(d, l, retry, true);
    }
    case WordCase::Upper: {
      std::string l = proof_lowercase(w);
      std::string t = proof_capitalize_first(l);
      if (check_word_form(d, t, retry, capitalised_case(t))) return true;
      if (check_word_form(d, l, retry, true)) return true;
      if (mixed_stem_match(d, l, retry)) return true;
      return d.check_sharps && sharp_s_forms(d, l, options);
    }
    case WordCase::Mixed: {
      std::size_t at = 0;
      char32_t c = utf8::decode(w, at);
      bool upper_first =
          (c >= 'A' && c <= 'Z') || (c >= 0xC0 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE));
      if (!upper_first) return false;
      std::uint64_t budget = compound_budget(options);
      return compound_check(d, proof_lowercase_first(w), retry, true, budget);
    }
  }
  return false;
}

}  // namespace loom::proof
