#pragma once
// ASCII-only case folding, for names that formats define as case-insensitive in ASCII
// (extensions, part names, content types). Never locale-dependent.

#include <string>
#include <string_view>
#include <vector>

namespace loom {

constexpr char ascii_lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string ascii_lowercase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

constexpr bool ascii_iequals(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// The runs of `text` between separator characters (`is_sep(c)` true), empty runs left out: the
// words of a list attribute whose separator set the format defines.
template <class IsSep> std::vector<std::string_view> split_runs(std::string_view text, IsSep is_sep) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_sep(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_sep(text[i])) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

}  // namespace loom
