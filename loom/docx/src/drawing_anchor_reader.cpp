// The wrapper of a drawing: in line with the text or anchored, with its placement and wrapping.
#include <algorithm>
#include <cmath>
#include <limits>

#include "loom/docx/drawing_reader.hpp"
#include "loom/docx/props_reader.hpp"
#include "loom/docx/values.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

// Children of a wrap polygon looked at, one more than the points kept, to see the closing point.
constexpr std::size_t kPolygonScan = kWrapPolygonMaxPoints + 1;
constexpr int32_t kPolygonCoordLimit = 86400;
constexpr float kMaxDistance = 1584;
constexpr float kMaxExtent = 14400;

float emu_pt(xml::XmlElement e, std::string_view name) {
  const auto v = docx_xml_attr(e, name);
  const auto f = v ? docx_parse_float(*v, 12700.0f) : std::nullopt;
  return f && std::isfinite(*f) ? *f : 0.0f;
}

float text_pt(xml::XmlElement e) {
  std::string text;
  for (const auto& c : e.children())
    if (c.kind() == xml::XmlNodeKind::Text || c.kind() == xml::XmlNodeKind::CData) text.append(c.text());
  const auto f = docx_parse_float(text, 12700.0f);
  return f && std::isfinite(*f) ? *f : 0.0f;
}

bool on(xml::XmlElement e, std::string_view name) {
  const auto v = docx_xml_attr(e, name);
  return v && !docx_is_off_value(*v);
}

std::optional<uint32_t> parse_u32(std::string_view t) {
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

std::optional<int64_t> parse_i64(std::string_view t) {
  bool neg = false;
  if (t.starts_with('+') || t.starts_with('-')) {
    neg = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty() || t.size() > 18) return std::nullopt;
  int64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return neg ? -v : v;
}

std::pair<wm::AnchorBase, wm::AnchorBase> relative_from(std::optional<std::string_view> v) {
  using B = wm::AnchorBase;
  if (!v) return {B::Column, B::Paragraph};
  if (*v == "page") return {B::Page, B::Page};
  if (*v == "margin") return {B::Margin, B::Margin};
  if (*v == "insideMargin") return {B::InsideMargin, B::InsideMargin};
  if (*v == "outsideMargin") return {B::OutsideMargin, B::OutsideMargin};
  if (*v == "character") return {B::Character, B::Paragraph};
  if (*v == "leftMargin") return {B::LeftMargin, B::Paragraph};
  if (*v == "rightMargin") return {B::RightMargin, B::Paragraph};
  if (*v == "topMargin") return {B::Column, B::TopMargin};
  if (*v == "bottomMargin") return {B::Column, B::BottomMargin};
  if (*v == "line") return {B::Column, B::Line};
  return {B::Column, B::Paragraph};
}

wm::WrapSide wrap_side(std::optional<std::string_view> v) {
  if (!v) return wm::WrapSide::BothSides;
  return wm::wrap_side_from_name(*v).value_or(wm::WrapSide::BothSides);
}

Owned<wm::WrapPolygon> read_polygon(xml::XmlElement poly) {
  if (!poly) return {};
  std::vector<std::array<int64_t, 2>> pts;
  std::size_t seen = 0;
  for (const auto& c : poly.children()) {
    const xml::XmlElement e = c.element();
    if (!e || (e.name() != "wp:start" && e.name() != "wp:lineTo")) continue;
    if (seen++ >= kPolygonScan) break;
    const auto xs = docx_xml_attr(e, "x"), ys = docx_xml_attr(e, "y");
    const auto x = xs ? parse_i64(docx_trim(*xs)) : std::nullopt;
    const auto y = ys ? parse_i64(docx_trim(*ys)) : std::nullopt;
    if (x && y) pts.push_back({*x, *y});
  }
  if (pts.size() > 3 && pts.back() == pts.front()) pts.pop_back();
  const bool edited = on(poly, "edited");
  if (pts.size() == 4 && !edited) {
    auto sorted = pts;
    std::sort(sorted.begin(), sorted.end());
    const std::vector<std::array<int64_t, 2>> square = {{0, 0}, {0, 21600}, {21600, 0}, {21600, 21600}};
    if (sorted == square) return {};
  }
  if (pts.size() > kWrapPolygonMaxPoints) pts.resize(kWrapPolygonMaxPoints);
  if (pts.size() < 3) return {};
  wm::WrapPolygon out;
  out.edited = edited;
  for (const auto& p : pts)
    out.points.push_back({static_cast<int32_t>(std::clamp<int64_t>(p[0], -kPolygonCoordLimit, kPolygonCoordLimit)),
                          static_cast<int32_t>(std::clamp<int64_t>(p[1], -kPolygonCoordLimit, kPolygonCoordLimit))});
  return Owned<wm::WrapPolygon>(std::move(out));
}

std::string cut_chars(std::string_view s, std::size_t max) {
  std::size_t chars = 0, i = 0;
  while (i < s.size() && chars < max) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++chars;
  }
  return std::string(s.substr(0, i));
}

bool find_decorative(xml::XmlElement e, int depth) {
  if (!e || depth > 256) return false;
  for (const auto& c : e.children()) {
    const xml::XmlElement ce = c.element();
    if (!ce) continue;
    const std::string_view n = ce.name();
    const auto colon = n.rfind(':');
    if (n.substr(colon == std::string_view::npos ? 0 : colon + 1) == "decorative") {
      std::optional<std::string_view> val;
      for (const auto& a : ce.attributes())
        if (a.name == "val") val = a.value;
      if (val && !docx_is_off_value(*val)) return true;
    }
    if (find_decorative(ce, depth + 1)) return true;
  }
  return false;
}

}  // namespace

wm::AltText docx_read_alt_text(xml::XmlElement doc_pr) {
  wm::AltText alt;
  if (!doc_pr) return alt;
  if (const auto t = docx_xml_attr(doc_pr, "title")) alt.title = cut_chars(*t, kAltTextMaxChars);
  const auto d = docx_xml_attr(doc_pr, "descr");
  alt.text = d && !d->empty() ? cut_chars(*d, kAltTextMaxChars) : alt.title;
  alt.decorative = find_decorative(docx_xml_child(doc_pr, "a:extLst"), 0);
  return alt;
}

std::optional<DrawingAnchor> docx_read_drawing_anchor(xml::XmlElement drawing, std::optional<uint32_t> threshold) {
  DrawingAnchor out;
  out.wrapper = docx_xml_child(drawing, "wp:inline");
  if (!out.wrapper) {
    out.wrapper = docx_xml_child(drawing, "wp:anchor");
    out.anchored = static_cast<bool>(out.wrapper);
  }
  if (!out.wrapper) return std::nullopt;
  const xml::XmlElement w = out.wrapper;
  wm::Float& f = out.float_;
  const xml::XmlElement extent = docx_xml_child(w, "wp:extent");
  out.w = std::clamp(emu_pt(extent, "cx"), 0.0f, kMaxExtent);
  out.h = std::clamp(emu_pt(extent, "cy"), 0.0f, kMaxExtent);
  const xml::XmlElement doc_pr = docx_xml_child(w, "wp:docPr");
  f.alt = docx_read_alt_text(doc_pr);

  if (out.anchored) {
    f.wrap = wm::WrapKind::Square;
    f.wrap_text = wm::WrapSide::BothSides;
    f.h_rel = wm::AnchorBase::Column;
    f.v_rel = wm::AnchorBase::Column;
    if (const auto rh = docx_xml_attr(w, "relativeHeight")) {
      if (const auto v = parse_u32(*rh)) {
        if (*v == 0xFFFFFFFFu) f.z = *v;
        else f.z = *v + 1;
        if (threshold && *v > *threshold) f.z = *v;  // value + 1 - 1
      }
    }
    const wm::WrapKind none_wrap = on(w, "behindDoc") ? wm::WrapKind::BehindText : wm::WrapKind::InFrontOfText;
    const auto visit = [&](xml::XmlElement c) {
      const std::string_view n = c.name();
      if (n == "wp:wrapNone") {
        f.wrap = none_wrap;
      } else if (n == "wp:wrapSquare") {
        f.wrap = wm::WrapKind::Square;
        f.wrap_text = wrap_side(docx_xml_attr(c, "wrapText"));
      } else if (n == "wp:wrapTight" || n == "wp:wrapThrough") {
        f.wrap = n == "wp:wrapTight" ? wm::WrapKind::Tight : wm::WrapKind::Through;
        f.wrap_text = wrap_side(docx_xml_attr(c, "wrapText"));
        f.wrap_polygon = read_polygon(docx_xml_child(c, "wp:wrapPolygon"));
      } else if (n == "wp:wrapTopAndBottom") {
        f.wrap = wm::WrapKind::TopAndBottom;
      } else if (n == "wp:positionH" || n == "wp:positionV") {
        const bool h = n == "wp:positionH";
        const auto rel = relative_from(docx_xml_attr(c, "relativeFrom"));
        (h ? f.h_rel : f.v_rel) = h ? rel.first : rel.second;
        std::optional<wm::AnchorAlign> align;
        if (const xml::XmlElement a = docx_xml_child(c, "wp:align")) {
          std::string text;
          for (const auto& t : a.children())
            if (t.kind() == xml::XmlNodeKind::Text || t.kind() == xml::XmlNodeKind::CData) text.append(t.text());
          align = docx_parse_float_align(docx_trim(text));
        }
        (h ? f.h_align : f.v_align) = align;
        (h ? f.x : f.y) = text_pt(docx_xml_child(c, "wp:posOffset"));
      }
    };
    for (const auto& c : w.children()) {
      const xml::XmlElement ce = c.element();
      if (!ce) continue;
      if (ce.name() == "mc:AlternateContent") {
        for (const auto& fc : docx_xml_child(ce, "mc:Fallback").children())
          if (fc.element()) visit(fc.element());
      } else {
        visit(ce);
      }
    }
    f.dist = std::max(std::clamp(emu_pt(w, "distL"), 0.0f, kMaxDistance), std::clamp(emu_pt(w, "distR"), 0.0f, kMaxDistance));
    f.dist_top = std::clamp(emu_pt(w, "distT"), 0.0f, kMaxDistance);
    f.dist_bottom = std::clamp(emu_pt(w, "distB"), 0.0f, kMaxDistance);
    if (const auto lic = docx_xml_attr(w, "layoutInCell")) f.outside_cell = docx_is_off_value(*lic);
  }
  f.hidden = on(doc_pr, "hidden");
  const xml::XmlElement effect = docx_xml_child(w, "wp:effectExtent");
  f.effect = {std::clamp(emu_pt(effect, "l"), -kMaxDistance, kMaxDistance), std::clamp(emu_pt(effect, "t"), -kMaxDistance, kMaxDistance),
              std::clamp(emu_pt(effect, "r"), -kMaxDistance, kMaxDistance), std::clamp(emu_pt(effect, "b"), -kMaxDistance, kMaxDistance)};
  return out;
}

}  // namespace loom::docx
