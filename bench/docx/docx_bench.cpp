// Speed of the DOCX writer.
//
// Writes the 10,000-paragraph benchmark document of the shared model (the generator of the
// wordmodel benchmarks: text in three shared formats, fields, pictures, headings, a table every
// hundred paragraphs) as a DOCX package, next to zlib deflating the same part bytes at the level
// the package writer uses (6, raw deflate, one stream per part): the cost of the package over
// compression alone. The parts alone (model to XML, no ZIP) are measured too. The ratios printed
// at the end take the fastest repetition of each.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <string>

#include "loom/docx/package.hpp"
#include "loom/opc/package_writer.hpp"
#include "loom/wordmodel/document.hpp"
#include "ratio_reporter.hpp"
#include "word_body.hpp"

namespace wm = loom::wordmodel;
namespace dx = loom::docx;

namespace {

using bench_body::make_body;

const wm::WordDocument& document() {
  static const wm::WordDocument doc = [] {
    wm::WordDocument d;
    d.body = make_body(10000);
    return d;
  }();
  return doc;
}

const std::vector<dx::PackagePart>& parts() {
  static const std::vector<dx::PackagePart> p = *dx::docx_write_parts(document(), dx::DocxKind::Document);
  return p;
}

std::size_t xml_bytes() {
  std::size_t n = 0;
  for (const auto& p : parts()) n += p.data.size();
  return n;
}

void BM_WriteDocx(benchmark::State& state) {
  for (auto _ : state) {
    auto zip = dx::write_docx_package(document(), dx::DocxKind::Document);
    benchmark::DoNotOptimize(zip);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml_bytes()));
}
BENCHMARK(BM_WriteDocx)->Unit(benchmark::kMillisecond);

void BM_WriteParts(benchmark::State& state) {
  for (auto _ : state) {
    auto p = dx::docx_write_parts(document(), dx::DocxKind::Document);
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml_bytes()));
}
BENCHMARK(BM_WriteParts)->Unit(benchmark::kMillisecond);

void BM_DeflateXml(benchmark::State& state) {
  std::vector<unsigned char> out;
  for (auto _ : state) {
    std::size_t total = 0;
    for (const auto& p : parts()) {
      z_stream z{};
      deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
      out.resize(deflateBound(&z, p.data.size()));
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p.data.data()));
      z.avail_in = static_cast<uInt>(p.data.size());
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, Z_FINISH);
      total += z.total_out;
      deflateEnd(&z);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml_bytes()));
}
BENCHMARK(BM_DeflateXml)->Unit(benchmark::kMillisecond);

// The package layer alone over the finished parts: deflate, CRC-32 and the ZIP records.
void BM_ZipParts(benchmark::State& state) {
  std::vector<loom::opc::OpcPartToWrite> files;
  for (const auto& p : parts()) files.push_back({p.name, std::vector<uint8_t>(p.data.begin(), p.data.end())});
  for (auto _ : state) {
    auto zip = loom::opc::opc_write_package(files);
    benchmark::DoNotOptimize(zip);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml_bytes()));
}
BENCHMARK(BM_ZipParts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& reporter) {
    std::printf("\nXML bytes of the package: %zu\n", xml_bytes());
    // "speed ratio" here is the writer's time over zlib's: the cost of the package over compression.
    reporter.ratio("BM_DeflateXml", "BM_WriteDocx");
    reporter.ratio("BM_DeflateXml", "BM_WriteParts");
    reporter.ratio("BM_DeflateXml", "BM_ZipParts");
  });
}
