#pragma once
// Content sniffing: what a file's first bytes show, whatever its name says. Every test looks at
// a bounded prefix (8 bytes of signatures, 4,096 bytes for HTML and MIME, 65,536 bytes for
// text), so sniffing costs the same for a file of any size.

#include <span>
#include <string_view>

namespace penloom::engine {

// "zip", "ole", "rtf", "xml" (single-file Word XML), "html", "mht", or empty.
std::string_view sniff_kind(std::span<const char> bytes);
bool looks_like_html(std::span<const char> bytes);
bool looks_like_word_xml(std::span<const char> bytes);
bool looks_like_mime(std::span<const char> bytes);
bool looks_like_text(std::span<const char> bytes);

}  // namespace penloom::engine
