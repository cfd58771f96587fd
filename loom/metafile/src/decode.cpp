// The decoding entry: kind test, players, the WMF's embedded EMF, assembly; natural size; the
// per-thread pixel budget and the embedded raster hook.

#include <array>
#include <atomic>
#include <cmath>

#include "assembly.hpp"
#include "bytes.hpp"
#include "loom/metafile/limits.hpp"
#include "loom/metafile/metafile.hpp"

namespace loom::metafile {

using detail::le16;
using detail::le32;
using detail::les16;
using detail::les32;

const char* metafile_error_name(MetafileError e) noexcept {
  switch (e) {
    case MetafileError::NotMetafile: return "NotMetafile";
    case MetafileError::BadPictHeader: return "BadPictHeader";
    case MetafileError::BadHeader: return "BadHeader";
    case MetafileError::GivenUp: return "GivenUp";
  }
  return "?";
}

uint64_t& metafile_pixel_budget() noexcept {
  thread_local uint64_t budget = kPixelBudgetPerPicture;
  return budget;
}

namespace {
std::atomic<const RasterDecoder*> g_raster_decoder{nullptr};
}

void set_raster_decoder(const RasterDecoder* decoder) noexcept { g_raster_decoder.store(decoder); }

RasterKind sniff_raster_kind(std::span<const uint8_t> b) noexcept {
  auto starts = [&](std::initializer_list<uint8_t> sig) {
    if (b.size() < sig.size()) return false;
    std::size_t i = 0;
    for (uint8_t s : sig)
      if (b[i++] != s) return false;
    return true;
  };
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return RasterKind::Png;
  if (starts({0xFF, 0xD8, 0xFF})) return RasterKind::Jpeg;
  if (starts({'G', 'I', 'F', '8'})) return RasterKind::Gif;
  if (starts({'B', 'M'})) return RasterKind::Bmp;
  if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42})) return RasterKind::Tiff;
  if (b.size() >= 12 && starts({'R', 'I', 'F', 'F'}) && b[8] == 'W' && b[9] == 'E' && b[10] == 'B' && b[11] == 'P')
    return RasterKind::Webp;
  return RasterKind::Unknown;
}

std::optional<std::pair<uint32_t, uint32_t>> embedded_picture_size(std::span<const uint8_t> bytes) {
  const RasterDecoder* d = g_raster_decoder.load();
  if (!d || !d->probe) return std::nullopt;
  return d->probe(bytes, kMaxEmbeddedDecodeBytes);
}

std::optional<DecodedBitmap> decode_embedded_picture(std::span<const uint8_t> bytes) {
  const RasterDecoder* d = g_raster_decoder.load();
  if (!d || !d->probe || !d->decode) return std::nullopt;
  auto size = d->probe(bytes, kMaxEmbeddedDecodeBytes);
  if (!size || size->first > kMaxEmbeddedSide || size->second > kMaxEmbeddedSide) return std::nullopt;
  uint64_t px = uint64_t(size->first) * size->second;
  uint64_t& budget = metafile_pixel_budget();
  if (px == 0 || px > kMaxBitmapPixels || px > budget) return std::nullopt;
  budget -= px;
  auto bm = d->decode(bytes, kMaxEmbeddedSide, kMaxEmbeddedDecodeBytes);
  if (!bm || bm->width == 0 || bm->height == 0 || bm->width * bm->height > kMaxBitmapPixels ||
      bm->pixels.size() != bm->width * bm->height * 4)
    return std::nullopt;
  return bm;
}

bool is_emf(std::span<const uint8_t> b) noexcept { return b.size() >= 44 && le32(b, 0) == 1 && le32(b, 40) == 0x464D4520; }

namespace {
bool is_wmf(std::span<const uint8_t> b) noexcept {
  if (b.size() < 4) return false;
  if (le32(b, 0) == 1 && b.size() >= 44) return false;  // an EMF header without its signature is neither
  if (le32(b, 0) == 0x9AC6CDD7) return true;
  return b.size() >= 6 && (le16(b, 0) == 1 || le16(b, 0) == 2) && le16(b, 2) == 9 &&
         (le16(b, 4) == 0x0100 || le16(b, 4) == 0x0300);
}

MetafileDrawing finish(PlayerResult& r, bool nested_lost) {
  MetafileDrawing d = assemble_drawing(std::move(r.canvas.items), r.frame);
  d.counters = r.canvas.counters;
  d.truncated = (r.canvas.stopped || nested_lost || r.canvas.nested_lost) ? 1 : 0;
  d.source_kind = 2;
  return d;
}
}  // namespace

bool is_metafile(std::span<const uint8_t> b) noexcept { return b.size() >= 4 && (is_emf(b) || is_wmf(b)); }

loom::Result<MetafileDrawing, MetafileError> metafile_decode(std::span<const uint8_t> bytes, uint8_t depth) {
  if (depth > kMaxNestingDepth) return std::unexpected(MetafileError::GivenUp);
  if (bytes.size() >= 4 && is_emf(bytes)) {
    auto r = play_emf(bytes, depth);
    if (!r) return std::unexpected(r.error());
    return finish(*r, false);
  }
  if (bytes.size() >= 4 && is_wmf(bytes)) {
    auto r = play_wmf(bytes, depth);
    if (!r) return std::unexpected(r.error());
    bool nested_lost = false;
    if (r->canvas.items.empty()) {
      if (r->oversize) nested_lost = true;
      if (r->abandoned) {
        nested_lost = true;
      } else if (r->embedded_emf && is_emf(*r->embedded_emf)) {
        if (depth >= kMaxNestingDepth) {
          nested_lost = true;
        } else if (auto inner = metafile_decode(*r->embedded_emf, uint8_t(depth + 1))) {
          inner->counters = add_counters(inner->counters, r->canvas.counters);
          if (r->canvas.stopped || nested_lost || r->canvas.nested_lost) inner->truncated = 1;
          return std::move(*inner);
        }
      }
    }
    return finish(*r, nested_lost);
  }
  if (!pict_probe(bytes)) return std::unexpected(MetafileError::NotMetafile);
  return pict_play(bytes);
}

// ---- natural size ----

namespace {

struct HeaderScales {
  double dx, dy, mx, my;
  bool micrometres;
};

std::optional<HeaderScales> emf_header_scales(std::span<const uint8_t> b) {
  uint64_t avail = std::min<uint64_t>(le32(b, 4), b.size());
  if (le32(b, 60) != 0) avail = std::min<uint64_t>(avail, le32(b, 64));
  if (b.size() < 80) return std::nullopt;
  int32_t dx = les32(b, 72), dy = les32(b, 76);
  if (dx <= 0 || dy <= 0) return std::nullopt;
  if (avail > 99) {
    if (b.size() < 92) return std::nullopt;
    if (le32(b, 88) != 0) {
      if (b.size() < 96) return std::nullopt;
      avail = std::min<uint64_t>(avail, le32(b, 92));
    }
    if (avail > 107) {
      if (b.size() < 108) return std::nullopt;
      int32_t ux = les32(b, 100), uy = les32(b, 104);
      if (ux > 0 && uy > 0) return HeaderScales{double(dx), double(dy), double(ux), double(uy), true};
    }
  }
  if (b.size() < 88) return std::nullopt;
  int32_t mx = les32(b, 80), my = les32(b, 84);
  if (mx <= 0 || my <= 0) return std::nullopt;
  return HeaderScales{double(dx), double(dy), double(mx), double(my), false};
}

bool wmf_has_mapping_records(std::span<const uint8_t> b, std::size_t off) {
  while (true) {
    if (off > b.size() || b.size() - off < 6) return false;
    uint32_t size = le32(b, off);
    uint16_t fn = le16(b, off + 4);
    if (size < 3 || fn == 0 || uint64_t(size) * 2 > b.size() - off) return false;
    if (fn == 0x0103 || fn == 0x020E) return true;
    if (fn == 0x0626 && b.size() - off >= 8 && le16(b, off + 6) == 0x000F) return true;
    off += std::size_t(size) * 2;
  }
}

}  // namespace

// Shared with the EMF player: the header's device metrics.
std::optional<std::array<double, 4>> emf_device_metrics(std::span<const uint8_t> b, bool& micrometres) {
  auto s = emf_header_scales(b);
  if (!s) return std::nullopt;
  micrometres = s->micrometres;
  return std::array<double, 4>{s->dx, s->dy, s->mx, s->my};
}

loom::Result<SizeF, MetafileError> metafile_natural_size(std::span<const uint8_t> b) {
  std::size_t n = b.size();
  bool emf = is_emf(b);
  if (emf) {
    int32_t l = les32(b, 24), t = les32(b, 28), r = les32(b, 32), bo = les32(b, 36);
    auto s = emf_header_scales(b);
    if (r > l && bo > t && s) {
      double gx = s->micrometres ? s->dx * 1000 / s->mx / 100 : s->dx / s->mx / 100;
      double gy = s->micrometres ? s->dy * 1000 / s->my / 100 : s->dy / s->my / 100;
      double w = (double(r) - l) * gx, h = (double(bo) - t) * gy;
      bool ok = std::isfinite(l * gx) && std::isfinite(t * gy) && std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
      uint32_t hs = le32(b, 4);
      std::size_t off = hs >= 89 ? hs : 88;
      if (ok && off <= n && n - off >= 8) {
        uint32_t rs = le32(b, off + 4), type = le32(b, off);
        if (rs >= 8 && rs % 4 == 0 && type != 14 && rs <= n - off) {
          float fw = float((double(r) - l) * 72 / 2540), fh = float((double(bo) - t) * 72 / 2540);
          return SizeF{std::isfinite(fw) ? fw : 0.0f, std::isfinite(fh) ? fh : 0.0f};
        }
      }
    }
  } else {
    if (auto p = pict_probe(b)) {
      float w = float(p->right - p->left), h = float(p->bottom - p->top);
      if (std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0) return SizeF{w, h};
    }
    if (n >= 4 && le32(b, 0) == 0x9AC6CDD7 && n >= 26) {
      int32_t l = les16(b, 6), t = les16(b, 8), r = les16(b, 10), bo = les16(b, 12);
      uint32_t inch = le16(b, 14);
      if (inch == 0) inch = 1440;
      uint32_t hw = le16(b, 24);
      std::size_t h = std::size_t(hw) * 2;
      if (r - l > 0 && bo - t > 0 && hw >= 9 && h + 26 <= n) {
        std::size_t rec = 22 + h;
        uint32_t size = le32(b, rec);
        if (size >= 3 && h + 28 <= n && le16(b, 26 + h) != 0 && uint64_t(rec) + 2 * uint64_t(size) <= n &&
            !wmf_has_mapping_records(b, rec)) {
          float w = float(double(r - l) * 72 / inch), hh = float(double(bo - t) * 72 / inch);
          if (std::isfinite(w) && std::isfinite(hh)) return SizeF{w, hh};
        }
      }
    }
  }
  metafile_pixel_budget() = kPixelBudgetPerPicture;
  auto d = metafile_decode(b, 0);
  if (!d) return std::unexpected(d.error());
  return d->size;
}

}  // namespace loom::metafile
