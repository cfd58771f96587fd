// Style words, family name classes and name normalisation.

#include <penloom/fonts/names.hpp>

#include <algorithm>
#include <array>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <loom/base/ascii.hpp>
#include <loom/base/utf8.hpp>
#include <penloom/fonts/font_face.hpp>

#include "name_text.hpp"

namespace penloom::fonts {

namespace {

using SV = std::string_view;

using loom::ascii_lower;
template <size_t N> bool in(const std::array<SV, N>& table, SV s) {
  return std::find(table.begin(), table.end(), s) != table.end();
}

// Full lower-case mapping of the alphanumeric characters, everything else dropped.
std::string unicode_key(SV text) {
  std::string out;
  for (char32_t c : loom::utf8::CodePoints(text)) {
    if (c < 0x80) {
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.push_back(char(c));
      else if (c >= 'A' && c <= 'Z') out.push_back(char(c + 32));
      continue;
    }
    if (!u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC) && !u_isdigit(UChar32(c)) &&
        u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) == U_NT_NONE)
      continue;
    UChar src[2];
    int32_t n = 0;
    U16_APPEND_UNSAFE(src, n, UChar32(c));
    UChar dst[8];
    UErrorCode status = U_ZERO_ERROR;
    int32_t m = u_strToLower(dst, 8, src, n, "", &status);
    if (U_FAILURE(status)) continue;
    for (int32_t i = 0; i < m;) {
      UChar32 cp;
      U16_NEXT(dst, i, m, cp);
      loom::utf8::append(out, char32_t(cp));
    }
  }
  return out;
}

}  // namespace

// ---- style words ----

std::string style_text_key(SV style) { return unicode_key(style); }

float style_text_weight(SV style) {
  static constexpr std::pair<SV, float> kWeights[] = {
      {"extralight", 200}, {"ultralight", 200}, {"semibold", 600}, {"demibold", 600}, {"extrabold", 800},
      {"ultrabold", 800},  {"hairline", 100},   {"thin", 100},     {"light", 300},    {"medium", 500},
      {"bold", 700},       {"black", 900},      {"heavy", 900},
  };
  std::string key = style_text_key(style);
  for (const auto& [word, weight] : kWeights)
    if (key.find(word) != std::string::npos) return weight;
  return 400;
}

bool style_text_is_italic(SV style) {
  std::string key = style_text_key(style);
  return key.find("italic") != std::string::npos || key.find("oblique") != std::string::npos || key == "it";
}

bool is_basic_style_word(SV word) {
  for (SV w : {SV("bold"), SV("italic"), SV("normal"), SV("oblique"), SV("regular")})
    if (loom::ascii_iequals(word, w)) return true;
  return false;
}

std::vector<std::string> family_words(SV text) {
  std::vector<std::string> out;
  std::string word;
  auto flush = [&] {
    if (!word.empty() && !is_basic_style_word(word)) out.push_back(word);
    word.clear();
  };
  for (char32_t c : loom::utf8::CodePoints(text)) {
    if (u_isUWhiteSpace(UChar32(c))) flush();
    else loom::utf8::append(word, c);
  }
  flush();
  return out;
}

std::string instance_family_name(SV family, SV style) {
  size_t brace = style.find('{');
  SV base = trim_ascii_space(brace == SV::npos ? style : style.substr(0, brace));
  auto words = family_words(base);
  std::string out(family);
  for (const auto& w : words) out += " " + w;
  return out;
}

std::string file_safe_name(SV text, size_t max_chars) {
  std::string out;
  size_t count = 0;
  for (char32_t c : loom::utf8::CodePoints(text)) {
    if (count++ >= max_chars) break;
    bool keep = (c < 0x80) ? ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                              c == '-' || c == '_')
                           : (u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC) ||
                              u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE);
    if (keep) loom::utf8::append(out, c);
    else out.push_back('_');
  }
  return out;
}

std::vector<std::string> family_name_words(SV name) {
  auto is_letter = [](char32_t c) {
    return (c < 0x80) ? ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                      : (c > 0xA9 && u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC));
  };
  auto is_digit = [](char32_t c) {
    return (c < 0x80) ? (c >= '0' && c <= '9')
                      : (c > 0xB1 && u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE);
  };
  auto is_lower = [](char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 0x80 && u_hasBinaryProperty(UChar32(c), UCHAR_LOWERCASE));
  };
  auto is_upper = [](char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 0x80 && u_hasBinaryProperty(UChar32(c), UCHAR_UPPERCASE));
  };
  std::vector<char32_t> cps;
  for (char32_t c : loom::utf8::CodePoints(name)) cps.push_back(c);
  std::vector<std::string> words;
  std::string word, compact;
  bool in_word = false;
  auto flush = [&] {
    if (!word.empty()) {
      std::string w;
      for (char c : word) w.push_back(ascii_lower(c));
      words.push_back(w);
    }
    word.clear();
    in_word = false;
  };
  for (size_t i = 0; i < cps.size(); ++i) {
    char32_t c = cps[i];
    bool alnum = is_letter(c) || is_digit(c);
    if (!alnum) {
      flush();
      continue;
    }
    if (c < 0x80) compact.push_back(ascii_lower(char(c)));
    else loom::utf8::append(compact, c);
    if (in_word) {
      char32_t p = cps[i - 1];
      char32_t n = i + 1 < cps.size() ? cps[i + 1] : 0;
      bool split = (is_lower(p) && is_upper(c)) || (is_upper(p) && is_upper(c) && n && is_lower(n)) ||
                   (is_letter(p) && is_digit(c)) || (is_digit(p) && is_letter(c));
      if (split) flush();
    }
    loom::utf8::append(word, c);
    in_word = true;
  }
  flush();
  if (!compact.empty() && std::find(words.begin(), words.end(), compact) == words.end()) words.push_back(compact);
  return words;
}

std::optional<bool> family_name_serif_class(SV family) {
  static constexpr std::array<SV, 21> kSans = {"hei",    "sans",     "yahei",  "heiti",   "gothic", "simhei",  "zenhei",
                                               "meiryo", "pingfang", "dotum",  "gulim",   "malgun", "arial",   "calibri",
                                               "aptos",  "carlito",  "inter",  "helvetica", "segoe", "tahoma", "verdana"};
  static constexpr std::array<SV, 21> kSerif = {"sun",     "song",    "ming",     "serif",   "times",   "baskerville",
                                                "caladea", "tinos",   "mincho",   "songti",  "simsun",  "mingti",
                                                "batang",  "nsimsun", "cambria",  "georgia", "century", "bookman",
                                                "fangsong", "garamond", "palatino"};
  auto words = family_name_words(family);
  for (const auto& w : words)
    if (in(kSans, w)) return false;
  for (const auto& w : words)
    if (in(kSerif, w)) return true;
  return std::nullopt;
}

// ---- family classes ----

namespace {

constexpr std::array<SV, 7> kThaiSerif = {"Angsana New", "AngsanaUPC",    "Noto Serif Thai", "Cordia New",
                                          "Leelawadee UI", "Tahoma",      "Noto Sans Thai"};
constexpr std::array<SV, 7> kThaiSans = {"Cordia New", "Leelawadee UI",  "Leelawadee", "Tahoma",
                                         "Noto Sans Thai", "Browallia New", "Angsana New"};
constexpr std::array<SV, 8> kHebrew = {"Noto Sans Hebrew", "David",       "Miriam", "Segoe UI",
                                       "Arial",            "Tahoma",      "DejaVu Sans", "Source Sans 3"};
constexpr std::array<SV, 5> kKhmer = {"Leelawadee UI", "Khmer UI", "DaunPenh", "MoolBoran", "Noto Sans Khmer"};
constexpr std::array<SV, 8> kArabicNaskh = {"Noto Naskh Arabic", "XB Zar",           "XB Niloofar", "Amiri",
                                            "Vazirmatn",         "Noto Sans Arabic", "DejaVu Sans", "Source Serif 4"};
constexpr std::array<SV, 8> kPersianSans = {"Vazirmatn",        "Sahel",             "Shabnam",     "Samim",
                                            "Noto Sans Arabic", "Noto Naskh Arabic", "DejaVu Sans", "Source Sans 3"};
constexpr std::array<SV, 5> kArialLike = {"Liberation Sans", "Arimo", "Helvetica", "Helvetica Neue", "Source Sans 3"};
constexpr std::array<SV, 6> kArialUnicode = {"Arial",     "Liberation Sans", "Arimo",
                                             "Helvetica", "Helvetica Neue",  "Source Sans 3"};
constexpr std::array<SV, 4> kTimesLike = {"Liberation Serif", "Tinos", "Times", "Source Serif 4"};
constexpr std::array<SV, 14> kPalatinoLike = {"Palatino Linotype", "Palatino",         "Book Antiqua", "TeX Gyre Pagella",
                                              "P052",              "URW Palladio L",   "Palladio",     "Caladea",
                                              "Times New Roman",   "Liberation Serif", "Georgia",      "Noto Serif",
                                              "DejaVu Serif",      "Source Serif 4"};
constexpr std::array<SV, 7> kMonospace = {"Courier New", "Liberation Mono",  "Cousine",       "Menlo",
                                          "Consolas",    "DejaVu Sans Mono", "JetBrains Mono"};
constexpr std::array<SV, 6> kSymbol = {"Apple Symbols",     "Segoe UI Symbol",     "DejaVu Sans",
                                       "Noto Sans Symbols", "Noto Sans Symbols 2", "Source Sans 3"};
constexpr std::array<SV, 7> kSerif = {"Caladea",    "Times New Roman", "Liberation Serif", "Georgia",
                                      "Noto Serif", "DejaVu Serif",    "Source Serif 4"};
constexpr std::array<SV, 7> kSansDefault = {"Carlito",    "Helvetica Neue", "Arial",        "Liberation Sans",
                                            "Noto Sans", "DejaVu Sans",     "Source Sans 3"};

constexpr std::array<SV, 31> kThaiNames = {
    "cordia new", "cordiaupc", "angsana new", "angsanaupc", "browallia new", "browalliaupc", "leelawadee",
    "leelawadee ui", "leelawadee ui semilight", "th sarabun new", "th sarabunpsk", "th sarabun psk", "th sarabun",
    "thonburi", "ayuthaya", "sathu", "krungthep", "silom", "sukhumvit set", "norasi", "kinnari", "garuda",
    "laksaman", "loma", "purisa", "sawasdee", "umpush", "waree", "tlwg typo", "tlwg typist", "tlwg mono"};
constexpr std::array<SV, 8> kThaiSerifNames = {"norasi",      "kinnari",     "angsanaupc",  "jasmineupc",
                                               "angsana new", "eucrosiaupc", "dilleniaupc", "kodchiangupc"};
constexpr std::array<SV, 34> kArabicNaskhNames = {
    "b nazanin", "b lotus", "b zar", "b mitra", "b badr", "b yagut", "b roya", "b compset", "b nazanin bold",
    "b lotus bold", "nazanin", "lotus", "zar", "mitra", "badr", "yagut", "roya", "ir nazanin", "ir lotus", "ir zar",
    "ir mitra", "ir badr", "irnazanin", "irlotus", "irzar", "irmitra", "irbadr", "traditional arabic",
    "simplified arabic", "arabic typesetting", "sakkal majalla", "adobe arabic", "andalus", "times new roman (arabic)"};
constexpr std::array<SV, 31> kPersianSansNames = {
    "b yekan", "b titr", "b homa", "b koodak", "b traffic", "b jadid", "b elham", "b kamran", "b davat", "b ferdosi",
    "yekan", "titr", "homa", "koodak", "traffic", "ir titr", "ir homa", "irtitr", "irhoma", "iransans", "iransansweb",
    "iran sans", "iranyekan", "iran yekan", "iranyekanweb", "dana", "estedad", "dubai", "aldhabi", "urdu typesetting",
    "arabic transparent"};

bool thai_name(SV n) {
  return in(kThaiNames, n) || (n.size() >= 3 && (n.ends_with("upc") || n.starts_with("th "))) ||
         n.find("thai") != SV::npos;
}

template <size_t N> SubstituteList list(const std::array<SV, N>& l, bool definite) {
  return SubstituteList{std::span<const SV>(l.data(), N), definite};
}

SubstituteList classify_one(SV name) {
  std::string n = loom::ascii_lowercase(name);
  auto contains = [&](SV w) { return n.find(w) != std::string::npos; };
  if (in(kThaiSerifNames, n) || (contains("thai") && contains("serif"))) return list(kThaiSerif, true);
  if (thai_name(n)) return list(kThaiSans, true);
  if (n == "david" || n == "miriam" || contains("hebrew")) return list(kHebrew, true);
  if (contains("khmer")) return list(kKhmer, true);
  for (SV k : {SV("limon"), SV("bokor"), SV("angkor"), SV("content"), SV("dangrek"), SV("daunpenh"), SV("moolboran"),
               SV("battambang")})
    if (n == k) return list(kKhmer, true);
  if (in(kArabicNaskhNames, n)) return list(kArabicNaskh, true);
  if (family_is_persian_sans(n)) return list(kPersianSans, true);
  if (n == "arial" || n == "helvetica" || n == "arial nova") return list(kArialLike, true);
  if (n == "arial unicode ms") return list(kArialUnicode, true);
  if (n == "times" || n == "times new roman") return list(kTimesLike, true);
  if (n == "palatino" || n == "palatino linotype" || n == "book antiqua") return list(kPalatinoLike, true);
  for (SV k : {SV("courier"), SV("courier new"), SV("consolas"), SV("lucida console"), SV("cascadia code"),
               SV("cascadia mono")})
    if (n == k) return list(kMonospace, true);
  for (SV k : {SV("symbol"), SV("wingdings"), SV("wingdings 2"), SV("wingdings 3"), SV("webdings"), SV("segoe ui symbol")})
    if (n == k) return list(kSymbol, true);
  for (SV k : {SV("cambria"), SV("cambria math"), SV("georgia"), SV("garamond"), SV("constantia"),
               SV("baskerville old face"), SV("century"), SV("bookman old style"), SV("century schoolbook"), SV("sitka"),
               SV("sitka text"), SV("aptos serif")})
    if (n == k) return list(kSerif, false);
  if (family_name_is_monospace(name)) return list(kMonospace, false);
  if (contains("serif")) return contains("sans") ? list(kSansDefault, false) : list(kSerif, false);
  return list(kSansDefault, false);
}

bool is_default_sans(const SubstituteList& l) { return l.families.data() == kSansDefault.data(); }

}  // namespace

SubstituteList family_substitutes(SV name) {
  if (name.find(';') == SV::npos) return classify_one(name);
  auto pieces = family_list_pieces(name);
  for (SV p : pieces) {
    SubstituteList r = classify_one(p);
    if (r.definite) return r;
    if (!is_default_sans(r) || family_is_thai(p)) return r;
  }
  return classify_one(pieces.empty() ? SV() : pieces.front());
}

bool family_is_thai(SV name) {
  if (name.find(';') != SV::npos) {
    for (SV p : family_list_pieces(name))
      if (family_is_thai(p)) return true;
    return false;
  }
  std::string n = loom::ascii_lowercase(trim_ascii_space(name));
  return thai_name(n) || in(kThaiSerifNames, n);
}

bool family_is_persian_sans(SV n) {
  return in(kPersianSansNames, n) || (n.size() >= 8 && n.starts_with("iransans")) ||
         (n.size() >= 9 && n.starts_with("iranyekan"));
}

bool compact_token_is_monospace(SV token) {
  static constexpr std::array<SV, 12> kStyleWords = {"pro",   "regular",  "bold",     "italic",    "oblique", "light",
                                                     "medium", "semibold", "demibold", "extrabold", "black",   "thin"};
  std::string t = loom::ascii_lowercase(token);
  size_t len = t.size();
  while (true) {
    if (len < 3) return false;
    size_t best = 0;
    for (SV w : kStyleWords)
      if (w.size() <= len && SV(t).substr(0, len).ends_with(w)) best = std::max(best, w.size());
    if (best == 0 || best == len) break;
    len -= best;
  }
  if (len < 3) return false;
  SV rest = SV(t).substr(0, len);
  if (len == 3) return false;
  if (rest.ends_with("mono")) return !rest.ends_with("kimono");
  if ((len >= 9 && rest.ends_with("monospace")) || (len >= 10 && rest.ends_with("monospaced"))) return true;
  if (rest.ends_with("code")) {
    for (SV c : {SV("firacode"), SV("maplecode"), SV("lilexcode"), SV("sourcecode"), SV("cascadiacode"),
                 SV("intelonecode"), SV("jetbrainscode")})
      if (rest == c) return true;
  }
  return false;
}

bool family_name_is_monospace(SV name) {
  auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  auto up = [](char c) { return c >= 'A' && c <= 'Z'; };
  auto low = [](char c) { return c >= 'a' && c <= 'z'; };
  auto mono_word = [](SV w) {
    return loom::ascii_iequals(w, "mono") || loom::ascii_iequals(w, "code") || loom::ascii_iequals(w, "monospace") ||
           loom::ascii_iequals(w, "monospaced");
  };
  size_t i = 0;
  while (i < name.size()) {
    if (!alnum(name[i])) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < name.size() && alnum(name[i])) ++i;
    SV token = name.substr(start, i - start);
    size_t ws = 0;
    for (size_t k = 1; k < token.size(); ++k) {
      bool boundary = up(token[k]) && !(up(token[k - 1]) && !(k + 1 < token.size() && low(token[k + 1])));
      if (boundary) {
        if (mono_word(token.substr(ws, k - ws))) return true;
        ws = k;
      }
    }
    if (mono_word(token.substr(ws))) return true;
    if (compact_token_is_monospace(token)) return true;
  }
  return false;
}

// ---- class queries ----

FamilyListTraits family_list_traits(SV list) {
  FamilyListTraits t;
  for (SV p : family_list_pieces(list)) {
    std::string n = loom::ascii_lowercase(p);
    if (!t.any_thai && (thai_name(n) || in(kThaiSerifNames, n))) t.any_thai = true;
    if (!t.any_definite && family_substitutes(strip_charset_suffix(p)).definite) t.any_definite = true;
  }
  return t;
}

bool family_has_definite_class(SV name) {
  if (name.find(';') != SV::npos) return family_list_traits(name).any_definite;
  return family_substitutes(strip_charset_suffix(name)).definite;
}

bool family_has_known_substitutes(SV name) {
  SV s = strip_charset_suffix(name);
  if (s.find(';') != SV::npos) {
    if (family_list_traits(s).any_definite) return true;
  } else if (family_substitutes(strip_charset_suffix(s)).definite) {
    return true;
  }
  static constexpr std::array<SV, 12> kSerifClassNames = {
      "sitka", "cambria", "georgia", "century", "garamond", "constantia", "sitka text", "aptos serif", "cambria math",
      "bookman old style", "century schoolbook", "baskerville old face"};
  return in(kSerifClassNames, loom::ascii_lowercase(s));
}

bool family_is_serif_or_mono_class(SV name) {
  auto k = family_substitutes(strip_charset_suffix(name));
  return k.families.data() == kSerif.data() || k.families.data() == kMonospace.data();
}

// ---- name normalisation ----

SV strip_charset_suffix(SV name) {
  static constexpr SV kSuffixes[] = {" cyr", " ce", " greek", " tur", " baltic", " (arabic)", " (hebrew)", " (vietnamese)"};
  SV t = name;
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r')) t.remove_suffix(1);
  std::string n = loom::ascii_lowercase(t);
  for (SV s : kSuffixes) {
    if (n.size() > s.size() && SV(n).ends_with(s)) {
      SV cut = t.substr(0, t.size() - s.size());
      while (!cut.empty() && (cut.back() == ' ' || cut.back() == '\t')) cut.remove_suffix(1);
      return cut;
    }
  }
  return name;
}

std::optional<SV> metric_family_canonical(SV name) {
  SV s = strip_charset_suffix(trim_ascii_space(name));
  for (SV c : {SV("Arial"), SV("Calibri"), SV("Cambria"), SV("Courier New"), SV("Times New Roman")})
    if (loom::ascii_iequals(s, c)) return c;
  return std::nullopt;
}

namespace {
constexpr std::array<SV, 4> kGroup1 = {"Arial", "Liberation Sans", "Helvetica", "Arimo"};
constexpr std::array<SV, 3> kGroup2 = {"Times New Roman", "Liberation Serif", "Tinos"};
constexpr std::array<SV, 3> kGroup3 = {"Courier New", "Liberation Mono", "Cousine"};
constexpr std::array<SV, 2> kGroup4 = {"Calibri", "Carlito"};
constexpr std::array<SV, 2> kGroup5 = {"Cambria", "Caladea"};
constexpr std::array<SV, 7> kGroup6 = {"Palatino Linotype", "Palatino", "Book Antiqua", "TeX Gyre Pagella",
                                       "P052",              "URW Palladio L", "Palladio"};
const std::array<std::span<const SV>, 6> kGroups = {kGroup1, kGroup2, kGroup3, kGroup4, kGroup5, kGroup6};
}  // namespace

std::span<const std::span<const SV>> metric_compatible_groups() { return kGroups; }

bool family_list_matches(SV list, SV target) {
  SV tt = trim_ascii_space(target);
  for (SV piece : family_list_pieces(list)) {
    SV e = strip_charset_suffix(piece);
    if (loom::ascii_iequals(e, tt)) return true;
    for (const auto& g : kGroups) {
      bool has_e = std::any_of(g.begin(), g.end(), [&](SV m) { return loom::ascii_iequals(m, e); });
      if (!has_e) continue;
      for (SV m : g)
        if (!loom::ascii_iequals(m, e) && loom::ascii_iequals(m, tt)) return true;
    }
  }
  return false;
}

std::optional<std::pair<double, double>> symbol_family_line_metrics(SV family_list) {
  for (SV piece : family_list_pieces(family_list)) {
    std::string p = loom::ascii_lowercase(piece);
    if (p == "symbol" || p == "symbol (pcl6)") return std::pair{1.005, 0.216};
    if (p == "wingdings") return std::pair{0.899, 0.205};
  }
  return std::nullopt;
}

}  // namespace penloom::fonts
