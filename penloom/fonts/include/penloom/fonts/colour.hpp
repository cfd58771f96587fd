#pragma once
// Colour glyph gradient stops: palette entries resolved, stop alpha folded in, ordered by offset.

#include <array>
#include <cstdint>
#include <span>
#include <variant>
#include <optional>
#include <vector>

#include <penloom/fonts/font_face.hpp>

namespace penloom::fonts {

struct ColourStop {
  float offset = 0;
  uint16_t palette_index = 0;
  float alpha = 1;
};

// A palette record as the table stores it: blue, green, red, alpha.
using PaletteColour = std::array<uint8_t, 4>;

// A palette colour with the stop's alpha folded in.
struct SolidStopColor {
  PaletteColour bgra{};
  bool operator==(const SolidStopColor&) const = default;
};
// The text's foreground colour at an alpha.
struct ForegroundStopColor {
  float alpha = 1;
  bool operator==(const ForegroundStopColor&) const = default;
};
struct StopColor {
  using Solid = SolidStopColor;
  using Foreground = ForegroundStopColor;
  std::variant<Solid, Foreground> value;
  bool operator==(const StopColor&) const = default;
};

struct GradientStop {
  float offset = 0;
  StopColor color;
  bool operator==(const GradientStop&) const = default;
};

std::vector<GradientStop> gradient_stops_resolve(std::span<const ColourStop> stops, std::span<const PaletteColour> palette);

// ---- recorded colour glyphs ----

// A colour of a recording: the text colour at an opacity, or explicit red, green, blue, alpha.
struct PaintForeground {
  float alpha = 1;
  bool operator==(const PaintForeground&) const = default;
};
struct PaintRgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const PaintRgba&) const = default;
};
struct PaintColor {
  using Foreground = PaintForeground;
  using Rgba = PaintRgba;
  std::variant<Foreground, Rgba> value;
  bool operator==(const PaintColor&) const = default;
};
struct PaintStop {
  PaintColor color;
  float offset = 0;
  bool operator==(const PaintStop&) const = default;
};

namespace paint {
struct Solid { PaintColor color; };
struct LinearGradient { std::vector<PaintStop> stops; double x0, y0, x1, y1; uint8_t extend; };
struct RadialGradient { std::vector<PaintStop> stops; double x0, y0, r0, x1, y1, r1; uint8_t extend; };
struct SweepGradient { std::vector<PaintStop> stops; double cx, cy, start_angle, end_angle; uint8_t extend; };
struct PushTransform { double xx, yx, xy, yy, dx, dy; };
struct PopTransform {};
struct PushClip { GlyphPath path; };
struct PopClip {};
struct PushLayer { uint8_t mode; };
struct PopLayer {};
}  // namespace paint

using PaintCommand = std::variant<paint::Solid, paint::LinearGradient, paint::RadialGradient, paint::SweepGradient,
                                  paint::PushTransform, paint::PopTransform, paint::PushClip, paint::PopClip,
                                  paint::PushLayer, paint::PopLayer>;

// A brush of the colour table: stops are (offset, palette index, alpha).
struct Brush {
  enum class Kind : uint8_t { Solid, Linear, Radial, Sweep } kind = Kind::Solid;
  uint16_t palette_index = 0;
  float alpha = 1;
  std::vector<ColourStop> stops;
  std::array<double, 6> geometry{};  // linear: x0 y0 x1 y1; radial: x0 y0 r0 x1 y1 r1; sweep: cx cy start end
  uint8_t extend = 0;
};

// Records one colour glyph's paint operations within fixed limits (20,000 commands; 65,536 clip
// path elements and colour stops together). A recording that breaks a limit or is unbalanced
// closes to nothing.
class PaintRecorder {
 public:
  // The palette in red, green, blue, alpha order.
  PaintRecorder(const FontFace& face, std::vector<std::array<uint8_t, 4>> palette);
  void push_transform(double xx, double yx, double xy, double yy, double dx, double dy);
  void pop_transform();
  void push_clip_glyph(uint32_t glyph);
  void push_clip_box(double x_min, double y_min, double x_max, double y_max);
  void pop_clip();
  void fill(const Brush& brush);
  void fill_glyph(uint32_t glyph, const std::optional<std::array<double, 6>>& brush_transform, const Brush& brush);
  void push_layer(uint8_t mode);
  void pop_layer();
  std::optional<std::vector<PaintCommand>> finish();
  bool failed() const { return failed_; }

 private:
  void record(PaintCommand command);
  PaintColor resolve(uint16_t palette_index, float alpha) const;
  const FontFace& face_;
  std::vector<std::array<uint8_t, 4>> palette_;
  std::vector<PaintCommand> commands_;
  uint64_t budget_used_ = 0;
  bool failed_ = false;
};

inline constexpr size_t PAINT_COMMAND_LIMIT = 20'000;
inline constexpr uint64_t PAINT_ELEMENT_BUDGET = 65'536;

// A bitmap glyph placed in font units (y pointing down).
struct BitmapGlyphImage {
  enum class Kind : uint8_t { Bgra, Png } kind = Kind::Bgra;
  std::vector<uint8_t> data;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  uint32_t width = 0, height = 0;
  float ppem_y = 0;
};

// One glyph of a bitmap strike, as the strike reader gives it.
struct StrikeGlyph {
  enum class Format : uint8_t { Bgra, Png, Mask } format = Format::Bgra;
  std::vector<uint8_t> data;
  uint32_t width = 0, height = 0;
  float ppem_x = 0, ppem_y = 0;
  double outer_x = 0, outer_y = 0;  // font units
  double inner_x = 0, inner_y = 0;  // pixels
  bool bottom_left_origin = false;
};
std::optional<BitmapGlyphImage> bitmap_glyph_image(const StrikeGlyph& glyph, double units_per_em);

struct ColourGlyph {
  std::variant<std::monostate, std::vector<PaintCommand>, BitmapGlyphImage> value;
};
// The colour form of a glyph at a size in pixels per em: a paint recording, a bitmap, or nothing.
ColourGlyph colour_glyph(const FontFace& face, uint32_t glyph, float size);

}  // namespace penloom::fonts
