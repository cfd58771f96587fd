// The piece table: read from the Clx, made for simple Word 6.0/95 files, and its lookups.
#include "loom/msdoc/clx.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "le.hpp"
#include "loom/msdoc/code_pages.hpp"

namespace loom::msdoc {
namespace {

DocBinaryError malformed(std::string t) { return DocBinaryError::malformed(std::move(t)); }

void set_encoding(Piece& p, uint32_t stored, ClxTextMode mode) {
  switch (mode) {
    case ClxTextMode::Word6SingleByte:
      p.fc = stored;
      p.encoding = TextEncoding::CodePage8;
      break;
    case ClxTextMode::Word6DoubleByte:
      p.fc = stored;
      p.encoding = TextEncoding::Utf16;
      break;
    case ClxTextMode::Word97:
      p.encoding = (stored & 0x40000000u) ? TextEncoding::Compressed : TextEncoding::Utf16;
      p.fc = stored & 0x3FFFFFFFu;
      break;
  }
}

// The piece holding cp, and the next piece bound after cp when there is one.
struct Found {
  std::optional<std::size_t> piece;
  std::optional<uint32_t> next_cp;
};

Found find_piece(const PieceTable& t, uint32_t cp) {
  const std::size_t d = static_cast<std::size_t>(std::upper_bound(t.cps.begin(), t.cps.end(), cp) - t.cps.begin());
  Found f;
  if (d < t.cps.size() && t.cps[d] > cp) f.next_cp = t.cps[d];
  if (d >= 1 && d - 1 < t.pieces.size()) f.piece = d - 1;
  return f;
}

}  // namespace

Result<PieceTable, DocBinaryError> read_piece_table(std::span<const uint8_t> table, uint32_t fc_clx, uint32_t lcb_clx,
                                                    ClxTextMode mode) {
  if (lcb_clx == 0) return fail(malformed("empty Clx"));
  if (static_cast<uint64_t>(fc_clx) + lcb_clx > table.size()) {
    return fail(malformed(fmt::format("Clx at {}+{} is outside the Table stream", fc_clx, lcb_clx)));
  }
  const auto clx = table.subspan(fc_clx, lcb_clx);
  const uint64_t lcb = lcb_clx;
  PieceTable out;
  uint64_t o = 0;
  for (;;) {
    const uint8_t type = clx[o];
    if (type == 0x01) {
      if (o + 3 > lcb) return fail(malformed("truncated Prc"));
      const uint64_t size = le::u16(clx, o + 1);
      const uint64_t next = o + 3 + size;
      if (next <= lcb && out.grpprls.size() < kMaxGrpprls) {
        out.grpprls.emplace_back(clx.begin() + static_cast<std::ptrdiff_t>(o + 3), clx.begin() + static_cast<std::ptrdiff_t>(next));
      }
      o = next;
      if (o >= lcb) return fail(malformed("Clx ends before the Pcdt"));
    } else if (type == 0x02) {
      if (o + 5 > lcb) return fail(malformed("truncated Pcdt"));
      const uint64_t plc = le::u32(clx, o + 1);
      if (o + 5 + plc > lcb) return fail(malformed("PlcPcd is outside the Clx"));
      if (plc < 4 || (plc - 4) % 12 != 0) return fail(malformed(fmt::format("PlcPcd is {} bytes", plc)));
      const uint64_t m = (plc - 4) / 12;
      if (m > kMaxPieces) return fail(DocBinaryError::limit_exceeded(fmt::format("piece table has {} pieces", m)));
      const auto body = clx.subspan(o + 5, plc);
      out.cps.reserve(m + 1);
      for (uint64_t k = 0; k <= m; ++k) {
        uint32_t cp = le::u32(body, 4 * k);
        if (!out.cps.empty() && cp < out.cps.back()) cp = out.cps.back();
        out.cps.push_back(cp);
      }
      out.pieces.reserve(m);
      const uint64_t pcds = 4 * (m + 1);
      for (uint64_t k = 0; k < m; ++k) {
        Piece p;
        set_encoding(p, le::u32(body, pcds + 8 * k + 2), mode);
        p.prm = le::u16(body, pcds + 8 * k + 6);
        out.pieces.push_back(p);
      }
      return out;
    } else {
      return fail(malformed(fmt::format("unexpected Clx item 0x{:02X}", type)));
    }
  }
}

PieceTable single_piece_table(uint32_t fc, uint32_t cp_count, ClxTextMode mode, std::vector<CodePageRange> ranges,
                              uint16_t default_code_page) {
  PieceTable t;
  t.cps = {0, cp_count};
  Piece p;
  p.fc = fc;
  p.encoding = mode == ClxTextMode::Word6DoubleByte ? TextEncoding::Utf16 : TextEncoding::CodePage8;
  t.pieces.push_back(p);
  t.code_page_ranges = std::move(ranges);
  t.default_code_page = default_code_page;
  return t;
}

CharAt char_at_cp(const PieceTable& t, std::span<const uint8_t> s, uint32_t cp) {
  const Found f = find_piece(t, cp);
  if (!f.piece) {
    // Before the first CP the next bound is the first piece; at or past the last there is none.
    if (!t.cps.empty() && cp < t.cps.front()) return {CharAt::Gap{t.cps.front()}};
    return {CharAt::Gap{std::nullopt}};
  }
  const Piece& p = t.pieces[*f.piece];
  const uint64_t i = cp - t.cps[*f.piece];
  const uint64_t n = s.size();
  switch (p.encoding) {
    case TextEncoding::Utf16: {
      const uint64_t at = p.fc + 2 * i;
      if (at + 2 > n) return {CharAt::Gap{f.next_cp}};
      const uint16_t u = le::u16(s, at);
      if (u >= 0xD800 && u <= 0xDBFF && f.next_cp && static_cast<uint64_t>(cp) + 1 < *f.next_cp && at + 4 <= n) {
        const uint16_t low = le::u16(s, at + 2);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          return {CharAt::Char{0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00), 2}};
        }
      }
      return {CharAt::Char{(u >= 0xD800 && u <= 0xDFFF) ? char32_t{0xFFFD} : char32_t{u}, 1}};
    }
    case TextEncoding::Compressed: {
      const uint64_t at = p.fc / 2 + i;
      if (at >= n) return {CharAt::Gap{f.next_cp}};
      return {CharAt::Char{decode_cp1252_byte(s[at]), 1}};
    }
    case TextEncoding::CodePage8: {
      const uint64_t at = p.fc + i;
      if (at >= (uint64_t{1} << 32) || at >= n) return {CharAt::Gap{f.next_cp}};
      const uint16_t code_page = p.own_code_page ? p.code_page : code_page_at_fc(t, static_cast<uint32_t>(at));
      return {CharAt::Char{decode_piece_byte(code_page, s[at]), 1}};
    }
  }
  return {CharAt::Gap{f.next_cp}};
}

std::optional<uint32_t> fc_at_cp(const PieceTable& t, uint32_t cp) {
  const Found f = find_piece(t, cp);
  if (!f.piece) return std::nullopt;
  return fc_in_piece(t, *f.piece, cp);
}

std::optional<uint32_t> fc_in_piece(const PieceTable& t, std::size_t piece, uint32_t cp) {
  if (piece >= t.pieces.size() || cp < t.cps[piece]) return std::nullopt;
  const Piece& p = t.pieces[piece];
  const uint32_t i = cp - t.cps[piece];
  if (i >= (uint32_t{1} << 31)) return std::nullopt;
  switch (p.encoding) {
    case TextEncoding::Utf16: {
      const uint32_t v = p.fc + 2 * i;
      if (v < p.fc) return std::nullopt;
      return v;
    }
    case TextEncoding::Compressed: {
      const uint32_t v = p.fc + 2 * i;
      if (v < p.fc) return std::nullopt;
      return v / 2;
    }
    case TextEncoding::CodePage8: {
      const uint32_t v = p.fc + i;
      if (v < p.fc) return std::nullopt;
      return v;
    }
  }
  return std::nullopt;
}

uint16_t code_page_at_fc(const PieceTable& t, uint32_t fc) {
  auto it = std::upper_bound(t.code_page_ranges.begin(), t.code_page_ranges.end(), fc,
                             [](uint32_t v, const CodePageRange& r) { return v < r.start_fc; });
  if (it == t.code_page_ranges.begin()) return t.default_code_page;
  --it;
  return fc < it->end_fc ? it->code_page : t.default_code_page;
}

char32_t decode_piece_byte(uint16_t code_page, uint8_t b) {
  if (code_page == 42) return b < 0x20 ? char32_t{b} : char32_t{0xF000u + b};
  switch (code_page) {
    case 437: case 737: case 850: case 852: case 857: case 866: case 874: case 1250: case 1251: case 1252: case 1253:
    case 1254: case 1255: case 1256: case 1257: case 1258: case 10000:
      return decode_single_byte(code_page, b);
    default:
      return b < 0x80 ? char32_t{b} : char32_t{0xFFFD};
  }
}

}  // namespace loom::msdoc
