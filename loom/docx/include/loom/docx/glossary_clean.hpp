#pragma once
// Cleaning one kept XML part of a glossary of personal information and dates, everything else
// coming out byte for byte as read.

#include <optional>
#include <string>
#include <string_view>

namespace loom::docx {

// The cleaned bytes; nothing when the part cannot be cleaned (UTF-16 or NUL bytes, malformed
// XML, input ending inside a left-out element).
std::optional<std::string> docx_clean_kept_xml(std::string_view bytes, bool remove_personal, bool remove_dates);
// Whether a kept part is cleaned as XML: its name ends in "xml", or in ".xml" in any case.
bool docx_kept_part_is_xml(std::string_view name);

}  // namespace loom::docx
