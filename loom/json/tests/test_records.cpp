#include "test_records.hpp"

#include <cctype>

namespace loom::json::testing {

namespace {

int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parse_hex(std::string_view s, Rgb& out) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  if (!s.empty() && s[0] == '#') s.remove_prefix(1);
  if (s.size() != 6) return false;
  uint8_t v[3];
  for (int i = 0; i < 3; ++i) {
    int hi = hexval(s[2 * i]), lo = hexval(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    v[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  out = Rgb{v[0], v[1], v[2]};
  return true;
}

bool rgb_from_value(In& in, const Value& v, Rgb& out) {
  if (v.kind() == Kind::string) {
    if (parse_hex(v.as_string(), out)) return true;
    return in.fail(invalid_value(v.found(), kRgbExpected));
  }
  if (v.kind() == Kind::array) {
    const auto& items = v.items();
    if (items.size() < 3 || items.size() > 3) return in.fail(invalid_length(items.size(), kRgbExpected));
    uint8_t c[3];
    for (int i = 0; i < 3; ++i) {
      Error e;
      In el = In::buffered(items[i], e);
      if (!Codec<uint8_t>::read(el, c[i])) return in.fail(e.text);
    }
    out = Rgb{c[0], c[1], c[2]};
    return true;
  }
  return in.fail(invalid_type(v.found(), kRgbExpected));
}

bool is_auto(std::string_view s) {
  auto eq = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    }
    return true;
  };
  return eq(s, "auto") || eq(s, "automatic");
}

}  // namespace

bool RgbCodec::read(In& in, Rgb& v) {
  Value whole;
  if (!read_value(in, whole)) return false;
  return rgb_from_value(in, whole, v);
}
void RgbCodec::write(Writer& w, const Rgb& v) {
  w.begin_array();
  w.unsigned_int(v.r);
  w.unsigned_int(v.g);
  w.unsigned_int(v.b);
  w.end_array();
}

bool ColorCodec::read(In& in, Color& v) {
  Value whole;
  if (!read_value(in, whole)) return false;
  if (whole.kind() == Kind::string) {
    if (is_auto(whole.as_string())) {
      v = ColorAuto{};
      return true;
    }
    Rgb c;
    if (!parse_hex(whole.as_string(), c)) return in.fail(invalid_value(whole.found(), "`auto`, `RRGGBB` or `#RRGGBB`"));
    v = c;
    return true;
  }
  if (whole.kind() == Kind::object) {
    if (whole.members().size() != 1) return in.fail(invalid_value(Found::map(), "map with a single key"));
    const auto& [key, val] = whole.members()[0];
    static constexpr std::string_view names[] = {"Auto", "Rgb"};
    if (key == "Auto") {
      if (!val.is_null()) return in.fail(invalid_type(val.found(), "unit"));
      v = ColorAuto{};
      return true;
    }
    if (key == "Rgb") {
      Rgb c;
      if (!rgb_from_value(in, val, c)) return false;
      v = c;
      return true;
    }
    return in.fail(unknown_variant(key, names, 2));
  }
  return in.fail(invalid_type(whole.found(), "string or map"));
}

void ColorCodec::write(Writer& w, const Color& v) {
  if (std::holds_alternative<ColorAuto>(v)) return w.string("Auto");
  w.begin_object();
  w.key("Rgb");
  RgbCodec::write(w, std::get<Rgb>(v));
  w.end_object();
}

}  // namespace loom::json::testing
