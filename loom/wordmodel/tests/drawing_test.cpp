#include <gtest/gtest.h>

#include <cmath>

#include "loom/json/value.hpp"
#include "loom/wordmodel/drawing.hpp"
#include "loom/wordmodel/fingerprint.hpp"
#include "loom/wordmodel/inline_object.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/props.hpp"
#include "loom/wordmodel/text_effects.hpp"
#include "loom/wordmodel/utilities.hpp"

namespace wm = loom::wordmodel;
namespace js = loom::json;

namespace {

TEST(WordmodelDrawing, ClampGeometry) {
  wm::Freeform f;
  f.w = -5;
  f.h = 2000000;
  f.alpha = std::nanf("");
  f.paths.resize(300, wm::FreePath{{{0, 0}}, false});
  f.paths[0].pts = {{3e6f, std::nanf("")}, {3e6f, -3e6f}};
  f.paths[1].pts.assign(6000, {1, 1});
  f.paths[2].pts = {{std::nanf(""), 0}};
  auto g = wm::wordmodel_clamp_geometry(f);
  EXPECT_EQ(g.w, 0);
  EXPECT_EQ(g.h, 1000000);
  EXPECT_EQ(g.alpha, 1);
  EXPECT_EQ(g.paths.size(), 255u);  // 256 kept, one emptied
  EXPECT_EQ(g.paths[0].pts.size(), 1u);
  EXPECT_EQ(g.paths[0].pts[0][1], -1000000);
  EXPECT_EQ(g.paths[1].pts.size(), 5000u);
  f.alpha = -0.5f;
  EXPECT_EQ(wm::wordmodel_clamp_geometry(f).alpha, 0);
  EXPECT_EQ(wm::ink_pen_from_name("PenCil"), wm::InkPen::Pencil);
  EXPECT_FALSE(wm::ink_pen_from_name(""));
}

TEST(WordmodelDrawing, SmartArtItems) {
  std::vector<wm::SmartArtItem> items(150);
  items[0].level = 3;
  items[1].level = 5;
  items[2].level = 1;
  items[3].level = 9;
  items[0].color = wm::Rgb{};
  items[0].opacity = 180;
  items[1].opacity = 40;
  items[0].text = "  \tA\nB   ";
  wm::smart_art_normalize_items(items);
  ASSERT_EQ(items.size(), 100u);
  EXPECT_EQ(items[0].level, 0);
  EXPECT_EQ(items[1].level, 1);
  EXPECT_EQ(items[2].level, 1);
  EXPECT_EQ(items[3].level, 2);
  EXPECT_EQ(items[0].opacity, 100);
  EXPECT_FALSE(items[1].opacity);
  EXPECT_EQ(items[0].text, "A B");
  std::vector<wm::SmartArtItem> tree(5);
  uint8_t levels[] = {0, 1, 2, 1, 0};
  for (int i = 0; i < 5; ++i) tree[i].level = levels[i];
  auto parents = wm::smart_art_parents(tree);
  std::vector<std::optional<std::size_t>> want = {std::nullopt, 0, 1, 0, std::nullopt};
  EXPECT_EQ(parents, want);
}

TEST(WordmodelDrawing, EffectsAndPictures) {
  wm::ShapeEffects e;
  e.shadow = wm::Shadow{{}, 60, 4, 3, 0, false};
  EXPECT_EQ(wm::shape_effects_extent(e), (std::array<float, 4>{0, 2, 5, 2}));
  wm::ShapeEffects g;
  g.glow = wm::Glow{{}, 5, 60};
  EXPECT_EQ(wm::shape_effects_extent(g), (std::array<float, 4>{5, 5, 5, 5}));
  wm::ShapeEffects n;
  n.shadow = wm::Shadow{{}, 60, 4, 500, -90, false};
  n.glow = wm::Glow{{}, 0, 60};
  n.soft_edge = -3;
  auto norm = wm::shape_effects_normalized(n);
  EXPECT_EQ(norm.shadow->angle, 270);
  EXPECT_EQ(norm.shadow->distance, 200);
  EXPECT_FALSE(norm.glow);
  EXPECT_FALSE(norm.soft_edge);
  EXPECT_DOUBLE_EQ(wm::pic_fx_gain_offset({0, 50000, 0, {}}).first, 2);
  EXPECT_DOUBLE_EQ(wm::pic_fx_gain_offset({0, -50000, 0, {}}).first, 0.5);
  EXPECT_DOUBLE_EQ(wm::pic_fx_gain_offset({0, 100000, 0, {}}).first, 255);
  EXPECT_DOUBLE_EQ(wm::pic_fx_gain_offset({100000, 0, 0, {}}).second, 0.5);
}

TEST(WordmodelDrawing, WatermarkExtent) {
  wm::Watermark w;
  w.text = "DRAFT";
  auto h = wm::watermark_extent(w, 612, 792);
  EXPECT_FLOAT_EQ(h[0], 306);
  EXPECT_NEAR(h[1], 111.27, 0.01);
  w.diagonal = true;
  auto d = wm::watermark_extent(w, 612, 792);
  EXPECT_NEAR(d[0], 500.45, 0.01);
  EXPECT_NEAR(d[1], 181.98, 0.01);
  w.size = std::array<float, 2>{5000, 300};
  EXPECT_EQ(wm::watermark_extent(w, 612, 792), (std::array<float, 2>{4000, 300}));
  w.size = std::array<float, 2>{0, 300};
  w.diagonal = false;
  w.text = std::string(1000, 'x');
  EXPECT_EQ(wm::watermark_extent(w, 612, 792)[1], 12);
}

TEST(WordmodelEffects, NormalizationAndOverlay) {
  wm::TextEffects base;
  base.fill = wm::TextFill{wm::TextFillSolid{{255, 0, 0}, 0}};
  base.glow = wm::Glow{};
  wm::TextEffects upper;
  upper.fill = wm::TextFill{wm::TextFillNone{}};
  base.apply(upper);
  EXPECT_TRUE(std::holds_alternative<wm::TextFillNone>(*base.fill));
  EXPECT_TRUE(base.glow);
  wm::TextFillGradient grad;
  grad.stops = {{-5, {}, 0}, {150, {}, 0}};
  grad.angle = -90;
  auto n = wm::text_fill_normalized(wm::TextFill{grad});
  auto& ng = std::get<wm::TextFillGradient>(*n);
  EXPECT_EQ(ng.stops[0].pos, 0);
  EXPECT_EQ(ng.stops[1].pos, 100);
  EXPECT_EQ(ng.angle, 270);
  EXPECT_FALSE(wm::text_fill_normalized(wm::TextFill{wm::TextFillGradient{}}));
  wm::TextEffects e;
  e.outline = wm::TextOutline{std::nullopt, 25, 0};
  e.glow = wm::Glow{{}, 0, 60};
  auto ne = e.normalized();
  EXPECT_EQ(ne.outline->width, 20);
  EXPECT_FALSE(ne.glow);
  auto warp = wm::TextWarp::from_preset("textWave1");
  ASSERT_TRUE(warp);
  EXPECT_FALSE(wm::TextWarp::from_preset("TextWave1"));
  for (int i = 0; i < 9; ++i) warp->set_adj("adj" + std::to_string(i), 200000000);
  warp->set_adj("bad name", 1);
  EXPECT_EQ(warp->adj.size(), 8u);
  EXPECT_EQ(warp->adj[0].second, 100000000);
}

TEST(WordmodelUtilities, TextAndValues) {
  EXPECT_EQ(wm::visible_prefix_chars("   \tab c", 512, 128), U"ab c");
  EXPECT_TRUE(wm::visible_prefix_chars(std::string(600, ' ') + "x", 512, 128).empty());
  EXPECT_EQ(wm::visible_prefix_chars(std::string(200, 'y'), 512, 128).size(), 128u);
  auto pts = wm::scaled_integer_points({{0.5f, 1.0f}, {-5, 0}, {std::nanf(""), 1}}, 21600, 1024);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[0], (std::array<int32_t, 2>{10800, 21600}));
  EXPECT_EQ(pts[1], (std::array<int32_t, 2>{-86400, 0}));
  EXPECT_EQ(wm::scaled_integer_points({{2.5f, -2.5f}}, 1, 10)[0], (std::array<int32_t, 2>{3, -3}));
  EXPECT_EQ(wm::decimal_texts({0, 4294967295u}), (std::vector<std::string>{"0", "4294967295"}));
  auto a = js::parse_tree(R"({"a":1,"b":2})");
  auto b = js::parse_tree(R"({"a":1,"c":3})");
  EXPECT_EQ(wm::json_object_difference(*a, *b), *js::parse_tree(R"({"b":2})"));
  EXPECT_EQ(wm::json_object_difference(*js::parse_tree(R"({"a":1})"), *js::parse_tree(R"({"a":1.0})")),
            *js::parse_tree(R"({"a":1})"));
}

TEST(WordmodelUtilities, PropertyOperationsThroughJson) {
  wm::CharProps base;
  base.bold = true;
  base.textEffects = wm::TextEffects{};
  base.textEffects->glow = wm::Glow{};
  wm::CharProps upper;
  upper.italic = true;
  upper.textEffects = wm::TextEffects{};
  upper.textEffects->outline = wm::TextOutline{};
  auto m = wm::wordmodel_merge_char_props_json(base, upper);
  EXPECT_EQ(m.bold, true);
  EXPECT_EQ(m.italic, true);
  EXPECT_FALSE(m.textEffects->glow);  // nested objects replace whole
  auto d = wm::wordmodel_char_props_difference(m, base);
  EXPECT_FALSE(d.bold);
  EXPECT_EQ(d.italic, true);
  wm::ParaProps pb, pu;
  pb.borders = wm::Borders{};
  pb.borders->top = wm::Border{};
  pu.borders = wm::Borders{};
  auto pm = wm::wordmodel_overlay_para_props_json(pb, pu);
  EXPECT_FALSE(pm.borders->top);
}

}  // namespace

namespace {

TEST(WordmodelFingerprint, SipHashAndParagraphs) {
  // Reference value of SipHash-1-3 with zero keys over the empty input.
  EXPECT_EQ(wm::siphash13(""), 0xd1fba762150c532cULL);
  auto a = wm::Paragraph::from_text("same", {});
  auto b = wm::Paragraph::from_text("same", {});
  EXPECT_NE(a.stamp, b.stamp);
  EXPECT_EQ(wm::paragraph_content_hash(a), wm::paragraph_content_hash(b));
  ASSERT_TRUE(b.insert_text(0, "x", {}));
  EXPECT_NE(wm::paragraph_content_hash(a), wm::paragraph_content_hash(b));
  auto fp = wm::paragraph_fingerprints({&a, &b});
  ASSERT_EQ(fp.size(), 2u);
  EXPECT_EQ(fp[0].first, a.stamp);
}

TEST(WordmodelInlineObject, AltTextIsBoundedAndOnlyForDrawings) {
  wm::InlineObject img{wm::ObjImage{}};
  std::string long_text;
  for (int i = 0; i < 10001; ++i) long_text += "\xC3\xA9";
  EXPECT_TRUE(img.set_alt_text(long_text));
  EXPECT_EQ(img.get_if<wm::ObjImage>()->alt.size(), 20000u);
  wm::InlineObject shape{wm::ObjShape{}};
  EXPECT_TRUE(shape.set_alt_text("desc"));
  EXPECT_EQ(shape.get_if<wm::ObjShape>()->float_.alt.text, "desc");
  wm::InlineObject field{wm::ObjField{}};
  EXPECT_FALSE(field.set_alt_text("x"));
  EXPECT_EQ(wm::ContentControl::create(wm::CtlDate{}).placeholderText, "Pick a date.");
  EXPECT_EQ(wm::ContentControl::create(wm::CtlCheckBox{}).placeholderText, "");
}

}  // namespace

namespace {

TEST(WordmodelValues, ColourTextsAndTextFlow) {
  struct Case {
    const char* text;
    std::optional<wm::Color> want;
  };
  const wm::Color orange = wm::Color::of({255, 128, 0});
  std::vector<Case> cases = {
      {"AUTO", wm::Color::automatic()},  {"Auto", wm::Color::automatic()}, {"Automatic", wm::Color::automatic()},
      {" auto", std::nullopt},           {"FF8000", orange},               {"#ff8000", orange},
      {" #FF8000 ", orange},             {"#FFF", std::nullopt},           {"FF80001", std::nullopt},
      {"GG0000", std::nullopt},          {"##FF8000", std::nullopt},       {"", std::nullopt}};
  for (auto& c : cases) EXPECT_EQ(wm::wordmodel_color_from_text(c.text), c.want) << c.text;
  struct Flow {
    const char* value;
    wm::TextFlowDirection want;
  };
  std::vector<Flow> flows = {{"tbRl", wm::TextFlowDirection::Down}, {"tbLrV", wm::TextFlowDirection::Down},
                             {"rl", wm::TextFlowDirection::Down},   {"btLr", wm::TextFlowDirection::Up},
                             {"lr", wm::TextFlowDirection::Up},     {"lrTbV", wm::TextFlowDirection::Horizontal},
                             {"TBRL", wm::TextFlowDirection::Horizontal}, {"", wm::TextFlowDirection::Horizontal}};
  for (auto& f : flows) EXPECT_EQ(wm::wordmodel_text_flow_from_ooxml(f.value), f.want) << f.value;
}

TEST(WordmodelValues, FillNormalisation) {
  auto solid = wm::wordmodel_normalize_fill(wm::Fill::solid({1, 2, 3}, 150));
  EXPECT_EQ(solid->as_solid()->transparency, 100);
  wm::Gradient g;
  g.stops.assign(12, wm::GradStop{50, {}, 0});
  g.stops[0].pos = 150;
  g.kind = wm::GradientLinear{1000000000, false};
  auto n = wm::wordmodel_normalize_fill(wm::Fill::gradient(g));
  ASSERT_TRUE(n && n->as_gradient());
  EXPECT_EQ(n->as_gradient()->stops.size(), 10u);
  EXPECT_EQ(n->as_gradient()->stops.back().pos, 100);
  EXPECT_EQ(std::get<wm::GradientLinear>(n->as_gradient()->kind).angle, 280);
  wm::Gradient one;
  one.stops = {{10, {9, 9, 9}, 20}};
  auto s = wm::wordmodel_normalize_fill(wm::Fill::gradient(one));
  ASSERT_TRUE(s && s->as_solid());
  EXPECT_EQ(s->as_solid()->transparency, 20);
  EXPECT_FALSE(wm::wordmodel_normalize_fill(wm::Fill::gradient(wm::Gradient{})));
  // A copied gradient fill outlives the original.
  std::optional<wm::Fill> copy;
  {
    wm::Fill f = wm::Fill::gradient(g);
    copy = f;
  }
  EXPECT_EQ(copy->as_gradient()->stops.size(), 12u);
}

TEST(WordmodelUtilities, PropertyDifferenceCases) {
  wm::CharProps bold_true, bold_false, none;
  bold_true.bold = true;
  bold_false.bold = false;
  EXPECT_EQ(wm::wordmodel_char_props_difference(bold_true, bold_true), none);
  EXPECT_EQ(wm::wordmodel_char_props_difference(none, bold_true), none);
  EXPECT_EQ(wm::wordmodel_char_props_difference(bold_true, none), bold_true);
  EXPECT_EQ(wm::wordmodel_char_props_difference(bold_true, bold_false), bold_true);
  EXPECT_EQ(wm::wordmodel_char_props_difference(none, bold_true).bold, std::nullopt);

  // A nested record that differs anywhere comes over whole.
  wm::CharProps a, b;
  a.textEffects = wm::TextEffects{};
  a.textEffects->glow = wm::Glow{};
  a.textEffects->shadow = wm::Shadow{};
  b.textEffects = a.textEffects;
  b.textEffects->shadow->blur = 9;
  EXPECT_EQ(wm::wordmodel_char_props_difference(a, b).textEffects, a.textEffects);
  EXPECT_FALSE(wm::wordmodel_char_props_difference(a, a).textEffects);

  // A size that is not a number is written as null: it never shows as a difference.
  wm::CharProps nan_size, twelve;
  nan_size.size = std::nanf("");
  twelve.size = 12;
  EXPECT_FALSE(wm::wordmodel_char_props_difference(nan_size, twelve).size);

  wm::ParaProps t1, t2;
  t1.tabs = std::vector<wm::TabStop>{wm::TabStop{10}, wm::TabStop{20}};
  t2.tabs = std::vector<wm::TabStop>{wm::TabStop{10}, wm::TabStop{25}};
  EXPECT_EQ(wm::wordmodel_para_props_difference(t1, t2).tabs, t1.tabs);
  EXPECT_FALSE(wm::wordmodel_para_props_difference(t1, t1).tabs);
}

TEST(WordmodelFloat, AltTextJsonWritesOnlyWhatIsSet) {
  EXPECT_EQ(js::to_compact(wm::AltText{}), "{}");
  EXPECT_EQ(js::to_compact(wm::AltText{"", "Title", false}), R"({"title":"Title"})");
  EXPECT_EQ(js::to_compact(wm::AltText{"", "", true}), R"({"decorative":true})");
  EXPECT_EQ(js::to_compact(wm::AltText{"d", "t", true}), R"({"text":"d","title":"t","decorative":true})");
}

TEST(WordmodelFloat, WrapSideNames) {
  struct Case {
    const char* name;
    std::optional<wm::WrapSide> side;
  };
  const Case cases[] = {
      {"bothSides", wm::WrapSide::BothSides}, {"both", wm::WrapSide::BothSides},
      {"  BOTH\t", wm::WrapSide::BothSides}, {"bothsides", wm::WrapSide::BothSides},
      {"left", wm::WrapSide::Left},           {"RIGHT", wm::WrapSide::Right},
      {"Largest", wm::WrapSide::Largest},     {"bothside", std::nullopt},
      {"top", std::nullopt},                  {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(wm::wrap_side_from_name(c.name), c.side) << c.name;
}

TEST(WordmodelFloat, RotatedOverhang) {
  const float nan = std::nanf(""), inf = INFINITY;
  struct Case {
    float rot, w, h, dx, dy;
  };
  const Case cases[] = {
      {0, 100, 50, 0, 0},
      {180, 100, 50, 0, 0},
      {360, 100, 50, 0, 0},
      {90, 100, 50, 0, 0},         // turned on its side: frame 50 x 100
      {-90, 100, 50, 0, 0},        // 270
      {45, 100, 50, 28.033f, 3.033f},
      {44.99f, 100, 50, 3.036f, 28.030f},  // not yet on its side
      {30, 100, 0, -6.699f, 25.0f},
      {0, 5000, 10, 0, 0},
      {45, 5000, 0, 2000 * 0.70710678f - 0.f - 0.f, 2000 * 0.70710678f - 2000.f},  // width limited to 4000
      {45, 100, nan, 0.5f * (70.711f - 0), 0.5f * (70.711f - 100)},                // NaN height is 0
      {nan, 100, 50, 0, 0},
      {inf, 100, 50, 0, 0},
      {-inf, 7, 9, 0, 0},
      {135, 100, 50, 3.033f, 28.033f},
      {225, 100, 50, 28.033f, 3.033f},
  };
  for (const Case& c : cases) {
    auto [dx, dy] = wm::Float::rotated_overhang(c.rot, c.w, c.h);
    EXPECT_NEAR(dx, c.dx, 0.01f) << c.rot << " " << c.w << "x" << c.h;
    EXPECT_NEAR(dy, c.dy, 0.01f) << c.rot << " " << c.w << "x" << c.h;
  }
}

}  // namespace
