#pragma once
// SHA-512 of several short messages at once, one message per 64-bit lane of the vector
// registers. The agile package cipher takes one SHA-512 per 4096-byte segment for its vectors,
// and computed one at a time they cost about as much as the AES decryption itself.
#include <cstddef>
#include <cstdint>

namespace loom::crypto::detail {

// Messages that fit one SHA-512 block with its padding.
inline constexpr std::size_t kSha512LaneMaxMessage = 111;

// True when the processor runs the lane code (AVX2); checked once.
bool sha512_lanes_available() noexcept;
// The digests of four messages of the same length (at most kSha512LaneMaxMessage bytes).
void sha512_short_x4(const uint8_t* const messages[4], std::size_t length, uint8_t digests[4][64]) noexcept;
// True when the processor runs the eight-lane code (AVX-512); checked once.
bool sha512_lanes_wide() noexcept;
void sha512_short_x8(const uint8_t* const messages[8], std::size_t length, uint8_t digests[8][64]) noexcept;

}  // namespace loom::crypto::detail
