#include <algorithm>

#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "loom/odf/odt_reader.hpp"
#include "loom/zip/archive.hpp"

namespace loom::odf {

namespace {

// Package problems in the package's own words; archive errors keep the ZIP layer's text except
// for the entry count, which names the package.
std::string package_error(const zip::ArchiveError& e) {
  if (const auto* many = e.get<zip::ArchiveError::TooManyEntries>())
    return "the package declares " + std::to_string(many->declared) + " entries, more than " +
           std::to_string(many->limit);
  return "not a valid package (" + e.message() + ")";
}

// A part through the package's budget; too large, over budget or unreadable counts as absent.
std::optional<std::vector<uint8_t>> read_part(zip::Archive& archive, std::string_view name, uint64_t max_part) {
  auto idx = zip::zip_find_entry(archive, name);
  if (!idx) return std::nullopt;
  auto declared = zip::zip_entry_size_at(archive, *idx);
  if (!declared || *declared > max_part) return std::nullopt;
  const uint64_t left = archive.expansion_limit() - std::min(archive.expansion_limit(), archive.expanded());
  if (*declared > left) return std::nullopt;
  auto r = zip::zip_read_entry_at(archive, *idx, std::min(max_part, left));
  if (!r || !*r) return std::nullopt;
  const auto span = (*r)->span();
  return std::vector<uint8_t>(span.begin(), span.end());
}

bool printable_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x21 && c <= 0x7E; });
}

// Stands in for a missing content.xml when styles.xml exists: one empty paragraph.
constexpr std::string_view kMinimalContent =
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text><text:p/>"
    "</office:text></office:body></office:document-content>";

}  // namespace

Result<OdtPackageParts, std::string> odt_open_package(std::span<const uint8_t> bytes, const OdtPackageLimits& limits) {
  if (auto declared = zip::zip_check_declared_entries(bytes, limits.max_entries); !declared)
    return fail("ODT: " + package_error(declared.error()));
  auto opened = zip::zip_open_archive(zip::ArchiveBytes::borrowed(bytes), limits.max_entries, limits.max_total);
  if (!opened) return fail("ODT: " + package_error(opened.error()));
  zip::Archive& archive = *opened;
  if (archive.repeats_names) return fail(std::string("ODT: not a valid package (two files of the package share a name)"));

  if (auto mime = read_part(archive, "mimetype", limits.max_part)) {
    const std::string decoded = utf8::to_valid({reinterpret_cast<const char*>(mime->data()), mime->size()});
    const std::string_view trimmed = utf8::trim_white_space(decoded);
    if (!trimmed.starts_with(kOdtMediaType)) {
      if (trimmed.size() <= 100 && printable_ascii(trimmed))
        return fail("ODT: not a text document (" + std::string(trimmed) + ")");
      return fail(std::string("ODT: not a text document"));
    }
  }
  OdtPackageParts parts;
  parts.styles = read_part(archive, "styles.xml", limits.max_part);
  if (auto content = read_part(archive, "content.xml", limits.max_part)) {
    parts.content = std::move(*content);
  } else {
    if (!parts.styles) return fail(std::string("ODT: content.xml is missing"));
    parts.content.assign(kMinimalContent.begin(), kMinimalContent.end());
  }
  parts.settings = read_part(archive, "settings.xml", limits.max_part);
  parts.meta = read_part(archive, "meta.xml", limits.max_part);
  parts.manifest = read_part(archive, "META-INF/manifest.xml", limits.max_part);
  return parts;
}

bool odt_sniff(std::span<const uint8_t> bytes) {
  // A package written by the book stores `mimetype` first and uncompressed: its name at byte 30
  // of the first local header and its text right after.
  constexpr std::string_view kName = "mimetype";
  if (bytes.size() < 30 + kName.size() + kOdtMediaType.size()) return false;
  if (bytes[0] != 'P' || bytes[1] != 'K' || bytes[2] != 3 || bytes[3] != 4) return false;
  const std::size_t name_len = bytes[26] | (bytes[27] << 8);
  const std::size_t extra_len = bytes[28] | (bytes[29] << 8);
  if (name_len != kName.size()) return false;
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (view.substr(30, kName.size()) != kName) return false;
  const std::size_t at = 30 + name_len + extra_len;
  return at <= view.size() && view.substr(at).starts_with(kOdtMediaType);
}

}  // namespace loom::odf
