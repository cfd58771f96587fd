#pragma once
// Sort keys that follow a language's alphabet: accented Latin letters sort with their base
// letter (the accent breaks ties), and a per-language tailoring places letters and letter
// groups (Czech ch, Swedish å ä ö) where that alphabet has them. Also the heading letter an
// index files a text under, and two small text helpers for numbers in table formulas.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace penloom::doc {

struct SortKey {
  std::vector<uint32_t> primary;
  std::vector<uint16_t> secondary;
  std::string text;
  friend auto operator<=>(const SortKey&, const SortKey&) = default;
  friend bool operator==(const SortKey&, const SortKey&) = default;
};

struct Tailoring {
  std::string_view text;
  char32_t base = 0;
  uint32_t rank = 0;
  uint16_t secondary = 0;
};

struct CollationElement {
  std::vector<uint32_t> primary;
  uint16_t secondary = 0;
  std::size_t len = 0;
  bool tailored = false;
};

// The primary language subtag: up to the first '_' or '-', trimmed, ASCII lowercased.
std::string language_subtag(std::string_view language);
std::vector<Tailoring> tailoring_for_language(std::string_view language);
// Composes a lowercase letter and a following combining mark into the precomposed letter.
std::string compose_marks(std::string_view text);
std::optional<CollationElement> collation_element(std::string_view text, const std::vector<Tailoring>& tailoring);
SortKey sort_key(std::string_view text, std::string_view language);
std::optional<std::string> index_letter(std::string_view text, std::string_view language);
// The text without white space and currency signs at either end.
std::string_view trim_space_and_currency(std::string_view text);

}  // namespace penloom::doc
