// Paper sizes, rectangle outsets, rotation transforms and regional defaults.
#include "penloom/page_setup/paper.hpp"

#include "loom/base/ascii.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace penloom::page_setup {

namespace {

bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes one UTF-8 character at `i` (a stray byte counts as one character) and advances.
char32_t next_char(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t n = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 1;
  if (i + n > s.size()) n = 1;
  char32_t c = n == 1 ? b0 : (b0 & (0x7F >> n));
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      n = 1;
      c = b0;
      break;
    }
    c = (c << 6) | (b & 0x3F);
  }
  i += n;
  return c;
}

std::string_view trim(std::string_view s) {
  std::size_t a = 0;
  while (a < s.size()) {
    std::size_t j = a;
    if (!is_space(next_char(s, j))) break;
    a = j;
  }
  std::string_view rest = s.substr(a);
  // Trailing white space: find the end of the last character that is not white space.
  std::size_t end = 0, i = 0;
  while (i < rest.size()) {
    const char32_t c = next_char(rest, i);
    if (!is_space(c)) end = i;
  }
  return rest.substr(0, end);
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

bool is_c_or_posix(std::string_view s) { return s == "C" || s == "c" || loom::ascii_iequals(s, "POSIX"); }

constexpr std::string_view kLetterRegions[] = {"BZ", "CA", "CL", "CO", "CR", "GT", "MX",
                                               "NI", "PA", "PH", "PR", "SV", "US", "VE"};
bool letter_region(std::string_view r) {
  return std::find(std::begin(kLetterRegions), std::end(kLetterRegions), r) != std::end(kLetterRegions);
}
bool inch_region(std::string_view r) { return r == "LR" || r == "MM" || r == "US"; }

}  // namespace

const std::array<PaperSize, 12>& paper_sizes() {
  static const std::array<PaperSize, 12> kSizes = {{{"Letter", 612, 792},
                                                    {"Legal", 612, 1008},
                                                    {"Executive", 522, 756},
                                                    {"A3", 841.89f, 1190.55f},
                                                    {"A4", 595.28f, 841.89f},
                                                    {"A5", 419.53f, 595.28f},
                                                    {"B4 (JIS)", 728.5f, 1031.8f},
                                                    {"B5 (JIS)", 515.9f, 728.5f},
                                                    {"Tabloid", 792, 1224},
                                                    {"Statement", 396, 612},
                                                    {"Envelope #10", 297, 684},
                                                    {"Envelope DL", 311.8f, 623.6f}}};
  return kSizes;
}

std::optional<PaperSize> paper_size_by_name(std::string_view name) {
  name = trim(name);
  for (const auto& p : paper_sizes())
    if (loom::ascii_iequals(name, p.name)) return p;
  return std::nullopt;
}

Rect rect_outset(Rect r, float amount) {
  const float k = std::isfinite(amount) ? amount : 0.0f;
  float left = r.x - k, top = r.y - k, right = r.x + r.width + k, bottom = r.y + r.height + k;
  if (right < left) left = right = 0.5f * left + 0.5f * right;
  if (bottom < top) top = bottom = 0.5f * top + 0.5f * bottom;
  Rect out{left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f)};
  for (float* v : {&out.x, &out.y, &out.width, &out.height})
    if (!std::isfinite(*v)) *v = 0;
  return out;
}

Affine rotation_flip_transform(ObjectRotation rot, float cx, float cy) {
  float angle = 0;
  if (std::isfinite(rot.degrees)) {
    float r = std::fmod(rot.degrees, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 0 && r < 360) angle = r * 0.017453292f;
  }
  const float sx = rot.flip_h ? -1.0f : 1.0f, sy = rot.flip_v ? -1.0f : 1.0f;
  const float cs = std::cos(angle), sn = std::sin(angle);
  if (!std::isfinite(cx)) cx = 0;
  if (!std::isfinite(cy)) cy = 0;
  Affine t;
  t.a = sx * cs;
  t.b = sx * sn;
  t.c = -sy * sn;
  t.d = sy * cs;
  t.e = cx - (cx * t.a + cy * t.c);
  t.f = cy - (cx * t.b + cy * t.d);
  return t;
}

Locale locale_default_en_us() { return Locale{}; }

Locale locale_parse(std::string_view text) {
  // The first 64 characters.
  std::size_t i = 0, chars = 0;
  while (i < text.size() && chars < 64) {
    next_char(text, i);
    ++chars;
  }
  text = text.substr(0, i);
  text = text.substr(0, text.find_first_of("@."));
  text = trim(text);
  if (text.empty() || is_c_or_posix(text)) return locale_default_en_us();
  std::vector<std::string_view> tags;
  std::size_t pos = 0;
  for (;;) {
    std::size_t sep = text.find_first_of("-_", pos);
    tags.push_back(text.substr(pos, sep == std::string_view::npos ? std::string_view::npos : sep - pos));
    if (sep == std::string_view::npos) break;
    pos = sep + 1;
  }
  const std::string_view lang = tags[0];
  if (lang.size() < 2 || lang.size() > 3 || !std::all_of(lang.begin(), lang.end(), alpha)) return locale_default_en_us();
  Locale out;
  out.language.clear();
  for (char c : lang) out.language += lower(c);
  out.region.clear();
  for (std::size_t k = 1; k < tags.size(); ++k) {
    const std::string_view t = tags[k];
    if (t.size() == 1) break;
    if (t.size() == 2 && alpha(t[0]) && alpha(t[1])) {
      out.region = {upper(t[0]), upper(t[1])};
      break;
    }
    if (t.size() == 3 && std::all_of(t.begin(), t.end(), digit)) {
      out.region = std::string(t);
      break;
    }
  }
  if (out.region.empty() && out.language == "en") out.region = "US";
  return out;
}

bool locale_text_is_usable(std::string_view text) {
  text = trim(text);
  return !(text.empty() || is_c_or_posix(text) || text.starts_with("C."));
}

Locale locale_with_overrides(Locale locale, std::optional<std::string_view> paper,
                             std::optional<std::string_view> units) {
  if (paper)
    locale.paper = letter_region(locale_parse(*paper).region) ? PaperPreference::Letter : PaperPreference::A4;
  if (units) locale.units = inch_region(locale_parse(*units).region) ? UnitsPreference::Inches : UnitsPreference::Metric;
  return locale;
}

PaperSize default_paper_for_region(const Locale& l) {
  const bool letter = l.paper == PaperPreference::Letter ||
                      (l.paper == PaperPreference::FromRegion && letter_region(l.region));
  return paper_sizes()[letter ? 0 : 4];
}

bool locale_uses_inches(const Locale& l) {
  return l.units == UnitsPreference::Inches || (l.units == UnitsPreference::FromRegion && inch_region(l.region));
}

char locale_decimal_separator(const Locale& l) {
  static constexpr std::string_view kComma[] = {"af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et",
                                                "eu", "fi", "fo", "fr", "gl", "hr", "hu", "hy", "id", "is", "it", "ka",
                                                "kk", "ky", "lb", "lt", "lv", "mk", "nb", "nl", "nn", "no", "pl", "pt",
                                                "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "uz", "vi"};
  static constexpr std::string_view kEnComma[] = {"AR", "AT", "BE", "BG", "BO", "BR", "CL", "CO", "CZ", "DE", "DK",
                                                  "EC", "EE", "ES", "FI", "FR", "GR", "HR", "HU", "ID", "IS", "IT",
                                                  "LT", "LU", "LV", "NL", "NO", "PL", "PT", "PY", "RO", "RS", "RU",
                                                  "SE", "SI", "SK", "TR", "UA", "UY", "VE", "VN", "ZA"};
  static constexpr std::string_view kEsPoint[] = {"419", "CU", "DO", "GT", "HN", "MX", "NI", "PA", "PE", "PR", "SV", "US"};
  auto in = [](const auto& table, std::string_view v) { return std::find(std::begin(table), std::end(table), v) != std::end(table); };
  const std::string& lang = l.language;
  const std::string& r = l.region;
  if (in(kComma, lang)) {
    if (lang == "de" && (r == "CH" || r == "LI")) return '.';
    if (lang == "it" && r == "CH") return '.';
    if (lang == "es" && in(kEsPoint, r)) return '.';
    return ',';
  }
  if (lang == "en" && in(kEnComma, r)) return ',';
  return '.';
}

Locale locale_from_environment(const std::function<std::optional<std::string>(std::string_view)>& getenv) {
  auto usable = [&](std::string_view name) -> std::optional<std::string> {
    auto v = getenv(name);
    if (v && locale_text_is_usable(*v)) return v;
    return std::nullopt;
  };
  if (auto v = usable("PENLOOM_REGION")) return locale_parse(*v);
  if (auto v = usable("LC_ALL")) return locale_parse(*v);
  Locale base = locale_default_en_us();
  if (auto v = usable("LC_NUMERIC"))
    base = locale_parse(*v);
  else if (auto l = usable("LANG"))
    base = locale_parse(*l);
  auto paper = usable("LC_PAPER");
  auto units = usable("LC_MEASUREMENT");
  return locale_with_overrides(std::move(base), paper ? std::optional<std::string_view>(*paper) : std::nullopt,
                               units ? std::optional<std::string_view>(*units) : std::nullopt);
}

}  // namespace penloom::page_setup
