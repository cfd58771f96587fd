#include "msdoc_test_util.hpp"

#include <span>

#include "loom/cfb/compound_writer.hpp"

namespace msdoctest {

void put16(Bytes& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

Bytes fib_bytes(const FibLayout& l) {
  Bytes b(154 + 8 * static_cast<std::size_t>(l.cb_rg_fc_lcb), 0);
  put16(b, 0, l.ident);
  put16(b, 2, l.nfib);
  put16(b, 10, l.flags);
  put32(b, 14, l.lkey);
  put16(b, 32, l.csw);
  put16(b, 62, l.cslw);
  put32(b, 76, static_cast<uint32_t>(l.ccp_text));
  put32(b, 80, static_cast<uint32_t>(l.ccp_ftn));
  put32(b, 84, static_cast<uint32_t>(l.ccp_hdd));
  put32(b, 92, static_cast<uint32_t>(l.ccp_atn));
  put32(b, 96, static_cast<uint32_t>(l.ccp_edn));
  put32(b, 100, static_cast<uint32_t>(l.ccp_txbx));
  put32(b, 104, static_cast<uint32_t>(l.ccp_hdr_txbx));
  put16(b, 152, l.cb_rg_fc_lcb);
  for (const auto& [i, pair] : l.pairs) {
    if (154 + 8 * i + 8 > b.size()) continue;
    put32(b, 154 + 8 * i, pair.first);
    put32(b, 154 + 8 * i + 4, pair.second);
  }
  return b;
}

Bytes clx_bytes(uint32_t first_cp, const std::vector<PieceLayout>& pieces, const std::vector<Bytes>& grpprls) {
  Bytes b;
  for (const auto& g : grpprls) {
    b.push_back(0x01);
    b.push_back(static_cast<uint8_t>(g.size()));
    b.push_back(static_cast<uint8_t>(g.size() >> 8));
    b.insert(b.end(), g.begin(), g.end());
  }
  const uint32_t lcb = static_cast<uint32_t>(4 * (pieces.size() + 1) + 8 * pieces.size());
  b.push_back(0x02);
  const std::size_t at = b.size();
  b.resize(b.size() + 4 + lcb);
  put32(b, at, lcb);
  std::size_t o = at + 4;
  put32(b, o, first_cp);
  for (std::size_t k = 0; k < pieces.size(); ++k) put32(b, o + 4 * (k + 1), pieces[k].cp_end);
  const std::size_t pcds = o + 4 * (pieces.size() + 1);
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    put32(b, pcds + 8 * k + 2, pieces[k].stored_fc);
    put16(b, pcds + 8 * k + 6, pieces[k].prm);
  }
  return b;
}

Document simple_document(const std::u16string& text, bool compressed) {
  FibLayout l;
  l.ccp_text = static_cast<int32_t>(text.size());
  Document d;
  Bytes body;
  for (char16_t c : text) {
    body.push_back(static_cast<uint8_t>(c));
    if (!compressed) body.push_back(static_cast<uint8_t>(c >> 8));
  }
  const uint32_t text_fc = static_cast<uint32_t>(154 + 8 * l.cb_rg_fc_lcb);
  const uint32_t stored = compressed ? (0x40000000u | (text_fc * 2)) : text_fc;
  d.table = clx_bytes(0, {{static_cast<uint32_t>(text.size()), stored}});
  l.pairs.push_back({33, {0, static_cast<uint32_t>(d.table.size())}});
  d.word_document = fib_bytes(l);
  d.word_document.insert(d.word_document.end(), body.begin(), body.end());
  return d;
}

Bytes compound(const std::vector<std::pair<std::string, Bytes>>& streams) {
  std::vector<std::pair<std::string, std::span<const uint8_t>>> list;
  for (const auto& [p, d] : streams) list.emplace_back(p, std::span<const uint8_t>(d));
  return *loom::cfb::write_compound_file(loom::cfb::CompoundFileVersion::V3, list);
}

}  // namespace msdoctest
