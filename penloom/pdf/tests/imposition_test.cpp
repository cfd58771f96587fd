#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <penloom/pdf/imposition.hpp>

using namespace penloom::pdf;

namespace {
std::vector<PageBox> pages(size_t n, float w = 595, float h = 842) { return std::vector<PageBox>(n, PageBox{w, h, 0}); }
std::vector<uint64_t> all(size_t n) {
  std::vector<uint64_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = i;
  return v;
}
// The pages of each side, in cell order, and blank positions as -1 where the grid shows them.
std::vector<std::vector<int64_t>> pages_of(const std::vector<PrintSheet>& sheets) {
  std::vector<std::vector<int64_t>> out;
  for (auto& s : sheets) {
    std::vector<int64_t> side;
    for (auto& c : s.cells) side.push_back(static_cast<int64_t>(c.page) + 1);
    out.push_back(side);
  }
  return out;
}
}  // namespace

TEST(PdfImpositionGrid, CellsKeepTheirPlacesAroundGaps) {
  auto sheets = imposition_sheets(imposition_all_slots(all(6)), 4, 842, 595, 2, 2);
  ASSERT_EQ(sheets.size(), 2u);
  ASSERT_EQ(sheets[1].cells.size(), 2u);
  EXPECT_EQ(sheets[1].cells[0].page, 4u);
  EXPECT_EQ(sheets[1].cells[1].y, 0);  // pages 5 and 6 sit in the top row
  EXPECT_EQ(sheets[1].cells[1].x, 421);

  std::vector<ImpositionSlot> gap = {0, 1, std::nullopt, 3};
  auto cells = imposition_cells(gap, 200, 100, 2, 2);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ((std::pair{cells[2].x, cells[2].y}), (std::pair{100.0f, 50.0f}));  // bottom right

  auto whole = imposition_cells(std::vector<ImpositionSlot>{7}, 300, 400, 1, 1);
  EXPECT_EQ((std::tuple{whole[0].x, whole[0].y, whole[0].width, whole[0].height}), (std::tuple{0.f, 0.f, 300.f, 400.f}));
}

TEST(PdfImpositionCopies, CollatedUncollatedAndPairs) {
  EXPECT_EQ(imposition_copies_collated(3, 2), (std::vector<size_t>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(imposition_copies_uncollated(3, 2), (std::vector<size_t>{0, 0, 1, 1, 2, 2}));
  EXPECT_EQ(imposition_copies_uncollated_pairs(3, 2), (std::vector<size_t>{0, 1, 0, 1, 2, 2}));
  EXPECT_EQ(imposition_copies_uncollated_pairs(4, 1), (std::vector<size_t>{0, 1, 2, 3}));
}

TEST(PdfPrintSheets, BookletsPairPagesInFoldOrder) {
  // Five pages take eight slots: sides (8,1) (2,7) (6,3) (4,5) with slots 6-8 blank.
  auto five = plan_print_sheets(2, 0, pages(5), all(5), std::nullopt);
  ASSERT_TRUE(five);
  ASSERT_EQ(five->size(), 4u);
  EXPECT_EQ((*five)[0].width, 842);
  EXPECT_EQ((*five)[0].height, 595);
  ASSERT_EQ((*five)[0].cells.size(), 1u);
  EXPECT_EQ((*five)[0].cells[0].page, 0u);
  EXPECT_EQ((*five)[0].cells[0].x, 421);  // page 1 on the right half
  ASSERT_EQ((*five)[1].cells.size(), 1u);
  EXPECT_EQ((*five)[1].cells[0].page, 1u);
  EXPECT_EQ((*five)[1].cells[0].x, 0);  // page 2 on the left half
  EXPECT_EQ(pages_of(*five), (std::vector<std::vector<int64_t>>{{1}, {2}, {3}, {4, 5}}));

  auto reversed = plan_print_sheets(2, 1, pages(4), all(4), std::nullopt);
  ASSERT_TRUE(reversed);
  EXPECT_EQ(pages_of(*reversed), (std::vector<std::vector<int64_t>>{{1, 4}, {3, 2}}));
}

TEST(PdfPrintSheets, NUpGridsAndTheirFailures) {
  auto two = plan_print_sheets(1, 2, pages(2), all(2), std::nullopt);
  ASSERT_TRUE(two);
  ASSERT_EQ(two->size(), 1u);
  EXPECT_EQ((std::pair{(*two)[0].width, (*two)[0].height}), (std::pair{842.f, 595.f}));
  EXPECT_EQ((*two)[0].cells[1].x, 421);
  EXPECT_EQ((*two)[0].cells[1].width, 421);

  auto six = plan_print_sheets(1, 6, pages(7), all(7), std::nullopt);
  ASSERT_TRUE(six);
  ASSERT_EQ(six->size(), 2u);
  ASSERT_EQ((*six)[1].cells.size(), 1u);
  EXPECT_EQ((std::pair{(*six)[1].cells[0].x, (*six)[1].cells[0].y}), (std::pair{0.f, 0.f}));

  // The sheet size of N-up comes from the first page without its markup column.
  std::vector<PageBox> marked = {PageBox{812, 792, 200}};
  auto m = plan_print_sheets(1, 4, marked, {0}, std::nullopt);
  ASSERT_TRUE(m);
  EXPECT_EQ((*m)[0].width, 612);

  struct Case {
    const char* name;
    uint8_t kind, count;
    size_t pages;
    std::vector<uint64_t> selection;
    std::optional<std::pair<float, float>> sheet;
    std::string error;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<Case> cases = {
      {"three per sheet", 1, 3, 3, all(3), std::nullopt, "PDF writing failed: pages per sheet must be 1, 2, 4, 6, 9 or 16"},
      {"sheet too wide", 1, 4, 1, all(1), std::pair{20000.f, 500.f}, "PDF writing failed: invalid print sheet dimensions"},
      {"sheet not a number", 1, 4, 1, all(1), std::pair{nan, 500.f}, "PDF writing failed: invalid print sheet dimensions"},
      {"5001 pages", 1, 4, 1, std::vector<uint64_t>(5001, 0), std::nullopt,
       "PDF writing failed: a print job may contain at most 5000 logical pages"},
      {"no pages", 0, 0, 3, {}, std::nullopt, "the document has no pages to export"},
      {"missing page", 0, 0, 4, {0, 4}, std::nullopt, "page 5 does not exist"},
      {"largest index", 0, 0, 4, {UINT64_MAX - 1}, std::nullopt, "page 18446744073709551615 does not exist"},
  };
  for (auto& c : cases) {
    auto r = plan_print_sheets(c.kind, c.count, pages(c.pages), c.selection, c.sheet);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().message(), c.error) << c.name;
  }
  EXPECT_TRUE(plan_print_sheets(1, 4, pages(1), all(1), std::pair{14400.f, 500.f}));
  EXPECT_TRUE(plan_print_sheets(0, 0, pages(1), std::vector<uint64_t>(6000, 0), std::nullopt));  // no cap for 1 per side
}

TEST(PdfPageGeometry, MarkupColumnAndPaperFit) {
  auto g = page_output_geometry(PageBox{612, 792, 0}, std::nullopt);
  EXPECT_EQ((std::tuple{g.width, g.height, g.scale, g.x_offset, g.y_offset}), (std::tuple{612.f, 792.f, 1.f, 0.f, 0.f}));
  auto m = page_output_geometry(PageBox{812, 792, 200}, std::nullopt);
  EXPECT_EQ(m.content_width, 612);
  EXPECT_FLOAT_EQ(m.scale, 612.f / 812.f);
  EXPECT_FLOAT_EQ(m.y_offset, (1 - 612.f / 812.f) * 792 * 0.5f);
  for (PageBox ignored : {PageBox{612, 792, 611.5f}, PageBox{2e6f, 792, 1e6f}}) {
    auto i = page_output_geometry(ignored, std::nullopt);
    EXPECT_EQ(i.scale, 1);
    EXPECT_EQ(i.content_width, ignored.width);
  }
  auto land = page_output_geometry(PageBox{842, 595, 0}, std::pair{595.f, 842.f});
  EXPECT_EQ((std::tuple{land.width, land.height, land.scale}), (std::tuple{842.f, 595.f, 1.f}));
  auto fit = page_output_geometry(PageBox{612, 792, 0}, std::pair{595.f, 842.f});
  EXPECT_EQ(fit.width, 595);
  EXPECT_FLOAT_EQ(fit.scale, 595.f / 612.f);
  EXPECT_FLOAT_EQ(fit.y_offset, (842 - 792 * 595.f / 612.f) / 2);

  EXPECT_EQ(sheet_side_length(20000), 14400);
  EXPECT_EQ(sheet_side_length(1), 3);
  EXPECT_EQ(sheet_side_length(std::numeric_limits<float>::quiet_NaN()), 612);
}
