#include <fmt/format.h>
#include <unicode/uchar.h>

#include "loom/base/utf8.hpp"
#include "loom/proof/affix_dictionary.hpp"

namespace loom::proof {

std::expected<std::vector<AffixFlag>, std::string> compound_flag_values(const CompoundOptions& o, FlagType type) {
  std::vector<AffixFlag> out;
  for (const auto& f : {o.compound_flag, o.compound_begin, o.compound_middle, o.compound_end, o.compound_permit_flag,
                        o.compound_forbid_flag, o.compound_root, o.force_ucase})
    if (f) out.push_back(*f);
  for (const auto& p : o.check_patterns)
    for (const std::string* field : {&p.end, &p.begin}) {
      auto slash = field->find('/');
      if (slash == std::string::npos) continue;
      auto flag = parse_one_flag(std::string_view(*field).substr(slash + 1), type);
      if (!flag) return std::unexpected(fmt::format("CHECKCOMPOUNDPATTERN `{}`: {}", *field, flag.error()));
      out.push_back(*flag);
    }
  return out;
}

std::expected<std::vector<std::pair<AffixFlag, Quantifier>>, std::string> parse_compound_rule(std::string_view text,
                                                                                              FlagType type) {
  std::vector<std::pair<AffixFlag, Quantifier>> out;
  std::vector<bool> quantified;
  auto fail = [&](std::string_view what) {
    return std::unexpected(fmt::format("COMPOUNDRULE `{}`: {}", text, what));
  };
  std::size_t i = 0;
  bool skip_quantifiers = false;
  while (i < text.size()) {
    char32_t c = utf8::decode(text, i);
    if (c == 0xFE0F) continue;
    if (skip_quantifiers && (c == '*' || c == '?')) continue;
    skip_quantifiers = false;
    if (c == '(') {
      std::string group;
      bool closed = false;
      while (i < text.size()) {
        std::size_t at = i;
        char32_t g = utf8::decode(text, i);
        if (g == ')') {
          closed = true;
          break;
        }
        if (group.size() >= kMaxRuleGroupBytes) break;
        if (g != 0xFE0F) group.append(text.substr(at, i - at));
      }
      if (!closed) return fail("`(` is not closed");
      auto flag = parse_one_flag(group, type);
      if (!flag) return fail(flag.error());
      out.emplace_back(*flag, Quantifier::ExactlyOne);
      quantified.push_back(false);
    } else if (c == '*' || c == '?') {
      if (out.empty() || quantified.back()) return fail(fmt::format("`{}` follows no flag", static_cast<char>(c)));
      out.back().second = c == '*' ? Quantifier::ZeroOrMore : Quantifier::ZeroOrOne;
      quantified.back() = true;
    } else if (type == FlagType::Char) {
      out.emplace_back(c, Quantifier::ExactlyOne);
      quantified.push_back(false);
    } else if (c == ')') {
      return fail("`)` closes no group");
    } else if (c == '[') {
      std::size_t close = text.find(']', i);
      if (close == std::string_view::npos) return fail("`[` is not closed");
      i = close + 1;
      skip_quantifiers = true;
    } else if (u_isalnum(static_cast<UChar32>(c)) || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) ||
               u_getNumericValue(static_cast<UChar32>(c)) != U_NO_NUMERIC_VALUE) {
      return fail("long and numeric flags are written in ( )");
    } else {
      return std::vector<std::pair<AffixFlag, Quantifier>>{{kNoFlag, Quantifier::ExactlyOne}};
    }
    if (out.size() > kMaxRuleElements) return fail(fmt::format("more than {} flags", kMaxRuleElements));
  }
  if (out.empty()) return std::unexpected("COMPOUNDRULE with no flags");
  return out;
}

}  // namespace loom::proof
