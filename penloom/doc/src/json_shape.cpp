// The shape property records' JSON forms, compiled once, and the fill and dash value forms.

#include "json_shape_tables.hpp"
#include "loom/wordmodel/json/props.hpp"

#include "loom/json/value.hpp"

namespace penloom::doc {

LOOM_JSON_DEFINE(LinearGradient)
LOOM_JSON_DEFINE(PathGradient)
LOOM_JSON_DEFINE(GradientKind)
LOOM_JSON_DEFINE(Gradient)
LOOM_JSON_DEFINE(ArrowStyle)
LOOM_JSON_DEFINE(ConnEnd)
LOOM_JSON_DEFINE(TextWarp)
LOOM_JSON_DEFINE(HorizontalRule)
LOOM_JSON_DEFINE(ShapeExtra)
LOOM_JSON_DEFINE(CanvasStyle)

// A fill is a colour or a tagged value, tried in that order on the value held whole; whatever
// went wrong inside, the fill reports one message.
bool FillCodec::read(lj::In& in, Fill& v) {
  lj::Value whole;
  const lj::Value* value = lj::buffered_value(in);
  if (!value) {
    if (!lj::read_value(in, whole)) return false;
    value = &whole;
  }
  lj::Error ignored;
  {
    lj::In b = lj::In::buffered(*value, ignored);
    Rgb c{};
    if (RgbCodec::read(b, c)) {
      v.value = SolidFill{c, 0};
      return true;
    }
  }
  {
    lj::In b = lj::In::buffered(*value, ignored);
    TaggedFill t;
    if (lj::Codec<TaggedFill>::read(b, t)) {
      if (auto* s = std::get_if<SolidShapeFill>(&t)) v.value = SolidFill{s->color, s->transparency};
      else v.value = loom::Owned<Gradient>(std::move(std::get<Gradient>(t)));
      return true;
    }
  }
  return in.fail("data did not match any variant of untagged enum AnyForm");
}

void FillCodec::write(lj::Writer& w, const Fill& v) {
  if (const auto* s = std::get_if<SolidFill>(&v.value)) {
    if (s->transparency == 0) {
      lj::Codec<Rgb>::write(w, s->color);
      return;
    }
    lj::Described<SolidForm>::write(w, SolidForm{"solid", s->color, s->transparency});
    return;
  }
  const Gradient& g = *std::get<loom::Owned<Gradient>>(v.value);
  // The gradient's own keys follow the tag inside one object.
  w.begin_object();
  w.key("type");
  w.string("gradient");
  w.key("stops");
  lj::Codec<std::vector<GradStop>>::write(w, g.stops);
  w.key("kind");
  lj::Codec<GradientKind>::write(w, g.kind);
  if (g.tile) {
    w.key("tile");
    lj::Codec<std::array<float, 4>>::write(w, *g.tile);
  }
  w.key("rotWithShape");
  w.boolean(g.rotWithShape);
  if (g.flip != GradientFlip::none) {
    w.key("flip");
    lj::Codec<GradientFlip>::write(w, g.flip);
  }
  w.end_object();
}

bool LineDashCodec::read(lj::In& in, LineDash& v) {
  dash_form::Form f;
  if (!lj::Codec<dash_form::Form>::read(in, f)) return false;
  if (auto* c = std::get_if<dash_form::Custom>(&f)) v.value = std::move(c->pairs);
  else v.value = static_cast<DashPreset>(f.index());
  return true;
}

void LineDashCodec::write(lj::Writer& w, const LineDash& v) {
  if (const auto* p = std::get_if<DashPreset>(&v.value)) {
    lj::Codec<DashPreset>::write(w, *p);
    return;
  }
  w.begin_object();
  w.key("custom");
  lj::Codec<std::vector<std::pair<uint32_t, uint32_t>>>::write(w, std::get<1>(v.value));
  w.end_object();
}

}  // namespace penloom::doc
