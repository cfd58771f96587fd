// Word 6.0/95 files: the tables read from the WordDocument stream and translated once into
// the Word 97 forms the story walk reads. Text that East Asian code pages would decode is refused.
#include "loom/msdoc/word6.hpp"

#include <algorithm>

#include "le.hpp"
#include "loom/base/utf8.hpp"
#include "loom/msdoc/word6_sprm.hpp"

namespace loom::msdoc {
namespace {

constexpr std::size_t kPairWord6Clx = 33;
constexpr std::size_t kPairWord6Chpx = 12;
constexpr std::size_t kPairWord6Papx = 13;
constexpr std::size_t kPairWord6Fonts = 15;

bool east_asian(uint16_t cp) { return cp == 932 || cp == 936 || cp == 949 || cp == 950; }

DocBinaryError east_asian_error() { return DocBinaryError::not_word97("Word 6.0/95 text in an East Asian code page is not read yet"); }

// The operands of the last sprmCFtc (93) and sprmCLid (97) of a Word 6.0/95 list.
void direct_font_and_language(std::span<const uint8_t> grpprl, std::optional<uint16_t>& ftc, std::optional<uint16_t>& lid) {
  std::span<const uint8_t> cursor = grpprl;
  while (auto s = next_word6_sprm(cursor)) {
    if (s->operand.size() < 2) continue;
    const uint16_t v = static_cast<uint16_t>(s->operand[0] | (s->operand[1] << 8));
    if (s->code == 93) ftc = v;
    if (s->code == 97) lid = v;
  }
}

}  // namespace

std::optional<uint16_t> charset_code_page(uint8_t charset) {
  switch (charset) {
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
    case 254:
    case 255: return 437;
    case 2: return 42;
    case 77: return 10000;
    default: return std::nullopt;
  }
}

uint16_t language_code_page(uint16_t lid) {
  switch (lid & 0x3FF) {
    case 1: case 32: case 41: return 1256;
    case 2: case 25: case 34: case 35: case 47: case 63: case 64: case 68: case 80: return 1251;
    case 4: return lid == 0x0804 || lid == 0x1004 ? 936 : 950;
    case 5: case 14: case 21: case 24: case 27: case 28: case 36: return 1250;
    case 8: return 1253;
    case 13: return 1255;
    case 17: return 932;
    case 18: return 949;
    case 26: return lid == 0x0C1A || lid == 0x1C1A ? 1251 : 1250;
    case 30: return 874;
    case 31: return 1254;
    case 37: case 38: case 39: return 1257;
    case 42: return 1258;
    default: return 1252;
  }
}

uint16_t word6_code_page(std::span<const Word6Font> fonts, std::span<const StyleFontInfo> styles, uint16_t istd,
                         std::optional<uint16_t> ftc, std::optional<uint16_t> lid) {
  std::optional<uint16_t> style_font, style_lang;
  uint16_t at = istd;
  for (std::size_t n = 0; n < 16 && at < styles.size() && !(style_font && style_lang); ++n) {
    const auto& s = styles[at];
    if (!style_font && s.has_ftc) style_font = s.ftc;
    if (!style_lang && s.has_lid) style_lang = s.lid;
    at = s.istd_base;
  }
  const auto font = ftc ? ftc : style_font;
  if (font && *font < fonts.size())
    if (auto cp = charset_code_page(fonts[*font].charset)) return *cp;
  const auto lang = lid ? lid : style_lang;
  return lang ? language_code_page(*lang) : 1252;
}

std::vector<Word6Font> read_word6_fonts(std::span<const uint8_t> w, uint32_t fc, uint32_t lcb) {
  std::vector<Word6Font> fonts;
  if (lcb == 0 || static_cast<uint64_t>(fc) + lcb > w.size()) return fonts;
  const auto t = w.subspan(fc, lcb);
  const uint64_t limit = lcb == 1 ? 0 : std::min<uint64_t>(le::u16(t, 0), lcb);
  uint64_t pos = 2;
  while (pos < limit && fonts.size() < kMaxWord6Fonts) {
    const uint64_t cb = t[pos];
    if (pos + cb >= limit || cb < 5) break;
    const auto entry = t.subspan(pos, cb + 1);
    Word6Font f;
    f.charset = entry[4];
    // The name follows the fixed part and ends at its NUL; each byte is its own code point.
    for (uint64_t i = 6; i < entry.size() && entry[i] != 0; ++i) utf8::append(f.name, static_cast<char32_t>(entry[i]));
    fonts.push_back(std::move(f));
    pos += cb + 1;
  }
  return fonts;
}

// Text tagged with an East Asian code page is refused only where a byte would decode through
// it: bytes below 0x80 read as ASCII in every Windows code page, so an all-ASCII document whose
// fonts or languages are East Asian reads, those tags decoding as windows-1252.
bool accept_east_asian_tags(PieceTable& t, std::span<const uint8_t> w) {
  const auto tagged = [&] {
    if (east_asian(t.default_code_page)) return true;
    for (const auto& r : t.code_page_ranges)
      if (east_asian(r.code_page)) return true;
    for (const auto& p : t.pieces)
      if (p.own_code_page && east_asian(p.code_page)) return true;
    return false;
  };
  if (!tagged()) return true;
  for (std::size_t i = 0; i < t.pieces.size() && i + 1 < t.cps.size(); ++i) {
    const Piece& p = t.pieces[i];
    if (p.encoding != TextEncoding::CodePage8) continue;
    const uint64_t count = t.cps[i + 1] > t.cps[i] ? t.cps[i + 1] - t.cps[i] : 0;
    const uint64_t end = std::min<uint64_t>(uint64_t{p.fc} + count, w.size());
    for (uint64_t at = p.fc; at < end; ++at) {
      if (w[at] < 0x80) continue;
      const uint16_t cp = p.own_code_page ? p.code_page : code_page_at_fc(t, static_cast<uint32_t>(at));
      if (east_asian(cp)) return false;
    }
  }
  constexpr uint16_t kAsciiSame = 1252;
  if (east_asian(t.default_code_page)) t.default_code_page = kAsciiSame;
  for (auto& r : t.code_page_ranges)
    if (east_asian(r.code_page)) r.code_page = kAsciiSame;
  for (auto& p : t.pieces)
    if (p.own_code_page && east_asian(p.code_page)) p.code_page = kAsciiSame;
  return true;
}

Result<Word6Tables, DocBinaryError> read_word6_document(std::span<const uint8_t> w, const Word6Fib& fib) {
  auto pair = [&](std::size_t i) { return fc_lcb_pair(fib.fc_lcb, i).value_or(std::pair<uint32_t, uint32_t>{0, 0}); };
  const auto [font_fc, font_lcb] = pair(kPairWord6Fonts);
  const std::vector<Word6Font> fonts = read_word6_fonts(w, font_fc, font_lcb);
  const auto [chpx_fc, chpx_lcb] = pair(kPairWord6Chpx);
  const auto [papx_fc, papx_lcb] = pair(kPairWord6Papx);
  std::vector<FkpRun> chars = chpx_lcb ? read_word6_fkp_runs(w, chpx_fc, chpx_lcb, false) : std::vector<FkpRun>{};
  std::vector<FkpRun> paras = papx_lcb ? read_word6_fkp_runs(w, papx_fc, papx_lcb, true) : std::vector<FkpRun>{};
  const auto [stsh_fc, stsh_lcb] = pair(kPairStshf);
  Word6StyleSheet stsh = read_word6_stsh(w, stsh_fc, stsh_lcb);

  uint16_t d = 0;
  std::vector<CodePageRange> ranges;
  if (fib.charset == 0) {
    d = word6_code_page(fonts, stsh.fonts, 0, std::nullopt, std::nullopt);
    auto ordered = [](std::vector<FkpRun> runs) {
      std::erase_if(runs, [](const FkpRun& r) { return r.fc_first >= r.fc_lim; });
      std::stable_sort(runs.begin(), runs.end(), [](const FkpRun& a, const FkpRun& b) { return a.fc_first < b.fc_first; });
      return runs;
    };
    const auto c = ordered(chars), p = ordered(paras);
    std::vector<uint32_t> bounds;
    for (const auto* list : {&c, &p})
      for (const auto& r : *list) {
        bounds.push_back(r.fc_first);
        bounds.push_back(r.fc_lim);
      }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    auto containing = [](const std::vector<FkpRun>& runs, uint32_t b) -> const FkpRun* {
      auto it = std::upper_bound(runs.begin(), runs.end(), b, [](uint32_t v, const FkpRun& r) { return v < r.fc_first; });
      if (it == runs.begin()) return nullptr;
      --it;
      return b < it->fc_lim ? &*it : nullptr;
    };
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
      const uint32_t b = bounds[i], b2 = bounds[i + 1];
      const FkpRun* cr = containing(c, b);
      const FkpRun* pr = containing(p, b);
      if (!cr && !pr) continue;
      std::optional<uint16_t> ftc, lid;
      if (cr) direct_font_and_language(cr->grpprl, ftc, lid);
      const uint16_t cp = word6_code_page(fonts, stsh.fonts, pr ? pr->istd : 0, ftc, lid);
      if (cp == d) continue;
      if (!ranges.empty() && ranges.back().end_fc == b && ranges.back().code_page == cp) ranges.back().end_fc = b2;
      else ranges.push_back({b, b2, cp});
    }
  } else if (fib.charset == 2) {
    d = 42;
  } else if (fib.charset == 256) {
    d = 10000;
  }
  Word6Tables out;
  const ClxTextMode mode = fib.ext_char ? ClxTextMode::Word6DoubleByte : ClxTextMode::Word6SingleByte;
  if (!fib.complex) {
    const uint32_t span = fib.text_end_fc > fib.text_start_fc ? fib.text_end_fc - fib.text_start_fc : 0;
    out.pieces = single_piece_table(fib.text_start_fc, std::min(fib.ccp_text, span >> (fib.ext_char ? 1 : 0)), mode, ranges, d);
  } else {
    const auto [clx_fc, clx_lcb] = pair(kPairWord6Clx);
    if (clx_lcb == 0) return fail(DocBinaryError::malformed("the fast-saved file has no piece table"));
    auto read = read_piece_table(w, clx_fc, clx_lcb, mode);
    if (!read) return fail(read.error());
    out.pieces = std::move(*read);
    out.pieces.code_page_ranges = ranges;
    out.pieces.default_code_page = d;
    if (fib.charset == 0 && !fib.ext_char) {
      for (auto& piece : out.pieces.pieces) {
        if (!(piece.prm & 1) || (piece.prm >> 1) >= out.pieces.grpprls.size()) continue;
        std::optional<uint16_t> ftc, lid;
        direct_font_and_language(out.pieces.grpprls[piece.prm >> 1], ftc, lid);
        if (!ftc || *ftc >= fonts.size()) continue;
        const uint8_t charset = fonts[*ftc].charset;
        if (auto cp = charset_code_page(charset)) {
          piece.own_code_page = true;
          piece.code_page = *cp;
        }
      }
    }
    for (auto& g : out.pieces.grpprls) g = translate_word6_grpprl(g);
  }
  if (!accept_east_asian_tags(out.pieces, w)) return fail(east_asian_error());
  auto runs_of = [](const std::vector<FkpRun>& runs, bool papx) {
    std::vector<PropertyRun> out_runs;
    out_runs.reserve(runs.size());
    for (const auto& r : runs)
      out_runs.push_back({papx ? translate_word6_papx(r.grpprl) : translate_word6_chpx(r.grpprl), r.fc_first, r.fc_lim, r.istd});
    return bin_table_from_runs(std::move(out_runs));
  };
  out.chpx = runs_of(chars, false);
  out.papx = runs_of(paras, true);
  out.styles = std::move(stsh.entries);
  for (const auto& f : fonts) out.fonts.push_back(f.name);
  return out;
}

}  // namespace loom::msdoc
