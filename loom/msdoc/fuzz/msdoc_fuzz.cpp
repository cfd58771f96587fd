// Arbitrary bytes as a legacy document: the whole reader entry, and on their own the compound file, the FIB in both layouts, the piece
// table from the table stream, every character of the claimed text, and the encryption header.
#include <cstddef>
#include <cstdint>

#include "loom/msdoc/bin_table.hpp"
#include "loom/msdoc/decryption.hpp"
#include "loom/msdoc/fib.hpp"
#include "loom/msdoc/officeart.hpp"
#include "loom/msdoc/clx.hpp"
#include "loom/msdoc/reader.hpp"
#include "loom/msdoc/revisions.hpp"
#include "loom/msdoc/sections.hpp"
#include "loom/msdoc/sprm.hpp"
#include "loom/msdoc/streams.hpp"
#include "loom/msdoc/style_model.hpp"
#include "loom/msdoc/style_sheet.hpp"
#include "loom/msdoc/summary_information.hpp"
#include "loom/msdoc/table_props.hpp"
#include "loom/msdoc/tables.hpp"
#include "loom/msdoc/word6_sprm.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace loom::msdoc;
  std::span<const uint8_t> bytes(data, size);
  (void)doc_is_encrypted(bytes);
  // The whole reader, without and with a password (the latter reaches the decryptors).
  (void)doc_binary_read(bytes, std::nullopt);
  if (doc_is_encrypted(bytes)) (void)doc_binary_read(bytes, std::string_view("password"));
  (void)read_word6_fib(bytes);
  (void)translate_word6_grpprl(bytes.first(std::min<std::size_t>(bytes.size(), 4096)));
  auto file = open_compound_file(bytes);
  if (!file) return 0;
  (void)read_summary_information(*file);
  auto word = read_stream(*file, "WordDocument");
  if (!word || !*word) return 0;
  const auto& w = **word;
  if (auto word6 = read_word6_fib(w)) {
    if (auto pair = fc_lcb_pair(word6->fc_lcb, kPairStshf)) (void)read_word6_stsh(w, pair->first, pair->second);
    return 0;
  }
  auto fib = read_fib(w);
  if (!fib) return 0;
  auto table = read_table_stream(*file, fib->which_table_stream);
  if (!table) return 0;
  if (w.size() >= 18) {
    const uint16_t flags = static_cast<uint16_t>(w[10] | (w[11] << 8));
    const uint32_t lkey = w[14] | (w[15] << 8) | (w[16] << 16) | (static_cast<uint32_t>(w[17]) << 24);
    (void)open_decryptor(flags, lkey, *table, "password");
  }
  (void)read_note_ranges(*table, fib->fc_lcb, 2, 3);
  if (auto pair = fc_lcb_pair(fib->fc_lcb, 50); pair && static_cast<uint64_t>(pair->first) + pair->second <= table->size()) {
    (void)read_officeart_data(std::span<const uint8_t>(*table).subspan(pair->first, pair->second));
  }
  std::vector<std::string> font_names;
  if (auto fonts = fc_lcb_pair(fib->fc_lcb, kPairSttbfFfn)) font_names = read_font_table(*table, fonts->first, fonts->second);
  if (auto pair = fc_lcb_pair(fib->fc_lcb, kPairStshf)) {
    const auto defaults = read_stsh_default_fonts(*table, pair->first, pair->second);
    if (auto styles = read_stsh(*table, pair->first, pair->second)) {
      (void)build_style_sheet(*styles, font_names, defaults);
      for (const auto& st : *styles) {
        loom::wordmodel::CharProps chars;
        loom::wordmodel::ParaProps paras;
        sprm_walk(st.chpx, [&](std::span<const uint8_t> op, uint16_t code) { apply_char_sprm(chars, code, op, {}, {}); });
        sprm_walk(st.papx, [&](std::span<const uint8_t> op, uint16_t code) { apply_para_sprm(paras, code, op); });
      }
    }
  }
  (void)read_bookmarks(*table, fib->fc_lcb);
  std::optional<BinTable> chpx, papx;
  if (auto pair = fc_lcb_pair(fib->fc_lcb, 12)) {
    if (auto b = read_bin_table(*table, pair->first, pair->second)) chpx = std::move(*b);
  }
  if (auto pair = fc_lcb_pair(fib->fc_lcb, 13)) {
    if (auto b = read_bin_table(*table, pair->first, pair->second)) papx = std::move(*b);
  }
  auto clx = fc_lcb_pair(fib->fc_lcb, kPairClx);
  if (!clx) return 0;
  auto pieces = read_piece_table(*table, clx->first, clx->second, ClxTextMode::Word97);
  if (!pieces) return 0;
  RevisionTable revisions = RevisionTable::from_fib(*table, fib->fc_lcb);
  (void)read_sections(w, *table, fib->fc_lcb, revisions);
  (void)read_header_story_ranges(*table, fib->fc_lcb);
  uint32_t cp = 0;
  const uint32_t end = std::min<uint32_t>(fib->ccp_text, 1 << 20);
  while (cp < end) {
    auto c = char_at_cp(*pieces, w, cp);
    if (auto fc = fc_at_cp(*pieces, cp)) {
      if (chpx && !pieces->pieces.empty()) {
        const auto at = chpx_at_fc(*chpx, w, *fc);
        loom::wordmodel::CharProps props;
        revisions.apply_run_revisions(props, at.grpprl, PiecePrm::from(pieces->pieces.front().prm, *pieces));
      }
      if (papx) (void)read_paragraph_table_info(papx_at_fc(*papx, w, *fc).grpprl, &revisions);
    }
    if (auto* ch = std::get_if<CharAt::Char>(&c.result)) {
      cp += ch->width;
    } else {
      auto next = std::get<CharAt::Gap>(c.result).next_cp;
      if (!next || *next <= cp) break;
      cp = *next;
    }
  }
  return 0;
}
