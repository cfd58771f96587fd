// IFF ILBM and PBM reading, and 24-plane ILBM writing with ByteRun1. The bitmap is bounded by
// the allocation limit, by overflow and by what the BODY can expand to before it is reserved.
#include <cstring>

#include <fmt/format.h>

#include "loom/image_codecs/iff.hpp"
#include "loom/image_codecs/picture.hpp"
#include "writer_layout.hpp"

namespace loom::image_codecs {
namespace {

// ByteRun1 expands at most 128 to 1 (a two-byte repeat packet gives 128 bytes).
constexpr uint64_t kByteRunRatio = 128;

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::Iff, std::move(m)); }
CodecError unsupported(std::string m) { return CodecError::unsupported(ImageFormat::Iff, std::move(m)); }
CodecError failed(std::string m) { return CodecError::encode_failed(ImageFormat::Iff, std::move(m)); }

uint32_t be32(std::span<const uint8_t> b, uint64_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
uint16_t be16(std::span<const uint8_t> b, uint64_t at) { return uint16_t((b[at] << 8) | b[at + 1]); }

std::optional<std::span<const uint8_t>> find_chunk(std::span<const uint8_t> b, uint64_t form_end, const char* id) {
  uint64_t at = 12;
  while (at + 8 <= form_end) {
    const uint64_t size = be32(b, at + 4);
    if (size > b.size() - (at + 8)) return std::nullopt;
    if (std::memcmp(b.data() + at, id, 4) == 0) return b.subspan(at + 8, size);
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

void byterun1_encode_row(std::span<const uint8_t> row, std::vector<uint8_t>& out) {
  std::size_t i = 0;
  while (i < row.size()) {
    std::size_t run = 1;
    while (i + run < row.size() && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      out.push_back(uint8_t(257 - run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    std::size_t n = 0;
    while (i + n < row.size() && n < 128 &&
           !(i + n + 2 < row.size() && row[i + n] == row[i + n + 1] && row[i + n] == row[i + n + 2]))
      ++n;
    if (n == 0) n = 1;
    out.push_back(uint8_t(n - 1));
    out.insert(out.end(), row.begin() + i, row.begin() + i + n);
    i += n;
  }
}

}  // namespace

CodecResult<std::size_t> byterun1_decode_row(std::span<const uint8_t> in, std::span<uint8_t> row) {
  std::size_t pos = 0, out = 0;
  while (out < row.size()) {
    if (pos >= in.size()) return fail(bad("truncated ByteRun1 data"));
    const uint8_t c = in[pos++];
    if (c == 128) continue;
    if (c > 128) {
      const std::size_t n = 257 - c;
      if (pos >= in.size()) return fail(bad("truncated ByteRun1 repeat"));
      if (n > row.size() - out) return fail(bad("ByteRun1 repeat crosses the plane row"));
      std::memset(row.data() + out, in[pos++], n);
      out += n;
    } else {
      const std::size_t n = std::size_t(c) + 1;
      if (n > in.size() - pos) return fail(bad("truncated ByteRun1 run"));
      if (n > row.size() - out) return fail(bad("ByteRun1 run crosses the plane row"));
      std::memcpy(row.data() + out, in.data() + pos, n);
      pos += n, out += n;
    }
  }
  return pos;
}

CodecResult<ImageBuffer> iff_decode(std::span<const uint8_t> b, const DecodeLimits& limits) {
  if (b.size() < 12 || std::memcmp(b.data(), "FORM", 4) != 0 ||
      (std::memcmp(b.data() + 8, "ILBM", 4) != 0 && std::memcmp(b.data() + 8, "PBM ", 4) != 0))
    return fail(bad("not an IFF/ILBM file (no FORM ... ILBM)"));
  const bool pbm = b[8] == 'P';
  const uint64_t form_end = std::min<uint64_t>(uint64_t(be32(b, 4)) + 8, b.size());
  auto bmhd = find_chunk(b, form_end, "BMHD");
  if (!bmhd) return fail(bad("no BMHD chunk"));
  if (bmhd->size() < 20) return fail(bad("BMHD chunk is too short"));
  const uint16_t width = be16(*bmhd, 0), height = be16(*bmhd, 2);
  const uint8_t planes = (*bmhd)[8], masking = (*bmhd)[9], compression = (*bmhd)[10];
  const uint16_t transparent = be16(*bmhd, 12);
  if (width == 0 || height == 0) return fail(bad("zero-sized bitmap"));
  if (!((planes >= 1 && planes <= 8) || planes == 24))
    return fail(unsupported(fmt::format("{} bitplanes (1\u20138 with a palette, or 24)", planes)));
  if (masking >= 3) return fail(unsupported(fmt::format("masking {}", masking)));
  if (planes == 24 && masking == 2) return fail(unsupported("a transparent color in a 24-bitplane ILBM"));
  if (compression >= 2) return fail(unsupported(fmt::format("compression {} (only stored and ByteRun1)", compression)));
  if (pbm && (planes != 8 || masking == 1)) return fail(unsupported("PBM requires 8-bit indices without a mask plane"));
  if (auto camg = find_chunk(b, form_end, "CAMG")) {
    if (camg->size() < 4) return fail(bad("short CAMG chunk"));
    if (be32(*camg, 0) & 0x880) return fail(unsupported("EHB and HAM viewport modes"));
  }
  const ColorModel model = masking ? ColorModel::Rgba : ColorModel::Rgb;
  if (auto c = image_check_raw_size(limits, width, height, model, SampleType::U8); !c) return fail(c.error());
  auto cmap = find_chunk(b, form_end, "CMAP");
  if (cmap && cmap->empty()) cmap.reset();
  auto body = find_chunk(b, form_end, "BODY");
  if (!body) return fail(bad("no BODY chunk"));
  const uint64_t row_len = pbm ? uint64_t(width) + (width & 1) : (uint64_t(width) + 15) / 16 * 2;
  const uint64_t rows_per = pbm ? 1 : planes + (masking == 1 ? 1 : 0);
  const uint64_t bitmap_size = row_len * rows_per * height;  // at most 131072 * 25 * 65535: no overflow
  if (bitmap_size > limits.max_alloc) return fail(CodecError::limit("bitmap storage exceeds max_alloc"));
  if (auto c = image_check_file_capacity(bitmap_size, body->size(), compression ? kByteRunRatio : 1); !c) return fail(c.error());
  auto bitmap = image_alloc_zeroed(bitmap_size);
  if (!bitmap) return fail(bitmap.error());
  std::size_t cursor = 0;
  for (uint64_t r = 0; r < rows_per * height; ++r) {
    std::span<uint8_t> row(bitmap->data() + r * row_len, row_len);
    if (compression == 0) {
      if (row_len > body->size() - cursor) return fail(bad("truncated BODY data"));
      std::memcpy(row.data(), body->data() + cursor, row_len);
      cursor += row_len;
    } else {
      if (cursor > body->size()) return fail(bad("truncated BODY data"));
      auto used = byterun1_decode_row(body->subspan(cursor), row);
      if (!used) return fail(used.error());
      cursor += *used;
    }
  }
  const unsigned channels = masking ? 4 : 3;
  std::vector<uint8_t> out;
  try {
    out.resize(uint64_t(width) * height * channels);
  } catch (const std::bad_alloc&) {
    return fail(CodecError::limit("cannot allocate the image"));
  }
  const uint8_t* bm = bitmap->data();
  auto bit = [&](uint64_t y, uint64_t plane, uint64_t x) {
    return (bm[(y * rows_per + plane) * row_len + x / 8] >> (7 - x % 8)) & 1u;
  };
  for (uint64_t y = 0; y < height; ++y)
    for (uint64_t x = 0; x < width; ++x) {
      uint32_t index = 0;
      if (pbm) {
        index = bm[y * row_len + x];
      } else {
        for (unsigned k = 0; k < planes; ++k) index |= bit(y, k, x) << k;
      }
      uint8_t* o = out.data() + (y * width + x) * channels;
      if (planes == 24) {
        o[0] = uint8_t(index), o[1] = uint8_t(index >> 8), o[2] = uint8_t(index >> 16);
      } else if (cmap) {
        if (uint64_t(index) * 3 + 3 <= cmap->size()) std::memcpy(o, cmap->data() + index * 3, 3);
        else o[0] = o[1] = o[2] = 0;
      } else {
        o[0] = o[1] = o[2] = uint8_t(index * 255 / ((1u << planes) - 1));
      }
      if (masking == 1) o[3] = bit(y, planes, x) ? 255 : 0;
      else if (masking == 2) o[3] = index == transparent ? 0 : 255;
    }
  return image_from_raw_buffer(width, height, model, SampleType::U8, std::move(out));
}

CodecResult<std::vector<uint8_t>> iff_encode(const ImageBuffer& source, SampleType type, ColorModel model) {
  ImageBuffer converted;
  const ImageBuffer* image = &in_layout(source, model, type, converted);
  const ColorModel m = image->color_model;
  if (m != ColorModel::Rgb && m != ColorModel::Rgba) return fail(failed(fmt::format("IFF/ILBM cannot store {}", color_model_name(m))));
  if (image->sample_type != SampleType::U8)
    return fail(failed(fmt::format("IFF/ILBM cannot store {} samples", sample_type_name(image->sample_type))));
  if (image->width > 65535 || image->height > 65535) return fail(failed("IFF/ILBM stores at most 65535 \u00d7 65535 pixels"));
  const unsigned channels = channel_count(m);
  if (image->pixels.size() != uint64_t(image->width) * image->height * channels)
    return fail(failed("the image has the wrong number of samples"));
  const bool mask = m == ColorModel::Rgba;
  const uint64_t row_len = (uint64_t(image->width) + 15) / 16 * 2;
  std::vector<uint8_t> body, row(row_len);
  for (uint64_t y = 0; y < image->height; ++y) {
    const uint8_t* px = image->pixels.data() + y * image->width * channels;
    for (unsigned plane = 0; plane < 24u + (mask ? 1 : 0); ++plane) {
      std::fill(row.begin(), row.end(), 0);
      for (uint64_t x = 0; x < image->width; ++x) {
        const bool set = plane < 24 ? (px[x * channels + plane / 8] >> (plane % 8)) & 1 : px[x * channels + 3] >= 128;
        if (set) row[x / 8] |= uint8_t(0x80 >> (x % 8));
      }
      byterun1_encode_row(row, body);
    }
  }
  if (body.size() >= (uint64_t{1} << 32)) return fail(failed("chunk too large for an IFF file (4 GiB)"));
  std::vector<uint8_t> out = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'I', 'L', 'B', 'M'};
  auto chunk = [&](const char* id, const std::vector<uint8_t>& data) {
    out.insert(out.end(), id, id + 4);
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(data.size() >> s));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
  };
  const uint16_t w = uint16_t(image->width), h = uint16_t(image->height);
  chunk("BMHD", {uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 8), uint8_t(h), 0, 0, 0, 0, 24, uint8_t(mask ? 1 : 0), 1, 0, 0, 0, 1, 1,
                 uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 8), uint8_t(h)});
  chunk("BODY", body);
  const uint64_t form = out.size() - 8;
  if (form >= (uint64_t{1} << 32)) return fail(failed("image too large for an IFF file (4 GiB)"));
  for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(form >> (24 - 8 * i));
  return out;
}

}  // namespace loom::image_codecs
