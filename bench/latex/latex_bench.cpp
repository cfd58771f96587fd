// Speed of LaTeX export and reading. Export: the 10,000-paragraph benchmark document written as
// LaTeX, against its plain-text export in the same run (the goal is at most 1.5 times as long).
// Reading: a generated LaTeX file of about 5 MB (the export above repeated, lists, tables and
// headings included) read into the shared model, against the tokenizer alone and the plain-text
// import of the same bytes.

#include <benchmark/benchmark.h>

#include "loom/latex/reader.hpp"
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
    if (!d) std::abort();
    return std::move(*d);
  }();
  return doc;
}

const std::string& big_latex() {
  static const std::string text = [] {
    const auto one = **fmt::formats_export_document("tex", document());
    const std::string t(one.begin(), one.end());
    const std::size_t a = t.find("\\begin{document}");
    const std::size_t b = t.rfind("\\end{document}");
    const std::string body = t.substr(a + 16, b - a - 16);
    std::string out = t.substr(0, a + 16);
    while (out.size() < 5u * 1024 * 1024) out += body;
    return out + "\\end{document}\n";
  }();
  return text;
}

void BM_LatexExport(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(fmt::formats_export_document("tex", document()));
}
void BM_TextExportReference(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(fmt::text_export(document()));
}
void BM_LatexRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(loom::latex::latex_import_text(big_latex()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * big_latex().size()));
}
void BM_TokenizeReference(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(loom::latex::latex_tokenize(big_latex()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * big_latex().size()));
}
void BM_TextImportReference(benchmark::State& state) {
  const std::string& s = big_latex();
  const std::span<const uint8_t> b(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  for (auto _ : state) benchmark::DoNotOptimize(fmt::text_import(b));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}

BENCHMARK(BM_LatexExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextExportReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LatexRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenizeReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextImportReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& r) {
    r.ratio("BM_LatexExport", "BM_TextExportReference");
    r.ratio("BM_LatexRead", "BM_TextImportReference");
  });
}
