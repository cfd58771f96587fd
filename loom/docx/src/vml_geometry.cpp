// VML geometry and paint: shape-type numbers as shape kinds, fills with their gradients, and
// `path` outlines as freeforms (curves flattened, arcs as chords, formulas not evaluated).
#include <algorithm>
#include <charconv>
#include <cmath>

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
constexpr double kMaxPoint = 1e6;
constexpr std::size_t kMaxPathChars = 0x100000;
constexpr std::size_t kMaxPathCommands = 40000;
constexpr std::size_t kMaxPathNumbers = 40000;
constexpr int kCurveSegments = 8;

using Point = std::array<double, 2>;

struct PathCommand {
  std::string_view name;
  std::vector<double> args;
};

constexpr std::string_view kTwoLetter[] = {"nf", "ns", "ae", "al", "at", "ar", "wa", "wr", "qx", "qy", "qb"};

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
double clamp_coord(double v) { return std::clamp(v, -kMaxCoord, kMaxCoord); }

// Commands with their numbers: integers only (a fraction's digits are read and dropped), an
// empty place between separators counting as 0.
std::vector<PathCommand> tokenize(std::string_view path) {
  static constexpr std::string_view kOne[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                              "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
  std::vector<PathCommand> out;
  std::size_t numbers = 0;
  bool after_separator = false;  // the last token was ',' or a command name
  const auto push = [&](double v) {
    if (out.empty() || numbers >= kMaxPathNumbers) return;
    out.back().args.push_back(v);
    ++numbers;
  };
  std::size_t i = 0, chars = 0;
  while (i < path.size() && chars < kMaxPathChars) {
    const char c = path[i];
    ++chars;
    if (is_letter(c)) {
      if (after_separator) push(0);
      if (out.size() >= kMaxPathCommands) break;
      std::string_view name = kOne[lower_ascii(c) - 'a'];
      if (i + 1 < path.size()) {
        const char two[2] = {lower_ascii(c), lower_ascii(path[i + 1])};
        for (const auto t : kTwoLetter)
          if (t == std::string_view(two, 2)) name = t;
      }
      i += name.size();
      out.push_back(PathCommand{name, {}});
      after_separator = true;
      continue;
    }
    if (c == ',') {
      if (after_separator) push(0);
      after_separator = true;
      ++i;
      continue;
    }
    if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) {
      const bool negative = c == '-';
      if (c == '+' || c == '-') ++i;
      double v = 0;
      while (i < path.size() && path[i] >= '0' && path[i] <= '9') {
        v = std::min(v * 10 + (path[i] - '0'), kMaxCoord);
        ++i;
      }
      if (i < path.size() && path[i] == '.') {
        ++i;
        while (i < path.size() && path[i] >= '0' && path[i] <= '9') ++i;
      }
      push(negative ? -v : v);
      after_separator = false;
      continue;
    }
    // White space and other punctuation are skipped; UTF-8 continuation bytes with their lead.
    ++i;
    while (i < path.size() && (static_cast<unsigned char>(path[i]) & 0xC0) == 0x80) ++i;
  }
  if (after_separator) push(0);
  return out;
}

// A coordinate pair (`coordsize`, `coordorigin`): the first part unreadable gives nothing, a
// missing or unreadable second part 0.
std::optional<Point> int_pair(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  const std::size_t comma = text->find(',');
  const auto first = docx_parse_int(docx_trim(text->substr(0, comma)));
  if (!first) return std::nullopt;
  std::optional<int64_t> second;
  if (comma != std::string_view::npos) second = docx_parse_int(docx_trim(text->substr(comma + 1)));
  return Point{clamp_coord(static_cast<double>(*first)), clamp_coord(static_cast<double>(second.value_or(0)))};
}

struct Outline {
  Point p{}, s{};
  std::vector<Point> current;
  std::vector<std::pair<std::vector<Point>, bool>> done;

  bool full() const { return done.size() >= kMaxGeometrySubpaths; }
  void add(Point q) {
    if (current.empty()) {
      current.push_back(p);
      s = p;
    }
    if (current.size() < kMaxGeometryPoints) current.push_back(q);
  }
  void finish(bool closed) {
    if (!current.empty() && done.size() < kMaxGeometrySubpaths) done.emplace_back(std::move(current), closed);
    current.clear();
  }
};

}  // namespace

std::optional<VmlPath> vml_path_to_freeform(std::string_view path, std::optional<std::string_view> coordsize,
                                            std::optional<std::string_view> coordorigin, float width, float height) {
  if (path.find('@') != std::string_view::npos) return std::nullopt;
  Point size = int_pair(coordsize).value_or(Point{1000, 1000});
  for (double& v : size)
    if (v <= 0) v = 1000;
  const Point origin = int_pair(coordorigin).value_or(Point{0, 0});
  const double sx = static_cast<double>(width) / size[0], sy = static_cast<double>(height) / size[1];

  VmlPath result;
  Outline o;
  for (const PathCommand& cmd : tokenize(path)) {
    if (o.full()) break;
    const auto& a = cmd.args;
    const std::string_view n = cmd.name;
    const auto rel = [&](std::size_t i, Point base) { return Point{clamp_coord(base[0] + a[i]), clamp_coord(base[1] + a[i + 1])}; };
    if (n == "m" || n == "t") {
      for (std::size_t i = 0; i + 2 <= a.size(); i += 2) {
        const Point q = n == "t" ? rel(i, o.p) : Point{a[i], a[i + 1]};
        if (i == 0) {
          o.finish(false);
          o.current = {q};
          o.p = o.s = q;
        } else {
          o.add(q);
          o.p = q;
        }
      }
    } else if (n == "l" || n == "r" || n == "qx" || n == "qy") {
      for (std::size_t i = 0; i + 2 <= a.size(); i += 2) {
        const Point q = n == "r" ? rel(i, o.p) : Point{a[i], a[i + 1]};
        o.add(q);
        o.p = q;
      }
    } else if (n == "c" || n == "v") {
      for (std::size_t i = 0; i + 6 <= a.size(); i += 6) {
        const Point base = o.p;
        std::array<Point, 4> ctl{o.p, Point{a[i], a[i + 1]}, Point{a[i + 2], a[i + 3]}, Point{a[i + 4], a[i + 5]}};
        if (n == "v")
          for (std::size_t k = 0; k < 3; ++k) ctl[k + 1] = rel(i + 2 * k, base);
        for (int step = 1; step <= kCurveSegments; ++step) {
          const Point q = bezier_point(ctl, static_cast<double>(step) / kCurveSegments);
          o.add(q);
          o.p = q;
        }
      }
    } else if (n == "at" || n == "wa") {
      // The arc is drawn as its chord.
      for (std::size_t i = 0; i + 8 <= a.size(); i += 8) {
        o.add(Point{a[i + 4], a[i + 5]});
        o.add(Point{a[i + 6], a[i + 7]});
        o.p = Point{a[i + 6], a[i + 7]};
      }
    } else if (n == "ar" || n == "wr") {
      for (std::size_t i = 0; i + 8 <= a.size(); i += 8) {
        o.finish(false);
        const Point start{a[i + 4], a[i + 5]};
        o.current = {start};
        o.p = o.s = start;
        o.add(Point{a[i + 6], a[i + 7]});
        o.p = Point{a[i + 6], a[i + 7]};
      }
    } else if (n == "qb") {
      if (a.size() >= 2) {
        const std::size_t last = (a.size() / 2 - 1) * 2;
        o.add(Point{a[last], a[last + 1]});
        o.p = Point{a[last], a[last + 1]};
      }
    } else if (n == "x") {
      o.finish(true);
      o.p = o.s;
    } else if (n == "e") {
      o.finish(false);
    } else if (n == "nf") {
      result.no_fill = true;
    } else if (n == "ns") {
      result.no_stroke = true;
    }
  }
  o.finish(false);

  wm::Freeform& f = result.freeform;
  f.w = width;
  f.h = height;
  f.alpha = 1;
  for (const auto& [points, closed] : o.done) {
    wm::FreePath sub;
    sub.closed = closed;
    for (const Point& q : points) {
      const double x = (q[0] - origin[0]) * sx, y = (q[1] - origin[1]) * sy;
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      sub.pts.push_back({static_cast<float>(std::clamp(x, -kMaxPoint, kMaxPoint)),
                         static_cast<float>(std::clamp(y, -kMaxPoint, kMaxPoint))});
    }
    if (!sub.pts.empty()) f.paths.push_back(std::move(sub));
  }
  if (f.paths.empty()) return std::nullopt;
  return result;
}

}  // namespace loom::docx
