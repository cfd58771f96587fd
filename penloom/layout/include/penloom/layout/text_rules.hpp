#pragma once
// Text rules layout applies on top of the Unicode algorithms: break opportunities (UAX #14 from
// ICU with this system's corrections for addresses, hyphens, spaces, East Asian kinsoku and word
// wrap off), bidirectional levels (UAX #9 from ICU) and the visual order of a line.

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace penloom::layout {

// Offsets after which a line may end, sorted and unique (byte offsets into `text`). `removed`
// lists sorted (start, end) ranges the view hides: opportunities are computed as if they were
// absent and mapped back.
std::vector<uint64_t> break_opportunities(std::string_view text, std::span<const std::pair<uint32_t, uint32_t>> removed,
                                          bool kinsoku, bool word_wrap);
// False when the character at `offset` may not start a line or the one before it may not end one.
bool kinsoku_break_allowed(std::string_view text, size_t offset);
// Kinsoku on: drop forbidden opportunities; off: allow breaks between ideographs; word wrap off:
// allow breaks between word characters. Sorts and removes duplicates.
void apply_cjk_break_rules(std::string_view text, std::vector<uint64_t>& breaks, bool kinsoku, bool word_wrap);

// One embedding level per byte. A right-to-left paragraph has base level 1; otherwise levels are
// computed only when the text holds a strong right-to-left character above U+058F, and the list
// is empty when it holds none (all left to right).
std::vector<uint8_t> paragraph_bidi_levels(std::string_view text, bool rtl_paragraph);
// The visual order of runs with these levels (rule L2): indices into `levels`, left to right.
std::vector<uint32_t> visual_order(std::span<const uint8_t> levels);

// East Asian character classes shared by breaks, faces and grid spacing.
bool is_cjk(uint32_t c);
bool is_cjk_or_hangul(uint32_t c);
bool is_word_char(uint32_t c);
bool is_east_asian_alnum(uint32_t c);
bool is_non_east_asian_letter(uint32_t c);

}  // namespace penloom::layout
