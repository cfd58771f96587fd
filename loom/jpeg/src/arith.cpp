// Arithmetic entropy decoding (the adaptive binary coder of ITU-T T.81): the DAC segment, the
// decoder with its statistics areas, and the block decoders of sequential and progressive scans.
#include <algorithm>

#include "decoder.hpp"

namespace loom::jpeg::detail {
namespace {

// The probability estimation table: Qe, the next index after an LPS and after an MPS, and
// whether an LPS switches the MPS sense.
struct Estimate {
  uint16_t qe;
  uint8_t next_lps, next_mps, switch_mps;
};
constexpr Estimate kEstimates[113] = {
    {0x5A1D, 1, 1, 1},    {0x2586, 14, 2, 0},   {0x1114, 16, 3, 0},   {0x080B, 18, 4, 0},   {0x03D8, 20, 5, 0},
    {0x01DA, 23, 6, 0},   {0x00E5, 25, 7, 0},   {0x006F, 28, 8, 0},   {0x0036, 30, 9, 0},   {0x001A, 33, 10, 0},
    {0x000D, 35, 11, 0},  {0x0006, 9, 12, 0},   {0x0003, 10, 13, 0},  {0x0001, 12, 13, 0},  {0x5A7F, 15, 15, 1},
    {0x3F25, 36, 16, 0},  {0x2CF2, 38, 17, 0},  {0x207C, 39, 18, 0},  {0x17B9, 40, 19, 0},  {0x1182, 42, 20, 0},
    {0x0CEF, 43, 21, 0},  {0x09A1, 45, 22, 0},  {0x072F, 46, 23, 0},  {0x055C, 48, 24, 0},  {0x0406, 49, 25, 0},
    {0x0303, 51, 26, 0},  {0x0240, 52, 27, 0},  {0x01B1, 54, 28, 0},  {0x0144, 56, 29, 0},  {0x00F5, 57, 30, 0},
    {0x00B7, 59, 31, 0},  {0x008A, 60, 32, 0},  {0x0068, 62, 33, 0},  {0x004E, 63, 34, 0},  {0x003B, 32, 35, 0},
    {0x002C, 33, 9, 0},   {0x5AE1, 37, 37, 1},  {0x484C, 64, 38, 0},  {0x3A0D, 65, 39, 0},  {0x2EF1, 67, 40, 0},
    {0x261F, 68, 41, 0},  {0x1F33, 69, 42, 0},  {0x19A8, 70, 43, 0},  {0x1518, 72, 44, 0},  {0x1177, 73, 45, 0},
    {0x0E74, 74, 46, 0},  {0x0BFB, 75, 47, 0},  {0x09F8, 77, 48, 0},  {0x0861, 78, 49, 0},  {0x0706, 79, 50, 0},
    {0x05CD, 48, 51, 0},  {0x04DE, 50, 52, 0},  {0x040F, 50, 53, 0},  {0x0363, 51, 54, 0},  {0x02D4, 52, 55, 0},
    {0x025C, 53, 56, 0},  {0x01F8, 54, 57, 0},  {0x01A4, 55, 58, 0},  {0x0160, 56, 59, 0},  {0x0125, 57, 60, 0},
    {0x00F6, 58, 61, 0},  {0x00CB, 59, 62, 0},  {0x00AB, 61, 63, 0},  {0x008F, 61, 32, 0},  {0x5B12, 65, 65, 1},
    {0x4D04, 80, 66, 0},  {0x412C, 81, 67, 0},  {0x37D8, 82, 68, 0},  {0x2FE8, 83, 69, 0},  {0x293C, 84, 70, 0},
    {0x2379, 86, 71, 0},  {0x1EDF, 87, 72, 0},  {0x1AA9, 87, 73, 0},  {0x174E, 72, 74, 0},  {0x1424, 72, 75, 0},
    {0x119C, 74, 76, 0},  {0x0F6B, 74, 77, 0},  {0x0D51, 75, 78, 0},  {0x0BB6, 77, 79, 0},  {0x0A40, 77, 48, 0},
    {0x5832, 80, 81, 1},  {0x4D1C, 88, 82, 0},  {0x438E, 89, 83, 0},  {0x3BDD, 90, 84, 0},  {0x34EE, 91, 85, 0},
    {0x2EAE, 92, 86, 0},  {0x299A, 93, 87, 0},  {0x2516, 86, 71, 0},  {0x5570, 88, 89, 1},  {0x4CA9, 95, 90, 0},
    {0x44D9, 96, 91, 0},  {0x3E22, 97, 92, 0},  {0x3824, 99, 93, 0},  {0x32B4, 99, 94, 0},  {0x2E17, 93, 86, 0},
    {0x56A8, 95, 96, 1},  {0x4F46, 101, 97, 0}, {0x47E5, 102, 98, 0}, {0x41CF, 103, 99, 0}, {0x3C3D, 104, 100, 0},
    {0x375E, 99, 93, 0},  {0x5231, 105, 102, 0}, {0x4C0F, 106, 103, 0}, {0x4639, 107, 104, 0}, {0x415E, 103, 99, 0},
    {0x5627, 105, 106, 1}, {0x50E7, 108, 107, 0}, {0x4B85, 109, 103, 0}, {0x5597, 110, 109, 0}, {0x504F, 111, 107, 0},
    {0x5A10, 110, 111, 1}, {0x5522, 112, 109, 0}, {0x59EB, 112, 111, 1},
};

class ArithDecoder {
 public:
  ArithDecoder(std::span<const uint8_t> data, bool marker_follows) : data_(data), marker_follows_(marker_follows) {
    init();
  }

  // One decision on the state byte `s` (MPS sense in bit 7, estimate index below).
  int decide(uint8_t& s) {
    const unsigned index = s & 0x7F;
    const Estimate& e = kEstimates[index > 112 ? 0 : index];
    const int mps = s >> 7;
    int d;
    a_ -= e.qe;
    if ((c_ >> 16) < a_) {
      if (a_ >= 0x8000) return mps;
      if (a_ < e.qe) {
        d = 1 - mps;
        s = uint8_t((e.switch_mps ? (1 - mps) : mps) << 7 | e.next_lps);
      } else {
        d = mps;
        s = uint8_t(mps << 7 | e.next_mps);
      }
    } else {
      c_ -= a_ << 16;
      if (a_ < e.qe) {
        d = mps;
        s = uint8_t(mps << 7 | e.next_mps);
      } else {
        d = 1 - mps;
        s = uint8_t((e.switch_mps ? (1 - mps) : mps) << 7 | e.next_lps);
      }
      a_ = e.qe;
    }
    do {
      if (ct_ == 0) byte_in();
      --ct_;
      c_ <<= 1;
      a_ <<= 1;
    } while (a_ < 0x8000);
    return d;
  }

  // Skips past the next restart marker and starts decoding again behind it.
  void restart() {
    while (pos_ < data_.size()) {
      if (data_[pos_] != 0xFF) {
        ++pos_;
        continue;
      }
      if (pos_ + 1 >= data_.size()) break;
      const uint8_t m = data_[pos_ + 1];
      if (m == 0x00 || m == 0xFF) {
        pos_ += m == 0x00 ? 2 : 1;
        continue;
      }
      if (m >= 0xD0 && m <= 0xD7) {
        pos_ += 2;
        init();
        return;
      }
      break;
    }
    pos_ = data_.size();
    restart_missing_ = true;
    init();
  }

  bool failed() const { return data_ended_ || restart_missing_; }

 private:
  void init() {
    c_ = 0;
    byte_in();
    c_ <<= 8;
    byte_in();
    c_ <<= 8;
    a_ = 0x10000;
    ct_ = 0;
  }

  // Adds the next unstuffed byte below the compared half of C; a marker or the end of the data
  // gives zeros, and the end without a marker behind it means the data was cut.
  void byte_in() {
    ct_ = 8;
    while (pos_ < data_.size()) {
      const uint8_t b = data_[pos_];
      if (b != 0xFF) {
        ++pos_;
        c_ += uint32_t(b) << 8;
        return;
      }
      if (pos_ + 1 >= data_.size()) break;
      const uint8_t next = data_[pos_ + 1];
      if (next == 0xFF) {
        ++pos_;
        continue;
      }
      if (next == 0x00) {
        pos_ += 2;
        c_ += 0xFF00;
        return;
      }
      if (next >= 0xD0 && next <= 0xD7) return;  // a restart marker: zeros until the restart step
      return;
    }
    if (!marker_follows_) data_ended_ = true;
  }

  std::span<const uint8_t> data_;
  std::size_t pos_ = 0;
  uint32_t c_ = 0, a_ = 0;
  int ct_ = 0;
  bool marker_follows_, data_ended_ = false, restart_missing_ = false;
};

enum class ScanKind { Sequential, DcFirst, DcRefine, AcFirst, AcRefine };

struct ArithScan {
  ArithDecoder dec;
  ScanKind kind = ScanKind::Sequential;
  unsigned ss = 0, se = 63, al = 0;
  std::array<std::array<uint8_t, 64>, 4> dc_stats{};
  std::array<std::array<uint8_t, 256>, 4> ac_stats{};
  std::array<int32_t, 4> pred{};
  std::array<unsigned, 4> dc_context{};
  std::array<unsigned, 4> dc_sel{}, ac_sel{};
  std::array<uint8_t, 4> dc_l{}, dc_u{}, ac_kx{};

  void reset() {
    for (auto& a : dc_stats) a.fill(0);
    for (auto& a : ac_stats) a.fill(0);
    pred.fill(0);
    dc_context.fill(0);
  }
  int fixed() {
    uint8_t bin = 0;
    return dec.decide(bin);
  }
};

Result<void, JpegError> decode_dc(ArithScan& st, unsigned pos, int32_t* coef) {
  const unsigned t = st.dc_sel[pos];
  if (t > 3) return fail(format_error("bad DC table"));
  auto& d = st.dc_stats[t];
  const unsigned c = st.dc_context[pos];
  if (st.dec.decide(d[c]) == 0) {
    st.dc_context[pos] = 0;
  } else {
    const int sign = st.dec.decide(d[c + 1]);
    unsigned bin = c + 2 + unsigned(sign);
    uint32_t m = uint32_t(st.dec.decide(d[bin]));
    if (m != 0) {
      bin = 20;
      while (st.dec.decide(d[bin])) {
        m <<= 1;
        if (m == 0x8000) return fail(format_error("DC difference out of range"));
        ++bin;
      }
    }
    const uint32_t small = (1u << st.dc_l[t]) >> 1, large = (1u << st.dc_u[t]) >> 1;
    st.dc_context[pos] = m < small ? 0 : m > large ? 12 + 4 * unsigned(sign) : 4 + 4 * unsigned(sign);
    uint32_t e = m;
    bin += 14;
    for (uint32_t bit = m >> 1; bit; bit >>= 1)
      if (st.dec.decide(d[bin])) e |= bit;
    const int32_t diff = sign ? -int32_t(e + 1) : int32_t(e + 1);
    st.pred[pos] = int32_t(uint32_t(st.pred[pos]) + uint32_t(diff));
  }
  coef[0] = int32_t(uint32_t(st.pred[pos]) << st.al);
  return {};
}

Result<void, JpegError> decode_ac_first(ArithScan& st, unsigned pos, int32_t* coef, unsigned ss, unsigned se) {
  const unsigned t = st.ac_sel[pos];
  if (t > 3) return fail(format_error("bad AC table"));
  auto& x = st.ac_stats[t];
  const unsigned kx = st.ac_kx[t];
  for (unsigned k = ss == 0 ? 1 : ss; k <= se; ++k) {
    unsigned bin = 3 * (k - 1);
    if (st.dec.decide(x[bin])) break;  // end of block
    while (st.dec.decide(x[bin + 1]) == 0) {
      bin += 3;
      if (++k > se) return fail(format_error("AC coefficient past the end of the band"));
    }
    const int sign = st.fixed();
    bin += 2;
    uint32_t m = uint32_t(st.dec.decide(x[bin]));
    if (m != 0 && st.dec.decide(x[bin])) {
      m = 2;
      bin = k <= kx ? 189 : 217;
      while (st.dec.decide(x[bin])) {
        m <<= 1;
        if (m == 0x8000) return fail(format_error("AC coefficient out of range"));
        ++bin;
      }
    }
    uint32_t e = m;
    bin += 14;
    for (uint32_t bit = m >> 1; bit; bit >>= 1)
      if (st.dec.decide(x[bin])) e |= bit;
    const int32_t v = sign ? -int32_t(e + 1) : int32_t(e + 1);
    coef[kZigZag[k]] = int32_t(uint32_t(v) << st.al);
  }
  return {};
}

Result<void, JpegError> decode_ac_refine(ArithScan& st, unsigned pos, int32_t* coef) {
  const unsigned t = st.ac_sel[pos];
  if (t > 3) return fail(format_error("bad AC table"));
  auto& x = st.ac_stats[t];
  const int32_t p1 = int32_t(1u << st.al), m1 = -p1;
  unsigned kex = 0;
  for (unsigned k = st.se; k >= 1; --k)
    if (coef[kZigZag[k]] != 0) {
      kex = k;
      break;
    }
  for (unsigned k = st.ss == 0 ? 1 : st.ss; k <= st.se; ++k) {
    unsigned bin = 3 * (k - 1);
    if (k > kex && st.dec.decide(x[bin])) break;  // end of block
    for (;;) {
      int32_t& c = coef[kZigZag[k]];
      if (c != 0) {
        if (st.dec.decide(x[bin + 2])) c += c < 0 ? m1 : p1;
        break;
      }
      if (st.dec.decide(x[bin + 1])) {
        c = st.fixed() ? m1 : p1;
        break;
      }
      bin += 3;
      if (++k > st.se) return fail(format_error("AC coefficient past the end of the band"));
    }
  }
  return {};
}

Result<void, JpegError> decode_block(ArithScan& st, unsigned pos, int32_t* coef) {
  if (pos > 3) return fail(format_error("bad scan component"));
  Result<void, JpegError> r;
  switch (st.kind) {
    case ScanKind::Sequential:
      r = decode_dc(st, pos, coef);
      if (r) r = decode_ac_first(st, pos, coef, 1, 63);
      break;
    case ScanKind::DcFirst: r = decode_dc(st, pos, coef); break;
    case ScanKind::DcRefine:
      if (st.fixed()) coef[0] |= int32_t(1u << st.al);
      break;
    case ScanKind::AcFirst: r = decode_ac_first(st, pos, coef, st.ss, st.se); break;
    case ScanKind::AcRefine: r = decode_ac_refine(st, pos, coef); break;
  }
  if (!r) return r;
  if (st.dec.failed()) return fail(format_error("entropy-coded data ends before the scan does"));
  return {};
}

}  // namespace

Result<void, JpegError> read_arith_conditioning(std::span<const uint8_t> p, Tables& t) {
  for (std::size_t at = 0; at < p.size(); at += 2) {
    if (at + 1 >= p.size()) return fail(format_error("DAC segment too short"));
    const unsigned tc = p[at] >> 4, tb = p[at] & 15, cs = p[at + 1];
    if (tc == 1) {
      if (cs < 1 || cs > 63) return fail(format_error("DAC Kx out of range"));
      if (tb > 3) return fail(format_error("bad DAC table id"));
      t.arith_ac_kx[tb] = uint8_t(cs);
    } else if (tc > 1) {
      return fail(format_error("bad DAC table class"));
    } else {
      const unsigned u = cs >> 4, l = cs & 15;
      if (u < l) return fail(format_error("DAC conditioning has L > U"));
      if (tb > 3) return fail(format_error("bad DAC table id"));
      t.arith_dc_l[tb] = uint8_t(l);
      t.arith_dc_u[tb] = uint8_t(u);
    }
  }
  return {};
}

Result<void, JpegError> decode_arith_scan(std::span<const uint8_t> data, bool marker_follows, Frame& f,
                                          const Tables& t, const ScanHeader& sc, uint64_t& units_decoded) {
  if (auto r = capture_quantization(f, t, sc); !r) return r;
  ArithScan st{ArithDecoder(data, marker_follows)};
  if (f.progressive)
    st.kind = sc.ss == 0 ? (sc.ah == 0 ? ScanKind::DcFirst : ScanKind::DcRefine)
                         : (sc.ah == 0 ? ScanKind::AcFirst : ScanKind::AcRefine);
  st.ss = sc.ss, st.se = sc.se, st.al = f.progressive ? sc.al : 0;
  if (st.kind == ScanKind::Sequential) st.ss = 0, st.se = 63;
  for (std::size_t i = 0; i < sc.components.size() && i < 4; ++i) {
    st.dc_sel[i] = sc.components[i].dc_table;
    st.ac_sel[i] = sc.components[i].ac_table;
  }
  st.dc_l = t.arith_dc_l, st.dc_u = t.arith_dc_u, st.ac_kx = t.arith_ac_kx;
  return walk_scan_units(
      f, t, sc, units_decoded,
      [&] {
        st.dec.restart();
        st.reset();
      },
      [&](unsigned pos, int32_t* coef) { return decode_block(st, pos, coef); });
}

}  // namespace loom::jpeg::detail
