// Media signatures: a picture part must begin with the magic bytes of the kind the package
// declares for it. A mismatch is a warning when the bytes are a well-formed picture of another
// format (its header, directories and a trial decode hold together) and the error grade
// otherwise; that assessment is charged against a per-picture allowance and a budget for the
// whole run.

#include <algorithm>
#include <array>
#include <cstring>

#include "checks.hpp"
#include "alternate_image.hpp"
#include "loom/base/ascii.hpp"
#include "loom/image_codecs/image_format.hpp"
#include "names.hpp"

namespace penloom::validate {

namespace {

struct Kind {
  std::string_view name;
  std::array<std::string_view, 2> extensions;
  std::string_view content_type;
};

constexpr std::array<Kind, 5> kKinds{{
    {"png", {"png", ""}, "image/png"},
    {"jpeg", {"jpg", "jpeg"}, "image/jpeg"},
    {"gif", {"gif", ""}, "image/gif"},
    {"bmp", {"bmp", ""}, "image/bmp"},
    {"tiff", {"tif", "tiff"}, "image/tiff"},
}};

bool starts_with(std::span<const std::uint8_t> b, std::string_view magic) {
  return b.size() >= magic.size() && std::memcmp(b.data(), magic.data(), magic.size()) == 0;
}

bool has_signature(std::string_view kind, std::span<const std::uint8_t> b) {
  if (kind == "png") return starts_with(b, "\x89PNG");
  if (kind == "jpeg") return starts_with(b, "\xFF\xD8\xFF");
  if (kind == "gif") return starts_with(b, "GIF8");
  if (kind == "bmp") return starts_with(b, "BM");
  return starts_with(b, std::string_view("II*\0", 4)) || starts_with(b, std::string_view("MM\0*", 4));
}

namespace ic = loom::image_codecs;

std::string_view display_name(ic::ImageFormat f) {
  switch (f) {
    case ic::ImageFormat::Png: return "PNG";
    case ic::ImageFormat::Jpeg: return "JPEG";
    case ic::ImageFormat::Tiff: return "TIFF";
    case ic::ImageFormat::WebP: return "WebP";
    case ic::ImageFormat::Gif: return "GIF";
    case ic::ImageFormat::Bmp: return "BMP";
    case ic::ImageFormat::Avif: return "AVIF";
    case ic::ImageFormat::Heif: return "HEIF";
    case ic::ImageFormat::Jxl: return "JPEG XL";
    case ic::ImageFormat::SunRaster: return "Sun Raster";
    case ic::ImageFormat::Sgi: return "SGI";
    case ic::ImageFormat::Tga: return "TGA";
    case ic::ImageFormat::Ico: return "ICO";
    case ic::ImageFormat::Pnm: return "Netpbm";
    case ic::ImageFormat::Pcx: return "PCX";
    case ic::ImageFormat::Xpm: return "XPM";
    case ic::ImageFormat::Dds: return "DDS";
    case ic::ImageFormat::Qoi: return "QOI";
    case ic::ImageFormat::OpenExr: return "OpenEXR";
    case ic::ImageFormat::Hdr: return "Radiance HDR";
    case ic::ImageFormat::Fits: return "FITS";
    case ic::ImageFormat::Dpx: return "DPX";
    case ic::ImageFormat::Cineon: return "Cineon";
    case ic::ImageFormat::Dicom: return "DICOM";
    case ic::ImageFormat::Iff: return "Amiga IFF";
    case ic::ImageFormat::Jp2: return "JPEG 2000";
    case ic::ImageFormat::JpegLs: return "JPEG-LS";
  }
  return "";
}

std::optional<std::string_view> expected_kind(const PackageView& view, const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot + 1 < name.size()) {
    const std::string ext = loom::ascii_lowercase(std::string_view(name).substr(dot + 1));
    for (const auto& k : kKinds) {
      if (std::find(k.extensions.begin(), k.extensions.end(), ext) != k.extensions.end() && !ext.empty()) return k.name;
    }
  }
  const auto ct = view.content_type_of(name);
  if (!ct) return std::nullopt;
  for (const auto& k : kKinds) {
    if (*ct == k.content_type) return k.name;
  }
  return std::nullopt;
}

std::optional<std::unordered_set<std::string>> referenced_images(const PackageView& view, const XmlScanFacts& facts) {
  bool relationships_complete = true;
  for (const auto& rels : view.relationship_parts) relationships_complete &= !rels.not_fully_examined;
  if (view.unreliable() || view.content_types.not_fully_examined || !view.content_types_trustworthy() ||
      !relationships_complete) {
    return std::nullopt;
  }
  std::unordered_map<std::string, const PartFacts*> by_rels;
  for (const auto& e : view.entries) {
    if (e.is_directory) continue;
    const auto it = facts.facts.find(normalise_part_name(e.name));
    const PartFacts* usable = nullptr;
    if (it != facts.facts.end() && !it->second.references_incomplete && it->second.complete_story) usable = &it->second;
    by_rels.try_emplace(loom::ascii_lowercase(rels_part_name_for(e.name)), usable);
  }
  std::unordered_set<std::string> out;
  for (const auto& rels : view.relationship_parts) {
    const auto it = by_rels.find(loom::ascii_lowercase(rels.name));
    const PartFacts* source = it == by_rels.end() ? nullptr : it->second;
    std::unordered_set<std::string_view> used;
    if (source) {
      for (const auto& ref : source->relationship_refs) used.insert(ref.value);
    }
    for (const auto& rel : rels.relationships) {
      if (!rel.target) continue;
      if (source && !used.contains(rel.id)) continue;
      out.insert(normalise_part_name(*rel.target));
    }
  }
  return out;
}

}  // namespace

void check_media_signatures(const PackageView& view, const XmlScanFacts& facts, ReportBuilder& report) {
  report.mark_check_run("MEDIA-MAGIC");
  const ValidationLimits& limits = report.limits();
  std::unordered_set<std::string> image_targets;
  for (const auto& t : targets_of_type(view, "image")) image_targets.insert(std::string(strip_slashes(t)));
  std::optional<std::optional<std::unordered_set<std::string>>> referenced;
  std::uint64_t remaining = limits.max_total_bytes;
  std::optional<std::pair<std::string, std::string>> first_stop;
  std::vector<std::string> warnings;
  struct SuspendedWalk {
    std::string part;
    TiffWalk walk;
    std::uint64_t allowance;
  };
  std::vector<SuspendedWalk> suspended;
  for (const auto& e : view.entries) {
    if (e.is_directory || !e.bytes) continue;
    const std::string lower = loom::ascii_lowercase(e.name);
    if (!lower.starts_with("word/media/") && !image_targets.contains(lower)) continue;
    const auto kind = expected_kind(view, e.name);
    if (!kind) continue;
    const std::span<const std::uint8_t> bytes = e.bytes->span();
    if (has_signature(*kind, bytes)) continue;
    const std::string message = e.name + " does not have the magic bytes of a " + std::string(*kind) + " file";
    if (!referenced) referenced = referenced_images(view, facts);
    if (*referenced && !(*referenced)->contains(lower)) {
      if (warnings.size() <= limits.max_findings_per_rule) warnings.push_back(e.name);
      continue;
    }
    const auto format = ic::image_format_sniff(bytes);
    bool sound = false;
    if (!format) {
      // Not a picture of any kind the codecs recognise: the mismatch stands.
    } else if (*format == ic::ImageFormat::Avif || *format == ic::ImageFormat::Heif ||
               *format == ic::ImageFormat::Jxl || *format == ic::ImageFormat::SunRaster ||
               *format == ic::ImageFormat::Sgi) {
      report.add_coverage_note("MEDIA-MAGIC: " + std::string(display_name(*format)) + " encoding in " + e.name +
                               " was not assessed because its decoder is unavailable");
    } else if (static_cast<int>(*format) <= kPictureFormatBmp) {
      AlternateImageBudget budget{std::min(limits.max_part_bytes, remaining), remaining};
      auto outcome = assess_alternate_image(static_cast<int>(*format), bytes, budget, e.name, report);
      remaining = budget.total;
      if (outcome.grade == AlternateAssessment::Grade::Suspended) {
        suspended.push_back({e.name, std::move(*outcome.walk), budget.picture});
        continue;
      }
      if (outcome.grade == AlternateAssessment::Grade::Bounded) {
        if (!first_stop) first_stop = {e.name, outcome.bound};
        continue;
      }
      sound = outcome.grade == AlternateAssessment::Grade::Sound;
    } else {
      report.add_coverage_note("MEDIA-MAGIC: " + std::string(display_name(*format)) + " encoding in " + e.name +
                               " was not assessed by the validator");
    }
    if (sound) {
      if (warnings.size() <= limits.max_findings_per_rule) warnings.push_back(e.name);
    } else {
      report.add_finding("MEDIA-MAGIC", e.name, message);
    }
  }
  // Walks that met a directory they had to skip finish with whatever budget the other media
  // parts left.
  for (auto& s : suspended) {
    AlternateImageBudget budget{std::min(s.allowance, remaining), remaining};
    const auto outcome = resume_alternate_tiff(std::move(s.walk), budget, s.part, report);
    remaining = budget.total;
    if (outcome.grade == AlternateAssessment::Grade::Bounded) {
      if (!first_stop) first_stop = {s.part, outcome.bound};
    } else if (outcome.grade == AlternateAssessment::Grade::Sound) {
      if (warnings.size() <= limits.max_findings_per_rule) warnings.push_back(s.part);
    } else {
      const auto kind = expected_kind(view, s.part);
      report.add_finding("MEDIA-MAGIC", s.part,
                         s.part + " does not have the magic bytes of a " + std::string(kind.value_or("")) + " file");
    }
  }
  if (first_stop) {
    report.add_coverage_note("MEDIA-MAGIC: alternate image assessment stopped at " + first_stop->first +
                             " at a validator bound (" + first_stop->second +
                             "); the pixels there were not assessed, so the signature mismatch was not graded");
    report.mark_incomplete();
  }
  for (const auto& name : warnings) {
    const auto kind = expected_kind(view, name);
    report.add_graded_finding("MEDIA-MAGIC", Severity::Warning, Evidence::Observed, name,
                              name + " does not have the magic bytes of a " + std::string(kind.value_or("")) + " file");
  }
}

}  // namespace penloom::validate
