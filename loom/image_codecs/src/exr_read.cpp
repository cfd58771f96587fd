// OpenEXR reading: a pre-scan of preview attributes, the header list read by OpenEXRCore
// (loaded on first use) under a memory budget over all parts, the choice of the part and of
// its channels, and the decode of that part into one picture, placed on its display window.
#include <cstring>
#include <map>

#include <OpenEXR/openexr.h>
#include <fmt/format.h>

#include "loom/image_codecs/exr_channels.hpp"
#include "loom/image_codecs/exr_deep.hpp"
#include "loom/image_codecs/exr_read.hpp"
#include "loom/image_codecs/limits.hpp"
#include "loom/image_codecs/sample_conversions.hpp"
#include "dynamic_library.hpp"

namespace loom::image_codecs {
namespace {

// Compressed pixels cannot plausibly expand beyond this per byte of file (DWA counts a quarter).
constexpr uint64_t kExrInputFactor = 65'536;
constexpr uint64_t kExrCanvasBytesPerPixel = 16;

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::OpenExr, std::move(m)); }
CodecError unsupported(std::string m) { return CodecError::unsupported(ImageFormat::OpenExr, std::move(m)); }

struct Api {
  decltype(&exr_start_read) start_read = nullptr;
  decltype(&exr_finish) finish = nullptr;
  decltype(&exr_get_count) count = nullptr;
  decltype(&exr_get_storage) storage = nullptr;
  decltype(&exr_get_data_window) data_window = nullptr;
  decltype(&exr_get_display_window) display_window = nullptr;
  decltype(&exr_get_channels) channels = nullptr;
  decltype(&exr_get_compression) compression = nullptr;
  decltype(&exr_get_scanlines_per_chunk) lines = nullptr;
  decltype(&exr_read_scanline_chunk_info) chunk_info = nullptr;
  decltype(&exr_decoding_initialize) dec_init = nullptr;
  decltype(&exr_decoding_update) dec_update = nullptr;
  decltype(&exr_decoding_choose_default_routines) dec_routines = nullptr;
  decltype(&exr_decoding_run) dec_run = nullptr;
  decltype(&exr_decoding_destroy) dec_destroy = nullptr;
  decltype(&exr_get_default_error_message) message = nullptr;
  decltype(&exr_get_chunk_count) chunk_count = nullptr;
  decltype(&exr_get_tile_descriptor) tile_descriptor = nullptr;
  bool ok = false;
};

const Api& api() {
  static const Api a = [] {
    Api x;
    void* lib = open_openexr_core();
    if (!lib) return x;
    auto load = [&](auto& fn, const char* n) { return load_symbol(lib, fn, n); };
    x.ok = load(x.start_read, "exr_start_read") && load(x.finish, "exr_finish") && load(x.count, "exr_get_count") &&
           load(x.storage, "exr_get_storage") && load(x.data_window, "exr_get_data_window") &&
           load(x.display_window, "exr_get_display_window") && load(x.channels, "exr_get_channels") &&
           load(x.compression, "exr_get_compression") && load(x.lines, "exr_get_scanlines_per_chunk") &&
           load(x.chunk_info, "exr_read_scanline_chunk_info") && load(x.dec_init, "exr_decoding_initialize") &&
           load(x.dec_update, "exr_decoding_update") && load(x.dec_routines, "exr_decoding_choose_default_routines") &&
           load(x.dec_run, "exr_decoding_run") && load(x.dec_destroy, "exr_decoding_destroy") &&
           load(x.message, "exr_get_default_error_message") && load(x.chunk_count, "exr_get_chunk_count") &&
           load(x.tile_descriptor, "exr_get_tile_descriptor");
    return x;
  }();
  return a;
}

// The reader's detailed message of the last failure on this thread.
std::string& thread_local_error() {
  thread_local std::string e;
  return e;
}

struct Source {
  std::span<const uint8_t> bytes;
  std::string error;
};
int64_t read_memory(exr_const_context_t, void* user, void* buffer, uint64_t size, uint64_t offset, exr_stream_error_func_ptr_t) {
  auto* s = static_cast<Source*>(user);
  if (offset >= s->bytes.size()) return 0;
  const uint64_t n = std::min<uint64_t>(size, s->bytes.size() - offset);
  std::memcpy(buffer, s->bytes.data() + offset, n);
  return int64_t(n);
}
int64_t size_memory(exr_const_context_t, void* user) { return int64_t(static_cast<Source*>(user)->bytes.size()); }
void capture(exr_const_context_t ctx, exr_result_t, const char* msg) {
  (void)ctx;
  thread_local_error() = msg ? msg : "";
}

CodecError reader_error(exr_result_t r) {
  std::string msg = thread_local_error().empty() ? api().message(r) : thread_local_error();
  if (r == EXR_ERR_FEATURE_NOT_IMPLEMENTED) return bad(fmt::format("not supported: {}", msg));
  if (r == EXR_ERR_READ_IO || r == EXR_ERR_FILE_ACCESS) return bad(msg);
  return bad(fmt::format("invalid: {}", msg));
}

struct Context {
  exr_context_t ctx = nullptr;
  Source source;
  ~Context() {
    if (ctx) api().finish(&ctx);
  }
};

struct PartInfo {
  exr_attr_box2i_t data{}, display{};
  std::vector<ExrChannel> channels;
  exr_compression_t compression = EXR_COMPRESSION_NONE;
  exr_storage_t storage = EXR_STORAGE_SCANLINE;
  int32_t chunk_count = 0;
  uint32_t tile_width = 0, tile_height = 0;
  exr_tile_level_mode_t level_mode = EXR_TILE_ONE_LEVEL;
  uint64_t width() const { return uint64_t(int64_t(data.max.x) - data.min.x + 1); }
  uint64_t height() const { return uint64_t(int64_t(data.max.y) - data.min.y + 1); }
};

struct Headers {
  std::vector<PartInfo> parts;
  uint32_t flags = 0;
};

uint64_t clamp32(uint64_t v) { return std::min<uint64_t>(v, UINT32_MAX); }

bool inside(const PartInfo& p) {
  const int64_t x = p.data.min.x, y = p.data.min.y, X = p.display.min.x, Y = p.display.min.y;
  const int64_t w = int64_t(p.width()), h = int64_t(p.height());
  const int64_t W = int64_t(p.display.max.x) - X + 1, H = int64_t(p.display.max.y) - Y + 1;
  return x >= X && y >= Y && x + w <= X + W && y + h <= Y + H;
}

CodecResult<Headers> read_headers(Context& c, const DecodeLimits& limits) {
  std::span<const uint8_t> b = c.source.bytes;
  if (auto r = exr_check_previews(b); !r) return fail(r.error());
  const Api& a = api();
  if (!a.ok) return fail(unsupported("OpenEXR support isn't included in this build"));
  exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
  init.user_data = &c.source;
  init.read_fn = read_memory;
  init.size_fn = size_memory;
  init.error_handler_fn = capture;
  thread_local_error().clear();
  if (exr_result_t r = a.start_read(&c.ctx, "memory", &init); r != EXR_ERR_SUCCESS) {
    c.ctx = nullptr;
    return fail(reader_error(r));
  }
  Headers h;
  h.flags = b.size() >= 8 ? uint32_t(b[4] | b[5] << 8 | b[6] << 16 | uint32_t(b[7]) << 24) : 0;
  int count = 0;
  a.count(c.ctx, &count);
  for (int i = 0; i < count; ++i) {
    PartInfo p;
    a.data_window(c.ctx, i, &p.data);
    a.display_window(c.ctx, i, &p.display);
    a.compression(c.ctx, i, &p.compression);
    a.storage(c.ctx, i, &p.storage);
    a.chunk_count(c.ctx, i, &p.chunk_count);
    if (p.storage == EXR_STORAGE_TILED || p.storage == EXR_STORAGE_DEEP_TILED) {
      exr_tile_round_mode_t round = EXR_TILE_ROUND_DOWN;
      a.tile_descriptor(c.ctx, i, &p.tile_width, &p.tile_height, &p.level_mode, &round);
    }
    const exr_attr_chlist_t* list = nullptr;
    if (a.channels(c.ctx, i, &list) == EXR_ERR_SUCCESS && list)
      for (int k = 0; k < list->num_channels; ++k)
        p.channels.push_back({std::string(list->entries[k].name.str, size_t(list->entries[k].name.length)), uint8_t(list->entries[k].pixel_type)});
    h.parts.push_back(std::move(p));
  }
  const bool deep = h.flags & 0x800;
  std::vector<std::vector<std::string>> names;
  for (const auto& p : h.parts) names.push_back(exr_channel_names(p.channels));
  const std::size_t chosen = exr_choose_part(names);
  uint64_t total = 0, dwa = 0;
  for (std::size_t i = 0; i < h.parts.size(); ++i) {
    const PartInfo& p = h.parts[i];
    const uint64_t c_ = std::max<uint64_t>(p.channels.size(), 1);
    const uint64_t w = clamp32(p.width()), hh = clamp32(p.height());
    if (auto r = image_check_dimensions(limits, uint32_t(w), uint32_t(hh)); !r) return fail(r.error());
    const uint64_t bytes = saturating_mul(saturating_mul(c_ * 4, w), hh);
    if (bytes > limits.max_alloc) return fail(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", bytes, limits.max_alloc)));
    total = saturating_add(total, bytes);
    if (p.compression == EXR_COMPRESSION_DWAA || p.compression == EXR_COMPRESSION_DWAB) dwa = saturating_add(dwa, bytes);
    if (inside(p) && (deep || i == chosen)) {
      const uint64_t W = clamp32(uint64_t(int64_t(p.display.max.x) - p.display.min.x + 1));
      const uint64_t H = clamp32(uint64_t(int64_t(p.display.max.y) - p.display.min.y + 1));
      if (auto r = image_check_dimensions(limits, uint32_t(W), uint32_t(H)); !r) return fail(r.error());
      const uint64_t canvas = saturating_mul(saturating_mul(W, H), kExrCanvasBytesPerPixel);
      if (canvas > limits.max_alloc) return fail(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", canvas, limits.max_alloc)));
    }
  }
  if (total > limits.max_alloc)
    return fail(CodecError::limit(fmt::format("{} bytes across {} parts exceed max_alloc {}", total, h.parts.size(), limits.max_alloc)));
  if (deep) return h;
  const uint64_t need = saturating_add(total - dwa, dwa / 4);
  const uint64_t allowed = saturating_add(saturating_mul(b.size(), kExrInputFactor), limits::kFileCapacitySlack);
  if (need > allowed)
    return fail(CodecError::limit(fmt::format("a {} byte file cannot hold {} bytes of image data", b.size(), need)));
  return h;
}

}  // namespace

CodecResult<void> exr_check_previews(std::span<const uint8_t> b) {
  if (b.size() < 8 || !(b[0] == 0x76 && b[1] == 0x2F && b[2] == 0x31 && b[3] == 0x01)) return {};
  const uint32_t flags = uint32_t(b[4] | b[5] << 8 | b[6] << 16 | uint32_t(b[7]) << 24);
  uint64_t at = 8;
  auto zero_after = [&](uint64_t from) -> std::optional<uint64_t> {
    for (uint64_t i = from; i < b.size(); ++i)
      if (b[i] == 0) return i;
    return std::nullopt;
  };
  for (;;) {
    auto name_end = zero_after(at);
    if (!name_end) return {};
    if (*name_end == at) {
      if (!(flags & 0x1000)) return {};
      if (at + 1 < b.size() && b[at + 1] == 0) return {};
      at += 1;
      continue;
    }
    const std::string_view name(reinterpret_cast<const char*>(b.data() + at), *name_end - at);
    (void)name;
    auto type_end = zero_after(*name_end + 1);
    if (!type_end) return {};
    const std::string_view type(reinterpret_cast<const char*>(b.data() + *name_end + 1), *type_end - *name_end - 1);
    const uint64_t size_at = *type_end + 1;
    if (size_at + 4 > b.size()) return {};
    const int32_t size = int32_t(uint32_t(b[size_at] | b[size_at + 1] << 8 | b[size_at + 2] << 16 | uint32_t(b[size_at + 3]) << 24));
    const uint64_t value_at = size_at + 4;
    if (size < 0 || value_at + uint64_t(size) > b.size()) return {};
    if (type == "preview") {
      auto le32 = [&](uint64_t o) { return uint64_t(b[o] | b[o + 1] << 8 | b[o + 2] << 16 | uint32_t(b[o + 3]) << 24); };
      if (value_at + 8 > b.size() || size < 8) return fail(bad("a preview attribute declares more pixels than it holds"));
      const unsigned __int128 px = (unsigned __int128)le32(value_at) * le32(value_at + 4);
      if (px >= ((unsigned __int128)1 << 62) || px * 4 > uint64_t(size) - 8)
        return fail(bad("a preview attribute declares more pixels than it holds"));
    }
    at = value_at + uint64_t(size);
  }
}

std::optional<ExrArrangement> exr_choose_channels(const std::vector<std::string>& names) {
  std::map<std::string, std::array<std::optional<std::size_t>, 5>> layers;  // R, G, B, A, Y
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& n = names[i];
    const std::size_t dot = n.rfind('.');
    std::string prefix, letter;
    if (dot == std::string::npos) {
      if (n.size() != 1) continue;
      letter = n;
    } else {
      prefix = n.substr(0, dot), letter = n.substr(dot + 1);
      if (prefix.empty() || letter.size() != 1) continue;
    }
    static constexpr std::string_view kLetters = "RGBAY";
    const std::size_t slot = kLetters.find(letter[0]);
    if (slot == std::string_view::npos) continue;
    auto& l = layers[prefix][slot];
    if (!l) l = i;
  }
  std::optional<ExrArrangement> best;
  for (const auto& [prefix, s] : layers) {
    std::optional<ExrArrangement> c;
    if (s[0] && s[1] && s[2]) {
      if (s[3]) c = ExrArrangement{ColorModel::Rgba, {*s[0], *s[1], *s[2], *s[3]}};
      else c = ExrArrangement{ColorModel::Rgb, {*s[0], *s[1], *s[2]}};
    } else if (s[4]) {
      if (s[3]) c = ExrArrangement{ColorModel::GrayA, {*s[4], *s[3]}};
      else c = ExrArrangement{ColorModel::Gray, {*s[4]}};
    }
    if (c && (!best || c->indices.size() > best->indices.size())) best = c;
  }
  if (!best && names.size() == 1) best = ExrArrangement{ColorModel::Gray, {0}};
  return best;
}

std::size_t exr_choose_part(const std::vector<std::vector<std::string>>& parts) {
  std::size_t best = 0, score = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto a = exr_choose_channels(parts[i]);
    const std::size_t s = a ? a->indices.size() : 0;
    if (s > score) score = s, best = i;
  }
  return best;
}

CodecResult<std::pair<uint32_t, uint32_t>> exr_probe_dimensions(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  Context c;
  c.source.bytes = bytes;
  auto h = read_headers(c, limits);
  if (!h) return fail(h.error());
  if (h->flags & 0x800) return fail(unsupported("no header-only size probe for deep data"));
  if (h->parts.empty()) return fail(bad("no parts"));
  std::vector<std::vector<std::string>> names;
  for (const auto& p : h->parts) names.push_back(exr_channel_names(p.channels));
  const std::size_t part = exr_choose_part(names);
  if (!exr_choose_channels(names[part])) return fail(unsupported("no R/G/B or Y channels"));
  return std::pair{uint32_t(clamp32(h->parts[part].width())), uint32_t(clamp32(h->parts[part].height()))};
}

CodecResult<ImageBuffer> exr_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  Context c;
  c.source.bytes = bytes;
  auto headers = read_headers(c, limits);
  if (!headers) return fail(headers.error());
  if (headers->parts.empty()) return fail(bad("no parts"));
  if (headers->flags & 0x800) {
    std::vector<ExrPartHeader> parts;
    for (const PartInfo& p : headers->parts) {
      ExrPartHeader e;
      e.deep = p.storage == EXR_STORAGE_DEEP_SCANLINE || p.storage == EXR_STORAGE_DEEP_TILED;
      e.compression = uint8_t(p.compression);
      e.data_x = p.data.min.x, e.data_y = p.data.min.y, e.data_width = p.width(), e.data_height = p.height();
      e.display_x = p.display.min.x, e.display_y = p.display.min.y;
      e.display_width = uint64_t(int64_t(p.display.max.x) - p.display.min.x + 1);
      e.display_height = uint64_t(int64_t(p.display.max.y) - p.display.min.y + 1);
      e.tiled = p.storage == EXR_STORAGE_DEEP_TILED || p.storage == EXR_STORAGE_TILED;
      e.tile_width = p.tile_width, e.tile_height = p.tile_height, e.level_mode = uint8_t(p.level_mode);
      e.chunk_count = uint64_t(std::max<int32_t>(p.chunk_count, 0));
      e.channels = p.channels;
      parts.push_back(std::move(e));
    }
    auto deep = exr_read_deep_part(bytes, parts, headers->flags, limits);
    if (!deep) return fail(deep.error());
    return exr_flatten_deep(*deep, limits);
  }
  std::vector<std::vector<std::string>> names;
  for (const auto& p : headers->parts) names.push_back(exr_channel_names(p.channels));
  const int part = int(exr_choose_part(names));
  const PartInfo& info = headers->parts[std::size_t(part)];
  if (info.storage != EXR_STORAGE_SCANLINE) return fail(unsupported("not supported: tiled parts"));
  auto arrangement = exr_choose_channels(names[std::size_t(part)]);
  if (!arrangement) return fail(unsupported("no R/G/B or Y channels"));
  auto selected = exr_select_channels(std::vector<uint64_t>(arrangement->indices.begin(), arrangement->indices.end()), info.channels);
  if (!selected) return fail(selected.error());
  const uint64_t w = info.width(), h = info.height(), n = selected->size();
  const bool all_half = std::all_of(selected->begin(), selected->end(), [](const ExrChannel& ch) { return ch.type == 1; });
  const unsigned out_bytes = all_half ? 2 : 4;
  // Every channel of the part is decoded into its own plane as stored; the chosen ones are then
  // interleaved.
  std::vector<std::vector<uint8_t>> planes(info.channels.size());
  for (std::size_t k = 0; k < info.channels.size(); ++k) planes[k].resize(w * h * (info.channels[k].type == 1 ? 2 : 4));
  const Api& a = api();
  int32_t lines = 1;
  a.lines(c.ctx, part, &lines);
  exr_decode_pipeline_t pipe{};
  bool started = false;
  exr_result_t r = EXR_ERR_SUCCESS;
  for (int64_t y = info.data.min.y; y <= info.data.max.y; y += lines) {
    exr_chunk_info_t cinfo;
    if ((r = a.chunk_info(c.ctx, part, int(y), &cinfo)) != EXR_ERR_SUCCESS) break;
    r = started ? a.dec_update(c.ctx, part, &cinfo, &pipe) : a.dec_init(c.ctx, part, &cinfo, &pipe);
    if (r != EXR_ERR_SUCCESS) break;
    for (int16_t k = 0; k < pipe.channel_count; ++k) {
      exr_coding_channel_info_t& ch = pipe.channels[k];
      if (ch.x_samples != 1 || ch.y_samples != 1) {
        r = EXR_ERR_INVALID_SAMPLE_DATA;
        break;
      }
      std::size_t idx = 0;
      while (idx < info.channels.size() && info.channels[idx].name != ch.channel_name) ++idx;
      if (idx == info.channels.size()) {
        ch.decode_to_ptr = nullptr;
        continue;
      }
      const unsigned bytes_k = info.channels[idx].type == 1 ? 2 : 4;
      ch.user_bytes_per_element = int16_t(bytes_k);
      ch.user_data_type = ch.data_type;
      ch.user_pixel_stride = int32_t(bytes_k);
      ch.user_line_stride = int32_t(w * bytes_k);
      ch.decode_to_ptr = planes[idx].data() + uint64_t(y - info.data.min.y) * w * bytes_k;
    }
    if (r != EXR_ERR_SUCCESS) break;
    if (!started && (r = a.dec_routines(c.ctx, part, &pipe)) != EXR_ERR_SUCCESS) break;
    started = true;
    if ((r = a.dec_run(c.ctx, part, &pipe)) != EXR_ERR_SUCCESS) break;
  }
  if (started) a.dec_destroy(c.ctx, &pipe);
  if (r == EXR_ERR_INVALID_SAMPLE_DATA) return fail(bad("channel sample count mismatch (subsampled channels are unsupported)"));
  if (r != EXR_ERR_SUCCESS) return fail(reader_error(r));
  std::vector<uint8_t> px(w * h * n * out_bytes);
  for (uint64_t p = 0; p < w * h; ++p)
    for (uint64_t k = 0; k < n; ++k) {
      const std::size_t idx = arrangement->indices[k];
      uint8_t* dst = px.data() + (p * n + k) * out_bytes;
      const uint8_t* src = planes[idx].data() + p * (info.channels[idx].type == 1 ? 2 : 4);
      if (all_half) {
        std::memcpy(dst, src, 2);
      } else if (info.channels[idx].type == 1) {
        const float f = f16_to_f32(uint16_t(src[0] | (src[1] << 8)));
        std::memcpy(dst, &f, 4);
      } else if (info.channels[idx].type == 0) {
        uint32_t u;
        std::memcpy(&u, src, 4);
        const float f = float(u);
        std::memcpy(dst, &f, 4);
      } else {
        std::memcpy(dst, src, 4);
      }
    }
  auto image = image_from_raw_buffer(uint32_t(w), uint32_t(h), arrangement->model, all_half ? SampleType::F16 : SampleType::F32,
                                     std::move(px));
  if (!image) return image;
  const int64_t X = info.display.min.x, Y = info.display.min.y;
  const int64_t W = int64_t(info.display.max.x) - X + 1, H = int64_t(info.display.max.y) - Y + 1;
  const bool equal = info.data.min.x == info.display.min.x && info.data.min.y == info.display.min.y &&
                     info.data.max.x == info.display.max.x && info.data.max.y == info.display.max.y;
  if (!equal && inside(info)) {
    if (W > UINT32_MAX || H > UINT32_MAX) return fail(bad("number too large to fit in target type"));
    if (auto r2 = image_check_allocation(limits, uint32_t(W), uint32_t(H), kExrCanvasBytesPerPixel); !r2) return fail(r2.error());
    const uint64_t ox = uint64_t(info.data.min.x - X), oy = uint64_t(info.data.min.y - Y);
    const uint64_t pixel = n * out_bytes;
    std::vector<uint8_t> canvas;
    try {
      canvas.assign(uint64_t(W) * uint64_t(H) * pixel, 0);
    } catch (const std::bad_alloc&) {
      return fail(CodecError::limit("EXR stage allocation"));
    }
    for (uint64_t row = 0; row < h; ++row)
      std::memcpy(canvas.data() + ((oy + row) * uint64_t(W) + ox) * pixel, image->pixels.data() + row * w * pixel, w * pixel);
    auto placed = image_from_raw_buffer(uint32_t(W), uint32_t(H), arrangement->model, image->sample_type, std::move(canvas));
    if (!placed) return placed;
    placed->notes.push_back(DecodeNote{uint8_t(DecodeNoteKind::CanvasPlacement), 0, uint32_t(W), uint32_t(H), uint32_t(ox), uint32_t(oy)});
    image = std::move(placed);
  }
  if (headers->parts.size() > 1)
    image->notes.push_back(DecodeNote{uint8_t(DecodeNoteKind::PartCount), 0, 1, uint32_t(headers->parts.size()), 0, 0});
  return image;
}

}  // namespace loom::image_codecs
