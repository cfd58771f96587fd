#pragma once
// How field results are written: the `\*` case and number keywords of a field code, numbers in
// a numbering format, and dates and times by a date picture ("dddd, MMMM d, yyyy") in a
// language's names. All functions are pure but `format_date_time_now`, which reads the clock.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "penloom/doc/number_format.hpp"

namespace penloom::engine {

// The text after the code's `\*` case keywords, in order: "upper", "lower", "firstcap" and
// "caps" (compared in lower case); other keywords leave it as it is.
std::string apply_text_format_switches(std::string_view code, std::string_view text);

// The numbering format named by the code's first `\*` keyword that names one ("Arabic",
// "ROMAN", "roman", "ALPHABETIC", "alphabetic", "Ordinal", "CardText", "OrdText", "Hex",
// "ArabicDash", "DollarText", ...), or none.
std::optional<doc::NumFormat> field_number_format(std::string_view code);

// `n` written in `format`, then through the code's case keywords.
std::string format_number_by_numfmt(std::string_view code, doc::NumFormat format, uint32_t n);

// The picture of the code's `\@` switch: quoted up to the next quote, else its first word; none
// without the switch or when empty.
std::optional<std::string> field_date_picture(std::string_view code);

// The names and default pictures dates are written with.
struct DateLocale {
  std::string_view date_picture;
  std::string_view time_picture;
  std::array<std::string_view, 7> weekdays;  // Sunday first
  std::array<std::string_view, 7> weekdays_short;
  std::array<std::string_view, 12> months;
  std::array<std::string_view, 12> months_short;
};

// The record of a language tag ("de-AT", "pt-BR"); English for every other tag and for none.
const DateLocale& date_locale_for_language(std::optional<std::string_view> lang);

// The instant `seconds` since 1970 at UTC offset `utc_offset` (seconds), written by `picture`.
std::string format_timestamp(std::string_view picture, std::optional<std::string_view> lang, int64_t seconds,
                             int64_t utc_offset);

// The current local date and time written by `picture`.
std::string format_date_time_now(std::string_view picture, std::optional<std::string_view> lang);

// The local time zone's offset from UTC at an instant, in seconds.
int64_t local_utc_offset(int64_t seconds);

}  // namespace penloom::engine
