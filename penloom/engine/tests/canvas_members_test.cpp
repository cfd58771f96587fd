// Changes to a selected canvas member: the two ways a member is targeted, the canvas frame kept in
// bounds, the shared change rules, and the selection upkeep of picked members and added objects.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine_fixture.hpp"
#include "penloom/engine/canvas_members.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;
namespace obj = doc::object;

constexpr uint32_t kBoxPart = 40;

// "x" then a canvas holding: a shape with text box part 40, a hidden picture, a picture, a group.
Session canvas_session(float w, float h) {
  doc::Document d = doc_of({"x"});
  obj::Group canvas;
  canvas.w = w;
  canvas.h = h;
  canvas.canvas = doc::CanvasStyle{};
  obj::Shape shape;
  shape.story = kBoxPart;
  obj::Image hidden;
  hidden.float_.hidden = true;
  canvas.children.push_back({0, 0, shape});
  canvas.children.push_back({0, 0, hidden});
  canvas.children.push_back({5, 5, obj::Image{}});
  canvas.children.push_back({5, 5, obj::Group{}});
  EXPECT_TRUE(d.insert_object(at(0, 1), canvas, doc::CharProps{}));
  doc::Part box;
  box.kind = doc::PartKind::textBox;
  box.blocks.push_back(doc::share(doc::Paragraph::from_text("in box", doc::CharProps{})));
  d.parts.emplace(kBoxPart, std::move(box));
  return Session::create(std::move(d));
}

void pick(Session& s, std::size_t member) {
  s.cur.anchor = at(0, 1);
  s.cur.focus = at(0, 4);
  s.cur.member_pick = DocState::MemberPick{at(0, 1), member, s.cur.anchor, s.cur.focus};
}

const obj::Group& canvas_at(const Session& s) {
  return *s.cur.doc.paragraph_at(doc::StoryRef::body(), {0})->object_at(1)->get<obj::Group>();
}

MemberChange rotate_by(float degrees) {
  return [degrees](doc::InlineObject& o) { member_float(o)->rot = reduce_rotation(degrees); };
}

TEST(EngineCanvasMember, PickedMemberIsChangedAndTheFrameKeptInBounds) {
  Session s = canvas_session(std::numeric_limits<float>::quiet_NaN(), 5000);
  pick(s, 2);
  const uint64_t revision = s.cur.revision;
  const doc::Document before = s.cur.doc;
  auto r = edit_selected_canvas_member(s, at(0, 1), rotate_by(-90));
  ASSERT_TRUE(r) << r.error().display();
  ASSERT_TRUE(r->has_value());
  EXPECT_EQ((*r)->get<obj::Image>()->float_.rot, 270);
  const obj::Group& c = canvas_at(s);
  EXPECT_EQ(c.children[2].obj.get<obj::Image>()->float_.rot, 270);
  EXPECT_EQ(c.w, 9);
  EXPECT_EQ(c.h, 4000);
  EXPECT_EQ(c.ch_w, 9);
  EXPECT_EQ(c.ch_h, 4000);
  EXPECT_EQ(s.cur.revision, revision + 1);
  EXPECT_TRUE(s.cur.dirty);
  // The copy taken before is untouched.
  EXPECT_TRUE(std::isnan(before.paragraph_at(doc::StoryRef::body(), {0})->object_at(1)->get<obj::Group>()->w));
}

TEST(EngineCanvasMember, NotThisObject) {
  struct Row {
    const char* name;
    std::size_t member;
    bool move_caret;
    doc::Pos object;
  };
  const Row rows[] = {
      {"hidden member", 1, false, at(0, 1)},
      {"group member", 3, false, at(0, 1)},
      {"selection moved since the pick", 2, true, at(0, 1)},
      {"another object", 2, false, at(0, 0)},
  };
  for (const Row& row : rows) {
    Session s = canvas_session(100, 100);
    pick(s, row.member);
    if (row.move_caret) s.cur.anchor = s.cur.focus = at(0, 0);
    const doc::Document before = s.cur.doc;
    auto r = edit_selected_canvas_member(s, row.object, rotate_by(10));
    ASSERT_TRUE(r) << row.name;
    EXPECT_FALSE(r->has_value()) << row.name;
    EXPECT_TRUE(s.cur.doc.content_eq(before)) << row.name;
  }
}

TEST(EngineCanvasMember, CaretInAMembersTextBox) {
  Session s = canvas_session(100, 100);
  s.cur.anchor = s.cur.focus = doc::Pos{doc::StoryRef::part(kBoxPart), {0}, 2};
  auto target = text_box_member_target(s);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->canvas, at(0, 1));
  EXPECT_EQ(target->member, 0u);
  auto r = edit_selected_canvas_member(s, at(0, 1), rotate_by(720));
  ASSERT_TRUE(r && r->has_value());
  EXPECT_EQ(canvas_at(s).children[0].obj.get<obj::Shape>()->float_.rot, 0);
  // With a drawing object selected, the text box no longer targets a member.
  s.cur.anchor = at(0, 1);
  s.cur.focus = at(0, 4);
  EXPECT_FALSE(text_box_member_target(s));
}

TEST(EngineCanvasMember, SharedChangeRules) {
  EXPECT_EQ(clamp_member_offset(5000), 4000);
  EXPECT_EQ(clamp_member_offset(-5000), -4000);
  EXPECT_EQ(reduce_rotation(-90), 270);
  EXPECT_EQ(reduce_rotation(720), 0);
  EXPECT_EQ(reduce_rotation(std::numeric_limits<float>::infinity()), 0);
  doc::Float f;
  set_member_wrap(f, doc::WrapKind::square);
  EXPECT_EQ(f.dist, 9);
  doc::Float g;
  g.dist = 2;
  set_member_wrap(g, doc::WrapKind::square);
  EXPECT_EQ(g.dist, 2);
  doc::Float h;
  float_member(h);
  EXPECT_EQ(h.wrap, doc::WrapKind::square);
  EXPECT_EQ(h.dist, 9);
  doc::InlineObject field = obj::Field{};
  EXPECT_EQ(member_float(field), nullptr);
}

TEST(EngineCanvasMember, UpkeepOfPicksAndAddedObjects) {
  Session s = canvas_session(100, 100);
  pick(s, 2);
  s.cur.added_objects = {at(0, 1)};
  // A query keeps both.
  ASSERT_TRUE(s.execute("document.text", Tree::object()));
  EXPECT_TRUE(s.cur.member_pick);
  EXPECT_EQ(s.cur.added_objects.size(), 1u);
  // A caret move drops both.
  ASSERT_TRUE(s.execute("caret.right", Tree::object()));
  EXPECT_FALSE(s.cur.member_pick);
  EXPECT_TRUE(s.cur.added_objects.empty());
  // Typing empties the added objects.
  s.cur.added_objects = {at(0, 1)};
  ASSERT_TRUE(s.execute("text.insert", params(R"({"text":"a"})")));
  EXPECT_TRUE(s.cur.added_objects.empty());
}

}  // namespace
}  // namespace penloom::engine
