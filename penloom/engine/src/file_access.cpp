#include "penloom/engine/file_access.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace penloom::engine {

namespace fs = std::filesystem;

std::string os_error_text(int e) { return std::string(std::strerror(e)) + " (os error " + std::to_string(e) + ")"; }

namespace {

IoError refused(std::string text) { return IoError{IoError::Kind::Refused, std::move(text)}; }

bool inside(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

bool reserved_device_name(const std::string& component) {
  std::string t = component.substr(0, component.find_first_of(":."));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (t.empty()) return false;
  for (std::string_view n : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
    if (t == n) return true;
  if (t.size() < 4 || (t.compare(0, 3, "COM") != 0 && t.compare(0, 3, "LPT") != 0)) return false;
  std::string_view rest = std::string_view(t).substr(3);
  return (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '9') || rest == "\u00B9" || rest == "\u00B2" || rest == "\u00B3";
}

// Canonicalises a path whose last steps may not exist yet.
loom::Result<fs::path, std::string> resolve_path(const std::string& shown, const fs::path& p0) {
  std::vector<fs::path> pending;
  fs::path p = p0;
  while (true) {
    std::error_code ec;
    fs::path c = fs::canonical(p, ec);
    if (!ec) {
      for (auto it = pending.rbegin(); it != pending.rend(); ++it) c /= *it;
      return c;
    }
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode)) return loom::fail("automation path rejected: a link that leads nowhere: " + shown);
      return loom::fail("automation path rejected: cannot resolve " + shown + ": " + os_error_text(ec.value()));
    }
    if (errno != ENOENT) return loom::fail("automation path rejected: cannot resolve " + shown + ": " + os_error_text(errno));
    fs::path last = p.filename();
    if (last == "..") return loom::fail("automation path rejected: parent traversal below a folder that doesn't exist: " + shown);
    if (last.empty() || last == "." || !p.has_parent_path() || p.parent_path() == p)
      return loom::fail("automation path rejected: cannot resolve " + shown + ": entity not found");
    pending.push_back(last);
    p = p.parent_path();
  }
}

}  // namespace

loom::Result<AutomationRoot, std::string> automation_root_open(const std::string& path, std::string_view kind) {
  const std::string prefix = "cannot open the automation " + std::string(kind) + " root `" + path + "`: ";
  std::error_code ec;
  fs::path c = fs::canonical(path, ec);
  if (ec) return loom::fail(prefix + os_error_text(ec.value()));
  struct stat st {};
  if (::stat(c.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return loom::fail(prefix + "not a directory");
  return AutomationRoot{c, c.string()};
}

loom::Result<std::optional<AutomationScope>, std::string> automation_scope_new(const std::optional<std::string>& read,
                                                                              const std::optional<std::string>& write) {
  if (!read && !write) return std::optional<AutomationScope>{};
  AutomationScope scope;
  if (read) {
    auto r = automation_root_open(*read, "read");
    if (!r) return loom::fail(std::move(r.error()));
    scope.read = std::move(*r);
  }
  if (write) {
    auto w = automation_root_open(*write, "write");
    if (!w) return loom::fail(std::move(w.error()));
    scope.write = std::move(*w);
  }
  return std::optional<AutomationScope>(std::move(scope));
}

std::optional<IoError> check_confined(const std::optional<AutomationScope>& scope, const fs::path& path, Access access) {
  if (!scope) return std::nullopt;
  const std::string shown = path.string();
  const bool reading = access == Access::Read;
  const std::optional<AutomationRoot>& root = reading ? scope->read : scope->write;
  if (!root) {
    return refused(std::string("automation filesystem access is not granted: ") + (reading ? "read" : "write") +
                   " authority is absent: " + shown);
  }
  if (shown.empty()) return refused("automation path rejected: path is empty");
  for (const fs::path& c : path) {
    const std::string name = c.string();
    if (name.empty() || name == "/" || name == "." || name == "..") continue;
    if (reserved_device_name(name)) return refused("automation path rejected: reserved device names are not allowed: " + shown);
  }
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec).lexically_normal();
  if (ec) return refused("automation path rejected: cannot resolve " + shown + ": " + os_error_text(ec.value()));
  const std::string outside = std::string("automation path rejected: outside the ") + (reading ? "read" : "write") +
                              " root " + root->display + ": " + shown;
  auto resolved = resolve_path(shown, absolute);
  if (!resolved) return refused(std::move(resolved.error()));
  if (!inside(*resolved, root->canonical)) return refused(outside);
  if (reading) return std::nullopt;
  // Writing replaces the file at its own place: a final link is not followed.
  fs::path parent = absolute.parent_path();
  fs::path name = absolute.filename();
  if (name.empty() || parent.empty()) return refused("automation path rejected: not a file name: " + shown);
  auto resolved_parent = resolve_path(shown, parent);
  if (!resolved_parent) return refused(std::move(resolved_parent.error()));
  const fs::path candidate = *resolved_parent / name;
  if (!inside(candidate, root->canonical)) return refused(outside);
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

namespace {

constexpr int kTempAttempts = 128;

IoError io_error(int e) {
  return IoError{e == ENOENT ? IoError::Kind::NotFound : e == EACCES || e == EPERM ? IoError::Kind::Denied : IoError::Kind::Other,
                 os_error_text(e)};
}

// Writes everything, retrying partial and interrupted writes; an errno value on failure (0 for
// a write that took nothing).
std::optional<int> write_all(int fd, std::span<const char> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    done += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

IoError write_error(int e) {
  return e == 0 ? IoError{IoError::Kind::Other, "failed to write whole buffer"} : io_error(e);
}

IoError folder_error(const IoError& e, std::string_view advice) {
  return IoError{e.kind, e.text + ". " + std::string(advice) +
                             " Use Save As to save the document in another folder, or get write access to this folder, "
                             "then save again."};
}

// Writes, copies the mode bits when asked, and flushes an open file.
std::optional<IoError> fill(int fd, std::span<const char> bytes, std::optional<mode_t> mode) {
  if (auto e = write_all(fd, bytes)) return write_error(*e);
  if (mode && ::fchmod(fd, *mode & 07777) != 0 && errno != ENOTSUP && errno != EPERM) return io_error(errno);
  if (::fsync(fd) != 0) return io_error(errno);
  return std::nullopt;
}

}  // namespace

loom::Result<void, IoError> safe_save(const fs::path& target, std::span<const char> bytes) {
  static std::atomic<uint64_t> counter{0};
  std::optional<mode_t> mode;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    struct stat own {};
    if (S_ISREG(st.st_mode) && ::lstat(target.c_str(), &own) == 0 && !S_ISLNK(own.st_mode)) mode = st.st_mode;
  } else if (errno != ENOENT) {
    return loom::fail(io_error(errno));
  }
  const fs::path name = target.filename();
  if (name.empty() || name == "." || name == "..")
    return loom::fail(IoError{IoError::Kind::Other, "save destination needs a file name"});
  fs::path folder = target.parent_path();
  fs::path temp;
  int fd = -1;
  int err = EEXIST;
  for (int attempt = 0; attempt < kTempAttempts && fd < 0 && err == EEXIST; ++attempt) {
    temp = folder / (".penloom-save-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp");
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    err = fd < 0 ? errno : 0;
  }
  if (fd < 0 && err == EEXIST) return loom::fail(IoError{IoError::Kind::Other, "could not create a save temporary file"});
  if (fd < 0 && (err == EACCES || err == EPERM)) {
    // The folder refuses new files: the target may still be created directly, never rewritten
    // in place.
    int direct = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (direct < 0) {
      int e = errno;
      if (e == EEXIST)
        return loom::fail(folder_error(io_error(e), "This folder doesn't let Penloom create the temporary file a safe save "
                                                    "needs, so the existing file was left unchanged."));
      if (e == EACCES || e == EPERM) return loom::fail(folder_error(io_error(e), "Penloom can't create files in this folder."));
      return loom::fail(io_error(e));
    }
    if (auto e = fill(direct, bytes, mode)) {
      ::close(direct);
      if (::unlink(target.c_str()) != 0)
        return loom::fail(IoError{e->kind, e->text + "; removing the incomplete new file also failed (" + os_error_text(errno) + ")"});
      return loom::fail(std::move(*e));
    }
    ::close(direct);
    return {};
  }
  if (fd < 0) return loom::fail(io_error(err));
  auto release = [&](IoError e) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return loom::fail(std::move(e));
  };
  if (auto e = fill(fd, bytes, mode)) return release(std::move(*e));
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return release(io_error(errno));
  if (::rename(temp.c_str(), target.c_str()) != 0) return release(io_error(errno));
  return {};
}

}  // namespace penloom::engine
