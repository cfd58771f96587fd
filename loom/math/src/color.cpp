#include "loom/math/color.hpp"

#include <cmath>

#include "unicode.hpp"

namespace loom::math {

namespace {
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
uint8_t channel(double v) {
  double x = std::round(v * 255.0);  // halves away from zero
  if (!(x >= 0)) x = 0;
  if (x > 255) x = 255;
  return static_cast<uint8_t>(x);
}
}  // namespace

std::optional<Rgb> parse_hex_rgb(std::string_view text) {
  std::string_view t = uni::trim(text);
  if (!t.empty() && t.front() == '#') t.remove_prefix(1);
  if (t.size() != 6) return std::nullopt;
  Rgb out{};
  for (int i = 0; i < 3; ++i) {
    int hi = hex_value(t[2 * i]), lo = hex_value(t[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return out;
}

std::string format_hex_rgb(Rgb c) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string s(6, '0');
  for (int i = 0; i < 3; ++i) {
    s[2 * i] = digits[c[i] >> 4];
    s[2 * i + 1] = digits[c[i] & 15];
  }
  return s;
}

Rgb hsl_to_rgb(double h, double s, double l) {
  if (s == 0) return {channel(l), channel(l), channel(l)};
  double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  double p = 2 * l - q;
  auto hue = [&](double t) {
    t = std::fmod(t, 1.0);
    if (t < 0) t += 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  return {channel(hue(h + 1.0 / 3)), channel(hue(h)), channel(hue(h - 1.0 / 3))};
}

// ---- symbol fonts

namespace {

// The Adobe Symbol encoding; codes it sends into the Private Use Area, and 0x7F..0x9F, are 0.
constexpr char32_t kSymbol[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
    0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A,
    0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    0,      0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA,
    0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
    0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0,      0,      0x21B5,
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284,
    0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0,      0,      0,      0x220F, 0x221A, 0x22C5,
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x2329, 0,      0,      0,      0x2211, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x232A, 0x222B, 0x2320, 0,      0x2321, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
static_assert(sizeof(kSymbol) / sizeof(kSymbol[0]) == 224);

struct Row {
  uint8_t code;
  char32_t cp;
};
// The pictograph fonts: the rows this system relies on; codes not listed have no translation yet.
constexpr Row kWingdingsRows[] = {
    {0x20, 0x0020},  {0x21, 0x1F589}, {0x22, 0x2702},  {0x23, 0x2701},  {0x36, 0x231B},  {0x3E, 0x2707},
    {0x3F, 0x270D},  {0x41, 0x270C},  {0x42, 0x1F44C}, {0x43, 0x1F44D}, {0x44, 0x1F44E}, {0x45, 0x261C},
    {0x46, 0x261E},  {0x47, 0x261D},  {0x48, 0x261F},  {0x4A, 0x263A},  {0x4B, 0x1F610}, {0x4C, 0x2639},
    {0x4D, 0x1F4A3}, {0x4E, 0x2620},  {0x51, 0x2708},  {0x52, 0x263C},  {0x54, 0x2744},  {0x56, 0x271E},
    {0x58, 0x2720},  {0x59, 0x2721},  {0x5A, 0x262A},  {0x5B, 0x262F},  {0x5C, 0x0950},  {0x5D, 0x2638},
    {0x5E, 0x2648},  {0x5F, 0x2649},  {0x60, 0x264A},  {0x61, 0x264B},  {0x62, 0x264C},  {0x63, 0x264D},
    {0x64, 0x264E},  {0x65, 0x264F},  {0x66, 0x2650},  {0x67, 0x2651},  {0x68, 0x2652},  {0x69, 0x2653},
    {0x6C, 0x26AB},  {0x6E, 0x25FC},  {0x71, 0x2751},  {0x72, 0x2752},  {0x75, 0x25C6},  {0x76, 0x2756},
    {0x77, 0x2B25},  {0x78, 0x2327},  {0x7A, 0x2318},  {0x80, 0x24EA},  {0x81, 0x2460},  {0x82, 0x2461},
    {0x83, 0x2462},  {0x84, 0x2463},  {0x85, 0x2464},  {0x86, 0x2465},  {0x87, 0x2466},  {0x88, 0x2467},
    {0x89, 0x2468},  {0x8A, 0x2469},  {0x8B, 0x24FF},  {0x8C, 0x2776},  {0x8D, 0x2777},  {0x8E, 0x2778},
    {0x8F, 0x2779},  {0x90, 0x277A},  {0x91, 0x277B},  {0x92, 0x277C},  {0x93, 0x277D},  {0x94, 0x277E},
    {0x95, 0x277F},  {0x9E, 0x00B7},  {0x9F, 0x2022},  {0xA4, 0x25C9},  {0xA5, 0x25CE},  {0xA7, 0x25AA},
    {0xA8, 0x25FB},  {0xAB, 0x2605},  {0xD8, 0x2B9A},  {0xE8, 0x2794},  {0xEF, 0x21E6},  {0xF0, 0x21E8},
    {0xF1, 0x21E7},  {0xF2, 0x21E9},  {0xFB, 0x2717},  {0xFC, 0x2713},  {0xFD, 0x2612},  {0xFE, 0x2611}};
constexpr Row kWingdings2Rows[] = {{0x20, 0x0020}, {0x50, 0x2713}, {0x52, 0x2611}, {0x53, 0x2612},
                                   {0x54, 0x2612}, {0x4F, 0x2717}, {0x98, 0x2022}};
constexpr Row kWingdings3Rows[] = {{0x20, 0x0020}, {0x21, 0x2B60}, {0x22, 0x2B62}, {0x23, 0x2B61},
                                   {0x24, 0x2B63}, {0x70, 0x25B2}, {0x71, 0x25BC}, {0x74, 0x25C4},
                                   {0x75, 0x25BA}};
constexpr Row kWebdingsRows[] = {{0x20, 0x0020}, {0x61, 0x2714}, {0x72, 0x2716}, {0x3C, 0x1F4BE}};

template <std::size_t N> struct Built {
  char32_t entries[224] = {};
  constexpr Built(const Row (&rows)[N]) {
    for (const Row& r : rows) entries[r.code - 0x20] = r.cp;
  }
};
constexpr Built<std::size(kWingdingsRows)> kWingdings(kWingdingsRows);
constexpr Built<std::size(kWingdings2Rows)> kWingdings2(kWingdings2Rows);
constexpr Built<std::size(kWingdings3Rows)> kWingdings3(kWingdings3Rows);
constexpr Built<std::size(kWebdingsRows)> kWebdings(kWebdingsRows);

constexpr SymbolTable kTables[] = {{"Symbol", kSymbol},
                                   {"Wingdings", kWingdings.entries},
                                   {"Wingdings 2", kWingdings2.entries},
                                   {"Wingdings 3", kWingdings3.entries},
                                   {"Webdings", kWebdings.entries}};

bool ascii_ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

const SymbolTable* symbol_font_by_name(std::string_view name) {
  std::string_view n = uni::trim(name);
  if (ascii_ieq(n, "symbol") || ascii_ieq(n, "symbol (pcl6)")) return &kTables[0];
  if (ascii_ieq(n, "wingdings")) return &kTables[1];
  if (ascii_ieq(n, "wingdings 2")) return &kTables[2];
  if (ascii_ieq(n, "wingdings 3")) return &kTables[3];
  if (ascii_ieq(n, "webdings")) return &kTables[4];
  return nullptr;
}

const SymbolTable* symbol_font_table(std::string_view font) {
  if (font.find(';') == std::string_view::npos) return symbol_font_by_name(font);
  while (true) {
    std::size_t k = font.find(';');
    std::string_view piece = uni::trim(font.substr(0, k));
    if (!piece.empty())
      if (const SymbolTable* t = symbol_font_by_name(piece)) return t;
    if (k == std::string_view::npos) return nullptr;
    font.remove_prefix(k + 1);
  }
}

namespace {
std::optional<char32_t> translate(const SymbolTable& t, char32_t code) {
  if (code >= 0xF020 && code <= 0xF0FF) code -= 0xF000;
  if (code == 0xAD || code < 0x20 || code > 0xFF) return std::nullopt;
  char32_t c = t.entries[code - 0x20];
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}
}  // namespace

std::optional<char32_t> symbol_char_to_unicode(std::string_view font, char32_t code) {
  const SymbolTable* t = symbol_font_table(font);
  if (!t) return std::nullopt;
  return translate(*t, code);
}

std::string symbol_text_to_unicode(std::string_view font, std::string_view text) {
  const SymbolTable* t = symbol_font_table(font);
  if (!t) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (char32_t c : uni::decode(text)) uni::append(out, translate(*t, c).value_or(c));
  return out;
}

}  // namespace loom::math
