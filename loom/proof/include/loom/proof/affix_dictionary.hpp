#pragma once
// The compiled, read-only form of a Hunspell dictionary (`.aff` plus `.dic`).
//
// Flags of any FLAG type become dense 16-bit `FlagNumber`s (at most 65,536 per dictionary) and
// every list of flags a 32-bit id of a distinct `FlagSet` stored once in one pool, so a
// dictionary of millions of entries stays compact. Homonyms (a word listed several times) merge
// into one stem that keeps what the word check needs to tell them apart. Stems sit in one text
// with 32-bit offsets, found through an open-addressing table filled at most half.
//
// Building never crashes on hostile files: every count that grows with the input is bounded and
// exceeding a bound ends the build with one error text. The finished dictionary is immutable and
// may be read from several threads at once.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "loom/proof/affix_file.hpp"

namespace loom::proof {

using FlagNumber = std::uint16_t;
using FlagSetId = std::uint32_t;

inline constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;
inline constexpr std::size_t kMaxDistinctFlags = 65536;
inline constexpr std::size_t kMaxFlagPool = 8388608;
inline constexpr std::size_t kMaxEntryFlags = 32768;
inline constexpr std::size_t kMaxEntryFlagsKept = 8192;
inline constexpr std::size_t kMaxMergedFlags = 32768;
inline constexpr std::size_t kMaxHomonymLists = 16;
inline constexpr std::size_t kMaxStemFlagTextBytes = 201326592;
inline constexpr std::size_t kMaxEntryPool = 33554432;
inline constexpr std::size_t kMaxWordBytes = 120;
inline constexpr std::size_t kMaxDictionaryFileBytes = 67108864;

struct AffixRule {
  std::string strip;
  std::string append;
  std::vector<ConditionElement> condition;
  std::string condition_text;
  FlagSetId continuation = 0;
  FlagNumber class_ = 0;
  bool cross_product = false;
};

struct SuffixGroup {
  std::vector<std::uint32_t> rules;
  std::vector<std::uint32_t> inner_rules;
  std::vector<std::uint32_t> outer_rules;
  std::string strip;
};

struct Conversion {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::unordered_map<std::string, std::uint32_t> index;
  std::uint32_t longest_from = 0;
};

enum class Quantifier { ExactlyOne, ZeroOrOne, ZeroOrMore };

struct RuleElement {
  bool known = false;
  FlagNumber flag = 0;
  Quantifier quantifier = Quantifier::ExactlyOne;
};

struct CompiledPattern {
  std::string end;
  std::optional<std::uint32_t> end_flag;  // position in `pattern_flags`
  std::string begin;
  std::optional<std::uint32_t> begin_flag;
  bool bare_stem_only = false;
};

struct CompoundSettings {
  std::optional<std::uint32_t> compound_word_max;
  CompoundOptions options;
  std::vector<CompiledPattern> check_patterns;
  std::vector<FlagNumber> pattern_flags;
  std::optional<std::uint32_t> syllable_max;
  std::vector<char32_t> syllable_vowels;
  std::optional<FlagNumber> compound_flag, compound_begin, compound_middle, compound_end, compound_permit_flag,
      compound_forbid_flag, compound_root, force_ucase;
  bool check_compound_dup = false;
  bool check_compound_rep = false;
  bool check_compound_case = false;
  bool check_compound_triple = false;
  bool simplified_triple = false;
  bool no_compound_suggestions = false;
  bool split_suggestions = true;
};

inline constexpr std::size_t kMaxRuleElements = 32;
inline constexpr std::size_t kMaxRuleGroupBytes = 48;
inline constexpr std::size_t kMaxPatternFlags = 64;
// A value no flag has: a pattern holding it never matches.
inline constexpr AffixFlag kNoFlag = ~AffixFlag{0};

std::expected<std::vector<AffixFlag>, std::string> compound_flag_values(const CompoundOptions& options, FlagType type);
std::expected<std::vector<std::pair<AffixFlag, Quantifier>>, std::string> parse_compound_rule(std::string_view text,
                                                                                              FlagType type);

enum class WordCase { Lower = 0, Title = 1, Upper = 2, Mixed = 3 };

WordCase word_case(std::string_view text);
std::string proof_capitalize_first(std::string_view text);
std::string proof_lowercase_first(std::string_view text);
// Full Unicode lower-casing of the whole text (final capital sigma becomes ς).
std::string proof_lowercase(std::string_view text);
// Full Unicode upper-casing of the whole text (ß becomes SS).
std::string proof_uppercase(std::string_view text);

struct AffixDictionary {
  // Stem table
  std::string stem_text;
  std::vector<std::uint32_t> stem_ends{0};
  std::vector<FlagSetId> stem_flag_sets;
  std::vector<std::uint32_t> stem_slots;

  // Flag sets and flags
  std::vector<std::uint32_t> flag_set_ends{0, 0};
  std::vector<FlagNumber> flag_pool;
  std::vector<AffixFlag> flag_values;
  std::optional<FlagNumber> forbidden_word, no_suggest, substandard, keep_case, need_affix, circumfix,
      only_in_compound;
  std::vector<std::uint8_t> continuation_flags;
  bool has_continuation_classes = false;

  // Affix rules and their indexes
  std::vector<AffixRule> prefixes;
  std::vector<AffixRule> suffixes;
  std::vector<std::vector<std::uint32_t>> suffixes_by_class;
  std::unordered_map<std::string, std::vector<SuffixGroup>> suffix_index;
  std::unordered_map<std::string, std::vector<std::uint32_t>> prefix_index;
  std::uint32_t max_prefix_append_chars = 0;
  std::uint32_t max_suffix_append_chars = 0;

  // Homonym side tables, keyed by stem index
  std::unordered_map<std::uint32_t, std::vector<FlagSetId>> homonym_sets;
  std::unordered_map<std::uint32_t, FlagSetId> only_in_compound_sets;
  std::unordered_map<std::uint32_t, FlagSetId> all_homonyms_sets;
  std::unordered_map<std::string, std::vector<std::uint32_t>> lowercase_stems;

  // Options carried over from the affix file
  std::string try_chars;
  std::string key_rows;
  std::vector<std::vector<char32_t>> map_groups;
  std::vector<std::pair<std::string, std::string>> rep_pairs;
  std::vector<char32_t> ignore_chars;
  Conversion iconv, oconv;
  std::uint32_t compound_min = 3;
  bool full_strip = false;
  bool check_sharps = false;
  FlagType flag_type = FlagType::Char;

  std::vector<std::vector<RuleElement>> compound_rules;
  std::vector<std::string> compound_rule_texts;
  std::vector<char32_t> compound_rule_initials;
  std::optional<CompoundSettings> compound;
  std::vector<std::string> sources;

  std::size_t stem_count() const { return stem_flag_sets.size(); }
  std::string_view stem(std::uint32_t i) const {
    return std::string_view(stem_text).substr(stem_ends[i], stem_ends[i + 1] - stem_ends[i]);
  }
  // The members of a flag set, ascending.
  std::span<const FlagNumber> flag_set(FlagSetId id) const {
    return std::span<const FlagNumber>(flag_pool).subspan(flag_set_ends[id], flag_set_ends[id + 1] - flag_set_ends[id]);
  }
  bool set_has(FlagSetId id, std::optional<FlagNumber> flag) const;
  // The FlagNumber of a flag value, when the dictionary uses it.
  std::optional<FlagNumber> flag_number(AffixFlag value) const;
  // The stem index of a word, when it is a stem.
  std::optional<std::uint32_t> find_stem(std::string_view word) const;
};

// The hash shared by the stem table and its lookups.
std::uint64_t stem_hash(std::string_view text);

std::expected<AffixDictionary, std::string> build_affix_dictionary(std::string_view aff, std::string_view dic,
                                                                   std::vector<std::string> sources,
                                                                   bool skip_compound_options);

std::expected<std::string, std::string> read_dictionary_file(const std::string& path);
std::expected<AffixDictionary, std::string> load_hunspell_pair(const std::string& aff, const std::string& dic);
std::expected<AffixDictionary, std::string> load_english_hunspell_pair(const std::string& aff, const std::string& dic);
std::expected<AffixDictionary, std::string> load_hunspell_pair_unlabelled(const std::string& aff,
                                                                          const std::string& dic);

}  // namespace loom::proof
