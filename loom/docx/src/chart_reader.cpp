// The chart part reader: a chart part becomes a chart record (`ChartSpec`) only when the writer
// writes the same part again.
#include <algorithm>
#include <cmath>
#include <limits>

#include "chart_internal.hpp"
#include "loom/docx/chart_part.hpp"
#include "loom/docx/values.hpp"
#include "loom/xml/xml.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

// Deeper trees are never equal: the written part is a few levels deep.
constexpr std::size_t kMaxCompareDepth = 256;
// A point count one past what a part holds, so an over-long literal is still seen as too long.
constexpr std::size_t kLiteralCap = kChartMaxPoints + 1;
// Series looked at before the part is refused as holding too many.
constexpr std::size_t kMaxSeriesRead = kChartMaxSeries + 1;

xml::XmlElement child(xml::XmlElement e, std::string_view name) { return docx_xml_child(e, name); }

std::optional<std::string_view> val_of(xml::XmlElement e) {
  if (!e) return std::nullopt;
  for (const auto& a : e.attributes())
    if (a.name == "val") return a.value;
  return std::nullopt;
}

std::optional<std::string_view> attr_exact(xml::XmlElement e, std::string_view name) {
  for (const auto& a : e.attributes())
    if (a.name == name) return a.value;
  return std::nullopt;
}

// Unsigned decimal with an optional "+"; unreadable or overflowing gives nothing.
std::optional<std::size_t> parse_count(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::size_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto d = static_cast<std::size_t>(c - '0');
    if (v > (std::numeric_limits<std::size_t>::max() - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// The first descendant of that name, depth-first, or an empty handle.
xml::XmlElement find_descendant(xml::XmlElement e, std::string_view name, std::size_t depth = 0) {
  if (!e || depth > kMaxCompareDepth) return {};
  for (const auto& c : e.children()) {
    const xml::XmlElement ce = c.element();
    if (!ce) continue;
    if (ce.name() == name) return ce;
    if (const auto found = find_descendant(ce, name, depth + 1)) return found;
  }
  return {};
}

std::string all_text(xml::XmlElement e) {
  std::string out;
  for (const auto& c : e.children())
    if (c.kind() == xml::XmlNodeKind::Text || c.kind() == xml::XmlNodeKind::CData) out.append(c.text());
  return out;
}

std::optional<double> number_of(std::string_view text) { return text.empty() ? std::nullopt : chart_parse_number(text); }

std::vector<std::optional<double>> literal_numbers(xml::XmlElement e) {
  const std::vector<std::string> texts = docx_read_chart_literal(e);
  std::vector<std::optional<double>> out;
  out.reserve(texts.size());
  for (const std::string& t : texts) out.push_back(number_of(t));
  return out;
}

std::optional<wm::ChartKind> chart_kind(xml::XmlElement type) {
  const std::string_view name = type.name();
  const bool stacked = val_of(child(type, "c:grouping")) == std::optional<std::string_view>("stacked");
  if (name == "c:barChart") {
    if (val_of(child(type, "c:barDir")) == std::optional<std::string_view>("bar"))
      return stacked ? wm::ChartKind::BarStacked : wm::ChartKind::Bar;
    return stacked ? wm::ChartKind::ColumnStacked : wm::ChartKind::Column;
  }
  if (name == "c:lineChart") return wm::ChartKind::Line;
  if (name == "c:areaChart") return wm::ChartKind::Area;
  if (name == "c:pieChart") return wm::ChartKind::Pie;
  if (name == "c:doughnutChart") return wm::ChartKind::Doughnut;
  if (name == "c:scatterChart") return wm::ChartKind::Scatter;
  return std::nullopt;
}

std::optional<std::string> title_text(xml::XmlElement title) {
  if (!title) return std::nullopt;
  return all_text(find_descendant(title, "a:t"));
}

wm::ChartAxis read_axis(xml::XmlElement ax) {
  wm::ChartAxis axis;
  if (!ax) return axis;
  axis.title = title_text(child(ax, "c:title"));
  const xml::XmlElement scaling = child(ax, "c:scaling");
  if (const auto v = val_of(child(scaling, "c:min"))) axis.min = number_of(*v);
  if (const auto v = val_of(child(scaling, "c:max"))) axis.max = number_of(*v);
  if (const xml::XmlElement fmt = child(ax, "c:numFmt")) {
    if (attr_exact(fmt, "sourceLinked") != std::optional<std::string_view>("1"))
      if (const auto code = attr_exact(fmt, "formatCode")) axis.fmt = std::string(*code);
  }
  axis.gridlines = static_cast<bool>(child(ax, "c:majorGridlines"));
  axis.labels = val_of(child(ax, "c:tickLblPos")) != std::optional<std::string_view>("none");
  axis.line = !child(child(child(ax, "c:spPr"), "a:ln"), "a:noFill");
  return axis;
}

}  // namespace

std::string docx_xml_text_nonblank(xml::XmlElement element) {
  std::string out;
  for (const auto& c : element.children()) {
    if (c.kind() != xml::XmlNodeKind::Text && c.kind() != xml::XmlNodeKind::CData) continue;
    const std::string_view t = c.text();
    if (t.find_first_not_of(" \t\r\n") != std::string_view::npos) out.append(t);
  }
  return out;
}

bool docx_xml_same_tree(xml::XmlElement left, xml::XmlElement right, std::size_t depth) {
  if (depth > kMaxCompareDepth) return false;
  if (left.name() != right.name()) return false;
  const auto la = left.attributes();
  const auto ra = right.attributes();
  if (la.size() != ra.size()) return false;
  for (const auto& a : la)
    if (attr_exact(right, a.name) != std::optional<std::string_view>(a.value)) return false;
  if (docx_xml_text_nonblank(left) != docx_xml_text_nonblank(right)) return false;
  auto li = left.children().begin(), le = left.children().end();
  auto ri = right.children().begin(), re = right.children().end();
  while (true) {
    while (li != le && !(*li).element()) ++li;
    while (ri != re && !(*ri).element()) ++ri;
    if (li == le || ri == re) return li == le && ri == re;
    if (!docx_xml_same_tree((*li).element(), (*ri).element(), depth + 1)) return false;
    ++li;
    ++ri;
  }
}

std::vector<std::string> docx_read_chart_literal(xml::XmlElement element) {
  xml::XmlElement lit;
  for (const auto& c : element.children()) {
    const xml::XmlElement ce = c.element();
    if (ce && (ce.name() == "c:strLit" || ce.name() == "c:numLit")) {
      lit = ce;
      break;
    }
  }
  if (!lit) return {};
  std::size_t n = 0;
  if (const auto v = val_of(child(lit, "c:ptCount"))) n = std::min(parse_count(*v).value_or(0), kLiteralCap);
  std::vector<std::string> out(n);
  for (const auto& c : lit.children()) {
    const xml::XmlElement pt = c.element();
    if (!pt || pt.name() != "c:pt") continue;
    const auto idx_text = attr_exact(pt, "idx");
    const auto idx = idx_text ? parse_count(*idx_text) : std::nullopt;
    if (!idx || *idx >= n) continue;
    const xml::XmlElement v = child(pt, "c:v");
    out[*idx] = v ? all_text(v) : std::string();
  }
  return out;
}

std::size_t docx_chart_max_pt_count(const std::vector<xml::XmlElement>& series, std::size_t start) {
  std::size_t best = start;
  for (const xml::XmlElement s : series) {
    const auto v = val_of(find_descendant(s, "c:ptCount"));
    best = std::max(best, v ? parse_count(*v).value_or(0) : 0);
  }
  return best;
}

std::vector<wm::ChartSeries> docx_read_chart_series(xml::XmlElement chart_type, bool scatter) {
  std::vector<wm::ChartSeries> out;
  for (const auto& c : chart_type.children()) {
    const xml::XmlElement ser = c.element();
    if (!ser || ser.name() != "c:ser") continue;
    if (out.size() >= kMaxSeriesRead) break;
    wm::ChartSeries s;
    if (const xml::XmlElement v = child(child(ser, "c:tx"), "c:v")) s.name = all_text(v);
    const xml::XmlElement data = child(ser, scatter ? "c:yVal" : "c:val");
    s.values = literal_numbers(data);
    if (const xml::XmlElement lit = child(data, "c:numLit")) {
      if (const xml::XmlElement code = child(lit, "c:formatCode")) {
        std::string f = all_text(code);
        if (f != "General") s.fmt = std::move(f);
      }
    }
    const xml::XmlElement sppr = child(ser, "c:spPr");
    if (const auto rgb = val_of(child(child(sppr, "a:solidFill"), "a:srgbClr"))) {
      if (rgb->size() == 6) {
        const auto hex = [](char ch) -> int {
          if (ch >= '0' && ch <= '9') return ch - '0';
          if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
          if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
          return -1;
        };
        std::array<int, 6> d{};
        bool ok = true;
        for (std::size_t i = 0; i < 6; ++i) ok = ok && (d[i] = hex((*rgb)[i])) >= 0;
        if (ok)
          s.fill = wm::Rgb{static_cast<uint8_t>(d[0] * 16 + d[1]), static_cast<uint8_t>(d[2] * 16 + d[3]),
                           static_cast<uint8_t>(d[4] * 16 + d[5])};
      }
    }
    s.noFill = static_cast<bool>(child(sppr, "a:noFill"));
    const xml::XmlElement ln = child(sppr, "a:ln");
    if (const auto w = attr_exact(ln, "w")) {
      const auto pt = docx_parse_float(*w, 12700.0f);
      if (pt && std::isfinite(*pt)) s.lineW = *pt;
    }
    s.noLine = static_cast<bool>(child(ln, "a:noFill"));
    if (const auto sym = val_of(child(child(ser, "c:marker"), "c:symbol"))) {
      const bool shown = *sym != "none";
      if (shown || scatter) s.markers = shown;
    }
    s.smooth = val_of(child(ser, "c:smooth")) == std::optional<std::string_view>("1");
    if (const xml::XmlElement lbls = child(ser, "c:dLbls")) {
      if (const auto v = val_of(child(lbls, "c:showVal"))) s.labels = *v == "1";
    }
    out.push_back(std::move(s));
  }
  return out;
}

void docx_read_chart_axes(xml::XmlElement plot_area, bool scatter, wm::ChartAxis& cat, wm::ChartAxis& val) {
  xml::XmlElement first, second;
  for (const auto& c : plot_area.children()) {
    const xml::XmlElement ce = c.element();
    if (!ce) continue;
    const std::string_view n = ce.name();
    if (scatter) {
      if (n != "c:valAx") continue;
      const auto pos = val_of(child(ce, "c:axPos"));
      const bool horizontal = pos == std::optional<std::string_view>("t") || pos == std::optional<std::string_view>("b");
      if (horizontal && !first) first = ce;
      else if (!second) second = ce;
    } else if ((n == "c:catAx" || n == "c:dateAx") && !first) {
      first = ce;
    } else if (n == "c:valAx" && !second) {
      second = ce;
    }
  }
  cat = read_axis(first);
  val = read_axis(second);
}

std::optional<wm::ChartSpec> docx_read_chart_space(xml::XmlElement root) {
  const xml::XmlElement chart = child(root, "c:chart");
  const xml::XmlElement plot = child(chart, "c:plotArea");
  xml::XmlElement type;
  for (const auto& c : plot.children()) {
    const xml::XmlElement ce = c.element();
    if (ce && ce.name().size() > 4 && ce.name().ends_with("Chart")) {
      type = ce;
      break;
    }
  }
  if (!type) return std::nullopt;
  const auto kind = chart_kind(type);
  if (!kind) return std::nullopt;
  const bool scatter = *kind == wm::ChartKind::Scatter;

  std::vector<xml::XmlElement> series;
  for (const auto& c : type.children()) {
    const xml::XmlElement ce = c.element();
    if (ce && ce.name() == "c:ser") {
      if (series.size() >= kMaxSeriesRead) break;
      series.push_back(ce);
    }
  }
  const std::size_t points = docx_chart_max_pt_count(series, 0);
  if (series.size() > kChartMaxSeries || points > kChartMaxPoints || series.size() * points > kChartMaxCells)
    return std::nullopt;

  wm::ChartSpec spec;
  spec.kind = *kind;
  if (!series.empty()) spec.categories = docx_read_chart_literal(child(series.front(), scatter ? "c:xVal" : "c:cat"));
  spec.series = docx_read_chart_series(type, scatter);
  spec.title = title_text(child(chart, "c:title"));
  if (const xml::XmlElement legend = child(chart, "c:legend")) {
    const auto pos = val_of(child(legend, "c:legendPos"));
    spec.legend = pos == std::optional<std::string_view>("b")   ? wm::LegendPos::Bottom
                  : pos == std::optional<std::string_view>("l") ? wm::LegendPos::Left
                  : pos == std::optional<std::string_view>("t") ? wm::LegendPos::Top
                                                                : wm::LegendPos::Right;
  }
  spec.dataLabels = val_of(child(child(type, "c:dLbls"), "c:showVal")) == std::optional<std::string_view>("1");
  docx_read_chart_axes(plot, scatter, spec.catAxis, spec.valAxis);

  docx_chart_spec_sanitize(spec);
  xml::XmlReadOptions options = xml::xml_default_options();
  // Written with and without the axes' linked "General" formats: a part whose axes carry no
  // number format at all matches the second.
  for (const bool keep_linked : {true, false}) {
    const std::string text = chart_write_sanitized(spec, keep_linked);
    auto written = xml::xml_parse_document(options, text);
    if (!written) return std::nullopt;
    if (docx_xml_same_tree(root, written->root())) return spec;
  }
  return std::nullopt;
}

}  // namespace loom::docx
