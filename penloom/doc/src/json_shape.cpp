// The shape property records' JSON forms, compiled once, and the fill and dash value forms.

#include "json_shape_tables.hpp"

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

bool CanvasFillCodec::read(lj::In& in, std::optional<Fill>& v) {
  lj::Value whole;
  if (!lj::read_value(in, whole)) return false;
  if (whole.is_null()) {
    v.reset();
    return true;
  }
  lj::Error e;
  lj::In at = lj::In::buffered(whole, e);
  Rgb c{};
  if (RgbCodec::read(at, c)) {
    v = Fill{SolidFill{c, 0}};
    return true;
  }
  Fill f;
  lj::Error e2;
  lj::In at2 = lj::In::buffered(whole, e2);
  if (whole.kind() == lj::Kind::object && FillCodec::read(at2, f) && std::holds_alternative<loom::Owned<Gradient>>(f.value)) {
    v = std::move(f);
    return true;
  }
  return in.fail("data did not match any variant of untagged enum AnyForm");
}
void CanvasFillCodec::write(lj::Writer& w, const std::optional<Fill>& v) {
  if (v)
    FillCodec::write(w, *v);
  else
    w.null();
}

bool FillCodec::read(lj::In& in, Fill& v) {
  if (lj::peek_kind(in) == lj::Peek::array) {
    Rgb c{};
    if (!lj::Codec<Rgb>::read(in, c)) return false;
    v.value = SolidFill{c, 0};
    return true;
  }
  AnyFillForm f;
  if (!lj::Described<AnyFillForm>::read(in, f)) return false;
  if (f.type == "solid") {
    v.value = SolidFill{f.color, f.transparency};
    return true;
  }
  if (f.type == "gradient") {
    v.value = loom::Owned<Gradient>(Gradient{std::move(f.stops), std::move(f.kind), f.tile, f.rotWithShape, f.flip});
    return true;
  }
  return in.fail("unknown variant `" + f.type + "`, expected `solid` or `gradient`");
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
