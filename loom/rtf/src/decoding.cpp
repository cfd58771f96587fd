#include "decoding.hpp"

#include <unicode/ucnv.h>

#include <memory>
#include <vector>

#include "loom/base/utf8.hpp"
#include "loom/msdoc/code_pages.hpp"

namespace loom::rtf {

bool rtf_is_multibyte_code_page(uint16_t cp) { return cp == 932 || cp == 936 || cp == 949 || cp == 950; }

char32_t rtf_decode_single(uint16_t cp, uint8_t b) {
  if (b < 0x80) return b;
  if (cp == 42) return 0xF000 + b;
  char32_t c;
  if (msdoc::is_supported_code_page(cp) && cp != 1252) c = msdoc::decode_single_byte(cp, b);
  else c = msdoc::decode_cp1252_byte(b);
  if (c >= 0xD800 && c <= 0xDFFF) return 0xFFFD;
  return c;
}

std::string rtf_decode_multibyte(uint16_t cp, std::string_view bytes) {
  const char* label = cp == 932 ? "shift_jis" : cp == 936 ? "gbk" : cp == 949 ? "euc-kr" : "big5";
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> conv(ucnv_open(label, &err), &ucnv_close);
  std::string out;
  if (U_FAILURE(err) || !conv) {
    for (unsigned char c : bytes) utf8::append(out, c < 0x80 ? char32_t(c) : char32_t(0xFFFD));
    return out;
  }
  // Substitution with U+FFFD for every undecodable sequence.
  ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
  err = U_ZERO_ERROR;
  std::vector<UChar> units(bytes.size() * 2 + 16);
  const char* src = bytes.data();
  UChar* dst = units.data();
  ucnv_toUnicode(conv.get(), &dst, units.data() + units.size(), &src, bytes.data() + bytes.size(), nullptr, true,
                 &err);
  const std::size_t n = static_cast<std::size_t>(dst - units.data());
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    } else if (c == 0x1A) {
      c = 0xFFFD;  // ICU's substitution byte for some tables
    }
    utf8::append(out, c);
  }
  return out;
}

std::optional<uint16_t> rtf_charset_code_page(int32_t charset) {
  switch (charset) {
    case 2: return 42;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: case 255: return 437;
    default: return std::nullopt;
  }
}

bool rtf_code_page_known(uint32_t cp) {
  return cp == 42 || cp == 1252 || (cp < 65536 && (rtf_is_multibyte_code_page(static_cast<uint16_t>(cp)) ||
                                                   msdoc::is_supported_code_page(static_cast<uint16_t>(cp))));
}

}  // namespace loom::rtf
