#include "penloom/engine/file_services.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "loom/base/utf8.hpp"

namespace penloom::engine {

namespace fs = std::filesystem;

namespace {

std::string path_error(const fs::path& p, int e) { return p.string() + ": " + os_error_text(e); }

// Opens a regular file for reading, following links (the confinement check has resolved them):
// a folder, or anything the opened handle does not show as a regular file, is ": not a file".
loom::Result<int, std::string> open_checked(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return loom::fail(path_error(path, errno));
  if (S_ISDIR(st.st_mode)) return loom::fail(path.string() + ": not a file");
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return loom::fail(path_error(path, errno));
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return loom::fail(path.string() + ": not a file");
  }
  return fd;
}

// At most `limit` bytes; an errno value on failure.
loom::Result<std::string, int> read_upto(int fd, uint64_t limit) {
  std::string out;
  char buf[1 << 16];
  while (out.size() < limit) {
    ssize_t n = ::read(fd, buf, static_cast<std::size_t>(std::min<uint64_t>(sizeof buf, limit - out.size())));
    if (n < 0) {
      if (errno == EINTR) continue;
      return loom::fail(errno);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

bool inside(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace

loom::Result<std::string, std::string> io_read_file_checked(const Scope& scope, const fs::path& path, uint64_t limit,
                                                            std::string_view label) {
  if (auto refused = check_confined(scope, path, Access::Read)) return loom::fail(refused->text);
  auto fd = open_checked(path);
  if (!fd) return loom::fail(std::move(fd.error()));
  const std::string too_large =
      path.string() + ": the " + std::string(label) + " is larger than " + std::to_string(limit / 1048576) + " MB";
  struct stat st {};
  if (::fstat(*fd, &st) == 0 && static_cast<uint64_t>(st.st_size) > limit) {
    ::close(*fd);
    return loom::fail(too_large);
  }
  auto bytes = read_upto(*fd, limit + 1);
  ::close(*fd);
  if (!bytes) return loom::fail(path_error(path, bytes.error()));
  if (bytes->size() > limit) return loom::fail(too_large);
  return std::move(*bytes);
}

loom::Result<std::string, std::string> io_read_whole_file(const Scope& scope, const fs::path& path) {
  if (auto refused = check_confined(scope, path, Access::Read)) return loom::fail(refused->text);
  auto fd = open_checked(path);
  if (!fd) return loom::fail(std::move(fd.error()));
  auto bytes = read_upto(*fd, UINT64_MAX);
  ::close(*fd);
  if (!bytes) return loom::fail(path_error(path, bytes.error()));
  return std::move(*bytes);
}

bool io_is_empty_file(const Scope& scope, const fs::path& path) {
  if (check_confined(scope, path, Access::Read)) return false;
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

std::optional<fs::path> io_canonical_path(const Scope& scope, const fs::path& path) {
  if (check_confined(scope, path, Access::Read)) return std::nullopt;
  std::error_code ec;
  fs::path c = fs::canonical(path, ec);
  if (ec) return std::nullopt;
  return c;
}

loom::Result<void, DictionaryRefusal> io_check_custom_dictionary_file(const Scope& scope, const fs::path& path,
                                                                      uint64_t limit, std::string_view label) {
  using K = DictionaryRefusal::Kind;
  if (auto r = check_confined(scope, path, Access::Read)) return loom::fail(DictionaryRefusal{K::Unreadable, r->text});
  if (auto r = check_confined(scope, path, Access::Write)) return loom::fail(DictionaryRefusal{K::Unreadable, r->text});
  struct stat own {};
  if (::lstat(path.c_str(), &own) != 0) return loom::fail(DictionaryRefusal{K::Unreadable, path_error(path, errno)});
  if (S_ISLNK(own.st_mode))
    return loom::fail(DictionaryRefusal{K::Link, "`" + std::string(label) + "`: " + path.string() + " is a symbolic link, not a regular file"});
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return loom::fail(DictionaryRefusal{K::Unreadable, path_error(path, errno)});
  if (S_ISDIR(st.st_mode))
    return loom::fail(DictionaryRefusal{K::Folder, "`" + std::string(label) + "`: " + path.string() + " is a folder, not a file"});
  if (static_cast<uint64_t>(st.st_size) > limit)
    return loom::fail(DictionaryRefusal{K::TooLarge, path.string() + " is larger than the custom dictionary limit"});
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return loom::fail(DictionaryRefusal{K::Unreadable, path.string() + ": file is read-only"});
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return loom::fail(DictionaryRefusal{K::Unreadable, path_error(path, errno)});
  ::close(fd);
  return {};
}

loom::Result<FolderListing, std::string> io_list_folder(const Scope& scope, const fs::path& folder, std::size_t limit) {
  if (auto refused = check_confined(scope, folder, Access::Read)) return loom::fail(refused->text);
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return loom::fail(folder.string() + ": " + os_error_text(ec.value()));
  FolderListing out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (out.entries.size() >= limit) {
      out.truncated = true;
      break;
    }
    const fs::path p = it->path();
    if (check_confined(scope, p, Access::Read)) continue;
    struct stat own {};
    struct stat st {};
    if (::lstat(p.c_str(), &own) != 0 || S_ISLNK(own.st_mode) || ::stat(p.c_str(), &st) != 0) continue;
    FolderEntry e;
    e.name = p.filename().string();
    e.path = p;
    if (st.st_mtime >= 0) e.modified = static_cast<int64_t>(st.st_mtime);
    e.folder = S_ISDIR(st.st_mode);
    e.size = e.folder ? 0 : static_cast<uint64_t>(st.st_size);
    out.entries.push_back(std::move(e));
  }
  return out;
}

loom::Result<void, std::string> document_file_rename(const Scope& scope, const fs::path& from, const fs::path& to) {
  if (auto r = check_confined(scope, from, Access::Read)) return loom::fail(r->text);
  if (auto r = check_confined(scope, from, Access::Write)) return loom::fail(r->text);
  if (auto r = check_confined(scope, to, Access::Write)) return loom::fail(r->text);
  const std::string prefix = "Could not rename document: ";
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) != 0) {
      int e = errno;
      ::unlink(to.c_str());
      return loom::fail(prefix + os_error_text(e));
    }
    return {};
  }
  int e = errno;
  if (e == EEXIST && from.has_filename() && to.has_filename() && from.parent_path() == to.parent_path()) {
    auto lower = [](std::string s) {
      std::ranges::transform(s, s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      return s;
    };
    const std::string a = from.filename().string(), b = to.filename().string();
    bool listed = false;
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(to.parent_path().empty() ? fs::path(".") : to.parent_path(), ec))
      listed = listed || entry.path().filename().string() == b;
    if (a != b && lower(a) == lower(b) && !listed) {
      if (::rename(from.c_str(), to.c_str()) != 0) return loom::fail(prefix + os_error_text(errno));
      return {};
    }
  }
  return loom::fail(prefix + os_error_text(e));
}

bool path_allows_password(std::string_view path) {
  auto dot = path.rfind('.');
  auto slash = path.find_last_of('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return false;
  std::string ext(path.substr(dot + 1));
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == "docx" || ext == "docm" || ext == "dotx" || ext == "dotm" || ext == "odt" || ext == "ott";
}

std::shared_ptr<const std::string> HtmlPictureLoader::load(std::string_view reference) {
  std::string_view r = reference.substr(0, reference.find_first_of("?#"));
  if (r.empty() || r.starts_with("//")) return nullptr;
  if (auto colon = r.find(':'); colon != std::string_view::npos && r.substr(0, colon).find('/') == std::string_view::npos)
    return nullptr;
  std::string decoded;
  for (std::size_t i = 0; i < r.size(); ++i) {
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    if (r[i] == '%' && i + 2 < r.size() && hex(r[i + 1]) >= 0 && hex(r[i + 2]) >= 0) {
      decoded.push_back(static_cast<char>(hex(r[i + 1]) * 16 + hex(r[i + 2])));
      i += 2;
    } else {
      decoded.push_back(r[i]);
    }
  }
  if (!loom::utf8::is_valid(decoded)) return nullptr;
  const fs::path rel(decoded);
  if (rel.has_root_name() || rel.has_root_directory()) return nullptr;
  if (!base) return nullptr;
  std::error_code ec;
  const fs::path full = fs::canonical(*base / rel, ec);
  if (ec) return nullptr;
  if (check_confined(scope, full, Access::Read)) return nullptr;
  if (!inside(full, *base)) return nullptr;
  for (const auto& [p, bytes] : cache) {
    if (p != full) continue;
    if (remaining < bytes->size()) {
      remaining = 0;
      return nullptr;
    }
    remaining -= bytes->size();
    return bytes;
  }
  auto fd = open_checked(full);
  if (!fd) return nullptr;
  const uint64_t allowed = std::min(per_file_limit, remaining);
  auto bytes = read_upto(*fd, allowed + 1);
  ::close(*fd);
  if (!bytes) return nullptr;
  if (bytes->size() > remaining) {
    remaining = 0;
    return nullptr;
  }
  remaining -= bytes->size();
  if (bytes->size() > allowed) return nullptr;
  auto shared = std::make_shared<const std::string>(std::move(*bytes));
  if (cache.size() < kMaxCached) cache.emplace_back(full, shared);
  return shared;
}

}  // namespace penloom::engine
