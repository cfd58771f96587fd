#include "loom/wordmodel/inline_object.hpp"

#include <algorithm>
#include <cmath>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"

namespace loom::wordmodel {

namespace {
// Sizes beyond this are treated as this when a turned object's reach is worked out.
constexpr float kMaxOverhangSide = 4000.0f;

float overhang_side(float v) {
  if (!std::isfinite(v) || v < 0) return 0;
  return std::min(v, kMaxOverhangSide);
}
}  // namespace

std::array<float, 2> Float::rotated_overhang(float rot, float w, float h) {
  w = overhang_side(w);
  h = overhang_side(h);
  float angle = 0;
  if (std::isfinite(rot)) {
    angle = std::fmod(rot, 360.0f);
    if (angle < 0) angle += 360.0f;
    if (!(angle >= 0 && angle < 360.0f)) angle = 0;
  }
  // The quadrant is judged in the drawing formats' unit, 60000ths of a degree.
  double turn = static_cast<double>(std::llround(static_cast<double>(angle) * 60000.0) % 21600000) / 60000.0;
  bool on_side = (turn >= 45 && turn < 135) || (turn >= 225 && turn < 315);
  float frame_w = on_side ? h : w, frame_h = on_side ? w : h;
  float a = angle * 0.017453292f;
  float c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
  float box_w = w * c + h * s, box_h = w * s + h * c;
  return {(box_w - frame_w) / 2, (box_h - frame_h) / 2};
}

std::optional<WrapSide> wrap_side_from_name(std::string_view name) {
  std::string_view n = utf8::trim_white_space(name);
  if (ascii_iequals(n, "bothSides") || ascii_iequals(n, "both")) return WrapSide::BothSides;
  if (ascii_iequals(n, "left")) return WrapSide::Left;
  if (ascii_iequals(n, "right")) return WrapSide::Right;
  if (ascii_iequals(n, "largest")) return WrapSide::Largest;
  return std::nullopt;
}

InlineObject::InlineObject(const InlineObject&) = default;
InlineObject::InlineObject(InlineObject&&) noexcept = default;
InlineObject& InlineObject::operator=(const InlineObject&) = default;
InlineObject& InlineObject::operator=(InlineObject&&) noexcept = default;
InlineObject::~InlineObject() = default;
bool operator==(const InlineObject&, const InlineObject&) = default;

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
