// Number format codes: sections, placeholders, grouping, percent, scientific notation.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>

#include "loom/docx/number_format.hpp"

namespace loom::docx {

namespace {

constexpr int kMaxDecimals = 12;

struct Literal {
  std::string text;
};
struct Placeholder {
  char c;
};
struct Exponent {
  bool plus;
};
using Token = std::variant<Literal, Placeholder, Exponent>;

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '#' || c == '0' || c == ',' || c == '.') {
      out.push_back(Placeholder{c});
    } else if (c == '"') {
      const std::size_t end = s.find('"', i + 1);
      out.push_back(Literal{std::string(s.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1))});
      i = end == std::string_view::npos ? s.size() : end;
    } else if (c == '\\') {
      if (i + 1 < s.size()) out.push_back(Literal{std::string(1, s[++i])});
    } else if (c == '_') {
      out.push_back(Literal{" "});
      ++i;
    } else if (c == '*') {
      ++i;
    } else if (c == '[') {
      const std::size_t end = s.find(']', i + 1);
      const std::string_view inside = s.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
      if (inside.starts_with('$')) out.push_back(Literal{std::string(inside.substr(1, inside.find('-') == std::string_view::npos ? std::string_view::npos : inside.find('-') - 1))});
      i = end == std::string_view::npos ? s.size() : end;
    } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      out.push_back(Exponent{s[i + 1] == '+'});
      ++i;
    } else {
      out.push_back(Literal{std::string(1, c)});
    }
  }
  return out;
}

// `value` with exactly `decimals` decimals, correctly rounded (ties to even).
std::string fixed(double value, int decimals) {
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string general(double value, double step) {
  int d = 6;
  for (int k = 0; k <= 5; ++k) {
    const double scaled = step * std::pow(10.0, k);
    if (std::fabs(scaled - std::trunc(scaled)) <= 1e-9) {
      d = k;
      break;
    }
  }
  std::string text = fixed(value, d);
  if (text.find_first_not_of("-0.") == std::string::npos) text.erase(0, text.find_first_not_of('-'));
  return text;
}

std::string pattern_of(const std::vector<Token>& tokens, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i)
    if (const auto* p = std::get_if<Placeholder>(&tokens[i])) out += p->c;
  return out;
}

}  // namespace

std::vector<std::string_view> split_format_sections(std::string_view code) {
  std::vector<std::string_view> out;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (!quoted && c == '\\') {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      out.push_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(code.substr(std::min(start, code.size())));
  return out;
}

int pattern_decimal_places(std::string_view pattern) {
  const std::size_t dot = pattern.find('.');
  if (dot == std::string_view::npos || dot + 1 == pattern.size()) return 0;
  int n = 0;
  for (const char c : pattern.substr(dot + 1))
    if (c == '#' || c == '0') ++n;
  return std::min(n, kMaxDecimals);
}

std::string format_number_code(double value, std::string_view code, double step) {
  double v = value;
  if (std::fabs(value) < 1e-9 * step) v = 0;
  const auto sections = split_format_sections(code);
  if (sections.size() >= 2 && v < 0) return format_number_section(-v, sections[1], step);
  return format_number_section(v, sections[0], step);
}

std::string format_number_section(double value, std::string_view section, double step) {
  const std::vector<Token> tokens = tokenize(section);
  std::size_t first = tokens.size(), last = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (!std::holds_alternative<Literal>(tokens[i])) {
      first = std::min(first, i);
      last = i;
    }
  if (first == tokens.size()) return general(value, step);
  std::string prefix, suffix;
  for (std::size_t i = 0; i < first; ++i) prefix += std::get<Literal>(tokens[i]).text;
  for (std::size_t i = last + 1; i < tokens.size(); ++i) suffix += std::get<Literal>(tokens[i]).text;

  std::size_t marker = tokens.size();
  for (std::size_t i = first; i <= last; ++i)
    if (std::holds_alternative<Exponent>(tokens[i])) {
      marker = i;
      break;
    }

  if (marker == tokens.size()) {
    const std::string pattern = pattern_of(tokens, first, last + 1);
    const bool percent = prefix.find('%') != std::string::npos || suffix.find('%') != std::string::npos;
    const double a = percent ? value * 100 : value;
    const int d = pattern_decimal_places(pattern);
    const std::string m = fixed(std::fabs(a), d);
    const std::size_t dot = m.find('.');
    std::string integer = m.substr(0, dot), fraction = dot == std::string::npos ? std::string() : m.substr(dot + 1);
    if (integer.empty()) integer = "0";
    if (pattern.find(',') != std::string::npos)
      for (std::size_t i = integer.size(); i > 3; i -= 3) integer.insert(i - 3, ",");
    const bool negative = a < 0 && m.find_first_of("123456789") != std::string::npos;
    std::string out = negative ? "-" : "";
    out += prefix + integer;
    if (d > 0) out += "." + fraction;
    return out + suffix;
  }

  const std::string mantissa_pattern = pattern_of(tokens, first, marker);
  const std::string exponent_pattern = pattern_of(tokens, marker + 1, last + 1);
  const int d = pattern_decimal_places(mantissa_pattern);
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, d);
  std::string sci = ec == std::errc() ? std::string(buf, end) : std::string("0e+00");
  const std::size_t e_at = sci.find('e');
  const std::string mantissa = sci.substr(0, e_at);
  int exponent = 0;
  std::from_chars(sci.data() + e_at + (sci[e_at + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
  const bool plus = std::get<Exponent>(tokens[marker]).plus;
  const std::string sign = exponent < 0 ? "-" : plus ? "+" : "";
  const std::size_t width = std::clamp<std::size_t>(exponent_pattern.size(), 1, 4);
  std::string digits = std::to_string(std::abs(exponent));
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return prefix + (value < 0 ? "-" : "") + mantissa + "E" + sign + digits + suffix;
}

}  // namespace loom::docx
