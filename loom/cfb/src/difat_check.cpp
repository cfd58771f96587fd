// The DIFAT check on raw bytes: header array, DIFAT chain, counts and repeats.
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "le.hpp"
#include "loom/cfb/compound_file.hpp"
#include "loom/cfb/difat_check.hpp"

namespace loom::cfb {

std::optional<std::string> check_compound_difat(std::span<const uint8_t> bytes) {
  static constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  const uint64_t L = bytes.size();
  if (L < 512 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin())) return std::nullopt;
  const uint16_t major = le::u16(bytes, 26);
  if (major != 3 && major != 4) return std::nullopt;
  if (major == 4 && L < 4096) return std::nullopt;
  // The sector size follows the version here; the shift field is not looked at.
  const uint64_t S = major == 3 ? 512 : 4096;
  const uint64_t N = (L + S - 1) / S - 1;

  std::vector<uint32_t> list;
  for (int i = 0; i < 109; ++i) list.push_back(le::u32(bytes, 76 + 4 * i));

  uint32_t d = le::u32(bytes, 68);
  uint64_t j = 0;
  while (d < kEndOfChain) {
    if (d >= N || ++j > N) return fmt::format("the DIFAT chain is longer than the file or leaves it (sector {})", d);
    const uint64_t start = (static_cast<uint64_t>(d) + 1) * S;
    for (uint64_t i = 0; i + 1 < S / 4; ++i) {
      const uint64_t at = start + 4 * i;
      list.push_back(at + 4 <= L ? le::u32(bytes, at) : kFreeSect);
    }
    d = start + S <= L ? le::u32(bytes, start + S - 4) : kEndOfChain;
  }

  const uint64_t F = std::max<uint64_t>(le::u32(bytes, 44), 109);
  while (list.size() > F && list.back() == 0) list.pop_back();
  while (!list.empty() && list.back() == kFreeSect) list.pop_back();
  std::erase(list, kFreeSect);

  if (list.size() > N) return fmt::format("the DIFAT lists {} FAT sectors in a file of {} sectors", list.size(), N);
  std::unordered_set<uint32_t> seen;
  seen.reserve(list.size());
  for (uint32_t v : list) {
    if (!seen.insert(v).second) return fmt::format("the DIFAT lists FAT sector {} twice", v);
  }
  return std::nullopt;
}

}  // namespace loom::cfb
