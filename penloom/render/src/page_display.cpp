#include "penloom/render/page_display.hpp"

#include "penloom/render/drawing.hpp"

#include <algorithm>
#include <cmath>

namespace penloom::render {

namespace lay = penloom::layout;

namespace {

Rgb colour_of(const doc::Color& c) {
  if (auto* rgb = std::get_if<doc::ColorRgb>(&c)) return rgb->value;
  return {0, 0, 0};
}

// An inline picture or shape standing on the baseline at `left`, wrapped in its rotation.
void paint_inline_object(const doc::InlineObject& object, float left, float baseline, float opacity, DrawList& out) {
  auto size = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 4000.0f) : 0.0f; };
  if (const auto* img = std::get_if<doc::object::Image>(&object.value)) {
    if (img->float_.hidden) return;
    float w = size(img->w), h = size(img->h);
    Image op;
    op.media = img->media;
    op.alt_text = img->alt;
    op.x = left, op.y = baseline - h, op.w = w, op.h = h;
    op.crop_left = img->crop[0], op.crop_top = img->crop[1], op.crop_right = img->crop[2], op.crop_bottom = img->crop[3];
    const int32_t t = img->fx.transparency;
    op.opacity = opacity * (1 - float(std::clamp(t, 0, 100'000)) / 100'000);
    op.brightness = img->fx.bright, op.contrast = img->fx.contrast, op.transparency = t;
    DrawList items;
    items.push_back(std::move(op));
    draw_push_transformed(img->float_.rot, img->float_.flipH, img->float_.flipV, left, baseline - h, w, h,
                          std::move(items), out);
  } else if (const auto* shape = std::get_if<doc::object::Shape>(&object.value)) {
    if (shape->float_.hidden) return;
    float w = size(shape->w), h = size(shape->h);
    ShapeView v;
    v.x = left, v.y = baseline - h, v.w = w, v.h = h;
    v.kind = shape->kind;
    v.fill = shape->fill;
    v.stroke = shape->stroke;
    v.stroke_width = shape->stroke_width;
    v.freeform = shape->freeform ? &*shape->freeform : nullptr;
    v.extra = &shape->extra;
    v.effects = shape->effects.value_or(doc::ShapeEffects{});
    DrawList items;
    draw_shape(v, false, items);
    draw_push_transformed(shape->float_.rot, shape->float_.flipH, shape->float_.flipV, v.x, v.y, w, h,
                          std::move(items), out);
  }
}

}  // namespace

void paint_lines(const doc::Document& document, const lay::item::Paragraph& item, float opacity, DrawList& out) {
  const lay::ParaLines& pl = *item.layout;
  // The text the glyphs show: the paragraph's own, or the line layout's for text no story holds.
  const doc::Paragraph* para = document.paragraph_at(item.story, item.path);
  const std::string& source = para ? para->text : pl.text;
  if (!pl.layout || pl.lines.empty() || item.first_line >= pl.lines.size()) return;
  const lay::ParaLayout& p = **pl.layout;
  const float first_top = pl.lines[item.first_line].top;
  DrawList backgrounds, text, decorations;
  for (uint64_t li = item.first_line; li < std::min<uint64_t>(item.end_line, p.lines.size()); ++li) {
    const lay::ParaLine& line = p.lines[li];
    const float top = item.y + (line.top - first_top);
    const float baseline = item.y + (line.baseline - first_top);
    Glyphs run;
    uint32_t run_font = UINT32_MAX;
    auto flush = [&] {
      if (!run.glyphs.empty()) text.push_back(std::move(run));
      run = Glyphs{};
      run_font = UINT32_MAX;
    };
    auto start_run = [&](uint32_t font_index) {
      const lay::ItemFont& f = p.fonts[font_index];
      run.face = f.face;
      run.size = f.size;
      run.opacity = opacity;
      run.synthetic_bold = f.synthetic_bold;
      run.synthetic_italic = f.synthetic_italic;
      if (f.run_style < p.run_styles.size()) run.colour = colour_of(p.run_styles[f.run_style]->color);
      run_font = font_index;
    };
    // List label on the paragraph's first line.
    if (li == 0 && p.label && p.label->font < p.fonts.size()) {
      start_run(p.label->font);
      for (uint32_t g = p.label->glyph_start; g < std::min<uint32_t>(p.label->glyph_end, p.glyphs.size()); ++g)
        run.glyphs.push_back({p.glyphs[g].glyph, item.x + p.label->x + p.glyphs[g].x, baseline - p.glyphs[g].y});
      flush();
    }
    for (uint32_t k = line.first_item; k < std::min<uint32_t>(line.end_item, p.items.size()); ++k) {
      const lay::LayoutItem& it = p.items[k];
      uint32_t rel = k - line.first_item;
      if (rel >= line.item_xs.size() || it.font >= p.fonts.size()) continue;
      if (it.kind == lay::LayoutItemKind::ignored) continue;
      const float left = item.x + line.item_xs[rel];
      if (it.kind == lay::LayoutItemKind::object) {
        if (para && it.object_index < para->objects.size() && it.width > 0)
          paint_inline_object(para->objects[it.object_index], left, baseline, opacity, text);
        continue;
      }
      const lay::ItemFont& f = p.fonts[it.font];
      const doc::CharFormat* props = f.run_style < p.run_styles.size() ? &*p.run_styles[f.run_style] : nullptr;
      if (props && props->highlight && it.width > 0)
        backgrounds.push_back(FillRect{left, top, it.width, line.height, opacity, *props->highlight, 1});
      if (props && it.width > 0 && it.kind != lay::LayoutItemKind::tab) {
        Rgb c = colour_of(props->color);
        float thickness = std::max(f.size / 18, 0.25f);
        if (props->underline != doc::Underline::none)
          decorations.push_back(Line{std::nullopt, left, baseline + f.size * 0.12f, left + it.width,
                                     baseline + f.size * 0.12f, thickness, opacity, 0,
                                     props->underlineColor.value_or(c)});
        if (props->strike || props->doubleStrike)
          decorations.push_back(Line{std::nullopt, left, baseline - f.size * 0.28f, left + it.width,
                                     baseline - f.size * 0.28f, thickness, opacity, uint8_t(props->doubleStrike ? 3 : 0),
                                     c});
      }
      if (it.glyph_start >= it.glyph_end) continue;
      if (run_font != it.font) {
        flush();
        start_run(it.font);
      }
      // Each glyph keeps the byte range of the characters its item shows, within the run's text.
      uint32_t from = std::min<uint32_t>(it.start, uint32_t(source.size()));
      uint32_t to = std::min<uint32_t>(std::max(it.end, it.start), uint32_t(source.size()));
      uint32_t at = uint32_t(run.text.size());
      run.text.append(source, from, to - from);
      for (uint32_t g = it.glyph_start; g < std::min<uint32_t>(it.glyph_end, p.glyphs.size()); ++g) {
        run.glyphs.push_back({p.glyphs[g].glyph, left + p.glyphs[g].x, baseline - p.glyphs[g].y});
        run.clusters.push_back({at, at + (to - from)});
      }
    }
    if (line.hyphen && line.hyphen->font < p.fonts.size() && !line.item_xs.empty()) {
      flush();
      start_run(line.hyphen->font);
      run.glyphs.push_back({line.hyphen->glyph, item.x + line.item_xs.back(), baseline});
    }
    flush();
  }
  for (auto* list : {&backgrounds, &text, &decorations})
    for (auto& op : *list) out.push_back(std::move(op));
}

void paint_page_item(const doc::Document& document, const lay::PageItem& item, float opacity, DrawList& out) {
  std::visit(
      [&](const auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, lay::item::Paragraph>) {
          if (it.rotation == 0) {
            paint_lines(document, it, opacity, out);
          } else {
            // Turned lines are painted about their item's origin and turned as one group.
            lay::item::Paragraph local = it;
            local.x = 0, local.y = 0;
            VerticalText turned{{}, it.x, it.y, it.rotation};
            paint_lines(document, local, opacity, turned.items);
            out.push_back(std::move(turned));
          }
        } else if constexpr (std::is_same_v<T, lay::item::Rect>) {
          out.push_back(FillRect{it.x, it.y, it.w, it.h, opacity, {0, 0, 0}, 0});
        } else if constexpr (std::is_same_v<T, lay::item::Line>) {
          out.push_back(Line{std::nullopt, it.x1, it.y1, it.x2, it.y2, std::max(it.width, 0.25f), opacity, 0, {0, 0, 0}});
        }
      },
      item.value);
}

PageLayers page_display_layers(const doc::Document& document, const lay::LaidOutPage& page, const PaintOptions& options) {
  PageLayers layers;
  layers.header_footer.opacity = options.fade_header_footer ? FADED_LAYER_OPACITY : 1.0f;
  layers.body.opacity = options.fade_body ? FADED_LAYER_OPACITY : 1.0f;
  for (const auto* list : {&page.header_items, &page.footer_items})
    for (const auto& item : *list) paint_page_item(document, item, 1, layers.header_footer.items);
  for (const auto& item : page.items) paint_page_item(document, item, 1, layers.body.items);
  return layers;
}

RenderPage render_page_of(const doc::Document& document, const lay::LaidOutPage& page, const PaintOptions& options) {
  RenderPage out;
  out.width = page.width;
  out.height = page.height;
  out.centre_box = {page.body_x, page.body_y, page.body_w, page.body_h};
  out.layers = page_display_layers(document, page, options);
  return out;
}

}  // namespace penloom::render
