// validate on a large generated package (a 40 MB main document with headers, styles and
// pictures) against reading every part of it: each entry decompressed and each XML part read to
// its end with the XML pull reader. The goal is at most twice the reference.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "document_generator.hpp"
#include "loom/opc/package_writer.hpp"
#include "loom/xml/pull_reader.hpp"
#include "loom/zip/zip_reader.hpp"
#include "penloom/validate/validate.hpp"
#include "ratio_reporter.hpp"

namespace {

std::vector<std::uint8_t> as_bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The generated document lists a prefix in mc:Ignorable that it never declares, which the
// validator rightly reports; the benchmark wants a package that passes.
std::string story(std::size_t bytes) {
  std::string xml = generate_document_xml(bytes);
  const std::string listed = "mc:Ignorable=\"w14 wp14\"";
  if (const auto at = xml.find(listed); at != std::string::npos) xml.replace(at, listed.size(), "mc:Ignorable=\"w14\"");
  return xml;
}

const std::vector<std::uint8_t>& package() {
  static const std::vector<std::uint8_t> bytes = [] {
    const char* w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    std::vector<loom::opc::OpcPartToWrite> parts;
    parts.push_back({"[Content_Types].xml",
                     as_bytes("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                              "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                              "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                              "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
                              "<Override PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
                              "</Types>")});
    parts.push_back({"_rels/.rels",
                     as_bytes("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
                              "</Relationships>")});
    std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
                       "<Relationship Id=\"rIdH\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" Target=\"header1.xml\"/>";
    for (int i = 0; i < 20; ++i) {
      rels += "<Relationship Id=\"rIdP" + std::to_string(i) +
              "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"media/image" +
              std::to_string(i) + ".png\"/>";
    }
    // The generated hyperlinks use the ids rId10 to rId59.
    std::string links;
    for (int i = 10; i < 60; ++i) {
      links += "<Relationship Id=\"rId" + std::to_string(i) +
               "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
               "Target=\"https://example.com/\" TargetMode=\"External\"/>";
    }
    parts.push_back({"word/_rels/document.xml.rels", as_bytes(rels + links + "</Relationships>")});
    parts.push_back({"word/_rels/header1.xml.rels",
                     as_bytes("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + links +
                              "</Relationships>")});
    parts.push_back({"word/document.xml", as_bytes(story(40u << 20))});
    parts.push_back({"word/styles.xml", as_bytes(std::string("<w:styles xmlns:w=\"") + w + "\"/>")});
    parts.push_back({"word/header1.xml", as_bytes(story(1u << 20))});
    for (int i = 0; i < 20; ++i) {
      std::string png = "\x89PNG\r\n\x1A\n";
      png += std::string(64 << 10, static_cast<char>(i));
      parts.push_back({"word/media/image" + std::to_string(i) + ".png", as_bytes(png)});
    }
    return *loom::opc::opc_write_package(parts);
  }();
  return bytes;
}

void BM_Validate(benchmark::State& state) {
  const auto& bytes = package();
  for (auto _ : state) {
    auto report = penloom::validate::validate_docx_bytes(bytes);
    benchmark::DoNotOptimize(report);
    if (report.verdict == penloom::validate::Verdict::Fail) {
      state.SkipWithError(("the package should not fail: " + report.findings.front().rule + " " +
                           report.findings.front().message).c_str());
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_ReadEveryPartWithPullReader(benchmark::State& state) {
  const auto& bytes = package();
  for (auto _ : state) {
    auto reader = loom::zip::ZipReader::open(bytes);
    std::uint64_t events = 0;
    for (std::size_t i = 0; i < reader->size(); ++i) {
      loom::zip::ByteBuffer out;
      if (!reader->read(i, 256u << 20, out)) continue;
      const std::string& name = reader->entry(i).decoded_name;
      if (!(name.ends_with(".xml") || name.ends_with(".rels"))) continue;
      auto options = loom::xml::xml_default_options();
      options.max_depth = 512;
      loom::xml::XmlPullReader xml(options, out.text());
      loom::xml::XmlEvent event;
      while (true) {
        auto more = xml.next_into(event);
        if (!more || !*more) break;
        ++events;
      }
    }
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BM_Validate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEveryPartWithPullReader)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& reporter) {
    // Above 0.5 meets the goal: validating costs at most twice the plain read.
    reporter.ratio("BM_Validate", "BM_ReadEveryPartWithPullReader");
  });
}
