// Floating objects and position queries: a document with one square float per page next to the
// same document without floats (at most 1.5x), and one position query (position to point, then
// the hit test back) on a 300-page document (at most 5 µs). Each figure is the best of a few
// runs in this process; the Google Benchmark cases show the same work for profiling.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "penloom/doc/document.hpp"
#include "penloom/layout/layout.hpp"
#include "penloom/layout/query_position.hpp"
#include "ratio_reporter.hpp"

namespace {

using namespace penloom;

const char* const kWords[] = {"float", "page", "wrap", "square", "anchor", "text", "line", "around", "a", "of"};

// `paras` paragraphs of about six lines; every eighth anchors a 120 x 90 square float when
// `floats` (about one per page).
doc::Document generated(int paras, bool floats) {
  doc::Document d;
  d.body = doc::Blocks{};
  uint32_t k = 0;
  for (int p = 0; p < paras; ++p) {
    std::string text;
    for (int w = 0; w < 80; ++w) {
      if (w) text += ' ';
      text += kWords[(k++ * 7 + p) % (sizeof kWords / sizeof *kWords)];
    }
    doc::Paragraph para = doc::Paragraph::from_text(text, doc::CharProps{});
    if (floats && p % 8 == 0) {
      doc::object::Image im;
      im.w = 120, im.h = 90;
      im.float_.wrap = doc::WrapKind::square;
      im.float_.hRel = doc::RelativeFrom::column;
      im.float_.vRel = doc::RelativeFrom::paragraph;
      im.float_.hAlign = doc::PosAlign::end;
      (void)para.insert_object(0, doc::InlineObject{std::move(im)}, doc::CharProps{});
    }
    d.body.push_back(doc::share(std::move(para)));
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

double cold_ms(const doc::Document& d, int runs) {
  return best_ms(runs, [&] {
    layout::LayoutContext ctx = layout::layout_context_new();
    benchmark::DoNotOptimize(layout::layout_document(d, ctx, {}).pages.size());
  });
}

void BM_FloatsPerPage(benchmark::State& state) {
  const doc::Document d = generated(400, state.range(0) != 0);
  for (auto _ : state) {
    layout::LayoutContext ctx = layout::layout_context_new();
    benchmark::DoNotOptimize(layout::layout_document(d, ctx, {}).pages.size());
  }
}
BENCHMARK(BM_FloatsPerPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Position to point and back for positions spread over the document.
double query_us(const layout::LaidOutDocument& laid, uint32_t blocks, int rounds) {
  uint64_t sink = 0;
  const double ms = best_ms(3, [&] {
    for (int i = 0; i < rounds; ++i) {
      doc::Pos pos;
      pos.path = {static_cast<uint32_t>((i * 7919u) % blocks)};
      pos.off = static_cast<std::size_t>((i * 31) % 400);
      if (auto c = layout::layout_position_to_point(laid, pos, 0))
        if (auto back = layout::layout_hit_test(laid, c->page, c->x, c->y + c->height / 2, doc::StoryRef::body()))
          sink += back->off;
    }
  });
  benchmark::DoNotOptimize(sink);
  return ms * 1000.0 / rounds;
}

void print_figures(RatioReporter&) {
  const doc::Document plain = generated(400, false), floated = generated(400, true);
  const double a = cold_ms(plain, 5), b = cold_ms(floated, 5);
  std::printf("400 paragraphs: without floats %.2f ms, one float per page %.2f ms; ratio %.2f (goal at most 1.50)\n",
              a, b, b / a);
  const doc::Document big = generated(2050, true);
  layout::LayoutContext ctx = layout::layout_context_new();
  const layout::LaidOutDocument laid = layout::layout_document(big, ctx, {});
  std::printf("%zu pages: one position to point and hit test back %.2f us (goal at most 5)\n", laid.pages.size(),
              query_us(laid, 2050, 20000));
}

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, print_figures); }
