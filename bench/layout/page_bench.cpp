// Page layout speed: the time per page of a generated 1,000-page document next to that of a
// 10-page one (layout stays linear: at most 1.2x), and a new layout after a one-character edit of
// a 300-page document next to a cold layout of it (at most 5%). Each figure is the best of a few
// runs in this process; the Google Benchmark cases show the same work for profiling.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "penloom/doc/document.hpp"
#include "penloom/layout/layout.hpp"
#include "ratio_reporter.hpp"

namespace {

using namespace penloom;

const char* const kWords[] = {"layout", "pages", "the", "of", "paragraph", "column", "and", "section", "a",
                              "footnote", "widow", "orphan", "keeps", "lines", "together", "with", "next"};

// About `pages` pages of 11-point text: eight paragraphs of 60 words a page.
doc::Document generated(int pages) {
  doc::Document d;
  d.body = doc::Blocks{};
  uint32_t k = 0;
  for (int p = 0; p < pages * 8; ++p) {
    std::string text;
    for (int w = 0; w < 60; ++w) {
      if (w) text += ' ';
      text += kWords[(k++ * 7 + p) % (sizeof kWords / sizeof *kWords)];
    }
    d.body.push_back(doc::share(doc::Paragraph::from_text(text, doc::CharProps{})));
  }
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

void BM_ColdLayout(benchmark::State& state) {
  const doc::Document d = generated(static_cast<int>(state.range(0)));
  std::size_t pages = 0;
  for (auto _ : state) {
    layout::LayoutContext ctx = layout::layout_context_new();
    pages = layout::layout_document(d, ctx, {}).pages.size();
  }
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_ColdLayout)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_EditThenLayout(benchmark::State& state) {
  doc::Document d = generated(300);
  layout::LayoutContext ctx = layout::layout_context_new();
  layout::layout_document(d, ctx, {});
  std::size_t at = 0;
  for (auto _ : state) {
    const doc::Pos pos{doc::StoryRef::body(), {static_cast<uint32_t>((at++ * 97) % d.body.size())}, 0};
    (void)d.insert_text(pos, "x", doc::CharProps{});
    benchmark::DoNotOptimize(layout::layout_document(d, ctx, {}).pages.size());
  }
}
BENCHMARK(BM_EditThenLayout)->Unit(benchmark::kMillisecond);

void print_figures(RatioReporter&) {
  const doc::Document small = generated(10), large = generated(1000);
  std::size_t small_pages = 0, large_pages = 0;
  const double small_ms = best_ms(5, [&] {
    layout::LayoutContext ctx = layout::layout_context_new();
    small_pages = layout::layout_document(small, ctx, {}).pages.size();
  });
  const double large_ms = best_ms(3, [&] {
    layout::LayoutContext ctx = layout::layout_context_new();
    large_pages = layout::layout_document(large, ctx, {}).pages.size();
  });
  const double per_small = small_ms / static_cast<double>(std::max<std::size_t>(small_pages, 1));
  const double per_large = large_ms / static_cast<double>(std::max<std::size_t>(large_pages, 1));
  std::printf("per page: %zu pages %.3f ms, %zu pages %.3f ms; ratio %.2f (goal at most 1.20)\n", small_pages,
              per_small, large_pages, per_large, per_large / per_small);

  doc::Document d = generated(300);
  double cold = best_ms(3, [&] {
    layout::LayoutContext ctx = layout::layout_context_new();
    layout::layout_document(d, ctx, {});
  });
  layout::LayoutContext ctx = layout::layout_context_new();
  layout::layout_document(d, ctx, {});
  uint32_t at = 0;
  const double edit = best_ms(5, [&] {
    const doc::Pos pos{doc::StoryRef::body(), {(at++ * 97) % static_cast<uint32_t>(d.body.size())}, 0};
    (void)d.insert_text(pos, "x", doc::CharProps{});
    layout::layout_document(d, ctx, {});
  });
  std::printf("300 pages: cold %.2f ms, one-character edit then layout %.2f ms; %.1f%% (goal at most 5%%)\n", cold,
              edit, 100.0 * edit / cold);
}

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, print_figures); }
