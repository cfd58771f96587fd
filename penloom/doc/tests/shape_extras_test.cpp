// Shape property records: their JSON forms (what is left out, the fill's two shapes, presets and
// custom dashes) and the dash and warp helpers.

#include "penloom/doc/shape_extras.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "penloom/doc/content_json.hpp"
#include "penloom/doc/shape_extras_json.hpp"

namespace penloom::doc {
namespace {

namespace lj = loom::json;

template <class T> void round_trip(const T& v) {
  auto back = lj::from_text<T>(lj::to_compact(v));
  ASSERT_TRUE(back) << back.error().message() << " in " << lj::to_compact(v);
  EXPECT_TRUE(*back == v) << lj::to_compact(v);
}

TEST(DocShapeExtras, FillForms) {
  Fill opaque{SolidFill{{1, 2, 3}, 0}};
  EXPECT_EQ(lj::to_compact(opaque), "[1,2,3]");
  Fill clear{SolidFill{{1, 2, 3}, 0.5f}};
  EXPECT_EQ(lj::to_compact(clear), R"({"type":"solid","color":[1,2,3],"transparency":0.5})");
  Gradient g;
  g.stops = {GradStop{0, {0, 0, 0}, 0}, GradStop{1, {255, 255, 255}, 0}};
  g.kind = LinearGradient{90, true};
  Fill grad{loom::Owned<Gradient>(g)};
  EXPECT_EQ(lj::to_compact(grad),
            R"({"type":"gradient","stops":[{"pos":0.0,"color":[0,0,0],"transparency":0.0},{"pos":1.0,"color":[255,255,255],"transparency":0.0}],"kind":{"type":"linear","angle":90.0,"scaled":true},"rotWithShape":false})");
  g.kind = PathGradient{PathShape::rect, {0.5f, 0.5f, 0.5f, 0.5f}};
  g.flip = GradientFlip::xy;
  g.tile = std::array<float, 4>{0, 0, 1, 1};
  Fill path{loom::Owned<Gradient>(g)};
  std::string text = lj::to_compact(path);
  EXPECT_NE(text.find(R"("kind":{"type":"path","shape":"rect","focus":[0.5,0.5,0.5,0.5]})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("flip":"xy")"), std::string::npos);
  for (const Fill& f : {opaque, clear, grad, path}) round_trip(f);
  EXPECT_FALSE(lj::from_text<Fill>(R"({"type":"pattern"})"));
  CanvasStyle none;
  EXPECT_EQ(lj::to_compact(none), R"({"fill":null,"stroke":null,"strokeWidth":0.0})");
}

TEST(DocShapeExtras, ShapeExtraKeys) {
  EXPECT_EQ(lj::to_compact(ShapeExtra{}), "{}");
  ShapeExtra arrow;
  arrow.arrowStart = true;
  EXPECT_EQ(lj::to_compact(arrow), R"({"arrowStart":true})");
  ShapeExtra full;
  full.id = 7;
  full.warp = TextWarp{"textArchUp", {}};
  full.start = ConnEnd{3, 1};
  full.endStyle = ArrowStyle{ArrowKind::oval, ArrowSize::large, ArrowSize::small};
  full.cap = LineCap::round;
  full.dash = LineDash{DashPreset::longDash};
  full.outlineFill = Fill{SolidFill{{9, 9, 9}, 0}};
  full.hr = HorizontalRule{50, Align::center, true};
  std::string text = lj::to_compact(full);
  EXPECT_NE(text.find(R"("warp":{"preset":"textArchUp"})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("cap":"round")"), std::string::npos);
  EXPECT_NE(text.find(R"("dash":"longDash")"), std::string::npos);
  EXPECT_EQ(text.find("startStyle"), std::string::npos);
  round_trip(full);
  ShapeExtra custom;
  custom.dash = LineDash{std::vector<std::pair<uint32_t, uint32_t>>{{300000, 100000}}};
  EXPECT_EQ(lj::to_compact(custom), R"({"dash":{"custom":[[300000,100000]]}})");
  round_trip(custom);
  TextWarp warp{"w", {{"adj", -5}, {"adj", 9}}};
  round_trip(warp);
  EXPECT_EQ(warp_adjustment(warp, "adj"), -5);
  EXPECT_FALSE(warp_adjustment(warp, "ADJ"));
}

TEST(DocShapeExtras, ShapeCarriesItsExtras) {
  object::Shape plain;
  EXPECT_EQ(lj::to_compact(plain).find("extra"), std::string::npos);
  object::Shape line;
  line.extra.arrowEnd = true;
  line.extra.end = ConnEnd{4, 2};
  std::string text = lj::to_compact(line);
  EXPECT_TRUE(text.ends_with(R"("extra":{"end":{"id":4,"site":2},"arrowEnd":true}})")) << text;
  round_trip(line);
}

TEST(DocShapeExtras, CustomDashLengths) {
  using P = std::vector<std::pair<uint32_t, uint32_t>>;
  EXPECT_EQ(custom_dash_lengths(P{{300000, 100000}}, 2), (std::vector<float>{6, 2}));
  EXPECT_EQ(custom_dash_lengths(P{{300000, 100000}}, 0.1f), (std::vector<float>{0.75f, 0.25f}));
  EXPECT_EQ(custom_dash_lengths(P{{0, 0}}, 1), (std::vector<float>{0.01f, 0.01f}));
  EXPECT_EQ(custom_dash_lengths(P(100, {1, 1}), 1).size(), 128u);
  EXPECT_EQ(custom_dash_lengths(P{{100000, 100000}}, NAN), (std::vector<float>{0.75f, 0.75f}));
  EXPECT_EQ(custom_dash_lengths(P{{UINT32_MAX, 1}}, 200)[0], 20000.0f);
}

}  // namespace
}  // namespace penloom::doc

namespace penloom::doc {
namespace {

TEST(DocLineDash, PresetNamesAndSegments) {
  EXPECT_EQ(LineDash::from_preset_name("lgDashDot"), LineDash{DashPreset::longDashDot});
  for (std::string_view solid : {"LgDashDot", "longDash", "", "solid"})
    EXPECT_EQ(LineDash::from_preset_name(solid), LineDash{DashPreset::solid}) << solid;
  LineDash dash{DashPreset::dash};
  EXPECT_EQ(dash.segments(2), (std::vector<float>{8, 6}));
  EXPECT_EQ(dash.segments(0), (std::vector<float>{1, 0.75f}));
  EXPECT_EQ(dash.segments(INFINITY), (std::vector<float>{3, 2.25f}));
  EXPECT_TRUE(LineDash{}.segments(2).empty());
  LineDash custom{std::vector<std::pair<uint32_t, uint32_t>>{{50000, 100000}}};
  EXPECT_EQ(custom.segments(4), (std::vector<float>{2, 4}));
  LineDash many{std::vector<std::pair<uint32_t, uint32_t>>(100, {1, 1})};
  EXPECT_EQ(many.segments(1).size(), 128u);
}

TEST(DocLineDash, FeatherRings) {
  EXPECT_EQ(feather_rings(0, 0.2f, 1), (std::vector<std::pair<float, float>>{{0.1f, 1}}));
  auto three = feather_rings(0, 3, 1);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_FLOAT_EQ(three[0].first, 2.5f);
  EXPECT_FLOAT_EQ(three[0].second, 1.0f / 3);
  EXPECT_FLOAT_EQ(three[1].first, 1.5f);
  EXPECT_FLOAT_EQ(three[1].second, 0.5f);
  EXPECT_FLOAT_EQ(three[2].first, 0.5f);
  EXPECT_FLOAT_EQ(three[2].second, 1);
  EXPECT_EQ(feather_rings(0, 30, 1).size(), 12u);
  EXPECT_TRUE(feather_rings(0, 3, 0).empty());
  EXPECT_TRUE(feather_rings(0, 3, NAN).empty());
  EXPECT_FLOAT_EQ(feather_rings(999.9f, 5000, 1)[0].first, (999.9f + 1000) / 2);
}

}  // namespace
}  // namespace penloom::doc
