// Floating objects: each shape anchor placed once, its rectangle in points within the page
// limits, its shape a picture, a drawn shape (linked to its text box story) or a flattened
// group.
#include "loom/msdoc/floating.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "le.hpp"
#include "loom/base/log.hpp"

namespace loom::msdoc {
namespace {

using namespace wordmodel;

constexpr uint32_t kMaxPlcEntries = 10'000;
constexpr float kMaxOffset = 3168;
constexpr double kMaxChild = 10'000'000;

struct PlcEntry {
  uint32_t cp = 0, next_cp = 0;
  std::span<const uint8_t> data;
};

std::vector<PlcEntry> read_plc(std::span<const uint8_t> table, std::optional<std::pair<uint32_t, uint32_t>> plc, uint32_t s) {
  std::vector<PlcEntry> out;
  if (!plc || static_cast<uint64_t>(plc->first) + plc->second > table.size() || plc->second < 4) return out;
  const auto t = table.subspan(plc->first, plc->second);
  const uint32_t n = std::min<uint32_t>((plc->second - 4) / (4 + s), kMaxPlcEntries);
  for (uint32_t i = 0; i < n; ++i)
    out.push_back({le::u32(t, 4 * i), le::u32(t, 4 * (i + 1)), t.subspan(4 * (n + 1) + s * i, s)});
  return out;
}

float clampf(double v, double lo, double hi) { return std::isfinite(v) ? static_cast<float>(std::clamp(v, lo, hi)) : 0.0f; }

float emu_points(std::optional<uint32_t> v, float fallback) {
  return v ? std::min(static_cast<float>(*v) / 12700.0f, kMaxFloatPoints) : fallback;
}

class Builder {
 public:
  explicit Builder(const FloatingContext& ctx) : ctx_(ctx) {}

  std::optional<InlineObject> shape_to_object(const ShapeRecord& s, float w, float h, const Float& f) {
    if (s.pib) {
      if (!ctx_.media) return std::nullopt;
      auto name = ctx_.media->picture_for_pib(*s.pib, ctx_.art->blip_store, ctx_.word_document);
      if (!name) return std::nullopt;
      ObjImage image;
      image.media = std::move(*name);
      image.w = w;
      image.h = h;
      image.alt = s.alt_text;
      image.float_ = f;
      std::copy(std::begin(s.crop), std::end(s.crop), image.crop.begin());
      return InlineObject(std::move(image));
    }
    const auto link = ctx_.text_boxes ? ctx_.text_boxes->find(s.spid) : std::map<uint32_t, uint32_t>::const_iterator{};
    const bool linked = ctx_.text_boxes && link != ctx_.text_boxes->end() && (s.shape_type == 202 || s.has_client_textbox);
    ShapeKind kind;
    switch (s.shape_type) {
      case 0: return std::nullopt;
      case 2: kind = ShapeKind::RoundedRectangle; break;
      case 3: kind = ShapeKind::Ellipse; break;
      case 4: kind = ShapeKind::Diamond; break;
      case 5: kind = ShapeKind::Triangle; break;
      case 6: kind = ShapeKind::RightTriangle; break;
      case 12: case 187: kind = ShapeKind::Star; break;
      case 13: case 69: kind = ShapeKind::Arrow; break;
      case 20: case 32: kind = ShapeKind::Line; break;
      case 66: kind = ShapeKind::ArrowLeft; break;
      case 67: kind = ShapeKind::ArrowDown; break;
      case 68: kind = ShapeKind::ArrowUp; break;
      case 74: kind = ShapeKind::Heart; break;
      case 202: kind = ShapeKind::TextBox; break;
      default: kind = linked ? ShapeKind::TextBox : ShapeKind::Rectangle; break;
    }
    ObjShape shape;
    shape.kind = kind;
    shape.w = w;
    shape.h = h;
    if (linked) shape.story = link->second;
    const bool bracket = (s.shape_type >= 85 && s.shape_type <= 88) || s.shape_type == 185 || s.shape_type == 186;
    const bool no_fill = (s.filled && !*s.filled) || (!s.filled && bracket) || kind == ShapeKind::Line;
    if (!no_fill) shape.fill = Fill::solid(s.fill_color.value_or(Rgb{255, 255, 255}));
    if (!(s.stroked && !*s.stroked)) shape.stroke = s.line_color.value_or(Rgb{0, 0, 0});
    shape.stroke_width = s.line_width ? std::min(static_cast<float>(*s.line_width) / 12700.0f, 100.0f) : 0.75f;
    shape.float_ = f;
    return InlineObject(std::move(shape));
  }

  void flatten(const std::vector<ShapeNode>& children, double ox, double oy, double sx, double sy, uint32_t depth,
               std::vector<GroupChild>& out) {
    for (const auto& c : children) {
      if (out.size() >= kMaxGroupChildren) return;
      if (!c.shape.child_anchor) continue;
      const auto& a = *c.shape.child_anchor;
      const double aw = static_cast<double>(a.right) - a.left, ah = static_cast<double>(a.bottom) - a.top;
      if (!c.group) {
        const float w = std::max(0.0f, clampf(sx * aw, -kMaxChild, kMaxChild));
        const float h = std::max(0.0f, clampf(sy * ah, -kMaxChild, kMaxChild));
        Float f;
        f.wrap = WrapKind::Inline;
        f.h_rel = AnchorBase::Column;
        f.v_rel = AnchorBase::Column;
        f.rot = c.shape.rotation;
        f.flip_h = (c.shape.flags & 0x40) != 0;
        f.flip_v = (c.shape.flags & 0x80) != 0;
        auto obj = shape_to_object(c.shape, w, h, f);
        if (!obj) continue;
        GroupChild child;
        child.x = clampf(sx * a.left + ox, -kMaxChild, kMaxChild);
        child.y = clampf(sy * a.top + oy, -kMaxChild, kMaxChild);
        child.obj = std::move(*obj);
        out.push_back(std::move(child));
      } else if (depth <= 7) {
        const Rect32 space = c.shape.group_rect.value_or(a);
        const double gw = static_cast<double>(space.right) - space.left, gh = static_cast<double>(space.bottom) - space.top;
        const double kx = gw > 0 && gh > 0 ? aw / gw : 1, ky = gw > 0 && gh > 0 ? ah / gh : 1;
        flatten(c.children, clampf((a.left - space.left * kx) * sx + ox, -kMaxChild, kMaxChild),
                clampf((a.top - space.top * ky) * sy + oy, -kMaxChild, kMaxChild), clampf(kx * sx, -kMaxChild, kMaxChild),
                clampf(ky * sy, -kMaxChild, kMaxChild), depth + 1, out);
      }
    }
  }

 private:
  const FloatingContext& ctx_;
};

}  // namespace

std::vector<AnchoredObject> read_floating_objects(const FloatingContext& ctx, std::optional<std::pair<uint32_t, uint32_t>> plc,
                                                  uint32_t base_cp, const std::map<uint32_t, ShapeNode>& shapes) {
  std::vector<AnchoredObject> out;
  const auto entries = read_plc(ctx.table, plc, 26);
  if (shapes.empty() || !ctx.art) return out;
  Builder builder(ctx);
  std::set<uint32_t> used;
  for (const auto& e : entries) {
    const auto fspa = e.data;
    const uint32_t spid = le::u32(fspa, 0);
    const auto node = shapes.find(spid);
    if (node == shapes.end() || !used.insert(spid).second) continue;
    const ShapeRecord& s = node->second.shape;
    float r = std::isfinite(s.rotation) ? std::fmod(s.rotation, 360.0f) : 0.0f;
    if (r < 0) r += 360;
    if (!(r >= 0 && r < 360)) r = 0;
    const int32_t xl = static_cast<int32_t>(le::u32(fspa, 4)), yt = static_cast<int32_t>(le::u32(fspa, 8));
    const int32_t xr = static_cast<int32_t>(le::u32(fspa, 12)), yb = static_cast<int32_t>(le::u32(fspa, 16));
    float x = clampf(xl / 20.0, -kMaxOffset, kMaxOffset), y = clampf(yt / 20.0, -kMaxOffset, kMaxOffset);
    float w = std::clamp(clampf((static_cast<int64_t>(xr) - xl) / 20.0, -kMaxOffset, kMaxOffset), 0.0f, kMaxFloatPoints);
    float h = std::clamp(clampf((static_cast<int64_t>(yb) - yt) / 20.0, -kMaxOffset, kMaxOffset), 0.0f, kMaxFloatPoints);
    if ((r >= 45 && r < 135) || (r >= 225 && r < 315)) {
      x += (w - h) / 2;
      y += (h - w) / 2;
      std::swap(w, h);
    }
    const uint16_t flags = le::u16(fspa, 20);
    const uint8_t bx = (flags >> 1) & 3, by = (flags >> 3) & 3, wr = (flags >> 5) & 0xF;
    Float f;
    f.x = x;
    f.y = y;
    switch (wr) {
      case 1: f.wrap = WrapKind::TopAndBottom; break;
      case 3: f.wrap = (flags & 0x4000) ? WrapKind::BehindText : WrapKind::InFrontOfText; break;
      case 4: f.wrap = WrapKind::Tight; break;
      case 5: f.wrap = WrapKind::Through; break;
      default: f.wrap = WrapKind::Square; break;
    }
    auto h_rel = [](uint32_t v) {
      return v == 0 ? AnchorBase::Margin : v == 1 ? AnchorBase::Page : v == 3 ? AnchorBase::Character : AnchorBase::Column;
    };
    auto v_rel = [](uint32_t v) {
      return v == 0 ? AnchorBase::Margin : v == 1 ? AnchorBase::Page : v == 3 ? AnchorBase::Line : AnchorBase::Paragraph;
    };
    f.h_rel = h_rel(s.posrelh.value_or(bx));
    f.v_rel = v_rel(s.posrelv.value_or(by));
    auto align = [](std::optional<uint32_t> p) -> std::optional<AnchorAlign> {
      if (!p || *p == 0 || *p > 5) return std::nullopt;
      return static_cast<AnchorAlign>(*p - 1);
    };
    f.h_align = align(s.posh);
    f.v_align = align(s.posv);
    const float left = emu_points(s.wrap_distances[0], 9), right = emu_points(s.wrap_distances[2], 9);
    f.dist = std::max(left, right);
    f.dist_top = emu_points(s.wrap_distances[1], 0);
    f.dist_bottom = emu_points(s.wrap_distances[3], 0);
    f.flip_h = (s.flags & 0x40) != 0;
    f.flip_v = (s.flags & 0x80) != 0;
    f.outside_cell = s.layout_in_cell && !*s.layout_in_cell;
    f.rot = r;
    std::optional<InlineObject> object;
    if (!node->second.group) {
      object = builder.shape_to_object(s, w, h, f);
    } else {
      std::vector<GroupChild> children;
      const double ox = s.group_rect ? -static_cast<double>(s.group_rect->left) : 0;
      const double oy = s.group_rect ? -static_cast<double>(s.group_rect->top) : 0;
      builder.flatten(node->second.children, ox, oy, 1, 1, 0, children);
      if (!children.empty()) {
        ObjGroup group;
        group.w = w;
        group.h = h;
        group.float_ = f;
        const double gw = s.group_rect ? static_cast<double>(s.group_rect->right) - s.group_rect->left : 0;
        const double gh = s.group_rect ? static_cast<double>(s.group_rect->bottom) - s.group_rect->top : 0;
        group.ch_w = gw > 0 && gh > 0 ? static_cast<float>(gw) : std::max(w, 1.0f);
        group.ch_h = gw > 0 && gh > 0 ? static_cast<float>(gh) : std::max(h, 1.0f);
        group.children = std::move(children);
        object = InlineObject(std::move(group));
      }
    }
    const uint32_t cp = e.cp > UINT32_MAX - base_cp ? UINT32_MAX : e.cp + base_cp;
    if (!object) {
      if (ctx.media) {
        if (ctx.media->dropped_warnings < 10 && log::enabled(log::Level::Warn))
          log::warn("loom_doc_binary::media", "docbin: picture at CP " + std::to_string(cp) +
                                                  " could not be read (or a picture cap was reached) and was dropped");
        if (ctx.media->dropped_warnings != UINT64_MAX) ++ctx.media->dropped_warnings;
      }
      continue;
    }
    out.push_back({cp, std::move(*object)});
  }
  std::stable_sort(out.begin(), out.end(), [](const AnchoredObject& a, const AnchoredObject& b) { return a.cp < b.cp; });
  return out;
}

std::vector<TextBoxLink> read_text_box_links(std::span<const uint8_t> table, std::optional<std::pair<uint32_t, uint32_t>> plc) {
  std::vector<TextBoxLink> out;
  uint32_t e = 0;
  for (const auto& entry : read_plc(table, plc, 22)) {
    const uint32_t lid = le::u32(entry.data, 14);
    if (entry.next_cp > entry.cp && lid != 0 && entry.cp >= e) {
      out.push_back({lid, entry.cp, entry.next_cp});
      e = entry.next_cp;
    }
  }
  return out;
}

}  // namespace loom::msdoc
