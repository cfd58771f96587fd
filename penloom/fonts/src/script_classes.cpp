#include <penloom/fonts/script_classes.hpp>

#include <array>

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <loom/base/ascii.hpp>
#include <loom/base/utf8.hpp>
#include <penloom/fonts/font_face.hpp>

namespace penloom::fonts {

namespace {

using SV = std::string_view;

struct Range {
  uint32_t lo, hi;
};
constexpr Range kEmojiBelow1F000[] = {
    {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE}, {0x2614, 0x2615},
    {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1}, {0x26AA, 0x26AB}, {0x26BD, 0x26BE},
    {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5},
    {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C},
    {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
};

const std::vector<SV> kEmojiList = {"Segoe UI Emoji", "Apple Color Emoji", "Noto Color Emoji"};
const std::vector<SV> kBengali = {"Nirmala UI",        "Vrinda",             "Kohinoor Bangla",
                                  "Noto Sans Bengali", "Noto Serif Bengali", "Lohit Bengali"};
const std::vector<SV> kDevanagari = {"Nirmala UI",           "Mangal",                "Kohinoor Devanagari",
                                     "Noto Sans Devanagari", "Noto Serif Devanagari", "Lohit Devanagari"};
const std::vector<SV> kIndic = {"Nirmala UI"};
const std::vector<SV> kKhmer = {"Leelawadee UI", "Khmer UI", "Noto Sans Khmer", "Noto Serif Khmer",
                                "Khmer OS",      "Khmer Sangam MN", "Khmer MN"};
const std::vector<SV> kLao = {"Leelawadee UI", "Lao UI", "Noto Sans Lao", "Noto Serif Lao", "Lao Sangam MN"};
const std::vector<SV> kMyanmar = {"Myanmar Text",       "Noto Sans Myanmar", "Padauk",    "Pyidaungsu",
                                  "Noto Serif Myanmar", "Myanmar Sangam MN", "Myanmar MN"};
const std::vector<SV> kThai = {"Leelawadee UI", "Leelawadee", "Tahoma", "Thonburi", "Noto Sans Thai", "Noto Serif Thai"};
const std::vector<SV> kNone = {};
const std::vector<SV> kRtl = {"Vazirmatn", "Noto Naskh Arabic", "Noto Sans Arabic", "Noto Sans Arabic UI",
                              "Sahel",     "Shabnam",           "Samim",            "Noto Sans Hebrew",
                              "David",     "Miriam",            "Segoe UI",         "Tahoma",
                              "Arial",     "DejaVu Sans"};
const std::vector<SV> kGeneral = {
    "Helvetica Neue", "Arial",           "Segoe UI",          "Noto Sans",          "DejaVu Sans",
    "PingFang SC",    "Hiragino Sans",   "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo", "Heiti SC",
    "STHeiti",        "Microsoft YaHei", "Yu Gothic",         "Malgun Gothic",      "Noto Sans CJK SC",
    "Noto Sans CJK JP", "Arial Unicode MS", "Apple Symbols",   "Segoe UI Symbol",    "Noto Sans Symbols",
    "Noto Sans Symbols2", "Noto Emoji",    "Segoe UI Emoji",   "Apple Color Emoji",  "Noto Color Emoji"};

UScriptCode script_of(uint32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  UScriptCode s = uscript_getScript(UChar32(c), &status);
  return U_FAILURE(status) ? USCRIPT_UNKNOWN : s;
}

// The lower-case name matched inside family names for a complex script.
SV complex_script_name(UScriptCode s) {
  switch (s) {
    case USCRIPT_ARABIC: return "arabic";
    case USCRIPT_BALINESE: return "balinese";
    case USCRIPT_BENGALI: return "bengali";
    case USCRIPT_DEVANAGARI: return "devanagari";
    case USCRIPT_GUJARATI: return "gujarati";
    case USCRIPT_GURMUKHI: return "gurmukhi";
    case USCRIPT_JAVANESE: return "javanese";
    case USCRIPT_KANNADA: return "kannada";
    case USCRIPT_KHMER: return "khmer";
    case USCRIPT_LAO: return "lao";
    case USCRIPT_MALAYALAM: return "malayalam";
    case USCRIPT_MYANMAR: return "myanmar";
    case USCRIPT_ORIYA: return "oriya";
    case USCRIPT_SINHALA: return "sinhala";
    case USCRIPT_SYRIAC: return "syriac";
    case USCRIPT_LANNA: return "tai tham";
    case USCRIPT_TAMIL: return "tamil";
    case USCRIPT_TELUGU: return "telugu";
    case USCRIPT_THAI: return "thai";
    case USCRIPT_TIBETAN: return "tibetan";
    default: return {};
  }
}

// Case-folded (ASCII) substring test without copies.
bool contains_ascii_ci(SV hay, SV needle) {
  if (needle.size() > hay.size()) return false;
  for (size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    size_t k = 0;
    while (k < needle.size()) {
      char a = hay[i + k];
      if (a >= 'A' && a <= 'Z') a = char(a + 32);
      if (a != needle[k]) break;
      ++k;
    }
    if (k == needle.size()) return true;
  }
  return false;
}

}  // namespace

bool is_emoji_presentation(uint32_t c) {
  if (c >= 0x1F000) return c <= 0x1F7FF || (c >= 0x1F900 && c <= 0x1FAFF);
  if (c < 0x231A || c > 0x2B55) return false;
  for (const auto& r : kEmojiBelow1F000)
    if (c >= r.lo && c <= r.hi) return true;
  return false;
}

bool is_rtl_char(uint32_t c) {
  if (c < 0x0590) return false;
  if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
      (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
    return true;
  UCharDirection d = u_charDirection(UChar32(c));
  return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

bool needs_complex_shaping(uint32_t c) {
  // Latin, Greek, Cyrillic and the CJK blocks are never complex; skip the property lookup there.
  if (c < 0x0600 || (c >= 0x1100 && c < 0x1700) || (c >= 0x1E00 && c < 0xA800) || (c >= 0xAC00 && c < 0xD800)) {
    return false;
  }
  return !complex_script_name(script_of(c)).empty();
}

bool is_blank_for_fallback(uint32_t c) {
  if (c <= 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  return u_isUWhiteSpace(UChar32(c));
}

uint32_t rtl_family_position(SV family) {
  for (size_t i = 0; i < kRtl.size(); ++i)
    if (loom::ascii_iequals(family, kRtl[i])) return uint32_t(i);
  return uint32_t(kRtl.size());
}

const std::vector<SV>& script_fallback_families(uint32_t c) {
  if (is_emoji_presentation(c)) return kEmojiList;
  if (c < 0x0980) return kNone;  // below Bengali no script has a list
  switch (script_of(c)) {
    case USCRIPT_BENGALI: return kBengali;
    case USCRIPT_DEVANAGARI: return kDevanagari;
    case USCRIPT_GUJARATI:
    case USCRIPT_GURMUKHI:
    case USCRIPT_KANNADA:
    case USCRIPT_MALAYALAM:
    case USCRIPT_ORIYA:
    case USCRIPT_TAMIL:
    case USCRIPT_TELUGU: return kIndic;
    case USCRIPT_KHMER: return kKhmer;
    case USCRIPT_LAO: return kLao;
    case USCRIPT_MYANMAR: return kMyanmar;
    case USCRIPT_THAI: return kThai;
    default: return kNone;
  }
}

const std::vector<SV>& rtl_fallback_families() { return kRtl; }
const std::vector<SV>& general_fallback_families() { return kGeneral; }

uint32_t script_family_rank(uint32_t c, SV family) {
  const auto& list = script_fallback_families(c);
  for (size_t i = 0; i < list.size(); ++i)
    if (loom::ascii_iequals(family, list[i])) return uint32_t(i);
  if (!is_emoji_presentation(c) && needs_complex_shaping(c)) {
    SV name = complex_script_name(script_of(c));
    if (contains_ascii_ci(family, name)) return uint32_t(list.size());
  }
  return uint32_t(list.size()) + 1;
}

std::vector<ScriptRun> script_runs(SV text) {
  bool ascii = true;
  for (unsigned char ch : text)
    if (ch >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return {ScriptRun{0, text.size()}};
  std::vector<ScriptRun> out;
  size_t run_start = 0;
  bool have = false;
  UScriptCode current = USCRIPT_COMMON;
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    char32_t c = loom::utf8::decode(text, i);
    UScriptCode s = script_of(c);
    if (s == USCRIPT_COMMON || s == USCRIPT_INHERITED || s == USCRIPT_UNKNOWN) continue;
    if (s == USCRIPT_HIRAGANA || s == USCRIPT_KATAKANA || s == USCRIPT_BOPOMOFO) s = USCRIPT_HAN;
    if (!have) {
      have = true;
      current = s;
    } else if (s != current) {
      out.push_back({run_start, at});
      run_start = at;
      current = s;
    }
  }
  out.push_back({run_start, text.size()});
  return out;
}

std::vector<DirectionRun> direction_runs(SV text) {
  std::vector<DirectionRun> out;
  size_t start = 0;
  int dir = -1;  // -1 none yet, 0 ltr, 1 rtl
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    char32_t c = loom::utf8::decode(text, i);
    UCharDirection d = u_charDirection(UChar32(c));
    int strong = -1;
    if (c >= 0x0590 && (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC)) strong = 1;
    else if (d == U_LEFT_TO_RIGHT) strong = 0;
    if (strong < 0) continue;
    if (dir < 0) dir = strong;
    else if (strong != dir) {
      out.push_back({start, at, dir == 1});
      start = at;
      dir = strong;
    }
  }
  out.push_back({start, text.size(), dir == 1});
  return out;
}

}  // namespace penloom::fonts
