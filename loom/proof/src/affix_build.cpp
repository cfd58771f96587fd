#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <unordered_map>

#include <fmt/format.h>

#include "loom/base/log.hpp"
#include "loom/base/utf8.hpp"
#include "loom/proof/affix_dictionary.hpp"

namespace loom::proof {

std::uint64_t stem_hash(std::string_view text) {
  constexpr std::uint64_t kMul = 0x517CC1B727220A95ull;
  std::uint64_t h = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t v = 0;
    for (int b = 7; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(text[i + b]);
    h = (std::rotl(h, 5) ^ v) * kMul;
  }
  for (; i < text.size(); ++i) h = (std::rotl(h, 5) ^ static_cast<unsigned char>(text[i])) * kMul;
  return h;
}

bool AffixDictionary::set_has(FlagSetId id, std::optional<FlagNumber> flag) const {
  if (!flag) return false;
  auto s = flag_set(id);
  return std::binary_search(s.begin(), s.end(), *flag);
}

std::optional<FlagNumber> AffixDictionary::flag_number(AffixFlag value) const {
  auto it = std::lower_bound(flag_values.begin(), flag_values.end(), value);
  if (it == flag_values.end() || *it != value) return std::nullopt;
  return static_cast<FlagNumber>(it - flag_values.begin());
}

std::optional<std::uint32_t> AffixDictionary::find_stem(std::string_view word) const {
  if (stem_slots.empty()) return std::nullopt;
  std::size_t mask = stem_slots.size() - 1;
  for (std::size_t s = stem_hash(word) & mask;; s = (s + 1) & mask) {
    std::uint32_t i = stem_slots[s];
    if (i == kEmptySlot) return std::nullopt;
    if (stem(i) == word) return i;
  }
}

namespace {

constexpr std::string_view kLogTarget = "loom_proof::affix::build";

struct DicEntry {
  std::string word;
  std::string flags;
  std::uint64_t begin = 0, end = 0;
  bool exclusions_only = false;
  bool dropped = false;
};

// Reads the leading ASCII digit run as an alias number (1-based); nothing when it names none.
std::optional<std::size_t> alias_reference(std::string_view text, std::size_t alias_count) {
  std::uint64_t v = 0;
  std::size_t d = 0;
  for (; d < text.size() && text[d] >= '0' && text[d] <= '9'; ++d) {
    std::uint64_t digit = static_cast<std::uint64_t>(text[d] - '0');
    if (v > (UINT64_MAX - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  if (d == 0 || v < 1 || v > alias_count) return std::nullopt;
  return static_cast<std::size_t>(v - 1);
}

// Adds the members of `l` (sorted, distinct) to the sorted set `u`; refused, leaving `u` as it
// was, when that would bring it past the merge limit.
bool flag_union_add(std::vector<FlagNumber>& u, const std::vector<FlagNumber>& l) {
  std::vector<FlagNumber> merged;
  merged.reserve(u.size() + l.size());
  std::set_union(u.begin(), u.end(), l.begin(), l.end(), std::back_inserter(merged));
  if (merged.size() == u.size()) return true;
  if (merged.size() > kMaxMergedFlags) return false;
  u = std::move(merged);
  return true;
}

// Inserts the exclusion flags `x` into `u`, evicting the greatest non-exclusion flag first when
// `u` is full, so that exclusions never fall out of a merged set.
void flag_set_merge_keeping(std::vector<FlagNumber>& u, const std::vector<FlagNumber>& x,
                            const std::vector<FlagNumber>& keep) {
  for (FlagNumber f : x) {
    auto pos = std::lower_bound(u.begin(), u.end(), f);
    if (pos != u.end() && *pos == f) continue;
    if (u.size() >= kMaxMergedFlags) {
      for (auto it = u.rbegin(); it != u.rend(); ++it)
        if (std::find(keep.begin(), keep.end(), *it) == keep.end()) {
          u.erase(std::next(it).base());
          break;
        }
    }
    u.insert(std::lower_bound(u.begin(), u.end(), f), f);
  }
}

bool add_distinct_flag_list(std::vector<std::vector<FlagNumber>>& lists, const std::vector<FlagNumber>& l) {
  if (std::find(lists.begin(), lists.end(), l) != lists.end()) return true;
  if (lists.size() >= kMaxHomonymLists) return false;
  lists.push_back(l);
  return true;
}

struct VecHash {
  std::size_t operator()(const std::vector<FlagNumber>& v) const noexcept {
    std::string_view bytes(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(FlagNumber));
    return std::hash<std::string_view>{}(bytes);
  }
};

class Builder {
 public:
  Builder(AffixFile file, std::vector<std::string> sources) : f_(std::move(file)) { d_.sources = std::move(sources); }

  std::expected<AffixDictionary, std::string> run(std::string_view dic) {
    if (auto e = read_dic(dic); !e.empty()) return std::unexpected(e);
    if (auto e = entry_flags(); !e.empty()) return std::unexpected(e);
    if (auto e = rule_continuations(); !e.empty()) return std::unexpected(e);
    if (auto e = number_flags(); !e.empty()) return std::unexpected(e);
    prepare();
    if (auto e = compound_rules(); !e.empty()) return std::unexpected(e);
    if (auto e = check_patterns(); !e.empty()) return std::unexpected(e);
    if (auto e = rules(); !e.empty()) return std::unexpected(e);
    if (auto e = stems(); !e.empty()) return std::unexpected(e);
    indexes();
    return std::move(d_);
  }

 private:
  std::string read_dic(std::string_view dic) {
    std::size_t pos = 0, line_no = 0, flag_bytes = 0;
    while (pos < dic.size()) {
      std::size_t nl = dic.find('\n', pos);
      std::string_view line = dic.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
      pos = nl == std::string_view::npos ? dic.size() : nl + 1;
      if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
      std::size_t this_line = line_no++;
      std::size_t cut = line.size();
      for (std::size_t p = 0; p + 3 < line.size(); ++p) {
        auto blank = [](char c) { return c == ' ' || c == '\t'; };
        if (blank(line[p]) && !blank(line[p + 1]) && !blank(line[p + 2]) && line[p + 3] == ':') {
          cut = p;
          break;
        }
      }
      cut = std::min(cut, line.find('\t'));
      std::string_view entry = line.substr(0, cut);
      while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.remove_suffix(1);
      if (entry.empty()) continue;
      if (this_line == 0) {
        std::string_view digits = entry.starts_with('+') ? entry.substr(1) : entry;
        bool count = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (count) {
          std::uint64_t v = 0;
          for (char c : digits) {
            if (v > (UINT64_MAX - static_cast<std::uint64_t>(c - '0')) / 10) {
              count = false;
              break;
            }
            v = v * 10 + static_cast<std::uint64_t>(c - '0');
          }
        }
        if (count) continue;
      }
      DicEntry e;
      std::size_t i = 0;
      bool in_flags = false;
      while (i < entry.size()) {
        char32_t c = utf8::decode(entry, i);
        if (in_flags) {
          if (c != 0xFE0F) utf8::append(e.flags, c);
          continue;
        }
        if (c == '\\' && i < entry.size()) {
          if (entry[i] == '/') {
            e.word += '/';
            ++i;
          } else {
            e.word += '\\';
          }
          continue;
        }
        if (c == '/') {
          in_flags = true;
          continue;
        }
        utf8::append(e.word, c);
      }
      if (!f_.ignore_chars.empty()) e.word = ignore_chars_filter(e.word, f_.ignore_chars);
      if (e.word.empty() || e.word.size() > kMaxWordBytes || e.word.contains('/') || e.word.contains('\n')) continue;
      flag_bytes = flag_bytes > SIZE_MAX - e.flags.size() ? SIZE_MAX : flag_bytes + e.flags.size();
      if (flag_bytes > kMaxStemFlagTextBytes)
        return fmt::format("the stems' flags take more than {} bytes", kMaxStemFlagTextBytes);
      entries_.push_back(std::move(e));
    }
    return {};
  }

  std::string entry_flags() {
    struct Range {
      std::uint64_t begin, end;
      bool exclusions_only, dropped;
    };
    std::unordered_map<std::size_t, Range> alias_ranges;
    const std::optional<AffixFlag> exclusions[] = {f_.forbidden_word, f_.no_suggest, f_.substandard};
    std::size_t lost = 0;
    for (auto& e : entries_) {
      std::string_view text = e.flags;
      std::optional<std::size_t> alias;
      if (f_.flag_aliases_enabled) {
        alias = alias_reference(text, f_.flag_aliases.size());
        if (!alias) {
          e.begin = e.end = pool_.size();
          e.flags.clear();
          continue;
        }
        if (auto it = alias_ranges.find(*alias); it != alias_ranges.end()) {
          e.begin = it->second.begin;
          e.end = it->second.end;
          e.exclusions_only = it->second.exclusions_only;
          e.dropped = it->second.dropped;
          if (e.dropped || e.exclusions_only) ++lost;
          e.flags.clear();
          continue;
        }
        text = f_.flag_aliases[*alias];
      }
      auto list = parse_flag_list(text, f_.flag_type, kMaxEntryFlags, true);
      e.begin = pool_.size();
      if (!list) {
        e.dropped = true;
      } else if (list->size() > kMaxEntryFlagsKept) {
        e.exclusions_only = true;
        for (AffixFlag v : *list)
          if (std::find(std::begin(exclusions), std::end(exclusions), std::optional<AffixFlag>(v)) != std::end(exclusions))
            pool_.push_back(v);
      } else {
        pool_.insert(pool_.end(), list->begin(), list->end());
      }
      e.end = pool_.size();
      if (e.dropped || e.exclusions_only) ++lost;
      if (alias) alias_ranges[*alias] = {e.begin, e.end, e.exclusions_only, e.dropped};
      e.flags.clear();
      e.flags.shrink_to_fit();
      if (pool_.size() > kMaxEntryPool) return fmt::format("the stems carry more than {} flags in all", kMaxEntryPool);
    }
    if (lost != 0)
      log::debug(kLogTarget, fmt::format("affix dictionary: {} entries with unreadable or too many flags skipped", lost));
    return {};
  }

  std::string decode_continuation(const AffixEntry& e, std::vector<AffixFlag>& out) {
    std::string_view text = e.append_flags;
    if (f_.flag_aliases_enabled) {
      auto alias = alias_reference(text, f_.flag_aliases.size());
      if (!alias) return {};
      text = f_.flag_aliases[*alias];
    }
    auto list = parse_flag_list(text, f_.flag_type, kOneFlagMaxCount, false);
    if (!list) return list.error();
    out = std::move(*list);
    return {};
  }

  std::string rule_continuations() {
    for (auto* list : {&f_.prefixes, &f_.suffixes})
      for (const auto& e : *list) {
        std::vector<AffixFlag> flags;
        if (auto err = decode_continuation(e, flags); !err.empty()) return err;
        continuations_.push_back(std::move(flags));
      }
    return {};
  }

  std::string number_flags() {
    std::vector<AffixFlag> all;
    for (const auto& o : {f_.forbidden_word, f_.no_suggest, f_.substandard, f_.keep_case, f_.need_affix, f_.circumfix,
                          f_.only_in_compound})
      if (o) all.push_back(*o);
    for (auto* list : {&f_.prefixes, &f_.suffixes})
      for (const auto& e : *list) all.push_back(e.class_flag);
    for (const auto& c : continuations_) all.insert(all.end(), c.begin(), c.end());
    auto compound_flags = compound_flag_values(f_.compound, f_.flag_type);
    if (!compound_flags) return compound_flags.error();
    all.insert(all.end(), compound_flags->begin(), compound_flags->end());
    // Sorting the whole pool first would cost memory on big dictionaries; dedupe in pieces.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    std::vector<AffixFlag> pool_values = pool_;
    std::sort(pool_values.begin(), pool_values.end());
    pool_values.erase(std::unique(pool_values.begin(), pool_values.end()), pool_values.end());
    std::vector<AffixFlag> merged;
    std::set_union(all.begin(), all.end(), pool_values.begin(), pool_values.end(), std::back_inserter(merged));
    if (merged.size() > kMaxDistinctFlags) return fmt::format("more than {} distinct flags", kMaxDistinctFlags);
    d_.flag_values = std::move(merged);
    return {};
  }

  FlagNumber num(AffixFlag v) const { return *d_.flag_number(v); }
  std::optional<FlagNumber> num(std::optional<AffixFlag> v) const {
    return v ? std::optional<FlagNumber>(num(*v)) : std::nullopt;
  }

  void prepare() {
    std::stable_sort(entries_.begin(), entries_.end(), [](const DicEntry& a, const DicEntry& b) { return a.word < b.word; });
    std::size_t total = 0;
    for (const auto& e : entries_) total += e.word.size();
    d_.stem_text.reserve(total);
    d_.stem_ends.reserve(entries_.size() + 1);
    set_ids_[{}] = 0;
    d_.forbidden_word = num(f_.forbidden_word);
    d_.no_suggest = num(f_.no_suggest);
    d_.substandard = num(f_.substandard);
    d_.keep_case = num(f_.keep_case);
    d_.need_affix = num(f_.need_affix);
    d_.circumfix = num(f_.circumfix);
    d_.only_in_compound = num(f_.only_in_compound);
    d_.compound_min = f_.compound_min.value_or(3);
    d_.try_chars = std::move(f_.try_chars);
    d_.key_rows = std::move(f_.key_rows);
    d_.map_groups = std::move(f_.map_groups);
    d_.rep_pairs = std::move(f_.rep_pairs);
    d_.full_strip = f_.full_strip;
    d_.check_sharps = f_.check_sharps;
    d_.flag_type = f_.flag_type;
    d_.ignore_chars = f_.ignore_chars;
    d_.compound_rule_texts = f_.compound_rules;
    compile_conversion(f_.iconv_pairs, d_.iconv);
    compile_conversion(f_.oconv_pairs, d_.oconv);
    for (const auto& o : {d_.forbidden_word, d_.no_suggest, d_.substandard})
      if (o) exclusions_.push_back(*o);
  }

  static void compile_conversion(std::vector<std::pair<std::string, std::string>>& pairs, Conversion& c) {
    c.pairs = std::move(pairs);
    for (std::uint32_t i = 0; i < c.pairs.size(); ++i) {
      c.index[c.pairs[i].first] = i;
      c.longest_from = std::max<std::uint32_t>(c.longest_from, static_cast<std::uint32_t>(c.pairs[i].first.size()));
    }
  }

  std::string compound_rules() {
    for (const auto& text : f_.compound_rules) {
      auto parsed = parse_compound_rule(text, f_.flag_type);
      if (!parsed) return parsed.error();
      std::vector<RuleElement> rule;
      for (auto [value, q] : *parsed) {
        auto n = d_.flag_number(value);
        rule.push_back(RuleElement{n.has_value(), n.value_or(0), q});
        if (n) rule_flags_.push_back(*n);
      }
      d_.compound_rules.push_back(std::move(rule));
    }
    sort_flags(rule_flags_);
    return {};
  }

  static void sort_flags(std::vector<FlagNumber>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  }

  std::string pattern_side(const std::string& field, CompoundSettings& cs, std::string& text,
                           std::optional<std::uint32_t>& ref) {
    auto slash = field.find('/');
    text = field.substr(0, slash);
    if (slash == std::string::npos) return {};
    auto flag = parse_one_flag(std::string_view(field).substr(slash + 1), f_.flag_type);
    if (!flag) return fmt::format("CHECKCOMPOUNDPATTERN `{}`: {}", field, flag.error());
    FlagNumber n = num(*flag);
    auto it = std::find(cs.pattern_flags.begin(), cs.pattern_flags.end(), n);
    std::size_t pos = static_cast<std::size_t>(it - cs.pattern_flags.begin());
    if (it == cs.pattern_flags.end()) cs.pattern_flags.push_back(n);
    if (pos >= kMaxPatternFlags) return "CHECKCOMPOUNDPATTERN: more than 63 distinct flags";
    ref = static_cast<std::uint32_t>(pos);
    return {};
  }

  std::string check_patterns() {
    const auto& o = f_.compound;
    if (!o.compound_flag && !o.compound_begin && !o.compound_middle && !o.compound_end) return {};
    if (o.compound_more_suffixes) return "COMPOUNDMORESUFFIXES is not supported with flag-based compounding";
    CompoundSettings cs;
    cs.options = o;
    cs.compound_flag = num(o.compound_flag);
    cs.compound_begin = num(o.compound_begin);
    cs.compound_middle = num(o.compound_middle);
    cs.compound_end = num(o.compound_end);
    cs.compound_permit_flag = num(o.compound_permit_flag);
    cs.compound_forbid_flag = num(o.compound_forbid_flag);
    cs.compound_root = num(o.compound_root);
    cs.force_ucase = num(o.force_ucase);
    if (!o.syllable_vowels || o.lang_hungarian) cs.compound_word_max = o.compound_word_max;
    if (o.lang_hungarian && o.syllable_vowels) {
      cs.syllable_max = o.syllable_max;
      std::size_t i = 0;
      while (i < o.syllable_vowels->size()) cs.syllable_vowels.push_back(utf8::decode(*o.syllable_vowels, i));
    }
    if (cs.force_ucase) cs.pattern_flags.push_back(*cs.force_ucase);
    for (const auto& p : o.check_patterns) {
      CompiledPattern cp;
      if (auto e = pattern_side(p.end, cs, cp.end, cp.end_flag); !e.empty()) return e;
      if (auto e = pattern_side(p.begin, cs, cp.begin, cp.begin_flag); !e.empty()) return e;
      if (cp.end == "0") {
        cp.end.clear();
        cp.bare_stem_only = true;
      }
      cs.check_patterns.push_back(std::move(cp));
    }
    cs.check_compound_dup = o.check_compound_dup;
    cs.check_compound_rep = o.check_compound_rep;
    cs.check_compound_case = o.check_compound_case;
    cs.check_compound_triple = o.check_compound_triple;
    cs.simplified_triple = o.simplified_triple;
    cs.no_compound_suggestions = o.no_compound_suggestions;
    cs.split_suggestions = !o.no_split_suggestions;
    d_.compound = std::move(cs);
    return {};
  }

  std::expected<FlagSetId, std::string> intern(std::vector<FlagNumber> set) {
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    if (auto it = set_ids_.find(set); it != set_ids_.end()) return it->second;
    if (d_.flag_pool.size() + set.size() > kMaxFlagPool)
      return std::unexpected(fmt::format("distinct flag sets hold more than {} flags in all", kMaxFlagPool));
    d_.flag_pool.insert(d_.flag_pool.end(), set.begin(), set.end());
    d_.flag_set_ends.push_back(static_cast<std::uint32_t>(d_.flag_pool.size()));
    FlagSetId id = static_cast<FlagSetId>(d_.flag_set_ends.size() - 2);
    set_ids_.emplace(std::move(set), id);
    return id;
  }

  std::string rules() {
    std::size_t k = 0;
    for (int side = 0; side < 2; ++side) {
      auto& in = side == 0 ? f_.prefixes : f_.suffixes;
      auto& out = side == 0 ? d_.prefixes : d_.suffixes;
      out.reserve(in.size());
      for (auto& e : in) {
        AffixRule r;
        r.strip = std::move(e.strip);
        r.append = std::move(e.append);
        r.condition = parse_affix_condition(e.condition).value_or(std::vector<ConditionElement>{});
        r.condition_text = std::move(e.condition);
        r.class_ = num(e.class_flag);
        r.cross_product = e.cross_product;
        std::vector<FlagNumber> cont;
        for (AffixFlag v : continuations_[k++]) cont.push_back(num(v));
        auto id = intern(std::move(cont));
        if (!id) return id.error();
        r.continuation = *id;
        out.push_back(std::move(r));
      }
    }
    return {};
  }

  std::string stems() {
    std::size_t overflow = 0;
    const auto need = d_.need_affix;
    const auto onlyc = d_.only_in_compound;
    for (std::size_t g = 0; g < entries_.size();) {
      std::size_t end = g + 1;
      while (end < entries_.size() && entries_[end].word == entries_[g].word) ++end;
      std::vector<FlagNumber> x, u0, u1, all;
      std::vector<std::vector<FlagNumber>> lists0, lists1;
      bool all_a = true, all_a0 = true, all_a1 = true, used0 = false, used1 = false, lists_ok = true, any_complete = false;
      for (std::size_t i = g; i < end; ++i) {
        const auto& e = entries_[i];
        if (e.dropped) continue;
        std::vector<FlagNumber> l;
        l.reserve(e.end - e.begin);
        for (std::uint64_t p = e.begin; p < e.end; ++p) l.push_back(num(pool_[p]));
        for (FlagNumber f : l)
          if (std::find(exclusions_.begin(), exclusions_.end(), f) != exclusions_.end() &&
              std::find(x.begin(), x.end(), f) == x.end())
            x.push_back(f);
        if (e.exclusions_only) continue;
        bool a = need && std::find(l.begin(), l.end(), *need) != l.end();
        bool b = onlyc && std::find(l.begin(), l.end(), *onlyc) != l.end();
        std::sort(l.begin(), l.end());
        l.erase(std::unique(l.begin(), l.end()), l.end());
        bool ok1 = flag_union_add(b ? u1 : u0, l);
        if (b) {
          all_a1 = all_a1 && a;
          used1 = true;
        } else {
          all_a0 = all_a0 && a;
          used0 = true;
        }
        bool ok2 = flag_union_add(all, l);
        if (!(ok1 && ok2)) {
          ++overflow;
          lists_ok = false;
        }
        if (!add_distinct_flag_list(b ? lists1 : lists0, l)) lists_ok = false;
        all_a = all_a && a;
        any_complete = true;
      }
      const std::string& word = entries_[g].word;
      g = end;
      if (!any_complete) continue;
      auto drop_need = [&](std::vector<FlagNumber>& s) {
        if (need) std::erase(s, *need);
      };
      if (!all_a) drop_need(all);
      auto stem_index = static_cast<std::uint32_t>(d_.stem_flag_sets.size());
      if (lists_ok) {
        std::vector<std::vector<FlagNumber>> lists = lists0;
        if (!(used0 && used1)) lists.insert(lists.end(), lists1.begin(), lists1.end());
        if (lists.size() >= 2) {
          std::vector<FlagSetId> ids;
          for (auto& l : lists) {
            flag_set_merge_keeping(l, x, exclusions_);
            auto id = intern(l);
            if (!id) return id.error();
            ids.push_back(*id);
          }
          d_.homonym_sets[stem_index] = std::move(ids);
        }
      }
      std::vector<FlagNumber>* main = &all;
      bool rule_initial = false;
      if (used0 && used1) {
        if (!all_a0) drop_need(u0);
        flag_set_merge_keeping(u0, x, exclusions_);
        if (!all_a1) drop_need(u1);
        flag_set_merge_keeping(u1, x, exclusions_);
        if (!d_.compound_rules.empty()) {
          flag_set_merge_keeping(all, x, exclusions_);
          auto all_id = intern(all);
          if (!all_id) return all_id.error();
          d_.all_homonyms_sets[stem_index] = *all_id;
        }
        auto id = intern(u1);
        if (!id) return id.error();
        d_.only_in_compound_sets[stem_index] = *id;
        main = &u0;
        rule_initial = meets_rule_flags(u1);
      } else {
        flag_set_merge_keeping(all, x, exclusions_);
      }
      auto main_id = intern(*main);
      if (!main_id) return main_id.error();
      if (rule_initial || meets_rule_flags(*main)) {
        std::size_t at = 0;
        char32_t first = utf8::decode(word, at);
        if (std::find(d_.compound_rule_initials.begin(), d_.compound_rule_initials.end(), first) ==
            d_.compound_rule_initials.end())
          d_.compound_rule_initials.push_back(first);
      }
      d_.stem_text += word;
      if (d_.stem_text.size() >= (std::size_t{1} << 32)) return "stems too large";
      d_.stem_ends.push_back(static_cast<std::uint32_t>(d_.stem_text.size()));
      d_.stem_flag_sets.push_back(*main_id);
    }
    if (overflow != 0)
      log::debug(kLogTarget, fmt::format("affix dictionary: {} homonym entries past {} merged flags kept only their exclusions",
                                         overflow, kMaxMergedFlags));
    return {};
  }

  bool meets_rule_flags(const std::vector<FlagNumber>& set) const {
    for (FlagNumber f : set)
      if (std::binary_search(rule_flags_.begin(), rule_flags_.end(), f)) return true;
    return false;
  }

  void indexes() {
    d_.suffixes_by_class.assign(d_.flag_values.size(), {});
    for (std::uint32_t i = 0; i < d_.suffixes.size(); ++i) d_.suffixes_by_class[d_.suffixes[i].class_].push_back(i);
    d_.continuation_flags.assign(d_.flag_values.size(), 0);
    for (const auto* list : {&d_.prefixes, &d_.suffixes})
      for (const auto& r : *list)
        for (FlagNumber f : d_.flag_set(r.continuation)) {
          d_.continuation_flags[f] = 1;
          d_.has_continuation_classes = true;
        }
    for (std::uint32_t i = 0; i < d_.suffixes.size(); ++i) {
      const auto& r = d_.suffixes[i];
      auto& groups = d_.suffix_index[r.append];
      auto it = std::find_if(groups.begin(), groups.end(), [&](const SuffixGroup& sg) { return sg.strip == r.strip; });
      if (it == groups.end()) {
        groups.push_back(SuffixGroup{{}, {}, {}, r.strip});
        it = std::prev(groups.end());
      }
      it->rules.push_back(i);
      if (r.continuation != 0) it->inner_rules.push_back(i);
      if (d_.continuation_flags[r.class_]) it->outer_rules.push_back(i);
      d_.max_suffix_append_chars = std::max<std::uint32_t>(d_.max_suffix_append_chars,
                                                           static_cast<std::uint32_t>(utf8::count_chars(r.append)));
    }
    for (std::uint32_t i = 0; i < d_.prefixes.size(); ++i) {
      d_.prefix_index[d_.prefixes[i].append].push_back(i);
      d_.max_prefix_append_chars = std::max<std::uint32_t>(
          d_.max_prefix_append_chars, static_cast<std::uint32_t>(utf8::count_chars(d_.prefixes[i].append)));
    }
    std::size_t n = d_.stem_count();
    for (std::uint32_t i = 0; i < n; ++i)
      if (word_case(d_.stem(i)) == WordCase::Mixed) d_.lowercase_stems[proof_lowercase(d_.stem(i))].push_back(i);
    std::size_t size = std::max<std::size_t>(2, std::bit_ceil(std::max<std::size_t>(1, 2 * n)));
    d_.stem_slots.assign(size, kEmptySlot);
    for (std::uint32_t i = 0; i < n; ++i) {
      std::size_t s = stem_hash(d_.stem(i)) & (size - 1);
      while (d_.stem_slots[s] != kEmptySlot) s = (s + 1) & (size - 1);
      d_.stem_slots[s] = i;
    }
  }

  AffixFile f_;
  AffixDictionary d_;
  std::vector<DicEntry> entries_;
  std::vector<AffixFlag> pool_;
  std::vector<std::vector<AffixFlag>> continuations_;
  std::vector<FlagNumber> exclusions_;
  std::vector<FlagNumber> rule_flags_;
  std::unordered_map<std::vector<FlagNumber>, FlagSetId, VecHash> set_ids_;
};

std::string_view without_bom(std::string_view s) {
  if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
  return s;
}

}  // namespace

std::expected<AffixDictionary, std::string> build_affix_dictionary(std::string_view aff, std::string_view dic,
                                                                   std::vector<std::string> sources,
                                                                   bool skip_compound_options) {
  auto file = parse_affix_file(without_bom(aff), skip_compound_options);
  if (!file) return std::unexpected(file.error());
  return Builder(std::move(*file), std::move(sources)).run(without_bom(dic));
}

}  // namespace loom::proof
