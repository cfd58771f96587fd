#pragma once
// Character classes shared by the equation readers and writers.

#include <cstdint>

namespace loom::math::cls {

// The arrows, relations and operators between U+2190 and U+22ED that every format treats as
// operators.
bool is_relation(char32_t c);
// U+220F ∏, U+2210 ∐, U+2211 ∑, U+222B–U+2233, U+22C0–U+22C3, U+2A00–U+2A02, U+2A04, U+2A06, U+2A0C.
bool is_nary(char32_t c);
inline bool is_integral(char32_t c) { return (c >= 0x222B && c <= 0x2233) || c == 0x2A0C; }
// U+0300–U+036F and U+20D0–U+20FF.
inline bool is_combining(char32_t c) { return (c >= 0x300 && c <= 0x36F) || (c >= 0x20D0 && c <= 0x20FF); }
// A letter or digit as the linear format counts them.
bool is_alnum(char32_t c);
// Operators and relations where a LaTeX n-ary body stops.
bool is_body_stop(char32_t c);

}  // namespace loom::math::cls
