#include "loom/proof/hyphenation_patterns.hpp"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

#include "loom/base/utf8.hpp"

namespace loom::proof {
namespace {

enum class Mode { Patterns, Exceptions, Skip };

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

std::u32string to_u32(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) out.push_back(utf8::decode(s, i));
  return out;
}

std::u32string lower_full(char32_t c) {
  std::string in;
  utf8::append(in, c);
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(in);
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return to_u32(out);
}

std::optional<std::uint8_t> code_or_new(HyphenationPatterns& set, char32_t c) {
  if (auto code = set.code_of(c)) return code;
  if (set.next_letter_code > kMaxLetterCode) return std::nullopt;
  std::uint8_t code = set.next_letter_code++;
  if (c < 128)
    set.ascii_letter_codes[c] = code;
  else
    set.other_letter_codes.emplace_back(c, code);
  return code;
}

PatternKey key_of(const std::uint8_t* codes, std::size_t n) {
  PatternKey k;
  for (std::size_t i = 0; i < n; ++i) {
    k.hi = (k.hi << 6) | (k.lo >> 58);
    k.lo = (k.lo << 6) | codes[i];
  }
  k.hi = (k.hi & 0x00FFFFFFFFFFFFFFull) | (static_cast<std::uint64_t>(n) << 56);
  return k;
}

void handle_token(HyphenationPatterns& set, Mode mode, std::u32string_view token) {
  if (token.empty() || mode == Mode::Skip) return;
  if (mode == Mode::Exceptions || token.find(U'-') != std::u32string_view::npos)
    add_hyphenation_exception(set, token);
  else
    add_hyphenation_pattern(set, token);
}

}  // namespace

std::optional<std::uint8_t> HyphenationPatterns::code_of(char32_t c) const {
  if (c < 128) {
    std::uint8_t code = ascii_letter_codes[c];
    return code ? std::optional<std::uint8_t>(code) : std::nullopt;
  }
  for (auto [ch, code] : other_letter_codes)
    if (ch == c) return code;
  return std::nullopt;
}

void add_hyphenation_pattern(HyphenationPatterns& set, std::u32string_view pattern) {
  std::vector<std::uint8_t> codes, priorities{0};
  for (char32_t c : pattern) {
    if (c >= '0' && c <= '9') {
      priorities.back() = static_cast<std::uint8_t>(c - '0');
      continue;
    }
    auto code = code_or_new(set, c);
    if (!code) return;
    codes.push_back(*code);
    priorities.push_back(0);
  }
  if (codes.empty() || codes.size() > kMaxPatternLetters) return;
  set.max_pattern_len = std::max<std::uint32_t>(set.max_pattern_len, static_cast<std::uint32_t>(codes.size()));
  set.patterns[key_of(codes.data(), codes.size())] = std::move(priorities);
}

void add_hyphenation_exception(HyphenationPatterns& set, std::u32string_view word) {
  std::string text;
  std::vector<std::uint32_t> breaks;
  std::uint32_t letters = 0;
  for (char32_t c : word) {
    if (c == '-') {
      if (letters != 0 && (breaks.empty() || breaks.back() != letters)) breaks.push_back(letters);
      continue;
    }
    for (char32_t l : lower_full(c)) utf8::append(text, l);
    ++letters;
  }
  std::erase_if(breaks, [&](std::uint32_t b) { return b >= letters; });
  if (letters == 0) return;
  set.exceptions[text] = std::move(breaks);
}

HyphenationPatterns compile_hyphenation_patterns(std::string_view text) {
  HyphenationPatterns set;
  Mode mode = Mode::Patterns;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::u32string line = to_u32(text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    while (!line.empty() && is_white_space(line.back())) line.pop_back();
    std::size_t lead = 0;
    while (lead < line.size() && is_white_space(line[lead])) ++lead;
    line.erase(0, lead);
    if (line.starts_with(U'#')) continue;
    if (auto pct = line.find(U'%'); pct != std::u32string::npos) line.resize(pct);
    for (std::size_t i = 0; i < line.size();) {
      while (i < line.size() && is_white_space(line[i])) ++i;
      std::size_t start = i;
      while (i < line.size() && !is_white_space(line[i])) ++i;
      if (i == start) continue;
      std::u32string_view token = std::u32string_view(line).substr(start, i - start);
      if (token.starts_with(U'\\')) {
        std::size_t brace = token.find(U'{');
        std::u32string_view name = token.substr(1, brace == std::u32string_view::npos ? std::u32string_view::npos : brace - 1);
        if (name == U"patterns")
          mode = Mode::Patterns;
        else if (name == U"hyphenation")
          mode = Mode::Exceptions;
        else
          mode = brace != std::u32string_view::npos ? Mode::Skip : Mode::Patterns;
        if (brace == std::u32string_view::npos) continue;
        token = token.substr(brace + 1);
      }
      bool closes = token.ends_with(U'}');
      while (token.ends_with(U'}')) token.remove_suffix(1);
      handle_token(set, mode, token);
      if (closes) mode = Mode::Patterns;
    }
  }
  return set;
}

std::optional<std::vector<std::uint8_t>> hyphenation_priorities(const HyphenationPatterns& set,
                                                                std::u32string_view word) {
  std::vector<std::uint8_t> codes{1};
  for (char32_t c : word) {
    auto code = set.code_of(c);
    if (!code) return std::nullopt;
    codes.push_back(*code);
  }
  codes.push_back(1);
  std::vector<std::uint8_t> prio(codes.size() + 1, 0);
  if (!set.patterns.empty() && set.max_pattern_len > 0) {
    std::size_t max_len = std::min<std::size_t>(set.max_pattern_len, kMaxPatternLetters);
    for (std::size_t start = 0; start < codes.size(); ++start)
      for (std::size_t len = 1; len <= max_len && start + len <= codes.size(); ++len) {
        auto it = set.patterns.find(key_of(codes.data() + start, len));
        if (it == set.patterns.end()) continue;
        for (std::size_t k = 0; k < it->second.size(); ++k)
          prio[start + k] = std::max(prio[start + k], it->second[k]);
      }
  }
  // Boundaries of the sequence: 0 before the leading stop, 1 before the word's first letter.
  return std::vector<std::uint8_t>(prio.begin() + 1, prio.begin() + 1 + word.size() + 1);
}

std::vector<std::uint32_t> odd_priority_positions(const std::vector<std::uint8_t>& priorities, std::uint32_t from,
                                                  std::uint32_t to) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t k = from; k < to && k < priorities.size(); ++k)
    if (priorities[k] % 2 == 1) out.push_back(k);
  return out;
}

}  // namespace loom::proof
