// Face names as a font menu offers them, read from fonts in memory and from files on disk.

#include <algorithm>
#include <set>

#include <fcntl.h>
#include <unistd.h>

#include <loom/base/ascii.hpp>
#include <penloom/fonts/names.hpp>

#include "name_text.hpp"

#include "face_tables.hpp"

namespace penloom::fonts {

using namespace sfnt;

namespace {

// Translations of one face's family names beyond this are not kept.
constexpr size_t kMaxLocalizedNames = 64;
// Named instances read from one face.
constexpr size_t kMaxNamedInstances = 257;
// A name, OS/2 or fvar table larger than this is not read from a file.
constexpr uint64_t kMaxNameTableRead = 1'048'576;
// Faces listed from one collection file.
constexpr uint32_t kMaxFacesPerFile = 256;


struct Names {
  std::optional<std::string> family, style, legacy, full, ps;
  std::vector<AliasName> aliases;
};

Names read_names(Bytes name_table) {
  Names n;
  auto records = read_name_table(name_table);
  n.family = name_by_ids(records, {16, 1});
  if (!n.family) return n;
  n.style = name_by_ids(records, {17, 2});
  n.legacy = name_by_ids(records, {1});
  n.full = name_by_ids(records, {4});
  n.ps = name_by_ids(records, {6});
  bool has_typographic = std::any_of(records.begin(), records.end(), [](auto& r) { return r.name_id == 16 && r.text; });
  struct List {
    uint16_t id;
    std::optional<std::string> target;
  };
  List lists[2] = {{16, n.family}, {1, has_typographic ? n.legacy : n.family}};
  bool full = false;
  for (const auto& list : lists) {
    if (!list.target || full) continue;
    for (const auto& r : records) {
      if (r.name_id != list.id) continue;
      if (!r.text) continue;
      if (r.language_tag.empty()) continue;
      std::string lang = loom::ascii_lowercase(r.language_tag);
      if (lang == "en" || lang.starts_with("en-")) continue;
      std::string text(trim_ascii_space(*r.text));
      if (text.empty() || loom::ascii_iequals(text, *list.target)) continue;
      bool dup = std::any_of(n.aliases.begin(), n.aliases.end(),
                             [&](const AliasName& a) { return a.language == lang && a.name == text; });
      if (dup) continue;
      if (n.aliases.size() >= kMaxLocalizedNames) {
        full = true;
        break;
      }
      n.aliases.push_back({text, *list.target, lang});
    }
  }
  return n;
}

}  // namespace

FaceNames face_names(const FontView& view) {
  auto records = face_name_records(view.table(tag("name")), {});
  if (records.empty()) return {};
  return records.front();
}

std::vector<FaceNames> face_name_records(Bytes name_table, Bytes fvar) {
  std::vector<FaceNames> out;
  Names n = read_names(name_table);
  if (!n.family) return out;
  std::string style = n.style.value_or("Regular");
  if (fvar.size() >= 16) {
    auto axes = read_axes(fvar);
    auto records = read_name_table(name_table);
    for (const auto& inst : read_instances(fvar, kMaxNamedInstances)) {
      auto inst_style = name_by_ids(records, {inst.subfamily_name_id});
      if (!inst_style) continue;
      bool dup = std::any_of(out.begin(), out.end(), [&](auto& r) { return loom::ascii_iequals(r.style, *inst_style); });
      if (dup) continue;
      FaceNames r;
      r.family = n.family;
      r.style = *inst_style;
      r.legacy = instance_family_name(*n.family, *inst_style);
      for (const auto& a : n.aliases)
        if (loom::ascii_iequals(a.family, *n.family)) r.aliases.push_back(a);
      for (size_t i = 0; i < axes.size() && i < inst.coords.size(); ++i) {
        Variation v;
        for (int b = 0; b < 4; ++b) v.tag[size_t(b)] = char((axes[i].tag >> (24 - 8 * b)) & 0xFF);
        v.value = inst.coords[i];
        r.variations.push_back(v);
      }
      out.push_back(std::move(r));
    }
    if (!out.empty()) return out;
  }
  FaceNames r;
  r.family = n.family;
  r.style = style;
  r.legacy = (n.legacy && !loom::ascii_iequals(*n.legacy, *n.family)) ? *n.legacy : instance_family_name(*n.family, style);
  r.aliases = std::move(n.aliases);
  r.full_name = n.full;
  r.postscript_name = n.ps;
  out.push_back(std::move(r));
  return out;
}

std::vector<DataFace> font_data_faces(std::span<const uint8_t> data, size_t limit) {
  std::vector<DataFace> out;
  uint32_t count = face_count(data);
  if (count > limit) count = uint32_t(limit);
  std::set<std::pair<std::string, std::string>> seen;
  for (uint32_t i = 0; i < count && out.size() < limit; ++i) {
    auto view = sfnt::open(data, i);
    if (!view) continue;
    // Each named instance of a variable face is a face of its own.
    for (auto& names : face_name_records(view->table(tag("name")), view->table(tag("fvar")))) {
      if (out.size() >= limit) break;
      if (!seen.emplace(loom::ascii_lowercase(*names.family), loom::ascii_lowercase(names.style)).second) continue;
      out.push_back({i, std::move(names)});
    }
  }
  return out;
}

// ---- files on disk ----

FileDirectories::~FileDirectories() {
  if (fd >= 0) ::close(fd);
}

namespace {

bool read_exact(int fd, uint64_t offset, void* out, uint64_t length) {
  auto* p = static_cast<uint8_t*>(out);
  while (length > 0) {
    ssize_t n = ::pread(fd, p, size_t(std::min<uint64_t>(length, 1 << 30)), off_t(offset));
    if (n <= 0) return false;
    p += n;
    offset += uint64_t(n);
    length -= uint64_t(n);
  }
  return true;
}

}  // namespace

std::optional<FileDirectories> font_file_table_directories(const std::filesystem::path& path) {
  FileDirectories dirs;
  dirs.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (dirs.fd < 0) return std::nullopt;
  uint8_t header[12];
  if (!read_exact(dirs.fd, 0, header, 12)) return std::nullopt;
  Bytes h(header, 12);
  std::vector<uint64_t> offsets;
  if (u32(h, 0) == tag("ttcf")) {
    uint32_t count = std::min(u32(h, 8), kMaxFacesPerFile);
    std::vector<uint8_t> raw(size_t(count) * 4);
    if (read_exact(dirs.fd, 12, raw.data(), raw.size()))
      for (uint32_t i = 0; i < count; ++i) offsets.push_back(u32(raw, size_t(i) * 4));
  } else {
    offsets.push_back(0);
  }
  for (size_t face = 0; face < offsets.size(); ++face) {
    uint64_t off = offsets[face];
    uint8_t table_header[12];
    if (!read_exact(dirs.fd, off, table_header, 12)) continue;
    uint16_t n = u16(Bytes(table_header, 12), 4);
    std::vector<uint8_t> raw(size_t(n) * 16);
    if (!read_exact(dirs.fd, off + 12, raw.data(), raw.size())) continue;
    std::vector<TableRecord> records;
    for (uint16_t i = 0; i < n; ++i) {
      size_t at = size_t(i) * 16;
      records.push_back({u32(raw, at), u32(raw, at + 4), u32(raw, at + 8), u32(raw, at + 12)});
    }
    dirs.faces.push_back(std::move(records));
    dirs.face_indices.push_back(uint32_t(face));
  }
  return dirs;
}

std::optional<std::vector<uint8_t>> font_file_read_range(const FileDirectories& file, uint64_t offset, uint64_t length) {
  std::vector<uint8_t> out(length);
  if (!read_exact(file.fd, offset, out.data(), length)) return std::nullopt;
  return out;
}

std::vector<CatalogEntry> catalog_face_names(const std::filesystem::path& path) {
  std::vector<CatalogEntry> out;
  auto dirs = font_file_table_directories(path);
  if (!dirs) return out;
  for (const auto& records : dirs->faces) {
    auto find = [&](uint32_t t) -> const TableRecord* {
      for (const auto& r : records)
        if (r.tag == t) return &r;
      return nullptr;
    };
    bool drawable = find(tag("glyf")) || find(tag("CFF ")) || find(tag("CFF2")) || find(tag("VARC")) ||
                    find(tag("sbix")) || find(tag("CBDT"));
    if (!drawable) continue;
    auto read_table = [&](uint32_t t) -> std::optional<std::vector<uint8_t>> {
      const TableRecord* r = find(t);
      if (!r || r->length > kMaxNameTableRead) return std::nullopt;
      return font_file_read_range(*dirs, r->offset, r->length);
    };
    auto name = read_table(tag("name"));
    if (!name) continue;
    auto fvar = read_table(tag("fvar"));
    Bytes fvar_bytes = fvar ? Bytes(*fvar) : Bytes();
    for (auto& rec : face_name_records(*name, fvar_bytes)) {
      CatalogEntry e;
      e.family = *rec.family;
      e.style = rec.style;
      e.second_family = rec.legacy;
      e.aliases = std::move(rec.aliases);
      e.path = path;
      e.full_name = rec.full_name;
      e.postscript_name = rec.postscript_name;
      e.face_index = dirs->face_indices[size_t(&records - dirs->faces.data())];
      e.variations = std::move(rec.variations);
      out.push_back(std::move(e));
    }
  }
  return out;
}

}  // namespace penloom::fonts
