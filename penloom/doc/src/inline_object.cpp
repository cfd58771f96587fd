// What inline objects show and which stories they carry.

#include "penloom/doc/inline_object.hpp"

namespace penloom::doc {

std::string InlineObject::display_text() const {
  if (auto* f = get<object::Field>()) return f->result;
  if (auto* e = get<object::Equation>()) return e->linear;
  if (auto* r = get<object::Ruby>()) return r->base;
  if (is<object::PositionalTab>()) return "\t";
  if (auto* o = get<object::Opaque>()) return o->text;
  return {};
}

std::vector<uint32_t> InlineObject::story_ids() const {
  std::vector<uint32_t> out;
  for (auto* slot : const_cast<InlineObject*>(this)->story_id_slots())
    if (*slot) out.push_back(**slot);
  return out;
}

namespace {
void collect_slots(InlineObject& o, std::vector<std::optional<uint32_t>*>& out, int depth) {
  if (auto* s = o.get<object::Shape>()) {
    out.push_back(&s->story);
  } else if (auto* g = o.get<object::Group>()) {
    // Groups nest rarely and shallowly; the bound keeps a hostile file from recursing far.
    if (depth >= 64) return;
    for (auto& c : g->children) collect_slots(c.obj, out, depth + 1);
  }
}
}  // namespace

std::vector<std::optional<uint32_t>*> InlineObject::story_id_slots() {
  std::vector<std::optional<uint32_t>*> out;
  collect_slots(*this, out, 0);
  return out;
}

}  // namespace penloom::doc
