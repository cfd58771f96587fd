#pragma once
// Helpers for package tests: packages built in memory.

#include <string>
#include <utility>
#include <vector>

#include "loom/opc/opc.hpp"
#include "loom/testsupport/log_capture.hpp"

namespace loom::opc::test {

std::vector<uint8_t> bytes_of(std::string_view s);
std::string text_of(const PartBytes& bytes);
std::string text_of(const loom::zip::ByteBuffer& bytes);

// A package written by our writer from (name, text) pairs, in order.
std::vector<uint8_t> package_of(const std::vector<std::pair<std::string, std::string>>& parts);

using loom::testsupport::LogCapture;

std::string rels_xml(const std::vector<std::string>& relationship_elements);

}  // namespace loom::opc::test
