#pragma once
// Web archives (MHTML: a MIME multipart/related message holding a page and what it refers to):
// recognition, and reading into a document through the page's HTML with its resources served
// from the message's own parts, or as plain text when the message carries no page. Only the
// first 1 GiB of a file is parsed; resources share a 1 GiB budget per import.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/base/arc.hpp"
#include "penloom/formats/mime.hpp"
#include "penloom/formats/outcome.hpp"

namespace penloom::formats {

inline constexpr std::size_t kMhtmlSniffBytes = 4096;
inline constexpr uint64_t kMhtmlInputCap = 1'073'741'824;
inline constexpr uint64_t kMhtmlResourceBudget = 1'073'741'824;

using SharedBytes = loom::Arc<std::vector<uint8_t>>;
using ResourceResolver = std::function<std::optional<SharedBytes>(std::string_view reference)>;

bool formats_sniff_mhtml(std::span<const uint8_t> bytes);
loom::Result<doc::Document, std::string> formats_read_mhtml(std::span<const uint8_t> bytes, const doc::SectionProps& section);
// The same with a US Letter page, 72 pt margins, header and footer at 36 pt.
loom::Result<doc::Document, std::string> formats_read_mhtml_default_page(std::span<const uint8_t> bytes);

// The resolver handed to the page's importer: references found through the index, within the
// budget (which it lowers); a multipart part gives empty bytes.
ResourceResolver mhtml_resource_lookup(const MimeLocationIndex& index, std::string base, uint64_t& budget);

// The section of a new document read from a format without its own page setup when no section
// is given: US Letter, 72 pt margins, header and footer 36 pt.
doc::SectionProps flow_default_page();

}  // namespace penloom::formats
