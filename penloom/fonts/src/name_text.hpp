#pragma once
// Family names and requests as text: trimming at both ends (ASCII space, tab, line feed, carriage
// return, form feed and vertical tab; other white space is part of a name) and the pieces of a
// ";"-separated family list. Case folding is loom/base's.

#include <string_view>
#include <vector>

namespace penloom::fonts {

inline std::string_view trim_ascii_space(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

// The list split at every ";", each piece trimmed; empty pieces are left out.
inline std::vector<std::string_view> family_list_pieces(std::string_view list) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start <= list.size()) {
    size_t semi = list.find(';', start);
    std::string_view piece = trim_ascii_space(list.substr(start, semi == std::string_view::npos ? semi : semi - start));
    if (!piece.empty()) pieces.push_back(piece);
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return pieces;
}

}  // namespace penloom::fonts
