#pragma once
// The table modifiers of one paragraph: cell edges, merges, shading, widths, alignment, row
// height, borders, the table marks and nesting depth, and a tracked change of the table
// properties. Never fails: a truncated list keeps what came before it.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "loom/base/owned.hpp"
#include "loom/msdoc/revisions.hpp"
#include "loom/wordmodel/para_props.hpp"

namespace loom::msdoc {

// Cells a row can have, and horizontal merges held per paragraph.
inline constexpr uint32_t kMaxTableCells = 63;
inline constexpr std::size_t kMaxMerges = 63;

enum class VMerge : uint8_t { Restart, Continue };
enum class CellVAlign : uint8_t { Top, Center, Bottom };
enum class HeightRule : uint8_t { Auto, AtLeast, Exact };
enum class TableAlign : uint8_t { Left, Center, Right };

struct TableBorders {
  std::optional<wordmodel::Border> top, left, bottom, right, inside_h, inside_v;
  bool operator==(const TableBorders&) const = default;
};

struct ParagraphTableInfo {
  std::vector<float> cell_edges;
  std::vector<std::pair<uint8_t, uint8_t>> merges;
  std::vector<std::pair<uint8_t, VMerge>> vmerges;
  std::vector<std::pair<uint8_t, std::optional<wordmodel::Rgb>>> shading;
  std::vector<std::pair<uint8_t, float>> widths;
  std::vector<std::pair<uint8_t, float>> width_pcts;
  std::vector<std::pair<uint8_t, CellVAlign>> valigns;
  std::optional<float> height;
  HeightRule height_rule = HeightRule::Auto;
  std::optional<float> indent;
  std::optional<TableAlign> align;
  std::optional<TableBorders> borders;
  bool header = false;
  bool cant_split = false;
  bool in_table = false;
  bool row_end = false;
  bool cell_end = false;
  uint32_t depth = 0;
  std::optional<uint32_t> revision;
  Owned<ParagraphTableInfo> previous;
  bool operator==(const ParagraphTableInfo&) const = default;
};

ParagraphTableInfo read_paragraph_table_info(std::span<const uint8_t> grpprl, RevisionTable* revisions);

}  // namespace loom::msdoc
