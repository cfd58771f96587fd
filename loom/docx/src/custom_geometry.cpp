// Custom geometry: guide formulas and path lists evaluated at a shape's size, flattened into
// the model's freeform subpaths.
#include "loom/docx/custom_geometry.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "loom/docx/values.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

using Point = std::array<double, 2>;
constexpr double kEmuPerPoint = 12700.0;
constexpr double kMaxCoordinate = 1e12;
// Guides a geometry may define: real ones hold a few dozen.
constexpr std::size_t kMaxGuides = 1024;
constexpr double kDegree = 60000.0;  // angles are in 60000ths of a degree

struct Command {
  char letter;
  std::vector<double> numbers;
};
struct GeometryPath {
  double w = 0, h = 0;
  bool no_fill = false;
  std::vector<Command> commands;
};

double radians(double angle) { return angle / kDegree * M_PI / 180.0; }
double angle_of(double radians_) { return radians_ * 180.0 / M_PI * kDegree; }

// Guide values by name: the built-in ones of the shape's size, then the geometry's own.
class Guides {
 public:
  Guides(double w, double h) {
    const double ss = std::min(w, h), ls = std::max(w, h);
    values_ = {{"w", w},          {"h", h},          {"l", 0},          {"t", 0},          {"r", w},
               {"b", h},          {"hc", w / 2},     {"vc", h / 2},     {"ss", ss},        {"ls", ls},
               {"cd2", 10800000}, {"cd4", 5400000},  {"cd8", 2700000},  {"3cd4", 16200000}, {"3cd8", 8100000},
               {"5cd8", 13500000}, {"7cd8", 18900000}};
    for (int d : {2, 3, 4, 5, 6, 8, 10, 12, 16, 32}) {
      values_["wd" + std::to_string(d)] = w / d;
      values_["hd" + std::to_string(d)] = h / d;
      values_["ssd" + std::to_string(d)] = ss / d;
    }
  }
  double value(std::string_view text) const {
    if (const auto it = values_.find(std::string(text)); it != values_.end()) return it->second;
    text = docx_trim(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(v) ? v : 0.0;
  }
  void define(xml::XmlElement gd) {
    if (values_.size() >= kMaxGuides) return;
    const std::string name(docx_xml_attr(gd, "name").value_or(""));
    const std::string_view fmla = docx_xml_attr(gd, "fmla").value_or("");
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < fmla.size();) {
      while (i < fmla.size() && fmla[i] == ' ') ++i;
      std::size_t j = i;
      while (j < fmla.size() && fmla[j] != ' ') ++j;
      if (j > i) words.push_back(fmla.substr(i, j - i));
      i = j;
    }
    if (name.empty() || words.empty()) return;
    auto arg = [&](std::size_t k) { return k < words.size() ? value(words[k]) : 0.0; };
    const double x = arg(1), y = arg(2), z = arg(3);
    const std::string_view op = words[0];
    double v = 0;
    if (op == "*/") v = z != 0 ? x * y / z : 0;
    else if (op == "+-") v = x + y - z;
    else if (op == "+/") v = z != 0 ? (x + y) / z : 0;
    else if (op == "?:") v = x > 0 ? y : z;
    else if (op == "abs") v = std::abs(x);
    else if (op == "at2") v = angle_of(std::atan2(y, x));
    else if (op == "cat2") v = x * std::cos(std::atan2(z, y));
    else if (op == "cos") v = x * std::cos(radians(y));
    else if (op == "max") v = std::max(x, y);
    else if (op == "min") v = std::min(x, y);
    else if (op == "mod") v = std::sqrt(x * x + y * y + z * z);
    else if (op == "pin") v = y < x ? x : y > z ? z : y;
    else if (op == "sat2") v = x * std::sin(std::atan2(z, y));
    else if (op == "sin") v = x * std::sin(radians(y));
    else if (op == "sqrt") v = x > 0 ? std::sqrt(x) : 0;
    else if (op == "tan") v = x * std::tan(radians(y));
    else if (op == "val") v = x;
    values_[name] = std::isfinite(v) ? v : 0.0;
  }

 private:
  std::map<std::string, double> values_;
};

// An elliptic arc from the current point as cubic curves of at most 90 degrees each.
void arc_to(std::vector<Command>& out, Point& current, double wr, double hr, double start, double sweep) {
  // Angles are visual: the parametric angle of a point at visual angle a.
  auto parametric = [&](double a) { return std::atan2(wr * std::sin(a), hr * std::cos(a)); };
  const double a0 = radians(start), a1 = radians(start + sweep);
  double t0 = parametric(a0), t1 = parametric(a1);
  // Keep the sweep's direction and size for the parametric angles.
  const double sw = radians(sweep);
  while (sw > 0 && t1 < t0) t1 += 2 * M_PI;
  while (sw < 0 && t1 > t0) t1 -= 2 * M_PI;
  if (std::abs(sw) >= 2 * M_PI) t1 = t0 + (sw > 0 ? 2 * M_PI : -2 * M_PI);
  const double cx = current[0] - wr * std::cos(t0), cy = current[1] - hr * std::sin(t0);
  const int pieces = std::clamp(static_cast<int>(std::ceil(std::abs(t1 - t0) / (M_PI / 2))), 1, 8);
  const double step = (t1 - t0) / pieces, k = 4.0 / 3.0 * std::tan(step / 4);
  double t = t0;
  for (int i = 0; i < pieces; ++i, t += step) {
    const double e = t + step;
    const Point p0{cx + wr * std::cos(t), cy + hr * std::sin(t)};
    const Point p3{cx + wr * std::cos(e), cy + hr * std::sin(e)};
    const Point c1{p0[0] - k * wr * std::sin(t), p0[1] + k * hr * std::cos(t)};
    const Point c2{p3[0] + k * wr * std::sin(e), p3[1] - k * hr * std::cos(e)};
    out.push_back(Command{'C', {c1[0], c1[1], c2[0], c2[1], p3[0], p3[1]}});
    current = p3;
  }
}

// The geometry's paths at a shape size in EMU.
std::vector<GeometryPath> geometry_paths(xml::XmlElement cust_geom, double w, double h) {
  Guides guides(w, h);
  for (const auto* list : {"a:avLst", "a:gdLst"})
    for (auto n : docx_xml_child(cust_geom, list).children())
      if (const auto gd = n.element(); gd && gd.name() == "a:gd") guides.define(gd);
  std::vector<GeometryPath> out;
  for (auto n : docx_xml_child(cust_geom, "a:pathLst").children()) {
    const auto path = n.element();
    if (!path || path.name() != "a:path") continue;
    if (out.size() >= kMaxGeometryPaths) break;
    GeometryPath g;
    g.w = guides.value(docx_xml_attr(path, "w").value_or("0"));
    g.h = guides.value(docx_xml_attr(path, "h").value_or("0"));
    g.no_fill = docx_xml_attr(path, "fill").value_or("") == "none";
    Point current{0, 0};
    auto pt = [&](xml::XmlElement p) {
      return Point{guides.value(docx_xml_attr(p, "x").value_or("0")), guides.value(docx_xml_attr(p, "y").value_or("0"))};
    };
    for (auto c : path.children()) {
      const auto e = c.element();
      if (!e) continue;
      const auto name = e.name();
      if (name == "a:moveTo" || name == "a:lnTo") {
        current = pt(docx_xml_child(e, "a:pt"));
        g.commands.push_back(Command{name == "a:moveTo" ? 'M' : 'L', {current[0], current[1]}});
      } else if (name == "a:cubicBezTo" || name == "a:quadBezTo") {
        Command cmd{name == "a:cubicBezTo" ? 'C' : 'Q', {}};
        for (auto p : e.children())
          if (const auto pe = p.element(); pe && pe.name() == "a:pt") {
            current = pt(pe);
            cmd.numbers.push_back(current[0]);
            cmd.numbers.push_back(current[1]);
          }
        g.commands.push_back(std::move(cmd));
      } else if (name == "a:arcTo") {
        arc_to(g.commands, current, guides.value(docx_xml_attr(e, "wR").value_or("0")),
               guides.value(docx_xml_attr(e, "hR").value_or("0")), guides.value(docx_xml_attr(e, "stAng").value_or("0")),
               guides.value(docx_xml_attr(e, "swAng").value_or("0")));
      } else if (name == "a:close") {
        g.commands.push_back(Command{'Z', {}});
      }
    }
    out.push_back(std::move(g));
  }
  return out;
}

double clamp_coordinate(double v) { return std::isfinite(v) ? std::clamp(v, -kMaxCoordinate, kMaxCoordinate) : 0.0; }

// Words separated by Unicode white space.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = docx_white_space_at(text, i)) {
      i += n;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && docx_white_space_at(text, j) == 0) ++j;
    out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace

Point bezier_point(std::span<const Point> points, double t) {
  if (points.empty()) return {0, 0};
  std::vector<Point> p(points.begin(), points.end());
  while (p.size() > 1) {
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
      p[i] = {p[i][0] + t * (p[i + 1][0] - p[i][0]), p[i][1] + t * (p[i + 1][1] - p[i][1])};
    p.pop_back();
  }
  return p[0];
}

std::optional<wm::Freeform> custom_geometry_freeform(xml::XmlElement sp_pr, float width, float height) {
  xml::XmlElement cust;
  for (auto n : sp_pr.children())
    if (const auto e = n.element(); e && e.name() == "a:custGeom") {
      cust = e;
      break;
    }
  if (!cust) return std::nullopt;
  const double we = static_cast<double>(width) * kEmuPerPoint, he = static_cast<double>(height) * kEmuPerPoint;
  wm::Freeform out;
  out.w = width;
  out.h = height;
  for (const auto& path : geometry_paths(cust, we, he)) {
    if (out.paths.size() >= kMaxGeometrySubpaths) break;
    const double pw = path.w > 0 ? path.w : we, ph = path.h > 0 ? path.h : he;
    const double sx = pw > 0 ? width / pw : 1 / kEmuPerPoint, sy = ph > 0 ? height / ph : 1 / kEmuPerPoint;
    std::vector<std::pair<std::vector<Point>, bool>> subpaths;
    std::vector<Point> current;
    auto take = [&](const Command& c, std::size_t pair) {
      return Point{clamp_coordinate(c.numbers[pair * 2]), clamp_coordinate(c.numbers[pair * 2 + 1])};
    };
    for (const auto& c : path.commands) {
      if (current.size() >= kMaxGeometryPoints || subpaths.size() >= kMaxGeometrySubpaths) break;
      switch (c.letter) {
        case 'M':
          if (!current.empty()) subpaths.emplace_back(std::move(current), false);
          current.clear();
          if (c.numbers.size() >= 2) current.push_back(take(c, 0));
          break;
        case 'L':
          if (c.numbers.size() >= 2) current.push_back(take(c, 0));
          break;
        case 'C':
        case 'Q': {
          const std::size_t want = c.letter == 'C' ? 3 : 2;
          std::vector<Point> control;
          for (std::size_t k = 0; k < want && (k + 1) * 2 <= c.numbers.size(); ++k) control.push_back(take(c, k));
          if (control.empty()) break;
          if (current.empty()) {
            current.push_back(control.back());
            break;
          }
          control.insert(control.begin(), current.back());
          for (int s = 1; s <= 8; ++s) current.push_back(bezier_point(control, s / 8.0));
          break;
        }
        case 'Z':
          if (!current.empty()) subpaths.emplace_back(std::move(current), true);
          current.clear();
          break;
        default: break;
      }
    }
    if (!current.empty()) {
      const bool closed = current.size() >= 3 && current.front() == current.back();
      subpaths.emplace_back(std::move(current), closed);
    }
    for (auto& [points, closed] : subpaths) {
      if (out.paths.size() >= kMaxGeometrySubpaths) break;
      wm::FreePath fp;
      fp.closed = closed && !path.no_fill;
      for (std::size_t k = 0; k < points.size() && k < kMaxGeometryPoints; ++k) {
        const float x = static_cast<float>(points[k][0] * sx), y = static_cast<float>(points[k][1] * sy);
        // Points that do not fit a float are not drawable.
        if (std::isfinite(x) && std::isfinite(y)) fp.pts.push_back({x, y});
      }
      if (!fp.pts.empty()) out.paths.push_back(std::move(fp));
    }
  }
  if (out.paths.empty()) return std::nullopt;
  return out;
}

float fill_alpha_opacity(xml::XmlElement sp_pr) {
  if (!sp_pr) return 1;
  xml::XmlElement fill;
  for (auto n : sp_pr.children())
    if (const auto e = n.element(); e && e.name() == "a:solidFill") {
      fill = e;
      break;
    }
  xml::XmlElement colour;
  for (auto n : fill.children())
    if ((colour = n.element())) break;
  xml::XmlElement alpha;
  for (auto n : colour.children())
    if (const auto e = n.element(); e && e.name() == "a:alpha") {
      alpha = e;
      break;
    }
  const auto v = docx_parse_int(docx_xml_attr(alpha, "val").value_or(""));
  if (!alpha || !v) return 1;
  return static_cast<float>(std::clamp<int64_t>(*v, 0, 100000)) / 100000.0f;
}

std::optional<wm::InkPen> ink_tool_from_name(std::string_view name) {
  const auto words = words_of(name);
  if (words.size() < 2 || words[0] != "Ink") return std::nullopt;
  std::string tool(words[1]);
  for (auto& c : tool) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (tool == "pen") return wm::InkPen::Pen;
  if (tool == "pencil") return wm::InkPen::Pencil;
  if (tool == "highlighter") return wm::InkPen::Highlighter;
  return std::nullopt;
}

std::optional<uint32_t> ink_stroke_order_from_name(std::string_view name) {
  const auto words = words_of(name);
  for (std::size_t i = 3; i < words.size(); ++i) {
    std::string_view w = words[i];
    if (!w.starts_with('#')) continue;
    w.remove_prefix(1);
    if (w.starts_with('+')) w.remove_prefix(1);
    if (w.empty() || !std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    uint64_t v = 0;
    bool fits = true;
    for (const char c : w) {
      v = v * 10 + static_cast<uint64_t>(c - '0');
      if (v > 0xFFFFFFFFull) {
        fits = false;
        break;
      }
    }
    if (fits) return static_cast<uint32_t>(v);
  }
  return std::nullopt;
}

}  // namespace loom::docx
