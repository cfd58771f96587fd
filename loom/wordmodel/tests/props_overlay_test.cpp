// Overlays, merges and differences of the property records, over records with every field set:
// a member missing from the rows that list the records' keys shows up here as a field not taken.
#include <gtest/gtest.h>

#include "json_samples.hpp"
#include "loom/wordmodel/json/props.hpp"

namespace {

namespace wm = loom::wordmodel;
namespace samples = loom::wordmodel::samples;

TEST(WordmodelPropsOverlay, EveryCharFieldReachesTheOverlays) {
  const wm::CharProps full = samples::char_props();
  wm::CharProps empty;
  empty.apply(full);
  EXPECT_EQ(empty, full);

  wm::CharProps target = full;
  target.apply(wm::CharProps{});
  EXPECT_EQ(target, full);

  EXPECT_EQ(wm::wordmodel_merge_char_props_json(wm::CharProps{}, full), full);
  EXPECT_EQ(wm::wordmodel_merge_char_props_json(full, wm::CharProps{}), full);
  EXPECT_EQ(wm::wordmodel_char_props_difference(full, wm::CharProps{}), full);
  EXPECT_TRUE(wm::wordmodel_char_props_difference(full, full).is_empty());
}

TEST(WordmodelPropsOverlay, EveryCharFieldInheritedIsDroppedButEffectsAndChangeStay) {
  const wm::CharProps full = samples::char_props();
  ASSERT_TRUE(full.fmtChange && full.textEffects && full.link);
  EXPECT_EQ(full.without_inherited(wm::CharProps{}), full);

  wm::CharProps kept;
  kept.textEffects = full.textEffects;
  kept.fmtChange = full.fmtChange;
  EXPECT_EQ(full.without_inherited(full), kept);

  // A member that differs from the base stays, the others go.
  wm::CharProps base = full;
  base.kern = *full.kern + 1;
  base.underlineColor = wm::Rgb{9, 9, 9};
  const wm::CharProps r = full.without_inherited(base);
  EXPECT_EQ(r.kern, full.kern);
  EXPECT_EQ(r.underlineColor, full.underlineColor);
  EXPECT_FALSE(r.bold || r.style || r.eastAsianLayout || r.font || r.link);
}

TEST(WordmodelPropsOverlay, EveryParaFieldReachesTheOverlaysButChangesAndListItemStay) {
  const wm::ParaProps full = samples::para_props();
  ASSERT_TRUE(full.numChange && full.fmtChange && full.listItem);
  wm::ParaProps empty;
  empty.apply(full);
  wm::ParaProps expected = full;
  expected.numChange.reset();
  expected.fmtChange.reset();
  expected.listItem.reset();
  EXPECT_EQ(empty, expected);

  // The key-by-key merge has no such exceptions.
  EXPECT_EQ(wm::wordmodel_overlay_para_props_json(wm::ParaProps{}, full), full);
  EXPECT_EQ(wm::wordmodel_para_props_difference(full, wm::ParaProps{}), full);
  EXPECT_TRUE(wm::wordmodel_para_props_difference(full, full).is_empty());
}

TEST(WordmodelPropsOverlay, DifferenceKeepsWhatDiffersOrOnlyTheFirstSets) {
  wm::CharProps a;
  a.bold = true;
  a.size = 12;
  a.border = wm::Border{wm::BorderStyle::Single, 1, std::nullopt, 0};
  wm::CharProps b;
  b.bold = true;
  b.size = 11;
  b.italic = true;
  b.border = wm::Border{wm::BorderStyle::Single, 2, std::nullopt, 0};
  wm::CharProps d = wm::wordmodel_char_props_difference(a, b);
  EXPECT_FALSE(d.bold);
  EXPECT_EQ(d.size, 12.0f);
  EXPECT_FALSE(d.italic);  // only the second sets it
  EXPECT_EQ(d.border, a.border);  // sub-records compare whole
}

}  // namespace
