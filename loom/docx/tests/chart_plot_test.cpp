#include "loom/docx/chart_plot.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "loom/xml/tree.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

const std::vector<wm::Rgb> kTheme = {{0, 0, 0},       {255, 255, 255}, {0x44, 0x54, 0x6A}, {0xE7, 0xE6, 0xE6},
                                     {0x44, 0x72, 0xC4}, {0xED, 0x7D, 0x31}, {0xA5, 0xA5, 0xA5}, {0xFF, 0xC0, 0x00},
                                     {0x5B, 0x9B, 0xD5}, {0x70, 0xAD, 0x47}, {0x05, 0x63, 0xC1}, {0x95, 0x4F, 0x72}};

struct Parsed {
  xml::XmlDocument doc;
  xml::XmlElement root() const { return doc.root(); }
};
Parsed parse(std::string_view text) {
  auto d = xml::xml_parse_document(xml::xml_default_options(), text);
  EXPECT_TRUE(d) << text;
  return Parsed{d ? std::move(*d) : xml::XmlDocument()};
}

PlotSeries series(std::string_view body, bool xy = false, std::size_t limit = kPlotSeriesPointLimit) {
  const auto p = parse(std::string("<c:ser>") + std::string(body) + "</c:ser>");
  return docx_read_plot_series(p.root(), xy, kTheme, limit);
}

TEST(DocxReadPlotSeries, ColoursLinesAndMarkers) {
  const auto line_only = series("<c:spPr><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr>");
  EXPECT_EQ(line_only.color, (std::optional<wm::Rgb>(wm::Rgb{255, 0, 0})));
  EXPECT_FALSE(line_only.fill_color);
  EXPECT_EQ(line_only.line_width, std::optional<float>(1.0f));
  EXPECT_TRUE(line_only.line_visible);

  const auto marker = series("<c:marker><c:symbol val=\"triangle\"/><c:size val=\"100\"/><c:spPr><a:solidFill>"
                             "<a:schemeClr val=\"accent2\"/></a:solidFill></c:spPr></c:marker>");
  EXPECT_EQ(marker.color, (std::optional<wm::Rgb>(wm::Rgb{0xED, 0x7D, 0x31})));
  EXPECT_EQ(marker.marker_symbol, MarkerSymbol::Triangle);
  EXPECT_EQ(marker.marker_shown, PlotFlag::Yes);
  EXPECT_EQ(marker.marker_size, std::optional<float>(72.0f));

  EXPECT_EQ(series("<c:marker><c:symbol val=\"none\"/><c:size val=\"1\"/></c:marker>").marker_shown, PlotFlag::No);
  EXPECT_EQ(series("<c:marker><c:size val=\"1\"/></c:marker>").marker_size, std::optional<float>(2.0f));
  EXPECT_FALSE(series("<c:marker><c:size val=\"abc\"/></c:marker>").marker_size);
  EXPECT_EQ(series("").marker_shown, PlotFlag::Unspecified);
  EXPECT_EQ(series("", true).marker_shown, PlotFlag::Yes);
  EXPECT_EQ(series("<c:marker><c:symbol val=\"circle\"/></c:marker>").marker_symbol, MarkerSymbol::Circle);

  const auto hidden = series("<c:spPr><a:noFill/><a:ln w=\"381000\"><a:noFill/></a:ln></c:spPr>");
  EXPECT_TRUE(hidden.no_fill);
  EXPECT_FALSE(hidden.line_visible);
  EXPECT_EQ(hidden.line_width, std::optional<float>(20.0f));

  for (const auto& [text, smooth] : std::vector<std::pair<std::string, bool>>{
           {"<c:smooth val=\"true\"/>", true}, {"<c:smooth val=\" 1 \"/>", true}, {"<c:smooth/>", false}, {"<c:smooth val=\"0\"/>", false}})
    EXPECT_EQ(series(text).smooth, smooth) << text;
}

TEST(DocxReadPlotSeries, ValuesPointsAndLabels) {
  const auto s = series(
      "<c:idx val=\"+7\"/><c:tx><c:strRef><c:strCache><c:pt idx=\"0\"><c:v> North </c:v></c:pt></c:strCache></c:strRef></c:tx>"
      "<c:spPr><a:ln><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln></c:spPr>"
      "<c:dPt><c:idx val=\"-1\"/><c:spPr><a:solidFill><a:srgbClr val=\"111111\"/></a:solidFill></c:spPr></c:dPt>"
      "<c:dPt><c:idx val=\"1\"/><c:spPr><a:solidFill><a:srgbClr val=\"222222\"/></a:solidFill><a:ln><a:solidFill>"
      "<a:srgbClr val=\"333333\"/></a:solidFill></a:ln></c:spPr><c:marker><c:spPr><a:solidFill><a:srgbClr val=\"444444\"/>"
      "</a:solidFill></c:spPr></c:marker></c:dPt><c:dPt><c:idx val=\"3\"/><c:spPr><a:noFill/></c:spPr></c:dPt>"
      "<c:dLbls><c:numFmt formatCode=\"0%\" sourceLinked=\"0\"/><c:delete val=\"1\"/><c:showVal val=\"1\"/>"
      "<c:dLblPos val=\"ctr\"/></c:dLbls>"
      "<c:val><c:numRef><c:f>Sheet1!$B$2:$B$4</c:f><c:numCache><c:formatCode>0.0</c:formatCode><c:ptCount val=\"3\"/>"
      "<c:pt idx=\"0\"><c:v>1.5</c:v></c:pt><c:pt idx=\"2\"><c:v>x</c:v></c:pt><c:pt idx=\"9\"><c:v>4</c:v></c:pt>"
      "</c:numCache></c:numRef></c:val>");
  EXPECT_EQ(s.idx, std::optional<uint32_t>(7));
  EXPECT_EQ(s.name, "North");
  EXPECT_EQ(s.values, (std::vector<std::optional<double>>{1.5, std::nullopt, std::nullopt}));
  EXPECT_EQ(s.values_format, std::optional<std::string>("0.0"));
  ASSERT_EQ(s.points.size(), 3u);
  EXPECT_EQ(s.points[1].fill_color, (std::optional<wm::Rgb>(wm::Rgb{0x22, 0x22, 0x22})));
  EXPECT_EQ(s.points[1].line_color, (std::optional<wm::Rgb>(wm::Rgb{0x33, 0x33, 0x33})));
  EXPECT_EQ(s.points[1].marker_color, (std::optional<wm::Rgb>(wm::Rgb{0x44, 0x44, 0x44})));
  EXPECT_EQ(s.point_line_colors[0], (std::optional<wm::Rgb>(wm::Rgb{0, 255, 0})));
  EXPECT_EQ(s.point_line_colors[1], (std::optional<wm::Rgb>(wm::Rgb{0x33, 0x33, 0x33})));
  EXPECT_EQ(s.points[0], PlotPoint{});
  EXPECT_EQ(s.show_value, PlotFlag::No);
  EXPECT_EQ(s.label_format, PlotLabelFormat::Text);
  EXPECT_EQ(s.label_format_code, "0%");
  EXPECT_EQ(s.label_position, std::optional<PlotLabelPosition>(PlotLabelPosition::Center));

  const auto xy = series("<c:xVal><c:numLit><c:ptCount val=\"0\"/></c:numLit></c:xVal><c:yVal><c:numLit><c:ptCount val=\"3\"/>"
                         "</c:numLit></c:yVal>",
                         true);
  EXPECT_EQ(xy.x_values, (std::vector<std::optional<double>>{1.0, 2.0, 3.0}));
  EXPECT_EQ(series("<c:val><c:numLit><c:ptCount val=\"999999\"/></c:numLit></c:val>", false, 50).values.size(), 50u);
  EXPECT_EQ(series("<c:tx><c:v>" + std::string(250, 'n') + "</c:v></c:tx>").name.size(), 200u);
  EXPECT_EQ(series("<c:dLbls><c:showVal/></c:dLbls>").show_value, PlotFlag::Yes);
  EXPECT_EQ(series("<c:dLbls><c:numFmt formatCode=\"0\" sourceLinked=\"1\"/></c:dLbls>").label_format, PlotLabelFormat::Linked);
}

TEST(DocxReadPlotSeries, PointBudgetAndKinds) {
  std::string chart = "<c:lineChart>";
  for (int i = 0; i < 12; ++i) chart += "<c:ser><c:val><c:numLit><c:ptCount val=\"10000\"/></c:numLit></c:val></c:ser>";
  chart += "</c:lineChart>";
  const auto p = parse(chart);
  const auto list = docx_read_plot_series_list(p.root(), false, kTheme);
  ASSERT_EQ(list.size(), 12u);
  EXPECT_EQ(list[9].values.size(), 10000u);
  EXPECT_EQ(list[10].values.size(), 0u);
  EXPECT_EQ(docx_chart_plot_kind("c:bubbleChart"), std::optional<uint8_t>(7));
  EXPECT_EQ(docx_chart_plot_kind("c:barChart"), std::optional<uint8_t>(0));
  EXPECT_FALSE(docx_chart_plot_kind("c:bar3DChart"));
}

TEST(DocxWriteChartPlot, AxisScale) {
  const struct {
    double lo, hi;
    bool zero;
    std::optional<double> emin, emax;
    AxisScale want;
  } cases[] = {
      {0, 100, true, {}, {}, {0, 120, 20}},  {3, 7, true, {}, {}, {0, 8, 1}},       {3, 7, false, {}, {}, {3, 8, 1}},
      {-12, 47, true, {}, {}, {-20, 50, 10}}, {5, 5, false, {}, {}, {5, 6.2, 0.2}}, {0, 10, true, 5, 2, {0, 1, 0.2}},
  };
  for (const auto& c : cases) {
    const AxisScale s = chart_axis_scale(c.lo, c.hi, c.zero, c.emin, c.emax);
    EXPECT_NEAR(s.min, c.want.min, 1e-9) << c.lo << ".." << c.hi;
    EXPECT_NEAR(s.max, c.want.max, 1e-9) << c.lo << ".." << c.hi;
    EXPECT_NEAR(s.step, c.want.step, 1e-9) << c.lo << ".." << c.hi;
  }
  EXPECT_EQ(chart_tick_values({0, 1, 0.2}).size(), 6u);
  EXPECT_EQ(chart_tick_values({0, 0.6, 0.2}).size(), 4u);  // 0.6 / 0.2 falls a hair short of 3
}

TEST(DocxWriteChartPlot, TitleExtentAndLabelBands) {
  PlotDescription plot;
  plot.font_size = 10;
  plot.val_axis.title = "Revenue in dollars";
  plot.val_axis.title_rotation = 270;
  EXPECT_FLOAT_EQ(chart_axis_title_extent(plot, true, true, 400), 13.0f);
  plot.val_axis.title_rotation = 0;
  // Wrapped to 72 pt: "Revenue in" (10 chars, 55 pt) is the widest line; a quarter of 400 is 100.
  EXPECT_FLOAT_EQ(chart_axis_title_extent(plot, true, true, 400), 55.0f + 4);
  EXPECT_FLOAT_EQ(chart_axis_title_extent(plot, true, false, 400), 0.0f);

  PlotDescription bands;
  bands.font_size = 10;
  bands.categories = {"Alpha", "Beta", "Gamma", "Delta"};
  bands.category_count = 4;
  const std::vector<std::string> values = {"0", "100"};
  const auto fit = chart_axis_label_bands(bands, values, 400);
  EXPECT_EQ(fit.skip, 1u);
  EXPECT_FLOAT_EQ(fit.left, 4 + 16.5f);
  EXPECT_FLOAT_EQ(fit.bottom, 13 + 4);
  EXPECT_FLOAT_EQ(fit.top, 6.5f);
  bands.categories = {"Extraordinarily", "Unbelievably", "Incomprehensibly", "Astonishingly"};
  const auto tight = chart_axis_label_bands(bands, values, 100);
  EXPECT_GE(tight.skip, 2u);
  bands.cat_axis.deleted = true;
  bands.cat_axis.title = "Q";
  EXPECT_FLOAT_EQ(chart_axis_label_bands(bands, values, 100).bottom, 0.0f);
}

TEST(DocxWriteChartPlot, SeriesColoursAndLinePaths) {
  PlotDescription plot;
  plot.palette = {kTheme.begin() + 4, kTheme.begin() + 10};
  plot.series_total = 7;
  plot.series.resize(7);
  const double f = 1 - 0.7 / 3;
  EXPECT_EQ(chart_series_auto_color(plot, 0), color_shade_linear(plot.palette[0], f));
  EXPECT_EQ(chart_series_auto_color(plot, 6), color_tint_linear(plot.palette[0], f));
  plot.series_total = 3;
  EXPECT_EQ(chart_series_auto_color(plot, 2), plot.palette[2]);
  EXPECT_EQ(color_tint_linear({0, 0, 0}, 0), (wm::Rgb{255, 255, 255}));
  EXPECT_EQ(color_shade_linear({200, 100, 50}, 1), (wm::Rgb{200, 100, 50}));

  std::vector<wm::GraphicItem> items;
  const std::vector<PlotXY> gap = {{PlotPointState::Present, 0, 0}, {PlotPointState::Missing}, {PlotPointState::Present, 2, 2},
                                   {PlotPointState::Present, 3, 1}, {PlotPointState::End},     {PlotPointState::Present, 9, 9}};
  chart_line_series_items(items, plot, 0, gap);
  ASSERT_EQ(items.size(), 1u);
  const auto& path = std::get<wm::ItemPath>(items[0]);
  ASSERT_EQ(path.segs.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<wm::PathMove>(path.segs[0]));
  EXPECT_TRUE(std::holds_alternative<wm::PathMove>(path.segs[1]));
  EXPECT_EQ(std::get<wm::PathLine>(path.segs[2]).pt, (std::array<float, 2>{3, 1}));
  EXPECT_FLOAT_EQ(path.stroke_width, 2.25f);

  items.clear();
  plot.series[1].smooth = true;
  plot.series[1].color = wm::Rgb{1, 2, 3};
  const std::vector<PlotXY> three = {{PlotPointState::Present, 0, 0}, {PlotPointState::Present, 6, 6}, {PlotPointState::Present, 12, 0}};
  chart_line_series_items(items, plot, 1, three);
  const auto& curve = std::get<wm::ItemPath>(items.at(0));
  ASSERT_EQ(curve.segs.size(), 3u);
  EXPECT_EQ(std::get<wm::PathCubic>(curve.segs[1]).pts, (std::array<float, 6>{1, 1, 4, 6, 6, 6}));
  EXPECT_EQ(curve.stroke, (std::optional<wm::Rgb>(wm::Rgb{1, 2, 3})));

  items.clear();
  plot.series[2].point_colors = {std::nullopt, wm::Rgb{9, 9, 9}};
  chart_line_series_items(items, plot, 2, three);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(std::get<wm::ItemPath>(items[0]).stroke, (std::optional<wm::Rgb>(wm::Rgb{9, 9, 9})));
  items.clear();
  chart_line_series_items(items, plot, 99, three);
  EXPECT_TRUE(items.empty());
}

TEST(DocxWriteChartPlot, SeriesShapeItem) {
  const struct {
    std::string_view ser;
    bool item;
    std::optional<wm::Rgb> fill, line;
    float width;
  } cases[] = {
      {"<c:ser/>", true, wm::Rgb{255, 255, 255}, std::nullopt, 0.75f},
      {"<c:ser><c:spPr><a:noFill/></c:spPr></c:ser>", false, {}, {}, 0},
      {"<c:ser><c:spPr><a:noFill/><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"010101\"/></a:solidFill></a:ln></c:spPr></c:ser>",
       true, std::nullopt, wm::Rgb{1, 1, 1}, 1.0f},
      {"<c:ser><c:spPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"accent1\"/></a:gs></a:gsLst></a:gradFill>"
       "<a:ln w=\"381000\"><a:solidFill><a:srgbClr val=\"020202\"/></a:solidFill></a:ln></c:spPr></c:ser>",
       true, wm::Rgb{0x44, 0x72, 0xC4}, wm::Rgb{2, 2, 2}, 20.0f},
  };
  for (const auto& c : cases) {
    const auto p = parse(c.ser);
    std::vector<wm::GraphicItem> items;
    chart_series_shape_item(items, p.root(), kTheme, {1, 2, 3, 4}, wm::ShapeKind::Rectangle);
    ASSERT_EQ(items.size(), c.item ? 1u : 0u) << c.ser;
    if (!c.item) continue;
    const auto& shape = std::get<wm::ItemShape>(items[0]);
    EXPECT_EQ(shape.fill, c.fill) << c.ser;
    EXPECT_EQ(shape.stroke, c.line) << c.ser;
    EXPECT_FLOAT_EQ(shape.stroke_width, c.width) << c.ser;
    EXPECT_EQ(shape.rect, (wm::Rect4{1, 2, 3, 4}));
  }
}

TEST(DocxWriteChartPlot, AxisRanges) {
  const auto model = [](uint8_t kind, std::vector<std::optional<double>> values) {
    PlotRangeModel m;
    m.kind = kind;
    m.category_count = values.size();
    m.series.push_back({std::move(values), {}, {}});
    return m;
  };
  EXPECT_GT(chart_axis_ranges(model(1, {100, 110}), {}, 0, 0).value.min, 0);
  EXPECT_EQ(chart_axis_ranges(model(1, {10, 110}), {}, 0, 0).value.min, 0);
  EXPECT_GT(chart_axis_ranges(model(1, {5, 5}), {}, 0, 0).value.min, 0);
  EXPECT_EQ(chart_axis_ranges(model(0, {100, 110}), {}, 0, 0).value.min, 0);
  EXPECT_LT(chart_axis_ranges(model(1, {-110, -100}), {}, 0, 0).value.max, 0);

  const auto empty = chart_axis_ranges(model(5, {}), {}, 0, 0);
  EXPECT_TRUE(empty.has_x);
  EXPECT_EQ(empty.value.min, 0);  // data 0..0 widened to 0..1
  EXPECT_NEAR(empty.value.max, 1.2, 1e-9);
  EXPECT_EQ(empty.x.min, 0);

  auto stacked = model(0, {3, 4});
  stacked.stacking = 2;
  const auto pct = chart_axis_ranges(stacked, {}, 0, 0);
  EXPECT_EQ(pct.value.min, 0);
  EXPECT_EQ(pct.value.max, 1);
  EXPECT_EQ(pct.value_labels.size(), 6u);
  EXPECT_EQ(pct.value_labels.back(), "1.0");  // the general format takes one decimal from the 0.2 step

  auto xy = model(5, {1, 2});
  xy.series[0].x_values = {1000, 3000};
  xy.series[0].x_format = "#,##0";
  const auto r = chart_axis_ranges(xy, {}, 0, 0);
  EXPECT_FALSE(r.x_labels.empty());
  EXPECT_EQ(r.x_labels.back(), "3,500");
  EXPECT_EQ(chart_format_tick_label(0.25, "0%"), "25%");
  EXPECT_EQ(chart_format_tick_label(-0.0, "General"), "0");
  EXPECT_EQ(chart_format_tick_label(45000, "mmm yy"), "Mar 23");  // a serial date through a date code
  EXPECT_EQ(chart_format_tick_label(-1e-12, "0.0", 0.5), "0.0");
}

}  // namespace
}  // namespace loom::docx
