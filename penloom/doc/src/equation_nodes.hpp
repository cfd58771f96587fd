#pragma once
// Small shared pieces of the equation editing files: node lengths, locating a character offset
// in a list, following a caret path.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "penloom/doc/equation_caret.hpp"

namespace penloom::doc::math_edit {

using loom::math::MRun;

// Code points of UTF-8 text (continuation bytes are not counted).
std::size_t utf8_char_count(std::string_view text);
// A run's length is its code points; every other node counts 1.
std::size_t node_char_len(const MNode& node);
// The character offset at which node `index` begins (the list's length when past the end).
std::size_t offset_of_index(const MList& list, std::size_t index);

// Where a character offset falls in a list: before node `index` when `inner` is 0, otherwise
// `inner` characters into run `index`. An offset at or past the end gives the list's size.
struct ListLoc {
  std::size_t index = 0;
  std::size_t inner = 0;
};
ListLoc locate(const MList& list, std::size_t off);

// The list a path leads to, or null when a step does not resolve.
const MList* list_at(const MList& root, const std::vector<MathStep>& path);
MList* list_at_mut(MList& root, const std::vector<MathStep>& path);
// The structure node named by the last step of a non-empty path, with the list holding it.
struct PathNode {
  MList* parent = nullptr;
  MNode* node = nullptr;
};
PathNode last_step_node(MList& root, const std::vector<MathStep>& path);

inline bool is_run(const MNode& n) { return n.get_if<MRun>() != nullptr; }
// A structure with every visible slot empty (hidden slots do not count).
bool is_empty_structure(const MNode& node);
// Takes the contents of the node's visible slots, in navigation order, into one list.
MList take_visible_contents(MNode& node);

// The code point at character `index` of UTF-8 text (U+FFFD past the end).
char32_t char_at(std::string_view text, std::size_t index);
// The code point whose first byte is at `byte`.
char32_t decode_at(std::string_view text, std::size_t byte);
void append_utf8(std::string& out, char32_t c);

}  // namespace penloom::doc::math_edit
