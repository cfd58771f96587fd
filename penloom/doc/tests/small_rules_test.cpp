// Small rules: free ids, controls at a position, editable controls, the everyone group,
// shrinking a paragraph and name keys.

#include <gtest/gtest.h>

#include "penloom/doc/name_keys.hpp"
#include "test_util.hpp"

namespace penloom::doc {
namespace {

TEST(DocFreeIds, NextFreeId) {
  struct Case {
    std::vector<uint32_t> ids;
    uint32_t start;
    std::optional<uint32_t> want;
  };
  const uint32_t M = UINT32_MAX;
  for (const Case& c : std::vector<Case>{{{}, 1, 1},
                                         {{}, 0, 0},
                                         {{1, 2, 7}, 1, 8},
                                         {{0, 5}, 1, 6},
                                         {{0}, 1, 1},
                                         {{1, 2, 4, M}, 1, 3},
                                         {{1, 1, 2, M}, 1, 3},
                                         {{2, M}, 1, 1},
                                         {{M}, M, std::nullopt}})
    EXPECT_EQ(next_free_id(c.ids, c.start), c.want) << c.ids.size();
}

ControlSpan span(std::size_t start, std::size_t end, std::string tag, BlockPath end_path = {0}) {
  ContentControl c;
  c.tag = std::move(tag);
  return ControlSpan{c, Pos{StoryRef::body(), {0}, start}, Pos{StoryRef::body(), std::move(end_path), end}};
}

TEST(DocControlsAt, InnermostOfNestedControls) {
  struct Case {
    std::size_t off;
    std::string want;
  };
  for (auto [off, want] : std::vector<Case>{{15, "inner"}, {25, "outer"}, {20, "inner"}, {11, "outer"}, {13, "inner"}}) {
    std::vector<ControlSpan> ranges{span(0, 30, "outer"), span(10, 20, "inner")};
    Pos p{StoryRef::body(), {0}, off};
    std::size_t rest = 0;
    auto first = first_control_containing(ranges, p, rest);
    ASSERT_TRUE(first) << off;
    EXPECT_EQ(innermost_control_containing(*first, ranges, rest, p).control.tag, want) << off;
  }
  std::vector<ControlSpan> ranges{span(6, 30, "a")};
  std::size_t rest = 0;
  EXPECT_FALSE(first_control_containing(ranges, Pos{StoryRef::body(), {0}, 2}, rest));
  EXPECT_FALSE(first_control_containing(ranges, Pos{StoryRef::part(1), {0}, 15}, rest));
  std::vector<ControlSpan> across{span(0, 3, "across", {4})};
  EXPECT_TRUE(first_control_containing(across, Pos{StoryRef::body(), {2}, 99}, rest));
  // Equal starts: the later in the list wins.
  std::vector<ControlSpan> same{span(0, 30, "first"), span(0, 30, "second")};
  auto f = first_control_containing(same, Pos{StoryRef::body(), {0}, 5}, rest);
  EXPECT_EQ(innermost_control_containing(*f, same, rest, Pos{StoryRef::body(), {0}, 5}).control.tag, "second");
}

TEST(DocControlsAt, EditableControlsAndTheEveryoneGroup) {
  auto locked = [](ControlLock lock) {
    InlineObject o = test::control_start();
    o.get<object::ControlStart>()->control->lock = lock;
    return o;
  };
  Document d;
  d.body.clear();
  d.body.push_back(share(test::para_with("@a@@b@", {locked(ControlLock::contentLocked), test::control_end(),
                                                      locked(ControlLock::unlocked), test::control_end()})));
  Blocks header;
  header.push_back(share(test::para_with("@c@", {locked(ControlLock::sdtLocked), test::control_end()})));
  uint32_t h = d.add_part_or_log(PartKind::header, header);
  EXPECT_EQ(count_editable_controls(d, {StoryRef::body(), StoryRef::part(h), StoryRef::part(99)}, 5), 7u);

  for (std::string_view yes : {"everyone", "Everyone", "EVERYONE"}) EXPECT_TRUE(perm_group_is_everyone(yes));
  for (std::string_view no : {"everyone ", "every one", ""}) EXPECT_FALSE(perm_group_is_everyone(no));
}

TEST(DocShrink, SpacingAndSizes) {
  auto spacing = [](std::optional<float> before, std::optional<float> after, float factor) {
    Paragraph p;
    p.props.spaceBefore = before;
    p.props.spaceAfter = after;
    shrink_paragraph(p, factor, 0);
    return std::pair{p.props.spaceBefore, p.props.spaceAfter};
  };
  EXPECT_EQ(spacing(12, 0.05f, 0.5f), (std::pair<std::optional<float>, std::optional<float>>{6, 0.02f}));
  EXPECT_EQ(spacing(std::nullopt, -3, 0.5f), (std::pair<std::optional<float>, std::optional<float>>{std::nullopt, 0}));
  EXPECT_EQ(spacing(12, 5, 1), (std::pair<std::optional<float>, std::optional<float>>{12, 5}));

  struct Line {
    LineRule rule;
    float v, want;
  };
  for (auto [rule, v, want] : std::vector<Line>{{LineRule::multiple, 1.15f, 1.08f},
                                                {LineRule::exactly, 14, 13},
                                                {LineRule::multiple, 0.4f, 0.4f}}) {
    Paragraph p;
    p.props.lineSpacing = LineSpacing{rule, v};
    shrink_paragraph(p, 0.5f, 0);
    EXPECT_FLOAT_EQ(p.props.lineSpacing->value, want) << v;
  }

  Paragraph p;
  for (float size : {11.5f, 4.5f, 3.0f}) {
    CharProps c;
    c.size = size;
    (void)p.insert_text(p.text.size(), "x", c);
  }
  p.mark.edit().sizeCs = 20;
  uint64_t stamp = p.stamp;
  shrink_paragraph(p, 1, 1);
  ASSERT_EQ(p.runs.size(), 3u);
  EXPECT_EQ(p.runs[0].props->size, 10.5f);
  EXPECT_EQ(p.runs[1].props->size, 4.0f);
  EXPECT_EQ(p.runs[2].props->size, 3.0f);
  EXPECT_FALSE(p.runs[0].props->sizeCs);
  EXPECT_EQ(p.mark->sizeCs, 19.0f);
  EXPECT_NE(p.stamp, stamp);
}

TEST(DocNameKeys, CompactAndAlnum) {
  EXPECT_EQ(compact_name("Grid Table 4 - Accent 1"), "GridTable4Accent1");
  EXPECT_EQ(compact_name("light_shading"), "lightshading");
  EXPECT_EQ(compact_name("   "), "");
  EXPECT_EQ(compact_name("a\xC2\xA0" "b\xE3\x80\x80" "c."), "abc.");
  EXPECT_EQ(alnum_key("Heading 1 (Custom)"), "Heading1Custom");
  EXPECT_EQ(alnum_key("\xC3\x9C" "berschrift-2"), "\xC3\x9C" "berschrift2");
  EXPECT_EQ(alnum_key("\xE2\x98\x85"), "");
  EXPECT_EQ(alnum_key("x\xC2\xB2\xC2\xA9"), "x\xC2\xB2");
}

}  // namespace
}  // namespace penloom::doc

#include "penloom/doc/color_values.hpp"

namespace penloom::doc {
namespace {

TEST(DocColorValues, ParseAndHex) {
  EXPECT_EQ(parse_doc_color("AUTO"), Color{ColorAuto{}});
  EXPECT_EQ(parse_doc_color("Automatic"), Color{ColorAuto{}});
  EXPECT_EQ(parse_doc_color(" auto"), std::nullopt);
  EXPECT_EQ(parse_doc_color(" #00ff7F "), (Color{ColorRgb{Rgb{0, 255, 127}}}));
  EXPECT_EQ(parse_doc_color("00ff7"), std::nullopt);
  EXPECT_EQ(parse_doc_color("00ff7F0"), std::nullopt);
  EXPECT_EQ(color_hex(Rgb{0, 10, 255}), "000AFF");
}

}  // namespace
}  // namespace penloom::doc
