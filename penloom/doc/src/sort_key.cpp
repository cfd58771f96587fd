// Language-aware sort keys from a table of accented Latin letters and per-language tailorings.

#include "penloom/doc/sort_key.hpp"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <utility>

#include "loom/base/utf8.hpp"

namespace penloom::doc {

namespace {

struct Letter {
  char32_t c;
  std::string_view base;
  uint16_t weight;
};

// Accented and special lowercase Latin letters: the text each sorts as, and its accent weight.
constexpr Letter kLetters[] = {
    {U'á', "a", 1},  {U'ć', "c", 1},  {U'é', "e", 1},  {U'í', "i", 1},  {U'ĺ', "l", 1},  {U'ń', "n", 1},
    {U'ó', "o", 1},  {U'ŕ', "r", 1},  {U'ś', "s", 1},  {U'ú', "u", 1},  {U'ý', "y", 1},  {U'ź', "z", 1},
    {U'à', "a", 2},  {U'è', "e", 2},  {U'ì', "i", 2},  {U'ò', "o", 2},  {U'ù', "u", 2},  {U'â', "a", 3},
    {U'ĉ', "c", 3},  {U'ê', "e", 3},  {U'ĝ', "g", 3},  {U'ĥ', "h", 3},  {U'î', "i", 3},  {U'ĵ', "j", 3},
    {U'ô', "o", 3},  {U'ŝ', "s", 3},  {U'û', "u", 3},  {U'ŵ', "w", 3},  {U'ŷ', "y", 3},  {U'ä', "a", 4},
    {U'ë', "e", 4},  {U'ï', "i", 4},  {U'ö', "o", 4},  {U'ü', "u", 4},  {U'ÿ', "y", 4},  {U'ã', "a", 5},
    {U'ĩ', "i", 5},  {U'ñ', "n", 5},  {U'õ', "o", 5},  {U'ũ', "u", 5},  {U'å', "a", 6},  {U'ů', "u", 6},
    {U'č', "c", 7},  {U'ď', "d", 7},  {U'ě', "e", 7},  {U'ľ', "l", 7},  {U'ň', "n", 7},  {U'ř', "r", 7},
    {U'š', "s", 7},  {U'ť', "t", 7},  {U'ž', "z", 7},  {U'ç', "c", 8},  {U'ģ', "g", 8},  {U'ķ', "k", 8},
    {U'ļ', "l", 8},  {U'ņ', "n", 8},  {U'ŗ', "r", 8},  {U'ş', "s", 8},  {U'ţ', "t", 8},  {U'ą', "a", 9},
    {U'ę', "e", 9},  {U'į', "i", 9},  {U'ų', "u", 9},  {U'ċ', "c", 10}, {U'ė', "e", 10}, {U'ġ', "g", 10},
    {U'ŀ', "l", 10}, {U'ż', "z", 10}, {U'đ', "d", 11}, {U'ħ', "h", 11}, {U'ł', "l", 11}, {U'ø', "o", 11},
    {U'ŧ', "t", 11}, {U'ă', "a", 12}, {U'ĕ', "e", 12}, {U'ğ', "g", 12}, {U'ĭ', "i", 12}, {U'ŏ', "o", 12},
    {U'ŭ', "u", 12}, {U'ā', "a", 13}, {U'ē', "e", 13}, {U'ī', "i", 13}, {U'ō', "o", 13}, {U'ū', "u", 13},
    {U'ő', "o", 14}, {U'ű', "u", 14}, {U'ș', "s", 15}, {U'ț', "t", 15}, {U'æ', "ae", 16}, {U'ĳ', "ij", 16},
    {U'œ', "oe", 16}, {U'ß', "ss", 16}, {U'ı', "i", 17}, {U'ð', "d", 18}};
static_assert(std::size(kLetters) == 94);

const Letter* letter(char32_t c) {
  for (const Letter& l : kLetters)
    if (l.c == c) return &l;
  return nullptr;
}

using T = Tailoring;
constexpr T kPl[] = {{"ą", 'a', 1, 0}, {"ć", 'c', 1, 0}, {"ę", 'e', 1, 0}, {"ł", 'l', 1, 0}, {"ń", 'n', 1, 0},
                     {"ó", 'o', 1, 0}, {"ś", 's', 1, 0}, {"ź", 'z', 1, 0}, {"ż", 'z', 2, 0}};
constexpr T kCs[] = {{"č", 'c', 1, 0}, {"ch", 'h', 1, 0}, {"ř", 'r', 1, 0}, {"š", 's', 1, 0}, {"ž", 'z', 1, 0}};
constexpr T kSk[] = {{"ä", 'a', 1, 0}, {"č", 'c', 1, 0}, {"ch", 'h', 1, 0}, {"ô", 'o', 1, 0}, {"š", 's', 1, 0}, {"ž", 'z', 1, 0}};
constexpr T kHu[] = {{"cs", 'c', 1, 0}, {"dz", 'd', 1, 0}, {"dzs", 'd', 2, 0}, {"gy", 'g', 1, 0}, {"ly", 'l', 1, 0},
                     {"ny", 'n', 1, 0}, {"ö", 'o', 1, 0},  {"ő", 'o', 1, 14},  {"sz", 's', 1, 0}, {"ty", 't', 1, 0},
                     {"ü", 'u', 1, 0},  {"ű", 'u', 1, 14}, {"zs", 'z', 1, 0}};
constexpr T kSv[] = {{"å", 'z', 1, 0}, {"ä", 'z', 2, 0}, {"æ", 'z', 2, 16}, {"ö", 'z', 3, 0}, {"ø", 'z', 3, 11}};
constexpr T kDa[] = {{"æ", 'z', 1, 0}, {"ä", 'z', 1, 4}, {"ø", 'z', 2, 0}, {"ö", 'z', 2, 4}, {"å", 'z', 3, 0}};
constexpr T kEs[] = {{"ñ", 'n', 1, 0}};
constexpr T kRu[] = {{"ё", U'е', 0, 4}};
constexpr T kTr[] = {{"ç", 'c', 1, 0}, {"ğ", 'g', 1, 0}, {"ı", 'h', 1, 0}, {"ö", 'o', 1, 0}, {"ş", 's', 1, 0}, {"ü", 'u', 1, 0}};
constexpr T kHr[] = {{"č", 'c', 1, 0}, {"ć", 'c', 2, 0}, {"dž", 'd', 1, 0}, {"đ", 'd', 2, 0}, {"lj", 'l', 1, 0},
                     {"nj", 'n', 1, 0}, {"š", 's', 1, 0}, {"ž", 'z', 1, 0}};
constexpr T kRo[] = {{"ă", 'a', 1, 0}, {"â", 'a', 2, 0}, {"î", 'i', 1, 0}, {"ș", 's', 1, 0},
                     {"ş", 's', 1, 8}, {"ț", 't', 1, 0}, {"ţ", 't', 1, 8}};
constexpr T kEt[] = {{"š", 's', 1, 0}, {"z", 's', 2, 0}, {"ž", 's', 3, 0}, {"õ", 'w', 1, 0},
                     {"ä", 'w', 2, 0}, {"ö", 'w', 3, 0}, {"ü", 'w', 4, 0}};
constexpr T kLt[] = {{"č", 'c', 1, 0}, {"š", 's', 1, 0}, {"ž", 'z', 1, 0}};
constexpr T kLv[] = {{"č", 'c', 1, 0}, {"ģ", 'g', 1, 0}, {"ķ", 'k', 1, 0}, {"ļ", 'l', 1, 0},
                     {"ņ", 'n', 1, 0}, {"š", 's', 1, 0}, {"ž", 'z', 1, 0}};
constexpr T kIs[] = {{"á", 'a', 1, 0}, {"ð", 'd', 1, 0}, {"é", 'e', 1, 0}, {"í", 'i', 1, 0}, {"ó", 'o', 1, 0},
                     {"ú", 'u', 1, 0}, {"ý", 'y', 1, 0}, {"þ", 'z', 1, 0}, {"æ", 'z', 2, 0}, {"ö", 'z', 3, 0}};

bool white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

char32_t compose_pair(char32_t a, char32_t b) {
  static constexpr char32_t kMarks[] = {0x300, 0x301, 0x302, 0x303, 0x304, 0x306, 0x307,
                                        0x308, 0x30A, 0x30B, 0x30C, 0x326, 0x327, 0x328};
  if (a == 0x435 && b == 0x308) return 0x451;
  if (a < 'a' || a > 'z' || std::find(std::begin(kMarks), std::end(kMarks), b) == std::end(kMarks)) return 0;
  UErrorCode err = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&err);
  if (U_FAILURE(err)) return 0;
  UChar32 r = unorm2_composePair(nfc, static_cast<UChar32>(a), static_cast<UChar32>(b));
  return r < 0 ? 0 : static_cast<char32_t>(r);
}

}  // namespace

std::string language_subtag(std::string_view language) {
  std::size_t cut = language.find_first_of("_-");
  std::string_view head = language.substr(0, cut);
  std::size_t a = 0, b = head.size();
  while (a < b) {
    std::size_t i = a;
    if (!white_space(loom::utf8::decode(head, i))) break;
    a = i;
  }
  while (b > a) {
    std::size_t s = loom::utf8::floor_char_boundary(head, b - 1), i = s;
    if (!white_space(loom::utf8::decode(head, i))) break;
    b = s;
  }
  std::string out(head.substr(a, b - a));
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::vector<Tailoring> tailoring_for_language(std::string_view language) {
  std::string tag = language_subtag(language);
  auto of = [](const auto& table) { return std::vector<Tailoring>(std::begin(table), std::end(table)); };
  if (tag.size() != 2) return {};
  if (tag == "pl") return of(kPl);
  if (tag == "cs") return of(kCs);
  if (tag == "sk") return of(kSk);
  if (tag == "hu") return of(kHu);
  if (tag == "sv" || tag == "fi") return of(kSv);
  if (tag == "da" || tag == "nb" || tag == "nn" || tag == "no") return of(kDa);
  if (tag == "es" || tag == "gl") return of(kEs);
  if (tag == "ru") return of(kRu);
  if (tag == "tr" || tag == "az") return of(kTr);
  if (tag == "hr" || tag == "bs" || tag == "sr") return of(kHr);
  if (tag == "ro") return of(kRo);
  if (tag == "et") return of(kEt);
  if (tag == "lt" || tag == "sl") return of(kLt);
  if (tag == "lv") return of(kLv);
  if (tag == "is") return of(kIs);
  return {};
}

std::string compose_marks(std::string_view text) {
  std::u32string cs;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = loom::utf8::decode(text, i);
    if (!cs.empty())
      if (char32_t r = compose_pair(cs.back(), c)) {
        cs.back() = r;
        continue;
      }
    cs.push_back(c);
  }
  std::string out;
  out.reserve(text.size());
  for (char32_t c : cs) loom::utf8::append(out, c);
  return out;
}

std::optional<CollationElement> collation_element(std::string_view text, const std::vector<Tailoring>& tailoring) {
  if (text.empty()) return std::nullopt;
  const Tailoring* best = nullptr;
  for (const Tailoring& t : tailoring)
    if (text.starts_with(t.text) && (!best || t.text.size() > best->text.size())) best = &t;
  if (best) {
    if (!loom::utf8::is_char_boundary(text, best->text.size())) return std::nullopt;
    uint64_t w = uint64_t{best->base} * 16 + best->rank;
    return CollationElement{{static_cast<uint32_t>(std::min<uint64_t>(w, UINT32_MAX))}, best->secondary, best->text.size(), true};
  }
  // An incomplete character at the end of the text gives nothing.
  auto lead = static_cast<unsigned char>(text[0]);
  std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (need > text.size()) return std::nullopt;
  std::size_t i = 0;
  char32_t c = loom::utf8::decode(text, i);
  CollationElement e;
  e.len = i;
  if (const Letter* l = letter(c)) {
    for (char b : l->base) e.primary.push_back(static_cast<uint32_t>(b) * 16);
    e.secondary = l->weight;
  } else if (c >= 0x300 && c <= 0x36F) {
    e.secondary = static_cast<uint16_t>(c - 0x2E0);
  } else {
    e.primary.push_back(static_cast<uint32_t>(c) * 16);
  }
  return e;
}

SortKey sort_key(std::string_view text, std::string_view language) {
  SortKey k;
  k.text = compose_marks(text);
  auto tail = tailoring_for_language(language);
  std::string_view t = k.text;
  for (std::size_t off = 0; off < t.size();) {
    auto e = collation_element(t.substr(off), tail);
    if (!e) break;
    off += e->len ? e->len : 1;
    if (e->primary.empty()) {
      if (!k.secondary.empty())
        k.secondary.back() = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{k.secondary.back()} + e->secondary, 65535));
      continue;
    }
    for (std::size_t j = 0; j < e->primary.size(); ++j) {
      k.primary.push_back(e->primary[j]);
      k.secondary.push_back(j == 0 ? e->secondary : 0);
    }
  }
  return k;
}

std::optional<std::string> index_letter(std::string_view text, std::string_view language) {
  std::string composed = compose_marks(text);
  auto e = collation_element(composed, tailoring_for_language(language));
  if (!e) return std::nullopt;
  std::string head;
  if (!e->tailored && e->secondary != 0) {
    std::size_t i = 0;
    const Letter* l = letter(loom::utf8::decode(composed, i));
    head = l ? std::string(l->base.substr(0, 1)) : composed.substr(0, e->len);
  } else {
    head = composed.substr(0, e->len);
  }
  if (head.empty()) return std::nullopt;
  std::size_t i = 0;
  char32_t first = loom::utf8::decode(head, i);
  // Full case mapping: one character can give several (ß gives SS).
  UChar src[2];
  int32_t n = 0;
  U16_APPEND_UNSAFE(src, n, static_cast<UChar32>(first));
  UChar dst[8];
  UErrorCode err = U_ZERO_ERROR;
  int32_t len = u_strToUpper(dst, 8, src, n, "", &err);
  std::string out;
  if (U_FAILURE(err) || len <= 0 || len > 8) {
    loom::utf8::append(out, first);
  } else {
    for (int32_t k = 0; k < len;) {
      UChar32 c;
      U16_NEXT(dst, k, len, c);
      loom::utf8::append(out, static_cast<char32_t>(c));
    }
  }
  out += head.substr(i);
  return out;
}

std::string_view trim_space_and_currency(std::string_view text) {
  auto drop = [](char32_t c) {
    static constexpr char32_t kSigns[] = {0x24,   0xA2,   0xA3,   0xA5,   0xE3F,  0x20A9, 0x20AA, 0x20AB, 0x20AC,
                                          0x20B1, 0x20B4, 0x20B8, 0x20B9, 0x20BA, 0x20BC, 0x20BD, 0x20BE};
    return white_space(c) || std::find(std::begin(kSigns), std::end(kSigns), c) != std::end(kSigns);
  };
  std::size_t a = 0, b = text.size();
  while (a < b) {
    std::size_t i = a;
    if (!drop(loom::utf8::decode(text, i))) break;
    a = i;
  }
  while (b > a) {
    std::size_t s = loom::utf8::floor_char_boundary(text, b - 1), i = s;
    if (!drop(loom::utf8::decode(text, i))) break;
    b = s;
  }
  return text.substr(a, b - a);
}

}  // namespace penloom::doc
