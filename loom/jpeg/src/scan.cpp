// Huffman tables and the entropy decoding of one scan (sequential and progressive), straight
// into the components' coefficient storage.
#include <algorithm>
#include <cstring>

#include "decoder.hpp"

namespace loom::jpeg::detail {
namespace {

Result<void, JpegError> build(HuffmanTable& t, const uint8_t counts[16], std::span<const uint8_t> symbols) {
  t.symbols.assign(symbols.begin(), symbols.end());
  int32_t code = 0, index = 0;
  t.maxcode.fill(-1);
  for (int l = 1; l <= 16; ++l) {
    int n = counts[l - 1];
    if (n > 0) {
      t.mincode[l] = code;
      t.valptr[l] = index;
      t.maxcode[l] = code + n - 1;
      code += n;
      if (code > (1 << l)) return fail(format_error("Huffman table has too many codes"));
      index += n;
    }
    code <<= 1;
  }
  for (int i = 0; i < 512; ++i) {
    t.lookahead[i] = 0;
    for (int l = 1; l <= 9; ++l) {
      int32_t c = i >> (9 - l);
      if (t.maxcode[l] >= 0 && c <= t.maxcode[l]) {
        int32_t at = c + t.valptr[l] - t.mincode[l];
        if (at >= 0 && at < int32_t(t.symbols.size())) t.lookahead[i] = uint16_t(l * 256 + t.symbols[at]);
        break;
      }
    }
  }
  t.defined = true;
  return {};
}

// Bits of the entropy-coded data, unstuffed; past a marker or the end it supplies zero bits and
// counts them, so that a block which consumes one is reported.
class BitReader {
 public:
  explicit BitReader(std::span<const uint8_t> d) : data_(d) {}

  uint8_t fetch() {
    if (pos_ >= data_.size()) {
      filler_ += 8;
      return 0;
    }
    uint8_t b = data_[pos_];
    if (b != 0xFF) {
      ++pos_;
      return b;
    }
    while (pos_ + 1 < data_.size() && data_[pos_ + 1] == 0xFF) ++pos_;
    if (pos_ + 1 >= data_.size()) {
      filler_ += 8;
      return 0;
    }
    if (data_[pos_ + 1] == 0x00) {
      pos_ += 2;
      return 0xFF;
    }
    filler_ += 8;
    return 0;
  }
  // Keeps more than 56 bits buffered: one refill serves several symbols. Where the next eight
  // bytes hold no 0xFF, seven of them are taken at once.
  __attribute__((always_inline)) void refill() {
    if (count_ <= 8 && pos_ + 8 <= data_.size() && filler_ == 0) {
      uint64_t word;
      std::memcpy(&word, data_.data() + pos_, 8);
      word = __builtin_bswap64(word);
      // A byte is 0xFF exactly when its complement is zero.
      const uint64_t inv = ~word;
      const bool has_ff = ((inv - 0x0101010101010101ull) & ~inv & 0x8080808080808080ull) != 0;
      if (!has_ff) {
        const int take = (64 - count_) / 8;  // whole bytes that fit: 7 or 8
        bits_ |= (word >> (64 - 8 * take)) << (64 - count_ - 8 * take);
        count_ += 8 * take;
        pos_ += take;
        return;
      }
    }
    while (count_ <= 56) {
      bits_ |= uint64_t(fetch()) << (56 - count_);
      count_ += 8;
    }
  }
  __attribute__((always_inline)) uint32_t get(int n) {
    if (n == 0) return 0;
    if (count_ < n) refill();
    if (std::max(count_ - filler_, 0) < n) overrun_ = true;
    uint32_t v = uint32_t(bits_ >> (64 - n));
    bits_ <<= n;
    count_ -= n;
    filler_ = std::min(filler_, count_);
    return v;
  }
  // The next symbol, or -1 for a code no table entry matches.
  __attribute__((always_inline)) int symbol_fast(const HuffmanTable& t) {
    if (count_ <= 16) refill();
    uint16_t e = t.lookahead[bits_ >> 55];
    if (e) {
      get(e >> 8);
      return e & 0xFF;
    }
    return symbol_slow(t);
  }
  int symbol_slow(const HuffmanTable& t) {
    int32_t code = 0;
    for (int l = 1; l <= 16; ++l) {
      if (count_ == 0) refill();
      code = (code << 1) | int32_t(get(1));
      if (t.maxcode[l] >= 0 && code <= t.maxcode[l]) {
        int32_t at = code + t.valptr[l] - t.mincode[l];
        if (at < 0 || at >= int32_t(t.symbols.size())) return -1;
        return t.symbols[at];
      }
    }
    return -1;
  }
  Result<uint8_t, JpegError> symbol(const HuffmanTable& t) {
    int s = symbol_fast(t);
    if (s < 0) return fail(format_error("bad Huffman code"));
    return uint8_t(s);
  }
  void restart() {
    while (pos_ < data_.size()) {
      if (data_[pos_] != 0xFF) {
        ++pos_;
        continue;
      }
      if (pos_ + 1 >= data_.size()) break;
      uint8_t m = data_[pos_ + 1];
      if (m == 0x00 || m == 0xFF) {
        pos_ += m == 0x00 ? 2 : 1;
        continue;
      }
      if (m >= 0xD0 && m <= 0xD7) pos_ += 2;
      break;
    }
    bits_ = 0, count_ = 0, filler_ = 0, overrun_ = false;
  }
  bool overrun() const { return overrun_; }

 private:
  std::span<const uint8_t> data_;
  std::size_t pos_ = 0;
  uint64_t bits_ = 0;
  int count_ = 0, filler_ = 0;
  bool overrun_ = false;
};

inline int32_t extend(uint32_t v, int s) { return s == 0 ? 0 : v < (1u << (s - 1)) ? int32_t(v) - (1 << s) + 1 : int32_t(v); }

const char* kOverrun = "entropy-coded data ends before the scan does";

struct ScanState {
  BitReader bits;
  std::array<int32_t, 4> pred{};
  uint32_t eob_run = 0;
  const HuffmanTable* dc[4] = {};
  const HuffmanTable* ac[4] = {};
};

Result<void, JpegError> block_sequential(ScanState& st, unsigned pos, int32_t* coef) {
  const int s = st.bits.symbol_fast(*st.dc[pos]);
  if (s < 0) return fail(format_error("bad Huffman code"));
  if (s > 15) return fail(format_error("bad DC difference category"));
  st.pred[pos] += extend(st.bits.get(s), s);
  coef[0] = st.pred[pos];
  const HuffmanTable& ac = *st.ac[pos];
  for (int k = 1; k <= 63;) {
    const int rs = st.bits.symbol_fast(ac);
    if (rs < 0) return fail(format_error("bad Huffman code"));
    const int r = rs >> 4, size = rs & 15;
    if (size) {
      k += r;
      if (k > 63) return fail(format_error("AC coefficient past the end of the block"));
      coef[kZigZag[k]] = extend(st.bits.get(size), size);
      ++k;
    } else if (rs < 0xF0) {
      break;
    } else {
      k += 16;
    }
  }
  if (st.bits.overrun()) return fail(format_error(kOverrun));
  return {};
}

Result<void, JpegError> block_progressive(ScanState& st, const ScanHeader& sc, unsigned pos, int32_t* coef) {
  if (sc.al > 31) return fail(format_error("bad successive approximation"));
  if (sc.ss == 0) {
    if (sc.ah == 0) {
      auto s = st.bits.symbol(*st.dc[pos]);
      if (!s) return fail(s.error());
      if (*s >= 16) return fail(format_error("bad DC difference category"));
      st.pred[pos] += extend(st.bits.get(*s), *s);
      coef[0] = int32_t(uint32_t(st.pred[pos]) << sc.al);
    } else if (st.bits.get(1)) {
      coef[0] |= int32_t(1u << sc.al);
    }
  } else if (sc.ah == 0) {
    if (st.eob_run > 0) {
      --st.eob_run;
    } else {
      for (unsigned k = sc.ss; k <= sc.se;) {
        auto rs = st.bits.symbol(*st.ac[pos]);
        if (!rs) return fail(rs.error());
        unsigned r = *rs >> 4, size = *rs & 15;
        if (size) {
          k += r;
          if (k > sc.se) return fail(format_error("AC coefficient past the end of the band"));
          coef[kZigZag[k]] = int32_t(uint32_t(extend(st.bits.get(int(size)), int(size))) << sc.al);
          ++k;
        } else if (r < 15) {
          st.eob_run = (1u << r) - 1 + st.bits.get(int(r));
          break;
        } else {
          k += 16;
        }
      }
    }
  } else {
    const int32_t p1 = int32_t(1u << sc.al), m1 = -p1;
    unsigned k = sc.ss;
    auto refine = [&](int32_t& c) {
      if (st.bits.get(1) && (c & p1) == 0) c += c >= 0 ? p1 : m1;
    };
    if (st.eob_run == 0) {
      while (k <= sc.se) {
        auto rs = st.bits.symbol(*st.ac[pos]);
        if (!rs) return fail(rs.error());
        unsigned r = *rs >> 4, size = *rs & 15;
        int32_t value = 0;
        int run = int(r);
        if (size == 1) {
          value = st.bits.get(1) ? p1 : m1;
        } else if (size == 0 && r < 15) {
          st.eob_run = (1u << r) + st.bits.get(int(r));
          break;
        } else if (size != 0) {
          return fail(format_error("bad AC refinement category"));
        }
        bool placed = false;
        while (k <= sc.se) {
          int32_t& c = coef[kZigZag[k]];
          if (c != 0) {
            refine(c);
          } else if (run == 0) {
            if (value) c = value;
            ++k;
            placed = true;
            break;
          } else {
            --run;
          }
          ++k;
        }
        if (!placed && value) return fail(format_error("AC refinement past the band"));
      }
    }
    if (st.eob_run > 0) {
      for (; k <= sc.se; ++k)
        if (coef[kZigZag[k]] != 0) refine(coef[kZigZag[k]]);
      --st.eob_run;
    }
  }
  if (st.bits.overrun()) return fail(format_error(kOverrun));
  return {};
}

}  // namespace

Result<void, JpegError> read_huffman_tables(std::span<const uint8_t> p, Tables& t) {
  std::size_t at = 0;
  while (at < p.size()) {
    if (p.size() - at < 17) return fail(format_error("Huffman table too short"));
    unsigned tc = p[at] >> 4, th = p[at] & 15;
    const uint8_t* counts = p.data() + at + 1;
    std::size_t total = 0;
    for (int i = 0; i < 16; ++i) total += counts[i];
    if (p.size() - at - 17 < total) return fail(format_error("Huffman table too short"));
    HuffmanTable table;
    if (auto r = build(table, counts, p.subspan(at + 17, total)); !r) return r;
    if (tc > 1 || th > 3) return fail(format_error("bad Huffman table id"));
    (tc == 0 ? t.dc : t.ac)[th] = std::move(table);
    at += 17 + total;
  }
  return {};
}

Result<void, JpegError> capture_quantization(Frame& f, const Tables& t, const ScanHeader& sc) {
  for (const auto& c : sc.components) {
    if (c.index >= f.components.size()) return fail(format_error("bad scan component"));
    auto& fc = f.components[c.index];
    if (!fc.quant_captured) {
      if (fc.quant_index > 3 || !t.quant[fc.quant_index].defined)
        return fail(format_error("scan uses an undefined quantization table"));
      fc.quant = t.quant[fc.quant_index].values;
      fc.quant_captured = true;
    }
  }
  return {};
}

Result<void, JpegError> decode_scan(std::span<const uint8_t> data, Frame& f, const Tables& t, const ScanHeader& sc,
                                    uint64_t& units_decoded) {
  if (auto r = capture_quantization(f, t, sc); !r) return r;
  ScanState st{BitReader(data)};
  for (std::size_t i = 0; i < sc.components.size(); ++i) {
    const auto& c = sc.components[i];
    const HuffmanTable* dc = t.dc[c.dc_table].defined ? &t.dc[c.dc_table] : nullptr;
    const HuffmanTable* ac = t.ac[c.ac_table].defined ? &t.ac[c.ac_table] : nullptr;
    if (f.progressive && sc.ss > 0) {
      if (!ac) return fail(format_error("scan uses an undefined AC Huffman table"));
    } else {
      if (!dc) return fail(format_error("scan uses an undefined DC Huffman table"));
      if (!f.progressive && !ac) return fail(format_error("scan uses an undefined AC Huffman table"));
    }
    st.dc[i] = dc;
    st.ac[i] = ac;
  }
  return walk_scan_units(
      f, t, sc, units_decoded,
      [&] {
        st.bits.restart();
        st.pred.fill(0);
        st.eob_run = 0;
      },
      [&](unsigned pos, int32_t* coef) {
        return f.progressive ? block_progressive(st, sc, pos, coef) : block_sequential(st, pos, coef);
      });
}

}  // namespace loom::jpeg::detail
