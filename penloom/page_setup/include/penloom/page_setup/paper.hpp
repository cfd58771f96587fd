#pragma once
// Paper sizes, page geometry and regional defaults (paper, units, decimal separator) from locale
// texts such as en_US.UTF-8, de-CH or es_419. Everything is in points, as 32-bit floats; every
// operation is pure and never fails: unreadable locale texts fall back to en-US.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace penloom::page_setup {

struct PaperSize {
  std::string_view name;
  float width = 0, height = 0;  // portrait
};
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};
struct ObjectRotation {
  float degrees = 0;  // clockwise, y down
  bool flip_h = false, flip_v = false;
};
// (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// The twelve named sizes, in table order.
const std::array<PaperSize, 12>& paper_sizes();
// Trimmed, ASCII letters without regard to case, the whole name.
std::optional<PaperSize> paper_size_by_name(std::string_view name);
Rect rect_outset(Rect rect, float amount);
// Mirrors, then rotates content about (cx, cy).
Affine rotation_flip_transform(ObjectRotation rotation, float cx, float cy);

enum class PaperPreference : uint8_t { A4 = 0, Letter = 1, FromRegion = 2 };
enum class UnitsPreference : uint8_t { Metric = 0, Inches = 1, FromRegion = 2 };

struct Locale {
  std::string language = "en";  // 2 or 3 lower-case letters
  std::string region = "US";    // 2 upper-case letters, 3 digits, or empty
  PaperPreference paper = PaperPreference::FromRegion;
  UnitsPreference units = UnitsPreference::FromRegion;
};

Locale locale_default_en_us();
Locale locale_parse(std::string_view text);
bool locale_text_is_usable(std::string_view text);
Locale locale_with_overrides(Locale locale, std::optional<std::string_view> paper, std::optional<std::string_view> units);
PaperSize default_paper_for_region(const Locale& locale);
bool locale_uses_inches(const Locale& locale);
char locale_decimal_separator(const Locale& locale);

// The locale of this process from its environment, standing in for the user locale of the
// desktop: PENLOOM_REGION, else LC_ALL, each used as it is; else a base from LC_NUMERIC, else
// LANG, with LC_PAPER and LC_MEASUREMENT as overrides. Unusable values (empty, C, POSIX, C.*)
// are passed over. `getenv` answers a variable's value or nothing.
Locale locale_from_environment(const std::function<std::optional<std::string>(std::string_view)>& getenv);

}  // namespace penloom::page_setup
