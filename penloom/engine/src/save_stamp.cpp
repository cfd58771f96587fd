#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

// Days to a civil date (proleptic Gregorian), for times far outside time_t's comfortable range.
void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

}  // namespace

std::string timestamp_text(int64_t seconds);

std::string now_timestamp_text() { return timestamp_text(std::max<int64_t>(static_cast<int64_t>(std::time(nullptr)), 0)); }

uint32_t revision_timestamp(Session& s, std::string_view kind) {
  auto& list = s.cur.doc.revisions;
  const std::string now = now_timestamp_text();
  for (std::size_t i = list.size(); i-- > 0;) {
    const doc::Revision& r = list[i];
    if (loom::enum_name(r.kind) == kind && r.author == s.author && r.date == now) return static_cast<uint32_t>(i);
  }
  list.push_back(doc::Revision{loom::enum_from_name<doc::RevisionKind>(kind).value_or(doc::RevisionKind::insert), s.author, now, {}, {}});
  return static_cast<uint32_t>(list.size() - 1);
}

std::string document_timestamp_now() {
  int64_t seconds = static_cast<int64_t>(std::time(nullptr));
  if (const char* env = std::getenv("SOURCE_DATE_EPOCH"); env && *env) {
    int64_t v = 0;
    std::string_view t(env);
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Whole seconds up to the end of year 9999 only.
    if (ec == std::errc() && end == t.data() + t.size() && v >= 0 && v <= 253402300799) seconds = v;
  }
  return timestamp_text(seconds);
}

std::string timestamp_text(int64_t seconds) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  int64_t y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(y), m, d,
                static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
  return buf;
}

void Session::stamp_for_save() {
  doc::CoreProps& core = cur.doc.core;
  core.modified = document_timestamp_now();
  if (core.created.empty()) core.created = core.modified;
  core.lastModifiedBy = author;
  if (core.revision < std::numeric_limits<uint32_t>::max()) ++core.revision;
}

}  // namespace penloom::engine
