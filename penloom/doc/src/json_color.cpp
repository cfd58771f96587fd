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
// hexadecimal text. A message, if any, goes to `msg`.
void rgb_from_value(const lj::Value& v, Rgb& out, std::string& msg) {
  if (v.kind() == lj::Kind::string) {
    if (auto rgb = parse_rgb_text(v.as_string()))
      out = *rgb;
    else
      msg = lj::invalid_value(v.found(), kRgbExpected);
    return;
  }
  if (v.kind() != lj::Kind::array) {
    msg = lj::invalid_type(v.found(), kRgbExpected);
    return;
  }
  const auto& items = v.items();
  if (items.size() != 3) {
    msg = lj::invalid_length(items.size(), kRgbExpected);
    return;
  }
  for (std::size_t i = 0; i < 3 && msg.empty(); ++i) {
    lj::Error e;
    lj::In el = lj::In::buffered(items[i], e);
    if (!lj::Codec<uint8_t>::read(el, out[i])) msg = e.text;
  }
}

// Reads one whole RGB colour; a colour that does not fit leaves its message in `msg` with the
// value read through, so that the message stands after the whole value as if it had been read
// first and looked at after. False only when the text itself is broken. The usual forms (three
// numbers, a hexadecimal text) are read without building the value.
bool rgb_soft(lj::In& in, Rgb& v, std::string& msg) {
  lj::Peek k = lj::peek_kind(in);
  if (k == lj::Peek::string) {
    std::string s;
    if (!lj::read_string(in, s)) return false;
    if (auto rgb = parse_rgb_text(s))
      v = *rgb;
    else
      msg = lj::invalid_value(lj::Found::string(s), kRgbExpected);
    return true;
  }
  if (k != lj::Peek::array) {
    lj::Value whole;
    if (!lj::read_value(in, whole)) return false;
    rgb_from_value(whole, v, msg);
    return true;
  }
  lj::SeqCursor c;
  if (!lj::seq_begin(in, c, kRgbExpected)) return false;
  std::size_t n = 0;
  for (;;) {
    lj::In e = in;
    bool has = false;
    if (!lj::seq_next(c, e, has)) return false;
    if (!has) break;
    lj::Value item;
    if (!lj::read_value(e, item)) return lj::seq_fail(c);
    if (n < 3 && msg.empty()) {
      lj::Error err;
      lj::In at = lj::In::buffered(item, err);
      if (!lj::Codec<uint8_t>::read(at, v[n])) msg = err.text;
    }
    ++n;
  }
  if (!lj::seq_end(c, n)) return false;
  if (msg.empty() && n != 3) msg = lj::invalid_length(n, kRgbExpected);
  return true;
}

bool read_rgb(lj::In& in, Rgb& v) {
  std::string msg;
  if (!rgb_soft(in, v, msg)) return false;
  return msg.empty() || in.fail(std::move(msg));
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

// A text colour reads as one whole value looked at after (so every message stands after it): a
// colour text, or the tagged object of one key "Auto" (null) or "Rgb" (an RGB colour in either
// form). The written forms are read without building the value.
bool ColorCodec::read(lj::In& in, Color& v) {
  lj::Peek k = lj::peek_kind(in);
  if (k == lj::Peek::string) {
    std::string s;
    if (!lj::read_string(in, s)) return false;
    if (is_auto_text(s)) {
      v = ColorAuto{};
      return true;
    }
    if (auto rgb = parse_rgb_text(s)) {
      v = ColorRgb{*rgb};
      return true;
    }
    return in.fail(lj::invalid_value(lj::Found::string(s), kColorExpected));
  }
  if (k != lj::Peek::object) {
    lj::Value whole;
    if (!lj::read_value(in, whole)) return false;
    return in.fail(lj::invalid_type(whole.found(), "string or map"));
  }
  static constexpr std::string_view names[] = {"Auto", "Rgb"};
  lj::MapCursor c;
  if (!lj::map_begin(in, c, "string or map")) return false;
  std::string msg;
  std::size_t members = 0;
  for (;;) {
    lj::In val = in;
    bool has = false;
    if (!lj::map_next(c, val, has)) return false;
    if (!has) break;
    if (++members > 1 || !msg.empty()) {
      if (!lj::skip_value(val)) return lj::map_fail(c);
      continue;
    }
    if (c.key == "Auto") {
      lj::Value unit;
      if (!lj::read_value(val, unit)) return lj::map_fail(c);
      if (!unit.is_null()) msg = lj::invalid_type(unit.found(), "unit");
      v = ColorAuto{};
    } else if (c.key == "Rgb") {
      Rgb rgb{};
      if (!rgb_soft(val, rgb, msg)) return lj::map_fail(c);
      v = ColorRgb{rgb};
    } else {
      msg = lj::unknown_variant(c.key, names, 2);
      if (!lj::skip_value(val)) return lj::map_fail(c);
    }
  }
  if (!lj::map_end(c)) return false;
  if (members != 1) msg = lj::invalid_value(lj::Found::map(), "map with a single key");
  return msg.empty() || in.fail(std::move(msg));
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
