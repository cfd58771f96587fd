// JPEG 2000 reading through OpenJPEG, behind guards that read only box headers and SIZ fields:
// JPX-only content, duplicated header boxes, implausible codestreams, oversized profiles and
// palettes and sizes past the limits are refused before the decoder allocates; palettes and
// channel definitions are checked against what it will output, and its working set against
// max_alloc, before it decodes.
#include <cstring>

#include <fmt/format.h>
#include <openjpeg.h>

#include "loom/image_codecs/jp2.hpp"

namespace loom::image_codecs {
namespace {

constexpr uint64_t kMaxIccProfile = 4'194'304;
constexpr int kMaxAsocDepth = 15;
constexpr uint64_t kMaxTiles = 65'535;

using Bytes = std::span<const uint8_t>;
CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::Jp2, std::move(m)); }
CodecError unsupported(std::string m) { return CodecError::unsupported(ImageFormat::Jp2, std::move(m)); }

uint64_t be(Bytes b, uint64_t at, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | b[at + i];
  return v;
}

struct Box {
  char type[5] = {};
  Bytes content;
};
// The boxes of a range, in order; the walk stops at the first box that does not fit.
std::vector<Box> walk(Bytes b) {
  std::vector<Box> out;
  uint64_t at = 0;
  while (b.size() - at >= 8) {
    uint64_t length = be(b, at, 4), header = 8;
    if (length == 1) {
      if (b.size() - at < 16) break;
      length = be(b, at + 8, 8);
      header = 16;
    } else if (length == 0) {
      length = b.size() - at;
    }
    if (length < header || length > b.size() - at) break;
    Box box;
    std::memcpy(box.type, b.data() + at + 4, 4);
    box.content = b.subspan(at + header, length - header);
    out.push_back(box);
    at += length;
  }
  return out;
}
bool is(const Box& b, const char* t) { return std::memcmp(b.type, t, 4) == 0; }

bool jpx_in_asoc(Bytes content, int depth) {
  if (depth > kMaxAsocDepth) return true;
  for (const auto& box : walk(content)) {
    if (is(box, "comp") || is(box, "ftbl") || is(box, "jp2c") || is(box, "jpch") || is(box, "jplh")) return true;
    if (is(box, "asoc") && jpx_in_asoc(box.content, depth + 1)) return true;
  }
  return false;
}

std::optional<Bytes> child(std::optional<Bytes> header, const char* type) {
  if (!header) return std::nullopt;
  for (const auto& box : walk(*header))
    if (is(box, type)) return box.content;
  return std::nullopt;
}

struct Palette {
  bool present = false, valid = true;
  unsigned columns = 0;
};

Palette check_palette(std::optional<Bytes> header, uint64_t csiz) {
  auto pclr = child(header, "pclr");
  if (!pclr) return {};
  const Bytes p = *pclr;
  if (p.size() <= 2 || p[2] == 0 || p.size() < uint64_t(p[2]) + 3) return {true, false, 0};
  const unsigned npc = p[2];
  for (unsigned i = 0; i < npc; ++i)
    if (p[3 + i] > 30) return {true, false, 0};
  if (auto cmap = child(header, "cmap")) {
    if (cmap->size() != 4ull * npc) return {true, false, 0};
    for (unsigned i = 0; i < npc; ++i) {
      const uint64_t cmp = be(*cmap, 4 * i, 2);
      const uint8_t mtyp = (*cmap)[4 * i + 2], pcol = (*cmap)[4 * i + 3];
      if (cmp >= csiz || !(mtyp == 0 || (mtyp == 1 && pcol < npc))) return {true, false, 0};
    }
  }
  return {true, true, npc};
}

// Present with its count when valid; present with 0 when not; nothing when absent.
std::optional<uint64_t> check_channel_definitions(std::optional<Bytes> header) {
  auto cdef = child(header, "cdef");
  if (!cdef) return std::nullopt;
  if (cdef->size() <= 1) return 0;
  const uint64_t n = be(*cdef, 0, 2);
  if (n == 0 || cdef->size() != 2 + 6 * n) return 0;
  struct Entry {
    uint16_t cn, typ, asoc;
  };
  std::vector<Entry> e;
  for (uint64_t i = 0; i < n; ++i)
    e.push_back({uint16_t(be(*cdef, 2 + 6 * i, 2)), uint16_t(be(*cdef, 4 + 6 * i, 2)), uint16_t(be(*cdef, 6 + 6 * i, 2))});
  std::stable_sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.cn, a.typ, a.asoc) < std::tie(b.cn, b.typ, b.asoc);
  });
  const bool opacity = e.back().typ == 1 && e.back().asoc == 0;
  const uint64_t k = n - (opacity ? 1 : 0);
  std::vector<bool> used(k + 1, false);
  for (uint64_t i = 0; i < n; ++i) {
    if (e[i].cn != i) return 0;
    if (i < k) {
      if (e[i].typ != 0 || e[i].asoc < 1 || e[i].asoc > k || used[e[i].asoc]) return 0;
      used[e[i].asoc] = true;
    }
  }
  return n;
}

struct MemoryStream {
  Bytes data;
  uint64_t pos = 0;
};
OPJ_SIZE_T stream_read(void* buffer, OPJ_SIZE_T n, void* user) {
  auto* s = static_cast<MemoryStream*>(user);
  if (s->pos >= s->data.size()) return OPJ_SIZE_T(-1);
  const OPJ_SIZE_T k = std::min<OPJ_SIZE_T>(n, s->data.size() - s->pos);
  std::memcpy(buffer, s->data.data() + s->pos, k);
  s->pos += k;
  return k;
}
OPJ_OFF_T stream_skip(OPJ_OFF_T n, void* user) {
  auto* s = static_cast<MemoryStream*>(user);
  const int64_t target = std::clamp<int64_t>(int64_t(s->pos) + n, 0, int64_t(s->data.size()));
  const OPJ_OFF_T moved = target - int64_t(s->pos);
  s->pos = uint64_t(target);
  return moved;
}
OPJ_BOOL stream_seek(OPJ_OFF_T n, void* user) {
  auto* s = static_cast<MemoryStream*>(user);
  if (n < 0 || uint64_t(n) > s->data.size()) return OPJ_FALSE;
  s->pos = uint64_t(n);
  return OPJ_TRUE;
}
void record_error(const char* msg, void* user) {
  auto* text = static_cast<std::string*>(user);
  if (text->empty()) *text = msg;
  while (!text->empty() && (text->back() == '\n' || text->back() == ' ')) text->pop_back();
}
void quiet(const char*, void*) {}

struct Decoder {
  opj_codec_t* codec = nullptr;
  opj_stream_t* stream = nullptr;
  opj_image_t* image = nullptr;
  ~Decoder() {
    if (image) opj_image_destroy(image);
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
  }
};

}  // namespace

CodecResult<ImageBuffer> jp2_read_image(std::span<const uint8_t> b, const DecodeLimits& limits) {
  static constexpr uint8_t kSignature[12] = {0, 0, 0, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
  const bool jp2 = b.size() >= 12 && std::memcmp(b.data(), kSignature, 12) == 0;
  std::optional<Bytes> header;
  Bytes codestream;
  if (jp2) {
    const auto boxes = walk(b);
    int jp2c = 0, jp2h = 0;
    for (const auto& box : boxes) {
      if (is(box, "comp") || is(box, "ftbl") || is(box, "jpch") || is(box, "jplh") || (is(box, "jp2c") && ++jp2c > 1) ||
          (is(box, "asoc") && jpx_in_asoc(box.content, 0)))
        return fail(unsupported("unsupported color space or JPX content"));
    }
    for (const auto& box : boxes) {
      if (is(box, "jp2h")) {
        if (++jp2h > 1) return fail(bad("invalid JP2 header boxes"));
        header = box.content;
      }
      if (is(box, "jp2c") && codestream.empty()) codestream = box.content;
    }
    if (header && header->size() >= 8) {
      int pclr = 0, cmap = 0, cdef = 0;
      for (const auto& c : walk(*header)) pclr += is(c, "pclr"), cmap += is(c, "cmap"), cdef += is(c, "cdef");
      if (pclr > 1 || cmap > 1 || cdef > 1) return fail(bad("invalid JP2 header boxes"));
    }
  } else if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0x4F) {
    codestream = b;
  }
  const Bytes cs = codestream;
  if (cs.size() < 42 || !(cs[0] == 0xFF && cs[1] == 0x4F && cs[2] == 0xFF && cs[3] == 0x51)) return fail(bad("invalid codestream SIZ"));
  const uint64_t csiz = be(cs, 40, 2), lsiz = be(cs, 4, 2);
  const uint64_t xsiz = be(cs, 8, 4), ysiz = be(cs, 12, 4), xo = be(cs, 16, 4), yo = be(cs, 20, 4);
  const uint64_t xt = be(cs, 24, 4), yt = be(cs, 28, 4), xto = be(cs, 32, 4), yto = be(cs, 36, 4);
  if (csiz == 0 || lsiz != 38 + 3 * csiz || lsiz + 4 > cs.size() || xsiz < xo || ysiz < yo || xt == 0 || xsiz < xto || yt == 0 ||
      ysiz < yto)
    return fail(bad("invalid codestream SIZ"));
  const uint64_t width = xsiz - xo, height = ysiz - yo;
  const unsigned __int128 tiles = (unsigned __int128)((xsiz - xto + xt - 1) / xt) * ((ysiz - yto + yt - 1) / yt);
  if (tiles < 1 || tiles > kMaxTiles) return fail(bad("invalid tile count"));
  const unsigned __int128 samples = (unsigned __int128)width * height * csiz;
  if (width == 0 || height == 0 || width > limits.max_width || height > limits.max_height || width * height > limits.max_pixels ||
      samples >= ((unsigned __int128)1 << 62) || samples * 4 > limits.max_alloc || uint64_t(tiles) * csiz * 256 > limits.max_alloc)
    return fail(CodecError::limit(fmt::format("dimensions {}x{} exceed decode limits", width, height)));
  if (auto colr = child(header, "colr"); colr && colr->size() > kMaxIccProfile + 3)
    return fail(unsupported("ICC profile exceeds 4 MiB limit"));
  const Palette palette = jp2 ? check_palette(header, csiz) : Palette{};
  if (!palette.valid) return fail(bad("invalid JP2 palette"));
  if (palette.present) {
    auto pclr = child(header, "pclr");
    if (pclr->size() > 1 && (uint64_t(palette.columns) * 8 + 24) * be(*pclr, 0, 2) > limits.max_alloc)
      return fail(CodecError::limit("JP2 palette exceeds max_alloc"));
  }
  Decoder d;
  MemoryStream source{b, 0};
  d.codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  std::string error;
  opj_set_error_handler(d.codec, record_error, &error);
  opj_set_warning_handler(d.codec, quiet, nullptr);
  opj_set_info_handler(d.codec, quiet, nullptr);
  opj_dparameters_t params;
  opj_set_default_decoder_parameters(&params);
  opj_setup_decoder(d.codec, &params);
  d.stream = opj_stream_create(1 << 16, OPJ_TRUE);
  opj_stream_set_user_data(d.stream, &source, nullptr);
  opj_stream_set_user_data_length(d.stream, b.size());
  opj_stream_set_read_function(d.stream, stream_read);
  opj_stream_set_skip_function(d.stream, stream_skip);
  opj_stream_set_seek_function(d.stream, stream_seek);
  if (!opj_read_header(d.stream, d.codec, &d.image) || !d.image)
    return fail(bad(error.empty() ? "the JPEG 2000 header cannot be read" : error));
  opj_image_t* img = d.image;
  const uint64_t w = img->x1 - img->x0, h = img->y1 - img->y0;
  // Colour channels by colour space; alpha from the component flags (or a spare component).
  unsigned alpha = 0;
  for (unsigned i = 0; i < img->numcomps; ++i) alpha += img->comps[i].alpha ? 1 : 0;
  const unsigned comps = palette.present ? palette.columns : img->numcomps;
  unsigned colour = 0;
  bool keep_icc = false;
  switch (img->color_space) {
    case OPJ_CLRSPC_GRAY: colour = 1; break;
    case OPJ_CLRSPC_SRGB: colour = 3; break;
    case OPJ_CLRSPC_CMYK: colour = 4; break;
    case OPJ_CLRSPC_UNSPECIFIED:
    case OPJ_CLRSPC_UNKNOWN:
      // A raw codestream says nothing: its components decide.
      if (img->icc_profile_len == 0) colour = comps >= 3 ? 3 : 1;
      break;
    default: break;
  }
  if (img->icc_profile_buf && img->icc_profile_len > 0) {
    if (img->icc_profile_len > kMaxIccProfile || (comps - alpha != 1 && comps - alpha != 3 && comps - alpha != 4))
      return fail(unsupported("unsupported JPEG 2000 color space"));
    colour = comps - std::min(alpha, comps - 1);
    keep_icc = true;
  }
  if (colour == 0) return fail(unsupported("unsupported JPEG 2000 color space"));
  const bool has_alpha_channel = comps > colour || alpha > 0;
  const unsigned channels = colour + (has_alpha_channel ? 1 : 0);
  static constexpr ColorModel kModels[5][2] = {{}, {ColorModel::Gray, ColorModel::GrayA}, {}, {ColorModel::Rgb, ColorModel::Rgba},
                                               {ColorModel::Cmyk, ColorModel::CmykA}};
  const ColorModel model = kModels[colour][has_alpha_channel ? 1 : 0];
  if (palette.present && palette.columns != channels) return fail(bad("JP2 palette columns do not match output channels"));
  if (auto defs = check_channel_definitions(jp2 ? header : std::nullopt);
      defs && (*defs != channels || *defs != (palette.present ? palette.columns : csiz)))
    return fail(bad("JP2 channel definitions do not match output channels"));
  if (auto c = image_check_raw_size(limits, uint32_t(w), uint32_t(h), model, SampleType::U8); !c) return fail(c.error());
  using U = unsigned __int128;
  const uint64_t P = w * h, C = std::max<uint64_t>({channels, csiz, palette.present ? palette.columns : 0});
  if (U(P) * channels > UINT64_MAX) return fail(CodecError::limit("sample count overflow"));
  if (U(P) * C >= (U(1) << 62)) return fail(CodecError::limit("plane overflow"));
  if (U(4) * P * C >= (U(1) << 63) || P >= (uint64_t{1} << 61) || U(8) * (U(P) * C + P) > UINT64_MAX)
    return fail(CodecError::limit("scratch overflow"));
  const U total = U(4) * P * C + U(P) * channels + U(8) * P * (C + 1);
  if (total > UINT64_MAX) return fail(CodecError::limit("memory overflow"));
  if (uint64_t(total) > limits.max_alloc)
    return fail(CodecError::limit(fmt::format("working set {} exceeds max_alloc {}", uint64_t(total), limits.max_alloc)));
  if (!opj_decode(d.codec, d.stream, img) || !opj_end_decompress(d.codec, d.stream))
    return fail(bad(error.empty() ? "the JPEG 2000 codestream cannot be decoded" : error));
  if (img->numcomps < channels) return fail(bad("the decoder gave fewer components than the picture needs"));
  std::vector<uint8_t> out(P * channels, 0);
  for (unsigned c = 0; c < channels; ++c) {
    const opj_image_comp_t& comp = img->comps[c];
    if (comp.w != w || comp.h != h || !comp.data) return fail(bad("subsampled JPEG 2000 components are not supported"));
    const int shift = int(comp.prec) - 8;
    const int offset = comp.sgnd ? 1 << (comp.prec - 1) : 0;
    for (uint64_t i = 0; i < P; ++i) {
      int v = comp.data[i] + offset;
      v = shift > 0 ? v >> shift : v << -shift;
      out[i * channels + c] = uint8_t(std::clamp(v, 0, 255));
    }
  }
  auto image = image_from_raw_buffer(uint32_t(w), uint32_t(h), model, SampleType::U8, std::move(out));
  if (image && keep_icc) image->icc_profile = std::vector<uint8_t>(img->icc_profile_buf, img->icc_profile_buf + img->icc_profile_len);
  return image;
}

}  // namespace loom::image_codecs
