// One character typed through the engine's dispatcher (lookup, availability, the before-copy for
// rollback, the undo step, the change test, selection upkeep) against the same edit made
// directly on the document, in documents of 1,000 and 100,000 paragraphs. The reference runs in
// the same process on the same document shape; the ratio is what the dispatcher costs.
//
// Typing merges into one undo step, so after the first character each dispatch takes one
// before-copy of the document; the Enter variant (`text.newParagraph`) records a step every
// time. Every batch starts from a fresh copy of the pristine document (not timed), so the
// document does not grow without bound.

#include <benchmark/benchmark.h>

#include <string>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "penloom/doc/document_json.hpp"
#include "penloom/engine/document_io.hpp"
#include "penloom/engine/session.hpp"

using namespace penloom;

namespace {

constexpr std::size_t kBatch = 256;

doc::Document make_doc(std::size_t n) {
  doc::Document d;
  d.body.clear();
  for (std::size_t i = 0; i < n; ++i)
    d.body.push_back(doc::share(doc::Paragraph::from_text("Paragraph " + std::to_string(i) + " of the generated document.",
                                                          doc::CharProps{})));
  return d;
}

doc::Pos middle(std::size_t n) { return doc::Pos{doc::StoryRef::body(), {static_cast<uint32_t>(n / 2)}, 3}; }

void BM_DirectInsert(benchmark::State& st) {
  const std::size_t n = static_cast<std::size_t>(st.range(0));
  const doc::Document pristine = make_doc(n);
  std::size_t done = 0;
  for (auto _ : st) {
    st.PauseTiming();
    doc::Document d = pristine;
    doc::Pos at = middle(n);
    st.ResumeTiming();
    for (std::size_t i = 0; i < kBatch; ++i) {
      auto r = d.insert_text(at, "x", doc::CharProps{});
      at = *r;
      benchmark::DoNotOptimize(at);
    }
    done += kBatch;
  }
  st.counters["ns_per_edit"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void run_dispatched(benchmark::State& st, const char* id) {
  const std::size_t n = static_cast<std::size_t>(st.range(0));
  const doc::Document pristine = make_doc(n);
  loom::json::Tree params = loom::json::Tree::object();
  params.insert("text", loom::json::Tree::string("x"));
  std::size_t done = 0;
  for (auto _ : st) {
    st.PauseTiming();
    std::optional<engine::Session> s;
    s.emplace(engine::Session::create(pristine));
    s->cur.anchor = s->cur.focus = middle(n);
    st.ResumeTiming();
    for (std::size_t i = 0; i < kBatch; ++i) {
      auto r = s->execute(id, params);
      benchmark::DoNotOptimize(r);
    }
    done += kBatch;
    st.PauseTiming();
    s.reset();  // releasing the steps is not part of an edit
    st.ResumeTiming();
  }
  st.counters["ns_per_edit"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DispatchedInsert(benchmark::State& st) { run_dispatched(st, "text.insert"); }
void BM_DispatchedEnter(benchmark::State& st) { run_dispatched(st, "text.newParagraph"); }

// Copying a whole document, as every undo step and rollback does: constant whatever its length
// (compare 100,000 paragraphs against 1,000 in the same run).
void BM_CopyDocument(benchmark::State& st) {
  const doc::Document pristine = make_doc(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) {
    doc::Document d = pristine;
    benchmark::DoNotOptimize(d);
  }
}

// A document whose JSON text is about 4 MB, in a file: opened, one command run, saved (the work
// of `penloom-cli run --file in.json --cmd ... --save out.json` after start-up) against reading
// and writing the same document in process.
struct BigFile {
  std::filesystem::path in;
  std::filesystem::path out;
  BigFile() {
    auto dir = std::filesystem::temp_directory_path();
    in = dir / ("engine-bench-in-" + std::to_string(::getpid()) + ".json");
    out = dir / ("engine-bench-out-" + std::to_string(::getpid()) + ".json");
    std::ofstream(in, std::ios::binary) << doc::write_document_json(make_doc(40000));
  }
  ~BigFile() {
    std::filesystem::remove(in);
    std::filesystem::remove(out);
  }
};

void BM_ReadWriteInProcess(benchmark::State& st) {
  BigFile f;
  for (auto _ : st) {
    auto bytes = engine::read_file_limited(f.in, engine::kMaxDocumentBytes);
    auto d = doc::read_document_json(*bytes);
    std::string text = doc::write_document_json(*d);
    std::ofstream(f.out, std::ios::binary) << text;
  }
  st.counters["bytes"] = static_cast<double>(std::filesystem::file_size(f.in));
}

void BM_RunOneCommand(benchmark::State& st) {
  BigFile f;
  loom::json::Tree params = loom::json::Tree::object();
  params.insert("text", loom::json::Tree::string("Hello"));
  loom::json::Tree save = loom::json::Tree::object();
  save.insert("path", loom::json::Tree::string(f.out.string()));
  for (auto _ : st) {
    auto opened = engine::open_document(f.in.string(), std::nullopt, std::nullopt);
    engine::Session s = engine::Session::create(std::move(opened->doc));
    benchmark::DoNotOptimize(s.execute("text.insert", params));
    benchmark::DoNotOptimize(s.execute("file.save", save));
  }
}

}  // namespace

BENCHMARK(BM_ReadWriteInProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunOneCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyDocument)->Arg(1000)->Arg(100000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_DirectInsert)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DispatchedInsert)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DispatchedEnter)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
