#pragma once
// Document metadata of an exported PDF: title, author, subject, keywords and the creation date,
// from the document's core properties, the export's overrides and its privacy setting.
//
// Dates never come from a clock when `SOURCE_DATE_EPOCH` holds a count of seconds: two exports
// of the same document under the same value give the same bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <loom/pdf/writer.hpp>

namespace penloom::doc {
struct Document;
}

namespace penloom::pdf {

struct CoreDate {
  int32_t year = 0;
  uint8_t month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const CoreDate&) const = default;
};

// Reads the date of a core property text ("2023-11-02T10:20:30Z" and its shorter forms); the
// separators are not examined and an offset or fraction after the seconds is ignored.
std::optional<CoreDate> parse_core_date(std::string_view text);

// Seconds since 1970 now: `SOURCE_DATE_EPOCH` when it holds a valid count, else the clock.
std::optional<int64_t> now_seconds();
// The UTC time of a count of seconds as "YYYY-MM-DDTHH:MM:SSZ".
std::string timestamp_text(int64_t seconds);

// The pieces of a list separated by either character, trimmed of white space, empty ones left out.
std::vector<std::string> pdf_split_list(std::string_view text, char32_t a, char32_t b);

struct MetadataOverrides {
  std::optional<std::string> title;
  std::optional<std::string> author;
};

loom::pdf::Metadata build_pdf_metadata(const doc::Document& document, const MetadataOverrides& overrides);

// The document to export: nothing when its `created` text reads as a date (export it as it is),
// else a copy whose `created` is the current time (honouring `SOURCE_DATE_EPOCH`).
std::optional<doc::Document> document_with_creation_date(const doc::Document& document);

}  // namespace penloom::pdf
