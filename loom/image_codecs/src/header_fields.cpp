#include "loom/image_codecs/header_fields.hpp"

#include <algorithm>

namespace loom::image_codecs {

std::vector<SamplingPair> jpeg_component_sampling(std::span<const uint8_t> records, uint64_t n) {
  std::vector<SamplingPair> out;
  uint64_t count = std::min<uint64_t>(n, records.size() / 3);
  for (uint64_t i = 0; i < count; ++i) out.emplace_back(records[3 * i + 1] >> 4, records[3 * i + 1] & 0x0F);
  return out;
}

std::vector<SamplingPair> jpeg_sampling_clamped(std::span<const uint8_t> records) {
  auto clamp = [](uint64_t f) { return std::clamp<uint64_t>(f, 1, 4); };
  std::vector<SamplingPair> out;
  for (std::size_t i = 0; i + 3 <= records.size(); i += 3)
    out.emplace_back(clamp(records[i + 1] >> 4), clamp(records[i + 1] & 0x0F));
  return out;
}

std::vector<Jp2ChannelDefinition> jp2_channel_definitions(std::span<const uint8_t> e) {
  std::vector<Jp2ChannelDefinition> out;
  auto be = [&](std::size_t at) { return uint16_t((e[at] << 8) | e[at + 1]); };
  for (std::size_t i = 0; i + 6 <= e.size(); i += 6) out.push_back({be(i), be(i + 2), be(i + 4)});
  return out;
}

std::vector<uint8_t> dpx_header_text(std::string_view text, uint64_t n) {
  std::vector<uint8_t> out;
  std::size_t i = 0;
  while (i < text.size() && out.size() < n) {
    unsigned char c = text[i];
    // One character of UTF-8, however long: lead byte plus its continuation bytes.
    std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    out.push_back(len == 1 && c >= 0x20 && c <= 0x7E ? c : '?');
    i += 1;
    for (std::size_t k = 1; k < len && i < text.size() && (uint8_t(text[i]) & 0xC0) == 0x80; ++k) ++i;
  }
  return out;
}

std::vector<uint64_t> ico_image_offsets(std::span<const uint8_t> f, uint64_t first, uint64_t end) {
  std::vector<uint64_t> out;
  for (uint64_t i = first; i < end; ++i) {
    if (i > (UINT64_MAX - 22) / 16 || 16 * i + 22 > f.size()) continue;
    std::size_t at = 16 * i + 18;
    out.push_back(uint64_t(f[at]) | (uint64_t(f[at + 1]) << 8) | (uint64_t(f[at + 2]) << 16) |
                  (uint64_t(f[at + 3]) << 24));
  }
  return out;
}

}  // namespace loom::image_codecs
