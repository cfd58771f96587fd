// Field update over the session's document, paragraph by paragraph.

#include "penloom/engine/field_update.hpp"
#include "penloom/layout/layout.hpp"

#include <algorithm>
#include <charconv>
#include <set>
#include <unordered_map>

#include <unicode/uchar.h>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "penloom/doc/word_count.hpp"
#include "penloom/engine/field_code.hpp"
#include "penloom/engine/field_format.hpp"
#include "penloom/engine/paragraph_numbers.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

constexpr std::size_t kMaxVariables = 10'000;
constexpr std::size_t kMaxVariableName = 40;
constexpr std::size_t kMaxPropertyArg = 255;
constexpr std::size_t kMinTypeName = 3;
constexpr std::size_t kMaxTypeName = 12;
constexpr uint32_t kU32Max = 4'294'967'295u;

using VarTable = std::unordered_map<std::string, std::string>;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// White space by Unicode's definition trimmed at both ends.
std::string_view trim_unicode(std::string_view s) {
  auto space_at = [&](std::size_t i, std::size_t& next) {
    next = i;
    return u_isUWhiteSpace(static_cast<UChar32>(loom::utf8::decode(s, next)));
  };
  std::size_t start = 0, next = 0;
  while (start < s.size() && space_at(start, next)) start = next;
  std::size_t end = start;
  for (std::size_t i = start; i < s.size();) {
    const bool sp = space_at(i, next);
    i = next;
    if (!sp) end = i;
  }
  return s.substr(start, end - start);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// The first `n` characters (not bytes) of a UTF-8 text.
std::string first_chars(std::string_view s, std::size_t n) {
  std::size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return std::string(s.substr(0, i));
}

const doc::object::Field* as_field(const doc::InlineObject& o) { return std::get_if<doc::object::Field>(&o.value); }

void set_variable(VarTable& t, const std::string& name, const std::string& value) {
  if (name.empty() || name.size() > kMaxVariableName) return;
  if (t.size() >= kMaxVariables) return;  // a full table takes no new names and keeps its values
  t[name] = value;
}

// (name, value) of a SET code: the first two arguments.
std::pair<std::string, std::string> set_parse(std::string_view code) {
  FieldCode c = field_code_parse(code);
  return {c.args.empty() ? std::string() : c.args[0], c.args.size() < 2 ? std::string() : c.args[1]};
}

// The bookmark name of a REF or PAGEREF: first argument, cut at a backslash, quotes stripped.
std::string reference_name(const FieldCode& c) {
  if (c.args.empty()) return {};
  std::string_view n = c.args[0];
  n = n.substr(0, n.find('\\'));
  while (!n.empty() && n.front() == '"') n.remove_prefix(1);
  while (!n.empty() && n.back() == '"') n.remove_suffix(1);
  return std::string(n);
}

// Byte offsets of the object anchors of a paragraph, in object order.
std::vector<std::size_t> anchor_offsets(const doc::Paragraph& p) {
  std::vector<std::size_t> out;
  for (std::size_t at = p.text.find(doc::kObjectMark); at != std::string::npos;
       at = p.text.find(doc::kObjectMark, at + doc::kObjectMark.size()))
    out.push_back(at);
  return out;
}

// The plain text of a paragraph's byte range without object anchors, whitespace trimmed.
std::string plain_between(const doc::Paragraph& p, std::size_t from, std::size_t to) {
  std::string text;
  to = std::min(to, p.text.size());
  from = std::min(from, to);
  for (std::string_view rest = std::string_view(p.text).substr(from, to - from); !rest.empty();) {
    auto m = rest.find(doc::kObjectMark);
    text += rest.substr(0, m);
    rest = m == std::string_view::npos ? std::string_view() : rest.substr(m + doc::kObjectMark.size());
  }
  return std::string(trim(text));
}

// The anchor offset of the bookmark end of `name` after `start` in the paragraph, if any.
std::optional<std::size_t> bookmark_end_after(const doc::Paragraph& p, std::string_view name, std::size_t start) {
  auto offs = anchor_offsets(p);
  for (std::size_t i = 0; i < p.objects.size() && i < offs.size(); ++i)
    if (auto* e = std::get_if<doc::object::BookmarkEnd>(&p.objects[i].value); e && e->name == name && offs[i] > start)
      return offs[i];
  return std::nullopt;
}

// A field with the paragraph and object index that hold it.
struct FieldRef {
  const doc::StoryRef& story;
  const doc::BlockPath& path;
  const doc::Paragraph& para;
  std::size_t index;
  const doc::object::Field& field;
};

constexpr std::size_t kMaxStyleChain = 32;  // bounds a cyclic or runaway basedOn chain

// Inputs shared by every field of one update.
struct UpdateScope {
  Session& session;
  VarTable whole;
  VarTable running;
  doc::CoreProps props;
  // Filled on the first reference to a paragraph number.
  std::optional<NumberingRecords> numbers;
  std::unordered_map<std::string, doc::BlockPath> bookmark_paragraphs;
  // The body's bookmark texts, read once per update: results of fields never change them.
  std::optional<std::unordered_map<std::string, std::string>> bookmark_texts;
  // The body's word and character counts as the update begins, taken once so that many NUMWORDS
  // or NUMCHARS fields cost one walk of the body, not one each.
  uint64_t body_words = 0;
  uint64_t body_chars = 0;
  // The page each body bookmark starts on, from the session's layout; built before the main pass
  // when some field is a PAGEREF.
  std::optional<layout::BookmarkPageMap> bookmark_pages;
};

// The text of the first body bookmark of that name, or none when the body has none.
std::optional<std::string> cached_bookmark_text(UpdateScope& u, const doc::Document& d, const std::string& name) {
  if (!u.bookmark_texts) {
    u.bookmark_texts.emplace();
    for (auto& [n, at] : story_bookmark_starts(d, doc::StoryRef::body()))
      if (!u.bookmark_texts->contains(n)) u.bookmark_texts->emplace(n, bookmark_paragraph_text(d, n, at));
  }
  auto it = u.bookmark_texts->find(name);
  if (it == u.bookmark_texts->end()) return std::nullopt;
  return it->second;
}

// The number rule: the code's `\*` format, decimal for none or for a number outside the format's range.
std::string number_result(std::string_view code, uint64_t n) {
  const uint32_t v = static_cast<uint32_t>(std::min<uint64_t>(n, kU32Max));
  doc::NumFormat f = field_number_format(code).value_or(doc::NumFormat::Decimal);
  using NF = doc::NumFormat;
  uint32_t lo = 0, hi = kU32Max;
  if (f == NF::UpperRoman || f == NF::LowerRoman) lo = 1, hi = 50'000;
  else if (f == NF::UpperLetter || f == NF::LowerLetter) lo = 1, hi = 780;
  else if (f == NF::CardinalText || f == NF::OrdinalText) hi = 999'999;
  if (v < lo || v > hi) f = NF::Decimal;
  return format_number_by_numfmt(code, f, v);
}

// The name a DOCPROPERTY code gives: its first argument.
std::optional<std::string> docproperty_name(const FieldCode& c) {
  if (c.args.empty() || c.args[0].empty()) return std::nullopt;
  return c.args[0];
}

// A custom property of the name (ASCII case ignored), else the built-in property of that name.
std::optional<std::string> document_property_value(const doc::Document& d, const doc::CoreProps& core,
                                                   std::string_view name) {
  for (const doc::CustomProp& p : d.customProps)
    if (loom::ascii_iequals(p.name, name)) return p.value;
  const std::string n = loom::ascii_lowercase(name);
  if (n == "title") return core.title;
  if (n == "subject") return core.subject;
  if (n == "author" || n == "creator") return core.creator;
  if (n == "keywords") return core.keywords;
  if (n == "comments" || n == "description") return core.description;
  if (n == "last saved by" || n == "lastsavedby" || n == "lastmodifiedby") return core.lastModifiedBy;
  if (n == "revision" || n == "revision number") return std::to_string(core.revision);
  return std::nullopt;
}

// The effective language at an inline object's anchor: the run's own, then its character
// style's, then the paragraph style's, then the document default.
std::optional<std::string> field_lang_at(const doc::StyleSheet& sheet, const doc::Paragraph& p, std::size_t index) {
  auto offs = anchor_offsets(p);
  if (index >= p.objects.size() || index >= offs.size()) return std::nullopt;
  const doc::CharProps* run = &*p.mark;
  std::size_t at = 0;
  for (const doc::Run& r : p.runs) {
    if (offs[index] < at + r.len) {
      run = &*r.props;
      break;
    }
    at += r.len;
  }
  if (run->lang) return run->lang;
  auto from_chain = [&](std::optional<std::string> id) -> std::optional<std::string> {
    for (std::size_t n = 0; id && n < kMaxStyleChain; ++n) {
      const doc::Style* st = sheet.get(*id);
      if (!st) break;
      if (st->chr.lang) return st->chr.lang;
      id = st->basedOn;
    }
    return std::nullopt;
  };
  if (auto l = from_chain(run->style)) return l;
  if (auto l = from_chain(p.props.style ? p.props.style : std::optional<std::string>("Normal"))) return l;
  return sheet.defaultChr.lang;
}

// An RFC 3339 or shortened creation time as seconds since 1970 (UTC).
std::optional<int64_t> parse_created(std::string_view t) {
  t = trim(t);
  auto num = [&](std::size_t at, std::size_t n) -> std::optional<int> {
    if (at + n > t.size()) return std::nullopt;
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (t[i] < '0' || t[i] > '9') return std::nullopt;
      v = v * 10 + (t[i] - '0');
    }
    return v;
  };
  auto y = num(0, 4), mo = num(5, 2), da = num(8, 2);
  if (!y || !mo || !da || t.size() < 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  if (*mo < 1 || *mo > 12 || *da < 1 || *da > 31) return std::nullopt;
  // Days from civil (proleptic Gregorian).
  const int yy = *y - (*mo <= 2);
  const int era = (yy >= 0 ? yy : yy - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(yy - era * 400);
  const unsigned doy = (153 * (*mo + (*mo > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(*da) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = static_cast<int64_t>(era) * 146097 + static_cast<int64_t>(doe) - 719468;
  int64_t secs = days * 86400;
  if (t.size() == 10) return secs;
  if (t[10] != 'T' && t[10] != 't' && t[10] != ' ') return std::nullopt;
  auto h = num(11, 2), mi = num(14, 2);
  if (!h || !mi || t.size() < 16 || t[13] != ':' || *h > 23 || *mi > 59) return std::nullopt;
  secs += *h * 3600 + *mi * 60;
  std::size_t at = 16;
  if (at < t.size() && t[at] == ':') {
    auto se = num(at + 1, 2);
    if (!se || *se > 60) return std::nullopt;
    secs += *se;
    at += 3;
    if (at < t.size() && t[at] == '.') {
      ++at;
      while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
    }
  }
  if (at == t.size()) return std::nullopt;  // a time needs its offset
  if ((t[at] == 'Z' || t[at] == 'z') && at + 1 == t.size()) return secs;
  if (t[at] != '+' && t[at] != '-') return std::nullopt;
  auto oh = num(at + 1, 2), om = num(at + 4, 2);
  if (!oh || !om || at + 6 != t.size() || t[at + 3] != ':' || *oh > 23 || *om > 59) return std::nullopt;
  const int64_t off = *oh * 3600 + *om * 60;
  return t[at] == '+' ? secs - off : secs + off;
}

std::optional<std::string> date_result(UpdateScope& u, const doc::Document& d, const FieldRef& at,
                                       const std::string& type) {
  const doc::object::Field& f = at.field;
  const std::optional<std::string> lang = field_lang_at(*d.styles, at.para, at.index);
  const std::optional<std::string_view> lang_view = lang ? std::optional<std::string_view>(*lang) : std::nullopt;
  const DateLocale& loc = date_locale_for_language(lang_view);
  const std::string picture =
      field_date_picture(f.instr).value_or(std::string(type == "TIME" ? loc.time_picture : loc.date_picture));
  std::string text;
  if (type != "CREATEDATE") {
    text = format_date_time_now(picture, lang_view);
  } else if (auto t = parse_created(u.props.created); t && *t >= 0) {
    text = format_timestamp(picture, lang_view, *t, local_utc_offset(*t));
  } else if (f.result.empty() || (u.props.created.empty() && !u.session.cur.path)) {
    text = format_date_time_now(picture, lang_view);
  } else {
    return std::nullopt;
  }
  return apply_text_format_switches(f.instr, text);
}

std::optional<std::string> field_result(UpdateScope& u, const doc::Document& d, const FieldRef& at) {
  const doc::object::Field& f = at.field;
  const std::string type = field_type_name(f.instr);
  if (type.size() < kMinTypeName || type.size() > kMaxTypeName) return std::nullopt;
  FieldCode code = field_code_parse(f.instr);
  const std::string first_arg = code.args.empty() ? std::string() : first_chars(code.args[0], kMaxPropertyArg);
  auto switched = [&](std::optional<std::string> text) -> std::optional<std::string> {
    if (!text) return text;
    return apply_text_format_switches(f.instr, *text);
  };
  auto property = [&](std::string doc::CoreProps::*member) -> std::optional<std::string> {
    if (!code.args.empty()) u.props.*member = first_arg;
    return switched(u.props.*member);
  };
  if (type == "REF") {
    if (field_code_has_switch(f.instr, 'p')) return std::nullopt;
    const std::string name = reference_name(code);
    const bool w = field_code_has_switch(f.instr, 'w'), r = field_code_has_switch(f.instr, 'r'),
               n = field_code_has_switch(f.instr, 'n');
    if (w || r || n) {
      if (field_code_has_switch(f.instr, 'd') || field_code_has_switch(f.instr, 't')) return std::nullopt;
      if (!u.numbers) {
        u.numbers = body_numbering_records(d);
        for (auto& [bm, loc] : story_bookmark_starts(d, doc::StoryRef::body()))
          u.bookmark_paragraphs.try_emplace(bm, loc.path);
      }
      auto target = u.bookmark_paragraphs.find(name);
      if (target == u.bookmark_paragraphs.end()) return std::nullopt;
      std::optional<doc::BlockPath> referring;
      if (at.story.is_body()) referring = at.path;
      return switched(reference_paragraph_number(*u.numbers, target->second, referring, w ? 'w' : r ? 'r' : 'n'));
    }
    if (auto t = cached_bookmark_text(u, d, name)) return switched(t);
    if (auto it = u.running.find(name); it != u.running.end()) return switched(it->second);
    if (auto it = u.whole.find(name); it != u.whole.end()) return switched(it->second);
    return std::nullopt;
  }
  if (type == "PAGEREF") {
    if (field_code_has_switch(f.instr, 'p') || !u.bookmark_pages) return std::nullopt;
    auto it = u.bookmark_pages->find(reference_name(code));
    if (it == u.bookmark_pages->end()) return std::nullopt;
    const doc::NumFormat format = field_number_format(f.instr).value_or(it->second.format);
    return format_number_by_numfmt(f.instr, format, static_cast<uint32_t>(it->second.number));
  }
  if (type == "SET") {
    auto [name, value] = set_parse(f.instr);
    set_variable(u.running, name, value);
    return std::nullopt;
  }
  if (type == "DATE" || type == "TIME" || type == "SAVEDATE" || type == "PRINTDATE" || type == "CREATEDATE")
    return date_result(u, d, at, type);
  if (type == "TITLE") return property(&doc::CoreProps::title);
  if (type == "SUBJECT") return property(&doc::CoreProps::subject);
  if (type == "AUTHOR") return property(&doc::CoreProps::creator);
  if (type == "KEYWORDS") return property(&doc::CoreProps::keywords);
  if (type == "COMMENTS") return property(&doc::CoreProps::description);
  if (type == "LASTSAVEDBY") return switched(u.props.lastModifiedBy);
  if (type == "REVNUM") return number_result(f.instr, u.props.revision);
  if (type == "NUMWORDS") return number_result(f.instr, u.body_words);
  if (type == "NUMCHARS") return number_result(f.instr, u.body_chars);
  if (type == "FILENAME") {
    auto [title, full] = u.session.document_title();
    return switched(field_code_has_switch(f.instr, 'p') ? full : title);
  }
  if (type == "DOCPROPERTY") {
    auto name = docproperty_name(code);
    if (!name) return std::nullopt;
    return switched(document_property_value(d, u.props, *name));
  }
  if (type == "USERNAME") return switched(code.args.empty() ? u.session.author : first_arg);
  if (type == "USERINITIALS") {
    if (!code.args.empty()) return switched(first_arg);
    std::string_view set = trim(u.session.initials);
    if (!set.empty()) return switched(std::string(set));
    std::string out;
    bool at_start = true;
    const std::string& a = u.session.author;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (is_space(a[i])) { at_start = true; continue; }
      if (at_start) {
        std::size_t j = i + 1;
        while (j < a.size() && (static_cast<unsigned char>(a[j]) & 0xC0) == 0x80) ++j;
        out += a.substr(i, j - i);
      }
      at_start = false;
    }
    return switched(out);
  }
  return std::nullopt;
}

// Level 1-9 of a style id "Heading n" / "Headingn", else 0.
uint32_t heading_level(const std::optional<std::string>& style) {
  if (!style || !style->starts_with("Heading")) return 0;
  std::string_view rest = trim(std::string_view(*style).substr(7));
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  uint32_t n = 0;
  auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  if (ec != std::errc() || p != rest.data() + rest.size() || n < 1 || n > 9) return 0;
  return n;
}

bool has_switch(const FieldCode& c, char32_t letter) {
  return std::any_of(c.switches.begin(), c.switches.end(), [&](const FieldSwitch& s) { return s.letter == letter; });
}

}  // namespace

std::vector<std::pair<std::string, BookmarkLocation>> story_bookmark_starts(const doc::Document& d,
                                                                            const doc::StoryRef& story) {
  std::vector<std::pair<std::string, BookmarkLocation>> out;
  for (auto& path : d.paragraph_paths(story)) {
    const doc::Paragraph* p = d.paragraph_at(story, path);
    if (!p || p->objects.empty()) continue;
    auto offs = anchor_offsets(*p);
    for (std::size_t i = 0; i < p->objects.size() && i < offs.size(); ++i)
      if (auto* b = std::get_if<doc::object::BookmarkStart>(&p->objects[i].value))
        out.push_back({b->name, BookmarkLocation{story, path, offs[i]}});
  }
  return out;
}

bool bookmark_ends_in_paragraph(const doc::Document& d, std::string_view name, const BookmarkLocation& at) {
  const doc::Paragraph* p = d.paragraph_at(at.story, at.path);
  return p && bookmark_end_after(*p, name, at.offset).has_value();
}

std::string bookmark_paragraph_text(const doc::Document& d, std::string_view name, const BookmarkLocation& at) {
  const doc::Paragraph* p = d.paragraph_at(at.story, at.path);
  if (!p) return {};
  const std::size_t from = std::min(at.offset + doc::kObjectMark.size(), p->text.size());
  return plain_between(*p, from, bookmark_end_after(*p, name, at.offset).value_or(p->text.size()));
}

std::optional<std::string> bookmark_text(const doc::Document& d, std::string_view name) {
  for (const auto& [n, at] : story_bookmark_starts(d, doc::StoryRef::body()))
    if (n == name) return bookmark_paragraph_text(d, name, at);
  return std::nullopt;
}

loom::json::Tree field_list_entry(std::string_view code, std::string_view result) {
  static constexpr std::string_view kPerPage[] = {"PAGE", "SECTION", "PAGEREF", "NUMPAGES", "STYLEREF", "SECTIONPAGES"};
  const std::string name = field_code_parse(code).name;
  loom::json::Tree out = loom::json::Tree::object();
  out.insert("code", loom::json::Tree::string(std::string(trim_unicode(code))));
  out.insert("perPage", loom::json::Tree::boolean(std::find(std::begin(kPerPage), std::end(kPerPage), name) != std::end(kPerPage)));
  out.insert("result", loom::json::Tree::string(std::string(result)));
  return out;
}

std::string field_type_name(std::string_view code) {
  code = trim(code);
  while (!code.empty() && code.front() == '=') code.remove_prefix(1);
  std::string out;
  for (char c : code) {
    if (is_space(c)) break;
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

loom::Result<void, CmdError> apply_field_updates(doc::Document& d, const std::vector<FieldUpdate>& updates) {
  for (const auto& u : updates) {
    auto p = d.paragraph_mut(u.story, u.path);
    if (!p) return loom::fail(CmdError::message(p.error().message()));
    if (u.index < (*p)->objects.size())
      if (auto* f = std::get_if<doc::object::Field>(&(*p)->objects[u.index].value)) {
        f->result = u.result;
        f->dirty = false;
      }
    (*p)->renew_stamp();
  }
  return {};
}

namespace {

// A text box inside a text box is numbered this deep at most.
constexpr uint32_t kMaxSeqStoryDepth = 16;

// The argument of the code's first switch of this letter, read as a number: with `plus`, an
// optional leading "+" is allowed.
std::optional<uint32_t> first_switch_number(const FieldCode& c, char32_t letter, bool plus) {
  for (const auto& sw : c.switches) {
    if (sw.letter != letter) continue;
    if (!sw.arg) return std::nullopt;
    std::string_view a = trim(*sw.arg);
    if (plus && !a.empty() && a.front() == '+') a.remove_prefix(1);
    uint32_t n = 0;
    auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), n);
    if (ec != std::errc() || end != a.data() + a.size() || a.empty()) return std::nullopt;
    return n;
  }
  return std::nullopt;
}

// Whether the run holding the anchor at `offset` carries a tracked deletion.
bool in_deleted_run(const doc::Paragraph& p, std::size_t offset) {
  std::size_t at = 0;
  for (const doc::Run& r : p.runs) {
    if (offset < at + r.len) return r.props->del.has_value();
    at += r.len;
  }
  return false;
}

struct SeqPass {
  explicit SeqPass(const doc::Document& doc) : d(doc) {}
  const doc::Document& d;
  std::array<uint32_t, 10> headings{};
  struct Seq {
    uint32_t value = 0, stamp = 0;
  };
  std::unordered_map<std::string, Seq> sequences;
  std::set<uint32_t> visited;
  std::vector<FieldUpdate> out;

  void story(const doc::StoryRef& ref, uint32_t depth) {
    for (const auto& path : d.paragraph_paths(ref))
      if (const doc::Paragraph* p = d.paragraph_at(ref, path)) paragraph(ref, path, *p, depth);
  }

  void paragraph(const doc::StoryRef& ref, const doc::BlockPath& path, const doc::Paragraph& p, uint32_t depth) {
    if (uint32_t level = heading_level(p.props.style); level && headings[level] < kU32Max) ++headings[level];
    const auto offs = anchor_offsets(p);
    for (uint32_t i = 0; i < p.objects.size(); ++i) {
      // Captions in text boxes count where the box is anchored, once.
      for (uint32_t part : p.objects[i].story_ids())
        if (depth < kMaxSeqStoryDepth && d.parts.contains(part) && visited.insert(part).second)
          story(doc::StoryRef::part(part), depth + 1);
      const auto* f = as_field(p.objects[i]);
      if (!f || field_type_name(f->instr) != "SEQ") continue;
      if (i < offs.size() && in_deleted_run(p, offs[i])) continue;
      FieldCode c = field_code_parse(f->instr);
      if (c.args.empty()) continue;
      Seq& s = sequences[c.args[0]];
      if (auto level = first_switch_number(c, 's', true); level && *level >= 1 && *level <= 9 && headings[*level] != s.stamp) {
        s.stamp = headings[*level];
        s.value = 0;
      }
      if (auto r = first_switch_number(c, 'r', false)) s.value = *r;
      else if (!has_switch(c, 'c') && s.value < kU32Max) ++s.value;
      if (f->locked) continue;
      std::string text;
      if (!has_switch(c, 'h'))
        text = format_number_by_numfmt(f->instr, field_number_format(f->instr).value_or(doc::NumFormat::Decimal), s.value);
      out.push_back({ref, path, i, std::move(text)});
    }
  }
};

}  // namespace

std::vector<FieldUpdate> seq_field_updates(const doc::Document& d) {
  SeqPass pass(d);
  pass.story(doc::StoryRef::body(), 0);
  return std::move(pass.out);
}

loom::Result<void, CmdError> evaluate_field_result(Session& s, bool all) {
  doc::Document& d = s.cur.doc;
  const bool body_pass = all || s.cur.focus.story.is_body();
  if (body_pass) {
    auto r = apply_field_updates(d, seq_field_updates(d));
    if (!r) return r;
  }
  std::vector<doc::StoryRef> stories;
  if (all) {
    stories.push_back(doc::StoryRef::body());
    for (const auto& [id, part] : d.parts) stories.push_back(doc::StoryRef::part(id));
  } else {
    stories.push_back(s.cur.focus.story);
  }
  UpdateScope u{s, {}, {}, d.core, {}, {}, {}, {}, {}, {}};
  std::vector<std::pair<doc::StoryRef, doc::BlockPath>> paragraphs;
  for (const auto& story : stories)
    for (auto& path : d.paragraph_paths(story)) paragraphs.emplace_back(story, std::move(path));
  bool counts = false;
  for (const auto& [story, path] : paragraphs)
    if (const doc::Paragraph* p = d.paragraph_at(story, path))
      for (const auto& o : p->objects) {
        const auto* f = as_field(o);
        if (!f) continue;
        const std::string type = field_type_name(f->instr);
        counts |= type == "NUMWORDS" || type == "NUMCHARS";
        if (type == "SET") {
          auto [name, value] = set_parse(f->instr);
          set_variable(u.whole, name, value);
        }
      }
  if (layout::doc_has_pageref_field(d)) {
    // Bookmarks that start on no laid-out page count as page 1 in decimal.
    layout::BookmarkPageMap pages = layout::layout_bookmark_pages(d, s.layout()->pages);
    for (auto& [bm, loc] : story_bookmark_starts(d, doc::StoryRef::body())) pages.try_emplace(bm, layout::BookmarkPage{});
    u.bookmark_pages = std::move(pages);
  }
  if (counts) {
    u.body_words = d.word_count(doc::StoryRef::body());
    u.body_chars = doc::count_non_whitespace_chars(d.story_text(doc::StoryRef::body()));
  }
  for (const auto& [story, path] : paragraphs) {
    const doc::Paragraph* p = d.paragraph_at(story, path);
    if (!p || p->objects.empty()) continue;
    std::vector<FieldUpdate> updates;
    for (uint32_t i = 0; i < p->objects.size(); ++i) {
      const auto* f = as_field(p->objects[i]);
      if (!f || f->locked) continue;
      if (auto r = field_result(u, d, FieldRef{story, path, *p, i, *f})) updates.push_back({story, path, i, std::move(*r)});
    }
    if (!(u.props == d.core)) d.core = u.props;
    if (!updates.empty()) {
      auto r = apply_field_updates(d, updates);
      if (!r) return r;
    }
  }
  return {};
}

}  // namespace penloom::engine
