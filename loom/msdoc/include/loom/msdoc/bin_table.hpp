#pragma once
// The bin tables of character and paragraph properties and the 512-byte formatted disk pages
// they name: which property modifier list is in effect at a file offset (FC). Word 97-2003
// pages are read lazily, and a lookup allocates nothing (its answers are views of the stream);
// Word 6.0/95 pages are collected into runs up front. Lookups never read outside a page or the
// stream, and never fail.

#include <cstdint>
#include <span>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/msdoc/doc_error.hpp"

namespace loom::msdoc {

inline constexpr uint32_t kFkpPage = 512;
// Bin-table entries of one table (an error beyond), runs read from one CHPX page, and the
// Word 6.0/95 collector's caps (silent).
inline constexpr uint64_t kMaxBinTableEntries = 100'000;
inline constexpr uint32_t kMaxChpxRunsPerPage = 101;
inline constexpr std::size_t kMaxWord6Pages = 100'000;
inline constexpr std::size_t kMaxWord6Runs = 1'000'000;

struct PropertyRun {
  std::vector<uint8_t> grpprl;
  uint32_t fc_first = 0;
  uint32_t fc_lim = 0;
  uint16_t istd = 0;
};

struct FkpRun {
  std::span<const uint8_t> grpprl;  // Word 6.0/95 modifiers, a view of the stream
  uint32_t fc_first = 0;
  uint32_t fc_lim = 0;
  uint16_t istd = 0;
};

struct BinTable {
  bool run_form = false;
  // Page form.
  std::vector<uint32_t> fcs;
  std::vector<uint32_t> pns;
  // Run form.
  std::vector<PropertyRun> runs;
  bool sorted = true;
};

struct ChpxAt {
  std::span<const uint8_t> grpprl;
  uint32_t fc_first = 1;
  uint32_t fc_lim = 0;  // the answer holds for [fc_first, fc_lim); empty when it holds for the FC only
};

struct PapxAt {
  uint16_t istd = 0;
  std::span<const uint8_t> grpprl;
};

Result<BinTable, DocBinaryError> read_bin_table(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb);
ChpxAt chpx_at_fc(const BinTable& bins, std::span<const uint8_t> word_document, uint32_t fc);
PapxAt papx_at_fc(const BinTable& bins, std::span<const uint8_t> word_document, uint32_t fc);
std::vector<FkpRun> read_word6_fkp_runs(std::span<const uint8_t> word_document, uint32_t fc, uint32_t lcb, bool papx);
BinTable bin_table_from_runs(std::vector<PropertyRun> runs);

}  // namespace loom::msdoc
