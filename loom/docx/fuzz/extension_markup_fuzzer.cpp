// Extension markup capture over arbitrary XML: every grandchild of the root is captured with its
// two ancestors, and each read of the comments-extensible attributes ends.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/docx/extension_markup.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  loom::xml::XmlReadOptions options = loom::xml::xml_default_options();
  options.max_bytes = 1 << 20;
  options.max_depth = 256;
  options.name_mode = loom::xml::XmlNameMode::AsWritten;
  options.keep_namespace_declarations = true;
  options.keep_cdata = true;
  auto doc = loom::xml::xml_parse_document(options, std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  const auto root = doc->root();
  loom::docx::NamespaceScope scope;
  loom::docx::push_scope_declarations(scope, root);
  for (const auto n : root.children()) {
    const auto entry = n.element();
    if (!entry) continue;
    (void)loom::docx::cex_attribute(entry, scope, "durableId");
    for (const auto m : entry.children())
      if (const auto sub = m.element()) {
        const loom::xml::XmlElement ancestors[] = {root, entry};
        (void)loom::docx::capture_extension_markup(sub, ancestors, 1 << 20);
      }
  }
  return 0;
}
