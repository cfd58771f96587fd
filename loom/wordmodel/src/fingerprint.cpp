// Content hashes of paragraphs: SipHash-1-3 with both keys zero over the paragraph's compact
// JSON text, fed as its byte length (8 bytes, least significant first) and then its bytes.
#include <cstring>

#include "loom/wordmodel/fingerprint.hpp"
#include "loom/wordmodel/json/content.hpp"

namespace loom::wordmodel {

namespace js = loom::json;

namespace {

inline uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipHash13 {
  uint64_t v0 = 0x736f6d6570736575ULL, v1 = 0x646f72616e646f6dULL, v2 = 0x6c7967656e657261ULL,
           v3 = 0x7465646279746573ULL;  // keys 0 and 0
  uint64_t tail = 0;
  std::size_t ntail = 0;
  uint64_t length = 0;

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
  void block(uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
  void write(const uint8_t* p, std::size_t n) {
    length += n;
    while (n > 0) {
      tail |= static_cast<uint64_t>(*p++) << (8 * ntail);
      --n;
      if (++ntail == 8) {
        block(tail);
        tail = 0;
        ntail = 0;
      }
    }
  }
  void write_u64(uint64_t v) {
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    write(b, 8);
  }
  uint64_t finish() {
    uint64_t b = (length & 0xFF) << 56 | tail;
    block(b);
    v2 ^= 0xFF;
    round();
    round();
    round();
    return v0 ^ v1 ^ v2 ^ v3;
  }
};

}  // namespace

uint64_t siphash13(std::string_view bytes) {
  SipHash13 h;
  h.write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return h.finish();
}

uint64_t paragraph_content_hash(const Paragraph& p) {
  std::string text = js::to_compact(p);
  SipHash13 h;
  h.write_u64(text.size());
  h.write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return h.finish();
}

std::vector<std::pair<uint64_t, uint64_t>> paragraph_fingerprints(const std::vector<const Paragraph*>& paragraphs) {
  std::vector<std::pair<uint64_t, uint64_t>> out;
  out.reserve(paragraphs.size());
  for (const Paragraph* p : paragraphs) out.emplace_back(p->stamp, paragraph_content_hash(*p));
  return out;
}

}  // namespace loom::wordmodel
