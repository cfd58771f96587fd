// Colour model and sample type conversion: byte copies, alpha added, an integer path between
// 8- and 16-bit samples of one family (or grey into RGB), and a float path for the rest.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/sample_conversions.hpp"
#include "writer_layout.hpp"

namespace loom::image_codecs {
namespace {

unsigned family(ColorModel m) { return static_cast<unsigned>(m) >> 1; }
unsigned colour_channels(ColorModel m) { return channel_count(m) - (has_alpha(m) ? 1 : 0); }

float read_sample(const uint8_t* p, SampleType t) {
  switch (t) {
    case SampleType::U8: return p[0] / 255.0f;
    case SampleType::U16: return uint16_t(p[0] | (p[1] << 8)) / 65535.0f;
    case SampleType::F16: return f16_to_f32(uint16_t(p[0] | (p[1] << 8)));
    case SampleType::F32: {
      float v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
  return 0;
}
void write_sample(uint8_t* p, SampleType t, float x) {
  auto quantise = [](float v, float max) { return std::isnan(v) ? 0.0f : std::round(std::clamp(v, 0.0f, 1.0f) * max); };
  switch (t) {
    case SampleType::U8: p[0] = uint8_t(quantise(x, 255)); break;
    case SampleType::U16: {
      uint16_t v = uint16_t(quantise(x, 65535));
      p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
      break;
    }
    case SampleType::F16: {
      uint16_t v = f32_to_f16(x);
      p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
      break;
    }
    case SampleType::F32: std::memcpy(p, &x, 4); break;
  }
}

}  // namespace

void lab_to_srgb(float l, float a, float b, float rgb[3]) {
  float fy = (100 * l + 16) / 116, fx = fy + (255 * a - 128) / 500, fz = fy - (255 * b - 128) / 200;
  auto inv = [](float t) { return t > 0.20689656f ? t * t * t : (t - 0.13793103f) * 0.12841856f; };
  float y = inv(fy), x = 0.96422f * inv(fx), z = 0.82521f * inv(fz);
  float lin[3] = {3.133856f * x - 1.616867f * y - 0.490615f * z, -0.978768f * x + 1.916142f * y + 0.033454f * z,
                  0.071945f * x - 0.228991f * y + 1.405243f * z};
  for (int i = 0; i < 3; ++i) {
    float v = std::clamp(lin[i], 0.0f, 1.0f);
    rgb[i] = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
  }
}

void srgb_to_lab(const float rgb[3], float lab[3]) {
  float lin[3];
  for (int i = 0; i < 3; ++i) {
    float v = std::clamp(rgb[i], 0.0f, 1.0f);
    lin[i] = v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  }
  float x = (0.436074f * lin[0] + 0.385064f * lin[1] + 0.14308f * lin[2]) / 0.96422f;
  float y = 0.222504f * lin[0] + 0.716878f * lin[1] + 0.060618f * lin[2];
  float z = (0.013932f * lin[0] + 0.097104f * lin[1] + 0.714173f * lin[2]) / 0.82521f;
  auto f = [](float t) { return t > 0.008856453f ? std::cbrt(t) : t / 0.12841856f + 0.13793103f; };
  auto clamp01 = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); };
  lab[0] = clamp01((116 * f(y) - 16) / 100);
  lab[1] = clamp01((500 * (f(x) - f(y)) + 128) / 255);
  lab[2] = clamp01((200 * (f(y) - f(z)) + 128) / 255);
}

namespace {

std::vector<uint8_t> convert_pixels(std::span<const uint8_t> src, ColorModel sm, SampleType st, ColorModel tm,
                                    SampleType tt) {
  const unsigned sb = sample_bytes(st), tb = sample_bytes(tt);
  const unsigned sc = channel_count(sm), tc = channel_count(tm);
  const uint64_t spx = uint64_t(sc) * sb, tpx = uint64_t(tc) * tb;
  const uint64_t pixels = src.size() / spx;
  if (sm == tm && st == tt) return {src.begin(), src.end()};
  std::vector<uint8_t> out(pixels * tpx);
  const bool add_alpha = st == tt && !has_alpha(sm) && tm == ColorModel(static_cast<unsigned>(sm) | 1);
  if (add_alpha) {
    for (uint64_t i = 0; i < pixels; ++i) {
      std::memcpy(out.data() + i * tpx, src.data() + i * spx, spx);
      write_sample(out.data() + i * tpx + spx, tt, 1.0f);
    }
    return out;
  }
  const bool integer = (st == SampleType::U8 || st == SampleType::U16) && (tt == SampleType::U8 || tt == SampleType::U16);
  const bool grey_to_rgb = family(sm) == 0 && family(tm) == 1;
  if (integer && (family(sm) == family(tm) || grey_to_rgb)) {
    auto get = [&](const uint8_t* p) -> uint32_t { return sb == 1 ? p[0] : uint32_t(p[0] | (p[1] << 8)); };
    auto put = [&](uint8_t* p, uint32_t v) {
      if (st == SampleType::U8 && tt == SampleType::U16) v *= 257;
      else if (st == SampleType::U16 && tt == SampleType::U8) v = (v + 128) / 257;
      if (tb == 1) p[0] = uint8_t(v);
      else p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
    };
    const unsigned scc = colour_channels(sm), tcc = colour_channels(tm);
    const uint32_t opaque_source = st == SampleType::U8 ? 255 : 65535;
    for (uint64_t i = 0; i < pixels; ++i) {
      const uint8_t* s = src.data() + i * spx;
      uint8_t* d = out.data() + i * tpx;
      for (unsigned c = 0; c < tcc; ++c) put(d + c * tb, get(s + (scc == 1 ? 0 : std::min(c, scc - 1)) * sb));
      if (has_alpha(tm)) put(d + tcc * tb, has_alpha(sm) ? get(s + scc * sb) : opaque_source);
    }
    return out;
  }
  const unsigned scc = colour_channels(sm), tcc = colour_channels(tm);
  for (uint64_t i = 0; i < pixels; ++i) {
    const uint8_t* s = src.data() + i * spx;
    uint8_t* d = out.data() + i * tpx;
    float in[5] = {};
    for (unsigned c = 0; c < sc; ++c) in[c] = read_sample(s + c * sb, st);
    float outv[5] = {};
    if (sm == tm) {
      std::copy(in, in + sc, outv);
    } else {
      float alpha = has_alpha(sm) ? in[scc] : 1.0f;
      if (family(sm) == family(tm)) {
        std::copy(in, in + scc, outv);
      } else {
        float rgb[3];
        switch (family(sm)) {
          case 0: rgb[0] = rgb[1] = rgb[2] = in[0]; break;
          case 1: std::copy(in, in + 3, rgb); break;
          case 2:
            for (int k = 0; k < 3; ++k) rgb[k] = (1 - in[k]) * (1 - in[3]);
            break;
          default: lab_to_srgb(in[0], in[1], in[2], rgb); break;
        }
        switch (family(tm)) {
          case 0: outv[0] = 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2]; break;
          case 1: std::copy(rgb, rgb + 3, outv); break;
          case 2: {
            float m = -INFINITY;
            for (float v : rgb)
              if (!std::isnan(v)) m = std::max(m, v);
            float k = 1 - m;
            if (k >= 1) {
              outv[0] = outv[1] = outv[2] = 0, outv[3] = 1;
            } else {
              for (int c = 0; c < 3; ++c) outv[c] = (1 - rgb[c] - k) / (1 - k);
              outv[3] = k;
            }
            break;
          }
          default: srgb_to_lab(rgb, outv); break;
        }
      }
      if (has_alpha(tm)) outv[tcc] = alpha;
    }
    for (unsigned c = 0; c < tc; ++c) write_sample(d + c * tb, tt, outv[c]);
  }
  return out;
}

}  // namespace

ImageBuffer image_convert_layout(const ImageBuffer& image, ColorModel model, SampleType type) {
  ImageBuffer out;
  out.pixels = convert_pixels(image.pixels, image.color_model, image.sample_type, model, type);
  out.metadata = image.metadata;
  if (type != image.sample_type) {
    const uint64_t plane = uint64_t(image.width) * image.height * sample_bytes(image.sample_type);
    for (auto& p : out.metadata.extra_planes)
      if (p.samples.size() == plane)
        p.samples = convert_pixels(p.samples, ColorModel::Gray, image.sample_type, ColorModel::Gray, type);
  }
  if (family(model) == family(image.color_model)) {
    out.icc_profile = image.icc_profile;
    out.cicp = image.cicp;
  }
  out.notes = image.notes;
  out.width = image.width;
  out.height = image.height;
  out.color_model = model;
  out.sample_type = type;
  return out;
}

const ImageBuffer& in_layout(const ImageBuffer& source, ColorModel model, SampleType type, ImageBuffer& scratch) {
  if (source.color_model == model && source.sample_type == type) return source;
  scratch = image_convert_layout(source, model, type);
  return scratch;
}

}  // namespace loom::image_codecs
