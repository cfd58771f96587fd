// Bidirectional run splitting, with the platform's Unicode bidirectional algorithm.
#include "loom/docx/bidi_split.hpp"

#include <unicode/ubidi.h>

#include <cstring>
#include <limits>
#include <memory>

namespace loom::docx {

namespace wm = wordmodel;

namespace {

// Next code point of UTF-8 text; an invalid byte reads as itself, one byte long.
uint32_t next_cp(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (i + len > s.size()) len = 1;
  uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
  for (std::size_t k = 1; k < len; ++k) {
    const auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) {
      len = 1;
      cp = 0xFFFD;
      break;
    }
    cp = (cp << 6) | (d & 0x3F);
  }
  i += len;
  return cp;
}

bool rtl_cp(uint32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool boundary(std::string_view s, std::size_t at) {
  return at == s.size() || (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80);
}

bool rtl_lang(std::string_view tag) {
  const std::string_view primary = tag.substr(0, tag.find_first_of("-_"));
  static constexpr std::string_view kCodes[] = {"he", "iw", "yi", "ar", "fa", "ur", "ps", "sd", "ug", "dv", "ku", "ckb", "syr"};
  for (std::string_view code : kCodes) {
    if (code.size() != primary.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < code.size() && same; ++i) {
      char c = primary[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == code[i];
    }
    if (same) return true;
  }
  return false;
}

// Embedding level of every byte; empty when the algorithm cannot run.
std::vector<uint8_t> byte_levels(std::string_view text, bool rtl_paragraph) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 2)) return {};
  std::vector<UChar> u16;
  std::vector<std::size_t> first_unit(text.size() + 1, 0);
  u16.reserve(text.size());
  std::vector<std::pair<std::size_t, std::size_t>> cps;  // byte start, utf-16 index
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    uint32_t cp = next_cp(text, i);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    cps.emplace_back(at, u16.size());
    if (cp >= 0x10000) {
      u16.push_back(static_cast<UChar>(0xD800 + ((cp - 0x10000) >> 10)));
      u16.push_back(static_cast<UChar>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      u16.push_back(static_cast<UChar>(cp));
    }
  }
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, void (*)(UBiDi*)> bidi(ubidi_open(), ubidi_close);
  if (!bidi) return {};
  ubidi_setPara(bidi.get(), u16.data(), static_cast<int32_t>(u16.size()), rtl_paragraph ? 1 : 0, nullptr, &err);
  if (U_FAILURE(err)) return {};
  const UBiDiLevel* levels = ubidi_getLevels(bidi.get(), &err);
  if (U_FAILURE(err) || !levels) return {};
  std::vector<uint8_t> out(text.size(), 0);
  for (std::size_t k = 0; k < cps.size(); ++k) {
    const std::size_t end = k + 1 < cps.size() ? cps[k + 1].first : text.size();
    for (std::size_t b = cps[k].first; b < end; ++b) out[b] = levels[cps[k].second];
  }
  return out;
}

bool chain_sets_bidi_lang(const wm::StyleSheet& sheet, std::string_view style) {
  for (const wm::Style* s : wm::wordmodel_style_chain(sheet.styles, style))
    if (s->chr.langBidi) return true;
  return false;
}

}  // namespace

bool docx_has_rtl_chars(std::string_view text) noexcept {
  const char* d = text.data();
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    // ASCII never is: skip it eight bytes at a time without decoding.
    while (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, d + i, 8);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    while (i < n && static_cast<unsigned char>(d[i]) < 0x80) ++i;
    if (i >= n) break;
    if (rtl_cp(next_cp(text, i))) return true;
  }
  return false;
}

std::optional<std::string_view> docx_script_lang_tag(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const uint32_t c = next_cp(text, i);
    if ((c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F)) return "he-IL";
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x0870 && c <= 0x08FF) ||
        (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
      return "ar-SA";
    if (c >= 0x0700 && c <= 0x074F) return "syr-SY";
    if (c >= 0x0780 && c <= 0x07BF) return "dv-MV";
  }
  return std::nullopt;
}

bool docx_style_has_bidi_lang(const wm::StyleSheet& sheet, std::optional<std::string_view> para_style) {
  const std::string_view id = para_style.value_or("Normal");
  const std::string_view known = wm::wordmodel_find_style(sheet.styles, id) ? id : std::string_view("Normal");
  const auto resolved = wm::wordmodel_resolve_paragraph_style(sheet.styles, known, sheet.defaultPara, sheet.defaultChr);
  return resolved.chr.langBidi.has_value();
}

BidiPiece docx_bidi_piece_props(std::string_view text, std::size_t start, std::size_t len, bool rtl, const wm::CharProps& run,
                                std::optional<std::string_view> script_tag, bool lang_provided) {
  BidiPiece piece;
  piece.start = start;
  piece.len = len;
  piece.shared = &run;
  if (!rtl) return piece;
  wm::CharProps copy = run;
  if (!copy.rtl) copy.rtl = true;
  std::optional<std::string> tag;
  if (!lang_provided) {
    if (run.lang && rtl_lang(*run.lang)) tag = *run.lang;
    else if (start + len <= text.size() && boundary(text, start) && boundary(text, start + len))
      if (const auto t = docx_script_lang_tag(text.substr(start, len))) tag = std::string(*t);
    if (!tag && script_tag) tag = std::string(*script_tag);
    if (tag && !copy.langBidi) copy.langBidi = *tag;
  }
  if (copy.fmtChange) {
    wm::CharProps& old = copy.fmtChange->old;
    if (!old.rtl) old.rtl = true;
    if (tag && !old.langBidi) old.langBidi = *tag;
  }
  piece.owned = std::move(copy);
  return piece;
}

std::vector<BidiPiece> docx_split_bidi_runs(std::string_view text, bool rtl_paragraph, const std::vector<wm::Run>& runs,
                                            const wm::StyleSheet& sheet, bool style_has_bidi_lang) {
  std::vector<BidiPiece> out;
  const auto whole_runs = [&] {
    std::size_t at = 0;
    for (const auto& r : runs) {
      out.push_back(BidiPiece{at, static_cast<std::size_t>(r.len), &*r.props, std::nullopt});
      at += r.len;
    }
    return out;
  };
  if (!docx_has_rtl_chars(text)) return whole_runs();
  const std::vector<uint8_t> levels = byte_levels(text, rtl_paragraph);
  const auto script = docx_script_lang_tag(text);
  std::size_t start = 0;
  for (const auto& r : runs) {
    const wm::CharProps& props = *r.props;
    const std::size_t len = static_cast<std::size_t>(r.len);
    const std::size_t end = start + len;
    const bool inside = end <= text.size() && end >= start && boundary(text, start) && boundary(text, end);
    if (!inside || props.rtl) {
      out.push_back(BidiPiece{start, len, &props, std::nullopt});
      start = end;
      continue;
    }
    const bool provided = props.langBidi.has_value() || style_has_bidi_lang ||
                          (props.style && chain_sets_bidi_lang(sheet, *props.style));
    if (len == 0) {
      out.push_back(BidiPiece{start, 0, &props, std::nullopt});
      continue;
    }
    const auto level_rtl = [&](std::size_t b) { return b < levels.size() && (levels[b] & 1) != 0; };
    std::size_t piece = start;
    bool dir = level_rtl(start);
    for (std::size_t i = start; i < end;) {
      const std::size_t at = i;
      next_cp(text, i);
      const bool d = level_rtl(at);
      if (d != dir) {
        out.push_back(docx_bidi_piece_props(text, piece, at - piece, dir, props, script, provided));
        piece = at;
        dir = d;
      }
    }
    out.push_back(docx_bidi_piece_props(text, piece, end - piece, dir, props, script, provided));
    start = end;
  }
  return out;
}

}  // namespace loom::docx
