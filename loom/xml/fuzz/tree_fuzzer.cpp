// Feeds arbitrary bytes to the tree builder under a few option sets chosen by the first byte, and
// writes every tree back through the writer, then reads the same bytes as events: any crash, hang
// or sanitizer report is a fault.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "loom/xml/pull_reader.hpp"
#include "loom/xml/tree.hpp"
#include "loom/xml/tree_writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace loom::xml;
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  static const XmlNamespaceTable table = [] {
    XmlNamespaceTable t;
    t.entries = {{"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"}, {"r", "r"}, {"", "u"}};
    t.fallback_prefix = "?";
    return t;
  }();
  XmlReadOptions o;
  o.name_mode = static_cast<XmlNameMode>(mode % 3);
  o.namespace_table = &table;
  o.strict = mode & 0x04;
  o.check_end_tags = mode & 0x08;
  o.keep_cdata = o.keep_comments = o.keep_processing_instructions = mode & 0x10;
  o.drop_whitespace_text = mode & 0x20;
  o.unknown_entities = static_cast<XmlEntityPolicy>((mode >> 6) % 3);
  o.doctype = static_cast<XmlDoctypePolicy>((mode >> 3) % 3);
  o.max_depth = 64;
  o.max_nodes = 10000;
  o.max_attributes_per_element = 64;

  std::vector<std::string> streamed = {"si", "w:p"};
  std::size_t handed = 0;
  auto tree = (mode & 0x80) ? xml_parse_document_streaming(o, input, streamed, [&](XmlDocument&&) { ++handed; })
                            : xml_parse_document(o, input);
  if (tree) {
    std::string out;
    std::vector<std::size_t> positions;
    xml_write_element(tree->root(), out, positions);
    // What the writer produced must read back.
    XmlReadOptions again;
    again.keep_cdata = again.keep_comments = again.keep_processing_instructions = true;
    if (!out.empty() && !xml_parse_document(again, out)) __builtin_trap();
    (void)xml_element_text(tree->root());
    (void)xml_attr_ignoring_prefix(tree->root(), "w:val");
  } else {
    (void)tree.error().message();
  }
  // The same bytes as events, through the reader's own copies.
  XmlPullReader reader(o, input);
  reader.set_report_end_names(mode & 0x01);
  XmlEvent event;
  for (std::size_t events = 0; events < 1'000'000; ++events) {
    auto more = reader.next_into(event);
    if (!more || !*more) break;
  }
  return 0;
}
