// Bringing chart data from any source into a bounded, self-consistent form.

#include <algorithm>
#include <cmath>

#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "loom/wordmodel/drawing.hpp"

namespace loom::wordmodel {

namespace {

constexpr std::size_t kMaxChartSeries = 255;
constexpr std::size_t kMaxChartPoints = 4000;
constexpr std::size_t kMaxChartValues = 100000;
constexpr std::size_t kLabelCharsLooked = 1020;
constexpr std::size_t kLabelCharsKept = 255;
constexpr std::size_t kFormatCharsLooked = 512;
constexpr std::size_t kFormatCharsKept = 128;
constexpr float kMaxSeriesLineWidth = 20;

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

void clean_optional(std::optional<std::string>& v, std::string (*clean)(std::string_view)) {
  if (!v) return;
  *v = clean(*v);
  if (v->empty()) v.reset();
}

}  // namespace

std::string wordmodel_chart_clean_text(std::string_view text) {
  std::u32string chars;
  std::size_t i = 0;
  while (i < text.size() && chars.size() < kLabelCharsLooked) {
    char32_t c = utf8::decode(text, i);
    chars.push_back(is_control(c) ? U' ' : c);
  }
  std::size_t b = 0, e = chars.size();
  while (b < e && utf8::is_white_space(chars[b])) ++b;
  while (e > b && utf8::is_white_space(chars[e - 1])) --e;
  e = std::min(e, b + kLabelCharsKept);
  std::string out;
  for (std::size_t k = b; k < e; ++k) utf8::append(out, chars[k]);
  return out;
}

std::string wordmodel_chart_clean_number_format(std::string_view text) {
  std::u32string taken;
  std::size_t i = 0, looked = 0;
  bool started = false;
  while (i < text.size() && looked < kFormatCharsLooked && taken.size() < kFormatCharsKept) {
    char32_t c = utf8::decode(text, i);
    ++looked;
    if (!started && (utf8::is_white_space(c) || is_control(c))) continue;
    started = true;
    taken.push_back(c);
  }
  std::size_t end = 0;
  bool quoted = false, escaped = false;
  for (std::size_t k = 0; k < taken.size(); ++k) {
    char32_t c = taken[k];
    if (!is_control(c) && (!utf8::is_white_space(c) || escaped || quoted)) end = k + 1;
    if (escaped) {
      escaped = false;
    } else if (c == U'"') {
      quoted = !quoted;
    } else if (!quoted) {
      escaped = c == U'*' || c == U'\\' || c == U'_';
    }
  }
  std::string out;
  for (std::size_t k = 0; k < end; ++k) utf8::append(out, is_control(taken[k]) ? U' ' : taken[k]);
  return out;
}

void ChartAxis::sanitize() {
  clean_optional(title, wordmodel_chart_clean_text);
  if (min && !std::isfinite(*min)) min.reset();
  if (max && !std::isfinite(*max)) max.reset();
  if (min && max && *min >= *max) {
    min.reset();
    max.reset();
  }
  clean_optional(fmt, wordmodel_chart_clean_number_format);
}

void ChartSpec::sanitize() {
  if (series.size() > kMaxChartSeries) series.resize(kMaxChartSeries);
  std::size_t points = categories.size();
  for (const auto& s : series) points = std::max(points, s.values.size());
  points = std::min(points, kMaxChartPoints);
  std::size_t series_limit = points == 0 ? kMaxChartSeries : std::min(kMaxChartValues / points, kMaxChartSeries);
  if (series.size() > series_limit) series.resize(series_limit);
  if (categories.size() > points) categories.resize(points);
  for (auto& c : categories) c = wordmodel_chart_clean_text(c);
  categories.resize(points);
  for (auto& s : series) {
    s.name = wordmodel_chart_clean_text(s.name);
    if (s.values.size() > points) s.values.resize(points);
    for (auto& v : s.values)
      if (v && !std::isfinite(*v)) v.reset();
    s.values.resize(points);
    clean_optional(s.fmt, wordmodel_chart_clean_number_format);
    if (s.lineW) {
      if (std::isfinite(*s.lineW)) s.lineW = std::clamp(*s.lineW, 0.0f, kMaxSeriesLineWidth);
      else s.lineW.reset();
    }
  }
  clean_optional(title, wordmodel_chart_clean_text);
  catAxis.sanitize();
  valAxis.sanitize();
}

ChartSpec ChartSpec::sanitized(ChartSpec chart) {
  chart.sanitize();
  return chart;
}

}  // namespace loom::wordmodel
