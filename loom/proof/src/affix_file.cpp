#include "loom/proof/affix_file.hpp"

#include <algorithm>
#include <map>
#include <set>

#include <fmt/format.h>

#include "loom/base/utf8.hpp"

namespace loom::proof {
namespace {

std::vector<char32_t> chars_of(std::string_view s) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < s.size()) out.push_back(utf8::decode(s, i));
  return out;
}

std::string text_of(const std::vector<char32_t>& cs, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  std::string out;
  for (std::size_t i = from; i < cs.size() && i < to; ++i) utf8::append(out, cs[i]);
  return out;
}

std::string first_chars(std::string_view s, std::size_t n) { return text_of(chars_of(s), 0, n); }

// An optional "+" then ASCII digits only, fitting in 64 bits.
std::optional<std::uint64_t> whole_number(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

std::vector<std::string_view> tokens_of(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

constexpr char32_t kVariationSelector16 = 0xFE0F;

}  // namespace

bool ConditionElement::matches(char32_t c) const {
  switch (kind) {
    case Kind::Any: return true;
    case Kind::Literal: return c == literal;
    case Kind::Set: return std::binary_search(set.begin(), set.end(), c) != negated;
  }
  return false;
}

std::optional<FlagType> flag_type_from_name(std::string_view name) {
  if (name.empty() || name == "UTF-8" || name == "utf-8" || name == "UTF8" || name == "DEFAULT" || name == "default")
    return FlagType::Char;
  if (name == "long" || name == "LONG") return FlagType::Long;
  if (name == "num" || name == "NUM") return FlagType::Num;
  return std::nullopt;
}

std::expected<std::vector<AffixFlag>, std::string> parse_flag_list(std::string_view text, FlagType type,
                                                                  std::size_t max_count, bool lenient) {
  std::vector<AffixFlag> out;
  if (text.empty()) return out;
  auto too_many = [&] {
    return std::unexpected(fmt::format("more than {} flags in `{}`", max_count, first_chars(text, 40)));
  };
  switch (type) {
    case FlagType::Char: {
      std::size_t i = 0;
      while (i < text.size()) {
        char32_t c = utf8::decode(text, i);
        if (c == kVariationSelector16) continue;
        if (out.size() == max_count) return too_many();
        out.push_back(c);
      }
      break;
    }
    case FlagType::Long: {
      auto cs = chars_of(text);
      if (cs.size() % 2 != 0) {
        if (!lenient) return std::unexpected(fmt::format("long flags `{}` have an odd number of characters", text));
        cs.pop_back();
      }
      for (std::size_t i = 0; i + 1 < cs.size(); i += 2) {
        if (out.size() == max_count) return too_many();
        out.push_back((static_cast<AffixFlag>(cs[i]) << 32) | cs[i + 1]);
      }
      break;
    }
    case FlagType::Num: {
      std::size_t start = 0;
      while (true) {
        std::size_t comma = text.find(',', start);
        std::string_view piece = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::size_t d = 0;
        while (d < piece.size() && piece[d] >= '0' && piece[d] <= '9') ++d;
        std::string_view digits = piece.substr(0, d);
        while (!digits.empty() && digits[0] == '0' && digits.size() > 1) digits.remove_prefix(1);
        std::optional<AffixFlag> value;
        if (d > 0 && digits.size() <= 5) {
          AffixFlag v = 0;
          for (char c : digits) v = v * 10 + static_cast<AffixFlag>(c - '0');
          if (v <= 65535) value = v;
        }
        if (!value) {
          if (!lenient)
            return std::unexpected(fmt::format("`{}` is not a flag number (0 to 65535)", first_chars(piece, 20)));
          value = 0;
        }
        if (out.size() == max_count) return too_many();
        out.push_back(*value);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
      }
      break;
    }
  }
  return out;
}

std::expected<AffixFlag, std::string> parse_one_flag(std::string_view text, FlagType type) {
  auto list = parse_flag_list(text, type, kOneFlagMaxCount, false);
  if (!list) return std::unexpected(list.error());
  if (list->size() != 1) return std::unexpected(fmt::format("`{}` is not one flag", text));
  return list->front();
}

std::expected<std::vector<ConditionElement>, std::string> parse_affix_condition(std::string_view text) {
  std::vector<ConditionElement> out;
  if (text == ".") return out;
  auto cs = chars_of(text);
  for (std::size_t i = 0; i < cs.size(); ++i) {
    ConditionElement e;
    if (cs[i] == '.') {
      e.kind = ConditionElement::Kind::Any;
    } else if (cs[i] == ']') {
      return std::unexpected(fmt::format("stray `]` in condition `{}`", text));
    } else if (cs[i] == '[') {
      e.kind = ConditionElement::Kind::Set;
      ++i;
      if (i < cs.size() && cs[i] == '^') {
        e.negated = true;
        ++i;
      }
      while (i < cs.size() && cs[i] != ']') e.set.push_back(cs[i++]);
      if (i >= cs.size()) return std::unexpected(fmt::format("unclosed `[` in condition `{}`", text));
      std::sort(e.set.begin(), e.set.end());
      e.set.erase(std::unique(e.set.begin(), e.set.end()), e.set.end());
    } else {
      e.kind = ConditionElement::Kind::Literal;
      e.literal = cs[i];
    }
    out.push_back(std::move(e));
  }
  return out;
}

std::string ignore_chars_filter(std::string_view text, const std::vector<char32_t>& ignore) {
  if (ignore.empty()) return std::string(text);
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = utf8::decode(text, i);
    if (std::find(ignore.begin(), ignore.end(), c) == ignore.end()) utf8::append(out, c);
  }
  return out;
}

namespace {

enum class CountMark { Map, Rep, Iconv, Oconv, CompoundRule, CheckPattern, Count_ };

bool is_compound_option(std::string_view k) {
  static constexpr std::string_view kSkipped[] = {
      "LANG", "FORCEUCASE", "MAXCPDSUGS", "NOSPLITSUGS", "COMPOUNDFLAG", "COMPOUNDBEGIN", "COMPOUNDMIDDLE",
      "COMPOUNDEND", "COMPOUNDROOT", "COMPOUNDPERMITFLAG", "COMPOUNDFORBIDFLAG", "COMPOUNDWORDMAX",
      "COMPOUNDSYLLABLE", "CHECKCOMPOUNDDUP", "CHECKCOMPOUNDREP", "CHECKCOMPOUNDCASE", "CHECKCOMPOUNDTRIPLE",
      "SIMPLIFIEDTRIPLE", "CHECKCOMPOUNDPATTERN"};
  return std::find(std::begin(kSkipped), std::end(kSkipped), k) != std::end(kSkipped);
}

class Parser {
 public:
  explicit Parser(bool skip) : skip_compound_(skip) {}

  std::expected<AffixFile, std::string> run(std::string_view text) {
    std::size_t line_no = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t nl = text.find('\n', pos);
      std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
      pos = nl == std::string_view::npos ? text.size() : nl + 1;
      if (!line.empty() && line.back() == '\r' && nl != std::string_view::npos) line.remove_suffix(1);
      ++line_no;
      if (auto err = directive(line); !err.empty()) return std::unexpected(fmt::format("line {}: {}", line_no, err));
    }
    if (!f_.ignore_chars.empty()) {
      for (auto& e : f_.prefixes) e.append = ignore_chars_filter(e.append, f_.ignore_chars);
      for (auto& e : f_.suffixes) e.append = ignore_chars_filter(e.append, f_.ignore_chars);
    }
    return std::move(f_);
  }

 private:
  // Returns the error text, empty when the line is fine.
  std::string directive(std::string_view line) {
    auto tok = tokens_of(line);
    if (tok.empty() || tok[0].starts_with('#')) return {};
    std::string_view k = tok[0];
    auto arg = [&](std::size_t n) { return n < tok.size() ? tok[n] : std::string_view{}; };
    if (skip_compound_ && is_compound_option(k)) return {};

    struct OneFlag {
      std::string_view key;
      std::optional<AffixFlag>* field;
    };
    const OneFlag one_flags[] = {
        {"KEEPCASE", &f_.keep_case},
        {"NEEDAFFIX", &f_.need_affix},
        {"CIRCUMFIX", &f_.circumfix},
        {"NOSUGGEST", &f_.no_suggest},
        {"FORBIDDENWORD", &f_.forbidden_word},
        {"SUBSTANDARD", &f_.substandard},
        {"ONLYINCOMPOUND", &f_.only_in_compound},
        {"COMPOUNDFLAG", &f_.compound.compound_flag},
        {"COMPOUNDBEGIN", &f_.compound.compound_begin},
        {"COMPOUNDMIDDLE", &f_.compound.compound_middle},
        {"COMPOUNDEND", &f_.compound.compound_end},
        {"COMPOUNDPERMITFLAG", &f_.compound.compound_permit_flag},
        {"COMPOUNDFORBIDFLAG", &f_.compound.compound_forbid_flag},
        {"COMPOUNDROOT", &f_.compound.compound_root},
        {"FORCEUCASE", &f_.compound.force_ucase},
    };
    for (const auto& o : one_flags) {
      if (k != o.key) continue;
      flags_seen_ = true;
      auto flag = parse_one_flag(arg(1), f_.flag_type);
      if (!flag) return fmt::format("{} needs one flag: {}", k, flag.error());
      *o.field = *flag;
      return {};
    }

    struct Switch {
      std::string_view key;
      bool* field;
    };
    const Switch switches[] = {
        {"FULLSTRIP", &f_.full_strip},
        {"CHECKSHARPS", &f_.check_sharps},
        {"CHECKCOMPOUNDDUP", &f_.compound.check_compound_dup},
        {"CHECKCOMPOUNDREP", &f_.compound.check_compound_rep},
        {"CHECKCOMPOUNDCASE", &f_.compound.check_compound_case},
        {"CHECKCOMPOUNDTRIPLE", &f_.compound.check_compound_triple},
        {"SIMPLIFIEDTRIPLE", &f_.compound.simplified_triple},
        {"NOSPLITSUGS", &f_.compound.no_split_suggestions},
        {"COMPOUNDMORESUFFIXES", &f_.compound.compound_more_suffixes},
    };
    for (const auto& s : switches)
      if (k == s.key) {
        *s.field = true;
        return {};
      }

    if (k == "FLAG") {
      auto type = flag_type_from_name(arg(1));
      if (!type) return fmt::format("FLAG {} is not supported", arg(1));
      if (flags_seen_ && *type != f_.flag_type) return fmt::format("FLAG {} after flags were read", arg(1));
      f_.flag_type = *type;
      return {};
    }
    if (k == "TRY") {
      std::vector<char32_t> distinct;
      for (char32_t c : chars_of(arg(1))) {
        if (distinct.size() == kMaxTryChars) break;
        if (std::find(distinct.begin(), distinct.end(), c) == distinct.end()) distinct.push_back(c);
      }
      f_.try_chars = text_of(distinct);
      return {};
    }
    if (k == "KEY") {
      f_.key_rows = std::string(arg(1));
      return {};
    }
    if (k == "IGNORE") {
      f_.ignore_chars = chars_of(arg(1));
      return {};
    }
    if (k == "MAP") {
      if (count_line(CountMark::Map, tok)) return {};
      if (arg(1).contains('(')) return {};
      f_.map_groups.push_back(chars_of(arg(1)));
      return {};
    }
    if (k == "REP") {
      if (count_line(CountMark::Rep, tok) || tok.size() < 3) return {};
      add_rep_pair(tok[1], tok[2]);
      return {};
    }
    if (k == "ICONV" || k == "OCONV") {
      bool in = k == "ICONV";
      if (count_line(in ? CountMark::Iconv : CountMark::Oconv, tok) || tok.size() < 3) return {};
      auto& pairs = in ? f_.iconv_pairs : f_.oconv_pairs;
      if (tok[1].size() > kMaxConversionBytes || tok[2].size() > kMaxConversionBytes)
        return fmt::format("{} pair longer than {} bytes", k, kMaxConversionBytes);
      if (pairs.size() >= kMaxConversionPairs) return fmt::format("{} table larger than {} pairs", k, kMaxConversionPairs);
      if (tok[1].empty()) return {};
      pairs.emplace_back(std::string(tok[1]), std::string(tok[2]));
      return {};
    }
    if (k == "COMPOUNDRULE") {
      if (count_line(CountMark::CompoundRule, tok)) return {};
      if (f_.compound_rules.size() >= kMaxCompoundRules)
        return fmt::format("more than {} COMPOUNDRULE patterns", kMaxCompoundRules);
      f_.compound_rules.emplace_back(arg(1));
      return {};
    }
    if (k == "CHECKCOMPOUNDPATTERN") return check_compound_pattern(tok);
    if (k == "COMPOUNDMIN") {
      auto n = whole_number(arg(1));
      if (!n) return "COMPOUNDMIN needs a number";
      f_.compound_min = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*n, 1, 48));
      return {};
    }
    if (k == "COMPOUNDWORDMAX") {
      auto n = whole_number(arg(1));
      if (!n) return "COMPOUNDWORDMAX needs a number";
      f_.compound.compound_word_max = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*n, 1, 16));
      return {};
    }
    if (k == "COMPOUNDSYLLABLE") {
      auto n = whole_number(arg(1));
      if (!n) return "COMPOUNDSYLLABLE needs a number";
      f_.compound.syllable_max = static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, 120));
      f_.compound.syllable_vowels = first_chars(arg(2), 64);
      return {};
    }
    if (k == "MAXCPDSUGS") {
      f_.compound.no_compound_suggestions = arg(1) == "0";
      return {};
    }
    if (k == "LANG") {
      std::string_view a = arg(1);
      f_.compound.lang_hungarian = a == "hu" || a.starts_with("hu_") || a.starts_with("hu-");
      return {};
    }
    if (k == "AF") return alias_line(arg(1));
    if (k == "PFX" || k == "SFX") return affix_line(k == "PFX", tok);
    if (k == "PSEUDOROOT" || k == "COMPLEXPREFIXES") return fmt::format("{} is not supported", k);
    return {};
  }

  // True when the line is the directive's count line (which is then dropped).
  bool count_line(CountMark m, const std::vector<std::string_view>& tok) {
    auto& seen = count_seen_[static_cast<int>(m)];
    if (seen) return false;
    if (tok.size() >= 2 && whole_number(tok[1])) {
      seen = true;
      return true;
    }
    return false;
  }

  void add_rep_pair(std::string_view from, std::string_view to) {
    if (from.empty() || utf8::count_chars(from) > kMaxRepFromChars || f_.rep_pairs.size() >= kMaxRepPairs ||
        to.size() > kMaxRepToBytes)
      return;
    std::string a(from), b(to);
    std::replace(a.begin(), a.end(), '_', ' ');
    std::replace(b.begin(), b.end(), '_', ' ');
    f_.rep_pairs.emplace_back(std::move(a), std::move(b));
  }

  std::string check_compound_pattern(const std::vector<std::string_view>& tok) {
    std::vector<std::string_view> args;
    for (std::size_t i = 1; i < tok.size() && !tok[i].starts_with('#'); ++i) args.push_back(tok[i]);
    auto& seen = count_seen_[static_cast<int>(CountMark::CheckPattern)];
    if (!seen && args.size() == 1 && whole_number(args[0])) {
      seen = true;
      return {};
    }
    if (args.size() == 2) {
      if (args[0].size() > kMaxCheckPatternBytes || args[1].size() > kMaxCheckPatternBytes ||
          f_.compound.check_patterns.size() >= kMaxCheckPatterns)
        return fmt::format("CHECKCOMPOUNDPATTERN: over {} patterns or {} bytes", kMaxCheckPatterns, kMaxCheckPatternBytes);
      f_.compound.check_patterns.push_back({std::string(args[0]), std::string(args[1])});
      return {};
    }
    std::string joined;
    for (auto a : args) {
      if (!joined.empty()) joined += ' ';
      joined += a;
    }
    return fmt::format("CHECKCOMPOUNDPATTERN `{}`: only `end[/flag] begin[/flag]` is supported", joined);
  }

  std::string alias_line(std::string_view a) {
    if (!af_count_seen_) {
      af_count_seen_ = true;
      auto n = whole_number(a);
      f_.flag_aliases_enabled = n && *n > 0;
      return {};
    }
    if (!f_.flag_aliases_enabled) return {};
    f_.flag_alias_bytes = f_.flag_alias_bytes > SIZE_MAX - a.size() ? SIZE_MAX : f_.flag_alias_bytes + a.size();
    if (f_.flag_alias_bytes > kMaxAliasBytes || f_.flag_aliases.size() >= kMaxAliases)
      return fmt::format("AF table over {} aliases or {} bytes", kMaxAliases, kMaxAliasBytes);
    f_.flag_aliases.emplace_back(a);
    return {};
  }

  std::string affix_line(bool prefix, const std::vector<std::string_view>& tok) {
    flags_seen_ = true;
    auto flag = parse_one_flag(tok.size() > 1 ? tok[1] : std::string_view{}, f_.flag_type);
    if (!flag) return flag.error();
    if (tok.size() < 4) return "short affix rule";
    auto key = std::make_pair(prefix, *flag);
    if ((tok[2] == "Y" || tok[2] == "N") && whole_number(tok[3]) && !headers_.contains(key)) {
      headers_[key] = tok[2] == "Y";
      return {};
    }
    AffixEntry e;
    e.class_flag = *flag;
    e.strip = tok[2] == "0" ? std::string() : std::string(tok[2]);
    std::string_view app = tok[3];
    if (auto slash = app.find('/'); slash != std::string_view::npos) {
      e.append_flags = std::string(app.substr(slash + 1));
      app = app.substr(0, slash);
    }
    e.append = app == "0" ? std::string() : std::string(app);
    e.condition = tok.size() > 4 ? std::string(tok[4]) : std::string(".");
    if (auto c = parse_affix_condition(e.condition); !c) return c.error();
    auto h = headers_.find(key);
    e.cross_product = h != headers_.end() && h->second;
    (prefix ? f_.prefixes : f_.suffixes).push_back(std::move(e));
    return {};
  }

  AffixFile f_;
  bool skip_compound_;
  bool flags_seen_ = false;
  bool af_count_seen_ = false;
  bool count_seen_[static_cast<int>(CountMark::Count_)] = {};
  std::map<std::pair<bool, AffixFlag>, bool> headers_;
};

}  // namespace

std::expected<AffixFile, std::string> parse_affix_file(std::string_view text, bool skip_compound_options) {
  return Parser(skip_compound_options).run(text);
}

}  // namespace loom::proof
