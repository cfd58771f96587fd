// The model conversion bridge over the 10,000-paragraph benchmark document, either way, against
// the same document written as JSON and read back in one model (the cost the bridge must stay
// near: it does the same per record). After the timings, the peak memory a conversion adds
// beyond what it returns, against the largest record's JSON text.

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/document.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/docx/bridge.hpp"
#include "ratio_reporter.hpp"
#include "word_body.hpp"

extern "C" void* __libc_malloc(std::size_t);
extern "C" void __libc_free(void*);

namespace {

std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};

namespace wm = loom::wordmodel;
namespace doc = penloom::doc;

constexpr int kParagraphs = 10000;

const wm::WordDocument& shared_doc() {
  static const wm::WordDocument d = [] {
    wm::WordDocument w;
    w.body = bench_body::make_body(kParagraphs);
    return w;
  }();
  return d;
}

const doc::Document& product_doc() {
  static const doc::Document d = *penloom::docx::docx_bridge_from_wordmodel(wm::WordDocument(shared_doc()));
  return d;
}

void Import(benchmark::State& state) {
  for (auto _ : state) {
    auto r = penloom::docx::docx_bridge_from_wordmodel(wm::WordDocument(shared_doc()));
    if (!r) state.SkipWithError(r.error().message().c_str());
    benchmark::DoNotOptimize(r);
  }
}

void Export(benchmark::State& state) {
  for (auto _ : state) {
    auto r = penloom::docx::docx_bridge_to_wordmodel(product_doc());
    if (!r) state.SkipWithError(r.error().message().c_str());
    benchmark::DoNotOptimize(r);
  }
}

// The reference: the product document written as compact JSON and read back.
void JsonWriteRead(benchmark::State& state) {
  for (auto _ : state) {
    std::string text = loom::json::to_compact(product_doc());
    auto r = loom::json::from_text<doc::Document>(text);
    if (!r) state.SkipWithError(r.error().message().c_str());
    benchmark::DoNotOptimize(r);
  }
}

BENCHMARK(Import)->Unit(benchmark::kMillisecond);
BENCHMARK(Export)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonWriteRead)->Unit(benchmark::kMillisecond);

// Bytes held at the peak of `run` beyond what is held when it has returned (its result alive).
template <class F> int64_t peak_extra(F run) {
  const int64_t before = g_live.load();
  g_peak.store(before);
  auto result = run();
  const int64_t after = g_live.load();
  benchmark::DoNotOptimize(result);
  return g_peak.load() - after;
}

void print_memory() {
  uint64_t largest = 0;
  for (const auto& b : shared_doc().body) largest = std::max(largest, loom::json::json_length(*b));
  largest = std::max(largest, loom::json::json_length(*shared_doc().styles));
  largest = std::max(largest, loom::json::json_length(shared_doc().settings));
  const int64_t import_extra = peak_extra([] { return penloom::docx::docx_bridge_from_wordmodel(wm::WordDocument(shared_doc())); });
  const int64_t export_extra = peak_extra([] { return penloom::docx::docx_bridge_to_wordmodel(product_doc()); });
  const int64_t json_extra = peak_extra([] {
    std::string text = loom::json::to_compact(product_doc());
    return loom::json::from_text<doc::Document>(text);
  });
  std::printf("\nlargest record's JSON text: %llu bytes\n", static_cast<unsigned long long>(largest));
  std::printf("peak extra memory: import %lld bytes (%.2fx), export %lld bytes (%.2fx); JSON write+read %lld bytes\n",
              static_cast<long long>(import_extra), double(import_extra) / double(largest),
              static_cast<long long>(export_extra), double(export_extra) / double(largest),
              static_cast<long long>(json_extra));
}

}  // namespace

void* operator new(std::size_t n) {
  void* p = __libc_malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  const int64_t live = g_live.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) + static_cast<int64_t>(malloc_usable_size(p));
  int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  g_live.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
  __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& reporter) {
    reporter.ratio("Import", "JsonWriteRead");
    reporter.ratio("Export", "JsonWriteRead");
    print_memory();
  });
}
