#pragma once
// Pictures a reader could not take over (a part missing from the package, an outside target, a
// linked-only or undecodable picture, a format without a decoder), kept with the document so the
// strict export report can list them. The list is bounded by its reader; `total` also counts the
// pictures past that bound and `truncated` says the list was cut.

#include <cstdint>
#include <string>
#include <vector>

#include "loom/base/enum_names.hpp"
#include "loom/json/record.hpp"

namespace loom::wordmodel {

enum class StrictPictureReason : uint8_t { MissingPart, ExternalTarget, LinkOnly, Undecodable, UnsupportedFormat };
LOOM_ENUM_NAMES(StrictPictureReason, "StrictPictureReason", "MissingPart", "ExternalTarget", "LinkOnly",
                "Undecodable", "UnsupportedFormat");

struct MissingPicture {
  std::string part;   // the package part that should hold the picture
  std::string story;  // the story it stands in ("word/header2.xml", "body", "text box", ... or empty)
  StrictPictureReason reason = StrictPictureReason::MissingPart;
  friend bool operator==(const MissingPicture&, const MissingPicture&) = default;
};

struct PictureIssues {
  std::vector<MissingPicture> entries;
  uint64_t total = 0;
  bool truncated = false;
  friend bool operator==(const PictureIssues&, const PictureIssues&) = default;
};

// Entries kept in a picture-issue list; the texts of an entry are cut to this many characters.
inline constexpr std::size_t kMaxPictureIssues = 256;
inline constexpr std::size_t kMaxPictureIssueChars = 1024;

// Adds one picture that could not be taken over: its texts cut to their first 1024 characters,
// kept when it is new and the list holds fewer than 256 entries, always counted.
void picture_issues_add(PictureIssues& list, MissingPicture entry);

LOOM_JSON_COMPILED(MissingPicture)

}  // namespace loom::wordmodel
