#include <gtest/gtest.h>

#include <cmath>

#include "penloom/engine/print_job.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {
namespace {

using loom::json::Tree;

Tree params(std::initializer_list<std::pair<const char*, Tree>> members) {
  Tree t = Tree::object();
  for (auto& [k, v] : members) t.insert(k, v);
  return t;
}

TEST(PdfPrintJob, PageSequencesFromRangeParityAndCopies) {
  struct Case {
    const char* name;
    Tree params;
    std::vector<uint64_t> sequence;
  };
  std::vector<Case> cases = {
      {"all", params({}), {0, 1, 2, 3, 4}},
      {"current", params({{"range", Tree::string("current")}}), {1}},
      {"selection", params({{"range", Tree::string("selection")}}), {1, 2, 3}},
      {"custom by default", params({{"pages", Tree::string(" 4-5, 1 ")}}), {3, 4, 0}},
      {"blank pages mean all", params({{"pages", Tree::string("  ")}}), {0, 1, 2, 3, 4}},
      {"odd", params({{"parity", Tree::string("odd")}}), {0, 2, 4}},
      {"even", params({{"parity", Tree::string("even")}}), {1, 3}},
      {"collated copies", params({{"pages", Tree::string("1-2")}, {"copies", Tree::unsigned_int(2)}}), {0, 1, 0, 1}},
      {"uncollated copies",
       params({{"pages", Tree::string("1-2")}, {"copies", Tree::unsigned_int(2)}, {"collate", Tree::boolean(false)}}),
       {0, 0, 1, 1}},
      {"zero copies", params({{"range", Tree::string("current")}, {"copies", Tree::unsigned_int(0)}}), {1}},
      {"copies not a number", params({{"range", Tree::string("current")}, {"copies", Tree::string("3")}}), {1}},
  };
  for (auto& c : cases) {
    auto s = print_page_sequence(c.params, 5, 1, 3);
    ASSERT_TRUE(s) << c.name << ": " << s.error();
    EXPECT_EQ(s->sequence, c.sequence) << c.name;
  }
  auto many = print_page_sequence(params({{"copies", Tree::unsigned_int(5000)}}), 5, 0, 0);
  ASSERT_TRUE(many);
  EXPECT_EQ(many->copies, 999u);  // capped; 5 x 999 fits
  struct Fail {
    Tree params;
    uint64_t pages;
    std::string message;
  };
  std::vector<Fail> fails = {
      {params({{"range", Tree::string("most")}}), 5, "unknown range `most`; use all, current, selection or custom"},
      {params({{"parity", Tree::string("prime")}}), 5, "unknown parity `prime`; use all, odd or even"},
      {params({{"pages", Tree::string("2")}, {"parity", Tree::string("odd")}}), 5, "no pages to print with these settings"},
      {params({{"copies", Tree::unsigned_int(999)}}), 6, "6 pages × 999 copies is more than the 5000 pages one print job can hold"},
      {params({{"pages", Tree::string("3-1")}}), 5, "pages `3-1` must be page numbers and ranges such as 1-3, 5"},
      {params({{"pages", Tree::string("9")}}), 5, "page 9 does not exist (the document has 5 pages)"},
  };
  for (auto& f : fails) {
    auto s = print_page_sequence(f.params, f.pages, 0, 0);
    ASSERT_FALSE(s) << f.message;
    EXPECT_EQ(s.error(), f.message);
  }
}

TEST(PdfPrintJob, SheetsAndPagesPerSheet) {
  using K = std::pair<uint8_t, uint8_t>;
  EXPECT_EQ(*print_pages_per_sheet(params({})), (K{0, 0}));
  EXPECT_EQ(*print_pages_per_sheet(params({{"pagesPerSheet", Tree::unsigned_int(4)}})), (K{1, 4}));
  EXPECT_EQ(*print_pages_per_sheet(params({{"pagesPerSheet", Tree::string("bookletReverse")}})), (K{2, 1}));
  EXPECT_EQ(print_pages_per_sheet(params({{"pagesPerSheet", Tree::unsigned_int(3)}})).error(),
            "pagesPerSheet must be 1, 2, 4, 6, 9, 16, booklet or bookletReverse");
  std::vector<pdf::PageBox> pages = {pdf::PageBox{612, 792, 0, {}}};
  EXPECT_FALSE(*print_sheet(params({}), pages, {0}));  // pages at their own size
  auto a4 = print_sheet(params({{"paper", Tree::string("A4")}, {"orientation", Tree::string("landscape")}}), pages, {0});
  ASSERT_TRUE(a4 && *a4);
  EXPECT_GT((*a4)->first, (*a4)->second);
  auto own = print_sheet(params({{"orientation", Tree::string("landscape")}}), pages, {0});
  EXPECT_EQ(**own, (std::pair{792.f, 612.f}));
  EXPECT_EQ(print_sheet(params({{"paper", Tree::string("Napkin")}}), pages, {0}).error(),
            "paper must be a paper size name or none");
  EXPECT_EQ(print_sheet(params({{"orientation", Tree::string("sideways")}}), pages, {0}).error(),
            "orientation must be auto, portrait or landscape");
}

TEST(PdfPrintJob, PrintsTheDocumentAsAPdfJob) {
  doc::Document d;
  Session s = Session::create(std::move(d));
  auto r = print_document(s, params({{"copies", Tree::unsigned_int(3)}, {"pagesPerSheet", Tree::unsigned_int(2)}}), true);
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_TRUE(std::string(r->bytes.begin(), r->bytes.end()).starts_with("%PDF-1.7"));
  EXPECT_EQ(r->sequence, (std::vector<uint64_t>{0, 0, 0}));
  EXPECT_EQ(r->distinct, 1u);
  EXPECT_EQ(r->copies, 3u);
  EXPECT_FALSE(print_document(s, Tree::string("x"), true));
}

}  // namespace
}  // namespace penloom::engine
