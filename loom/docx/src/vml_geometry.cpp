// VML geometry and paint: shape-type numbers as shape kinds, fills with their gradients, and
// `path` outlines as freeforms.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "loom/docx/custom_geometry.hpp"
#include "loom/docx/values.hpp"
#include "loom/docx/vml_reader.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

bool ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool vml_is_off(std::optional<std::string_view> value) {
  if (!value) return false;
  const std::string_view v = docx_trim(*value);
  return ieq(v, "false") || v == "0" || v == "f" || v == "F";
}

wm::ShapeKind drawingml_shape_kind(std::string_view preset) {
  using K = wm::ShapeKind;
  static constexpr std::pair<std::string_view, K> kKinds[] = {
      {"roundRect", K::RoundedRectangle}, {"round1Rect", K::RoundedRectangle}, {"round2SameRect", K::RoundedRectangle},
      {"round2DiagRect", K::RoundedRectangle}, {"snipRoundRect", K::RoundedRectangle}, {"plaque", K::RoundedRectangle},
      {"flowChartTerminator", K::RoundedRectangle}, {"flowChartAlternateProcess", K::RoundedRectangle},
      {"wedgeRoundRectCallout", K::RoundedRectangle}, {"ellipse", K::Ellipse}, {"cloud", K::Ellipse},
      {"donut", K::Ellipse}, {"cloudCallout", K::Ellipse}, {"flowChartConnector", K::Ellipse},
      {"flowChartOnlineStorage", K::Ellipse}, {"wedgeEllipseCallout", K::Ellipse}, {"flowChartOr", K::FlowchartOr},
      {"triangle", K::Triangle}, {"flowChartExtract", K::Triangle}, {"flowChartMerge", K::Triangle},
      {"rtTriangle", K::RightTriangle}, {"diamond", K::Diamond}, {"flowChartDecision", K::Diamond},
      {"line", K::Line}, {"lineInv", K::Line}, {"rightArrow", K::Arrow}, {"leftRightArrow", K::Arrow},
      {"upDownArrow", K::Arrow}, {"notchedRightArrow", K::Arrow}, {"stripedRightArrow", K::Arrow},
      {"leftArrow", K::ArrowLeft}, {"upArrow", K::ArrowUp}, {"downArrow", K::ArrowDown}, {"star4", K::Star},
      {"star5", K::Star}, {"star6", K::Star}, {"star7", K::Star}, {"star8", K::Star}, {"star10", K::Star},
      {"star12", K::Star}, {"star16", K::Star}, {"star24", K::Star}, {"star32", K::Star}, {"heart", K::Heart},
      {"frame", K::Frame}, {"straightConnector1", K::StraightConnector}, {"bentConnector2", K::ElbowConnector},
      {"bentConnector3", K::ElbowConnector}, {"bentConnector4", K::ElbowConnector},
      {"bentConnector5", K::ElbowConnector}, {"curvedConnector2", K::CurvedConnector},
      {"curvedConnector3", K::CurvedConnector}, {"curvedConnector4", K::CurvedConnector},
      {"curvedConnector5", K::CurvedConnector},
  };
  for (const auto& [name, kind] : kKinds)
    if (name == preset) return kind;
  return K::Rectangle;
}

std::optional<wm::ShapeKind> vml_preset_from_spt(uint32_t spt) {
  if (spt == 202) return wm::ShapeKind::TextBox;
  if (spt == 0 || (spt >= 24 && spt <= 31) || spt == 75 || (spt >= 136 && spt <= 175) || spt > 200) return std::nullopt;
  static constexpr std::pair<uint32_t, std::string_view> kNames[] = {
      {2, "roundRect"},   {3, "ellipse"},    {4, "diamond"},   {5, "triangle"},  {6, "rtTriangle"},
      {12, "star5"},      {13, "rightArrow"}, {20, "line"},     {21, "plaque"},   {23, "donut"},
      {32, "line"},       {33, "bentConnector2"}, {34, "bentConnector3"}, {35, "bentConnector4"},
      {36, "bentConnector5"}, {37, "curvedConnector2"}, {38, "curvedConnector3"}, {39, "curvedConnector4"},
      {40, "curvedConnector5"}, {58, "star8"}, {59, "star16"}, {60, "star32"}, {62, "wedgeRoundRectCallout"},
      {63, "wedgeEllipseCallout"}, {66, "leftArrow"}, {67, "downArrow"}, {68, "upArrow"}, {69, "leftRightArrow"},
      {70, "upDownArrow"}, {74, "heart"}, {92, "star24"}, {93, "stripedRightArrow"}, {94, "notchedRightArrow"},
      {106, "cloudCallout"}, {110, "flowChartDecision"}, {116, "flowChartTerminator"}, {120, "flowChartConnector"},
      {127, "flowChartExtract"}, {128, "flowChartMerge"}, {130, "flowChartOnlineStorage"},
      {176, "flowChartAlternateProcess"}, {187, "star4"},
  };
  for (const auto& [number, name] : kNames)
    if (number == spt) return drawingml_shape_kind(name);
  return wm::ShapeKind::Rectangle;
}

// ---- Fills ----

namespace {

float transparency_of(std::optional<std::string_view> opacity) {
  const auto o = opacity ? vml_parse_fraction(*opacity) : std::nullopt;
  // In thousandths of a percent, as drawing fills hold them.
  return o ? static_cast<float>(std::round((1.0 - std::clamp(static_cast<double>(*o), 0.0, 1.0)) * 100000.0) / 1000.0) : 0.0f;
}

// "0 red;.5 #00f;1 white": positions as fractions with their colours; unreadable entries are skipped.
std::vector<wm::GradStop> colors_list(std::string_view text) {
  std::vector<wm::GradStop> stops;
  while (!text.empty() && stops.size() < 64) {
    const std::size_t semi = text.find(';');
    const std::string_view item = docx_trim(text.substr(0, semi));
    text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
    const std::size_t space = item.find(' ');
    if (space == std::string_view::npos) continue;
    const auto pos = vml_parse_fraction(item.substr(0, space));
    const auto color = vml_parse_color(docx_trim(item.substr(space + 1)));
    if (pos && color) stops.push_back(wm::GradStop{std::clamp(*pos, 0.0f, 1.0f) * 100.0f, *color, 0});
  }
  return stops;
}

}  // namespace

std::optional<wm::Fill> vml_read_fill(xml::XmlElement shape, xml::XmlElement shapetype) {
  if (vml_is_off(docx_xml_attr(shape, "filled")) ||
      (!docx_xml_attr(shape, "filled") && vml_is_off(docx_xml_attr(shapetype, "filled"))))
    return std::nullopt;
  xml::XmlElement fill = docx_xml_child(shape, "v:fill");
  if (!fill) fill = docx_xml_child(shapetype, "v:fill");
  if (vml_is_off(docx_xml_attr(fill, "on"))) return std::nullopt;
  std::optional<std::string_view> text = docx_xml_attr(fill, "color");
  if (!text) text = docx_xml_attr(shape, "fillcolor");
  if (!text) text = docx_xml_attr(shapetype, "fillcolor");
  const auto color = text ? vml_parse_color(*text) : std::optional<wm::Rgb>(wm::Rgb{255, 255, 255});
  if (!color) return std::nullopt;
  const float transparency = transparency_of(docx_xml_attr(fill, "opacity"));
  const std::string_view type = docx_trim(docx_xml_attr(fill, "type").value_or(""));
  const bool radial = ieq(type, "gradientRadial");
  if (!radial && !ieq(type, "gradient")) return wm::wordmodel_normalize_fill(wm::Fill::solid(*color, transparency));

  const auto color2_text = docx_xml_attr(fill, "color2");
  const wm::Rgb color2 = (color2_text ? vml_parse_color(*color2_text) : std::nullopt).value_or(wm::Rgb{255, 255, 255});
  const float transparency2 = docx_xml_attr(fill, "o:opacity2") ? transparency_of(docx_xml_attr(fill, "o:opacity2")) : transparency;
  wm::Gradient g;
  if (const auto list = docx_xml_attr(fill, "colors")) g.stops = colors_list(*list);
  if (g.stops.empty()) {
    const auto f = docx_xml_attr(fill, "focus");
    float focus = f ? vml_parse_fraction(*f).value_or(0.0f) : 0.0f;
    focus = std::isfinite(focus) ? std::clamp(focus, -1.0f, 1.0f) : 0.0f;
    const wm::GradStop first{0, *color, transparency}, second{100, color2, transparency2};
    if (focus == 0) {
      g.stops = {first, second};
    } else if (std::fabs(focus) >= 1) {
      g.stops = {{0, color2, transparency2}, {100, *color, transparency}};
    } else {
      // A focus inside the band mirrors the gradient around it.
      const float at = std::fabs(focus) * 100.0f;
      const bool inner_second = focus > 0;
      const wm::GradStop& edge = inner_second ? first : second;
      const wm::GradStop& middle = inner_second ? second : first;
      g.stops = {{0, edge.color, edge.transparency}, {at, middle.color, middle.transparency},
                 {100, edge.color, edge.transparency}};
    }
  }
  if (radial) {
    wm::GradientPath path;
    float fx = 0.5f, fy = 0.5f;
    if (const auto pair = docx_xml_attr(fill, "focusposition")) {
      const std::size_t comma = pair->find(',');
      if (const auto x = vml_parse_fraction(pair->substr(0, comma))) fx = std::clamp(*x, 0.0f, 1.0f);
      if (comma != std::string_view::npos)
        if (const auto y = vml_parse_fraction(pair->substr(comma + 1))) fy = std::clamp(*y, 0.0f, 1.0f);
    }
    path.focus = {fx * 100.0f, fy * 100.0f, (1 - fx) * 100.0f, (1 - fy) * 100.0f};
    g.kind = path;
  } else {
    wm::GradientLinear linear;
    if (const auto a = docx_xml_attr(fill, "angle")) {
      double d = 0;
      const std::string_view t = docx_trim(*a);
      const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
      if (ec == std::errc() && ptr == t.data() + t.size() && std::isfinite(d)) {
        // VML turns the gradient counter-clockwise from vertical; the model clockwise from horizontal.
        double model = std::fmod(90.0 - d, 360.0);
        if (model < 0) model += 360.0;
        linear.angle = static_cast<float>(model);
      }
    } else {
      linear.angle = 90;
    }
    g.kind = linear;
  }
  return wm::wordmodel_normalize_fill(wm::Fill::gradient(std::move(g)));
}

// ---- Paths ----

namespace {

constexpr double kMaxCoord = 1e12;
constexpr std::size_t kMaxPathNumbers = 40000;
constexpr int kCurveSegments = 8;

struct PathBuilder {
  wm::Freeform out;
  double sx = 1, sy = 1, ox = 0, oy = 0;
  std::array<double, 2> cur{}, start{};
  bool open = false;

  std::array<float, 2> map(std::array<double, 2> p) const {
    const double x = (p[0] - ox) * sx, y = (p[1] - oy) * sy;
    const auto lim = [](double v) { return std::isfinite(v) ? static_cast<float>(std::clamp(v, -14400.0, 14400.0)) : 0.0f; };
    return {lim(x), lim(y)};
  }
  void move(std::array<double, 2> p) {
    open = false;
    cur = start = p;
  }
  void line(std::array<double, 2> p) {
    if (!open) {
      if (out.paths.size() >= kMaxGeometrySubpaths) {
        cur = p;
        return;
      }
      out.paths.emplace_back();
      out.paths.back().pts.push_back(map(cur));
      open = true;
    }
    if (out.paths.back().pts.size() < kMaxGeometryPoints) out.paths.back().pts.push_back(map(p));
    cur = p;
  }
  void curve(std::span<const std::array<double, 2>> controls) {
    std::array<std::array<double, 2>, 8> pts{};
    std::size_t n = 0;
    pts[n++] = cur;
    for (const auto& c : controls)
      if (n < pts.size()) pts[n++] = c;
    for (int i = 1; i <= kCurveSegments; ++i)
      line(bezier_point(std::span(pts.data(), n), static_cast<double>(i) / kCurveSegments));
  }
  void close() {
    if (open) {
      out.paths.back().closed = true;
      open = false;
    }
    cur = start;
  }
  // Points along the ellipse of centre `c` and radii `r` from angle a0 turning by `sweep` (radians).
  void arc(std::array<double, 2> c, std::array<double, 2> r, double a0, double sweep, bool join) {
    if (!std::isfinite(a0) || !std::isfinite(sweep)) return;
    const std::array<double, 2> first{c[0] + r[0] * std::cos(a0), c[1] + r[1] * std::sin(a0)};
    if (join) line(first);
    else move(first);
    const int steps = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 8))), 1, 32);
    for (int i = 1; i <= steps; ++i) {
      const double a = a0 + sweep * i / steps;
      line({c[0] + r[0] * std::cos(a), c[1] + r[1] * std::sin(a)});
    }
  }
};

// The command letters of VML paths, longest first.
constexpr std::string_view kCommands[] = {"nf", "ns", "ae", "al", "at", "ar", "wa", "wr", "qx", "qy", "qb",
                                          "ha", "hb", "hc", "hd", "he", "hf", "hg", "hh", "hi",
                                          "m",  "l",  "c",  "x",  "e",  "t",  "r",  "v"};

}  // namespace

std::optional<VmlPath> vml_parse_path(std::string_view path, std::optional<std::string_view> coordsize,
                                      std::optional<std::string_view> coordorigin, float width, float height) {
  if (path.find('@') != std::string_view::npos) return std::nullopt;
  const auto pair = [](std::optional<std::string_view> text) -> std::optional<std::array<double, 2>> {
    if (!text) return std::nullopt;
    const std::size_t comma = text->find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    std::array<double, 2> out{};
    for (int i = 0; i < 2; ++i) {
      const std::string_view t = docx_trim(i == 0 ? text->substr(0, comma) : text->substr(comma + 1));
      const auto v = docx_parse_int(t);
      if (!v) return std::nullopt;
      out[i] = std::clamp(static_cast<double>(*v), -kMaxCoord, kMaxCoord);
    }
    return out;
  };
  auto size = pair(coordsize);
  if (!size || (*size)[0] <= 0 || (*size)[1] <= 0) size = std::array<double, 2>{1000, 1000};
  const auto origin = pair(coordorigin).value_or(std::array<double, 2>{0, 0});

  PathBuilder b;
  b.sx = width / (*size)[0];
  b.sy = height / (*size)[1];
  b.ox = origin[0];
  b.oy = origin[1];
  b.out.w = width;
  b.out.h = height;
  VmlPath result;

  std::string_view command;
  std::vector<double> args;
  std::size_t numbers = 0;
  bool quadrant_x = true;  // qx and qy alternate on repeated points
  // Runs the pending command over its arguments; `final` when no more arguments will come.
  const auto run = [&](bool final) {
    const auto at = [&](std::size_t i) { return i < args.size() ? args[i] : 0.0; };
    const auto take = [&](std::size_t n, auto&& f) {
      std::size_t i = 0;
      while (i + n <= args.size()) {
        f(i);
        i += n;
      }
      args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(i));
    };
    if (command == "m") take(2, [&](std::size_t i) { b.move({at(i), at(i + 1)}); });
    else if (command == "l") take(2, [&](std::size_t i) { b.line({at(i), at(i + 1)}); });
    else if (command == "t") take(2, [&](std::size_t i) { b.move({b.cur[0] + at(i), b.cur[1] + at(i + 1)}); });
    else if (command == "r") take(2, [&](std::size_t i) { b.line({b.cur[0] + at(i), b.cur[1] + at(i + 1)}); });
    else if (command == "c")
      take(6, [&](std::size_t i) {
        const std::array<std::array<double, 2>, 3> p{{{at(i), at(i + 1)}, {at(i + 2), at(i + 3)}, {at(i + 4), at(i + 5)}}};
        b.curve(p);
      });
    else if (command == "v")
      take(6, [&](std::size_t i) {
        const auto c = b.cur;
        const std::array<std::array<double, 2>, 3> p{{{c[0] + at(i), c[1] + at(i + 1)},
                                                      {c[0] + at(i + 2), c[1] + at(i + 3)},
                                                      {c[0] + at(i + 4), c[1] + at(i + 5)}}};
        b.curve(p);
      });
    else if (command == "qx" || command == "qy")
      take(2, [&](std::size_t i) {
        // A quarter ellipse: leaving along x (qx) or y (qy) and arriving along the other axis.
        const std::array<double, 2> end{at(i), at(i + 1)};
        const std::array<double, 2> corner = quadrant_x ? std::array<double, 2>{end[0], b.cur[1]}
                                                        : std::array<double, 2>{b.cur[0], end[1]};
        constexpr double k = 0.5522847498;
        const std::array<std::array<double, 2>, 3> p{{{b.cur[0] + k * (corner[0] - b.cur[0]), b.cur[1] + k * (corner[1] - b.cur[1])},
                                                      {end[0] + k * (corner[0] - end[0]), end[1] + k * (corner[1] - end[1])},
                                                      end}};
        b.curve(p);
        quadrant_x = !quadrant_x;
      });
    else if (command == "ae" || command == "al")
      take(6, [&](std::size_t i) {
        const double a0 = at(i + 4) / 65536.0 * std::numbers::pi / 180.0;
        const double sweep = at(i + 5) / 65536.0 * std::numbers::pi / 180.0;
        // Angles turn counter-clockwise on the page, whose y axis points down.
        b.arc({at(i), at(i + 1)}, {at(i + 2), at(i + 3)}, -a0, -sweep, command == "ae");
      });
    else if (command == "at" || command == "ar" || command == "wa" || command == "wr")
      take(8, [&](std::size_t i) {
        const std::array<double, 2> c{(at(i) + at(i + 2)) / 2, (at(i + 1) + at(i + 3)) / 2};
        const std::array<double, 2> r{std::fabs(at(i + 2) - at(i)) / 2, std::fabs(at(i + 3) - at(i + 1)) / 2};
        if (r[0] <= 0 || r[1] <= 0) return;
        const double a0 = std::atan2((at(i + 5) - c[1]) / r[1], (at(i + 4) - c[0]) / r[0]);
        const double a1 = std::atan2((at(i + 7) - c[1]) / r[1], (at(i + 6) - c[0]) / r[0]);
        const bool clockwise = command[0] == 'w';
        double sweep = a1 - a0;
        if (clockwise && sweep <= 0) sweep += 2 * std::numbers::pi;
        if (!clockwise && sweep >= 0) sweep -= 2 * std::numbers::pi;
        b.arc(c, r, a0, sweep, command[1] == 't' || command[1] == 'a');
      });
    else if (command == "qb") {
      if (!final) return;
      // Control points then the end point; more than one control point implies on-curve midpoints.
      std::vector<std::array<double, 2>> pts;
      for (std::size_t i = 0; i + 1 < args.size(); i += 2) pts.push_back({args[i], args[i + 1]});
      args.clear();
      if (pts.empty()) return;
      const auto end = pts.back();
      pts.pop_back();
      for (std::size_t k = 0; k < pts.size(); ++k) {
        const auto ctl = pts[k];
        const auto to = k + 1 < pts.size() ? std::array<double, 2>{(ctl[0] + pts[k + 1][0]) / 2, (ctl[1] + pts[k + 1][1]) / 2} : end;
        const std::array<std::array<double, 2>, 2> p{{ctl, to}};
        b.curve(p);
      }
      if (pts.empty()) b.line(end);
    } else {
      args.clear();
    }
    if (final) args.clear();
  };

  std::size_t i = 0;
  bool pending_comma = false;  // an empty value between two commas counts as 0
  while (i < path.size()) {
    const char ch = path[i];
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
      run(true);
      pending_comma = false;
      command = {};
      for (const auto name : kCommands)
        if (path.substr(i).starts_with(name)) {
          command = name;
          break;
        }
      if (command.empty()) {
        ++i;
        continue;
      }
      i += command.size();
      if (command == "nf") result.no_fill = true;
      else if (command == "ns") result.no_stroke = true;
      else if (command == "x") b.close();
      else if (command == "e") b.open = false;
      else if (command == "qx") quadrant_x = true;
      else if (command == "qy") quadrant_x = false;
      continue;
    }
    if (ch == ',') {
      if (pending_comma) args.push_back(0);
      pending_comma = true;
      ++i;
      continue;
    }
    if (ch == '-' || ch == '+' || ch == '.' || (ch >= '0' && ch <= '9')) {
      std::size_t j = i + 1;
      while (j < path.size() && ((path[j] >= '0' && path[j] <= '9') || path[j] == '.')) ++j;
      double v = 0;
      const char* first = path.data() + i + (ch == '+' ? 1 : 0);
      const auto [ptr, ec] = std::from_chars(first, path.data() + j, v);
      if (ec != std::errc() && ec != std::errc::result_out_of_range) v = 0;
      args.push_back(std::isfinite(v) ? std::clamp(v, -kMaxCoord, kMaxCoord) : 0.0);
      pending_comma = false;
      i = std::max(j, static_cast<std::size_t>(ptr - path.data()));
      if (++numbers >= kMaxPathNumbers) break;
      run(false);
      continue;
    }
    ++i;
  }
  run(true);
  std::erase_if(b.out.paths, [](const wm::FreePath& p) { return p.pts.size() < 2; });
  if (b.out.paths.empty()) return std::nullopt;
  result.freeform = std::move(b.out);
  return result;
}

}  // namespace loom::docx
