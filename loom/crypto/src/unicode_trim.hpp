// Trimming Unicode white space from attribute values the package readers take as numbers.
#pragma once

#include <string_view>

namespace loom::crypto {

// Trims Unicode white space at both ends.
std::string_view trim_unicode(std::string_view s);

}  // namespace loom::crypto
