// Edits in generated documents of 1,000 and 100,000 paragraphs: each edit must cost the same
// whatever the size of the document; an undo copy of the document shares the block lists'
// chunk tables, so it costs the same at 1,000 and 100,000 paragraphs.
//
// Each batch of edits starts from a copy of a pristine document (as after an undo step); the
// reset between batches is not timed. With `shared` 0 the batch edits one paragraph in the
// middle again and again (after its first copy on write), which times the edit itself. With
// `shared` 1 every edit lands on another paragraph still shared with the undo copy, so each one
// also copies a paragraph on write; in the large document those paragraphs are cold in the
// cache, which the figures show too.
//
// ReadUnknownKey reads a document whose unknown key holds n numbers beyond the float range:
// skipping them must cost the same per number at 10,000 and 100,000 (`ns_per_number`).

#include <benchmark/benchmark.h>

#include <string>

#include "penloom/doc/document.hpp"
#include "penloom/doc/document_json.hpp"

using namespace penloom::doc;

namespace {

// Edits between two resets. A reset of the large document leaves the caches cold for the next
// edit, so the batch on one paragraph is long enough to keep that out of the figure.
constexpr std::size_t kSameBatch = 512;
constexpr std::size_t kSharedBatch = 128;

Document make_doc(std::size_t n) {
  Document d;
  d.body.clear();
  for (std::size_t i = 0; i < n; ++i)
    d.body.push_back(share(Paragraph::from_text("Paragraph " + std::to_string(i) + " of the generated document.", CharProps{})));
  return d;
}

template <class Op> void run(benchmark::State& st, Op op) {
  const std::size_t n = static_cast<std::size_t>(st.range(0));
  const bool shared = st.range(1) != 0;
  Document pristine = make_doc(n);
  Document d = pristine;
  std::size_t k = 0;
  for (auto _ : st) {
    op(d, shared ? n / 2 - 2 * k : n / 4);
    if (++k == (shared ? kSharedBatch : kSameBatch)) {
      st.PauseTiming();
      d = pristine;
      k = 0;
      st.ResumeTiming();
    }
  }
}

const StoryRef kBody = StoryRef::body();

void InsertChar(benchmark::State& st) {
  CharProps props;
  run(st, [&](Document& d, std::size_t p) {
    auto r = d.insert_text(Pos{kBody, {static_cast<uint32_t>(p)}, 5}, "x", props);
    benchmark::DoNotOptimize(r);
  });
}

void SplitParagraph(benchmark::State& st) {
  run(st, [&](Document& d, std::size_t p) {
    auto r = d.split_paragraph(Pos{kBody, {static_cast<uint32_t>(p)}, 5});
    benchmark::DoNotOptimize(r);
  });
}

void DeleteRange(benchmark::State& st) {
  run(st, [&](Document& d, std::size_t p) {
    auto r = d.delete_range(Pos{kBody, {static_cast<uint32_t>(p - 1)}, 5}, Pos{kBody, {static_cast<uint32_t>(p)}, 5});
    benchmark::DoNotOptimize(r);
  });
}

void CloneDocument(benchmark::State& st) {
  const std::size_t n = static_cast<std::size_t>(st.range(0));
  Document d = make_doc(n);
  for (auto _ : st) {
    Document copy = d;
    benchmark::DoNotOptimize(copy.body.size());
  }
  st.counters["ns_per_block"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                                benchmark::Counter::kInvert);
}

void ReadUnknownKey(benchmark::State& st) {
  const std::size_t n = static_cast<std::size_t>(st.range(0));
  std::string text = R"({"zzz":[)";
  for (std::size_t i = 0; i < n; ++i) text += "1e999999,";
  text += R"(1e999999],"body":[]})";
  for (auto _ : st) {
    auto d = read_document_json(text);
    if (!d) st.SkipWithError(d.error().c_str());
    benchmark::DoNotOptimize(d);
  }
  st.counters["ns_per_number"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                                 benchmark::Counter::kInvert);
}

}  // namespace

// Arguments: paragraphs in the document; 1 when the edited paragraph is still shared.
BENCHMARK(InsertChar)->ArgNames({"paras", "shared"})->ArgsProduct({{1000, 100000}, {0, 1}});
BENCHMARK(SplitParagraph)->ArgNames({"paras", "shared"})->ArgsProduct({{1000, 100000}, {0, 1}});
BENCHMARK(DeleteRange)->ArgNames({"paras", "shared"})->ArgsProduct({{1000, 100000}, {0, 1}});
BENCHMARK(CloneDocument)->Arg(1000)->Arg(100000);
BENCHMARK(ReadUnknownKey)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
