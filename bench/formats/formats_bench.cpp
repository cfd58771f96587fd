// Speed of the plain-text export of the 10,000-paragraph benchmark document (the generated body
// the shared model's and the DOCX writer's benchmarks measure, brought into the product model by
// the bridge), whole and step by step: product document to shared model (the bridge), shared
// model to flow document, flow document to text. References in the same run: the product
// document's own plain-text walk over the same content, and copying the output bytes. Bytes per
// second count the text written; the ratios printed at the end take the fastest repetition.

#include <benchmark/benchmark.h>

#include <cstring>

#include "loom/flow/from_wordmodel.hpp"
#include "penloom/formats/model_bridge.hpp"
#include "penloom/formats/plain_text.hpp"
#include "ratio_reporter.hpp"
#include "word_body.hpp"

namespace fmt = penloom::formats;
namespace fl = loom::flow;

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

std::size_t output_size() {
  static const std::size_t n = fmt::text_export(document())->size();
  return n;
}

void BM_TextExport(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(fmt::text_export(document()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * output_size()));
}

void BM_BridgeToSharedModel(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(fmt::document_to_wordmodel(document()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * output_size()));
}

void BM_SharedModelToFlow(benchmark::State& state) {
  const auto shared = fmt::document_to_wordmodel(document());
  for (auto _ : state) benchmark::DoNotOptimize(fl::wordmodel_to_flow(*shared, {}));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * output_size()));
}

void BM_FlowToText(benchmark::State& state) {
  const auto flow = fl::wordmodel_to_flow(*fmt::document_to_wordmodel(document()), {});
  for (auto _ : state) benchmark::DoNotOptimize(fmt::flow_document_text(flow));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * output_size()));
}

// The simplest pass over the same content: the product document's plain text of its body.
void BM_StoryTextReference(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(document().story_text(penloom::doc::StoryRef::body()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * output_size()));
}

void BM_CopyOutputReference(benchmark::State& state) {
  const auto bytes = *fmt::text_export(document());
  std::vector<uint8_t> out(bytes.size());
  for (auto _ : state) {
    std::memcpy(out.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BM_TextExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BridgeToSharedModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharedModelToFlow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlowToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoryTextReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyOutputReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& r) {
    r.ratio("BM_TextExport", "BM_StoryTextReference");
    r.ratio("BM_FlowToText", "BM_StoryTextReference");
  });
}
