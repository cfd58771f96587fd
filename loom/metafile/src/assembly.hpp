#pragma once
// Turning a finished canvas into a drawing, and the player results the entry works with.

#include <optional>
#include <vector>

#include "loom/metafile/canvas.hpp"
#include "loom/metafile/metafile.hpp"

namespace loom::metafile {

// The picture frame a player declared: tag 2 none, 1 with an explicit target size, 0 the extent
// is the target.
struct FrameRecord {
  uint8_t tag = 2;
  Pt target, origin, extent;
};

struct FrameMapping {
  double ox = 0, oy = 0, extent_w = 0, extent_h = 0, sx = 1, sy = 1, mean_scale = 1, diagonal = 0;
};

MetafileDrawing assemble_drawing(std::vector<CanvasItem> items, const FrameRecord& frame);

struct PlayerResult {
  MetafileCanvas canvas;
  FrameRecord frame;
  std::optional<std::vector<uint8_t>> embedded_emf;  // WMF only
  bool abandoned = false;                            // WMF only: an embedded EMF did not join up
  bool oversize = false;                             // WMF only: an embedded EMF declared over 16 MiB
};

loom::Result<PlayerResult, MetafileError> play_emf(std::span<const uint8_t> bytes, uint8_t depth);
loom::Result<PlayerResult, MetafileError> play_wmf(std::span<const uint8_t> bytes, uint8_t depth);

struct PictHeader {
  double left = 0, top = 0, right = 0, bottom = 0;
  std::size_t start = 0;
  int version = 0;
};
std::optional<PictHeader> pict_probe(std::span<const uint8_t> bytes);
loom::Result<MetafileDrawing, MetafileError> pict_play(std::span<const uint8_t> bytes);

// Bytes of an EMF by the header test.
bool is_emf(std::span<const uint8_t> bytes) noexcept;

}  // namespace loom::metafile
