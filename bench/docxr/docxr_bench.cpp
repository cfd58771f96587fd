// Speed of the DOCX reader.
//
// Reads DOCX packages into the shared model, next to the bare work under it: inflating every
// part of the same package (the package reader, same limits) and building a pugixml tree of
// every XML part. Two inputs: every package of the development corpus that reads (skipped when
// the corpus is absent), and one generated package of about 180 pages. The ratios printed at the
// end take the fastest repetition of each; the goal is at most 3x the bare work.
//
// The plain text of the same packages as `penloom-cli text` takes it (read into the shared model,
// walked to its text) against reading them: the goal is at most 1.3x. The product road it
// replaced (into the product model, back to the shared model for the `.txt` writer) runs beside
// it for comparison.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "document_generator.hpp"
#include "loom/docx/reader.hpp"
#include "loom/opc/package.hpp"
#include "loom/opc/package_writer.hpp"
#include "loom/xml/tree.hpp"
#include "penloom/engine/document_io.hpp"
#include "ratio_reporter.hpp"

namespace {

std::vector<uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

const std::vector<std::vector<uint8_t>>& corpus() {
  static const std::vector<std::vector<uint8_t>> files = [] {
    std::vector<std::vector<uint8_t>> out;
    const std::filesystem::path dir(LOOM_CORPUS_DIR);
    if (!std::filesystem::is_directory(dir)) return out;
    std::vector<std::filesystem::path> paths;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() == ".docx" || e.path().extension() == ".dotx" || e.path().extension() == ".docm")
        paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
      std::ifstream in(p, std::ios::binary);
      std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
      if (loom::docx::read_docx_package(bytes)) out.push_back(std::move(bytes));
    }
    return out;
  }();
  return files;
}

// About 180 pages of text, tables, fields and bookmarks.
const std::vector<std::vector<uint8_t>>& generated() {
  static const std::vector<std::vector<uint8_t>> files = [] {
    const std::string doc = generate_document_xml(1'500'000);
    std::vector<loom::opc::OpcPartToWrite> parts{
        {"[Content_Types].xml",
         bytes_of("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "</Types>")},
        {"_rels/.rels",
         bytes_of("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                  "officeDocument\" Target=\"word/document.xml\"/></Relationships>")},
        {"word/document.xml", bytes_of(doc)}};
    return std::vector<std::vector<uint8_t>>{*loom::opc::opc_write_package(parts)};
  }();
  return files;
}

void read_model(benchmark::State& state, const std::vector<std::vector<uint8_t>>& files) {
  if (files.empty()) return state.SkipWithError("no input (corpus absent)");
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& f : files) {
      auto doc = loom::docx::read_docx_package(f);
      benchmark::DoNotOptimize(doc);
      bytes += f.size();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void inflate_and_parse(benchmark::State& state, const std::vector<std::vector<uint8_t>>& files) {
  if (files.empty()) return state.SkipWithError("no input (corpus absent)");
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& f : files) {
      auto package = loom::opc::opc_read_package(f, loom::docx::docx_package_limits());
      if (!package) continue;
      for (const auto& [name, part] : package->parts()) {
        if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
        pugi::xml_document tree;
        benchmark::DoNotOptimize(tree.load_buffer((*part).data(), (*part).size()));
      }
      bytes += f.size();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

// The same inflation with loom/xml trees in place of pugixml ones: the share of the parse in
// the reader's cost.
void inflate_and_tree(benchmark::State& state, const std::vector<std::vector<uint8_t>>& files) {
  if (files.empty()) return state.SkipWithError("no input (corpus absent)");
  for (auto _ : state) {
    for (const auto& f : files) {
      auto package = loom::opc::opc_read_package(f, loom::docx::docx_package_limits());
      if (!package) continue;
      for (const auto& [name, part] : package->parts()) {
        if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
        auto tree = loom::xml::xml_parse_document(loom::xml::xml_default_options(),
                                                  std::span<const uint8_t>((*part).data(), (*part).size()));
        benchmark::DoNotOptimize(tree);
      }
    }
  }
}

void BM_InflateTreeCorpus(benchmark::State& state) { inflate_and_tree(state, corpus()); }
void BM_InflateTreeGenerated(benchmark::State& state) { inflate_and_tree(state, generated()); }
BENCHMARK(BM_InflateTreeCorpus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateTreeGenerated)->Unit(benchmark::kMillisecond);

void BM_ReadCorpus(benchmark::State& state) { read_model(state, corpus()); }
void BM_InflateParseCorpus(benchmark::State& state) { inflate_and_parse(state, corpus()); }
void BM_ReadGenerated(benchmark::State& state) { read_model(state, generated()); }
void BM_InflateParseGenerated(benchmark::State& state) { inflate_and_parse(state, generated()); }

std::string_view chars_of(const std::vector<uint8_t>& f) { return {reinterpret_cast<const char*>(f.data()), f.size()}; }

void plain_text(benchmark::State& state, const std::vector<std::vector<uint8_t>>& files) {
  if (files.empty()) return state.SkipWithError("no input (corpus absent)");
  for (auto _ : state)
    for (const auto& f : files) benchmark::DoNotOptimize(penloom::engine::document_plain_text_bytes("in.docx", chars_of(f)));
}

void product_road_text(benchmark::State& state, const std::vector<std::vector<uint8_t>>& files) {
  if (files.empty()) return state.SkipWithError("no input (corpus absent)");
  for (auto _ : state)
    for (const auto& f : files) {
      auto opened = penloom::engine::open_document_bytes("in.docx", chars_of(f));
      if (opened) benchmark::DoNotOptimize(penloom::engine::document_bytes_for_path(opened->doc, "out.txt"));
    }
}

void BM_TextCorpus(benchmark::State& state) { plain_text(state, corpus()); }
void BM_TextGenerated(benchmark::State& state) { plain_text(state, generated()); }
void BM_ProductRoadTextCorpus(benchmark::State& state) { product_road_text(state, corpus()); }
void BM_ProductRoadTextGenerated(benchmark::State& state) { product_road_text(state, generated()); }
BENCHMARK(BM_TextCorpus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextGenerated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductRoadTextCorpus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductRoadTextGenerated)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ReadCorpus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateParseCorpus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGenerated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateParseGenerated)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& reporter) {
    // Above 1/3 meets the goal of at most 3x the bare work.
    reporter.ratio("BM_ReadCorpus", "BM_InflateParseCorpus");
    reporter.ratio("BM_ReadGenerated", "BM_InflateParseGenerated");
    reporter.ratio("BM_InflateTreeCorpus", "BM_InflateParseCorpus");
    reporter.ratio("BM_InflateTreeGenerated", "BM_InflateParseGenerated");
    // Above 1/1.3 meets the goal of the text at most 1.3x the read.
    reporter.ratio("BM_TextCorpus", "BM_ReadCorpus");
    reporter.ratio("BM_TextGenerated", "BM_ReadGenerated");
    reporter.ratio("BM_ProductRoadTextCorpus", "BM_ReadCorpus");
    reporter.ratio("BM_ProductRoadTextGenerated", "BM_ReadGenerated");
  });
}
