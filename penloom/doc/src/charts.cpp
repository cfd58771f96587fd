// Stored charts: names, samples, bounds and text cleaning.

#include "penloom/doc/charts.hpp"

#include <algorithm>
#include <cmath>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"

namespace penloom::doc {

namespace {

namespace utf8 = loom::utf8;

constexpr std::size_t kChartTextScan = 1020;
constexpr std::size_t kNumberFormatScan = 512;

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

std::vector<char32_t> code_points(std::string_view text, std::size_t limit) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < text.size() && out.size() < limit) out.push_back(utf8::decode(text, i));
  return out;
}

std::string to_text(const std::vector<char32_t>& cps, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) utf8::append(out, cps[i]);
  return out;
}

template <class E> std::optional<E> enum_by_name(std::string_view name) {
  std::string_view t = utf8::trim_white_space(name);
  for (std::size_t i = 0; i < loom::enum_count<E>(); ++i)
    if (loom::ascii_iequals(t, loom::enum_name(static_cast<E>(i)))) return static_cast<E>(i);
  return std::nullopt;
}

std::optional<std::string> cleaned_or_unset(const std::optional<std::string>& t, std::string (*clean)(std::string_view)) {
  if (!t) return std::nullopt;
  std::string c = clean(*t);
  if (c.empty()) return std::nullopt;
  return c;
}

std::optional<double> finite_or_unset(std::optional<double> v) {
  return v && std::isfinite(*v) ? v : std::nullopt;
}

void normalize_axis(ChartAxis& a) {
  a.title = cleaned_or_unset(a.title, clean_chart_text);
  a.min = finite_or_unset(a.min);
  a.max = finite_or_unset(a.max);
  if (a.min && a.max && *a.min >= *a.max) a.min = a.max = std::nullopt;
  a.fmt = cleaned_or_unset(a.fmt, clean_number_format);
}

}  // namespace

std::optional<ChartKind> chart_kind_from_name(std::string_view name) { return enum_by_name<ChartKind>(name); }
std::optional<LegendPos> legend_pos_from_name(std::string_view name) { return enum_by_name<LegendPos>(name); }

std::string unknown_chart_type_message(std::string_view name) {
  return "unknown chart type `" + std::string(name) +
         "`: column|columnStacked|bar|barStacked|line|area|pie|doughnut|scatter";
}

ChartSeries new_chart_series(ChartKind kind, std::string name, std::vector<std::optional<double>> values) {
  ChartSeries s;
  s.name = std::move(name);
  s.values = std::move(values);
  s.noLine = kind == ChartKind::Scatter;
  return s;
}

ChartSpec chart_sample(ChartKind kind) {
  struct Sample {
    const char* name;
    std::vector<std::optional<double>> values;
  };
  ChartSpec c;
  c.kind = kind;
  std::vector<Sample> series;
  const bool round = kind == ChartKind::Pie || kind == ChartKind::Doughnut;
  if (round) {
    c.categories = {"North", "East", "South", "West"};
    series = {{"Share", {38, 24, 21, 17}}};
  } else if (kind == ChartKind::Scatter) {
    c.categories = {"1", "2", "3", "4"};
    series = {{"Series 1", {2.1, 3.4, 3.0, 4.6}}, {"Series 2", {1.2, 1.9, 2.8, 3.1}}};
  } else {
    c.categories = {"Q1", "Q2", "Q3", "Q4"};
    series = {{"Series 1", {3.2, 4.1, 3.6, 5.0}}, {"Series 2", {2.0, 2.7, 3.9, 3.3}}, {"Series 3", {1.5, 2.2, 2.4, 3.8}}};
  }
  for (Sample& s : series) c.series.push_back(new_chart_series(kind, s.name, std::move(s.values)));
  c.legend = LegendPos::Bottom;
  c.catAxis.gridlines = false;
  c.catAxis.labels = true;
  c.catAxis.line = true;
  c.valAxis.labels = true;
  c.valAxis.gridlines = !round;
  c.valAxis.line = round;
  return c;
}

void normalize_chart(ChartSpec& c) {
  if (c.series.size() > kMaxChartSeries) c.series.resize(kMaxChartSeries);
  std::size_t n = c.categories.size();
  for (const ChartSeries& s : c.series) n = std::max(n, s.values.size());
  n = std::min(n, kMaxChartPointsPerSeries);
  std::size_t cap = n > 0 ? std::min(kMaxChartPoints / n, kMaxChartSeries) : kMaxChartSeries;
  if (c.series.size() > cap) c.series.resize(cap);

  if (c.categories.size() > n) c.categories.resize(n);
  for (std::string& cat : c.categories) cat = clean_chart_text(cat);
  c.categories.resize(n);

  for (ChartSeries& s : c.series) {
    s.name = clean_chart_text(s.name);
    if (s.values.size() > n) s.values.resize(n);
    for (auto& v : s.values) v = finite_or_unset(v);
    s.values.resize(n);
    s.fmt = cleaned_or_unset(s.fmt, clean_number_format);
    if (s.lineW) {
      if (std::isfinite(*s.lineW))
        s.lineW = std::clamp(*s.lineW, 0.0f, kMaxChartLineWidth);
      else
        s.lineW.reset();
    }
  }
  c.title = cleaned_or_unset(c.title, clean_chart_text);
  normalize_axis(c.catAxis);
  normalize_axis(c.valAxis);
}

std::string clean_chart_text(std::string_view text) {
  std::vector<char32_t> cps = code_points(text, kChartTextScan);
  for (char32_t& c : cps)
    if (is_control(c)) c = U' ';
  std::size_t from = 0, to = cps.size();
  while (from < to && utf8::is_white_space(cps[from])) ++from;
  while (to > from && utf8::is_white_space(cps[to - 1])) --to;
  return to_text(cps, from, std::min(to, from + kMaxChartText));
}

std::string clean_number_format(std::string_view text) {
  std::vector<char32_t> all = code_points(text, kNumberFormatScan);
  std::size_t from = 0;
  while (from < all.size() && (utf8::is_white_space(all[from]) || is_control(all[from]))) ++from;
  std::vector<char32_t> cps(all.begin() + static_cast<std::ptrdiff_t>(from),
                            all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), from + kMaxNumberFormat)));
  // Which characters are content whatever they are: inside quotes, or escaped by \ * _.
  std::vector<bool> kept(cps.size(), false);
  bool quoted = false, escaped = false;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    char32_t c = cps[i];
    if (escaped) {
      kept[i] = true;
      escaped = false;
    } else if (c == U'"') {
      kept[i] = true;
      quoted = !quoted;
    } else if (quoted) {
      kept[i] = true;
    } else if (c == U'\\' || c == U'*' || c == U'_') {
      escaped = true;
    }
  }
  std::size_t to = cps.size();
  while (to > 0 && !kept[to - 1] && (utf8::is_white_space(cps[to - 1]) || is_control(cps[to - 1]))) --to;
  for (std::size_t i = 0; i < to; ++i)
    if (is_control(cps[i])) cps[i] = U' ';
  return to_text(cps, 0, to);
}

}  // namespace penloom::doc
