#pragma once
// Keys that ignore what people vary freely in names: for built-in table style names, style ids
// from display names, and font family comparison.

#include <string>
#include <string_view>

namespace penloom::doc {

// The text without white space, hyphen-minus and low line; case kept.
std::string compact_name(std::string_view s);
// Only the letters and digits (alphabetic or numeric), in order; case kept.
std::string alnum_key(std::string_view s);

}  // namespace penloom::doc
