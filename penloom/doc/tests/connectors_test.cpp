// Connection sites, connector paths and rerouting, resizing and fill resolution.

#include "penloom/doc/connectors.hpp"

#include <gtest/gtest.h>

#include "penloom/doc/document_json.hpp"
#include "test_util.hpp"

namespace penloom::doc {
namespace {

void near(std::optional<Point> p, float x, float y) {
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, x, 0.01);
  EXPECT_NEAR(p->y, y, 0.01);
}

TEST(DocConnectors, Sites) {
  auto e = connection_sites(ShapeKind::ellipse, 100, 50);
  ASSERT_EQ(e.size(), 8u);
  EXPECT_NEAR(e[1].x, 14.64, 0.01);
  EXPECT_NEAR(e[1].y, 7.32, 0.01);
  EXPECT_EQ(e[6], (Point{100, 25}));
  EXPECT_EQ(connection_sites(ShapeKind::rectangle, 1, 1).size(), 4u);
  EXPECT_EQ(connection_sites(ShapeKind::line, 1, 1).size(), 2u);
  EXPECT_EQ(connection_sites(ShapeKind::triangle, 1, 1).size(), 6u);

  ShapeFrame f{10, 20, 100, 50, 90, false, false};
  near(connection_site_position(ShapeKind::rectangle, f, 0), 85, 45);
  f.rot = 450;
  near(connection_site_position(ShapeKind::rectangle, f, 0), 85, 45);
  f.rot = -90;
  ShapeFrame f270{10, 20, 100, 50, 270, false, false};
  near(connection_site_position(ShapeKind::rectangle, f, 0), connection_site_position(ShapeKind::rectangle, f270, 0)->x,
       connection_site_position(ShapeKind::rectangle, f270, 0)->y);
  ShapeFrame flip{10, 20, 100, 50, 0, false, true};
  near(connection_site_position(ShapeKind::rectangle, flip, 0), 60, 70);
  EXPECT_FALSE(connection_site_position(ShapeKind::rectangle, flip, 4));

  // Exactly between sites 0 (50,0) and 1 (0,25) of a 100x50 rectangle: the lower index wins.
  auto n = nearest_connection_site(ShapeKind::rectangle, ShapeFrame{0, 0, 100, 50}, Point{25, 12.5f});
  ASSERT_TRUE(n);
  EXPECT_EQ(n->index, 0u);
}

TEST(DocConnectors, Paths) {
  using K = PathSeg::Kind;
  auto elbow = connector_path(ShapeKind::elbowConnector, 30, -20);
  ASSERT_TRUE(elbow);
  ASSERT_EQ(elbow->size(), 4u);
  EXPECT_EQ((*elbow)[1].to, (Point{15, 0}));
  EXPECT_EQ((*elbow)[2].to, (Point{15, -20}));
  EXPECT_EQ((*elbow)[3].to, (Point{30, -20}));
  auto curve = connector_path(ShapeKind::curvedConnector, 10, 10);
  EXPECT_EQ((*curve)[1].kind, K::cubic);
  EXPECT_FALSE(connector_path(ShapeKind::rectangle, 1, 1));
}

object::GroupChild child(float x, float y, object::Shape s) { return object::GroupChild{x, y, InlineObject{std::move(s)}}; }

object::Shape box(uint32_t id, float w, float h) {
  object::Shape s;
  s.w = w;
  s.h = h;
  s.extra.id = id;
  return s;
}

object::Shape connector(std::optional<ConnEnd> a, std::optional<ConnEnd> b) {
  object::Shape s;
  s.kind = ShapeKind::straightConnector;
  s.w = 10;
  s.h = 10;
  s.extra.start = a;
  s.extra.end = b;
  return s;
}

object::Group group_of(std::vector<object::GroupChild> children) {
  object::Group g;
  g.w = g.ch_w = 10000;
  g.h = g.ch_h = 10000;
  g.children = std::move(children);
  return g;
}

// Gluing on a document: the group is changed in its paragraph; an undo copy keeps the old one.
TEST(DocConnectors, RerouteInADocument) {
  object::Group g = group_of({child(0, 0, box(1, 100, 50)), child(300, 200, box(2, 100, 50)),
                              child(5, 5, connector(ConnEnd{1, 3}, ConnEnd{2, 1}))});
  Document d;
  d.body.clear();
  d.body.push_back(share(test::para_with("x@", {InlineObject{g}})));
  d.body.push_back(share(test::para("after")));
  const Document before = d;
  Paragraph* p = *d.paragraph_mut(StoryRef::body(), {0});
  EXPECT_TRUE(reroute_connectors(p->objects[0]));
  p->renew_stamp();
  const auto& moved = p->objects[0].get<object::Group>()->children[2];
  EXPECT_EQ(moved.x, 100);  // right site of box 1
  EXPECT_EQ(moved.y, 25);
  EXPECT_EQ(moved.obj.get<object::Shape>()->w, 200);  // to the left site of box 2 at (300, 225)
  EXPECT_EQ(moved.obj.get<object::Shape>()->h, 200);
  EXPECT_FALSE(reroute_connectors(p->objects[0]));  // already on its sites
  EXPECT_EQ(before.body[0]->para()->objects[0].get<object::Group>()->children[2].x, 5);
  EXPECT_TRUE(ptr_eq(before.body[1], d.body[1]));
  EXPECT_TRUE(d.is_normal());
  auto back = read_document_json(write_document_json(d));
  ASSERT_TRUE(back) << back.error();
  EXPECT_TRUE(back->content_eq(d));

  // A rotated connector already on its sites is rewritten with rotation 0.
  p->objects[0].get<object::Group>()->children[2].obj.get<object::Shape>()->float_.rot = 10;
  EXPECT_TRUE(reroute_connectors(p->objects[0]));
  EXPECT_EQ(p->objects[0].get<object::Group>()->children[2].obj.get<object::Shape>()->float_.rot, 0);
}

TEST(DocConnectors, HalfGluedConnectorsStayNear) {
  // Glued at its start only to a shape 5000 points away: not moved.
  InlineObject far{group_of({child(5000, 5000, box(1, 10, 10)), child(0, 0, connector(ConnEnd{1, 0}, std::nullopt))})};
  EXPECT_FALSE(reroute_connectors(far));
  InlineObject both{group_of({child(5000, 5000, box(1, 10, 10)), child(0, 0, box(2, 10, 10)),
                              child(0, 0, connector(ConnEnd{2, 0}, ConnEnd{1, 0}))})};
  EXPECT_TRUE(reroute_connectors(both));
  InlineObject loose{group_of({child(0, 0, connector(std::nullopt, std::nullopt))})};
  EXPECT_FALSE(reroute_connectors(loose));
  InlineObject not_group{object::Shape{}};
  EXPECT_FALSE(reroute_connectors(not_group));
}

TEST(DocConnectors, ResizeAndPaint) {
  object::Shape s;
  s.w = 10;
  s.h = 20;
  s.float_.relW = RelSize{};
  s.float_.relH = RelSize{};
  InlineObject o{s};
  set_size(o, 10, 20);
  EXPECT_TRUE(o.get<object::Shape>()->float_.relW);
  set_size(o, 10, 30);
  EXPECT_TRUE(o.get<object::Shape>()->float_.relW);
  EXPECT_FALSE(o.get<object::Shape>()->float_.relH);
  EXPECT_EQ(o.get<object::Shape>()->h, 30);

  Gradient g;
  for (int i = 0; i < 12; ++i) g.stops.push_back(GradStop{static_cast<float>(100 - i), {static_cast<uint8_t>(i), 0, 0}, 0});
  g.stops[0].pos = 150;
  g.stops[1].pos = -5;
  g.kind = LinearGradient{-90, false};
  Paint p = resolve_fill(Fill{loom::Owned<Gradient>(g)});
  const auto* gp = std::get_if<GradientPaint>(&p);
  ASSERT_TRUE(gp);
  ASSERT_EQ(gp->gradient->stops.size(), 10u);
  EXPECT_EQ(gp->gradient->stops.front().pos, 0);
  EXPECT_EQ(gp->gradient->stops.back().pos, 100);
  EXPECT_EQ(std::get<LinearGradient>(gp->gradient->kind).angle, 270);
  Gradient one;
  one.stops = {GradStop{5, {1, 2, 3}, 20}};
  EXPECT_EQ(resolve_fill(Fill{loom::Owned<Gradient>(one)}), (Paint{SolidPaint{{1, 2, 3}, 20}}));
  EXPECT_EQ(resolve_fill(Fill{SolidFill{{1, 1, 1}, 300}}), (Paint{SolidPaint{{1, 1, 1}, 100}}));
}

}  // namespace
}  // namespace penloom::doc
