#pragma once
// Plain text, the format of last resort: any bytes read as a document of one paragraph per line
// (never an error), and every document written as UTF-8 without a byte-order mark, lines joined
// by CR LF, list items led by their markers and table rows as tab-separated cells. The export
// goes product document -> shared model (the bridge) -> flow document -> lines; each step is one
// linear pass.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "loom/flow/lists.hpp"
#include "loom/flow/types.hpp"
#include "penloom/doc/document.hpp"
#include "penloom/formats/outcome.hpp"

namespace penloom::formats {

// Table cells are written out down to this nesting depth; deeper cells give empty text.
inline constexpr std::size_t kTextCellDepthLimit = 8;
// Column spans count at most this many columns.
inline constexpr uint32_t kTextMaxSpan = 63;

// A paragraph costs over a kilobyte in the document model, so a file of bare line ends (10 MB of
// them is ten million lines) would take gigabytes. Past this many paragraphs the remaining lines
// join the last paragraph as line breaks inside it: nothing is lost, and memory stays bounded.
inline constexpr std::size_t kMaxTextParagraphs = 1'000'000;

struct TextImportLimits {
  std::size_t max_paragraphs = kMaxTextParagraphs;
};

doc::Document text_import(std::span<const uint8_t> bytes, const TextImportLimits& limits = {});
doc::Document text_import_with_section(std::span<const uint8_t> bytes, const doc::SectionProps& section);

// The lines of flow blocks, appended to `lines`; `counters` is the list state of this walk.
void flow_blocks_to_text_lines(const loom::flow::FlowBlocks& blocks, std::vector<std::string>& lines,
                               loom::flow::FlowListCounters& counters, std::size_t depth);
// The flow document as text: lines joined by CR LF, no line end after the last.
std::string flow_document_text(const loom::flow::FlowDocument& flow);

// The document as text. The conversion to the shared model is the one step that can refuse a
// document; its message is passed on, as the other export routes do.
loom::Result<Bytes, std::string> text_export(const doc::Document& document);

}  // namespace penloom::formats
