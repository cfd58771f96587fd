#pragma once
// The linear text form of equations (the UnicodeMath notation of Unicode Technical Note #28):
// a/b, x^2, ∑_(i=1)^n▒x, ■(a&b@c&d). The reader never fails: characters that are not notation
// become text runs, and fixed limits (20000 characters, 400000 steps, 64 parse levels, 32 tree
// levels) bound the work on any input. The writer writes what the notation can say.

#include <string>
#include <string_view>

#include "loom/math/tree.hpp"

namespace loom::math {

// Characters read at most; the rest of a longer text is ignored.
inline constexpr std::size_t kLinearMaxChars = 20000;

MList unicodemath_read(std::string_view text);

void unicodemath_write(const MList& nodes, std::string& out, uint32_t depth = 0);
std::string unicodemath_string(const MList& nodes);

// The operator characters of the notation (shared by the reader and the writer).
bool um_is_operator_char(char32_t c);

}  // namespace loom::math
