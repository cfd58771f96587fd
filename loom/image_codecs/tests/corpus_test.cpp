// Every picture inside the development corpus's documents is probed without decoding its
// pixels: DOCX, DOTX, DOCM and ODT are ZIP packages whose media are pulled out with loom/zip.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/png.hpp"
#include "loom/zip/archive.hpp"

using namespace loom::image_codecs;
namespace fs = std::filesystem;

namespace {
// The corpus sits beside the project's clone, as shared/corpus-dev.
std::optional<fs::path> corpus() {
  for (fs::path p = fs::current_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
    for (const char* candidate : {"shared/corpus-dev/files", "../shared/corpus-dev/files"})
      if (fs::is_directory(p / candidate)) return p / candidate;
  }
  return std::nullopt;
}
}  // namespace

TEST(PictureCorpus, EveryEmbeddedPictureProbes) {
  auto dir = corpus();
  if (!dir) GTEST_SKIP() << "no ../shared/corpus-dev/files: corpus check skipped";
  std::map<std::string, int> by_format;
  int pictures = 0, probed = 0;
  for (const auto& entry : fs::directory_iterator(*dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto archive = loom::zip::zip_open_archive(loom::zip::ArchiveBytes::borrowed(bytes), 10'000, 1u << 30);
    if (!archive) continue;
    for (std::size_t i = 0; i < archive->entry_count(); ++i) {
      auto name = loom::zip::zip_entry_name(*archive, i);
      if (!name || !(name->find("media/") != std::string::npos || name->starts_with("Pictures/"))) continue;
      auto data = loom::zip::zip_read_entry_at(*archive, i, 64u << 20);
      if (!data || !*data) continue;
      std::span<const uint8_t> picture((*data)->data(), (*data)->size());
      auto format = image_format_sniff(picture);
      if (!format) continue;  // metafiles and the like belong to other readers
      ++pictures;
      ++by_format[std::string(image_format_name(*format))];
      auto size = image_probe_dimensions(picture);
      if (size) {
        ++probed;
        EXPECT_GT(size->width, 0u) << entry.path().filename() << " " << *name;
      } else if (*format == ImageFormat::Png || *format == ImageFormat::Jpeg || *format == ImageFormat::Gif) {
        ADD_FAILURE() << entry.path().filename() << " " << *name << ": " << size.error().message();
      }
      // Decoding under the product's budget ends with a picture for every one of them.
      const DecodeLimits budget{uint64_t{1} << 28, uint64_t{512} << 20, 65'535, 65'535, false};
      auto decoded = image_decode_by_format(*format, picture, budget);
      if (size) {
        EXPECT_TRUE(decoded) << entry.path().filename() << " " << *name << ": " << decoded.error().message();
        if (decoded) {
          EXPECT_EQ(size->width * size->height, decoded->width * decoded->height) << *name;
        }
      }
      if (*format == ImageFormat::Png) {
        EXPECT_TRUE(png_header_probe(picture)) << *name;
      }
    }
  }
  std::string summary;
  for (const auto& [format, count] : by_format) summary += format + " " + std::to_string(count) + "  ";
  std::printf("corpus pictures: %d, probed %d: %s\n", pictures, probed, summary.c_str());
  EXPECT_GT(pictures, 0);
}
