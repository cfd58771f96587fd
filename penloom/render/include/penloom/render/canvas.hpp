#pragma once
// The raster canvas the page painters draw into. Drawing is recorded (transform, paint, stroke,
// fills, strokes, layers) and rasterised afterwards into premultiplied RGBA8: the page is cut
// into bands of a fixed height, and the workers replay the same recording into the bands in
// turn with cairo, each drawing command only where its device rows meet the band. The cut does
// not depend on the number of workers, so neither do the pixels.
//
// Recording costs a copy of each path; pixel memory is only the caller's output buffer (cairo
// draws into it in place) plus a group surface per open layer while replaying.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "loom/base/arc.hpp"
#include "loom/geometry/path.hpp"

namespace penloom::render {

// Premultiplied RGBA8 pixels, width and height 1..65535.
struct Pixmap {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // rows top to bottom, no gaps
};

struct PaintStop {
  float offset = 0;
  std::array<float, 4> rgba{};  // straight colour, fractions
};
struct SolidPaint {
  std::array<float, 4> rgba{0, 0, 0, 1};
};
struct LinearPaint {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::vector<PaintStop> stops;
  uint8_t extend = 0;  // 0 pad, 1 repeat, 2 reflect
};
struct RadialPaint {
  double cx = 0, cy = 0, r = 0;
  std::vector<PaintStop> stops;
};
struct ImagePaint {
  loom::Arc<Pixmap> pixmap;
  // Maps image pixels to user space (the canvas transform then applies).
  loom::geometry::Affine paint_transform;
  bool repeat = false;   // tiles repeat; otherwise the border pixels extend
  bool nearest = false;  // nearest-pixel sampling; otherwise bilinear
};
// A sweep (conic) gradient about a centre from `start` to `end` radians; colours are held
// before the start and after the end.
struct SweepPaint {
  double cx = 0, cy = 0, start = 0, end = 0;
  std::vector<PaintStop> stops;
};
// Radial gradients with two circles (start centre and radius to end centre and radius).
struct TwoCirclePaint {
  double x0 = 0, y0 = 0, r0 = 0, x1 = 0, y1 = 0, r1 = 0;
  std::vector<PaintStop> stops;
  uint8_t extend = 0;  // 0 pad, 1 repeat, 2 reflect
};
using Paint = std::variant<SolidPaint, LinearPaint, RadialPaint, ImagePaint, SweepPaint, TwoCirclePaint>;

// How a layer is composited onto what lies under it, numbered as colour-font composite modes
// (0 clear, 1 source, 2 destination, 3 source over, ... 27 luminosity; above 27 source over).
using Composite = uint8_t;
inline constexpr Composite COMPOSITE_SOURCE_OVER = 3;

enum class LineJoin : uint8_t { Miter, Round, Bevel };
enum class LineCap : uint8_t { Butt, Square, Round };
enum class FillRule : uint8_t { NonZero, EvenOdd };

struct Stroke {
  double width = 1;
  LineJoin join = LineJoin::Miter;
  LineCap cap = LineCap::Butt;
  double miter_limit = 4;
  std::vector<double> dashes;
  double dash_offset = 0;
};

class RasterCanvas {
 public:
  // workers 0 or 1: rasterise on the calling thread.
  RasterCanvas(uint16_t width, uint16_t height, unsigned workers);
  ~RasterCanvas();
  RasterCanvas(const RasterCanvas&) = delete;
  RasterCanvas& operator=(const RasterCanvas&) = delete;

  uint16_t width() const { return width_; }
  uint16_t height() const { return height_; }
  unsigned workers() const { return workers_; }
  // Back to an empty recording of a new size with the default state.
  void reset(uint16_t width, uint16_t height);

  void set_transform(const loom::geometry::Affine& t);
  const loom::geometry::Affine& transform() const { return transform_; }
  void set_paint(Paint paint);
  void set_image(const ImagePaint& image);
  void set_solid(float r, float g, float b, float a) { set_paint(SolidPaint{{r, g, b, a}}); }
  void set_stroke(Stroke stroke);
  void fill_path(const loom::geometry::Path& path, FillRule rule = FillRule::NonZero);
  void fill_rect(double x, double y, double w, double h);
  void stroke_path(const loom::geometry::Path& path);
  // A layer: what is drawn until the matching pop is clipped to `clip` (in the current
  // transform) and composited with `opacity`.
  void push_layer(std::optional<loom::geometry::Path> clip, float opacity,
                  Composite composite = COMPOSITE_SOURCE_OVER, FillRule clip_rule = FillRule::NonZero);
  void pop_layer();
  size_t open_layers() const { return open_layers_; }
  // Commands recorded so far (drawing, state and layer changes).
  size_t recorded() const;

  // Rasterises the recording into `out` (width * height * 4 bytes, premultiplied RGBA8 over
  // what `out` holds: pass zeros for a transparent start). Layers still open are closed.
  void rasterise(std::span<uint8_t> out) const;

  struct Recording;

 private:
  std::pair<double, double> device_rows(const loom::geometry::Path& path, double reach) const;

  uint16_t width_, height_;
  unsigned workers_;
  loom::geometry::Affine transform_;
  Stroke stroke_;
  size_t open_layers_ = 0;
  std::unique_ptr<Recording> rec_;
};

}  // namespace penloom::render
