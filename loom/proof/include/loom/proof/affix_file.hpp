#pragma once
// Reading a Hunspell affix file (`.aff`) into an `AffixFile`.
//
// The reader interprets little: it decides which lines are directives, applies its limits,
// validates single flags, conditions and the flag type at once, and keeps continuation flags,
// AF alias texts, COMPOUNDRULE patterns and CHECKCOMPOUNDPATTERN sides raw for the build.
// Unknown directives are skipped; the first error ends the parse as one message that begins
// "line <n>: ". Values past a silent limit are dropped or clamped. Everything here is a pure
// function of its arguments.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace loom::proof {

// One flag as read: a code point (Char), two code points (Long, first << 32 | second) or a
// number 0..65535 (Num).
using AffixFlag = std::uint64_t;

enum class FlagType { Char, Long, Num };

std::optional<FlagType> flag_type_from_name(std::string_view name);

struct ConditionElement {
  enum class Kind { Any, Literal, Set };
  Kind kind = Kind::Any;
  char32_t literal = 0;
  std::vector<char32_t> set;  // ascending, distinct
  bool negated = false;

  bool matches(char32_t c) const;
  bool operator==(const ConditionElement&) const = default;
};

struct AffixEntry {
  std::string strip;
  std::string append;
  std::string append_flags;  // raw text after the first "/"
  AffixFlag class_flag = 0;
  bool cross_product = false;
  std::string condition = ".";
};

struct CompoundPattern {
  std::string end;
  std::string begin;
};

struct CompoundOptions {
  std::optional<AffixFlag> compound_flag;
  std::optional<AffixFlag> compound_begin;
  std::optional<AffixFlag> compound_middle;
  std::optional<AffixFlag> compound_end;
  std::optional<AffixFlag> compound_permit_flag;
  std::optional<AffixFlag> compound_forbid_flag;
  std::optional<AffixFlag> compound_root;
  std::optional<AffixFlag> force_ucase;
  std::optional<std::uint32_t> compound_word_max;
  std::vector<CompoundPattern> check_patterns;
  std::uint32_t syllable_max = 0;
  std::optional<std::string> syllable_vowels;
  bool check_compound_dup = false;
  bool check_compound_rep = false;
  bool check_compound_case = false;
  bool check_compound_triple = false;
  bool simplified_triple = false;
  bool lang_hungarian = false;
  bool no_compound_suggestions = false;
  bool no_split_suggestions = false;
  bool compound_more_suffixes = false;
};

struct AffixFile {
  std::optional<AffixFlag> forbidden_word;
  std::optional<AffixFlag> no_suggest;
  std::optional<AffixFlag> substandard;
  std::optional<AffixFlag> keep_case;
  std::optional<AffixFlag> need_affix;
  std::optional<AffixFlag> circumfix;
  std::optional<AffixFlag> only_in_compound;
  std::optional<std::uint32_t> compound_min;
  CompoundOptions compound;
  std::vector<AffixEntry> prefixes;
  std::vector<AffixEntry> suffixes;
  std::string try_chars;
  std::string key_rows;
  std::vector<std::vector<char32_t>> map_groups;
  std::vector<std::pair<std::string, std::string>> rep_pairs;
  std::vector<std::pair<std::string, std::string>> iconv_pairs;
  std::vector<std::pair<std::string, std::string>> oconv_pairs;
  std::vector<char32_t> ignore_chars;
  std::vector<std::string> compound_rules;
  std::vector<std::string> flag_aliases;
  std::size_t flag_alias_bytes = 0;
  bool flag_aliases_enabled = false;
  bool full_strip = false;
  bool check_sharps = false;
  FlagType flag_type = FlagType::Char;
};

// Limits of the reader, each a guard against a hostile file rather than a real dictionary's need.
inline constexpr std::size_t kMaxTryChars = 128;
inline constexpr std::size_t kMaxRepPairs = 4096;
inline constexpr std::size_t kMaxRepFromChars = 40;
inline constexpr std::size_t kMaxRepToBytes = 120;
inline constexpr std::size_t kMaxConversionPairs = 65536;
inline constexpr std::size_t kMaxConversionBytes = 64;
inline constexpr std::size_t kMaxCompoundRules = 64;
inline constexpr std::size_t kMaxCheckPatterns = 512;
inline constexpr std::size_t kMaxCheckPatternBytes = 64;
inline constexpr std::size_t kMaxAliases = 65536;
inline constexpr std::size_t kMaxAliasBytes = 4194304;
inline constexpr std::size_t kOneFlagMaxCount = 8192;

std::expected<AffixFile, std::string> parse_affix_file(std::string_view text, bool skip_compound_options);

std::expected<std::vector<AffixFlag>, std::string> parse_flag_list(std::string_view text, FlagType type,
                                                                  std::size_t max_count, bool lenient);

std::expected<AffixFlag, std::string> parse_one_flag(std::string_view text, FlagType type);

std::expected<std::vector<ConditionElement>, std::string> parse_affix_condition(std::string_view text);

// Removes every character of `ignore` from `text`.
std::string ignore_chars_filter(std::string_view text, const std::vector<char32_t>& ignore);

}  // namespace loom::proof
