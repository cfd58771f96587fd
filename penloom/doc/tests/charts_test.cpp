// Chart names, sample data, normalisation and text cleaning.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "loom/json/record.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "penloom/doc/charts.hpp"

namespace penloom::doc {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

ChartSpec with_series(std::size_t count, std::size_t points) {
  ChartSpec c;
  for (std::size_t i = 0; i < count; ++i)
    c.series.push_back(new_chart_series(ChartKind::Line, "s", std::vector<std::optional<double>>(points, 1.0)));
  return c;
}

TEST(DocCharts, Names) {
  EXPECT_EQ(chart_kind_from_name(" Pie "), ChartKind::Pie);
  EXPECT_EQ(chart_kind_from_name("PIE"), ChartKind::Pie);
  EXPECT_EQ(chart_kind_from_name("columnstacked"), ChartKind::ColumnStacked);
  EXPECT_EQ(chart_kind_from_name("pies"), std::nullopt);
  EXPECT_EQ(chart_kind_from_name(""), std::nullopt);
  EXPECT_EQ(legend_pos_from_name("Bottom"), LegendPos::Bottom);
  EXPECT_EQ(legend_pos_from_name("none"), std::nullopt);
  EXPECT_EQ(unknown_chart_type_message("pies"),
            "unknown chart type `pies`: column|columnStacked|bar|barStacked|line|area|pie|doughnut|scatter");
}

TEST(DocCharts, Samples) {
  ChartSpec col = chart_sample(ChartKind::Column);
  EXPECT_EQ(col.categories, (std::vector<std::string>{"Q1", "Q2", "Q3", "Q4"}));
  ASSERT_EQ(col.series.size(), 3u);
  EXPECT_EQ(col.series[2].values, (std::vector<std::optional<double>>{1.5, 2.2, 2.4, 3.8}));
  EXPECT_FALSE(col.series[0].noLine);
  EXPECT_EQ(col.legend, LegendPos::Bottom);
  EXPECT_FALSE(col.title);
  EXPECT_TRUE(col.valAxis.gridlines);
  EXPECT_FALSE(col.valAxis.line);
  EXPECT_TRUE(col.catAxis.labels && col.catAxis.line && !col.catAxis.gridlines);

  ChartSpec scatter = chart_sample(ChartKind::Scatter);
  ASSERT_EQ(scatter.series.size(), 2u);
  for (const ChartSeries& s : scatter.series) EXPECT_TRUE(s.noLine);
  EXPECT_NE(loom::json::to_compact(scatter).find("\"noLine\":true"), std::string::npos);

  ChartSpec pie = chart_sample(ChartKind::Doughnut);
  EXPECT_EQ(pie.categories, (std::vector<std::string>{"North", "East", "South", "West"}));
  ASSERT_EQ(pie.series.size(), 1u);
  EXPECT_EQ(pie.series[0].name, "Share");
  EXPECT_FALSE(pie.valAxis.gridlines);
  EXPECT_TRUE(pie.valAxis.line);

  for (ChartKind k : {ChartKind::Column, ChartKind::Pie, ChartKind::Scatter, ChartKind::BarStacked}) {
    ChartSpec s = chart_sample(k), n = s;
    normalize_chart(n);
    EXPECT_EQ(n, s);  // samples are already within bounds
  }
}

TEST(DocCharts, SeriesAndPointLimits) {
  struct Case {
    std::size_t series, points, want_series, want_points;
  };
  for (const Case& c : {Case{300, 1, 255, 1}, Case{30, 4000, 25, 4000}, Case{2, 5000, 2, 4000}, Case{3, 0, 3, 0}}) {
    ChartSpec s = with_series(c.series, c.points);
    normalize_chart(s);
    ASSERT_EQ(s.series.size(), c.want_series) << c.series << "x" << c.points;
    EXPECT_EQ(s.series[0].values.size(), c.want_points);
    EXPECT_EQ(s.categories.size(), c.want_points);
  }
  ChartSpec padded = with_series(2, 4);
  padded.categories = {"a", "b", "c", "d", "e", "f"};
  padded.series[1].values[0] = kNaN;
  padded.series[1].values[1] = -kInf;
  normalize_chart(padded);
  EXPECT_EQ(padded.series[0].values, (std::vector<std::optional<double>>{1.0, 1.0, 1.0, 1.0, std::nullopt, std::nullopt}));
  EXPECT_EQ(padded.series[1].values[0], std::nullopt);
  EXPECT_EQ(padded.series[1].values[1], std::nullopt);
  EXPECT_NE(loom::json::to_compact(padded).find("\"values\":[null,null,1"), std::string::npos)
      << loom::json::to_compact(padded);

  ChartSpec fewer = with_series(1, 2);
  fewer.categories = {" x\ty ", "b", "c"};
  normalize_chart(fewer);
  EXPECT_EQ(fewer.categories, (std::vector<std::string>{"x y", "b", "c"}));
  EXPECT_EQ(fewer.series[0].values.size(), 3u);
}

TEST(DocCharts, NumbersTitlesAndAxes) {
  ChartSpec c = with_series(3, 1);
  c.series[0].lineW = 35;
  c.series[1].lineW = -1;
  c.series[2].lineW = std::numeric_limits<float>::infinity();
  c.series[0].fmt = "  ";
  c.title = "  \t";
  c.catAxis.min = 10;
  c.catAxis.max = 10;
  c.valAxis.min = 0;
  c.valAxis.max = kNaN;
  c.valAxis.title = "a\nb";
  c.valAxis.fmt = "0.0";
  normalize_chart(c);
  EXPECT_EQ(c.series[0].lineW, 20);
  EXPECT_EQ(c.series[1].lineW, 0);
  EXPECT_FALSE(c.series[2].lineW);
  EXPECT_FALSE(c.series[0].fmt);
  EXPECT_FALSE(c.title);
  EXPECT_FALSE(c.catAxis.min);
  EXPECT_FALSE(c.catAxis.max);
  EXPECT_EQ(c.valAxis.min, 0);
  EXPECT_FALSE(c.valAxis.max);
  EXPECT_EQ(c.valAxis.title, "a b");
  EXPECT_EQ(c.valAxis.fmt, "0.0");
}

TEST(DocCharts, TextCleaning) {
  struct Case {
    std::string in, want;
  };
  const Case texts[] = {
      {"  \t", ""},
      {"a\nb", "a b"},
      {std::string(300, 'x'), std::string(255, 'x')},
      {"\u00A0 Sales\u3000", "Sales"},
      {std::string(1100, ' ') + "late", ""},  // only the first 1,020 characters are read
      {"\u00E9\u00E9", "\u00E9\u00E9"},
  };
  for (const Case& c : texts) EXPECT_EQ(clean_chart_text(c.in), c.want) << c.in;

  const Case formats[] = {
      {"0\" \"  ", "0\" \""},
      {"#,##0_ ", "#,##0_ "},
      {"0\\  ", "0\\ "},
      {"0*  ", "0* "},
      {" \t\u0001 0.00 \u0002", "0.00"},
      {"0\u0007x", "0 x"},
      {std::string(600, ' ') + "0", ""},  // the scan stops after 512 characters
      {std::string(200, '0'), std::string(128, '0')},
      {"\"unclosed  ", "\"unclosed  "},
  };
  for (const Case& c : formats) EXPECT_EQ(clean_number_format(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace penloom::doc
