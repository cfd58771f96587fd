#pragma once
// UTF-8 helpers. Text in this system is UTF-8 in std::string, and offsets are byte offsets that
// must fall on character boundaries. Validation follows the Unicode rules exactly: no overlong
// forms, no surrogates, nothing above U+10FFFF.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace loom::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Length in bytes of the valid sequence starting at `s[i]`, or 0 when none starts there.
std::size_t sequence_length(std::string_view s, std::size_t i) noexcept;

// Offset of the first byte that does not begin a valid sequence, or nothing when all is valid.
std::optional<std::size_t> first_invalid(std::string_view s) noexcept;
inline bool is_valid(std::string_view s) noexcept { return !first_invalid(s).has_value(); }

// The text with each maximal invalid subpart replaced by U+FFFD.
std::string to_valid(std::string_view s);

// True at 0, at the end, and before every byte that is not a continuation byte. Offsets past
// the end are not boundaries.
inline bool is_char_boundary(std::string_view s, std::size_t off) noexcept {
  if (off == 0 || off == s.size()) return true;
  if (off > s.size()) return false;
  return (static_cast<unsigned char>(s[off]) & 0xC0) != 0x80;
}
// The nearest boundary at or before `off` (clamped to the end).
std::size_t floor_char_boundary(std::string_view s, std::size_t off) noexcept;
// The nearest boundary at or after `off` (clamped to the end).
std::size_t ceil_char_boundary(std::string_view s, std::size_t off) noexcept;

// Appends the encoding of `cp` (which must be a scalar value).
void append(std::string& out, char32_t cp);

// Decodes the character at `i` and advances `i` past it; a byte that starts no valid sequence
// decodes as U+FFFD and advances by one.
char32_t decode(std::string_view s, std::size_t& i) noexcept;

// Number of characters in valid text.
std::size_t count_chars(std::string_view s) noexcept;

// Iteration over the code points of text (invalid bytes as U+FFFD): `for (char32_t c : CodePoints(text))`.
class CodePoints {
 public:
  explicit CodePoints(std::string_view s) noexcept : s_(s) {}
  class iterator {
   public:
    iterator(std::string_view s, std::size_t i) noexcept : s_(s), i_(i) {}
    char32_t operator*() const noexcept {
      std::size_t j = i_;
      return decode(s_, j);
    }
    iterator& operator++() noexcept {
      decode(s_, i_);
      return *this;
    }
    std::size_t offset() const noexcept { return i_; }
    bool operator==(const iterator& o) const noexcept { return i_ == o.i_; }

   private:
    std::string_view s_;
    std::size_t i_;
  };
  iterator begin() const noexcept { return {s_, 0}; }
  iterator end() const noexcept { return {s_, s_.size()}; }

 private:
  std::string_view s_;
};

}  // namespace loom::utf8
