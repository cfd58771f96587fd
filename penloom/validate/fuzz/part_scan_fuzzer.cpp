// The scan of one XML part over any text and any role: it ends with its facts, never a crash.
// The first byte chooses the part's role and name.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/base/panic.hpp"
#include "part_scan.hpp"
#include "text_decoding.hpp"

using namespace penloom::validate;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t selector = data[0];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  ValidationLimits limits;
  limits.max_xml_depth = 64;
  limits.max_xml_events = 20'000;
  limits.max_facts = 50;
  ReportBuilder report(limits);
  const std::uint8_t kind = selector % 9;
  const std::uint8_t flags = static_cast<std::uint8_t>(selector & 0x7F);
  const char* name = (selector & 0x80) ? "word/_rels/document.xml.rels" : "word/document.xml";
  const PartScanResult result = scan_xml_part(name, text, kind, flags, report);
  for (const auto& list : result.facts.ids) {
    if (list.size() > limits.max_facts) loom::panic("a fact list is over its budget");
  }
  (void)first_forbidden_character(text);
  (void)classify_doctype(text);
  (void)expand_doctype_entities(text);
  (void)decode_xml_part(std::span<const std::uint8_t>(data, size));
  return 0;
}
