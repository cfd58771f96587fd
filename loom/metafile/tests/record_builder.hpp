#pragma once
// Small builders of EMF, WMF, EMF+ and PICT record streams for the tests.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace mftest {

struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(uint8_t v) { b.push_back(v); return *this; }
  Bytes& u16(uint16_t v) { u8(uint8_t(v)); return u8(uint8_t(v >> 8)); }
  Bytes& u32(uint32_t v) { u16(uint16_t(v)); return u16(uint16_t(v >> 16)); }
  Bytes& i16(int16_t v) { return u16(uint16_t(v)); }
  Bytes& i32(int32_t v) { return u32(uint32_t(v)); }
  Bytes& f32(float v);
  Bytes& be16(uint16_t v) { u8(uint8_t(v >> 8)); return u8(uint8_t(v)); }
  Bytes& be32(uint32_t v) { be16(uint16_t(v >> 16)); return be16(uint16_t(v)); }
  Bytes& raw(std::span<const uint8_t> v) { b.insert(b.end(), v.begin(), v.end()); return *this; }
  Bytes& pad4() { while (b.size() % 4) b.push_back(0); return *this; }
  Bytes& utf16(const std::u16string& s) { for (char16_t c : s) u16(c); return *this; }
  std::size_t size() const { return b.size(); }
};

// An EMF with a frame of (0, 0)-(w, h) in 0.01 mm, a 1000 x 1000 pixel device of 100 x 100 mm
// (10 pixels a millimetre), bounds in device pixels.
class Emf {
 public:
  Emf(int32_t frame_w = 2540, int32_t frame_h = 2540);
  // One record: type, then its fields after the 8-byte frame.
  Emf& rec(uint32_t type, const Bytes& fields);
  Emf& rec(uint32_t type, std::initializer_list<int32_t> fields);
  // An EMF+ comment carrying the given EMF+ records.
  Emf& plus(const Bytes& records);
  std::vector<uint8_t> finish();  // appends EMR_EOF
  std::vector<uint8_t> bytes_no_eof() const { return out_.b; }

 private:
  Bytes out_;
  uint32_t records_ = 1;
};

// One EMF+ record.
Bytes emfplus(uint16_t type, uint16_t flags, const Bytes& data);

// A WMF, plain or placeable.
class Wmf {
 public:
  explicit Wmf(bool placeable = false, int16_t right = 1440, int16_t bottom = 720, uint16_t inch = 1440);
  Wmf& rec(uint16_t fn, std::initializer_list<int16_t> params);
  Wmf& rec_bytes(uint16_t fn, const Bytes& params);
  std::vector<uint8_t> finish();

 private:
  Bytes out_;
};

}  // namespace mftest
