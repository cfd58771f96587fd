// Routines shared by command families and the dispatcher.

#include "penloom/engine/session_utilities.hpp"

#include <algorithm>
#include <deque>
#include <set>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

using loom::json::Tree;

namespace {

constexpr std::size_t kMaxCodeDigits = 6;

int severity_rank(const Tree& finding) {
  const Tree* kind = finding.kind() == loom::json::Kind::object ? finding.find("kind") : nullptr;
  if (!kind || kind->kind() != loom::json::Kind::string) return 2;
  if (kind->as_string() == "error") return 0;
  if (kind->as_string() == "warning") return 1;
  return 2;
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool is_boundary(std::string_view s, std::size_t i) {
  return i <= s.size() && (i == s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80);
}

}  // namespace

Tree document_entry_json(const DocState& state, std::string_view title, bool active) {
  Tree out = Tree::object();
  out.insert("active", Tree::boolean(active));
  out.insert("dirty", Tree::boolean(state.dirty));
  out.insert("id", Tree::unsigned_int(state.id));
  out.insert("path", state.path ? Tree::string(*state.path) : Tree());
  out.insert("title", Tree::string(std::string(title)));
  return out;
}

std::vector<uint32_t> comment_thread_ids(const std::map<uint32_t, doc::Comment>& comments, uint32_t id) {
  std::map<uint32_t, std::vector<uint32_t>> replies;  // ids ascending: the map's order
  for (const auto& [cid, c] : comments)
    if (c.parent) replies[*c.parent].push_back(cid);
  std::vector<uint32_t> out{id};
  std::set<uint32_t> seen{id};
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto it = replies.find(out[i]);
    if (it == replies.end()) continue;
    for (uint32_t r : it->second)
      if (seen.insert(r).second) out.push_back(r);
  }
  return out;
}

bool severity_order(const Tree& a, const Tree& b) { return severity_rank(a) < severity_rank(b); }

bool named_path_order(const std::pair<std::string, std::filesystem::path>& a,
                      const std::pair<std::string, std::filesystem::path>& b) {
  const std::string la = loom::ascii_lowercase(a.first), lb = loom::ascii_lowercase(b.first);
  if (la != lb) return la < lb;
  return std::lexicographical_compare(a.second.begin(), a.second.end(), b.second.begin(), b.second.end());
}

bool name_equals_ignoring_case(std::string_view text, const std::optional<std::string>& name) {
  return name && loom::ascii_iequals(text, *name);
}

std::optional<std::string> match_field_name(const std::vector<std::string>& candidates,
                                            const std::vector<std::string>& wanted) {
  for (const std::string& c : candidates) {
    std::string bare;
    for (char ch : c)
      if (ch != ' ' && ch != '_') bare += ch;
    for (const std::string& w : wanted)
      if (loom::ascii_iequals(bare, w)) return c;
  }
  return std::nullopt;
}

std::optional<char32_t> read_character_code(std::string_view text) {
  if (text.empty() || text.size() > kMaxCodeDigits || !std::all_of(text.begin(), text.end(), is_hex)) return std::nullopt;
  uint32_t v = 0;
  for (char c : text) v = v * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(v);
}

std::optional<std::pair<std::string, std::size_t>> code_before_caret(std::string_view text,
                                                                    const std::vector<std::size_t>& starts) {
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
    const std::size_t at = *it;
    if (!is_boundary(text, at)) continue;
    auto c = read_character_code(text.substr(at));
    if (!c) continue;
    std::string ch;
    loom::utf8::append(ch, *c);
    std::size_t start = at;
    if (start >= 2 && (text[start - 2] == 'U' || text[start - 2] == 'u') && text[start - 1] == '+') start -= 2;
    return std::pair{std::move(ch), start};
  }
  return std::nullopt;
}

std::string file_name_text(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  return name.empty() ? path.string() : name.string();
}

std::pair<std::size_t, std::size_t> points_inside_polygon(const std::vector<Point>& points, std::size_t step,
                                                          const std::vector<Point>& polygon) {
  std::size_t counted = 0, inside = 0;
  if (step == 0) step = 1;
  for (std::size_t i = 0; i < points.size(); i += step) {
    ++counted;
    const Point& p = points[i];
    bool in = false;
    for (std::size_t k = 0; k < polygon.size(); ++k) {
      const Point& a = polygon[(k + polygon.size() - 1) % polygon.size()];
      const Point& b = polygon[k];
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
    inside += in;
  }
  return {counted, inside};
}

Rect square_up(const Rect& r) {
  const double larger = std::max(r.width, r.height), smaller = std::min(r.width, r.height);
  if (larger * 0.12 < larger - smaller) return r;
  const double side = (r.width + r.height) / 2;
  return Rect{r.x + (r.width - side) / 2, r.y + (r.height - side) / 2, side, side};
}

Tree params_for_record(const Tree& params) {
  if (params.kind() != loom::json::Kind::object || !params.find("password")) return params;
  Tree copy = Tree::object();
  for (const auto& [k, v] : params.members())
    if (k != "password") copy.insert(k, v);
  return copy;
}

SelectionIdentity selection_identity(const DocState& state) {
  SelectionIdentity id{state.anchor, state.focus, std::nullopt};
  if (state.equation_editing) id.equation = std::pair{state.equation_editing->path, state.equation_editing->stamp};
  return id;
}

}  // namespace penloom::engine
