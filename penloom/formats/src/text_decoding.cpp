#include "penloom/formats/text_decoding.hpp"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <array>
#include <memory>

#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"

namespace penloom::formats {

namespace {

using loom::utf8::kReplacement;

void append_scalar(std::string& out, uint32_t u) {
  const bool scalar = u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF);
  loom::utf8::append(out, scalar ? static_cast<char32_t>(u) : kReplacement);
}

std::string decode_utf32(std::span<const uint8_t> b, bool little) {
  std::string out;
  out.reserve(b.size());
  for (std::size_t i = 0; i + 4 <= b.size(); i += 4) {
    const uint32_t u = little ? (uint32_t{b[i]} | uint32_t{b[i + 1]} << 8 | uint32_t{b[i + 2]} << 16 | uint32_t{b[i + 3]} << 24)
                              : (uint32_t{b[i + 3]} | uint32_t{b[i + 2]} << 8 | uint32_t{b[i + 1]} << 16 | uint32_t{b[i]} << 24);
    append_scalar(out, u);
  }
  return out;
}

// Unpaired surrogates become U+FFFD; a final odd byte too.
std::string decode_utf16(std::span<const uint8_t> b, bool little) {
  std::string out;
  out.reserve(b.size() + b.size() / 2);
  auto unit = [&](std::size_t i) -> uint32_t {
    return little ? (uint32_t{b[i]} | uint32_t{b[i + 1]} << 8) : (uint32_t{b[i + 1]} | uint32_t{b[i]} << 8);
  };
  std::size_t i = 0;
  for (; i + 2 <= b.size(); i += 2) {
    const uint32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 4 <= b.size()) {
      const uint32_t v = unit(i + 2);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        append_scalar(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        i += 2;
        continue;
      }
    }
    append_scalar(out, u);
  }
  if (i < b.size()) loom::utf8::append(out, kReplacement);
  return out;
}

// windows-1252's 0x80-0x9F; the five unassigned bytes keep their C1 code points, as the
// Encoding Standard maps them.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string decode_cp1252(std::span<const uint8_t> b) {
  std::string out;
  out.reserve(b.size() + b.size() / 2);
  for (uint8_t c : b) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else if (c < 0xA0) loom::utf8::append(out, kCp1252High[c - 0x80]);
    else loom::utf8::append(out, c);
  }
  return out;
}

std::string_view as_chars(std::span<const uint8_t> b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Zero bytes mostly on one side of the 16-bit units of the window, and hardly any on the other.
std::optional<bool> guess_utf16(std::span<const uint8_t> b) {
  const std::size_t n = std::min(b.size(), kUtf16GuessWindow) / 2;
  if (n < 2) return std::nullopt;
  std::size_t even = 0, odd = 0;
  for (std::size_t i = 0; i < n; ++i) {
    even += b[2 * i] == 0;
    odd += b[2 * i + 1] == 0;
  }
  if (odd * 2 >= n && even * 8 <= odd) return true;   // little-endian: high bytes second
  if (even * 2 >= n && odd * 8 <= even) return false;  // big-endian
  return std::nullopt;
}

// ICU converter names for the encodings of the WHATWG Encoding Standard, by label.
struct Label {
  std::string_view label;
  const char* icu;
};
constexpr Label kLabels[] = {
    {"unicode-1-1-utf-8", "UTF-8"}, {"unicode11utf8", "UTF-8"}, {"unicode20utf8", "UTF-8"}, {"utf-8", "UTF-8"},
    {"utf8", "UTF-8"}, {"x-unicode20utf8", "UTF-8"},
    {"866", "ibm-866"}, {"cp866", "ibm-866"}, {"csibm866", "ibm-866"}, {"ibm866", "ibm-866"},
    {"csisolatin2", "ISO-8859-2"}, {"iso-8859-2", "ISO-8859-2"}, {"iso-ir-101", "ISO-8859-2"}, {"iso8859-2", "ISO-8859-2"},
    {"iso88592", "ISO-8859-2"}, {"iso_8859-2", "ISO-8859-2"}, {"iso_8859-2:1987", "ISO-8859-2"}, {"l2", "ISO-8859-2"},
    {"latin2", "ISO-8859-2"},
    {"csisolatin3", "ISO-8859-3"}, {"iso-8859-3", "ISO-8859-3"}, {"iso8859-3", "ISO-8859-3"}, {"iso88593", "ISO-8859-3"},
    {"l3", "ISO-8859-3"}, {"latin3", "ISO-8859-3"},
    {"csisolatin4", "ISO-8859-4"}, {"iso-8859-4", "ISO-8859-4"}, {"iso8859-4", "ISO-8859-4"}, {"iso88594", "ISO-8859-4"},
    {"l4", "ISO-8859-4"}, {"latin4", "ISO-8859-4"},
    {"csisolatincyrillic", "ISO-8859-5"}, {"cyrillic", "ISO-8859-5"}, {"iso-8859-5", "ISO-8859-5"},
    {"iso8859-5", "ISO-8859-5"}, {"iso88595", "ISO-8859-5"},
    {"arabic", "ISO-8859-6"}, {"iso-8859-6", "ISO-8859-6"}, {"iso8859-6", "ISO-8859-6"}, {"iso88596", "ISO-8859-6"},
    {"greek", "ISO-8859-7"}, {"iso-8859-7", "ISO-8859-7"}, {"iso8859-7", "ISO-8859-7"}, {"iso88597", "ISO-8859-7"},
    {"hebrew", "ISO-8859-8"}, {"iso-8859-8", "ISO-8859-8"}, {"iso8859-8", "ISO-8859-8"}, {"iso88598", "ISO-8859-8"},
    {"iso-8859-8-i", "ISO-8859-8"}, {"logical", "ISO-8859-8"},
    {"iso-8859-10", "ISO-8859-10"}, {"iso8859-10", "ISO-8859-10"}, {"latin6", "ISO-8859-10"}, {"l6", "ISO-8859-10"},
    {"iso-8859-13", "ISO-8859-13"}, {"iso8859-13", "ISO-8859-13"}, {"iso-8859-14", "ISO-8859-14"},
    {"iso8859-14", "ISO-8859-14"},
    {"iso-8859-15", "ISO-8859-15"}, {"iso8859-15", "ISO-8859-15"}, {"iso885915", "ISO-8859-15"}, {"l9", "ISO-8859-15"},
    {"iso_8859-15", "ISO-8859-15"}, {"csisolatin9", "ISO-8859-15"},
    {"iso-8859-16", "ISO-8859-16"},
    {"koi8-r", "KOI8-R"}, {"koi8", "KOI8-R"}, {"koi", "KOI8-R"}, {"koi8_r", "KOI8-R"}, {"cskoi8r", "KOI8-R"},
    {"koi8-u", "KOI8-U"}, {"koi8-ru", "KOI8-U"},
    {"csmacintosh", "macintosh"}, {"mac", "macintosh"}, {"macintosh", "macintosh"}, {"x-mac-roman", "macintosh"},
    {"dos-874", "windows-874"}, {"windows-874", "windows-874"}, {"tis-620", "windows-874"}, {"iso-8859-11", "windows-874"},
    {"cp1250", "windows-1250"}, {"windows-1250", "windows-1250"}, {"x-cp1250", "windows-1250"},
    {"cp1251", "windows-1251"}, {"windows-1251", "windows-1251"}, {"x-cp1251", "windows-1251"},
    {"ansi_x3.4-1968", "windows-1252"}, {"ascii", "windows-1252"}, {"cp1252", "windows-1252"},
    {"cp819", "windows-1252"}, {"csisolatin1", "windows-1252"}, {"ibm819", "windows-1252"},
    {"iso-8859-1", "windows-1252"}, {"iso-ir-100", "windows-1252"}, {"iso8859-1", "windows-1252"},
    {"iso88591", "windows-1252"}, {"iso_8859-1", "windows-1252"}, {"iso_8859-1:1987", "windows-1252"},
    {"l1", "windows-1252"}, {"latin1", "windows-1252"}, {"us-ascii", "windows-1252"},
    {"windows-1252", "windows-1252"}, {"x-cp1252", "windows-1252"},
    {"cp1253", "windows-1253"}, {"windows-1253", "windows-1253"}, {"x-cp1253", "windows-1253"},
    {"cp1254", "windows-1254"}, {"windows-1254", "windows-1254"}, {"x-cp1254", "windows-1254"},
    {"iso-8859-9", "windows-1254"}, {"iso8859-9", "windows-1254"}, {"latin5", "windows-1254"}, {"l5", "windows-1254"},
    {"cp1255", "windows-1255"}, {"windows-1255", "windows-1255"}, {"x-cp1255", "windows-1255"},
    {"cp1256", "windows-1256"}, {"windows-1256", "windows-1256"}, {"x-cp1256", "windows-1256"},
    {"cp1257", "windows-1257"}, {"windows-1257", "windows-1257"}, {"x-cp1257", "windows-1257"},
    {"cp1258", "windows-1258"}, {"windows-1258", "windows-1258"}, {"x-cp1258", "windows-1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic"}, {"x-mac-ukrainian", "x-mac-cyrillic"},
    {"chinese", "GB18030"}, {"csgb2312", "GB18030"}, {"gb2312", "GB18030"}, {"gbk", "GB18030"}, {"x-gbk", "GB18030"},
    {"gb18030", "GB18030"}, {"iso-ir-58", "GB18030"}, {"cp936", "GB18030"},
    {"big5", "Big5-HKSCS"}, {"big5-hkscs", "Big5-HKSCS"}, {"cn-big5", "Big5-HKSCS"}, {"csbig5", "Big5-HKSCS"},
    {"x-x-big5", "Big5-HKSCS"},
    {"cseucpkdfmtjapanese", "EUC-JP"}, {"euc-jp", "EUC-JP"}, {"x-euc-jp", "EUC-JP"},
    {"csiso2022jp", "ISO-2022-JP"}, {"iso-2022-jp", "ISO-2022-JP"},
    {"csshiftjis", "windows-31j"}, {"ms932", "windows-31j"}, {"ms_kanji", "windows-31j"}, {"shift-jis", "windows-31j"},
    {"shift_jis", "windows-31j"}, {"sjis", "windows-31j"}, {"windows-31j", "windows-31j"}, {"x-sjis", "windows-31j"},
    {"cseuckr", "windows-949"}, {"euc-kr", "windows-949"}, {"korean", "windows-949"}, {"windows-949", "windows-949"},
    {"ks_c_5601-1987", "windows-949"}, {"ks_c_5601-1989", "windows-949"}, {"ksc5601", "windows-949"},
    {"ksc_5601", "windows-949"}, {"iso-ir-149", "windows-949"}, {"csksc56011987", "windows-949"},
    {"unicodefffe", "UTF-16BE"}, {"utf-16be", "UTF-16BE"},
    {"csunicode", "UTF-16LE"}, {"iso-10646-ucs-2", "UTF-16LE"}, {"ucs-2", "UTF-16LE"}, {"unicode", "UTF-16LE"},
    {"unicodefeff", "UTF-16LE"}, {"utf-16", "UTF-16LE"}, {"utf-16le", "UTF-16LE"},
};

std::string decode_with_icu(std::span<const uint8_t> b, const char* name) {
  if (std::string_view(name) == "UTF-8") return loom::utf8::to_valid(as_chars(b));
  if (std::string_view(name) == "UTF-16LE") return decode_utf16(b, true);
  if (std::string_view(name) == "UTF-16BE") return decode_utf16(b, false);
  if (std::string_view(name) == "windows-1252") return decode_cp1252(b);
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> conv(ucnv_open(name, &err), &ucnv_close);
  if (U_FAILURE(err) || !conv) return decode_cp1252(b);
  // The default substitution callback writes U+FFFD for malformed sequences.
  std::string out;
  out.reserve(b.size() + b.size() / 2);
  const char* src = reinterpret_cast<const char*>(b.data());
  const char* end = src + b.size();
  while (true) {
    std::array<UChar, 4096> buffer;
    UChar* target = buffer.data();
    err = U_ZERO_ERROR;
    ucnv_toUnicode(conv.get(), &target, buffer.data() + buffer.size(), &src, end, nullptr, true, &err);
    std::span<const uint8_t> produced(reinterpret_cast<const uint8_t*>(buffer.data()),
                                      static_cast<std::size_t>(target - buffer.data()) * 2);
    // Native UTF-16 units of this build (little-endian machines).
    out += decode_utf16(produced, true);
    if (err != U_BUFFER_OVERFLOW_ERROR) break;
  }
  return out;
}

// The statistical guess of a legacy encoding from the first MiB; the detector's name goes
// through the label table (so ISO-8859-1 means windows-1252), windows-1252 when it has none.
constexpr std::size_t kLegacyGuessWindow = 1'048'576;

std::string decode_legacy_guess(std::span<const uint8_t> b) {
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> det(ucsdet_open(&err), &ucsdet_close);
  if (U_FAILURE(err) || !det) return decode_cp1252(b);
  const auto window = b.first(std::min(b.size(), kLegacyGuessWindow));
  // Mark-up says nothing about the language; the detector looks past tags.
  ucsdet_enableInputFilter(det.get(), true);
  ucsdet_setText(det.get(), reinterpret_cast<const char*>(window.data()), static_cast<int32_t>(window.size()), &err);
  const UCharsetMatch* match = U_SUCCESS(err) ? ucsdet_detect(det.get(), &err) : nullptr;
  const char* guessed = match && U_SUCCESS(err) ? ucsdet_getName(match, &err) : nullptr;
  if (!guessed || U_FAILURE(err)) return decode_cp1252(b);
  std::string label(guessed);
  for (char& c : label)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const Label& l : kLabels)
    if (l.label == label) {
      // Invalid UTF-8 guessed as a Unicode form would only turn into replacement characters.
      const std::string_view name = l.icu;
      if (name == "UTF-8" || name == "UTF-16LE" || name == "UTF-16BE") break;
      return decode_with_icu(b, l.icu);
    }
  return decode_cp1252(b);
}

}  // namespace

std::optional<std::string> decode_utf32_with_bom(std::span<const uint8_t> b) {
  if (b.size() < 4) return std::nullopt;
  if (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) return decode_utf32(b.subspan(4), true);
  if (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return decode_utf32(b.subspan(4), false);
  return std::nullopt;
}

std::string decode_text_bytes(std::span<const uint8_t> b) {
  if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return loom::utf8::to_valid(as_chars(b.subspan(3)));
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) return decode_utf16(b.subspan(2), true);
  if (b.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) return decode_utf16(b.subspan(2), false);
  if (auto little = guess_utf16(b)) return decode_utf16(b, *little);
  if (loom::utf8::is_valid(as_chars(b))) return std::string(as_chars(b));
  return decode_legacy_guess(b);
}

std::optional<std::string> decode_text_with_label(std::span<const uint8_t> b, std::string_view label_in) {
  std::string label(loom::utf8::trim_white_space(label_in));
  for (char& c : label)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  auto starts = [&](std::initializer_list<uint8_t> mark) {
    return b.size() >= mark.size() && std::equal(mark.begin(), mark.end(), b.begin());
  };
  if (label == "utf-32le") return decode_utf32(starts({0xFF, 0xFE, 0, 0}) ? b.subspan(4) : b, true);
  if (label == "utf-32be") return decode_utf32(starts({0, 0, 0xFE, 0xFF}) ? b.subspan(4) : b, false);
  if (label == "utf-32") {
    if (auto t = decode_utf32_with_bom(b)) return t;
    return decode_utf32(b, true);
  }
  const char* name = nullptr;
  for (const Label& l : kLabels)
    if (l.label == label) name = l.icu;
  if (!name) return std::nullopt;
  if (starts({0xEF, 0xBB, 0xBF})) return loom::utf8::to_valid(as_chars(b.subspan(3)));
  if (starts({0xFF, 0xFE})) return decode_utf16(b.subspan(2), true);
  if (starts({0xFE, 0xFF})) return decode_utf16(b.subspan(2), false);
  return decode_with_icu(b, name);
}

std::optional<std::string> html_sniff_meta_charset(std::span<const uint8_t> b) {
  std::string window = loom::utf8::to_valid(as_chars(b.first(std::min(b.size(), kHtmlCharsetWindow))));
  for (char& c : window)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::size_t at = window.find("charset");
  std::size_t keyword = 7;
  if (at == std::string::npos) {
    at = window.find("encoding");
    keyword = 8;
  }
  if (at == std::string::npos) return std::nullopt;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
  std::size_t i = at + keyword;
  while (i < window.size() && space(window[i])) ++i;
  if (i >= window.size() || window[i] != '=') return std::nullopt;
  ++i;
  while (i < window.size() && space(window[i])) ++i;
  while (i < window.size() && (window[i] == '"' || window[i] == '\'')) ++i;
  const std::size_t start = i;
  while (i < window.size() && !space(window[i]) && window[i] != '"' && window[i] != '\'' && window[i] != '/' &&
         window[i] != ';' && window[i] != '>')
    ++i;
  std::string label(loom::utf8::trim_white_space(std::string_view(window).substr(start, i - start)));
  if (label.empty()) return std::nullopt;
  return label;
}

std::string html_decode_bytes(std::span<const uint8_t> b, std::optional<std::string_view> label_in) {
  if ((b.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) ||
      (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF))
    return decode_text_bytes(b);
  std::optional<std::string> label;
  if (label_in) label = std::string(*label_in);
  else label = html_sniff_meta_charset(b);
  auto unlabelled = [&] {
    if (loom::utf8::is_valid(as_chars(b))) return std::string(as_chars(b));
    return decode_text_bytes(b);
  };
  if (!label) return unlabelled();
  std::string l(loom::utf8::trim_white_space(*label));
  for (char& c : l)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (l == "latin1" || l == "us-ascii" || l == "iso-8859-1") return decode_cp1252(b);
  const char* name = nullptr;
  for (const Label& x : kLabels)
    if (x.label == l) name = x.icu;
  if (!name || std::string_view(name) == "UTF-8" || std::string_view(name) == "UTF-16LE" ||
      std::string_view(name) == "UTF-16BE")
    return unlabelled();
  return decode_with_icu(b, name);
}

}  // namespace penloom::formats
