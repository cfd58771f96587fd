// The chart part writer: one plot, at most two axes, literal data caches.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "chart_internal.hpp"
#include "loom/docx/chart_part.hpp"
#include "loom/docx/values.hpp"
#include "loom/docx/xml_writer.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

// Characters XML 1.0 cannot carry, and bytes that are not UTF-8, would be dropped on write and
// change the text on the way back: they go here already.
std::string clean_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    std::size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (c > 0xF4) len = 0;
    bool ok = len != 0 && i + len <= text.size();
    uint32_t cp = 0;
    if (ok) {
      cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
      for (std::size_t k = 1; k < len && ok; ++k) {
        const auto d = static_cast<unsigned char>(text[i + k]);
        ok = (d & 0xC0) == 0x80;
        cp = (cp << 6) | (d & 0x3F);
      }
      ok = ok && !(len == 3 && cp < 0x800) && !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
           !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE && cp != 0xFFFF;
    }
    if (ok) out.append(text.substr(i, len));
    i += ok ? len : 1;
  }
  return out;
}

void clean_optional(std::optional<std::string>& text) {
  if (!text) return;
  *text = clean_text(*text);
  if (text->empty()) text.reset();
}

void sanitize_axis(wm::ChartAxis& axis) {
  clean_optional(axis.title);
  if (axis.min && !std::isfinite(*axis.min)) axis.min.reset();
  if (axis.max && !std::isfinite(*axis.max)) axis.max.reset();
  if (axis.min && axis.max && !(*axis.min < *axis.max)) {
    axis.min.reset();
    axis.max.reset();
  }
  clean_optional(axis.fmt);
}

void val_tag(std::string& out, std::string_view name, std::string_view value) {
  xml_push_empty_tag(out, name, {{"val", value}});
}

bool is_bar(wm::ChartKind k) {
  return k == wm::ChartKind::Column || k == wm::ChartKind::ColumnStacked || k == wm::ChartKind::Bar ||
         k == wm::ChartKind::BarStacked;
}
bool is_horizontal(wm::ChartKind k) { return k == wm::ChartKind::Bar || k == wm::ChartKind::BarStacked; }

void write_labels(std::string& out, bool show_value) {
  xml_push_start_tag(out, "c:dLbls");
  val_tag(out, "c:showLegendKey", "0");
  val_tag(out, "c:showVal", show_value ? "1" : "0");
  val_tag(out, "c:showCatName", "0");
  val_tag(out, "c:showSerName", "0");
  val_tag(out, "c:showPercent", "0");
  val_tag(out, "c:showBubbleSize", "0");
  xml_push_end_tag(out, "c:dLbls");
}

// The categories as numbers; nothing when one of them is not a finite number.
std::optional<std::vector<std::optional<double>>> numeric_categories(const std::vector<std::string>& cats) {
  std::vector<std::optional<double>> out;
  out.reserve(cats.size());
  for (const std::string& c : cats) {
    if (c.empty()) {
      out.emplace_back();
      continue;
    }
    const auto v = chart_parse_number(c);
    if (!v) return std::nullopt;
    out.emplace_back(*v);
  }
  return out;
}

void write_series(std::string& out, const wm::ChartSpec& spec, const wm::ChartSeries& s, std::size_t i) {
  const std::string index = int_text(static_cast<int64_t>(i));
  xml_push_start_tag(out, "c:ser");
  val_tag(out, "c:idx", index);
  val_tag(out, "c:order", index);
  if (!s.name.empty()) {
    xml_push_start_tag(out, "c:tx");
    xml_push_text_element(out, "c:v", {}, s.name);
    xml_push_end_tag(out, "c:tx");
  }
  const bool has_fill = s.noFill || s.fill.has_value();
  const bool has_line = s.lineW.has_value() || s.noLine;
  if (has_fill || has_line) {
    xml_push_start_tag(out, "c:spPr");
    if (has_fill) {
      if (s.noFill || !s.fill) {
        xml_push_empty_tag(out, "a:noFill");
      } else {
        xml_push_start_tag(out, "a:solidFill");
        const std::string hex = hex_color(*s.fill);
        val_tag(out, "a:srgbClr", hex);
        xml_push_end_tag(out, "a:solidFill");
      }
    }
    if (has_line) {
      std::string width;
      if (s.lineW) {
        const float emu = std::round(*s.lineW * 12700.0f);
        const int64_t w = !(emu > 0) ? 0
                          : emu >= 9.2233720368547758e18f ? std::numeric_limits<int64_t>::max()
                                                          : static_cast<int64_t>(emu);
        width = int_text(w);
      }
      const XmlAttr w_attr{"w", width};
      const std::span<const XmlAttr> attrs = s.lineW ? std::span<const XmlAttr>(&w_attr, 1) : std::span<const XmlAttr>();
      if (s.noLine) {
        xml_push_start_tag(out, "a:ln", attrs);
        xml_push_empty_tag(out, "a:noFill");
        xml_push_end_tag(out, "a:ln");
      } else {
        xml_push_empty_tag(out, "a:ln", attrs);
      }
    }
    xml_push_end_tag(out, "c:spPr");
  }
  const auto marker = [&](bool shown) {
    xml_push_start_tag(out, "c:marker");
    val_tag(out, "c:symbol", shown ? "circle" : "none");
    xml_push_end_tag(out, "c:marker");
  };
  if (spec.kind == wm::ChartKind::Line) marker(s.markers.value_or(false));
  else if (spec.kind == wm::ChartKind::Scatter && s.markers) marker(*s.markers);
  else if (is_bar(spec.kind)) val_tag(out, "c:invertIfNegative", "0");
  if (s.labels) write_labels(out, *s.labels);
  const std::string_view fmt = s.fmt ? std::string_view(*s.fmt) : std::string_view("General");
  if (spec.kind == wm::ChartKind::Scatter) {
    xml_push_start_tag(out, "c:xVal");
    if (const auto nums = numeric_categories(spec.categories)) docx_write_chart_num_lit(out, *nums, "General");
    else docx_write_chart_str_lit(out, spec.categories);
    xml_push_end_tag(out, "c:xVal");
    xml_push_start_tag(out, "c:yVal");
    docx_write_chart_num_lit(out, s.values, fmt);
    xml_push_end_tag(out, "c:yVal");
  } else {
    xml_push_start_tag(out, "c:cat");
    docx_write_chart_str_lit(out, spec.categories);
    xml_push_end_tag(out, "c:cat");
    xml_push_start_tag(out, "c:val");
    docx_write_chart_num_lit(out, s.values, fmt);
    xml_push_end_tag(out, "c:val");
  }
  if (spec.kind == wm::ChartKind::Line || spec.kind == wm::ChartKind::Scatter) val_tag(out, "c:smooth", s.smooth ? "1" : "0");
  xml_push_end_tag(out, "c:ser");
}

struct KindShape {
  std::string_view element;
  std::array<std::pair<std::string_view, std::string_view>, 3> leading;
  std::array<std::pair<std::string_view, std::string_view>, 3> trailing;
  bool axes;
};

KindShape kind_shape(wm::ChartKind kind) {
  using K = wm::ChartKind;
  switch (kind) {
    case K::Column:
      return {"c:barChart", {{{"c:barDir", "col"}, {"c:grouping", "clustered"}, {"c:varyColors", "0"}}}, {{{"c:gapWidth", "150"}}}, true};
    case K::ColumnStacked:
      return {"c:barChart", {{{"c:barDir", "col"}, {"c:grouping", "stacked"}, {"c:varyColors", "0"}}},
              {{{"c:gapWidth", "150"}, {"c:overlap", "100"}}}, true};
    case K::Bar:
      return {"c:barChart", {{{"c:barDir", "bar"}, {"c:grouping", "clustered"}, {"c:varyColors", "0"}}}, {{{"c:gapWidth", "150"}}}, true};
    case K::BarStacked:
      return {"c:barChart", {{{"c:barDir", "bar"}, {"c:grouping", "stacked"}, {"c:varyColors", "0"}}},
              {{{"c:gapWidth", "150"}, {"c:overlap", "100"}}}, true};
    case K::Line: return {"c:lineChart", {{{"c:grouping", "standard"}, {"c:varyColors", "0"}}}, {{{"c:marker", "1"}}}, true};
    case K::Area: return {"c:areaChart", {{{"c:grouping", "standard"}, {"c:varyColors", "0"}}}, {}, true};
    case K::Pie: return {"c:pieChart", {{{"c:varyColors", "1"}}}, {{{"c:firstSliceAng", "0"}}}, false};
    case K::Doughnut: return {"c:doughnutChart", {{{"c:varyColors", "1"}}}, {{{"c:firstSliceAng", "0"}, {"c:holeSize", "50"}}}, false};
    case K::Scatter: return {"c:scatterChart", {{{"c:scatterStyle", "lineMarker"}, {"c:varyColors", "0"}}}, {}, true};
  }
  return kind_shape(K::Column);
}

void write_axis_common_tail(std::string& out, const wm::ChartAxis& axis, bool keep_linked_fmt) {
  if (axis.fmt) {
    xml_push_empty_tag(out, "c:numFmt", {{"formatCode", *axis.fmt}, {"sourceLinked", "0"}});
  } else if (keep_linked_fmt) {
    xml_push_empty_tag(out, "c:numFmt", {{"formatCode", "General"}, {"sourceLinked", "1"}});
  }
  val_tag(out, "c:majorTickMark", "none");
  val_tag(out, "c:minorTickMark", "none");
  val_tag(out, "c:tickLblPos", axis.labels ? "nextTo" : "none");
  if (!axis.line) {
    xml_push_start_tag(out, "c:spPr");
    xml_push_start_tag(out, "a:ln");
    xml_push_empty_tag(out, "a:noFill");
    xml_push_end_tag(out, "a:ln");
    xml_push_end_tag(out, "c:spPr");
  }
}

void write_axis_head(std::string& out, std::string_view id, std::string_view position, const wm::ChartAxis& axis) {
  val_tag(out, "c:axId", id);
  docx_write_chart_scaling(out, axis);
  val_tag(out, "c:delete", "0");
  val_tag(out, "c:axPos", position);
  if (axis.gridlines) xml_push_empty_tag(out, "c:majorGridlines");
  if (axis.title) docx_write_chart_title(out, *axis.title);
}

void write_val_axis(std::string& out, std::string_view id, std::string_view cross_id, std::string_view position,
                    std::string_view cross_between, const wm::ChartAxis& axis, bool keep_linked_fmt) {
  xml_push_start_tag(out, "c:valAx");
  write_axis_head(out, id, position, axis);
  write_axis_common_tail(out, axis, keep_linked_fmt);
  val_tag(out, "c:crossAx", cross_id);
  val_tag(out, "c:crosses", "autoZero");
  val_tag(out, "c:crossBetween", cross_between);
  xml_push_end_tag(out, "c:valAx");
}

void write_cat_axis(std::string& out, wm::ChartKind kind, const wm::ChartAxis& axis, bool keep_linked_fmt) {
  xml_push_start_tag(out, "c:catAx");
  write_axis_head(out, kChartCatAxisId, is_horizontal(kind) ? "l" : "b", axis);
  write_axis_common_tail(out, axis, keep_linked_fmt);
  val_tag(out, "c:crossAx", kChartValAxisId);
  val_tag(out, "c:crosses", "autoZero");
  val_tag(out, "c:auto", "1");
  val_tag(out, "c:lblAlgn", "ctr");
  val_tag(out, "c:lblOffset", "100");
  val_tag(out, "c:noMultiLvlLbl", "0");
  xml_push_end_tag(out, "c:catAx");
}

}  // namespace

std::optional<double> chart_parse_number(std::string_view text) {
  double v = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [ptr, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || ptr != last || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string docx_chart_number_text(double v) {
  if (v == 0 || !std::isfinite(v)) return "0";
  // The longest positional double (the smallest subnormal) needs about 330 characters.
  std::array<char, 400> buf{};
  const auto [ptr, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buf.data(), ptr);
}

void docx_chart_spec_sanitize(wm::ChartSpec& spec) {
  if (spec.series.size() > kChartMaxSeries) spec.series.resize(kChartMaxSeries);
  std::size_t points = spec.categories.size();
  for (const auto& s : spec.series) points = std::max(points, s.values.size());
  points = std::min(points, kChartMaxPoints);
  const std::size_t max_series = points == 0 ? kChartMaxSeries : std::min(kChartMaxCells / points, kChartMaxSeries);
  if (spec.series.size() > max_series) spec.series.resize(max_series);
  spec.categories.resize(points);
  for (std::string& c : spec.categories) c = clean_text(c);
  for (auto& s : spec.series) {
    s.values.resize(points);
    for (auto& v : s.values)
      if (v && !std::isfinite(*v)) v.reset();
    s.name = clean_text(s.name);
    clean_optional(s.fmt);
    if (s.lineW) {
      if (std::isfinite(*s.lineW)) s.lineW = std::clamp(*s.lineW, 0.0f, 20.0f);
      else s.lineW.reset();
    }
  }
  clean_optional(spec.title);
  sanitize_axis(spec.catAxis);
  sanitize_axis(spec.valAxis);
}

void docx_write_chart_title(std::string& out, std::string_view text) {
  xml_push_start_tag(out, "c:title");
  xml_push_start_tag(out, "c:tx");
  xml_push_start_tag(out, "c:rich");
  xml_push_empty_tag(out, "a:bodyPr");
  xml_push_empty_tag(out, "a:lstStyle");
  xml_push_start_tag(out, "a:p");
  xml_push_start_tag(out, "a:r");
  xml_push_text_element(out, "a:t", {}, text);
  xml_push_end_tag(out, "a:r");
  xml_push_end_tag(out, "a:p");
  xml_push_end_tag(out, "c:rich");
  xml_push_end_tag(out, "c:tx");
  val_tag(out, "c:overlay", "0");
  xml_push_end_tag(out, "c:title");
}

void docx_write_chart_scaling(std::string& out, const wm::ChartAxis& axis) {
  xml_push_start_tag(out, "c:scaling");
  val_tag(out, "c:orientation", "minMax");
  if (axis.max) val_tag(out, "c:max", docx_chart_number_text(*axis.max));
  if (axis.min) val_tag(out, "c:min", docx_chart_number_text(*axis.min));
  xml_push_end_tag(out, "c:scaling");
}

void docx_write_chart_val_axis(std::string& out, std::string_view id, std::string_view cross_id,
                               std::string_view position, std::string_view cross_between, const wm::ChartAxis& axis) {
  write_val_axis(out, id, cross_id, position, cross_between, axis, true);
}

void docx_write_chart_num_lit(std::string& out, const std::vector<std::optional<double>>& values,
                              std::string_view format_code) {
  xml_push_start_tag(out, "c:numLit");
  xml_push_text_element(out, "c:formatCode", {}, format_code);
  val_tag(out, "c:ptCount", int_text(static_cast<int64_t>(values.size())));
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!values[i] || !std::isfinite(*values[i])) continue;
    const std::string idx = int_text(static_cast<int64_t>(i));
    xml_push_start_tag(out, "c:pt", {{"idx", idx}});
    xml_push_text_element(out, "c:v", {}, docx_chart_number_text(*values[i]));
    xml_push_end_tag(out, "c:pt");
  }
  xml_push_end_tag(out, "c:numLit");
}

void docx_write_chart_str_lit(std::string& out, const std::vector<std::string>& texts) {
  xml_push_start_tag(out, "c:strLit");
  val_tag(out, "c:ptCount", int_text(static_cast<int64_t>(texts.size())));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i].empty()) continue;
    const std::string idx = int_text(static_cast<int64_t>(i));
    xml_push_start_tag(out, "c:pt", {{"idx", idx}});
    xml_push_text_element(out, "c:v", {}, texts[i]);
    xml_push_end_tag(out, "c:pt");
  }
  xml_push_end_tag(out, "c:strLit");
}

std::string chart_write_sanitized(const wm::ChartSpec& spec, bool keep_linked_fmts) {
  std::string out = xml_writer_new();
  out.reserve(1024 + spec.series.size() * (256 + spec.categories.size() * 40));
  xml_push_start_tag(out, "c:chartSpace",
                     {{"xmlns:c", "http://schemas.openxmlformats.org/drawingml/2006/chart"},
                      {"xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
                      {"xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}});
  val_tag(out, "c:roundedCorners", "0");
  xml_push_start_tag(out, "c:chart");
  if (spec.title) docx_write_chart_title(out, *spec.title);
  val_tag(out, "c:autoTitleDeleted", spec.title ? "0" : "1");
  xml_push_start_tag(out, "c:plotArea");
  xml_push_empty_tag(out, "c:layout");
  const KindShape shape = kind_shape(spec.kind);
  xml_push_start_tag(out, shape.element);
  for (const auto& [name, value] : shape.leading)
    if (!name.empty()) val_tag(out, name, value);
  for (std::size_t i = 0; i < spec.series.size(); ++i) write_series(out, spec, spec.series[i], i);
  if (spec.dataLabels) write_labels(out, true);
  for (const auto& [name, value] : shape.trailing)
    if (!name.empty()) val_tag(out, name, value);
  if (shape.axes) {
    val_tag(out, "c:axId", kChartCatAxisId);
    val_tag(out, "c:axId", kChartValAxisId);
  }
  xml_push_end_tag(out, shape.element);
  if (spec.kind == wm::ChartKind::Scatter) {
    write_val_axis(out, kChartCatAxisId, kChartValAxisId, "b", "midCat", spec.catAxis, keep_linked_fmts);
    write_val_axis(out, kChartValAxisId, kChartCatAxisId, "l", "midCat", spec.valAxis, keep_linked_fmts);
  } else if (shape.axes) {
    write_cat_axis(out, spec.kind, spec.catAxis, keep_linked_fmts);
    write_val_axis(out, kChartValAxisId, kChartCatAxisId, is_horizontal(spec.kind) ? "b" : "l", "between",
                   spec.valAxis, keep_linked_fmts);
  }
  xml_push_end_tag(out, "c:plotArea");
  if (spec.legend) {
    static constexpr std::string_view kPos[] = {"r", "l", "t", "b"};
    xml_push_start_tag(out, "c:legend");
    val_tag(out, "c:legendPos", kPos[static_cast<std::size_t>(*spec.legend) & 3]);
    val_tag(out, "c:overlay", "0");
    xml_push_end_tag(out, "c:legend");
  }
  val_tag(out, "c:plotVisOnly", "1");
  val_tag(out, "c:dispBlanksAs", "gap");
  xml_push_end_tag(out, "c:chart");
  xml_push_start_tag(out, "c:spPr");
  xml_push_start_tag(out, "a:solidFill");
  val_tag(out, "a:schemeClr", "bg1");
  xml_push_end_tag(out, "a:solidFill");
  xml_push_start_tag(out, "a:ln");
  xml_push_empty_tag(out, "a:noFill");
  xml_push_end_tag(out, "a:ln");
  xml_push_end_tag(out, "c:spPr");
  xml_push_end_tag(out, "c:chartSpace");
  return out;
}

ChartPartText docx_write_chart_space(const wm::ChartSpec& spec) {
  // Copy no more than a part holds, so that a huge chart record is never copied whole.
  wm::ChartSpec copy;
  copy.kind = spec.kind;
  copy.title = spec.title;
  copy.legend = spec.legend;
  copy.dataLabels = spec.dataLabels;
  copy.catAxis = spec.catAxis;
  copy.valAxis = spec.valAxis;
  copy.categories.assign(spec.categories.begin(),
                         spec.categories.begin() + static_cast<std::ptrdiff_t>(std::min(spec.categories.size(), kChartMaxPoints)));
  std::size_t input_points = spec.categories.size();
  const std::size_t series = std::min(spec.series.size(), kChartMaxSeries);
  copy.series.reserve(series);
  for (std::size_t i = 0; i < spec.series.size(); ++i) {
    const auto& s = spec.series[i];
    input_points = std::max(input_points, s.values.size());
    if (i >= series) continue;
    wm::ChartSeries c;
    c.name = s.name;
    c.values.assign(s.values.begin(), s.values.begin() + static_cast<std::ptrdiff_t>(std::min(s.values.size(), kChartMaxPoints)));
    c.fill = s.fill;
    c.noFill = s.noFill;
    c.lineW = s.lineW;
    c.noLine = s.noLine;
    c.markers = s.markers;
    c.smooth = s.smooth;
    c.labels = s.labels;
    c.fmt = s.fmt;
    copy.series.push_back(std::move(c));
  }
  docx_chart_spec_sanitize(copy);
  ChartPartText result;
  result.cut = copy.series.size() < spec.series.size() || copy.categories.size() < input_points;
  result.xml = chart_write_sanitized(copy, true);
  return result;
}

}  // namespace loom::docx
