#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

#include "loom/base/utf8.hpp"
#include "loom/proof/affix_dictionary.hpp"

namespace loom::proof {
namespace {

std::string icu_to_utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

icu::UnicodeString from_utf8(std::string_view s) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// Replaces the first character by the full case mapping `map` gives it.
template <class Map>
std::string recase_first(std::string_view text, Map map) {
  if (text.empty()) return {};
  std::size_t i = 0;
  char32_t c = utf8::decode(text, i);
  std::string first;
  utf8::append(first, c);
  icu::UnicodeString u = from_utf8(first);
  map(u);
  return icu_to_utf8(u) + std::string(text.substr(i));
}

}  // namespace

WordCase word_case(std::string_view text) {
  std::size_t upper = 0, lower = 0, i = 0, index = 0;
  bool first_upper = false;
  while (i < text.size()) {
    char32_t c = utf8::decode(text, i);
    if (c != 0xDF) {
      if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE)) {
        ++upper;
        if (index == 0) first_upper = true;
      } else if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE)) {
        ++lower;
      }
    }
    ++index;
  }
  if (upper == 0) return WordCase::Lower;
  if (upper == 1 && first_upper) return WordCase::Title;
  if (lower == 0) return WordCase::Upper;
  return WordCase::Mixed;
}

std::string proof_capitalize_first(std::string_view text) {
  return recase_first(text, [](icu::UnicodeString& u) { u.toUpper(icu::Locale::getRoot()); });
}

std::string proof_lowercase_first(std::string_view text) {
  return recase_first(text, [](icu::UnicodeString& u) { u.toLower(icu::Locale::getRoot()); });
}

std::string proof_lowercase(std::string_view text) {
  icu::UnicodeString u = from_utf8(text);
  u.toLower(icu::Locale::getRoot());
  return icu_to_utf8(u);
}

std::string proof_uppercase(std::string_view text) {
  icu::UnicodeString u = from_utf8(text);
  u.toUpper(icu::Locale::getRoot());
  return icu_to_utf8(u);
}

}  // namespace loom::proof
