// The catalogue's own costs: building it (once per session), and a declared character setter
// (`format.bold` over 100 selected paragraphs) through the dispatcher against the same CharProps
// edit applied directly to the same document in the same process. The ratio is what the
// declaration, the generic handler and the dispatcher's transaction cost together.

#include <benchmark/benchmark.h>

#include <string>

#include "penloom/engine/catalog.hpp"
#include "penloom/engine/session.hpp"

using namespace penloom;

namespace {

constexpr std::size_t kParagraphs = 100;

doc::Document make_doc() {
  doc::Document d;
  d.body.clear();
  for (std::size_t i = 0; i < kParagraphs; ++i)
    d.body.push_back(doc::share(doc::Paragraph::from_text("Paragraph " + std::to_string(i) + " of the generated document.",
                                                          doc::CharProps{})));
  return d;
}

doc::Pos start() { return doc::Pos{doc::StoryRef::body(), {0}, 0}; }
doc::Pos end(const doc::Document& d) {
  const uint32_t last = kParagraphs - 1;
  return doc::Pos{doc::StoryRef::body(), {last}, d.paragraph_at(doc::StoryRef::body(), {last})->text.size()};
}

void BM_CatalogBuild(benchmark::State& st) {
  for (auto _ : st) {
    engine::CommandCatalog c = engine::CommandCatalog::build();
    benchmark::DoNotOptimize(c.records.data());
  }
}

void BM_BoldDirect(benchmark::State& st) {
  doc::Document d = make_doc();
  const doc::Pos a = start(), b = end(d);
  bool on = true;
  for (auto _ : st) {
    auto r = d.update_runs_in_range(a, b, [on](doc::CharProps& c) { c.bold = c.boldCs = on; });
    benchmark::DoNotOptimize(r);
    on = !on;
  }
}

void BM_BoldDispatched(benchmark::State& st) {
  engine::Session s = engine::Session::create(make_doc());
  s.cur.anchor = start();
  s.cur.focus = end(s.cur.doc);
  loom::json::Tree on = loom::json::Tree::object(), off = loom::json::Tree::object();
  on.insert("value", loom::json::Tree::boolean(true));
  off.insert("value", loom::json::Tree::boolean(false));
  bool flip = true;
  for (auto _ : st) {
    auto r = s.execute("format.bold", flip ? on : off);
    benchmark::DoNotOptimize(r);
    flip = !flip;
    // The undo history is bounded by the session; it is part of the dispatcher's cost.
  }
}

}  // namespace

BENCHMARK(BM_CatalogBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoldDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoldDispatched)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
