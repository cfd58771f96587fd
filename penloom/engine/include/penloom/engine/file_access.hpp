#pragma once
// File effects of commands: confinement of a headless automation session to its roots, the
// safe save, and content sniffing.
//
// Confinement: every file a command opens, creates, replaces or deletes is checked first, with
// the path as the command received it. A path is refused without the authority for its mode,
// when it is empty, when a component is a reserved device name, or when, with "." and ".." folded
// and every link resolved on the file system, it lies outside the root of its mode; a path whose
// last steps do not exist yet is resolved as far as it exists, and ".." below a missing folder is
// refused. For writing, the file's own place counts: a link is replaced, not followed, so a link
// outside the write root is refused even when it points inside.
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

struct AutomationRoot {
  std::filesystem::path canonical;
  std::string display;
};

struct AutomationScope {
  std::optional<AutomationRoot> read;
  std::optional<AutomationRoot> write;
};

// A root folder: canonical, a folder, not itself a link. The error reads "cannot open the
// automation <kind> root `<path>`: <reason>".
loom::Result<AutomationRoot, std::string> automation_root_open(const std::string& path, std::string_view kind);
// Nothing when both are absent; the read root is opened first.
loom::Result<std::optional<AutomationScope>, std::string> automation_scope_new(const std::optional<std::string>& read,
                                                                              const std::optional<std::string>& write);

enum class Access : uint8_t { Read, Write };

// Nothing when the path may be used, else the refusal's text.
std::optional<IoError> check_confined(const std::optional<AutomationScope>& scope, const std::filesystem::path& path,
                                      Access access);

// The whole file, refusing anything larger than `max_bytes`.
loom::Result<std::string, IoError> read_file_limited(const std::filesystem::path& path, std::size_t max_bytes);

// Writes `bytes` to `target` through a temporary file beside it and a rename.
loom::Result<void, IoError> safe_save(const std::filesystem::path& target, std::span<const char> bytes);


}  // namespace penloom::engine
