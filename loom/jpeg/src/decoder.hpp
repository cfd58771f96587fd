#pragma once
// The decoder's shared state: frame, components with their coefficient storage, tables.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "loom/jpeg/jpeg.hpp"

namespace loom::jpeg::detail {

struct HuffmanTable {
  bool defined = false;
  std::array<int32_t, 18> maxcode{};
  std::array<int32_t, 17> mincode{};
  std::array<int32_t, 17> valptr{};
  std::vector<uint8_t> symbols;
  std::array<uint16_t, 512> lookahead{};  // length * 256 + symbol, 0 when longer than 9 bits
};

struct QuantTable {
  bool defined = false;
  std::array<uint16_t, 64> values{};
};

struct FrameComponent {
  uint8_t id = 0, h = 1, v = 1, quant_index = 0;
  uint32_t width = 0, height = 0;
  uint64_t blocks_per_line = 0, block_rows = 0;
  // 64 per block, in natural (row-major) order: the IDCT then dequantises with straight vector
  // multiplies.
  std::vector<int32_t> coefficients;
  bool quant_captured = false;
  std::array<uint16_t, 64> quant{};
};

struct Frame {
  std::vector<FrameComponent> components;
  uint32_t width = 0, height = 0;
  unsigned h_max = 1, v_max = 1;
  uint64_t mcus_x = 0, mcus_y = 0;
  bool arithmetic = false, progressive = false;
  unsigned precision = 8;
};

struct Tables {
  std::array<HuffmanTable, 4> dc, ac;
  std::array<QuantTable, 4> quant;
  uint16_t restart_interval = 0;
};

struct ScanComponent {
  unsigned index = 0, dc_table = 0, ac_table = 0;
};
struct ScanHeader {
  std::vector<ScanComponent> components;
  unsigned ss = 0, se = 63, ah = 0, al = 0;
};

inline JpegError format_error(std::string text) { return {JpegError::Kind::Format, std::move(text)}; }

extern const uint8_t kZigZag[64];

Result<void, JpegError> read_huffman_tables(std::span<const uint8_t> payload, Tables& tables);
// Decodes one Huffman-coded scan into the components' coefficients; counts whole units.
Result<void, JpegError> decode_scan(std::span<const uint8_t> data, Frame& frame, const Tables& tables,
                                    const ScanHeader& scan, uint64_t& units_decoded);
Result<void, JpegError> reconstruct(Frame& frame, const Tables& tables, bool adobe_present, uint8_t adobe_transform,
                                    DecodedJpeg& out);
// Units across, down and the block count of a scan.
struct ScanGeometry {
  uint64_t across = 0, down = 0, blocks = 0;
};
Result<ScanGeometry, JpegError> scan_geometry(const Frame& frame, const ScanHeader& scan);

}  // namespace loom::jpeg::detail
