// OpenEXR channel lists: pure derivations, allocating only their results.
#include <new>

#include "loom/image_codecs/exr_channels.hpp"
#include "loom/image_codecs/limits.hpp"

namespace loom::image_codecs {
namespace {

std::string latin1_to_utf8(const std::string& s) {
  std::string out;
  for (unsigned char b : s) {
    if (b < 0x80) {
      out += char(b);
    } else {
      out += char(0xC0 | (b >> 6));
      out += char(0x80 | (b & 0x3F));
    }
  }
  return out;
}
SampleType type_of(uint8_t code) { return code == 1 ? SampleType::F16 : SampleType::F32; }

}  // namespace

std::vector<std::string> exr_channel_names(const std::vector<ExrChannel>& channels) {
  std::vector<std::string> out;
  for (const auto& c : channels) out.push_back(latin1_to_utf8(c.name));
  return out;
}

CodecResult<std::vector<ExrChannel>> exr_select_channels(const std::vector<uint64_t>& positions,
                                                         const std::vector<ExrChannel>& channels) {
  std::vector<ExrChannel> out;
  for (uint64_t p : positions) {
    if (p >= channels.size()) return fail(CodecError::malformed(ImageFormat::OpenExr, "selected channel is missing"));
    out.push_back(channels[p]);
  }
  return out;
}

std::vector<ExrChannelKind> exr_deep_channel_kinds(const std::vector<ExrChannel>& channels) {
  std::vector<ExrChannelKind> out;
  for (const auto& c : channels) out.push_back({latin1_to_utf8(c.name), type_of(c.type)});
  return out;
}

std::optional<std::vector<ExrDeepChannelBuffer>> exr_deep_channel_buffers(const std::vector<ExrChannel>& channels, uint64_t n) {
  // No decode may ask for more than the largest allocation of any picture.
  if (saturating_mul(saturating_mul(n, 4), std::max<uint64_t>(channels.size(), 1)) > limits::kProbeMaxAlloc) return std::nullopt;
  std::vector<ExrDeepChannelBuffer> out;
  try {
    for (const auto& c : channels) out.push_back({latin1_to_utf8(c.name), std::vector<uint32_t>(n, 0), type_of(c.type)});
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return out;
}

std::vector<uint8_t> exr_channel_sample_types(const std::vector<ExrChannel>& channels) {
  std::vector<uint8_t> out;
  for (const auto& c : channels) out.push_back(c.type);
  return out;
}

std::vector<uint64_t> exr_row_pixel_indices(uint64_t first, uint64_t end, uint64_t row, uint64_t width) {
  std::vector<uint64_t> out;
  for (uint64_t x = first; x < end; ++x) out.push_back(x + row * width);
  return out;
}

}  // namespace loom::image_codecs
