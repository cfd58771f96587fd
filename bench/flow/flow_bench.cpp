// Speed of the flow conversions over a generated body of 10,000 paragraphs (runs in three
// formats, fields, list items, a table every 100 paragraphs), next to the simplest pass over the
// same content: the shared model's plain text of every paragraph, cells included. Bytes per
// second count the paragraphs' text; the ratios printed at the end take the fastest repetition.

#include <benchmark/benchmark.h>

#include "loom/flow/from_wordmodel.hpp"
#include "loom/flow/to_wordmodel.hpp"
#include "ratio_reporter.hpp"

namespace wm = loom::wordmodel;
namespace fl = loom::flow;

namespace {

loom::Shared<wm::CharProps> fmt(int k) {
  static const loom::Shared<wm::CharProps> shared[3] = {
      wm::CharProps{}, [] { wm::CharProps c; c.bold = true; return c; }(),
      [] { wm::CharProps c; c.italic = true; c.size = 14; c.color = wm::Color::of({0x0F, 0x47, 0x61}); return c; }()};
  return shared[k % 3];
}

wm::Paragraph make_paragraph(int i, uint32_t num) {
  wm::Paragraph p;
  const std::string words = "Paragraph " + std::to_string(i) + " holds some ordinary text, \"quoted\" words and an \u00e9. ";
  for (int r = 0; r < 3; ++r) (void)p.insert_text(p.text.size(), words, fmt(i + r));
  if (i % 10 == 0) (void)p.insert_object(10, wm::InlineObject(wm::ObjField{"PAGE", std::to_string(i), false, false, false, {}}), {});
  if (i % 7 == 0) p.props.numbering = wm::NumRef{num, static_cast<uint8_t>(i % 3)};
  if (i % 50 == 0) p.props.style = "Heading2";
  return p;
}

const wm::WordDocument& document() {
  static const wm::WordDocument doc = [] {
    wm::WordDocument d;
    auto& n = d.numbering_mut();
    wm::AbstractNum a;
    for (int l = 0; l < 9; ++l) a.levels.push_back(wm::Level{});
    n.abstracts.push_back(a);
    n.nums.push_back(wm::Num{1, 0, {}});
    std::vector<wm::BlockRef> blocks;
    for (int i = 0; i < 10000; ++i) {
      blocks.push_back(wm::make_block(make_paragraph(i, 1)));
      if (i % 100 == 99) {
        wm::Table t = wm::Table::create(3, 4, 400);
        for (auto& row : t.rows)
          for (auto& c : row.cells) c.blocks = wm::BlockList{wm::make_block(make_paragraph(i, 1))};
        blocks.push_back(wm::make_block(std::move(t)));
      }
    }
    d.body.assign(blocks);
    return d;
  }();
  return doc;
}

uint64_t text_bytes(const wm::BlockList& blocks) {
  uint64_t n = 0;
  for (const auto& b : blocks) wm::for_each_paragraph(*b, [&](const wm::Paragraph& p) { n += p.text.size(); });
  return n;
}

void BM_PlainTextPass(benchmark::State& state) {
  const auto& d = document();
  for (auto _ : state) {
    uint64_t n = 0;
    for (const auto& b : d.body) wm::for_each_paragraph(*b, [&](const wm::Paragraph& p) { n += p.plain_text().size(); });
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text_bytes(d.body)));
}
BENCHMARK(BM_PlainTextPass);

void BM_WordmodelToFlow(benchmark::State& state) {
  const auto& d = document();
  for (auto _ : state) {
    fl::FlowDocument f = fl::wordmodel_to_flow(d, {});
    benchmark::DoNotOptimize(f.blocks.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text_bytes(d.body)));
}
BENCHMARK(BM_WordmodelToFlow);

void BM_WordmodelToFlowAllOptions(benchmark::State& state) {
  const auto& d = document();
  for (auto _ : state) {
    fl::FlowDocument f = fl::wordmodel_to_flow(d, fl::FlowExportOptions::all());
    benchmark::DoNotOptimize(f.blocks.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text_bytes(d.body)));
}
BENCHMARK(BM_WordmodelToFlowAllOptions);

void BM_FlowToWordmodel(benchmark::State& state) {
  const auto& d = document();
  const fl::FlowDocument f = fl::wordmodel_to_flow(d, {});
  for (auto _ : state) {
    wm::WordDocument back = fl::flow_to_wordmodel(f);
    benchmark::DoNotOptimize(back.body.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text_bytes(d.body)));
}
BENCHMARK(BM_FlowToWordmodel);

// A flow of N short lists, each of its own kind so that every one adds a numbering definition:
// the time should grow with N, not with N squared (compare /2000 with /4000 in the ratio below).
void BM_FlowManyLists(benchmark::State& state) {
  fl::FlowDocument f;
  for (int64_t i = 0; i < state.range(0); ++i) {
    fl::FlowParagraph p;
    p.inlines.push_back(fl::inl::Text{{}, "item " + std::to_string(i)});
    fl::FlowListInfo li;
    li.ordered = i % 2 == 0;
    p.list = li;
    f.blocks.push_back(std::move(p));
  }
  for (auto _ : state) {
    wm::WordDocument back = fl::flow_to_wordmodel(f);
    benchmark::DoNotOptimize(back.body.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FlowManyLists)->Arg(2000)->Arg(4000)->Arg(8000);

}  // namespace

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& reporter) {
    reporter.ratio("BM_WordmodelToFlow", "BM_PlainTextPass");
    reporter.ratio("BM_WordmodelToFlowAllOptions", "BM_PlainTextPass");
    reporter.ratio("BM_FlowToWordmodel", "BM_PlainTextPass");
    // About 0.5 when the lists cost linear time; near 0.25 if they were quadratic.
    reporter.ratio("BM_FlowManyLists/4000", "BM_FlowManyLists/2000");
    reporter.ratio("BM_FlowManyLists/8000", "BM_FlowManyLists/4000");
  });
}
