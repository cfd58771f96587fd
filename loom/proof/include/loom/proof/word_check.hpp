#pragma once
// Checking one word against a compiled affix dictionary.
//
// `proof_check_word` converts the word (ICONV, IGNORE), tests it as typed, then the case variants
// its case class allows. One form check runs the affix lookup: a stem bare, with one or two
// suffixes, one prefix, a prefix licensed by a suffix, or a prefix and a suffix that both allow
// cross products. Every step of a lookup is paid from a work budget (65,536 units, or 8,192 per
// lookup while a suggestion run has the per-thread budget switched on), so no dictionary can make
// a check slow. Checks never fail; a spent budget answers "not found". Dictionaries are read-only
// here and may be shared between threads.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "loom/proof/affix_dictionary.hpp"

namespace loom::proof {

struct CheckOptions {
  std::array<std::optional<FlagNumber>, 5> excluded{};
  std::optional<FlagNumber> case_excluded;
  bool no_compounds = false;
  bool short_budget = false;
};

// The options of a plain check: FORBIDDENWORD excluded.
CheckOptions plain_check_options(const AffixDictionary& d);

enum class AffixOutcome { Found, NotFound, BudgetSpent };

inline constexpr std::size_t kMaxFormBytes = 120;
inline constexpr std::size_t kMaxConvertedWordBytes = 480;
inline constexpr std::int64_t kLookupBudget = 65536;
inline constexpr std::int64_t kSuggestLookupBudget = 8192;
inline constexpr std::int64_t kSuggestionRunBudget = 33554432;

struct StemHit {
  std::uint32_t index;
  std::span<const FlagNumber> flags;
};
std::optional<StemHit> stem_lookup(const AffixDictionary& d, std::string_view text);

bool options_exclude(const CheckOptions& options, std::span<const FlagNumber> flags);
bool affix_conditions_match(std::span<const ConditionElement> condition, std::string_view text, bool at_end);

AffixOutcome affix_check(const AffixDictionary& d, std::string_view word, const CheckOptions& options,
                         bool prefixes_allowed);

std::string proof_input_convert(const AffixDictionary& d, std::string_view word);
bool check_word_form(const AffixDictionary& d, std::string_view form, const CheckOptions& options, bool capitalised);
bool proof_check_word(const AffixDictionary& d, std::string_view word, const CheckOptions& options);

// Whether `word` is a flag-driven compound with a part starting at byte `position`: 0 yes, 1 a
// compound but no accepted split has a part there, 2 not a compound or the question does not
// apply (no compound settings, position 0, at or past the end, or inside a character).
int compound_split_query(const AffixDictionary& d, std::string_view word, std::size_t position);

// The per-thread budget of one suggestion run: saved, switched on with 33,554,432 units, restored.
struct SuggestionBudgetState {
  bool active = false;
  std::int64_t remaining = 0;
};
SuggestionBudgetState begin_suggestion_budget();
void end_suggestion_budget(SuggestionBudgetState saved);
SuggestionBudgetState current_suggestion_budget();

}  // namespace loom::proof
