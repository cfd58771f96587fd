#include "loom/html/char_refs.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "loom/base/utf8.hpp"

namespace loom::html {

namespace {

constexpr std::array<std::string_view, 96> kLatin1 = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

constexpr std::array<std::string_view, 24> kGreekUpper = {
    "Alpha", "Beta", "Gamma",   "Delta", "Epsilon", "Zeta",    "Eta", "Theta", "Iota", "Kappa", "Lambda", "Mu",
    "Nu",    "Xi",   "Omicron", "Pi",    "Rho",     "Sigma",   "Tau", "Upsilon", "Phi", "Chi",  "Psi",    "Omega"};
constexpr std::array<std::string_view, 25> kGreekLower = {
    "alpha", "beta", "gamma",   "delta", "epsilon", "zeta",  "eta",   "theta", "iota", "kappa", "lambda", "mu", "nu",
    "xi",    "omicron", "pi",   "rho",   "sigmaf",  "sigma", "tau",   "upsilon", "phi", "chi",  "psi",    "omega"};

struct Named {
  std::string_view name;
  char32_t cp;
};
constexpr Named kOthers[] = {
    {"QUOT", 0x22},    {"quot", 0x22},    {"AMP", 0x26},     {"amp", 0x26},     {"APOS", 0x27},    {"apos", 0x27},
    {"LT", 0x3C},      {"lt", 0x3C},      {"GT", 0x3E},      {"gt", 0x3E},      {"NBSP", 0xA0},    {"CENT", 0xA2},
    {"POUND", 0xA3},   {"YEN", 0xA5},     {"COPY", 0xA9},    {"REG", 0xAE},     {"ensp", 0x2002},  {"emsp", 0x2003},
    {"thinsp", 0x2009}, {"zwnj", 0x200C}, {"zwj", 0x200D},   {"ndash", 0x2013}, {"mdash", 0x2014}, {"lsquo", 0x2018},
    {"rsquo", 0x2019}, {"sbquo", 0x201A}, {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"bdquo", 0x201E}, {"dagger", 0x2020},
    {"Dagger", 0x2021}, {"bull", 0x2022}, {"hellip", 0x2026}, {"permil", 0x2030}, {"prime", 0x2032}, {"Prime", 0x2033},
    {"oline", 0x203E}, {"frasl", 0x2044}, {"EURO", 0x20AC},  {"euro", 0x20AC},  {"TRADE", 0x2122}, {"trade", 0x2122},
    {"frac13", 0x2153}, {"frac23", 0x2154}, {"frac18", 0x215B}, {"frac38", 0x215C}, {"frac58", 0x215D},
    {"frac78", 0x215E}, {"larr", 0x2190},  {"uarr", 0x2191},  {"rarr", 0x2192},  {"darr", 0x2193},  {"harr", 0x2194},
    {"crarr", 0x21B5}, {"lArr", 0x21D0},  {"uArr", 0x21D1},  {"rArr", 0x21D2},  {"dArr", 0x21D3},  {"hArr", 0x21D4},
    {"forall", 0x2200}, {"part", 0x2202}, {"exist", 0x2203}, {"empty", 0x2205}, {"nabla", 0x2207}, {"isin", 0x2208},
    {"notin", 0x2209}, {"ni", 0x220B},    {"prod", 0x220F},  {"sum", 0x2211},   {"minus", 0x2212}, {"radic", 0x221A},
    {"prop", 0x221D},  {"infin", 0x221E}, {"ang", 0x2220},   {"and", 0x2227},   {"or", 0x2228},    {"cap", 0x2229},
    {"cup", 0x222A},   {"int", 0x222B},   {"there4", 0x2234}, {"sim", 0x223C},  {"cong", 0x2245},  {"approx", 0x2248},
    {"asymp", 0x2248}, {"ne", 0x2260},    {"equiv", 0x2261}, {"le", 0x2264},    {"ge", 0x2265},    {"sub", 0x2282},
    {"sup", 0x2283},   {"nsub", 0x2284},  {"sube", 0x2286},  {"supe", 0x2287},  {"oplus", 0x2295}, {"otimes", 0x2297},
    {"perp", 0x22A5},  {"sdot", 0x22C5},  {"loz", 0x25CA},   {"spades", 0x2660}, {"clubs", 0x2663}, {"hearts", 0x2665},
    {"diams", 0x2666}, {"check", 0x2713}, {"cross", 0x2717}};

// Sorted, for binary search.
constexpr std::array<std::string_view, 94> kLegacy = {
    "AElig",  "AMP",    "Aacute", "Acirc",  "Agrave", "Aring",  "Atilde", "Auml",   "COPY",   "Ccedil", "Eacute",
    "Ecirc",  "Egrave", "Euml",   "GT",     "Iacute", "Icirc",  "Igrave", "Iuml",   "LT",     "Ntilde", "Oacute",
    "Ocirc",  "Ograve", "Oslash", "Otilde", "Ouml",   "QUOT",   "REG",    "Uacute", "Ucirc",  "Ugrave", "Uuml",
    "Yacute", "aacute", "acirc",  "aelig",  "agrave", "amp",    "aring",  "atilde", "auml",   "ccedil", "cent",
    "copy",   "curren", "deg",    "divide", "eacute", "ecirc",  "egrave", "euml",   "frac12", "frac14", "frac34",
    "gt",     "iacute", "icirc",  "iexcl",  "igrave", "iquest", "iuml",   "laquo",  "lt",     "micro",  "middot",
    "nbsp",   "ntilde", "oacute", "ocirc",  "ograve", "oslash", "otilde", "ouml",   "para",   "plusmn", "pound",
    "quot",   "raquo",  "reg",    "sect",   "shy",    "sup1",   "sup2",   "sup3",   "szlig",  "times",  "uacute",
    "ucirc",  "ugrave", "uuml",   "yacute", "yen",    "yuml"};

// windows-1252 for 128-159; zero marks the five values kept as they are.
constexpr std::array<char32_t, 32> kC1 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

const std::unordered_map<std::string_view, char32_t>& name_table() {
  static const auto table = [] {
    std::unordered_map<std::string_view, char32_t> m;
    for (std::size_t i = 0; i < kLatin1.size(); ++i) m.emplace(kLatin1[i], static_cast<char32_t>(0xA0 + i));
    char32_t cp = 0x391;
    for (std::string_view n : kGreekUpper) {
      if (cp == 0x3A2) ++cp;
      m.emplace(n, cp++);
    }
    cp = 0x3B1;
    for (std::string_view n : kGreekLower) m.emplace(n, cp++);
    for (const Named& n : kOthers) m.emplace(n.name, n.cp);
    return m;
  }();
  return table;
}

bool is_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::pair<char32_t, std::size_t>> numeric(std::string_view r) {
  std::size_t i = 1;
  const bool hex = i < r.size() && (r[i] == 'x' || r[i] == 'X');
  if (hex) ++i;
  const std::size_t digits_start = i;
  uint64_t value = 0;
  for (; i < r.size(); ++i) {
    const int d = hex ? hex_value(r[i]) : (is_digit(r[i]) ? r[i] - '0' : -1);
    if (d < 0) break;
    value = std::min<uint64_t>(value * (hex ? 16 : 10) + static_cast<uint64_t>(d), 4294967295u);
  }
  if (i == digits_start) return std::nullopt;
  char32_t cp = static_cast<char32_t>(value);
  if (cp >= 128 && cp <= 159 && kC1[cp - 128] != 0) cp = kC1[cp - 128];
  if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (i < r.size() && r[i] == ';') ++i;
  return std::pair{cp, i};
}

}  // namespace

std::optional<char32_t> html_named_char_ref(std::string_view name) {
  const auto& t = name_table();
  auto it = t.find(name);
  if (it == t.end()) return std::nullopt;
  return it->second;
}

bool html_legacy_char_ref(std::string_view text, std::size_t length) {
  if (length > text.size()) return false;
  return std::binary_search(kLegacy.begin(), kLegacy.end(), text.substr(0, length));
}

std::optional<std::pair<char32_t, std::size_t>> html_decode_char_ref(std::string_view r, CharRefMode mode) {
  if (r.empty()) return std::nullopt;
  if (r[0] == '#') return numeric(r);
  std::size_t n = 0;
  while (n < r.size() && n < 32 && is_alnum(r[n])) ++n;
  if (n == 0) return std::nullopt;
  if (n < r.size() && r[n] == ';')
    if (auto cp = html_named_char_ref(r.substr(0, n))) return std::pair{*cp, n + 1};
  if (n < 2) return std::nullopt;
  std::size_t found = 0;
  if (n > 2) {
    for (std::size_t k = std::min<std::size_t>(n, 6); k >= 3; --k)
      if (html_legacy_char_ref(r, k)) {
        found = k;
        break;
      }
  }
  if (found == 0 && html_legacy_char_ref(r, 2)) found = 2;
  if (found == 0) return std::nullopt;
  if (mode == CharRefMode::Attribute && found < r.size() && (r[found] == '=' || is_alnum(r[found])))
    return std::nullopt;
  return std::pair{*html_named_char_ref(r.substr(0, found)), found};
}

std::string html_decode_char_refs(std::string_view text, CharRefMode mode) {
  std::size_t amp = text.find('&');
  if (amp == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (amp != std::string_view::npos) {
    out.append(text.substr(i, amp - i));
    if (auto ref = html_decode_char_ref(text.substr(amp + 1), mode)) {
      utf8::append(out, ref->first);
      i = amp + 1 + ref->second;
    } else {
      out.push_back('&');
      i = amp + 1;
    }
    amp = text.find('&', i);
  }
  out.append(text.substr(i));
  return out;
}

}  // namespace loom::html
