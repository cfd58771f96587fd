#pragma once
// Rendering small scenes for the paint tables: a white canvas, one painting call, its pixels.

#include <cstdint>
#include <vector>

#include "penloom/render/canvas.hpp"
#include "penloom/render/painter.hpp"

namespace penloom::render::testing {

struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // premultiplied
  const uint8_t* at(uint32_t x, uint32_t y) const { return &rgba[(size_t(y) * width + x) * 4]; }
  // 0 for white, 255 for black, by the first channel.
  int ink(uint32_t x, uint32_t y) const { return 255 - at(x, y)[0]; }
  bool operator==(const Picture&) const = default;
};

inline Picture paint(const DrawList& items, uint32_t w, uint32_t h, double scale = 1,
                     const MediaStore& media = {}, const RenderOptions& options = {}, unsigned workers = 1,
                     bool* text_drawn = nullptr) {
  RasterCanvas canvas(uint16_t(w), uint16_t(h), workers);
  canvas.set_solid(1, 1, 1, 1);
  canvas.fill_rect(0, 0, w, h);
  PaintCall call{canvas, media, fonts::fontdb_global(), options, false, 0};
  loom::geometry::Affine t = loom::geometry::Affine::scale(scale, scale);
  loom::geometry::Rect visible{-40, -40, w / scale + 40, h / scale + 40};
  for (const auto& op : items) paint_display_item(call, op, t, visible);
  Picture out{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
  canvas.rasterise(out.rgba);
  if (text_drawn) *text_drawn = call.text_drawn;
  return out;
}

}  // namespace penloom::render::testing
