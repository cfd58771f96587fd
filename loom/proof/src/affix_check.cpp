#include <algorithm>
#include <unordered_map>

#include "loom/base/utf8.hpp"
#include "loom/proof/word_check.hpp"

namespace loom::proof {
namespace {

thread_local SuggestionBudgetState t_budget;

bool holds(std::span<const FlagNumber> set, std::optional<FlagNumber> f) {
  return f && std::binary_search(set.begin(), set.end(), *f);
}

// Some member of `a` is in `b` (both ascending).
bool meets(std::span<const FlagNumber> a, std::span<const FlagNumber> b) {
  if (a.size() > b.size()) std::swap(a, b);
  for (FlagNumber f : a)
    if (std::binary_search(b.begin(), b.end(), f)) return true;
  return false;
}

std::int64_t cost16(std::size_t n) { return static_cast<std::int64_t>(n / 16 + 1); }
std::int64_t at_least1(std::size_t n) { return static_cast<std::int64_t>(std::max<std::size_t>(n, 1)); }

void sort_unique(std::vector<FlagNumber>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

struct PrefixFilter {
  std::vector<FlagNumber> flags;  // ascending
  bool circumfix = false;
  bool needaffix = false;
};

class Lookup {
 public:
  Lookup(const AffixDictionary& d, const CheckOptions& o, std::int64_t allowance) : d_(d), o_(o), left_(allowance) {}

  std::int64_t left() const { return left_; }

  // A step pays its cost; one that finds nothing left fails and the search ends.
  bool pay(std::int64_t n) {
    if (left_ <= 0) return false;
    left_ = std::max<std::int64_t>(0, left_ - n);
    return true;
  }

  std::span<const FlagNumber> set(FlagSetId id) const {
    if (id + 1 >= d_.flag_set_ends.size()) return {};
    return d_.flag_set(id);
  }

  bool usable(std::span<const FlagNumber> flags) const {
    return !options_exclude(o_, flags) && !holds(flags, d_.only_in_compound);
  }

  // Candidate suffix texts from the end of `word`, shortest first; calls `each(suffix_len_bytes)`
  // until it returns true. Returns false when nothing succeeded or the budget ran out.
  template <class F>
  bool suffix_texts(std::string_view word, F each) {
    std::size_t nchars = utf8::count_chars(word);
    std::size_t max_len = d_.full_strip ? nchars : (nchars == 0 ? 0 : nchars - 1);
    max_len = std::min<std::size_t>(max_len, d_.max_suffix_append_chars);
    std::size_t pos = word.size();
    for (std::size_t k = 0; k <= max_len; ++k) {
      if (k > 0) pos = utf8::floor_char_boundary(word, pos - 1);
      std::string_view text = word.substr(pos);
      if (!pay(cost16(text.size()))) return false;
      if (d_.suffix_index.empty()) continue;
      auto it = d_.suffix_index.find(std::string(text));
      if (it == d_.suffix_index.end()) continue;
      for (const auto& group : it->second)
        if (each(group, word.substr(0, pos))) return true;
      if (left_ <= 0) return false;
    }
    return false;
  }

  bool acceptance(const SuffixGroup& g, std::span<const FlagNumber> f, std::string_view stem,
                  const PrefixFilter* prefix) {
    if (!pay(at_least1(g.rules.size()))) return false;
    for (std::uint32_t idx : g.rules) {
      if (f.empty()) break;
      const auto& h = d_.suffixes[idx];
      if (!std::binary_search(f.begin(), f.end(), h.class_)) continue;
      auto cont = set(h.continuation);
      if (prefix) {
        if (!pay(cost16(f.size() + cont.size()))) return false;
        if (!meets(prefix->flags, f) && !meets(prefix->flags, cont)) continue;
        if (!h.cross_product) continue;
      }
      if (holds(cont, d_.circumfix) != (prefix && prefix->circumfix)) continue;
      if (holds(cont, d_.need_affix) && !(prefix && !prefix->needaffix)) continue;
      if (holds(cont, d_.only_in_compound)) continue;
      if (!pay(at_least1(h.condition.size()))) return false;
      if (affix_conditions_match(h.condition, stem, true)) return true;
    }
    return false;
  }

  bool suffix_check(std::string_view word, const PrefixFilter* prefix) {
    return suffix_texts(word, [&](const SuffixGroup& g, std::string_view rest) {
      if (!pay(static_cast<std::int64_t>(g.rules.size()) + 4)) return false;
      std::string stem = std::string(rest) + g.strip;
      if (auto hit = stem_lookup(d_, stem); hit && usable(hit->flags)) {
        auto homs = prefix ? d_.homonym_sets.find(hit->index) : d_.homonym_sets.end();
        if (homs != d_.homonym_sets.end()) {
          for (FlagSetId id : homs->second) {
            auto s = set(id);
            if (!usable(s)) continue;
            if (acceptance(g, s, stem, prefix)) return true;
          }
        } else if (acceptance(g, hit->flags, stem, prefix)) {
          return true;
        }
      }
      if (d_.has_continuation_classes && !(prefix && prefix->circumfix)) {
        std::vector<FlagNumber> a, b;
        for (std::uint32_t idx : g.rules) {
          const auto& y = d_.suffixes[idx];
          if (!d_.continuation_flags[y.class_]) continue;
          if (prefix && !y.cross_product) continue;
          auto cont = set(y.continuation);
          if (holds(cont, d_.only_in_compound)) continue;
          if (!pay(at_least1(y.condition.size()))) return false;
          if (!affix_conditions_match(y.condition, stem, true)) continue;
          if (prefix) {
            if (!pay(cost16(cont.size()))) return false;
            if (meets(prefix->flags, cont)) {
              b.push_back(y.class_);
              continue;
            }
          }
          a.push_back(y.class_);
        }
        sort_unique(a);
        sort_unique(b);
        if (!a.empty() && check_with_flags(stem, a, true, prefix ? &prefix->flags : nullptr)) return true;
        if (!b.empty() && check_with_flags(stem, b, true, nullptr)) return true;
      }
      return false;
    });
  }

  bool check_with_flags(std::string_view text, const std::vector<FlagNumber>& required, bool inner_allowed,
                        const std::vector<FlagNumber>* filter) {
    if (auto hit = stem_lookup(d_, text); hit && usable(hit->flags)) {
      auto homs = filter ? d_.homonym_sets.find(hit->index) : d_.homonym_sets.end();
      if (homs != d_.homonym_sets.end()) {
        for (FlagSetId id : homs->second) {
          auto s = set(id);
          if (!usable(s)) continue;
          if (!pay(cost16(s.size()))) return false;
          if (meets(s, required) && meets(*filter, s)) return true;
        }
      } else {
        if (!pay(cost16(hit->flags.size()))) return false;
        if (meets(hit->flags, required) && (!filter || meets(*filter, hit->flags))) return true;
      }
    }
    if (!inner_allowed || !d_.has_continuation_classes) return false;
    if (!pay(cost16(required.size()))) return false;
    std::unordered_map<FlagSetId, bool> class_meets;
    return suffix_texts(text, [&](const SuffixGroup& g, std::string_view rest) {
      if (g.inner_rules.empty()) return false;
      if (!pay(static_cast<std::int64_t>(g.inner_rules.size()) + 4)) return false;
      std::string inner = std::string(rest) + g.strip;
      std::vector<FlagNumber> a, b;
      for (std::uint32_t idx : g.inner_rules) {
        const auto& s = d_.suffixes[idx];
        auto cont = set(s.continuation);
        auto known = class_meets.find(s.continuation);
        if (known == class_meets.end()) {
          if (!pay(cost16(cont.size()))) return false;
          known = class_meets.emplace(s.continuation, meets(cont, required)).first;
        }
        if (!known->second) continue;
        if (filter && !s.cross_product) continue;
        if (holds(cont, d_.circumfix) || holds(cont, d_.only_in_compound)) continue;
        if (!pay(at_least1(s.condition.size()))) return false;
        if (!affix_conditions_match(s.condition, inner, true)) continue;
        if (filter) {
          if (!pay(cost16(cont.size()))) return false;
          if (meets(*filter, cont)) {
            b.push_back(s.class_);
            continue;
          }
        }
        a.push_back(s.class_);
      }
      sort_unique(a);
      sort_unique(b);
      if (!a.empty() && check_with_flags(inner, a, false, filter)) return true;
      if (!b.empty() && check_with_flags(inner, b, false, nullptr)) return true;
      return false;
    });
  }

  bool prefix_stage(std::string_view word) {
    struct Record {
      std::string d;
      bool circumfix, needaffix, cross;
      FlagNumber flag;
    };
    std::vector<Record> records;
    std::size_t nchars = utf8::count_chars(word);
    std::size_t pos = 0;
    for (std::size_t k = 0; k <= d_.max_prefix_append_chars && k <= nchars; ++k) {
      if (k > 0) utf8::decode(word, pos);
      auto it = d_.prefix_index.find(std::string(word.substr(0, pos)));
      if (it == d_.prefix_index.end()) continue;
      for (std::uint32_t idx : it->second) {
        const auto& r = d_.prefixes[idx];
        if (!pay(static_cast<std::int64_t>(r.condition.size()) + 1)) return false;
        auto cont = set(r.continuation);
        if (r.append.size() == word.size() && !d_.full_strip) continue;
        if (holds(cont, d_.only_in_compound)) continue;
        std::string derived = r.strip + std::string(word.substr(r.append.size()));
        if (!affix_conditions_match(r.condition, derived, false)) continue;
        records.push_back({std::move(derived), holds(cont, d_.circumfix), holds(cont, d_.need_affix), r.cross_product,
                           r.class_});
      }
    }
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
      return std::tie(a.d, a.circumfix, a.needaffix, a.cross, a.flag) <
             std::tie(b.d, b.circumfix, b.needaffix, b.cross, b.flag);
    });
    for (std::size_t i = 0; i < records.size();) {
      std::size_t j = i;
      while (j < records.size() && records[j].d == records[i].d && records[j].circumfix == records[i].circumfix &&
             records[j].needaffix == records[i].needaffix)
        ++j;
      if (!pay(static_cast<std::int64_t>(j - i) + 4)) return false;
      const Record& head = records[i];
      std::vector<FlagNumber> simple, crossed;
      for (std::size_t k = i; k < j; ++k) {
        if (!head.circumfix && !head.needaffix) simple.push_back(records[k].flag);
        if (records[k].cross) crossed.push_back(records[k].flag);
      }
      sort_unique(simple);
      sort_unique(crossed);
      if (!simple.empty()) {
        if (auto hit = stem_lookup(d_, head.d); hit && usable(hit->flags)) {
          if (!pay(cost16(hit->flags.size()))) return false;
          if (meets(hit->flags, simple)) return true;
        }
        std::vector<FlagNumber> licensing;
        for (FlagNumber f : simple)
          if (d_.continuation_flags[f]) licensing.push_back(f);
        if (!licensing.empty() && check_with_flags(head.d, licensing, true, nullptr)) return true;
      }
      if (!crossed.empty()) {
        PrefixFilter filter{crossed, head.circumfix, head.needaffix};
        if (suffix_check(head.d, &filter)) return true;
      }
      if (left_ <= 0) return false;
      i = j;
    }
    return false;
  }

 private:
  const AffixDictionary& d_;
  const CheckOptions& o_;
  std::int64_t left_;
};

}  // namespace

CheckOptions plain_check_options(const AffixDictionary& d) {
  CheckOptions o;
  o.excluded[0] = d.forbidden_word;
  return o;
}

std::optional<StemHit> stem_lookup(const AffixDictionary& d, std::string_view text) {
  auto i = d.find_stem(text);
  if (!i) return std::nullopt;
  FlagSetId id = d.stem_flag_sets[*i];
  if (id + 1 >= d.flag_set_ends.size()) return StemHit{*i, {}};
  return StemHit{*i, d.flag_set(id)};
}

bool options_exclude(const CheckOptions& options, std::span<const FlagNumber> flags) {
  if (flags.empty()) return false;
  for (const auto& slot : options.excluded)
    if (holds(flags, slot)) return true;
  return holds(flags, options.case_excluded);
}

bool affix_conditions_match(std::span<const ConditionElement> condition, std::string_view text, bool at_end) {
  if (condition.empty()) return true;
  std::size_t k = condition.size();
  if (at_end) {
    std::size_t pos = text.size();
    for (std::size_t i = 0; i < k; ++i) {
      if (pos == 0) return false;
      std::size_t start = utf8::floor_char_boundary(text, pos - 1);
      std::size_t p = start;
      char32_t c = utf8::decode(text, p);
      if (!condition[k - 1 - i].matches(c)) return false;
      pos = start;
    }
    return true;
  }
  std::size_t pos = 0;
  for (std::size_t i = 0; i < k; ++i) {
    if (pos >= text.size()) return false;
    if (!condition[i].matches(utf8::decode(text, pos))) return false;
  }
  return true;
}

AffixOutcome affix_check(const AffixDictionary& d, std::string_view word, const CheckOptions& options,
                         bool prefixes_allowed) {
  if (word.empty() || word.size() > kMaxFormBytes) return AffixOutcome::NotFound;
  auto hit = stem_lookup(d, word);
  if (hit && holds(hit->flags, d.forbidden_word)) return AffixOutcome::NotFound;
  std::int64_t allowance = t_budget.active ? std::min(t_budget.remaining, kSuggestLookupBudget) : kLookupBudget;

  CheckOptions bare = options;
  for (auto& slot : bare.excluded)
    if (!slot) {
      slot = d.need_affix;
      break;
    }
  bool found = hit && !options_exclude(bare, hit->flags) && !holds(hit->flags, d.only_in_compound);
  Lookup lookup(d, options, allowance);
  if (!found) found = lookup.suffix_check(word, nullptr);
  if (!found && prefixes_allowed && lookup.left() > 0) found = lookup.prefix_stage(word);
  if (t_budget.active) {
    std::int64_t used = std::max<std::int64_t>(1, allowance - lookup.left());
    t_budget.remaining = std::max<std::int64_t>(0, t_budget.remaining - used);
  }
  if (found) return AffixOutcome::Found;
  return lookup.left() > 0 ? AffixOutcome::NotFound : AffixOutcome::BudgetSpent;
}

SuggestionBudgetState begin_suggestion_budget() {
  SuggestionBudgetState saved = t_budget;
  t_budget = {true, kSuggestionRunBudget};
  return saved;
}

void end_suggestion_budget(SuggestionBudgetState saved) { t_budget = saved; }

SuggestionBudgetState current_suggestion_budget() { return t_budget; }

}  // namespace loom::proof
