// The import steps: shared-model content into the product's records.

#include <cmath>

#include "converters.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/document.hpp"
#include "penloom/doc/document_json.hpp"

namespace penloom::docx::detail {

namespace {

Res<loom::Shared<doc::CharProps>> char_props(const wm::CharProps& src, ImportContext& cx) {
  if (auto it = cx.formats.find(&src); it != cx.formats.end()) return it->second;
  auto r = shared_model_convert<doc::CharProps>(src);
  if (!r) return std::unexpected(std::move(r.error()));
  loom::Shared<doc::CharProps> shared(std::move(*r));
  cx.formats.emplace(&src, shared);
  return shared;
}

Res<doc::Paragraph> paragraph(const wm::Paragraph& src, ImportContext& cx) {
  doc::Paragraph out;
  out.text = src.text;
  out.runs.reserve(src.runs.size());
  for (const wm::Run& run : src.runs) {
    auto props = char_props(run.props.get(), cx);
    if (!props) return std::unexpected(std::move(props.error()));
    out.runs.push_back(doc::Run{run.len, std::move(*props)});
  }
  auto props = shared_model_convert<doc::ParaProps>(src.props);
  if (!props) return std::unexpected(std::move(props.error()));
  out.props = std::move(*props);
  auto mark = char_props(src.mark.get(), cx);
  if (!mark) return std::unexpected(std::move(mark.error()));
  out.mark = std::move(*mark);
  auto objects = collect_objects_import(src.objects, cx);
  if (!objects) return std::unexpected(std::move(objects.error()));
  out.objects = std::move(*objects);
  if (src.section) {
    auto section = shared_model_convert<doc::SectionProps>(*src.section);
    if (!section) return std::unexpected(std::move(section.error()));
    out.section = std::move(*section);
  }
  return out;
}

Res<doc::Cell> cell(const wm::Cell& src, ImportContext& cx) {
  wm::Cell shell;
  shell.props = src.props;
  shell.controls = src.controls;
  auto out = shared_model_convert<doc::Cell>(shell);
  if (!out) return out;
  auto blocks = collect_blocks_import(src.blocks, cx);
  if (!blocks) return std::unexpected(std::move(blocks.error()));
  out->blocks = std::move(*blocks);
  return out;
}

Res<doc::Row> row(const wm::Row& src, ImportContext& cx) {
  wm::Row shell;
  shell.props = src.props;
  shell.controls = src.controls;
  auto out = shared_model_convert<doc::Row>(shell);
  if (!out) return out;
  out->cells.reserve(src.cells.size());
  for (const wm::Cell& c : src.cells) {
    auto converted = cell(c, cx);
    if (!converted) return std::unexpected(std::move(converted.error()));
    out->cells.push_back(std::move(*converted));
  }
  return out;
}

Res<doc::Table> table(const wm::Table& src, ImportContext& cx) {
  wm::Table shell;
  shell.props = src.props;
  shell.controls = src.controls;
  auto out = shared_model_convert<doc::Table>(shell);
  if (!out) return out;
  out->grid = src.grid;
  out->rows.reserve(src.rows.size());
  for (const wm::Row& r : src.rows) {
    auto converted = row(r, cx);
    if (!converted) return std::unexpected(std::move(converted.error()));
    out->rows.push_back(std::move(*converted));
  }
  return out;
}

// The members of a nested group move into the outermost group: a member at (x, y) of a group
// placed at (gx, gy) goes to (gx + sx*x, gy + sy*y), where sx = w / ch_w (1 when ch_w is 0) and
// sy likewise; links are dropped.
loom::Result<void, DocxError> flatten_group(const wm::ObjGroup& group, float gx, float gy, float outer_sx,
                                            float outer_sy, uint32_t depth, std::vector<doc::object::GroupChild>& out,
                                            ImportContext& cx) {
  if (depth > kMaxGroupNesting) return std::unexpected(DocxError::conversion("recursion limit exceeded"));
  for (const wm::GroupChild& child : group.children) {
    const float x = gx + outer_sx * child.x;
    const float y = gy + outer_sy * child.y;
    if (const auto* inner = child.obj.get_if<wm::ObjGroup>()) {
      const float sx = inner->ch_w > 0 ? inner->w / inner->ch_w : 1.0f;
      const float sy = inner->ch_h > 0 ? inner->h / inner->ch_h : 1.0f;
      auto r = flatten_group(*inner, x, y, outer_sx * sx, outer_sy * sy, depth + 1, out, cx);
      if (!r) return r;
      continue;
    }
    auto obj = shared_model_convert<doc::InlineObject>(child.obj);
    if (!obj) return std::unexpected(std::move(obj.error()));
    out.push_back(doc::object::GroupChild{x, y, std::move(*obj)});
  }
  return {};
}

Res<doc::InlineObject> object(const wm::InlineObject& src, ImportContext& cx) {
  const auto* group = src.get_if<wm::ObjGroup>();
  if (!group) return shared_model_convert<doc::InlineObject>(src);
  // The group itself without members crosses by JSON; its members are flattened.
  wm::ObjGroup shell;
  shell.w = group->w;
  shell.h = group->h;
  shell.float_ = group->float_;
  shell.ch_w = group->ch_w;
  shell.ch_h = group->ch_h;
  shell.canvas = group->canvas;
  auto out = shared_model_convert<doc::InlineObject>(wm::InlineObject(std::move(shell)));
  if (!out) return out;
  auto* g = out->get<doc::object::Group>();
  if (!g) return std::unexpected(DocxError::conversion("a group did not convert to a group"));
  auto r = flatten_group(*group, 0, 0, 1, 1, 1, g->children, cx);
  if (!r) return std::unexpected(std::move(r.error()));
  return out;
}

}  // namespace

Res<doc::Block> convert_block_import(const wm::Block& src, ImportContext& cx) {
  if (const auto* p = src.para()) {
    auto r = paragraph(*p, cx);
    if (!r) return std::unexpected(std::move(r.error()));
    return doc::Block(std::move(*r));
  }
  auto r = table(*src.table(), cx);
  if (!r) return std::unexpected(std::move(r.error()));
  return doc::Block(std::move(*r));
}

Res<doc::Blocks> collect_blocks_import(const wm::BlockList& src, ImportContext& cx) {
  doc::Blocks out;
  for (const wm::BlockRef& b : src) {
    auto r = convert_block_import(*b, cx);
    if (!r) return std::unexpected(std::move(r.error()));
    out.push_back(doc::share(std::move(*r)));
  }
  return out;
}

Res<std::vector<doc::InlineObject>> collect_objects_import(const std::vector<wm::InlineObject>& src,
                                                          ImportContext& cx) {
  std::vector<doc::InlineObject> out;
  out.reserve(src.size());
  for (const wm::InlineObject& o : src) {
    auto r = object(o, cx);
    if (!r) return std::unexpected(std::move(r.error()));
    out.push_back(std::move(*r));
  }
  return out;
}

Res<std::map<uint32_t, doc::Part>> collect_parts_import(const std::map<uint32_t, wm::Part>& src, ImportContext& cx) {
  std::map<uint32_t, doc::Part> out;
  for (const auto& [id, part] : src) {
    wm::Part shell;
    shell.kind = part.kind;
    shell.body = part.body;
    auto converted = shared_model_convert<doc::Part>(shell);
    if (!converted) return std::unexpected(std::move(converted.error()));
    auto blocks = collect_blocks_import(part.blocks, cx);
    if (!blocks) return std::unexpected(std::move(blocks.error()));
    converted->blocks = std::move(*blocks);
    out.emplace_hint(out.end(), id, std::move(*converted));
  }
  return out;
}

Res<std::vector<doc::BuildingBlock>> collect_building_blocks_import(const std::vector<wm::BuildingBlock>& src,
                                                                   ImportContext& cx) {
  std::vector<doc::BuildingBlock> out;
  out.reserve(src.size());
  for (const wm::BuildingBlock& entry : src) {
    wm::BuildingBlock shell = entry;
    shell.blocks = {};
    auto converted = shared_model_convert<doc::BuildingBlock>(shell);
    if (!converted) return std::unexpected(std::move(converted.error()));
    auto blocks = collect_blocks_import(entry.blocks, cx);
    if (!blocks) return std::unexpected(std::move(blocks.error()));
    converted->blocks = std::move(*blocks);
    out.push_back(std::move(*converted));
  }
  return out;
}

}  // namespace penloom::docx::detail
