#pragma once
// Complex fields and content controls as ranges: their start and end marks may lie in different
// paragraphs, so these services pair the marks of a story or block list. They only read.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "loom/wordmodel/document.hpp"

namespace loom::wordmodel {

// A block index, then a row, cell and block index for each table level.
using BlockPath = std::vector<uint32_t>;
struct Pos {
  StoryRef story;
  BlockPath path;
  uint64_t offset = 0;  // byte offset in the paragraph's text
  friend bool operator==(const Pos&, const Pos&) = default;
};

struct FieldSpan {
  std::string instr;
  Pos start, end;
  uint32_t depth = 0;  // fields of the same block list still open around it when it closed
  bool locked = false;
};
struct FieldSpans {
  std::vector<FieldSpan> spans;                            // by start
  std::vector<std::pair<BlockPath, uint64_t>> orphans;  // marks without a partner
};
FieldSpans wordmodel_field_spans(const StoryRef& story, const BlockList& blocks);
inline FieldSpans collect_field_marks(const StoryRef& story, const BlockList& blocks) {
  return wordmodel_field_spans(story, blocks);
}

struct ControlBoundary {
  enum class Kind : uint8_t { TableStart, InlineStart, End };
  Kind kind = Kind::End;
  std::size_t block = 0;
  std::optional<uint64_t> offset;             // InlineStart, and an End from a ControlEnd object
  const ContentControl* control = nullptr;  // the starts
};
struct ControlRanges {
  struct Range {
    std::size_t start = 0, end = 0, depth = 0;
    friend bool operator==(const Range&, const Range&) = default;
  };
  std::vector<Range> ranges;  // in the order of their ends
  std::vector<std::size_t> unmatched;
};
// The top-level blocks' control boundaries in document order (a table's close count gives at
// most 10,000 ends).
std::vector<ControlBoundary> wordmodel_control_boundaries(const BlockList& blocks);
ControlRanges wordmodel_pair_control_boundaries(const std::vector<ControlBoundary>& boundaries);
void wordmodel_for_each_content_control(const BlockList& blocks,
                                        const std::function<void(const ContentControl&)>& visit);

}  // namespace loom::wordmodel
