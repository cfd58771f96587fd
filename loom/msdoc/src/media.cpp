// Picture decoding and storage. Every size is checked against the remaining media budget
// before bytes are copied, and decompression work against the decode budget.
#include "loom/msdoc/media.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "le.hpp"
#include "loom/base/log.hpp"
#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/png.hpp"
#include "loom/msdoc/officeart.hpp"

namespace loom::msdoc {
namespace {

constexpr uint64_t kMinDecodeBudget = 536'870'912;
constexpr uint64_t kMaxDecodeBudget = 2'147'483'648;
constexpr uint64_t kMaxWarnings = 10;
// What a bitmap picture may take to become a PNG: its sides and its pixel memory.
constexpr uint32_t kMaxBitmapSide = 16'384;
constexpr uint64_t kMaxBitmapAlloc = 268'435'456;

// A BMP file as PNG bytes of at most `limit`, or none when it does not decode or fit.
std::optional<std::vector<uint8_t>> bmp_to_png(std::span<const uint8_t> bmp, uint64_t limit) {
  namespace ic = loom::image_codecs;
  const ic::DecodeLimits limits{uint64_t(kMaxBitmapSide) * kMaxBitmapSide, std::min(limit, kMaxBitmapAlloc),
                                kMaxBitmapSide, kMaxBitmapSide, true};
  auto image = ic::image_decode_by_format(ic::ImageFormat::Bmp, bmp, limits);
  if (!image) return std::nullopt;
  ic::EncodeOptions options;
  options.png_compression = 1;
  options.write_metadata = false;
  auto png = ic::png_encode(*image, image->sample_type, image->color_model, options, 1);
  if (!png || png->size() > limit) return std::nullopt;
  return std::move(*png);
}

bool starts_with(std::span<const uint8_t> b, std::initializer_list<uint8_t> sig) {
  return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
}

std::optional<std::vector<uint8_t>> inflate_bounded(std::span<const uint8_t> in, uint64_t max_out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  std::vector<uint8_t> out;
  std::vector<uint8_t> chunk(65536);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(std::min<std::size_t>(in.size(), UINT32_MAX));
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    const std::size_t got = chunk.size() - z.avail_out;
    if (out.size() + got > max_out) {
      rc = Z_DATA_ERROR;
      break;
    }
    out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    if (got == 0 && rc == Z_OK && z.avail_in == 0) {
      rc = Z_DATA_ERROR;
      break;
    }
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END || out.empty()) return std::nullopt;
  return out;
}

}  // namespace

bool DecodeBudget::take(uint64_t need, std::string_view kind) {
  if (need >= 1 && need <= remaining) {
    remaining -= need;
    return true;
  }
  if (warnings < kMaxWarnings && log::enabled(log::Level::Warn)) {
    log::warn("loom_doc_binary::officeart", fmt::format("docbin: a {} needing {} bytes of decode work is over the decode budget ({} left) "
                                                        "and was not decoded",
                                                        kind, need, remaining));
  }
  if (warnings != UINT64_MAX) ++warnings;
  return false;
}

MediaStore::MediaStore(uint64_t n) {
  const uint64_t scaled = n > UINT64_MAX / 64 ? UINT64_MAX : n * 64;
  decode_.remaining = std::clamp(scaled, kMinDecodeBudget, kMaxDecodeBudget);
}

std::optional<DecodedPicture> decode_blip(std::span<const uint8_t> body, uint16_t instance, uint16_t type, uint64_t limit,
                                          DecodeBudget& budget) {
  const uint64_t b = body.size();
  const uint64_t u = (instance & 1) ? 32 : 16;
  auto copied = [&](std::string_view ext) -> std::optional<DecodedPicture> {
    if (b <= u + 1 || b - u - 1 > limit) return std::nullopt;
    return DecodedPicture{std::vector<uint8_t>(body.begin() + static_cast<std::ptrdiff_t>(u + 1), body.end()), std::string(ext), false};
  };
  auto metafile = [&](std::string_view ext, bool cannot_draw) -> std::optional<DecodedPicture> {
    if (b < u + 34) return std::nullopt;
    const uint32_t cb_size = le::u32(body, u), cb_save = le::u32(body, u + 28);
    const uint8_t compression = body[u + 32];
    const uint64_t g = std::min<uint64_t>(cb_save, b - u - 34);
    const uint64_t out_limit = std::min(limit, kMaxMetafileBytes);
    const auto stored = body.subspan(u + 34, g);
    if (compression != 0) {
      if (g < 1 || g > out_limit) return std::nullopt;
      return DecodedPicture{std::vector<uint8_t>(stored.begin(), stored.end()), std::string(ext), cannot_draw};
    }
    const uint64_t m = cb_size != 0 && cb_size < out_limit ? cb_size : out_limit;
    if (!budget.take(std::max(m, g), "metafile")) return std::nullopt;
    auto out = inflate_bounded(stored, m);
    if (!out) return std::nullopt;
    return DecodedPicture{std::move(*out), std::string(ext), cannot_draw};
  };
  switch (type) {
    case 0xF01A: return metafile("emf", false);
    case 0xF01B: return metafile("wmf", false);
    case 0xF01C: return metafile("pict", true);
    case 0xF01D:
    case 0xF02A: return copied("jpeg");
    case 0xF01E: return copied("png");
    case 0xF029: return copied("tiff");
    case 0xF01F: {
      // A DIB gets the file header that makes it a BMP file, then becomes a PNG when it decodes.
      if (b <= u + 1) return std::nullopt;
      const auto dib = body.subspan(u + 1);
      const uint64_t d = dib.size();
      if (d > limit || d < 4) return std::nullopt;
      const uint32_t s = le::u32(dib, 0);
      if (s < 12 || s > 124) return std::nullopt;
      uint64_t entries = 0, per_entry = 4, masks = 0, width = 0, height = 0;
      if (s == 12) {
        if (d < 12) return std::nullopt;
        const uint16_t bits = le::u16(dib, 10);
        entries = bits < 9 ? (1ull << bits) : 0;
        per_entry = 3;
        width = le::u16(dib, 4);
        height = le::u16(dib, 6);
      } else {
        if (d < 36) return std::nullopt;
        const uint32_t compression = le::u32(dib, 16), used = le::u32(dib, 32);
        const uint16_t bits = le::u16(dib, 14);
        entries = used != 0 ? std::min<uint32_t>(used, 256) : (bits < 9 ? (1ull << bits) : 0);
        width = le::u32(dib, 4);
        const int32_t h = static_cast<int32_t>(le::u32(dib, 8));
        height = h < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(h)) : static_cast<uint64_t>(h);
        if (s == 40 && compression == 3) masks = 12;
        if (s == 40 && compression == 6) masks = 16;
      }
      if (d + 14 > limit || d > 4'294'967'281ull) return std::nullopt;
      const uint64_t pixels = width * height;
      const uint64_t work = width != 0 && height > (UINT64_MAX / 4) / width ? UINT64_MAX : std::max(d, pixels * 4);
      const bool convert = budget.take(work, "bitmap");
      if (!convert && !budget.take(d, "bitmap")) return std::nullopt;
      const uint64_t offset = 14 + s + entries * per_entry + masks;
      if (offset > UINT32_MAX) return std::nullopt;
      std::vector<uint8_t> bmp(14);
      bmp[0] = 'B';
      bmp[1] = 'M';
      const uint32_t size = static_cast<uint32_t>(d + 14), off = static_cast<uint32_t>(offset);
      std::memcpy(&bmp[2], &size, 4);
      std::memcpy(&bmp[10], &off, 4);
      bmp.insert(bmp.end(), dib.begin(), dib.end());
      // Kept as BMP, which cannot be drawn, only when it does not decode or the work was refused.
      if (convert) {
        if (auto png = bmp_to_png(bmp, limit)) return DecodedPicture{std::move(*png), "png", false};
      }
      return DecodedPicture{std::move(bmp), "bmp", true};
    }
    default: return std::nullopt;
  }
}

std::optional<std::string> MediaStore::register_picture(std::vector<uint8_t> bytes, std::string_view extension, bool cannot_draw) {
  if (bytes.size() > kMediaBudget - std::min(bytes_used_, kMediaBudget) || bytes_used_ >= kMediaBudget) return std::nullopt;
  std::string name = fmt::format("image{}.{}", media_.size() + 1, extension);
  if (cannot_draw) {
    if (undrawable_warnings_ < kMaxWarnings && log::enabled(log::Level::Warn))
      log::warn("loom_doc_binary::media",
                fmt::format("docbin: picture `{}` is in a format Penloom can't draw ({}); it shows as a placeholder", name, extension));
    if (undrawable_warnings_ != UINT64_MAX) ++undrawable_warnings_;
  }
  bytes_used_ += bytes.size();
  media_.emplace(name, wordmodel::SharedBytes::make(std::move(bytes)));
  return name;
}

std::optional<std::string> MediaStore::read_fbse_picture(std::span<const uint8_t> fbse, std::span<const uint8_t> delay) {
  const uint64_t a = fbse.size();
  if (a < 34) return std::nullopt;
  const uint64_t p = 36 + static_cast<uint64_t>(fbse[33]);
  std::span<const uint8_t> header, body;
  bool delayed = false;
  uint32_t fo = 0;
  if (a >= p + 8) {
    header = fbse.subspan(p, 8);
    body = fbse.subspan(p + 8, std::min<uint64_t>(le::u32(header, 4), a - p - 8));
  } else {
    fo = le::u32(fbse, 28);
    if (fo > delay.size() || delay.size() - fo < 8) return std::nullopt;
    header = delay.subspan(fo, 8);
    body = delay.subspan(fo + 8, std::min<uint64_t>(le::u32(header, 4), delay.size() - fo - 8));
    delayed = true;
    const auto key = std::make_tuple(delay.data(), fo, static_cast<uint64_t>(body.size() + 8));
    if (auto it = blip_cache_.find(key); it != blip_cache_.end()) return it->second;
  }
  const uint16_t word = le::u16(header, 0);
  std::optional<std::string> name;
  if (auto decoded = decode_blip(body, static_cast<uint16_t>(word >> 4), le::u16(header, 2), remaining_media_budget(), decode_))
    name = register_picture(std::move(decoded->bytes), decoded->extension, decoded->cannot_draw);
  if (delayed) blip_cache_[std::make_tuple(delay.data(), fo, static_cast<uint64_t>(body.size() + 8))] = name;
  return name;
}

std::optional<std::string> MediaStore::picture_for_pib(uint32_t pib, std::span<const std::span<const uint8_t>> blip_store,
                                                      std::span<const uint8_t> delay) {
  if (auto it = pib_cache_.find(pib); it != pib_cache_.end()) return it->second;
  if (pib_cache_.size() + picf_cache_.size() > kMaxPictures || pib == 0 || pib > blip_store.size()) return std::nullopt;
  auto name = read_fbse_picture(blip_store[pib - 1], delay);
  pib_cache_[pib] = name;
  return name;
}

std::optional<std::size_t> find_picture_start(std::span<const uint8_t> bytes) {
  for (std::size_t o : {0, 8, 12, 16, 20, 22, 24, 32}) {
    if (o > bytes.size()) continue;
    const auto b = bytes.subspan(o);
    if (starts_with(b, {0x89, 'P', 'N', 'G'}) || starts_with(b, {0xFF, 0xD8, 0xFF}) || starts_with(b, {'G', 'I', 'F', '8'}) ||
        starts_with(b, {'B', 'M'}))
      return o;
  }
  return std::nullopt;
}

std::string_view picture_extension(std::span<const uint8_t> bytes) {
  if (starts_with(bytes, {0x89, 'P', 'N', 'G'})) return "png";
  if (starts_with(bytes, {0xFF, 0xD8, 0xFF})) return "jpeg";
  if (starts_with(bytes, {'G', 'I', 'F', '8'})) return "gif";
  return "bmp";
}

std::optional<InlinePicture> MediaStore::inline_picture_at(std::span<const uint8_t> data, uint32_t a) {
  if (auto it = picf_cache_.find(a); it != picf_cache_.end()) return it->second;
  if (picf_cache_.size() + pib_cache_.size() > kMaxPictures) return std::nullopt;
  auto& slot = picf_cache_[a];
  const uint64_t n = data.size();
  if (remaining_media_budget() == 0 || a > n || n - a < 36) return std::nullopt;
  const auto picf = data.subspan(a);
  const uint32_t lcb = le::u32(picf, 0);
  const uint16_t cb_header = le::u16(picf, 4), mm = le::u16(picf, 6);
  uint64_t hdr = cb_header >= 32 && cb_header <= 256 ? cb_header : 68;
  const uint64_t len = std::min<uint64_t>(lcb, picf.size());
  const float gw = static_cast<float>(static_cast<int16_t>(le::u16(picf, 28))) / 20.0f;
  const float gh = static_cast<float>(static_cast<int16_t>(le::u16(picf, 30))) / 20.0f;
  const uint16_t mx = le::u16(picf, 32), my = le::u16(picf, 34);
  const float sx = mx ? std::clamp(mx / 1000.0f, 0.01f, 100.0f) : 1.0f, sy = my ? std::clamp(my / 1000.0f, 0.01f, 100.0f) : 1.0f;
  InlinePicture pic;
  if (mm == 0x0066 || mm == 0x0064) {
    if (mm == 0x0066) {
      if (picf.size() <= hdr) return std::nullopt;
      hdr += 1 + static_cast<uint64_t>(picf[hdr]);
    }
    if (len < hdr) return std::nullopt;
    const auto container = picf.subspan(hdr, len - hdr);
    uint32_t allowance = kInlineShapeRecords;
    const auto records = split_records(container, allowance);
    const auto shape = std::find_if(records.begin(), records.end(), [](const OfficeArtRecord& r) { return r.record_type == 0xF004; });
    if (shape == records.end()) return std::nullopt;
    uint32_t shape_allowance = kInlineShapeRecords - std::min<uint32_t>(kInlineShapeRecords, static_cast<uint32_t>(records.size()));
    const ShapeRecord sr = read_shape_container(shape->body, shape_allowance);
    std::vector<const OfficeArtRecord*> fbses;
    for (const auto& r : records)
      if (r.record_type == 0xF007) fbses.push_back(&r);
    if (fbses.empty()) return std::nullopt;
    const OfficeArtRecord* fbse = sr.pib && *sr.pib >= 1 && *sr.pib <= fbses.size() ? fbses[*sr.pib - 1] : fbses.front();
    auto name = read_fbse_picture(fbse->body, data);
    if (!name) return std::nullopt;
    pic.media_name = std::move(*name);
    pic.alt_text = sr.alt_text;
    std::copy(std::begin(sr.crop), std::end(sr.crop), pic.crop);
    pic.width_pt = std::max(1 - sr.crop[0] - sr.crop[2], 0.01f) * gw * sx;
    pic.height_pt = std::max(1 - sr.crop[1] - sr.crop[3], 0.01f) * gh * sy;
  } else {
    pic.width_pt = gw * sx;
    pic.height_pt = gh * sy;
    if (len < hdr) return std::nullopt;
    const auto rest = picf.subspan(hdr, len - hdr);
    const auto start = find_picture_start(rest);
    if (!start) return std::nullopt;
    const auto bytes = rest.subspan(*start);
    if (bytes.size() > remaining_media_budget()) return std::nullopt;
    auto name = register_picture(std::vector<uint8_t>(bytes.begin(), bytes.end()), picture_extension(bytes), false);
    if (!name) return std::nullopt;
    pic.media_name = std::move(*name);
  }
  pic.width_pt = std::clamp(pic.width_pt, 1.0f, kMaxPicturePoints);
  pic.height_pt = std::clamp(pic.height_pt, 1.0f, kMaxPicturePoints);
  slot = pic;
  return pic;
}

}  // namespace loom::msdoc
