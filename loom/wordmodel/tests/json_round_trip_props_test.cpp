// Round trips of the property records, fills and colours with every field set.
#include "json_round_trip.hpp"

namespace {

using loom::wordmodel::round_trip::expect_full_round_trip;
using loom::wordmodel::round_trip::expect_round_trip;
namespace wm = loom::wordmodel;
namespace js = loom::json;
namespace sm = loom::wordmodel::samples;

TEST(WordmodelJsonRoundTrip, PropertyFamilyWithEveryFieldSet) {
  expect_full_round_trip(sm::border(1), "Border");
  expect_full_round_trip(sm::borders(), "Borders");
  expect_full_round_trip(wm::TabStop{36, wm::TabAlign::Decimal, wm::TabLeader::Dot}, "TabStop");
  expect_round_trip(wm::LineSpacing{wm::LineSpacingRule::Exactly, 12}, "LineSpacing");
  expect_full_round_trip(*sm::para_props().frame, "TextFrame");
  expect_full_round_trip(wm::NumRef{3, 2}, "NumRef");
  expect_full_round_trip(wm::NumChange{4, "1.\"a\""}, "NumChange");
  expect_full_round_trip(*sm::char_props(2).fmtChange, "PropChange<CharProps> nested");
  expect_full_round_trip(sm::text_effects(), "TextEffects");
  expect_full_round_trip(wm::Ligatures{true, true, false, true}, "Ligatures");
  expect_full_round_trip(*sm::char_props().eastAsianLayout, "EastAsianLayout");
  expect_full_round_trip(sm::char_props(2), "CharProps");
  expect_full_round_trip(sm::para_props(2), "ParaProps");
  expect_full_round_trip(sm::table_props(), "TableProps");
  expect_full_round_trip(sm::row_props(), "RowProps");
  expect_full_round_trip(sm::cell_props(), "CellProps");
  expect_full_round_trip(sm::section_props(2), "SectionProps");
  expect_full_round_trip(sm::content_control(), "ContentControl");
  expect_round_trip(sm::gradient_fill(), "Fill (gradient)", false);
  expect_round_trip(wm::Fill::solid({1, 2, 3}, 40), "Fill (translucent)", false);
  expect_round_trip(wm::Fill::solid({1, 2, 3}), "Fill (opaque)", false);
  expect_round_trip(wm::Color::of({1, 2, 3}), "Color", false);
  expect_round_trip(wm::Color::automatic(), "Color auto", false);
}

}  // namespace
