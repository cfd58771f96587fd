// Flow pictures, shapes, text boxes and groups into shared-model inline objects.
#include <algorithm>
#include <cmath>

#include "loom/flow/from_wordmodel.hpp"
#include "loom/flow/odf_objects.hpp"
#include "loom/flow/text.hpp"
#include "loom/flow/to_wordmodel.hpp"

namespace loom::flow {

namespace {

constexpr std::size_t kMaxGroupDepth = 8;
constexpr std::size_t kMaxGroupItems = 1000;
constexpr std::size_t kMaxTextBoxNames = 10000;

float bounded_size(float v, float def, float min) {
  if (!std::isfinite(v)) return def;
  return std::clamp(v, min, kMaxLength);
}

float finite_or_zero(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }

wm::Float copied_anchor(const Owned<wm::Float>& f, bool clamp) {
  if (!f) return wm::Float{};
  wm::Float out = *f;
  if (clamp) {
    out.x = finite_or_zero(out.x, -kMaxLength, kMaxLength);
    out.y = finite_or_zero(out.y, -kMaxLength, kMaxLength);
    out.dist = finite_or_zero(out.dist, 0, kMaxLength);
    out.dist_top = finite_or_zero(out.dist_top, 0, kMaxLength);
    out.dist_bottom = finite_or_zero(out.dist_bottom, 0, kMaxLength);
  }
  return out;
}

std::optional<wm::InlineObject> picture(FlowImportContext& ctx, const SharedBytes& bytes, std::string_view format,
                                        const std::string& alt, const Owned<wm::Float>& fl, std::array<float, 4> crop,
                                        FlowSize size, const std::optional<SharedOdfObject>& embedded) {
  wm::ObjImage im;
  if (embedded) im.ole = odf_object_to_embedded(*ctx.document, **embedded);
  im.media = flow_media_add(*ctx.document, bytes, format);
  im.alt = flow_text_clean(alt);
  im.float_ = copied_anchor(fl, true);
  for (float& c : crop) c = std::isfinite(c) ? std::clamp(c, 0.0f, 0.99f) : 0.0f;
  if (crop[0] + crop[2] < 0.99f && crop[1] + crop[3] < 0.99f)
    im.crop = crop;
  else
    im.crop = {0, 0, 0, 0};
  im.w = bounded_size(size[0], 72, 1);
  im.h = bounded_size(size[1], 72, 1);
  return wm::InlineObject(std::move(im));
}

}  // namespace

std::string flow_media_add(wm::WordDocument& doc, const SharedBytes& bytes, std::string_view ext) {
  for (const auto& [name, data] : doc.media)
    if (ptr_eq(data, bytes) || *data == *bytes) return name;
  for (;;) {
    std::string name = "image" + std::to_string(++doc.next_media_number) + "." + std::string(ext);
    if (doc.media.contains(name)) continue;
    doc.media.emplace(name, bytes);
    return name;
  }
}

std::array<uint32_t, 4> flow_insets_to_emu(const std::array<float, 4>& insets) {
  std::array<uint32_t, 4> out{};
  for (int i = 0; i < 4; ++i) {
    float v = insets[i];
    if (!std::isfinite(v)) continue;
    double e = std::round(static_cast<double>(std::clamp(v, 0.0f, kMaxLength)) * 12700.0);
    out[i] = e <= 0 ? 0 : (e > 4294967040.0 ? UINT32_MAX : static_cast<uint32_t>(e));
  }
  return out;
}

std::optional<wm::InlineObject> flow_inline_object(FlowImportContext& ctx, const FlowInline& i, std::size_t depth) {
  if (const auto* im = i.get_if<inl::Image>())
    return picture(ctx, im->media, im->format, im->alt, im->float_, im->crop, im->size, im->embedded);
  if (const auto* gp = i.get_if<inl::GraphicPicture>()) {
    // The shared model keeps no picture behind a graphic: the picture stands on its own.
    return picture(ctx, gp->picture, flow_picture_format({}, *gp->picture), gp->alt, gp->float_, {}, gp->size,
                   gp->embedded);
  }
  if (const auto* sh = i.get_if<inl::Shape>()) {
    wm::WordDocument& doc = *ctx.document;
    wm::ObjShape s;
    s.kind = static_cast<wm::ShapeKind>(std::min<uint8_t>(sh->geometry, 19));
    if (s.kind == wm::ShapeKind::TextBox || !sh->blocks.empty()) {
      std::vector<wm::BlockRef> blocks = flow_convert_blocks(ctx, sh->blocks, 1);
      if (auto id = doc.add_part(wm::PartKind::TextBox, wm::BlockList(blocks.begin(), blocks.end()))) {
        s.story = *id;
        if (const auto& n = sh->style.frame_names) {
          if (!n->name.empty() && ctx.text_box_names.size() < kMaxTextBoxNames) ctx.text_box_names.emplace(n->name, *id);
          if (n->next && !n->next->empty() && *n->next != n->name) ctx.chain_requests.emplace_back(*id, *n->next);
        }
        wm::TextBody& body = doc.parts[*id].body;
        if (sh->style.insets) {
          const auto& in = *sh->style.insets;
          body.inset = flow_insets_to_emu(in);
        }
        body.autoFit = sh->style.auto_fit;
        body.vert = static_cast<wm::TextVert>(std::min<uint8_t>(sh->style.vert, 3));
      }
    }
    if (sh->style.stroke && std::isfinite(sh->style.stroke->width) && sh->style.stroke->width > 0) {
      s.stroke = sh->style.stroke->color;
      s.stroke_width = std::min(sh->style.stroke->width, 12.0f);
    }
    const float min = s.kind == wm::ShapeKind::Line ? 0.0f : 1.0f;
    s.w = bounded_size(sh->size[0], 72, min);
    s.h = bounded_size(sh->size[1], 72, min);
    if (sh->style.fill) s.fill = wm::wordmodel_normalize_fill(*sh->style.fill);
    if (s.kind == wm::ShapeKind::Freeform && sh->freeform) s.freeform = **sh->freeform;
    s.float_ = sh->float_ ? *sh->float_ : wm::Float{};
    s.extra = sh->style.extra.value_or(wm::ShapeExtra{});
    if (!(s.kind == wm::ShapeKind::Rectangle || (s.kind == wm::ShapeKind::Freeform && sh->freeform)))
      s.extra.odfGeometry.reset();
    return wm::InlineObject(std::move(s));
  }
  if (const auto* d = i.get_if<inl::Drawing>()) {
    if (depth > kMaxGroupDepth) return std::nullopt;
    wm::ObjGroup g;
    g.w = bounded_size(d->size[0], 72, 1);
    g.h = bounded_size(d->size[1], 72, 1);
    g.ch_w = g.w;
    g.ch_h = g.h;
    std::size_t n = 0;
    for (const auto& item : d->items) {
      if (++n > kMaxGroupItems) break;
      if (!item.inline_) continue;
      auto obj = flow_inline_object(ctx, *item.inline_, depth + 1);
      if (!obj) continue;
      std::optional<std::string> link = item.link;
      if (!link) {
        if (const auto* im = item.inline_->get_if<inl::Image>()) link = im->link;
        if (const auto* s2 = item.inline_->get_if<inl::Shape>()) link = s2->link;
        if (const auto* d2 = item.inline_->get_if<inl::Drawing>()) link = d2->link;
      }
      wm::CharProps lp;
      if (link) {
        std::string l = *link;
        l.erase(0, l.find_first_not_of(" \t\r\n"));
        l.erase(l.find_last_not_of(" \t\r\n") + 1);
        if (l.size() > kLinkLimit)
          flow_import_warn_once(ImportNotice::LinkTooLong);
        else if (!l.empty())
          lp.link = l;
      }
      lp = flow_charge_text_budget(ctx, std::move(lp));
      wm::GroupChild child;
      child.obj = std::move(*obj);
      if (lp.link) child.link = *lp.link;
      child.x = finite_or_zero(item.offset[0], -kMaxLength, kMaxLength);
      child.y = finite_or_zero(item.offset[1], -kMaxLength, kMaxLength);
      g.children.push_back(std::move(child));
    }
    if (g.children.empty()) return std::nullopt;
    g.float_ = d->float_ ? *d->float_ : wm::Float{};
    return wm::InlineObject(std::move(g));
  }
  return std::nullopt;
}

}  // namespace loom::flow
