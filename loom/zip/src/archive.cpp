#include "loom/zip/archive.hpp"

#include <algorithm>

#include "le_bytes.hpp"
#include "loom/base/utf8.hpp"

namespace loom::zip {

namespace {

std::string_view strip_leading_slashes(std::string_view s) {
  while (!s.empty() && (s.front() == '/' || s.front() == '\\')) s.remove_prefix(1);
  return s;
}

// Counts the central-directory records actually present from the directory start, stopping
// one past the entry count.
bool directory_repeats_names(std::span<const uint8_t> b, uint64_t cd_offset, uint64_t entries) {
  uint64_t pos = cd_offset, count = 0;
  while (pos <= b.size() && b.size() - pos >= 4 && le::sig(b, pos, le::kCentral[0], le::kCentral[1])) {
    ++count;
    if (count >= entries + 1) break;
    if (b.size() - pos < 46) break;
    pos += 46 + static_cast<uint64_t>(le::u16(b, pos + 28)) + le::u16(b, pos + 30) + le::u16(b, pos + 32);
  }
  return count > entries;
}

Result<std::optional<ByteBuffer>, ArchiveError> read_entry(Archive& a, std::size_t index,
                                                                     const std::string& name, uint64_t limit) {
  if (auto ready = a.reader.prepare(index); !ready) return fail(ArchiveError{ArchiveError::Entry{name, ready.error()}});
  const uint64_t declared = a.reader.entry(index).uncompressed_size;
  if (declared > limit) return fail(ArchiveError{ArchiveError::EntryTooLarge{name, limit}});
  const uint64_t remaining = a.budget->left();
  const uint64_t cap = std::min(declared, remaining);
  ByteBuffer out;
  if (auto r = a.reader.read(index, cap, out); !r) return fail(ArchiveError{ArchiveError::Entry{name, r.error()}});
  if (out.size() > cap) {
    if (declared > remaining) return fail(ArchiveError{ArchiveError::BudgetExceeded{name, a.budget->limit_in_force()}});
    return fail(ArchiveError{ArchiveError::EntryTooLarge{name, cap}});
  }
  a.budget->charge(out.size());
  return std::optional<ByteBuffer>(std::move(out));
}

}  // namespace

Result<Archive, ArchiveError> zip_open_archive(ArchiveBytes bytes, uint64_t entry_limit, uint64_t expansion_limit) {
  return zip_open_archive(std::move(bytes), entry_limit, ExpansionBudget::make(expansion_limit));
}

Result<Archive, ArchiveError> zip_open_archive(ArchiveBytes bytes, uint64_t entry_limit, loom::Arc<ExpansionBudget> budget) {
  if (auto r = zip_check_declared_entries(bytes.view(), entry_limit); !r) return fail(r.error());
  auto reader = ZipReader::open(bytes.view());
  if (!reader) return fail(ArchiveError{ArchiveError::NotZip{reader.error()}});
  if (reader->size() > entry_limit)
    return fail(ArchiveError{ArchiveError::TooManyEntries{static_cast<uint64_t>(reader->size()), entry_limit}});
  const bool repeats = directory_repeats_names(bytes.view(), reader->central_directory_offset(), reader->size());
  return Archive{std::move(*reader), std::move(budget), repeats, std::move(bytes)};
}

std::optional<std::string> zip_entry_name(const Archive& a, std::size_t index) {
  if (index >= a.entry_count()) return std::nullopt;
  const std::string& raw = a.reader.entry(index).raw_name;
  std::string_view rest = strip_leading_slashes(raw);
  if (rest.empty() || zip_entry_name_is_unsafe(rest)) return std::nullopt;
  if (!utf8::is_valid(raw)) return std::nullopt;
  // Valid UTF-8 decodes to itself, so the stripped raw name is the decoded one.
  return std::string(rest);
}

std::optional<uint64_t> zip_entry_size_at(const Archive& a, std::size_t index) {
  if (!zip_entry_name(a, index)) return std::nullopt;
  return a.reader.entry(index).uncompressed_size;
}

Result<std::optional<ByteBuffer>, ArchiveError> zip_read_entry_at(Archive& a, std::size_t index,
                                                                            uint64_t limit) {
  auto name = zip_entry_name(a, index);
  if (!name) return std::optional<ByteBuffer>();
  return read_entry(a, index, *name, limit);
}

std::optional<std::size_t> zip_find_entry(const Archive& a, std::string_view name) {
  if (auto hit = a.reader.index_of(name)) return hit;
  const auto& entries = a.reader.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& raw = entries[i].raw_name;
    if (utf8::is_valid(raw) ? raw == name : cp437_to_utf8(raw) == name) return i;
  }
  return std::nullopt;
}

std::optional<uint64_t> zip_entry_size(const Archive& a, std::string_view name) {
  if (zip_entry_name_is_unsafe(name)) return std::nullopt;
  auto index = zip_find_entry(a, name);
  if (!index || !a.reader.data_start(*index)) return std::nullopt;
  return a.reader.entry(*index).uncompressed_size;
}

Result<std::optional<ByteBuffer>, ArchiveError> zip_read_entry_by_name(Archive& a, std::string_view name,
                                                                                uint64_t limit) {
  if (zip_entry_name_is_unsafe(name)) return std::optional<ByteBuffer>();
  auto index = zip_find_entry(a, name);
  if (!index) return std::optional<ByteBuffer>();
  return read_entry(a, *index, std::string(name), limit);
}

}  // namespace loom::zip
