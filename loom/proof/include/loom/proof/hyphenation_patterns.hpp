#pragma once
// Liang hyphenation patterns in the TeX pattern-file form, compiled into a lookup table.
//
// Letters get 6-bit codes (at most 61 besides the word-boundary full stop); a pattern of up to 20
// letters is one 128-bit key, so the priorities of an n-letter word cost at most 20 probes per
// position. Compilation never fails: patterns and lines it cannot use are skipped. A compiled
// set is read-only and may be shared between threads.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace loom::proof {

struct PatternKey {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
  bool operator==(const PatternKey&) const = default;
};

struct PatternKeyHash {
  std::size_t operator()(const PatternKey& k) const noexcept {
    return static_cast<std::size_t>((k.hi * 0x9E3779B97F4A7C15ull) ^ k.lo);
  }
};

inline constexpr std::size_t kMaxPatternLetters = 20;
inline constexpr std::uint8_t kMaxLetterCode = 62;

struct HyphenationPatterns {
  std::vector<std::pair<char32_t, std::uint8_t>> other_letter_codes;
  std::array<std::uint8_t, 128> ascii_letter_codes{};
  std::uint8_t next_letter_code = 2;
  std::unordered_map<PatternKey, std::vector<std::uint8_t>, PatternKeyHash> patterns;
  std::map<std::string, std::vector<std::uint32_t>> exceptions;
  std::uint32_t max_pattern_len = 0;

  HyphenationPatterns() { ascii_letter_codes['.'] = 1; }
  std::optional<std::uint8_t> code_of(char32_t c) const;
};

HyphenationPatterns compile_hyphenation_patterns(std::string_view text);
void add_hyphenation_pattern(HyphenationPatterns& set, std::u32string_view pattern);
void add_hyphenation_exception(HyphenationPatterns& set, std::u32string_view word);

// The priorities of the word's boundaries (its length plus one), or nothing when a character of
// the word has no code in the set.
std::optional<std::vector<std::uint8_t>> hyphenation_priorities(const HyphenationPatterns& set,
                                                                std::u32string_view word);

std::vector<std::uint32_t> odd_priority_positions(const std::vector<std::uint8_t>& priorities, std::uint32_t from,
                                                  std::uint32_t to);

}  // namespace loom::proof
