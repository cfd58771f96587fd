#pragma once
// The equation caret: a path of (node, slot) steps from an equation's root node list down to the
// list that holds the caret, and an offset in characters within that list (a run counts the code
// points of its text, every other node counts 1).
//
// Every operation takes the root list and a caret and first brings the caret to normal form, so a
// caret kept from an older tree lands at the nearest place that still exists: just before the
// structure it can no longer enter, or at the end of a list that became shorter. Moves return
// none when there is nowhere to go in their direction; nothing here fails otherwise, and nothing
// keeps state between calls. Paths are followed at most 64 steps deep.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "loom/json/record.hpp"
#include "loom/math/tree.hpp"

namespace penloom::doc::math_edit {

using loom::math::MList;
using loom::math::MNode;

// Caret steps followed at most: equation readers build no deeper trees, and a longer path from
// outside is cut rather than walked.
inline constexpr std::size_t kMaxCaretSteps = 64;
// The slot-path list of "next" and "prev": lists deeper than this are not visited, and at most
// this many paths are collected, so a hostile equation cannot make a jump cost more.
inline constexpr std::size_t kMaxSlotPathDepth = 64;
inline constexpr std::size_t kMaxSlotPaths = 10000;

// One step of a caret path: the index of a structure node in the current list and the number of
// the child slot entered.
struct MathStep {
  uint32_t node = 0;
  uint32_t child = 0;
  friend bool operator==(const MathStep&, const MathStep&) = default;
};
// JSON: a two-element array [node, child].
struct MathStepJsonCodec {
  static bool read(loom::json::In& in, MathStep& v);
  static void write(loom::json::Writer& w, const MathStep& v);
};
MathStepJsonCodec json_codec(const MathStep*);

struct MathPos {
  std::vector<MathStep> path;  // outermost first
  uint64_t off = 0;            // characters into the list the path leads to
  friend bool operator==(const MathPos&, const MathPos&) = default;
};
// JSON: {"path": [[node, child], ...], "off": n}.
LOOM_JSON_COMPILED(MathPos)

// The list of a node's child slot: `Frac` 0 num, 1 den; `Script` 0 base, 1 sub, 2 sup; `Rad` 0 deg,
// 1 e; `Nary` 0 sub, 1 sup, 2 e; `Delim` the k-th element; `Func` 0 name, 1 e; `Lim` 0 e, 1 lim;
// `EqArr` the k-th row; `Matrix` the k-th cell counted row by row; the others 0 e. None for a
// slot the node does not have, and for every slot of a run.
const MList* child_list(const MNode& node, uint32_t slot);
MList* child_list_mut(MNode& node, uint32_t slot);
// The slots moves visit, in navigation order: hidden degrees and limits and the absent script of
// a one-script `Script` are left out; a pre-script visits its scripts before its base.
std::vector<uint32_t> nav_slots(const MNode& node);

// Length of a node list in characters.
std::size_t list_char_len(const MList& list);
// Byte offset of character `index` in UTF-8 `text`; the byte length when `index` is past the end.
std::size_t char_to_byte(std::string_view text, std::size_t index);

MathPos normalize_pos(const MList& root, const MathPos& caret);
std::optional<MathPos> move_right(const MList& root, const MathPos& caret);
std::optional<MathPos> move_left(const MList& root, const MathPos& caret);
std::optional<MathPos> move_vertical(const MList& root, const MathPos& caret, bool up);
// Two stages: to the start (end) of the caret's own list, then of the root list.
MathPos move_home_end(const MList& root, const MathPos& caret, bool to_end);
// The next (previous) empty slot of the equation in navigation order, wrapping around.
std::optional<MathPos> jump_to_empty_slot(const MList& root, const MathPos& caret, bool backwards);

}  // namespace penloom::doc::math_edit
