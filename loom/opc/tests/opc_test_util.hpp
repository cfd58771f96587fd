#pragma once
// Helpers for package tests: packages built in memory and captured warnings.

#include <string>
#include <utility>
#include <vector>

#include "loom/opc/opc.hpp"

namespace loom::opc::test {

std::vector<uint8_t> bytes_of(std::string_view s);
std::string text_of(const PartBytes& bytes);
std::string text_of(const loom::zip::ByteBuffer& bytes);

// A package written by our writer from (name, text) pairs, in order.
std::vector<uint8_t> package_of(const std::vector<std::pair<std::string, std::string>>& parts);

// Collects the warnings written while it lives.
class WarningCapture {
 public:
  WarningCapture();
  ~WarningCapture();
  WarningCapture(const WarningCapture&) = delete;
  WarningCapture& operator=(const WarningCapture&) = delete;
  std::vector<std::pair<std::string, std::string>> warnings;  // (target, message)
  std::vector<std::string> messages() const;

 private:
  WarningSink previous_;
};

std::string rels_xml(const std::vector<std::string>& relationship_elements);

}  // namespace loom::opc::test
