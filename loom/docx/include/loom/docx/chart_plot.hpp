#pragma once
// Drawing any chart part: its series as plot records, the axis scales and label bands, and the
// graphic items of line series and series shapes. Unlike the chart part reader, these accept
// every chart (within point limits) and never fail: what they cannot read is left out.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/wordmodel/drawing.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {

// Point limits of the series reader: per series, and per chart over all series.
inline constexpr std::size_t kPlotSeriesPointLimit = 10000;
inline constexpr std::size_t kPlotChartPointBudget = 100000;
inline constexpr std::size_t kPlotMaxSeries = 256;
inline constexpr std::size_t kPlotNameLength = 200;

enum class PlotFlag : uint8_t { Unspecified, No, Yes };
enum class PlotLabelFormat : uint8_t { None, Linked, Text };
enum class PlotLabelPosition : uint8_t { Top, Bottom, Left, Right, Center };
enum class MarkerSymbol : uint8_t { Circle, Square, Diamond, Triangle, X, Plus, Star, Dash, Dot };

struct PlotPoint {
  std::optional<wordmodel::Rgb> fill_color;
  bool no_fill = false;
  std::optional<wordmodel::Rgb> line_color, marker_color;
  friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

struct PlotSeries {
  std::optional<uint32_t> idx;
  std::string name;
  std::vector<std::optional<double>> values;
  std::optional<std::string> values_format;
  std::vector<std::optional<double>> x_values;
  std::optional<std::string> x_format;
  std::optional<std::vector<std::optional<double>>> bubble_sizes;
  std::vector<PlotPoint> points;
  std::vector<std::optional<wordmodel::Rgb>> point_line_colors;
  PlotFlag show_value = PlotFlag::Unspecified;
  PlotLabelFormat label_format = PlotLabelFormat::None;
  std::string label_format_code;  // for PlotLabelFormat::Text
  std::optional<PlotLabelPosition> label_position;
  std::optional<float> line_width;
  bool line_visible = true;
  std::optional<float> marker_size;
  MarkerSymbol marker_symbol = MarkerSymbol::Circle;
  PlotFlag marker_shown = PlotFlag::Unspecified;
  std::optional<wordmodel::Rgb> color, fill_color, marker_color;
  bool no_fill = false;
  bool smooth = false;
};

// The colour of an element's first solid, gradient or pattern fill child, theme colours
// resolved (dk1, lt1, dk2, lt2, accent1..6, hlink, folHlink).
std::optional<wordmodel::Rgb> drawingml_find_fill(xml::XmlElement element, std::span<const wordmodel::Rgb> theme);
// Each channel in linear light: tint 1 - t(1 - c), shade c * s; back to sRGB, rounded.
wordmodel::Rgb color_tint_linear(wordmodel::Rgb c, double t);
wordmodel::Rgb color_shade_linear(wordmodel::Rgb c, double s);

// Values of an element's number cache or literal, at most `limit` points, and its format code.
std::pair<std::vector<std::optional<double>>, std::optional<std::string>> docx_read_plot_values(xml::XmlElement element,
                                                                                                 std::size_t limit);
PlotSeries docx_read_plot_series(xml::XmlElement ser, bool xy, std::span<const wordmodel::Rgb> theme, std::size_t limit);
// Every `c:ser` of a chart-type element (at most 256) within the chart's point budget.
std::vector<PlotSeries> docx_read_plot_series_list(xml::XmlElement chart_type, bool xy,
                                                   std::span<const wordmodel::Rgb> theme);
// bar 0, line 1, area 2, pie 3, doughnut 4, scatter 5, radar 6, bubble 7.
std::optional<uint8_t> docx_chart_plot_kind(std::string_view qualified_name);

// ---- Axes and label bands ----

struct AxisScale {
  double min = 0, max = 1, step = 0.2;
  friend bool operator==(const AxisScale&, const AxisScale&) = default;
};
AxisScale chart_axis_scale(double data_min, double data_max, bool include_zero, std::optional<double> explicit_min,
                           std::optional<double> explicit_max);
// The scale widened so that markers (value, half marker size in points) fit in `extent` points.
AxisScale chart_axis_scale_fit(double data_min, double data_max, bool include_zero, std::optional<double> explicit_min,
                               std::optional<double> explicit_max, std::span<const std::pair<double, float>> markers,
                               float extent);
// Tick label text of an axis value through its number or date format code; `step` is the
// interval between ticks.
std::string chart_format_tick_label(double value, std::string_view format_code, double step = 1);
// A label split at white space into at most three lines that fit `width` at `font_size`.
std::optional<std::vector<std::string>> wrap_label_lines(std::string_view text, float width, float font_size);

struct PlotAxisInfo {
  std::optional<std::string> title;
  std::optional<double> title_rotation;  // degrees
  bool deleted = false;
  bool labels = true;
};
struct PlotSeriesStyle {
  std::optional<float> line_width;
  std::optional<wordmodel::Rgb> color;
  std::optional<uint32_t> index;
  bool smooth = false;
  std::vector<std::optional<wordmodel::Rgb>> point_colors;  // explicit colours of point overrides
  bool exempt_from_variation = false;                         // for the chart's kind
};
struct PlotDescription {
  float font_size = 10;
  bool horizontal = false;
  PlotAxisInfo cat_axis, val_axis;
  std::vector<std::string> categories;
  std::size_t category_count = 0;
  uint8_t kind = 0;
  bool vary_colors = false;
  bool no_point_colors = false;
  std::vector<wordmodel::Rgb> palette;
  std::size_t series_total = 0;
  std::vector<PlotSeriesStyle> series;
};
enum class PlotPointState : uint8_t { Missing, Present, End };
struct PlotXY {
  PlotPointState state = PlotPointState::Missing;
  float x = 0, y = 0;
};

float chart_axis_title_extent(const PlotDescription& plot, bool cat_visible, bool val_visible, float width);
struct LabelBands {
  std::vector<std::vector<std::string>> category_lines;
  std::size_t skip = 1;
  float left = 0, title = 0, top = 0, bottom = 0;
};
LabelBands chart_axis_label_bands(const PlotDescription& plot, std::span<const std::string> value_labels, float width);
// The automatic colour of series `series` (its explicit index, else its position) over the palette.
wordmodel::Rgb chart_series_auto_color(const PlotDescription& plot, std::size_t index);
wordmodel::Rgb chart_point_color(const PlotDescription& plot, std::size_t series, std::size_t point);
void chart_line_series_items(std::vector<wordmodel::GraphicItem>& items, const PlotDescription& plot,
                             std::size_t series, std::span<const PlotXY> points);
void chart_series_shape_item(std::vector<wordmodel::GraphicItem>& items, xml::XmlElement ser,
                             std::span<const wordmodel::Rgb> theme, wordmodel::Rect4 rect, wordmodel::ShapeKind kind);

// ---- Axis ranges ----

struct PlotRangeSeries {
  std::vector<std::optional<double>> values, x_values;
  std::optional<std::string> x_format;
};
struct PlotRangeModel {
  std::vector<PlotRangeSeries> series;
  std::size_t category_count = 0;
  uint8_t stacking = 0;  // 0 none, 2 percent
  uint8_t kind = 0;
  std::optional<double> val_min, val_max, x_min, x_max;
  std::optional<std::string> x_format, val_format;
};
struct PlottedPoint {
  double x = 0, value = 0;
  float marker = 0;
};
struct AxisRanges {
  bool has_x = false;
  AxisScale x, value;
  std::vector<std::string> x_labels, value_labels;
};
AxisRanges chart_axis_ranges(const PlotRangeModel& model, std::span<const PlottedPoint> points, float width, float height);
// lowest + i * step up to highest (+1e-9).
std::vector<double> chart_tick_values(const AxisScale& scale);

}  // namespace loom::docx
