// The Word 6.0/95 sprm walk and its translation into Word 97 sprms.
#include "loom/msdoc/word6_sprm.hpp"

#include <algorithm>
#include <array>

#include "le.hpp"

namespace loom::msdoc {
namespace {

// Operand sizes by code: 0 not listed, 1, 2, 4 fixed; 0xFF length byte; 0xFE length word.
constexpr uint8_t kPrefixByte = 0xFF, kPrefixWord = 0xFE;
constexpr std::array<uint8_t, 256> make_sizes() {
  std::array<uint8_t, 256> s{};
  for (int c : {5, 8, 13, 14, 24, 25, 29, 37, 44, 51, 85, 86, 87, 88, 89, 90, 91, 92, 94, 98, 104, 117, 183, 185}) s[c] = 1;
  for (int c : {16, 17, 19, 21, 22, 26, 27, 38, 39, 40, 41, 47, 80, 93, 96, 97, 99, 107, 182, 184, 189, 192}) s[c] = 2;
  s[20] = 4;
  for (int c : {12, 15, 68, 191}) s[c] = kPrefixByte;
  s[190] = kPrefixWord;
  return s;
}
constexpr std::array<uint8_t, 256> kSizes = make_sizes();

// Most cells a translated table definition keeps.
constexpr std::size_t kMaxWord6Cells = 63;

void put(std::vector<uint8_t>& out, uint16_t code, std::span<const uint8_t> operand) {
  out.push_back(static_cast<uint8_t>(code));
  out.push_back(static_cast<uint8_t>(code >> 8));
  out.insert(out.end(), operand.begin(), operand.end());
}

void translate_table_definition(std::vector<uint8_t>& out, std::span<const uint8_t> op) {
  if (op.size() < 3) return;
  const std::size_t itc_mac = op[2];
  const std::size_t n = std::min(itc_mac, kMaxWord6Cells);
  if (op.size() < 2 * n + 5) return;
  const uint16_t cb = static_cast<uint16_t>(2 * n + 4);
  out.push_back(0x08);
  out.push_back(0xD6);
  out.push_back(static_cast<uint8_t>(cb));
  out.push_back(static_cast<uint8_t>(cb >> 8));
  out.push_back(static_cast<uint8_t>(n));
  out.insert(out.end(), op.begin() + 3, op.begin() + 3 + static_cast<std::ptrdiff_t>(2 * n + 2));
  auto flags = [&](std::size_t k) -> uint16_t {
    const std::size_t at = 3 + 2 * (itc_mac + 1) + 10 * k;
    return at + 2 <= op.size() ? le::u16(op, at) : 0;
  };
  std::vector<std::pair<uint8_t, uint8_t>> merges;
  for (std::size_t s = 0; s < n;) {
    if (!(flags(s) & 1)) {
      ++s;
      continue;
    }
    std::size_t e = s + 1;
    while (e < n && !(flags(e) & 1) && (flags(e) & 2)) ++e;
    if (e >= s + 2) merges.emplace_back(static_cast<uint8_t>(s), static_cast<uint8_t>(e));
    s = e;
  }
  for (auto it = merges.rbegin(); it != merges.rend(); ++it) {
    const uint8_t m[2] = {it->first, it->second};
    put(out, 0x5624, m);
  }
}

}  // namespace

std::optional<Word6Sprm> next_word6_sprm(std::span<const uint8_t>& cursor) {
  if (cursor.empty()) return std::nullopt;
  const uint8_t code = cursor[0];
  const uint8_t size = kSizes[code];
  if (size == 0) return std::nullopt;
  const auto rest = cursor.subspan(1);
  std::size_t length = size;
  if (size == kPrefixByte) {
    if (rest.empty()) return std::nullopt;
    length = static_cast<std::size_t>(rest[0]) + 1;
  } else if (size == kPrefixWord) {
    if (rest.size() < 2) return std::nullopt;
    const std::size_t n = le::u16(rest, 0);
    length = n >= 1 ? n + 1 : 2;
  }
  if (rest.size() < length) return std::nullopt;
  Word6Sprm s{code, rest.first(length)};
  cursor = rest.subspan(length);
  return s;
}

std::vector<uint8_t> translate_word6_chpx(std::span<const uint8_t> grpprl) {
  std::vector<uint8_t> out;
  std::span<const uint8_t> cursor = grpprl;
  while (auto s = next_word6_sprm(cursor)) {
    switch (s->code) {
      case 85: put(out, 0x0835, s->operand); break;
      case 86: put(out, 0x0836, s->operand); break;
      case 90: put(out, 0x083A, s->operand); break;
      case 91: put(out, 0x083B, s->operand); break;
      case 93: put(out, 0x4A4F, s->operand); break;
      case 94:
        if (s->operand.size() == 1 && s->operand[0] <= 1) put(out, 0x2A3E, s->operand);
        break;
      case 98: put(out, 0x2A42, s->operand); break;
      case 99: put(out, 0x4A43, s->operand); break;
      default: break;
    }
  }
  return out;
}

std::vector<uint8_t> translate_word6_papx(std::span<const uint8_t> grpprl) {
  std::vector<uint8_t> out;
  std::span<const uint8_t> cursor = grpprl;
  while (auto s = next_word6_sprm(cursor)) {
    const auto& op = s->operand;
    switch (s->code) {
      case 5:
        if (op.size() == 1 && op[0] <= 3) put(out, 0x2403, op);
        break;
      case 8: put(out, 0x2406, op); break;
      case 16: put(out, 0x840E, op); break;
      case 17: put(out, 0x840F, op); break;
      case 19: put(out, 0x8411, op); break;
      case 20:
        if (op.size() == 4 && le::u16(op, 2) == 0 && static_cast<int16_t>(le::u16(op, 0)) >= 1) put(out, 0x6412, op);
        break;
      case 24: put(out, 0x2416, op); break;
      case 25: put(out, 0x2417, op); break;
      case 182: put(out, 0x5400, op); break;
      case 189: put(out, 0x9407, op); break;
      case 190: translate_table_definition(out, op); break;
      default: break;
    }
  }
  return out;
}

std::vector<uint8_t> translate_word6_grpprl(std::span<const uint8_t> grpprl) {
  std::vector<uint8_t> out = translate_word6_chpx(grpprl);
  std::vector<uint8_t> para = translate_word6_papx(grpprl);
  out.insert(out.end(), para.begin(), para.end());
  return out;
}

}  // namespace loom::msdoc
