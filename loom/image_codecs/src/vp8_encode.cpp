// The VP8 key-frame encoder (RFC 6386): one pass of macroblock analysis with the decoder's exact
// reconstruction, then the token statistics, the adapted coefficient probabilities and the two
// partitions written with the boolean coder.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "loom/image_codecs/vp8.hpp"
#include "vp8_tables.hpp"

namespace loom::image_codecs {

// ---- boolean coder (RFC 6386 section 7.3)

void Vp8BoolEncoder::carry() {
  std::size_t i = out_.size();
  while (i > 0 && out_[i - 1] == 0xFF) out_[--i] = 0;
  if (i > 0) ++out_[i - 1];
}

void Vp8BoolEncoder::put(uint8_t prob, bool bit) {
  const uint32_t split = 1 + (((range_ - 1) * prob) >> 8);
  if (bit) {
    bottom_ += split;
    range_ -= split;
  } else {
    range_ = split;
  }
  while (range_ < 128) {
    range_ <<= 1;
    if (bottom_ & (1u << 31)) carry();
    bottom_ <<= 1;
    if (--bit_count_ == 0) {
      out_.push_back(uint8_t(bottom_ >> 24));
      bottom_ &= (1u << 24) - 1;
      bit_count_ = 8;
    }
  }
}

void Vp8BoolEncoder::put_literal(uint32_t value, unsigned bits) {
  while (bits-- > 0) put(128, (value >> bits) & 1);
}

void Vp8BoolEncoder::put_tree(std::span<const int8_t> tree, std::span<const uint8_t> probs, int value, unsigned start) {
  // The path to the leaf, found by walking back from it.
  std::array<std::pair<unsigned, bool>, 16> path{};
  unsigned length = 0;
  int target = -value;
  for (;;) {
    unsigned at = 0;
    while (at < tree.size() && tree[at] != target) ++at;
    if (at >= tree.size()) return;  // not a leaf of this tree
    const unsigned node = at & ~1u;
    path[length++] = {node, (at & 1) != 0};
    if (node == start) break;
    target = int8_t(node);
  }
  while (length-- > 0) {
    const unsigned node = path[length].first;
    put(node / 2 < probs.size() ? probs[node / 2] : 128, path[length].second);
  }
}

std::vector<uint8_t> Vp8BoolEncoder::flush() {
  int c = bit_count_;
  uint32_t v = bottom_;
  if (c < 32 && (v & (1u << (32 - c)))) carry();
  v <<= c & 7;
  for (c >>= 3; --c >= 0;) v <<= 8;
  for (int k = 0; k < 4; ++k) {
    out_.push_back(uint8_t(v >> 24));
    v <<= 8;
  }
  return std::move(out_);
}

namespace {

using vp8::kBands;

struct Quant {
  int32_t y1_dc, y1_ac, y2_dc, y2_ac, uv_dc, uv_ac;
};

int32_t quantize(int32_t c, int32_t f, bool dc) {
  const int32_t r = dc ? f / 2 : (7 * f) / 16;
  const int32_t m = std::min((std::abs(c) + r) / f, 2048);
  return c < 0 ? -m : m;
}

// A raster block quantized into a scan block (zigzag order) and its dequantized raster form.
Vp8ScanBlock quantize_block(const std::array<int32_t, 16>& raster, int32_t dc, int32_t ac, uint64_t first,
                            std::array<int32_t, 16>& dequantized) {
  Vp8ScanBlock b;
  b.first = first;
  b.end = first == 1 ? 1 : 0;
  for (int k = 0; k < 16; ++k) {
    const int pos = kVp8Zigzag[k];
    const int32_t f = pos == 0 ? dc : ac;
    const int32_t q = (k < int(first)) ? 0 : quantize(raster[pos], f, pos == 0);
    b.coefficients[k] = q;
    dequantized[pos] = q * f;
    if (q != 0 && uint64_t(k) + 1 > b.end) b.end = uint64_t(k) + 1;
  }
  return b;
}

std::array<int32_t, 16> inverse_wht(const std::array<int32_t, 16>& in) {
  std::array<int32_t, 16> tmp{}, out{};
  for (int i = 0; i < 4; ++i) {
    const int32_t a1 = in[i] + in[12 + i], b1 = in[4 + i] + in[8 + i];
    const int32_t c1 = in[4 + i] - in[8 + i], d1 = in[i] - in[12 + i];
    tmp[i] = a1 + b1;
    tmp[4 + i] = c1 + d1;
    tmp[8 + i] = a1 - b1;
    tmp[12 + i] = d1 - c1;
  }
  for (int i = 0; i < 4; ++i) {
    const int32_t a1 = tmp[4 * i] + tmp[4 * i + 3], b1 = tmp[4 * i + 1] + tmp[4 * i + 2];
    const int32_t c1 = tmp[4 * i + 1] - tmp[4 * i + 2], d1 = tmp[4 * i] - tmp[4 * i + 3];
    out[4 * i] = (a1 + b1 + 3) >> 3;
    out[4 * i + 1] = (c1 + d1 + 3) >> 3;
    out[4 * i + 2] = (a1 - b1 + 3) >> 3;
    out[4 * i + 3] = (d1 - c1 + 3) >> 3;
  }
  return out;
}

uint64_t sse(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  uint64_t s = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int64_t d = int64_t(a[i]) - int64_t(b[i]);
    s += uint64_t(d * d);
  }
  return s;
}

struct Plane {
  std::vector<uint8_t> bytes;
  uint64_t stride = 0;
  Vp8Plane view() const { return {bytes, stride}; }
  uint8_t& at(uint64_t x, uint64_t y) { return bytes[y * stride + x]; }
};

// Residual of a 4x4 block at (x, y) of `source` (stride `ss`) against `prediction`.
std::array<int32_t, 16> residual(const uint8_t* source, uint64_t ss, const uint8_t* prediction, uint64_t ps) {
  std::array<int32_t, 16> r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[4 * i + j] = int32_t(source[i * ss + j]) - int32_t(prediction[i * ps + j]);
  return r;
}

void reconstruct(Plane& plane, uint64_t x, uint64_t y, const uint8_t* prediction, uint64_t ps,
                 const std::array<int32_t, 16>& dequantized) {
  const auto r = vp8_inverse_dct(dequantized);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) plane.at(x + j, y + i) = uint8_t(std::clamp(int32_t(prediction[i * ps + j]) + r[4 * i + j], 0, 255));
}

// ---- tokens

using Probs = uint8_t[4][8][3][11];
using Counts = uint32_t[4][8][3][11][2];

template <class Emit> void block_tokens(const Vp8ScanBlock& b, int type, int context, Emit&& emit) {
  int ctx = context;
  bool after_zero = false;
  for (uint64_t i = b.first; i < b.end; ++i) {
    const int32_t v = b.coefficients[i];
    const int32_t m = std::abs(v);
    int token;
    if (m <= 4) {
      token = m;
    } else {
      token = 10;
      for (int k = 0; k < 6; ++k)
        if (m < (k + 1 < 6 ? vp8::kCategories[k + 1].base : INT32_MAX)) {
          token = 5 + k;
          break;
        }
    }
    emit(type, kBands[i], ctx, token, after_zero ? 2u : 0u, v);
    after_zero = m == 0;
    ctx = m == 0 ? 0 : m == 1 ? 1 : 2;
  }
  if (b.end < 16) emit(type, kBands[b.end], ctx, vp8::kEob, 0u, 0);
}

// Walks the path of `token` from node `start`, calling `branch(node, bit)`.
template <class Branch> void token_path(int token, unsigned start, Branch&& branch) {
  std::array<std::pair<unsigned, bool>, 16> path{};
  unsigned length = 0;
  int target = -token;
  for (;;) {
    unsigned at = 0;
    while (at < 22 && vp8::kCoeffTree[at] != target) ++at;
    const unsigned node = at & ~1u;
    path[length++] = {node, (at & 1) != 0};
    if (node == start) break;
    target = int(node);
  }
  while (length-- > 0) branch(path[length].first, path[length].second);
}

struct TokenSink {
  Vp8BoolEncoder* enc = nullptr;  // writing
  Counts* counts = nullptr;       // counting
  const Probs* probs = nullptr;
  void operator()(int type, int band, int ctx, int token, unsigned start, int32_t v) const {
    token_path(token, start, [&](unsigned node, bool bit) {
      if (counts) ++(*counts)[type][band][ctx][node / 2][bit];
      if (enc) enc->put((*probs)[type][band][ctx][node / 2], bit);
    });
    if (!enc || token == vp8::kEob) return;
    const int32_t m = std::abs(v);
    if (token >= 5) {
      const auto& cat = vp8::kCategories[token - 5];
      const int32_t extra = m - cat.base;
      for (int k = cat.bits - 1; k >= 0; --k) enc->put(cat.probs[cat.bits - 1 - k], (extra >> k) & 1);
    }
    if (m != 0) enc->put(128, v < 0);
  }
};

// Every block of every macroblock in token order, with the nonzero contexts of RFC 6386.
void walk_tokens(const std::vector<Vp8Macroblock>& mbs, uint32_t mbw, const TokenSink& sink) {
  std::vector<std::array<uint8_t, 9>> above(mbw, std::array<uint8_t, 9>{});
  std::array<uint8_t, 9> left{};
  for (std::size_t i = 0; i < mbs.size(); ++i) {
    const uint32_t mx = uint32_t(i % mbw);
    if (mx == 0) left.fill(0);
    const Vp8Macroblock& mb = mbs[i];
    auto& a = above[mx];
    if (mb.skip) {
      for (int k = 0; k < 8; ++k) a[k] = left[k] = 0;
      if (mb.luma_mode != 4) a[8] = left[8] = 0;
      continue;
    }
    auto code = [&](const Vp8ScanBlock& b, int type, int ai, int li) {
      block_tokens(b, type, a[ai] + left[li], sink);
      a[ai] = left[li] = b.first < b.end ? 1 : 0;
    };
    if (mb.y2) code(*mb.y2, 1, 8, 8);
    for (int s = 0; s < 16; ++s) code(mb.y[s], mb.y2 ? 0 : 3, s % 4, s / 4);
    for (int j = 0; j < 4; ++j) code(mb.u[j], 2, 4 + j % 2, 4 + j / 2);
    for (int j = 0; j < 4; ++j) code(mb.v[j], 2, 6 + j % 2, 6 + j / 2);
  }
}

double branch_cost(uint32_t zeros, uint32_t ones, int p) {
  const double q = double(p) / 256.0;
  return -(double(zeros) * std::log2(q) + double(ones) * std::log2(1.0 - q));
}

}  // namespace

Result<std::vector<uint8_t>, Vp8EncodeError> vp8_encode_frame(const Yuv420Image& image, uint8_t quality) {
  const uint32_t w = image.width, h = image.height;
  if (w < 1 || h < 1 || w > kVp8MaxSide || h > kVp8MaxSide) return loom::fail(Vp8EncodeError::Dimensions);
  const uint64_t cw = (uint64_t(w) + 1) / 2, ch = (uint64_t(h) + 1) / 2;
  if (image.y.size() != uint64_t(w) * h || image.u.size() != cw * ch || image.v.size() != cw * ch)
    return loom::fail(Vp8EncodeError::PlaneSizes);

  // Quantizer and loop filter from the quality.
  const int q = std::min<int>(quality, 100);
  const int qi = std::clamp(int(std::lround(127.0 * std::pow((100.0 - q) / 100.0, 1.1))), 0, 127);
  const int32_t dc = vp8::kDcQLookup[qi], ac = vp8::kAcQLookup[qi];
  const Quant quant{dc, ac, 2 * dc, std::max(ac * 155 / 100, 8), std::min(dc, 132), ac};
  const uint32_t filter_level = qi == 0 ? 0 : std::min(qi / 2, 59) + 4;

  const uint32_t mbw = (w + 15) / 16, mbh = (h + 15) / 16;
  Plane ry{std::vector<uint8_t>(uint64_t(mbw) * 16 * mbh * 16), uint64_t(mbw) * 16};
  Plane ru{std::vector<uint8_t>(uint64_t(mbw) * 8 * mbh * 8), uint64_t(mbw) * 8};
  Plane rv{std::vector<uint8_t>(uint64_t(mbw) * 8 * mbh * 8), uint64_t(mbw) * 8};
  std::vector<Vp8Macroblock> mbs;
  mbs.reserve(uint64_t(mbw) * mbh);
  const uint32_t k = (uint32_t(quant.y1_ac) * uint32_t(quant.y1_ac)) >> 3;

  std::array<uint8_t, 256> src_y{}, pred_y{}, best_y{};
  std::array<uint8_t, 64> src_u{}, src_v{};
  for (uint32_t my = 0; my < mbh; ++my) {
    for (uint32_t mx = 0; mx < mbw; ++mx) {
      Vp8Macroblock mb;
      const uint64_t x0 = uint64_t(mx) * 16, y0 = uint64_t(my) * 16;
      for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
          src_y[16 * j + i] = image.y[std::min<uint64_t>(y0 + j, h - 1) * w + std::min<uint64_t>(x0 + i, w - 1)];
      for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
          const uint64_t at = std::min<uint64_t>(uint64_t(my) * 8 + j, ch - 1) * cw + std::min<uint64_t>(uint64_t(mx) * 8 + i, cw - 1);
          src_u[8 * j + i] = image.u[at];
          src_v[8 * j + i] = image.v[at];
        }

      // 16x16 luma mode.
      uint64_t best16 = UINT64_MAX;
      uint8_t mode16 = 0;
      for (uint8_t m = 0; m < 4; ++m) {
        vp8_predict_block(ry.view(), int64_t(x0), int64_t(y0), 16, m, pred_y);
        const uint64_t cost = sse(src_y, pred_y);
        if (cost < best16) {
          best16 = cost;
          mode16 = m;
          best_y = pred_y;
        }
      }

      // 4x4 trial, reconstructing as it goes.
      uint64_t trial = 0;
      std::array<Vp8ScanBlock, 16> trial_blocks{};
      for (unsigned s = 0; s < 16; ++s) {
        const uint64_t bx = x0 + 4 * (s % 4), by = y0 + 4 * (s / 4);
        const Vp8SubblockEdges edges = vp8_subblock_edges(ry.view(), int64_t(x0), int64_t(y0), s, mbw);
        std::array<uint8_t, 16> pred{}, best_pred{};
        std::array<uint8_t, 16> src{};
        for (int i = 0; i < 4; ++i)
          for (int j = 0; j < 4; ++j) src[4 * i + j] = src_y[(4 * (s / 4) + i) * 16 + 4 * (s % 4) + j];
        uint64_t best = UINT64_MAX;
        for (uint8_t m = 0; m < 10; ++m) {
          vp8_predict_subblock(edges, m, std::span<uint8_t, 16>(pred));
          const uint64_t cost = sse(src, pred);
          if (cost < best) {
            best = cost;
            mb.sub_modes[s] = m;
            best_pred = pred;
          }
        }
        trial += best;
        std::array<int32_t, 16> deq{};
        trial_blocks[s] = quantize_block(vp8_forward_dct(residual(src.data(), 4, best_pred.data(), 4)), quant.y1_dc,
                                         quant.y1_ac, 0, deq);
        reconstruct(ry, bx, by, best_pred.data(), 4, deq);
      }
      if (trial + 50ull * k < best16 + 3ull * k) {
        mb.luma_mode = 4;
        mb.y = trial_blocks;
      } else {
        mb.luma_mode = mode16;
        std::array<int32_t, 16> dcs{};
        std::array<std::array<int32_t, 16>, 16> deq{};
        for (unsigned s = 0; s < 16; ++s) {
          const unsigned ox = 4 * (s % 4), oy = 4 * (s / 4);
          auto coeffs = vp8_forward_dct(residual(&src_y[oy * 16 + ox], 16, &best_y[oy * 16 + ox], 16));
          dcs[s] = coeffs[0];
          coeffs[0] = 0;
          mb.y[s] = quantize_block(coeffs, quant.y1_dc, quant.y1_ac, 1, deq[s]);
        }
        std::array<int32_t, 16> y2_deq{};
        mb.y2 = quantize_block(vp8_forward_wht(dcs), quant.y2_dc, quant.y2_ac, 0, y2_deq);
        const auto dc_values = inverse_wht(y2_deq);
        for (unsigned s = 0; s < 16; ++s) {
          deq[s][0] = dc_values[s];
          const unsigned ox = 4 * (s % 4), oy = 4 * (s / 4);
          reconstruct(ry, x0 + ox, y0 + oy, &best_y[oy * 16 + ox], 16, deq[s]);
        }
      }

      // Chroma.
      std::array<uint8_t, 64> pu{}, pv{}, best_u{}, best_v{};
      uint64_t best_uv = UINT64_MAX;
      for (uint8_t m = 0; m < 4; ++m) {
        vp8_predict_block(ru.view(), int64_t(mx) * 8, int64_t(my) * 8, 8, m, pu);
        vp8_predict_block(rv.view(), int64_t(mx) * 8, int64_t(my) * 8, 8, m, pv);
        const uint64_t cost = sse(src_u, pu) + sse(src_v, pv);
        if (cost < best_uv) {
          best_uv = cost;
          mb.chroma_mode = m;
          best_u = pu;
          best_v = pv;
        }
      }
      auto code_chroma = [&](Plane& plane, const std::array<uint8_t, 64>& src, const std::array<uint8_t, 64>& pred,
                             std::array<Vp8ScanBlock, 4>& blocks) {
        for (unsigned j = 0; j < 4; ++j) {
          const unsigned ox = 4 * (j % 2), oy = 4 * (j / 2);
          std::array<int32_t, 16> deq{};
          blocks[j] = quantize_block(vp8_forward_dct(residual(&src[oy * 8 + ox], 8, &pred[oy * 8 + ox], 8)), quant.uv_dc,
                                     quant.uv_ac, 0, deq);
          reconstruct(plane, uint64_t(mx) * 8 + ox, uint64_t(my) * 8 + oy, &pred[oy * 8 + ox], 8, deq);
        }
      };
      code_chroma(ru, src_u, best_u, mb.u);
      code_chroma(rv, src_v, best_v, mb.v);

      bool skip = !mb.y2 || mb.y2->end == 0;
      for (const auto& b : mb.y) skip = skip && b.end <= b.first;
      for (const auto& b : mb.u) skip = skip && b.end <= b.first;
      for (const auto& b : mb.v) skip = skip && b.end <= b.first;
      mb.skip = skip;
      mbs.push_back(std::move(mb));
    }
  }
  return vp8_write_frame(mbs, mbw, mbh, uint8_t(qi), uint8_t(filter_level), w, h);
}

Result<std::vector<uint8_t>, Vp8EncodeError> vp8_write_frame(const std::vector<Vp8Macroblock>& mbs, uint32_t mbw,
                                                             uint32_t mbh, uint8_t qi, uint8_t filter_level, uint32_t w,
                                                             uint32_t h) {
  (void)mbh;
  // Token statistics, then the probabilities that pay for their update.
  Counts counts{};
  walk_tokens(mbs, mbw, TokenSink{nullptr, &counts, nullptr});
  Probs probs;
  std::memcpy(probs, vp8::kDefaultCoeffProbs, sizeof probs);
  for (int t = 0; t < 4; ++t)
    for (int b = 0; b < 8; ++b)
      for (int c = 0; c < 3; ++c)
        for (int n = 0; n < 11; ++n) {
          const uint32_t zeros = counts[t][b][c][n][0], ones = counts[t][b][c][n][1];
          const uint64_t total = uint64_t(zeros) + ones;
          if (total < 24) continue;
          const uint64_t num = 256 * uint64_t(zeros) + total / 2;
          const int p = num < total ? 1 : int(std::min<uint64_t>(num / total, 255));
          const int old = vp8::kDefaultCoeffProbs[t][b][c][n];
          if (branch_cost(zeros, ones, old) - branch_cost(zeros, ones, p) > 18.0) probs[t][b][c][n] = uint8_t(p);
        }

  // First partition: header and modes.
  Vp8BoolEncoder first;
  first.put_literal(0, 1);  // colour space
  first.put_literal(0, 1);  // clamping type
  first.put_literal(0, 1);  // no segmentation
  first.put_literal(0, 1);  // normal loop filter
  first.put_literal(filter_level, 6);
  first.put_literal(0, 3);  // sharpness
  first.put_literal(0, 1);  // no loop-filter deltas
  first.put_literal(0, 2);  // one token partition
  first.put_literal(qi, 7);
  for (int d = 0; d < 5; ++d) first.put_literal(0, 1);  // no quantizer deltas
  first.put_literal(1, 1);  // refresh entropy probabilities
  for (int t = 0; t < 4; ++t)
    for (int b = 0; b < 8; ++b)
      for (int c = 0; c < 3; ++c)
        for (int n = 0; n < 11; ++n) {
          const bool update = probs[t][b][c][n] != vp8::kDefaultCoeffProbs[t][b][c][n];
          first.put(vp8::kCoeffUpdateProbs[t][b][c][n], update);
          if (update) first.put_literal(probs[t][b][c][n], 8);
        }
  first.put_literal(1, 1);  // skipped macroblocks are flagged
  const uint64_t n = std::max<uint64_t>(mbs.size(), 1);
  uint64_t skipped = 0;
  for (const auto& mb : mbs) skipped += mb.skip;
  const uint64_t num = (n - skipped) * 256 + n / 2;
  const uint8_t prob_skip_false = num < n ? 1 : uint8_t(std::min<uint64_t>(num / n, 255));
  first.put_literal(prob_skip_false, 8);

  // The subblock modes each macroblock shows its neighbours.
  static constexpr uint8_t kImplied[4] = {0, 2, 3, 1};  // DC, V, H, TM as subblock modes
  std::vector<std::array<uint8_t, 16>> shown(mbs.size());
  for (std::size_t i = 0; i < mbs.size(); ++i) {
    const Vp8Macroblock& mb = mbs[i];
    first.put(prob_skip_false, mb.skip);
    first.put_tree(vp8::kYmodeTree, vp8::kKfYmodeProbs, mb.luma_mode);
    if (mb.luma_mode == 4) {
      shown[i] = mb.sub_modes;
      const uint32_t mx = uint32_t(i % mbw);
      for (unsigned s = 0; s < 16; ++s) {
        const uint8_t above = s >= 4 ? mb.sub_modes[s - 4] : i >= mbw ? shown[i - mbw][s + 12] : 0;
        const uint8_t left = s % 4 ? mb.sub_modes[s - 1] : mx > 0 ? shown[i - 1][s + 3] : 0;
        first.put_tree(vp8::kBmodeTree, vp8::kKfBmodeProbs[above][left], mb.sub_modes[s]);
      }
    } else {
      shown[i].fill(kImplied[mb.luma_mode]);
    }
    first.put_tree(vp8::kUvModeTree, vp8::kKfUvModeProbs, mb.chroma_mode);
  }
  std::vector<uint8_t> p1 = first.flush();
  if (p1.size() >= (1u << 19)) return loom::fail(Vp8EncodeError::FirstPartitionTooLarge);

  Vp8BoolEncoder tokens;
  walk_tokens(mbs, mbw, TokenSink{&tokens, nullptr, &probs});
  const std::vector<uint8_t> p2 = tokens.flush();

  // Frame tag (key frame, version 0, shown, first partition length), start code, sizes.
  const uint32_t tag = (uint32_t(p1.size()) << 5) | 0x10;
  const std::array<uint8_t, 10> header = {uint8_t(tag), uint8_t(tag >> 8), uint8_t(tag >> 16), 0x9D, 0x01, 0x2A,
                                          uint8_t(w),   uint8_t(w >> 8),   uint8_t(h),          uint8_t(h >> 8)};
  std::vector<uint8_t> frame(header.size() + p1.size() + p2.size());
  std::copy(header.begin(), header.end(), frame.begin());
  std::copy(p1.begin(), p1.end(), frame.begin() + header.size());
  std::copy(p2.begin(), p2.end(), frame.begin() + std::ptrdiff_t(header.size() + p1.size()));
  return frame;
}

}  // namespace loom::image_codecs
