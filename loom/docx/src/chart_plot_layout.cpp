// Chart axis scales, label bands and the graphic items of line series and series shapes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "loom/docx/chart_plot.hpp"
#include "loom/docx/number_format.hpp"
#include "loom/docx/values.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

constexpr float kCharWidth = 0.55f;   // estimated glyph advance, in font sizes
constexpr float kLineHeight = 1.3f;   // in font sizes
constexpr float kDefaultLineWidth = 2.25f;
constexpr float kShapeLineWidth = 0.75f;
constexpr std::size_t kMaxTicks = 1000;

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}
float text_width(std::string_view s, float fs) { return static_cast<float>(char_count(s)) * fs * kCharWidth; }

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::array<float, 2> sub(std::array<float, 2> a, std::array<float, 2> b) { return {a[0] - b[0], a[1] - b[1]}; }

// Cubic segments through a run of points, the end points standing in for missing neighbours.
void smooth_segments(std::vector<wm::PathSeg>& segs, std::span<const std::array<float, 2>> p) {
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    const auto& b = i == 0 ? p[i] : p[i - 1];
    const auto& e = p[i];
    const auto& t = p[i + 1];
    const auto& a = i + 2 < p.size() ? p[i + 2] : p[i + 1];
    const auto d1 = sub(t, b), d2 = sub(a, e);
    segs.push_back(wm::PathCubic{{e[0] + d1[0] / 6, e[1] + d1[1] / 6, t[0] - d2[0] / 6, t[1] - d2[1] / 6, t[0], t[1]}});
  }
}

bool zero_included(uint8_t kind, double mn, double mx) {
  if (kind == 1 || kind == 5 || (kind == 7 && mn != mx)) {
    if (mn > 0 && (mx - mn) / mx < 1.0 / 6) return false;
    if (mx < 0 && (mx - mn) / std::fabs(mn) < 1.0 / 6) return false;
  }
  return true;
}

std::pair<double, double> data_range(const std::vector<double>& list) {
  double mn = std::numeric_limits<double>::infinity(), mx = -mn;
  for (double v : list) {
    if (std::isnan(v)) continue;
    mn = std::min(mn, v);
    mx = std::max(mx, v);
  }
  return {mn, mx};
}

}  // namespace

AxisScale chart_axis_scale(double data_min, double data_max, bool include_zero, std::optional<double> explicit_min,
                           std::optional<double> explicit_max) {
  const AxisScale fallback{0, 1, 0.2};
  if (!(data_max > data_min)) data_max = data_min + 1;
  const double range = data_max - data_min;
  const double low = include_zero ? std::min(data_min, 0.0) : data_min;
  const double high = include_zero ? std::max(data_max, 0.0) : data_max;
  const double margin = 0.05 * range;
  const double wide_low = low < 0 ? low - margin : low;
  const double wide_high = high > 0 ? high + margin : high;
  double mn = explicit_min.value_or(wide_low);
  double mx = explicit_max.value_or(wide_high);
  if (!std::isfinite(mn) || !std::isfinite(mx) || !(mn < mx)) return fallback;
  const double w = (mx - mn) / 7.5;
  const double mag = std::pow(10.0, std::floor(std::log10(w)));
  double unit = 10 * mag;
  for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (f * mag >= w) {
      unit = f * mag;
      break;
    }
  if (!(unit > 0) || !std::isfinite(unit)) return fallback;
  if (!explicit_min) mn = std::floor(wide_low / unit + 1e-9) * unit;
  if (!explicit_max) mx = std::ceil(wide_high / unit - 1e-9) * unit;
  if (!std::isfinite(mn) || !std::isfinite(mx) || !(mx > mn)) return fallback;
  return {mn, mx, unit};
}

AxisScale chart_axis_scale_fit(double data_min, double data_max, bool include_zero, std::optional<double> explicit_min,
                               std::optional<double> explicit_max, std::span<const std::pair<double, float>> markers,
                               float extent) {
  AxisScale s = chart_axis_scale(data_min, data_max, include_zero, explicit_min, explicit_max);
  if (markers.empty() || !(extent > 0) || !std::isfinite(extent)) return s;
  // One widening pass: the markers' half sizes, in axis units of the first scale.
  const double per_point = (s.max - s.min) / extent;
  double lo = data_min, hi = data_max;
  for (const auto& [v, half] : markers) {
    if (!std::isfinite(v) || !std::isfinite(half)) continue;
    lo = std::min(lo, v - half * per_point);
    hi = std::max(hi, v + half * per_point);
  }
  if ((lo < s.min && !explicit_min) || (hi > s.max && !explicit_max))
    s = chart_axis_scale(std::min(lo, data_min), std::max(hi, data_max), include_zero, explicit_min, explicit_max);
  return s;
}

std::string chart_format_tick_label(double value, std::string_view format_code, double step) {
  if (format_code_is_date(format_code))
    if (const auto parts = serial_date_parts(value, false)) return format_date_code(*parts, format_code);
  return format_number_code(value, format_code.empty() ? std::string_view("General") : format_code, step);
}

std::optional<std::vector<std::string>> wrap_label_lines(std::string_view text, float width, float font_size) {
  std::vector<std::string> lines;
  std::string line;
  const float per_char = font_size * kCharWidth;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_ws(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_ws(text[i])) ++i;
    if (start == i) break;
    const std::string_view word = text.substr(start, i - start);
    if (line.empty()) {
      line = word;
    } else if (static_cast<float>(char_count(line) + 1 + char_count(word)) * per_char <= width || lines.size() == 2) {
      // The third line takes what is left.
      line += ' ';
      line += word;
    } else {
      lines.push_back(std::move(line));
      line = word;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  if (lines.empty()) return std::nullopt;
  return lines;
}

float chart_axis_title_extent(const PlotDescription& plot, bool cat_visible, bool val_visible, float width) {
  const PlotAxisInfo& axis = plot.horizontal ? plot.cat_axis : plot.val_axis;
  const bool visible = plot.horizontal ? cat_visible : val_visible;
  if (!visible || !axis.title) return 0;
  const float fs = plot.font_size;
  if (axis.title_rotation) {
    double a = std::fmod(*axis.title_rotation, 360.0);
    if (a < 0) a += 360;
    if (std::isfinite(a) && (a < 1 || a > 359)) {
      const float wrap_w = std::isfinite(width) ? std::max(0.18f * width, 1.0f) : 1.0f;
      if (const auto lines = wrap_label_lines(*axis.title, wrap_w, fs)) {
        float widest = 0;
        for (const auto& l : *lines) widest = std::max(widest, text_width(l, fs));
        return std::min(widest, std::max(0.25f * width, 0.0f)) + 4;
      }
    }
  }
  return fs * kLineHeight;
}

LabelBands chart_axis_label_bands(const PlotDescription& plot, std::span<const std::string> value_labels, float width) {
  LabelBands out;
  const float fs = plot.font_size, lh = fs * kLineHeight;
  const bool cat_visible = !plot.cat_axis.deleted;
  const bool cat_labels = cat_visible && plot.cat_axis.labels;
  const bool val_shown = !plot.val_axis.deleted && plot.val_axis.labels;
  out.title = chart_axis_title_extent(plot, cat_visible, !plot.val_axis.deleted, width);
  if (!plot.horizontal) {
    if (val_shown) {
      float widest = 0;
      for (const auto& l : value_labels) widest = std::max(widest, text_width(l, fs));
      out.left = 4 + widest;
    }
  } else if (cat_labels) {
    float widest = 0;
    for (const auto& l : plot.categories) widest = std::max(widest, text_width(l, fs));
    out.left = std::min(widest, 0.4f * width) + 4;
  }
  out.left += out.title;
  const float slot = std::max(width - out.left, 1.0f) / static_cast<float>(std::max<std::size_t>(plot.category_count, 1));
  const bool xy = plot.kind == 5 || plot.kind == 7;
  float widest = 0, band = lh;
  if (cat_labels && !xy) {
    const float wrap_w = plot.horizontal ? out.left - out.title - 4 : slot;
    std::size_t most = 0;
    for (const auto& label : plot.categories) {
      auto lines = wrap_label_lines(label, wrap_w, fs).value_or(std::vector<std::string>{});
      for (const auto& l : lines) widest = std::max(widest, text_width(l, fs));
      most = std::max(most, lines.size());
      out.category_lines.push_back(std::move(lines));
    }
    band = static_cast<float>(most) * lh;
  }
  const double skip = std::ceil(static_cast<double>(widest) / slot);
  out.skip = skip >= 1 && std::isfinite(skip) ? static_cast<std::size_t>(std::min(skip, 1e9)) : 1;
  if (!plot.horizontal && cat_labels) {
    out.bottom = (xy ? lh : band) + 4 + (plot.cat_axis.title ? lh : 0);
  } else if (plot.horizontal && val_shown) {
    out.bottom = lh + 4 + (plot.val_axis.title ? lh : 0);
  } else {
    const PlotAxisInfo& bottom_axis = plot.horizontal ? plot.val_axis : plot.cat_axis;
    out.bottom = !bottom_axis.deleted && bottom_axis.title ? lh : 0;
  }
  out.top = !plot.horizontal && val_shown ? lh / 2 : 0;
  return out;
}

namespace {

wm::Rgb cycled_color(const std::vector<wm::Rgb>& palette, std::size_t i, std::size_t total) {
  const wm::Rgb base = i % 6 < palette.size() ? palette[i % 6] : wm::Rgb{0, 0, 0};
  const double cycles = static_cast<double>(total / 6 + 1);
  const double w = 2.0 * static_cast<double>(i / 6) - (cycles - 1);
  const double factor = 1 - 0.7 * std::fabs(w) / (cycles + 1);
  if (w < 0) return color_shade_linear(base, factor);
  if (w > 0) return color_tint_linear(base, factor);
  return base;
}

}  // namespace

wm::Rgb chart_series_auto_color(const PlotDescription& plot, std::size_t position) {
  std::size_t i = position;
  if (position < plot.series.size() && plot.series[position].index) i = *plot.series[position].index;
  return cycled_color(plot.palette, i, plot.series_total);
}

wm::Rgb chart_point_color(const PlotDescription& plot, std::size_t, std::size_t point) {
  return cycled_color(plot.palette, point, plot.category_count);
}

void chart_line_series_items(std::vector<wm::GraphicItem>& items, const PlotDescription& plot, std::size_t series,
                             std::span<const PlotXY> points) {
  if (series >= plot.series.size()) return;
  const PlotSeriesStyle& st = plot.series[series];
  const float width = st.line_width.value_or(kDefaultLineWidth);
  const bool explicit_point_colors =
      std::any_of(st.point_colors.begin(), st.point_colors.end(), [](const auto& c) { return c.has_value(); });
  const bool by_point = !plot.no_point_colors && ((plot.vary_colors && !st.exempt_from_variation) || explicit_point_colors);

  // Runs of consecutive present points, with their indices; the data ends at an End point.
  std::vector<std::vector<std::pair<std::size_t, std::array<float, 2>>>> runs(1);
  for (std::size_t k = 0; k < points.size(); ++k) {
    if (points[k].state == PlotPointState::End) break;
    if (points[k].state == PlotPointState::Missing) {
      if (!runs.back().empty()) runs.emplace_back();
      continue;
    }
    runs.back().push_back({k, {points[k].x, points[k].y}});
  }

  if (by_point) {
    const auto color_of = [&](std::size_t k) {
      return k < st.point_colors.size() && st.point_colors[k] ? *st.point_colors[k] : chart_point_color(plot, series, k);
    };
    for (const auto& run : runs) {
      std::vector<std::array<float, 2>> p;
      for (const auto& e : run) p.push_back(e.second);
      for (std::size_t i = 0; i + 1 < run.size(); ++i) {
        wm::ItemPath path;
        path.segs.push_back(wm::PathMove{p[i]});
        if (st.smooth && p.size() >= 3) {
          std::vector<wm::PathSeg> all;
          smooth_segments(all, p);
          path.segs.push_back(all[i]);
        } else {
          path.segs.push_back(wm::PathLine{p[i + 1]});
        }
        path.stroke = color_of(run[i + 1].first);
        path.stroke_width = width;
        items.emplace_back(std::move(path));
      }
    }
    return;
  }

  wm::ItemPath path;
  for (const auto& run : runs) {
    if (run.empty()) continue;
    std::vector<std::array<float, 2>> p;
    for (const auto& e : run) p.push_back(e.second);
    path.segs.push_back(wm::PathMove{p[0]});
    if (st.smooth && p.size() >= 3) smooth_segments(path.segs, p);
    else
      for (std::size_t i = 1; i < p.size(); ++i) path.segs.push_back(wm::PathLine{p[i]});
  }
  if (path.segs.empty()) return;
  path.stroke = st.color ? *st.color : chart_series_auto_color(plot, series);
  path.stroke_width = width;
  items.emplace_back(std::move(path));
}

void chart_series_shape_item(std::vector<wm::GraphicItem>& items, xml::XmlElement ser, std::span<const wm::Rgb> theme,
                             wm::Rect4 rect, wm::ShapeKind kind) {
  const wm::Rgb white{255, 255, 255};
  std::optional<wm::Rgb> fill = white, line;
  float width = kShapeLineWidth;
  if (const xml::XmlElement sppr = docx_xml_child(ser, "c:spPr")) {
    fill = docx_xml_child(sppr, "a:noFill") ? std::nullopt : std::optional<wm::Rgb>(drawingml_find_fill(sppr, theme).value_or(white));
    if (const xml::XmlElement ln = docx_xml_child(sppr, "a:ln")) {
      line = drawingml_find_fill(ln, theme);
      std::optional<std::string_view> w;
      for (const auto& a : ln.attributes())
        if (a.name == "w") w = a.value;
      const auto pt = w ? docx_parse_float(*w, 12700.0f) : std::nullopt;
      if (pt && std::isfinite(*pt)) width = *pt;
    }
  }
  width = std::clamp(width, 0.0f, 20.0f);
  if (!fill && !line) return;
  wm::ItemShape shape;
  shape.rect = rect;
  shape.kind = kind;
  shape.fill = fill;
  shape.stroke = line;
  shape.stroke_width = width;
  shape.alpha = 1;
  items.emplace_back(shape);
}

std::vector<double> chart_tick_values(const AxisScale& s) {
  std::vector<double> out;
  if (!(s.step > 0) || !std::isfinite(s.step) || !std::isfinite(s.min) || !std::isfinite(s.max)) return out;
  // The small allowance keeps a last tick that the division puts a hair below a whole count
  // (0.6 / 0.2 is 2.9999999999999996).
  const double count = std::floor((s.max - s.min) / s.step + 1e-9);
  if (!(count >= 0)) return out;
  const auto n = static_cast<std::size_t>(std::min(count, static_cast<double>(kMaxTicks)));
  for (std::size_t i = 0; i <= n; ++i) {
    const double v = s.min + static_cast<double>(i) * s.step;
    if (v <= s.max + 1e-9) out.push_back(v);
  }
  return out;
}

AxisRanges chart_axis_ranges(const PlotRangeModel& model, std::span<const PlottedPoint> points, float width, float height) {
  AxisRanges out;
  std::vector<double> data;
  if (model.stacking != 0) {
    for (std::size_t i = 0; i < model.category_count; ++i) {
      double pos = 0, neg = 0;
      for (const auto& s : model.series) {
        if (i >= s.values.size() || !s.values[i]) continue;
        (*s.values[i] >= 0 ? pos : neg) += *s.values[i];
      }
      data.push_back(pos);
      data.push_back(neg);
    }
  } else {
    for (const auto& s : model.series)
      for (const auto& v : s.values)
        if (v) data.push_back(*v);
  }
  auto [mn, mx] = data_range(data);
  if (!std::isfinite(mn) || !std::isfinite(mx)) mn = mx = 0;
  const std::optional<double> vmin = model.stacking == 2 ? std::optional<double>(0) : model.val_min;
  const std::optional<double> vmax = model.stacking == 2 ? std::optional<double>(1) : model.val_max;
  const bool zero = zero_included(model.kind, mn, mx);
  std::vector<std::pair<double, float>> markers;
  for (const auto& p : points) markers.emplace_back(p.value, p.marker / 2);
  out.value = chart_axis_scale_fit(mn, mx, zero, vmin, vmax, markers, height);
  const std::string value_format = model.val_format.value_or("General");
  for (double t : chart_tick_values(out.value)) out.value_labels.push_back(chart_format_tick_label(t, value_format, out.value.step));

  if (model.kind != 5 && model.kind != 7) return out;
  out.has_x = true;
  std::vector<double> xs;
  for (const auto& s : model.series)
    for (const auto& v : s.x_values)
      if (v) xs.push_back(*v);
  auto [xmn, xmx] = data_range(xs);
  if (!std::isfinite(xmn) || !std::isfinite(xmx)) {
    xmn = 0;
    xmx = 1;
  }
  const bool xzero = model.kind == 7 && zero_included(7, xmn, xmx);
  std::vector<std::pair<double, float>> xmarkers;
  for (const auto& p : points) xmarkers.emplace_back(p.x, p.marker / 2);
  out.x = chart_axis_scale_fit(xmn, xmx, xzero, model.x_min, model.x_max, xmarkers, width);
  std::string x_format = "General";
  if (model.x_format) x_format = *model.x_format;
  else
    for (const auto& s : model.series)
      if (s.x_format) {
        x_format = *s.x_format;
        break;
      }
  for (double t : chart_tick_values(out.x)) out.x_labels.push_back(chart_format_tick_label(t, x_format, out.x.step));
  return out;
}

}  // namespace loom::docx
