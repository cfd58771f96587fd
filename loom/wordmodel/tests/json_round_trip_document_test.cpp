// Round trips of numbering, settings and the document's other records with every field set.
#include "json_round_trip.hpp"

namespace {

using loom::wordmodel::round_trip::expect_full_round_trip;
using loom::wordmodel::round_trip::expect_round_trip;
namespace wm = loom::wordmodel;
namespace js = loom::json;
namespace sm = loom::wordmodel::samples;

TEST(WordmodelJsonRoundTrip, DocumentFamilyWithEveryFieldSet) {
  expect_full_round_trip(sm::level(), "Level");
  expect_full_round_trip(sm::numbering().abstracts[0], "AbstractNum");
  expect_full_round_trip(sm::numbering().nums[0], "Num");
  expect_full_round_trip(sm::numbering(), "Numbering");
  expect_round_trip(wm::Zoom{150, "pageWidth"}, "Zoom");
  expect_full_round_trip(sm::settings(), "Settings");
  expect_round_trip(wm::Settings{}, "default Settings");
  expect_full_round_trip(sm::core_props(), "CoreProps");
  expect_full_round_trip(sm::comment(), "Comment");
  expect_full_round_trip(sm::revision(), "Revision");
  expect_full_round_trip(sm::source(), "Source");
  expect_full_round_trip(sm::custom_prop(), "CustomProp");
  expect_full_round_trip(sm::building_block(), "BuildingBlock");
}

}  // namespace
