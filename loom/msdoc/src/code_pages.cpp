// Code page tables built from ICU's converters, and the decoders over them.
#include <unicode/ucnv.h>

#include <array>
#include <mutex>
#include <vector>

#include "loom/base/utf8.hpp"
#include "loom/msdoc/code_pages.hpp"

namespace loom::msdoc {
namespace {

using Table = std::array<char32_t, 128>;  // bytes 0x80-0xFF

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80-0x9F; the five it leaves undefined stay C1 controls, as the WHATWG
// windows-1252 index has them.
constexpr char32_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// What code page 437 shows for the control bytes 0x01-0x1F.
constexpr char32_t kCp437Graphics[31] = {0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
                                         0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC,
                                         0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

enum class Family { Windows, Mac, Dos };

bool is_dos(uint16_t c) { return c == 437 || c == 737 || c == 850 || c == 852 || c == 857 || c == 866; }

const char* icu_name(uint16_t code_page) {
  switch (code_page) {
    case 874: return "windows-874-2000";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    case 437: return "ibm-437";
    case 737: return "ibm-737";
    case 850: return "ibm-850";
    case 852: return "ibm-852";
    case 857: return "ibm-857";
    case 866: return "ibm-866";
    default: return nullptr;
  }
}

Table build_table(uint16_t code_page) {
  Table t;
  t.fill(kReplacement);
  const Family family = code_page == 10000 ? Family::Mac : is_dos(code_page) ? Family::Dos : Family::Windows;
  UErrorCode error = U_ZERO_ERROR;
  UConverter* c = ucnv_open(icu_name(code_page), &error);
  if (U_FAILURE(error) || c == nullptr) return t;
  ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  for (int b = 0x80; b <= 0xFF; ++b) {
    UChar out[4];
    UErrorCode e = U_ZERO_ERROR;
    const char in = static_cast<char>(b);
    ucnv_resetToUnicode(c);
    const int32_t n = ucnv_toUChars(c, out, 4, &in, 1, &e);
    if (U_FAILURE(e) || n != 1) continue;
    const char32_t u = out[0];
    // ICU's Windows tables give bytes the published mappings leave undefined a C1 control or a
    // private-use character so that they survive a round trip; here they are undefined.
    if (family == Family::Windows && ((u >= 0x80 && u <= 0x9F) || (u >= 0xE000 && u <= 0xF8FF))) continue;
    t[b - 0x80] = u;
  }
  ucnv_close(c);
  // Where ICU's tables depart from the published mappings (checked byte by byte against them).
  if (code_page == 1253) t[0xAA - 0x80] = kReplacement;  // undefined there, U+00AA in ICU
  if (code_page == 437) t[0xE6 - 0x80] = 0x00B5;         // MICRO SIGN, U+03BC in ICU
  if (code_page == 852) t[0xAA - 0x80] = 0x00AC;         // NOT SIGN, unmapped in ICU
  // And one entry differs on purpose: HEBREW POINT HOLAM HASER FOR VAV, undefined in the file.
  if (code_page == 1255) t[0xCA - 0x80] = 0x05BA;
  return t;
}

constexpr uint16_t kTabled[] = {874, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258, 10000, 437, 737, 850, 852, 857, 866};

// The table of a code page that has one, built on first use.
const Table* table_of(uint16_t code_page) {
  static std::array<Table, std::size(kTabled)> tables;
  static std::once_flag once;
  std::call_once(once, [] {
    for (std::size_t i = 0; i < std::size(kTabled); ++i) tables[i] = build_table(kTabled[i]);
  });
  for (std::size_t i = 0; i < std::size(kTabled); ++i) {
    if (kTabled[i] == code_page) return &tables[i];
  }
  return nullptr;
}

bool is_windows_tabled(uint16_t c) { return c == 874 || (c >= 1250 && c <= 1258 && c != 1252) || c == 10000; }

}  // namespace

char32_t decode_cp1252_byte(uint8_t b) { return b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : b; }

char32_t decode_single_byte(uint16_t c, uint8_t b) {
  if (b < 0x80) return b;
  if (c == 42) return 0xF000 + b;
  if (is_dos(c) || is_windows_tabled(c)) return (*table_of(c))[b - 0x80];
  return decode_cp1252_byte(b);
}

char32_t decode_windows_byte(uint16_t c, uint8_t b) {
  if (is_windows_tabled(c)) return b < 0x80 ? b : (*table_of(c))[b - 0x80];
  return decode_cp1252_byte(b);
}

char32_t decode_oem_byte(uint16_t c, uint8_t b) {
  if (b >= 0x80) return (*table_of(is_dos(c) ? c : 437))[b - 0x80];
  if (b >= 0x01 && b <= 0x1F) return kCp437Graphics[b - 1];
  if (b == 0x7F) return 0x2302;
  return b;
}

bool is_supported_code_page(uint16_t c) {
  return is_dos(c) || c == 874 || c == 932 || c == 936 || c == 949 || c == 950 || (c >= 1250 && c <= 1258) || c == 10000;
}

std::optional<char32_t> alt_code_char(std::string_view t, uint16_t ansi, uint16_t oem) {
  if (t.empty()) return std::nullopt;
  for (char ch : t) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  std::size_t start = t.find_first_not_of('0');
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view rest = t.substr(start);
  if (rest.size() > 7) return std::nullopt;
  uint32_t v = 0;
  for (char ch : rest) v = v * 10 + static_cast<uint32_t>(ch - '0');
  if (v < 256) {
    v = t[0] == '0' ? decode_windows_byte(ansi, static_cast<uint8_t>(v)) : decode_oem_byte(oem, static_cast<uint8_t>(v));
    if (v < 0x20) return std::nullopt;
  } else if ((v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) {
    return std::nullopt;
  }
  if ((v >= 0x7F && v <= 0x9F) || v == 0xFFFC || v == 0xFFFD) return std::nullopt;
  return static_cast<char32_t>(v);
}

uint16_t oem_code_page_for_locale(std::optional<std::string_view> locale) {
  if (!locale) return 437;
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  for (;;) {
    std::size_t next = locale->find_first_of("-_.@", pos);
    parts.push_back(locale->substr(pos, next == std::string_view::npos ? std::string_view::npos : next - pos));
    if (next == std::string_view::npos) break;
    pos = next + 1;
  }
  auto letters = [](std::string_view s) {
    for (char ch : s) {
      if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))) return false;
    }
    return true;
  };
  auto lower = [](std::string_view s) {
    std::string out(s);
    for (auto& ch : out) ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
    return out;
  };
  const std::string language = lower(parts[0]);
  if (language.size() != 2) return 437;
  std::optional<std::string> region, script;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (!region && parts[i].size() == 2 && letters(parts[i])) {
      std::string r = lower(parts[i]);
      for (auto& ch : r) ch = static_cast<char>(ch - 32);
      region = r;
    } else if (!script && parts[i].size() == 4 && letters(parts[i])) {
      script = lower(parts[i]);
    }
  }
  auto in = [&](std::initializer_list<std::string_view> list) {
    for (auto l : list) {
      if (language == l) return true;
    }
    return false;
  };
  if (language == "en") return region && *region != "US" ? 850 : 437;
  if (in({"ca", "da", "de", "es", "eu", "fi", "fo", "fr", "ga", "gl", "is", "it", "nb", "nl", "nn", "no", "pt", "sv"})) return 850;
  if (in({"pl", "cs", "sk", "hu", "sl", "hr", "ro", "sq", "bs"})) return 852;
  if (language == "sr") return script == "latn" ? 852 : 437;
  if (in({"ru", "uk", "be", "bg"})) return 866;
  if (language == "az") return script == "cyrl" ? 866 : 857;
  if (language == "tr") return 857;
  if (language == "el") return 737;
  return 437;
}

std::string decode_windows_text(std::span<const uint8_t> bytes, uint16_t code_page) {
  std::string out;
  out.reserve(bytes.size());
  for (uint8_t b : bytes) utf8::append(out, decode_windows_byte(code_page, b));
  return out;
}

std::string decode_cp1252_text(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (uint8_t b : bytes) utf8::append(out, decode_cp1252_byte(b));
  return out;
}

std::string decode_cp1252_until_nul(std::span<const uint8_t> bytes, std::size_t max_bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && i < max_bytes && bytes[i] != 0; ++i) utf8::append(out, decode_cp1252_byte(bytes[i]));
  return out;
}

namespace {

std::string decode_utf16(std::span<const uint16_t> units, std::size_t max_chars, bool until_nul) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < units.size() && chars < max_chars; ++i, ++chars) {
    const uint16_t u = units[i];
    if (until_nul && u == 0) break;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      utf8::append(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      utf8::append(out, kReplacement);
    } else {
      utf8::append(out, u);
    }
  }
  return out;
}

}  // namespace

std::string decode_utf16_text(std::span<const uint16_t> units, std::size_t max_chars) {
  return decode_utf16(units, max_chars, false);
}

std::string decode_utf16_until_nul(std::span<const uint16_t> units) { return decode_utf16(units, SIZE_MAX, true); }

}  // namespace loom::msdoc
