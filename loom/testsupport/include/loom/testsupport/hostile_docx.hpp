#pragma once
// Hostile WordprocessingML packages built to a size: documents that a generator, a fuzzer or a
// careless program makes large or strange in one direction (thousands of hyperlinks, a style
// chain thousands deep, a table merged down its whole height...). Tests build them at a size that
// runs in a moment, the growth benchmark at doubling sizes, and the fuzz seed writer at a small
// one, so no large document is ever stored. Every package is well-formed and valid enough for
// the reader to take it whole; parts are deflated, so the files stay small.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace loom::testsupport {

enum class HostileShape : uint8_t {
  hyperlinks,         // n paragraphs, each a hyperlink with its own external relationship
  root_attributes,    // package roots ([Content_Types].xml, _rels/.rels) with n attributes each
  style_chains,       // n paragraph styles each based on the one before, with linked character styles
  paragraphs,         // n one-word paragraphs
  merged_table,       // n rows of 100 columns, the first merged down the whole table
  nested_tables,      // n copies of a table nested 80 deep
  crossing_bookmarks, // n bookmarks, each ending after the next one starts
  comments,           // n comments, each on its own paragraph
  revisions,          // n paragraphs, each with an insertion and a deletion
  fonts,              // n fonts in the font table, one run in each
  content_controls,   // n paragraphs, each a run-level content control
  footnotes,          // n paragraphs, each with its own footnote
  headers,            // n sections, each with its own header part
  sections,           // n paragraphs, each ending a section
};

struct HostileShapeInfo {
  HostileShape shape;
  std::string_view name;
};
// Every shape with its name, in declaration order.
std::span<const HostileShapeInfo> hostile_shapes();

// The package of `shape` at size `n`.
std::vector<uint8_t> hostile_docx(HostileShape shape, uint32_t n);

}  // namespace loom::testsupport
