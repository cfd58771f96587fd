#pragma once
// Small file services for commands that read or test files their parameters name (pictures,
// fonts, sources, dictionaries, folders of templates) and for renaming a document's file. Each
// passes the confinement check first, refuses folders and links where it reads, reads within
// the caller's limit, and reports failures as texts that name the path. None keeps state.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/base/result.hpp"
#include "penloom/engine/file_access.hpp"

namespace penloom::engine {

using Scope = std::optional<AutomationScope>;

// The whole file within `limit` bytes; "<path>: the <label> is larger than N MB" beyond it.
loom::Result<std::string, std::string> io_read_file_checked(const Scope& scope, const std::filesystem::path& path,
                                                            uint64_t limit, std::string_view label);
loom::Result<std::string, std::string> io_read_whole_file(const Scope& scope, const std::filesystem::path& path);
// True only for an existing regular file (not a link) of size 0 that may be read.
bool io_is_empty_file(const Scope& scope, const std::filesystem::path& path);
std::optional<std::filesystem::path> io_canonical_path(const Scope& scope, const std::filesystem::path& path);

struct DictionaryRefusal {
  enum class Kind : uint8_t { Unreadable, Folder, Link, Missing, TooLarge };
  Kind kind;
  std::string text;
};
loom::Result<void, DictionaryRefusal> io_check_custom_dictionary_file(const Scope& scope, const std::filesystem::path& path,
                                                                      uint64_t limit, std::string_view label);

struct FolderEntry {
  std::string name;
  std::filesystem::path path;
  std::optional<int64_t> modified;  // seconds since 1970; absent before it
  uint64_t size = 0;                // 0 for a folder
  bool folder = false;
};
struct FolderListing {
  std::vector<FolderEntry> entries;
  bool truncated = false;
};
loom::Result<FolderListing, std::string> io_list_folder(const Scope& scope, const std::filesystem::path& folder,
                                                        std::size_t limit);

// Renames by a hard link and a deletion, so that an existing file of the new name is never
// replaced; a change of letter case only goes through the system rename.
loom::Result<void, std::string> document_file_rename(const Scope& scope, const std::filesystem::path& from,
                                                     const std::filesystem::path& to);

// The formats that can carry a password: docx, docm, dotx, dotm, odt, ott.
bool path_allows_password(std::string_view path);

// Pictures an imported HTML file refers to, read only from inside the HTML file's folder,
// within a per-file limit and a budget for the whole import; each file is read once.
struct HtmlPictureLoader {
  std::optional<std::filesystem::path> base;  // canonical folder of the HTML file
  uint64_t per_file_limit = uint64_t{256} << 20;
  uint64_t remaining = uint64_t{1} << 30;
  std::vector<std::pair<std::filesystem::path, std::shared_ptr<const std::string>>> cache;
  Scope scope;
  static constexpr std::size_t kMaxCached = 64;

  std::shared_ptr<const std::string> load(std::string_view reference);
};

}  // namespace penloom::engine
