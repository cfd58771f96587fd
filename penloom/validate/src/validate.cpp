#include "penloom/validate/validate.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "checks.hpp"
#include "package.hpp"

namespace penloom::validate {

namespace {

// The first read buffer: a huge size claim must not allocate at once.
constexpr std::size_t kFirstReadBuffer = 1'048'576;

std::string os_error(int error) { return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")"; }

class FileCloser {
 public:
  explicit FileCloser(int fd) : fd_(fd) {}
  ~FileCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  int fd_;
};

ValidationReport validate_into(std::span<const std::uint8_t> bytes, ReportBuilder& report) {
  const ValidationLimits& limits = report.limits();
  if (bytes.size() > limits.max_input_bytes) {
    report.add_coverage_note("the input is " + std::to_string(bytes.size()) + " bytes, over the " +
                             std::to_string(limits.max_input_bytes) + "-byte examination limit; it was not examined");
    report.mark_incomplete();
    return std::move(report).finish();
  }
  const std::optional<PackageView> view = check_package(bytes, report);
  if (!view) return std::move(report).finish();
  check_doctypes(*view, report);
  run_document_checks(*view, report);
  return std::move(report).finish();
}

}  // namespace

ValidationReport validate_docx_bytes(std::span<const std::uint8_t> bytes, ValidationLimits limits) {
  ReportBuilder report(limits);
  return validate_into(bytes, report);
}

loom::Result<ValidationReport, std::string> validate_docx_package(const std::string& path, ValidationLimits limits) {
  ReportBuilder report(limits);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return loom::fail(os_error(errno));
  if (S_ISDIR(info.st_mode)) return loom::fail(os_error(EISDIR));
  const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
  if (size > limits.max_input_bytes) {
    report.add_coverage_note(path + " is " + std::to_string(size) + " bytes, over the " +
                             std::to_string(limits.max_input_bytes) + "-byte examination limit; it was not examined");
    report.mark_incomplete();
    return std::move(report).finish();
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return loom::fail(os_error(errno));
  FileCloser closer(fd);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(std::min<std::uint64_t>(size, kFirstReadBuffer));
  const std::uint64_t cap = limits.max_input_bytes + 1;
  std::vector<std::uint8_t> chunk(64 * 1024);
  while (bytes.size() < cap) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), cap - bytes.size()));
    const ssize_t got = ::read(fd, chunk.data(), want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return loom::fail(os_error(errno));
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  if (bytes.size() > limits.max_input_bytes) {
    report.add_coverage_note(path + " grew past the " + std::to_string(limits.max_input_bytes) +
                             "-byte examination limit while being read; it was not examined");
    report.mark_incomplete();
    return std::move(report).finish();
  }
  return validate_into(bytes, report);
}

}  // namespace penloom::validate
