// Paragraph layout against the bare work it is built on, measured side by side in one binary:
// laying out the lines of a generated 10,000-paragraph document, against shaping the same runs
// with hb_shape and walking ICU's line breaks over the same text; a cache hit against building
// the same paragraph cold; the memory a laid-out cluster costs; and shaping through the table of
// functions HarfBuzz is loaded into, against calling the linked library.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <hb.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <loom/harfbuzz/harfbuzz.hpp>
#include <penloom/fonts/font_database.hpp>
#include <penloom/fonts/resolve.hpp>
#include <penloom/layout/context.hpp>
#include <penloom/layout/lines.hpp>

#include "ratio_reporter.hpp"

namespace {

using namespace penloom;

constexpr size_t kParagraphs = 10000;
constexpr float kWidth = 468;

fonts::FontDatabase& db() {
  static auto d = fonts::FontDatabase::create({});
  return *d;
}

doc::CharProps format() {
  doc::CharProps p;
  p.font = "Source Serif 4";
  p.size = 11;
  return p;
}

// Paragraphs of 20 to 120 words drawn from a fixed vocabulary, the same on every run.
const doc::Document& document() {
  static const doc::Document d = [] {
    static const char* words[] = {"layout", "paragraph", "the", "of", "and", "line", "break", "shaping", "glyph",
                                  "justified", "width", "a", "in", "text", "document", "page", "word", "processor",
                                  "column", "margin", "typography", "kerning", "cluster", "is", "to", "with"};
    std::mt19937 rng(7);
    doc::Document doc;
    doc::Blocks blocks;
    doc::Shared<doc::CharProps> props(format());
    for (size_t i = 0; i < kParagraphs; ++i) {
      std::string text;
      size_t n = 20 + rng() % 100;
      for (size_t w = 0; w < n; ++w) {
        if (w) text += ' ';
        text += words[rng() % std::size(words)];
      }
      text += '.';
      blocks.push_back(doc::share(doc::Paragraph::from_text(text, props)));
    }
    doc.body = std::move(blocks);
    return doc;
  }();
  return d;
}

std::vector<const doc::Paragraph*> paragraphs() {
  std::vector<const doc::Paragraph*> out;
  for (const auto& b : document().body) out.push_back(b->para());
  return out;
}

void BM_LayoutLines(benchmark::State& state) {
  auto paras = paragraphs();
  layout::LineBuildParams params;
  params.document = &document();
  params.width = kWidth;
  size_t clusters = 0, bytes = 0, lines = 0;
  for (auto _ : state) {
    clusters = bytes = lines = 0;
    for (const auto* p : paras) {
      auto pl = layout::layout_para_lines(*p, params, db());
      clusters += pl.items.size();
      bytes += pl.memory_bytes();
      lines += pl.lines.size();
      benchmark::DoNotOptimize(pl);
    }
  }
  state.counters["lines"] = double(lines);
  state.counters["bytes_per_cluster"] = double(bytes) / double(clusters);
}
BENCHMARK(BM_LayoutLines)->Unit(benchmark::kMillisecond);

// The same runs shaped with hb_shape, and ICU's line breaks walked over the same text.
void BM_ReferenceShapeAndBreak(benchmark::State& state) {
  auto paras = paragraphs();
  auto face = fonts::fontdb_resolve_family(db(), "Source Serif 4", false, false).face;
  const auto& bytes = face->data().bytes;
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hface = hb_face_create(blob, face->face_index());
  hb_font_t* font = hb_font_create(hface);
  hb_buffer_t* buf = hb_buffer_create();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> lines(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
  for (auto _ : state) {
    int64_t sum = 0;
    for (const auto* p : paras) {
      hb_buffer_clear_contents(buf);
      hb_buffer_add_utf8(buf, p->text.data(), int(p->text.size()), 0, int(p->text.size()));
      hb_buffer_guess_segment_properties(buf);
      hb_shape(font, buf, nullptr, 0);
      unsigned n = 0;
      hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
      for (unsigned g = 0; g < n; ++g) sum += pos[g].x_advance;
      UText* ut = utext_openUTF8(nullptr, p->text.data(), int64_t(p->text.size()), &status);
      lines->setText(ut, status);
      for (int32_t b = lines->first(); b != icu::BreakIterator::DONE; b = lines->next()) sum += b;
      utext_close(ut);
    }
    benchmark::DoNotOptimize(sum);
  }
  hb_buffer_destroy(buf);
  hb_font_destroy(font);
  hb_face_destroy(hface);
  hb_blob_destroy(blob);
}
BENCHMARK(BM_ReferenceShapeAndBreak)->Unit(benchmark::kMillisecond);

// One paragraph through a warm cache, against the same paragraph built cold.
void BM_CacheHit(benchmark::State& state) {
  auto paras = paragraphs();
  layout::LayoutContext ctx;
  ctx.set_fonts(&db());
  for (const auto* p : paras) layout::layout_para_cached(ctx, document(), *p, kWidth);
  for (auto _ : state)
    for (const auto* p : paras) benchmark::DoNotOptimize(layout::layout_para_cached(ctx, document(), *p, kWidth));
}
BENCHMARK(BM_CacheHit)->Unit(benchmark::kMillisecond);

void BM_BuildCold(benchmark::State& state) {
  auto paras = paragraphs();
  for (auto _ : state) {
    layout::LayoutContext ctx;
    ctx.set_fonts(&db());
    for (const auto* p : paras) benchmark::DoNotOptimize(layout::layout_para_cached(ctx, document(), *p, kWidth));
  }
}
BENCHMARK(BM_BuildCold)->Unit(benchmark::kMillisecond);

// The paragraphs' runs shaped by one shaper font, the calls made through `Calls` (the loader's
// table or the linked functions); the sum of advances.
template <class Calls>
void shape_paragraphs(benchmark::State& state, const Calls& hb) {
  auto paras = paragraphs();
  std::vector<std::vector<uint32_t>> texts;
  for (const auto* p : paras) texts.emplace_back(p->text.begin(), p->text.end());  // ASCII
  auto face = fonts::fontdb_resolve_family(db(), "Source Serif 4", false, false).face;
  const auto& bytes = face->data().bytes;
  hb_blob_t* blob = hb.blob_create(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hface = hb.face_create(blob, face->face_index());
  hb_font_t* font = hb.font_create(hface);
  hb_buffer_t* buf = hb.buffer_create();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const auto& t : texts) {
      hb.buffer_clear_contents(buf);
      hb.buffer_add_codepoints(buf, t.data(), int(t.size()), 0, int(t.size()));
      hb.buffer_guess_segment_properties(buf);
      hb.buffer_set_direction(buf, HB_DIRECTION_LTR);
      hb.shape_full(font, buf, nullptr, 0, nullptr);
      unsigned n = 0;
      hb_glyph_position_t* pos = hb.buffer_get_glyph_positions(buf, &n);
      for (unsigned g = 0; g < n; ++g) sum += pos[g].x_advance;
    }
    benchmark::DoNotOptimize(sum);
  }
  hb.buffer_destroy(buf);
  hb.font_destroy(font);
  hb.face_destroy(hface);
  hb.blob_destroy(blob);
}

void BM_ShapeThroughLoader(benchmark::State& state) {
  const auto* api = loom::harfbuzz::api();
  if (!api) return state.SkipWithError("HarfBuzz could not be loaded");
  shape_paragraphs(state, *api);
}
BENCHMARK(BM_ShapeThroughLoader)->Unit(benchmark::kMillisecond);

// The same calls made straight to the linked library.
struct Linked {
  static hb_blob_t* blob_create(const char* d, unsigned n, hb_memory_mode_t m, void* u, hb_destroy_func_t f) {
    return hb_blob_create(d, n, m, u, f);
  }
  static void blob_destroy(hb_blob_t* b) { hb_blob_destroy(b); }
  static hb_face_t* face_create(hb_blob_t* b, unsigned i) { return hb_face_create(b, i); }
  static void face_destroy(hb_face_t* f) { hb_face_destroy(f); }
  static hb_font_t* font_create(hb_face_t* f) { return hb_font_create(f); }
  static void font_destroy(hb_font_t* f) { hb_font_destroy(f); }
  static hb_buffer_t* buffer_create() { return hb_buffer_create(); }
  static void buffer_destroy(hb_buffer_t* b) { hb_buffer_destroy(b); }
  static void buffer_clear_contents(hb_buffer_t* b) { hb_buffer_clear_contents(b); }
  static void buffer_add_codepoints(hb_buffer_t* b, const hb_codepoint_t* t, int n, unsigned o, int l) {
    hb_buffer_add_codepoints(b, t, n, o, l);
  }
  static void buffer_guess_segment_properties(hb_buffer_t* b) { hb_buffer_guess_segment_properties(b); }
  static void buffer_set_direction(hb_buffer_t* b, hb_direction_t d) { hb_buffer_set_direction(b, d); }
  static hb_bool_t shape_full(hb_font_t* f, hb_buffer_t* b, const hb_feature_t* fs, unsigned n, const char* const* s) {
    return hb_shape_full(f, b, fs, n, s);
  }
  static hb_glyph_position_t* buffer_get_glyph_positions(hb_buffer_t* b, unsigned* n) {
    return hb_buffer_get_glyph_positions(b, n);
  }
};

void BM_ShapeLinked(benchmark::State& state) { shape_paragraphs(state, Linked{}); }
BENCHMARK(BM_ShapeLinked)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& r) {
    // Goal: layout costs at most twice the reference (ratio at least 0.5).
    r.ratio("BM_LayoutLines", "BM_ReferenceShapeAndBreak");
    // Goal: a hit costs at most 2% of building cold (ratio at least 50).
    r.ratio("BM_CacheHit", "BM_BuildCold");
    // Goal: calling through the loaded table costs nothing measurable (ratio about 1).
    r.ratio("BM_ShapeThroughLoader", "BM_ShapeLinked");
  });
}
