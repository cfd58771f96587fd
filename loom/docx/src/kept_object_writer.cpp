// Kept objects written back: parsed again, their parts copied under fresh names, relationship
// ids remapped, geometry patched from the model.
#include "kept_object_writer.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "loom/base/log.hpp"
#include "loom/docx/drawingml_writer.hpp"
#include "loom/docx/embed_writer.hpp"
#include "loom/docx/values.hpp"
#include "loom/opc/relationships.hpp"
#include "loom/xml/tree.hpp"
#include "relationships.hpp"
#include "story_writer.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

constexpr std::string_view kEmbedTarget = "loom_docx::write::embed";
// Kept markup is one drawing's: more elements than this is not a drawing.
constexpr uint64_t kMaxKeptElements = 8'000'000;
constexpr int kMaxDepth = 256;
constexpr double kMaxEmu = 182'880'000;

void set_xfrm_attrs(EditNode& node, const wm::Float& anchor) {
  node.attrs.clear();
  for (auto& [name, value] : drawingml_angle(PackedRotation{anchor.rot, anchor.flip_h, anchor.flip_v}))
    node.attrs.emplace_back(std::string(name), std::move(value));
}

bool find_in(const EditNode& node, const EditNode* target, int depth) {
  if (&node == target) return true;
  if (depth > kMaxDepth) return false;
  return std::any_of(node.children.begin(), node.children.end(),
                     [&](const EditNode& c) { return find_in(c, target, depth + 1); });
}

EditNode* find_named(EditNode& node, std::string_view name, int depth) {
  if (depth > kMaxDepth || node.is_text) return nullptr;
  if (node.name == name) return &node;
  for (auto& child : node.children)
    if (auto* found = find_named(child, name, depth + 1)) return found;
  return nullptr;
}

// Whether `a` comes before `b` in a depth-first walk of `node`.
bool first_in_order(const EditNode& node, const EditNode* a, const EditNode* b, int depth = 0) {
  if (&node == a) return true;
  if (&node == b || depth > kMaxDepth) return false;
  for (const auto& c : node.children) {
    if (find_in(c, a, depth + 1)) return true;
    if (find_in(c, b, depth + 1)) return false;
  }
  return false;
}

}  // namespace

std::optional<EditNode> write_embedded_object(StoryWriterContext& ctx, const wm::Embedded& kept, PartRels& rels,
                                              const EmbedRequest* request) {
  if (kept.xml.size() > ctx.embedded_markup_left) {
    log::warn(kEmbedTarget, "docx: too much embedded-object markup; the rest is left out");
    return std::nullopt;
  }
  ctx.embedded_markup_left -= kept.xml.size();
  auto options = xml::xml_default_options();
  options.max_elements = kMaxKeptElements;
  auto parsed = xml::xml_parse_document(options, kept.xml);
  if (!parsed) return std::nullopt;
  EditNode tree = edit_node_from(parsed->root());

  std::set<std::string> used;
  docx_collect_rel_ids(tree, used);
  std::map<std::string, const wm::EmbeddedRef*> by_id;
  for (const auto& ref : kept.refs) by_id.try_emplace(ref.id, &ref);
  if (std::any_of(used.begin(), used.end(), [&](const std::string& id) { return !by_id.contains(id); })) {
    log::warn(kEmbedTarget, "docx: an embedded object's parts are missing; it is left out");
    return std::nullopt;
  }
  std::map<std::string, std::string> new_ids;
  std::vector<std::string> copied;
  for (const auto& ref : kept.refs) {
    if (ref.external) {
      new_ids.emplace(ref.id, rels.add(docx_transitional_rel_type(ref.kind), ref.target, true));
      continue;
    }
    if (!ctx.embed) continue;
    const auto name = ctx.embed->kept_part_write(ref.target, ctx.kept_renames);
    if (!name) continue;
    copied.push_back(*name);
    new_ids.emplace(ref.id, rels.add(docx_transitional_rel_type(ref.kind), opc::opc_relative_target("word/document.xml", *name)));
  }
  if (std::any_of(used.begin(), used.end(), [&](const std::string& id) { return !new_ids.contains(id); })) {
    log::warn(kEmbedTarget, "docx: an embedded object lost a part; it is left out");
    return std::nullopt;
  }
  docx_remap_rel_ids(tree, new_ids);
  // Diagram data names its drawing part by the relationship id of the part that holds the diagram.
  if (ctx.embed)
    for (auto& part : ctx.embed->queued())
      if (part.content_type.find("diagramData") != std::string::npos &&
          std::find(copied.begin(), copied.end(), part.name) != copied.end())
        part.bytes = docx_remap_relid_text(part.bytes, new_ids);
  if (request && request->anchor)
    patch_kept_drawing(ctx, tree, request->width, request->height, *request->anchor, request->description);
  return tree;
}

void patch_kept_drawing(StoryWriterContext& ctx, EditNode& node, float width, float height, const wm::Float& anchor,
                        std::string_view description, int depth) {
  if (depth > kMaxDepth || node.is_text) return;
  if (node.name == "a:xfrm") {
    set_xfrm_attrs(node, anchor);
    for (auto& child : node.children)
      if (!child.is_text && child.name == "a:ext") docx_set_extent(child, width, height);
  } else if (node.name == "v:shape") {
    std::string style;
    for (const auto& [name, value] : node.attrs)
      if (name == "style") style = value;
    xml_node_set_attr(node, "style",
                      vml_style_with_geometry(style, width, height,
                                              VmlGeometry{anchor.x, anchor.y, anchor.rot, anchor.flip_h, anchor.flip_v}));
    xml_node_set_attr(node, "alt", description);
  } else if (node.name == "wp:docPr") {
    const std::string id = docx_next_drawing_id(ctx);
    for (auto& [name, value] : node.attrs)
      if (name == "id") value = id;
    xml_node_set_attr(node, "descr", description);
  } else if (node.name == "wp:extent") {
    docx_set_extent(node, width, height);
  } else if (node.name == "wp:inline" || node.name == "wp:anchor") {
    float turn = std::isfinite(anchor.rot) ? std::fmod(anchor.rot, 360.0f) : 0.0f;
    if (turn < 0) turn += 360.0f;
    const bool has_effect = std::any_of(node.children.begin(), node.children.end(), [](const EditNode& c) {
      return !c.is_text && c.name == "wp:effectExtent";
    });
    if (!has_effect && turn > 0 && turn < 360) {
      const auto extent = std::find_if(node.children.begin(), node.children.end(),
                                       [](const EditNode& c) { return !c.is_text && c.name == "wp:extent"; });
      EditNode effect;
      effect.name = "wp:effectExtent";
      node.children.insert(extent == node.children.end() ? node.children.end() : extent + 1, std::move(effect));
    }
  } else if (node.name == "wp:effectExtent") {
    const auto sides = docx_frame_effect_extent(anchor, width, height);
    node.attrs = {{"l", sides[0]}, {"t", sides[1]}, {"r", sides[2]}, {"b", sides[3]}};
  }
  for (auto& child : node.children) patch_kept_drawing(ctx, child, width, height, anchor, description, depth + 1);
}

void patch_kept_xfrm(EditNode& node, float x, float y, float w, float h, const wm::Float& anchor) {
  EditNode* xfrm = find_named(node, "a:xfrm", 0);
  if (EditNode* w14 = find_named(node, "w14:xfrm", 0); w14 && (!xfrm || first_in_order(node, w14, xfrm))) xfrm = w14;
  if (!xfrm) return;
  set_xfrm_attrs(*xfrm, anchor);
  xfrm->children.clear();
  auto emu = [](float points, float lo) {
    std::string out;
    docx_push_emu(out, std::isnan(points) ? 0.0f : std::clamp(points, lo, 14400.0f));
    return out;
  };
  EditNode off, ext;
  off.name = "a:off";
  off.attrs = {{"x", emu(x, -14400)}, {"y", emu(y, -14400)}};
  ext.name = "a:ext";
  ext.attrs = {{"cx", emu(w, 0)}, {"cy", emu(h, 0)}};
  xfrm->children.push_back(std::move(off));
  xfrm->children.push_back(std::move(ext));
}

void patch_kept_w14_xfrm(EditNode& node, float old_w, float old_h, float new_w, float new_h, const wm::Float& anchor,
                         int depth) {
  EditNode* xfrm = find_named(node, "w14:xfrm", depth);
  if (!xfrm) return;
  set_xfrm_attrs(*xfrm, anchor);
  auto factor = [](float old_size, float new_size) {
    if (!std::isnormal(old_size) || old_size <= 0) return 1.0;
    const double f = static_cast<double>(new_size) / old_size;
    return std::isfinite(f) ? f : 1.0;
  };
  const double sx = factor(old_w, new_w), sy = factor(old_h, new_h);
  for (auto& child : xfrm->children) {
    if (child.is_text || (child.name != "a:off" && child.name != "a:ext")) continue;
    const bool offset = child.name == "a:off";
    for (auto& [name, value] : child.attrs) {
      const bool x = name == (offset ? "x" : "cx"), y = name == (offset ? "y" : "cy");
      const double f = x ? sx : y ? sy : 1.0;
      if (f == 1.0) continue;
      const auto v = docx_parse_int(value);
      if (!v) continue;
      const double scaled = std::clamp(static_cast<double>(*v) * f, offset ? -kMaxEmu : 0.0, kMaxEmu);
      value = std::to_string(static_cast<int64_t>(std::round(scaled)));
    }
  }
}

}  // namespace loom::docx
