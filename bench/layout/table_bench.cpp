// Table layout speed: the time per row of a 10,000-row table next to that of a 100-row table
// (rows are laid out once: at most 1.3x), and a 500-row table whose first column is one vertical
// merge next to the same table without it (at most 1.5x). Each figure is the best of a few runs
// in this process; the Google Benchmark cases show the same work for profiling.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "penloom/doc/document.hpp"
#include "penloom/layout/layout.hpp"
#include "ratio_reporter.hpp"

namespace {

using namespace penloom;

const char* const kWords[] = {"table", "row", "cell", "merge", "header", "grid", "column", "width", "a", "of"};

// A body table of `rows` rows and four columns of a few words each; the first column is one
// vertical merge when `merged`.
doc::Document generated(int rows, bool merged) {
  doc::Table t;
  t.grid.assign(4, 117);
  uint32_t k = 0;
  for (int r = 0; r < rows; ++r) {
    doc::Row row;
    for (int c = 0; c < 4; ++c) {
      std::string text;
      for (int w = 0; w < 4; ++w) {
        if (w) text += ' ';
        text += kWords[(k++ * 7 + r) % (sizeof kWords / sizeof *kWords)];
      }
      doc::Cell cell;
      cell.blocks.push_back(doc::share(doc::Paragraph::from_text(text, doc::CharProps{})));
      if (merged && c == 0) cell.props.vmerge = r == 0 ? doc::VMerge::restart : doc::VMerge::continue_;
      row.cells.push_back(std::move(cell));
    }
    t.rows.push_back(std::move(row));
  }
  doc::Document d;
  d.body = doc::Blocks{};
  d.body.push_back(doc::share(std::move(t)));
  return d;
}

template <class F> double best_ms(int runs, F&& f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return best;
}

double cold_ms(const doc::Document& d, int runs) {
  return best_ms(runs, [&] {
    layout::LayoutContext ctx = layout::layout_context_new();
    benchmark::DoNotOptimize(layout::layout_document(d, ctx, {}).pages.size());
  });
}

void BM_TableRows(benchmark::State& state) {
  const doc::Document d = generated(static_cast<int>(state.range(0)), false);
  for (auto _ : state) {
    layout::LayoutContext ctx = layout::layout_context_new();
    benchmark::DoNotOptimize(layout::layout_document(d, ctx, {}).pages.size());
  }
}
BENCHMARK(BM_TableRows)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_TableMerged(benchmark::State& state) {
  const doc::Document d = generated(500, state.range(0) != 0);
  for (auto _ : state) {
    layout::LayoutContext ctx = layout::layout_context_new();
    benchmark::DoNotOptimize(layout::layout_document(d, ctx, {}).pages.size());
  }
}
BENCHMARK(BM_TableMerged)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void print_figures(RatioReporter&) {
  const double small = cold_ms(generated(100, false), 7) / 100.0;
  const double large = cold_ms(generated(10000, false), 2) / 10000.0;
  std::printf("per row: 100 rows %.4f ms, 10,000 rows %.4f ms; ratio %.2f (goal at most 1.30)\n", small, large,
              large / small);
  const double plain = cold_ms(generated(500, false), 5);
  const double merged = cold_ms(generated(500, true), 5);
  std::printf("500 rows: plain %.2f ms, one 500-row vertical merge %.2f ms; ratio %.2f (goal at most 1.50)\n", plain,
              merged, merged / plain);
}

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, print_figures); }
