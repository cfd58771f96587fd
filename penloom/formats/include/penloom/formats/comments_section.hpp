#pragma once
// The closing "Comments" section of text, HTML and Markdown exports: every top-level comment
// with its author, the passage it is anchored to, its text and its replies. Bounded: 64 ranges
// open at once, 200 characters of anchor, 200 replies per comment, 5,000 entries, parent chains
// of 64 steps.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "penloom/doc/document.hpp"
#include "penloom/formats/outcome.hpp"

namespace penloom::formats {

inline constexpr std::size_t kMaxOpenCommentRanges = 64;
inline constexpr std::size_t kMaxAnchorChars = 200;
inline constexpr std::size_t kMaxCommentReplies = 200;
inline constexpr std::size_t kMaxCommentEntries = 5000;
inline constexpr std::size_t kMaxParentSteps = 64;

struct CommentEntry {
  std::string author;
  std::string anchor;
  std::string text;
  std::vector<std::pair<std::string, std::string>> replies;  // (author, text)
  friend bool operator==(const CommentEntry&, const CommentEntry&) = default;
};

std::string comment_author_display(std::string_view author);
std::string comment_plain_text(const doc::Document& document, uint32_t part);
std::vector<CommentEntry> comments_collect_entries(const doc::Document& document);
// `kind` is compared exactly: "txt"/"text", "htm"/"html"/"xhtml", "md"/"markdown".
Bytes comments_append_section(std::string_view kind, const doc::Document& document, Bytes output);

// The escapes the section uses for its values.
std::string html_escape_text(std::string_view text);
std::string markdown_escape_text(std::string_view text, bool strict);

}  // namespace penloom::formats
