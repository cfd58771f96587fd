#include "record_builder.hpp"

#include <cstring>

namespace mftest {

Bytes& Bytes::f32(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  return u32(u);
}

Emf::Emf(int32_t fw, int32_t fh) {
  out_.u32(1).u32(88);                                  // type, size
  out_.i32(0).i32(0).i32(fw / 10 - 1).i32(fh / 10 - 1);  // bounds (device pixels)
  out_.i32(0).i32(0).i32(fw).i32(fh);                    // frame, 0.01 mm
  out_.u32(0x464D4520).u32(0x10000).u32(0).u32(0);       // signature, version, bytes, records
  out_.u16(0).u16(0).u32(0).u32(0).u32(0);               // handles, reserved, description, palette
  out_.i32(1000).i32(1000).i32(100).i32(100);            // device pixels, millimetres
}

Emf& Emf::rec(uint32_t type, const Bytes& fields) {
  Bytes r;
  r.u32(type).u32(uint32_t(8 + ((fields.size() + 3) & ~std::size_t(3)))).raw(fields.b).pad4();
  out_.raw(r.b);
  ++records_;
  return *this;
}

Emf& Emf::rec(uint32_t type, std::initializer_list<int32_t> fields) {
  Bytes f;
  for (int32_t v : fields) f.i32(v);
  return rec(type, f);
}

Emf& Emf::plus(const Bytes& records) {
  Bytes f;
  f.u32(uint32_t(records.size() + 4)).u32(0x2B464D45).raw(records.b);
  return rec(70, f);
}

std::vector<uint8_t> Emf::finish() {
  rec(14, {0, 0, 20});
  std::vector<uint8_t> b = out_.b;
  auto put = [&](std::size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[off + i] = uint8_t(v >> (8 * i));
  };
  put(48, uint32_t(b.size()));
  put(52, records_);
  return b;
}

Bytes emfplus(uint16_t type, uint16_t flags, const Bytes& data) {
  Bytes r;
  r.u16(type).u16(flags).u32(uint32_t(12 + data.size())).u32(uint32_t(data.size())).raw(data.b);
  return r;
}

Wmf::Wmf(bool placeable, int16_t right, int16_t bottom, uint16_t inch) {
  if (placeable) {
    out_.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(right).i16(bottom).u16(inch).u32(0).u16(0);
  }
  out_.u16(1).u16(9).u16(0x0300).u32(0).u16(0).u32(0).u16(0);
}

Wmf& Wmf::rec(uint16_t fn, std::initializer_list<int16_t> params) {
  Bytes p;
  for (int16_t v : params) p.i16(v);
  return rec_bytes(fn, p);
}

Wmf& Wmf::rec_bytes(uint16_t fn, const Bytes& params) {
  Bytes p = params;
  if (p.size() % 2) p.u8(0);
  out_.u32(uint32_t(3 + p.size() / 2)).u16(fn).raw(p.b);
  return *this;
}

std::vector<uint8_t> Wmf::finish() {
  Bytes b = out_;
  b.u32(3).u16(0);
  return b.b;
}

}  // namespace mftest
