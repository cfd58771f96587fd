// Reading the file information block in its Word 97-2003 and Word 6.0/95 layouts.
#include "loom/msdoc/fib.hpp"

#include <fmt/format.h>

#include "le.hpp"

namespace loom::msdoc {
namespace {

constexpr uint16_t kWord97Magic = 0xA5EC;
constexpr uint16_t kWord6Magic = 0xA5DC;

// The smallest blob accepted for the nFib values that name a format generation.
std::optional<uint16_t> minimum_blob(uint16_t nfib) {
  switch (nfib) {
    case 0x00C1: return 0x005D;
    case 0x00D9: return 0x006C;
    case 0x0101: return 0x0088;
    case 0x010C: return 0x00A4;
    case 0x0112: return 0x00B7;
    default: return std::nullopt;
  }
}

uint32_t positive(uint32_t stored) { return static_cast<int32_t>(stored) > 0 ? stored : 0; }

}  // namespace

std::optional<std::pair<uint32_t, uint32_t>> fc_lcb_pair(std::span<const uint32_t> fc_lcb, std::size_t i) {
  if (fc_lcb.size() < 2 * i + 2) return std::nullopt;
  return std::pair{fc_lcb[2 * i], fc_lcb[2 * i + 1]};
}

Result<Fib, DocBinaryError> read_fib(std::span<const uint8_t> s) {
  const std::size_t n = s.size();
  if (n < 152) return fail(DocBinaryError::not_word97(fmt::format("WordDocument stream is {} bytes", n)));
  const uint16_t ident = le::u16(s, 0);
  if (ident == kWord6Magic) return fail(DocBinaryError::not_word97("a Word 6.0/95 file doesn't have the Word 97 FIB layout"));
  if (ident != kWord97Magic) {
    return fail(DocBinaryError::not_word97(fmt::format("magic 0x{:04X}, expected 0x{:04X}", ident, kWord97Magic)));
  }
  const uint16_t csw = le::u16(s, 32);
  if (csw != 14) return fail(DocBinaryError::not_word97(fmt::format("csw is 0x{:04X}", csw)));
  const uint16_t cslw = le::u16(s, 62);
  if (cslw != 22) return fail(DocBinaryError::not_word97(fmt::format("cslw is 0x{:04X}", cslw)));

  Fib fib;
  const uint32_t counts[7] = {positive(le::u32(s, 76)), positive(le::u32(s, 80)),  positive(le::u32(s, 84)),
                              positive(le::u32(s, 92)), positive(le::u32(s, 96)),  positive(le::u32(s, 100)),
                              positive(le::u32(s, 104))};
  uint64_t total = 0;
  for (uint32_t c : counts) total += c;
  if (total > kMaxClaimedCharacters) {
    return fail(DocBinaryError::limit_exceeded(fmt::format("document claims {} characters", total)));
  }
  const uint16_t cb = n == 152 ? 0 : n == 153 ? s[152] : le::u16(s, 152);
  if (cb == 0) return fail(DocBinaryError::not_word97("empty RgFcLcb"));
  const uint16_t nfib = le::u16(s, 2);
  if (auto least = minimum_blob(nfib); least && cb < *least) {
    return fail(DocBinaryError::not_word97(fmt::format("cbRgFcLcb is 0x{:04X} for nFib 0x{:04X}", cb, nfib)));
  }
  if (n < 154 + 8 * static_cast<std::size_t>(cb)) return fail(DocBinaryError::not_word97("truncated RgFcLcb"));
  fib.fc_lcb.reserve(2 * static_cast<std::size_t>(cb));
  for (std::size_t i = 0; i < 2 * static_cast<std::size_t>(cb); ++i) fib.fc_lcb.push_back(le::u32(s, 154 + 4 * i));
  fib.ccp_text = counts[0];
  fib.ccp_ftn = counts[1];
  fib.ccp_hdd = counts[2];
  fib.ccp_atn = counts[3];
  fib.ccp_edn = counts[4];
  fib.ccp_txbx = counts[5];
  fib.ccp_hdr_txbx = counts[6];
  fib.which_table_stream = (le::u16(s, 10) & 0x0200) != 0;
  return fib;
}

Result<Word6Fib, DocBinaryError> read_word6_fib(std::span<const uint8_t> s) {
  const std::size_t n = s.size();
  if (n < 360) return fail(DocBinaryError::not_word97(fmt::format("Word 6.0/95 WordDocument stream is {} bytes", n)));
  const uint16_t flags = le::u16(s, 10);
  if (flags & 0x0100) return fail(DocBinaryError::encrypted("password-protected Word 6.0/95 files can't be opened"));
  const uint32_t ccp_text = le::u32(s, 52);
  if (ccp_text > kMaxClaimedCharacters) {
    return fail(DocBinaryError::limit_exceeded(fmt::format("document claims {} characters", ccp_text)));
  }
  Word6Fib fib;
  fib.fc_lcb.reserve(68);
  for (std::size_t i = 0; i < 68; ++i) fib.fc_lcb.push_back(le::u32(s, 88 + 4 * i));
  fib.text_start_fc = le::u32(s, 24);
  fib.text_end_fc = le::u32(s, 28);
  fib.ccp_text = ccp_text;
  fib.charset = le::u16(s, 20);
  fib.complex = (flags & 0x0004) != 0;
  fib.ext_char = (flags & 0x1000) != 0;
  return fib;
}

}  // namespace loom::msdoc
