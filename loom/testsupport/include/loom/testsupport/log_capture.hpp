#pragma once
// Records written to the process-wide log while a capture lives, for tests that check warnings.

#include <mutex>
#include <string>
#include <vector>

#include "loom/base/log.hpp"

namespace loom::testsupport {

struct CapturedRecord {
  log::Level level = log::Level::Warn;
  std::string target;
  std::string message;
  bool operator==(const CapturedRecord&) const = default;
};

// Installs a sink that keeps every record up to `max_level`; the previous sink and level come
// back when the capture ends. Captures nest; records may arrive from any thread.
class LogCapture {
 public:
  explicit LogCapture(log::LevelFilter max_level = log::LevelFilter::Trace);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<CapturedRecord> records() const;
  // The messages alone, in order.
  std::vector<std::string> messages() const;
  bool empty() const;

 private:
  mutable std::mutex lock_;
  std::vector<CapturedRecord> records_;
  log::Sink previous_sink_;
  log::LevelFilter previous_level_;
};

}  // namespace loom::testsupport
