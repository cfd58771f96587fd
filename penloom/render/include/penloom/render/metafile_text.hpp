#pragma once
// Placement of a metafile text record's shaped glyphs: the record's font height turned into an
// em size, its per-character advances and its alignment applied.

#include <cstdint>
#include <optional>
#include <vector>

#include "loom/metafile/drawing.hpp"

namespace penloom::render {

struct ShapedGlyph {
  uint64_t cluster = 0;  // byte offset of its character in the text
  uint32_t id = 0;
  double x_advance = 0, x_offset = 0, y_offset = 0;  // font units
};

struct MetafileTextLayout {
  std::vector<std::pair<double, double>> positions;  // relative to the reference point, y down
  double em_size = 0;
  double baseline = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
};

std::optional<MetafileTextLayout> metafile_text_layout(const loom::metafile::TextRun& record, double units_per_em,
                                                       double ascender, double descender,
                                                       const std::vector<ShapedGlyph>& glyphs);

}  // namespace penloom::render
