// GIF through giflib: only the first frame is decoded (composited on the logical screen); the
// rest of an animation is only counted by a walk over its blocks.
#include <cstring>

#include <gif_lib.h>
#include <fmt/format.h>

#include "backend.hpp"
#include "loom/image_codecs/limits.hpp"

namespace loom::image_codecs {
namespace {

CodecError malformed(std::string text) { return CodecError::malformed(ImageFormat::Gif, std::move(text)); }
CodecError malformed(const char* text) { return malformed(std::string(text ? text : "unreadable data")); }

struct Source {
  std::span<const uint8_t> bytes;
  uint64_t position = 0;
};
int gif_read(GifFileType* gif, GifByteType* out, int n) {
  auto* s = static_cast<Source*>(gif->UserData);
  uint64_t take = std::min<uint64_t>(uint64_t(n), s->bytes.size() - s->position);
  if (take) std::memcpy(out, s->bytes.data() + s->position, take);
  s->position += take;
  return int(take);
}
struct Gif {
  GifFileType* file = nullptr;
  Source source;
  ~Gif() {
    int error = 0;
    if (file) DGifCloseFile(file, &error);
  }
};

// Opens, checks the screen size against the limits and the file's length.
CodecResult<void> open(Gif& g, std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  g.source.bytes = bytes;
  int error = 0;
  g.file = DGifOpen(&g.source, gif_read, &error);
  if (!g.file) return fail(malformed(GifErrorString(error)));
  uint32_t w = uint32_t(g.file->SWidth), h = uint32_t(g.file->SHeight);
  if (auto c = image_check_dimensions(limits, w, h); !c) return fail(c.error());
  uint64_t need = saturating_mul(uint64_t(w) * h, 4);
  if (need > limits.max_alloc) return fail(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", need, limits.max_alloc)));
  // Frames beyond the first may legitimately cover little; the first frame's own size is what
  // its data must be able to make.
  auto walk = gif_block_walk(bytes, true);
  uint64_t claim = need;
  if (walk.first_frame_size) {
    uint64_t screen_rest = need > limits::kBackendRleAllowance ? need - limits::kBackendRleAllowance : 0;
    uint64_t frame = saturating_mul(uint64_t(walk.first_frame_size->first) * walk.first_frame_size->second, 4);
    claim = std::max(screen_rest, frame);
  }
  if (auto c = image_check_file_capacity(claim, bytes.size(), limits::kBackendInputFactor); !c) return fail(c.error());
  return {};
}

}  // namespace

GifWalk gif_block_walk(std::span<const uint8_t> b, bool first_only) {
  GifWalk out;
  const uint64_t n = b.size();
  if (n < 11) return out;
  uint64_t p = 13;
  if (b[10] & 0x80) p += 3 * (uint64_t{1} << ((b[10] & 7) + 1));
  auto skip_sub_blocks = [&](uint64_t& q) {
    while (q < n) {
      uint8_t size = b[q];
      q += 1 + size;
      if (size == 0) return true;
    }
    return false;
  };
  while (p < n) {
    uint8_t c = b[p];
    if (c == 0x21) {
      p += 2;
      if (!skip_sub_blocks(p)) return out;
    } else if (c == 0x2C) {
      if (p + 9 >= n) return out;
      if (!out.first_frame_size)
        out.first_frame_size = std::pair<uint32_t, uint32_t>(b[p + 5] | (b[p + 6] << 8), b[p + 7] | (b[p + 8] << 8));
      if (out.frames < UINT32_MAX) ++out.frames;
      if (first_only) return out;
      uint8_t f = b[p + 9];
      p += 10;
      if (f & 0x80) p += 3 * (uint64_t{1} << ((f & 7) + 1));
      p += 1;  // LZW minimum code size
      if (!skip_sub_blocks(p)) return out;
    } else if (c == 0x3B) {
      out.complete = true;
      return out;
    } else {
      return out;
    }
  }
  return out;
}

CodecResult<BackendProbe> gif_probe(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  Gif g;
  if (auto r = open(g, bytes, limits); !r) return fail(r.error());
  return BackendProbe{uint32_t(g.file->SWidth), uint32_t(g.file->SHeight), std::nullopt, 0};
}

CodecResult<ImageBuffer> gif_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  Gif g;
  if (auto r = open(g, bytes, limits); !r) return fail(r.error());
  const uint32_t w = uint32_t(g.file->SWidth), h = uint32_t(g.file->SHeight);
  int transparent = -1;
  GifRecordType record;
  std::vector<uint8_t> line;
  while (true) {
    if (DGifGetRecordType(g.file, &record) == GIF_ERROR) return fail(malformed(GifErrorString(g.file->Error)));
    if (record == TERMINATE_RECORD_TYPE) return fail(malformed("no image in the file"));
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(g.file, &code, &ext) == GIF_ERROR) return fail(malformed(GifErrorString(g.file->Error)));
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
      while (ext) {
        if (DGifGetExtensionNext(g.file, &ext) == GIF_ERROR) return fail(malformed(GifErrorString(g.file->Error)));
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(g.file) == GIF_ERROR) return fail(malformed(GifErrorString(g.file->Error)));
    break;
  }
  const GifImageDesc& d = g.file->Image;
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : g.file->SColorMap;
  if (!map) return fail(malformed("no colour table"));
  if (d.Width <= 0 || d.Height <= 0) return fail(malformed("an empty frame"));
  auto pixels = image_alloc_zeroed(uint64_t(w) * h * 4);
  if (!pixels) return fail(pixels.error());
  line.resize(size_t(d.Width));
  // The frame clipped to the screen once; rows then copy without further checks.
  const int64_t x0 = std::max<int64_t>(0, d.Left), x1 = std::min<int64_t>(w, int64_t(d.Left) + d.Width);
  GifColorType palette[256];
  bool opaque[256];
  for (int i = 0; i < 256; ++i) {
    palette[i] = i < map->ColorCount ? map->Colors[i] : GifColorType{0, 0, 0};
    opaque[i] = i < map->ColorCount && i != transparent;
  }
  auto put_row = [&](int y) {
    int64_t sy = int64_t(d.Top) + y;
    if (sy < 0 || sy >= int64_t(h)) return;
    uint8_t* row = pixels->data() + uint64_t(sy) * w * 4;
    const uint8_t* src = line.data() - d.Left;
    for (int64_t sx = x0; sx < x1; ++sx) {
      uint8_t index = src[sx];
      if (!opaque[index]) continue;
      uint8_t* px = row + sx * 4;
      px[0] = palette[index].Red, px[1] = palette[index].Green, px[2] = palette[index].Blue, px[3] = 255;
    }
  };
  if (d.Interlace) {
    static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < d.Height; y += kStep[pass]) {
        if (DGifGetLine(g.file, line.data(), d.Width) == GIF_ERROR) return fail(malformed(GifErrorString(g.file->Error)));
        put_row(y);
      }
  } else {
    for (int y = 0; y < d.Height; ++y) {
      if (DGifGetLine(g.file, line.data(), d.Width) == GIF_ERROR) return fail(malformed(GifErrorString(g.file->Error)));
      put_row(y);
    }
  }
  auto image = image_from_raw_buffer(w, h, ColorModel::Rgba, SampleType::U8, std::move(*pixels));
  if (!image) return image;
  auto walk = gif_block_walk(bytes, false);
  if (walk.frames >= 2)
    image->notes.push_back({.kind = uint8_t(DecodeNoteKind::FrameCount), .a = walk.complete ? 1u : 0u,
                            .b = uint32_t(walk.frames)});
  return image;
}

}  // namespace loom::image_codecs
