// The shape property records' JSON forms, compiled once, and the fill and dash value forms.

#include "json_shape_tables.hpp"
#include "loom/wordmodel/json/props.hpp"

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

// Both models give a fill the same untagged form (a bare colour in any colour form, else the
// object tagged "solid" or "gradient"; neither: "data did not match any variant of untagged enum
// AnyForm"): it is read by the shared model's reader and taken over.
bool FillCodec::read(lj::In& in, Fill& v) {
  loom::wordmodel::Fill shared;
  if (!loom::wordmodel::FillCodec::read(in, shared)) return false;
  if (const auto* s = shared.as_solid()) {
    v.value = SolidFill{Rgb{s->color.r, s->color.g, s->color.b}, s->transparency};
    return true;
  }
  auto g = lj::from_text<Gradient>(lj::to_compact(*shared.as_gradient()));
  if (!g) return in.fail(g.error().text);
  v.value = loom::Owned<Gradient>(std::move(*g));
  return true;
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
  if (lj::peek_kind(in) == lj::Peek::string) {
    DashPreset p{};
    if (!lj::Codec<DashPreset>::read(in, p)) return false;
    v.value = p;
    return true;
  }
  CustomDashForm f;
  if (!lj::Described<CustomDashForm>::read(in, f)) return false;
  v.value = std::move(f.custom);
  return true;
}

void LineDashCodec::write(lj::Writer& w, const LineDash& v) {
  if (const auto* p = std::get_if<DashPreset>(&v.value)) {
    lj::Codec<DashPreset>::write(w, *p);
    return;
  }
  lj::Described<CustomDashForm>::write(w, CustomDashForm{std::get<1>(v.value)});
}

}  // namespace penloom::doc
