// X PixMap reading. The source is capped before any work; strings (C form) or lines (plain
// form) are copied out once, every row length is checked before the pixel buffer is reserved,
// and keys are looked up in a hash map, so decoding stays linear in the pixel count.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "loom/base/utf8.hpp"
#include "loom/image_codecs/small_formats.hpp"
#include "xpm_colour_names.hpp"

namespace loom::image_codecs {
namespace {

// Larger than any icon a document carries; keeps the one-copy line split bounded.
constexpr uint64_t kXpmMaxSource = 268'435'456;
constexpr uint64_t kXpmMaxPalette = 65'536;
constexpr uint64_t kXpmMaxCharsPerPixel = 8;

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::Xpm, std::move(m)); }

bool ascii_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && ascii_space(s[i])) ++i;
    std::size_t start = i;
    while (i < s.size() && !ascii_space(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

CodecResult<std::vector<std::string>> c_strings(std::span<const uint8_t> b) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < b.size()) {
    if (b[i] == '/' && i + 1 < b.size() && b[i + 1] == '*') {
      std::size_t j = i + 2;
      while (j + 1 < b.size() && !(b[j] == '*' && b[j + 1] == '/')) ++j;
      if (j + 1 >= b.size()) return fail(bad("unterminated C comment"));
      i = j + 2;
    } else if (b[i] == '/' && i + 1 < b.size() && b[i + 1] == '/') {
      while (i < b.size() && b[i] != '\n') ++i;
    } else if (b[i] == '"') {
      std::string s;
      ++i;
      for (;;) {
        if (i >= b.size()) return fail(bad("unterminated XPM string"));
        uint8_t c = b[i++];
        if (c == '"') break;
        if (c == '\\') {
          if (i >= b.size()) return fail(bad("truncated C escape"));
          uint8_t e = b[i++];
          c = e == '0' ? 0 : e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        }
        s += char(c);
      }
      lines.push_back(std::move(s));
    } else {
      ++i;
    }
  }
  return lines;
}

std::vector<std::string> plain_lines(std::span<const uint8_t> b) {
  std::vector<std::string> lines;
  std::string_view all(reinterpret_cast<const char*>(b.data()), b.size());
  std::size_t first = all.find('\n');
  std::size_t pos = first == std::string_view::npos ? all.size() : first + 1;
  bool started = false;
  while (pos <= all.size()) {
    std::size_t nl = all.find('\n', pos);
    std::string_view line = all.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (started || (!line.empty() && line[0] != '!')) {
      started = true;
      lines.emplace_back(line);
    }
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return lines;
}

CodecResult<uint64_t> header_field(const char* name, const std::vector<std::string_view>& fields, std::size_t i) {
  if (i >= fields.size()) return fail(bad(fmt::format("missing {}", name)));
  std::string_view t = fields[i];
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return fail(bad(fmt::format("invalid {}", name)));
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9' || v > (UINT64_MAX - uint64_t(c - '0')) / 10) return fail(bad(fmt::format("invalid {}", name)));
    v = v * 10 + uint64_t(c - '0');
  }
  return v;
}

std::optional<std::array<uint8_t, 4>> palette_colour(std::string_view rest) {
  static constexpr std::string_view kKeys[] = {"c", "g", "g4", "m"};
  std::optional<std::string> values[4];
  auto w = words(rest);
  for (std::size_t i = 0; i < w.size();) {
    auto is_key = [](std::string_view s) { return s == "c" || s == "g" || s == "g4" || s == "m" || s == "s"; };
    if (!is_key(w[i])) {
      ++i;
      continue;
    }
    std::string_view key = w[i++];
    std::string value;
    while (i < w.size() && !is_key(w[i])) {
      if (!value.empty()) value += ' ';
      value += w[i++];
    }
    for (int k = 0; k < 4; ++k)
      if (key == kKeys[k] && !values[k] && !value.empty()) values[k] = std::move(value);
  }
  for (const auto& v : values)
    if (v) return xpm_parse_colour(*v);
  return std::nullopt;
}

}  // namespace

std::optional<std::array<uint8_t, 4>> xpm_parse_colour(std::string_view v) {
  if (v.size() == 4) {
    std::string lower(v);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "none") return std::array<uint8_t, 4>{0, 0, 0, 0};
  }
  if (!v.empty() && v[0] == '#') {
    std::string_view hex = v.substr(1);
    if (hex.size() != 3 && hex.size() != 6 && hex.size() != 12) return std::nullopt;
    const std::size_t k = hex.size() / 3;
    const uint64_t max = (uint64_t{1} << (4 * k)) - 1;
    std::array<uint8_t, 4> out{0, 0, 0, 255};
    for (int c = 0; c < 3; ++c) {
      uint64_t value = 0;
      for (std::size_t i = 0; i < k; ++i) {
        char d = hex[c * k + i];
        int n = d >= '0' && d <= '9' ? d - '0' : d >= 'a' && d <= 'f' ? d - 'a' + 10 : d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
        if (n < 0) return std::nullopt;
        value = value * 16 + uint64_t(n);
      }
      out[c] = uint8_t((value * 255 + max / 2) / max);
    }
    return out;
  }
  std::string name;
  for (char c : v) {
    if (c == ' ' || c == '-' || c == '_') continue;
    name += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  }
  auto end = kXpmColourNames + kXpmColourNameCount;
  auto it = std::lower_bound(kXpmColourNames, end, name,
                             [](const XpmColourName& e, const std::string& n) { return std::strcmp(e.name, n.c_str()) < 0; });
  if (it != end && name == it->name) return std::array<uint8_t, 4>{it->r, it->g, it->b, 255};
  static constexpr struct {
    std::string_view name;
    uint8_t r, g, b;
  } kWebNames[] = {{"teal", 0, 128, 128}, {"olive", 128, 128, 0}, {"silver", 192, 192, 192}, {"fuchsia", 255, 0, 255}};
  for (const auto& e : kWebNames)
    if (name == e.name) return std::array<uint8_t, 4>{e.r, e.g, e.b, 255};
  return std::nullopt;
}

CodecResult<ImageBuffer> xpm_decode(std::span<const uint8_t> b, const DecodeLimits& limits) {
  if (b.size() > kXpmMaxSource) return fail(CodecError::limit("XPM source exceeds 256 MiB"));
  auto starts = [&](std::string_view s) { return b.size() >= s.size() && std::memcmp(b.data(), s.data(), s.size()) == 0; };
  std::vector<std::string> lines;
  if (starts("/* XPM */")) {
    auto l = c_strings(b);
    if (!l) return fail(l.error());
    lines = std::move(*l);
  } else if (starts("! XPM2\n") || starts("! XPM2\r\n")) {
    lines = plain_lines(b);
  } else {
    return fail(bad("not an XPM2/XPM3 image"));
  }
  if (lines.empty()) return fail(bad("missing image header"));
  if (!loom::utf8::is_valid(lines[0])) return fail(bad("non-UTF-8 XPM header"));
  auto fields = words(lines[0]);
  static constexpr const char* kNames[] = {"width", "height", "palette size", "chars per pixel"};
  uint64_t v[4];
  for (std::size_t i = 0; i < 4; ++i) {
    auto f = header_field(kNames[i], fields, i);
    if (!f) return fail(f.error());
    v[i] = *f;
  }
  const uint64_t width = v[0], height = v[1], ncolours = v[2], cpp = v[3];
  if (ncolours < 1 || ncolours > kXpmMaxPalette || height < 1 || width < 1 || cpp < 1 || cpp > kXpmMaxCharsPerPixel)
    return fail(bad("invalid XPM dimensions, palette size or chars per pixel"));
  if (width > UINT32_MAX) return fail(bad("width overflow"));
  if (height > UINT32_MAX) return fail(bad("height overflow"));
  const uint32_t w = uint32_t(width), h = uint32_t(height);
  if (auto r = image_check_raw_size(limits, w, h, ColorModel::Rgba, SampleType::U8); !r) return fail(r.error());
  if (lines.size() < 1 + ncolours + height) return fail(bad("truncated palette or image rows"));

  std::unordered_map<std::string_view, std::array<uint8_t, 4>> palette;
  palette.reserve(ncolours);
  for (uint64_t i = 1; i <= ncolours; ++i) {
    std::string_view line = lines[i];
    if (line.size() < cpp) return fail(bad("truncated colour key"));
    std::string_view rest = line.substr(cpp);
    if (!loom::utf8::is_valid(rest)) return fail(bad("invalid colour name"));
    auto colour = palette_colour(rest);
    if (!colour) return fail(bad("unsupported or missing XPM colour"));
    if (!palette.emplace(line.substr(0, cpp), *colour).second) return fail(bad("duplicate XPM palette key"));
  }
  const uint64_t row_length = width * cpp;
  for (uint64_t y = 0; y < height; ++y)
    if (lines[1 + ncolours + y].size() != row_length) return fail(bad("XPM row has the wrong width"));
  if (width * height > (uint64_t{1} << 62) - 1) return fail(bad("pixel size overflow"));
  std::vector<uint8_t> pixels;
  try {
    pixels.resize(width * height * 4);
  } catch (const std::bad_alloc&) {
    return fail(bad("XPM pixel buffer is too large"));
  }
  uint8_t* out = pixels.data();
  for (uint64_t y = 0; y < height; ++y) {
    std::string_view row = lines[1 + ncolours + y];
    for (uint64_t x = 0; x < width; ++x) {
      auto it = palette.find(row.substr(x * cpp, cpp));
      if (it == palette.end()) return fail(bad("unknown palette key"));
      std::memcpy(out, it->second.data(), 4);
      out += 4;
    }
  }
  return image_from_raw_buffer(w, h, ColorModel::Rgba, SampleType::U8, std::move(pixels));
}

}  // namespace loom::image_codecs
