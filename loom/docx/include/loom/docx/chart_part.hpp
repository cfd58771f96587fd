#pragma once
// Chart parts: the shared model's chart record (`ChartSpec`) as a DrawingML chart part and back.
//
// The writer always produces the same minimal chart: one plot, at most two axes, the data as
// literal caches inside the part. The reader recognises a chart part only when the writer
// reproduces it exactly (structural comparison), so an edited chart never silently loses what
// the record cannot hold: any other chart stays a drawing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/wordmodel/drawing.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {

// Limits a chart part holds: series, points per series, series x points.
inline constexpr std::size_t kChartMaxSeries = 255;
inline constexpr std::size_t kChartMaxPoints = 4000;
inline constexpr std::size_t kChartMaxCells = 100000;
// The axis ids every written chart uses.
inline constexpr std::string_view kChartCatAxisId = "500000001";
inline constexpr std::string_view kChartValAxisId = "500000002";

inline constexpr std::string_view kChartContentType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
inline constexpr std::string_view kChartRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
inline constexpr std::string_view kChartCutWarning =
    "docx: a chart has more series or points than a chart part holds; the rest are left out of the file";

// Brings a chart record within what a chart part holds: series and points cut to the limits,
// categories and values padded or cut to one point count, non-finite numbers missing, texts
// cleaned (empty titles and formats dropped), line widths within 0..20 pt, an axis range whose
// minimum is not below its maximum dropped.
void docx_chart_spec_sanitize(wordmodel::ChartSpec& spec);

struct ChartPartText {
  std::string xml;
  bool cut = false;  // the record held more than the part holds
};
ChartPartText docx_write_chart_space(const wordmodel::ChartSpec& spec);

// Shortest positional decimal text that reads back to `v` ("0" for both zeros).
std::string docx_chart_number_text(double v);

// Element writers, each appending to `out`.
void docx_write_chart_title(std::string& out, std::string_view text);
void docx_write_chart_scaling(std::string& out, const wordmodel::ChartAxis& axis);
void docx_write_chart_val_axis(std::string& out, std::string_view id, std::string_view cross_id,
                               std::string_view position, std::string_view cross_between,
                               const wordmodel::ChartAxis& axis);
void docx_write_chart_num_lit(std::string& out, const std::vector<std::optional<double>>& values,
                              std::string_view format_code);
void docx_write_chart_str_lit(std::string& out, const std::vector<std::string>& texts);

// ---- Reading ----

// The chart part's record when the writer would write the part again unchanged.
std::optional<wordmodel::ChartSpec> docx_read_chart_space(xml::XmlElement root);
// One series per `c:ser` child of a chart-type element.
std::vector<wordmodel::ChartSeries> docx_read_chart_series(xml::XmlElement chart_type, bool scatter);
// The category and value axes of a plot area (the two value axes of a scatter chart).
void docx_read_chart_axes(xml::XmlElement plot_area, bool scatter, wordmodel::ChartAxis& cat,
                          wordmodel::ChartAxis& val);
// The largest of `start` and each series' first `c:ptCount` (depth-first).
std::size_t docx_chart_max_pt_count(const std::vector<xml::XmlElement>& series, std::size_t start);
// The texts of the element's `c:strLit` or `c:numLit` child, indexed by point.
std::vector<std::string> docx_read_chart_literal(xml::XmlElement element);
// Structural equality: names, attributes in any order, non-blank text, child elements in order.
bool docx_xml_same_tree(xml::XmlElement left, xml::XmlElement right, std::size_t depth = 0);
// Concatenated text children that are not all white space.
std::string docx_xml_text_nonblank(xml::XmlElement element);

}  // namespace loom::docx
