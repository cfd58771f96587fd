#include "tiff_page_metadata.hpp"

#include <cmath>
#include <cstring>

#include "loom/image_codecs/header_info.hpp"
#include "tiff_carried_tags.hpp"

namespace loom::image_codecs {
namespace {

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    unsigned n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
    if (n == 4 || i + n >= s.size()) return false;
    uint32_t cp = n == 0 ? c : c & (0x3F >> n);
    for (unsigned k = 1; k <= n; ++k) {
      const unsigned char d = s[i + k];
      if ((d & 0xC0) != 0x80) return false;
      cp = cp << 6 | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

// A text counts when it is valid UTF-8 and something is left once trailing NULs are gone.
std::optional<std::string> counted_text(const char* data, std::size_t size) {
  if (!data) return std::nullopt;
  std::string_view s(data, size);
  if (!valid_utf8(s)) return std::nullopt;
  while (!s.empty() && s.back() == '\0') s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  return std::string(s);
}

std::optional<std::vector<uint8_t>> block(TIFF* tif, ttag_t tag) {
  uint32_t size = 0;
  void* data = nullptr;
  if (!TIFFGetField(tif, tag, &size, &data) || !data) return std::nullopt;
  const auto* p = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(p, p + size);
}

}  // namespace

void tiff_read_page_metadata(TIFF* tif, std::span<const uint8_t> file, bool first_directory, ImageBuffer& image) {
  auto& m = image.metadata;
  image.icc_profile = block(tif, TIFFTAG_ICCPROFILE);
  if (image.icc_profile && image.icc_profile->empty()) image.icc_profile.reset();
  if (auto xmp = block(tif, TIFFTAG_XMLPACKET))
    m.xmp = counted_text(reinterpret_cast<const char*>(xmp->data()), xmp->size());
  else
    m.xmp.reset();

  uint16_t unit = RESUNIT_INCH;
  TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  float x = 0, y = 0;
  m.resolution.reset();
  if ((unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER) && TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) &&
      TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) && std::isfinite(x) && std::isfinite(y) && x > 0 && y > 0)
    m.resolution = unit == RESUNIT_CENTIMETER ? Resolution{x * 2.54f, y * 2.54f} : Resolution{x, y};

  static constexpr std::pair<ttag_t, const char*> kTexts[] = {
      {TIFFTAG_IMAGEDESCRIPTION, "Description"}, {TIFFTAG_MAKE, "Make"},         {TIFFTAG_MODEL, "Model"},
      {TIFFTAG_SOFTWARE, "Software"},            {TIFFTAG_DATETIME, "DateTime"}, {TIFFTAG_ARTIST, "Artist"},
      {TIFFTAG_COPYRIGHT, "Copyright"}};
  for (const auto& [tag, name] : kTexts) {
    char* text = nullptr;
    if (!TIFFGetField(tif, tag, &text) || !text) continue;
    // libtiff hands ASCII fields over NUL-terminated.
    if (auto t = counted_text(text, std::strlen(text))) m.text_entries.push_back(TextEntry{name, std::move(*t)});
  }

  if (first_directory) {
    const auto found = tiff_find_photoshop_blocks(file);
    auto slice = [&](const std::optional<std::pair<uint64_t, uint64_t>>& r) -> std::optional<std::vector<uint8_t>> {
      if (!r) return std::nullopt;
      return std::vector<uint8_t>(file.begin() + r->first, file.begin() + r->first + r->second);
    };
    m.photoshop_resources = slice(found.resources);
    m.image_source_data = slice(found.source_data);
    // The first directory's Exif and GPS directories (with its descriptive tags) travel as a new
    // Exif block; without either there is nothing worth carrying.
    if (auto carried = tiff_parse_metadata_block(file); carried && !(carried->exif.empty() && carried->gps.empty()))
      m.exif = tiff_write_metadata_block(*carried);
  } else {
    m.photoshop_resources = block(tif, TIFFTAG_PHOTOSHOP);
    m.image_source_data = block(tif, TIFFTAG_IMAGESOURCEDATA);
  }
}

}  // namespace loom::image_codecs
