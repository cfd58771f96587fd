#include "loom/wordmodel/inline_object.hpp"

#include "loom/base/utf8.hpp"

namespace loom::wordmodel {

std::string_view InlineObject::text() const {
  if (auto* f = get_if<ObjField>()) return f->result;
  if (auto* e = get_if<ObjEquation>()) return e->linear;
  if (auto* r = get_if<ObjRuby>()) return r->base;
  if (get_if<ObjPositionalTab>()) return "\t";
  if (auto* o = get_if<ObjOpaque>()) return o->text;
  return {};
}

bool InlineObject::set_alt_text(std::string_view t) {
  // Keep at most 10000 characters (scalar values), cut on a character boundary.
  std::size_t i = 0, n = 0;
  while (i < t.size() && n < 10000) {
    utf8::decode(t, i);
    ++n;
  }
  std::string kept(t.substr(0, i));
  if (auto* im = get_if<ObjImage>()) {
    im->alt = std::move(kept);
    return true;
  }
  if (auto* g = get_if<ObjGraphic>()) {
    g->alt = std::move(kept);
    return true;
  }
  if (auto* s = get_if<ObjShape>()) {
    s->float_.alt.text = std::move(kept);
    return true;
  }
  if (auto* g = get_if<ObjGroup>()) {
    g->float_.alt.text = std::move(kept);
    return true;
  }
  return false;
}

ContentControl ContentControl::create(ControlKind kind) {
  ContentControl c;
  switch (kind.index()) {
    case 0:
    case 1:
    case 7: c.placeholderText = "Type here."; break;
    case 3:
    case 4: c.placeholderText = "Pick an option."; break;
    case 5: c.placeholderText = "Pick a date."; break;
    default: break;
  }
  c.kind = std::move(kind);
  return c;
}

}  // namespace loom::wordmodel
