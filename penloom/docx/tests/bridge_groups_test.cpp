// Groups: nested groups are flattened into the outer group on import, members placed by the
// inner group's position and scale, links dropped; on export members keep their place.

#include <gtest/gtest.h>

#include "bridge_fixtures.hpp"
#include "penloom/docx/bridge.hpp"

namespace {

using namespace bridge_test;

wm::InlineObject image(const char* media) {
  wm::ObjImage i;
  i.media = media;
  i.w = 10;
  i.h = 10;
  return wm::InlineObject(i);
}

TEST(BridgeGroups, NestedGroupsAreFlattenedOnImport) {
  wm::ObjGroup inner;
  inner.w = 50;
  inner.h = 40;
  inner.ch_w = 100;
  inner.ch_h = 0;  // no child extent: scale 1
  inner.children = {wm::GroupChild{40, 60, image("a.png"), std::string("link")}};
  wm::ObjGroup innermost;
  innermost.w = 20;
  innermost.h = 20;
  innermost.ch_w = 10;
  innermost.ch_h = 10;
  innermost.children = {wm::GroupChild{1, 2, image("c.png"), std::nullopt}};
  inner.children.push_back(wm::GroupChild{0, 0, wm::InlineObject(innermost), std::nullopt});
  wm::ObjGroup outer;
  outer.w = 200;
  outer.h = 100;
  outer.ch_w = 200;
  outer.ch_h = 100;
  outer.children = {wm::GroupChild{5, 6, image("b.png"), std::string("kept?")},
                    wm::GroupChild{10, 20, wm::InlineObject(inner), std::nullopt}};
  wm::Paragraph p;
  ASSERT_TRUE(p.insert_object(0, wm::InlineObject(outer), {}));
  wm::WordDocument w;
  w.body = {wm::make_block(std::move(p))};

  auto d = penloom::docx::docx_bridge_from_wordmodel(std::move(w));
  ASSERT_TRUE(d) << d.error().message();
  const auto* g = d->body[0]->para()->objects.at(0).get<doc::object::Group>();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->w, 200);
  ASSERT_EQ(g->children.size(), 3u);
  struct Want {
    const char* media;
    float x, y;
  };
  // b at its own place; a at (10 + 0.5*40, 20 + 1*60); c inside the innermost group at
  // (10 + 0.5*0, 20 + 1*0) plus its scale (0.5*2, 1*2) times (1, 2).
  const Want want[] = {{"b.png", 5, 6}, {"a.png", 30, 80}, {"c.png", 11, 24}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g->children[i].obj.get<doc::object::Image>()->media, want[i].media);
    EXPECT_FLOAT_EQ(g->children[i].x, want[i].x);
    EXPECT_FLOAT_EQ(g->children[i].y, want[i].y);
  }

  // Export keeps the members' places and gives them no link.
  auto back = penloom::docx::docx_bridge_to_wordmodel(*d);
  ASSERT_TRUE(back);
  const auto* sg = back->body[0]->para()->objects.at(0).get_if<wm::ObjGroup>();
  ASSERT_TRUE(sg);
  ASSERT_EQ(sg->children.size(), 3u);
  EXPECT_FLOAT_EQ(sg->children[1].x, 30);
  EXPECT_FALSE(sg->children[0].link);
}

}  // namespace
