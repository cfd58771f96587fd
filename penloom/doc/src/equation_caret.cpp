// The equation caret: child slots, normal form and the eight moves.

#include "penloom/doc/equation_caret.hpp"

#include <algorithm>
#include <type_traits>

#include "equation_nodes.hpp"
#include "loom/json/record.hpp"

namespace penloom::doc::math_edit {

namespace lm = loom::math;
namespace lj = loom::json;

// ---- JSON

bool MathStepJsonCodec::read(lj::In& in, MathStep& v) {
  std::array<uint32_t, 2> a{};
  if (!lj::Codec<std::array<uint32_t, 2>>::read(in, a)) return false;
  v = MathStep{a[0], a[1]};
  return true;
}
void MathStepJsonCodec::write(lj::Writer& w, const MathStep& v) {
  lj::Codec<std::array<uint32_t, 2>>::write(w, std::array<uint32_t, 2>{v.node, v.child});
}

inline constexpr lj::Field math_pos_json[] = {lj::field<&MathPos::path>("path", lj::req),
                                              lj::field<&MathPos::off>("off", lj::req)};
constexpr lj::RecordDesc json_record(const MathPos*) { return lj::record("MathPos", math_pos_json); }
LOOM_JSON_DEFINE(MathPos)

// ---- text and node lengths

std::size_t utf8_char_count(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::size_t char_to_byte(std::string_view text, std::size_t index) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (seen == index) return i;
    ++seen;
  }
  return text.size();
}

char32_t char_at(std::string_view text, std::size_t index) { return decode_at(text, char_to_byte(text, index)); }

char32_t decode_at(std::string_view text, std::size_t b) {
  if (b >= text.size()) return U'\uFFFD';
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char c = s[b];
  int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
  char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k <= extra && b + k < text.size(); ++k) cp = (cp << 6) | (s[b + k] & 0x3F);
  return cp;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::size_t node_char_len(const MNode& node) {
  if (const auto* r = node.get_if<MRun>()) return utf8_char_count(r->text);
  return 1;
}

std::size_t list_char_len(const MList& list) {
  std::size_t n = 0;
  for (const MNode& node : list) n += node_char_len(node);
  return n;
}

std::size_t offset_of_index(const MList& list, std::size_t index) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < index && i < list.size(); ++i) n += node_char_len(list[i]);
  return n;
}

ListLoc locate(const MList& list, std::size_t off) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::size_t len = node_char_len(list[i]);
    if (off < start + len) return {i, off - start};
    start += len;
  }
  return {list.size(), 0};
}

// ---- slots

namespace {

template <class N> using ListOf = std::conditional_t<std::is_const_v<N>, const MList, MList>;

template <class N> ListOf<N>* child_list_impl(N& node, uint32_t slot) {
  using L = ListOf<N>;
  return std::visit(
      [&](auto& n) -> L* {
        using T = std::remove_cvref_t<decltype(n)>;
        if constexpr (std::is_same_v<T, lm::MRun>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, lm::MFrac>) {
          return slot == 0 ? &n.num : slot == 1 ? &n.den : nullptr;
        } else if constexpr (std::is_same_v<T, lm::MScript>) {
          return slot == 0 ? &n.base : slot == 1 ? &n.sub : slot == 2 ? &n.sup : nullptr;
        } else if constexpr (std::is_same_v<T, lm::MRad>) {
          return slot == 0 ? &n.deg : slot == 1 ? &n.e : nullptr;
        } else if constexpr (std::is_same_v<T, lm::MNary>) {
          return slot == 0 ? &n.sub : slot == 1 ? &n.sup : slot == 2 ? &n.e : nullptr;
        } else if constexpr (std::is_same_v<T, lm::MDelim>) {
          return slot < n.elems.size() ? &n.elems[slot] : nullptr;
        } else if constexpr (std::is_same_v<T, lm::MFunc>) {
          return slot == 0 ? &n.name : slot == 1 ? &n.e : nullptr;
        } else if constexpr (std::is_same_v<T, lm::MLim>) {
          return slot == 0 ? &n.e : slot == 1 ? &n.lim : nullptr;
        } else if constexpr (std::is_same_v<T, lm::MEqArr>) {
          return slot < n.rows.size() ? &n.rows[slot] : nullptr;
        } else if constexpr (std::is_same_v<T, lm::MMatrix>) {
          std::size_t k = slot;
          for (auto& row : n.rows) {
            if (k < row.size()) return &row[k];
            k -= row.size();
          }
          return nullptr;
        } else {
          return slot == 0 ? &n.e : nullptr;
        }
      },
      node.base());
}

std::vector<uint32_t> range_slots(std::size_t n) {
  std::vector<uint32_t> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<uint32_t>(i));
  return out;
}

std::size_t matrix_cells(const lm::MMatrix& m) {
  std::size_t n = 0;
  for (const auto& row : m.rows) n += row.size();
  return n;
}

}  // namespace

const MList* child_list(const MNode& node, uint32_t slot) { return child_list_impl(node, slot); }
MList* child_list_mut(MNode& node, uint32_t slot) { return child_list_impl(node, slot); }

std::vector<uint32_t> nav_slots(const MNode& node) {
  return std::visit(
      [](const auto& n) -> std::vector<uint32_t> {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, lm::MRun>) {
          return {};
        } else if constexpr (std::is_same_v<T, lm::MFrac> || std::is_same_v<T, lm::MFunc> ||
                             std::is_same_v<T, lm::MLim>) {
          return {0, 1};
        } else if constexpr (std::is_same_v<T, lm::MScript>) {
          switch (n.kind) {
            case lm::ScriptKind::sup: return {0, 2};
            case lm::ScriptKind::sub: return {0, 1};
            case lm::ScriptKind::subSup: return {0, 1, 2};
            case lm::ScriptKind::pre: return {1, 2, 0};
          }
          return {0};
        } else if constexpr (std::is_same_v<T, lm::MRad>) {
          if (n.deg_hide) return {1};
          return {0, 1};
        } else if constexpr (std::is_same_v<T, lm::MNary>) {
          std::vector<uint32_t> out;
          if (!n.sub_hide) out.push_back(0);
          if (!n.sup_hide) out.push_back(1);
          out.push_back(2);
          return out;
        } else if constexpr (std::is_same_v<T, lm::MDelim>) {
          return range_slots(n.elems.size());
        } else if constexpr (std::is_same_v<T, lm::MEqArr>) {
          return range_slots(n.rows.size());
        } else if constexpr (std::is_same_v<T, lm::MMatrix>) {
          return range_slots(matrix_cells(n));
        } else {
          return {0};
        }
      },
      node.base());
}

bool is_empty_structure(const MNode& node) {
  if (is_run(node)) return false;
  for (uint32_t s : nav_slots(node))
    if (const MList* l = child_list(node, s); l && !l->empty()) return false;
  return true;
}

MList take_visible_contents(MNode& node) {
  MList out;
  for (uint32_t s : nav_slots(node)) {
    if (MList* l = child_list_mut(node, s)) {
      for (MNode& c : *l) out.push_back(std::move(c));
      l->clear();
    }
  }
  return out;
}

// ---- paths

const MList* list_at(const MList& root, const std::vector<MathStep>& path) {
  const MList* list = &root;
  for (const MathStep& st : path) {
    if (st.node >= list->size()) return nullptr;
    list = child_list((*list)[st.node], st.child);
    if (!list) return nullptr;
  }
  return list;
}

MList* list_at_mut(MList& root, const std::vector<MathStep>& path) {
  MList* list = &root;
  for (const MathStep& st : path) {
    if (st.node >= list->size()) return nullptr;
    list = child_list_mut((*list)[st.node], st.child);
    if (!list) return nullptr;
  }
  return list;
}

PathNode last_step_node(MList& root, const std::vector<MathStep>& path) {
  if (path.empty()) return {};
  std::vector<MathStep> prefix(path.begin(), path.end() - 1);
  MList* parent = list_at_mut(root, prefix);
  if (!parent || path.back().node >= parent->size()) return {};
  return {parent, &(*parent)[path.back().node]};
}

// ---- normal form and moves

MathPos normalize_pos(const MList& root, const MathPos& caret) {
  MathPos out;
  const MList* list = &root;
  const std::size_t steps = std::min(caret.path.size(), kMaxCaretSteps);
  for (std::size_t i = 0; i < steps; ++i) {
    const MathStep st = caret.path[i];
    const MList* child = st.node < list->size() ? child_list((*list)[st.node], st.child) : nullptr;
    if (!child) {
      out.off = st.node < list->size() ? offset_of_index(*list, st.node) : list_char_len(*list);
      return out;
    }
    out.path.push_back(st);
    list = child;
  }
  out.off = std::min<uint64_t>(caret.off, list_char_len(*list));
  return out;
}

namespace {

// The node of the last path step, read-only.
const MNode* step_node(const MList& root, const std::vector<MathStep>& path, std::size_t level,
                       const MList** holder = nullptr) {
  std::vector<MathStep> prefix(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(level));
  const MList* parent = list_at(root, prefix);
  if (!parent || path[level].node >= parent->size()) return nullptr;
  if (holder) *holder = parent;
  return &(*parent)[path[level].node];
}

}  // namespace

std::optional<MathPos> move_right(const MList& root, const MathPos& caret) {
  MathPos p = normalize_pos(root, caret);
  const MList* list = list_at(root, p.path);
  if (!list) return std::nullopt;
  if (p.off < list_char_len(*list)) {
    const ListLoc loc = locate(*list, p.off);
    const MNode& node = (*list)[loc.index];
    if (loc.inner == 0 && !is_run(node)) {
      const auto slots = nav_slots(node);
      if (!slots.empty()) {
        p.path.push_back({static_cast<uint32_t>(loc.index), slots.front()});
        p.off = 0;
        return p;
      }
    }
    p.off += 1;
    return p;
  }
  if (p.path.empty()) return std::nullopt;
  const MList* parent = nullptr;
  const MNode* node = step_node(root, p.path, p.path.size() - 1, &parent);
  if (!node) return std::nullopt;
  const auto slots = nav_slots(*node);
  auto it = std::find(slots.begin(), slots.end(), p.path.back().child);
  if (it != slots.end() && it + 1 != slots.end()) {
    p.path.back().child = *(it + 1);
    p.off = 0;
    return p;
  }
  const uint32_t n = p.path.back().node;
  p.path.pop_back();
  p.off = offset_of_index(*parent, n) + 1;
  return p;
}

std::optional<MathPos> move_left(const MList& root, const MathPos& caret) {
  MathPos p = normalize_pos(root, caret);
  const MList* list = list_at(root, p.path);
  if (!list) return std::nullopt;
  if (p.off > 0) {
    const ListLoc loc = locate(*list, p.off - 1);
    const MNode& node = (*list)[loc.index];
    if (!is_run(node)) {
      const auto slots = nav_slots(node);
      if (!slots.empty()) {
        p.path.push_back({static_cast<uint32_t>(loc.index), slots.back()});
        p.off = list_char_len(*child_list(node, slots.back()));
        return p;
      }
    }
    p.off -= 1;
    return p;
  }
  if (p.path.empty()) return std::nullopt;
  const MList* parent = nullptr;
  const MNode* node = step_node(root, p.path, p.path.size() - 1, &parent);
  if (!node) return std::nullopt;
  const auto slots = nav_slots(*node);
  auto it = std::find(slots.begin(), slots.end(), p.path.back().child);
  if (it != slots.end() && it != slots.begin()) {
    p.path.back().child = *(it - 1);
    p.off = list_char_len(*child_list(*node, *(it - 1)));
    return p;
  }
  const uint32_t n = p.path.back().node;
  p.path.pop_back();
  p.off = offset_of_index(*parent, n);
  return p;
}

namespace {

// The slot a node offers above (or below) slot `s`, if any.
std::optional<uint32_t> vertical_target(const MNode& node, uint32_t s, bool up) {
  using K = lm::ScriptKind;
  if (const auto* f = node.get_if<lm::MFrac>()) {
    (void)f;
    if (s == 0 && !up) return 1;
    if (s == 1 && up) return 0;
  } else if (const auto* sc = node.get_if<lm::MScript>()) {
    if (sc->kind == K::sub) {
      if (s == 0 && !up) return 1;
    } else if (sc->kind == K::sup) {
      if (s == 0 && up) return 2;
    } else {
      if (s == 0) return up ? 2u : 1u;
      if (s == 1 && up) return 2;
      if (s == 2 && !up) return 1;
    }
  } else if (const auto* n = node.get_if<lm::MNary>()) {
    if (s == 0 && up && !n->sup_hide) return 1;
    if (s == 1 && !up && !n->sub_hide) return 0;
  } else if (const auto* l = node.get_if<lm::MLim>()) {
    // The limit sits above the base when `upper` is set, below otherwise.
    if (s == 0 && up == l->upper) return 1;
    if (s == 1 && up != l->upper) return 0;
  } else if (const auto* a = node.get_if<lm::MEqArr>()) {
    if (up && s > 0 && s - 1 < a->rows.size()) return s - 1;
    if (!up && s + 1 < a->rows.size()) return s + 1;
  } else if (const auto* m = node.get_if<lm::MMatrix>()) {
    std::size_t k = s, r = 0;
    while (r < m->rows.size() && k >= m->rows[r].size()) k -= m->rows[r++].size();
    if (r >= m->rows.size()) return std::nullopt;
    if (up && r == 0) return std::nullopt;
    const std::size_t t = up ? r - 1 : r + 1;
    if (t >= m->rows.size() || m->rows[t].empty()) return std::nullopt;
    std::size_t before = 0;
    for (std::size_t i = 0; i < t; ++i) before += m->rows[i].size();
    return static_cast<uint32_t>(before + std::min(k, m->rows[t].size() - 1));
  }
  return std::nullopt;
}

}  // namespace

std::optional<MathPos> move_vertical(const MList& root, const MathPos& caret, bool up) {
  const MathPos p = normalize_pos(root, caret);
  for (std::size_t level = p.path.size(); level-- > 0;) {
    const MNode* node = step_node(root, p.path, level);
    if (!node) return std::nullopt;
    const auto t = vertical_target(*node, p.path[level].child, up);
    if (!t) continue;
    const MList* target = child_list(*node, *t);
    if (!target) continue;
    MathPos out;
    out.path.assign(p.path.begin(), p.path.begin() + static_cast<std::ptrdiff_t>(level) + 1);
    out.path.back().child = *t;
    const std::size_t len = list_char_len(*target);
    out.off = level + 1 == p.path.size() ? std::min<uint64_t>(p.off, len) : len;
    return out;
  }
  return std::nullopt;
}

MathPos move_home_end(const MList& root, const MathPos& caret, bool to_end) {
  MathPos p = normalize_pos(root, caret);
  const MList* list = list_at(root, p.path);
  const std::size_t len = list ? list_char_len(*list) : 0;
  if (!to_end) {
    if (p.off == 0 && !p.path.empty()) p.path.clear();
    p.off = 0;
    return p;
  }
  if (p.off < len || p.path.empty()) {
    p.off = len;
    return p;
  }
  p.path.clear();
  p.off = list_char_len(root);
  return p;
}

namespace {

struct SlotPath {
  std::vector<MathStep> path;
  bool empty = false;
};

void collect_slot_paths(const MList& list, std::vector<MathStep>& prefix, std::size_t depth,
                        std::vector<SlotPath>& out) {
  if (depth > kMaxSlotPathDepth || out.size() >= kMaxSlotPaths) return;
  out.push_back({prefix, list.empty()});
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (uint32_t s : nav_slots(list[i])) {
      const MList* child = child_list(list[i], s);
      if (!child) continue;
      prefix.push_back({static_cast<uint32_t>(i), s});
      collect_slot_paths(*child, prefix, depth + 1, out);
      prefix.pop_back();
      if (out.size() >= kMaxSlotPaths) return;
    }
  }
}

}  // namespace

std::optional<MathPos> jump_to_empty_slot(const MList& root, const MathPos& caret, bool backwards) {
  const MathPos p = normalize_pos(root, caret);
  std::vector<SlotPath> all;
  std::vector<MathStep> prefix;
  collect_slot_paths(root, prefix, 0, all);
  std::size_t here = 0;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].path == p.path) {
      here = i;
      break;
    }
  std::optional<std::size_t> first, last, after, before;
  for (std::size_t i = 1; i < all.size(); ++i) {
    if (!all[i].empty) continue;
    if (!first) first = i;
    last = i;
    if (i > here && !after) after = i;
    if (i < here) before = i;
  }
  if (!first) return std::nullopt;
  const std::size_t pick = backwards ? before.value_or(*last) : after.value_or(*first);
  return MathPos{all[pick].path, 0};
}

}  // namespace penloom::doc::math_edit
