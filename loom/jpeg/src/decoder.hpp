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
  // Arithmetic conditioning from DAC segments, kept for the rest of the stream.
  std::array<uint8_t, 4> arith_dc_l{0, 0, 0, 0}, arith_dc_u{1, 1, 1, 1}, arith_ac_kx{5, 5, 5, 5};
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
Result<void, JpegError> read_arith_conditioning(std::span<const uint8_t> payload, Tables& tables);
// Decodes one Huffman-coded scan into the components' coefficients; counts whole units.
Result<void, JpegError> decode_scan(std::span<const uint8_t> data, Frame& frame, const Tables& tables,
                                    const ScanHeader& scan, uint64_t& units_decoded);
// The same for an arithmetic-coded scan; `marker_follows` says whether a marker ends its data.
Result<void, JpegError> decode_arith_scan(std::span<const uint8_t> data, bool marker_follows, Frame& frame,
                                          const Tables& tables, const ScanHeader& scan, uint64_t& units_decoded);
// Copies each scan component's quantization table when the component is first met.
Result<void, JpegError> capture_quantization(Frame& frame, const Tables& tables, const ScanHeader& scan);
Result<void, JpegError> reconstruct(Frame& frame, const Tables& tables, bool adobe_present, uint8_t adobe_transform,
                                    DecodedJpeg& out);
// Units across, down and the block count of a scan.
struct ScanGeometry {
  uint64_t across = 0, down = 0, blocks = 0;
};
Result<ScanGeometry, JpegError> scan_geometry(const Frame& frame, const ScanHeader& scan);

// Visits a scan's units in order: `restart()` at each restart interval, then `block(position,
// coefficients)` for every block of the unit; counts whole units.
template <class Restart, class Block>
Result<void, JpegError> walk_scan_units(Frame& f, const Tables& t, const ScanHeader& sc, uint64_t& units_decoded,
                                        Restart&& restart, Block&& block) {
  auto g = scan_geometry(f, sc);
  if (!g) return fail(g.error());
  uint64_t units;
  if (__builtin_mul_overflow(g->across, g->down, &units)) units = UINT64_MAX;
  auto one = [&](unsigned pos, FrameComponent& fc, uint64_t number) -> Result<void, JpegError> {
    if (number >= fc.coefficients.size() / 64) return fail(format_error("block out of range"));
    return block(pos, fc.coefficients.data() + number * 64);
  };
  for (uint64_t j = 0; j < units; ++j) {
    if (t.restart_interval && j > 0 && j % t.restart_interval == 0) restart();
    if (sc.components.size() == 1) {
      auto& fc = f.components[sc.components[0].index];
      const uint64_t number = (j / g->across) * fc.blocks_per_line + (j % g->across);
      if (auto r = one(0, fc, number); !r) return r;
    } else {
      const uint64_t row = j / f.mcus_x, col = j % f.mcus_x;
      for (unsigned pos = 0; pos < sc.components.size(); ++pos) {
        auto& fc = f.components[sc.components[pos].index];
        for (unsigned by = 0; by < fc.v; ++by)
          for (unsigned bx = 0; bx < fc.h; ++bx)
            if (auto r = one(pos, fc, (row * fc.v + by) * fc.blocks_per_line + (col * fc.h + bx)); !r) return r;
      }
    }
    ++units_decoded;
  }
  return {};
}

}  // namespace loom::jpeg::detail
