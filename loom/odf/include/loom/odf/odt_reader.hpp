#pragma once
// The OpenDocument text reader: `.odt` and `.ott` packages into the shared model.
//
// What it guarantees: the package is opened under fixed limits (20,000 entries, 256 MiB per part,
// 2 GiB read in all) and refused with a clear message when it is not a text document; every part
// is read once through one XML event pump, no element tree is built; style chains are followed at
// most 64 levels deep and a cycle ends the chain; repeated table rows and columns, spaces and list
// depth are all capped. Nothing in a package makes it crash, hang or allocate from a declared size.
// Cost: one pass over styles.xml, content.xml and meta.xml.
//
// Text, paragraph and heading styles, spans, links, bookmarks, lists, tables (spanned and covered
// cells, column widths), page layouts and master pages (sections, headers and footers) and the
// document's metadata are read. Notes, comments, fields, indexes' sources, tracked changes, frames
// and forms are passed over whole.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::odf {

struct OdtPackageLimits {
  uint64_t max_entries = 20000;
  uint64_t max_part = 268435456;    // one part, uncompressed
  uint64_t max_total = 2147483648;  // everything read during one open
};

inline constexpr std::string_view kOdtMediaType = "application/vnd.oasis.opendocument.text";

// The parts the reader works on, fetched from the package.
struct OdtPackageParts {
  std::vector<uint8_t> content;
  std::optional<std::vector<uint8_t>> styles, settings, meta, manifest;
};

// Opens the package and fetches its parts; errors read "ODT: ...".
Result<OdtPackageParts, std::string> odt_open_package(std::span<const uint8_t> bytes,
                                                      const OdtPackageLimits& limits = {});

// True when the bytes are a ZIP package whose first entry is a `mimetype` naming a text document.
bool odt_sniff(std::span<const uint8_t> bytes);

// The whole document. `defaults` gives the page when the package defines no page layout.
Result<wordmodel::WordDocument, std::string> odt_read_document(std::span<const uint8_t> bytes,
                                                               const wordmodel::SectionProps& defaults);
// The same with US Letter and one-inch margins as the fallback page.
Result<wordmodel::WordDocument, std::string> odt_read_document_with_defaults(std::span<const uint8_t> bytes);

}  // namespace loom::odf
