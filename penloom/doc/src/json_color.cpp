// The colour value forms: RGB colours and text colours (see json_color.hpp).

#include "json_color.hpp"

#include <string>

#include "loom/json/error.hpp"
#include "loom/json/value.hpp"
#include "loom/json/writer.hpp"
#include "loom/wordmodel/color.hpp"

namespace penloom::doc {

namespace lj = loom::json;

namespace {
constexpr std::string_view kRgbExpected = "`[r, g, b]`, `RRGGBB` or `#RRGGBB`";
constexpr std::string_view kColorExpected = "`auto`, `RRGGBB` or `#RRGGBB`";
constexpr std::string_view kColorNames[] = {"Auto", "Rgb"};

bool rgb_from_text(lj::In& in, const std::string& s, Rgb& v) {
  auto c = loom::wordmodel::parse_hex_rgb(s);
  if (!c) return in.fail(lj::invalid_value(lj::Found::string(s), kRgbExpected));
  v = Rgb{c->r, c->g, c->b};
  return true;
}

// The text colour from a value held whole.
bool read_color_value(lj::In& in, const lj::Value& v, Color& out) {
  switch (v.kind()) {
    case lj::Kind::string: {
      const std::string& s = v.as_string();
      auto c = loom::wordmodel::wordmodel_color_from_text(s);
      if (!c) return in.fail(lj::invalid_value(lj::Found::string(s), kColorExpected));
      if (c->is_auto()) out = ColorAuto{};
      else out = ColorRgb{Rgb{c->rgb->r, c->rgb->g, c->rgb->b}};
      return true;
    }
    case lj::Kind::object: {
      const auto& members = v.members();
      if (members.size() != 1) return in.fail(lj::invalid_value(lj::Found::map(), "map with a single key"));
      const auto& [key, content] = members[0];
      if (key == "Auto") {
        bool unit = content.is_null() || (content.kind() == lj::Kind::object && content.members().empty());
        if (!unit) return in.fail(lj::invalid_type(content.found(), "unit"));
        out = ColorAuto{};
        return true;
      }
      if (key == "Rgb") {
        lj::Error err;
        lj::In inner = lj::In::buffered(content, err);
        Rgb rgb{};
        if (!RgbCodec::read(inner, rgb)) return in.fail(std::move(err.text));
        out = ColorRgb{rgb};
        return true;
      }
      return in.fail(lj::unknown_variant(key, kColorNames, std::size(kColorNames)));
    }
    default: return in.fail(lj::invalid_type(v.found(), "string or map"));
  }
}
}  // namespace

bool RgbCodec::read(lj::In& in, Rgb& v) {
  switch (lj::peek_kind(in)) {
    case lj::Peek::string: {
      std::string s;
      return lj::read_string(in, s) && rgb_from_text(in, s, v);
    }
    case lj::Peek::array: {
      lj::SeqCursor c;
      if (!lj::seq_begin(in, c, kRgbExpected)) return false;
      for (std::size_t i = 0; i < 3; ++i) {
        lj::In e = in;
        bool has = false;
        if (!lj::seq_next(c, e, has)) return false;
        if (!has) return lj::fixed_short(c, i, kRgbExpected);
        if (!lj::Codec<uint8_t>::read(e, v[i])) return lj::seq_fail(c);
      }
      // A fourth element is refused by its position, whatever follows it.
      lj::In e = in;
      bool has = false;
      if (!lj::seq_next(c, e, has)) return false;
      if (has) return lj::skip_value(e) && in.fail(lj::invalid_length(4, kRgbExpected));
      return lj::seq_end(c, 3);
    }
    default: return lj::fail_invalid_type(in, kRgbExpected);
  }
}

void RgbCodec::write(lj::Writer& w, const Rgb& v) { lj::Codec<Rgb>::write(w, v); }

bool OptRgbCodec::read(lj::In& in, std::optional<Rgb>& v) {
  bool ok = true;
  if (lj::read_null(in, ok)) {
    v.reset();
    return true;
  }
  if (!ok) return false;
  return RgbCodec::read(in, v.emplace());
}

void OptRgbCodec::write(lj::Writer& w, const std::optional<Rgb>& v) {
  if (v) RgbCodec::write(w, *v);
  else w.null();
}

bool ColorCodec::read(lj::In& in, Color& v) {
  if (const lj::Value* held = lj::buffered_value(in)) return read_color_value(in, *held, v);
  if (lj::peek_kind(in) == lj::Peek::string) {
    // The usual form over text needs no value held whole.
    std::string s;
    if (!lj::read_string(in, s)) return false;
    return read_color_value(in, lj::Value::string(std::move(s)), v);
  }
  lj::Value whole;
  if (!lj::read_value(in, whole)) return false;
  return read_color_value(in, whole, v);
}

void ColorCodec::write(lj::Writer& w, const Color& v) {
  if (std::holds_alternative<ColorAuto>(v)) {
    w.string("Auto");
    return;
  }
  w.begin_object();
  w.key("Rgb");
  RgbCodec::write(w, std::get<ColorRgb>(v).value);
  w.end_object();
}


bool RgbListCodec::read(lj::In& in, std::vector<Rgb>& v) {
  lj::SeqCursor c;
  if (!lj::seq_begin(in, c, "a sequence")) return false;
  v.clear();
  for (;;) {
    lj::In e = in;
    bool has = false;
    if (!lj::seq_next(c, e, has)) return false;
    if (!has) break;
    if (!RgbCodec::read(e, v.emplace_back())) return lj::seq_fail(c);
  }
  return lj::seq_end(c, v.size());
}
void RgbListCodec::write(lj::Writer& w, const std::vector<Rgb>& v) {
  w.begin_array();
  for (const Rgb& c : v) RgbCodec::write(w, c);
  w.end_array();
}

std::optional<Rgb> parse_rgb_text(std::string_view text) {
  auto c = loom::wordmodel::parse_hex_rgb(text);
  if (!c) return std::nullopt;
  return Rgb{c->r, c->g, c->b};
}

}  // namespace penloom::doc
