// Changes to a selected drawing-canvas member.

#include "penloom/engine/canvas_members.hpp"

#include <algorithm>
#include <cmath>

#include "penloom/doc/document.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

// A canvas frame stays between these sizes, so that a member edit never leaves an invisible or
// unbounded canvas.
constexpr float kMinCanvasSide = 9;
constexpr float kMaxCanvasSide = 4000;
constexpr float kMaxMemberOffset = 4000;
// The wrap distance a member gets when it starts floating without one.
constexpr float kDefaultWrapDistance = 9;

const doc::object::Group* canvas_of(const doc::InlineObject* o) {
  const auto* g = o ? o->get<doc::object::Group>() : nullptr;
  return g && g->canvas ? g : nullptr;
}

const doc::Float* float_of(const doc::InlineObject& o) {
  if (auto* i = o.get<doc::object::Image>()) return &i->float_;
  if (auto* g = o.get<doc::object::Graphic>()) return &g->float_;
  if (auto* s = o.get<doc::object::Shape>()) return &s->float_;
  if (auto* g = o.get<doc::object::Group>()) return &g->float_;
  return nullptr;
}

bool is_drawing(const doc::InlineObject& o) {
  return o.is<doc::object::Image>() || o.is<doc::object::Graphic>() || o.is<doc::object::Shape>() ||
         o.is<doc::object::Group>();
}

// The drawing object the selection covers exactly (one object character), if any.
const doc::InlineObject* selected_drawing(const Session& s) {
  const Pos a = std::min(s.cur.anchor, s.cur.focus);
  const Pos b = std::max(s.cur.anchor, s.cur.focus);
  if (!(a.story == b.story) || a.path != b.path || b.off != a.off + doc::kObjectMark.size()) return nullptr;
  const doc::Paragraph* p = s.cur.doc.paragraph_at(a.story, a.path);
  const doc::InlineObject* o = p ? p->object_at(a.off) : nullptr;
  return o && is_drawing(*o) ? o : nullptr;
}

float normal_side(float v) {
  if (!std::isfinite(v)) v = 0;
  return std::clamp(v, kMinCanvasSide, kMaxCanvasSide);
}

}  // namespace

std::optional<CanvasMemberTarget> object_selection_target(const Session& session) {
  const auto& pick = session.cur.member_pick;
  if (!pick || !(pick->anchor == session.cur.anchor) || !(pick->focus == session.cur.focus)) return std::nullopt;
  const doc::Paragraph* p = session.cur.doc.paragraph_at(pick->canvas.story, pick->canvas.path);
  const doc::object::Group* canvas = canvas_of(p ? p->object_at(pick->canvas.off) : nullptr);
  if (!canvas || pick->member >= canvas->children.size()) return std::nullopt;
  const doc::InlineObject& m = canvas->children[pick->member].obj;
  if (!(m.is<doc::object::Image>() || m.is<doc::object::Graphic>() || m.is<doc::object::Shape>())) return std::nullopt;
  if (float_of(m)->hidden) return std::nullopt;
  return CanvasMemberTarget{pick->canvas, pick->member};
}

std::optional<std::pair<std::size_t, const doc::InlineObject*>> canvas_member_by_text_box(
    const std::vector<doc::object::GroupChild>& children, uint32_t part) {
  for (std::size_t i = 0; i < children.size(); ++i) {
    const auto* shape = children[i].obj.get<doc::object::Shape>();
    if (shape && !shape->float_.hidden && shape->story == part) return std::pair{i, &children[i].obj};
  }
  return std::nullopt;
}

std::optional<CanvasMemberTarget> text_box_member_target(const Session& session) {
  const doc::Document& d = session.cur.doc;
  const doc::StoryRef story = session.cur.focus.story;
  if (selected_drawing(session) || !story.is_part()) return std::nullopt;
  auto part = d.parts.find(story.id);
  if (part == d.parts.end() || part->second.kind != doc::PartKind::textBox) return std::nullopt;
  auto after = d.text_box_anchor(story.id);
  if (!after || after->off < doc::kObjectMark.size()) return std::nullopt;
  Pos canvas_at = *after;
  canvas_at.off -= doc::kObjectMark.size();
  const doc::Paragraph* p = d.paragraph_at(canvas_at.story, canvas_at.path);
  const doc::object::Group* canvas = canvas_of(p ? p->object_at(canvas_at.off) : nullptr);
  if (!canvas) return std::nullopt;
  auto member = canvas_member_by_text_box(canvas->children, story.id);
  if (!member) return std::nullopt;
  return CanvasMemberTarget{canvas_at, member->first};
}

MemberEditResult edit_selected_canvas_member(Session& session, const doc::Pos& object, const MemberChange& change) {
  std::optional<CanvasMemberTarget> target = object_selection_target(session);
  if (!target) target = text_box_member_target(session);
  if (!target || !(target->canvas == object)) return std::optional<doc::InlineObject>{};
  auto para = session.cur.doc.paragraph_mut(object.story, object.path);
  if (!para) return loom::fail(CmdError::message(para.error().message()));
  doc::InlineObject* o = (*para)->object_at_mut(object.off);
  if (!o) return loom::fail(CmdError::message("object vanished"));
  auto* canvas = o->get<doc::object::Group>();
  if (!canvas || !canvas->canvas) return loom::fail(CmdError::not_available("select a drawing canvas first"));
  std::optional<doc::InlineObject> changed;
  if (target->member < canvas->children.size()) {
    doc::InlineObject& m = canvas->children[target->member].obj;
    change(m);
    changed = m;
  }
  canvas->w = normal_side(canvas->w);
  canvas->h = normal_side(canvas->h);
  canvas->ch_w = canvas->w;
  canvas->ch_h = canvas->h;
  (*para)->renew_stamp();
  ++session.cur.revision;
  session.cur.dirty = true;
  if (!changed) return loom::fail(CmdError::message("the member vanished"));
  return changed;
}

float clamp_member_offset(float value) { return std::clamp(value, -kMaxMemberOffset, kMaxMemberOffset); }

doc::Float* member_float(doc::InlineObject& object) { return const_cast<doc::Float*>(float_of(object)); }

void float_member(doc::Float& f) {
  if (f.wrap != doc::WrapKind::inline_) return;
  f.wrap = doc::WrapKind::square;
  if (f.dist == 0) f.dist = kDefaultWrapDistance;
}

void set_member_wrap(doc::Float& f, doc::WrapKind wrap) {
  const bool was_inline = f.wrap == doc::WrapKind::inline_;
  f.wrap = wrap;
  if (was_inline && wrap != doc::WrapKind::inline_ && f.dist == 0) f.dist = kDefaultWrapDistance;
}

float reduce_rotation(float degrees) {
  if (!std::isfinite(degrees)) return 0;
  float r = std::fmod(degrees, 360.0f);
  if (r < 0) r += 360.0f;
  return r >= 360.0f ? 0.0f : r;
}

}  // namespace penloom::engine
