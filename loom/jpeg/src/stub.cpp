#include "loom/jpeg/jpeg.hpp"

namespace loom::jpeg {

std::optional<FrameHeader> jpeg_find_frame_header(std::span<const uint8_t> s) {
  uint64_t p = 2;
  while (p + 4 <= s.size() && s[p] == 0xFF) {
    uint8_t m = s[p + 1];
    if (m == 0xFF) { ++p; continue; }
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) { p += 2; continue; }
    if (m == 0xD9 || m == 0xDA) return std::nullopt;
    uint64_t len = (uint64_t(s[p + 2]) << 8) | s[p + 3];
    if (len < 2 || p + 2 + len > s.size()) return std::nullopt;
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) return FrameHeader{m, s.subspan(p + 4, len - 2)};
    p += 2 + len;
  }
  return std::nullopt;
}

Result<DecodedJpeg, JpegError> jpeg_decode(std::span<const uint8_t>, uint64_t, uint64_t, bool, uint8_t) {
  return fail(JpegError{JpegError::Kind::Unsupported, "this JPEG frame type is not supported"});
}

}  // namespace loom::jpeg
