#include "package_builder.hpp"

#include <cstring>
#include <optional>
#include <stdexcept>

#include <zlib.h>

namespace penloom::validate::testing {

std::string document_xml(const std::string& body) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
         "<w:document xmlns:w=\"" + kW + "\" xmlns:r=\"" + kR +
         "\" xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
         " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
         " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
         " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\">"
         "<w:body>" + body + "</w:body></w:document>";
}

PackageBuilder::PackageBuilder() {
  defaults_ = {{"rels", "application/vnd.openxmlformats-package.relationships+xml"}, {"xml", "application/xml"}};
  overrides_ = {{"/word/document.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"}};
  package_rels_ = {{"rId1", "officeDocument", "word/document.xml"}};
  parts_["word/document.xml"] = document_xml("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>");
}

PackageBuilder& PackageBuilder::body(const std::string& xml) {
  parts_["word/document.xml"] = document_xml(xml);
  return *this;
}
PackageBuilder& PackageBuilder::part(const std::string& name, std::string content) {
  parts_[name] = std::move(content);
  return *this;
}
PackageBuilder& PackageBuilder::remove(const std::string& name) {
  parts_.erase(name);
  return *this;
}
PackageBuilder& PackageBuilder::override_type(const std::string& part_name, const std::string& content_type) {
  overrides_.emplace_back(part_name, content_type);
  return *this;
}
PackageBuilder& PackageBuilder::default_type(const std::string& extension, const std::string& content_type) {
  defaults_.emplace_back(extension, content_type);
  return *this;
}
PackageBuilder& PackageBuilder::document_rel(Rel rel) {
  document_rels_.push_back(std::move(rel));
  return *this;
}
PackageBuilder& PackageBuilder::package_rels(std::vector<Rel> rels) {
  package_rels_ = std::move(rels);
  return *this;
}
PackageBuilder& PackageBuilder::content_types_xml(std::string xml) {
  content_types_ = std::move(xml);
  return *this;
}

std::string PackageBuilder::rels_xml(const std::vector<Rel>& rels) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& r : rels) {
    const std::string type = r.type.find("://") == std::string::npos ? std::string(kRelType) + r.type : r.type;
    out += "<Relationship Id=\"" + r.id + "\" Type=\"" + type + "\" Target=\"" + r.target + "\"";
    if (r.external) out += " TargetMode=\"External\"";
    out += "/>";
  }
  return out + "</Relationships>";
}

std::vector<loom::opc::OpcPartToWrite> PackageBuilder::parts() const {
  std::vector<loom::opc::OpcPartToWrite> out;
  auto add = [&](const std::string& name, const std::string& text) {
    out.push_back({name, std::vector<std::uint8_t>(text.begin(), text.end())});
  };
  if (content_types_) {
    add("[Content_Types].xml", *content_types_);
  } else {
    std::string ct = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    for (const auto& [ext, type] : defaults_) ct += "<Default Extension=\"" + ext + "\" ContentType=\"" + type + "\"/>";
    for (const auto& [name, type] : overrides_) ct += "<Override PartName=\"" + name + "\" ContentType=\"" + type + "\"/>";
    add("[Content_Types].xml", ct + "</Types>");
  }
  add("_rels/.rels", rels_xml(package_rels_));
  if (!document_rels_.empty()) add("word/_rels/document.xml.rels", rels_xml(document_rels_));
  for (const auto& [name, text] : parts_) add(name, text);
  return out;
}

std::vector<std::uint8_t> PackageBuilder::build() const {
  const auto parts_list = parts();
  auto written = loom::opc::opc_write_package(parts_list);
  if (!written) throw std::runtime_error("the package writer refused the test package");
  return *written;
}

std::vector<std::uint8_t> raw_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> central;
  auto u16 = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
    v.push_back(x & 0xFF);
    v.push_back((x >> 8) & 0xFF);
  };
  auto u32 = [&](std::vector<std::uint8_t>& v, std::uint32_t x) {
    u16(v, x & 0xFFFF);
    u16(v, x >> 16);
  };
  for (const auto& [name, data] : entries) {
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc =
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    u32(out, 0x04034b50);
    u16(out, 20);
    u16(out, 0x0800);
    u16(out, 0);
    u16(out, 0);
    u16(out, 0x21);
    u32(out, crc);
    u32(out, data.size());
    u32(out, data.size());
    u16(out, name.size());
    u16(out, 0);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), data.begin(), data.end());
    u32(central, 0x02014b50);
    u16(central, 20);
    u16(central, 20);
    u16(central, 0x0800);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0x21);
    u32(central, crc);
    u32(central, data.size());
    u32(central, data.size());
    u16(central, name.size());
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u32(central, 0);
    u32(central, offset);
    central.insert(central.end(), name.begin(), name.end());
  }
  const std::uint32_t cd_offset = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  u32(out, 0x06054b50);
  u16(out, 0);
  u16(out, 0);
  u16(out, entries.size());
  u16(out, entries.size());
  u32(out, central.size());
  u32(out, cd_offset);
  u16(out, 0);
  return out;
}

}  // namespace penloom::validate::testing
