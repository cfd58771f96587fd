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

// A CHPX page: runs from rgfc with their grpprls stored from the top of the page down.
Bytes chpx_page(const std::vector<FkpRunSpec>& runs, uint32_t last_fc, uint8_t crun_override) {
  Bytes p(512, 0);
  const std::size_t crun = runs.size();
  for (std::size_t k = 0; k < crun; ++k) put32(p, 4 * k, runs[k].fc);
  put32(p, 4 * crun, last_fc);
  std::size_t top = 510;
  for (std::size_t k = 0; k < crun; ++k) {
    if (runs[k].props.empty()) continue;
    top = (top - 1 - runs[k].props.size()) & ~std::size_t{1};
    p[top] = static_cast<uint8_t>(runs[k].props.size());
    std::copy(runs[k].props.begin(), runs[k].props.end(), p.begin() + static_cast<std::ptrdiff_t>(top + 1));
    p[4 * (crun + 1) + k] = static_cast<uint8_t>(top / 2);
  }
  p[511] = crun_override ? crun_override : static_cast<uint8_t>(crun);
  return p;
}

// A Word 97 PAPX page: BX entries of 13 bytes; PapxInFkp with cb = (len + 1) / 2, or the 0 form.
Bytes papx_page(const std::vector<FkpRunSpec>& runs, uint32_t last_fc, bool long_form) {
  Bytes p(512, 0);
  const std::size_t crun = runs.size();
  for (std::size_t k = 0; k < crun; ++k) put32(p, 4 * k, runs[k].fc);
  put32(p, 4 * crun, last_fc);
  std::size_t top = 510;
  for (std::size_t k = 0; k < crun; ++k) {
    Bytes papx = runs[k].props;
    if (papx.empty()) continue;
    if (long_form && papx.size() % 2 == 1) papx.push_back(0);
    if (!long_form && papx.size() % 2 == 0) papx.push_back(0);  // 2 cb - 1 bytes
    const std::size_t header = long_form ? 2 : 1;
    top = (top - header - papx.size()) & ~std::size_t{1};
    if (long_form) {
      p[top] = 0;
      p[top + 1] = static_cast<uint8_t>(papx.size() / 2);
    } else {
      p[top] = static_cast<uint8_t>((papx.size() + 1) / 2);
    }
    std::copy(papx.begin(), papx.end(), p.begin() + static_cast<std::ptrdiff_t>(top + header));
    p[4 * (crun + 1) + 13 * k] = static_cast<uint8_t>(top / 2);
  }
  p[511] = static_cast<uint8_t>(crun);
  return p;
}

Bytes bin_table_bytes(const std::vector<uint32_t>& fcs, const std::vector<uint32_t>& pns) {
  Bytes b(4 * fcs.size() + 4 * pns.size());
  for (std::size_t i = 0; i < fcs.size(); ++i) put32(b, 4 * i, fcs[i]);
  for (std::size_t i = 0; i < pns.size(); ++i) put32(b, 4 * fcs.size() + 4 * i, pns[i]);
  return b;
}

Document rich_document(const std::u16string& text, const std::vector<FkpRunSpec>& chars, const std::vector<FkpRunSpec>& paras,
                       const std::vector<PieceLayout>& pieces, const std::vector<Bytes>& grpprls) {
  FibLayout l;
  l.ccp_text = static_cast<int32_t>(text.size());
  const uint32_t text_fc = static_cast<uint32_t>(154 + 8 * l.cb_rg_fc_lcb);
  Document d;
  Bytes body;
  for (char16_t c : text) {
    body.push_back(static_cast<uint8_t>(c));
    body.push_back(static_cast<uint8_t>(c >> 8));
  }
  const uint32_t end_fc = text_fc + static_cast<uint32_t>(body.size());
  auto at_fc = [&](std::vector<FkpRunSpec> runs) {
    for (auto& r : runs) r.fc = text_fc + 2 * r.fc;
    if (runs.empty()) runs.push_back({text_fc, {}});
    return runs;
  };
  std::vector<PieceLayout> laid = pieces;
  if (laid.empty()) laid.push_back({static_cast<uint32_t>(text.size()), text_fc});
  for (auto& p : laid)
    if (p.stored_fc < text_fc) p.stored_fc = text_fc + 2 * p.stored_fc;
  d.table = clx_bytes(0, laid, grpprls);
  l.pairs.push_back({33, {0, static_cast<uint32_t>(d.table.size())}});
  d.word_document = fib_bytes(l);
  d.word_document.insert(d.word_document.end(), body.begin(), body.end());
  d.word_document.resize((d.word_document.size() + 511) / 512 * 512);
  const uint32_t chpx_pn = static_cast<uint32_t>(d.word_document.size() / 512);
  const Bytes cp = chpx_page(at_fc(chars), end_fc);
  d.word_document.insert(d.word_document.end(), cp.begin(), cp.end());
  const Bytes pp = papx_page(at_fc(paras), end_fc);
  d.word_document.insert(d.word_document.end(), pp.begin(), pp.end());
  Bytes bte = bin_table_bytes({text_fc, end_fc}, {chpx_pn});
  l.pairs.push_back({12, {static_cast<uint32_t>(d.table.size()), static_cast<uint32_t>(bte.size())}});
  d.table.insert(d.table.end(), bte.begin(), bte.end());
  bte = bin_table_bytes({text_fc, end_fc}, {chpx_pn + 1});
  l.pairs.push_back({13, {static_cast<uint32_t>(d.table.size()), static_cast<uint32_t>(bte.size())}});
  d.table.insert(d.table.end(), bte.begin(), bte.end());
  const Bytes fib = fib_bytes(l);
  std::copy(fib.begin(), fib.end(), d.word_document.begin());
  return d;
}

Bytes compound(const std::vector<std::pair<std::string, Bytes>>& streams) {
  std::vector<std::pair<std::string, std::span<const uint8_t>>> list;
  for (const auto& [p, d] : streams) list.emplace_back(p, std::span<const uint8_t>(d));
  return *loom::cfb::write_compound_file(loom::cfb::CompoundFileVersion::V3, list);
}

}  // namespace msdoctest
