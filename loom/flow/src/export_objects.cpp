// Pictures, shapes, text boxes, groups and the drawn parts of graphics to flow inlines.
#include <algorithm>
#include <cmath>

#include "internal.hpp"
#include "loom/base/ascii.hpp"
#include "loom/flow/odf_objects.hpp"

namespace loom::flow {

namespace {

constexpr std::size_t kMaxGroupDepth = 8;
constexpr float kMaxStroke = 12;
constexpr uint32_t kMaxInsetEmu = 20116800;  // 1584 pt
constexpr float kEmuPerPoint = 12700;

bool starts(std::span<const uint8_t> b, std::initializer_list<uint8_t> sig, std::size_t at = 0) {
  if (b.size() < at + sig.size()) return false;
  return std::equal(sig.begin(), sig.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

bool box_ok(const wm::Rect4& r) {
  return std::all_of(r.begin(), r.end(), [](float v) { return std::isfinite(v); }) && r[2] >= 0 && r[3] >= 0;
}

float scale_of(float a, float b) {
  float s = a / b;
  return std::isfinite(s) && s > 0 ? s : 1.0f;
}

std::optional<FlowStroke> stroke_of(const std::optional<Rgb>& color, float width) {
  if (!color || !std::isfinite(width) || width <= 0) return std::nullopt;
  return FlowStroke{*color, std::min(width, kMaxStroke)};
}

}  // namespace

std::string flow_picture_format(std::string_view name, std::span<const uint8_t> b) {
  if (starts(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return "png";
  if (starts(b, {0xFF, 0xD8, 0xFF})) return "jpeg";
  if (starts(b, {'G', 'I', 'F', '8', '7', 'a'}) || starts(b, {'G', 'I', 'F', '8', '9', 'a'})) return "gif";
  if (b.size() >= 12 && starts(b, {'R', 'I', 'F', 'F'}) && starts(b, {'W', 'E', 'B', 'P'}, 8)) return "webp";
  if (b.size() >= 14 && starts(b, {'B', 'M'})) return "bmp";
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "png";
  // An extension of five letters or more (six bytes with its dot) is no picture extension.
  std::string_view ext = name.substr(dot + 1);
  if (ext.size() + 1 >= 6) return "png";
  return ascii_lowercase(ext);
}

Owned<wm::Float> flow_float_if_needed(const wm::Float& f) {
  bool rotated = false;
  if (std::isfinite(f.rot)) {
    float r = std::fmod(f.rot, 360.0f);
    if (r < 0) r += 360.0f;
    rotated = r > 0.001f && r < 359.999f;
  }
  if (f.wrap != wm::WrapKind::Inline || rotated || f.flip_h || f.flip_v || f.z != 0) return Owned<wm::Float>(f);
  return nullptr;
}

void flow_shift_objects(std::vector<FlowInline>& inlines, std::size_t first, bool enabled, float dy) {
  if (!enabled || !std::isfinite(dy) || dy == 0) return;
  for (std::size_t i = first; i < inlines.size(); ++i) {
    Owned<wm::Float>* fl = nullptr;
    if (auto* im = inlines[i].get_if<inl::Image>()) fl = &im->float_;
    if (auto* g = inlines[i].get_if<inl::GraphicPicture>()) fl = &g->float_;
    if (auto* s = inlines[i].get_if<inl::Shape>()) fl = &s->float_;
    if (auto* d = inlines[i].get_if<inl::Drawing>()) fl = &d->float_;
    if (!fl) continue;
    if (!*fl) *fl = wm::Float{};
    if ((*fl)->wrap == wm::WrapKind::Inline) (*fl)->y = dy;
  }
}

std::optional<FlowInline> flow_export_object(const wm::WordDocument& doc, const wm::InlineObject& obj,
                                             FlowExportOptions o, std::size_t depth, float sx, float sy,
                                             FlowTextBudget& budget) {
  if (const auto* im = obj.get_if<wm::ObjImage>()) {
    auto it = doc.media.find(im->media);
    if (it == doc.media.end()) return std::nullopt;
    inl::Image fi;
    fi.format = flow_picture_format(im->media, *it->second);
    fi.alt = im->float_.alt.decorative ? std::string() : im->alt;
    fi.float_ = flow_float_if_needed(im->float_);
    if (o.fidelity) fi.crop = im->crop;
    if (o.drawings && im->ole) fi.embedded = odf_object_from_embedded(doc, **im->ole);
    fi.size = {im->w * sx, im->h * sy};
    fi.media = it->second;
    return FlowInline(std::move(fi));
  }
  if (const auto* g = obj.get_if<wm::ObjGroup>()) {
    if (depth > kMaxGroupDepth) return std::nullopt;
    const float csx = sx * scale_of(g->w, g->ch_w), csy = sy * scale_of(g->h, g->ch_h);
    inl::Drawing d;
    for (const auto& child : g->children) {
      auto ci = flow_export_object(doc, child.obj, o, depth + 1, csx, csy, budget);
      if (!ci) continue;
      FlowDrawingItem item;
      item.inline_ = std::move(*ci);
      item.link = flow_checked_link(child.link, budget);
      item.offset = {child.x * csx, child.y * csy};
      d.items.push_back(std::move(item));
    }
    if (d.items.empty()) return std::nullopt;
    d.size = {sx * g->w, sy * g->h};
    d.float_ = flow_float_if_needed(g->float_);
    return FlowInline(std::move(d));
  }
  const auto* sh = obj.get_if<wm::ObjShape>();
  if (!sh) return std::nullopt;
  uint8_t geometry = static_cast<uint8_t>(sh->kind);
  inl::Shape fs;
  if (sh->kind == wm::ShapeKind::Freeform) {
    if (!sh->freeform) return std::nullopt;
    fs.freeform = Arc<wm::Freeform>::make(*sh->freeform);
  } else if (sh->kind == wm::ShapeKind::Frame) {
    const float W = std::isfinite(sh->w) && sh->w > 0 ? sh->w : 0, H = std::isfinite(sh->h) && sh->h > 0 ? sh->h : 0;
    // The frame thickness: the first adjustment value, in hundred-thousandths of the shorter side.
    const float a = 0.125f;
    const float t = std::min(W, H) * a;
    wm::Freeform ff;
    ff.w = W;
    ff.h = H;
    ff.paths.push_back({{{0, 0}, {W, 0}, {W, H}, {0, H}}, true});
    if (2 * t < W && 2 * t < H) ff.paths.push_back({{{t, t}, {t, H - t}, {W - t, H - t}, {W - t, t}}, true});
    geometry = static_cast<uint8_t>(wm::ShapeKind::Freeform);
    fs.freeform = Arc<wm::Freeform>::make(std::move(ff));
  } else if (!o.drawings && geometry >= 17 && geometry <= 19) {
    geometry = static_cast<uint8_t>(wm::ShapeKind::Line);
  }
  fs.geometry = geometry;
  if (sh->story) {
    if (auto it = doc.parts.find(*sh->story); it != doc.parts.end()) {
      FlowExportOptions inner = o;
      inner.notes = inner.comments = inner.drawings = false;
      fs.blocks = flow_export_blocks(doc, it->second.blocks, 0, inner, budget);
      const wm::TextBody& body = it->second.body;
      FlowFrameNames names{"Frame" + std::to_string(*sh->story), std::nullopt};
      if (body.next) names.next = "Frame" + std::to_string(*body.next);
      fs.style.frame_names = std::move(names);
      if (body.inset) {
        std::array<float, 4> in{};
        for (int i = 0; i < 4; ++i)
          in[i] = static_cast<float>(std::min((*body.inset)[i], kMaxInsetEmu)) / kEmuPerPoint;
        fs.style.insets = in;
      }
      fs.style.auto_fit = body.autoFit;
      fs.style.vert = static_cast<uint8_t>(body.vert);
    } else {
      fs.style.frame_names = FlowFrameNames{"Frame" + std::to_string(*sh->story), std::nullopt};
    }
  }
  if (sh->fill && geometry != static_cast<uint8_t>(wm::ShapeKind::Line)) fs.style.fill = *sh->fill;
  fs.style.stroke = stroke_of(sh->stroke, sh->stroke_width);
  fs.style.extra = sh->extra;
  const bool keep_geometry = geometry == 0 || (geometry == 16 && fs.freeform);
  if (!keep_geometry) fs.style.extra->odfGeometry.reset();
  fs.size = {sh->w * sx, sh->h * sy};
  fs.float_ = flow_float_if_needed(sh->float_);
  return FlowInline(std::move(fs));
}

std::optional<FlowDrawingItem> flow_graphic_part_item(const wm::WordDocument& doc, const wm::GraphicItem& item,
                                                      float sx, float sy) {
  FlowDrawingItem out;
  if (const auto* s = std::get_if<wm::ItemShape>(&item)) {
    if (!box_ok(s->rect)) return std::nullopt;
    inl::Shape fs;
    fs.geometry = static_cast<uint8_t>(s->kind);
    fs.size = {s->rect[2] * sx, s->rect[3] * sy};
    if (s->kind != wm::ShapeKind::Line && s->fill) {
      float opacity = std::isfinite(s->alpha) ? std::clamp(s->alpha, 0.0f, 1.0f) : 1.0f;
      fs.style.fill = wm::Fill::solid(*s->fill, (1 - opacity) * 100);
    }
    fs.style.stroke = stroke_of(s->stroke, s->stroke_width);
    out.inline_ = FlowInline(std::move(fs));
    out.offset = {s->rect[0] * sx, s->rect[1] * sy};
    return out;
  }
  if (const auto* t = std::get_if<wm::ItemText>(&item)) {
    if (!box_ok(t->rect)) return std::nullopt;
    if (std::all_of(t->text.begin(), t->text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }))
      return std::nullopt;
    const float size = std::isfinite(t->size) ? std::clamp(t->size, 1.0f, 400.0f) : 11.0f;
    const float line = std::max(1.2f * size, 1.0f);
    FlowRunStyle st;
    st.size = size;
    if (t->font) st.font = SharedText::make(*t->font);
    if (t->bold) st.bold = FlowTri::On;
    st.color = t->color;
    FlowParagraph p;
    p.inlines.push_back(inl::Text{st, t->text});
    p.align = static_cast<uint8_t>(t->align);
    inl::Shape fs;
    fs.geometry = 0;
    fs.blocks.emplace_back(std::move(p));
    fs.size = {t->rect[2] * sx, line};
    out.inline_ = FlowInline(std::move(fs));
    out.offset = {t->rect[0] * sx, t->rect[1] * sy + (t->rect[3] * sy - line) / 2};
    return out;
  }
  if (const auto* im = std::get_if<wm::ItemImage>(&item)) {
    if (!box_ok(im->rect)) return std::nullopt;
    auto it = doc.media.find(im->media);
    if (it == doc.media.end()) return std::nullopt;
    inl::Image fi;
    fi.format = flow_picture_format(im->media, *it->second);
    fi.media = it->second;
    fi.size = {im->rect[2] * sx, im->rect[3] * sy};
    out.inline_ = FlowInline(std::move(fi));
    out.offset = {im->rect[0] * sx, im->rect[1] * sy};
    return out;
  }
  return std::nullopt;
}

}  // namespace loom::flow
