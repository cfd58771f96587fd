#include "loom/wordmodel/drawing.hpp"

#include <algorithm>
#include <cmath>

#include "loom/base/utf8.hpp"
#include "num.hpp"

namespace loom::wordmodel {

namespace {
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }
bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}
}  // namespace

std::optional<InkPen> ink_pen_from_name(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return enum_from_name<InkPen>(lower);
}

Freeform wordmodel_clamp_geometry(Freeform f) {
  auto size = [](float v) {
    if (!std::isfinite(v)) return 0.0f;
    v = clamp_plain(v, -1000000, 1000000);
    return v > 0 ? v : 0.0f;
  };
  f.w = size(f.w);
  f.h = size(f.h);
  if (!std::isfinite(f.alpha) || f.alpha > 1) f.alpha = 1;
  if (f.alpha < 0) f.alpha = 0;
  if (f.paths.size() > 256) f.paths.erase(f.paths.begin() + 256, f.paths.end());
  for (FreePath& p : f.paths) {
    std::vector<std::array<float, 2>> kept;
    for (const auto& pt : p.pts) {
      if (!std::isfinite(pt[0]) || !std::isfinite(pt[1])) continue;
      if (kept.size() == 5000) break;
      kept.push_back({clamp_plain(pt[0], -1000000, 1000000), clamp_plain(pt[1], -1000000, 1000000)});
    }
    p.pts = std::move(kept);
  }
  std::erase_if(f.paths, [](const FreePath& p) { return p.pts.empty(); });
  return f;
}

std::string smart_art_clean_text(std::string_view text) {
  std::string out;
  std::size_t i = 0, chars = 0;
  bool started = false;
  while (i < text.size() && chars < 255) {
    std::size_t start = i;
    char32_t c = utf8::decode(text, i);
    if (!started) {
      if (is_space(c) || is_control(c)) continue;
      started = true;
    }
    if (is_control(c))
      out.push_back(' ');
    else
      out.append(text.substr(start, i - start));
    ++chars;
  }
  // Trailing white space.
  std::size_t end = out.size(), k = 0, last = 0;
  while (k < end) {
    char32_t c = utf8::decode(out, k);
    if (!is_space(c)) last = k;
  }
  out.resize(last);
  return out;
}

void smart_art_normalize_items(std::vector<SmartArtItem>& items) {
  if (items.size() > 100) items.erase(items.begin() + 100, items.end());
  for (std::size_t k = 0; k < items.size(); ++k) {
    SmartArtItem& it = items[k];
    it.text = smart_art_clean_text(it.text);
    if (!it.color) it.opacity.reset();
    if (it.opacity && *it.opacity > 100) it.opacity = 100;
    if (k == 0)
      it.level = 0;
    else
      it.level = static_cast<uint8_t>(std::min<int>({it.level, items[k - 1].level + 1, 7}));
  }
}

std::vector<std::optional<std::size_t>> smart_art_parents(const std::vector<SmartArtItem>& items) {
  std::vector<std::optional<std::size_t>> out;
  std::vector<std::size_t> stack;
  for (std::size_t k = 0; k < items.size(); ++k) {
    std::size_t level = items[k].level;
    if (stack.size() > level) stack.resize(level);
    out.push_back(level > 0 && !stack.empty() ? std::optional<std::size_t>(stack.back()) : std::nullopt);
    stack.push_back(k);
  }
  return out;
}

ShapeEffects shape_effects_normalized(const ShapeEffects& e) {
  ShapeEffects r;
  if (e.shadow) r.shadow = e.shadow->normalized();
  if (e.glow) {
    Glow g = *e.glow;
    g.size = clamp_finite(g.size, 0, 150, 0);
    g.transparency = clamp_finite(g.transparency, 0, 100, 60);
    if (g.size > 0) r.glow = g;
  }
  if (e.soft_edge) {
    float v = clamp_finite(*e.soft_edge, 0, 100, 0);
    if (v > 0) r.soft_edge = v;
  }
  return r;
}

std::array<float, 4> shape_effects_extent(const ShapeEffects& effects) {
  ShapeEffects e = shape_effects_normalized(effects);
  float g = e.glow ? e.glow->size : 0.0f;
  std::array<float, 4> out{g, g, g, g};
  if (e.shadow) {
    float h = e.shadow->blur / 2;
    float rad = e.shadow->angle * 0.017453292f;
    float dx = e.shadow->distance * std::cos(rad), dy = e.shadow->distance * std::sin(rad);
    float s[4] = {std::max(0.0f, h - dx), std::max(0.0f, h - dy), std::max(0.0f, h + dx), std::max(0.0f, h + dy)};
    for (int i = 0; i < 4; ++i)
      if (!std::isnan(s[i])) out[i] = std::max(out[i], s[i]);
  }
  for (float& v : out) v = std::round(v * 100) / 100;
  return out;
}

std::pair<double, double> pic_fx_gain_offset(const PicFx& fx) {
  double c = std::clamp(fx.contrast, -100000, 100000) / 100000.0;
  double b = std::clamp(fx.bright, -100000, 100000) / 100000.0;
  double factor = c <= 0 ? 1 + c : std::min(1 / std::max(1 - c, 1.0 / 255), 255.0);
  return {factor, b * 0.5};
}

std::array<float, 2> watermark_extent(const Watermark& w, float page_w, float page_h) {
  if (w.size) {
    float sw = (*w.size)[0], sh = (*w.size)[1];
    if (std::isfinite(sw) && sw > 0 && std::isfinite(sh) && sh > 0) return {std::min(sw, 4000.0f), std::min(sh, 4000.0f)};
  }
  auto page = [](float v) { return clamp_plain(std::isfinite(v) ? v : 0, 72, 4000); };
  float W = page(page_w);
  float span = W;
  if (w.diagonal) {
    float H = page(page_h);
    span = std::sqrt(W * W + H * H);
  }
  float width = clamp_plain(span / 2, 36, 2000);
  std::size_t n = std::min<std::size_t>(utf8::count_chars(w.text), 200);
  if (n == 0) n = 1;
  float height = clamp_plain(width / (0.55f * static_cast<float>(n)), 12, 400);
  return {width, height};
}

}  // namespace loom::wordmodel
