#include "png_text.hpp"

#include <cstring>

#include <zlib.h>

namespace loom::image_codecs {
namespace {

constexpr std::size_t kInflateSlice = 8'192;
constexpr uint64_t kMaxKeyword = 79;
const char* kOverBudget = "PNG decoded text metadata exceeds max_alloc";

uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    uint8_t c = s[i];
    if (c < 0x80) { ++i; continue; }
    std::size_t n;
    uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 1;
    else if (c >= 0xE0 && c <= 0xEF) { n = 2; if (c == 0xE0) lo = 0xA0; if (c == 0xED) hi = 0x9F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 3; if (c == 0xF0) lo = 0x90; if (c == 0xF4) hi = 0x8F; }
    else return false;
    for (std::size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return false;
      uint8_t x = s[i + k];
      if (k == 1 ? (x < lo || x > hi) : (x < 0x80 || x > 0xBF)) return false;
    }
    i += n + 1;
  }
  return true;
}
std::string latin1_to_utf8(std::span<const uint8_t> b) {
  std::string out;
  out.reserve(b.size());
  for (uint8_t c : b) {
    if (c < 0x80) out += char(c);
    else out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
  }
  return out;
}

// Inflates a zlib stream in slices, refusing output beyond `budget`. Nothing on a broken
// stream (the chunk is dropped).
enum class Inflated { Ok, Broken, OverBudget };
Inflated inflate_bounded(std::span<const uint8_t> in, uint64_t budget, std::string& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return Inflated::Broken;
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(std::min<uint64_t>(in.size(), UINT32_MAX));
  char slice[kInflateSlice];
  Inflated result = Inflated::Broken;
  while (true) {
    z.next_out = reinterpret_cast<Bytef*>(slice);
    z.avail_out = sizeof slice;
    int rc = inflate(&z, Z_NO_FLUSH);
    std::size_t got = sizeof slice - z.avail_out;
    if (out.size() + got > budget) {
      result = Inflated::OverBudget;
      break;
    }
    out.append(slice, got);
    if (rc == Z_STREAM_END) {
      result = Inflated::Ok;
      break;
    }
    if (rc != Z_OK || (got == 0 && z.avail_in == 0)) break;
  }
  inflateEnd(&z);
  return result;
}

}  // namespace

CodecResult<PngText> png_collect_text(std::span<const uint8_t> b, uint64_t end, uint64_t budget) {
  PngText out;
  std::vector<TextEntry> lists[3];
  if (end > b.size()) end = b.size();
  uint64_t p = 8;
  while (end >= 4 && p <= end - 4) {
    uint64_t len = be32(b.data() + p);
    if (len >= (uint64_t{1} << 31) || p + 12 + len > end) break;
    const uint8_t* type = b.data() + p + 4;
    std::span<const uint8_t> data(b.data() + p + 8, len);
    uint32_t stored_crc = be32(b.data() + p + 8 + len);
    p += 12 + len;
    if (std::memcmp(type, "IEND", 4) == 0) break;
    int kind = std::memcmp(type, "tEXt", 4) == 0 ? 0 : std::memcmp(type, "zTXt", 4) == 0 ? 1
                                                     : std::memcmp(type, "iTXt", 4) == 0 ? 2 : -1;
    if (kind < 0) continue;
    uLong crc = crc32(crc32(0, type, 4), data.data(), static_cast<uInt>(data.size()));
    if (crc != stored_crc) continue;
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data.data(), 0, data.size()));
    if (!zero || zero == data.data() || uint64_t(zero - data.data()) > kMaxKeyword) continue;
    std::string keyword = latin1_to_utf8(data.subspan(0, zero - data.data()));
    auto rest = data.subspan(zero - data.data() + 1);
    std::string text;
    if (kind == 0) {
      if (rest.size() > budget) return fail(CodecError::limit(kOverBudget));
      text = latin1_to_utf8(rest);
    } else if (kind == 1) {
      if (rest.empty() || rest[0] != 0) continue;
      std::string raw;
      auto r = inflate_bounded(rest.subspan(1), budget, raw);
      if (r == Inflated::OverBudget) return fail(CodecError::limit(kOverBudget));
      if (r == Inflated::Broken) continue;
      text = latin1_to_utf8({reinterpret_cast<const uint8_t*>(raw.data()), raw.size()});
    } else {
      if (rest.size() < 2 || rest[0] > 1 || (rest[0] == 1 && rest[1] != 0) || rest.size() == 2) continue;
      bool compressed = rest[0] == 1;
      auto tail = rest.subspan(2);
      const uint8_t* z1 = static_cast<const uint8_t*>(std::memchr(tail.data(), 0, tail.size()));
      if (!z1 || z1 == tail.data() + tail.size() - 1) continue;
      bool ascii_tag = true;
      for (const uint8_t* c = tail.data(); c < z1; ++c) ascii_tag &= *c < 0x80;
      if (!ascii_tag) continue;
      auto after_tag = tail.subspan(z1 - tail.data() + 1);
      const uint8_t* z2 = static_cast<const uint8_t*>(std::memchr(after_tag.data(), 0, after_tag.size()));
      if (!z2) continue;
      if (!valid_utf8({reinterpret_cast<const char*>(after_tag.data()), std::size_t(z2 - after_tag.data())})) continue;
      auto body = after_tag.subspan(z2 - after_tag.data() + 1);
      if (compressed) {
        auto r = inflate_bounded(body, budget, text);
        if (r == Inflated::OverBudget) return fail(CodecError::limit(kOverBudget));
        if (r == Inflated::Broken) continue;
      } else {
        if (body.size() > budget) continue;  // an oversized plain iTXt is skipped, not fatal
        text.assign(body.begin(), body.end());
      }
      if (!valid_utf8(text)) {
        if (text.size() > budget) return fail(CodecError::limit(kOverBudget));
        budget -= text.size();
        continue;
      }
    }
    if (keyword.size() + text.size() > budget) return fail(CodecError::limit(kOverBudget));
    budget -= keyword.size() + text.size();
    if (keyword == "XML:com.adobe.xmp") out.xmp = std::move(text);
    else lists[kind].push_back({std::move(keyword), std::move(text)});
  }
  for (auto& list : lists)
    for (auto& e : list) out.entries.push_back(std::move(e));
  return out;
}

}  // namespace loom::image_codecs
