// Raster pictures, the picture cache, the oversize placeholder and the page background picture.

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "fmt/format.h"
#include "loom/base/ascii.hpp"
#include "loom/base/log.hpp"
#include "loom/base/utf8.hpp"
#include "penloom/doc/records.hpp"
#include "penloom/fonts/resolve.hpp"
#include "penloom/page_setup/picture.hpp"
#include "penloom/render/colour_glyph.hpp"
#include "penloom/render/media.hpp"
#include "pixels.hpp"

namespace penloom::render {

namespace lg = loom::geometry;
namespace ps = penloom::page_setup;

std::optional<std::vector<uint8_t>> decoded_to_rgba8(const ps::DecodedPicture& p) {
  unsigned channels = 0, bytes = 1;
  switch (p.layout) {
    case ps::PixelLayout::Gray8: channels = 1; break;
    case ps::PixelLayout::GrayAlpha8: channels = 2; break;
    case ps::PixelLayout::Rgb8: channels = 3; break;
    case ps::PixelLayout::Rgba8: channels = 4; break;
    case ps::PixelLayout::Gray16: channels = 1, bytes = 2; break;
    case ps::PixelLayout::GrayAlpha16: channels = 2, bytes = 2; break;
    case ps::PixelLayout::Rgb16: channels = 3, bytes = 2; break;
    case ps::PixelLayout::Rgba16: channels = 4, bytes = 2; break;
    default: return std::nullopt;
  }
  uint64_t pixels = uint64_t(p.width) * p.height;
  if (p.pixels.size() < pixels * channels * bytes) return std::nullopt;
  if (channels == 4 && bytes == 1) return std::vector<uint8_t>(p.pixels.begin(), p.pixels.begin() + pixels * 4);
  std::vector<uint8_t> out(pixels * 4);
  const uint8_t* in = p.pixels.data();
  // 16-bit samples are little-endian: the high byte is the second.
  auto sample = [&](uint64_t i, unsigned c) { return in[(i * channels + c) * bytes + (bytes - 1)]; };
  for (uint64_t i = 0; i < pixels; ++i) {
    uint8_t* o = &out[i * 4];
    bool grey = channels < 3;
    o[0] = sample(i, 0);
    o[1] = grey ? sample(i, 0) : sample(i, 1);
    o[2] = grey ? sample(i, 0) : sample(i, 2);
    o[3] = channels == 2 ? sample(i, 1) : channels == 4 ? sample(i, 3) : 255;
  }
  return out;
}

std::optional<Pixmap> media_reduce_pixmap(const Pixmap& p, uint64_t n) {
  uint64_t count = uint64_t(p.width) * p.height;
  if (n == 0 || count <= n) return std::nullopt;
  double f = std::sqrt(double(n) / double(count));
  uint32_t w = std::max<uint32_t>(1, uint32_t(p.width * f)), h = std::max<uint32_t>(1, uint32_t(p.height * f));
  while (uint64_t(w) * h > n) (w > h ? w : h) -= 1;
  Pixmap out{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
  // Box filter: each target pixel averages the source pixels its area covers.
  for (uint32_t y = 0; y < h; ++y) {
    uint32_t sy0 = uint32_t(uint64_t(y) * p.height / h), sy1 = std::max(sy0 + 1, uint32_t(uint64_t(y + 1) * p.height / h));
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t sx0 = uint32_t(uint64_t(x) * p.width / w), sx1 = std::max(sx0 + 1, uint32_t(uint64_t(x + 1) * p.width / w));
      uint64_t sum[4]{};
      for (uint32_t sy = sy0; sy < sy1; ++sy)
        for (uint32_t sx = sx0; sx < sx1; ++sx)
          for (int c = 0; c < 4; ++c) sum[c] += p.pixels[(size_t(sy) * p.width + sx) * 4 + c];
      uint64_t k = uint64_t(sy1 - sy0) * (sx1 - sx0);
      for (int c = 0; c < 4; ++c) out.pixels[(size_t(y) * w + x) * 4 + c] = uint8_t((sum[c] + k / 2) / k);
    }
  }
  return out;
}

namespace {

void adjust(std::vector<uint8_t>& rgba, int32_t brightness, int32_t contrast) {
  double c = contrast / 100'000.0, b = brightness / 100'000.0;
  double k = c <= 0 ? 1 + c : std::min(1 / std::max(1 - c, 1.0 / 255), 255.0);
  double o = (1 + k) * (b * 127.5);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) {
    double v = (i - 127.5) * k + 127.5 + o;
    table[i] = std::isfinite(v) ? uint8_t(std::clamp(std::round(v), 0.0, 255.0)) : 0;
  }
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    for (int j = 0; j < 3; ++j) rgba[i + j] = table[rgba[i + j]];
}

PictureLookup decode_picture(std::span<const uint8_t> bytes, int32_t brightness, int32_t contrast) {
  auto probe = ps::picture_probe(bytes);
  if (!probe) return PictureFailed{probe.error().message()};
  if (probe->decode_estimate > PICTURE_DECODE_BUDGET) return PictureTooLarge{probe->width, probe->height};
  auto decoded = ps::picture_decode_bytes(bytes, PICTURE_DECODE_BUDGET, PICTURE_LARGEST_SIDE);
  if (!decoded) {
    if (decoded.error().kind == ps::PictureError::Kind::TooLarge)
      loom::log::warn("penloom_render::media",
                      fmt::format("a {}×{} picture needs more than {} bytes to decode: it is not drawn (in the text, a "
                                  "grey box takes its place)",
                                  decoded.error().width, decoded.error().height, PICTURE_DECODE_BUDGET));
    return PictureFailed{"it could not be decoded"};
  }
  auto rgba = decoded_to_rgba8(*decoded);
  if (!rgba) return PictureFailed{"it could not be decoded"};
  if (brightness != 0 || contrast != 0) adjust(*rgba, brightness, contrast);
  auto pix = pixmap_from_rgba(*rgba, decoded->width, decoded->height);
  if (!pix) return PictureFailed{"it could not be decoded"};
  if (uint64_t(pix->width) * pix->height > PICTURE_REDUCE_THRESHOLD)
    if (auto reduced = media_reduce_pixmap(*pix, PICTURE_REDUCE_TARGET)) pix = std::move(reduced);
  return loom::Arc<Pixmap>::make(std::move(*pix));
}

// One process-wide table behind one mutex, least recently used out first.
struct PictureCache {
  struct Entry {
    loom::Weak<std::vector<uint8_t>> source;
    PictureLookup result;
    uint64_t size = 0;
    uint64_t stamp = 0;
  };
  std::mutex mutex;
  std::unordered_map<std::string, Entry> map;
  uint64_t total = 0, counter = 0;

  void store(const std::string& key, const doc::MediaBytes& source, PictureLookup result, uint64_t size) {
    if (auto it = map.find(key); it != map.end()) {
      total -= std::min(total, it->second.size);
      map.erase(it);
    }
    if (map.size() > MEDIA_CACHE_ENTRIES - 1 || total + size > MEDIA_CACHE_BYTES)
      std::erase_if(map, [&](auto& e) {
        if (!e.second.source.expired()) return false;
        total -= std::min(total, e.second.size);
        return true;
      });
    while (!map.empty() && (map.size() >= MEDIA_CACHE_ENTRIES || total + size > MEDIA_CACHE_BYTES)) {
      auto oldest = std::min_element(map.begin(), map.end(),
                                     [](auto& a, auto& b) { return a.second.stamp < b.second.stamp; });
      total -= std::min(total, oldest->second.size);
      map.erase(oldest);
    }
    map.insert_or_assign(key, Entry{source.downgrade(), std::move(result), size, ++counter});
    total += size;
  }
};

PictureCache& picture_cache() {
  static PictureCache cache;
  return cache;
}

}  // namespace

PictureLookup media_picture_pixmap(const MediaStore& media, const std::string& name, int32_t brightness,
                                   int32_t contrast) {
  auto found = media.find(name);
  if (found == media.end()) return PictureNotFound{};
  const doc::MediaBytes& bytes = found->second;
  brightness = std::clamp(brightness, -100'000, 100'000);
  contrast = std::clamp(contrast, -100'000, 100'000);
  std::string key = brightness == 0 && contrast == 0 ? name : fmt::format("{}#fx{},{}", name, brightness, contrast);
  PictureCache& cache = picture_cache();
  {
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.map.find(key); it != cache.map.end()) {
      auto held = it->second.source.upgrade();
      if (held && ptr_eq(*held, bytes)) {
        it->second.stamp = ++cache.counter;
        return it->second.result;
      }
      if (!held) {
        cache.total -= std::min(cache.total, it->second.size);
        cache.map.erase(it);
      }
    }
  }
  PictureLookup result = decode_picture(*bytes, brightness, contrast);
  uint64_t size = 0;
  if (auto* pix = std::get_if<loom::Arc<Pixmap>>(&result)) size = uint64_t((*pix)->width) * (*pix)->height * 4;
  std::lock_guard lock(cache.mutex);
  cache.store(key, bytes, result, size);
  return result;
}

void media_caches_clear_pictures() {
  PictureCache& cache = picture_cache();
  std::lock_guard lock(cache.mutex);
  cache.map.clear();
  cache.total = 0;
}

void media_page_background(PaintCall& call, const doc::PagePicture& picture, float page_width, float page_height,
                           const lg::Affine& transform) {
  auto found = call.media.find(picture.media);
  if (found == call.media.end()) return;
  auto dims = ps::picture_dimensions(*found->second);
  if (!dims || dims->first == 0 || dims->second == 0 ||
      uint64_t(dims->first) * dims->second > PAGE_PICTURE_PIXEL_LIMIT)
    return;
  auto lookup = media_picture_pixmap(call.media, picture.media, 0, 0);
  auto* pix = std::get_if<loom::Arc<Pixmap>>(&lookup);
  if (!pix) return;
  double W = std::max<uint32_t>((*pix)->width, 1), H = std::max<uint32_t>((*pix)->height, 1);
  double PW = page_width, PH = std::min(page_height, 1'000'000.0f);
  if (!(PW > 0) || !(PH > 0) || !std::isfinite(PW) || !std::isfinite(PH)) return;
  double SW = 0.75 * dims->first, SH = 0.75 * dims->second;
  RasterCanvas& canvas = call.canvas;
  canvas.set_transform(transform);
  if (loom::ascii_iequals(picture.fill_type, "center")) {
    double ox = (PW - SW) * 0.5, oy = (PH - SH) * 0.5;
    canvas.set_image(ImagePaint{*pix, lg::Affine::translate(ox, oy) * lg::Affine::scale(SW / W, SH / H)});
    double x0 = std::max(ox, 0.0), y0 = std::max(oy, 0.0);
    canvas.fill_rect(x0, y0, std::min(ox + SW, PW) - x0, std::min(oy + SH, PH) - y0);
  } else if (loom::ascii_iequals(picture.fill_type, "tile")) {
    canvas.set_image(ImagePaint{*pix, lg::Affine::scale(SW / W, SH / H), true});
    canvas.fill_rect(0, 0, PW, PH);
  } else {
    canvas.set_image(ImagePaint{*pix, lg::Affine::scale(PW / W, PH / H)});
    canvas.fill_rect(0, 0, PW, PH);
  }
}

namespace {

// The three lines explaining an oversize picture, shaped once per picture size.
struct PlaceholderText {
  struct Line {
    std::vector<std::pair<fonts::FaceRef, uint32_t>> glyphs;
    double width_em = 0;
  };
  std::vector<Line> lines;
  double widest = 0;
};

loom::Arc<PlaceholderText> placeholder_text(fonts::FontDatabase& db, uint32_t w, uint32_t h) {
  static std::mutex mutex;
  static std::unordered_map<uint64_t, loom::Arc<PlaceholderText>> cache;
  uint64_t key = uint64_t(w) << 32 | h;
  {
    std::lock_guard lock(mutex);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
  }
  PlaceholderText text;
  fonts::FaceRef mark = fonts::fontdb_resolve_family(db, MARK_FAMILY, false, false).face;
  for (const std::string& s : {std::string("Picture too large to display"), fmt::format("{} × {} pixels", w, h),
                               std::string("Resize it to show it")}) {
    PlaceholderText::Line line;
    for (char32_t c : loom::utf8::CodePoints(s)) {
      fonts::FaceRef face = mark;
      if (mark->glyph_index(c) == 0)
        if (auto other = fonts::fontdb_face_for_char(db, c, mark->id(), false, false)) face = *other;
      uint32_t g = face->glyph_index(c);
      line.glyphs.emplace_back(face, g);
      line.width_em += face->glyph_advance(g) / std::max(face->units_per_em(), 1.0);
    }
    text.widest = std::max(text.widest, line.width_em);
    text.lines.push_back(std::move(line));
  }
  auto shared = loom::Arc<PlaceholderText>::make(std::move(text));
  std::lock_guard lock(mutex);
  if (cache.size() >= 64) cache.clear();
  cache.emplace(key, shared);
  return shared;
}

void paint_placeholder(PaintCall& call, const Image& img, const lg::Affine& t, const PictureTooLarge* too_large) {
  RasterCanvas& canvas = call.canvas;
  const RenderOptions& o = call.options;
  canvas.set_transform(t);
  auto tone = [&](int light) {
    int v = o.dark_display ? std::min(255, o.dark_floor + (255 - o.dark_floor) * (light == 208 ? 47 : 175) / 255) : light;
    return float(v) / 255.0f;
  };
  float grey = tone(208);
  canvas.set_solid(grey, grey, grey, 1);
  canvas.fill_rect(img.x, img.y, img.w, img.h);
  if (!too_large) return;
  auto text = placeholder_text(call.fonts, too_large->width, too_large->height);
  double n = double(text->lines.size());
  double size = std::min({10.0, (img.w - 8) / std::max(text->widest, 1e-9), (img.h - 8) / std::max(1.2 * n, 1e-9)});
  if (!(size >= 3) || !std::isfinite(size)) return;
  float ink = tone(80);
  canvas.set_solid(ink, ink, ink, 1);
  double L = 1.2 * size, top = img.y + img.h / 2.0 - n * L / 2, cx = img.x + img.w / 2.0;
  for (size_t i = 0; i < text->lines.size(); ++i) {
    const auto& line = text->lines[i];
    double pen = cx - line.width_em * size / 2, base = top + (double(i) + 0.8) * L;
    for (const auto& [face, g] : line.glyphs) {
      double s = size / std::max(face->units_per_em(), 1.0);
      auto outline = fonts::fontdb_glyph_outline_cached(call.fonts, face, g);
      if (!outline->elements.empty() && outline->elements.size() <= GLYPH_OUTLINE_ELEMENT_LIMIT) {
        canvas.set_transform(t * lg::Affine{s, 0, 0, s, pen, base});
        canvas.fill_path(glyph_path(*outline));
      }
      pen += face->glyph_advance(g) * s;
    }
  }
  canvas.set_transform(t);
}

}  // namespace

void paint_picture(PaintCall& call, const Image& img, const lg::Affine& t, const lg::Rect& visible) {
  lg::Rect box{img.x, img.y, double(img.x) + img.w, double(img.y) + img.h};
  if (!box.finite() || !(box.x0 <= visible.x1 && box.y0 <= visible.y1 && box.x1 >= visible.x0 && box.y1 >= visible.y0))
    return;
  std::array<float, 4> crop{img.crop_left, img.crop_top, img.crop_right, img.crop_bottom};
  if (auto mf = media_prepared_metafile(call.media, img.media)) {
    media_paint_metafile(call, **mf, box, crop, img.opacity, t);
    return;
  }
  PictureLookup lookup = media_picture_pixmap(call.media, img.media, img.brightness, img.contrast);
  auto* pix = std::get_if<loom::Arc<Pixmap>>(&lookup);
  if (!pix) {
    paint_placeholder(call, img, t, std::get_if<PictureTooLarge>(&lookup));
    return;
  }
  auto c = [](float v) { return std::isfinite(v) && v > 0 ? double(v) : 0.0; };
  double cl = std::min(c(img.crop_left), 0.995), ct = std::min(c(img.crop_top), 0.995);
  double cr = std::min(c(img.crop_right), 1.0), cb = std::min(c(img.crop_bottom), 1.0);
  double fw = std::max(1 - cl - cr, 0.005), fh = std::max(1 - ct - cb, 0.005);
  double W = std::max<uint32_t>((*pix)->width, 1), H = std::max<uint32_t>((*pix)->height, 1);
  double sx = img.w / (fw * W), sy = img.h / (fh * H);
  RasterCanvas& canvas = call.canvas;
  canvas.set_transform(t);
  float opacity = std::max(img.opacity, 0.0f);
  bool layer = std::isfinite(img.opacity) && opacity < 1;
  if (layer) canvas.push_layer(std::nullopt, opacity);
  canvas.set_image(ImagePaint{*pix, lg::Affine{sx, 0, 0, sy, img.x - cl * W * sx, img.y - ct * H * sy}});
  canvas.fill_rect(img.x, img.y, img.w, img.h);
  if (layer) canvas.pop_layer();
}

}  // namespace penloom::render
