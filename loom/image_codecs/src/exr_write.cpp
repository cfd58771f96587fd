// OpenEXR writing through OpenEXRCore, loaded on the first picture that needs it (Debian ships
// no static archive). One scan-line part, channels by colour model, half or float samples.
#include <cstring>

#include <OpenEXR/openexr.h>
#include <fmt/format.h>

#include "loom/image_codecs/exr_write.hpp"
#include "loom/image_codecs/picture.hpp"
#include "dynamic_library.hpp"
#include "writer_layout.hpp"

namespace loom::image_codecs {
namespace {

constexpr int kExrZipLevel = 4;

CodecError failed(std::string m) { return CodecError::encode_failed(ImageFormat::OpenExr, std::move(m)); }

struct ExrApi {
  decltype(&exr_start_write) start_write = nullptr;
  decltype(&exr_add_part) add_part = nullptr;
  decltype(&exr_initialize_required_attr_simple) init_attrs = nullptr;
  decltype(&exr_add_channel) add_channel = nullptr;
  decltype(&exr_write_header) write_header = nullptr;
  decltype(&exr_get_scanlines_per_chunk) lines_per_chunk = nullptr;
  decltype(&exr_write_scanline_chunk_info) chunk_info = nullptr;
  decltype(&exr_encoding_initialize) enc_init = nullptr;
  decltype(&exr_encoding_update) enc_update = nullptr;
  decltype(&exr_encoding_choose_default_routines) enc_routines = nullptr;
  decltype(&exr_encoding_run) enc_run = nullptr;
  decltype(&exr_encoding_destroy) enc_destroy = nullptr;
  decltype(&exr_finish) finish = nullptr;
  decltype(&exr_get_default_error_message) message = nullptr;
  decltype(&exr_set_zip_compression_level) zip_level = nullptr;
  decltype(&exr_attr_set_chromaticities) set_chromaticities = nullptr;
  bool ok = false;
};

const ExrApi& exr_api() {
  static const ExrApi api = [] {
    ExrApi a;
    void* lib = open_openexr_core();
    if (!lib) return a;
    auto load = [&](auto& fn, const char* name) { return load_symbol(lib, fn, name); };
    a.ok = load(a.start_write, "exr_start_write") && load(a.add_part, "exr_add_part") &&
           load(a.init_attrs, "exr_initialize_required_attr_simple") && load(a.add_channel, "exr_add_channel") &&
           load(a.write_header, "exr_write_header") && load(a.lines_per_chunk, "exr_get_scanlines_per_chunk") &&
           load(a.chunk_info, "exr_write_scanline_chunk_info") && load(a.enc_init, "exr_encoding_initialize") &&
           load(a.enc_update, "exr_encoding_update") && load(a.enc_routines, "exr_encoding_choose_default_routines") &&
           load(a.enc_run, "exr_encoding_run") && load(a.enc_destroy, "exr_encoding_destroy") && load(a.finish, "exr_finish") &&
           load(a.message, "exr_get_default_error_message") && load(a.zip_level, "exr_set_zip_compression_level") &&
           load(a.set_chromaticities, "exr_attr_set_chromaticities");
    return a;
  }();
  return api;
}

int64_t write_to_vector(exr_const_context_t, void* user, const void* buffer, uint64_t size, uint64_t offset,
                        exr_stream_error_func_ptr_t) {
  auto* out = static_cast<std::vector<uint8_t>*>(user);
  try {
    if (out->size() < offset + size) out->resize(offset + size);
  } catch (const std::exception&) {
    return -1;
  }
  std::memcpy(out->data() + offset, buffer, size);
  return int64_t(size);
}
void no_print(exr_const_context_t, exr_result_t, const char*) {}

}  // namespace

bool exr_available() { return exr_api().ok; }

CodecResult<std::vector<uint8_t>> exr_encode(const ImageBuffer& source, SampleType type, ColorModel model,
                                             const EncodeOptions& options) {
  ImageBuffer converted;
  const ImageBuffer* image = &in_layout(source, model, type, converted);
  const ColorModel m = image->color_model;
  static constexpr const char* kNames[4][4] = {{"Y"}, {"Y", "A"}, {"R", "G", "B"}, {"R", "G", "B", "A"}};
  if (m != ColorModel::Gray && m != ColorModel::GrayA && m != ColorModel::Rgb && m != ColorModel::Rgba)
    return fail(failed(fmt::format("unsupported layout {}", color_model_name(m))));
  const SampleType t = image->sample_type;
  if (t != SampleType::F16 && t != SampleType::F32) return fail(failed(fmt::format("unsupported sample {}", sample_type_name(t))));
  const ExrApi& api = exr_api();
  if (!api.ok) return fail(CodecError::unsupported(ImageFormat::OpenExr, "OpenEXR support isn't included in this build"));
  const unsigned n = channel_count(m), bytes = sample_bytes(t);
  const uint64_t pixels = uint64_t(image->width) * image->height;
  // One plane per channel, row-major.
  std::vector<std::vector<uint8_t>> planes(n, std::vector<uint8_t>(pixels * bytes));
  for (uint64_t p = 0; p < pixels; ++p)
    for (unsigned c = 0; c < n; ++c) std::memcpy(planes[c].data() + p * bytes, image->pixels.data() + (p * n + c) * bytes, bytes);
  std::vector<uint8_t> out;
  exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
  init.user_data = &out;
  init.write_fn = write_to_vector;
  init.error_handler_fn = no_print;
  exr_context_t ctx = nullptr;
  auto error = [&](exr_result_t r) { return fail(failed(fmt::format("invalid: {}", api.message(r)))); };
  exr_result_t r = api.start_write(&ctx, "memory", EXR_WRITE_FILE_DIRECTLY, &init);
  if (r != EXR_ERR_SUCCESS) return error(r);
  struct Closer {
    const ExrApi& api;
    exr_context_t* ctx;
    ~Closer() {
      if (*ctx) api.finish(ctx);
    }
  } closer{api, &ctx};
  int part = 0;
  if ((r = api.add_part(ctx, nullptr, EXR_STORAGE_SCANLINE, &part)) != EXR_ERR_SUCCESS) return error(r);
  const auto compression = exr_compression_t(std::min<uint8_t>(options.exr_compression, 9));
  if ((r = api.init_attrs(ctx, part, int32_t(image->width), int32_t(image->height), compression)) != EXR_ERR_SUCCESS) return error(r);
  // The level OpenEXR's own C++ writers use: the core's default is about twice as slow for
  // files some 2% smaller.
  api.zip_level(ctx, part, kExrZipLevel);
  if (const auto& c = options.exr_chromaticities) {
    const exr_attr_chromaticities_t chroma{(*c)[0], (*c)[1], (*c)[2], (*c)[3], (*c)[4], (*c)[5], (*c)[6], (*c)[7]};
    if ((r = api.set_chromaticities(ctx, part, "chromaticities", &chroma)) != EXR_ERR_SUCCESS) return error(r);
  }
  const exr_pixel_type_t pixel = t == SampleType::F16 ? EXR_PIXEL_HALF : EXR_PIXEL_FLOAT;
  for (unsigned c = 0; c < n; ++c) {
    const bool alpha = std::strcmp(kNames[unsigned(m)][c], "A") == 0;
    if ((r = exr_result_t(api.add_channel(ctx, part, kNames[unsigned(m)][c], pixel,
                                          alpha ? EXR_PERCEPTUALLY_LINEAR : EXR_PERCEPTUALLY_LOGARITHMIC, 1, 1))) != EXR_ERR_SUCCESS)
      return error(r);
  }
  if ((r = api.write_header(ctx)) != EXR_ERR_SUCCESS) return error(r);
  int32_t lines = 1;
  if ((r = api.lines_per_chunk(ctx, part, &lines)) != EXR_ERR_SUCCESS) return error(r);
  exr_encode_pipeline_t pipe{};
  bool started = false;
  const uint64_t line_bytes = uint64_t(image->width) * bytes;
  for (int64_t y = 0; y < int64_t(image->height); y += lines) {
    exr_chunk_info_t cinfo;
    if ((r = api.chunk_info(ctx, part, int(y), &cinfo)) != EXR_ERR_SUCCESS) break;
    r = started ? api.enc_update(ctx, part, &cinfo, &pipe) : api.enc_init(ctx, part, &cinfo, &pipe);
    if (r != EXR_ERR_SUCCESS) break;
    for (int16_t c = 0; c < pipe.channel_count; ++c) {
      exr_coding_channel_info_t& ch = pipe.channels[c];
      unsigned k = 0;
      while (k < n && std::strcmp(kNames[unsigned(m)][k], ch.channel_name) != 0) ++k;
      ch.user_bytes_per_element = int16_t(bytes);
      ch.user_data_type = uint16_t(pixel);
      ch.user_pixel_stride = int32_t(bytes);
      ch.user_line_stride = int32_t(line_bytes);
      ch.encode_from_ptr = planes[k].data() + uint64_t(y) * line_bytes;
    }
    if (!started && (r = api.enc_routines(ctx, part, &pipe)) != EXR_ERR_SUCCESS) break;
    started = true;
    if ((r = api.enc_run(ctx, part, &pipe)) != EXR_ERR_SUCCESS) break;
  }
  if (started) api.enc_destroy(ctx, &pipe);
  if (r != EXR_ERR_SUCCESS) return error(r);
  if ((r = api.finish(&ctx)) != EXR_ERR_SUCCESS) return error(r);
  ctx = nullptr;
  return out;
}

}  // namespace loom::image_codecs
