#pragma once
// Stored charts: kind and legend names, sample data, new series, bounds and cleaning.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/wordmodel/drawing.hpp"

namespace penloom::doc {

using loom::wordmodel::ChartAxis;
using loom::wordmodel::ChartKind;
using loom::wordmodel::ChartSeries;
using loom::wordmodel::ChartSpec;
using loom::wordmodel::LegendPos;

inline constexpr std::size_t kMaxChartSeries = 255;
inline constexpr std::size_t kMaxChartPointsPerSeries = 4000;
inline constexpr std::size_t kMaxChartPoints = 100'000;
inline constexpr std::size_t kMaxChartText = 255;
inline constexpr std::size_t kMaxNumberFormat = 128;
inline constexpr float kMaxChartLineWidth = 20;

// By JSON name, surrounding white space removed, ASCII case ignored.
std::optional<ChartKind> chart_kind_from_name(std::string_view name);
std::optional<LegendPos> legend_pos_from_name(std::string_view name);
// "unknown chart type `name`: column|columnStacked|...|scatter"
std::string unknown_chart_type_message(std::string_view name);

// A new chart of `kind` with sample data, legend at the bottom.
ChartSpec chart_sample(ChartKind kind);
// A series with the kind's default presentation (no line for scatter charts).
ChartSeries new_chart_series(ChartKind kind, std::string name, std::vector<std::optional<double>> values);

// At most 255 series and 100,000 points, every series as long as the categories (at most
// 4,000), cleaned texts and formats, finite numbers, line widths 0 to 20.
void normalize_chart(ChartSpec& spec);
// Control characters as spaces, trimmed, at most 255 characters.
std::string clean_chart_text(std::string_view text);
// Leading blanks and controls dropped, at most 128 characters, trailing blanks dropped unless
// quoted or escaped, controls as spaces.
std::string clean_number_format(std::string_view text);

}  // namespace penloom::doc
