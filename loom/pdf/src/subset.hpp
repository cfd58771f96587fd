#pragma once
// Font subsets through hb-subset, reached through `loom/harfbuzz`'s table, which loads the
// subsetter on the first subset: programs that write no PDF never load it.

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <loom/base/result.hpp>
#include <loom/pdf/writer.hpp>

namespace loom::pdf::detail {

struct SubsetResult {
  std::vector<uint8_t> bytes;                         // the subset font file
  std::unordered_map<uint32_t, uint32_t> new_gid;     // original glyph id -> subset glyph id
};

// The subset of `font` holding `glyphs` (glyph 0 is always kept), hinting and layout tables
// dropped; the error text says why it failed.
Result<SubsetResult, std::string> subset_font(const Font& font, std::span<const uint32_t> glyphs);

// Whether hb-subset could be loaded (for benchmarks and tests that compare with it).
bool subsetter_available();

}  // namespace loom::pdf::detail
