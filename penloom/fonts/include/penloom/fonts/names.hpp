#pragma once
// Style words, family name classes and the small name texts of the font database. All pure.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace penloom::fonts {

// Style words.
std::string style_text_key(std::string_view style);
float style_text_weight(std::string_view style);
bool style_text_is_italic(std::string_view style);
bool is_basic_style_word(std::string_view word);
std::vector<std::string> family_words(std::string_view text);
std::string instance_family_name(std::string_view family, std::string_view style);
std::string file_safe_name(std::string_view text, size_t max_chars);
std::vector<std::string> family_name_words(std::string_view name);
// Serif class from the family name's words; nothing when no word decides.
std::optional<bool> family_name_serif_class(std::string_view family);

// Family classes and substitutes.
struct SubstituteList {
  std::span<const std::string_view> families;
  bool definite = false;
};
SubstituteList family_substitutes(std::string_view name);
bool family_is_thai(std::string_view name);
bool family_is_persian_sans(std::string_view lower_name);
bool family_name_is_monospace(std::string_view name);
bool compact_token_is_monospace(std::string_view token);

// Class queries about (theme) family names.
struct FamilyListTraits {
  bool any_thai = false;
  bool any_definite = false;
};
FamilyListTraits family_list_traits(std::string_view list);
bool family_has_definite_class(std::string_view name);
bool family_has_known_substitutes(std::string_view name);
bool family_is_serif_or_mono_class(std::string_view name);

// Name normalisation and metric-compatible groups.
std::string_view strip_charset_suffix(std::string_view name);
std::optional<std::string_view> metric_family_canonical(std::string_view name);
std::span<const std::span<const std::string_view>> metric_compatible_groups();
bool family_list_matches(std::string_view list, std::string_view target);

// Fixed line metrics of the symbol families, in em.
std::optional<std::pair<double, double>> symbol_family_line_metrics(std::string_view family_list);

}  // namespace penloom::fonts
