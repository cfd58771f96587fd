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
  pr::Image gone;
  gone.media = "media/gone.png";
  page.layers.body.items.push_back(gone);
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

TEST(RenderPageDisplay, TabLeadersUnderlinesAndEmphasisMarks) {
  pd::Paragraph para = pd::Paragraph::from_text("Intro\tPage", pd::CharProps{});
  para.props.tabs = std::vector<pd::TabStop>{{300, pd::TabAlign::left, pd::TabLeader::dot}};
  pd::CharProps marked;
  marked.underline = pd::Underline::thick;
  marked.emphasis = pd::EmphasisMark::dot;
  marked.size = 18;
  pd::Document d = doc_of({std::move(para), pd::Paragraph::from_text("ab ", marked)});
  auto laid = lay_out(d);
  pr::PageLayers layers = pr::page_display_layers(d, laid.pages[0], {});
  // The leader: one run of dots on a fixed pitch, all before the stop.
  const pr::Glyphs* leader = nullptr;
  for (auto* g : runs(layers.body.items))
    if (g->text.empty() && g->glyphs.size() > 10) leader = g;
  ASSERT_TRUE(leader);
  const uint32_t dot = (*leader->face)->glyph_index('.');
  const float pitch = leader->glyphs[1].x - leader->glyphs[0].x;
  for (size_t i = 0; i < leader->glyphs.size(); ++i) {
    EXPECT_EQ(leader->glyphs[i].id, dot);
    EXPECT_NEAR(leader->glyphs[i].x - leader->glyphs[0].x, float(i) * pitch, 1e-3);
  }
  const float margin = laid.pages[0].body_x;
  EXPECT_LE(leader->glyphs.back().x + pitch, margin + 300 + 0.01f);
  // The thick underline is twice the decoration thickness (18 / 18 = 1) and stops before the
  // trailing space; one emphasis dot per letter.
  std::vector<const pr::Line*> underlines;
  size_t dots = 0;
  for (const auto& op : layers.body.items) {
    if (auto* l = std::get_if<pr::Line>(&op.value)) underlines.push_back(l);
    if (auto* s = std::get_if<pr::Shape>(&op.value)) dots += s->kind == pr::ShapeKind::ellipse;
  }
  ASSERT_EQ(underlines.size(), 2u);  // one per letter item, none under the space
  EXPECT_FLOAT_EQ(underlines[0]->width, 2);
  EXPECT_EQ(dots, 2u);
}

TEST(RenderPageDisplay, ChangeBarsBesideChangedLines) {
  pd::CharProps inserted;
  inserted.ins = 1;
  pd::Document d = doc_of({pd::Paragraph::from_text("plain", pd::CharProps{}),
                           pd::Paragraph::from_text("added", inserted)});
  auto laid = lay_out(d);
  const auto& page = laid.pages[0];
  auto bars = [&](pr::PaintOptions o) {
    pr::DrawList out;
    pr::paint_change_bars(d, page, o, 1, out);
    std::vector<pr::Line> lines;
    for (auto& op : out) lines.push_back(std::get<pr::Line>(op.value));
    return lines;
  };
  pr::PaintOptions o;
  o.show_markup = true;
  o.mark_content_changes = true;
  auto left = bars(o);
  ASSERT_EQ(left.size(), 1u);  // only the inserted paragraph's line
  EXPECT_FLOAT_EQ(left[0].x0, page.body_x - 9);
  EXPECT_FLOAT_EQ(left[0].width, 0.75f);
  EXPECT_EQ(left[0].colour, (pr::Rgb{0x50, 0x50, 0x50}));
  o.change_bar_position = 2;
  o.change_bar_colour = pr::Rgb{255, 0, 0};
  auto right = bars(o);
  ASSERT_EQ(right.size(), 1u);
  EXPECT_FLOAT_EQ(right[0].x0, page.body_x + page.body_w + 9);
  EXPECT_EQ(right[0].colour, (pr::Rgb{255, 0, 0}));
  // Inserted runs alone do not count as formatting changes; no markup or position none: no bars.
  o.mark_content_changes = false;
  o.mark_format_changes = true;
  EXPECT_TRUE(bars(o).empty());
  o.mark_content_changes = true;
  o.change_bar_position = 3;
  EXPECT_TRUE(bars(o).empty());
  o.change_bar_position = 0;
  o.show_markup = false;
  EXPECT_TRUE(bars(o).empty());
}

TEST(RenderPageDisplay, ShownRevisionsTakeTheirAuthorsColour) {
  pd::CharProps inserted;
  inserted.ins = 1;
  pd::Document d = doc_of({pd::Paragraph::from_text("new text", inserted)});
  for (const char* author : {"Ann", "Bob"}) {
    pd::Revision r;
    r.author = author;
    d.revisions.push_back(r);
  }
  auto laid = lay_out(d);
  pr::PaintOptions plain;
  auto plain_layers = pr::page_display_layers(d, laid.pages[0], plain);
  auto quiet = runs(plain_layers.body.items);
  ASSERT_FALSE(quiet.empty());
  EXPECT_EQ(quiet[0]->colour, (pr::Rgb{0, 0, 0}));
  pr::PaintOptions markup;
  markup.show_markup = true;
  auto layers = pr::page_display_layers(d, laid.pages[0], markup);
  auto shown = runs(layers.body.items);
  EXPECT_EQ(shown[0]->colour, (pr::Rgb{0x1E, 0x6E, 0xB0}));  // Bob, the second author
  size_t underlines = 0;
  for (const auto& op : layers.body.items)
    if (auto* l = std::get_if<pr::Line>(&op.value)) underlines += l->colour == pr::Rgb{0x1E, 0x6E, 0xB0};
  EXPECT_GT(underlines, 0u);
}

TEST(RenderPageDisplay, RubyTextStandsAboveItsBaseAndInlinePicturesOnTheBaseline) {
  pd::Paragraph para = pd::Paragraph::from_text("x", pd::CharProps{});
  pd::object::Ruby ruby;
  ruby.base = "漢字";
  ruby.ruby = "かんじ";
  ruby.size = 6;
  ruby.base_size = 12;
  (void)para.insert_object(para.text.size(), pd::InlineObject{ruby}, pd::Shared<pd::CharProps>{pd::CharProps{}});
  pd::object::Image picture;
  picture.media = "media/p.png";
  picture.w = 40, picture.h = 30;
  (void)para.insert_object(para.text.size(), pd::InlineObject{picture}, pd::Shared<pd::CharProps>{pd::CharProps{}});
  pd::Document d = doc_of({std::move(para)});
  auto laid = lay_out(d);
  auto layers = pr::page_display_layers(d, laid.pages[0], {});
  auto glyph_runs = runs(layers.body.items);
  ASSERT_GE(glyph_runs.size(), 2u);
  float base_y = glyph_runs[0]->glyphs[0].y;
  bool ruby_above = false;
  for (auto* g : glyph_runs)
    if (!g->glyphs.empty() && g->glyphs[0].y < base_y - 3) ruby_above = true;
  EXPECT_TRUE(ruby_above);
  const pr::Image* image = nullptr;
  for (const auto& op : layers.body.items)
    if (auto* i = std::get_if<pr::Image>(&op.value)) image = i;
  ASSERT_TRUE(image);
  EXPECT_EQ(image->media, "media/p.png");
  EXPECT_FLOAT_EQ(image->w, 40);
  EXPECT_NEAR(image->y + image->h, base_y, 0.01);
}

TEST(RenderPageDisplay, FormattingMarksAndSectionBreakLabels) {
  auto marks_of = [](const pd::Document& d, pr::FormattingMarks shown) {
    auto laid = lay_out(d);
    pr::PaintOptions o;
    o.marks = shown;
    auto layers = pr::page_display_layers(d, laid.pages[0], o);
    std::vector<uint32_t> chars;
    std::vector<std::string> labels;
    for (const auto& op : layers.body.items) {
      if (auto* m = std::get_if<pr::MarkChar>(&op.value)) chars.push_back(m->ch);
      if (auto* l = std::get_if<pr::MarkLabel>(&op.value)) labels.push_back(l->text);
    }
    return std::pair{chars, labels};
  };
  pd::Document plain = doc_of({pd::Paragraph::from_text("a b\tc", pd::CharProps{})});
  auto [none, no_labels] = marks_of(plain, {});
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(no_labels.empty());
  auto [all, nothing] = marks_of(plain, {true});
  EXPECT_EQ(all, (std::vector<uint32_t>{0xB7, 0x2192, 0xB6}));  // space, tab, paragraph mark
  // Spaces alone: no arrow and no paragraph mark.
  auto [spaces, _] = marks_of(plain, {false, false, true});
  EXPECT_EQ(spaces, std::vector<uint32_t>{0xB7});
  // A paragraph that ends a section of the body shows the break's label instead of its mark.
  pd::Paragraph first = pd::Paragraph::from_text("one", pd::CharProps{});
  pd::SectionProps section;
  section.start = pd::SectionStart::continuous;
  first.section = section;
  pd::Document two = doc_of({std::move(first), pd::Paragraph::from_text("two", pd::CharProps{})});
  auto [marks, labels] = marks_of(two, {true});
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0], "Section Break (Continuous)");
}

TEST(RenderPageDisplay, FontsUsedOnThePagesInOrderOfFirstUse) {
  pd::CharProps serif;
  serif.font = "Noto Serif";
  pd::Document d = doc_of({pd::Paragraph::from_text("sans text", pd::CharProps{}),
                           pd::Paragraph::from_text("serif text", serif),
                           pd::Paragraph::from_text("sans again", pd::CharProps{})});
  auto laid = lay_out(d);
  auto used = pr::page_fonts_used(laid.pages);
  ASSERT_FALSE(used.empty());
  // Every pair once, the first paragraph's face first.
  for (size_t i = 0; i < used.size(); ++i)
    for (size_t j = i + 1; j < used.size(); ++j)
      EXPECT_FALSE(used[i].family == used[j].family && used[i].face->id() == used[j].face->id());
  auto layers = pr::page_display_layers(d, laid.pages[0], {});
  auto first_run = runs(layers.body.items);
  EXPECT_EQ(used[0].face->id(), (*first_run[0]->face)->id());
  EXPECT_TRUE(pr::page_fonts_used({}).empty());
  // The substitutes are sorted by family name, each family at most once.
  auto subs = pr::page_substitute_faces(laid.pages);
  for (size_t i = 1; i < subs.size(); ++i) EXPECT_LT(subs[i - 1].first, subs[i].first);
}
