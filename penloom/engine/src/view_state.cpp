// Layout keys, the proofing generation and the word before the caret.

#include "penloom/engine/view_state.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <atomic>

namespace penloom::engine {

namespace {

std::atomic<uint64_t>& generation() {
  static std::atomic<uint64_t> g{0};
  return g;
}

bool same_number(double a, double b) { return !(a < b) && !(b < a) && a == a && b == b; }

bool same_optional(const std::optional<double>& a, const std::optional<double>& b) {
  if (!a || !b) return !a && !b;
  return same_number(*a, *b);
}

bool is_word_char(UChar32 c) { return u_isalnum(c) || c == 0x2019 || c == '-'; }

}  // namespace

LayoutKey layout_key(const ViewState& view, uint64_t revision) {
  LayoutKey k;
  k.revision = revision;
  k.proofing_generation = proofing_generation();
  k.mode = view.read_mode ? ViewMode::read : view.mode;
  k.width = k.mode == ViewMode::read ? view.read_width : k.mode == ViewMode::web ? view.web_width : 800.0;
  k.height = view.read_mode ? view.read_height : 0;
  if (view.read_mode) k.read_spacing = view.read_line_spacing;
  if (k.mode == ViewMode::outline) k.outline = view.outline_state;
  k.display = view.display;
  return k;
}

bool layout_keys_match(const LayoutKey& a, const LayoutKey& b) {
  if (a.revision != b.revision || a.proofing_generation != b.proofing_generation || a.mode != b.mode) return false;
  if (a.mode != ViewMode::print && !same_number(a.width, b.width)) return false;
  return same_number(a.height, b.height) && same_optional(a.read_spacing, b.read_spacing) && a.outline == b.outline &&
         a.display == b.display;
}

uint64_t proofing_generation() { return generation().load(std::memory_order_acquire); }
void advance_proofing_generation() { generation().fetch_add(1, std::memory_order_acq_rel); }

std::optional<std::pair<std::size_t, std::size_t>> word_range_before(std::string_view text, std::size_t offset) {
  if (offset > text.size()) return std::nullopt;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t start = static_cast<int32_t>(offset);
  while (start > 0) {
    int32_t i = start;
    UChar32 c;
    U8_PREV(s, 0, i, c);
    if (c < 0 || !is_word_char(c)) break;
    start = i;
  }
  if (static_cast<std::size_t>(start) == offset) return std::nullopt;
  return std::pair{static_cast<std::size_t>(start), offset};
}

std::optional<std::pair<std::size_t, std::size_t>> word_range_before(std::string_view text, std::size_t offset,
                                                                     std::size_t known_start, std::size_t known_end) {
  if (offset > text.size() || known_end > offset || known_start > known_end) return word_range_before(text, offset);
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t start = static_cast<int32_t>(offset);
  const auto floor = static_cast<int32_t>(known_end);
  while (start > floor) {
    int32_t i = start;
    UChar32 c;
    U8_PREV(s, 0, i, c);
    if (c < 0 || !is_word_char(c)) break;
    start = i;
  }
  // Stepping over `known_end` means it was not a character boundary: read the whole word.
  if (start < floor) return word_range_before(text, offset);
  if (start == floor && known_start < known_end) start = static_cast<int32_t>(known_start);
  if (static_cast<std::size_t>(start) == offset) return std::nullopt;
  return std::pair{static_cast<std::size_t>(start), offset};
}

}  // namespace penloom::engine
