#pragma once
// Builds DOCX packages for the tests: a small well-formed document whose parts a test replaces,
// adds or removes before writing it with the package writer.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "loom/opc/package_writer.hpp"
#include "loom/zip/zip_writer.hpp"

namespace penloom::validate::testing {

inline constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

struct Rel {
  std::string id;
  std::string type;  // a short name of the Transitional namespace, or a whole URI
  std::string target;
  bool external = false;
};

class PackageBuilder {
 public:
  PackageBuilder();

  // The body of word/document.xml, inside <w:body>; namespaces w, r, m, a, w14, mc are declared
  // only when `declare` lists them.
  PackageBuilder& body(const std::string& xml);
  PackageBuilder& part(const std::string& name, std::string content);
  PackageBuilder& remove(const std::string& name);
  PackageBuilder& override_type(const std::string& part_name, const std::string& content_type);
  PackageBuilder& default_type(const std::string& extension, const std::string& content_type);
  PackageBuilder& document_rel(Rel rel);
  PackageBuilder& package_rels(std::vector<Rel> rels);
  // Content types written as given instead of from the declarations.
  PackageBuilder& content_types_xml(std::string xml);

  std::vector<std::uint8_t> build() const;
  // The parts in writing order, as the package writer takes them.
  std::vector<loom::opc::OpcPartToWrite> parts() const;

  static std::string rels_xml(const std::vector<Rel>& rels);

 private:
  std::map<std::string, std::string> parts_;
  std::vector<std::pair<std::string, std::string>> defaults_;
  std::vector<std::pair<std::string, std::string>> overrides_;
  std::vector<Rel> document_rels_;
  std::vector<Rel> package_rels_;
  std::optional<std::string> content_types_;
};

// The namespaces most test bodies use, as attributes of <w:document>.
std::string document_xml(const std::string& body);

// A stored ZIP archive written entry by entry (duplicate names allowed).
std::vector<std::uint8_t> raw_zip(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace penloom::validate::testing
