#include "output.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "usage.hpp"

namespace penloom::cli {

namespace {

// Constant-initialised: taking it costs nothing at start-up.
std::mutex stdout_lock;

// Writes all of `text` to `fd`; returns 0 or the errno value of the failure.
int write_all(int fd, std::string_view text) noexcept {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

void ensure_standard_streams_open() noexcept {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() returns the lowest free descriptor, which is this one: the lower ones are open.
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened >= 0) ::close(opened);
  }
}

CliError cli_stdout_error(int errno_value) {
  if (errno_value == EPIPE) return CliError{CliError::StdoutClosed{}};
  return cli_error_fixed(std::strerror(errno_value));
}

CliOutcome write_stdout(std::string_view text) {
  int failure = 0;
  {
    std::lock_guard lock(stdout_lock);
    failure = write_all(STDOUT_FILENO, text);
  }
  if (failure != 0) return loom::fail(cli_stdout_error(failure));
  return {};
}

CliOutcome print_line(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  return write_stdout(line);
}

CliOutcome print_wrote(std::string_view path) {
  std::string line = "wrote ";
  line.append(path);
  line.push_back('\n');
  return write_stdout(line);
}

CliOutcome print_usage() { return write_stdout(usage_text()); }

CliOutcome print_version() { return write_stdout(version_line()); }

void write_stderr(std::string_view text) noexcept { (void)write_all(STDERR_FILENO, text); }

}  // namespace penloom::cli
