// Field update over the session's document, paragraph by paragraph.

#include "penloom/engine/field_update.hpp"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "penloom/engine/field_code.hpp"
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

// The text of a body bookmark that starts and ends in one paragraph, without object anchors and
// surrounding whitespace.
std::optional<std::string> bookmark_text(const doc::Document& d, std::string_view name) {
  for (const auto& path : d.paragraph_paths(doc::StoryRef::body())) {
    const doc::Paragraph* p = d.paragraph_at(doc::StoryRef::body(), path);
    if (!p) continue;
    std::optional<std::size_t> start;
    auto offs = anchor_offsets(*p);
    for (std::size_t i = 0; i < p->objects.size() && i < offs.size(); ++i) {
      if (auto* s = std::get_if<doc::object::BookmarkStart>(&p->objects[i].value); s && s->name == name && !start)
        start = offs[i] + doc::kObjectMark.size();
      if (auto* e = std::get_if<doc::object::BookmarkEnd>(&p->objects[i].value); e && e->name == name && start) {
        std::string text;
        for (std::string_view rest = std::string_view(p->text).substr(*start, offs[i] - *start); !rest.empty();) {
          auto m = rest.find(doc::kObjectMark);
          text += rest.substr(0, m);
          rest = m == std::string_view::npos ? std::string_view() : rest.substr(m + doc::kObjectMark.size());
        }
        return std::string(trim(text));
      }
    }
    if (start) return std::nullopt;  // ends in another paragraph: no text
  }
  return std::nullopt;
}

std::size_t count_words(std::string_view text) {
  std::size_t n = 0;
  bool in_word = false;
  for (char c : text) {
    bool sp = is_space(c);
    if (!sp && !in_word) ++n;
    in_word = !sp;
  }
  return n;
}

// Characters that are not whitespace (UTF-8 continuation bytes and object anchors not counted).
std::size_t count_chars(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80 || is_space(text[i])) continue;
    if (text.substr(i, doc::kObjectMark.size()) == doc::kObjectMark) { i += 2; continue; }
    ++n;
  }
  return n;
}

std::string capped(std::size_t n) { return std::to_string(std::min<std::size_t>(n, kU32Max)); }

// Inputs shared by every field of one update.
struct UpdateScope {
  Session& session;
  VarTable whole;
  VarTable running;
  doc::CoreProps props;
};

std::optional<std::string> field_result(UpdateScope& u, const doc::Document& d, const doc::object::Field& f) {
  const std::string type = field_type_name(f.instr);
  if (type.size() < kMinTypeName || type.size() > kMaxTypeName) return std::nullopt;
  FieldCode code = field_code_parse(f.instr);
  const std::string first_arg = code.args.empty() ? std::string() : first_chars(code.args[0], kMaxPropertyArg);
  auto property = [&](std::string doc::CoreProps::*member) -> std::optional<std::string> {
    if (!code.args.empty()) u.props.*member = first_arg;
    return u.props.*member;
  };
  if (type == "REF") {
    if (field_code_has_switch(f.instr, 'p')) return std::nullopt;
    if (field_code_has_switch(f.instr, 'w') || field_code_has_switch(f.instr, 'r') ||
        field_code_has_switch(f.instr, 'n'))
      return std::nullopt;  // paragraph numbers need the list numbering
    const std::string name = reference_name(code);
    if (auto t = bookmark_text(d, name)) return t;
    if (auto it = u.running.find(name); it != u.running.end()) return it->second;
    if (auto it = u.whole.find(name); it != u.whole.end()) return it->second;
    return std::nullopt;
  }
  if (type == "SET") {
    auto [name, value] = set_parse(f.instr);
    set_variable(u.running, name, value);
    return std::nullopt;
  }
  if (type == "TITLE") return property(&doc::CoreProps::title);
  if (type == "SUBJECT") return property(&doc::CoreProps::subject);
  if (type == "AUTHOR") return property(&doc::CoreProps::creator);
  if (type == "KEYWORDS") return property(&doc::CoreProps::keywords);
  if (type == "COMMENTS") return property(&doc::CoreProps::description);
  if (type == "LASTSAVEDBY") return u.props.lastModifiedBy;
  if (type == "REVNUM") return std::to_string(u.props.revision);
  if (type == "NUMWORDS") return capped(count_words(d.story_text(doc::StoryRef::body())));
  if (type == "NUMCHARS") return capped(count_chars(d.story_text(doc::StoryRef::body())));
  if (type == "FILENAME") {
    auto [title, full] = u.session.document_title();
    return field_code_has_switch(f.instr, 'p') ? full : title;
  }
  if (type == "USERNAME") return code.args.empty() ? u.session.author : first_arg;
  if (type == "USERINITIALS") {
    if (!code.args.empty()) return first_arg;
    std::string_view set = trim(u.session.initials);
    if (!set.empty()) return std::string(set);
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
    return out;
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

std::optional<uint32_t> switch_number(const FieldCode& c, char32_t letter) {
  for (const auto& s : c.switches) {
    if (s.letter != letter || !s.arg) continue;
    uint32_t n = 0;
    std::string_view a = trim(*s.arg);
    auto [p, ec] = std::from_chars(a.data(), a.data() + a.size(), n);
    if (ec == std::errc() && p == a.data() + a.size()) return n;
  }
  return std::nullopt;
}

bool has_switch(const FieldCode& c, char32_t letter) {
  return std::any_of(c.switches.begin(), c.switches.end(), [&](const FieldSwitch& s) { return s.letter == letter; });
}

}  // namespace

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

std::vector<FieldUpdate> seq_field_updates(const doc::Document& d) {
  std::vector<FieldUpdate> out;
  std::array<uint32_t, 10> headings{};
  struct Seq { uint32_t value = 0, stamp = 0; };
  std::unordered_map<std::string, Seq> sequences;
  const auto story = doc::StoryRef::body();
  for (const auto& path : d.paragraph_paths(story)) {
    const doc::Paragraph* p = d.paragraph_at(story, path);
    if (!p) continue;
    if (uint32_t level = heading_level(p->props.style); level && headings[level] < kU32Max) ++headings[level];
    for (uint32_t i = 0; i < p->objects.size(); ++i) {
      const auto* f = as_field(p->objects[i]);
      if (!f || field_type_name(f->instr) != "SEQ") continue;
      FieldCode c = field_code_parse(f->instr);
      if (c.args.empty()) continue;
      Seq& s = sequences[c.args[0]];
      if (auto level = switch_number(c, 's'); level && *level >= 1 && *level <= 9 && headings[*level] != s.stamp) {
        s.stamp = headings[*level];
        s.value = 0;
      }
      if (auto r = switch_number(c, 'r')) s.value = *r;
      else if (!has_switch(c, 'c') && s.value < kU32Max) ++s.value;
      if (f->locked) continue;
      out.push_back({story, path, i, has_switch(c, 'h') ? std::string() : std::to_string(s.value)});
    }
  }
  return out;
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
  UpdateScope u{s, {}, {}, d.core};
  std::vector<std::pair<doc::StoryRef, doc::BlockPath>> paragraphs;
  for (const auto& story : stories)
    for (auto& path : d.paragraph_paths(story)) paragraphs.emplace_back(story, std::move(path));
  for (const auto& [story, path] : paragraphs)
    if (const doc::Paragraph* p = d.paragraph_at(story, path))
      for (const auto& o : p->objects)
        if (const auto* f = as_field(o); f && field_type_name(f->instr) == "SET") {
          auto [name, value] = set_parse(f->instr);
          set_variable(u.whole, name, value);
        }
  for (const auto& [story, path] : paragraphs) {
    const doc::Paragraph* p = d.paragraph_at(story, path);
    if (!p || p->objects.empty()) continue;
    std::vector<FieldUpdate> updates;
    for (uint32_t i = 0; i < p->objects.size(); ++i) {
      const auto* f = as_field(p->objects[i]);
      if (!f || f->locked) continue;
      if (auto r = field_result(u, d, *f)) updates.push_back({story, path, i, std::move(*r)});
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
