#pragma once
// A broken invariant. `panic` throws `Panic`; only the command dispatcher and the PDF export
// guard catch it, and report it as an internal failure of that one operation.

#include <exception>
#include <string>

namespace loom {

class Panic : public std::exception {
 public:
  explicit Panic(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};

[[noreturn]] void panic(std::string message);

}  // namespace loom
