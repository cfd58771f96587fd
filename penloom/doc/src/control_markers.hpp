#pragma once
// Content-control markers of one block list and their pairing, shared by the control
// operations and the range deletion.

#include <cstddef>
#include <vector>

#include "penloom/doc/document.hpp"

namespace penloom::doc {

// A start or end marker: inline (a ControlStart/ControlEnd object at a byte offset of the
// paragraph at `block`) or block-level (carried by the table at `block`; `offset` is then the
// ordinal among that table's starts or ends).
struct ControlMarker {
  std::size_t block;
  std::size_t offset;
  bool start;
  bool is_inline;
};

struct MarkerPair {
  std::size_t start, end, depth;  // indices into the marker list
};

struct MarkerPairing {
  std::vector<MarkerPair> pairs;
  std::vector<std::size_t> unpaired;
};

std::vector<ControlMarker> control_markers(const Blocks& list);
// Pairs like brackets: a start is pushed, an end pops the latest open start.
MarkerPairing pair_control_markers(const std::vector<ControlMarker>& markers);
void control_spans(const StoryRef& story, const Blocks& list, BlockPath& prefix, uint32_t depth,
                   std::vector<ControlSpan>& out);

}  // namespace penloom::doc
