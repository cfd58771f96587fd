#include "penloom/pdf/metafile.hpp"

#include <algorithm>
#include <cmath>

#include <loom/metafile/painter.hpp>

namespace penloom::pdf {

namespace mf = loom::metafile;

std::pair<std::optional<loom::Arc<loom::pdf::Image>>, uint32_t> pdf_metafile_item_image(MetafileBitmapCache& cache,
                                                                                         const mf::DrawingItem& item) {
  if (auto* fill = std::get_if<mf::ImageFillItem>(&item)) {
    const mf::PatternImage* key = fill->pattern.get();
    if (auto it = cache.find(key); it != cache.end()) return {it->second.image, it->second.colour};
    const mf::PatternImage& p = *fill->pattern;
    std::optional<loom::Arc<loom::pdf::Image>> image;
    uint64_t need = 0;
    bool sized = p.width && p.height && !__builtin_mul_overflow(static_cast<uint64_t>(p.width), p.height, &need) &&
                 !__builtin_mul_overflow(need, 4, &need) && need == p.pixels.size();
    if (sized) image = loom::pdf::Image::rgba(p.width, p.height, p.pixels);
    uint64_t sr = 0, sg = 0, sb = 0, sa = 0, n = p.pixels.size() / 4;
    for (uint64_t i = 0; i < n; ++i) {
      uint64_t a = p.pixels[4 * i + 3];
      sr += p.pixels[4 * i] * a, sg += p.pixels[4 * i + 1] * a, sb += p.pixels[4 * i + 2] * a, sa += a;
    }
    uint32_t colour = 0;
    if (sa)
      colour = static_cast<uint32_t>(sr / sa) | static_cast<uint32_t>(sg / sa) << 8 | static_cast<uint32_t>(sb / sa) << 16 |
               static_cast<uint32_t>(sa / n) << 24;
    cache.emplace(key, MetafileBitmapEntry{fill->pattern, image, colour});
    return {image, colour};
  }
  if (auto* bmp = std::get_if<mf::BitmapItem>(&item)) {
    if (bmp->width >= 1 && bmp->width <= MAX_METAFILE_BITMAP_SIDE && bmp->height >= 1 &&
        bmp->height <= MAX_METAFILE_BITMAP_SIDE && bmp->pixels.size() == static_cast<uint64_t>(bmp->width) * bmp->height * 4)
      return {loom::pdf::Image::rgba(bmp->width, bmp->height, bmp->pixels), 0};
  }
  return {std::nullopt, 0};
}

MetafileImages pdf_metafile_images(const mf::MetafileDrawing& drawing) {
  MetafileBitmapCache cache;
  MetafileImages out;
  for (const auto& item : drawing.items) {
    auto [image, colour] = pdf_metafile_item_image(cache, item);
    out.images.push_back(std::move(image));
    out.colours.push_back(colour);
  }
  return out;
}

namespace {

void append(loom::pdf::Canvas& c, const mf::GeomPath& path) {
  for (const auto& e : path) {
    switch (e.kind) {
      case mf::GeomKind::Move: c.move_to(e.p[0].x, e.p[0].y); break;
      case mf::GeomKind::Line: c.line_to(e.p[0].x, e.p[0].y); break;
      case mf::GeomKind::Cubic: c.cubic_to(e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y); break;
      case mf::GeomKind::Close: c.close_path(); break;
    }
  }
}

loom::pdf::FillRule rule(uint8_t r) { return r == 1 ? loom::pdf::FillRule::EvenOdd : loom::pdf::FillRule::NonZero; }

void apply_clip(loom::pdf::Canvas& c, const mf::CommandClip& clip) {
  for (const auto& p : clip.clip_paths) {
    append(c, p->path);
    c.clip(rule(p->fill_rule));
  }
  if (clip.clip_rect_path) {
    append(c, **clip.clip_rect_path);
    c.clip();
  }
}

}  // namespace

void pdf_paint_metafile(loom::pdf::Canvas& c, const mf::MetafileDrawing& drawing, const MetafileImages& images, double x,
                        double y, double w, double h, const std::array<float, 4>& crop, float opacity,
                        const MetafileTextPainter& text) {
  auto commands = mf::paint_drawing(drawing, mf::Rect{x, y, x + w, y + h}, crop);
  const float base = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
  for (const auto& command : commands) {
    c.save();
    std::visit(
        [&](const auto& cmd) {
          using T = std::decay_t<decltype(cmd)>;
          apply_clip(c, cmd.clip);
          if constexpr (std::is_same_v<T, mf::PaintPath>) {
            float fa = cmd.fill ? base * cmd.fill->a / 255.0f : 1, sa = cmd.stroke ? base * cmd.stroke_color.a / 255.0f : 1;
            if (fa < 1 || sa < 1) c.set_opacity(fa, sa);
            if (cmd.fill) c.set_fill({cmd.fill->r, cmd.fill->g, cmd.fill->b});
            if (cmd.stroke) {
              c.set_stroke({cmd.stroke_color.r, cmd.stroke_color.g, cmd.stroke_color.b});
              c.set_line_width(cmd.stroke_width);
              // The metafile's caps and joins: 0 round, 1 square or bevel, 2 flat or miter.
              c.set_line_cap(cmd.line_cap == 0 ? loom::pdf::LineCap::Round
                             : cmd.line_cap == 1 ? loom::pdf::LineCap::Square
                                                 : loom::pdf::LineCap::Butt);
              c.set_line_join(cmd.line_join == 0 ? loom::pdf::LineJoin::Round
                              : cmd.line_join == 1 ? loom::pdf::LineJoin::Bevel
                                                   : loom::pdf::LineJoin::Miter);
              if (!cmd.dashes.empty()) {
                std::vector<double> d(cmd.dashes.begin(), cmd.dashes.end());
                c.set_dash(d, 0);
              }
            }
            if (cmd.fill || cmd.stroke) append(c, cmd.path);
            if (cmd.fill && cmd.stroke) c.fill_stroke(rule(cmd.fill_rule));
            else if (cmd.fill) c.fill(rule(cmd.fill_rule));
            else if (cmd.stroke) c.stroke();
          } else if constexpr (std::is_same_v<T, mf::PaintBitmap>) {
            if (cmd.item_index < images.images.size() && images.images[cmd.item_index]) {
              if (base < 1) c.set_opacity(base, base);
              // The unit square's first row sits at v = 1: flip v onto the placement's b axis.
              c.draw_image_matrix(*images.images[cmd.item_index], cmd.a.x, cmd.a.y, -cmd.b.x, -cmd.b.y,
                                  cmd.origin.x + cmd.b.x, cmd.origin.y + cmd.b.y);
            }
          } else if constexpr (std::is_same_v<T, mf::PaintPattern>) {
            // Pattern fills are drawn in the pattern's average colour.
            uint32_t colour = cmd.item_index < images.colours.size() ? images.colours[cmd.item_index] : 0;
            float a = base * static_cast<float>(colour >> 24) / 255.0f;
            if (a > 0) {
              if (a < 1) c.set_opacity(a, 1);
              c.set_fill({static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour >> 16)});
              append(c, cmd.path);
              c.fill(rule(cmd.fill_rule));
            }
          } else if constexpr (std::is_same_v<T, mf::PaintText>) {
            if (!text || cmd.item_index >= drawing.items.size()) return;
            auto* item = std::get_if<mf::TextItem>(&drawing.items[cmd.item_index]);
            if (!item) return;
            if (cmd.kind == 1) {
              c.rect(cmd.clip_box[0], cmd.clip_box[1], cmd.clip_box[2] - cmd.clip_box[0], cmd.clip_box[3] - cmd.clip_box[1]);
              c.clip();
            }
            if (base < 1) c.set_opacity(base, base);
            text(*item->run, cmd);
          }
        },
        command);
    c.restore();
  }
}

}  // namespace penloom::pdf
