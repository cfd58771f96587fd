#pragma once
// Text-box stories of merged content: every shape of the merged paragraphs that shows a text box
// gets a story of its own in the receiving document, copied (recursively) from the story it
// named; references that cannot or may not be followed are cleared, so that no merged shape
// points at a foreign or missing story. Copies are bounded by nesting depth, by a guard against
// a story that holds itself, by a number of stories and by an estimate of their memory. Blocks
// without references are shared with the source, never copied.

#include <cstdint>
#include <map>
#include <vector>

#include "loom/wordmodel/document.hpp"

namespace loom::wordmodel {

// Stories one merge run may copy, and the estimated bytes all copies may take.
inline constexpr uint64_t kStoryCopyMaxStories = 4096;
inline constexpr uint64_t kStoryCopyMaxBytes = uint64_t{32} << 20;
// A reference met this many text boxes deep is cleared.
inline constexpr uint32_t kStoryCopyMaxDepth = 8;
// Group children searched for references per top-level object.
inline constexpr uint32_t kStoryVisitBudget = 1000;

// The state of one merge run.
struct StoryCopyBudget {
  std::vector<uint32_t> ancestors;  // the stories being copied, innermost last
  uint64_t stories_left = kStoryCopyMaxStories;
  uint64_t bytes_left = kStoryCopyMaxBytes;
  std::map<uint32_t, uint64_t> size_cache;  // estimated size by story id, for the whole run
  bool allow_receiver_text_boxes = true;
};

// What one call works with: the receiving document (new parts are added to it), the merged
// document's text-box stories by id, the nesting depth (0 for merged content) and the run.
struct StoryCopyScope {
  WordDocument& into;
  const std::map<uint32_t, Part>& sources;
  uint32_t depth = 0;
  StoryCopyBudget& budget;
};

// Whether any inline object of the paragraph references a text-box story.
bool paragraph_has_story_refs(const Paragraph& p);
// Gives every story reference of the paragraph a copy of its story in the receiving document, or
// clears it; a changed paragraph gets a new stamp.
void copy_text_box_stories(StoryCopyScope& scope, Paragraph& p);
// Adds the paragraph's estimated memory to `size` (saturating); sets `has_refs` when it
// references a text-box story.
void estimate_paragraph_footprint(const Paragraph& p, uint64_t& size, bool& has_refs);

}  // namespace loom::wordmodel
