#include "penloom/pdf/metadata.hpp"

#include <charconv>
#include <chrono>
#include <cstdlib>

#include <loom/base/white_space.hpp>
#include <penloom/doc/document.hpp>

namespace penloom::pdf {

namespace {

bool boundary(std::string_view s, size_t i) {
  return i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

// A field of `len` bytes at `pos` as a signed decimal: all digits, or a sign and digits.
std::optional<int> signed_field(std::string_view s, size_t pos, size_t len) {
  if (pos + len > s.size() || !boundary(s, pos) || !boundary(s, pos + len)) return std::nullopt;
  std::string_view f = s.substr(pos, len);
  int sign = 1;
  if (f[0] == '+' || f[0] == '-') {
    sign = f[0] == '-' ? -1 : 1;
    f.remove_prefix(1);
  }
  if (f.empty()) return std::nullopt;
  int v = 0;
  for (char c : f) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return sign * v;
}

// Time fields: two digits capped, "+" and a digit, anything else 0.
uint8_t time_field(std::string_view s, size_t pos, uint8_t cap) {
  if (s.size() < pos + 2 || !boundary(s, pos) || !boundary(s, pos + 2)) return 0;
  char a = s[pos], b = s[pos + 1];
  if (a >= '0' && a <= '9' && b >= '0' && b <= '9') return static_cast<uint8_t>(std::min((a - '0') * 10 + (b - '0'), int(cap)));
  if (a == '+' && b >= '0' && b <= '9') return static_cast<uint8_t>(b - '0');
  return 0;
}

bool non_blank(std::string_view s) { return !loom::utf8::trim_white_space(s).empty(); }

struct Civil {
  int64_t year;
  unsigned month, day, hour, minute, second;
};

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
Civil civil(int64_t seconds) {
  int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  int64_t rem = seconds - days * 86400;
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  unsigned doe = static_cast<unsigned>(days - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = static_cast<int64_t>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  unsigned d = doy - (153 * mp + 2) / 5 + 1;
  unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {y + (m <= 2), m, d, static_cast<unsigned>(rem / 3600), static_cast<unsigned>(rem % 3600 / 60),
          static_cast<unsigned>(rem % 60)};
}

}  // namespace

std::optional<CoreDate> parse_core_date(std::string_view text) {
  std::string_view s = loom::utf8::trim_white_space(text);
  if (s.size() < 4) return std::nullopt;
  auto year = signed_field(s, 0, 4);
  if (!year) return std::nullopt;
  auto month = signed_field(s, 5, 2);
  if (!month || *month < 1 || *month > 12) return std::nullopt;
  auto day = signed_field(s, 8, 2);
  if (!day || *day < 1 || *day > 31) return std::nullopt;
  CoreDate d;
  d.year = *year;
  d.month = static_cast<uint8_t>(*month);
  d.day = static_cast<uint8_t>(*day);
  d.hour = s.size() >= 13 ? time_field(s, 11, 23) : 0;
  d.minute = s.size() >= 16 ? time_field(s, 14, 59) : 0;
  d.second = s.size() >= 19 ? time_field(s, 17, 59) : 0;
  return d;
}

std::optional<int64_t> now_seconds() {
  if (const char* env = std::getenv("SOURCE_DATE_EPOCH"); env && *env) {
    std::string_view v(env);
    int64_t secs = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), secs);
    if (ec == std::errc() && p == v.data() + v.size() && secs >= 0 && v.front() != '+') return secs;
  }
  auto now = std::chrono::system_clock::now().time_since_epoch();
  int64_t secs = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  if (secs < 0) return std::nullopt;
  return secs;
}

std::string timestamp_text(int64_t seconds) {
  Civil c = civil(seconds);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02u:%02u:%02uZ", static_cast<long long>(c.year), c.month, c.day,
                c.hour, c.minute, c.second);
  return buf;
}

std::vector<std::string> pdf_split_list(std::string_view text, char32_t a, char32_t b) {
  std::vector<std::string> out;
  // Separators are ASCII in every use; other characters never split.
  auto is_sep = [&](char c) { return static_cast<char32_t>(static_cast<unsigned char>(c)) == a ||
                                     static_cast<char32_t>(static_cast<unsigned char>(c)) == b; };
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || is_sep(text[i])) {
      std::string_view piece = loom::utf8::trim_white_space(text.substr(start, i - start));
      if (!piece.empty()) out.emplace_back(piece);
      start = i + 1;
    }
  }
  return out;
}

loom::pdf::Metadata build_pdf_metadata(const doc::Document& document, const MetadataOverrides& overrides) {
  const doc::CoreProps& core = document.core;
  loom::pdf::Metadata m;
  m.creator = "Penloom";
  m.producer = "Penloom";
  std::string title = overrides.title ? *overrides.title : core.title;
  if (non_blank(title)) m.title = title;
  std::string author = document.settings.removePersonalInfo ? std::string() : core.creator;
  if (overrides.author) author = *overrides.author;
  if (non_blank(author)) m.authors.push_back(author);
  if (non_blank(core.subject)) m.subject = core.subject;
  else if (non_blank(core.description)) m.subject = core.description;
  m.keywords = pdf_split_list(core.keywords, U',', U';');

  std::optional<CoreDate> date = parse_core_date(core.created);
  if (!date) {
    if (auto secs = now_seconds()) {
      Civil c = civil(*secs);
      date = CoreDate{static_cast<int32_t>(std::min<int64_t>(c.year, INT32_MAX)), static_cast<uint8_t>(c.month),
                      static_cast<uint8_t>(c.day), static_cast<uint8_t>(c.hour), static_cast<uint8_t>(c.minute),
                      static_cast<uint8_t>(c.second)};
    }
  }
  if (date) {
    loom::pdf::DateTime d;
    d.year = static_cast<uint16_t>(std::clamp<int32_t>(date->year, 0, 9999));
    d.month = std::clamp<uint8_t>(date->month, 1, 12);
    d.day = std::clamp<uint8_t>(date->day, 1, 31);
    d.hour = std::min<uint8_t>(date->hour, 23);
    d.minute = std::min<uint8_t>(date->minute, 59);
    d.second = std::min<uint8_t>(date->second, 59);
    m.creation_date = d;
  }
  return m;
}

std::optional<doc::Document> document_with_creation_date(const doc::Document& document) {
  if (parse_core_date(document.core.created)) return std::nullopt;
  doc::Document copy = document;
  copy.core.created = timestamp_text(now_seconds().value_or(0));
  return copy;
}

}  // namespace penloom::pdf
