#include "penloom/render/page_display.hpp"

#include "loom/base/utf8.hpp"
#include "penloom/fonts/resolve.hpp"
#include "penloom/render/drawing.hpp"
#include "penloom/render/painter.hpp"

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

// Underline, strike and emphasis mark of one item, in the run's colours.
void decorate(const doc::CharFormat& props, float size, float left, float width, float baseline, float opacity,
              bool trailing, bool text_item, DrawList& out) {
  const Rgb c = colour_of(props.color);
  const float s = std::isfinite(size) ? size : 12;
  const float T = std::max(s / 18, 0.5f);
  if (props.underline != doc::Underline::none && !trailing &&
      !(props.underline == doc::Underline::words && !text_item)) {
    uint8_t style = 0;
    float w = T;
    switch (props.underline) {
      case doc::Underline::thick: w = 2 * T; break;
      case doc::Underline::double_: style = 3; break;
      case doc::Underline::dotted: style = 1; break;
      case doc::Underline::dash:
      case doc::Underline::dotDash:
      case doc::Underline::dotDotDash: style = 2; break;
      case doc::Underline::wave:
      case doc::Underline::doubleWave: style = 5; break;
      default: break;
    }
    const float y = baseline + 0.12f * s;
    out.push_back(Line{std::nullopt, left, y, left + width, y, w, opacity, style, props.underlineColor.value_or(c)});
  }
  if (props.strike || props.doubleStrike) {
    const float y = baseline - 0.28f * s;
    out.push_back(Line{std::nullopt, left, y, left + width, y, T, opacity, uint8_t(props.doubleStrike ? 3 : 0), c});
  }
  if (props.emphasis != doc::EmphasisMark::none && text_item) {
    const float S = std::isfinite(size) ? std::clamp(size, 1.0f, 1638.0f) : 12.0f, r = 0.07f * S;
    const float cx = left + width / 2;
    const float y = props.emphasis == doc::EmphasisMark::underDot ? baseline + 0.32f * S : baseline - 1.2f * S;
    if (props.emphasis == doc::EmphasisMark::comma) {
      Path comma;
      comma.segments = {{PathSegKind::Move, {{cx - 0.4f * r, y - 1.4f * r}}},
                        {PathSegKind::Cubic, {{cx + 1.2f * r, y - 0.6f * r}, {cx + r, y + r}, {cx - 0.2f * r, y + 1.4f * r}}},
                        {PathSegKind::Cubic, {{cx + 0.2f * r, y + 0.4f * r}, {cx - 0.6f * r, y - 0.4f * r}, {cx - 0.4f * r, y - 1.4f * r}}},
                        {PathSegKind::Close, {}}};
      comma.fill = FillSolid{c, 1};
      out.push_back(std::move(comma));
    } else {
      Shape dot;
      dot.kind = ShapeKind::ellipse;
      const bool circle = props.emphasis == doc::EmphasisMark::circle;
      const float k = circle ? 1.3f : 1.0f;
      dot.x = cx - k * r, dot.y = y - k * r, dot.w = dot.h = 2 * k * r;
      if (circle) {
        dot.stroke = c;
        dot.stroke_width = 0.03f * S;
      } else {
        dot.fill = FillSolid{c, 1};
      }
      out.push_back(std::move(dot));
    }
  }
}

// The leader glyphs that fill a tab gap, repeated on a 600-dots-an-inch pitch. The tab's stop is
// the first one past the tab's start, as the line builder chose it.
void tab_leader(const doc::ParaFormat& para, const lay::ItemFont& font, const doc::CharFormat& props, float start,
                float origin_x, float width, float baseline, float opacity, DrawList& out) {
  const doc::TabStop* stop = nullptr;
  for (const auto& t : para.tabs)
    if (t.align != doc::TabAlign::clear && t.pos > start + 0.01f && (!stop || t.pos < stop->pos)) stop = &t;
  if (!stop || stop->leader == doc::TabLeader::none) return;
  const char32_t ch = stop->leader == doc::TabLeader::dot      ? U'.'
                      : stop->leader == doc::TabLeader::hyphen ? U'-'
                      : stop->leader == doc::TabLeader::underscore ? U'_'
                                                                   : U'\u00B7';
  const fonts::FaceRef& face = font.face;
  const uint32_t g = face->glyph_index(ch);
  const double P = std::round(double(font.size) * 600 / 72);
  double adv = std::round(P * face->glyph_advance(g) / std::max(face->units_per_em(), 1.0)) * 72 / 600;
  adv = std::max(adv, 1.0);
  const double x0 = origin_x + start, x1 = x0 + width;
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(adv)) return;
  Glyphs run;
  run.face = face;
  run.size = font.size;
  run.opacity = opacity;
  run.colour = colour_of(props.color);
  for (double k = std::ceil(x0 / adv - 0.001); (k + 1) * adv <= x1 + 0.001 && run.glyphs.size() < 2000; ++k)
    run.glyphs.push_back({g, float(k * adv), baseline});
  if (!run.glyphs.empty()) out.push_back(std::move(run));
}

// The paragraph mark after a paragraph's last line, or the label of the section break it ends.
void paragraph_end_mark(const doc::Document& document, const lay::item::Paragraph& item, const lay::ParaLayout& p,
                        const lay::ParaLine& line, float baseline, const doc::Paragraph* para, float opacity,
                        DrawList& out) {
  const float e = para && !para->runs.empty() ? para->runs.front().props->size.value_or(11.0f) : 11.0f;
  const float A = item.x + (line.item_xs.empty() ? line.left : line.item_xs.back());
  // A paragraph that ends a section of the main text (and not the last) shows its break.
  if (para && para->section && item.story.kind == doc::StoryRef::body().kind && item.path.size() == 1) {
    auto ends = document.section_ends();
    for (size_t i = 0; i + 1 < ends.size(); ++i) {
      if (ends[i].first != item.path[0]) continue;
      static const char* const kLabels[] = {"Section Break (Next Page)", "Section Break (Continuous)",
                                             "Section Break (Even Page)", "Section Break (Odd Page)",
                                             "Section Break (Next Column)"};
      const std::string label = kLabels[std::min<size_t>(size_t(ends[i].second.start), 4)];
      const float z = std::min(std::max(0.8f * e, 6.0f), 11.0f);
      auto face = fonts::fontdb_resolve_family(fonts::fontdb_global(), MARK_FAMILY, false, false).face;
      float W = 0;
      for (char32_t c : loom::utf8::CodePoints(label))
        W += float(face->glyph_advance(face->glyph_index(c)) * z / std::max(face->units_per_em(), 1.0));
      const float g = 0.4f * z, L = A + 2, R = item.x + line.right;
      if (4 * g + W >= R - L) {
        out.push_back(MarkLabel{label, L, baseline, z});
        return;
      }
      const float y = baseline - 0.3f * e, X = (L + R - W) / 2;
      const Rgb grey{0x60, 0x60, 0x60};
      for (float dy : {-1.2f, 1.2f}) {
        out.push_back(Line{std::nullopt, L, y + dy, X - g, y + dy, 0.5f, opacity, 1, grey});
        out.push_back(Line{std::nullopt, X + W + g, y + dy, R, y + dy, 0.5f, opacity, 1, grey});
      }
      out.push_back(MarkLabel{label, X, baseline, z});
      return;
    }
  }
  (void)p;
  out.push_back(MarkChar{0xB6, std::nullopt, A + 1, baseline, e});
}

}  // namespace

void paint_lines(const doc::Document& document, const lay::item::Paragraph& item, float opacity, DrawList& out,
                 const RevisionColours* revisions, const FormattingMarks& shown) {
  const bool tabs = shown.all || shown.tabs, spaces = shown.all || shown.spaces,
             paragraphs = shown.all || shown.paragraphs;
  const bool any_marks = tabs || spaces || paragraphs || shown.hidden;
  const lay::ParaLines& pl = *item.layout;
  // The text the glyphs show: the paragraph's own, or the line layout's for text no story holds.
  const doc::Paragraph* para = document.paragraph_at(item.story, item.path);
  const std::string& source = para ? para->text : pl.text;
  if (!pl.layout || pl.lines.empty() || item.first_line >= pl.lines.size()) return;
  const lay::ParaLayout& p = **pl.layout;
  const float first_top = pl.lines[item.first_line].top;
  DrawList backgrounds, text, decorations, marks;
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
      if (f.run_style < p.run_styles.size()) {
        const doc::CharFormat& props = *p.run_styles[f.run_style];
        run.colour = colour_of(props.color);
        if (revisions && (props.ins || props.del)) run.colour = revisions->of(props.ins ? *props.ins : *props.del);
      }
      run_font = font_index;
    };
    // List label on the paragraph's first line.
    if (li == 0 && p.label && p.label->font < p.fonts.size()) {
      start_run(p.label->font);
      for (uint32_t g = p.label->glyph_start; g < std::min<uint32_t>(p.label->glyph_end, p.glyphs.size()); ++g)
        run.glyphs.push_back({p.glyphs[g].glyph, item.x + p.label->x + p.glyphs[g].x, baseline - p.glyphs[g].y});
      flush();
    }
    // The end of the line's content: items after the last text, tab or object carry no underline.
    uint32_t last_content = line.first_item;
    for (uint32_t k = line.first_item; k < std::min<uint32_t>(line.end_item, p.items.size()); ++k) {
      auto kind = p.items[k].kind;
      if (kind == lay::LayoutItemKind::text || kind == lay::LayoutItemKind::tab || kind == lay::LayoutItemKind::object)
        last_content = k + 1;
    }
    for (uint32_t k = line.first_item; k < std::min<uint32_t>(line.end_item, p.items.size()); ++k) {
      const lay::LayoutItem& it = p.items[k];
      uint32_t rel = k - line.first_item;
      if (rel >= line.item_xs.size() || it.font >= p.fonts.size()) continue;
      if (it.kind == lay::LayoutItemKind::ignored) continue;
      const float left = item.x + line.item_xs[rel];
      if (any_marks) {
        const float u = p.fonts[it.font].size, right = left + it.width;
        const bool rtl_line = !line.visual.empty() && std::any_of(line.visual.begin(), line.visual.end(),
                                                                  [](const lay::LineVisualEntry& v) { return v.rtl; });
        if (it.kind == lay::LayoutItemKind::space && spaces)
          marks.push_back(MarkChar{0xB7, std::nullopt, (left + right) / 2 - 0.12f * u, baseline - 0.08f * u, u});
        else if (it.kind == lay::LayoutItemKind::tab && tabs)
          marks.push_back(MarkChar{rtl_line ? 0x2190u : 0x2192u, std::nullopt,
                                   left + std::max(0.0f, (right - left) / 2 - 0.3f * u), baseline, u});
        else if (it.kind == lay::LayoutItemKind::lineBreak && paragraphs)
          marks.push_back(MarkChar{0x21B5, std::nullopt, left + 1, baseline, u});
        else if ((it.kind == lay::LayoutItemKind::pageBreak || it.kind == lay::LayoutItemKind::columnBreak) &&
                 paragraphs) {
          marks.push_back(Line{std::nullopt, left + 2, baseline - 0.3f * u, item.x + line.right, baseline - 0.3f * u,
                               0.5f, opacity, 1, Rgb{0x60, 0x60, 0x60}});
          marks.push_back(MarkChar{it.kind == lay::LayoutItemKind::pageBreak ? 0x2913u : 0x21E5u, std::nullopt,
                                   left + 1, baseline, u});
        }
      }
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
        // Trailing spaces and breaks at a line's end carry no underline.
        bool trailing = it.kind != lay::LayoutItemKind::text && k >= last_content;
        if (revisions && (props->ins || props->del)) {
          // Shown revisions: insertions underlined, deletions struck through, in the author's colour.
          doc::CharFormat shown = *props;
          shown.color = doc::ColorRgb{revisions->of(props->ins ? *props->ins : *props->del)};
          if (props->ins && shown.underline == doc::Underline::none) shown.underline = doc::Underline::single;
          if (props->del) shown.strike = true;
          decorate(shown, f.size, left, it.width, baseline, opacity, trailing, it.kind == lay::LayoutItemKind::text,
                   decorations);
        } else {
          decorate(*props, f.size, left, it.width, baseline, opacity, trailing, it.kind == lay::LayoutItemKind::text,
                   decorations);
        }
      }
      if (it.kind == lay::LayoutItemKind::tab && props)
        tab_leader(p.props, f, *props, line.item_xs[rel], left - line.item_xs[rel], it.width, baseline, opacity,
                   decorations);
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
    // Ruby text above its base items on this line.
    for (const auto& ruby : p.rubies) {
      if (ruby.base_first < line.first_item || ruby.base_first >= line.end_item || ruby.font >= p.fonts.size()) continue;
      const uint32_t rel = ruby.base_first - line.first_item;
      if (rel >= line.item_xs.size()) continue;
      flush();
      start_run(ruby.font);
      const float base_left = item.x + line.item_xs[rel];
      for (uint32_t g = ruby.glyph_start; g < std::min<uint32_t>(ruby.glyph_end, p.glyphs.size()); ++g)
        run.glyphs.push_back({p.glyphs[g].glyph, base_left + ruby.x + p.glyphs[g].x, baseline - ruby.raise - p.glyphs[g].y});
      flush();
    }
    if (line.hyphen && line.hyphen->font < p.fonts.size() && !line.item_xs.empty()) {
      flush();
      start_run(line.hyphen->font);
      run.glyphs.push_back({line.hyphen->glyph, item.x + line.item_xs.back(), baseline});
    }
    flush();
    if (paragraphs && line.end_kind == lay::LineEnd::paragraphEnd)
      paragraph_end_mark(document, item, p, line, baseline, para, opacity, marks);
  }
  for (auto* list : {&backgrounds, &text, &decorations, &marks})
    for (auto& op : *list) out.push_back(std::move(op));
}

void paint_page_item(const doc::Document& document, const lay::PageItem& item, float opacity, DrawList& out,
                     const RevisionColours* revisions, const FormattingMarks& marks) {
  std::visit(
      [&](const auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, lay::item::Paragraph>) {
          if (it.rotation == 0) {
            paint_lines(document, it, opacity, out, revisions, marks);
          } else {
            // Turned lines are painted about their item's origin and turned as one group.
            lay::item::Paragraph local = it;
            local.x = 0, local.y = 0;
            VerticalText turned{{}, it.x, it.y, it.rotation};
            paint_lines(document, local, opacity, turned.items, revisions, marks);
            out.push_back(std::move(turned));
          }
        } else if constexpr (std::is_same_v<T, lay::item::Rect>) {
          const Rgb fill{uint8_t(it.fill >> 16), uint8_t(it.fill >> 8), uint8_t(it.fill)};
          if (it.shape == 1) {
            Shape ellipse;
            ellipse.kind = ShapeKind::ellipse;
            ellipse.x = it.x, ellipse.y = it.y, ellipse.w = it.w, ellipse.h = it.h;
            ellipse.fill = FillSolid{fill, opacity};
            out.push_back(std::move(ellipse));
          } else {
            out.push_back(FillRect{it.x, it.y, it.w, it.h, opacity, fill, 0});
          }
        } else if constexpr (std::is_same_v<T, lay::item::Line>) {
          const Rgb colour{uint8_t(it.color >> 16), uint8_t(it.color >> 8), uint8_t(it.color)};
          out.push_back(Line{std::nullopt, it.x1, it.y1, it.x2, it.y2, std::max(it.width, 0.25f), opacity, 0, colour});
        }
      },
      item.value);
}

void paint_change_bars(const doc::Document& document, const lay::LaidOutPage& page, const PaintOptions& options,
                       float opacity, DrawList& out) {
  const bool content = options.mark_content_changes, format = options.mark_format_changes;
  if (!options.show_markup || options.change_bar_position == 3 || (!content && !format)) return;
  const bool right = options.change_bar_position == 2 ||
                     (options.change_bar_position == 0 && document.settings.mirrorMargins && page.number % 2 == 1 &&
                      page.number != lay::kNoPageNumber);
  const float x = right ? page.body_x + page.body_w + 9.0f : page.body_x - 9.0f;
  const Rgb colour = options.change_bar_colour.value_or(Rgb{0x50, 0x50, 0x50});
  auto marked = [&](const doc::CharFormat& f) {
    return (content && (f.ins || f.del)) || (format && f.fmtChangeId.has_value());
  };
  for (const auto& item : page.items) {
    const auto* para_item = item.get<lay::item::Paragraph>();
    if (!para_item || para_item->rotation != 0 || !para_item->layout->layout) continue;
    const lay::ParaLines& pl = *para_item->layout;
    const lay::ParaLayout& p = **pl.layout;
    if (para_item->first_line >= p.lines.size()) continue;
    const doc::Paragraph* para = document.paragraph_at(para_item->story, para_item->path);
    bool mark_flag = false, props_flag = false;
    if (para) {
      const doc::CharProps& mark = *para->mark;
      if (content && (mark.ins || mark.del)) mark_flag = true;
      else if (format) mark_flag = bool(mark.fmtChange);
      props_flag = format && bool(para->props.fmtChange);
    }
    const float first_top = p.lines[para_item->first_line].top;
    for (uint64_t i = para_item->first_line; i < std::min<uint64_t>(para_item->end_line, p.lines.size()); ++i) {
      const lay::ParaLine& line = p.lines[i];
      bool bar = props_flag || (mark_flag && line.end_kind == lay::LineEnd::paragraphEnd);
      for (uint32_t k = line.first_item; !bar && k < std::min<uint32_t>(line.end_item, p.items.size()); ++k) {
        const uint32_t font = p.items[k].font;
        if (font >= p.fonts.size() || p.fonts[font].run_style >= p.run_styles.size()) continue;
        bar = marked(*p.run_styles[p.fonts[font].run_style]);
      }
      if (!bar) continue;
      const float y0 = line.top - first_top + para_item->y;
      out.push_back(Line{std::nullopt, x, y0, x, y0 + line.height, 0.75f, opacity, 0, colour});
    }
  }
}

PageLayers page_display_layers(const doc::Document& document, const lay::LaidOutPage& page, const PaintOptions& options) {
  PageLayers layers;
  layers.header_footer.opacity = options.fade_header_footer ? FADED_LAYER_OPACITY : 1.0f;
  layers.body.opacity = options.fade_body ? FADED_LAYER_OPACITY : 1.0f;
  // With markup shown, tracked insertions and deletions take their author's colour.
  std::optional<RevisionColours> revisions;
  if (options.show_markup) revisions.emplace(document);
  const RevisionColours* r = revisions ? &*revisions : nullptr;
  for (const auto* list : {&page.header_items, &page.footer_items})
    for (const auto& item : *list) paint_page_item(document, item, 1, layers.header_footer.items, r, options.marks);
  for (const auto& item : page.items) paint_page_item(document, item, 1, layers.body.items, r, options.marks);
  paint_change_bars(document, page, options, 1, layers.body.items);
  return layers;
}

namespace {

// Calls `visit(layout, line index, label shown on this line)` for every shown line of the pages'
// paragraph items: body, header and footer lists in order.
template <class Visit> void walk_lines(const std::vector<lay::LaidOutPage>& pages, Visit visit) {
  for (const auto& page : pages)
    for (const auto* list : {&page.items, &page.header_items, &page.footer_items})
      for (const auto& item : *list) {
        const auto* para = std::get_if<lay::item::Paragraph>(&item.value);
        if (!para || !para->layout->layout) continue;
        const lay::ParaLayout& p = **para->layout->layout;
        // The label stands on line 1 when line 0 holds only a page break.
        uint64_t label_line = p.lines.size() > 1 && para->layout->has_page_break_only_first ? 1 : 0;
        for (uint64_t i = para->first_line; i < std::min<uint64_t>(para->end_line, p.lines.size()); ++i)
          visit(p, i, p.label.has_value() && i == label_line);
      }
}

}  // namespace

std::vector<FontUse> page_fonts_used(const std::vector<lay::LaidOutPage>& pages) {
  std::vector<FontUse> out;
  std::vector<std::pair<std::string, uint32_t>> seen;
  auto add = [&](const lay::ParaLayout& p, uint32_t font) {
    if (font >= p.fonts.size() || out.size() >= FONT_USE_LIMIT) return;
    const fonts::FaceRef& face = p.fonts[font].face;
    std::pair<std::string, uint32_t> key{face->family(), face->id()};
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) return;
    seen.push_back(key);
    out.push_back({face->family(), face});
  };
  walk_lines(pages, [&](const lay::ParaLayout& p, uint64_t i, bool label) {
    const lay::ParaLine& line = p.lines[i];
    if (label) add(p, p.label->font);
    for (uint32_t k = line.first_item; k < std::min<uint32_t>(line.end_item, p.items.size()); ++k)
      if (p.items[k].glyph_end > p.items[k].glyph_start) add(p, p.items[k].font);
  });
  return out;
}

std::vector<std::pair<std::string, uint32_t>> page_substitute_faces(const std::vector<lay::LaidOutPage>& pages) {
  static const char* const kFamilies[] = {"Times New Roman", "Arial", "Courier New", "Calibri", "Cambria"};
  std::array<std::optional<uint32_t>, 5> slots;
  walk_lines(pages, [&](const lay::ParaLayout& p, uint64_t i, bool) {
    const lay::ParaLine& line = p.lines[i];
    for (uint32_t k = line.first_item; k < std::min<uint32_t>(line.end_item, p.items.size()); ++k) {
      uint32_t index = p.items[k].substitute_faces;
      if (index == 0 || index > p.substitute_faces.size()) continue;
      const auto& set = p.substitute_faces[index - 1].faces;
      for (size_t f = 0; f < 5; ++f)
        if (!slots[f] && set[f]) slots[f] = set[f];
    }
  });
  std::vector<std::pair<std::string, uint32_t>> out;
  for (size_t f = 0; f < 5; ++f)
    if (slots[f]) out.emplace_back(kFamilies[f], *slots[f]);
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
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
