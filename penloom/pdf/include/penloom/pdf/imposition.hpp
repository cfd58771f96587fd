#pragma once
// Print sheets: which laid-out pages go on each sheet side of the output (one per side, N-up in
// a grid, or a folded booklet), where each sits, and the order of sheets for copies. Planning
// works on page indices and rectangles only; the sheet writer draws the pages later.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <loom/base/result.hpp>
#include <penloom/pdf/guard.hpp>

namespace penloom::pdf {

// Limits of a print job.
inline constexpr uint64_t MAX_IMPOSED_PAGES = 5000;  // logical pages of an N-up or booklet job
inline constexpr float MAX_SHEET_SIDE = 14400;       // points (200 inches)
inline constexpr uint32_t MAX_COPIES = 999;

// ---- the generic grid ----

// A place on a sheet side: a page (by index) or nothing.
using ImpositionSlot = std::optional<uint64_t>;

struct ImpositionCell {
  uint64_t page = 0;
  float x = 0, y = 0, width = 0, height = 0;
};

struct ImpositionSheet {
  std::vector<ImpositionCell> cells;
  float width = 0, height = 0;
};

std::vector<ImpositionSlot> imposition_all_slots(const std::vector<uint64_t>& pages);
std::vector<ImpositionCell> imposition_cells(std::span<const ImpositionSlot> slots, float width, float height,
                                             uint32_t columns, uint32_t rows);
std::vector<ImpositionSheet> imposition_sheets(const std::vector<ImpositionSlot>& slots, uint32_t per_sheet, float width,
                                               float height, uint32_t columns, uint32_t rows);
// Sheet indices in output order.
std::vector<size_t> imposition_copies_collated(size_t sheets, uint32_t copies);
std::vector<size_t> imposition_copies_uncollated(size_t sheets, uint32_t copies);
// Front and back of each printed sheet stay together: pairs of sides repeated.
std::vector<size_t> imposition_copies_uncollated_pairs(size_t sheets, uint32_t copies);

// ---- planning ----

struct SheetCell {
  uint64_t page = 0;
  float x = 0, y = 0, width = 0, height = 0;
};

struct PrintSheet {
  std::vector<SheetCell> cells;
  float width = 0, height = 0;
};

// A laid-out page as planning sees it.
struct PageBox {
  float width = 612, height = 792;
  float markup_width = 0;  // the column that shown markup adds on the right
  std::array<float, 4> content_box{};  // x, y, width, height of the body area (0: unknown)
};

struct PageGeometry {
  float width = 0, height = 0;
  float content_width = 0;
  float scale = 1;
  float x_offset = 0, y_offset = 0;
};

// The page's size on output without its markup column, optionally fitted onto a paper turned
// like the page.
PageGeometry page_output_geometry(const PageBox& page, std::optional<std::pair<float, float>> paper);

// Sheet kinds: 0 one page per side, 2 booklet (low bit of `count`: reversed), any other N-up
// with `count` pages per side.
loom::Result<std::vector<PrintSheet>, PdfWriteError> plan_print_sheets(
    uint8_t kind, uint8_t count, const std::vector<PageBox>& pages, const std::vector<uint64_t>& selection,
    std::optional<std::pair<float, float>> sheet_size);

// A sheet side's size as written: not finite becomes 612, else clamped to 3..14400.
float sheet_side_length(float v);

}  // namespace penloom::pdf
