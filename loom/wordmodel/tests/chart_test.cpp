#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "loom/json/record.hpp"
#include "loom/wordmodel/drawing.hpp"
#include "loom/wordmodel/json/content.hpp"

namespace wm = loom::wordmodel;

namespace {

wm::ChartSeries series_of(std::size_t n) {
  wm::ChartSeries s;
  s.name = "s";
  for (std::size_t i = 0; i < n; ++i) s.values.push_back(double(i));
  return s;
}

TEST(WordmodelChart, SeriesAndPointLimits) {
  wm::ChartSpec many;
  many.series.assign(300, series_of(10));
  many.sanitize();
  EXPECT_EQ(many.series.size(), 255u);
  EXPECT_EQ(many.series[0].values.size(), 10u);
  EXPECT_EQ(many.categories, std::vector<std::string>(10, ""));

  wm::ChartSpec wide;
  wide.categories.assign(5000, "c");
  wide.series.assign(30, series_of(3));
  wide.sanitize();
  EXPECT_EQ(wide.categories.size(), 4000u);
  EXPECT_EQ(wide.series.size(), 25u);
  EXPECT_EQ(wide.series[0].values.size(), 4000u);
  EXPECT_EQ(wide.series[0].values[2], 2.0);
  EXPECT_FALSE(wide.series[0].values[3]);

  wm::ChartSpec empty;
  empty.series.assign(256, wm::ChartSeries{});
  empty.sanitize();
  EXPECT_EQ(empty.series.size(), 255u);
  EXPECT_TRUE(empty.categories.empty());
  EXPECT_TRUE(empty.series[0].values.empty());
}

TEST(WordmodelChart, ValuesAxesAndLineWidths) {
  const double inf = std::numeric_limits<double>::infinity();
  wm::ChartSpec c;
  c.categories = {"a", "b", "c"};
  wm::ChartSeries s;
  s.values = {1.0, std::nan(""), -inf};
  s.lineW = -3;
  wm::ChartSeries t;
  t.values = {5.0};
  t.lineW = 25;
  wm::ChartSeries u;
  u.lineW = std::nanf("");
  u.name = "   ";
  c.series = {s, t, u};
  c.title = " \t ";
  c.catAxis.min = 10;
  c.catAxis.max = 10;
  c.valAxis.min = 0;
  c.valAxis.max = inf;
  c.valAxis.title = "\x01 Axis ";
  c.valAxis.fmt = " \n ";
  c.sanitize();
  EXPECT_EQ(c.series[0].values, (std::vector<std::optional<double>>{1.0, std::nullopt, std::nullopt}));
  EXPECT_EQ(c.series[1].values, (std::vector<std::optional<double>>{5.0, std::nullopt, std::nullopt}));
  EXPECT_EQ(c.series[0].lineW, 0.0f);
  EXPECT_EQ(c.series[1].lineW, 20.0f);
  EXPECT_FALSE(c.series[2].lineW);
  EXPECT_EQ(c.series[2].name, "");
  EXPECT_FALSE(c.title);
  EXPECT_FALSE(c.catAxis.min);
  EXPECT_FALSE(c.catAxis.max);
  EXPECT_EQ(c.valAxis.min, 0.0);
  EXPECT_FALSE(c.valAxis.max);
  EXPECT_EQ(c.valAxis.title, "Axis");
  EXPECT_FALSE(c.valAxis.fmt);
  EXPECT_EQ(wm::ChartSpec::sanitized(c), c);  // a second pass changes nothing
}

TEST(WordmodelChart, LabelTexts) {
  EXPECT_EQ(wm::wordmodel_chart_clean_text("A\tB"), "A B");
  EXPECT_EQ(wm::wordmodel_chart_clean_text(std::string(300, 'x')), std::string(255, 'x'));
  EXPECT_EQ(wm::wordmodel_chart_clean_text("\u00A0 caf\u00E9\u0085 "), "caf\u00E9");
  EXPECT_EQ(wm::wordmodel_chart_clean_text(std::string(1019, ' ') + "ab"), "a");  // only 1,020 characters looked at
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "\u00E9";
  EXPECT_EQ(wm::wordmodel_chart_clean_text(wide).size(), 255u * 2);  // characters, not bytes
}

TEST(WordmodelChart, NumberFormats) {
  const std::pair<std::string, std::string> cases[] = {
      {"  0.00  ", "0.00"},
      {"#,##0_ ", "#,##0_ "},
      {"0\" \" ", "0\" \""},
      {"0\" ", "0\" "},
      {"General\n", "General"},
      {std::string(600, ' '), ""},
      {"0*  ", "0* "},
      {"\\ ", "\\ "},
      {"0\t0", "0 0"},
      {"\"a \"", "\"a \""},
      {std::string(200, '0'), std::string(128, '0')},
      {std::string(500, ' ') + std::string(20, '0'), std::string(12, '0')},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(wm::wordmodel_chart_clean_number_format(in), out) << in;
  wm::ChartSpec c;
  wm::ChartSeries s;
  s.fmt = std::string(600, ' ');
  c.series = {s};
  c.sanitize();
  EXPECT_FALSE(c.series[0].fmt);
}

}  // namespace

namespace {

// Every key of the chart records is written, in declaration order, an absent value as null.
TEST(WordmodelChart, JsonTexts) {
  wm::ChartSpec empty;
  EXPECT_EQ(loom::json::to_compact(empty),
            R"({"type":"column","categories":[],"series":[],"title":null,"legend":null,"dataLabels":false,)"
            R"("catAxis":{"title":null,"min":null,"max":null,"fmt":null,"gridlines":false,"labels":false,"line":false},)"
            R"("valAxis":{"title":null,"min":null,"max":null,"fmt":null,"gridlines":false,"labels":false,"line":false}})");

  wm::ChartSpec c;
  c.kind = wm::ChartKind::Scatter;
  c.categories = {"Q1", "Q2"};
  wm::ChartSeries s;
  s.name = "Sales";
  s.values = {1.5, std::nullopt, std::nan("")};
  s.fill = wm::Rgb{255, 0, 16};
  s.noFill = true;  // both written as stored
  s.lineW = 0.75f;
  s.markers = false;
  c.series.push_back(s);
  c.legend = wm::LegendPos::Bottom;
  c.valAxis.min = 0;
  const std::string text = loom::json::to_compact(c);
  EXPECT_EQ(text.substr(0, text.find(R"(,"title")")),
            R"({"type":"scatter","categories":["Q1","Q2"],"series":[{"name":"Sales","values":[1.5,null,null],)"
            R"("fill":[255,0,16],"noFill":true,"lineW":0.75,"noLine":false,"markers":false,"smooth":false,)"
            R"("labels":null,"fmt":null}])");
  EXPECT_NE(text.find(R"("legend":"bottom")"), std::string::npos);
  EXPECT_NE(text.find(R"("valAxis":{"title":null,"min":0.0,"max":null,)"), std::string::npos);
  EXPECT_EQ(text.find(R"("kind")"), std::string::npos);
}

}  // namespace
