#pragma once
// The parts of a face that only its sources see: its table directory, character map and the
// hinting instance at one pixel per font unit.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <penloom/fonts/font_database.hpp>

#include "sfnt.hpp"

namespace penloom::fonts {

struct FontFace::Tables {
  sfnt::FontView view;
  sfnt::CharMap cmap;
  std::once_flag hinting_once;
  std::unique_ptr<HintingInstance> hinting;
};

// The names of one face or named instance, as a font menu offers them.
struct FaceNames {
  std::optional<std::string> family;  // absent: the face has no family name and gives no record
  std::string style = "Regular";
  std::string legacy;
  std::vector<AliasName> aliases;
  std::optional<std::string> full_name, postscript_name;
  std::vector<Variation> variations;
};

// The names of the face's default instance.
FaceNames face_names(const sfnt::FontView& view);
// One record per named instance of a variable face, or one for its default instance.
std::vector<FaceNames> face_name_records(sfnt::Bytes name, sfnt::Bytes fvar);

// The faces of font data in memory: (face index, names), at most `limit`, duplicate keys dropped.
struct DataFace {
  uint32_t index = 0;
  FaceNames names;
};
std::vector<DataFace> font_data_faces(std::span<const uint8_t> data, size_t limit);

// The catalogue records of a font file on disk, read from its table directories and its name,
// OS/2 and fvar tables only.
std::vector<CatalogEntry> catalog_face_names(const std::filesystem::path& path);

// The table directories of a file's faces, with the open file for ranged reads.
struct FileDirectories {
  int fd = -1;
  std::vector<std::vector<sfnt::TableRecord>> faces;
  std::vector<uint32_t> face_indices;  // the index within the file of each listed face
  FileDirectories() = default;
  FileDirectories(FileDirectories&& o) noexcept
      : fd(std::exchange(o.fd, -1)), faces(std::move(o.faces)), face_indices(std::move(o.face_indices)) {}
  FileDirectories& operator=(FileDirectories&&) = delete;
  ~FileDirectories();
};
std::optional<FileDirectories> font_file_table_directories(const std::filesystem::path& path);
std::optional<std::vector<uint8_t>> font_file_read_range(const FileDirectories& file, uint64_t offset, uint64_t length);

}  // namespace penloom::fonts
