#pragma once
// A library preloaded into the programs a test starts (threadsafe death tests start a fresh copy
// of the test program), so that the child sees it in place of a library of the same name.

#include <optional>
#include <string>

namespace loom::testsupport {

// While it lives, LD_PRELOAD names `path` (made absolute); the environment comes back after.
class Preloaded {
 public:
  explicit Preloaded(const std::string& path);
  ~Preloaded();
  Preloaded(const Preloaded&) = delete;
  Preloaded& operator=(const Preloaded&) = delete;

 private:
  std::optional<std::string> saved_preload_, saved_asan_;
};

}  // namespace loom::testsupport
