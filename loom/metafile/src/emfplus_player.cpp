// The EMF+ record stream: records of EMF comments, graphics state, objects spanning records, clip.

#include <algorithm>
#include <cmath>

#include "bytes.hpp"
#include "emfplus.hpp"
#include "loom/metafile/limits.hpp"

namespace loom::metafile {

using detail::le16;
using detail::le32;
using detail::lef32;

void EmfPlusPlayer::play_comment(MetafileCanvas& canvas, std::span<const uint8_t> payload) {
  get_dc = false;
  if (canvas.stopped) return;
  uint64_t off = 0;
  while (payload.size() - off >= 12) {
    uint16_t type = le16(payload, off), flags = le16(payload, off + 2);
    uint32_t size = le32(payload, off + 4), data_size = le32(payload, off + 8);
    if (size < 12 || data_size > size - 12 || uint64_t(data_size) + 12 > payload.size() - off) return;
    get_dc = false;
    play_record(canvas, type, flags, payload.subspan(off + 12, data_size));
    off += size;
    if (off > payload.size() || canvas.stopped) return;
  }
}

uint64_t EmfPlusPlayer::clip_figure() const {
  uint64_t pts = state_.clip ? state_.clip->size() : 0;
  for (const Saved& s : save_stack_) pts += s.state.clip ? s.state.clip->size() : 0;
  return pts * 16;
}

void EmfPlusPlayer::report_memory(MetafileCanvas& canvas) const {
  uint64_t f = sat_add64(object_bytes_, pending_ ? pending_->bytes.size() : 0);
  canvas.bytes_outside = sat_add64(f, clip_figure());
  if (canvas.memory_used() > kCanvasMemoryBudget) canvas.stopped = true;
}

Matrix EmfPlusPlayer::page_to_picture(const MetafileCanvas& canvas) const {
  Matrix w = state_.world;
  double f = state_.page_factor;
  Matrix s{w.m11 * f, w.m12 * f, w.m21 * f, w.m22 * f, w.dx * f, w.dy * f};
  return multiply_matrix(s, canvas.device_transform());
}

void EmfPlusPlayer::play_record(MetafileCanvas& canvas, uint16_t type, uint16_t flags, std::span<const uint8_t> d) {
  auto read_f = [&](std::size_t off) { return double(lef32(d, off)); };
  switch (type) {
    case 0x4001:
      dual = flags & 1;
      if (d.size() >= 12) {
        uint32_t dpi = le32(d, 8);
        if (dpi >= 1 && dpi <= 99'999) dpi_ = dpi;
      }
      return;
    case 0x4004:
      get_dc = true;
      return;
    case 0x4008:
      object_record(canvas, flags, d);
      break;
    case 0x4009:
      clear(canvas, d);
      break;
    case 0x401A: case 0x401B:
      draw_image(canvas, type, flags, d);
      break;
    case 0x401C:
      draw_string(canvas, flags, d);
      break;
    case 0x4036:
      draw_driver_string(canvas, flags, d);
      break;
    case 0x4025: case 0x4027: case 0x4028: {
      std::size_t need = type == 0x4027 ? 36 : 4;
      if (d.size() < need || save_stack_.size() >= kEmfPlusSaveDepth) break;
      if (!canvas.charge_clip_work(state_.clip ? state_.clip->size() : 0)) break;
      save_stack_.push_back({state_, le32(d, type == 0x4027 ? 32 : 0)});
      break;
    }
    case 0x4026: case 0x4029: {
      if (d.size() < 4) break;
      uint32_t id = le32(d, 0);
      for (std::size_t i = save_stack_.size(); i-- > 0;)
        if (save_stack_[i].index == id) {
          state_ = std::move(save_stack_[i].state);
          save_stack_.resize(i);
          break;
        }
      break;
    }
    case 0x402A: case 0x402C: {
      auto m = ep_read_matrix(d, 0);
      if (!m) break;
      if (type == 0x402A) state_.world = *m;
      else state_.world = (flags & 0x2000) ? multiply_matrix(state_.world, *m) : multiply_matrix(*m, state_.world);
      break;
    }
    case 0x402B:
      state_.world = Matrix{};
      break;
    case 0x402D: case 0x402E: case 0x402F: {
      Matrix m;
      if (type == 0x402F) {
        if (d.size() < 4) break;
        double a = read_f(0) * 0.017453292519943295;
        m = {std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0};
      } else {
        if (d.size() < 8) break;
        m = type == 0x402D ? Matrix{1, 0, 0, 1, read_f(0), read_f(4)} : Matrix{read_f(0), 0, 0, read_f(4), 0, 0};
      }
      state_.world = (flags & 0x2000) ? multiply_matrix(state_.world, m) : multiply_matrix(m, state_.world);
      break;
    }
    case 0x4030: {
      if (d.size() < 4) break;
      double f;
      switch (flags & 0xFF) {
        case 3: f = dpi_ / 72; break;
        case 4: f = dpi_; break;
        case 5: f = dpi_ / 300; break;
        case 6: f = dpi_ / 25.4; break;
        default: f = 1;
      }
      double cand = f * read_f(0);
      if (cand > 0 && std::isfinite(cand) && cand < 1'000'000) state_.page_factor = cand;
      break;
    }
    case 0x4031:
      state_.clip.reset();
      break;
    case 0x4032: {
      if (d.size() < 16) break;
      double x = read_f(0), y = read_f(4), w = read_f(8), h = read_f(12);
      if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) break;
      ClipPolygon shape = std::vector<Pt>{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
      combine_clip(canvas, flags, transform_region(shape, page_to_picture(canvas)), false);
      break;
    }
    case 0x4033: {
      const EmfPlusObject* o = object(flags & 0xFF);
      const auto* p = o ? std::get_if<ObjPath>(o) : nullptr;
      if (!p || !canvas.charge_clip_work(16 * uint64_t(p->path.size()))) break;
      auto [shape, inexact] = path_to_region(p->path);
      combine_clip(canvas, flags, transform_region(shape, page_to_picture(canvas)), inexact);
      break;
    }
    case 0x4034: {
      const EmfPlusObject* o = object(flags & 0xFF);
      const auto* r = o ? std::get_if<ObjRegion>(o) : nullptr;
      if (!r || !canvas.charge_clip_work(r->polygon ? r->polygon->size() : 0)) break;
      combine_clip(canvas, flags, transform_region(r->polygon, page_to_picture(canvas)), r->inexact);
      break;
    }
    case 0x4035: {
      if (d.size() < 8) break;
      double dx = read_f(0), dy = read_f(4);
      if (!std::isfinite(dx) || !std::isfinite(dy) || !state_.clip || state_.clip->empty()) break;
      if (!canvas.charge_clip_work(state_.clip->size())) break;
      Matrix m = page_to_picture(canvas);
      Pt v{dx * m.m11 + dy * m.m21, dx * m.m12 + dy * m.m22};
      for (Pt& p : *state_.clip) p = {p.x + v.x, p.y + v.y};
      break;
    }
    default:
      if (type >= 0x400A && type <= 0x4019) draw_shape(canvas, type, flags, d);
      break;
  }
  report_memory(canvas);
}

void EmfPlusPlayer::object_record(MetafileCanvas& canvas, uint16_t flags, std::span<const uint8_t> d) {
  uint64_t figure = sat_add64(canvas.bytes_charged, clip_figure());
  uint32_t id = flags & 0xFF, type = (flags >> 8) & 0x7F;
  if (!(flags & 0x8000)) {
    bool last_piece = pending_ && pending_->id == id && pending_->type == type;
    if (last_piece) {
      Pending& p = *pending_;
      uint64_t take = p.bytes.size() >= p.total ? 0 : std::min<uint64_t>(d.size(), p.total - p.bytes.size());
      p.bytes.insert(p.bytes.end(), d.begin(), d.begin() + take);
      auto obj = parse_emfplus_object(type, p.bytes, depth_, &canvas.clip_work_left);
      pending_.reset();
      store_object(id, std::move(obj), figure);
    } else {
      pending_.reset();
      store_object(id, parse_emfplus_object(type, d, depth_, &canvas.clip_work_left), figure);
    }
  } else if (d.size() >= 4) {
    uint32_t total = std::min(le32(d, 0), kEmfPlusMaxContinuedObject);
    if (!(pending_ && pending_->id == id && pending_->type == type && pending_->total == total)) {
      pending_.emplace();
      pending_->id = id, pending_->type = type, pending_->total = total;
    }
    Pending& p = *pending_;
    uint64_t take = std::min<uint64_t>(d.size() - 4, total - std::min<uint64_t>(total, p.bytes.size()));
    p.bytes.insert(p.bytes.end(), d.begin() + 4, d.begin() + 4 + take);
    if (p.bytes.size() >= total) {
      auto obj = parse_emfplus_object(type, p.bytes, depth_, &canvas.clip_work_left);
      pending_.reset();
      store_object(id, std::move(obj), figure);
    }
  }
  canvas.counters.images_dropped = sat_add(canvas.counters.images_dropped, skipped_);
  skipped_ = 0;
  if (canvas.clip_work_left == 0) canvas.stopped = true;
}

void EmfPlusPlayer::store_object(uint32_t slot, std::optional<EmfPlusObject> obj, uint64_t figure) {
  if (slot >= 64) return;
  if (objects_[slot]) {
    uint64_t c = object_cost(*objects_[slot]);
    object_bytes_ = object_bytes_ > c ? object_bytes_ - c : 0;
    objects_[slot].reset();
  }
  image_drawn_[slot] = false;
  if (!obj) return;
  if (std::holds_alternative<ObjMissingTexture>(*obj)) {
    skipped_ = sat_add(skipped_, 1);
    return;
  }
  uint64_t total = sat_add64(object_bytes_, object_cost(*obj));
  if (sat_add64(figure, total) <= kCanvasMemoryBudget) {
    object_bytes_ = total;
    objects_[slot] = std::move(*obj);
    return;
  }
  if (auto* br = std::get_if<EmfPlusBrush>(&*obj); br && std::holds_alternative<BrushTexture>(*br)) {
    skipped_ = sat_add(skipped_, 1);
  } else if (auto* im = std::get_if<ObjImage>(&*obj)) {
    ObjMissingImage missing;
    if (auto* bm = std::get_if<EmfPlusBitmap>(&im->image->content)) missing.size = std::pair<uint64_t, uint64_t>{bm->width, bm->height};
    objects_[slot] = EmfPlusObject{missing};
  }
}

void EmfPlusPlayer::combine_clip(MetafileCanvas& canvas, uint16_t flags, ClipPolygon n, bool x) {
  uint32_t mode = (flags >> 8) & 0xF;
  ClipPolygon& c = state_.clip;
  // Cutting one polygon by the other costs up to the product of their sizes (within its own budget).
  uint64_t cn = c ? c->size() : 0, nn = n ? n->size() : 0;
  if (!canvas.charge_clip_work(std::min<uint64_t>((cn + 1) * (nn + 1), kRegionClipBudget) + cn + nn)) return;
  bool c_nonempty = region_is_nonempty(c);
  bool n_exact_empty = !x && n && n->size() < 3;
  bool counted = false;
  switch (mode) {
    case 0:
      counted = x;
      c = std::move(n);
      break;
    case 1: {
      auto [s, ix] = intersect_regions(c, n);
      counted = (x && c_nonempty) || ix;
      c = std::move(s);
      break;
    }
    case 2:
      counted = (x && c.has_value()) || union_is_inexact(c, n);
      c = union_regions(c, n);
      break;
    case 3: counted = !n_exact_empty; break;
    case 4: counted = c_nonempty && !n_exact_empty; break;
    case 5: counted = !(n_exact_empty && !c_nonempty); break;
    default: break;
  }
  if (counted) canvas.count_clips_ignored();
}

// ---- drawing contexts ----

EmfPlusPlayer::Context EmfPlusPlayer::make_context() const {
  const Matrix& w = state_.world;
  double f = state_.page_factor;
  return {{w.m11 * f, w.m12 * f, w.m21 * f, w.m22 * f, w.dx * f, w.dy * f}, &state_.clip};
}

void EmfPlusPlayer::apply_context(const Context& c, MetafileCanvas& canvas, const Matrix& extra) const {
  if (c.clip && *c.clip) canvas.charge_clip_work((*c.clip)->size());
  canvas.save();
  Matrix world = canvas.st.mapping.world;
  canvas.modify_world(4, multiply_matrix(multiply_matrix(extra, c.matrix), world));
  if (c.clip) canvas.clip_polygon = *c.clip;
  else canvas.clip_polygon.reset();
}

void EmfPlusPlayer::release_context(MetafileCanvas& canvas) {
  canvas.restore(-1);
  canvas.clip_polygon.reset();
}

}  // namespace loom::metafile
