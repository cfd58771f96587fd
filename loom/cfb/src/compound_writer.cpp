// Building compound files: entries by path, then one fixed layout behind the header.
#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "le.hpp"
#include "loom/cfb/compound_writer.hpp"
#include "names.hpp"

namespace loom::cfb {
namespace {

using Error = CompoundFileError;

// Streams of this size or more take regular sectors; smaller ones the mini stream.
constexpr uint64_t kMiniStreamCutoff = 4096;
constexpr uint64_t kMiniSectorSize = 64;
constexpr uint64_t kHeaderDifatSlots = 109;
constexpr uint64_t kMaxNameUnits = 31;

uint64_t ceil_div(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

struct TreeLinks {
  uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
  uint8_t colour = 1;  // 1 black, 0 red
};

}  // namespace

std::size_t NameKeyHash::operator()(const std::u16string& key) const noexcept {
  return std::hash<std::u16string>{}(key);
}

CompoundFileWriter::CompoundFileWriter(CompoundFileVersion version) : version_(version) {
  WriterEntry root;
  root.name = "Root Entry";
  root.kind = EntryKind::Root;
  entries_.push_back(std::move(root));
}

Result<uint32_t, Error> CompoundFileWriter::add_entry(uint32_t parent, std::string_view name, EntryKind kind,
                                                      const std::array<uint8_t, 16>& clsid, std::vector<uint8_t> data) {
  const std::u16string units = utf16_units(name);
  if (units.empty() || units.size() > kMaxNameUnits ||
      std::any_of(units.begin(), units.end(), [](char16_t u) { return u == 0 || u == '!' || u == '/' || u == ':' || u == '\\'; })) {
    return fail(Error::invalid_name(std::string(name)));
  }
  if (parent >= entries_.size()) return fail(Error::not_found(fmt::format("node {}", parent)));
  if (entries_[parent].kind == EntryKind::Stream) {
    return fail(Error::invalid(quote_name(entries_[parent].name) + " is a stream, not a storage"));
  }
  std::u16string key = entry_name_key(name);
  if (entries_[parent].child_index.contains(key)) return fail(Error::invalid_name("duplicate name " + std::string(name)));
  const auto index = static_cast<uint32_t>(entries_.size());
  WriterEntry e;
  e.name = std::string(name);
  e.data = kind == EntryKind::Stream ? std::move(data) : std::vector<uint8_t>{};
  e.clsid = clsid;
  e.kind = kind;
  entries_.push_back(std::move(e));
  entries_[parent].children.push_back(index);
  entries_[parent].child_index.emplace(std::move(key), index);
  return index;
}

Result<void, Error> CompoundFileWriter::add_stream(std::string_view path, std::vector<uint8_t> data) {
  std::vector<std::string_view> pieces;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > pos) pieces.push_back(path.substr(pos, slash - pos));
    pos = slash + 1;
  }
  if (pieces.empty()) return fail(Error::invalid_name(std::string(path)));
  uint32_t at = 0;
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    auto& index = entries_[at].child_index;
    if (auto it = index.find(entry_name_key(pieces[i])); it != index.end()) {
      at = it->second;
      continue;
    }
    auto made = add_entry(at, pieces[i], EntryKind::Storage, {}, {});
    if (!made) return fail(made.error());
    at = *made;
  }
  auto made = add_entry(at, pieces.back(), EntryKind::Stream, {}, std::move(data));
  if (!made) return fail(made.error());
  return {};
}

std::vector<uint8_t> CompoundFileWriter::finish() && {
  const bool v4 = version_ != CompoundFileVersion::V3;
  const uint64_t S = v4 ? 4096 : 512;
  const uint64_t E = S / 4;
  const uint16_t shift = v4 ? 12 : 9;
  const std::size_t N = entries_.size();

  // 1. Directory order: depth-first pre-order, children in creation order.
  std::vector<uint32_t> order;
  std::vector<uint32_t> stream_id(N);
  order.reserve(N);
  std::vector<uint32_t> stack{0};
  while (!stack.empty()) {
    uint32_t e = stack.back();
    stack.pop_back();
    stream_id[e] = static_cast<uint32_t>(order.size());
    order.push_back(e);
    const auto& ch = entries_[e].children;
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
  }

  // 2. Placement.
  std::vector<uint32_t> start(N, kEndOfChain);
  uint64_t B = 0, m = 0;
  for (uint32_t e : order) {
    const auto& w = entries_[e];
    if (w.kind == EntryKind::Stream && w.data.size() >= kMiniStreamCutoff) {
      start[e] = static_cast<uint32_t>(B);
      B += ceil_div(w.data.size(), S);
    }
  }
  for (uint32_t e : order) {
    const auto& w = entries_[e];
    if (w.kind == EntryKind::Stream && !w.data.empty() && w.data.size() < kMiniStreamCutoff) {
      start[e] = static_cast<uint32_t>(m);
      m += ceil_div(w.data.size(), kMiniSectorSize);
    }
  }

  // 3-4. Region sizes; the FAT and DIFAT must also map themselves.
  const uint64_t Ms = ceil_div(kMiniSectorSize * m, S);
  const uint64_t Kf = ceil_div(4 * m, S);
  const uint64_t D = ceil_div(128 * N, S);
  uint64_t F = 1, X = 0;
  for (;;) {
    const uint64_t T = B + Ms + Kf + D + F + X;
    const uint64_t F2 = ceil_div(T, E);
    const uint64_t X2 = F2 <= kHeaderDifatSlots ? 0 : ceil_div(F2 - kHeaderDifatSlots, E - 1);
    if (F2 == F && X2 == X) break;
    F = std::max(F, F2);
    X = std::max(X, X2);
  }
  const uint64_t T = B + Ms + Kf + D + F + X;
  const uint64_t mini_start = B, minifat_start = B + Ms, dir_start = B + Ms + Kf, fat_start = dir_start + D,
                 difat_start = fat_start + F;

  // 6. FAT.
  std::vector<uint32_t> fat(F * E, kFreeSect);
  auto chain = [](std::vector<uint32_t>& table, uint64_t first, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
      table[first + i] = i + 1 < count ? static_cast<uint32_t>(first + i + 1) : kEndOfChain;
    }
  };
  for (uint32_t e : order) {
    const auto& w = entries_[e];
    if (w.kind == EntryKind::Stream && w.data.size() >= kMiniStreamCutoff) chain(fat, start[e], ceil_div(w.data.size(), S));
  }
  chain(fat, mini_start, Ms);
  chain(fat, minifat_start, Kf);
  chain(fat, dir_start, D);
  for (uint64_t i = 0; i < F; ++i) fat[fat_start + i] = kFatSect;
  for (uint64_t i = 0; i < X; ++i) fat[difat_start + i] = kDifSect;

  // 7. Mini FAT.
  std::vector<uint32_t> mini_fat(Kf * E, kFreeSect);
  for (uint32_t e : order) {
    const auto& w = entries_[e];
    if (w.kind == EntryKind::Stream && !w.data.empty() && w.data.size() < kMiniStreamCutoff) {
      chain(mini_fat, start[e], ceil_div(w.data.size(), kMiniSectorSize));
    }
  }

  // 8. Sibling trees: balanced, sorted by the name order, only an incomplete lowest level red.
  std::vector<TreeLinks> links(N);
  for (uint32_t e : order) {
    const auto& w = entries_[e];
    if (w.kind == EntryKind::Stream || w.children.empty()) continue;
    std::vector<std::pair<std::u16string, uint32_t>> sorted;
    for (uint32_t c : w.children) sorted.emplace_back(entry_name_key(entries_[c].name), c);
    // Keys never tie: duplicates were refused when the entries were added.
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return compare_entry_keys(a.first, b.first) < 0; });
    const uint64_t n = sorted.size();
    uint64_t d = 0;
    while ((uint64_t{2} << d) <= n + 1) ++d;
    const bool perfect = ((n + 1) & n) == 0;
    auto build = [&](auto&& self, std::size_t lo, std::size_t hi, uint64_t level) -> uint32_t {
      if (lo >= hi) return kNoStream;
      const std::size_t mid = lo + (hi - lo) / 2;
      const uint32_t node = sorted[mid].second;
      links[node].left = self(self, lo, mid, level + 1);
      links[node].right = self(self, mid + 1, hi, level + 1);
      links[node].colour = (perfect || level != d) ? 1 : 0;
      return stream_id[node];
    };
    links[e].child = build(build, 0, sorted.size(), 0);
  }

  // 10-11. Assembly.
  std::vector<uint8_t> out((T + 1) * S, 0);
  uint8_t* h = out.data();
  static constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(h, kSignature, 8);
  le::put16(h + 24, 0x003E);
  le::put16(h + 26, v4 ? 4 : 3);
  le::put16(h + 28, 0xFFFE);
  le::put16(h + 30, shift);
  le::put16(h + 32, 6);
  le::put32(h + 40, v4 ? static_cast<uint32_t>(D) : 0);
  le::put32(h + 44, static_cast<uint32_t>(F));
  le::put32(h + 48, static_cast<uint32_t>(dir_start));
  le::put32(h + 56, static_cast<uint32_t>(kMiniStreamCutoff));
  le::put32(h + 60, Kf > 0 ? static_cast<uint32_t>(minifat_start) : kEndOfChain);
  le::put32(h + 64, static_cast<uint32_t>(Kf));
  le::put32(h + 68, X > 0 ? static_cast<uint32_t>(difat_start) : kEndOfChain);
  le::put32(h + 72, static_cast<uint32_t>(X));
  for (uint64_t i = 0; i < kHeaderDifatSlots; ++i) {
    le::put32(h + 76 + 4 * i, i < F ? static_cast<uint32_t>(fat_start + i) : kFreeSect);
  }
  auto sector_at = [&](uint64_t s) { return out.data() + (s + 1) * S; };

  for (uint32_t e : order) {
    const auto& w = entries_[e];
    if (w.kind == EntryKind::Stream && w.data.size() >= kMiniStreamCutoff) {
      std::memcpy(sector_at(start[e]), w.data.data(), w.data.size());
    }
  }
  if (Ms > 0) {
    uint8_t* mini = sector_at(mini_start);
    for (uint32_t e : order) {
      const auto& w = entries_[e];
      if (w.kind == EntryKind::Stream && !w.data.empty() && w.data.size() < kMiniStreamCutoff) {
        std::memcpy(mini + start[e] * kMiniSectorSize, w.data.data(), w.data.size());
      }
    }
  }
  for (uint64_t i = 0; i < mini_fat.size(); ++i) le::put32(sector_at(minifat_start) + 4 * i, mini_fat[i]);

  uint8_t* dir = sector_at(dir_start);
  for (std::size_t k = 0; k < N; ++k) {
    const uint32_t e = order[k];
    const auto& w = entries_[e];
    uint8_t* p = dir + 128 * k;
    const std::u16string units = utf16_units(w.name);
    for (std::size_t i = 0; i < units.size(); ++i) le::put16(p + 2 * i, units[i]);
    le::put16(p + 64, static_cast<uint16_t>((units.size() + 1) * 2));
    p[66] = w.kind == EntryKind::Root ? 5 : w.kind == EntryKind::Storage ? 1 : 2;
    p[67] = w.kind == EntryKind::Root ? 1 : links[e].colour;
    le::put32(p + 68, links[e].left);
    le::put32(p + 72, links[e].right);
    le::put32(p + 76, links[e].child);
    std::memcpy(p + 80, w.clsid.data(), 16);
    uint32_t first = 0;
    uint64_t size = 0;
    if (w.kind == EntryKind::Root) {
      first = Ms > 0 ? static_cast<uint32_t>(mini_start) : kEndOfChain;
      size = kMiniSectorSize * m;
    } else if (w.kind == EntryKind::Stream) {
      first = start[e];
      size = w.data.size();
    }
    le::put32(p + 116, first);
    le::put64(p + 120, size);
  }
  for (uint64_t k = N; k < D * S / 128; ++k) {
    uint8_t* p = dir + 128 * k;
    le::put32(p + 68, kNoStream);
    le::put32(p + 72, kNoStream);
    le::put32(p + 76, kNoStream);
  }

  for (uint64_t i = 0; i < fat.size(); ++i) le::put32(sector_at(fat_start) + 4 * i, fat[i]);

  for (uint64_t k = 0; k < X; ++k) {
    uint8_t* p = sector_at(difat_start + k);
    for (uint64_t slot = 0; slot + 1 < E; ++slot) {
      const uint64_t listed = kHeaderDifatSlots + k * (E - 1) + slot;
      le::put32(p + 4 * slot, listed < F ? static_cast<uint32_t>(fat_start + listed) : kFreeSect);
    }
    le::put32(p + 4 * (E - 1), k + 1 < X ? static_cast<uint32_t>(difat_start + k + 1) : kEndOfChain);
  }
  return out;
}

Result<std::vector<uint8_t>, Error> write_compound_file(
    CompoundFileVersion version, std::span<const std::pair<std::string, std::span<const uint8_t>>> streams) {
  CompoundFileWriter writer(version);
  for (const auto& [path, data] : streams) {
    if (auto r = writer.add_stream(path, std::vector<uint8_t>(data.begin(), data.end())); !r) return fail(r.error());
  }
  return std::move(writer).finish();
}

}  // namespace loom::cfb
