#pragma once
// The check of SOURCE_DATE_EPOCH at start-up. Saved and exported files take their dates from
// it when it is set, for reproducible output; a value that cannot serve is reported once as a
// warning, and files then take the clock's date.

#include <optional>
#include <string>
#include <string_view>

namespace penloom::cli {

// The latest accepted value: 9999-12-31 23:59:59 UTC in seconds since 1970.
inline constexpr unsigned long long kLastSourceDateEpoch = 253402300799ULL;

// The warning for the variable's raw value (nothing when unset, not UTF-8, blank or valid).
std::optional<std::string> source_date_epoch_warning_for(std::optional<std::string_view> raw_value);

// The warning for the process environment.
std::optional<std::string> source_date_epoch_warning();

}  // namespace penloom::cli
