// Capitals mapping, East Asian run faces, trailing marks and word starts.

#include <penloom/layout/text_ops.hpp>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <loom/base/utf8.hpp>
#include <penloom/fonts/font_database.hpp>
#include <penloom/fonts/resolve.hpp>
#include <penloom/layout/run_fonts.hpp>
#include <penloom/layout/shaping.hpp>
#include <penloom/layout/text_rules.hpp>

namespace penloom::layout {

namespace {

bool is_lower(uint32_t c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c < 0xAA || c > 0x1E943) return false;
  return u_hasBinaryProperty(UChar32(c), UCHAR_LOWERCASE);
}

void append_full_upper(std::string& out, uint32_t c) {
  UChar src[2], dst[8];
  int32_t n = 0;
  U16_APPEND_UNSAFE(src, n, UChar32(c));
  UErrorCode st = U_ZERO_ERROR;
  int32_t len = u_strToUpper(dst, 8, src, n, "", &st);
  if (U_FAILURE(st) || len <= 0 || len > 8) {
    loom::utf8::append(out, char32_t(c));
    return;
  }
  for (int32_t k = 0; k < len;) {
    UChar32 ch;
    U16_NEXT(dst, k, len, ch);
    loom::utf8::append(out, char32_t(ch));
  }
}

}  // namespace

uint32_t char_caps_map(const EffectiveCharProps& format, uint32_t c) {
  if (!format.caps && !format.smallCaps) return c;
  if (!format.caps && !is_lower(c)) return c;
  // The capitals table of the shaping entry, without its no-break-space rule.
  return c == 0xA0 ? c : shaping_map_char(c, nullptr, true);
}

void text_caps_map(const EffectiveCharProps& format, std::string_view text, std::string& out) {
  for (char32_t c : loom::utf8::CodePoints(text)) loom::utf8::append(out, char32_t(char_caps_map(format, uint32_t(c))));
}

void text_caps_map_same_length(const EffectiveCharProps& format, std::string_view text, std::string& out) {
  size_t i = 0;
  while (i < text.size()) {
    size_t a = i;
    uint32_t c = loom::utf8::decode(text, i);
    uint32_t m = char_caps_map(format, c);
    std::string enc;
    loom::utf8::append(enc, char32_t(m));
    if (enc.size() == i - a) out += enc;
    else out.append(text.substr(a, i - a));
  }
}

void run_text_push_char(const EffectiveCharProps& format, uint32_t c, std::string& out) {
  bool lower = (c >= 'a' && c <= 'z') || (c >= 0xAA && c <= 0x1EBFF && u_hasBinaryProperty(UChar32(c), UCHAR_LOWERCASE));
  if (format.caps || (format.smallCaps && lower)) append_full_upper(out, c);
  else loom::utf8::append(out, char32_t(c));
}

bool char_needs_cjk_fallback(const fonts::FontFace& face, uint32_t c) {
  if (!is_cjk(c)) return false;
  if (face.has_char(c)) return false;
  if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || (c > 0x84 && u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE)) || c < 0x20)
    return false;
  return true;
}

std::vector<RunFace> runs_east_asian_faces(fonts::FontDatabase& db, const doc::Document& doc,
                                           const doc::Paragraph& para, uint64_t start) {
  std::vector<RunFace> out;
  uint64_t offset = start;
  for (const auto& run : para.runs) {
    auto format = doc.styles->effective_char_props(para.props.style, nullptr, *run.props);
    offset += run.len;
    RunFace rf{offset, std::nullopt};
    if (auto name = layout_east_asian_font_name(&doc, format)) {
      auto r = fonts::fontdb_resolve_family(db, *name, format.bold, format.italic);
      if (!r.substituted) rf.face = r.face;
    }
    out.push_back(std::move(rf));
  }
  return out;
}

bool trailing_marks(std::string_view text, size_t skip, uint32_t (*map)(uint32_t), std::string& out) {
  size_t i = 0;
  for (size_t k = 0; k < skip && i < text.size(); ++k) loom::utf8::decode(text, i);
  while (i < text.size()) {
    uint32_t c = loom::utf8::decode(text, i);
    if (map) c = map(c);
    auto d = u_charDirection(UChar32(c));
    if (c < 0xA0 || (d != U_DIR_NON_SPACING_MARK && d != U_BOUNDARY_NEUTRAL)) return true;
    loom::utf8::append(out, char32_t(c));
  }
  return false;
}

std::optional<size_t> next_word_start(std::string_view text, size_t from) {
  for (size_t p = text.find(' ', from); p != std::string_view::npos; p = text.find(' ', p + 1)) {
    if (p + 1 >= text.size()) return std::nullopt;
    size_t i = p + 1;
    uint32_t c = loom::utf8::decode(text, i);
    if (!u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE) && c != 0x200B && c != 0x2060 && c != 0xFEFF) return p + 1;
  }
  return std::nullopt;
}

}  // namespace penloom::layout
