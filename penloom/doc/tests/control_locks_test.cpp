// New content controls, the position inside one, and the edits their locks refuse.

#include <gtest/gtest.h>

#include "penloom/doc/control_locks.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/doc/fragment.hpp"
#include "test_util.hpp"

namespace penloom::doc {
namespace {

const StoryRef B = StoryRef::body();
Pos at(BlockPath p, std::size_t off) { return Pos{B, std::move(p), off}; }

InlineObject start_locked(ControlLock lock, std::string tag = {}) {
  InlineObject o = test::control_start(false, std::move(tag));
  o.get<object::ControlStart>()->control->lock = lock;
  return o;
}

// "x[abc]y": x 0, start marker 1-3, a 4, b 5, c 6, end marker 7-9, y 10; the paragraph ends at 11.
Document one_control(ControlLock lock) {
  Document d;
  d.body[0] = share(test::para_with("x@abc@y", {start_locked(lock), test::control_end()}));
  d.body.push_back(share(test::para("after")));
  return d;
}

TEST(DocControlLocks, NewControlsAndTheirPlaceholders) {
  struct Case {
    ControlKind kind;
    const char* text;
  };
  const Case cases[] = {
      {control_kind::RichText{}, "Type here."},        {control_kind::Text{}, "Type here."},
      {control_kind::Gallery{}, "Type here."},         {control_kind::ComboBox{}, "Pick an option."},
      {control_kind::DropDown{}, "Pick an option."},   {control_kind::Date{}, "Pick a date."},
      {control_kind::CheckBox{}, ""},                  {control_kind::Picture{}, ""},
      {control_kind::RepeatingSection{}, ""},          {control_kind::RepeatingSectionItem{}, ""},
  };
  for (const Case& c : cases) {
    ContentControl n = ContentControl::create(c.kind);
    EXPECT_EQ(n.placeholderText, c.text) << n.kind.index();
    EXPECT_EQ(n.kind, c.kind);
    ContentControl want;
    want.kind = c.kind;
    want.placeholderText = c.text;
    EXPECT_EQ(n, want);  // everything else empty, absent, false and unlocked
  }
}

TEST(DocControlLocks, InnerStartIsPastTheStartMarker) {
  Document d;
  d.body.insert(d.body.begin(), share(test::grid(1, 1)));
  d.body.push_back(share(test::para_with("ab@c@", {test::control_start(false, "t"), test::control_end()})));
  auto spans = d.content_controls(B);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(located_control_inner_start(spans[0]), at({2}, 5));
  EXPECT_EQ(d.control_at(located_control_inner_start(spans[0]))->control.tag, "t");
}

enum Want { ok, undeletable, contentLocked };
using L = ControlLock;

TEST(DocControlLocks, EditsAgainstEachLock) {
  struct Case {
    const char* what;
    std::function<DocResult<Pos>(Document&)> edit;
    Want want[4];  // unlocked, sdtLocked, contentLocked, sdtContentLocked
  };
  auto del = [](std::size_t a, std::size_t b) { return [=](Document& d) { return d.delete_range(at({0}, a), at({0}, b)); }; };
  auto type = [](std::size_t off) { return [=](Document& d) { return d.insert_text(at({0}, off), "Z", CharProps{}); }; };
  const Case cases[] = {
      {"delete the whole control", del(1, 10), {ok, undeletable, ok, undeletable}},
      {"delete it with text around", del(0, 11), {ok, undeletable, ok, undeletable}},
      {"delete it backwards", del(10, 1), {ok, undeletable, ok, undeletable}},
      {"delete inside", del(4, 5), {ok, ok, contentLocked, contentLocked}},
      {"delete all the content", del(4, 7), {ok, ok, contentLocked, contentLocked}},
      {"delete from before into it", del(0, 5), {ok, ok, contentLocked, contentLocked}},
      {"delete from inside past it", del(5, 11), {ok, ok, contentLocked, contentLocked}},
      {"delete outside", del(10, 11), {ok, ok, ok, ok}},
      {"delete across paragraphs after it", [](Document& d) { return d.delete_range(at({0}, 10), at({1}, 2)); },
       {ok, ok, ok, ok}},
      {"type before the start marker", type(1), {ok, ok, ok, ok}},
      {"type at the start of the content", type(4), {ok, ok, contentLocked, contentLocked}},
      {"type at the end marker", type(7), {ok, ok, contentLocked, contentLocked}},
      {"type after the control", type(10), {ok, ok, ok, ok}},
      {"insert an object inside", [](Document& d) { return d.insert_object(at({0}, 5), test::control_end(), CharProps{}); },
       {ok, ok, contentLocked, contentLocked}},
      {"split inside", [](Document& d) { return d.split_paragraph(at({0}, 5)); }, {ok, ok, contentLocked, contentLocked}},
      {"paste inside", [](Document& d) { return d.paste(at({0}, 5), Fragment::from_plain_text("pp")); },
       {ok, ok, contentLocked, contentLocked}},
      {"paste outside", [](Document& d) { return d.paste(at({0}, 0), Fragment::from_plain_text("pp")); },
       {ok, ok, ok, ok}},
  };
  for (const Case& c : cases)
    for (L lock : {L::unlocked, L::sdtLocked, L::contentLocked, L::sdtContentLocked}) {
      SCOPED_TRACE(std::string(c.what) + " / " + std::string(enum_name(lock)));
      Document d = one_control(lock);
      const Document undo = d;
      const std::string before = write_document_json(d);
      auto r = c.edit(d);
      Want want = c.want[static_cast<int>(lock)];
      if (want == ok) {
        EXPECT_TRUE(r) << r.error().message();
        auto back = read_document_json(write_document_json(d));
        ASSERT_TRUE(back);
        EXPECT_EQ(write_document_json(*back), write_document_json(d));
      } else {
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), want == undeletable ? kControlUndeletable : kControlContentLocked);
        EXPECT_EQ(write_document_json(d), before);       // nothing changed
        EXPECT_EQ(d.body[0].get(), undo.body[0].get());  // nor unshared
      }
      EXPECT_EQ(write_document_json(undo), before);
    }
}

TEST(DocControlLocks, WholeDeletionResultAndNestedLocks) {
  // A content-locked control may still go as a whole.
  Document d = one_control(L::contentLocked);
  auto r = d.delete_range(at({0}, 1), at({0}, 10));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, at({0}, 1));
  EXPECT_EQ(d.body[0]->para()->text, "xy");
  EXPECT_TRUE(d.content_controls(B).empty());

  // An unlocked control holding one that may not be deleted: the outer one goes only with the
  // inner, so deleting the outer whole is refused, while the outer's own text stays editable.
  Document n;
  n.body[0] = share(test::para_with("@a@b@c@", {start_locked(L::unlocked), start_locked(L::sdtLocked),
                                                 test::control_end(), test::control_end()}));
  // [0-2 a3 [4-6 b7 ]8-10 c11 ]12-14
  auto refused = n.delete_range(at({0}, 0), at({0}, 15));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), kControlUndeletable);
  EXPECT_TRUE(n.delete_range(at({0}, 3), at({0}, 4)));
  EXPECT_EQ(n.body[0]->para()->text.size(), 14u);
}

TEST(DocControlLocks, ControlAcrossParagraphs) {
  Document d;
  d.body[0] = share(test::para_with("a@b", {start_locked(L::sdtContentLocked)}));
  d.body.push_back(share(test::para("mid")));
  d.body.push_back(share(test::para_with("c@d", {test::control_end()})));
  EXPECT_FALSE(d.insert_text(at({1}, 1), "Z", CharProps{}));
  EXPECT_FALSE(d.split_paragraph(at({1}, 0)));
  EXPECT_FALSE(d.delete_range(at({0}, 0), at({1}, 1)));
  auto whole = d.delete_range(at({0}, 0), at({2}, 5));
  ASSERT_FALSE(whole);
  EXPECT_EQ(whole.error().message(), kControlUndeletable);
  EXPECT_TRUE(d.insert_text(at({2}, 4), "Z", CharProps{}));  // after the end marker
  EXPECT_TRUE(d.insert_text(at({0}, 0), "Z", CharProps{}));
}

TEST(DocControlLocks, LocksInCellsAndLocksChangedLater) {
  // A locked control in a table cell is found although the body's own paragraphs hold none.
  Document d;
  Table t = test::grid(1, 2);
  t.rows[0].cells[1].blocks[0] = share(test::para_with("@ab@", {start_locked(L::contentLocked), test::control_end()}));
  d.body.insert(d.body.begin(), share(std::move(t)));
  const Pos inside{B, {0, 0, 1, 0}, 4};
  auto r = d.insert_text(inside, "Z", CharProps{});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), kControlContentLocked);
  EXPECT_TRUE(d.insert_text(Pos{B, {0, 0, 0, 0}, 0}, "Z", CharProps{}));

  // Locking a control after edits were checked: the next edit sees the new lock, and an undo
  // copy taken before keeps the old one.
  Document e = one_control(L::unlocked);
  ASSERT_TRUE(e.insert_text(at({0}, 4), "Z", CharProps{}));
  const Document undo = e;
  ContentControl* c = e.control_mut_at(at({0}, 1));
  ASSERT_TRUE(c);
  c->lock = L::sdtContentLocked;
  EXPECT_FALSE(e.insert_text(at({0}, 4), "Z", CharProps{}));
  Document before = undo;
  EXPECT_TRUE(before.insert_text(at({0}, 4), "Z", CharProps{}));
}

}  // namespace
}  // namespace penloom::doc
