#include "penloom/engine/results.hpp"

#include <limits>

#include "loom/json/writer.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

using loom::json::Kind;

Tree story_to_json(const doc::StoryRef& story) {
  if (story.is_body()) return Tree::string("body");
  Tree t = Tree::object();
  t.insert("part", Tree::unsigned_int(story.id));
  return t;
}

// Positions are in every command's result: built with their members in key order and each
// vector at its size, so that a result costs a few allocations.
Tree pos_to_json(const doc::Pos& pos) {
  std::vector<Tree> path;
  path.reserve(pos.path.size());
  for (uint32_t i : pos.path) path.push_back(Tree::unsigned_int(i));
  std::vector<Tree::Member> members;
  members.reserve(3);
  members.emplace_back("off", Tree::unsigned_int(pos.off));
  members.emplace_back("path", Tree::array(std::move(path)));
  members.emplace_back("story", story_to_json(pos.story));
  return Tree::object(std::move(members));
}

std::optional<doc::StoryRef> read_story_ref_json(const Tree& v) {
  if (v.kind() == Kind::string) {
    if (v.as_string() == "body") return doc::StoryRef::body();
    return std::nullopt;
  }
  if (v.kind() != Kind::object || v.members().size() != 1) return std::nullopt;
  const auto& [key, val] = v.members().front();
  if (key == "body" && val.is_null()) return doc::StoryRef::body();
  if (key == "part" && val.kind() == Kind::unsigned_ && val.as_unsigned() <= std::numeric_limits<uint32_t>::max())
    return doc::StoryRef::part(static_cast<uint32_t>(val.as_unsigned()));
  return std::nullopt;
}

namespace {

std::optional<doc::BlockPath> read_path(const Tree& v) {
  if (v.kind() != Kind::array) return std::nullopt;
  doc::BlockPath path;
  for (const Tree& i : v.items()) {
    if (i.kind() != Kind::unsigned_ || i.as_unsigned() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    path.push_back(static_cast<uint32_t>(i.as_unsigned()));
  }
  return path;
}

std::optional<doc::Pos> read_standard(const Tree* story, const Tree* path, const Tree* off) {
  if (!story || !path || !off || off->kind() != Kind::unsigned_) return std::nullopt;
  auto s = read_story_ref_json(*story);
  auto p = read_path(*path);
  if (!s || !p) return std::nullopt;
  return doc::Pos{*s, std::move(*p), static_cast<std::size_t>(off->as_unsigned())};
}

}  // namespace

std::optional<doc::Pos> pos_from_json(const Tree& v) {
  if (v.kind() == Kind::array && v.items().size() == 3) {
    const auto& it = v.items();
    return read_standard(&it[0], &it[1], &it[2]);
  }
  if (v.kind() != Kind::object) return std::nullopt;
  if (auto p = read_standard(v.find("story"), v.find("path"), v.find("off"))) return p;
  const Tree* block = v.find("block");
  if (!block || block->kind() != Kind::unsigned_ || block->as_unsigned() > std::numeric_limits<uint32_t>::max())
    return std::nullopt;
  const Tree* off = v.find("off");
  std::size_t o = off && off->kind() == Kind::unsigned_ ? static_cast<std::size_t>(off->as_unsigned()) : 0;
  return doc::Pos{doc::StoryRef::body(), {static_cast<uint32_t>(block->as_unsigned())}, o};
}

doc::StoryRef story_from_params(const Session& session, const Tree& params) {
  if (params.kind() == Kind::object)
    if (const Tree* s = params.find("story"))
      if (auto story = read_story_ref_json(*s)) return *story;
  return session.cur.focus.story;
}

Tree selection_result(const Session& session) {
  std::vector<Tree::Member> members;
  members.reserve(2);
  members.emplace_back("anchor", pos_to_json(session.cur.anchor));
  members.emplace_back("focus", pos_to_json(session.cur.focus));
  return Tree::object(std::move(members));
}

std::string result_number(double value) {
  char buf[40];
  std::size_t n = loom::json::format_f64(value, buf);
  std::string s(buf, n);
  if (auto e = s.find('e'); e != std::string::npos && e + 1 < s.size() && s[e + 1] != '-' && s[e + 1] != '+')
    s.insert(e + 1, 1, '+');
  return s;
}

namespace {

void write_result(std::string& out, const Tree& t, bool pretty, int level) {
  auto newline = [&](int l) {
    if (!pretty) return;
    out.push_back('\n');
    out.append(static_cast<std::size_t>(l) * 2, ' ');
  };
  switch (t.kind()) {
    case Kind::null: out += "null"; return;
    case Kind::boolean: out += t.as_bool() ? "true" : "false"; return;
    case Kind::unsigned_: out += std::to_string(t.as_unsigned()); return;
    case Kind::signed_: out += std::to_string(t.as_signed()); return;
    case Kind::floating: out += result_number(t.as_float()); return;
    case Kind::string: loom::json::append_escaped(out, t.as_string()); return;
    case Kind::array: {
      if (t.items().empty()) { out += "[]"; return; }
      out.push_back('[');
      bool first = true;
      for (const Tree& i : t.items()) {
        if (!first) out.push_back(',');
        first = false;
        newline(level + 1);
        write_result(out, i, pretty, level + 1);
      }
      newline(level);
      out.push_back(']');
      return;
    }
    case Kind::object: {
      if (t.members().empty()) { out += "{}"; return; }
      out.push_back('{');
      bool first = true;
      for (const auto& [k, v] : t.members()) {
        if (!first) out.push_back(',');
        first = false;
        newline(level + 1);
        loom::json::append_escaped(out, k);
        out += pretty ? ": " : ":";
        write_result(out, v, pretty, level + 1);
      }
      newline(level);
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

std::string result_compact(const Tree& result) {
  std::string out;
  write_result(out, result, false, 0);
  return out;
}

std::string result_pretty(const Tree& result) {
  std::string out;
  write_result(out, result, true, 0);
  return out;
}

}  // namespace penloom::engine
