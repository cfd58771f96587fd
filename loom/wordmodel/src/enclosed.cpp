#include "loom/wordmodel/enclosed.hpp"

#include <vector>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"

namespace loom::wordmodel {

namespace {

// Arguments past this many are dropped.
constexpr std::size_t kMaxEqArguments = 16;

char32_t symbol_of(EnclosureShape s) {
  switch (s) {
    case EnclosureShape::Circle: return 0x25CB;
    case EnclosureShape::Square: return 0x25A1;
    case EnclosureShape::Triangle: return 0x25B3;
    case EnclosureShape::Diamond: return 0x25C7;
  }
  return 0x25CB;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Skips Unicode white space from `i`.
void skip_space(std::string_view s, std::size_t& i) {
  while (i < s.size()) {
    std::size_t j = i;
    if (!utf8::is_white_space(utf8::decode(s, j))) return;
    i = j;
  }
}

}  // namespace

// Brackets dropped, escaped punctuation unescaped, nested switches dropped with their values.
std::string wordmodel_overstrike_arg_text(std::string_view a) {
  std::string out;
  for (std::size_t i = 0; i < a.size();) {
    char c = a[i];
    if (c == '(' || c == ')') {
      ++i;
    } else if (c == '\\') {
      ++i;
      if (i < a.size() && (a[i] == '(' || a[i] == ')' || a[i] == ',' || a[i] == ';' || a[i] == '\\')) {
        out.push_back(a[i++]);
        continue;
      }
      while (i < a.size() && is_ascii_letter(a[i])) ++i;
      while (i < a.size() && a[i] == ' ') ++i;
      while (i < a.size() && ((a[i] >= '0' && a[i] <= '9') || a[i] == '-' || a[i] == '.')) ++i;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

std::optional<EqOverstrike> wordmodel_parse_eq_overstrike(std::string_view s) {
  std::size_t i = 0;
  skip_space(s, i);
  std::size_t word = i;
  while (i < s.size()) {
    std::size_t j = i;
    char32_t c = utf8::decode(s, j);
    if (c == U'\\' || utf8::is_white_space(c)) break;
    i = j;
  }
  if (!ascii_iequals(s.substr(word, i - word), "eq")) return std::nullopt;
  skip_space(s, i);
  if (i + 1 >= s.size() || s[i] != '\\' || ascii_lower(s[i + 1]) != 'o') return std::nullopt;
  i += 2;
  EqOverstrike out;
  for (;;) {
    skip_space(s, i);
    if (i >= s.size()) return std::nullopt;
    if (s[i] == '(') break;
    if (s[i] != '\\' || i + 2 >= s.size() || ascii_lower(s[i + 1]) != 'a') return std::nullopt;
    char a = ascii_lower(s[i + 2]);
    if (a == 'l') out.align = EqAlign::Left;
    else if (a == 'c') out.align = EqAlign::Center;
    else if (a == 'r') out.align = EqAlign::Right;
    else return std::nullopt;
    i += 3;
  }
  ++i;  // the "("
  std::string current;
  uint32_t depth = 0;
  auto finish = [&] {
    if (out.args.size() < kMaxEqArguments) out.args.push_back(wordmodel_overstrike_arg_text(current));
    current.clear();
  };
  // Every byte of a multi-byte character is >= 0x80, so a byte walk sees only the ASCII marks.
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\\') {
      current.push_back(c);
      if (i + 1 < s.size()) current.push_back(s[++i]);
    } else if (c == '(') {
      ++depth;
      current.push_back(c);
    } else if (c == ')') {
      if (depth == 0) {
        finish();
        return out;
      }
      --depth;
      current.push_back(c);
    } else if ((c == ',' || c == ';') && depth == 0) {
      finish();
    } else {
      current.push_back(c);
    }
  }
  return std::nullopt;  // no closing ")"
}

std::optional<EnclosureShape> wordmodel_enclosure_shape_of(std::string_view text) {
  std::string_view t = utf8::trim_white_space(text);
  if (t.empty()) return std::nullopt;
  std::size_t i = 0;
  char32_t c = utf8::decode(t, i);
  if (i != t.size()) return std::nullopt;
  switch (c) {
    case 0x25CB: case 0x25E6: case 0x25EF: case 0x2B58: case 0x3007: return EnclosureShape::Circle;
    case 0x25A1: case 0x25A2: case 0x25FB: case 0x25FD: case 0x2B1C: return EnclosureShape::Square;
    case 0x22BF: case 0x25B3: case 0x25B5: return EnclosureShape::Triangle;
    case 0x22C4: case 0x25C7: case 0x25CA: case 0x2B26: return EnclosureShape::Diamond;
    default: return std::nullopt;
  }
}

std::string wordmodel_enclosed_field_code(const EnclosedChars& chars) {
  std::string out = "eq \\o\\ac(";
  utf8::append(out, symbol_of(chars.shape));
  out.push_back(',');
  for (char c : chars.text) {
    if (c == '(' || c == ')' || c == ',' || c == ';' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back(')');
  if (chars.enlarge) out += " \\* enlarge";
  return out;
}

std::optional<EnclosedChars> wordmodel_parse_enclosed_field(std::string_view code) {
  auto eq = wordmodel_parse_eq_overstrike(code);
  if (!eq || eq->args.size() != 2) return std::nullopt;
  EnclosedChars out;
  if (auto s = wordmodel_enclosure_shape_of(eq->args[0])) {
    out.shape = *s;
    out.text = std::move(eq->args[1]);
  } else if (auto s2 = wordmodel_enclosure_shape_of(eq->args[1])) {
    out.shape = *s2;
    out.text = std::move(eq->args[0]);
  } else {
    return std::nullopt;
  }
  if (utf8::trim_white_space(out.text).empty()) return std::nullopt;
  std::string_view tail = code.substr(code.rfind(')') + 1);
  out.enlarge = ascii_iequals(utf8::trim_white_space(tail), "\\* enlarge");
  return out;
}

}  // namespace loom::wordmodel
