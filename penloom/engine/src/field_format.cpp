// Field result writing: case keywords, numbering formats and date pictures.

#include "penloom/engine/field_format.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <ctime>
#include <string>

#include "loom/base/ascii.hpp"
#include "penloom/engine/field_code.hpp"
#include "penloom/layout/fields.hpp"

namespace penloom::engine {

namespace {

// The first letter of every word (`every`) or of the text's first word put in upper case.
std::string capitalise(std::string_view s, bool every) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  icu::UnicodeString out;
  bool at_word_start = true;
  bool done = false;
  for (int32_t i = 0; i < u.length();) {
    UChar32 c = u.char32At(i);
    i += U16_LENGTH(c);
    if (u_isUWhiteSpace(c)) {
      at_word_start = true;
      out.append(c);
      continue;
    }
    if (at_word_start && !done) {
      out.append(u_totitle(c));
      if (!every) done = true;
    } else {
      out.append(c);
    }
    at_word_start = false;
  }
  std::string r;
  out.toUTF8String(r);
  return r;
}

struct Keyword {
  std::string_view name;  // lower case
  doc::NumFormat format;
};

constexpr Keyword kNumberKeywords[] = {
    {"arabic", doc::NumFormat::Decimal},         {"ordinal", doc::NumFormat::Ordinal},
    {"cardtext", doc::NumFormat::CardinalText},  {"ordtext", doc::NumFormat::OrdinalText},
    {"hex", doc::NumFormat::Hex},                {"arabicdash", doc::NumFormat::NumberInDash},
    {"dollartext", doc::NumFormat::DollarText},
};

std::optional<doc::NumFormat> keyword_format(std::string_view word) {
  const std::string low = loom::ascii_lowercase(word);
  const bool capital = !word.empty() && word.front() >= 'A' && word.front() <= 'Z';
  // The letter case of the keyword's first letter chooses upper or lower case letters.
  if (low == "roman") return capital ? doc::NumFormat::UpperRoman : doc::NumFormat::LowerRoman;
  if (low == "alphabetic") return capital ? doc::NumFormat::UpperLetter : doc::NumFormat::LowerLetter;
  for (const Keyword& k : kNumberKeywords)
    if (low == k.name) return k.format;
  return std::nullopt;
}

// The first word of a switch argument.
std::string_view first_word(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  std::size_t e = 0;
  while (e < s.size() && s[e] != ' ' && s[e] != '\t') ++e;
  return s.substr(0, e);
}

constexpr DateLocale kEnglish{
    "M/d/yyyy",
    "h:mm am/pm",
    {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
    {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
     "December"},
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
};

constexpr DateLocale kPortuguese{
    "dd/MM/yyyy",
    "h:mm am/pm",
    {"domingo", "segunda-feira", "terça-feira", "quarta-feira", "quinta-feira", "sexta-feira", "sábado"},
    {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"},
    {"janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto", "setembro", "outubro", "novembro",
     "dezembro"},
    {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"},
};

constexpr DateLocale kGerman{
    "dd.MM.yyyy",
    "HH:mm",
    {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
    {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
    {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
     "Dezember"},
    {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
};

// Austria names January "Jänner".
constexpr DateLocale kAustrianGerman{
    "dd.MM.yyyy",
    "HH:mm",
    {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
    {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
    {"Jänner", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
     "Dezember"},
    {"Jän", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
};

struct Civil {
  int64_t year;
  unsigned month, day, weekday, hour, minute, second;
};

// Days since 1970-01-01 to a proleptic Gregorian date.
Civil civil_from_seconds(int64_t t) {
  int64_t days = t / 86400;
  int64_t rest = t % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  Civil c{};
  c.weekday = static_cast<unsigned>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  c.day = doy - (153 * mp + 2) / 5 + 1;
  c.month = mp < 10 ? mp + 3 : mp - 9;
  c.year = static_cast<int64_t>(yoe) + era * 400 + (c.month <= 2 ? 1 : 0);
  c.hour = static_cast<unsigned>(rest / 3600);
  c.minute = static_cast<unsigned>(rest / 60 % 60);
  c.second = static_cast<unsigned>(rest % 60);
  return c;
}

void number(std::string& out, int64_t n, std::size_t width) {
  std::string s = std::to_string(n);
  if (s.size() < width) out.append(width - s.size(), '0');
  out += s;
}

}  // namespace

std::string apply_text_format_switches(std::string_view code, std::string_view text) {
  std::string out(text);
  for (const FieldSwitch& s : field_code_parse(code).switches) {
    if (s.letter != U'*' || !s.arg) continue;
    const std::string k = loom::ascii_lowercase(first_word(*s.arg));
    // Whole-text case mappings are layout's; only the capitalisation rules differ here.
    if (k == "upper") out = layout::field_case_convert(out, layout::CaseSwitch::upper);
    else if (k == "lower") out = layout::field_case_convert(out, layout::CaseSwitch::lower);
    else if (k == "firstcap") out = capitalise(out, false);
    else if (k == "caps") out = capitalise(out, true);
  }
  return out;
}

std::optional<doc::NumFormat> field_number_format(std::string_view code) {
  for (const FieldSwitch& s : field_code_parse(code).switches) {
    if (s.letter != U'*' || !s.arg) continue;
    if (auto f = keyword_format(first_word(*s.arg))) return f;
  }
  return std::nullopt;
}

std::string format_number_by_numfmt(std::string_view code, doc::NumFormat format, uint32_t n) {
  // List numbering has no cheque words; the field's dollar text is layout's.
  if (format == doc::NumFormat::DollarText)
    if (auto words = layout::dollar_text(static_cast<double>(n))) return apply_text_format_switches(code, *words);
  return apply_text_format_switches(code, doc::format_list_number(format, n));
}

std::optional<std::string> field_date_picture(std::string_view code) {
  const std::size_t at = code.find("\\@");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = code.substr(at + 2);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  std::string_view pic;
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);
    pic = rest.substr(0, rest.find('"'));
  } else {
    pic = first_word(rest);
  }
  if (pic.empty()) return std::nullopt;
  return std::string(pic);
}

const DateLocale& date_locale_for_language(std::optional<std::string_view> lang) {
  if (!lang) return kEnglish;
  const std::string l = loom::ascii_lowercase(*lang);
  const std::string_view primary = std::string_view(l).substr(0, l.find_first_of("-_"));
  if (primary == "pt") return kPortuguese;
  if (primary == "de") return (l == "de-at" || l == "de_at") ? kAustrianGerman : kGerman;
  return kEnglish;
}

std::string format_timestamp(std::string_view picture, std::optional<std::string_view> lang, int64_t seconds,
                             int64_t utc_offset) {
  const DateLocale& loc = date_locale_for_language(lang);
  const Civil c = civil_from_seconds(seconds + utc_offset);
  std::string out;
  for (std::size_t i = 0; i < picture.size();) {
    const char ch = picture[i];
    if (ch == '\'') {
      // Quoted text is copied; two quotes in a row give one.
      std::size_t j = i + 1;
      if (j < picture.size() && picture[j] == '\'') {
        out += '\'';
        i = j + 1;
        continue;
      }
      while (j < picture.size()) {
        if (picture[j] == '\'') {
          if (j + 1 < picture.size() && picture[j + 1] == '\'') {
            out += '\'';
            j += 2;
            continue;
          }
          break;
        }
        out += picture[j++];
      }
      i = j + 1;
      continue;
    }
    if (loom::ascii_lowercase(picture.substr(i, 5)) == "am/pm") {
      out += c.hour < 12 ? "AM" : "PM";
      i += 5;
      continue;
    }
    std::size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == ch) ++run;
    switch (ch) {
      case 'd':
      case 'D':
        if (run >= 4) out += loc.weekdays[c.weekday];
        else if (run == 3) out += loc.weekdays_short[c.weekday];
        else number(out, c.day, run);
        break;
      case 'M':
        if (run >= 4) out += loc.months[c.month - 1];
        else if (run == 3) out += loc.months_short[c.month - 1];
        else number(out, c.month, run);
        break;
      case 'y':
        if (run >= 4) number(out, c.year, 4);
        else number(out, ((c.year % 100) + 100) % 100, 2);
        break;
      case 'H': number(out, c.hour, std::min<std::size_t>(run, 2)); break;
      case 'h': number(out, c.hour % 12 == 0 ? 12 : c.hour % 12, std::min<std::size_t>(run, 2)); break;
      case 'm': number(out, c.minute, std::min<std::size_t>(run, 2)); break;
      case 's': number(out, c.second, std::min<std::size_t>(run, 2)); break;
      default: out.append(picture.substr(i, run)); break;
    }
    i += run;
  }
  return out;
}

int64_t local_utc_offset(int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  return local.tm_gmtoff;
}

std::string format_date_time_now(std::string_view picture, std::optional<std::string_view> lang) {
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  return format_timestamp(picture, lang, now, local_utc_offset(now));
}

}  // namespace penloom::engine
