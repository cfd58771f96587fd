#pragma once
// The fonts embedded in a package that was read: the kept font table's embed elements, each
// face's kept part de-obfuscated with its font key. Bounded in count and bytes; what cannot be
// read is left out with a warning (target "loom_docx::fonts"), never an error.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "loom/wordmodel/document.hpp"

namespace loom::docx {

struct EmbeddedFont {
  std::string name;
  std::vector<uint8_t> data;
};

struct KeptRelationship {
  std::string id, type, target;
  bool external = false;
};
struct KeptPartRecord {
  std::string content_type;
  std::vector<KeptRelationship> rels;
};
// The kept part records of "penloom:embedded.parts": "P" lines list parts, "R" lines their
// relationships.
std::map<std::string, KeptPartRecord> kept_parts_parse(std::string_view text);

std::vector<EmbeddedFont> docx_read_embedded_fonts(const wordmodel::WordDocument& doc);

}  // namespace loom::docx
