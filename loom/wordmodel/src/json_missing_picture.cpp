// The JSON form of a missing picture: three required keys, "part", "story", "reason".
#include "loom/wordmodel/missing_picture.hpp"

namespace loom::wordmodel {

namespace js = loom::json;

inline constexpr js::Field missing_picture_json[] = {
    LOOM_JSON_KEY(MissingPicture, part, "part", req) LOOM_JSON_KEY(MissingPicture, story, "story", req)
    LOOM_JSON_KEY(MissingPicture, reason, "reason", req)};
constexpr js::RecordDesc json_record(const MissingPicture*) {
  return js::record("MissingPicture", missing_picture_json);
}

LOOM_JSON_DEFINE(MissingPicture)

}  // namespace loom::wordmodel
