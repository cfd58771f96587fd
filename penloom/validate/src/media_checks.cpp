// Media signatures: a picture part must begin with the magic bytes of the kind the package
// declares for it. A mismatch is a warning when the bytes are a well-formed picture of another
// format and the error grade otherwise; the structural look at the other format is charged
// against a per-picture allowance and a budget for the whole run.

#include <algorithm>
#include <array>
#include <cstring>

#include "checks.hpp"
#include "loom/base/ascii.hpp"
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

enum class Sniffed {
  None, Png, Jpeg, Tiff, WebP, Gif, Bmp,
  // Recognised but not assessed by the validator.
  Avif, Heif, JpegXl, SunRaster, Sgi,
  Tga, Ico, Netpbm, Pcx, Xpm, Dds, Qoi, OpenExr, Radiance, Fits, Dpx, Cineon, Dicom, AmigaIff, Jpeg2000, JpegLs,
};

std::string_view display_name(Sniffed s) {
  switch (s) {
    case Sniffed::Png: return "PNG";
    case Sniffed::Jpeg: return "JPEG";
    case Sniffed::Tiff: return "TIFF";
    case Sniffed::WebP: return "WebP";
    case Sniffed::Gif: return "GIF";
    case Sniffed::Bmp: return "BMP";
    case Sniffed::Avif: return "AVIF";
    case Sniffed::Heif: return "HEIF";
    case Sniffed::JpegXl: return "JPEG XL";
    case Sniffed::SunRaster: return "Sun Raster";
    case Sniffed::Sgi: return "SGI";
    case Sniffed::Tga: return "TGA";
    case Sniffed::Ico: return "ICO";
    case Sniffed::Netpbm: return "Netpbm";
    case Sniffed::Pcx: return "PCX";
    case Sniffed::Xpm: return "XPM";
    case Sniffed::Dds: return "DDS";
    case Sniffed::Qoi: return "QOI";
    case Sniffed::OpenExr: return "OpenEXR";
    case Sniffed::Radiance: return "Radiance HDR";
    case Sniffed::Fits: return "FITS";
    case Sniffed::Dpx: return "DPX";
    case Sniffed::Cineon: return "Cineon";
    case Sniffed::Dicom: return "DICOM";
    case Sniffed::AmigaIff: return "Amiga IFF";
    case Sniffed::Jpeg2000: return "JPEG 2000";
    case Sniffed::JpegLs: return "JPEG-LS";
    case Sniffed::None: break;
  }
  return "";
}

Sniffed sniff(std::span<const std::uint8_t> b) {
  auto at = [&](std::size_t i) -> int { return i < b.size() ? b[i] : -1; };
  if (starts_with(b, "\x89PNG\r\n\x1A\n")) return Sniffed::Png;
  if (starts_with(b, "\xFF\xD8\xFF\xF7")) return Sniffed::JpegLs;
  if (starts_with(b, "\xFF\xD8\xFF")) return Sniffed::Jpeg;
  if (starts_with(b, std::string_view("II*\0", 4)) || starts_with(b, std::string_view("MM\0*", 4))) return Sniffed::Tiff;
  if (starts_with(b, "RIFF") && b.size() >= 12 && std::memcmp(b.data() + 8, "WEBP", 4) == 0) return Sniffed::WebP;
  if (starts_with(b, "GIF87a") || starts_with(b, "GIF89a")) return Sniffed::Gif;
  if (starts_with(b, "BM") && b.size() >= 26) return Sniffed::Bmp;
  if (b.size() >= 12 && std::memcmp(b.data() + 4, "ftyp", 4) == 0) {
    const std::string_view brand(reinterpret_cast<const char*>(b.data() + 8), 4);
    if (brand == "avif" || brand == "avis") return Sniffed::Avif;
    if (brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1") return Sniffed::Heif;
  }
  if (starts_with(b, "\xFF\x0A") || starts_with(b, std::string_view("\0\0\0\x0CJXL \r\n\x87\n", 12))) return Sniffed::JpegXl;
  if (starts_with(b, "\x59\xA6\x6A\x95")) return Sniffed::SunRaster;
  if (at(0) == 0x01 && at(1) == 0xDA) return Sniffed::Sgi;
  if (starts_with(b, std::string_view("\0\0\1\0", 4))) return Sniffed::Ico;
  if (at(0) == 'P' && at(1) >= '1' && at(1) <= '7' && (at(2) == '\n' || at(2) == ' ' || at(2) == '\r')) return Sniffed::Netpbm;
  if (at(0) == 0x0A && at(1) >= 0 && at(1) <= 5 && at(2) == 1) return Sniffed::Pcx;
  if (starts_with(b, "/* XPM */")) return Sniffed::Xpm;
  if (starts_with(b, "DDS ")) return Sniffed::Dds;
  if (starts_with(b, "qoif")) return Sniffed::Qoi;
  if (starts_with(b, "\x76\x2F\x31\x01")) return Sniffed::OpenExr;
  if (starts_with(b, "#?RADIANCE") || starts_with(b, "#?RGBE")) return Sniffed::Radiance;
  if (starts_with(b, "SIMPLE  =")) return Sniffed::Fits;
  if (starts_with(b, "SDPX") || starts_with(b, "XPDS")) return Sniffed::Dpx;
  if (starts_with(b, "\x80\x2A\x5F\xD7")) return Sniffed::Cineon;
  if (b.size() >= 132 && std::memcmp(b.data() + 128, "DICM", 4) == 0) return Sniffed::Dicom;
  if (starts_with(b, "FORM") && b.size() >= 12 &&
      (std::memcmp(b.data() + 8, "ILBM", 4) == 0 || std::memcmp(b.data() + 8, "PBM ", 4) == 0)) {
    return Sniffed::AmigaIff;
  }
  if (starts_with(b, std::string_view("\0\0\0\x0CjP  \r\n\x87\n", 12)) || starts_with(b, "\xFF\x4F\xFF\x51")) {
    return Sniffed::Jpeg2000;
  }
  return Sniffed::None;
}

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t i) {
  return (static_cast<std::uint32_t>(b[i]) << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3];
}

// Structural soundness of the other format's stream: chunks, segments or headers that hold
// together and name a non-empty picture.
bool png_sound(std::span<const std::uint8_t> b) {
  std::size_t pos = 8;
  bool header = false, data = false;
  while (pos + 12 <= b.size()) {
    const std::uint32_t length = be32(b, pos);
    const std::string_view type(reinterpret_cast<const char*>(b.data() + pos + 4), 4);
    if (length > b.size() - pos - 12) return false;
    if (pos == 8) {
      if (type != "IHDR" || length != 13) return false;
      header = be32(b, pos + 8) != 0 && be32(b, pos + 12) != 0;
    }
    if (type == "IDAT") data = true;
    if (type == "IEND") return header && data;
    pos += 12 + length;
  }
  return false;
}

bool jpeg_sound(std::span<const std::uint8_t> b) {
  std::size_t pos = 2;
  while (pos + 4 <= b.size()) {
    if (b[pos] != 0xFF) return false;
    const std::uint8_t marker = b[pos + 1];
    if (marker == 0xFF) {
      ++pos;
      continue;
    }
    const std::size_t length = (b[pos + 2] << 8) | b[pos + 3];
    if (length < 2 || pos + 2 + length > b.size()) return false;
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (length < 8) return false;
      const std::size_t height = (b[pos + 5] << 8) | b[pos + 6];
      const std::size_t width = (b[pos + 7] << 8) | b[pos + 8];
      // Baseline, extended and progressive Huffman frames are what the decoder handles.
      return width != 0 && height != 0 && (marker == 0xC0 || marker == 0xC1 || marker == 0xC2);
    }
    pos += 2 + length;
  }
  return false;
}

bool gif_sound(std::span<const std::uint8_t> b) {
  return b.size() >= 13 && (b[6] | (b[7] << 8)) != 0 && (b[8] | (b[9] << 8)) != 0;
}

bool bmp_sound(std::span<const std::uint8_t> b) {
  if (b.size() < 26) return false;
  const std::uint32_t offset = b[10] | (b[11] << 8) | (b[12] << 16) | (static_cast<std::uint32_t>(b[13]) << 24);
  const std::uint32_t header = b[14] | (b[15] << 8) | (b[16] << 16) | (static_cast<std::uint32_t>(b[17]) << 24);
  return offset < b.size() && (header == 12 || header == 40 || header == 52 || header == 56 || header == 108 || header == 124);
}

bool tiff_sound(std::span<const std::uint8_t> b) {
  if (b.size() < 8) return false;
  const bool little = b[0] == 'I';
  auto u16 = [&](std::size_t i) -> std::uint32_t { return little ? (b[i] | (b[i + 1] << 8)) : ((b[i] << 8) | b[i + 1]); };
  auto u32 = [&](std::size_t i) -> std::uint32_t {
    return little ? (b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (static_cast<std::uint32_t>(b[i + 3]) << 24)) : be32(b, i);
  };
  const std::uint32_t ifd = u32(4);
  if (ifd < 8 || ifd + 2 > b.size()) return false;
  const std::uint32_t entries = u16(ifd);
  if (entries == 0 || ifd + 2 + 12ull * entries > b.size()) return false;
  std::uint32_t width = 0, height = 0;
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t e = ifd + 2 + 12 * i;
    const std::uint32_t tag = u16(e), type = u16(e + 2);
    const std::uint32_t value = type == 3 ? u16(e + 8) : u32(e + 8);
    if (tag == 256) width = value;
    if (tag == 257) height = value;
  }
  return width != 0 && height != 0;
}

bool webp_sound(std::span<const std::uint8_t> b) {
  if (b.size() < 20) return false;
  const std::uint32_t size = b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<std::uint32_t>(b[7]) << 24);
  const std::string_view chunk(reinterpret_cast<const char*>(b.data() + 12), 4);
  return size >= 12 && size <= b.size() && (chunk == "VP8 " || chunk == "VP8L" || chunk == "VP8X");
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
    const Sniffed format = sniff(bytes);
    bool sound = false;
    switch (format) {
      case Sniffed::None: break;
      case Sniffed::Avif:
      case Sniffed::Heif:
      case Sniffed::JpegXl:
      case Sniffed::SunRaster:
      case Sniffed::Sgi:
        report.add_coverage_note("MEDIA-MAGIC: " + std::string(display_name(format)) + " encoding in " + e.name +
                                 " was not assessed because its decoder is unavailable");
        break;
      case Sniffed::Png:
      case Sniffed::Jpeg:
      case Sniffed::WebP:
      case Sniffed::Gif:
      case Sniffed::Bmp:
      case Sniffed::Tiff: {
        const std::uint64_t allowance = std::min(limits.max_part_bytes, remaining);
        const std::uint64_t factor = format == Sniffed::Jpeg ? 4 : 2;
        const std::uint64_t charge = std::max<std::uint64_t>(8192, factor * bytes.size());
        if (charge > allowance) {
          if (!first_stop) first_stop = {e.name, "alternate image decode budget"};
          continue;
        }
        remaining -= charge;
        switch (format) {
          case Sniffed::Png: sound = png_sound(bytes); break;
          case Sniffed::Jpeg:
            sound = jpeg_sound(bytes);
            break;
          case Sniffed::WebP: sound = webp_sound(bytes); break;
          case Sniffed::Gif: sound = gif_sound(bytes); break;
          case Sniffed::Bmp: sound = bmp_sound(bytes); break;
          default: sound = tiff_sound(bytes); break;
        }
        break;
      }
      default:
        report.add_coverage_note("MEDIA-MAGIC: " + std::string(display_name(format)) + " encoding in " + e.name +
                                 " was not assessed by the validator");
        break;
    }
    if (sound) {
      if (warnings.size() <= limits.max_findings_per_rule) warnings.push_back(e.name);
    } else {
      report.add_finding("MEDIA-MAGIC", e.name, message);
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
