#pragma once
// The structure tree of a tagged PDF, assembled from the flat list of structure entries that the
// page writer produced in page order. Content inside table cells is gathered into Table, TR and
// TH/TD elements that follow the document's tables, also when a table runs over several pages or
// nests inside a cell.

#include <memory>
#include <optional>
#include <vector>

#include <loom/pdf/writer.hpp>
#include <penloom/doc/error.hpp>
#include <penloom/doc/position.hpp>

namespace penloom::doc {
struct Document;
}

namespace penloom::pdf {

struct StructureEntry {
  std::unique_ptr<loom::pdf::StructElement> element;
  doc::StoryRef story;
  // Block index, then for each table level a row, a cell and a block index.
  std::optional<doc::BlockPath> path;
  // Reading order: the page in writing order, then the place on it (0 for the list drawn
  // first, 1 + the reading place of a body item, the largest value for the list drawn second).
  uint64_t page = 0;
  uint64_t slot = 0;
};

// Sorts the entries by page and slot, keeping the collection order of equal keys.
void order_structure_entries(std::vector<StructureEntry>& entries);

// The root's children, in order; consumes the entries (already sorted by page and order).
std::vector<loom::pdf::StructChild> pdf_structure_tree_build(const doc::Document& document,
                                                             std::vector<StructureEntry> entries);

}  // namespace penloom::pdf
