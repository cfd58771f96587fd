// The summary information property set as core properties.
#include "loom/msdoc/summary_information.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "le.hpp"
#include "loom/base/utf8.hpp"
#include "loom/msdoc/code_pages.hpp"

namespace loom::msdoc {
namespace {

// FMTID_SummaryInformation {F29F85E0-4FF9-1068-AB91-08002B27B3D9} as stored.
constexpr uint8_t kFmtid[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10, 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
constexpr uint64_t kFiletime1970 = 116'444'736'000'000'000ULL;

enum : uint32_t { kVtI2 = 2, kVtI4 = 3, kVtLpstr = 30, kVtLpwstr = 31, kVtFiletime = 64 };

class Section {
 public:
  Section(std::span<const uint8_t> bytes, uint32_t count) : s_(bytes), count_(count) {}

  // The value of the first entry with this PID, up to the next greater offset or the end.
  std::optional<std::span<const uint8_t>> value(uint32_t pid) const {
    for (uint32_t i = 0; i < count_; ++i) {
      if (le::u32(s_, 8 + 8 * i) != pid) continue;
      const uint64_t off = le::u32(s_, 12 + 8 * i);
      if (off % 4 != 0 || off < 8 + 8 * static_cast<uint64_t>(count_) || off > s_.size()) return std::nullopt;
      uint64_t end = s_.size();
      for (uint32_t k = 0; k < count_; ++k) {
        const uint64_t o = le::u32(s_, 12 + 8 * k);
        if (o > off) end = std::min(end, o);
      }
      return s_.subspan(off, end - off);
    }
    return std::nullopt;
  }

 private:
  std::span<const uint8_t> s_;
  uint32_t count_;
};

std::string utf16_until_nul(std::span<const uint8_t> b) {
  std::vector<uint16_t> units;
  for (std::size_t i = 0; i + 1 < b.size(); i += 2) units.push_back(le::u16(b, i));
  return decode_utf16_until_nul(units);
}

std::string string_value(const Section& sec, uint32_t pid, uint16_t code_page) {
  auto v = sec.value(pid);
  if (!v || v->size() < 8) return {};
  const uint32_t type = le::u32(*v, 0);
  const uint64_t count = le::u32(*v, 4);
  uint64_t bytes;
  if (type == kVtLpwstr) {
    bytes = count * 2;
  } else if (type == kVtLpstr) {
    bytes = count;
  } else {
    return {};
  }
  if (bytes > kMaxSummaryStringBytes || bytes > v->size() - 8) return {};
  const auto chars = v->subspan(8, bytes);
  if (type == kVtLpwstr || code_page == 1200) {
    if (bytes % 2 != 0) return {};
    return utf16_until_nul(chars);
  }
  const auto nul = std::find(chars.begin(), chars.end(), uint8_t{0});
  const auto text = chars.first(static_cast<std::size_t>(nul - chars.begin()));
  if (code_page == 65001) return utf8::to_valid(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  if (code_page == 874 || (code_page >= 1250 && code_page <= 1258)) return decode_windows_text(text, code_page);
  return {};
}

std::string date_value(const Section& sec, uint32_t pid) {
  auto v = sec.value(pid);
  if (!v || v->size() < 12 || le::u32(*v, 0) != kVtFiletime) return {};
  const uint64_t ft = static_cast<uint64_t>(le::u32(*v, 4)) | (static_cast<uint64_t>(le::u32(*v, 8)) << 32);
  if (ft < kFiletime1970) return {};
  const uint64_t seconds = (ft - kFiletime1970) / 10'000'000;
  const int64_t days = static_cast<int64_t>(seconds / 86'400);
  const uint64_t day_seconds = seconds % 86'400;
  // Days since 1970-01-01 to a civil date (proleptic Gregorian).
  const int64_t z = days + 719'468;
  const int64_t era = z / 146'097;
  const int64_t doe = z - era * 146'097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", y, m, d, day_seconds / 3600, (day_seconds / 60) % 60, day_seconds % 60);
}

uint32_t revision_of(std::string_view t) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return 0;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > UINT32_MAX) return 0;
  }
  return static_cast<uint32_t>(v);
}

}  // namespace

std::optional<wordmodel::CoreProps> read_summary_information(const cfb::CompoundFile& file) {
  auto id = file.find_child(0, "\x05SummaryInformation");
  if (!id) return std::nullopt;
  auto stream = file.read_stream(*id, kMaxSummaryStreamBytes);
  if (!stream) return std::nullopt;
  const std::span<const uint8_t> s(*stream);
  if (s.size() < 2 || le::u16(s, 0) != 0xFFFE) return std::nullopt;
  if (s.size() < 44 || std::memcmp(s.data() + 28, kFmtid, 16) != 0) return std::nullopt;
  if (le::u32(s, 24) == 0) return std::nullopt;
  if (le::u16(s, 2) > 1) return std::nullopt;
  if (s.size() < 48) return std::nullopt;
  const uint64_t offset0 = le::u32(s, 44);
  if (offset0 < 48 || offset0 % 4 != 0 || offset0 + 4 > s.size()) return std::nullopt;
  const uint64_t size = le::u32(s, offset0);
  if (size < 8 || offset0 + size > s.size()) return std::nullopt;
  const uint32_t count = le::u32(s, offset0 + 4);
  if (count > kMaxSummaryProperties || 8 + 8 * static_cast<uint64_t>(count) > size) return std::nullopt;
  const Section sec(s.subspan(offset0, size), count);

  uint16_t code_page = 1252;
  if (auto cp = sec.value(1); cp && cp->size() >= 6) {
    const uint32_t type = le::u32(*cp, 0);
    if (type == kVtI2 || type == kVtI4) code_page = le::u16(*cp, 4);
  }
  wordmodel::CoreProps core;
  core.title = string_value(sec, 2, code_page);
  core.subject = string_value(sec, 3, code_page);
  core.creator = string_value(sec, 4, code_page);
  core.keywords = string_value(sec, 5, code_page);
  core.description = string_value(sec, 6, code_page);
  core.lastModifiedBy = string_value(sec, 8, code_page);
  core.revision = revision_of(string_value(sec, 9, code_page));
  core.created = date_value(sec, 12);
  core.modified = date_value(sec, 13);
  return core;
}

}  // namespace loom::msdoc
