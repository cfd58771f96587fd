// PDF export size and speed.
//   - Font bytes: the bytes a file spends on an embedded face (the stored font program, its
//     glyph map, ToUnicode and widths) against what hb-subset alone makes of the same glyph set
//     (default flags); at most 1.1x is required. Printed as counters and a summary line.
//   - Writing: painting and serialising a generated 200-page display list (text lines, rules
//     and shapes) against the bare cost of building that display list.

#include <hb-subset.h>
#include <hb.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "penloom/doc/document.hpp"
#include "penloom/fonts/font_face.hpp"
#include "penloom/pdf/painter.hpp"
#include "ratio_reporter.hpp"

using namespace penloom;

namespace {

const char* kText =
    "The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS. 0123456789 "
    "Sphinx of black quartz, judge my vow! (How vexingly quick daft zebras jump.) \"Quoted\" & [bracketed].";

render::Glyphs line(const fonts::FaceRef& face, std::string_view text, float y) {
  render::Glyphs g;
  g.face = face;
  g.size = 10;
  g.text = std::string(text);
  float pen = 72;
  for (uint32_t i = 0; i < text.size(); ++i) {
    uint32_t gid = face->glyph_index(static_cast<unsigned char>(text[i]));
    g.glyphs.push_back({gid, pen, y});
    g.clusters.emplace_back(i, i + 1);
    pen += static_cast<float>(face->glyph_advance(gid) * 10 / face->units_per_em());
  }
  return g;
}

std::vector<render::DrawList> build_pages(const fonts::FaceRef& face, int pages) {
  std::vector<render::DrawList> out(pages);
  std::string_view text(kText);
  for (int p = 0; p < pages; ++p) {
    for (int l = 0; l < 50; ++l) {
      size_t start = (p * 7 + l * 13) % 60;
      out[p].push_back(line(face, text.substr(start, 90), 72.f + l * 13));
    }
    out[p].push_back(render::FillRect{72, 60, 468, 0.5f, 1, {0, 0, 0}, 0});
    render::Shape s;
    s.kind = render::ShapeKind::roundedRectangle;
    s.x = 400, s.y = 700, s.w = 100, s.h = 40;
    s.fill = render::FillSolid{{200, 220, 255}, 1};
    s.stroke = render::Rgb{0, 0, 80};
    out[p].push_back(s);
  }
  return out;
}

std::vector<uint8_t> write_pdf(const doc::Document& d, const std::vector<render::DrawList>& pages) {
  std::set<const fonts::FontFace*> none;
  pdf::PdfExportContext ctx(d, none);
  loom::pdf::Document out(loom::pdf::Settings{true, false}, loom::pdf::Metadata{});
  for (auto& items : pages) {
    pdf::pdf_paint_items(ctx, out.begin_page(612, 792), items);
    out.finish_page();
  }
  auto bytes = out.serialize();
  return bytes ? *bytes : std::vector<uint8_t>{};
}

fonts::FaceRef face_of(const std::string& file) {
  std::string dir = std::string(getenv("HOME") ? getenv("HOME") : "") + "/.cache/penloom-fonts/";
  if (const char* x = getenv("XDG_CACHE_HOME"); x && *x) dir = std::string(x) + "/penloom-fonts/";
  std::ifstream f(dir + file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto face = fonts::FontFace::from_data(fonts::FontData::shared(loom::Arc<std::vector<uint8_t>>::make(std::move(bytes))), 0);
  return face ? *face : fonts::compiled_in_fallback_face();
}

// Bytes of the objects of the file that belong to the embedded face: the writer gives a face six
// consecutive objects from its Type0 font on (CID font, descriptor, font program, ToUnicode,
// glyph map), every stream as stored.
size_t font_bytes(const std::vector<uint8_t>& pdf) {
  std::string s(pdf.begin(), pdf.end());
  std::smatch m;
  if (!std::regex_search(s, m, std::regex("\\n(\\d+) 0 obj\\n<</Type /Font /Subtype /Type0"))) return 0;
  int first = std::stoi(m[1]);
  size_t total = 0;
  for (int id = first; id < first + 6; ++id) {
    size_t start = s.find("\n" + std::to_string(id) + " 0 obj\n");
    if (start == std::string::npos) return 0;
    total += s.find("endobj\n", start) + 7 - start;
  }
  return total;
}

// The subset's bytes, and the same deflated (as a file would store it).
std::pair<size_t, size_t> hb_subset_bytes(const fonts::FaceRef& face, const std::set<uint32_t>& glyphs) {
  auto span = face->data().bytes;
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(span.data()), span.size(), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* f = hb_face_create(blob, face->face_index());
  hb_subset_input_t* in = hb_subset_input_create_or_fail();
  hb_set_t* set = hb_subset_input_glyph_set(in);
  hb_set_add(set, 0);
  for (uint32_t g : glyphs) hb_set_add(set, g);
  hb_face_t* out = hb_subset_or_fail(f, in);
  size_t n = 0, packed = 0;
  if (out) {
    hb_blob_t* b = hb_face_reference_blob(out);
    unsigned len = 0;
    const char* data = hb_blob_get_data(b, &len);
    n = len;
    uLongf bound = compressBound(len);
    std::vector<uint8_t> z(bound);
    if (compress2(z.data(), &bound, reinterpret_cast<const Bytef*>(data), len, 6) == Z_OK) packed = bound;
    hb_blob_destroy(b);
    hb_face_destroy(out);
  }
  hb_subset_input_destroy(in);
  hb_face_destroy(f);
  hb_blob_destroy(blob);
  return {n, packed};
}

size_t embedded_face_bytes(const doc::Document& d, const fonts::FaceRef& face, std::string_view text) {
  std::vector<render::DrawList> one(1);
  one[0].push_back(line(face, text, 100));
  return font_bytes(write_pdf(d, one));
}

void BM_BuildDisplayList(benchmark::State& state) {
  auto face = fonts::compiled_in_fallback_face();
  for (auto _ : state) benchmark::DoNotOptimize(build_pages(face, 200));
}

void BM_WritePdf(benchmark::State& state) {
  auto face = fonts::compiled_in_fallback_face();
  doc::Document d;
  size_t size = 0;
  for (auto _ : state) {
    auto pages = build_pages(face, 200);
    size = write_pdf(d, pages).size();
  }
  state.counters["bytes"] = static_cast<double>(size);
}

void BM_FontBytes(benchmark::State& state, const char* file) {
  auto face = face_of(file);
  doc::Document d;
  std::set<uint32_t> glyphs;
  for (char c : std::string_view(kText)) glyphs.insert(face->glyph_index(static_cast<unsigned char>(c)));
  size_t ours = 0, theirs = 0, theirs_packed = 0;
  for (auto _ : state) {
    ours = embedded_face_bytes(d, face, kText);
    std::tie(theirs, theirs_packed) = hb_subset_bytes(face, glyphs);
  }
  state.counters["ours"] = static_cast<double>(ours);
  state.counters["hb_subset"] = static_cast<double>(theirs);
  state.counters["ratio"] = theirs ? static_cast<double>(ours) / theirs : 0;
  std::printf("%s: embedded face %zu bytes; hb-subset alone %zu bytes (ratio %.3f, at most 1.1 required), "
              "deflated %zu bytes (ratio %.3f)\n",
              file, ours, theirs, theirs ? double(ours) / theirs : 0.0, theirs_packed,
              theirs_packed ? double(ours) / theirs_packed : 0.0);
}

}  // namespace

BENCHMARK(BM_BuildDisplayList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FontBytes, serif, "SourceSerif4-Regular.ttf")->Iterations(1);
BENCHMARK_CAPTURE(BM_FontBytes, sans, "SourceSans3-Regular.ttf")->Iterations(1);
BENCHMARK_CAPTURE(BM_FontBytes, mono, "JetBrainsMono-Regular.ttf")->Iterations(1);

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& r) {
    std::printf("Writing a 200-page PDF against building its display list (time ratio = 1 / speed ratio):\n");
    r.ratio("BM_WritePdf", "BM_BuildDisplayList");
  });
}
