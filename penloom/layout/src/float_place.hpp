#pragma once
// Floating objects of body paragraphs in the page pass. Each page keeps the wrap exclusions of
// the floats placed on it; a paragraph's lines are laid out around the exclusions that reach
// below where they start, and the floats a piece of the paragraph anchors are positioned with
// that piece, so a float travels to the next page together with its anchor line.

#include <functional>
#include <optional>
#include <vector>

#include "pass_state.hpp"
#include "penloom/layout/float_geometry.hpp"

namespace penloom::layout {

// Floats one page keeps exclusions for, at most.
inline constexpr std::size_t kMaxPageExclusions = 4000;

// A visible floating object of a paragraph and the byte offset of its anchor character.
struct ParaFloat {
  uint64_t object = 0;
  uint64_t anchor_offset = 0;
  FloatingObject fo;
};

// The paragraph's visible floats in object order (none in an endless view).
std::vector<ParaFloat> paragraph_floats(const PassState& st, const doc::Paragraph& para);

// Whether a piece of a paragraph with these floats may have to wrap: it anchors floats, or the
// page has float exclusions (placed in this pass or remembered from an earlier one).
bool floats_in_reach(const PassState& st, const std::vector<ParaFloat>& floats);

// The floats of one piece of a paragraph (its lines from `first` on, placed with the top of
// line `first` at page y `piece_y`), and the lines laid out around them.
struct FloatPiece {
  explicit FloatPiece(loom::Arc<ParaLines> l) : lines(std::move(l)) {}
  loom::Arc<ParaLines> lines;
  std::size_t first = 0;
  float push = 0;                       // how far the piece's first line moved down
  float top = 0;                        // page y where the piece starts
  std::vector<std::size_t> own;         // indices into the paragraph's floats positioned here
  std::vector<item::Object> items;      // their page items, in the order of `own`
  std::vector<std::optional<WrapExclusion>> exclusions;
};

using RelayoutFn = std::function<loom::Arc<ParaLines>(const std::vector<WrapArea>&)>;

// Positions the not yet placed floats anchored from line `first` on and lays the paragraph out
// again when the page's exclusions or those floats reach its lines; `x0` is the column's page x.
// Without floats or exclusions in reach, the lines are returned unchanged.
FloatPiece float_piece(const PassState& st, const std::vector<ParaFloat>& floats, const std::vector<bool>& placed,
                       std::size_t block, const loom::Arc<ParaLines>& lines, std::size_t first, float x0,
                       float piece_y, bool drop_own, const RelayoutFn& relayout);

// Commits the floats whose anchors lie in lines [first, end) of the piece: their items go on the
// page (behind-text ones at `behind_at`, before the text) and their exclusions into the page's list.
void commit_float_piece(PassState& st, const FloatPiece& piece, std::size_t end, const std::vector<ParaFloat>& floats,
                        std::vector<bool>& placed, std::size_t behind_at);

}  // namespace penloom::layout
