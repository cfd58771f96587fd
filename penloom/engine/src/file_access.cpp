#include "penloom/engine/file_access.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace penloom::engine {

namespace fs = std::filesystem;

std::string os_error_text(int e) { return std::string(std::strerror(e)) + " (os error " + std::to_string(e) + ")"; }

namespace {

IoError refused(const fs::path& p, std::string_view why) {
  return IoError{IoError::Kind::Refused, p.string() + ": " + std::string(why)};
}

bool inside(const fs::path& path, const fs::path& root) {
  auto r = root.begin(), p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace

std::optional<IoError> check_confined(const std::optional<AutomationScope>& scope, const fs::path& path, Access access) {
  if (!scope) return std::nullopt;
  const fs::path& root_in = access == Access::Read ? scope->read_root : scope->write_root;
  std::error_code ec;
  fs::path root = fs::weakly_canonical(fs::absolute(root_in, ec), ec);
  if (ec) return refused(path, "the automation root cannot be resolved");
  fs::path full = fs::absolute(path, ec).lexically_normal();
  if (ec || !inside(full, root)) return refused(path, "outside the folders this session may use");
  // Every component from the root down must be a plain folder, and the last a regular file when
  // it exists: a link could lead anywhere, a device would never end.
  fs::path walk = root;
  auto rel = full.lexically_relative(root);
  for (auto it = rel.begin(); it != rel.end(); ++it) {
    if (it->empty() || *it == ".") continue;
    walk /= *it;
    struct stat st {};
    if (::lstat(walk.c_str(), &st) != 0) {
      if (errno == ENOENT) return std::nullopt;  // nothing further exists to be a link
      return IoError{IoError::Kind::Other, path.string() + ": " + os_error_text(errno)};
    }
    if (S_ISLNK(st.st_mode)) return refused(path, "links are not followed");
    const bool last = std::next(it) == rel.end();
    if (!last && !S_ISDIR(st.st_mode)) return refused(path, "not a folder on the way");
    if (last && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return refused(path, "a device, not a file");
  }
  return std::nullopt;
}

loom::Result<std::string, IoError> read_file_limited(const fs::path& path, std::size_t max_bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    int e = errno;
    return loom::fail(IoError{e == ENOENT ? IoError::Kind::NotFound : e == EACCES ? IoError::Kind::Denied
                                                                                   : IoError::Kind::Other,
                              os_error_text(e)});
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return loom::fail(IoError{IoError::Kind::Refused, "not a regular file"});
  }
  std::string out;
  char buf[1 << 16];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return loom::fail(IoError{IoError::Kind::Other, os_error_text(e)});
    }
    if (n == 0) break;
    if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
      ::close(fd);
      return loom::fail(IoError{IoError::Kind::Refused, "the file is too large"});
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

loom::Result<void, IoError> safe_save(const fs::path& target, std::span<const char> bytes) {
  static std::atomic<uint64_t> counter{0};
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                     std::to_string(counter.fetch_add(1)) + ".tmp");
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    int e = errno;
    return loom::fail(IoError{e == EACCES ? IoError::Kind::Denied : IoError::Kind::Other, os_error_text(e)});
  }
  auto fail_with = [&](int e) {
    ::close(fd);
    ::unlink(temp.c_str());
    return loom::fail(IoError{IoError::Kind::Other, os_error_text(e)});
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_with(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail_with(errno);
  if (::close(fd) != 0) {
    int e = errno;
    ::unlink(temp.c_str());
    return loom::fail(IoError{IoError::Kind::Other, os_error_text(e)});
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    int e = errno;
    ::unlink(temp.c_str());
    return loom::fail(IoError{e == EISDIR ? IoError::Kind::Refused : IoError::Kind::Other, os_error_text(e)});
  }
  return {};
}

}  // namespace penloom::engine
