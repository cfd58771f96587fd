#include "opc_test_util.hpp"

namespace loom::opc::test {

std::vector<uint8_t> bytes_of(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }
std::string text_of(const PartBytes& bytes) { return std::string(bytes->begin(), bytes->end()); }
std::string text_of(const loom::zip::ByteBuffer& bytes) { return std::string(bytes.text()); }

std::vector<uint8_t> package_of(const std::vector<std::pair<std::string, std::string>>& parts) {
  std::vector<OpcPartToWrite> list;
  for (const auto& [name, text] : parts) list.push_back({name, bytes_of(text)});
  auto bytes = opc_write_package(list);
  return bytes ? *bytes : std::vector<uint8_t>{};
}

std::string rels_xml(const std::vector<std::string>& elements) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& e : elements) xml += e;
  return xml + "</Relationships>";
}

}  // namespace loom::opc::test
