// Flag-driven compounds: a depth-first enumeration of split points under a step budget, with
// each piece analysed once per search into the positions it may take.
#include <algorithm>

#include <unicode/uchar.h>

#include "compound_search.hpp"
#include "loom/base/utf8.hpp"

namespace loom::proof {
namespace {

constexpr std::uint64_t kMaxSteps = 65536;
constexpr std::size_t kMaxParts = 16;
constexpr std::size_t kMaxCandidatesPerPiece = 256;

constexpr std::uint8_t kFirst = 1, kMiddle = 2, kLast = 4;

struct PartCandidate {
  std::uint64_t pattern_bits = 0;
  std::uint32_t stem_id = 0;
  std::uint8_t positions = 0;
  std::uint8_t weight = 1;
  std::uint8_t syllable_adjust = 0;
  bool no_suffix = true;
  bool forced_capital = false;
  bool operator==(const PartCandidate&) const = default;
};

struct CompoundPart {
  std::size_t start, end;
  PartCandidate candidate;
};

struct StemEntry {
  std::span<const FlagNumber> flags;
  std::uint32_t stem_id;
};

bool holds(std::span<const FlagNumber> set, std::optional<FlagNumber> f) {
  return f && std::binary_search(set.begin(), set.end(), *f);
}

bool is_upper(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE));
}

class Search {
 public:
  Search(const AffixDictionary& d, std::string_view word, const CheckOptions& first, const CheckOptions& rest,
         bool capitalised, std::uint64_t steps)
      : d_(d), s_(*d.compound), word_(word), first_(first), rest_(rest), capitalised_(capitalised), steps_(steps) {
    rest_.case_excluded.reset();
    offsets_.push_back(0);
    for (std::size_t i = 0; i < word.size();) {
      chars_.push_back(utf8::decode(word, i));
      offsets_.push_back(i);
    }
    n_ = chars_.size();
    memo_.assign((n_ + 1) * (n_ + 1), {false, 0, 0});
    parts_.reserve(kMaxParts);
  }

  std::uint64_t steps() const { return steps_; }

  // For split queries: an accepted split must have a part starting at `boundary`, and the
  // near-miss test leaves out the case forms.
  void require_boundary(std::size_t boundary) { boundary_ = boundary; }
  void skip_near_case_forms() { near_skip_case_forms_ = true; }

  bool search(std::size_t s) {
    std::size_t m = std::max<std::size_t>(1, d_.compound_min);
    if (s + m > n_) return false;
    for (std::size_t e = s + m; e <= n_; ++e) {
      if (++steps_ > kMaxSteps) return false;
      if (parts_.size() >= kMaxParts - 1 && e != n_) return false;
      std::uint8_t wanted = e == n_ ? kLast : parts_.empty() ? kFirst : kMiddle;
      auto [lo, hi] = piece_candidates(s, e);
      for (std::size_t k = lo; k < hi; ++k) {
        steps_ += 1 + s_.check_patterns.size();
        if (steps_ > kMaxSteps) return false;
        PartCandidate c = candidates_[k];
        if (!(c.positions & wanted)) continue;
        if (!parts_.empty() && !boundary_ok(parts_.back(), s, c)) continue;
        parts_.push_back({s, e, c});
        bool ok = e == n_ ? final_checks() : continuation(e);
        parts_.pop_back();
        if (ok) return true;
      }
    }
    return false;
  }

 private:
  bool boundary_ok(const CompoundPart& p, std::size_t s, const PartCandidate& c) const {
    char32_t c1 = chars_[p.end - 1], c2 = chars_[s];
    if (s_.check_compound_case && (is_upper(c1) || is_upper(c2)) && c1 != '-' && c2 != '-') return false;
    if (s_.check_compound_triple) {
      if (s == p.end && c1 == c2) {
        if (s >= 2 && chars_[s - 2] == c1) return false;
        if (s + 1 < n_ && chars_[s + 1] == c1) return false;
      }
      if (s + 1 == p.end && p.end < n_ && chars_[s + 1] == c1) return false;
    }
    if (!s_.check_patterns.empty()) {
      std::string_view prev = word_.substr(offsets_[p.start], offsets_[p.end] - offsets_[p.start]);
      std::string_view rest = word_.substr(offsets_[s]);
      for (const auto& pat : s_.check_patterns) {
        if (pat.bare_stem_only && !p.candidate.no_suffix) continue;
        if (!prev.ends_with(pat.end) || !rest.starts_with(pat.begin)) continue;
        if (pat.end_flag && !(p.candidate.pattern_bits >> *pat.end_flag & 1)) continue;
        if (pat.begin_flag && !(c.pattern_bits >> *pat.begin_flag & 1)) continue;
        return false;
      }
    }
    return true;
  }

  std::size_t weights() const {
    std::size_t w = 0;
    for (const auto& p : parts_) w += p.candidate.weight;
    return w;
  }

  bool continuation(std::size_t e) {
    if (s_.compound_word_max && weights() > *s_.compound_word_max && !s_.syllable_max) return false;
    if (search(e)) return true;
    return e >= 2 && chars_[e - 2] == chars_[e - 1] && s_.simplified_triple && search(e - 1);
  }

  bool final_checks() {
    if (boundary_ && std::none_of(parts_.begin(), parts_.end(), [&](const CompoundPart& p) { return p.start == *boundary_; }))
      return false;
    if (parts_.size() < 2) return false;
    if (s_.compound_word_max && weights() > *s_.compound_word_max) {
      if (!s_.syllable_max) return false;
      std::size_t vowels = 0;
      for (char32_t c : chars_)
        if (std::find(s_.syllable_vowels.begin(), s_.syllable_vowels.end(), c) != s_.syllable_vowels.end()) ++vowels;
      std::size_t adjust = parts_.back().candidate.syllable_adjust;
      vowels = vowels > adjust ? vowels - adjust : 0;
      if (vowels > *s_.syllable_max) return false;
    }
    if (s_.check_compound_dup && parts_[parts_.size() - 1].candidate.stem_id == parts_[parts_.size() - 2].candidate.stem_id)
      return false;
    if (parts_.back().candidate.forced_capital && !capitalised_ &&
        std::none_of(chars_.begin(), chars_.end(), is_upper))
      return false;
    if (parts_.size() >= 3 && near_miss()) return false;
    if (s_.check_compound_rep && !d_.rep_pairs.empty() && !replacement_check()) return false;
    return true;
  }

  // A split into three or more parts is refused when the word is one ordinary edit away from a
  // single word; the answer depends only on the word, so it is computed once per search.
  bool near_miss() {
    if (!near_result_) near_result_ = compute_near_miss();
    return *near_result_;
  }

  bool near_try(const std::u32string& cand) {
    if (++steps_ > kMaxSteps) return true;  // an exhausted budget rejects the compound
    std::string text;
    for (char32_t c : cand) utf8::append(text, c);
    bool prefixes = !d_.find_stem(text).has_value();
    return affix_check(d_, text, rest_, prefixes) == AffixOutcome::Found;
  }

  bool compute_near_miss() {
    const std::u32string w(chars_.begin(), chars_.end());
    const std::size_t n = w.size();
    auto from_utf8 = [](std::string_view t) {
      std::u32string out;
      for (std::size_t i = 0; i < t.size();) out.push_back(utf8::decode(t, i));
      return out;
    };
    std::string text(word_);
    if (!near_skip_case_forms_) {
      if (near_try(from_utf8(proof_capitalize_first(text)))) return true;
      if (near_try(from_utf8(proof_uppercase(text)))) return true;
    }
    for (std::size_t l = 0; l < n; ++l) {
      std::u32string c = w;
      c.erase(l, 1);
      if (near_try(c)) return true;
      if (l + 3 < n && w[l] == w[l + 2] && w[l + 1] == w[l + 3]) {
        c = w;
        c.erase(l, 2);
        if (near_try(c)) return true;
      }
      for (std::size_t dd = 1; dd <= 4 && l + dd < n; ++dd) {
        c = w;
        std::swap(c[l], c[l + dd]);
        if (c != w && near_try(c)) return true;
        if (dd >= 2) {
          c = w;
          std::rotate(c.begin() + l, c.begin() + l + 1, c.begin() + l + dd + 1);
          if (near_try(c)) return true;
          c = w;
          std::rotate(c.begin() + l, c.begin() + l + dd, c.begin() + l + dd + 1);
          if (near_try(c)) return true;
        }
      }
    }
    std::string key = d_.key_rows.empty() ? std::string("qwertyuiop|asdfghjkl|zxcvbnm") : d_.key_rows;
    std::vector<std::u32string> rows;
    for (std::size_t a = 0;;) {
      std::size_t bar = key.find('|', a);
      rows.push_back(from_utf8(std::string_view(key).substr(a, bar == std::string::npos ? bar : bar - a)));
      if (bar == std::string::npos) break;
      a = bar + 1;
    }
    const std::u32string try_chars = from_utf8(d_.try_chars);
    for (std::size_t r = 0; r < n; ++r) {
      char32_t ch = w[r];
      std::u32string repl;
      for (const auto& row : rows)
        for (std::size_t k = 0; k < row.size(); ++k)
          if (row[k] == ch) {
            if (k > 0) repl.push_back(row[k - 1]);
            if (k + 1 < row.size()) repl.push_back(row[k + 1]);
          }
      repl += try_chars;
      for (char32_t x : repl) {
        if (x == ch) continue;
        std::u32string c = w;
        c[r] = x;
        if (near_try(c)) return true;
      }
    }
    for (const auto& [from_raw, to] : d_.rep_pairs) {
      std::string_view from = from_raw;
      bool at_start = from.starts_with('^'), at_end = false;
      if (at_start) from.remove_prefix(1);
      if (from.ends_with('$')) {
        at_end = true;
        from.remove_suffix(1);
      }
      if (from.empty() || to.contains(' ')) continue;
      for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + from.size())) {
        if (at_start && at != 0) continue;
        if (at_end && at + from.size() != text.size()) continue;
        if (near_try(from_utf8(text.substr(0, at) + to + text.substr(at + from.size())))) return true;
      }
    }
    if (!d_.map_groups.empty()) {
      std::size_t allowance = 256;
      std::u32string c = w;
      bool exhausted = false;
      auto walk = [&](auto& self, std::size_t pos) -> bool {
        if (pos == n) return c != w && near_try(c);
        if (self(self, pos + 1)) return true;
        if (exhausted) return false;
        for (const auto& group : d_.map_groups) {
          if (std::find(group.begin(), group.end(), w[pos]) == group.end()) continue;
          for (char32_t other : group) {
            if (other == w[pos]) continue;
            if (allowance == 0) {
              exhausted = true;
              return false;
            }
            --allowance;
            c[pos] = other;
            bool hit = self(self, pos + 1);
            c[pos] = w[pos];
            if (hit) return true;
            if (exhausted) return false;
          }
        }
        return false;
      };
      if (walk(walk, 0)) return true;
    }
    if (s_.split_suggestions)
      for (std::size_t i = 1; i < n; ++i)
        if (near_try(w.substr(0, i)) && near_try(w.substr(i))) return true;
    return false;
  }

  // A compound that is one replacement away from a word is taken for a misspelling of it.
  bool replacement_check() {
    std::vector<std::string_view> spans;
    auto span = [&](std::size_t a, std::size_t b) {
      return word_.substr(offsets_[parts_[a].start], offsets_[parts_[b].end] - offsets_[parts_[a].start]);
    };
    for (std::size_t i = 0; i + 1 < parts_.size(); ++i) spans.push_back(span(i, i + 1));
    for (std::size_t i = 0; i + 1 < parts_.size(); ++i) spans.push_back(span(i, parts_.size() - 1));
    for (auto text : spans)
      for (const auto& [from, to] : d_.rep_pairs) {
        if (from.empty() || from.starts_with('^') || from.ends_with('$')) continue;
        for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, at + from.size())) {
          if (++steps_ > kMaxSteps) return false;
          std::string variant = std::string(text.substr(0, at)) + to + std::string(text.substr(at + from.size()));
          if (affix_check(d_, variant, rest_, true) == AffixOutcome::Found) return false;
        }
      }
    return true;
  }

  std::vector<StemEntry> stem_entries(std::string_view text, const CheckOptions& o) const {
    std::vector<StemEntry> out;
    auto i = d_.find_stem(text);
    if (!i) return out;
    auto add = [&](FlagSetId id) {
      auto flags = d_.flag_set(id);
      if (options_exclude(o, flags) || holds(flags, d_.forbidden_word)) return;
      out.push_back({flags, *i});
    };
    if (auto h = d_.homonym_sets.find(*i); h != d_.homonym_sets.end()) {
      for (FlagSetId id : h->second) add(id);
    } else {
      add(d_.stem_flag_sets[*i]);
    }
    if (auto oc = d_.only_in_compound_sets.find(*i); oc != d_.only_in_compound_sets.end()) add(oc->second);
    return out;
  }

  void push(std::vector<PartCandidate>& list, const StemEntry& e, const AffixRule* prefix, const AffixRule* suffix,
            const AffixRule* inner) {
    if (list.size() >= kMaxCandidatesPerPiece) return;
    auto cont = [&](const AffixRule* r) { return r ? d_.flag_set(r->continuation) : std::span<const FlagNumber>{}; };
    auto carried = [&](std::optional<FlagNumber> f) {
      return f && (holds(e.flags, f) || holds(cont(prefix), f) || holds(cont(suffix), f) || holds(cont(inner), f));
    };
    if (holds(cont(prefix), s_.compound_forbid_flag)) return;
    std::uint8_t pos = carried(s_.compound_flag) ? 7 : 0;
    if (carried(s_.compound_begin)) pos |= kFirst;
    if (carried(s_.compound_middle)) pos |= kMiddle;
    if (carried(s_.compound_end)) pos |= kLast;
    if (prefix && !holds(cont(prefix), s_.compound_permit_flag)) pos &= kFirst | kMiddle;
    if (suffix) {
      if (!holds(cont(suffix), s_.compound_permit_flag)) pos &= kLast;
      if (holds(cont(suffix), d_.only_in_compound)) pos &= kFirst | kMiddle;
    }
    if (inner) pos &= kLast;
    if (carried(s_.compound_forbid_flag)) pos &= kLast;
    if (pos == 0) return;
    PartCandidate c;
    c.positions = pos;
    c.stem_id = e.stem_id;
    for (std::size_t k = 0; k < s_.pattern_flags.size() && k < 64; ++k)
      if (carried(s_.pattern_flags[k])) c.pattern_bits |= std::uint64_t{1} << k;
    c.weight = holds(e.flags, s_.compound_root) ? 2 : 1;
    c.forced_capital = holds(e.flags, s_.force_ucase);
    if (suffix && !s_.syllable_vowels.empty() && suffix->continuation == 0) {
      std::size_t v = 0, i = 0;
      while (i < suffix->append.size()) {
        char32_t ch = utf8::decode(suffix->append, i);
        if (std::find(s_.syllable_vowels.begin(), s_.syllable_vowels.end(), ch) != s_.syllable_vowels.end()) ++v;
      }
      c.syllable_adjust = static_cast<std::uint8_t>(std::min<std::size_t>(v, 255));
    }
    c.no_suffix = suffix == nullptr;
    if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
  }

  // Split points of `t` from its end, shortest append text first; stops when `each` says so.
  template <class F>
  void split_points(std::string_view t, F each) {
    std::size_t nchars = utf8::count_chars(t);
    std::size_t max_len = std::min<std::size_t>(d_.full_strip ? nchars : (nchars ? nchars - 1 : 0), d_.max_suffix_append_chars);
    std::size_t pos = t.size();
    for (std::size_t k = 0; k <= max_len; ++k) {
      if (k > 0) pos = utf8::floor_char_boundary(t, pos - 1);
      auto it = d_.suffix_index.find(std::string(t.substr(pos)));
      if (it == d_.suffix_index.end()) continue;
      for (const auto& g : it->second)
        if (!each(g, t.substr(0, pos))) return;
    }
  }

  // Returns false when the step budget ran out.
  bool suffix_candidates(std::string_view t, const AffixRule* prefix, const CheckOptions& o,
                         std::vector<PartCandidate>& list) {
    bool within = true;
    split_points(t, [&](const SuffixGroup& g, std::string_view head) {
      std::string stem = std::string(head) + g.strip;
      for (const auto& entry : stem_entries(stem, o))
        for (std::uint32_t idx : g.rules) {
          if (++steps_ > kMaxSteps) return within = false;
          const auto& r = d_.suffixes[idx];
          if (!std::binary_search(entry.flags.begin(), entry.flags.end(), r.class_)) continue;
          auto rc = d_.flag_set(r.continuation);
          bool circ = holds(rc, d_.circumfix), needs = holds(rc, d_.need_affix);
          if (!prefix) {
            if (needs || circ) continue;
          } else {
            auto pc = d_.flag_set(prefix->continuation);
            if (!r.cross_product) continue;
            if (!std::binary_search(entry.flags.begin(), entry.flags.end(), prefix->class_) &&
                !std::binary_search(rc.begin(), rc.end(), prefix->class_))
              continue;
            if (circ != holds(pc, d_.circumfix)) continue;
            if (needs && holds(pc, d_.need_affix)) continue;
          }
          if (!affix_conditions_match(r.condition, stem, true)) continue;
          push(list, entry, prefix, &r, nullptr);
        }
      if (prefix || g.outer_rules.empty()) return true;
      std::vector<const AffixRule*> outer;
      for (std::uint32_t idx : g.outer_rules) {
        const auto& r = d_.suffixes[idx];
        if (holds(d_.flag_set(r.continuation), d_.only_in_compound)) continue;
        if (affix_conditions_match(r.condition, stem, true)) outer.push_back(&r);
      }
      steps_ += outer.size();
      if (outer.empty()) return true;
      split_points(stem, [&](const SuffixGroup& ig, std::string_view ihead) {
        if (ig.inner_rules.empty()) return true;
        std::string inner_stem = std::string(ihead) + ig.strip;
        for (const auto& entry : stem_entries(inner_stem, o))
          for (std::uint32_t idx : ig.inner_rules) {
            if (++steps_ > kMaxSteps) return within = false;
            const auto& s = d_.suffixes[idx];
            if (!std::binary_search(entry.flags.begin(), entry.flags.end(), s.class_)) continue;
            auto sc = d_.flag_set(s.continuation);
            if (holds(sc, d_.circumfix) || holds(sc, d_.only_in_compound)) continue;
            if (!affix_conditions_match(s.condition, inner_stem, true)) continue;
            for (const AffixRule* out : outer)
              if (std::binary_search(sc.begin(), sc.end(), out->class_)) {
                ++steps_;
                push(list, entry, nullptr, out, &s);
              }
          }
        return true;
      });
      return within;
    });
    return within && steps_ <= kMaxSteps;
  }

  std::pair<std::size_t, std::size_t> piece_candidates(std::size_t s, std::size_t e) {
    auto& memo = memo_[s * (n_ + 1) + e];
    if (memo.computed) return {memo.first, memo.last};
    std::size_t first = candidates_.size();
    std::string_view piece = word_.substr(offsets_[s], offsets_[e] - offsets_[s]);
    const CheckOptions& o = s == 0 ? first_ : rest_;
    std::vector<PartCandidate> list;
    [&] {
      for (const auto& entry : stem_entries(piece, o))
        if (!holds(entry.flags, d_.need_affix)) push(list, entry, nullptr, nullptr, nullptr);
      if (!suffix_candidates(piece, nullptr, o, list)) return;
      if (d_.prefixes.empty()) return;
      std::size_t nchars = e - s;
      std::size_t pos = 0;
      for (std::size_t j = 0; j <= d_.max_prefix_append_chars && j <= nchars; ++j) {
        if (j > 0) utf8::decode(piece, pos);
        if (!(j < nchars || d_.full_strip)) continue;
        auto it = d_.prefix_index.find(std::string(piece.substr(0, pos)));
        if (it == d_.prefix_index.end()) continue;
        for (std::uint32_t idx : it->second) {
          if (++steps_ > kMaxSteps) return;
          const auto& r = d_.prefixes[idx];
          std::string stem = r.strip + std::string(piece.substr(pos));
          if (!affix_conditions_match(r.condition, stem, false)) continue;
          auto rc = d_.flag_set(r.continuation);
          if (!holds(rc, d_.circumfix) && !holds(rc, d_.need_affix))
            for (const auto& entry : stem_entries(stem, o))
              if (std::binary_search(entry.flags.begin(), entry.flags.end(), r.class_))
                push(list, entry, &r, nullptr, nullptr);
          if (r.cross_product && !suffix_candidates(stem, &r, o, list)) return;
        }
      }
    }();
    candidates_.insert(candidates_.end(), list.begin(), list.end());
    memo = {true, first, candidates_.size()};
    return {first, candidates_.size()};
  }

  struct Memo {
    bool computed;
    std::size_t first, last;
  };

  const AffixDictionary& d_;
  const CompoundSettings& s_;
  std::string_view word_;
  CheckOptions first_, rest_;
  bool capitalised_;
  std::uint64_t steps_;
  std::vector<std::size_t> offsets_;
  std::vector<char32_t> chars_;
  std::size_t n_ = 0;
  std::vector<Memo> memo_;
  std::vector<PartCandidate> candidates_;
  std::vector<CompoundPart> parts_;
  std::optional<bool> near_result_;
  std::optional<std::size_t> boundary_;
  bool near_skip_case_forms_ = false;
};

}  // namespace

bool compound_check(const AffixDictionary& d, std::string_view word, const CheckOptions& options, bool capitalised,
                    std::uint64_t& budget) {
  if (!d.compound || word.empty() || word.size() > kMaxFormBytes || options.no_compounds || budget == 0) return false;
  if (auto hit = stem_lookup(d, word); hit && d.set_has(d.stem_flag_sets[hit->index], d.forbidden_word)) return false;
  std::uint64_t start = budget >= kMaxSteps ? 0 : kMaxSteps - budget;
  Search search(d, word, options, options, capitalised, start);
  bool ok = search.search(0);
  std::uint64_t used = std::max<std::uint64_t>(1, search.steps() - start);
  budget = budget > used ? budget - used : 0;
  return ok;
}

bool compound_check_at(const AffixDictionary& d, std::string_view word, const CheckOptions& first,
                       const CheckOptions& other, bool capitalised, std::optional<std::size_t> boundary) {
  if (!d.compound) return false;
  if (auto hit = stem_lookup(d, word); hit && d.set_has(d.stem_flag_sets[hit->index], d.forbidden_word)) return false;
  Search search(d, word, first, other, capitalised, 0);
  if (boundary) search.require_boundary(*boundary);
  search.skip_near_case_forms();
  return search.search(0);
}

int compound_split_query(const AffixDictionary& d, std::string_view word, std::size_t position) {
  if (!d.compound || position >= word.size() || word.empty() || word.size() > kMaxFormBytes || position == 0 ||
      !utf8::is_char_boundary(word, position))
    return 2;
  if (auto hit = stem_lookup(d, word); hit && d.set_has(d.stem_flag_sets[hit->index], d.forbidden_word)) return 2;
  std::size_t b = utf8::count_chars(word.substr(0, position));
  CheckOptions plain = plain_check_options(d);
  CheckOptions keep = plain;
  keep.case_excluded = d.keep_case;
  std::size_t at = 0;
  char32_t c = utf8::decode(word, at);
  bool capitalised = is_upper(c);
  std::optional<std::string> variant;
  if (capitalised) {
    std::string v = proof_lowercase_first(word);
    if (v != word && utf8::count_chars(v) == utf8::count_chars(word)) variant = std::move(v);
  }
  if (compound_check_at(d, word, plain, plain, capitalised, b)) return 0;
  if (variant && compound_check_at(d, *variant, keep, plain, capitalised, b)) return 0;
  if (compound_check_at(d, word, plain, plain, capitalised, std::nullopt)) return 1;
  if (!variant) return 2;
  return compound_check_at(d, *variant, keep, plain, capitalised, std::nullopt) ? 1 : 2;
}

}  // namespace loom::proof
