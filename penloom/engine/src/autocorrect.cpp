// AutoCorrect tables and lookups.

#include "penloom/engine/autocorrect.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"

namespace penloom::engine {

namespace {

constexpr std::size_t kMaxExceptionChars = 255;

struct Pair {
  std::string_view from;
  std::string_view to;
};

constexpr Pair kBuiltIn[] = {
    {"teh", "the"},         {"adn", "and"},           {"recieve", "receive"},     {"recieved", "received"},
    {"seperate", "separate"}, {"definately", "definitely"}, {"occured", "occurred"}, {"untill", "until"},
    {"wich", "which"},      {"becuase", "because"},   {"thier", "their"},         {"alot", "a lot"},
    {"accomodate", "accommodate"}, {"acheive", "achieve"}, {"beleive", "believe"}, {"calender", "calendar"},
    {"goverment", "government"}, {"tommorow", "tomorrow"}, {"wierd", "weird"},   {"i", "I"},
    {"dont", "don't"},      {"cant", "can't"},        {"wont", "won't"},          {"didnt", "didn't"},
    {"doesnt", "doesn't"},  {"isnt", "isn't"},        {"(c)", "©"},               {"(r)", "®"},
    {"(tm)", "™"},          {"...", "…"},             {"->", "→"},                {"-->", "→"},
    {"<-", "←"},            {"=>", "⇒"},              {":)", "☺"},                {":-)", "☺"},
    {":(", "☹"},            {":-(", "☹"},             {":|", "😐"},               {"1/2", "½"},
    {"1/4", "¼"},           {"3/4", "¾"},
};

constexpr std::string_view kAbbreviations[] = {
    "e.g.", "i.e.", "etc.", "vs.", "cf.", "mr.", "mrs.", "ms.", "dr.", "st.", "no.", "approx.",
    "fig.", "p.",   "pp.",  "jr.", "sr.", "ca.", "inc.", "ltd.", "co.", "vol.", "a.m.", "p.m.",
};

constexpr std::string_view kTwoCaps[] = {"CDs", "IDs", "PCs", "TVs", "DJs", "GBs", "KBs", "MBs", "TBs", "VMs"};

std::u32string code_points(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) out.push_back(loom::utf8::decode(s, i));
  return out;
}

bool is_lower(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 0x80 && u_isULowercase(static_cast<UChar32>(c))); }
bool is_upper(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 0x80 && u_isUUppercase(static_cast<UChar32>(c))); }

// A pair of letters and apostrophes only: a word correction rather than a symbol.
bool is_word_pair(std::string_view from) {
  return std::all_of(from.begin(), from.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'';
  });
}

std::string full_lower(std::string_view s) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

// `to` with its first character upper-cased by the full mapping, when that character is a
// lower-case letter.
std::string capitalised(std::string_view to) {
  if (to.empty()) return {};
  std::size_t i = 0;
  const char32_t first = loom::utf8::decode(to, i);
  if (!is_lower(first)) return std::string(to);
  std::string head;
  icu::UnicodeString::fromUTF8(icu::StringPiece(to.data(), static_cast<int32_t>(i)))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(head);
  return head + std::string(to.substr(i));
}

bool contains(const std::vector<std::string>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

bool is_exception_word(std::string_view text) {
  std::size_t chars = 0;
  bool any = false;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = loom::utf8::decode(text, i);
    if ((c >= 0x09 && c <= 0x0D) || c == 0xFFFC || u_isUWhiteSpace(static_cast<UChar32>(c))) return false;
    any = true;
    ++chars;
  }
  return any && chars <= kMaxExceptionChars;
}

std::optional<std::string> autocorrect_lookup(const AutoCorrectOptions& options, std::string_view word, bool english) {
  for (const AutoCorrectEntry& e : options.userEntries)
    if (e.from == word) return e.to;
  const std::u32string w = code_points(word);
  const bool starts_upper = !w.empty() && is_upper(w.front());
  std::optional<std::string> lowered;
  for (const Pair& pair : kBuiltIn) {
    if (!english && is_word_pair(pair.from)) continue;
    if (contains(options.disabledEntries, pair.from)) continue;
    if (std::any_of(options.userEntries.begin(), options.userEntries.end(),
                    [&](const AutoCorrectEntry& e) { return e.from == pair.from; }))
      continue;
    if (!options.fractions && (pair.from == "1/2" || pair.from == "1/4" || pair.from == "3/4")) continue;
    if (word == pair.from) return std::string(pair.to);
    const std::u32string from = code_points(pair.from);
    if (!starts_upper || !std::all_of(from.begin(), from.end(), is_lower)) continue;
    if (!lowered) lowered = full_lower(word);
    if (*lowered == pair.from) return capitalised(pair.to);
  }
  return std::nullopt;
}

std::vector<std::string> abbreviation_exceptions(const AutoCorrectOptions& options) {
  std::vector<std::string> out;
  for (std::string_view a : kAbbreviations)
    if (std::none_of(options.removedExceptions.begin(), options.removedExceptions.end(),
                     [&](const std::string& r) { return loom::ascii_iequals(r, a); }))
      out.emplace_back(a);
  for (const std::string& u : options.userExceptions) out.push_back(full_lower(u));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void add_abbreviation_exception(AutoCorrectOptions& options, std::string_view word) {
  if (!is_exception_word(word)) return;
  std::erase(options.removedExceptions, word);
  if (std::find(std::begin(kAbbreviations), std::end(kAbbreviations), word) != std::end(kAbbreviations)) return;
  if (contains(options.userExceptions, word) || options.userExceptions.size() >= kMaxAutoCorrectExceptions) return;
  options.userExceptions.emplace_back(word);
}

void add_two_caps_exception(AutoCorrectOptions& options, std::string_view word) {
  if (!is_exception_word(word)) return;
  if (std::find(std::begin(kTwoCaps), std::end(kTwoCaps), word) != std::end(kTwoCaps)) return;
  if (contains(options.userTwoCapsExceptions, word) || options.userTwoCapsExceptions.size() >= kMaxAutoCorrectExceptions)
    return;
  options.userTwoCapsExceptions.emplace_back(word);
}

}  // namespace penloom::engine
