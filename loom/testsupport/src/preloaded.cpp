#include "loom/testsupport/preloaded.hpp"

#include <cstdlib>
#include <filesystem>

namespace loom::testsupport {

namespace {

std::optional<std::string> get(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

void put_back(const char* name, const std::optional<std::string>& value) {
  if (value) ::setenv(name, value->c_str(), 1);
  else ::unsetenv(name);
}

}  // namespace

Preloaded::Preloaded(const std::string& path) : saved_preload_(get("LD_PRELOAD")), saved_asan_(get("ASAN_OPTIONS")) {
  ::setenv("LD_PRELOAD", std::filesystem::absolute(path).c_str(), 1);
  // A sanitized build wants its runtime first among the preloaded libraries.
  std::string asan = saved_asan_ ? *saved_asan_ + ":" : std::string();
  ::setenv("ASAN_OPTIONS", (asan + "verify_asan_link_order=0").c_str(), 1);
}

Preloaded::~Preloaded() {
  put_back("LD_PRELOAD", saved_preload_);
  put_back("ASAN_OPTIONS", saved_asan_);
}

}  // namespace loom::testsupport
