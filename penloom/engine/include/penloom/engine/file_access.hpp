#pragma once
// File effects of commands: confinement of a headless automation session to its roots, the
// safe save, and content sniffing.
//
// Confinement: every file a command opens, creates, replaces or deletes is checked first. A
// path is refused when it names a device (a character or block device, a pipe or socket), when
// it or any folder on its way is a symbolic link, or when it lies outside the roots once "." and
// ".." are resolved. The check looks at the file system, so a link planted under a root is
// caught, not only a ".." in the text.
//
// Safe save: the bytes go to a new temporary file beside the target (created exclusively, so an
// existing file is never followed or reused), are flushed, and the temporary file is renamed
// over the target. A save that fails at any point removes the temporary file and leaves the
// target as it was.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "loom/base/result.hpp"

namespace penloom::engine {

struct IoError {
  enum class Kind : uint8_t { NotFound, Denied, Refused, Other };
  Kind kind = Kind::Other;
  std::string text;  // the display text
};

// The system's message for an errno value, then " (os error N)".
std::string os_error_text(int errno_value);

struct AutomationScope {
  std::filesystem::path read_root;
  std::filesystem::path write_root;
};

enum class Access : uint8_t { Read, Write };

// Nothing when the path may be used, else the refusal's text.
std::optional<IoError> check_confined(const std::optional<AutomationScope>& scope, const std::filesystem::path& path,
                                      Access access);

// The whole file, refusing anything larger than `max_bytes`.
loom::Result<std::string, IoError> read_file_limited(const std::filesystem::path& path, std::size_t max_bytes);

// Writes `bytes` to `target` through a temporary file beside it and a rename.
loom::Result<void, IoError> safe_save(const std::filesystem::path& target, std::span<const char> bytes);


}  // namespace penloom::engine
