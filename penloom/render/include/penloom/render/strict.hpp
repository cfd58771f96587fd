#pragma once
// The strict check of a page about to be written: characters that no font can draw (glyph runs
// that fell back to glyph 0) and pictures that cannot be shown (missing from the media store,
// undecodable, of an unsupported format), merged with the pictures the document could not take
// over when it was read. Both lists are capped at 256 entries; the totals count everything.

#include <cstdint>
#include <string>
#include <vector>

#include "penloom/doc/document.hpp"
#include "penloom/render/page.hpp"

namespace penloom::render {

inline constexpr size_t STRICT_LIST_LIMIT = 256;

struct MissingGlyph {
  uint32_t cp = 0;
  uint64_t count = 0;
};

struct StrictReport {
  std::vector<MissingGlyph> missing_glyphs;  // ascending by code point
  std::vector<doc::MissingPicture> missing_pictures;
  uint64_t total_missing_glyphs = 0;
  uint64_t total_missing_pictures = 0;
  bool glyphs_truncated = false;
  bool pictures_truncated = false;

  bool failed() const {
    return !missing_glyphs.empty() || !missing_pictures.empty() || glyphs_truncated || pictures_truncated;
  }
};

// The findings on the given pages (their display lists), with the document's own record.
StrictReport strict_report_build(const doc::Document& document, const std::vector<const RenderPage*>& pages);
// At most two messages, glyphs first.
std::vector<std::string> strict_message_lines(const StrictReport& report);
// "strict: " and the messages joined with "; ".
std::string strict_refusal_message(const StrictReport& report);
// The words of a reason's JSON name ("missing_part" -> "missing part"); other texts unchanged.
std::string strict_reason_words(std::string_view name);
const char* strict_reason_name(doc::StrictPictureReason reason);

}  // namespace penloom::render
