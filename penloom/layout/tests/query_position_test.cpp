// Position queries: position to point and back, lines of offsets, hit tests in margins and
// beside lines.

#include <gtest/gtest.h>

#include "page_fixture.hpp"
#include "penloom/layout/query_position.hpp"

namespace penloom::layout {
namespace {

using namespace testing;

doc::Paragraph prose(int sentences) {
  std::string text;
  for (int i = 0; i < sentences; ++i) text += "The quick brown fox jumps over the lazy dog near the riverbank. ";
  return doc::Paragraph::from_text(text, doc::CharProps{});
}

doc::Pos body_pos(uint32_t block, uint64_t off) {
  doc::Pos p;
  p.path = {block};
  p.off = off;
  return p;
}

TEST(LayoutQueryPosition, EveryCaretStopRoundTrips) {
  // Wrapped prose over several pages, with hard line breaks between.
  const LaidOutDocument laid = lay(doc_of({prose(40), lines_para(12, 20, "line"), prose(60)}));
  ASSERT_GE(laid.pages.size(), 2u);
  std::size_t checked = 0;
  for (uint32_t block = 0; block < 3; ++block) {
    for (const ParagraphPiece& pc : layout_paragraph_pieces(laid, doc::StoryRef::body(), {block}, 0)) {
      const ParaLines& L = *pc.item->layout;
      ASSERT_TRUE(L.layout);
      for (uint64_t line = pc.item->first_line; line < pc.item->end_line; ++line) {
        for (uint64_t stop : (*L.layout)->caret_stops(line)) {
          if (line_of_offset(L, stop) != line) continue;  // a soft line end shows on the next line
          const auto caret = layout_position_to_point(laid, body_pos(block, stop), 0);
          ASSERT_TRUE(caret) << block << "@" << stop;
          EXPECT_EQ(caret->page, pc.page) << block << "@" << stop;
          EXPECT_GE(caret->height, 4.f);
          const auto back = layout_hit_test(laid, caret->page, caret->x, caret->y + caret->height / 2,
                                            doc::StoryRef::body());
          ASSERT_TRUE(back) << block << "@" << stop;
          EXPECT_EQ(back->path, (doc::BlockPath{block}));
          EXPECT_EQ(back->off, stop) << "block " << block << " line " << line;
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 1000u);
}

TEST(LayoutQueryPosition, LineOfOffset) {
  // Three lines ended by hard breaks: "aa\n", "bb\n", "cc".
  ParaLines L;
  L.lines.resize(3);
  L.lines[0].start = 0, L.lines[0].end = 3, L.lines[0].end_kind = PageLineEnd::line_break;
  L.lines[1].start = 3, L.lines[1].end = 6, L.lines[1].end_kind = PageLineEnd::wrapped;
  L.lines[2].start = 6, L.lines[2].end = 8, L.lines[2].end_kind = PageLineEnd::paragraph_end;
  const std::pair<uint64_t, uint64_t> cases[] = {{0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}, {8, 2}, {99, 2}};
  for (auto [off, want] : cases) EXPECT_EQ(line_of_offset(L, off), want) << off;
  // A hard-broken line keeps an offset below its end even past the next line's start.
  L.lines[1].start = 2;
  EXPECT_EQ(line_of_offset(L, 2), 0u);
  EXPECT_EQ(line_of_offset(ParaLines{}, 5), 0u);
}

TEST(LayoutQueryPosition, ContinuationPieceAndMisses) {
  // 40 lines of 20 points: lines 32.. continue on page 2 from the body top.
  const LaidOutDocument laid = lay(doc_of({lines_para(40)}));
  ASSERT_EQ(laid.pages.size(), 2u);
  const auto caret = layout_position_to_point(laid, body_pos(0, 2 * 33), 0);  // "w\n" per line: line 33
  ASSERT_TRUE(caret);
  EXPECT_EQ(caret->page, 1u);
  // Within line 33, the second line of the continuation: [92, 112].
  EXPECT_GE(caret->y, 92);
  EXPECT_LE(caret->y + caret->height, 112.5f);
  EXPECT_FALSE(layout_position_to_point(laid, body_pos(7, 0), 0));
  EXPECT_FALSE(layout_hit_test(laid, 2, 100, 100, doc::StoryRef::body()));
  EXPECT_FALSE(layout_hit_test(laid, 0, 100, 100, doc::StoryRef::part(3)));
}

TEST(LayoutQueryPosition, PointsAwayFromTextLandOnTheNearestLine) {
  const LaidOutDocument laid = lay(doc_of({lines_para(5, 20, "word")}));
  struct Case {
    const char* name;
    float x, y;
    uint64_t off;
  };
  const Case cases[] = {
      {"left margin beside line 3", 10, 72 + 45, 10},
      {"far below the last line", 300, 700, 24},
      {"above the first line", 72, 5, 0},
      {"between lines 1 and 2, nearer 2", 72, 72 + 39.5f, 5},
  };
  for (const Case& c : cases) {
    const auto hit = layout_hit_test(laid, 0, c.x, c.y, doc::StoryRef::body());
    ASSERT_TRUE(hit) << c.name;
    EXPECT_EQ(hit->off, c.off) << c.name;
  }
}

}  // namespace
}  // namespace penloom::layout

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutQueryCaret, LineStepsAcrossLinesAndPages) {
  // Lines "wwww" of 20 points, 32 per page; line 31 is the last of page 1.
  const LaidOutDocument laid = lay(doc_of({lines_para(40, 20, "wwww")}));
  ASSERT_EQ(laid.pages.size(), 2u);
  auto pos = [](uint64_t off) {
    doc::Pos p;
    p.path = {0};
    p.off = off;
    return p;
  };
  // Line k holds offsets 5k .. 5k + 4 ("wwww\n").
  const auto down = layout_line_step(laid, pos(5 * 31 + 2), 0, false, 0, 1);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->pos.off, 5u * 32 + 2);  // first line of page 2, same column
  const auto back = layout_line_step(laid, down->pos, 1, true, down->goal_x, -1);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pos.off, 5u * 31 + 2);
  EXPECT_FALSE(layout_line_step(laid, pos(1), 0, false, 0, -1));    // first line of the document
  EXPECT_FALSE(layout_line_step(laid, pos(5 * 39 + 1), 1, false, 0, 1));  // last line
}

TEST(LayoutQueryCaret, GoalXSurvivesAShortLine) {
  doc::Paragraph a = doc::Paragraph::from_text("long line of words\nab\nlong line of words", doc::CharProps{});
  const LaidOutDocument laid = lay(doc_of({std::move(a)}));
  doc::Pos start;
  start.path = {0};
  start.off = 14;  // inside "words" on the first line
  const auto mid = layout_line_step(laid, start, 0, false, 0, 1);
  ASSERT_TRUE(mid);
  EXPECT_EQ(mid->pos.off, 21u);  // the end of "ab"
  const auto last = layout_line_step(laid, mid->pos, 0, true, mid->goal_x, 1);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->pos.off, 22u + 14u);
}

TEST(LayoutQueryCaret, PageStepStaysOnItsPage) {
  const LaidOutDocument laid = lay(doc_of({lines_para(40, 20, "wwww")}));
  doc::Pos p;
  p.path = {0};
  p.off = 5 * 10;  // line 10, y 272 .. 292
  const auto down = layout_page_step(laid, p, 0, 72, 272 + 310, 1);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->off, 5u * 25);  // the line at y 572
  const auto far = layout_page_step(laid, p, 0, 72, 5000, 1);
  ASSERT_TRUE(far);
  EXPECT_EQ(far->off, 5u * 31);  // the page's last line, never the next page
  EXPECT_FALSE(layout_page_step(laid, p, 0, 72, 0, -1) == std::nullopt);
}

}  // namespace
}  // namespace penloom::layout
