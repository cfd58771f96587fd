#pragma once
// Laying out minimal legacy documents for tests: a Word 97-2003 FIB with its fc/lcb blob, a
// Clx with property lists and pieces, and a compound file holding the streams.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace msdoctest {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, std::size_t at, uint16_t v);
void put32(Bytes& b, std::size_t at, uint32_t v);

struct FibLayout {
  uint16_t ident = 0xA5EC;
  uint16_t nfib = 0x00C1;
  uint16_t flags = 0x0200;  // the 1Table stream
  uint16_t csw = 14;
  uint16_t cslw = 22;
  int32_t ccp_text = 0, ccp_ftn = 0, ccp_hdd = 0, ccp_atn = 0, ccp_edn = 0, ccp_txbx = 0, ccp_hdr_txbx = 0;
  uint16_t cb_rg_fc_lcb = 0x005D;
  std::vector<std::pair<std::size_t, std::pair<uint32_t, uint32_t>>> pairs;  // pair number -> (fc, lcb)
  uint32_t lkey = 0;
};
// The FIB alone: 154 + 8 x cbRgFcLcb bytes.
Bytes fib_bytes(const FibLayout& layout);

struct PieceLayout {
  uint32_t cp_end;  // the piece runs from the previous end to this CP
  uint32_t stored_fc;
  uint16_t prm = 0;
};
// A Clx: the given property lists (each a Prc), then the piece table.
Bytes clx_bytes(uint32_t first_cp, const std::vector<PieceLayout>& pieces, const std::vector<Bytes>& grpprls = {});

// A whole document: FIB, then text (8-bit when compressed, else UTF-16) in one piece; the
// table stream holds the Clx.
struct Document {
  Bytes word_document;
  Bytes table;
};
Document simple_document(const std::u16string& text, bool compressed);
// Property pages: CHPX runs with their grpprls, PAPX runs with istd + grpprl (13-byte BX).
struct FkpRunSpec {
  uint32_t fc;
  Bytes props;  // CHPX grpprl, or PAPX istd + grpprl; empty: no properties
};
Bytes chpx_page(const std::vector<FkpRunSpec>& runs, uint32_t last_fc, uint8_t crun_override = 0);
Bytes papx_page(const std::vector<FkpRunSpec>& runs, uint32_t last_fc, bool long_form = false);
Bytes bin_table_bytes(const std::vector<uint32_t>& fcs, const std::vector<uint32_t>& pns);

// A UTF-16 document with one CHPX and one PAPX page. Run starts in `chars` and `paras` are
// CPs (turned into FCs here); pieces' stored FCs below the text are CPs too (2-byte units);
// no pieces: one piece over the whole text.
Document rich_document(const std::u16string& text, const std::vector<FkpRunSpec>& chars, const std::vector<FkpRunSpec>& paras,
                       const std::vector<PieceLayout>& pieces = {}, const std::vector<Bytes>& grpprls = {});
Bytes compound(const std::vector<std::pair<std::string, Bytes>>& streams);

}  // namespace msdoctest
