// The JSON form of a missing picture: three required keys, "part", "story", "reason".
#include "penloom/doc/missing_picture.hpp"

namespace penloom::doc {

namespace lj = loom::json;

inline constexpr lj::Field missing_picture_json[] = {
    LOOM_JSON_KEY(MissingPicture, part, "part", req) LOOM_JSON_KEY(MissingPicture, story, "story", req)
    LOOM_JSON_KEY(MissingPicture, reason, "reason", req)};
constexpr lj::RecordDesc json_record(const MissingPicture*) {
  return lj::record("MissingPicture", missing_picture_json);
}

LOOM_JSON_DEFINE(MissingPicture)

}  // namespace penloom::doc
