// Serial dates into calendar parts, and date and time format codes with English names.
#include <algorithm>
#include <array>
#include <cmath>
#include <variant>

#include "loom/docx/number_format.hpp"

namespace loom::docx {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                      "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

// Days since 1970-01-01 to a proleptic Gregorian date.
void civil_from_days(int64_t z, int64_t& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  if (m <= 2) ++y;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ieq_at(std::string_view s, std::size_t i, std::string_view word) {
  if (s.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (lower(s[i + k]) != lower(word[k])) return false;
  return true;
}

struct Literal {
  std::string text;
};
struct Field {
  char letter;
  std::size_t run;
};
struct Marker {
  bool long_form;
};
using DateToken = std::variant<Literal, Field, Marker>;

std::string two_digits(int64_t v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

std::optional<SerialDateParts> serial_date_parts(double value, bool date1904) {
  if (date1904) value += 1462;
  if (!(value >= 0 && value < 2958466)) return std::nullopt;
  const double days_f = std::floor(value);
  const auto days = static_cast<int64_t>(days_f);
  const double secs = std::round((value - days_f) * 86400.0);
  SerialDateParts p;
  p.seconds = static_cast<int>(std::clamp(secs, 0.0, 86399.0));
  if (days == 0) {
    p.year = 1900, p.month = 1, p.day = 0;
  } else if (days == 60) {
    p.year = 1900, p.month = 2, p.day = 29;
  } else {
    // 1899-12-31 is day -25568 from 1970-01-01; past the fictitious leap day the count is one ahead.
    const int64_t from_epoch = (days < 60 ? -25568 : -25569) + days;
    civil_from_days(from_epoch, p.year, p.month, p.day);
  }
  p.weekday = static_cast<int>(((days - 1) % 7 + 7) % 7);
  return p;
}

bool format_code_is_date(std::string_view code) {
  const std::string_view section = split_format_sections(code).front();
  bool quoted = false, bracket = false;
  for (const char c : section) {
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (bracket) {
      if (c == ']') bracket = false;
    } else if (c == '[') {
      bracket = true;
    } else {
      const char l = lower(c);
      if (l == 'd' || l == 'h' || l == 'm' || l == 's' || l == 'y') return true;
    }
  }
  return false;
}

std::string format_date_code(const SerialDateParts& parts, std::string_view code) {
  const std::string_view s = split_format_sections(code).front();
  std::vector<DateToken> tokens;
  bool has_marker = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const char l = lower(c);
    if (c == '"') {
      const std::size_t end = s.find('"', i + 1);
      tokens.push_back(Literal{std::string(s.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1))});
      i = end == std::string_view::npos ? s.size() : end;
    } else if (c == '\\') {
      if (i + 1 < s.size()) tokens.push_back(Literal{std::string(1, s[++i])});
    } else if (c == '*') {
      ++i;
    } else if (c == '_') {
      tokens.push_back(Literal{" "});
      ++i;
    } else if (ieq_at(s, i, "am/pm")) {
      tokens.push_back(Marker{true});
      has_marker = true;
      i += 4;
    } else if (ieq_at(s, i, "a/p")) {
      tokens.push_back(Marker{false});
      has_marker = true;
      i += 2;
    } else if (c == '[') {
      const std::size_t end = s.find(']', i + 1);
      const std::string_view inside = s.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
      if (inside.starts_with('$')) {
        const std::size_t dash = inside.find('-');
        tokens.push_back(Literal{std::string(inside.substr(1, dash == std::string_view::npos ? std::string_view::npos : dash - 1))});
      }
      i = end == std::string_view::npos ? s.size() : end;
    } else if (l == 'd' || l == 'h' || l == 'm' || l == 's' || l == 'y') {
      std::size_t run = 1;
      while (i + run < s.size() && lower(s[i + run]) == l) ++run;
      tokens.push_back(Field{l, run});
      i += run - 1;
    } else {
      tokens.push_back(Literal{std::string(1, c)});
    }
  }
  // Minutes: an `m` before seconds or after hours.
  std::vector<Field*> fields;
  for (auto& t : tokens)
    if (auto* f = std::get_if<Field>(&t)) fields.push_back(f);
  std::vector<char> original;
  for (const Field* f : fields) original.push_back(f->letter);
  for (std::size_t k = 0; k < fields.size(); ++k) {
    Field& f = *fields[k];
    if (f.letter != 'm' || f.run >= 3) continue;
    if ((k + 1 < fields.size() && original[k + 1] == 's') || (k > 0 && original[k - 1] == 'h')) f.letter = 'n';
  }

  std::string out;
  const int hours = parts.seconds / 3600;
  for (const auto& t : tokens) {
    if (const auto* lit = std::get_if<Literal>(&t)) {
      out += lit->text;
    } else if (const auto* m = std::get_if<Marker>(&t)) {
      const bool am = parts.seconds < 43200;
      out += m->long_form ? (am ? "AM" : "PM") : (am ? "A" : "P");
    } else {
      const Field& f = std::get<Field>(t);
      const auto number = [&](int64_t v) { return f.run >= 2 ? two_digits(v) : std::to_string(v); };
      switch (f.letter) {
        case 'd':
          if (f.run <= 2) out += number(parts.day);
          else out += f.run == 3 ? kWeekdays[parts.weekday].substr(0, 3) : kWeekdays[parts.weekday];
          break;
        case 'm': {
          const std::string_view name = kMonths[static_cast<std::size_t>(std::clamp(parts.month, 1, 12) - 1)];
          if (f.run <= 2) out += number(parts.month);
          else if (f.run == 3) out += name.substr(0, 3);
          else if (f.run == 4) out += name;
          else out += name.substr(0, 1);
          break;
        }
        case 'y':
          if (f.run <= 2) {
            out += two_digits(((parts.year % 100) + 100) % 100);
          } else {
            std::string y = std::to_string(parts.year < 0 ? -parts.year : parts.year);
            if (y.size() < 4) y.insert(0, 4 - y.size(), '0');
            out += (parts.year < 0 ? "-" : "") + y;
          }
          break;
        case 'h': {
          int h = hours;
          if (has_marker) {
            h %= 12;
            if (h == 0) h = 12;
          }
          out += number(h);
          break;
        }
        case 'n':
          out += number((parts.seconds / 60) % 60);
          break;
        case 's':
          out += number(parts.seconds % 60);
          break;
        default:
          break;
      }
    }
  }
  return out;
}

}  // namespace loom::docx
