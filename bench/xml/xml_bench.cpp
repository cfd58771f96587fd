// The pull reader against expat with empty handlers (lenient, and strict: the like-for-like
// comparison, since expat always checks well-formedness), and the element tree against pugixml,
// on one generated word/document.xml; the ratios are printed at the end of the run.

#include <benchmark/benchmark.h>
#include <expat.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "document_generator.hpp"
#include "ratio_reporter.hpp"
#include "loom/xml/pull_reader.hpp"
#include "loom/xml/tree.hpp"

namespace {

const std::string& document() {
  static const std::string doc = generate_document_xml(32u << 20);
  return doc;
}

loom::xml::XmlReadOptions word_options() {
  // The limits a word-processing part is read with.
  loom::xml::XmlReadOptions o;
  o.max_bytes = 2'147'483'648ULL;
  o.max_depth = 257;
  o.max_nodes = 16'000'000;
  o.max_attributes = 16'000'000;
  return o;
}

// The allocator's state is part of what a tree costs (about a million blocks, page faults), and
// glibc adapts its thresholds to the blocks freed so far: left alone, pugixml alone ranged from 35
// to 160 ms on this input depending on which benchmark ran before it. So the thresholds are fixed
// (run_benchmarks) and every benchmark starts from an allocator that has handed its free memory back to
// the system. "Warm" loops then reuse the memory of their own previous iteration; "Cold" ones start
// every iteration from the system, as a process that reads one document and exits.
void release_allocator_memory() { malloc_trim(0); }

void BM_LoomPullReader(benchmark::State& state) {
  release_allocator_memory();
  const std::string& doc = document();
  auto options = word_options();
  std::size_t events = 0;
  for (auto _ : state) {
    loom::xml::XmlPullReader reader(options, doc);
    loom::xml::XmlEvent ev;
    while (true) {
      auto more = reader.next_into(ev);
      if (!more || !*more) break;
      ++events;
    }
    benchmark::DoNotOptimize(ev);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  state.counters["events"] = static_cast<double>(events / state.iterations());
}

// The like-for-like comparison with expat, which always checks well-formedness (end tags,
// duplicate attributes, UTF-8, references): the strict reader does the same checks.
void BM_LoomPullReaderStrict(benchmark::State& state) {
  release_allocator_memory();
  const std::string& doc = document();
  auto options = word_options();
  options.strict = true;
  for (auto _ : state) {
    loom::xml::XmlPullReader reader(options, doc);
    loom::xml::XmlEvent ev;
    while (true) {
      auto more = reader.next_into(ev);
      if (!more) {
        state.SkipWithError(more.error().message().c_str());
        break;
      }
      if (!*more) break;
    }
    benchmark::DoNotOptimize(ev);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void BM_LoomPullReaderOwnedEvents(benchmark::State& state) {
  release_allocator_memory();
  const std::string& doc = document();
  auto options = word_options();
  for (auto _ : state) {
    loom::xml::XmlPullReader reader(options, doc);
    while (true) {
      auto ev = reader.next();
      if (!ev || !*ev) break;
      benchmark::DoNotOptimize(*ev);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void BM_LoomPullReaderCanonical(benchmark::State& state) {
  release_allocator_memory();
  const std::string& doc = document();
  loom::xml::XmlNamespaceTable table;
  table.entries = {{"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
                   {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
                   {"w14", "http://schemas.microsoft.com/office/word/2010/wordml"},
                   {"mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"}};
  // push_back: assigning a one-character literal trips a false -Wrestrict in g++ 12.
  table.fallback_prefix.push_back('?');
  auto options = word_options();
  options.name_mode = loom::xml::XmlNameMode::Canonical;
  options.namespace_table = &table;
  for (auto _ : state) {
    loom::xml::XmlPullReader reader(options, doc);
    loom::xml::XmlEvent ev;
    while (true) {
      auto more = reader.next_into(ev);
      if (!more || !*more) break;
    }
    benchmark::DoNotOptimize(ev);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void XMLCALL on_start(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL on_end(void*, const XML_Char*) {}
void XMLCALL on_text(void*, const XML_Char*, int) {}

void BM_Expat(benchmark::State& state) {
  release_allocator_memory();
  const std::string& doc = document();
  for (auto _ : state) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCharacterDataHandler(parser, on_text);
    if (XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), 1) != XML_STATUS_OK) state.SkipWithError("expat failed");
    XML_ParserFree(parser);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void BM_LoomTree(benchmark::State& state) {
  release_allocator_memory();
  const std::string& doc = document();
  auto options = word_options();
  for (auto _ : state) {
    auto tree = loom::xml::xml_parse_document(options, doc);
    if (!tree) state.SkipWithError(tree.error().message().c_str());
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

// Building only: the release of each tree is left out of the timing, for both libraries.
void BM_LoomTreeBuildOnly(benchmark::State& state) {
  release_allocator_memory();
  const std::string& doc = document();
  auto options = word_options();
  for (auto _ : state) {
    auto tree = loom::xml::xml_parse_document(options, doc);
    if (!tree) state.SkipWithError(tree.error().message().c_str());
    state.PauseTiming();
    { auto released = std::move(tree); }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void BM_PugixmlBuildOnly(benchmark::State& state) {
  release_allocator_memory();
  const std::string& doc = document();
  for (auto _ : state) {
    auto tree = std::make_unique<pugi::xml_document>();
    auto result = tree->load_buffer(doc.data(), doc.size(), pugi::parse_default);
    if (!result) state.SkipWithError("pugixml failed");
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void BM_Pugixml(benchmark::State& state) {
  release_allocator_memory();
  const std::string& doc = document();
  for (auto _ : state) {
    pugi::xml_document tree;
    auto result = tree.load_buffer(doc.data(), doc.size(), pugi::parse_default);
    if (!result) state.SkipWithError("pugixml failed");
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void start_cold(benchmark::State& state) {
  state.PauseTiming();
  release_allocator_memory();
  state.ResumeTiming();
}

void BM_LoomTreeCold(benchmark::State& state) {
  release_allocator_memory();
  const std::string& doc = document();
  auto options = word_options();
  for (auto _ : state) {
    start_cold(state);
    auto tree = loom::xml::xml_parse_document(options, doc);
    if (!tree) {
      state.SkipWithError(tree.error().message().c_str());
      break;
    }
    benchmark::DoNotOptimize(tree);
    // What the document holds: its nodes, attributes and bytes of text.
    state.counters["nodes"] = static_cast<double>(tree->node_count());
    state.counters["attributes"] = static_cast<double>(tree->attribute_count());
    state.counters["text"] = static_cast<double>(tree->text_bytes());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

// Names under the format's own prefixes, as the word-processing reader reads its parts (here
// without its two hooks).
void BM_LoomTreeCanonicalCold(benchmark::State& state) {
  release_allocator_memory();
  const std::string& doc = document();
  loom::xml::XmlNamespaceTable table;
  table.entries = {{"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
                   {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
                   {"w14", "http://schemas.microsoft.com/office/word/2010/wordml"},
                   {"mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"}};
  table.fallback_prefix.push_back('?');
  auto options = word_options();
  options.name_mode = loom::xml::XmlNameMode::Canonical;
  options.namespace_table = &table;
  for (auto _ : state) {
    start_cold(state);
    auto tree = loom::xml::xml_parse_document(options, doc);
    if (!tree) state.SkipWithError(tree.error().message().c_str());
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void BM_PugixmlCold(benchmark::State& state) {
  release_allocator_memory();
  const std::string& doc = document();
  for (auto _ : state) {
    start_cold(state);
    pugi::xml_document tree;
    auto result = tree.load_buffer(doc.data(), doc.size(), pugi::parse_default);
    if (!result) state.SkipWithError("pugixml failed");
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

BENCHMARK(BM_LoomPullReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoomPullReaderStrict)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoomPullReaderOwnedEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoomPullReaderCanonical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Expat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoomTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoomTreeBuildOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlBuildOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoomTreeCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoomTreeCanonicalCold)->Unit(benchmark::kMillisecond);

void print_ratios(RatioReporter& reporter) {
  std::printf("\ninput: %zu bytes\n", document().size());
  reporter.ratio("BM_LoomPullReader", "BM_Expat");
  reporter.ratio("BM_LoomPullReaderStrict", "BM_Expat");
  reporter.ratio("BM_LoomPullReaderOwnedEvents", "BM_Expat");
  reporter.ratio("BM_LoomPullReaderCanonical", "BM_Expat");
  reporter.ratio("BM_LoomTree", "BM_Pugixml");
  reporter.ratio("BM_LoomTreeBuildOnly", "BM_PugixmlBuildOnly");
  reporter.ratio("BM_LoomTreeCold", "BM_PugixmlCold");
  reporter.ratio("BM_LoomTreeCanonicalCold", "BM_PugixmlCold");
}

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, print_ratios); }
