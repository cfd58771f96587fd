#pragma once
// Helpers the equation text readers and writers share.

#include <string>
#include <string_view>

#include "loom/math/tree.hpp"

namespace penloom::doc::eqtext {

using loom::math::MList;
using loom::math::MNode;
using loom::math::MRun;

// The first `max_chars` characters of UTF-8 text as code points.
std::u32string decode_prefix(std::string_view text, std::size_t max_chars);
std::string encode(std::u32string_view chars);
void append_char(std::string& out, char32_t c);

// A run of default formatting; a function name stands upright.
MNode run_of(std::string text);
MNode run_of(char32_t c);

// Unicode classes (ICU): alphabetic, numeric (any script), decimal digit.
bool is_alphabetic(char32_t c);
bool is_numeric(char32_t c);
bool is_digit(char32_t c);
// An ASCII letter or digit, or a Unicode alphabetic or numeric character.
bool is_letter_or_digit(char32_t c);
bool is_white_space(char32_t c);

// Lists of a node, in order; none for a run.
template <class F> void for_each_child_list(MNode& node, F&& f);

template <class F> void for_each_child_list(MNode& node, F&& f) {
  std::visit(
      [&](auto& n) {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, loom::math::MFrac>) { f(n.num); f(n.den); }
        else if constexpr (std::is_same_v<T, loom::math::MScript>) { f(n.base); f(n.sub); f(n.sup); }
        else if constexpr (std::is_same_v<T, loom::math::MRad>) { f(n.deg); f(n.e); }
        else if constexpr (std::is_same_v<T, loom::math::MNary>) { f(n.sub); f(n.sup); f(n.e); }
        else if constexpr (std::is_same_v<T, loom::math::MDelim>) { for (auto& l : n.elems) f(l); }
        else if constexpr (std::is_same_v<T, loom::math::MFunc>) { f(n.name); f(n.e); }
        else if constexpr (std::is_same_v<T, loom::math::MLim>) { f(n.e); f(n.lim); }
        else if constexpr (std::is_same_v<T, loom::math::MEqArr>) { for (auto& l : n.rows) f(l); }
        else if constexpr (std::is_same_v<T, loom::math::MMatrix>) { for (auto& r : n.rows) for (auto& l : r) f(l); }
        else if constexpr (std::is_same_v<T, loom::math::MRun>) {}
        else { f(n.e); }
      },
      node.base());
}

}  // namespace penloom::doc::eqtext
