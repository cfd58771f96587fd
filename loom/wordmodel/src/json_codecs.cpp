// The hand-made value forms of the model's JSON (colours, dashes); records
// are read and written by the record engine from their tables (json_props.cpp, json_content.cpp).
#include <array>
#include <string>

#include "loom/json/value.hpp"
#include "loom/wordmodel/json/content.hpp"

namespace loom::wordmodel {

namespace js = loom::json;

namespace {
constexpr std::string_view kRgbExpected = "`[r, g, b]`, `RRGGBB` or `#RRGGBB`";
constexpr std::string_view kColorExpected = "`auto`, `RRGGBB` or `#RRGGBB`";

// "Auto" or {"Rgb":[r,g,b]}: the two written forms of a colour.
struct ColorAutoForm {};
struct ColorRgbForm {
  Rgb rgb;
};
using ColorWritten = std::variant<ColorAutoForm, ColorRgbForm>;
inline constexpr js::Alt color_written_alts[] = {js::alt<ColorWritten, 0>("Auto"),
                                                 js::newtype_alt<ColorWritten, 1, &ColorRgbForm::rgb>("Rgb")};

constexpr js::UnionDesc json_union(const ColorWritten*) {
  return js::external<ColorWritten>("Written", color_written_alts);
}
}  // namespace

bool RgbCodec::read(js::In& in, Rgb& v) {
  js::Peek k = js::peek_kind(in);
  if (k == js::Peek::array) {
    std::array<uint8_t, 3> a{};
    if (!js::Codec<std::array<uint8_t, 3>>::read(in, a)) return false;
    v = Rgb{a[0], a[1], a[2]};
    return true;
  }
  if (k == js::Peek::string) {
    std::string s;
    if (!js::read_string(in, s)) return false;
    if (auto rgb = parse_hex_rgb(s)) {
      v = *rgb;
      return true;
    }
    return in.fail(js::invalid_value(js::Found::string(s), kRgbExpected));
  }
  return js::fail_invalid_type(in, kRgbExpected);
}

void RgbCodec::write(js::Writer& w, const Rgb& v) {
  w.begin_array();
  w.unsigned_int(v.r);
  w.unsigned_int(v.g);
  w.unsigned_int(v.b);
  w.end_array();
}

bool ColorCodec::read(js::In& in, Color& v) {
  js::Peek k = js::peek_kind(in);
  if (k == js::Peek::string) {
    std::string s;
    if (!js::read_string(in, s)) return false;
    if (auto c = wordmodel_color_from_text(s)) {
      v = *c;
      return true;
    }
    return in.fail(js::invalid_value(js::Found::string(s), kColorExpected));
  }
  if (k == js::Peek::object) {
    ColorWritten w;
    if (!js::Codec<ColorWritten>::read(in, w)) return false;
    if (auto* rgb = std::get_if<ColorRgbForm>(&w))
      v = Color::of(rgb->rgb);
    else
      v = Color::automatic();
    return true;
  }
  return js::fail_invalid_type(in, "string or map");
}

void ColorCodec::write(js::Writer& w, const Color& v) {
  if (v.is_auto()) {
    w.string("Auto");
    return;
  }
  w.begin_object();
  w.key("Rgb");
  RgbCodec::write(w, *v.rgb);
  w.end_object();
}

bool LineDashCodec::read(js::In& in, LineDash& v) {
  if (js::peek_kind(in) == js::Peek::object) {
    struct Custom {
      std::vector<std::pair<uint32_t, uint32_t>> custom;
    };
    static constexpr js::Field custom_json[] = {js::field<&Custom::custom>("custom", js::req)};
    Custom c;
    if (!js::read_record(in, &c, js::record("LineDash", custom_json))) return false;
    v = LineDash{DashKind::Solid, std::move(c.custom)};
    return true;
  }
  DashKind k{};
  if (!js::Codec<DashKind>::read(in, k)) return false;
  v = LineDash{k, {}};
  return true;
}

void LineDashCodec::write(js::Writer& w, const LineDash& v) {
  if (v.custom.empty()) {
    js::Codec<DashKind>::write(w, v.kind);
    return;
  }
  w.begin_object();
  w.key("custom");
  js::Codec<std::vector<std::pair<uint32_t, uint32_t>>>::write(w, v.custom);
  w.end_object();
}

}  // namespace loom::wordmodel
