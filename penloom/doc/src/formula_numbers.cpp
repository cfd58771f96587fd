// Numbers in table formulas.

#include "penloom/doc/formula_numbers.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"

namespace penloom::doc {

namespace {

// Longer cell texts are not read as numbers.
constexpr std::size_t kMaxNumberBytes = 400;

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool currency(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_CURRENCY_SYMBOL; }
bool white(char32_t c) { return loom::utf8::is_white_space(c); }
bool gap(char32_t c) { return c == 0x20 || c == 0xA0 || c == 0x2009 || c == 0x202F; }

struct Char {
  std::size_t at, end;
  char32_t c;
};
std::vector<Char> chars(std::string_view s) {
  std::vector<Char> out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t at = i;
    char32_t c = loom::utf8::decode(s, i);
    out.push_back({at, i, c});
  }
  return out;
}

bool currency_word_char(char32_t c) {
  return (c < 0x80 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.')) ||
         (c > 0xA9 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC));
}

std::optional<double> parse(std::string_view text, std::string_view d, int recursion);

}  // namespace

std::string primary_language(std::string_view tag) {
  std::size_t cut = tag.find_first_of("-_");
  return lower_ascii(loom::utf8::trim_white_space(tag.substr(0, cut)));
}

std::string_view decimal_separator(std::optional<std::string_view> lang) {
  static constexpr std::string_view kPointTags[] = {"de-ch", "de-li", "it-ch", "es-mx", "es-us",
                                                    "es-419", "es-pr", "es-do", "es-gt", "es-hn",
                                                    "es-ni", "es-pa", "es-sv", "es-cu", "es-pe"};
  static constexpr std::string_view kCommaLanguages[] = {
      "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi", "fo", "fr",
      "gl", "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "ky", "lb", "lt", "lv", "mk", "mn", "nb",
      "nl", "nn", "no", "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "uz", "vi"};
  std::string key = lower_ascii(loom::utf8::trim_white_space(lang.value_or("")));
  std::replace(key.begin(), key.end(), '_', '-');
  for (std::string_view t : kPointTags)
    if (key == t || (key.starts_with(t) && key.size() > t.size() && key[t.size()] == '-')) return ".";
  std::string primary = primary_language(lang.value_or(""));
  for (std::string_view l : kCommaLanguages)
    if (primary == l) return ",";
  return ".";
}

std::string_view trim_currency_and_space(std::string_view s) {
  std::vector<Char> cs = chars(s);
  std::size_t a = 0, b = cs.size();
  while (a < b && (white(cs[a].c) || currency(cs[a].c))) ++a;
  while (b > a && (white(cs[b - 1].c) || currency(cs[b - 1].c))) --b;
  if (a == b) return s.substr(0, 0);
  return s.substr(cs[a].at, cs[b - 1].end - cs[a].at);
}

std::string_view strip_currency(std::string_view text) {
  std::string_view s = trim_currency_and_space(text);
  if (s.size() >= 4 && s.starts_with("B/.")) {
    std::size_t i = 3;
    if (white(loom::utf8::decode(s, i))) s = trim_currency_and_space(s.substr(3));
  }
  if (s.size() >= 4 && s.ends_with("B/.")) {
    std::size_t before = loom::utf8::floor_char_boundary(s, s.size() - 4);
    std::size_t i = before;
    if (white(loom::utf8::decode(s, i)) && i == s.size() - 3) {
      s = trim_currency_and_space(s.substr(0, s.size() - 3));
      if (s.empty()) return s;
    }
  }
  std::vector<Char> cs = chars(s);
  for (std::size_t k = cs.size(); k-- > 0;) {
    if (!gap(cs[k].c)) continue;
    std::size_t n = cs.size() - k - 1;
    bool word = n >= 1 && n <= 3 && std::all_of(cs.begin() + static_cast<std::ptrdiff_t>(k + 1), cs.end(),
                                                 [](const Char& c) { return currency_word_char(c.c); });
    if (word) s = s.substr(0, cs[k].at);
    break;
  }
  cs = chars(s);
  for (std::size_t k = 0; k < cs.size(); ++k) {
    if (!gap(cs[k].c)) continue;
    bool code = k == 3 && std::all_of(cs.begin(), cs.begin() + 3, [](const Char& c) { return c.c >= 'A' && c.c <= 'Z'; });
    if (code) s = s.substr(cs[k].end);
    break;
  }
  return trim_currency_and_space(s);
}

namespace {

bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<double> parse(std::string_view input, std::string_view d, int recursion) {
  std::string_view t = loom::utf8::trim_white_space(input);
  if (t.ends_with('%')) t.remove_suffix(1);
  t = strip_currency(t);
  bool negative = false;
  if (t.starts_with("-")) {
    negative = true;
    t = strip_currency(t.substr(1));
  } else if (t.starts_with("\xE2\x80\x93") || t.starts_with("\xE2\x88\x92")) {  // en dash, minus sign
    negative = true;
    t = strip_currency(t.substr(3));
  } else if (t.starts_with("+")) {
    t = strip_currency(t.substr(1));
  }
  if (t.empty() || t.size() > kMaxNumberBytes) return std::nullopt;
  std::size_t cut = t.find(d);
  std::string_view int_part = t.substr(0, cut);
  std::string_view frac = cut == std::string_view::npos ? std::string_view() : t.substr(cut + d.size());
  std::string digits;
  if (all_digits(int_part)) {
    digits = int_part;
  } else {
    // Digit groups: the first of one to three digits not starting with 0, then groups of three.
    const char other = d == "," ? '.' : ',';
    std::vector<std::string_view> groups;
    std::size_t start = 0;
    std::vector<Char> cs = chars(int_part);
    for (const Char& c : cs)
      if (c.c == 0x20 || c.c == 0xA0 || c.c == 0x202F || c.c == 0x2009 || c.c == '\'' || c.c == 0x2019 ||
          c.c == static_cast<char32_t>(other)) {
        groups.push_back(int_part.substr(start, c.at - start));
        start = c.end;
      }
    groups.push_back(int_part.substr(start));
    bool ok = !groups[0].empty() && groups[0].size() <= 3 && groups[0][0] != '0';
    for (std::size_t i = 0; ok && i < groups.size(); ++i) {
      ok = all_digits(groups[i]) && (i == 0 || groups[i].size() == 3);
      digits += groups[i];
    }
    if (!ok) {
      // A single point where a comma language expects its decimal comma.
      if (d == "," && recursion == 0 && t.find(',') == std::string_view::npos &&
          std::count(t.begin(), t.end(), '.') == 1) {
        std::string again(t);
        std::replace(again.begin(), again.end(), '.', ',');
        if (negative) again.insert(0, "-");
        return parse(again, d, recursion + 1);
      }
      return std::nullopt;
    }
  }
  if (!all_digits(frac)) return std::nullopt;
  if (digits.empty() && frac.empty()) return std::nullopt;
  std::string number = "0" + digits + "." + std::string(frac) + "0";
  double v = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
  if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(v)) return std::nullopt;
  return negative ? -v : v;
}

}  // namespace

std::optional<double> parse_formula_number(std::string_view text, std::optional<std::string_view> lang) {
  return parse(text, decimal_separator(lang), 0);
}

std::string format_formula_number(double value, std::optional<std::string_view> lang) {
  if (!std::isfinite(value)) return "0";
  std::string out;
  if (value == std::trunc(value) && std::fabs(value) < 9.2e18) {
    out = fmt::format("{}", static_cast<int64_t>(value));
  } else {
    out = fmt::format("{:.2f}", value);
    if (out == "-0.00") out = "0.00";
  }
  if (decimal_separator(lang) == ",") std::replace(out.begin(), out.end(), '.', ',');
  return out;
}

}  // namespace penloom::doc
