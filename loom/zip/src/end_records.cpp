// The scan of end records that refuses archives declaring too many entries before any entry
// table exists.

#include <cstring>

#include "le_bytes.hpp"
#include "loom/zip/archive.hpp"

namespace loom::zip {

namespace {
// A file full of end-record signatures must not make the scan quadratic: after this many
// candidates that decide nothing, the archive is refused.
constexpr uint64_t kMaxEndCandidates = 16;

// True when a central directory header signature lies at `from` or anywhere after it, before `to`.
bool central_header_in(std::span<const uint8_t> b, uint64_t from, uint64_t to) {
  static constexpr uint8_t kSig[4] = {0x50, 0x4B, 0x01, 0x02};
  if (to > b.size() || from >= to || to - from < 4) return false;
  const uint8_t* base = b.data() + from;
  std::size_t len = static_cast<std::size_t>(to - from);
  return memmem(base, len, kSig, 4) != nullptr;
}
}  // namespace

Result<void, ArchiveError> zip_check_declared_entries(std::span<const uint8_t> b, uint64_t entry_limit) {
  const uint64_t n = b.size();
  if (n < 4) return {};
  uint64_t set_aside = 0;
  for (uint64_t p = n - 4 + 1; p-- > 0;) {
    if (!le::sig(b, p, le::kEnd[0], le::kEnd[1])) continue;
    if (set_aside >= kMaxEndCandidates) return fail(ArchiveError{ArchiveError::TooManyEndRecords{kMaxEndCandidates}});
    if (n - p < 22 || n - p - 22 < le::u16(b, p + 20)) {
      ++set_aside;
      continue;
    }
    const uint64_t on_disk = le::u16(b, p + 8), total = le::u16(b, p + 10);
    const uint64_t cd_size = le::u32(b, p + 12), cd_off = le::u32(b, p + 16);
    const bool escaped = total == 0xFFFF || cd_size == 0xFFFFFFFFu || cd_off == 0xFFFFFFFFu;
    if (escaped && p >= 20 && le::sig(b, p - 20, le::kLocator64[0], le::kLocator64[1])) {
      const uint64_t loc = p - 20;
      const uint64_t z = le::u64(b, loc + 8);
      const uint64_t disks = le::u32(b, loc + 16);
      if (z < loc && disks <= 1) {
        for (uint64_t q = z; q + 4 <= loc; ++q) {
          if (!le::sig(b, q, le::kEnd64[0], le::kEnd64[1])) continue;
          const uint64_t here = q + 24 <= n && n - q - 24 >= 8 ? le::u64(b, q + 24) : 0;
          const uint64_t all = q + 32 <= n && n - q - 32 >= 8 ? le::u64(b, q + 32) : 0;
          const uint64_t declared = std::max(here, all);
          if (declared > entry_limit) return fail(ArchiveError{ArchiveError::TooManyEntries{declared, entry_limit}});
        }
      }
      ++set_aside;
      continue;
    }
    if (total == 0) return {};
    if (cd_off < p && (le::sig(b, cd_off, le::kCentral[0], le::kCentral[1]) || central_header_in(b, cd_off + 1, p))) {
      const uint64_t declared = std::max(on_disk, total);
      if (declared > entry_limit) return fail(ArchiveError{ArchiveError::TooManyEntries{declared, entry_limit}});
      return {};
    }
    ++set_aside;
  }
  return {};
}

}  // namespace loom::zip
