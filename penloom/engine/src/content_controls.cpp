// Content-control texts, dates, the placeholder style and refusals.

#include "penloom/engine/content_controls.hpp"

#include <unicode/uchar.h>

#include "loom/base/ascii.hpp"
#include "penloom/doc/document.hpp"
#include "penloom/engine/field_format.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

// The code point at `i` and its length; a malformed byte counts as one character of its own.
std::pair<char32_t, std::size_t> next_char(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  if (i + n > s.size()) n = 1;
  if (n == 1) return {b < 0x80 ? b : 0xFFFDu, 1};
  char32_t c = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb & 0xC0) != 0x80) return {0xFFFDu, 1};
    c = (c << 6) | (cb & 0x3F);
  }
  return {c, n};
}

// Days from 1970-01-01 to the date (proleptic Gregorian).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string strip_control_chars(std::string_view text, std::size_t limit) {
  std::string out;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size() && kept < limit;) {
    auto [c, n] = next_char(text, i);
    const bool drop = c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0xFFFC;
    if (!drop) {
      out.append(text.substr(i, n));
      ++kept;
    }
    i += n;
  }
  return out;
}

uint32_t days_in_month(int32_t year, uint32_t month) {
  static constexpr uint32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[month - 1];
}

std::optional<IsoDate> parse_iso_date(std::string_view text) {
  // Trim Unicode white space from both ends.
  std::size_t a = 0, b = text.size();
  while (a < b) {
    auto [c, n] = next_char(text, a);
    if (!u_isUWhiteSpace(static_cast<UChar32>(c))) break;
    a += n;
  }
  while (b > a) {
    std::size_t s = b - 1;
    while (s > a && (static_cast<unsigned char>(text[s]) & 0xC0) == 0x80) --s;
    auto [c, n] = next_char(text, s);
    if (!u_isUWhiteSpace(static_cast<UChar32>(c))) break;
    b = s;
  }
  std::string_view t = text.substr(a, b - a);
  if (t.size() < 10) return std::nullopt;
  for (std::size_t i = 0; i < 10; ++i) {
    if (i == 4 || i == 7) {
      if (t[i] != '-') return std::nullopt;
    } else if (!is_digit(t[i])) {
      return std::nullopt;
    }
  }
  auto num = [&](std::size_t from, std::size_t len) {
    int32_t v = 0;
    for (std::size_t i = from; i < from + len; ++i) v = v * 10 + (t[i] - '0');
    return v;
  };
  IsoDate d{num(0, 4), static_cast<uint32_t>(num(5, 2)), static_cast<uint32_t>(num(8, 2))};
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > days_in_month(d.year, d.month))
    return std::nullopt;
  return d;
}

std::string control_date_text(std::string_view format, const IsoDate& date) {
  const int64_t days = days_from_civil(date.year, date.month, date.day);
  return format_timestamp(format, std::nullopt, days * 86400, 0);
}

CmdError date_param_error() { return CmdError::bad_params("date: YYYY-MM-DD"); }

CmdError content_control_refusal(Session& session, std::string_view message) {
  session.status_message = std::string(message);
  return CmdError::message(std::string(message));
}

std::string placeholder_style_id(const doc::StyleSheet& sheet) {
  for (const doc::Style& st : sheet.styles)
    if (st.kind == doc::StyleKind::character && loom::ascii_iequals(st.name, "Placeholder Text")) return st.id;
  return "PlaceholderText";
}

doc::CharProps strip_placeholder_style(const doc::StyleSheet& sheet, doc::CharProps props) {
  if (props.style && (*props.style == "PlaceholderText" || *props.style == placeholder_style_id(sheet)))
    props.style.reset();
  return props;
}

doc::CharProps placeholder_props(Session& session, doc::CharProps base) {
  doc::Document& d = session.cur.doc;
  std::string id = placeholder_style_id(*d.styles);
  if (!d.styles->get(id)) {
    doc::Style st;
    st.id = "PlaceholderText";
    st.name = "Placeholder Text";
    st.kind = doc::StyleKind::character;
    st.basedOn = "DefaultParagraphFont";
    st.chr.color = doc::ColorRgb{doc::Rgb{0x66, 0x66, 0x66}};
    st.priority = 99;
    st.builtin = true;
    d.styles_mut().styles.push_back(std::move(st));
  }
  base.style = std::move(id);
  return base;
}

namespace {

// Controls nest at most this deep at one edge for the caret to step out of.
constexpr int kMaxEdgePasses = 16;

const doc::CharProps& props_covering(const doc::Paragraph& p, std::size_t off) {
  std::size_t end = 0;
  for (const doc::Run& r : p.runs) {
    end += r.len;
    if (end > off) return r.props;
  }
  return p.mark;
}

doc::Pos inner_start(const doc::ControlSpan& c) {
  return doc::Pos{c.start.story, c.start.path, c.start.off + doc::kObjectMark.size()};
}

bool is_empty_control(const doc::ControlSpan& c) { return c.end == inner_start(c); }

doc::CharProps control_content_props(const Session& s, const doc::ControlSpan& c) {
  const doc::Paragraph* p = s.cur.doc.paragraph_at(c.start.story, c.start.path);
  if (!p) return {};
  const std::size_t at = is_empty_control(c) ? c.start.off : c.start.off + doc::kObjectMark.size();
  return strip_placeholder_style(*s.cur.doc.styles, props_covering(*p, at));
}

doc::CharProps control_write_props(const Session& s, const doc::ControlSpan& c) {
  if (!c.control.showingPlaceholder) return control_content_props(s, c);
  if (c.control.runProps) return strip_placeholder_style(*s.cur.doc.styles, *c.control.runProps);
  doc::CharProps props = control_content_props(s, c);
  props.style.reset();
  return props;
}

template <class K> bool holds(const doc::ContentControl& c) { return std::holds_alternative<K>(c.kind); }

std::string displayed_placeholder(const doc::ContentControl& c) {
  if (!c.placeholderText.empty()) return c.placeholderText;
  return doc::ContentControl::create(c.kind).placeholderText;
}

}  // namespace

loom::Result<std::optional<doc::CharProps>, CmdError> content_control_before_typing(Session& session) {
  DocState& d = session.cur;
  if (d.anchor == d.focus) {
    const doc::Pos moved = d.doc.caret_into_block_controls(d.focus);
    if (!(moved == d.focus)) d.anchor = d.focus = moved;
  }
  for (int pass = 0; pass < kMaxEdgePasses && d.anchor == d.focus; ++pass) {
    auto c = d.doc.control_at(d.focus);
    if (!c) break;
    const bool takes_no_text = c->control.locks_content() || holds<doc::control_kind::CheckBox>(c->control) ||
                               holds<doc::control_kind::DropDown>(c->control) ||
                               holds<doc::control_kind::Picture>(c->control);
    if (!takes_no_text) break;
    if (d.focus == c->end) {
      d.focus.off += doc::kObjectMark.size();
    } else if (d.focus == inner_start(*c)) {
      d.focus = c->start;
    } else {
      break;
    }
    d.anchor = d.focus;
  }
  const doc::Pos start = std::min(d.anchor, d.focus);
  const doc::Pos end = std::max(d.anchor, d.focus);
  auto c = d.doc.control_at(start);
  if (!c) return std::optional<doc::CharProps>{};
  if (c->control.locks_content())
    return loom::fail(content_control_refusal(session, "The contents of this content control can't be edited."));
  if (holds<doc::control_kind::CheckBox>(c->control))
    return loom::fail(content_control_refusal(session, "Click the check box (or use Toggle Check Box) to change it."));
  if (holds<doc::control_kind::DropDown>(c->control))
    return loom::fail(content_control_refusal(session, "Choose an entry from the list."));
  if (holds<doc::control_kind::Picture>(c->control))
    return loom::fail(content_control_refusal(session, "This content control holds a picture."));
  if (c->control.showingPlaceholder && end.story == c->start.story && inner_start(*c) <= end && end <= c->end) {
    doc::CharProps props = control_write_props(session, *c);
    d.anchor = inner_start(*c);
    d.focus = c->end;
    if (doc::ContentControl* m = d.doc.control_mut_at(c->start)) m->showingPlaceholder = false;
    return std::optional<doc::CharProps>{std::move(props)};
  }
  return std::optional<doc::CharProps>{};
}

loom::Result<void, CmdError> content_control_restore_placeholder(Session& session) {
  DocState& d = session.cur;
  auto c = d.doc.control_at(d.focus);
  if (!c || !is_empty_control(*c) || c->control.showingPlaceholder) return {};
  const std::string text = displayed_placeholder(c->control);
  if (text.empty()) return {};
  const doc::CharProps props = placeholder_props(session, control_content_props(session, *c));
  const doc::Pos at = inner_start(*c);
  if (auto r = d.doc.insert_text(at, text, props); !r) return loom::fail(CmdError::message(r.error().message()));
  if (doc::ContentControl* m = d.doc.control_mut_at(c->start)) m->showingPlaceholder = true;
  d.anchor = d.focus = at;
  return {};
}

}  // namespace penloom::engine
