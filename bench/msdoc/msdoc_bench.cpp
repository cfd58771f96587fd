// Speed of the legacy binary reader.
//
// A generated Word 97-2003 document of 10,000 paragraphs (UTF-16 text in one piece, a bold run
// in every paragraph through one CHPX page per 100 paragraphs, every tenth paragraph in a
// one-cell table row) is read into the shared model, next to a plain pass over the same file:
// the compound file opened, the streams read, the FIB and piece table read and every character
// of the main text decoded. The ratio is the cost of building the model over reading the text.
//
// The same document is also written once as a DOCX package (from the model the legacy reader
// built) and read back with the DOCX reader: reading the .doc should cost no more than reading
// that DOCX.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "loom/cfb/compound_writer.hpp"
#include "loom/docx/package.hpp"
#include "loom/docx/reader.hpp"
#include "loom/msdoc/fib.hpp"
#include "loom/msdoc/clx.hpp"
#include "loom/msdoc/reader.hpp"
#include "loom/msdoc/streams.hpp"
#include "ratio_reporter.hpp"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

constexpr int kParagraphs = 10'000;
constexpr uint16_t kFcLcbPairs = 93;
constexpr uint32_t kTextFc = 154 + 8 * kFcLcbPairs;

Bytes make_document() {
  std::u16string text;
  std::vector<std::pair<uint32_t, uint32_t>> bold;  // CP ranges
  std::vector<uint32_t> para_starts;
  for (int i = 0; i < kParagraphs; ++i) {
    para_starts.push_back(static_cast<uint32_t>(text.size()));
    text += u"Paragraph ";
    const uint32_t b = static_cast<uint32_t>(text.size());
    text += std::u16string(u"number ") + char16_t(u'0' + i % 10);
    bold.push_back({b, static_cast<uint32_t>(text.size())});
    text += u" of the benchmark document, with plain text after it.";
    text += (i % 10 == 9) ? u'\x07' : u'\r';
    if (i % 10 == 9) text += u'\x07';
  }
  Bytes w(kTextFc, 0);
  for (char16_t c : text) {
    w.push_back(static_cast<uint8_t>(c));
    w.push_back(static_cast<uint8_t>(c >> 8));
  }
  const uint32_t end_fc = static_cast<uint32_t>(w.size());
  auto fc = [](uint32_t cp) { return kTextFc + 2 * cp; };
  // CHPX pages: runs alternate plain and bold, 100 paragraphs (200 runs... kept at 50 each).
  std::vector<uint32_t> chpx_fcs, chpx_pns;
  const Bytes bold_grpprl = {0x35, 0x08, 0x01};
  for (std::size_t first = 0; first < bold.size(); first += 40) {
    w.resize((w.size() + 511) / 512 * 512);
    Bytes page(512, 0);
    std::vector<uint32_t> starts;
    std::vector<bool> is_bold;
    const std::size_t last = std::min(bold.size(), first + 40);
    uint32_t at = first == 0 ? 0 : bold[first - 1].second;
    for (std::size_t k = first; k < last; ++k) {
      starts.push_back(at);
      is_bold.push_back(false);
      starts.push_back(bold[k].first);
      is_bold.push_back(true);
      at = bold[k].second;
    }
    const uint32_t page_end = last == bold.size() ? static_cast<uint32_t>(text.size()) : bold[last - 1].second;
    const std::size_t crun = starts.size();
    for (std::size_t k = 0; k < crun; ++k) put32(page, 4 * k, fc(starts[k]));
    put32(page, 4 * crun, fc(page_end));
    page[510 - 4] = 3;
    std::copy(bold_grpprl.begin(), bold_grpprl.end(), page.begin() + 510 - 3);
    for (std::size_t k = 0; k < crun; ++k)
      if (is_bold[k]) page[4 * (crun + 1) + k] = static_cast<uint8_t>((510 - 4) / 2);
    page[511] = static_cast<uint8_t>(crun);
    chpx_fcs.push_back(fc(starts.front()));
    chpx_pns.push_back(static_cast<uint32_t>(w.size() / 512));
    w.insert(w.end(), page.begin(), page.end());
  }
  chpx_fcs.push_back(end_fc);
  // PAPX pages: the table paragraphs carry the in-table and row-end marks.
  std::vector<uint32_t> papx_fcs, papx_pns;
  const Bytes in_table = {0x16, 0x24, 0x01};
  const Bytes row_end = {0x16, 0x24, 0x01, 0x17, 0x24, 0x01};
  std::vector<uint32_t> ends;  // FC after each paragraph mark
  for (uint32_t cp = 0; cp < text.size(); ++cp)
    if (text[cp] == u'\r' || text[cp] == u'\x07') ends.push_back(fc(cp + 1));
  for (std::size_t first = 0; first < ends.size(); first += 24) {
    w.resize((w.size() + 511) / 512 * 512);
    Bytes page(512, 0);
    const std::size_t last = std::min(ends.size(), first + 24);
    const std::size_t crun = last - first;
    put32(page, 0, first == 0 ? kTextFc : ends[first - 1]);
    for (std::size_t k = 0; k < crun; ++k) put32(page, 4 * (k + 1), ends[first + k]);
    // Three PAPXs at the top: plain (istd 0), in table, row end.
    auto papx = [&](std::size_t top, const Bytes& g) {
      Bytes body = {0, 0};
      body.insert(body.end(), g.begin(), g.end());
      if (body.size() % 2 == 0) body.push_back(0);
      page[top] = static_cast<uint8_t>((body.size() + 1) / 2);
      std::copy(body.begin(), body.end(), page.begin() + static_cast<std::ptrdiff_t>(top + 1));
      return static_cast<uint8_t>(top / 2);
    };
    const uint8_t plain = papx(500, {}), cell = papx(490, in_table), row = papx(478, row_end);
    for (std::size_t k = 0; k < crun; ++k) {
      const uint32_t mark_cp = (ends[first + k] - kTextFc) / 2 - 1;
      const bool in_cell = text[mark_cp] == u'\x07';
      const bool is_row = in_cell && mark_cp > 0 && text[mark_cp - 1] == u'\x07';
      page[4 * (crun + 1) + 13 * k] = is_row ? row : in_cell ? cell : plain;
    }
    page[511] = static_cast<uint8_t>(crun);
    papx_fcs.push_back(first == 0 ? kTextFc : ends[first - 1]);
    papx_pns.push_back(static_cast<uint32_t>(w.size() / 512));
    w.insert(w.end(), page.begin(), page.end());
  }
  papx_fcs.push_back(end_fc);

  Bytes table;
  auto append_plc = [&](const std::vector<uint32_t>& fcs, const std::vector<uint32_t>& pns) {
    const uint32_t at = static_cast<uint32_t>(table.size());
    for (uint32_t v : fcs) table.insert(table.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    for (uint32_t v : pns) table.insert(table.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    return std::pair<uint32_t, uint32_t>{at, static_cast<uint32_t>(table.size()) - at};
  };
  const auto chpx = append_plc(chpx_fcs, chpx_pns);
  const auto papx = append_plc(papx_fcs, papx_pns);
  const uint32_t clx_at = static_cast<uint32_t>(table.size());
  Bytes clx(1 + 4 + 8 + 8, 0);
  clx[0] = 2;
  put32(clx, 1, 16);
  put32(clx, 5, 0);
  put32(clx, 9, static_cast<uint32_t>(text.size()));
  put32(clx, 13 + 2, kTextFc);
  table.insert(table.end(), clx.begin(), clx.end());

  put16(w, 0, 0xA5EC);
  put16(w, 2, 0x00C1);
  put16(w, 10, 0x0200);
  put16(w, 32, 14);
  put16(w, 62, 22);
  put32(w, 76, static_cast<uint32_t>(text.size()));
  put16(w, 152, kFcLcbPairs);
  auto pair = [&](std::size_t i, std::pair<uint32_t, uint32_t> v) {
    put32(w, 154 + 8 * i, v.first);
    put32(w, 154 + 8 * i + 4, v.second);
  };
  pair(12, chpx);
  pair(13, papx);
  pair(33, {clx_at, static_cast<uint32_t>(clx.size())});
  std::vector<std::pair<std::string, std::span<const uint8_t>>> streams = {{"WordDocument", w}, {"1Table", table}};
  return *loom::cfb::write_compound_file(loom::cfb::CompoundFileVersion::V3, streams);
}

const Bytes& document() {
  static const Bytes d = make_document();
  return d;
}

void BM_ReadIntoModel(benchmark::State& state) {
  const Bytes& d = document();
  for (auto _ : state) {
    auto doc = loom::msdoc::doc_binary_read(d, std::nullopt);
    if (!doc) state.SkipWithError(doc.error().message().c_str());
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.size()));
}
BENCHMARK(BM_ReadIntoModel)->Unit(benchmark::kMillisecond);

void BM_PlainTextPass(benchmark::State& state) {
  using namespace loom::msdoc;
  const Bytes& d = document();
  for (auto _ : state) {
    auto file = open_compound_file(d);
    auto word = read_stream(*file, "WordDocument");
    const auto& w = **word;
    auto fib = read_fib(w);
    auto table = read_table_stream(*file, fib->which_table_stream);
    const auto clx = fc_lcb_pair(fib->fc_lcb, kPairClx);
    auto pieces = read_piece_table(*table, clx->first, clx->second, ClxTextMode::Word97);
    uint64_t sum = 0;
    for (uint32_t cp = 0; cp < fib->ccp_text;) {
      const auto c = char_at_cp(*pieces, w, cp);
      const auto* ch = std::get_if<CharAt::Char>(&c.result);
      if (!ch) break;
      sum += ch->value;
      cp += ch->width;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.size()));
}
BENCHMARK(BM_PlainTextPass)->Unit(benchmark::kMillisecond);

// The benchmark document as DOCX: the model read from the .doc, written once. Empty when either
// step fails (the benchmark then reports the error).
const Bytes& docx_document() {
  static const Bytes d = [] {
    auto doc = loom::msdoc::doc_binary_read(document(), std::nullopt);
    if (!doc) return Bytes{};
    auto package = loom::docx::write_docx_package(*doc, loom::docx::DocxKind::Document);
    return package ? std::move(*package) : Bytes{};
  }();
  return d;
}

void BM_ReadDocxIntoModel(benchmark::State& state) {
  const Bytes& d = docx_document();
  if (d.empty()) {
    state.SkipWithError("the benchmark document could not be written as DOCX");
    return;
  }
  for (auto _ : state) {
    auto doc = loom::docx::read_docx_package(d);
    if (!doc) state.SkipWithError(doc.error().message().c_str());
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.size()));
}
BENCHMARK(BM_ReadDocxIntoModel)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& reporter) {
    std::printf("\ndocument bytes: %zu (.doc), %zu (DOCX)\n", document().size(), docx_document().size());
    // Both reads must give the same body for the comparison to mean anything.
    const auto from_doc = loom::msdoc::doc_binary_read(document(), std::nullopt);
    const auto from_docx = loom::docx::read_docx_package(docx_document());
    if (from_doc && from_docx)
      std::printf("body blocks: %zu (.doc), %zu (DOCX)\n", from_doc->body.size(), from_docx->body.size());
    // Below 1: the model costs that much more than decoding the text alone.
    reporter.ratio("BM_ReadIntoModel", "BM_PlainTextPass");
    // 1 or above: the .doc reads at least as fast as the same document as DOCX.
    reporter.ratio("BM_ReadIntoModel", "BM_ReadDocxIntoModel");
  });
}
