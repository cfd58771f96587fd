// Reading every part of a large package, against plain zlib inflate of the same entries.
//
// The package is generated: a word/document.xml of about 40 MB of paragraph markup, 200 small
// XML parts (headers, footnotes, styles) and 20 stored media parts of random bytes, written by
// our package writer. "zlib" inflates each entry straight into a buffer of its declared size
// (the fastest a reader that trusts the archive could be); "package" is opc_read_package with
// all its checks: bounded growing buffers, CRC-32, limits. The ratio printed at the end is the
// package read's speed over zlib's, measured in the same run (see print_ratio).

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "loom/opc/opc.hpp"
#include "loom/zip/archive.hpp"

namespace {

std::vector<uint8_t> generate_package() {
  std::mt19937 rng(42);
  const char* words[] = {"survey", "valley", "river", "the", "of", "and", "stone", "bridge", "north", "field",
                         "record", "season", "water", "path", "measured", "across", "between", "notes"};
  auto sentence = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      if (i) s += ' ';
      s += words[rng() % std::size(words)];
    }
    return s;
  };
  std::string doc =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
  while (doc.size() < 40'000'000) {
    doc += R"(<w:p><w:pPr><w:pStyle w:val="Body"/><w:spacing w:after="120"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>)";
    doc += sentence(3);
    doc += R"(</w:t></w:r><w:r><w:t xml:space="preserve"> )";
    doc += sentence(12 + static_cast<int>(rng() % 20));
    doc += "</w:t></w:r></w:p>";
  }
  doc += "</w:body></w:document>";

  std::vector<loom::opc::OpcPartToWrite> parts;
  auto add = [&](std::string name, const std::string& text) { parts.push_back({std::move(name), {text.begin(), text.end()}}); };
  add("[Content_Types].xml", "<Types/>");
  add("word/document.xml", doc);
  for (int i = 0; i < 200; ++i) {
    std::string small = "<w:ftr>";
    for (int j = 0; j < 50; ++j) small += "<w:p><w:r><w:t>" + sentence(10) + "</w:t></w:r></w:p>";
    add("word/footer" + std::to_string(i) + ".xml", small + "</w:ftr>");
  }
  for (int i = 0; i < 20; ++i) {
    std::vector<uint8_t> media(500'000);
    for (auto& b : media) b = static_cast<uint8_t>(rng());
    parts.push_back({"word/media/image" + std::to_string(i) + ".png", std::move(media)});
  }
  auto bytes = loom::opc::opc_write_package(parts);
  if (!bytes) {
    std::cerr << bytes.error().message() << "\n";
    std::abort();
  }
  return *bytes;
}

const std::vector<uint8_t>& package() {
  static const std::vector<uint8_t> bytes = generate_package();
  return bytes;
}

struct Entry {
  uint16_t method;
  const uint8_t* data;
  uint64_t compressed;
  uint64_t size;
};

std::vector<Entry> entries() {
  auto reader = loom::zip::ZipReader::open(package());
  std::vector<Entry> out;
  for (std::size_t i = 0; i < reader->size(); ++i) {
    const auto& e = reader->entry(i);
    out.push_back({e.method, package().data() + *reader->data_start(i), e.compressed_size, e.uncompressed_size});
  }
  return out;
}

uint64_t total_size() {
  uint64_t total = 0;
  for (const Entry& e : entries()) total += e.size;
  return total;
}

// Inflates every entry into a buffer of its declared size; false when one fails.
bool zlib_pass(const std::vector<Entry>& list, z_stream& z) {
  bool ok = true;
  for (const Entry& e : list) {
    std::unique_ptr<uint8_t[]> out(new uint8_t[e.size]);
    if (e.method == 0) {
      std::memcpy(out.get(), e.data, e.size);
    } else {
      inflateReset(&z);
      z.next_in = const_cast<Bytef*>(e.data);
      z.avail_in = static_cast<uInt>(e.compressed);
      z.next_out = out.get();
      z.avail_out = static_cast<uInt>(e.size);
      ok &= inflate(&z, Z_FINISH) == Z_STREAM_END;
    }
    benchmark::DoNotOptimize(out.get());
  }
  return ok;
}

const loom::opc::OpcReadLimits kLimits{20'000, 268'435'456, 536'870'912, 536'870'912, false};

bool package_pass() {
  auto p = loom::opc::opc_read_package(package(), kLimits);
  benchmark::DoNotOptimize(p);
  return p.has_value() && p->parts().size() == entries().size();
}

void BM_PlainZlibInflate(benchmark::State& state) {
  const auto list = entries();
  z_stream z{};
  inflateInit2(&z, -MAX_WBITS);
  for (auto _ : state)
    if (!zlib_pass(list, z)) state.SkipWithError("inflate failed");
  inflateEnd(&z);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total_size()));
}

void BM_PackageRead(benchmark::State& state) {
  for (auto _ : state)
    if (!package_pass()) state.SkipWithError("read failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total_size()));
}

BENCHMARK(BM_PlainZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageRead)->Unit(benchmark::kMillisecond);

// The ratio: both passes alternate for a number of rounds and the fastest of each counts, so
// that a burst of load on the machine does not land on one side only.
void print_ratio() {
  using clock = std::chrono::steady_clock;
  const auto list = entries();
  z_stream z{};
  inflateInit2(&z, -MAX_WBITS);
  double best_zlib = 1e9, best_package = 1e9;
  for (int round = 0; round < 25; ++round) {
    auto t0 = clock::now();
    zlib_pass(list, z);
    auto t1 = clock::now();
    package_pass();
    auto t2 = clock::now();
    best_zlib = std::min(best_zlib, std::chrono::duration<double>(t1 - t0).count());
    best_package = std::min(best_package, std::chrono::duration<double>(t2 - t1).count());
  }
  inflateEnd(&z);
  std::cout << "package of " << package().size() << " bytes, " << list.size() << " parts, " << total_size()
            << " bytes of parts\n"
            << "fastest of 25 alternating rounds: plain zlib " << best_zlib * 1e3 << " ms, package read "
            << best_package * 1e3 << " ms\n"
            << "package read speed / plain zlib inflate speed: " << best_zlib / best_package << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  (void)package();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_ratio();
  return 0;
}
