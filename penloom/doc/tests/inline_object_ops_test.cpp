// Group member frames, alternative texts and ruby alignment names.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "penloom/doc/inline_object_ops.hpp"

namespace penloom::doc {
namespace {

object::GroupChild member(float x, float y, InlineObject obj) { return object::GroupChild{x, y, std::move(obj)}; }

object::Shape shape(float w, float h) {
  object::Shape s;
  s.w = w;
  s.h = h;
  return s;
}

TEST(DocInlineObjectOps, GroupFramesScaleAndClamp) {
  object::Group g;
  g.ch_w = 100;
  g.ch_h = 0;  // no usable extent: scale 1 vertically
  object::Image img;
  img.w = 10;
  img.h = 20;
  g.children.push_back(member(10, 5, img));
  g.children.push_back(member(0, 0, object::BookmarkStart{"b"}));  // no frame, keeps its place
  g.children.push_back(member(0, 0, object::Group{}));             // a nested group gives no frame
  g.children.push_back(member(50, 1, shape(20000, 40)));
  object::Graphic gr;
  gr.w = std::numeric_limits<float>::quiet_NaN();
  gr.h = 7;
  g.children.push_back(member(std::numeric_limits<float>::infinity(), 2, gr));
  InlineObject obj(g);

  auto frames = group_child_frames(obj, 100, 200, 200, 50);  // twice as wide as the member space
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].first, (Frame{120, 205, 20, 20}));
  EXPECT_EQ(frames[0].second, &obj.get<object::Group>()->children[0].obj);
  EXPECT_EQ(frames[1].first, (Frame{200, 201, 15840, 40}));  // 40000 wide, clamped
  EXPECT_EQ(frames[2].first, (Frame{100, 202, 0, 7}));       // non-finite numbers count as 0

  // A non-finite displayed width counts as 0: every frame collapses horizontally.
  auto flat = group_child_frames(obj, 0, 0, std::numeric_limits<float>::infinity(), 50);
  ASSERT_EQ(flat.size(), 3u);
  EXPECT_EQ(flat[0].first, (Frame{0, 5, 0, 20}));

  EXPECT_TRUE(group_child_frames(InlineObject(shape(5, 5)), 0, 0, 5, 5).empty());
}

TEST(DocInlineObjectOps, GroupFramesStopAtTheMemberBudget) {
  object::Group g;
  g.children.push_back(member(0, 0, object::Field{}));
  for (int i = 0; i < 1100; ++i) g.children.push_back(member(static_cast<float>(i), 0, shape(1, 1)));
  auto frames = group_child_frames(InlineObject(g), 0, 0, 0, 0);
  ASSERT_EQ(frames.size(), kMaxGroupFrames - 1);  // the field took the first place
  EXPECT_EQ(frames.back().first[0], 998.0f);
}

TEST(DocInlineObjectOps, AltTextGoesWhereTheObjectKeepsIt) {
  const std::string text = "A chart of sales";
  InlineObject image(object::Image{});
  InlineObject graphic(object::Graphic{});
  InlineObject sh(shape(1, 1));
  InlineObject group(object::Group{});
  ASSERT_TRUE(set_alt_text(image, text));
  ASSERT_TRUE(set_alt_text(graphic, text));
  ASSERT_TRUE(set_alt_text(sh, text));
  ASSERT_TRUE(set_alt_text(group, text));
  EXPECT_EQ(image.get<object::Image>()->alt, text);
  EXPECT_EQ(graphic.get<object::Graphic>()->alt, text);
  EXPECT_EQ(sh.get<object::Shape>()->float_.alt.text, text);
  EXPECT_EQ(group.get<object::Group>()->float_.alt.text, text);

  InlineObject bookmark(object::BookmarkStart{"here"});
  EXPECT_FALSE(set_alt_text(bookmark, text));
  EXPECT_EQ(bookmark, InlineObject(object::BookmarkStart{"here"}));

  // Characters, not bytes: 12000 two-byte characters keep 10000 of them.
  std::string long_text;
  for (int i = 0; i < 12000; ++i) long_text += "é";
  ASSERT_TRUE(set_alt_text(image, long_text));
  EXPECT_EQ(image.get<object::Image>()->alt.size(), 20000u);
}

TEST(DocInlineObjectOps, RubyAlignNames) {
  const std::pair<const char*, std::optional<RubyAlign>> cases[] = {
      {"center", RubyAlign::center},
      {"distributeLetter", RubyAlign::distributeLetter},
      {"distributeSpace", RubyAlign::distributeSpace},
      {"left", RubyAlign::left},
      {"right", RubyAlign::right},
      {"rightVertical", RubyAlign::rightVertical},
      {"", std::nullopt},
      {"Center", std::nullopt},
      {"centre", std::nullopt},
      {"left ", std::nullopt},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(ruby_align_from_name(name), want) << name;
}

}  // namespace
}  // namespace penloom::doc
