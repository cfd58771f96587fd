// The colour value forms: RGB colours and text colours (see json_color.hpp).

#include "json_color.hpp"

#include <string>

#include "loom/json/error.hpp"
#include "loom/json/value.hpp"
#include "loom/json/writer.hpp"

namespace penloom::doc {

namespace lj = loom::json;

namespace {

constexpr std::string_view kRgbExpected = "`[r, g, b]`, `RRGGBB` or `#RRGGBB`";
constexpr std::string_view kColorExpected = "`auto`, `RRGGBB` or `#RRGGBB`";

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// "auto" or "automatic", ASCII case folded, nothing trimmed.
bool is_auto_text(std::string_view s) {
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      char c = a[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != b[i]) return false;
    }
    return true;
  };
  return same(s, "auto") || same(s, "automatic");
}

// An RGB colour held in a value: the array of exactly three unsigned 8-bit integers, or the
// hexadecimal text. Messages are given through `in`, which stands after the whole value.
bool rgb_from_value(lj::In& in, const lj::Value& v, Rgb& out) {
  if (v.kind() == lj::Kind::string) {
    if (auto rgb = parse_rgb_text(v.as_string())) {
      out = *rgb;
      return true;
    }
    return in.fail(lj::invalid_value(v.found(), kRgbExpected));
  }
  if (v.kind() != lj::Kind::array) return in.fail(lj::invalid_type(v.found(), kRgbExpected));
  const auto& items = v.items();
  if (items.size() != 3) return in.fail(lj::invalid_length(items.size(), kRgbExpected));
  for (std::size_t i = 0; i < 3; ++i) {
    lj::Error e;
    lj::In el = lj::In::buffered(items[i], e);
    if (!lj::Codec<uint8_t>::read(el, out[i])) return in.fail(e.text);
  }
  return true;
}

// An RGB colour is taken as one whole value, then interpreted.
bool read_rgb(lj::In& in, Rgb& v) {
  lj::Value whole;
  return lj::read_value(in, whole) && rgb_from_value(in, whole, v);
}

}  // namespace

std::optional<Rgb> parse_rgb_text(std::string_view s) {
  while (!s.empty() && json_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && json_space(s.back())) s.remove_suffix(1);
  if (!s.empty() && s.front() == '#') s.remove_prefix(1);
  if (s.size() != 6) return std::nullopt;
  Rgb out{};
  for (int i = 0; i < 3; ++i) {
    int hi = hex_digit(s[2 * i]), lo = hex_digit(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return out;
}

bool RgbCodec::read(lj::In& in, Rgb& v) { return read_rgb(in, v); }
void RgbCodec::write(lj::Writer& w, const Rgb& v) {
  w.begin_array();
  for (uint8_t c : v) w.unsigned_int(c);
  w.end_array();
}

bool OptRgbCodec::read(lj::In& in, std::optional<Rgb>& v) {
  bool ok = true;
  if (lj::read_null(in, ok)) {
    v.reset();
    return true;
  }
  if (!ok) return false;
  return read_rgb(in, v.emplace());
}
void OptRgbCodec::write(lj::Writer& w, const std::optional<Rgb>& v) {
  if (v)
    RgbCodec::write(w, *v);
  else
    w.null();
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
    if (!read_rgb(e, v.emplace_back())) return lj::seq_fail(c);
  }
  return lj::seq_end(c, v.size());
}
void RgbListCodec::write(lj::Writer& w, const std::vector<Rgb>& v) {
  w.begin_array();
  for (const Rgb& c : v) RgbCodec::write(w, c);
  w.end_array();
}

// A text colour is taken as one whole value, then interpreted (so every message stands after it):
// a colour text, or the tagged object of one key "Auto" (null) or "Rgb" (an RGB colour in either
// form).
bool ColorCodec::read(lj::In& in, Color& v) {
  lj::Value whole;
  if (!lj::read_value(in, whole)) return false;
  if (whole.kind() == lj::Kind::string) {
    const std::string& s = whole.as_string();
    if (is_auto_text(s)) {
      v = ColorAuto{};
      return true;
    }
    if (auto rgb = parse_rgb_text(s)) {
      v = ColorRgb{*rgb};
      return true;
    }
    return in.fail(lj::invalid_value(whole.found(), kColorExpected));
  }
  if (whole.kind() != lj::Kind::object) return in.fail(lj::invalid_type(whole.found(), "string or map"));
  const auto& members = whole.members();
  if (members.size() != 1) return in.fail(lj::invalid_value(lj::Found::map(), "map with a single key"));
  const auto& [key, val] = members[0];
  static constexpr std::string_view names[] = {"Auto", "Rgb"};
  if (key == "Auto") {
    if (!val.is_null()) return in.fail(lj::invalid_type(val.found(), "unit"));
    v = ColorAuto{};
    return true;
  }
  if (key != "Rgb") return in.fail(lj::unknown_variant(key, names, 2));
  Rgb rgb{};
  if (!rgb_from_value(in, val, rgb)) return false;
  v = ColorRgb{rgb};
  return true;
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

}  // namespace penloom::doc
