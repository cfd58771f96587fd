// Deep OpenEXR pieces: unpacking one deep block (NONE, RLE, ZIPS) to an exact size without
// trusting the size fields, and flattening deep samples into one picture by compositing each
// pixel's samples front to back.
#include <cmath>
#include <cstring>
#include <numeric>

#include <fmt/format.h>
#include <zlib.h>

#include "loom/image_codecs/exr_deep.hpp"

namespace loom::image_codecs {
namespace {

constexpr uint64_t kRleInitialReserve = 1'048'576;
constexpr uint64_t kZipGrowStep = 8'192;
constexpr float kAlphaFloor = 0.000001f;

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::OpenExr, std::move(m)); }

CodecResult<void> bounded_reserve(std::vector<uint8_t>& out, uint64_t additional, uint64_t ceiling, std::string_view name) {
  const uint64_t needed = saturating_add(out.size(), additional);
  if (needed > ceiling) return fail(bad(fmt::format("{}: data expands past {} bytes", name, ceiling)));
  if (out.capacity() < needed) {
    try {
      out.reserve(std::min<uint64_t>(std::max<uint64_t>(needed, 2 * out.capacity()), ceiling));
    } catch (const std::exception&) {
      return fail(CodecError::limit(fmt::format("cannot allocate {} bytes for the image", needed)));
    }
  }
  return {};
}

}  // namespace

const char* exr_compression_name(uint8_t code) {
  static constexpr const char* kNames[] = {"Uncompressed", "RLE", "ZIP1", "ZIP16", "PIZ", "PXR24",
                                           "B44", "B44A", "DWAA", "DWAB", "HTJ2K32", "HTJ2K256"};
  return code < 12 ? kNames[code] : "unknown";
}

CodecResult<void> exr_undo_predictor_interleave(std::vector<uint8_t>& bytes) {
  for (std::size_t i = 1; i < bytes.size(); ++i) bytes[i] = uint8_t(bytes[i - 1] + bytes[i] - 128);
  auto scratch = image_alloc_zeroed(bytes.size());
  if (!scratch) return fail(scratch.error());
  const std::size_t half = (bytes.size() + 1) / 2;
  for (std::size_t i = 0; i < bytes.size(); ++i) (*scratch)[i] = i % 2 == 0 ? bytes[i / 2] : bytes[half + i / 2];
  bytes = std::move(*scratch);
  return {};
}

CodecResult<std::vector<uint8_t>> deep_block_decompress(uint8_t compression, std::span<const uint8_t> packed, uint64_t expected,
                                                        std::string_view name) {
  std::vector<uint8_t> out;
  if (packed.size() == expected) {
    if (auto r = bounded_reserve(out, expected, expected, name); !r) return fail(r.error());
    out.assign(packed.begin(), packed.end());
    return out;
  }
  if (compression == 0)
    return fail(bad(fmt::format("{}: expected {} uncompressed bytes, found {}", name, expected, packed.size())));
  if (compression == 1) {
    if (auto r = bounded_reserve(out, std::min(expected, kRleInitialReserve), expected, name); !r) return fail(r.error());
    std::size_t i = 0;
    while (i < packed.size()) {
      const int8_t c = int8_t(packed[i]);
      const uint64_t count = c >= 0 ? uint64_t(c) + 1 : uint64_t(-int(c));
      if (out.size() + count > expected) return fail(bad(fmt::format("{}: RLE data expands past {} bytes", name, expected)));
      if (auto r = bounded_reserve(out, count, expected, name); !r) return fail(r.error());
      if (c >= 0) {
        if (i + 1 >= packed.size()) return fail(bad(fmt::format("{}: RLE run points past the compressed data", name)));
        out.insert(out.end(), count, packed[i + 1]);
        i += 2;
      } else {
        if (packed.size() - (i + 1) < count) return fail(bad(fmt::format("{}: RLE run points past the compressed data", name)));
        out.insert(out.end(), packed.begin() + std::ptrdiff_t(i + 1), packed.begin() + std::ptrdiff_t(i + 1 + count));
        i += 1 + count;
      }
    }
    if (out.size() != expected)
      return fail(bad(fmt::format("{}: RLE data expands to {} bytes, expected {}", name, out.size(), expected)));
    if (auto r = exr_undo_predictor_interleave(out); !r) return fail(r.error());
    return out;
  }
  if (compression == 2) {
    z_stream z{};
    if (inflateInit2(&z, 15) != Z_OK) return fail(bad(fmt::format("{}: zlib data is malformed", name)));
    struct End {
      z_stream* z;
      ~End() { inflateEnd(z); }
    } end{&z};
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = uInt(std::min<std::size_t>(packed.size(), UINT32_MAX));
    uint64_t produced = 0;
    while (produced < expected) {
      if (produced == out.size()) {
        const uint64_t grow = std::min<uint64_t>(std::max<uint64_t>(out.size(), kZipGrowStep), expected - out.size());
        if (auto r = bounded_reserve(out, grow, expected, name); !r) return fail(r.error());
        out.resize(out.size() + grow, 0);
      }
      z.next_out = out.data() + produced;
      z.avail_out = uInt(out.size() - produced);
      const int s = inflate(&z, Z_NO_FLUSH);
      if (s != Z_OK && s != Z_STREAM_END && s != Z_BUF_ERROR) return fail(bad(fmt::format("{}: zlib data is malformed", name)));
      const uint64_t now = out.size() - z.avail_out;
      if (now == produced) break;
      produced = now;
    }
    if (produced == expected) {
      uint8_t extra;
      z.next_out = &extra;
      z.avail_out = 1;
      const int s = inflate(&z, Z_NO_FLUSH);
      if (s != Z_OK && s != Z_STREAM_END && s != Z_BUF_ERROR) return fail(bad(fmt::format("{}: zlib data is malformed", name)));
      if (z.avail_out == 0) return fail(bad(fmt::format("{}: zlib data expands past {} bytes", name, expected)));
    } else {
      return fail(bad(fmt::format("{}: zlib data expands to {} bytes, expected {}", name, produced, expected)));
    }
    out.resize(produced);
    if (auto r = exr_undo_predictor_interleave(out); !r) return fail(r.error());
    return out;
  }
  return fail(CodecError::unsupported(
      ImageFormat::OpenExr, fmt::format("deep data with {} compression (NONE, RLE and ZIPS are supported)", exr_compression_name(compression))));
}

CodecResult<ImageBuffer> exr_flatten_deep(const DeepSamples& deep, const DecodeLimits& limits) {
  auto find = [&](std::string_view n) -> const DeepChannel* {
    for (const auto& c : deep.channels)
      if (c.name == n) return &c;
    return nullptr;
  };
  const DeepChannel *r = find("R"), *g = find("G"), *b = find("B"), *y = find("Y");
  const bool rgb = r && g && b;
  const DeepChannel* grey = y ? y : (deep.channels.size() == 1 ? &deep.channels[0] : nullptr);
  if (!rgb && !grey) return fail(CodecError::unsupported(ImageFormat::OpenExr, "no R/G/B or Y channels in the deep part"));
  const DeepChannel *a = find("A"), *ar = find("AR"), *ag = find("AG"), *ab = find("AB"), *z = find("Z");
  const bool alpha = a || ar || ag || ab;
  const DeepChannel* alphas[3] = {ar ? ar : a, ag ? ag : a, ab ? ab : a};
  const DeepChannel* colours[3] = {rgb ? r : grey, rgb ? g : grey, rgb ? b : grey};
  const unsigned n = (rgb ? 3 : 1) + (alpha ? 1 : 0);
  if (auto c = image_check_dimensions(limits, deep.width, deep.height); !c) return fail(c.error());
  const uint64_t bytes = saturating_mul(saturating_mul(uint64_t(n) * 4, deep.width), deep.height);
  if (bytes > limits.max_alloc) return fail(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", bytes, limits.max_alloc)));
  std::vector<float> out(uint64_t(deep.width) * deep.height * n, 0.0f);
  std::vector<uint32_t> order;
  uint32_t most = 0;
  auto value = [](const DeepChannel* c, uint64_t s, float fallback) {
    return c && s < c->samples.size() ? c->samples[s] : fallback;
  };
  auto total_order = [](float f) {
    int32_t i;
    std::memcpy(&i, &f, 4);
    return i < 0 ? i ^ 0x7FFFFFFF : i;  // monotone in the IEEE total order
  };
  const uint64_t pixels = uint64_t(deep.width) * deep.height;
  for (uint64_t p = 0; p < pixels && p + 1 < deep.pixel_offsets.size(); ++p) {
    const uint64_t first = deep.pixel_offsets[p], count = deep.pixel_offsets[p + 1] - first;
    most = uint32_t(std::min<uint64_t>(std::max<uint64_t>(most, count), UINT32_MAX));
    if (count == 0) continue;
    order.resize(count);
    std::iota(order.begin(), order.end(), 0u);
    if (z && !z->samples.empty() && count >= 2)
      std::stable_sort(order.begin(), order.end(), [&](uint32_t l, uint32_t rr) {
        return total_order(value(z, first + l, NAN)) < total_order(value(z, first + rr, NAN));
      });
    double col[3] = {0, 0, 0}, cov[3] = {0, 0, 0};
    for (uint32_t k : order) {
      const uint64_t s = first + k;
      for (int c = 0; c < 3; ++c) {
        const double t = std::max(1.0 - cov[c], 0.0);
        col[c] += double(value(colours[c], s, 0.0f)) * t;
        cov[c] += double(alphas[c] ? value(alphas[c], s, 0.0f) : 1.0f) * t;
      }
      if (cov[0] >= 1 && cov[1] >= 1 && cov[2] >= 1) break;
    }
    const bool any_alpha = std::any_of(std::begin(alphas), std::end(alphas), [](const DeepChannel* c) { return c && !c->samples.empty(); });
    const float al = std::clamp(any_alpha ? float(((cov[1] + cov[0]) + cov[2]) / 3.0) : 1.0f, 0.0f, 1.0f);
    float v[3] = {0, 0, 0};
    if (al > kAlphaFloor)
      for (int c = 0; c < 3; ++c) v[c] = float(col[c] / al);
    float* o = out.data() + p * n;
    if (rgb) {
      o[0] = v[0], o[1] = v[1], o[2] = v[2];
      if (alpha) o[3] = al;
    } else {
      o[0] = v[0];
      if (alpha) o[1] = al;
    }
  }
  const ColorModel model = rgb ? (alpha ? ColorModel::Rgba : ColorModel::Rgb) : (alpha ? ColorModel::GrayA : ColorModel::Gray);
  const DecodeNote count_note{uint8_t(DecodeNoteKind::DeepSampleCount), 13, most, 0, 0, 0};
  if (!deep.placed) {
    auto image = image_from_f32_samples(deep.width, deep.height, model, out);
    if (image) image->notes.push_back(count_note);
    return image;
  }
  if (auto c = image_check_dimensions(limits, deep.display_width, deep.display_height); !c) return fail(c.error());
  const uint64_t canvas_bytes = saturating_mul(saturating_mul(uint64_t(n) * 4, deep.display_width), deep.display_height);
  if (canvas_bytes > limits.max_alloc)
    return fail(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", canvas_bytes, limits.max_alloc)));
  std::vector<float> canvas(uint64_t(deep.display_width) * deep.display_height * n, 0.0f);
  const uint64_t ox = uint64_t(std::max(deep.offset_x, 0)), oy = uint64_t(std::max(deep.offset_y, 0));
  for (uint64_t row = 0; row < deep.height; ++row) {
    if (oy + row >= deep.display_height || ox + deep.width > deep.display_width) continue;
    std::memcpy(canvas.data() + ((oy + row) * deep.display_width + ox) * n, out.data() + row * deep.width * n,
                uint64_t(deep.width) * n * sizeof(float));
  }
  auto image = image_from_f32_samples(deep.display_width, deep.display_height, model, canvas);
  if (image) {
    image->notes.push_back(DecodeNote{uint8_t(DecodeNoteKind::CanvasPlacement), 0, deep.display_width, deep.display_height,
                                      uint32_t(deep.offset_x), uint32_t(deep.offset_y)});
    image->notes.push_back(count_note);
  }
  return image;
}

}  // namespace loom::image_codecs
