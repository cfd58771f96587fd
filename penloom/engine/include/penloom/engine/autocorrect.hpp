#pragma once
// AutoCorrect's tables: the replacements typed words get ("teh" -> "the", "(c)" -> "©"), the
// abbreviations after which a sentence start is not capitalised, and the words whose two
// leading capitals are left alone; the user's own entries and exceptions beside the built-in
// ones. Lookups are linear over small tables.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace penloom::engine {

// The user's exceptions are kept up to this many in each list.
inline constexpr std::size_t kMaxAutoCorrectExceptions = 10'000;

struct AutoCorrectEntry {
  std::string from;
  std::string to;
  friend bool operator==(const AutoCorrectEntry&, const AutoCorrectEntry&) = default;
};

struct AutoCorrectOptions {
  std::vector<AutoCorrectEntry> userEntries;
  std::vector<std::string> disabledEntries;
  std::vector<std::string> userExceptions;
  std::vector<std::string> removedExceptions;
  std::vector<std::string> userTwoCapsExceptions;
  bool replaceText = true;
  bool twoInitialCaps = true;
  bool capSentences = true;
  bool capCells = true;
  bool capDays = true;
  bool capsLock = true;
  bool smartQuotes = true;
  bool fractions = true;
  bool ordinals = true;
  bool boldItalic = true;
  bool dashes = true;
  bool links = true;
  bool bullets = true;
  bool numbering = true;
  bool borderLines = true;
  bool tabIndent = true;
  bool headingStyles = true;
  bool doubleSpacePeriod = false;
  bool autoAddFirstLetter = true;
  bool autoAddInitialCaps = true;
  friend bool operator==(const AutoCorrectOptions&, const AutoCorrectOptions&) = default;
};

// The replacement of a typed word, or none; `english` is set when the text's proofing language
// is an English variant or unknown (word corrections apply only then, symbols always).
std::optional<std::string> autocorrect_lookup(const AutoCorrectOptions& options, std::string_view word, bool english);

// The abbreviations in force: built-in ones not removed, then the user's lower-cased; sorted,
// without duplicates.
std::vector<std::string> abbreviation_exceptions(const AutoCorrectOptions& options);

void add_abbreviation_exception(AutoCorrectOptions& options, std::string_view word);
void add_two_caps_exception(AutoCorrectOptions& options, std::string_view word);

// Whether a text can be an exception: not empty after trimming, at most 255 characters, without
// white space, controls from tab to carriage return or object markers.
bool is_exception_word(std::string_view text);

}  // namespace penloom::engine
