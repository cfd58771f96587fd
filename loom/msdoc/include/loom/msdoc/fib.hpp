#pragma once
// The file information block at the start of the WordDocument stream: the Word 97-2003 layout
// and the older Word 6.0/95 one. Only the fields the reader uses are kept; every table is found
// through the (fc, lcb) pairs.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/msdoc/doc_error.hpp"

namespace loom::msdoc {

// Characters a FIB may claim for all its stories together; beyond this the counts are lies.
inline constexpr uint64_t kMaxClaimedCharacters = 100'000'000;

// Pair numbers in the fc/lcb lists.
inline constexpr std::size_t kPairStshf = 1;
inline constexpr std::size_t kPairSttbfFfn = 15;
inline constexpr std::size_t kPairClx = 33;

struct Fib {
  std::vector<uint32_t> fc_lcb;
  uint32_t ccp_text = 0, ccp_ftn = 0, ccp_hdd = 0, ccp_atn = 0, ccp_edn = 0, ccp_txbx = 0, ccp_hdr_txbx = 0;
  bool which_table_stream = false;
};

struct Word6Fib {
  std::vector<uint32_t> fc_lcb;  // 34 pairs
  uint32_t text_start_fc = 0;
  uint32_t text_end_fc = 0;
  uint32_t ccp_text = 0;
  uint16_t charset = 0;
  bool complex = false;
  bool ext_char = false;
};

Result<Fib, DocBinaryError> read_fib(std::span<const uint8_t> word_document);
Result<Word6Fib, DocBinaryError> read_word6_fib(std::span<const uint8_t> word_document);

// Pair i of a list: (fc, lcb), or nothing when the list is too short (an absent pair).
std::optional<std::pair<uint32_t, uint32_t>> fc_lcb_pair(std::span<const uint32_t> fc_lcb, std::size_t i);

}  // namespace loom::msdoc
