#include "loom/testsupport/log_capture.hpp"

namespace loom::testsupport {

LogCapture::LogCapture(log::LevelFilter max_level) {
  previous_sink_ = log::set_sink([this](const log::Record& r) {
    std::lock_guard guard(lock_);
    records_.push_back({r.level, std::string(r.target), std::string(r.message)});
  });
  previous_level_ = log::set_max_level(max_level);
}

LogCapture::~LogCapture() {
  log::set_max_level(previous_level_);
  log::set_sink(std::move(previous_sink_));
}

std::vector<CapturedRecord> LogCapture::records() const {
  std::lock_guard guard(lock_);
  return records_;
}

std::vector<std::string> LogCapture::messages() const {
  std::lock_guard guard(lock_);
  std::vector<std::string> out;
  for (const CapturedRecord& r : records_) out.push_back(r.message);
  return out;
}

bool LogCapture::empty() const {
  std::lock_guard guard(lock_);
  return records_.empty();
}

}  // namespace loom::testsupport
