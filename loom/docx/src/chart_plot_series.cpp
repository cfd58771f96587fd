// Chart series as plot records, for drawing any chart part.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "chart_internal.hpp"
#include "loom/docx/chart_plot.hpp"
#include "loom/docx/values.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

// Longest label number format kept.
constexpr std::size_t kMaxLabelFormat = 128;
// Longest number format code of a cache kept.
constexpr std::size_t kMaxFormatCode = 255;

xml::XmlElement child(xml::XmlElement e, std::string_view name) { return docx_xml_child(e, name); }

std::optional<std::string_view> attr(xml::XmlElement e, std::string_view name) {
  for (const auto& a : e.attributes())
    if (a.name == name) return a.value;
  return std::nullopt;
}

std::string text_of(xml::XmlElement e) {
  std::string out;
  for (const auto& c : e.children())
    if (c.kind() == xml::XmlNodeKind::Text || c.kind() == xml::XmlNodeKind::CData) out.append(c.text());
  return out;
}

std::string_view trim_ws(std::string_view t) {
  // ASCII white space and U+00A0 at both ends.
  while (true) {
    if (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r')) t.remove_prefix(1);
    else if (t.starts_with("\xC2\xA0")) t.remove_prefix(2);
    else break;
  }
  while (true) {
    if (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r')) t.remove_suffix(1);
    else if (t.ends_with("\xC2\xA0")) t.remove_suffix(2);
    else break;
  }
  return t;
}

bool is_true(std::optional<std::string_view> v) {
  if (!v) return false;
  const std::string_view t = trim_ws(*v);
  return t == "true" || t == "1";
}

std::optional<uint64_t> parse_unsigned(std::string_view t, uint64_t max) {
  t = trim_ws(t);
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > max) return std::nullopt;
  }
  return v;
}

std::optional<int64_t> parse_signed(std::string_view t) {
  t = trim_ws(t);
  bool neg = false;
  if (t.starts_with('-') || t.starts_with('+')) {
    neg = t.front() == '-';
    t.remove_prefix(1);
  }
  const auto v = parse_unsigned(t, uint64_t{1} << 40);
  if (!v) return std::nullopt;
  return neg ? -static_cast<int64_t>(*v) : static_cast<int64_t>(*v);
}

// The first descendant of that name, depth-first, within a bounded walk.
xml::XmlElement find_descendant(xml::XmlElement e, std::string_view name, int depth = 0) {
  if (!e || depth > 64) return {};
  for (const auto& c : e.children()) {
    const xml::XmlElement ce = c.element();
    if (!ce) continue;
    if (ce.name() == name) return ce;
    if (const auto found = find_descendant(ce, name, depth + 1)) return found;
  }
  return {};
}

std::optional<uint8_t> scheme_slot(std::string_view n) {
  if (n == "dk1" || n == "tx1") return 0;
  if (n == "lt1" || n == "bg1") return 1;
  if (n == "dk2" || n == "tx2") return 2;
  if (n == "lt2" || n == "bg2") return 3;
  if (n.size() == 7 && n.starts_with("accent") && n[6] >= '1' && n[6] <= '6') return static_cast<uint8_t>(4 + n[6] - '1');
  if (n == "hlink") return 10;
  if (n == "folHlink") return 11;
  return std::nullopt;
}

std::optional<wm::Rgb> hex_rgb(std::string_view t) {
  if (t.size() != 6) return std::nullopt;
  uint8_t b[3];
  for (int i = 0; i < 3; ++i) {
    unsigned v = 0;
    const auto [p, ec] = std::from_chars(t.data() + i * 2, t.data() + i * 2 + 2, v, 16);
    if (ec != std::errc() || p != t.data() + i * 2 + 2) return std::nullopt;
    b[i] = static_cast<uint8_t>(v);
  }
  return wm::Rgb{b[0], b[1], b[2]};
}

// One colour element (a:srgbClr, a:schemeClr, a:sysClr, a:prstClr for black and white).
std::optional<wm::Rgb> color_element(xml::XmlElement c, std::span<const wm::Rgb> theme) {
  const std::string_view n = c.name();
  const auto val = attr(c, "val");
  if (n == "a:srgbClr") return val ? hex_rgb(*val) : std::nullopt;
  if (n == "a:schemeClr") {
    const auto slot = val ? scheme_slot(*val) : std::nullopt;
    if (!slot || *slot >= theme.size()) return std::nullopt;
    return theme[*slot];
  }
  if (n == "a:sysClr") {
    if (const auto last = attr(c, "lastClr")) return hex_rgb(*last);
    if (val == std::optional<std::string_view>("window")) return wm::Rgb{255, 255, 255};
    if (val == std::optional<std::string_view>("windowText")) return wm::Rgb{0, 0, 0};
    return std::nullopt;
  }
  if (n == "a:prstClr") {
    if (val == std::optional<std::string_view>("black")) return wm::Rgb{0, 0, 0};
    if (val == std::optional<std::string_view>("white")) return wm::Rgb{255, 255, 255};
  }
  return std::nullopt;
}

std::optional<wm::Rgb> first_color(xml::XmlElement e, std::span<const wm::Rgb> theme) {
  for (const auto& c : e.children()) {
    const xml::XmlElement ce = c.element();
    if (!ce) continue;
    if (const auto rgb = color_element(ce, theme)) return rgb;
  }
  return std::nullopt;
}

double to_linear(uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
uint8_t from_linear(double c) {
  c = std::clamp(c, 0.0, 1.0);
  const double s = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::clamp(std::round(s * 255.0), 0.0, 255.0));
}

}  // namespace

std::optional<wm::Rgb> drawingml_find_fill(xml::XmlElement element, std::span<const wm::Rgb> theme) {
  for (const auto& c : element.children()) {
    const xml::XmlElement ce = c.element();
    if (!ce) continue;
    const std::string_view n = ce.name();
    if (n == "a:solidFill") return first_color(ce, theme);
    if (n == "a:gradFill") {
      for (const auto& gs : child(ce, "a:gsLst").children())
        if (gs.element() && gs.element().name() == "a:gs") return first_color(gs.element(), theme);
      return std::nullopt;
    }
    if (n == "a:pattFill") return first_color(child(ce, "a:fgClr"), theme);
  }
  return std::nullopt;
}

wm::Rgb color_tint_linear(wm::Rgb c, double t) {
  const auto f = [t](uint8_t v) { return from_linear(1 - t * (1 - to_linear(v))); };
  return {f(c.r), f(c.g), f(c.b)};
}

wm::Rgb color_shade_linear(wm::Rgb c, double s) {
  const auto f = [s](uint8_t v) { return from_linear(to_linear(v) * s); };
  return {f(c.r), f(c.g), f(c.b)};
}

std::pair<std::vector<std::optional<double>>, std::optional<std::string>> docx_read_plot_values(xml::XmlElement element,
                                                                                                 std::size_t limit) {
  if (!element) return {};
  xml::XmlElement cache = find_descendant(element, "c:numCache");
  if (!cache) cache = find_descendant(element, "c:numLit");
  if (!cache) return {};
  std::optional<std::string> format;
  if (const xml::XmlElement code = child(cache, "c:formatCode")) {
    std::string f = text_of(code);
    if (!f.empty() && f.size() <= kMaxFormatCode) format = std::move(f);
  }
  std::size_t n = 0;
  if (const auto v = attr(child(cache, "c:ptCount"), "val")) n = static_cast<std::size_t>(std::min<uint64_t>(parse_unsigned(*v, uint64_t{1} << 40).value_or(0), limit));
  n = std::min(n, limit);
  std::vector<std::optional<double>> values(n);
  for (const auto& c : cache.children()) {
    const xml::XmlElement pt = c.element();
    if (!pt || pt.name() != "c:pt") continue;
    const auto idx = attr(pt, "idx");
    const auto i = idx ? parse_unsigned(*idx, n) : std::nullopt;
    if (!i || *i >= n) continue;
    values[*i] = chart_parse_number(trim_ws(text_of(child(pt, "c:v"))));
  }
  return {std::move(values), std::move(format)};
}

PlotSeries docx_read_plot_series(xml::XmlElement ser, bool xy, std::span<const wm::Rgb> theme, std::size_t limit) {
  PlotSeries s;
  if (const xml::XmlElement tx = child(ser, "c:tx")) {
    // The first c:v below c:tx, depth-first (c:strRef/c:strCache/c:pt/c:v or c:v itself).
    std::vector<xml::XmlElement> stack;
    const auto push_children = [&stack](xml::XmlElement e) {
      const std::size_t at = stack.size();
      for (const auto& c : e.children())
        if (c.element()) stack.push_back(c.element());
      std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(at), stack.end());
    };
    push_children(tx);
    xml::XmlElement found;
    // Bounded: a hostile title cannot make this walk long.
    for (std::size_t guard = 0; !stack.empty() && !found && guard < 4096; ++guard) {
      const xml::XmlElement e = stack.back();
      stack.pop_back();
      if (e.name() == "c:v") found = e;
      else push_children(e);
    }
    if (found) {
      const std::string t(trim_ws(text_of(found)));
      // Cut at a character boundary after 200 characters.
      std::size_t chars = 0, i = 0;
      while (i < t.size() && chars < kPlotNameLength) {
        ++i;
        while (i < t.size() && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) ++i;
        ++chars;
      }
      s.name = t.substr(0, i);
    }
  }
  if (const auto v = attr(child(ser, "c:idx"), "val")) {
    if (const auto i = parse_unsigned(*v, 0xFFFFFFFFu)) s.idx = static_cast<uint32_t>(*i);
  }
  const xml::XmlElement sppr = child(ser, "c:spPr");
  const xml::XmlElement ln = child(sppr, "a:ln");
  if (ln) {
    if (const auto w = attr(ln, "w")) {
      const auto pt = docx_parse_float(*w, 12700.0f);
      if (pt && std::isfinite(*pt)) s.line_width = std::clamp(*pt, 0.0f, 20.0f);
    }
    s.line_visible = !child(ln, "a:noFill");
  }
  const xml::XmlElement marker = child(ser, "c:marker");
  if (const xml::XmlElement msppr = child(marker, "c:spPr")) s.marker_color = drawingml_find_fill(msppr, theme);
  if (sppr) s.fill_color = drawingml_find_fill(sppr, theme);
  const std::optional<wm::Rgb> line_color = ln ? drawingml_find_fill(ln, theme) : std::nullopt;
  s.color = s.fill_color ? s.fill_color : line_color ? line_color : s.marker_color;
  s.no_fill = static_cast<bool>(child(sppr, "a:noFill"));

  const auto symbol = attr(child(marker, "c:symbol"), "val");
  if (!symbol) {
    s.marker_shown = xy ? PlotFlag::Yes : PlotFlag::Unspecified;
  } else {
    static constexpr std::pair<std::string_view, MarkerSymbol> kSymbols[] = {
        {"square", MarkerSymbol::Square}, {"diamond", MarkerSymbol::Diamond}, {"triangle", MarkerSymbol::Triangle},
        {"x", MarkerSymbol::X},           {"plus", MarkerSymbol::Plus},       {"star", MarkerSymbol::Star},
        {"dash", MarkerSymbol::Dash},     {"dot", MarkerSymbol::Dot}};
    s.marker_shown = *symbol == "none" ? PlotFlag::No : PlotFlag::Yes;
    for (const auto& [name, sym] : kSymbols)
      if (*symbol == name) s.marker_symbol = sym;
  }
  if (const auto size = attr(child(marker, "c:size"), "val")) {
    const std::string_view t = trim_ws(*size);
    float f = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), f);
    if (ec == std::errc() && p == t.data() + t.size() && std::isfinite(f)) s.marker_size = std::clamp(f, 2.0f, 72.0f);
  }
  s.smooth = is_true(attr(child(ser, "c:smooth"), "val"));

  std::tie(s.values, s.values_format) = docx_read_plot_values(child(ser, xy ? "c:yVal" : "c:val"), limit);
  const std::size_t n = s.values.size();
  if (xy) {
    std::tie(s.x_values, s.x_format) = docx_read_plot_values(child(ser, "c:xVal"), limit);
    if (s.x_values.empty()) {
      s.x_values.reserve(n);
      for (std::size_t i = 0; i < n; ++i) s.x_values.emplace_back(static_cast<double>(i + 1));
    }
    if (const xml::XmlElement bubble = child(ser, "c:bubbleSize")) s.bubble_sizes = docx_read_plot_values(bubble, limit).first;
  }
  s.points.assign(n, PlotPoint{});
  s.point_line_colors.assign(n, line_color);
  for (const auto& c : ser.children()) {
    const xml::XmlElement dpt = c.element();
    if (!dpt || dpt.name() != "c:dPt") continue;
    const auto iv = attr(child(dpt, "c:idx"), "val");
    const auto i = iv ? parse_signed(*iv) : std::nullopt;
    if (!i || *i < 0 || static_cast<uint64_t>(*i) >= n) continue;
    const auto k = static_cast<std::size_t>(*i);
    if (const xml::XmlElement psp = child(dpt, "c:spPr")) {
      s.points[k].fill_color = drawingml_find_fill(psp, theme);
      s.points[k].no_fill = static_cast<bool>(child(psp, "a:noFill"));
      if (const xml::XmlElement pln = child(psp, "a:ln")) {
        s.points[k].line_color = drawingml_find_fill(pln, theme);
        s.point_line_colors[k] = s.points[k].line_color;
      } else {
        s.point_line_colors[k] = line_color;
      }
    }
    if (const xml::XmlElement msp = child(child(dpt, "c:marker"), "c:spPr")) s.points[k].marker_color = drawingml_find_fill(msp, theme);
  }
  if (const xml::XmlElement lbls = child(ser, "c:dLbls")) {
    const xml::XmlElement del = child(lbls, "c:delete");
    const xml::XmlElement show = child(lbls, "c:showVal");
    if (del && is_true(attr(del, "val"))) s.show_value = PlotFlag::No;
    else if (show) {
      const auto v = attr(show, "val");
      s.show_value = !v || is_true(v) ? PlotFlag::Yes : PlotFlag::No;
    }
    if (const xml::XmlElement fmt = child(lbls, "c:numFmt")) {
      if (is_true(attr(fmt, "sourceLinked"))) {
        s.label_format = PlotLabelFormat::Linked;
      } else if (const auto code = attr(fmt, "formatCode"); code && code->size() <= kMaxLabelFormat) {
        s.label_format = PlotLabelFormat::Text;
        s.label_format_code = std::string(*code);
      }
    }
    if (const auto pos = attr(child(lbls, "c:dLblPos"), "val")) {
      const std::string_view p = trim_ws(*pos);
      if (p == "t") s.label_position = PlotLabelPosition::Top;
      else if (p == "b") s.label_position = PlotLabelPosition::Bottom;
      else if (p == "l") s.label_position = PlotLabelPosition::Left;
      else if (p == "r") s.label_position = PlotLabelPosition::Right;
      else if (p == "ctr") s.label_position = PlotLabelPosition::Center;
    }
  }
  return s;
}

std::vector<PlotSeries> docx_read_plot_series_list(xml::XmlElement chart_type, bool xy, std::span<const wm::Rgb> theme) {
  std::vector<PlotSeries> out;
  std::size_t budget = kPlotChartPointBudget;
  for (const auto& c : chart_type.children()) {
    const xml::XmlElement ser = c.element();
    if (!ser || ser.name() != "c:ser") continue;
    if (out.size() >= kPlotMaxSeries) break;
    PlotSeries s = docx_read_plot_series(ser, xy, theme, std::min(budget, kPlotSeriesPointLimit));
    std::size_t longest = std::max(s.values.size(), s.x_values.size());
    if (s.bubble_sizes) longest = std::max(longest, s.bubble_sizes->size());
    budget -= std::min(budget, longest);
    out.push_back(std::move(s));
  }
  return out;
}

std::optional<uint8_t> docx_chart_plot_kind(std::string_view n) {
  static constexpr std::string_view kNames[] = {"c:barChart", "c:lineChart",    "c:areaChart",  "c:pieChart",
                                                "c:doughnutChart", "c:scatterChart", "c:radarChart", "c:bubbleChart"};
  for (uint8_t i = 0; i < 8; ++i)
    if (n == kNames[i]) return i;
  return std::nullopt;
}

}  // namespace loom::docx
