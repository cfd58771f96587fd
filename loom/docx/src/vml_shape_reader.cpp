// VML elements into the model: pictures, WordArt, text boxes, freeforms, preset shapes, lines and
// horizontal rules, then groups and whole containers.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "loom/docx/values.hpp"
#include "loom/docx/vml_reader.hpp"
#include "vml_shapes.hpp"

namespace loom::docx::read {

namespace {

constexpr float kMaxLength = 14400;
constexpr float kMaxStrokeWidth = 100;
constexpr int kMaxSearchDepth = 256;
constexpr std::size_t kWordArtChars = 200;
constexpr std::size_t kFontChars = 100;
constexpr uint32_t kMaxInsetEmu = 20116800;
constexpr std::array<uint32_t, 4> kDefaultInset{91440, 45720, 91440, 45720};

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

std::string lower(std::string_view t) {
  std::string out(t);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
float limit(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }

// A length from a style declaration, in points; nothing when absent or unreadable.
std::optional<float> style_length(std::string_view style, std::string_view name) {
  const auto v = vml_style_get(style, name);
  const auto f = v ? docx_parse_float(*v, 1.0f) : std::nullopt;
  if (!f || !std::isfinite(*f)) return std::nullopt;
  return f;
}
float style_length_or_zero(std::string_view style, std::string_view name) {
  return style_length(style, name).value_or(0.0f);
}

std::string_view style_of(xml::XmlElement e) { return docx_xml_attr(e, "style").value_or(std::string_view()); }

// The first UTF-8 characters of `text`, at most `n`.
std::string_view first_chars(std::string_view text, std::size_t n) {
  std::size_t i = 0, count = 0;
  while (i < text.size() && count < n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return text.substr(0, i);
}

xml::XmlElement find_descendant(xml::XmlElement e, std::string_view name, int depth) {
  if (!e || depth > kMaxSearchDepth) return {};
  for (const auto& n : e.children()) {
    const auto c = n.element();
    if (!c) continue;
    if (c.name() == name) return c;
    if (const auto found = find_descendant(c, name, depth + 1)) return found;
  }
  return {};
}

std::string_view local_name(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// A VML number of 65536ths ("65536f") or a plain number; nothing when unreadable.
std::optional<double> fixed_number(std::string_view text) {
  text = docx_trim(text);
  if (text.empty() || text.size() > 40) return std::nullopt;
  const bool fixed = text.back() == 'f';
  const std::string_view number = fixed ? docx_trim(text.substr(0, text.size() - 1)) : text;
  double d = 0;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), d);
  if (number.empty() || ec != std::errc() || ptr != number.data() + number.size() || !std::isfinite(d)) return std::nullopt;
  return fixed ? d / 65536.0 : d;
}

wm::PicFx picture_fx(xml::XmlElement data) {
  double gain = 1, black = 0;
  if (const auto g = docx_xml_attr(data, "gain"))
    if (const auto v = fixed_number(*g)) gain = std::clamp(*v, 0.0, 1'000'000.0);
  if (const auto b = docx_xml_attr(data, "blacklevel"))
    if (const auto v = fixed_number(*b)) black = *v;
  const double contrast = gain > 1 ? 100000.0 * (1 - 1 / gain) : 100000.0 * (gain - 1);
  const double bright = 200000.0 * std::clamp(black, -0.5, 0.5);
  wm::PicFx fx;
  fx.contrast = static_cast<int32_t>(std::clamp(std::round(contrast), -100000.0, 100000.0));
  fx.bright = static_cast<int32_t>(std::clamp(std::round(bright), -100000.0, 100000.0));
  return fx;
}

xml::XmlElement find_shapetype(xml::XmlElement container, std::string_view ref) {
  if (ref.empty()) return {};
  for (const auto& n : container.children()) {
    const auto c = n.element();
    if (c && c.name() == "v:shapetype" && docx_xml_attr(c, "id").value_or("") == ref) return c;
  }
  return {};
}

std::optional<wm::ArrowStyle> arrow(xml::XmlElement stroke, std::string_view kind_name, std::string_view width_name,
                                    std::string_view length_name) {
  const auto kind = docx_xml_attr(stroke, kind_name);
  if (!kind || docx_trim(*kind) == "none") return std::nullopt;
  const std::string_view k = docx_trim(*kind);
  wm::ArrowStyle style;
  style.kind = k == "classic" ? wm::ArrowKind::Stealth
               : k == "diamond" ? wm::ArrowKind::Diamond
               : k == "oval"    ? wm::ArrowKind::Oval
               : k == "open"    ? wm::ArrowKind::Arrow
                                : wm::ArrowKind::Triangle;
  const auto size = [&](std::string_view name) {
    const std::string_view v = docx_trim(docx_xml_attr(stroke, name).value_or("medium"));
    if (v == "narrow" || v == "short") return wm::ArrowSize::Small;
    if (v == "wide" || v == "long") return wm::ArrowSize::Large;
    return wm::ArrowSize::Medium;
  };
  style.width = size(width_name);
  style.length = size(length_name);
  return style;
}

// A `from`/`to` point: lengths in points, a missing half 0.
std::array<float, 2> line_point(xml::XmlElement e, std::string_view name) {
  const std::string_view v = docx_xml_attr(e, name).value_or("0,0");
  const auto comma = v.find(',');
  const auto half = [](std::string_view t) {
    const auto f = docx_parse_float(t, 1.0f);
    return f ? limit(*f, -kMaxLength, kMaxLength) : 0.0f;
  };
  return {half(v.substr(0, comma)), comma == std::string_view::npos ? 0.0f : half(v.substr(comma + 1))};
}

constexpr std::string_view kWarps[] = {
    "textPlain", "textStop", "textTriangle", "textTriangleInverted", "textChevron", "textChevronInverted",
    "textRingInside", "textRingOutside", "textArchUp", "textArchDown", "textCircle", "textButton",
    "textArchUpPour", "textArchDownPour", "textCirclePour", "textButtonPour", "textCurveUp", "textCurveDown",
    "textCascadeUp", "textCascadeDown", "textWave1", "textWave2", "textDoubleWave1", "textWave4", "textInflate",
    "textDeflate", "textInflateBottom", "textDeflateBottom", "textInflateTop", "textDeflateTop",
    "textDeflateInflate", "textDeflateInflateDeflate", "textFadeRight", "textFadeLeft", "textFadeUp",
    "textFadeDown", "textSlantUp", "textSlantDown", "textCanUp", "textCanDown"};

// The inset of a text box in EMU: items of its `inset` that read as lengths (bare numbers EMU).
std::optional<std::array<uint32_t, 4>> textbox_inset(xml::XmlElement textbox) {
  std::array<uint32_t, 4> inset = kDefaultInset;
  const auto mode = docx_xml_attr(textbox, "o:insetmode");
  const auto text = docx_xml_attr(textbox, "inset");
  if ((!mode || !ieq(docx_trim(*mode), "auto")) && text) {
    std::string_view rest = *text;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto comma = rest.find(',');
      const std::string_view item = rest.substr(0, comma);
      if (const auto pt = docx_parse_float(item, 12700.0f); pt && std::isfinite(*pt))
        inset[i] = static_cast<uint32_t>(std::clamp(std::round(static_cast<double>(*pt) * 12700.0), 0.0,
                                                    static_cast<double>(kMaxInsetEmu)));
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
  }
  if (inset == kDefaultInset) return std::nullopt;
  return inset;
}

struct ShapeRead {
  VmlReadContext& c;
  xml::XmlElement container, e, shapetype;
  std::string_view style;
  float w = 0, h = 0;
  wm::Float placement;
  std::array<float, 2> scale{1, 1};

  std::optional<wm::InlineObject> picture(xml::XmlElement data) {
    std::optional<std::string_view> id = docx_xml_attr(data, "r:id");
    if (!id) id = docx_xml_attr(data, "r:pict");
    if (!id) id = docx_xml_attr(data, "o:relid");  // older producers name the picture so
    if (!id) return std::nullopt;  // a picture given only by its address is not fetched
    auto media = resolve_picture(c.r, c.rels, *id);
    if (!media) return std::nullopt;
    wm::ObjImage image;
    image.media = std::move(*media);
    image.w = w;
    image.h = h;
    if (const auto alt = docx_xml_attr(e, "alt")) image.alt = std::string(*alt);
    else if (const auto title = docx_xml_attr(data, "o:title")) image.alt = std::string(*title);
    image.fx = picture_fx(data);
    image.crop = vml_read_crop(data);
    image.float_ = std::move(placement);
    return wm::InlineObject(std::move(image));
  }

  std::optional<wm::InlineObject> read(std::optional<uint32_t> spt) {
    if (const auto data = find_descendant(e, "v:imagedata", 0)) return picture(data);

    // Outline.
    const auto stroked = vml_stroke_attr(e, shapetype, "on", "stroked");
    std::optional<wm::Rgb> stroke;
    if (!vml_is_off(stroked)) {
      const auto color = vml_stroke_attr(e, shapetype, "color", "strokecolor");
      stroke = color ? vml_parse_color(*color) : std::optional<wm::Rgb>(wm::Rgb{0, 0, 0});
    }
    const auto opacity_text = vml_stroke_attr(e, shapetype, "opacity", std::nullopt);
    const auto opacity_value = opacity_text ? vml_parse_fraction(*opacity_text) : std::nullopt;
    const float stroke_opacity = opacity_value ? limit(*opacity_value, 0, 1) : 1.0f;
    if (stroke_opacity == 0) stroke.reset();
    // An outline that is not drawn has no width.
    std::optional<std::string_view> weight = docx_xml_attr(e, "strokeweight");
    if (!weight) weight = docx_xml_attr(shapetype, "strokeweight");
    const auto weight_pt = weight ? docx_parse_float(*weight, 1.0f) : std::nullopt;
    const float stroke_width =
        stroke ? limit(weight_pt && std::isfinite(*weight_pt) ? *weight_pt : 0.75f, 0, kMaxStrokeWidth) : 0.0f;
    const auto fill = vml_read_fill(e, shapetype);
    const std::string_view cap_text = docx_trim(vml_stroke_attr(e, shapetype, "endcap", std::nullopt).value_or(""));
    const wm::LineCap cap = cap_text == "round" ? wm::LineCap::Round : cap_text == "square" ? wm::LineCap::Square : wm::LineCap::Flat;

    // Kind.
    const std::string_view local = local_name(e.name());
    std::optional<wm::ShapeKind> kind;
    const bool is_shape = local == "shape";
    const auto path = docx_xml_attr(e, "path");
    if (local == "rect") kind = wm::ShapeKind::Rectangle;
    else if (local == "roundrect") kind = wm::ShapeKind::RoundedRectangle;
    else if (local == "oval") kind = wm::ShapeKind::Ellipse;
    else if (local == "line") kind = wm::ShapeKind::Line;
    else if (is_shape && !path && !docx_xml_attr(docx_xml_child(e, "v:path"), "v") && spt) kind = vml_preset_from_spt(*spt);

    // WordArt.
    const auto textpath = docx_xml_child(e, "v:textpath");
    if (is_shape && textpath && c.r.text_box_depth < kDocxMaxTextBoxDepth) {
      const auto on = docx_xml_attr(textpath, "on");
      const std::string_view text = first_chars(docx_xml_attr(textpath, "string").value_or(""), kWordArtChars);
      if (!(on && (*on == "false" || *on == "0" || *on == "f")) && !docx_trim(text).empty())
        return word_art(textpath, text, spt, stroke_width);
    }

    // Text box.
    if (const auto box = vml_find_textbox(e); box && c.r.text_box_depth < kDocxMaxTextBoxDepth) {
      const auto story = c.text_box(box->content);
      wm::ObjShape shape;
      shape.story = story;
      if (story) body_props(*story, *box);
      shape.fill = fill;
      shape.stroke = stroke;
      shape.stroke_width = stroke_width;
      shape.w = w;
      shape.h = h;
      shape.float_ = std::move(placement);
      shape.extra.cap = cap;
      using K = wm::ShapeKind;
      shape.kind = !kind || *kind == K::Rectangle || *kind == K::Line || *kind == K::StraightConnector ||
                           *kind == K::ElbowConnector || *kind == K::CurvedConnector
                       ? K::TextBox
                       : *kind;
      return wm::InlineObject(std::move(shape));
    }

    // Freeform.
    if (is_shape && !textpath && path) {
      if (auto outline = vml_path_to_freeform(*path, docx_xml_attr(e, "coordsize"), docx_xml_attr(e, "coordorigin"), w, h)) {
        std::optional<wm::Fill> shape_fill = fill;
        const auto fill_opacity = docx_xml_attr(docx_xml_child(e, "v:fill"), "opacity");
        const auto fo = fill_opacity ? vml_parse_fraction(*fill_opacity) : std::nullopt;
        if (outline->no_fill || (fo && *fo <= 0)) shape_fill.reset();
        const bool drawn = stroke && !outline->no_stroke;
        if (!drawn && !shape_fill) return std::nullopt;
        wm::ObjShape shape;
        shape.kind = wm::ShapeKind::Freeform;
        outline->freeform.alpha = stroke_opacity;
        shape.freeform = Owned<wm::Freeform>(std::move(outline->freeform));
        shape.fill = std::move(shape_fill);
        if (drawn) shape.stroke = stroke;
        shape.stroke_width = stroke_width;
        shape.w = w;
        shape.h = h;
        shape.float_ = std::move(placement);
        shape.extra.cap = cap;
        return wm::InlineObject(std::move(shape));
      }
    }

    if (!kind) return std::nullopt;
    return preset(*kind, fill, stroke, stroke_opacity, stroke_width, cap, local);
  }

  std::optional<wm::InlineObject> preset(wm::ShapeKind kind, std::optional<wm::Fill> fill, std::optional<wm::Rgb> stroke,
                                         float stroke_opacity, float stroke_width, wm::LineCap cap, std::string_view local) {
    wm::ObjShape shape;
    shape.kind = kind;
    // Horizontal rule.
    const auto attr = [&](std::string_view name) {
      auto v = docx_xml_attr(e, name);
      return v ? v : docx_xml_attr(shapetype, name);
    };
    const auto truthy = [](std::optional<std::string_view> v) {
      if (!v) return false;
      const std::string_view t = docx_trim(*v);
      return t == "true" || t == "t" || t == "1";
    };
    if (truthy(attr("o:hr")) && placement.wrap == wm::WrapKind::Inline && !placement.hidden) {
      wm::HorizontalRule hr;
      const auto pct_text = attr("o:hrpct");
      const auto pct = pct_text ? docx_parse_float(*pct_text, 1.0f) : std::nullopt;
      if (pct && std::isfinite(*pct) && *pct > 0) hr.pct = std::min(*pct / 10.0f, 100.0f);
      else hr.pct = w > 0 ? 0.0f : 100.0f;
      const std::string align = lower(docx_trim(attr("o:hralign").value_or("")));
      hr.align = align == "right" ? wm::Align::Right : align == "center" ? wm::Align::Center : wm::Align::Left;
      hr.standard = truthy(attr("o:hrstd"));
      shape.extra.hr = hr;
    }
    if (kind == wm::ShapeKind::Line) {
      const auto s = docx_xml_child(e, "v:stroke");
      if (auto a = arrow(s, "startarrow", "startarrowwidth", "startarrowlength")) {
        shape.extra.arrowStart = true;
        shape.extra.startStyle = *a;
      }
      if (auto a = arrow(s, "endarrow", "endarrowwidth", "endarrowlength")) {
        shape.extra.arrowEnd = true;
        shape.extra.endStyle = *a;
      }
    }
    if (local == "line") {
      const auto from = line_point(e, "from"), to = line_point(e, "to");
      float min_x = std::min(from[0], to[0]), min_y = std::min(from[1], to[1]);
      if (!std::isfinite(min_x)) min_x = from[0];
      if (!std::isfinite(min_y)) min_y = from[1];
      placement.x = limit(placement.x + min_x, -kMaxLength, kMaxLength);
      placement.y = limit(placement.y + min_y, -kMaxLength, kMaxLength);
      if (to[0] < from[0]) placement.flip_h = !placement.flip_h;
      if (to[1] < from[1]) placement.flip_v = !placement.flip_v;
      w = std::min(finite_or(std::fabs(to[0] - from[0]) * scale[0], 0), kMaxLength);
      h = std::min(finite_or(std::fabs(to[1] - from[1]) * scale[1], 0), kMaxLength);
    }
    const bool line = kind == wm::ShapeKind::Line;
    if (!stroke && stroke_opacity != 0 && (line || !fill)) return std::nullopt;
    if (!line) shape.fill = std::move(fill);
    shape.stroke = stroke;
    shape.stroke_width = stroke_width;
    shape.w = w;
    shape.h = h;
    shape.float_ = std::move(placement);
    shape.extra.cap = cap;
    return wm::InlineObject(std::move(shape));
  }

  std::optional<wm::InlineObject> word_art(xml::XmlElement textpath, std::string_view text, std::optional<uint32_t> spt,
                                           float stroke_width) {
    wm::CharProps props;
    if (const auto family = vml_style_get(style_of(textpath), "font-family")) {
      const std::string name(first_chars(css_unescape(*family), kFontChars));
      if (!name.empty()) props.font = Owned<std::string>(name);
    }
    std::optional<std::string_view> fillcolor = docx_xml_attr(e, "fillcolor");
    if (!fillcolor) fillcolor = docx_xml_attr(shapetype, "fillcolor");
    if (fillcolor)
      if (const auto rgb = vml_parse_color(*fillcolor)) props.color = wm::Color::of(*rgb);
    // Run sizes are whole half points.
    props.size = std::round(std::min(200.0f, std::max(8.0f, 0.75f * h)) * 2.0f) / 2.0f;
    wm::BlockList blocks;
    blocks.push_back(wm::make_block(wm::Paragraph::from_text(text, c.r.share_format(std::move(props)))));
    if (c.r.story_parts >= kDocxMaxStoryParts) return std::nullopt;
    ++c.r.story_parts;
    const uint32_t id = c.r.doc.add_part_id(wm::PartKind::TextBox, std::move(blocks));
    auto& body = c.r.doc.parts[id].body;
    body.anchor = wm::TextAnchor::Center;
    body.inset = std::array<uint32_t, 4>{0, 0, 0, 0};
    wm::ObjShape shape;
    shape.kind = wm::ShapeKind::TextBox;
    shape.story = id;
    shape.stroke_width = stroke_width;
    shape.w = w;
    shape.h = h;
    shape.float_ = std::move(placement);
    if (spt && *spt >= 136 && *spt <= 175) shape.extra.warp = wm::TextWarp::from_preset(kWarps[*spt - 136]);
    return wm::InlineObject(std::move(shape));
  }

  void body_props(uint32_t story, const VmlTextbox& box) {
    auto it = c.r.doc.parts.find(story);
    if (it == c.r.doc.parts.end()) return;
    wm::TextBody& body = it->second.body;
    const std::string_view box_style = style_of(box.textbox);
    if (const auto alt = vml_style_get(box_style, "mso-layout-flow-alt"); alt && ieq(*alt, "bottom-to-top"))
      body.vert = wm::TextVert::Vert270;
    else if (const auto flow = vml_style_get(box_style, "layout-flow"); flow && lower(*flow).starts_with("vertical"))
      body.vert = wm::TextVert::Vert;
    body.inset = textbox_inset(box.textbox);
    auto fit = vml_style_get(box_style, "mso-fit-shape-to-text");
    if (!fit) fit = vml_style_get(style, "mso-fit-shape-to-text");
    body.autoFit = fit && (ieq(*fit, "true") || ieq(*fit, "t"));
    auto anchor = vml_style_get(box_style, "v-text-anchor");
    if (!anchor) anchor = vml_style_get(style, "v-text-anchor");
    if (anchor) {
      const std::string a = lower(*anchor);
      body.anchor = a.starts_with("middle") || a == "center" ? wm::TextAnchor::Center
                    : a.starts_with("bottom")               ? wm::TextAnchor::Bottom
                                                            : wm::TextAnchor::Top;
    }
  }
};

}  // namespace

std::optional<wm::InlineObject> read_vml_shape(VmlReadContext& c, xml::XmlElement container, xml::XmlElement shape,
                                               std::optional<std::array<float, 2>> scale) {
  ShapeRead s{c, container, shape, {}, style_of(shape), 0, 0, {}, {1, 1}};
  const float width = style_length_or_zero(s.style, "width"), height = style_length_or_zero(s.style, "height");
  if (scale) {
    s.placement.wrap = wm::WrapKind::Inline;
    s.placement.hidden = ieq(vml_style_get(s.style, "visibility").value_or(""), "hidden");
    const auto r = vml_rotation_flip(s.style);
    s.placement.rot = r.degrees;
    s.placement.flip_h = r.flip_h;
    s.placement.flip_v = r.flip_v;
    s.scale = *scale;
  } else {
    s.placement = vml_read_float(shape, s.style, c.r.in_header_story);
  }
  s.w = std::min(limit(width, 0, kMaxLength) * s.scale[0], kMaxLength);
  s.h = std::min(limit(height, 0, kMaxLength) * s.scale[1], kMaxLength);
  s.w = finite_or(s.w, 0);
  s.h = finite_or(s.h, 0);
  std::string_view ref = docx_trim(docx_xml_attr(shape, "type").value_or(""));
  while (ref.starts_with('#')) ref.remove_prefix(1);
  s.shapetype = find_shapetype(container, ref);
  return s.read(vml_shape_type_number(shape, s.shapetype, ref));
}

// ---- Groups and containers ----

namespace {

std::optional<std::string> keep_link(VmlReadContext& c, const VmlShapetypeIndex& index, xml::XmlElement e) {
  if (!index.read_links) return std::nullopt;
  auto href = vml_shape_href(index, e);
  if (!href || href->empty() || href->size() > kVmlLinkMaxBytes || href->size() > c.r.link_bytes_left) return std::nullopt;
  c.r.link_bytes_left -= href->size();
  return href;
}

// A coordinate pair of a group (`coordsize`, `coordorigin`): numbers as they are written.
std::optional<std::array<float, 2>> coord_pair(xml::XmlElement e, std::string_view name) {
  auto p = vml_attr_pair(e, name);
  if (p) {
    (*p)[0] = finite_or((*p)[0], 0);
    (*p)[1] = finite_or((*p)[1], 0);
  }
  return p;
}

wm::Float* float_of(wm::InlineObject& obj) {
  if (auto* i = obj.get_if<wm::ObjImage>()) return &i->float_;
  if (auto* sh = obj.get_if<wm::ObjShape>()) return &sh->float_;
  if (auto* g = obj.get_if<wm::ObjGroup>()) return &g->float_;
  return nullptr;
}

struct Transform {
  std::array<float, 2> scale{1, 1}, offset{0, 0};
};

struct GroupRead {
  VmlReadContext& c;
  xml::XmlElement container;
  const VmlShapetypeIndex& index;
  std::size_t budget = kVmlGroupObjects;

  // The child extent of a group of `size`: its `coordsize`, else its size (at least 1 by 1).
  static std::array<float, 2> extent(xml::XmlElement g, std::array<float, 2> size) {
    const auto cs = coord_pair(g, "coordsize");
    if (cs && (*cs)[0] > 0 && (*cs)[1] > 0) return *cs;
    return {std::max(size[0], 1.0f), std::max(size[1], 1.0f)};
  }

  void children(xml::XmlElement group, const Transform& t, std::size_t level, std::vector<wm::GroupChild>& out) {
    for (const auto& n : group.children()) {
      if (budget == 0) return;
      const auto e = n.element();
      if (!e || !e.name().starts_with("v:") || e.name() == "v:shapetype") continue;
      const std::string_view style = style_of(e);
      const float left = style_length_or_zero(style, "left"), top = style_length_or_zero(style, "top");
      if (e.name() != "v:group") {
        auto link = keep_link(c, index, e);
        auto obj = read_vml_shape(c, container, e, t.scale);
        if (!obj) continue;
        std::array<float, 2> own{0, 0};
        if (wm::Float* f = float_of(*obj)) {
          own = {f->x, f->y};
          f->x = f->y = 0;
        }
        wm::GroupChild child;
        child.x = limit((left + own[0]) * t.scale[0] + t.offset[0], -kMaxLength, kMaxLength);
        child.y = limit((top + own[1]) * t.scale[1] + t.offset[1], -kMaxLength, kMaxLength);
        child.obj = std::move(*obj);
        child.link = std::move(link);
        --budget;
        out.push_back(std::move(child));
        continue;
      }
      if (level + 1 >= kVmlGroupDepth) continue;
      const std::array<float, 2> size{style_length_or_zero(style, "width"), style_length_or_zero(style, "height")};
      const auto ext = extent(e, size);
      const auto origin = coord_pair(e, "coordorigin").value_or(std::array<float, 2>{0, 0});
      auto link = keep_link(c, index, e);
      if (!link) {
        // A plain inner group dissolves into its parent.
        Transform inner;
        for (int i = 0; i < 2; ++i) {
          const float ratio = size[i] / ext[i];
          inner.scale[i] = finite_or(ratio * t.scale[i], 0);
          inner.offset[i] = finite_or(((i == 0 ? left : top) - ratio * origin[i]) * t.scale[i] + t.offset[i], 0);
        }
        children(e, inner, level + 1, out);
        continue;
      }
      --budget;
      const std::array<float, 2> own{limit(size[0] * t.scale[0], 0, kMaxLength), limit(size[1] * t.scale[1], 0, kMaxLength)};
      Transform inner;
      for (int i = 0; i < 2; ++i) {
        inner.scale[i] = finite_or(own[i] / ext[i], 0);
        inner.offset[i] = finite_or(-inner.scale[i] * origin[i], 0);
      }
      wm::ObjGroup sub;
      children(e, inner, level + 1, sub.children);
      if (sub.children.empty()) {
        ++budget;
        continue;
      }
      sub.w = sub.ch_w = own[0];
      sub.h = sub.ch_h = own[1];
      sub.float_ = vml_read_float(e, style, c.r.in_header_story);
      wm::GroupChild child;
      child.x = limit(left * t.scale[0] + t.offset[0], -kMaxLength, kMaxLength);
      child.y = limit(top * t.scale[1] + t.offset[1], -kMaxLength, kMaxLength);
      child.obj = wm::InlineObject(std::move(sub));
      child.link = std::move(link);
      out.push_back(std::move(child));
    }
  }
};

std::optional<wm::InlineObject> read_group(VmlReadContext& c, xml::XmlElement container, xml::XmlElement g,
                                           const VmlShapetypeIndex& index) {
  const std::string_view style = style_of(g);
  const std::array<float, 2> size{limit(style_length_or_zero(style, "width"), 0, kMaxLength),
                                  limit(style_length_or_zero(style, "height"), 0, kMaxLength)};
  const auto ext = GroupRead::extent(g, size);
  const auto origin = coord_pair(g, "coordorigin").value_or(std::array<float, 2>{0, 0});
  // Coordinate spaces wider than the model's bound (21600 is common) are scaled into it, so that
  // children keep their share of the group.
  Transform t;
  wm::ObjGroup group;
  std::array<float, 2> child_extent{};
  for (int i = 0; i < 2; ++i) {
    child_extent[i] = std::min(ext[i], kMaxLength);
    t.scale[i] = child_extent[i] / ext[i];
    t.offset[i] = finite_or(-origin[i] * t.scale[i], 0);
  }
  GroupRead read{c, container, index};
  read.children(g, t, 0, group.children);
  if (group.children.empty()) return std::nullopt;
  group.w = size[0];
  group.h = size[1];
  group.ch_w = child_extent[0];
  group.ch_h = child_extent[1];
  group.float_ = vml_read_float(g, style, c.r.in_header_story);
  return wm::InlineObject(std::move(group));
}

}  // namespace

std::vector<VmlObject> read_vml_objects(VmlReadContext& c, xml::XmlElement container, std::size_t limit_count,
                                        bool group_links) {
  std::vector<VmlObject> out;
  if (!container) return out;
  const VmlShapetypeIndex index = vml_shapetype_index(container, group_links);
  for (const auto& n : container.children()) {
    const auto e = n.element();
    if (!e || !e.name().starts_with("v:") || e.name() == "v:shapetype") continue;
    if (out.size() >= limit_count) break;
    if (c.r.in_header_story)
      if (auto mark = vml_read_watermark(e)) {
        if (!c.r.doc.settings.watermark) c.r.doc.settings.watermark = std::move(*mark);
        continue;
      }
    auto obj = e.name() == "v:group" ? read_group(c, container, e, index) : read_vml_shape(c, container, e, std::nullopt);
    if (!obj) continue;
    // The link is kept for every object of the container; the caller checks its budget.
    out.emplace_back(std::move(*obj), vml_shape_href(index, e));
  }
  return out;
}

std::optional<VmlObject> read_signature_line(VmlReadContext& c, xml::XmlElement pict) {
  xml::XmlElement shape;
  for (const auto& n : pict.children()) {
    const auto e = n.element();
    if (!e || !e.name().starts_with("v:") || e.name() == "v:shapetype") continue;
    if (shape) return std::nullopt;
    shape = e;
  }
  if (!shape || shape.name() != "v:shape" || !docx_xml_child(shape, "o:signatureline")) return std::nullopt;
  auto obj = read_vml_shape(c, pict, shape, std::nullopt);
  if (!obj || !obj->get_if<wm::ObjImage>()) return std::nullopt;
  if (auto kept = keep_element(c.r, pict, c.rels)) obj->get_if<wm::ObjImage>()->ole = std::move(*kept);
  const VmlShapetypeIndex index = vml_shapetype_index(pict, true);
  return VmlObject{std::move(*obj), keep_link(c, index, shape)};
}

}  // namespace loom::docx::read
