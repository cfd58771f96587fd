// Reading a 20 MB document-shaped JSON text into records and writing it back, against
// RapidJSON's DOM parse and its writer on the same text, in the same run. Our reader copies every
// string and checks UTF-8, so the like-for-like yardstick is RapidJSON's copying parse with
// UTF-8 validation on; its in-situ parse (no copies, no validation) is measured beside it.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>
#include <memory>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "doc_records.hpp"
#include "ratio_reporter.hpp"
#include "loom/json/reader.hpp"

namespace {

std::atomic<uint64_t> g_allocs{0};

extern "C" void* __libc_malloc(std::size_t);
extern "C" void __libc_free(void*);

const std::string& text() {
  static const std::string t = [] {
    bench::Document d = bench::generate(20u << 20);
    return loom::json::to_compact(d);
  }();
  return t;
}

const bench::Document& doc() {
  static const bench::Document d = [] {
    auto r = loom::json::from_text<bench::Document>(text());
    if (!r) std::abort();
    return std::move(*r);
  }();
  return d;
}

void LoomRead(benchmark::State& state) {
  const std::string& t = text();
  uint64_t allocs = 0;
  for (auto _ : state) {
    uint64_t before = g_allocs.load(std::memory_order_relaxed);
    auto r = loom::json::from_text<bench::Document>(t);
    allocs = g_allocs.load(std::memory_order_relaxed) - before;
    if (!r) state.SkipWithError(r.error().message().c_str());
    benchmark::DoNotOptimize(r);
    // Releasing the records is not reading; both sides release outside the timing.
    state.PauseTiming();
    r = loom::fail(loom::json::Error{});
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
  state.counters["allocs"] = static_cast<double>(allocs);
  state.counters["heap_values"] = static_cast<double>(bench::heap_values(doc()));
}

void LoomWrite(benchmark::State& state) {
  const bench::Document& d = doc();
  std::string out;
  for (auto _ : state) {
    out.clear();
    loom::json::to_compact(d, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

void LoomCount(benchmark::State& state) {
  const bench::Document& d = doc();
  uint64_t n = 0;
  for (auto _ : state) {
    n = loom::json::json_length(d);
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

void LoomBufferedValue(benchmark::State& state) {
  const std::string& t = text();
  for (auto _ : state) {
    auto v = loom::json::parse_value(t);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}

// The text layer alone: one well-formed pass over the whole text, nothing built.
void LoomSkip(benchmark::State& state) {
  const std::string& t = text();
  for (auto _ : state) {
    loom::json::Reader r(t);
    r.peek();
    bool ok = r.skip() && r.finish();
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}

void RapidInsituParse(benchmark::State& state) {
  const std::string& t = text();
  std::vector<char> buf(t.size() + 1);
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(t.begin(), t.end(), buf.begin());
    buf[t.size()] = 0;
    state.ResumeTiming();
    auto d = std::make_unique<rapidjson::Document>();
    d->ParseInsitu(buf.data());
    if (d->HasParseError()) state.SkipWithError("rapidjson parse error");
    benchmark::DoNotOptimize(d);
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}

void RapidCopyParse(benchmark::State& state) {
  const std::string& t = text();
  for (auto _ : state) {
    auto d = std::make_unique<rapidjson::Document>();
    d->Parse<rapidjson::kParseValidateEncodingFlag>(t.c_str(), t.size());
    if (d->HasParseError()) state.SkipWithError("rapidjson parse error");
    benchmark::DoNotOptimize(d);
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}

void RapidWrite(benchmark::State& state) {
  const std::string& t = text();
  std::vector<char> buf(t.begin(), t.end());
  buf.push_back(0);
  rapidjson::Document d;
  d.ParseInsitu(buf.data());
  std::size_t size = 0;
  for (auto _ : state) {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    d.Accept(w);
    size = sb.GetSize();
    benchmark::DoNotOptimize(sb.GetString());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

}  // namespace

static char* g_bump = nullptr;
static std::size_t g_bump_left = 0;
void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  static const bool bump = std::getenv("JSON_BENCH_BUMP") != nullptr;
  if (bump) {
    n = (n + 15) & ~std::size_t{15};
    if (g_bump_left < n) {
      g_bump = static_cast<char*>(__libc_malloc(std::size_t{1} << 30));
      g_bump_left = std::size_t{1} << 30;
    }
    void* p = g_bump;
    g_bump += n;
    g_bump_left -= n;
    return p;
  }
  if (void* p = __libc_malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  static const bool bump = std::getenv("JSON_BENCH_BUMP") != nullptr;
  if (!bump) __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

BENCHMARK(LoomRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(RapidCopyParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(RapidInsituParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(LoomWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(RapidWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(LoomSkip)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(LoomCount)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(LoomBufferedValue)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& reporter) {
    reporter.ratio("LoomRead", "RapidCopyParse");
    reporter.ratio("LoomRead", "RapidInsituParse");
    reporter.ratio("LoomWrite", "RapidWrite");
  });
}
