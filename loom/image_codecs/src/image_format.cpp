#include "loom/image_codecs/image_format.hpp"

#include <algorithm>
#include <cstring>

namespace loom::image_codecs {
namespace {

bool starts(Bytes b, std::size_t at, std::string_view magic) {
  return b.size() >= at + magic.size() && std::memcmp(b.data() + at, magic.data(), magic.size()) == 0;
}
uint16_t le16(Bytes b, std::size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
uint32_t be32(Bytes b, std::size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// The brands of the leading ftyp box: major at 8, compatible from 16 up to the box end (at
// most 64 bytes in), cut to whole brands.
template <class Match> bool brand_sniff(Bytes b, Match match) {
  if (b.size() < 12) return false;
  uint64_t size = be32(b, 0);
  uint64_t n = std::min<uint64_t>(b.size(), 64);
  uint64_t end = size < 12 ? 12 : (std::min(n, size) / 4) * 4;
  if (match(b.data() + 8)) return true;
  for (uint64_t at = 16; at + 4 <= end; at += 4)
    if (match(b.data() + at)) return true;
  return false;
}
bool brand_is(const uint8_t* brand, std::initializer_list<std::string_view> names) {
  for (auto name : names)
    if (std::memcmp(brand, name.data(), 4) == 0) return true;
  return false;
}

}  // namespace

std::string_view image_format_name(ImageFormat format) {
  static constexpr std::string_view kNames[kImageFormatCount] = {
      "Png", "Jpeg", "Tiff", "WebP", "Gif", "Bmp", "Tga", "Ico", "Pnm", "Pcx", "Xpm", "Dds", "Qoi", "OpenExr",
      "Hdr", "Avif", "Heif", "Fits", "Dpx", "Jxl", "Cineon", "Dicom", "Iff", "Jp2", "SunRaster", "Sgi", "JpegLs"};
  auto i = static_cast<std::size_t>(format);
  return i < std::size(kNames) ? kNames[i] : std::string_view("Unknown");
}

bool avif_brand_sniff(Bytes b) {
  return brand_sniff(b, [](const uint8_t* x) { return brand_is(x, {"avif", "avis"}); });
}
bool heif_brand_sniff(Bytes b) {
  return brand_sniff(b, [](const uint8_t* x) {
    return brand_is(x, {"heic", "heim", "heis", "heix", "hevc", "hevx", "mif1", "miaf", "msf1"});
  });
}
bool iff_form_sniff(Bytes b) {
  return b.size() >= 12 && starts(b, 0, "FORM") && (starts(b, 8, "ILBM") || starts(b, 8, "PBM "));
}

bool tga_header_sniff(Bytes b) {
  if (b.size() < 18) return false;
  if (b.size() >= 26) {
    static constexpr char kFooter[18] = {'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O',
                                         'N', '-', 'X', 'F', 'I', 'L', 'E', '.', '\0'};
    if (std::memcmp(b.data() + b.size() - 18, kFooter, 18) == 0) return true;
  }
  unsigned t = b[2], c = b[1], map_length = le16(b, 5), e = b[7];
  unsigned w = le16(b, 12), h = le16(b, 14), d = b[16], s = b[17];
  bool mapped = t == 1 || t == 9;
  if (!(mapped || t == 2 || t == 3 || t == 10 || t == 11)) return false;
  if (c == 1) {
    if (!mapped || map_length == 0 || !(e == 15 || e == 16 || e == 24 || e == 32)) return false;
  } else if (c == 0) {
    if (map_length != 0 || e != 0 || mapped) return false;
  } else {
    return false;
  }
  if (w == 0 || h == 0) return false;
  if (mapped && d != 8) return false;
  if ((t == 3 || t == 11) && !(d == 8 || d == 16)) return false;
  if ((t == 2 || t == 10) && !(d == 15 || d == 16 || d == 24 || d == 32)) return false;
  return s < 64;
}

bool pcx_header_sniff(Bytes b) {
  if (b.size() < 128 || b[0] != 0x0A || b[1] > 5 || b[1] == 1 || b[2] != 1) return false;
  unsigned planes = b[65], bits = b[3];
  if (planes < 1 || planes > 4) return false;
  if (!(bits == 1 || bits == 2 || bits == 4 || bits == 8)) return false;
  unsigned xmin = le16(b, 4), ymin = le16(b, 6), xmax = le16(b, 8), ymax = le16(b, 10);
  if (xmax < xmin || ymax < ymin) return false;
  uint64_t line = le16(b, 66);
  if (line == 0 || line < ((uint64_t(xmax) - xmin + 1) * bits + 7) / 8) return false;
  return (bits == 8 && (planes == 1 || planes == 3 || planes == 4)) || bits * planes <= 4;
}

JpegLsWalk jpeg_ls_marker_walk(Bytes b, uint64_t& pos) {
  const uint64_t len = b.size();
  if (pos == 0) {
    if (len < 2 || b[0] != 0xFF || b[1] != 0xD8) return JpegLsWalk::NoStartOfImage;
    pos = 2;
  }
  while (pos < len) {
    if (b[pos] != 0xFF) return JpegLsWalk::NotJpegLs;
    if (pos + 1 >= len) return JpegLsWalk::NeedMore;
    uint8_t c = b[pos + 1];
    if (c == 0xFF) {
      pos += 1;
    } else if (c == 0xF7) {
      return JpegLsWalk::Found;
    } else if (c == 0xD9 || c == 0xDA || c == 0xDB || c == 0xDC || c == 0xDE || c == 0xDF || c == 0x00 ||
               (c >= 0xC0 && c <= 0xCF)) {
      return JpegLsWalk::NotJpegLs;
    } else if (c == 0x01 || (c >= 0xD0 && c <= 0xD7)) {
      pos += 2;
    } else {
      if (len - pos < 4) return JpegLsWalk::NeedMore;
      pos += 2 + ((uint64_t(b[pos + 2]) << 8) | b[pos + 3]);
    }
  }
  return JpegLsWalk::NeedMore;
}

std::optional<ImageFormat> image_format_sniff(Bytes b) {
  using F = ImageFormat;
  const std::size_t n = b.size();
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n >= 8 && std::memcmp(b.data(), kPng, 8) == 0) return F::Png;
  uint64_t position = 0;
  if (jpeg_ls_marker_walk(b, position) == JpegLsWalk::Found) return F::JpegLs;
  if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return F::Jpeg;
  if (n >= 2 && b[0] == 0xFF && b[1] == 0x0A) return F::Jxl;
  if (starts(b, 0, std::string_view("\0\0\0\x0CJXL \x0D\x0A\x87\x0A", 12))) return F::Jxl;
  if (starts(b, 0, std::string_view("\0\0\0\x0CjP  \x0D\x0A\x87\x0A", 12))) return F::Jp2;
  if (starts(b, 0, "\xFF\x4F\xFF\x51")) return F::Jp2;
  if (starts(b, 0, std::string_view("II*\0", 4)) || starts(b, 0, std::string_view("MM\0*", 4)) ||
      starts(b, 0, std::string_view("II+\0", 4)) || starts(b, 0, std::string_view("MM\0+", 4)))
    return F::Tiff;
  if (n >= 12 && starts(b, 0, "RIFF") && starts(b, 8, "WEBP")) return F::WebP;
  if (starts(b, 0, "GIF87a") || starts(b, 0, "GIF89a")) return F::Gif;
  if (starts(b, 0, "qoif")) return F::Qoi;
  if (starts(b, 0, "DDS ")) return F::Dds;
  if (starts(b, 0, "\x76\x2F\x31\x01")) return F::OpenExr;
  if (starts(b, 0, "#?RADIANCE") || starts(b, 0, "#?RGBE")) return F::Hdr;
  if (n >= 12 && starts(b, 4, "ftyp") && avif_brand_sniff(b)) return F::Avif;
  if (n >= 12 && starts(b, 4, "ftyp") && heif_brand_sniff(b)) return F::Heif;
  if (n >= 14 && starts(b, 0, "BM")) return F::Bmp;
  if (n >= 6 && starts(b, 0, std::string_view("\0\0\1\0", 4)) && (b[4] != 0 || b[5] != 0)) return F::Ico;
  if (n >= 3 && b[0] == 'P' && ((b[1] >= '1' && b[1] <= '7') || b[1] == 'f' || b[1] == 'F') &&
      (b[2] == 0x09 || b[2] == 0x0A || b[2] == 0x0C || b[2] == 0x0D || b[2] == 0x20))
    return F::Pnm;
  if (starts(b, 0, "SDPX") || starts(b, 0, "XPDS")) return F::Dpx;
  if (starts(b, 0, "\x80\x2A\x5F\xD7")) return F::Cineon;
  if (n >= 132 && starts(b, 128, "DICM")) return F::Dicom;
  if (iff_form_sniff(b)) return F::Iff;
  if (starts(b, 0, "SIMPLE  =")) return F::Fits;
  if (starts(b, 0, "/* XPM */")) return F::Xpm;
  if (starts(b, 0, "! XPM2\n") || starts(b, 0, "! XPM2\r\n")) return F::Xpm;
  if (pcx_header_sniff(b)) return F::Pcx;
  if (tga_header_sniff(b)) return F::Tga;
  return std::nullopt;
}

}  // namespace loom::image_codecs
