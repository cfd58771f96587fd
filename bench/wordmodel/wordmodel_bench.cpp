// Speed of the shared model's JSON form and of copy-on-write cloning.
//
// The JSON benchmarks read and write a generated body of 10,000 paragraphs with tables and
// inline objects, next to the bare text reader on the same text: pulling every token (keys and
// strings decoded, numbers converted, nothing kept), skipping the whole value, and building a
// buffered value. The body is also written with a format of its own in every run. Bytes per
// second make them comparable; the ratios printed at the end take the fastest repetition of each
// (run with --benchmark_repetitions on a busy machine). The clone benchmark copies a document of
// N blocks and edits one paragraph of the copy, for N = 1,000 and 100,000.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "loom/json/reader.hpp"
#include "loom/json/value.hpp"
#include "loom/wordmodel/document.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/document.hpp"
#include "ratio_reporter.hpp"
#include "token_pass.hpp"
#include "word_body.hpp"

namespace wm = loom::wordmodel;
namespace js = loom::json;

namespace {

using bench_body::make_body;

// The body with the document's own records beside it: list definitions, settings, properties,
// comments and revisions, as a document written whole carries them.
struct BenchDocument {
  wm::BlockList body;
  wm::Numbering numbering;
  wm::Settings settings;
  wm::CoreProps core;
  std::vector<wm::Comment> comments;
  std::vector<wm::Revision> revisions;
  std::vector<wm::CustomProp> custom;
};
inline constexpr js::Field bench_document_json[] = {
    LOOM_JSON_KEY(BenchDocument, body, "body", dflt) LOOM_JSON_KEY(BenchDocument, numbering, "numbering", dflt)
    LOOM_JSON_KEY(BenchDocument, settings, "settings", dflt) LOOM_JSON_KEY(BenchDocument, core, "core", dflt)
    LOOM_JSON_KEY(BenchDocument, comments, "comments", dflt)
    LOOM_JSON_KEY(BenchDocument, revisions, "revisions", dflt) LOOM_JSON_KEY(BenchDocument, custom, "custom", dflt)};
constexpr js::RecordDesc json_record(const BenchDocument*) { return js::record("BenchDocument", bench_document_json); }

BenchDocument make_document(int paragraphs, bool own_formats = false) {
  BenchDocument d;
  d.body = make_body(paragraphs, own_formats);
  std::vector<wm::Level> levels;
  wm::wordmodel_build_list_levels({wm::ListKind::Outline}, 0, 9, levels);
  for (uint32_t i = 0; i < 40; ++i) {
    wm::AbstractNum a;
    a.id = i;
    a.name = "List " + std::to_string(i);
    a.levels = levels;
    char nsid[9];
    std::snprintf(nsid, sizeof nsid, "%08X", 0x10000000u + i);
    a.nsid = std::string(nsid);
    d.numbering.abstracts.push_back(std::move(a));
    wm::Num n;
    n.id = i + 1;
    n.abstractId = i;
    if (i % 4 == 0) n.startOverrides[0] = 5;
    d.numbering.nums.push_back(std::move(n));
  }
  d.settings.zoom = wm::Zoom{120, std::nullopt};
  d.core = wm::CoreProps{"Title", "Subject", "Author", "", "", "", "Editor", "2024-01-01T00:00:00Z",
                         "2024-01-02T00:00:00Z", 3};
  for (uint32_t i = 0; i < 300; ++i) {
    wm::Comment c;
    c.author = "Reviewer " + std::to_string(i % 5);
    c.initials = "R";
    c.date = "2024-03-04T05:06:07Z";
    c.part = i + 1;
    if (i % 3) c.parent = i - 1;
    d.comments.push_back(std::move(c));
  }
  for (uint32_t i = 0; i < 500; ++i)
    d.revisions.push_back(wm::Revision{i % 2 ? "insert" : "delete", "Editor", "2024-03-04T05:06:07Z", "", ""});
  for (uint32_t i = 0; i < 20; ++i) d.custom.push_back(wm::CustomProp{"Prop" + std::to_string(i), "lpwstr", "value", "", false});
  return d;
}

const std::string& document_text() {
  static const std::string text = js::to_compact(make_document(10000));
  return text;
}

void BM_TextReaderSkip(benchmark::State& state) {
  const std::string& text = document_text();
  for (auto _ : state) {
    js::Reader r(text);
    r.peek();
    bool ok = r.skip();
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TextReaderSkip)->Unit(benchmark::kMillisecond);

using bench_json::pull_tokens;

void BM_TextReaderTokens(benchmark::State& state) {
  const std::string& text = document_text();
  for (auto _ : state) {
    js::Reader r(text);
    bool ok = pull_tokens(r) && r.finish();
    if (!ok) state.SkipWithError(r.error().message().c_str());
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TextReaderTokens)->Unit(benchmark::kMillisecond);

void BM_TextReaderValue(benchmark::State& state) {
  const std::string& text = document_text();
  for (auto _ : state) {
    auto v = js::parse_value(text);
    benchmark::DoNotOptimize(v);
    state.PauseTiming();
    v = js::Value();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TextReaderValue)->Unit(benchmark::kMillisecond);

void BM_ReadDocumentJson(benchmark::State& state) {
  const std::string& text = document_text();
  for (auto _ : state) {
    auto body = js::from_text<BenchDocument>(text);
    if (!body) state.SkipWithError(body.error().message().c_str());
    benchmark::DoNotOptimize(body);
    // Freeing the document is not reading it.
    state.PauseTiming();
    body = BenchDocument{};
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadDocumentJson)->Unit(benchmark::kMillisecond);

void write_document(benchmark::State& state, bool own) {
  BenchDocument body = make_document(10000, own);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    out.reserve(document_text().size());
    js::to_compact(body, out);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
void BM_WriteDocumentJson(benchmark::State& state) { write_document(state, false); }
BENCHMARK(BM_WriteDocumentJson)->Unit(benchmark::kMillisecond);
void BM_WriteDocumentJsonOwnFormats(benchmark::State& state) { write_document(state, true); }
BENCHMARK(BM_WriteDocumentJsonOwnFormats)->Unit(benchmark::kMillisecond);

void BM_CloneAndEditOneParagraph(benchmark::State& state) {
  wm::WordDocument doc;
  doc.body.clear();
  const auto n = static_cast<std::size_t>(state.range(0));
  for (std::size_t i = 0; i < n; ++i) doc.body.push_back(wm::make_block(wm::Paragraph::from_text("text", {})));
  const std::size_t target = n / 2;
  for (auto _ : state) {
    wm::WordDocument copy = doc;
    bool ok = bool(copy.body.make_mut(target).para()->insert_text(0, "x", {}));
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CloneAndEditOneParagraph)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& reporter) {
    std::printf("\ninput: %zu bytes\n", document_text().size());
    reporter.ratio("BM_ReadDocumentJson", "BM_TextReaderTokens");
    reporter.ratio("BM_WriteDocumentJson", "BM_TextReaderTokens");
    reporter.ratio("BM_WriteDocumentJsonOwnFormats", "BM_TextReaderTokens");
    reporter.ratio("BM_ReadDocumentJson", "BM_TextReaderSkip");
    reporter.ratio("BM_WriteDocumentJson", "BM_TextReaderSkip");
  });
}
