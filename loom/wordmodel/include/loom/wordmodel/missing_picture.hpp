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

LOOM_JSON_COMPILED(MissingPicture)

}  // namespace loom::wordmodel
