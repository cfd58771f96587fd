// Every EMF and WMF inside the development corpus's DOCX and ODT documents decodes into a drawing
// or an error, with a size that matches the header's frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "loom/metafile/limits.hpp"
#include "loom/metafile/metafile.hpp"
#include "loom/zip/archive.hpp"
#include "png_hook.hpp"

using namespace loom::metafile;
namespace fs = std::filesystem;

namespace {

fs::path corpus_dir() { return fs::path(LOOM_SAMPLES) / ".." / ".." / "shared" / "corpus-dev" / "files"; }

std::vector<uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int32_t s32(const std::vector<uint8_t>& b, std::size_t o) {
  return int32_t(uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24);
}
int16_t s16(const std::vector<uint8_t>& b, std::size_t o) { return int16_t(b[o] | b[o + 1] << 8); }

// The size the header declares, in points, where it declares one.
std::optional<std::pair<double, double>> header_size(const std::vector<uint8_t>& b) {
  if (b.size() >= 88 && s32(b, 0) == 1) {
    int32_t l = s32(b, 24), t = s32(b, 28), r = s32(b, 32), bo = s32(b, 36);
    if (r > l && bo > t && s32(b, 72) > 0 && s32(b, 76) > 0 && s32(b, 80) > 0 && s32(b, 84) > 0)
      return std::pair{(double(r) - l) * 72 / 2540, (double(bo) - t) * 72 / 2540};
    return std::nullopt;
  }
  if (b.size() >= 16 && uint32_t(s32(b, 0)) == 0x9AC6CDD7) {
    int l = s16(b, 6), t = s16(b, 8), r = s16(b, 10), bo = s16(b, 12);
    int inch = uint16_t(s16(b, 14));
    if (inch == 0) inch = 1440;
    if (r > l && bo > t) return std::pair{double(r - l) * 72 / inch, double(bo - t) * 72 / inch};
  }
  return std::nullopt;
}

}  // namespace

TEST(MetafileCorpus, EveryEmbeddedMetafileDecodes) {
  fs::path dir = corpus_dir();
  if (!fs::exists(dir)) GTEST_SKIP() << "corpus-dev not found at " << dir << "; skipping the corpus check";
  // Embedded PNG pictures decode through the hook the picture layer will supply.
  set_raster_decoder(mftest::png_raster_decoder());
  int emf = 0, wmf = 0, decoded = 0, failed = 0;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (ext != ".docx" && ext != ".dotx" && ext != ".docm" && ext != ".odt") continue;
    auto bytes = read_file(path);
    auto archive = loom::zip::zip_open_archive(loom::zip::ArchiveBytes::borrowed(bytes), 100000, 1u << 30);
    if (!archive) continue;
    for (std::size_t i = 0; i < archive->entry_count(); ++i) {
      auto name = loom::zip::zip_entry_name(*archive, i);
      if (!name) continue;
      auto data = loom::zip::zip_read_entry_at(*archive, i, 64u << 20);
      if (!data || !*data) continue;
      std::vector<uint8_t> pic((*data)->span().begin(), (*data)->span().end());
      if (!is_metafile(pic)) continue;
      (pic.size() >= 44 && s32(pic, 0) == 1 ? emf : wmf) += 1;
      SCOPED_TRACE(path.filename().string() + " " + *name);
      metafile_pixel_budget() = kPixelBudgetPerPicture;
      auto d = metafile_decode(pic);
      if (!d) {
        ++failed;
        continue;
      }
      ++decoded;
      EXPECT_TRUE(d->usable());
      if (auto h = header_size(pic)) {
        EXPECT_NEAR(d->size.width, h->first, 1e-3 * std::max(1.0, h->first));
        EXPECT_NEAR(d->size.height, h->second, 1e-3 * std::max(1.0, h->second));
      }
      std::printf("  %-45s %-40s %zu items, %.1f x %.1f pt, counters %u/%u/%u/%u%s\n", path.filename().c_str(),
                  name->c_str(), d->items.size(), d->size.width, d->size.height, d->counters.modes_ignored,
                  d->counters.images_dropped, d->counters.clips_ignored, d->counters.rops_ignored,
                  d->truncated ? " truncated" : "");
    }
  }
  set_raster_decoder(nullptr);
  std::printf("corpus metafiles: %d EMF, %d WMF; %d decoded, %d errors\n", emf, wmf, decoded, failed);
  EXPECT_GT(emf + wmf, 0);
}
