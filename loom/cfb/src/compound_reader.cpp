// Opening compound files and reading their streams.
#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "le.hpp"
#include "loom/cfb/compound_file.hpp"
#include "names.hpp"

namespace loom::cfb {
namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

using Error = CompoundFileError;

uint64_t ceil_div(uint64_t a, uint64_t b) { return a / b + (a % b != 0 ? 1 : 0); }

// The first number found twice in a list, the smallest such one.
std::optional<uint32_t> first_duplicate(const std::vector<uint32_t>& list) {
  std::vector<uint32_t> sorted = list;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i] == sorted[i - 1]) return sorted[i];
  }
  return std::nullopt;
}

// The sector-level view of the file that open and the stream reads share.
struct Reading {
  std::span<const uint8_t> bytes;
  uint64_t sector_size;
  const std::vector<uint32_t>* fat;

  uint64_t length() const { return bytes.size(); }

  Result<std::span<const uint8_t>, Error> range(uint64_t start, uint64_t end) const {
    if (end < start || end > length()) return fail(Error::invalid("byte range outside file"));
    return bytes.subspan(start, end - start);
  }

  Result<std::span<const uint8_t>, Error> sector(uint32_t s) const {
    if (s > kMaxRegularSector) return fail(Error::invalid(fmt::format("sector {} is outside the file", s)));
    uint64_t o = (static_cast<uint64_t>(s) + 1) * sector_size;
    if (o >= length()) return fail(Error::invalid(fmt::format("sector {} is outside the file", s)));
    return range(o, std::min(o + sector_size, length()));
  }

  Result<std::span<const uint8_t>, Error> whole_sector(uint32_t s) const {
    auto r = sector(s);
    if (r && r->size() < sector_size) return fail(Error::invalid(fmt::format("sector {} is outside the file", s)));
    return r;
  }

  Result<std::vector<uint32_t>, Error> follow_chain(uint32_t start, uint64_t count) const {
    const uint64_t budget = std::min(length() / sector_size + 1, static_cast<uint64_t>(fat->size()) + 1);
    std::vector<uint32_t> list;
    uint32_t s = start;
    while (s != kEndOfChain) {
      if (list.size() >= count) break;
      if (s > kMaxRegularSector) return fail(Error::invalid(fmt::format("bad sector {:#x} in a chain", s)));
      if (list.size() >= budget) {
        return fail(Error::invalid(
            fmt::format("sector chain loops: more than {} sectors in a {}-byte file", budget, length())));
      }
      list.push_back(s);
      if (list.size() >= count) break;
      if (s >= fat->size()) return fail(Error::invalid(fmt::format("sector {} has no FAT entry", s)));
      s = (*fat)[s];
    }
    if (auto dup = first_duplicate(list)) {
      return fail(Error::invalid(fmt::format("sector chain loops: sector {} is visited twice", *dup)));
    }
    return list;
  }

  Result<std::vector<uint8_t>, Error> read_chain(const std::vector<uint32_t>& list, std::optional<uint64_t> wanted) const {
    std::vector<uint8_t> out;
    uint64_t reserve = wanted ? *wanted : static_cast<uint64_t>(list.size()) * sector_size;
    out.reserve(std::min(reserve, length()));
    for (std::size_t i = 0; i < list.size(); ++i) {
      auto bytes = sector(list[i]);
      if (!bytes) return fail(bytes.error());
      if (bytes->size() < sector_size && i + 1 != list.size()) {
        return fail(Error::invalid(
            fmt::format("sector {} is cut short inside a chain (the file may be truncated)", list[i])));
      }
      if (wanted && out.size() + bytes->size() > *wanted) {
        out.insert(out.end(), bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(*wanted - out.size()));
        break;
      }
      out.insert(out.end(), bytes->begin(), bytes->end());
    }
    return out;
  }

  Result<std::vector<uint8_t>, Error> read_table(uint32_t start, uint64_t byte_limit) const {
    uint64_t k = byte_limit == kNoLimit ? kNoLimit : ceil_div(byte_limit, sector_size);
    uint64_t count = k == kNoLimit ? kNoLimit : k + 1;
    auto list = follow_chain(start, count);
    if (!list) return fail(list.error());
    if (list->size() > k) return fail(Error::limit_exceeded("directory or allocation table exceeds limit"));
    return read_chain(*list, std::nullopt);
  }
};

Result<std::vector<uint32_t>, Error> build_fat(std::span<const uint8_t> header, const Reading& r) {
  const uint64_t L = r.length(), S = r.sector_size;
  const uint64_t F = le::u32(header, 44);
  const uint64_t C = L / S + 1;
  if (F > C) return fail(Error::invalid(fmt::format("{} FAT sectors in a {}-byte file", F, L)));
  std::vector<uint32_t> list;
  for (int i = 0; i < 109; ++i) {
    uint32_t v = le::u32(header, 76 + 4 * i);
    if (v <= kMaxRegularSector) list.push_back(v);
  }
  uint32_t d = le::u32(header, 68);
  uint64_t k = 0;
  while (d <= kMaxRegularSector && list.size() < F) {
    if (++k > C) return fail(Error::invalid(fmt::format("DIFAT chain loops: more than {} sectors in a {}-byte file", C, L)));
    auto sec = r.whole_sector(d);
    if (!sec) return fail(sec.error());
    for (uint64_t i = 0; i + 1 < S / 4; ++i) {
      uint32_t v = le::u32(*sec, 4 * i);
      if (v <= kMaxRegularSector) list.push_back(v);
    }
    d = le::u32(*sec, S - 4);
  }
  if (list.size() > F) list.resize(F);
  if (auto dup = first_duplicate(list)) return fail(Error::invalid(fmt::format("FAT sector {} is listed twice", *dup)));
  std::vector<uint32_t> fat;
  fat.reserve(list.size() * (S / 4));
  for (uint32_t s : list) {
    auto sec = r.whole_sector(s);
    if (!sec) return fail(sec.error());
    for (uint64_t i = 0; i < S / 4; ++i) fat.push_back(le::u32(*sec, 4 * i));
  }
  return fat;
}

DirEntry decode_entry(std::span<const uint8_t> b, uint16_t major) {
  DirEntry e;
  std::size_t units = std::min<std::size_t>(le::u16(b, 64), 64) / 2;
  std::u16string name;
  for (std::size_t i = 0; i < units; ++i) {
    char16_t u = le::u16(b, 2 * i);
    if (u == 0) break;
    name.push_back(u);
  }
  e.name = utf8_from_utf16(name);
  switch (b[66]) {
    case 5: e.kind = EntryKind::Root; break;
    case 1: e.kind = EntryKind::Storage; break;
    case 2: e.kind = EntryKind::Stream; break;
    default: e.kind = EntryKind::Empty; break;
  }
  e.left = le::u32(b, 68);
  e.right = le::u32(b, 72);
  e.child = le::u32(b, 76);
  std::copy(b.begin() + 80, b.begin() + 96, e.clsid.begin());
  e.state_bits = le::u32(b, 96);
  e.created = le::u64(b, 100);
  e.modified = le::u64(b, 108);
  e.start_sector = le::u32(b, 116);
  e.size = major >= 4 ? le::u64(b, 120) : le::u32(b, 120);
  return e;
}

// Gives every storage its children in tree order and sorted; each entry is reached at most once.
Result<void, Error> build_directory_tree(std::vector<DirEntry>& entries, std::vector<std::u16string>& keys) {
  const std::size_t n = entries.size();
  std::vector<bool> marked(n, false);
  marked[0] = true;
  std::vector<uint32_t> work{0};
  std::vector<uint32_t> stack;
  while (!work.empty()) {
    uint32_t p = work.back();
    work.pop_back();
    std::vector<uint32_t> children;
    stack.clear();
    auto push_left = [&](uint32_t id) -> Result<void, Error> {
      while (id < n) {
        if (marked[id]) return fail(Error::invalid(fmt::format("directory entry {} is referenced twice", id)));
        marked[id] = true;
        stack.push_back(id);
        id = entries[id].left;
      }
      return {};
    };
    if (auto r = push_left(entries[p].child); !r) return r;
    while (!stack.empty()) {
      uint32_t id = stack.back();
      stack.pop_back();
      children.push_back(id);
      if (auto r = push_left(entries[id].right); !r) return r;
    }
    for (uint32_t c : children) {
      entries[c].parent = p;
      if (entries[c].kind == EntryKind::Root || entries[c].kind == EntryKind::Storage) work.push_back(c);
    }
    // Sorted by name; children of the same name keep their tree order.
    std::vector<std::pair<uint32_t, uint32_t>> order;  // (child, position in tree order)
    order.reserve(children.size());
    for (uint32_t i = 0; i < children.size(); ++i) order.emplace_back(children[i], i);
    std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
      int c = compare_entry_keys(keys[a.first], keys[b.first]);
      return c != 0 ? c < 0 : a.second < b.second;
    });
    std::vector<uint32_t> sorted;
    sorted.reserve(order.size());
    for (const auto& [child, position] : order) sorted.push_back(child);
    entries[p].children = std::move(children);
    entries[p].sorted_children = std::move(sorted);
  }
  return {};
}

}  // namespace

Result<CompoundFile, Error> CompoundFile::open(std::span<const uint8_t> source, uint64_t max_stream_bytes,
                                               uint64_t max_entries) {
  const uint64_t L = source.size();
  if (L < 512) return fail(Error::not_compound_file());
  auto header = source.first(512);
  if (!std::equal(std::begin(kSignature), std::end(kSignature), header.begin()) || le::u16(header, 28) != 0xFFFE) {
    return fail(Error::not_compound_file());
  }
  uint16_t shift = le::u16(header, 30);
  if (shift != 12 && shift != 9) return fail(Error::invalid(fmt::format("sector shift {}", shift)));
  uint16_t mini_shift = le::u16(header, 32);
  if (mini_shift != 6) return fail(Error::invalid(fmt::format("mini sector shift {}", mini_shift)));

  CompoundFile file;
  file.source_ = source;
  file.max_stream_bytes_ = max_stream_bytes;
  file.max_entries_ = max_entries;
  std::copy(header.begin() + 8, header.begin() + 24, file.clsid_.begin());
  file.sector_size_ = uint64_t{1} << shift;
  file.mini_stream_cutoff_ = le::u32(header, 56);
  file.major_version_ = le::u16(header, 26);
  Reading r{source, file.sector_size_, &file.fat_};

  auto fat = build_fat(header, r);
  if (!fat) return fail(fat.error());
  file.fat_ = std::move(*fat);

  uint64_t dir_limit = max_entries > kNoLimit / 128 ? kNoLimit : max_entries * 128;
  auto dir = r.read_table(le::u32(header, 48), dir_limit);
  if (!dir) return fail(dir.error());
  uint64_t n = dir->size() / 128;
  if (n > max_entries) {
    return fail(Error::limit_exceeded(fmt::format("{} directory entries, the limit is {}", n, max_entries)));
  }
  file.entries_.reserve(n);
  for (uint64_t i = 0; i < n; ++i) {
    file.entries_.push_back(decode_entry(std::span<const uint8_t>(*dir).subspan(i * 128, 128), file.major_version_));
  }
  dir->clear();
  dir->shrink_to_fit();
  if (n == 0) return fail(Error::invalid("empty directory"));
  if (file.entries_[0].kind != EntryKind::Root) return fail(Error::invalid("first directory entry is not the root"));

  uint32_t mini_fat_start = le::u32(header, 60);
  if (mini_fat_start <= kMaxRegularSector) {
    auto table = r.read_table(mini_fat_start, kNoLimit);
    if (!table) return fail(table.error());
    file.mini_fat_.reserve(table->size() / 4);
    for (std::size_t i = 0; i + 4 <= table->size(); i += 4) file.mini_fat_.push_back(le::u32(*table, i));
  }

  // Damage here is kept for the small-stream reads instead of failing the open.
  const DirEntry& root = file.entries_[0];
  file.mini_stream_sectors_ = std::vector<uint32_t>{};
  if (root.start_sector <= kMaxRegularSector && root.size != 0) {
    auto list = r.follow_chain(root.start_sector, (std::min(root.size, L) + file.sector_size_ - 1) / file.sector_size_);
    if (!list) {
      file.mini_stream_sectors_ = list.error();
    } else {
      std::optional<Error> bad;
      for (std::size_t i = 0; i < list->size() && !bad; ++i) {
        uint64_t o = (static_cast<uint64_t>((*list)[i]) + 1) * file.sector_size_;
        if (o >= L || (o + file.sector_size_ > L && i + 1 != list->size())) {
          bad = Error::invalid(fmt::format("sector {} is outside the file", (*list)[i]));
        }
      }
      if (bad) {
        file.mini_stream_sectors_ = *bad;
      } else {
        file.mini_stream_sectors_ = std::move(*list);
      }
    }
  }

  std::vector<std::u16string> keys;
  keys.reserve(file.entries_.size());
  for (const auto& e : file.entries_) keys.push_back(entry_name_key(e.name));
  if (auto t = build_directory_tree(file.entries_, keys); !t) return fail(t.error());
  file.keys_ = std::move(keys);
  return file;
}

std::optional<uint32_t> CompoundFile::find_child(uint32_t parent, std::string_view name) const {
  if (parent >= entries_.size()) return std::nullopt;
  const auto& sorted = entries_[parent].sorted_children;
  const std::u16string key = entry_name_key(name);
  auto it = std::lower_bound(sorted.begin(), sorted.end(), key, [&](uint32_t id, const std::u16string& k) {
    return compare_entry_keys(keys_[id], k) < 0;
  });
  if (it != sorted.end() && compare_entry_keys(keys_[*it], key) == 0) return *it;
  return std::nullopt;
}

Result<uint32_t, Error> CompoundFile::find_path(std::string_view path) const {
  uint32_t at = 0;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view part = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty()) continue;
    auto next = find_child(at, part);
    if (!next) return fail(Error::not_found(std::string(path)));
    at = *next;
  }
  return at;
}

Result<std::vector<uint8_t>, Error> CompoundFile::read_stream(uint32_t id, uint64_t limit) const {
  if (id >= entries_.size()) return fail(Error::not_found(fmt::format("entry {}", id)));
  const DirEntry& e = entries_[id];
  if (e.kind != EntryKind::Stream) return fail(Error::invalid(quote_name(e.name) + " is not a stream"));
  uint64_t m = std::min(limit, max_stream_bytes_);
  if (e.size > m) {
    return fail(Error::limit_exceeded(fmt::format("stream {} is {} bytes, the limit is {}", quote_name(e.name), e.size, m)));
  }
  if (e.size == 0) return std::vector<uint8_t>{};
  if (e.size > source_.size()) return fail(Error::invalid(fmt::format("stream {} is larger than the file", quote_name(e.name))));
  if (e.size < mini_stream_cutoff_) return read_mini(e.start_sector, e.size);
  Reading r{source_, sector_size_, &fat_};
  auto list = r.follow_chain(e.start_sector, (e.size + sector_size_ - 1) / sector_size_);
  if (!list) return fail(list.error());
  auto bytes = r.read_chain(*list, e.size);
  if (!bytes) return fail(bytes.error());
  if (bytes->size() < e.size) return fail(Error::invalid("stream is truncated"));
  return bytes;
}

Result<std::vector<uint8_t>, Error> CompoundFile::read_mini(uint32_t m, uint64_t z) const {
  if (auto* bad = std::get_if<Error>(&mini_stream_sectors_)) return fail(*bad);
  const uint64_t k = (z + 63) / 64;
  std::vector<uint32_t> gathered;
  gathered.reserve(std::min<uint64_t>(k, 4096));
  for (uint64_t i = 0; i < k; ++i) {
    if (m > kMaxRegularSector) return fail(Error::invalid("mini stream chain ends early"));
    gathered.push_back(m);
    if (m >= mini_fat_.size()) return fail(Error::invalid("mini sector has no mini FAT entry"));
    m = mini_fat_[m];
  }
  if (first_duplicate(gathered)) return fail(Error::invalid("mini sector chain loops"));
  std::vector<uint8_t> out;
  out.reserve(std::min<uint64_t>(z, 4096));
  for (uint64_t i = 0; i < gathered.size(); ++i) {
    uint64_t want = std::min<uint64_t>(z - 64 * i, 64);
    auto bytes = read_mini_sector(gathered[i], want);
    if (!bytes) return fail(bytes.error());
    if (bytes->size() != want) {
      return fail(Error::invalid(i + 1 == gathered.size() ? "stream is truncated" : "mini sector is cut short inside a chain"));
    }
    out.insert(out.end(), bytes->begin(), bytes->end());
  }
  return out;
}

Result<std::span<const uint8_t>, Error> CompoundFile::read_mini_sector(uint32_t m, uint64_t want) const {
  uint64_t p = static_cast<uint64_t>(m) * 64;
  uint64_t e = p + want;
  if (auto* bad = std::get_if<Error>(&mini_stream_sectors_)) return fail(*bad);
  const auto& list = std::get<std::vector<uint32_t>>(mini_stream_sectors_);
  uint64_t q = std::min(e, entries_[0].size);
  if (p >= q) return fail(Error::invalid("mini sector outside the mini stream"));
  uint64_t t = p / sector_size_;
  if (t >= list.size()) return fail(Error::invalid("mini sector outside the mini stream"));
  uint64_t o = (static_cast<uint64_t>(list[t]) + 1) * sector_size_ + p % sector_size_;
  Reading r{source_, sector_size_, &fat_};
  return r.range(o, std::min(o + q - p, static_cast<uint64_t>(source_.size())));
}

}  // namespace loom::cfb
