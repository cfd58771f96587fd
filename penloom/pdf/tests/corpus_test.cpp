// Every development-corpus document that opens is laid out and exported: the file passes
// `qpdf --check`, has the laid-out page count, and gives back the text its pages draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

#include <loom/base/white_space.hpp>
#include <loom/testsupport/pdf_tools.hpp>
#include <penloom/engine/document_io.hpp>
#include <penloom/layout/context.hpp>
#include <penloom/layout/layout.hpp>
#include <penloom/pdf/export_document.hpp>
#include <penloom/pdf/metadata.hpp>

namespace fs = std::filesystem;
using namespace penloom;
using loom::testsupport::have_program;
using loom::testsupport::pdf_text;
using loom::testsupport::run_on_pdf;

namespace {

fs::path corpus_dir() { return fs::path(LOOM_SAMPLES) / ".." / ".." / "shared" / "corpus-dev" / "files"; }

// The characters of a text other than white space, counted; the direction marks that extraction
// adds around right-to-left lines are left out. Glyph runs are drawn without the spaces between
// them, so characters, not words, are what the drawn text and the extracted text share.
std::map<char32_t, size_t> characters(const std::string& text) {
  std::map<char32_t, size_t> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (size_t k = 1; k < len && i + k < text.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += len;
    // Private-use characters (symbol fonts) are not given back by pdftotext whatever the file says.
    bool mark = cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0xE000 && cp <= 0xF8FF);
    if (!mark && cp > 0x20 && !loom::utf8::is_white_space(cp)) ++out[cp];
  }
  return out;
}

// The share of the drawn characters that extraction gives back. The file may hold more text than
// the display lists (watermarks, text inside metafile pictures), so only this direction counts.
double recall(const std::map<char32_t, size_t>& want, const std::map<char32_t, size_t>& got) {
  size_t a = 0, common = 0;
  for (auto& [w, n] : want) a += n;
  for (auto& [w, n] : want)
    if (auto it = got.find(w); it != got.end()) common += std::min(n, it->second);
  return a == 0 ? 1 : double(common) / a;
}

// The text the pages draw: every glyph run of both layers, in drawing order. Glyphs of the page
// itself that stand outside the paper (a table wider than the page) are on no page, and no
// extraction gives them back; runs inside groups are counted whole.
void collect(const render::DrawList& items, std::string& out, float page_w = 1e30f, float page_h = 1e30f) {
  for (const auto& op : items) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, render::Glyphs>) {
            if (!v.face || v.glyphs.empty()) return;
            if (v.actual_text || v.clusters.size() != v.glyphs.size()) {
              out += v.actual_text ? *v.actual_text : v.text;
            } else {
              // Glyph by glyph: the characters of glyphs that stand on the page.
              uint32_t taken = 0;
              for (size_t i = 0; i < v.glyphs.size(); ++i) {
                const auto& g = v.glyphs[i];
                const auto [from, to] = v.clusters[i];
                if (g.x < 0 || g.y < 0 || g.x >= page_w || g.y >= page_h || from < taken || to > v.text.size()) continue;
                out.append(v.text, from, to - from);
                taken = to;
              }
            }
            out += ' ';
          } else if constexpr (requires { v.items; }) {
            collect(v.items, out);
          }
        },
        op.value);
  }
}

}  // namespace

TEST(PdfCorpus, EveryDocumentThatLaysOutExportsFaithfully) {
  fs::path dir = corpus_dir();
  if (!fs::exists(dir)) GTEST_SKIP() << "corpus-dev not found at " << dir << "; skipping the corpus check";
  if (!have_program("qpdf") || !have_program("pdfinfo") || !have_program("pdftotext")) GTEST_SKIP() << "PDF tools missing";
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  size_t exported = 0;
  for (const fs::path& path : files) {
    auto opened = engine::open_document(path.string(), std::nullopt, std::nullopt);
    if (!opened) continue;
    const doc::Document& d = opened->doc;
    layout::LayoutContext ctx = layout::layout_context_new();
    layout::LaidOutDocument laid = layout::layout_document(d, ctx, layout::LayoutOptions{});
    if (laid.pages.empty()) continue;
    pdf::LaidOutPdfPages pages(d, laid);
    auto bytes = pdf::pdf_export_core(d, pages, pdf::PdfExportOptions{});
    ASSERT_TRUE(bytes) << path.filename() << ": " << bytes.error().message();
    ++exported;
    auto check = run_on_pdf("qpdf --check", *bytes);
    EXPECT_EQ(check.status, 0) << path.filename() << "\n" << check.output;
    std::smatch m;
    std::string info = run_on_pdf("pdfinfo", *bytes).output;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) << path.filename();
    EXPECT_EQ(std::stoul(m[1]), laid.pages.size()) << path.filename();
    std::string drawn;
    for (size_t i = 0; i < pages.page_count(); ++i) {
      render::PageLayers l = pages.page_layers(i);
      collect(l.header_footer.items, drawn, laid.pages[i].width, laid.pages[i].height);
      collect(l.body.items, drawn, laid.pages[i].width, laid.pages[i].height);
    }
    std::string got = pdf_text(*bytes);
    EXPECT_GE(recall(characters(drawn), characters(got)), 0.99) << path.filename();
  }
  EXPECT_GT(exported, 0u);
}
