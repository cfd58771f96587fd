#pragma once
// Pictures the document's reader could not take over, kept for the strict export report: a
// bounded list, the number of such pictures including those past the list, and whether the list
// was cut. The record and its JSON form match the shared model's, key for key.

#include <cstdint>
#include <string>
#include <vector>

#include "loom/base/enum_names.hpp"
#include "loom/json/record.hpp"
#include "penloom/doc/strict_reason.hpp"

namespace penloom::doc {

// JSON names of the reasons (capitalised, unlike the report's own snake-case codes).
using StrictPictureReason = StrictReason;
LOOM_ENUM_NAMES(StrictReason, "StrictPictureReason", "MissingPart", "ExternalTarget", "LinkOnly", "Undecodable",
                "UnsupportedFormat");

struct MissingPicture {
  std::string part;   // the package part that should hold the picture
  std::string story;  // the story it stands in ("word/header2.xml", "body", "text box", ... or empty)
  StrictPictureReason reason = StrictPictureReason::MissingPart;
  friend bool operator==(const MissingPicture&, const MissingPicture&) = default;
};

struct MissingPictures {
  std::vector<MissingPicture> entries;
  uint64_t total = 0;
  bool truncated = false;
  friend bool operator==(const MissingPictures&, const MissingPictures&) = default;
};

LOOM_JSON_COMPILED(MissingPicture)

}  // namespace penloom::doc
