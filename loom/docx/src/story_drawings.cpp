// Drawings in runs: media file names, drawing ids and stacking, the "wp:inline"/"wp:anchor"
// frame, pictures ("pic:pic"), shapes with their text boxes ("wps:wsp") and charts.
#include <algorithm>
#include <cmath>
#include <functional>

#include "loom/base/ascii.hpp"
#include "loom/base/log.hpp"
#include "loom/docx/chart_part.hpp"
#include "loom/docx/drawingml_writer.hpp"
#include "loom/docx/embed_writer.hpp"
#include "loom/docx/package.hpp"
#include "loom/docx/values.hpp"
#include "loom/wordmodel/queries.hpp"
#include "loom/docx/xml_writer.hpp"
#include "kept_object_writer.hpp"
#include "story_writer.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

// Characters of a media key that its file name is made from.
constexpr std::size_t kMediaNameChars = 80;
// Text boxes inside text boxes, and boxes entered under one outermost box: real documents nest
// two or three; each level is a story written again.
constexpr std::size_t kMaxTextBoxDepth = 4;
constexpr uint32_t kMaxTextBoxEntries = 64;
// Stacking values of floating objects start above this, as other programs' do.
constexpr uint32_t kRelativeHeightBase = 0xF000000;

constexpr std::string_view kPicNs = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr std::string_view kWpsNs = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
constexpr std::string_view kChartNs = "http://schemas.openxmlformats.org/drawingml/2006/chart";

std::string emu_text(float pt, float lo, float hi) {
  const double v = std::isfinite(pt) ? std::clamp(static_cast<double>(pt), double(lo), double(hi)) : 0.0;
  return int_text(static_cast<int64_t>(std::round(v * 12700.0)));
}

const wm::Float* float_of(const wm::InlineObject& o) {
  if (const auto* i = o.get_if<wm::ObjImage>()) return &i->float_;
  if (const auto* g = o.get_if<wm::ObjGraphic>()) return &g->float_;
  if (const auto* s = o.get_if<wm::ObjShape>()) return &s->float_;
  if (const auto* g = o.get_if<wm::ObjGroup>()) return &g->float_;
  return nullptr;
}

uint32_t relative_height_for(StoryWriterContext& ctx, uint32_t z) {
  uint32_t v;
  if (z != 0) {
    const auto it = ctx.z_map.find(z);
    v = it != ctx.z_map.end() ? it->second : z - 1;
  } else {
    if (ctx.relative_height != 0xFFFFFFFFu) ++ctx.relative_height;
    v = ctx.relative_height;
  }
  ctx.last_relative_height = v;
  return v;
}

std::string next_drawing_id(StoryWriterContext& ctx) {
  if (ctx.next_drawing_id != 0xFFFFFFFFu) ++ctx.next_drawing_id;
  return int_text(ctx.next_drawing_id);
}

std::string drawing_object_id(StoryWriterContext& ctx, uint32_t preferred) {
  if (preferred != 0 && ctx.used_drawing_ids.insert(preferred).second) return int_text(preferred);
  return next_drawing_id(ctx);
}

// The relationship of a drawing's click link: external targets only.
std::optional<std::string> object_hyperlink_rel(PartRels& rels, const wm::CharProps& props) {
  if (!props.link || props.link->empty() || props.link->starts_with('#')) return std::nullopt;
  return std::string(rels.add(std::string(kRelNs) + "hyperlink", *props.link, true));
}

std::string_view h_relative_from(wm::AnchorBase b) {
  static constexpr std::string_view kNames[] = {"column",      "margin",       "page",          "column",
                                                "leftMargin",  "rightMargin",  "column",        "column",
                                                "insideMargin", "outsideMargin", "character",   "column"};
  return kNames[static_cast<std::size_t>(b)];
}
std::string_view v_relative_from(wm::AnchorBase b) {
  static constexpr std::string_view kNames[] = {"paragraph", "margin",       "page",          "paragraph",
                                                "paragraph", "paragraph",    "topMargin",     "bottomMargin",
                                                "insideMargin", "outsideMargin", "paragraph", "line"};
  return kNames[static_cast<std::size_t>(b)];
}
std::string_view align_text(wm::AnchorAlign a, bool horizontal) {
  switch (a) {
    case wm::AnchorAlign::Start: return horizontal ? "left" : "top";
    case wm::AnchorAlign::Center: return "center";
    case wm::AnchorAlign::End: return horizontal ? "right" : "bottom";
    case wm::AnchorAlign::Inside: return "inside";
    case wm::AnchorAlign::Outside: return "outside";
  }
  return "center";
}
std::string_view wrap_text_name(wm::WrapSide s) {
  switch (s) {
    case wm::WrapSide::BothSides: return "bothSides";
    case wm::WrapSide::Left: return "left";
    case wm::WrapSide::Right: return "right";
    case wm::WrapSide::Largest: return "largest";
  }
  return "bothSides";
}

// Half the growth of the frame's bounding box when it turns (sides swapped near 90 and 270
// degrees, as the frame is then laid out turned).
std::pair<float, float> rotation_margins(float rot, float w, float h) {
  if (!std::isfinite(rot) || !std::isfinite(w) || !std::isfinite(h)) return {0, 0};
  float r = std::fmod(rot, 360.0f);
  if (r < 0) r += 360.0f;
  if (r == 0) return {0, 0};
  const double rad = r * M_PI / 180.0;
  const double c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
  const double bw = w * c + h * s, bh = w * s + h * c;
  const bool swapped = (r >= 45 && r < 135) || (r >= 225 && r < 315);
  const double fw = swapped ? h : w, fh = swapped ? w : h;
  return {static_cast<float>((bw - fw) / 2), static_cast<float>((bh - fh) / 2)};
}

}  // namespace

std::array<std::string, 4> docx_frame_effect_extent(const wm::Float& f, float width, float height) {
  float effect[4];
  bool any_effect = false;
  for (int i = 0; i < 4; ++i) {
    effect[i] = std::isfinite(f.effect[i]) ? std::clamp(f.effect[i], 0.0f, 1584.0f) : 0.0f;
    any_effect = any_effect || effect[i] != 0;
  }
  auto [dx, dy] = rotation_margins(f.rot, width, height);
  if (f.bare_turn && f.wrap == wm::WrapKind::Inline && !any_effect) dx = dy = 0;
  return {emu_text(effect[0] + dx, -14400, 14400), emu_text(effect[1] + dy, -14400, 14400),
          emu_text(effect[2] + dx, -14400, 14400), emu_text(effect[3] + dy, -14400, 14400)};
}

std::string docx_next_drawing_id(StoryWriterContext& ctx) { return next_drawing_id(ctx); }

namespace {

// Where a text-box part stands in a chain of linked boxes: (chain id, position). A chain is
// written as one only when its later boxes are empty, as the text flowing into them leaves them.
std::optional<std::pair<uint32_t, uint32_t>> chain_position(StoryWriterContext& ctx, uint32_t part) {
  if (!ctx.doc) return std::nullopt;
  if (!ctx.text_box_chains) {
    ctx.text_box_chains.emplace();
    const auto empty_box = [&](uint32_t id) {
      const auto it = ctx.doc->parts.find(id);
      if (it == ctx.doc->parts.end() || it->second.blocks.size() > 1) return false;
      if (it->second.blocks.empty()) return true;
      const wm::Paragraph* p = it->second.blocks[0]->para();
      return p && p->text.empty();
    };
    uint32_t chain_id = 0;
    for (const auto& chain : wm::wordmodel_text_box_chains(*ctx.doc)) {
      // Box ids are 16-bit numbers.
      if (chain_id == 0xFFFF) break;
      if (chain.size() < 2 || !std::all_of(chain.begin() + 1, chain.end(), empty_box)) continue;
      ++chain_id;
      for (uint32_t seq = 0; seq < chain.size(); ++seq) ctx.text_box_chains->emplace(chain[seq], std::pair(chain_id, seq));
    }
  }
  const auto it = ctx.text_box_chains->find(part);
  if (it == ctx.text_box_chains->end()) return std::nullopt;
  return it->second;
}

struct FrameRequest {
  const wm::Float* anchor = nullptr;
  std::string id, name;
  std::string_view description;
  float width = 0, height = 0;
  std::optional<std::string> hyperlink;
};

// From the frame start tag up to and including "wp:docPr"; the frame stays open.
void write_drawing_frame(StoryWriterContext& ctx, std::string& out, const FrameRequest& req) {
  const wm::Float& f = *req.anchor;
  const bool inline_ = f.wrap == wm::WrapKind::Inline;
  const std::string cx = emu_text(req.width, 0, 14400), cy = emu_text(req.height, 0, 14400);
  if (inline_) {
    out += "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">";
  } else {
    const std::string t = emu_text(f.dist_top, 0, 1584), b = emu_text(f.dist_bottom, 0, 1584),
                      lr = emu_text(f.dist, 0, 1584), rh = int_text(relative_height_for(ctx, f.z));
    xml_push_start_tag(out, "wp:anchor",
                       {{"distT", t}, {"distB", b}, {"distL", lr}, {"distR", lr}, {"simplePos", "0"},
                        {"relativeHeight", rh}, {"behindDoc", f.wrap == wm::WrapKind::BehindText ? "1" : "0"},
                        {"locked", "0"}, {"layoutInCell", f.outside_cell ? "0" : "1"}, {"allowOverlap", "1"}});
    out += "<wp:simplePos x=\"0\" y=\"0\"/>";
    for (const bool horizontal : {true, false}) {
      const std::string_view element = horizontal ? "wp:positionH" : "wp:positionV";
      xml_push_start_tag(out, element,
                         {{"relativeFrom", horizontal ? h_relative_from(f.h_rel) : v_relative_from(f.v_rel)}});
      if (const auto& a = horizontal ? f.h_align : f.v_align) {
        out += "<wp:align>";
        out += align_text(*a, horizontal);
        out += "</wp:align>";
      } else {
        out += "<wp:posOffset>";
        out += emu_text(horizontal ? f.x : f.y, -14400, 14400);
        out += "</wp:posOffset>";
      }
      xml_push_end_tag(out, element);
    }
  }
  xml_push_empty_tag(out, "wp:extent", {{"cx", cx}, {"cy", cy}});
  const auto [l, t, r, b] = docx_frame_effect_extent(f, req.width, req.height);
  xml_push_empty_tag(out, "wp:effectExtent", {{"l", l}, {"t", t}, {"r", r}, {"b", b}});
  switch (f.wrap) {
    case wm::WrapKind::Inline: break;
    case wm::WrapKind::Square: xml_push_empty_tag(out, "wp:wrapSquare", {{"wrapText", wrap_text_name(f.wrap_text)}}); break;
    case wm::WrapKind::Tight:
    case wm::WrapKind::Through: {
      const std::string_view element = f.wrap == wm::WrapKind::Tight ? "wp:wrapTight" : "wp:wrapThrough";
      xml_push_start_tag(out, element, {{"wrapText", wrap_text_name(f.wrap_text)}});
      static const std::vector<std::array<int32_t, 2>> kSquare = {{0, 0}, {0, 21600}, {21600, 21600}, {21600, 0}};
      const bool own = f.wrap_polygon && f.wrap_polygon->points.size() > 2;
      const auto& points = own ? f.wrap_polygon->points : kSquare;
      xml_push_start_tag(out, "wp:wrapPolygon", {{"edited", own && f.wrap_polygon->edited ? "1" : "0"}});
      for (std::size_t i = 0; i < points.size(); ++i) {
        const std::string x = int_text(points[i][0]), y = int_text(points[i][1]);
        xml_push_empty_tag(out, i == 0 ? "wp:start" : "wp:lineTo", {{"x", x}, {"y", y}});
      }
      out += "</wp:wrapPolygon>";
      xml_push_end_tag(out, element);
      break;
    }
    case wm::WrapKind::TopAndBottom: out += "<wp:wrapTopAndBottom/>"; break;
    case wm::WrapKind::BehindText:
    case wm::WrapKind::InFrontOfText: out += "<wp:wrapNone/>"; break;
  }
  std::optional<std::string_view> link;
  if (req.hyperlink) link = *req.hyperlink;
  drawingml_write_nv_props(out, "wp:docPr", req.id, req.name, req.description, f.alt.title, f.alt.decorative,
                           f.hidden, link);
}

std::string_view frame_end(const wm::Float& f) {
  return f.wrap == wm::WrapKind::Inline ? "</wp:inline>" : "</wp:anchor>";
}

void write_picture(StoryWriterContext& ctx, std::string& out, const wm::ObjImage& img, const std::string& file,
                   std::string_view member_id, float x, float y, PartRels& rels) {
  const std::string rel = rels.add(std::string(kRelNs) + "image", "media/" + file);
  ctx.used_media.insert(img.media);
  out += "<pic:pic><pic:nvPicPr>";
  drawingml_write_nv_props(out, "pic:cNvPr", member_id.empty() ? std::string_view("0") : member_id, file, img.alt,
                           img.float_.alt.title, img.float_.alt.decorative, img.float_.hidden, std::nullopt);
  out += "<pic:cNvPicPr><a:picLocks noChangeAspect=\"1\" noChangeArrowheads=\"1\"/></pic:cNvPicPr></pic:nvPicPr>"
         "<pic:blipFill>";
  const int64_t t = img.fx.transparency;
  const int32_t bright = std::clamp(img.fx.bright, -100000, 100000), contrast = std::clamp(img.fx.contrast, -100000, 100000);
  if (t > 0 || bright != 0 || contrast != 0) {
    xml_push_start_tag(out, "a:blip", {{"r:embed", rel}});
    if (t > 0) {
      const std::string amt = int_text(t > 100000 ? 0 : 100000 - t);
      xml_push_empty_tag(out, "a:alphaModFix", {{"amt", amt}});
    }
    if (bright != 0 || contrast != 0) {
      const std::string b = int_text(bright), c = int_text(contrast);
      xml_push_empty_tag(out, "a:lum", {{"bright", b}, {"contrast", c}});
    }
    out += "</a:blip>";
  } else {
    xml_push_empty_tag(out, "a:blip", {{"r:embed", rel}});
  }
  if (std::any_of(img.crop.begin(), img.crop.end(), [](float v) { return v > 0; })) {
    std::string side[4];
    for (int i = 0; i < 4; ++i) {
      const float v = std::isfinite(img.crop[i]) ? std::clamp(img.crop[i], 0.0f, 1.0f) : 0.0f;
      side[i] = int_text(static_cast<int64_t>(std::round(static_cast<double>(v) * 100000.0)));
    }
    xml_push_empty_tag(out, "a:srcRect", {{"l", side[0]}, {"t", side[1]}, {"r", side[2]}, {"b", side[3]}});
  }
  out += "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr bwMode=\"auto\">";
  drawingml_write_xfrm(out, PackedRotation{img.float_.rot, img.float_.flip_h, img.float_.flip_v}, x, y, img.w, img.h);
  out += "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>";
  if (img.fx.soft_edge_emu && *img.fx.soft_edge_emu != 0) {
    const std::string rad = int_text(std::min<uint32_t>(*img.fx.soft_edge_emu, 1270000));
    out += "<a:effectLst>";
    xml_push_empty_tag(out, "a:softEdge", {{"rad", rad}});
    out += "</a:effectLst>";
  }
  out += "</pic:spPr></pic:pic>";
}

std::string_view preset_name(wm::ShapeKind k) {
  static constexpr std::string_view kNames[] = {
      "rect",      "roundRect", "ellipse",  "flowChartOr", "triangle", "rtTriangle",         "diamond",
      "line",      "rightArrow", "leftArrow", "upArrow",   "downArrow", "star5",             "heart",
      "frame",     "rect",      "rect",     "straightConnector1", "bentConnector3", "curvedConnector3"};
  return kNames[static_cast<std::size_t>(k)];
}

bool is_line_kind(wm::ShapeKind k) {
  return k == wm::ShapeKind::Line || k == wm::ShapeKind::StraightConnector || k == wm::ShapeKind::ElbowConnector ||
         k == wm::ShapeKind::CurvedConnector;
}

void write_wps_shape(StoryWriterContext& ctx, std::string& out, const wm::ObjShape& shape, PartRels& rels,
                     std::string_view member_id = {}, float x = 0, float y = 0,
                     std::optional<std::string_view> hyperlink = std::nullopt) {
  out += "<wps:wsp>";
  if (!member_id.empty()) {
    const std::string name = drawingml_shape_name(shape.kind, shape.freeform ? &*shape.freeform : nullptr, member_id);
    drawingml_write_nv_props(out, "wps:cNvPr", member_id, name, shape.float_.alt.text, shape.float_.alt.title,
                             shape.float_.alt.decorative, shape.float_.hidden, hyperlink);
  }
  if (is_line_kind(shape.kind) && shape.kind != wm::ShapeKind::Line) {
    const auto& x = shape.extra;
    const bool st = x.start && x.start->id != 0, en = x.end && x.end->id != 0;
    if (st || en) {
      out += "<wps:cNvCnPr>";
      if (st) {
        const std::string id = int_text(x.start->id), idx = int_text(x.start->site);
        xml_push_empty_tag(out, "a:stCxn", {{"id", id}, {"idx", idx}});
      }
      if (en) {
        const std::string id = int_text(x.end->id), idx = int_text(x.end->site);
        xml_push_empty_tag(out, "a:endCxn", {{"id", id}, {"idx", idx}});
      }
      out += "</wps:cNvCnPr>";
    } else {
      out += "<wps:cNvCnPr/>";
    }
  } else if (shape.kind == wm::ShapeKind::TextBox) {
    out += "<wps:cNvSpPr txBox=\"1\"/>";
  } else {
    out += "<wps:cNvSpPr/>";
  }
  out += "<wps:spPr>";
  drawingml_write_xfrm(out, PackedRotation{shape.float_.rot, shape.float_.flip_h, shape.float_.flip_v}, x, y, shape.w,
                       shape.h);
  const bool freeform = shape.kind == wm::ShapeKind::Freeform && shape.freeform;
  const bool ink = freeform && shape.freeform->ink.has_value();
  if (freeform) {
    drawingml_write_cust_geom(out, *shape.freeform, shape.w, shape.h);
  } else {
    xml_push_start_tag(out, "a:prstGeom", {{"prst", preset_name(shape.kind)}});
    if ((shape.kind == wm::ShapeKind::RoundedRectangle || shape.kind == wm::ShapeKind::Frame) && shape.extra.corner) {
      const std::string fmla = "val " + int_text(std::min<uint32_t>(*shape.extra.corner, 50000));
      out += "<a:avLst>";
      xml_push_empty_tag(out, "a:gd", {{"name", shape.kind == wm::ShapeKind::Frame ? "adj1" : "adj"}, {"fmla", fmla}});
      out += "</a:avLst>";
    } else {
      out += "<a:avLst/>";
    }
    out += "</a:prstGeom>";
  }
  if (!(is_line_kind(shape.kind) && !freeform) && !ink) {
    drawingml_write_fill(out, shape.fill);
  } else if (ink && shape.stroke && shape.freeform->alpha < 1) {
    // Ink's opacity is read from the shape fill (its paths are not filled): written there too.
    out += "<a:solidFill>";
    drawingml_write_srgb(out, *shape.stroke, (1.0f - std::clamp(shape.freeform->alpha, 0.0f, 1.0f)) * 100.0f);
    out += "</a:solidFill>";
  }
  std::optional<std::string> cap;
  if (ink) cap = "rnd";
  else if (shape.extra.cap == wm::LineCap::Square) cap = "sq";
  else if (shape.extra.cap == wm::LineCap::Round) cap = "rnd";
  if (shape.stroke) {
    const std::string w = emu_text(shape.stroke_width, 0, 100);
    if (cap) xml_push_start_tag(out, "a:ln", {{"w", w}, {"cap", *cap}});
    else xml_push_start_tag(out, "a:ln", {{"w", w}});
    out += "<a:solidFill>";
    drawingml_write_srgb(out, *shape.stroke, ink ? (1.0f - std::clamp(shape.freeform->alpha, 0.0f, 1.0f)) * 100.0f : 0.0f);
    out += "</a:solidFill>";
    drawingml_write_dash(out, shape.extra.dash);
    if (ink) out += "<a:round/>";
    drawingml_write_line_ends(out, shape.extra.arrowStart ? std::optional(shape.extra.startStyle) : std::nullopt,
                              shape.extra.arrowEnd ? std::optional(shape.extra.endStyle) : std::nullopt);
    out += "</a:ln>";
  } else {
    if (cap) xml_push_start_tag(out, "a:ln", {{"cap", *cap}});
    else out += "<a:ln>";
    out += "<a:noFill/>";
    drawingml_write_dash(out, shape.extra.dash);
    out += "</a:ln>";
  }
  drawingml_write_effects(out, shape.effects);
  out += "</wps:spPr>";

  const wm::Part* story = nullptr;
  if (shape.story && ctx.doc)
    if (const auto it = ctx.doc->parts.find(*shape.story); it != ctx.doc->parts.end() && it->second.kind == wm::PartKind::TextBox)
      story = &it->second;
  const auto chained = story ? chain_position(ctx, *shape.story) : std::nullopt;
  if (chained && chained->second > 0) {
    // A later box of a chain shows the chain's text flowing on: it names the chain and its place.
    xml_push_empty_tag_owned(out, "wps:linkedTxbx",
                             {{{"id", int_text(chained->first)}, {"seq", int_text(chained->second)}}});
  } else if (story) {
    const uint32_t id = *shape.story;
    const bool can_enter = std::find(ctx.text_box_stack.begin(), ctx.text_box_stack.end(), id) == ctx.text_box_stack.end() &&
                           ctx.text_box_stack.size() < kMaxTextBoxDepth && ctx.text_box_entries < kMaxTextBoxEntries;
    if (can_enter) {
      if (ctx.text_box_stack.empty()) ctx.text_box_entries = 0;
      ++ctx.text_box_entries;
      ctx.text_box_stack.push_back(id);
      if (chained) out += "<wps:txbx id=\"" + int_text(chained->first) + "\"><w:txbxContent>";
      else out += "<wps:txbx><w:txbxContent>";
      // The same story behind a second shape is written once: the second box stays empty.
      if (!ctx.written_stories.insert(id).second) out += "<w:p/>";
      else docx_write_blocks(ctx, out, story->blocks, rels);
      out += "</w:txbxContent></wps:txbx>";
      ctx.text_box_stack.pop_back();
    }
  }
  XmlOwnedAttr attrs[7];
  std::size_t n = 0;
  if (story) {
    const wm::TextBody& body = story->body;
    if (body.vert == wm::TextVert::Vert) attrs[n++] = {"vert", "vert"};
    else if (body.vert == wm::TextVert::Vert270) attrs[n++] = {"vert", "vert270"};
    else if (body.vert == wm::TextVert::Stacked) attrs[n++] = {"vert", "wordArtVert"};
    if (body.anchor == wm::TextAnchor::Center) attrs[n++] = {"anchor", "ctr"};
    else if (body.anchor == wm::TextAnchor::Bottom) attrs[n++] = {"anchor", "b"};
    if (body.inset) {
      static constexpr std::string_view kNames[] = {"lIns", "tIns", "rIns", "bIns"};
      for (int i = 0; i < 4; ++i) attrs[n++] = {kNames[i], int_text(std::min<uint32_t>((*body.inset)[i], 20116800))};
    }
  }
  const bool auto_fit = story && story->body.autoFit;
  if (shape.extra.warp || auto_fit) {
    xml_push_start_tag_owned(out, "wps:bodyPr", std::span<const XmlOwnedAttr>(attrs, n));
    if (shape.extra.warp) drawingml_write_text_warp(out, *shape.extra.warp);
    if (auto_fit) out += "<a:spAutoFit/>";
    out += "</wps:bodyPr>";
  } else {
    xml_push_empty_tag_owned(out, "wps:bodyPr", std::span<const XmlOwnedAttr>(attrs, n));
  }
  out += "</wps:wsp>";
}

bool write_image(StoryWriterContext& ctx, std::string& out, const wm::ObjImage& img, const wm::CharProps& props,
                 PartRels& rels) {
  // An embedded object or signature line kept whole: its VML picture follows the model's size and place.
  if (img.ole) {
    const EmbedRequest request{&img.float_, img.w, img.h, img.alt};
    if (auto tree = write_embedded_object(ctx, **img.ole, rels, &request)) {
      out += edit_node_xml(*tree);
      return true;
    }
  }
  const auto file = ctx.media_names.find(img.media);
  if (file == ctx.media_names.end()) return false;
  FrameRequest req;
  req.anchor = &img.float_;
  req.id = next_drawing_id(ctx);
  req.name = "Picture " + req.id;
  req.description = img.alt;
  req.width = img.w;
  req.height = img.h;
  req.hyperlink = object_hyperlink_rel(rels, props);
  out += "<w:drawing>";
  write_drawing_frame(ctx, out, req);
  out += "<wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri=\"";
  out += kPicNs;
  out += "\">";
  write_picture(ctx, out, img, file->second, {}, 0, 0, rels);
  out += "</a:graphicData></a:graphic>";
  out += frame_end(img.float_);
  out += "</w:drawing>";
  return true;
}

bool write_shape(StoryWriterContext& ctx, std::string& out, const wm::ObjShape& shape, const wm::CharProps& props,
                 PartRels& rels) {
  FrameRequest req;
  req.anchor = &shape.float_;
  req.id = drawing_object_id(ctx, shape.extra.id);
  req.name = drawingml_shape_name(shape.kind, shape.freeform ? &*shape.freeform : nullptr, req.id);
  req.description = shape.float_.alt.text;
  req.width = shape.w;
  req.height = shape.h;
  req.hyperlink = object_hyperlink_rel(rels, props);
  out += "<w:drawing>";
  write_drawing_frame(ctx, out, req);
  out += "<wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri=\"";
  out += kWpsNs;
  out += "\">";
  write_wps_shape(ctx, out, shape, rels);
  out += "</a:graphicData></a:graphic>";
  out += frame_end(shape.float_);
  out += "</w:drawing>";
  return true;
}

constexpr std::string_view kWpgNs = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
constexpr std::string_view kWpcNs = "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas";
// Members of one group tree, and group nesting: real drawings stay far below both.
constexpr uint32_t kMaxGroupMembers = 1000;
constexpr std::size_t kMaxGroupDepth = 24;

// "a:xfrm" of a group: its rotation and flips, offset, extent and child extent.
void write_group_xfrm(std::string& out, const wm::ObjGroup& g, float x, float y) {
  xml_push_start_tag_owned(out, "a:xfrm", drawingml_angle(PackedRotation{g.float_.rot, g.float_.flip_h, g.float_.flip_v}));
  const std::string xs = emu_text(x, -14400, 14400), ys = emu_text(y, -14400, 14400);
  const std::string cx = emu_text(std::max(g.w, 0.0f), -14400, 14400), cy = emu_text(std::max(g.h, 0.0f), -14400, 14400);
  const std::string chx = emu_text(std::max(g.ch_w, 0.0f), -14400, 14400), chy = emu_text(std::max(g.ch_h, 0.0f), -14400, 14400);
  xml_push_empty_tag(out, "a:off", {{"x", xs}, {"y", ys}});
  xml_push_empty_tag(out, "a:ext", {{"cx", cx}, {"cy", cy}});
  out += "<a:chOff x=\"0\" y=\"0\"/>";
  xml_push_empty_tag(out, "a:chExt", {{"cx", chx}, {"cy", chy}});
  out += "</a:xfrm>";
}

void write_group_members(StoryWriterContext& ctx, std::string& out, const std::vector<wm::GroupChild>& members,
                         PartRels& rels, std::size_t depth, uint32_t& budget) {
  for (const auto& m : members) {
    if (budget == 0) return;
    --budget;
    std::optional<std::string> link;
    auto member_link = [&]() -> std::optional<std::string_view> {
      if (!m.link || m.link->empty()) return std::nullopt;
      link = rels.add(std::string(kRelNs) + "hyperlink", *m.link, true);
      return *link;
    };
    if (const auto* img = m.obj.get_if<wm::ObjImage>()) {
      const auto file = ctx.media_names.find(img->media);
      if (file == ctx.media_names.end()) continue;
      const std::string id = next_drawing_id(ctx);
      member_link();
      write_picture(ctx, out, *img, file->second, id, m.x, m.y, rels);
    } else if (const auto* shape = m.obj.get_if<wm::ObjShape>()) {
      const std::string id = drawing_object_id(ctx, shape->extra.id);
      const auto hyperlink = member_link();
      write_wps_shape(ctx, out, *shape, rels, id, m.x, m.y, hyperlink);
    } else if (const auto* g = m.obj.get_if<wm::ObjGroup>()) {
      if (depth >= kMaxGroupDepth) continue;
      const std::string id = next_drawing_id(ctx);
      const auto hyperlink = member_link();
      out += "<wpg:grpSp>";
      drawingml_write_nv_props(out, "wpg:cNvPr", id, "Group " + id, g->float_.alt.text, g->float_.alt.title,
                               g->float_.alt.decorative, g->float_.hidden, hyperlink);
      out += "<wpg:cNvGrpSpPr/><wpg:grpSpPr>";
      write_group_xfrm(out, *g, m.x, m.y);
      out += "</wpg:grpSpPr>";
      write_group_members(ctx, out, g->children, rels, depth + 1, budget);
      out += "</wpg:grpSp>";
    } else if (const auto* ink = m.obj.get_if<wm::ObjGraphic>()) {
      // Ink keeps its own markup, its transform set from the member.
      if (!ink->graphic || ink->graphic->kind != wm::GraphicKind::Ink || !ink->graphic->source) continue;
      auto tree = write_embedded_object(ctx, *ink->graphic->source, rels, nullptr);
      if (!tree) continue;
      patch_kept_xfrm(*tree, m.x, m.y, ink->w, ink->h, ink->float_);
      out += edit_node_xml(*tree);
    }
    // Other members have no markup of their own here.
  }
}

bool write_group(StoryWriterContext& ctx, std::string& out, const wm::ObjGroup& g, const wm::CharProps& props,
                 PartRels& rels) {
  FrameRequest req;
  req.anchor = &g.float_;
  req.id = next_drawing_id(ctx);
  req.name = (g.canvas ? "Canvas " : "Group ") + req.id;
  req.description = g.float_.alt.text;
  req.width = g.w;
  req.height = g.h;
  req.hyperlink = object_hyperlink_rel(rels, props);
  out += "<w:drawing>";
  write_drawing_frame(ctx, out, req);
  out += "<wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri=\"";
  out += g.canvas ? kWpcNs : kWpgNs;
  out += "\">";
  if (g.canvas) {
    out += "<wpc:wpc><wpc:bg>";
    if (g.canvas->fill) drawingml_write_fill(out, g.canvas->fill);
    out += "</wpc:bg><wpc:whole>";
    if (g.canvas->stroke) {
      const std::string w = emu_text(std::clamp(g.canvas->stroke_width, 0.0f, 100.0f), 0, 100);
      xml_push_start_tag(out, "a:ln", {{"w", w}});
      out += "<a:solidFill>";
      drawingml_write_srgb(out, *g.canvas->stroke, 0);
      out += "</a:solidFill></a:ln>";
    } else {
      out += "<a:ln></a:ln>";
    }
    out += "</wpc:whole>";
  } else {
    out += "<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr>";
    write_group_xfrm(out, g, 0, 0);
    out += "</wpg:grpSpPr>";
  }
  uint32_t budget = kMaxGroupMembers;
  write_group_members(ctx, out, g.children, rels, ctx.text_box_stack.size(), budget);
  if (g.canvas) {
    const auto turn = drawingml_angle(PackedRotation{g.float_.rot, g.float_.flip_h, g.float_.flip_v});
    if (!turn.empty()) {
      out += "<wpc:extLst><a:ext uri=\"urn:penloom:canvas-xfrm\">";
      xml_push_empty_tag_owned(out, "a:xfrm", turn);
      out += "</a:ext></wpc:extLst>";
    }
    out += "</wpc:wpc>";
  } else {
    out += "</wpg:wgp>";
  }
  out += "</a:graphicData></a:graphic>";
  out += frame_end(g.float_);
  out += "</w:drawing>";
  return true;
}

EditNode* find_element(EditNode& node, std::string_view name, int depth = 0) {
  if (depth > 256 || node.is_text) return nullptr;
  for (auto& c : node.children) {
    if (c.is_text) continue;
    if (c.name == name) return &c;
    if (auto* found = find_element(c, name, depth + 1)) return found;
  }
  return nullptr;
}

// A graphic kept as markup: its `a:graphic` (or its verbatim ink content part) written back in
// a frame built from the model.
bool write_kept_graphic(StoryWriterContext& ctx, std::string& out, const wm::ObjGraphic& g, const wm::CharProps& props,
                        PartRels& rels) {
  const wm::Graphic& graphic = *g.graphic;
  const bool ink = graphic.kind == wm::GraphicKind::Ink;
  // Ink kept as a group member's content part stands only inside its group.
  if (ink && (graphic.source->xml.starts_with("<w14:contentPart ") || graphic.source->xml.starts_with("<w14:contentPart>"))) {
    log::warn("loom_docx::write::story::object", "docx: group-member ink outside its group can't be written; it is left out");
    return false;
  }
  const EmbedRequest request{&g.float_, g.w, g.h, g.alt};
  auto tree = write_embedded_object(ctx, *graphic.source, rels, ink ? &request : nullptr);
  if (!tree) return false;
  if (ink && tree->name == "w:contentPart") {
    out += edit_node_xml(*tree);
    return true;
  }

  if (ink) patch_kept_w14_xfrm(*tree, graphic.w, graphic.h, g.w, g.h, g.float_);
  EditNode* main = &*tree;
  const EditNode* choice = nullptr;
  const EditNode* fallback = nullptr;
  EditNode* fallback_graphic = nullptr;
  if (tree->name == "mc:AlternateContent") {
    // Alternate content kept whole: the choice's graphic is the drawing; the fallback is written
    // again around its own graphic, or as it was.
    main = nullptr;
    for (auto& c : tree->children) {
      if (c.is_text) continue;
      if (c.name == "mc:Choice" && !choice) {
        choice = &c;
        main = find_element(c, "a:graphic");
      } else if (c.name == "mc:Fallback" && !fallback) {
        fallback = &c;
        if (!ink) fallback_graphic = find_element(c, "a:graphic");
      }
    }
  }
  if (!main || main->name != "a:graphic") return false;
  FrameRequest req;
  req.anchor = &g.float_;
  req.id = next_drawing_id(ctx);
  req.name = (graphic.kind == wm::GraphicKind::Chart ? "Chart " : graphic.kind == wm::GraphicKind::Diagram ? "Diagram " : "Ink ") + req.id;
  req.description = g.alt;
  req.width = g.w;
  req.height = g.h;
  req.hyperlink = object_hyperlink_rel(rels, props);
  auto frame = [&](const EditNode& graphic_node) {
    out += "<w:drawing>";
    write_drawing_frame(ctx, out, req);
    out += "<wp:cNvGraphicFramePr/>";
    out += edit_node_xml(graphic_node);
    out += frame_end(g.float_);
    out += "</w:drawing>";
  };
  if (!fallback) {
    frame(*main);
    return true;
  }
  std::string requires_;
  if (ink) {
    requires_ = "wpi";
  } else {
    for (const auto& [name, value] : choice->attrs)
      if (name == "Requires") requires_ = value;
  }
  out += "<mc:AlternateContent>";
  xml_push_start_tag(out, "mc:Choice", {{"Requires", requires_}});
  const uint32_t height_before = ctx.relative_height;
  frame(*main);
  out += "</mc:Choice>";
  if (fallback_graphic) {
    ctx.relative_height = height_before;
    out += "<mc:Fallback>";
    frame(*fallback_graphic);
    out += "</mc:Fallback>";
  } else {
    out += edit_node_xml(*fallback);
  }
  out += "</mc:AlternateContent>";
  return true;
}

bool write_chart(StoryWriterContext& ctx, std::string& out, const wm::ObjGraphic& g, const wm::CharProps& props,
                 PartRels& rels) {
  if (!g.graphic) return false;
  if (!g.graphic->chart && g.graphic->source && !g.graphic->smart_art) return write_kept_graphic(ctx, out, g, props, rels);
  if (!g.graphic->chart || !ctx.embed) return false;
  const std::string name = ctx.embed->new_part_name("word/charts/chart", ".xml");
  ChartPartText chart = docx_write_chart_space(*g.graphic->chart);
  if (chart.cut && !ctx.chart_cut_warned) {
    ctx.chart_cut_warned = true;
    log::warn("loom_docx::write::embed", kChartCutWarning);
  }
  ctx.embed->queued().push_back(PendingPart{name, std::string(kChartContentType), std::move(chart.xml), {}});
  const std::string rel = rels.add(kChartRelType, std::string_view(name).substr(5));  // relative to "word/"
  FrameRequest req;
  req.anchor = &g.float_;
  req.id = next_drawing_id(ctx);
  req.name = "Chart " + req.id;
  req.description = g.alt;
  req.width = g.w;
  req.height = g.h;
  req.hyperlink = object_hyperlink_rel(rels, props);
  out += "<w:drawing>";
  write_drawing_frame(ctx, out, req);
  out += "<wp:cNvGraphicFramePr/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
         "<a:graphicData uri=\"";
  out += kChartNs;
  out += "\"><c:chart xmlns:c=\"";
  out += kChartNs;
  out += "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"";
  out += rel;
  out += "\"/></a:graphicData></a:graphic>";
  out += frame_end(g.float_);
  out += "</w:drawing>";
  return true;
}

}  // namespace

std::string_view docx_sniff_image_extension(std::span<const uint8_t> b) {
  auto starts = [&](std::initializer_list<uint8_t> sig) {
    return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
  };
  if (b.size() >= 4 && starts({0x89, 'P', 'N', 'G'})) return "png";
  if (starts({0xFF, 0xD8})) return "jpeg";
  if (b.size() >= 4 && starts({'G', 'I', 'F', '8'})) return "gif";
  if (starts({'B', 'M'})) return "bmp";
  if (b.size() >= 12 && starts({'R', 'I', 'F', 'F'}) && b[8] == 'W' && b[9] == 'E' && b[10] == 'B' && b[11] == 'P')
    return "webp";
  if (b.size() >= 4 && (starts({'I', 'I', 0x2A, 0x00}) || starts({'M', 'M', 0x00, 0x2A}))) return "tiff";
  if (b.size() >= 4 && starts({0xD7, 0xCD, 0xC6, 0x9A})) return "wmf";
  if (b.size() >= 44 && b[40] == 0x20 && b[41] == 'E' && b[42] == 'M' && b[43] == 'F') return "emf";
  if ((b.size() >= 4 && starts({'<', 's', 'v', 'g'})) || (b.size() >= 5 && starts({'<', '?', 'x', 'm', 'l'}))) return "svg";
  return "bin";
}

void docx_assign_media_names(StoryWriterContext& ctx) {
  std::set<std::string> taken;
  for (const auto& [key, bytes] : ctx.doc->media) {
    std::string name;
    for (std::size_t i = 0, chars = 0; i < key.size() && chars < kMediaNameChars; ++chars) {
      const auto c = static_cast<unsigned char>(key[i]);
      const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      if (len == 1 && (std::isalnum(c) || c == '-' || c == '.' || c == '_')) name += static_cast<char>(c);
      i += len;
    }
    const auto dot = name.rfind('.');
    const bool has_ext = dot != std::string::npos && dot > 0;
    if (!has_ext || docx_content_type_for_extension(name) == "application/octet-stream") {
      std::string stem = name.substr(0, name.find('.'));
      if (stem.empty()) stem = "image";
      name = stem + "." + std::string(docx_sniff_image_extension(std::span<const uint8_t>(*bytes)));
    }
    const auto last = name.rfind('.');
    const std::string stem = last == std::string::npos ? name : name.substr(0, last);
    const std::string ext = last == std::string::npos ? "bin" : name.substr(last + 1);
    for (uint32_t n = 1; taken.contains(ascii_lowercase(name));) name = stem + "_" + int_text(++n) + "." + ext;
    taken.insert(ascii_lowercase(name));
    ctx.media_names.emplace(key, std::move(name));
  }
}

DocumentScan docx_scan_document(const wm::WordDocument& doc) {
  DocumentScan scan;
  std::function<void(const wm::InlineObject&, int)> object = [&](const wm::InlineObject& o, int depth) {
    if (o.get_if<wm::ObjFieldStart>() || o.get_if<wm::ObjFieldEnd>()) scan.field_marks = true;
    if (const auto* s = o.get_if<wm::ObjShape>()) scan.largest_shape_id = std::max(scan.largest_shape_id, s->extra.id);
    if (const wm::Float* f = float_of(o); f && f->wrap != wm::WrapKind::Inline && f->z != 0) scan.z.insert(f->z);
    // Groups deeper than this are not searched: no real document nests them so.
    if (const auto* g = o.get_if<wm::ObjGroup>(); g && depth < 64)
      for (const auto& c : g->children) object(c.obj, depth + 1);
  };
  auto story = [&](const wm::BlockList& blocks) {
    for (const auto& ref : blocks)
      wm::for_each_paragraph(*ref, [&](const wm::Paragraph& p) {
        for (const auto& o : p.objects) object(o, 0);
      });
  };
  story(doc.body);
  for (const auto& [id, part] : doc.parts) story(part.blocks);
  return scan;
}

void docx_plan_drawings(StoryWriterContext& ctx, const DocumentScan& scan) {
  const uint32_t largest_id = scan.largest_shape_id;
  const std::set<uint32_t>& z = scan.z;
  ctx.next_drawing_id = largest_id == 0xFFFFFFFFu ? 0xFFFFFFFEu : largest_id;
  uint64_t base = kRelativeHeightBase;
  if (!z.empty() && uint64_t(*z.rbegin()) - 1 >= uint64_t(kRelativeHeightBase) + 1) base = *z.rbegin() - 1;
  if (base + z.size() >= 0xFFFFFFFFull) {
    uint64_t next = kRelativeHeightBase;
    for (uint32_t v : z) {
      if (next > 0xFFFFFFFFull) break;
      ctx.z_map.emplace(v, static_cast<uint32_t>(next++));
    }
    ctx.relative_height = ctx.z_map.empty() ? kRelativeHeightBase : ctx.z_map.rbegin()->second;
  } else {
    ctx.relative_height = static_cast<uint32_t>(base);
  }
}

bool docx_write_drawing(StoryWriterContext& ctx, std::string& out, const wm::InlineObject& obj,
                        const wm::CharProps& props, PartRels& rels) {
  if (const auto* img = obj.get_if<wm::ObjImage>()) return write_image(ctx, out, *img, props, rels);
  if (const auto* shape = obj.get_if<wm::ObjShape>()) return write_shape(ctx, out, *shape, props, rels);
  if (const auto* g = obj.get_if<wm::ObjGraphic>()) return write_chart(ctx, out, *g, props, rels);
  if (const auto* g = obj.get_if<wm::ObjGroup>()) return write_group(ctx, out, *g, props, rels);
  return false;
}

}  // namespace loom::docx
