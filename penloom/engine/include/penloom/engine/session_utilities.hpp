#pragma once
// Small routines several command families share: an open document's entry, comment threads,
// orderings and name matching, the Alt+X character code before the caret, file names, the
// geometry checks of ink, and the parameter copy the dispatcher remembers for repeating.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/json/value.hpp"
#include "penloom/doc/position.hpp"
#include "penloom/doc/records.hpp"

namespace penloom::engine {

struct DocState;

// {"id", "title", "path" (or null), "dirty", "active"}.
loom::json::Tree document_entry_json(const DocState& state, std::string_view title, bool active);

// The id followed by its replies, transitively, breadth first; each comment's replies in id order.
std::vector<uint32_t> comment_thread_ids(const std::map<uint32_t, doc::Comment>& comments, uint32_t id);

// Findings ordered by "kind": "error", then "warning", then anything else.
bool severity_order(const loom::json::Tree& a, const loom::json::Tree& b);
// Named files ordered by lower-cased name, then by path component by component.
bool named_path_order(const std::pair<std::string, std::filesystem::path>& a,
                      const std::pair<std::string, std::filesystem::path>& b);
bool name_equals_ignoring_case(std::string_view text, const std::optional<std::string>& name);
// The first candidate that, without spaces and underscores, equals a wanted name (ASCII case
// ignored).
std::optional<std::string> match_field_name(const std::vector<std::string>& candidates,
                                            const std::vector<std::string>& wanted);

// The character a whole text names as a hexadecimal code (1 to 6 digits, a scalar value).
std::optional<char32_t> read_character_code(std::string_view text);
// For the last candidate start from which the rest of the paragraph text reads as a character
// code: the character and the start, moved back over a "U+" or "u+" just before it.
std::optional<std::pair<std::string, std::size_t>> code_before_caret(std::string_view text,
                                                                    const std::vector<std::size_t>& starts);
// A path's last component, or the whole path without one.
std::string file_name_text(const std::filesystem::path& path);

struct Point {
  double x = 0, y = 0;
};
// (points counted, points inside) over every step-th point, by the even-odd rule.
std::pair<std::size_t, std::size_t> points_inside_polygon(const std::vector<Point>& points, std::size_t step,
                                                          const std::vector<Point>& polygon);
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};
// A nearly square rectangle made square about its centre.
Rect square_up(const Rect& r);

// What identifies the selection when the dispatcher compares before and after a command: while
// an equation is being edited, the caret's cell path in it and the editing stamp; otherwise the
// anchor and focus (kept in both cases, for putting the selection back).
struct SelectionIdentity {
  doc::Pos anchor;
  doc::Pos focus;
  std::optional<std::pair<std::vector<std::pair<uint64_t, uint64_t>>, uint64_t>> equation;
  friend bool operator==(const SelectionIdentity& a, const SelectionIdentity& b) {
    if (a.equation || b.equation) return a.equation == b.equation;
    return a.anchor == b.anchor && a.focus == b.focus;
  }
};
SelectionIdentity selection_identity(const DocState& state);

// A deep copy of the parameters without a top-level "password" member.
loom::json::Tree params_for_record(const loom::json::Tree& params);

}  // namespace penloom::engine
