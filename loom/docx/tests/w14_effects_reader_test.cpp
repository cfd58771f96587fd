#include <gtest/gtest.h>

#include "loom/docx/props_reader.hpp"
#include "loom/docx/props_writer.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

wm::TextEffects effects(std::string_view children, const std::vector<wm::Rgb>& theme = {}) {
  auto doc = xml::xml_parse_document(xml::xml_default_options(),
                                     "<w:rPr xmlns:w=\"w\" xmlns:w14=\"w14\">" + std::string(children) + "</w:rPr>");
  EXPECT_TRUE(doc);
  wm::TextEffects fx;
  for (const auto& c : doc->root().children()) docx_read_w14_effect(c.element(), theme, fx);
  return fx;
}

TEST(DocxReadTextEffects, EffectTable) {
  EXPECT_FALSE(effects("<w14:glow/>").glow);
  EXPECT_FALSE(effects("<w14:glow w14:rad=\"0\"/>").glow);
  const auto glow = effects("<w14:glow w14:rad=\"317500\"/>").glow;
  ASSERT_TRUE(glow);
  EXPECT_EQ(*glow, (wm::Glow{{0x15, 0x60, 0x82}, 25, 60}));
  EXPECT_EQ(effects("<w14:glow w14:rad=\"200pt\"><w14:srgbClr w14:val=\"FF0000\"/></w14:glow>").glow,
            (wm::Glow{{255, 0, 0}, 150, 0}));
  EXPECT_EQ(effects("<w14:glow w14:rad=\"12700\"><w14:schemeClr w14:val=\"accent1\"/></w14:glow>").glow->color,
            (wm::Rgb{0x15, 0x60, 0x82}));
  EXPECT_EQ(effects("<w14:glow w14:rad=\"12700\"><w14:schemeClr w14:val=\"bg1\"/></w14:glow>",
                    {{0, 0, 0}, {1, 2, 3}})
                .glow->color,
            (wm::Rgb{1, 2, 3}));
  const auto grey = effects("<w14:glow w14:rad=\"12700\"><w14:srgbClr w14:val=\"FFFFFF\"><w14:lumMod w14:val=\"75000\"/>"
                            "<w14:alpha w14:val=\"40000\"/></w14:srgbClr></w14:glow>")
                        .glow;
  EXPECT_EQ(grey->color, (wm::Rgb{191, 191, 191}));
  EXPECT_FLOAT_EQ(grey->transparency, 40);

  const auto shadow = effects("<w14:shadow w14:dir=\"-5400000\" w14:dist=\"300pt\"/>").shadow;
  ASSERT_TRUE(shadow);
  EXPECT_FLOAT_EQ(shadow->angle, 270);
  EXPECT_FLOAT_EQ(shadow->distance, 200);
  EXPECT_FLOAT_EQ(shadow->transparency, 60);

  EXPECT_EQ(effects("<w14:reflection/>").reflection, (wm::Reflection{50, 50, 0, 0}));

  EXPECT_EQ(effects("<w14:textOutline><w14:noFill/></w14:textOutline>").outline->color, std::nullopt);
  EXPECT_EQ(effects("<w14:textOutline><w14:gradFill><w14:gsLst><w14:gs w14:pos=\"0\"><w14:srgbClr w14:val=\"000001\"/>"
                    "</w14:gs><w14:gs w14:pos=\"50000\"><w14:srgbClr w14:val=\"000002\"/></w14:gs><w14:gs "
                    "w14:pos=\"100000\"><w14:srgbClr w14:val=\"000003\"/></w14:gs></w14:gsLst></w14:gradFill>"
                    "</w14:textOutline>")
                .outline->color,
            (wm::Rgb{0, 0, 2}));
  EXPECT_EQ(effects("<w14:textOutline/>").outline->color, (wm::Rgb{0, 0, 0}));

  EXPECT_FALSE(effects("<w14:textFill><w14:solidFill/></w14:textFill>").fill);
  EXPECT_EQ(effects("<w14:textFill><w14:noFill/></w14:textFill>").fill, wm::TextFill{wm::TextFillNone{}});
  std::string stops;
  for (int i = 0; i < 12; ++i) stops += "<w14:gs w14:pos=\"" + std::to_string(i * 1000) + "\"><w14:srgbClr w14:val=\"000000\"/></w14:gs>";
  const auto fill = effects("<w14:textFill><w14:gradFill><w14:gsLst>" + stops + "</w14:gsLst></w14:gradFill></w14:textFill>").fill;
  ASSERT_TRUE(fill);
  const auto& g = std::get<wm::TextFillGradient>(*fill);
  EXPECT_EQ(g.stops.size(), 10u);
  EXPECT_FLOAT_EQ(g.angle, 90);
}

TEST(DocxReadTextEffects, WrittenEffectsReadBack) {
  wm::CharProps c;
  auto& fx = c.textEffects.emplace();
  fx.glow = wm::Glow{{1, 2, 3}, 5, 60};
  fx.shadow = wm::Shadow{{4, 5, 6}, 40, 4, 3, 45, false};
  fx.reflection = wm::Reflection{30, 40, 2, 1};
  fx.outline = wm::TextOutline{wm::Rgb{7, 8, 9}, 1.5f, 20};
  fx.fill = wm::TextFill{wm::TextFillGradient{{{0, {255, 0, 0}, 0}, {100, {0, 0, 255}, 50}}, 90}};
  std::string xml;
  write_run_props(xml, c);
  auto doc = xml::xml_parse_document(xml::xml_default_options(),
                                     "<w:rPr xmlns:w=\"w\" xmlns:w14=\"w14\">" + xml + "</w:rPr>");
  ASSERT_TRUE(doc);
  const wm::CharProps back = docx_read_run_props(DocxReadContext{}, doc->root());
  ASSERT_TRUE(back.textEffects);
  EXPECT_EQ(*back.textEffects, fx) << xml;
}

}  // namespace
}  // namespace loom::docx
