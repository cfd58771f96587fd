#include "equation_text_common.hpp"

#include <unicode/uchar.h>

#include "loom/base/utf8.hpp"
#include "penloom/doc/equation_text.hpp"

namespace penloom::doc::eqtext {

std::u32string decode_prefix(std::string_view text, std::size_t max_chars) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size() && out.size() < max_chars) out.push_back(loom::utf8::decode(text, i));
  return out;
}

std::string encode(std::u32string_view chars) {
  std::string out;
  for (char32_t c : chars) loom::utf8::append(out, c);
  return out;
}

void append_char(std::string& out, char32_t c) { loom::utf8::append(out, c); }

MNode run_of(std::string text) {
  MRun r;
  if (math_latex::is_function_name(text)) r.sty = loom::math::Sty::plain;
  r.text = std::move(text);
  return MNode(std::move(r));
}

MNode run_of(char32_t c) {
  MRun r;
  loom::utf8::append(r.text, c);
  return MNode(std::move(r));
}

bool is_alphabetic(char32_t c) { return u_isUAlphabetic(static_cast<UChar32>(c)); }
bool is_numeric(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}
bool is_digit(char32_t c) { return u_isdigit(static_cast<UChar32>(c)); }
bool is_letter_or_digit(char32_t c) {
  if (c < 0x80)
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  return is_alphabetic(c) || is_numeric(c);
}
bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

}  // namespace penloom::doc::eqtext
