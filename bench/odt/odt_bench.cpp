// Speed of the OpenDocument text reader.
//
// Two comparisons, each measured in the same run:
//   - a generated 10,000-paragraph document (headings, styled spans, lists, a table every 200
//     paragraphs) read as ODT, against the same document read as DOCX by our DOCX reader (the
//     DOCX written by our writer from the ODT reading). Goal: the ODT read costs at most 1.3x
//     the DOCX read (printed ratio at least 0.77).
//   - every ODT of the development corpus (skipped when absent), against the bare work under
//     the reader: inflating styles.xml, content.xml and meta.xml and pulling their XML events.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loom/docx/package.hpp"
#include "loom/docx/reader.hpp"
#include "loom/odf/odt_reader.hpp"
#include "loom/xml/pull_reader.hpp"
#include "loom/zip/archive.hpp"
#include "loom/zip/zip_writer.hpp"
#include "ratio_reporter.hpp"

namespace {

std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

constexpr const char* kNs =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\"";

std::vector<uint8_t> generated_odt() {
  std::string styles = std::string("<office:document-styles ") + kNs +
                       "><office:styles><style:style style:name=\"Standard\" style:family=\"paragraph\"/>"
                       "<style:style style:name=\"Body\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
                       "<style:paragraph-properties fo:margin-bottom=\"0.2cm\"/></style:style>"
                       "<text:list-style style:name=\"L\"><text:list-level-style-number text:level=\"1\" "
                       "style:num-format=\"1\" style:num-suffix=\".\"/></text:list-style></office:styles>"
                       "<office:automatic-styles><style:page-layout style:name=\"pm1\"><style:page-layout-properties "
                       "fo:page-width=\"21cm\" fo:page-height=\"29.7cm\"/></style:page-layout></office:automatic-styles>"
                       "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>"
                       "</office:master-styles></office:document-styles>";
  std::string body = std::string("<office:document-content ") + kNs +
                     "><office:automatic-styles><style:style style:name=\"T1\" style:family=\"text\">"
                     "<style:text-properties fo:font-weight=\"bold\"/></style:style></office:automatic-styles>"
                     "<office:body><office:text>";
  for (int i = 0; i < 10000; ++i) {
    if (i % 100 == 0) {
      body += "<text:h text:outline-level=\"1\">Chapter " + std::to_string(i / 100) + "</text:h>";
    } else if (i % 200 == 50) {
      body += "<table:table><table:table-column table:number-columns-repeated=\"3\"/>";
      for (int r = 0; r < 4; ++r) {
        body += "<table:table-row>";
        for (int c = 0; c < 3; ++c) body += "<table:table-cell><text:p>cell " + std::to_string(r * 3 + c) + "</text:p></table:table-cell>";
        body += "</table:table-row>";
      }
      body += "</table:table>";
    } else if (i % 10 == 5) {
      body += "<text:list text:style-name=\"L\"><text:list-item><text:p>Item number " + std::to_string(i) +
              " of a short list</text:p></text:list-item></text:list>";
    } else {
      body += "<text:p text:style-name=\"Body\">Paragraph " + std::to_string(i) +
              " holds ordinary running text with <text:span text:style-name=\"T1\">a bold phrase</text:span> and "
              "<text:a xlink:href=\"https://example.org/\">a link</text:a> in the middle of a sentence that goes on "
              "for a while.</text:p>";
    }
  }
  body += "</office:text></office:body></office:document-content>";
  auto w = loom::zip::zip_writer_new();
  (void)loom::zip::zip_add_entry(w, "mimetype", bytes_of("application/vnd.oasis.opendocument.text"),
                                 loom::zip::EntryCompression::Stored, false);
  (void)loom::zip::zip_add_entry(w, "styles.xml", bytes_of(styles), loom::zip::EntryCompression::Deflate, false);
  (void)loom::zip::zip_add_entry(w, "content.xml", bytes_of(body), loom::zip::EntryCompression::Deflate, false);
  return *loom::zip::zip_finish(std::move(w));
}

const std::vector<uint8_t>& odt() {
  static const std::vector<uint8_t> bytes = generated_odt();
  return bytes;
}

const std::vector<uint8_t>& docx() {
  static const std::vector<uint8_t> bytes = [] {
    auto doc = loom::odf::odt_read_document_with_defaults(odt());
    if (!doc) return std::vector<uint8_t>();
    auto written = loom::docx::write_docx_package(*doc, loom::docx::DocxKind::Document);
    return written ? *written : std::vector<uint8_t>();
  }();
  return bytes;
}

const std::vector<std::vector<uint8_t>>& corpus() {
  static const std::vector<std::vector<uint8_t>> files = [] {
    std::vector<std::vector<uint8_t>> out;
    const std::filesystem::path dir(LOOM_CORPUS_DIR);
    if (!std::filesystem::is_directory(dir)) return out;
    std::vector<std::filesystem::path> paths;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() == ".odt" || e.path().extension() == ".ott") paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
      std::ifstream in(p, std::ios::binary);
      out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
  }();
  return files;
}

void BM_OdtReadGenerated(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(loom::odf::odt_read_document_with_defaults(odt()));
}
void BM_DocxReadGenerated(benchmark::State& state) {
  if (docx().empty()) return state.SkipWithError("the DOCX form could not be written");
  for (auto _ : state) benchmark::DoNotOptimize(loom::docx::read_docx_package(docx()));
}

void BM_OdtReadCorpus(benchmark::State& state) {
  if (corpus().empty()) return state.SkipWithError("no input (corpus absent)");
  for (auto _ : state)
    for (const auto& f : corpus()) benchmark::DoNotOptimize(loom::odf::odt_read_document_with_defaults(f));
}

// Inflate the three parts the reader reads and pull every XML event: the floor under the reader.
void BM_OdtInflatePullCorpus(benchmark::State& state) {
  if (corpus().empty()) return state.SkipWithError("no input (corpus absent)");
  for (auto _ : state) {
    for (const auto& f : corpus()) {
      auto archive = loom::zip::zip_open_archive(loom::zip::ArchiveBytes::borrowed(f), 20000, uint64_t(1) << 31);
      if (!archive) continue;
      for (const char* name : {"styles.xml", "content.xml", "meta.xml"}) {
        auto part = loom::zip::zip_read_entry_by_name(*archive, name, uint64_t(1) << 28);
        if (!part || !*part) continue;
        loom::xml::XmlPullReader reader(loom::xml::xml_default_options(), (**part).span());
        loom::xml::XmlEvent ev;
        while (true) {
          auto r = reader.next_into(ev);
          if (!r || !*r) break;
        }
      }
    }
  }
}

BENCHMARK(BM_OdtReadGenerated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocxReadGenerated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdtReadCorpus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdtInflatePullCorpus)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& reporter) {
    // At least 0.77 meets the goal of at most 1.3x the DOCX read.
    reporter.ratio("BM_OdtReadGenerated", "BM_DocxReadGenerated");
    reporter.ratio("BM_OdtReadCorpus", "BM_OdtInflatePullCorpus");
  });
}
