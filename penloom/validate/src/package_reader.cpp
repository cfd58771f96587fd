// check_package: the archive read into a PackageView, with the entry-level findings.

#include <algorithm>
#include <map>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "loom/zip/zip_reader.hpp"
#include "names.hpp"
#include "package.hpp"

namespace penloom::validate {

namespace {

constexpr std::uint64_t kEndRecordSize = 22;
constexpr std::uint64_t kCentralHeaderSize = 46;
// The largest comment plus the fixed end record: how far from the end an end record may lie.
constexpr std::uint64_t kEndRecordSearch = 65'535 + 22;
// A directory that declares more records than this is not walked at all.
constexpr std::uint64_t kMaxDeclaredRecords = 1'000'000;

std::uint16_t u16(std::span<const std::uint8_t> b, std::uint64_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::uint64_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint64_t u64(std::span<const std::uint8_t> b, std::uint64_t at) {
  return static_cast<std::uint64_t>(u32(b, at)) | (static_cast<std::uint64_t>(u32(b, at + 4)) << 32);
}
bool sig(std::span<const std::uint8_t> b, std::uint64_t at, std::uint32_t s) {
  return at <= b.size() && b.size() - at >= 4 && u32(b, at) == s;
}

struct EndCandidate {
  enum class Status { SingleDisk, MultiDisk, BrokenZip64 } status = Status::SingleDisk;
  std::uint64_t position = 0;
  std::uint64_t directory_offset = 0;
  std::uint64_t record_count = 0;
  bool zip64 = false;
  bool agrees(const EndCandidate& o) const {
    return directory_offset == o.directory_offset && record_count == o.record_count && zip64 == o.zip64;
  }
};

std::optional<EndCandidate> read_end_candidate(std::span<const std::uint8_t> b, std::uint64_t p) {
  if (b.size() - p < kEndRecordSize) return std::nullopt;
  EndCandidate c;
  c.position = p;
  const std::uint64_t disk = u16(b, p + 4), cd_disk = u16(b, p + 6);
  const std::uint64_t on_disk = u16(b, p + 8), total = u16(b, p + 10);
  const std::uint64_t cd_off = u32(b, p + 16);
  c.directory_offset = cd_off;
  c.record_count = on_disk;
  const bool escaped = total == 0xFFFF || on_disk == 0xFFFF || u32(b, p + 12) == 0xFFFFFFFF || cd_off == 0xFFFFFFFF;
  if (escaped) {
    c.zip64 = true;
    if (p < 20 || !sig(b, p - 20, 0x07064b50)) {
      c.status = EndCandidate::Status::BrokenZip64;
      return c;
    }
    const std::uint64_t z = u64(b, p - 20 + 8);
    if (z > p - 20 || p - 20 - z < 56 || !sig(b, z, 0x06064b50)) {
      c.status = EndCandidate::Status::BrokenZip64;
      return c;
    }
    c.directory_offset = u64(b, z + 48);
    c.record_count = u64(b, z + 24);
    if (u32(b, z + 16) != 0 || u32(b, z + 20) != 0 || u64(b, z + 24) != u64(b, z + 32)) {
      c.status = EndCandidate::Status::MultiDisk;
    }
    return c;
  }
  if (disk != 0 || cd_disk != 0 || on_disk != total) c.status = EndCandidate::Status::MultiDisk;
  return c;
}

struct WalkedRecord {
  std::string raw;      // name bytes as stored
  std::string decoded;  // decoded name
};

enum class DirectoryOutcome { Accepted, Unparsed, Disagreement };

std::string decode_entry_name(std::string_view raw, bool utf8_flag) {
  if (loom::utf8::is_valid(raw)) return std::string(raw);
  return utf8_flag ? loom::utf8::to_valid(raw) : loom::zip::cp437_to_utf8(raw);
}

// Re-reads the end record and the central directory from the raw bytes and requires that they
// select what the reader selected.
DirectoryOutcome cross_check_directory(std::span<const std::uint8_t> b, const loom::zip::ZipReader& reader,
                                       std::uint64_t max_entries, std::vector<WalkedRecord>& walked,
                                       std::uint64_t& declared, bool& truncated) {
  const std::uint64_t n = b.size();
  if (n < kEndRecordSize) return DirectoryOutcome::Unparsed;
  std::optional<EndCandidate> retained;
  bool conflict = false;
  bool any_ends_at_end = false;
  std::vector<EndCandidate> others;
  const std::uint64_t lowest = n - kEndRecordSize > kEndRecordSearch - kEndRecordSize ? n - kEndRecordSearch : 0;
  for (std::uint64_t p = n - kEndRecordSize + 1; p-- > lowest;) {
    if (!sig(b, p, 0x06054b50)) continue;
    if (p + kEndRecordSize + u16(b, p + 20) == n) any_ends_at_end = true;
    auto candidate = read_end_candidate(b, p);
    if (!candidate) continue;
    if (!retained) {
      retained = candidate;
    } else {
      others.push_back(*candidate);
    }
  }
  if (!any_ends_at_end || !retained) return DirectoryOutcome::Unparsed;
  for (const auto& other : others) {
    // A record inside the stored data of an entry (a package stored inside the package) is
    // data, not a second directory.
    if (other.position < retained->directory_offset) continue;
    if (other.status == EndCandidate::Status::BrokenZip64 || retained->status == EndCandidate::Status::BrokenZip64 ||
        !other.agrees(*retained)) {
      conflict = true;
    }
  }
  if (conflict) return DirectoryOutcome::Disagreement;
  if (retained->status == EndCandidate::Status::BrokenZip64) return DirectoryOutcome::Unparsed;
  const std::uint64_t count = retained->record_count;
  declared = count;
  if (count > kMaxDeclaredRecords) {
    return sig(b, retained->directory_offset, 0x02014b50) ? DirectoryOutcome::Disagreement : DirectoryOutcome::Unparsed;
  }
  const std::uint64_t to_walk = std::min(count, max_entries);
  walked.reserve(std::min<std::uint64_t>(to_walk, 65'536));
  std::uint64_t pos = retained->directory_offset;
  for (std::uint64_t i = 0; i < to_walk; ++i) {
    if (pos > n || n - pos < kCentralHeaderSize || !sig(b, pos, 0x02014b50)) {
      return sig(b, retained->directory_offset, 0x02014b50) ? DirectoryOutcome::Disagreement : DirectoryOutcome::Unparsed;
    }
    const std::uint64_t name_len = u16(b, pos + 28), extra_len = u16(b, pos + 30), comment_len = u16(b, pos + 32);
    if (n - pos - kCentralHeaderSize < name_len + extra_len + comment_len) return DirectoryOutcome::Disagreement;
    const std::string raw(reinterpret_cast<const char*>(b.data() + pos + kCentralHeaderSize), name_len);
    const bool utf8_flag = (u16(b, pos + 8) & 0x0800) != 0;
    walked.push_back({raw, decode_entry_name(raw, utf8_flag)});
    pos += kCentralHeaderSize + name_len + extra_len + comment_len;
  }
  if (retained->status != EndCandidate::Status::SingleDisk) return DirectoryOutcome::Disagreement;
  if (retained->directory_offset != reader.central_directory_offset()) return DirectoryOutcome::Disagreement;
  if (count > max_entries) {
    truncated = true;
    return DirectoryOutcome::Accepted;
  }
  std::unordered_set<std::string> names;
  for (const auto& r : walked) names.insert(r.decoded);
  if (names.size() != reader.size()) return DirectoryOutcome::Disagreement;
  for (const auto& e : reader.entries()) {
    if (names.erase(e.decoded_name) == 0) return DirectoryOutcome::Disagreement;
  }
  return names.empty() ? DirectoryOutcome::Accepted : DirectoryOutcome::Disagreement;
}

void read_entries(loom::zip::ZipReader& reader, PackageView& view, ReportBuilder& report) {
  const ValidationLimits& limits = report.limits();
  const std::uint64_t count = std::min<std::uint64_t>(reader.size(), limits.max_entries);
  std::uint64_t total = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto& record = reader.entry(i);
    const std::string name(strip_slashes(record.decoded_name));
    PackageEntry entry;
    entry.name = name;
    entry.is_directory = name.ends_with('/') || name.ends_with('\\');
    if (auto prepared = reader.prepare(i); !prepared) {
      report.add_coverage_note("entry " + std::to_string(i) + " (" + name + ") could not be read from the archive and was not checked");
      report.mark_incomplete();
      entry.unreadable = !entry.is_directory;
      view.entries.push_back(std::move(entry));
      continue;
    }
    if (entry.is_directory) {
      view.entries.push_back(std::move(entry));
      continue;
    }
    const std::uint64_t declared = record.uncompressed_size;
    auto skip = [&](std::string note) {
      report.add_coverage_note(std::move(note));
      report.mark_incomplete();
      entry.unreadable = true;
    };
    const std::uint64_t sum = total + declared < total ? UINT64_MAX : total + declared;
    if (declared > limits.max_part_bytes) {
      skip("part " + name + " is larger than the " + std::to_string(limits.max_part_bytes) +
           "-byte per-part limit and was not checked");
    } else if (sum > limits.max_total_bytes) {
      skip("part " + name + " would take the package past the " + std::to_string(limits.max_total_bytes) +
           "-byte total limit and was not checked");
    } else {
      const std::uint64_t room = total > limits.max_total_bytes ? 0 : limits.max_total_bytes - total;
      const std::uint64_t budget = std::min(limits.max_part_bytes, room);
      loom::zip::ByteBuffer out;
      auto read = reader.read(i, budget, out);
      total = total + out.size() < total ? UINT64_MAX : total + out.size();
      if (!read && out.size() <= budget) {
        skip("part " + name + " could not be decompressed and was not checked");
      } else if (out.size() > limits.max_part_bytes) {
        skip("part " + name + " decompresses past the " + std::to_string(limits.max_part_bytes) +
             "-byte per-part limit and was not checked");
      } else if (total > limits.max_total_bytes) {
        skip("part " + name + " would take the package past the " + std::to_string(limits.max_total_bytes) +
             "-byte total limit and was not checked");
      } else {
        entry.bytes = std::move(out);
        if (ends_with_ci(name, ".xml") || ends_with_ci(name, ".rels")) entry.decode();
      }
    }
    view.entries.push_back(std::move(entry));
  }
}

void report_duplicates_and_collisions(PackageView& view, const std::vector<WalkedRecord>& walked,
                                      std::uint64_t declared, std::uint64_t reader_count, ReportBuilder& report) {
  const ValidationLimits& limits = report.limits();
  report.mark_check_run("PKG-DUP-ENTRY");
  std::map<std::string, std::uint64_t> counts;
  for (const auto& r : walked) ++counts[std::string(strip_slashes(r.decoded))];
  std::uint64_t surplus = 0;
  bool overflow = false;
  for (const auto& [name, count] : counts) {
    if (count > 1) {
      report.add_finding("PKG-DUP-ENTRY", std::nullopt, "the entry " + name + " appears more than once in the archive");
      report.add_coverage_note("duplicate records for " + name +
                               ": the other record's content was not examined; dependent absence checks were skipped");
      view.duplicate_names.insert(name);
    }
    const std::uint64_t extra = count - 1;
    if (surplus + extra < surplus) overflow = true;
    surplus += extra;
  }
  if (view.directory_truncated) {
    report.add_coverage_note("the zip central directory holds " + std::to_string(declared) + " records, more than the " +
                             std::to_string(limits.max_entries) +
                             " examined; duplicate entry checking stopped early and later names were not checked");
    report.mark_incomplete();
  } else if (overflow || reader_count + surplus != declared) {
    report.add_coverage_note(
        "the zip directory record count disagrees with the reader after decoded duplicates; unaccounted records were not examined");
    report.mark_incomplete();
    view.identities_unknown = true;
  }
  if (view.identities_unknown) report.mark_entries_unexamined();

  report.mark_check_run("PKG-CASE-COLLISION");
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> groups;
  for (const auto& r : walked) {
    const std::string_view decoded = strip_slashes(r.decoded);
    if (decoded.ends_with('/')) continue;
    std::string_view raw = r.raw;
    while (!raw.empty() && raw.front() == '/') raw.remove_prefix(1);
    groups[loom::ascii_lowercase(decoded)].emplace_back(std::string(decoded), std::string(raw));
  }
  std::vector<std::vector<std::string>> collisions;
  for (auto& [key, members] : groups) {
    if (members.size() < 2) continue;
    std::sort(members.begin(), members.end());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i > 0 && members[i].first == members[i - 1].first) continue;
      names.push_back(loom::utf8::to_valid(members[i].second));
    }
    if (names.size() >= 2) collisions.push_back(std::move(names));
  }
  std::sort(collisions.begin(), collisions.end());
  for (const auto& names : collisions) {
    std::string message = "part names differ only by ASCII case: ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i) message += ", ";
      message += names[i];
    }
    report.add_finding("PKG-CASE-COLLISION", std::nullopt, std::move(message));
  }

  report.mark_check_run("PKG-NO-CONTENT-TYPES");
  for (const auto& e : view.entries) {
    if (!e.is_directory && loom::ascii_iequals(e.name, "[Content_Types].xml")) view.has_content_types = true;
  }
  if (!view.has_content_types && !view.entries_truncated) {
    report.add_finding("PKG-NO-CONTENT-TYPES", std::nullopt,
                       "the package has no [Content_Types].xml part, so part content types cannot be resolved");
  }
}

}  // namespace

void PackageEntry::decode() {
  if (!bytes) return;
  DecodedPartInPlace decoded = decode_xml_part_in_place(bytes->span());
  if (auto* span = std::get_if<TextSpan>(&decoded)) {
    text_span = *span;
  } else if (auto* text = std::get_if<DecodedText>(&decoded)) {
    converted_text = std::move(text->text);
  } else {
    unreadable = true;
    if (auto* e = std::get_if<DecodeError>(&decoded)) decode_problem = *e;
    else if (auto* u = std::get_if<UnsupportedEncoding>(&decoded)) decode_problem = *u;
    else decode_problem = UnterminatedDeclaration{};
  }
}

std::optional<PackageView> check_package(std::span<const std::uint8_t> input, ReportBuilder& report) {
  const ValidationLimits& limits = report.limits();
  report.mark_check_run("PKG-NOT-ZIP");
  auto opened = loom::zip::ZipReader::open(input);
  if (!opened) {
    report.add_finding("PKG-NOT-ZIP", std::nullopt, "the input is not a readable zip archive");
    return std::nullopt;
  }
  loom::zip::ZipReader& reader = *opened;
  PackageView view;
  const std::uint64_t n = reader.size();
  if (n > limits.max_entries) {
    report.add_coverage_note("the archive declares " + std::to_string(n) + " entries; only the first " +
                             std::to_string(limits.max_entries) + " were examined");
    report.mark_incomplete();
    view.entries_truncated = true;
  }
  read_entries(reader, view, report);

  std::vector<WalkedRecord> walked;
  std::uint64_t declared = 0;
  const DirectoryOutcome outcome =
      cross_check_directory(input, reader, limits.max_entries, walked, declared, view.directory_truncated);
  if (outcome != DirectoryOutcome::Accepted) {
    report.add_coverage_note(outcome == DirectoryOutcome::Unparsed
                                 ? "the zip central directory could not be parsed; duplicate entry names were not checked"
                                 : "the zip central directory's selection or decoded names disagree with the reader; entry "
                                   "identities are unknown and dependent absence checks were skipped");
    report.add_coverage_note("the selected entry bodies were not checked because their directory identities could not be established");
    report.mark_incomplete();
    report.mark_entries_unexamined();
    return std::nullopt;
  }
  report_duplicates_and_collisions(view, walked, declared, n, report);
  view.build_indexes();
  read_content_types(view, report);
  read_relationship_parts(view, report);
  view.build_indexes();
  derive_xml_parts(view);
  select_main_and_glossary(view, report);
  derive_reachable_parts(view);
  return view;
}

}  // namespace penloom::validate
