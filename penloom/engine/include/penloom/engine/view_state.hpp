#pragma once
// The per-document view (mode, Read Mode, zoom, widths, outline state, display switches) and the
// key a layout of the active document is made under: two layouts answer the same request when
// their keys match, so a command that only moves the caret or switches between two views of an
// unchanged document never lays out again.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/base/enum_names.hpp"

namespace penloom::engine {

enum class ViewMode : uint8_t { print, web, draft, read, outline };
LOOM_ENUM_NAMES(ViewMode, "ViewMode", "print", "web", "draft", "read", "outline");

struct OutlineState {
  std::vector<std::vector<uint32_t>> collapsed;  // paragraph paths, sorted before use
  std::optional<uint8_t> shown_levels;
  friend bool operator==(const OutlineState&, const OutlineState&) = default;
};

// The display switches that change what is laid out.
struct DisplayFlags {
  bool field_codes = false;
  bool markup_balloons = false;
  bool markup_inline = true;
  bool hidden_text = false;
  bool context_numerals = false;
  friend bool operator==(const DisplayFlags&, const DisplayFlags&) = default;
};

struct ViewState {
  ViewMode mode = ViewMode::print;
  bool read_mode = false;
  double zoom = 1.0;
  double web_width = 800.0;
  double read_width = 300.0;
  double read_height = 500.0;
  double read_text_size = 1.0;
  std::optional<double> read_column_width;
  std::optional<double> read_line_spacing;
  OutlineState outline_state;
  // Switches that change nothing laid out.
  bool ruler = false;
  bool gridlines = false;
  bool table_gridlines = true;
  bool focus = false;
  bool white_space = true;
  bool page_color = true;
  bool marks = false;
  bool full_screen_view = false;
  bool nav_pane = false;
  bool dark_mode = false;
  bool styles_pane = false;
  bool comments_pane = false;
  bool accessibility_pane = false;
  bool alt_text_pane = false;
  bool format_shape_pane = false;
  bool full_screen = false;
  bool show_markup = true;
  DisplayFlags display;
};

struct LayoutKey {
  uint64_t revision = 0;
  uint64_t proofing_generation = 0;
  ViewMode mode = ViewMode::print;  // read while Read Mode is on
  double width = 800.0;
  double height = 0;
  std::optional<double> read_spacing;
  std::optional<OutlineState> outline;
  DisplayFlags display;
};

// The key of a layout of a document at `revision` in `view`.
LayoutKey layout_key(const ViewState& view, uint64_t revision);
// Field by field; the width only outside print mode; numbers as numbers (a NaN never matches).
bool layout_keys_match(const LayoutKey& a, const LayoutKey& b);

// The process-wide proofing generation: it changes whenever the spelling dictionaries or the
// user's own words change, so that spelling marks are laid out anew.
uint64_t proofing_generation();
void advance_proofing_generation();

// The word that ends at `offset` (letters, digits, U+2019 and "-"), as a byte range.
std::optional<std::pair<std::size_t, std::size_t>> word_range_before(std::string_view text, std::size_t offset);
// The same, when the word that ends at `known_end` is known to start at `known_start` and the
// text before `known_end` is unchanged since: only the characters from `known_end` to `offset`
// are read, so typing at the end of a long word costs what was typed.
std::optional<std::pair<std::size_t, std::size_t>> word_range_before(std::string_view text, std::size_t offset,
                                                                     std::size_t known_start, std::size_t known_end);

}  // namespace penloom::engine
