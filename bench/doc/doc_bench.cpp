// Edits in generated documents of 1,000 and 100,000 paragraphs: each edit must cost the same
// whatever the size of the document; an undo copy of the document shares the block lists'
// chunk tables, so it costs the same at 1,000 and 100,000 paragraphs.
//
// Each batch of edits starts from a copy of a pristine document (as after an undo step); the
// reset between batches is not timed. With `shared` 0 the batch edits one paragraph in the
// middle again and again (after its first copy on write), which times the edit itself. With
// `shared` 1 every edit lands on another paragraph still shared with the undo copy, so each one
// also copies a paragraph on write; in the large document those paragraphs are cold in the
// cache, which the figures show too.
//
// PasteFragment pastes a 100-paragraph fragment into the middle of a document copied from a
// pristine one (as after an undo step); it must cost the same at 1,000 and 100,000 paragraphs.
// Copying a document before and after an edit of a shared paragraph is CloneDocument and
// InsertChar/shared:1.
//
// WriteJson and ReadJson write and read a document of about 4 MB with varied formats; the
// reference is a pass that pulls every token of the same text (TokenPass): the printed speed
// ratios should be at least 0.9 (writing) and 0.6 (reading).
//
// ReadUnknownKey reads a document whose unknown key holds n numbers beyond the float range:
// skipping them must cost the same per number at 10,000 and 100,000 (`ns_per_number`).

#include <benchmark/benchmark.h>

#include <string>

#include "loom/json/reader.hpp"
#include "penloom/doc/document.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/doc/fragment.hpp"
#include "ratio_reporter.hpp"
#include "token_pass.hpp"

using namespace penloom::doc;

namespace {

// Edits between two resets. A reset of the large document leaves the caches cold for the next
// edit, so the batch on one paragraph is long enough to keep that out of the figure.
constexpr std::size_t kSameBatch = 512;
constexpr std::size_t kSharedBatch = 128;

Document make_doc(std::size_t n) {
  Document d;
  d.body.clear();
  for (std::size_t i = 0; i < n; ++i)
    d.body.push_back(share(Paragraph::from_text("Paragraph " + std::to_string(i) + " of the generated document.", CharProps{})));
  return d;
}

template <class Op> void run(benchmark::State& st, Op op) {
  const std::size_t n = static_cast<std::size_t>(st.range(0));
  const bool shared = st.range(1) != 0;
  Document pristine = make_doc(n);
  Document d = pristine;
  std::size_t k = 0;
  for (auto _ : st) {
    op(d, shared ? n / 2 - 2 * k : n / 4);
    if (++k == (shared ? kSharedBatch : kSameBatch)) {
      st.PauseTiming();
      d = pristine;
      k = 0;
      st.ResumeTiming();
    }
  }
}

const StoryRef kBody = StoryRef::body();

void InsertChar(benchmark::State& st) {
  CharProps props;
  run(st, [&](Document& d, std::size_t p) {
    auto r = d.insert_text(Pos{kBody, {static_cast<uint32_t>(p)}, 5}, "x", props);
    benchmark::DoNotOptimize(r);
  });
}

void SplitParagraph(benchmark::State& st) {
  run(st, [&](Document& d, std::size_t p) {
    auto r = d.split_paragraph(Pos{kBody, {static_cast<uint32_t>(p)}, 5});
    benchmark::DoNotOptimize(r);
  });
}

void DeleteRange(benchmark::State& st) {
  run(st, [&](Document& d, std::size_t p) {
    auto r = d.delete_range(Pos{kBody, {static_cast<uint32_t>(p - 1)}, 5}, Pos{kBody, {static_cast<uint32_t>(p)}, 5});
    benchmark::DoNotOptimize(r);
  });
}

void CloneDocument(benchmark::State& st) {
  const std::size_t n = static_cast<std::size_t>(st.range(0));
  Document d = make_doc(n);
  for (auto _ : st) {
    Document copy = d;
    benchmark::DoNotOptimize(copy.body.size());
  }
  st.counters["ns_per_block"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                                benchmark::Counter::kInvert);
}

void ReadUnknownKey(benchmark::State& st) {
  const std::size_t n = static_cast<std::size_t>(st.range(0));
  std::string text = R"({"zzz":[)";
  for (std::size_t i = 0; i < n; ++i) text += "1e999999,";
  text += R"(1e999999],"body":[]})";
  for (auto _ : st) {
    auto d = read_document_json(text);
    if (!d) st.SkipWithError(d.error().c_str());
    benchmark::DoNotOptimize(d);
  }
  st.counters["ns_per_number"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                                 benchmark::Counter::kInvert);
}

void PasteFragment(benchmark::State& st) {
  const std::size_t n = static_cast<std::size_t>(st.range(0));
  Document pristine = make_doc(n);
  Fragment f;
  for (int i = 0; i < 100; ++i) f.blocks.emplace_back(Paragraph::from_text("Pasted paragraph " + std::to_string(i), CharProps{}));
  for (auto _ : st) {
    st.PauseTiming();
    Document d = pristine;
    st.ResumeTiming();
    auto r = d.paste(Pos{kBody, {static_cast<uint32_t>(n / 2)}, 3}, f);
    benchmark::DoNotOptimize(r);
    st.PauseTiming();
    d = Document{};
    st.ResumeTiming();
  }
}

// About 4 MB: paragraphs of four runs in a few formats, a table every 50 paragraphs.
Document json_doc() {
  Document d;
  d.body.clear();
  // Shared, as in a document read from any source or typed into.
  CharProps plain[4];
  plain[1].bold = true;
  plain[2].italic = true;
  plain[3].size = 14;
  plain[3].font = "Georgia";
  plain[3].color = ColorRgb{Rgb{0x1F, 0x4E, 0x79}};
  plain[2].shading = Rgb{0xFF, 0xF2, 0xCC};
  const Shared<CharProps> formats[4] = {plain[0], plain[1], plain[2], plain[3]};
  for (std::size_t i = 0; d.body.size() < 12000; ++i) {
    Paragraph p;
    for (int k = 0; k < 4; ++k)
      (void)p.insert_text(p.text.size(), "Words of run " + std::to_string(k) + " in paragraph " + std::to_string(i) + ". ", formats[k]);
    if (i % 3 == 0) p.props.style = "Heading1";
    d.body.push_back(share(std::move(p)));
    if (i % 50 == 49) {
      Table t = Table::new_grid(2, 3, 400);
      d.body.push_back(share(std::move(t)));
      d.body.push_back(share(Paragraph{}));
    }
  }
  return d;
}

const Document& bench_doc() {
  static const Document d = json_doc();
  return d;
}
const std::string& bench_text() {
  static const std::string t = write_document_json(bench_doc());
  return t;
}

using bench_json::pull_tokens;

void TokenPass(benchmark::State& st) {
  const std::string& text = bench_text();
  for (auto _ : st) {
    loom::json::Reader r(text);
    bool ok = pull_tokens(r) && r.finish();
    if (!ok) st.SkipWithError("token pass failed");
    benchmark::DoNotOptimize(ok);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * text.size()));
}

void WriteJson(benchmark::State& st) {
  const Document& d = bench_doc();
  for (auto _ : st) {
    std::string out = write_document_json(d);
    benchmark::DoNotOptimize(out);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * bench_text().size()));
}

void ReadJson(benchmark::State& st) {
  const std::string& text = bench_text();
  for (auto _ : st) {
    auto d = read_document_json(text);
    if (!d) st.SkipWithError(d.error().c_str());
    benchmark::DoNotOptimize(d);
    st.PauseTiming();
    d = Document{};  // freeing is not reading
    st.ResumeTiming();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * text.size()));
}

}  // namespace

// Arguments: paragraphs in the document; 1 when the edited paragraph is still shared.
BENCHMARK(InsertChar)->ArgNames({"paras", "shared"})->ArgsProduct({{1000, 100000}, {0, 1}});
BENCHMARK(SplitParagraph)->ArgNames({"paras", "shared"})->ArgsProduct({{1000, 100000}, {0, 1}});
BENCHMARK(DeleteRange)->ArgNames({"paras", "shared"})->ArgsProduct({{1000, 100000}, {0, 1}});
BENCHMARK(CloneDocument)->Arg(1000)->Arg(100000);
BENCHMARK(ReadUnknownKey)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PasteFragment)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(TokenPass)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteJson)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadJson)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& reporter) {
    std::printf("\nJSON input: %zu bytes\n", bench_text().size());
    reporter.ratio("WriteJson", "TokenPass");
    reporter.ratio("ReadJson", "TokenPass");
    reporter.ratio("CloneDocument/1000", "CloneDocument/100000");
    reporter.ratio("PasteFragment/1000", "PasteFragment/100000");
  });
}
