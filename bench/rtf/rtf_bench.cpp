// Speed of RTF export and reading. Export: the 10,000-paragraph benchmark document saved as RTF,
// against its plain-text export in the same run (the goal is at most 1.5 times as long).
// Reading: a generated RTF of about 20 MB (the export above repeated, tables, lists, fields and
// notes included) read into the shared model, and into the flow document only, against two
// simpler passes over the same bytes: a scan that counts control words and groups, and the
// plain-text import of the same number of bytes. Peer programs are timed by
// `bench/rtf/peers.sh` when they are installed.

#include <benchmark/benchmark.h>

#include <cstring>

#include "loom/rtf/reader.hpp"
#include "penloom/formats/dispatch.hpp"
#include "penloom/formats/model_bridge.hpp"
#include "penloom/formats/plain_text.hpp"
#include "ratio_reporter.hpp"
#include "word_body.hpp"

namespace fmt = penloom::formats;

namespace {

const penloom::doc::Document& document() {
  static const penloom::doc::Document doc = [] {
    loom::wordmodel::WordDocument shared;
    shared.body = bench_body::make_body(10000);
    auto d = fmt::wordmodel_to_document(std::move(shared));
    if (!d) {
      std::fprintf(stderr, "the benchmark document did not convert: %s\n", d.error().c_str());
      std::abort();
    }
    return std::move(*d);
  }();
  return doc;
}

const std::vector<uint8_t>& big_rtf() {
  static const std::vector<uint8_t> bytes = [] {
    const auto one = **fmt::formats_export_document("rtf", document());
    // The body of one export repeated until the whole passes 20 MB, inside one header.
    const std::string text(one.begin(), one.end());
    const std::size_t body_at = text.find("\\viewkind4\n") + 11;
    const std::string header = text.substr(0, body_at);
    const std::string body = text.substr(body_at, text.size() - body_at - 2);
    std::string out = header;
    while (out.size() < 20u * 1024 * 1024) out += body;
    out += "}\n";
    return std::vector<uint8_t>(out.begin(), out.end());
  }();
  return bytes;
}

void BM_RtfExport(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(fmt::formats_export_document("rtf", document()));
}

void BM_TextExportReference(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(fmt::text_export(document()));
}

void BM_RtfReadDocument(benchmark::State& state) {
  const auto& b = big_rtf();
  for (auto _ : state) benchmark::DoNotOptimize(loom::rtf::rtf_read_document(b));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}

void BM_RtfReadFlow(benchmark::State& state) {
  const auto& b = big_rtf();
  for (auto _ : state) benchmark::DoNotOptimize(loom::rtf::rtf_reader_entry(b));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}

// The simplest pass: count backslashes and braces.
void BM_ScanReference(benchmark::State& state) {
  const auto& b = big_rtf();
  for (auto _ : state) {
    std::size_t n = 0;
    for (uint8_t c : b) n += (c == '\\') | (c == '{') | (c == '}');
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}

void BM_TextImportReference(benchmark::State& state) {
  const auto& b = big_rtf();
  for (auto _ : state) benchmark::DoNotOptimize(fmt::text_import(b));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}

BENCHMARK(BM_RtfExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextExportReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfReadDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfReadFlow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextImportReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& r) {
    r.ratio("BM_RtfExport", "BM_TextExportReference");
    r.ratio("BM_RtfReadFlow", "BM_ScanReference");
    r.ratio("BM_RtfReadDocument", "BM_TextImportReference");
  });
}
