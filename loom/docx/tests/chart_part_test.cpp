#include "loom/docx/chart_part.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "loom/xml/tree.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;
using K = wm::ChartKind;

constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><c:roundedCorners val=\"0\"/><c:chart>";
constexpr std::string_view kTail =
    "<c:plotVisOnly val=\"1\"/><c:dispBlanksAs val=\"gap\"/></c:chart><c:spPr><a:solidFill><a:schemeClr val=\"bg1\"/>"
    "</a:solidFill><a:ln><a:noFill/></a:ln></c:spPr></c:chartSpace>";
constexpr std::string_view kCatAxis =
    "<c:catAx><c:axId val=\"500000001\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/>"
    "<c:axPos val=\"b\"/><c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:majorTickMark val=\"none\"/>"
    "<c:minorTickMark val=\"none\"/><c:tickLblPos val=\"none\"/><c:spPr><a:ln><a:noFill/></a:ln></c:spPr>"
    "<c:crossAx val=\"500000002\"/><c:crosses val=\"autoZero\"/><c:auto val=\"1\"/><c:lblAlgn val=\"ctr\"/>"
    "<c:lblOffset val=\"100\"/><c:noMultiLvlLbl val=\"0\"/></c:catAx>";
constexpr std::string_view kValAxis =
    "<c:valAx><c:axId val=\"500000002\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/>"
    "<c:axPos val=\"l\"/><c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:majorTickMark val=\"none\"/>"
    "<c:minorTickMark val=\"none\"/><c:tickLblPos val=\"none\"/><c:spPr><a:ln><a:noFill/></a:ln></c:spPr>"
    "<c:crossAx val=\"500000001\"/><c:crosses val=\"autoZero\"/><c:crossBetween val=\"between\"/></c:valAx>";

std::string body_of(const std::string& xml) {
  // Between the chart's opening and the closing elements every part shares.
  const auto b = xml.find("<c:chart>");
  const auto e = xml.rfind("<c:plotVisOnly");
  return b == std::string::npos || e == std::string::npos ? xml : xml.substr(b + 9, e - b - 9);
}

std::string write(const wm::ChartSpec& s) { return docx_write_chart_space(s).xml; }

TEST(DocxWriteChart, EmptyColumnChartWholePart) {
  wm::ChartSpec spec;
  const auto part = docx_write_chart_space(spec);
  EXPECT_FALSE(part.cut);
  EXPECT_EQ(part.xml, std::string(kHead) +
                          "<c:autoTitleDeleted val=\"1\"/><c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/>"
                          "<c:grouping val=\"clustered\"/><c:varyColors val=\"0\"/><c:gapWidth val=\"150\"/>"
                          "<c:axId val=\"500000001\"/><c:axId val=\"500000002\"/></c:barChart>" +
                          std::string(kCatAxis) + std::string(kValAxis) + "</c:plotArea>" + std::string(kTail));
}

TEST(DocxWriteChart, KindsLeadingAndTrailingChildren) {
  struct Case {
    K kind;
    std::string_view plot;
  } cases[] = {
      {K::ColumnStacked,
       "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"stacked\"/><c:varyColors val=\"0\"/><c:gapWidth val=\"150\"/>"
       "<c:overlap val=\"100\"/><c:axId val=\"500000001\"/><c:axId val=\"500000002\"/></c:barChart>"},
      {K::Bar,
       "<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"clustered\"/><c:varyColors val=\"0\"/><c:gapWidth val=\"150\"/>"
       "<c:axId val=\"500000001\"/><c:axId val=\"500000002\"/></c:barChart>"},
      {K::Line,
       "<c:lineChart><c:grouping val=\"standard\"/><c:varyColors val=\"0\"/><c:marker val=\"1\"/>"
       "<c:axId val=\"500000001\"/><c:axId val=\"500000002\"/></c:lineChart>"},
      {K::Area,
       "<c:areaChart><c:grouping val=\"standard\"/><c:varyColors val=\"0\"/><c:axId val=\"500000001\"/>"
       "<c:axId val=\"500000002\"/></c:areaChart>"},
      {K::Pie, "<c:pieChart><c:varyColors val=\"1\"/><c:firstSliceAng val=\"0\"/></c:pieChart></c:plotArea>"},
      {K::Doughnut,
       "<c:doughnutChart><c:varyColors val=\"1\"/><c:firstSliceAng val=\"0\"/><c:holeSize val=\"50\"/></c:doughnutChart>"
       "</c:plotArea>"},
      {K::Scatter,
       "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:varyColors val=\"0\"/><c:axId val=\"500000001\"/>"
       "<c:axId val=\"500000002\"/></c:scatterChart><c:valAx><c:axId val=\"500000001\"/>"},
  };
  for (const auto& c : cases) {
    wm::ChartSpec spec;
    spec.kind = c.kind;
    EXPECT_NE(write(spec).find(c.plot), std::string::npos) << static_cast<int>(c.kind) << "\n" << write(spec);
  }
  wm::ChartSpec bar;
  bar.kind = K::Bar;
  const std::string text = write(bar);
  EXPECT_NE(text.find("<c:axPos val=\"l\"/><c:numFmt"), std::string::npos);
  EXPECT_NE(text.find("<c:axPos val=\"b\"/><c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:majorTickMark "
                      "val=\"none\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"none\"/><c:spPr><a:ln><a:noFill/>"
                      "</a:ln></c:spPr><c:crossAx val=\"500000001\"/>"),
            std::string::npos);
}

TEST(DocxWriteChart, SeriesElements) {
  struct Case {
    K kind;
    wm::ChartSeries series;
    std::string_view ser;
  };
  wm::ChartSeries plain;
  wm::ChartSeries styled;
  styled.name = "Sales & more";
  styled.fill = wm::Rgb{0x12, 0xAB, 0x0F};
  styled.noFill = true;
  styled.lineW = 1.5f;
  styled.noLine = true;
  styled.labels = false;
  styled.fmt = "0.0%";
  styled.values = {2.5, std::nullopt, -0.0};
  wm::ChartSeries wide;
  wide.lineW = 25.0f;
  wide.fill = wm::Rgb{1, 2, 3};
  wm::ChartSeries marked;
  marked.markers = true;
  marked.smooth = true;
  const Case cases[] = {
      {K::Column, plain,
       "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:invertIfNegative val=\"0\"/><c:cat><c:strLit>"
       "<c:ptCount val=\"0\"/></c:strLit></c:cat><c:val><c:numLit><c:formatCode>General</c:formatCode>"
       "<c:ptCount val=\"0\"/></c:numLit></c:val></c:ser>"},
      {K::Area, styled,
       "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:v>Sales &amp; more</c:v></c:tx><c:spPr><a:noFill/>"
       "<a:ln w=\"19050\"><a:noFill/></a:ln></c:spPr><c:dLbls><c:showLegendKey val=\"0\"/><c:showVal val=\"0\"/>"
       "<c:showCatName val=\"0\"/><c:showSerName val=\"0\"/><c:showPercent val=\"0\"/><c:showBubbleSize val=\"0\"/>"
       "</c:dLbls><c:cat><c:strLit><c:ptCount val=\"3\"/></c:strLit></c:cat><c:val><c:numLit><c:formatCode>0.0%"
       "</c:formatCode><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>2.5</c:v></c:pt><c:pt idx=\"2\"><c:v>0</c:v></c:pt>"
       "</c:numLit></c:val></c:ser>"},
      {K::Pie, wide,
       "<c:spPr><a:solidFill><a:srgbClr val=\"010203\"/></a:solidFill><a:ln w=\"254000\"/></c:spPr><c:cat>"},
      {K::Line, plain, "<c:marker><c:symbol val=\"none\"/></c:marker><c:cat>"},
      {K::Line, marked, "<c:marker><c:symbol val=\"circle\"/></c:marker><c:cat>"},
      {K::Line, plain, "</c:val><c:smooth val=\"0\"/></c:ser>"},
      {K::Scatter, marked, "</c:yVal><c:smooth val=\"1\"/></c:ser>"},
      {K::Scatter, plain, "<c:order val=\"0\"/><c:xVal>"},
  };
  for (const auto& c : cases) {
    wm::ChartSpec spec;
    spec.kind = c.kind;
    spec.series = {c.series};
    const std::string text = write(spec);
    EXPECT_NE(text.find(c.ser), std::string::npos) << c.ser << "\n" << body_of(text);
  }
}

TEST(DocxWriteChart, CachesTitlesLegendAndAxes) {
  wm::ChartSpec spec;
  spec.kind = K::Line;
  spec.title = "Q<1>";
  spec.legend = wm::LegendPos::Top;
  spec.dataLabels = true;
  spec.categories = {"a", "", "c"};
  spec.catAxis.title = "X";
  spec.catAxis.gridlines = true;
  spec.catAxis.labels = true;
  spec.catAxis.line = true;
  spec.valAxis.min = 10;
  spec.valAxis.max = 5;
  spec.valAxis.fmt = "0.00";
  const std::string text = write(spec);
  EXPECT_NE(text.find("<c:chart><c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>Q&lt;1&gt;</a:t></a:r>"
                      "</a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/>"),
            std::string::npos);
  EXPECT_NE(text.find("<c:legend><c:legendPos val=\"t\"/><c:overlay val=\"0\"/></c:legend><c:plotVisOnly"), std::string::npos);
  EXPECT_NE(text.find("<c:dLbls><c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/>"), std::string::npos);
  EXPECT_NE(text.find("<c:axPos val=\"b\"/><c:majorGridlines/><c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:r>"
                      "<a:t>X</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title><c:numFmt "
                      "formatCode=\"General\" sourceLinked=\"1\"/><c:majorTickMark val=\"none\"/><c:minorTickMark "
                      "val=\"none\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"500000002\"/>"),
            std::string::npos);
  // min not below max: neither is written.
  EXPECT_NE(text.find("<c:valAx><c:axId val=\"500000002\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"),
            std::string::npos);
  EXPECT_NE(text.find("<c:numFmt formatCode=\"0.00\" sourceLinked=\"0\"/>"), std::string::npos);

  spec.series = {wm::ChartSeries{}};
  EXPECT_NE(write(spec).find("<c:cat><c:strLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>a</c:v></c:pt><c:pt idx=\"2\">"
                             "<c:v>c</c:v></c:pt></c:strLit></c:cat>"),
            std::string::npos);

  spec.valAxis.min = -1.25;
  spec.valAxis.max = 1e6;
  EXPECT_NE(write(spec).find("<c:scaling><c:orientation val=\"minMax\"/><c:max val=\"1000000\"/><c:min val=\"-1.25\"/>"),
            std::string::npos);

  spec.title = "\x01";  // empty once cleaned
  EXPECT_NE(write(spec).find("<c:chart><c:autoTitleDeleted val=\"1\"/>"), std::string::npos);
}

TEST(DocxWriteChart, ScatterCategoriesAsNumbersOrTexts) {
  wm::ChartSpec spec;
  spec.kind = K::Scatter;
  spec.categories = {"1.5", "", "3"};
  spec.series = {wm::ChartSeries{}};
  EXPECT_NE(write(spec).find("<c:xVal><c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/><c:pt idx=\"0\">"
                             "<c:v>1.5</c:v></c:pt><c:pt idx=\"2\"><c:v>3</c:v></c:pt></c:numLit></c:xVal>"),
            std::string::npos);
  spec.categories[2] = "three";
  EXPECT_NE(write(spec).find("<c:xVal><c:strLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1.5</c:v></c:pt>"),
            std::string::npos);
}

TEST(DocxWriteChart, NumberTexts) {
  const std::pair<double, std::string_view> cases[] = {
      {2.5, "2.5"}, {0.0001, "0.0001"}, {1e6, "1000000"}, {-0.0, "0"}, {0.1, "0.1"}, {-3, "-3"}, {1e21, "1000000000000000000000"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(docx_chart_number_text(v), text) << v;
  EXPECT_EQ(docx_chart_number_text(std::numeric_limits<double>::denorm_min()).substr(0, 4), "0.00");
}

TEST(DocxWriteChart, LimitsCutAndReport) {
  const auto make = [](std::size_t series, std::size_t points) {
    wm::ChartSpec spec;
    spec.series.resize(series);
    for (auto& s : spec.series) s.values.assign(points, 1.0);
    return spec;
  };
  struct Case {
    std::size_t series, points, kept_series, kept_points;
    bool cut;
  } cases[] = {{300, 10, 255, 10, true}, {2, 5000, 2, 4000, true}, {30, 4000, 25, 4000, true}, {255, 392, 255, 392, false}};
  for (const auto& c : cases) {
    const auto part = docx_write_chart_space(make(c.series, c.points));
    EXPECT_EQ(part.cut, c.cut);
    auto doc = xml::xml_parse_document(xml::xml_default_options(), part.xml);
    ASSERT_TRUE(doc);
    const auto back = docx_read_chart_space(doc->root());
    ASSERT_TRUE(back) << c.series << "x" << c.points;
    EXPECT_EQ(back->series.size(), c.kept_series);
    EXPECT_EQ(back->series.front().values.size(), c.kept_points);
  }
  wm::ChartSpec spec;
  spec.series.resize(1);
  spec.series[0].values = {std::numeric_limits<double>::infinity(), 1};
  spec.series[0].lineW = std::numeric_limits<float>::quiet_NaN();
  docx_chart_spec_sanitize(spec);
  EXPECT_FALSE(spec.series[0].values[0]);
  EXPECT_FALSE(spec.series[0].lineW);
  EXPECT_EQ(spec.categories.size(), 2u);
}

std::optional<wm::ChartSpec> read_text(std::string_view text) {
  auto doc = xml::xml_parse_document(xml::xml_default_options(), text);
  if (!doc) return std::nullopt;
  return docx_read_chart_space(doc->root());
}

wm::ChartSpec rich_spec(K kind) {
  wm::ChartSpec spec;
  spec.kind = kind;
  spec.title = "Sales";
  spec.legend = wm::LegendPos::Bottom;
  spec.dataLabels = true;
  spec.categories = {"1", "2", "", "4"};
  wm::ChartSeries a;
  a.name = "North";
  a.values = {1.5, std::nullopt, -2, 1e-5};
  a.fill = wm::Rgb{0xC0, 0x10, 0x20};
  a.lineW = 0.75f;
  a.markers = true;
  a.smooth = true;
  a.labels = true;
  a.fmt = "0.0";
  wm::ChartSeries b;
  b.values = {3, 4};
  b.noFill = true;
  b.noLine = true;
  b.markers = false;
  b.labels = false;
  spec.series = {a, b};
  spec.catAxis = {"Quarter", std::nullopt, std::nullopt, std::nullopt, true, true, true};
  spec.valAxis = {std::nullopt, -10, 10, "#,##0", false, true, false};
  return spec;
}

TEST(DocxReadChart, WrittenPartsComeBackAndWriteTheSame) {
  for (K kind : {K::Column, K::ColumnStacked, K::Bar, K::BarStacked, K::Line, K::Area, K::Pie, K::Doughnut, K::Scatter}) {
    const std::string first = write(rich_spec(kind));
    const auto spec = read_text(first);
    ASSERT_TRUE(spec) << static_cast<int>(kind);
    EXPECT_EQ(spec->kind, kind);
    EXPECT_EQ(write(*spec), first) << static_cast<int>(kind);
    EXPECT_EQ(spec->title, std::optional<std::string>("Sales"));
    EXPECT_EQ(spec->series[0].fmt, std::optional<std::string>("0.0"));
    EXPECT_EQ(spec->series[1].values.size(), 4u);
  }
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(DocxReadChart, RecognisesOnlyWhatTheWriterWrites) {
  const std::string base = write(rich_spec(K::Column));
  // Both axes of a scatter chart with their linked "General" format.
  wm::ChartSpec both = rich_spec(K::Scatter);
  both.valAxis.fmt.reset();
  const std::string both_linked = write(both);
  constexpr std::string_view kLinked = "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/>";
  std::string no_linked = both_linked;
  for (std::size_t at; (at = no_linked.find(kLinked)) != std::string::npos;) no_linked.erase(at, kLinked.size());
  const std::string linked_once = replaced(both_linked, kLinked, "");
  wm::ChartSpec huge;
  huge.series.resize(255);
  const std::string s255 = write(huge);
  const std::string s256 = replaced(s255, "<c:gapWidth",
                                    "<c:ser><c:idx val=\"255\"/><c:order val=\"255\"/><c:invertIfNegative val=\"0\"/>"
                                    "</c:ser><c:gapWidth");
  const struct Case {
    std::string_view what;
    std::string text;
    bool recognised;
  } cases[] = {
      {"as written", base, true},
      {"white space between elements", replaced(base, "<c:plotArea>", "<c:plotArea>\n   \n"), true},
      {"attributes in another order",
       replaced(base, "formatCode=\"#,##0\" sourceLinked=\"0\"", "sourceLinked=\"0\" formatCode=\"#,##0\""), true},
      {"a point left out", replaced(base, "<c:pt idx=\"3\"><c:v>0.00001</c:v></c:pt>", ""), true},
      {"no linked formats at all", no_linked, true},
      {"one axis without its linked format", linked_once, false},
      {"added date1904", replaced(base, "<c:roundedCorners", "<c:date1904 val=\"0\"/><c:roundedCorners"), false},
      {"other legend position", replaced(base, "<c:legendPos val=\"b\"/>", "<c:legendPos val=\"tr\"/>"), false},
      {"bar chart without direction", replaced(base, "<c:barDir val=\"col\"/>", ""), false},
      {"radar chart", replaced(replaced(base, "<c:barChart>", "<c:radarChart>"), "</c:barChart>", "</c:radarChart>"), false},
      {"255 series", s255, true},
      {"256 series", s256, false},
      {"4001 points", replaced(base, "<c:ptCount val=\"4\"/>", "<c:ptCount val=\"4001\"/>"), false},
      {"not a chart", "<c:chartSpace/>", false},
  };
  for (const auto& c : cases) EXPECT_EQ(read_text(c.text).has_value(), c.recognised) << c.what;
}

TEST(DocxReadChart, LiteralsAndSeriesFields) {
  auto doc = xml::xml_parse_document(
      xml::xml_default_options(),
      "<c:cat><c:strLit><c:ptCount val=\"+3\"/><c:pt idx=\"2\"><c:v>z</c:v></c:pt><c:pt idx=\"0\"><c:v>a</c:v></c:pt>"
      "<c:pt idx=\"0\"><c:v>b</c:v></c:pt><c:pt idx=\"-1\"><c:v>x</c:v></c:pt><c:pt idx=\"3\"><c:v>x</c:v></c:pt>"
      "<c:pt idx=\"1\"/></c:strLit></c:cat>");
  ASSERT_TRUE(doc);
  EXPECT_EQ(docx_read_chart_literal(doc->root()), (std::vector<std::string>{"b", "", "z"}));

  auto type = xml::xml_parse_document(
      xml::xml_default_options(),
      "<c:lineChart><c:ser><c:tx><c:v>S</c:v></c:tx><c:spPr><a:solidFill><a:srgbClr val=\"a0b0c0\"/></a:solidFill>"
      "<a:ln w=\"25400\"><a:noFill/></a:ln></c:spPr><c:marker><c:symbol val=\"none\"/></c:marker><c:dLbls>"
      "<c:showVal val=\"x\"/></c:dLbls><c:val><c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"2\"/>"
      "<c:pt idx=\"1\"><c:v>7</c:v></c:pt></c:numLit></c:val><c:smooth val=\"1\"/></c:ser><c:ser><c:marker>"
      "<c:symbol val=\"square\"/></c:marker></c:ser></c:lineChart>");
  ASSERT_TRUE(type);
  const auto series = docx_read_chart_series(type->root(), false);
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(series[0].name, "S");
  EXPECT_EQ(series[0].fill, (std::optional<wm::Rgb>(wm::Rgb{0xA0, 0xB0, 0xC0})));
  EXPECT_EQ(series[0].lineW, std::optional<float>(2.0f));
  EXPECT_TRUE(series[0].noLine);
  EXPECT_FALSE(series[0].markers);  // a line chart keeps only a shown marker
  EXPECT_EQ(series[0].labels, std::optional<bool>(false));
  EXPECT_FALSE(series[0].fmt);
  EXPECT_EQ(series[0].values, (std::vector<std::optional<double>>{std::nullopt, 7.0}));
  EXPECT_TRUE(series[0].smooth);
  EXPECT_EQ(series[1].markers, std::optional<bool>(true));
  EXPECT_EQ(docx_read_chart_series(type->root(), true)[0].markers, std::optional<bool>(false));
}

}  // namespace
}  // namespace loom::docx
