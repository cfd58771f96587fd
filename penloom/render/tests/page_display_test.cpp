#include "penloom/render/page_display.hpp"

#include <gtest/gtest.h>

#include "penloom/layout/layout.hpp"
#include "penloom/render/strict.hpp"

namespace pr = penloom::render;
namespace pd = penloom::doc;
namespace lay = penloom::layout;

namespace {

pd::Document doc_of(std::vector<pd::Paragraph> paras) {
  pd::Document d;
  d.body = pd::Blocks{};
  for (pd::Paragraph& p : paras) d.body.push_back(pd::share(std::move(p)));
  return d;
}

lay::LaidOutDocument lay_out(const pd::Document& d) {
  lay::LayoutContext ctx = lay::layout_context_new();
  return lay::layout_document(d, ctx, {});
}

std::vector<const pr::Glyphs*> runs(const pr::DrawList& list) {
  std::vector<const pr::Glyphs*> out;
  for (const auto& op : list)
    if (auto* g = std::get_if<pr::Glyphs>(&op.value)) out.push_back(g);
  return out;
}

}  // namespace

TEST(RenderPageDisplay, ParagraphLinesBecomeGlyphRunsWithTheirText) {
  pd::CharProps underlined;
  underlined.underline = pd::Underline::single;
  pd::Document d = doc_of({pd::Paragraph::from_text("Hello world", pd::CharProps{}),
                           pd::Paragraph::from_text("Second", underlined)});
  auto laid = lay_out(d);
  ASSERT_FALSE(laid.pages.empty());
  pr::PaintOptions options;
  options.fade_header_footer = true;
  pr::PageLayers layers = pr::page_display_layers(d, laid.pages[0], options);
  EXPECT_FLOAT_EQ(layers.header_footer.opacity, pr::FADED_LAYER_OPACITY);
  EXPECT_FLOAT_EQ(layers.body.opacity, 1);
  auto glyph_runs = runs(layers.body.items);
  ASSERT_GE(glyph_runs.size(), 2u);
  const pr::Glyphs& first = *glyph_runs[0];
  EXPECT_EQ(first.text, "Hello world");
  ASSERT_EQ(first.clusters.size(), first.glyphs.size());
  // Glyphs stand left to right on one baseline, each naming its characters.
  for (size_t i = 1; i < first.glyphs.size(); ++i) {
    EXPECT_GT(first.glyphs[i].x, first.glyphs[i - 1].x);
    EXPECT_EQ(first.glyphs[i].y, first.glyphs[0].y);
  }
  EXPECT_EQ(first.text.substr(first.clusters[0].first, first.clusters[0].second - first.clusters[0].first), "H");
  EXPECT_GT(glyph_runs[1]->glyphs[0].y, first.glyphs[0].y);
  // The underlined paragraph brings a line under its text.
  size_t lines = 0;
  for (const auto& op : layers.body.items) lines += std::holds_alternative<pr::Line>(op.value);
  EXPECT_GE(lines, 1u);
  // Nothing is missing: the strict check passes.
  pr::RenderPage page = pr::render_page_of(d, laid.pages[0], {});
  EXPECT_FALSE(pr::strict_report_build(d, {&page}).failed());
}

TEST(RenderPageDisplay, StrictReportNamesMissingGlyphsAndPictures) {
  // U+0378 is unassigned: no font draws it.
  pd::Document d = doc_of({pd::Paragraph::from_text("a\xcd\xb8\xcd\xb8 b", pd::CharProps{})});
  d.missingPictures.entries.push_back({"word/media/image9.png", "word/header2.xml", pd::StrictPictureReason::Undecodable});
  d.missingPictures.total = 1;
  auto laid = lay_out(d);
  pr::RenderPage page = pr::render_page_of(d, laid.pages[0], {});
  page.layers.body.items.push_back(pr::Image{"media/gone.png"});
  pr::StrictReport r = pr::strict_report_build(d, {&page});
  ASSERT_TRUE(r.failed());
  ASSERT_EQ(r.missing_glyphs.size(), 1u);
  EXPECT_EQ(r.missing_glyphs[0].cp, 0x378u);
  EXPECT_EQ(r.missing_glyphs[0].count, 2u);
  ASSERT_EQ(r.missing_pictures.size(), 2u);
  EXPECT_EQ(r.total_missing_pictures, 2u);
  auto lines = pr::strict_message_lines(r);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "1 character cannot be drawn: U+0378 (×2)");
  EXPECT_EQ(lines[1],
            "2 picture(s) left out: word/media/image9.png (header2.xml): undecodable; media/gone.png: missing part");
  EXPECT_EQ(pr::strict_refusal_message(r).substr(0, 8), "strict: ");
  // 300 distinct missing characters: 256 listed, the total counts all.
  pr::StrictReport many;
  for (uint32_t cp = 0xE000; cp < 0xE000 + 300; ++cp) many.missing_glyphs.push_back({cp, 1});
  many.missing_glyphs.resize(256);
  many.total_missing_glyphs = 300;
  many.glyphs_truncated = true;
  auto text = pr::strict_message_lines(many)[0];
  EXPECT_TRUE(text.starts_with("300 characters cannot be drawn (first 256 listed): U+E000 (×1), ")) << text;
  EXPECT_TRUE(text.ends_with(", …")) << text;
}
