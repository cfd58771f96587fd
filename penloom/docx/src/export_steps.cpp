// The export steps: the product's content into shared-model records.

#include <cmath>

#include "converters.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/document.hpp"
#include "penloom/doc/document_json.hpp"

namespace penloom::docx::detail {

namespace {

bool non_finite(const std::optional<float>& v) { return v && !std::isfinite(*v); }

// A run's properties: a set but non-finite size or spacing is written as 0 (the shared form
// refuses null there); equal formats become one shared record.
Res<loom::Shared<wm::CharProps>> char_props(const doc::CharProps& src, ExportContext& cx) {
  if (auto it = cx.run_formats.find(&src); it != cx.run_formats.end()) return it->second;
  const doc::CharProps* props = &src;
  doc::CharProps sane;
  if (non_finite(src.size) || non_finite(src.spacing)) {
    sane = src;
    if (non_finite(sane.size)) sane.size = 0.0f;
    if (non_finite(sane.spacing)) sane.spacing = 0.0f;
    props = &sane;
  }
  cx.scratch.clear();
  loom::json::to_compact(*props, cx.scratch);
  if (auto it = cx.formats.find(cx.scratch); it != cx.formats.end()) {
    cx.run_formats.emplace(&src, it->second);
    return it->second;
  }
  auto r = loom::json::from_text<wm::CharProps>(cx.scratch);
  if (!r) return std::unexpected(conversion_error(r.error()));
  loom::Shared<wm::CharProps> shared(std::move(*r));
  cx.formats.emplace(cx.scratch, shared);
  cx.run_formats.emplace(&src, shared);
  return shared;
}

// A paragraph mark's properties: they cross as they stand (only run formats are made finite).
Res<loom::Shared<wm::CharProps>> mark_props(const doc::CharProps& src, ExportContext& cx) {
  if (auto it = cx.mark_formats.find(&src); it != cx.mark_formats.end()) return it->second;
  cx.scratch.clear();
  loom::json::to_compact(src, cx.scratch);
  loom::Shared<wm::CharProps> shared;
  if (auto it = cx.formats.find(cx.scratch); it != cx.formats.end()) {
    shared = it->second;
  } else {
    auto r = loom::json::from_text<wm::CharProps>(cx.scratch);
    if (!r) return std::unexpected(conversion_error(r.error()));
    shared = loom::Shared<wm::CharProps>(std::move(*r));
    cx.formats.emplace(cx.scratch, shared);
  }
  cx.mark_formats.emplace(&src, shared);
  return shared;
}

// A paragraph's properties, converted once per distinct JSON text.
Res<wm::ParaProps> para_props(const doc::ParaProps& src, ExportContext& cx) {
  cx.scratch.clear();
  loom::json::to_compact(src, cx.scratch);
  if (auto it = cx.para_props.find(cx.scratch); it != cx.para_props.end()) return it->second;
  auto r = loom::json::from_text<wm::ParaProps>(cx.scratch);
  if (!r) return std::unexpected(conversion_error(r.error()));
  cx.para_props.emplace(cx.scratch, *r);
  return std::move(*r);
}

Res<wm::Paragraph> paragraph(const doc::Paragraph& src, ExportContext& cx) {
  wm::Paragraph out;
  out.text = src.text;
  out.runs.reserve(src.runs.size());
  for (const doc::Run& run : src.runs) {
    auto props = char_props(run.props.get(), cx);
    if (!props) return std::unexpected(std::move(props.error()));
    out.runs.push_back(wm::Run{run.len, std::move(*props)});
  }
  auto props = para_props(src.props, cx);
  if (!props) return std::unexpected(std::move(props.error()));
  out.props = std::move(*props);
  auto mark = mark_props(src.mark.get(), cx);
  if (!mark) return std::unexpected(std::move(mark.error()));
  out.mark = std::move(*mark);
  auto objects = collect_objects_export(src.objects, cx);
  if (!objects) return std::unexpected(std::move(objects.error()));
  out.objects = std::move(*objects);
  if (src.section) {
    auto section = shared_model_convert<wm::SectionProps>(*src.section);
    if (!section) return std::unexpected(std::move(section.error()));
    out.section = std::move(*section);
  }
  return out;
}

Res<wm::Cell> cell(const doc::Cell& src, ExportContext& cx) {
  doc::Cell shell;
  shell.props = src.props;
  shell.controls = src.controls;
  auto out = shared_model_convert<wm::Cell>(shell);
  if (!out) return out;
  auto blocks = collect_blocks_export(src.blocks, cx);
  if (!blocks) return std::unexpected(std::move(blocks.error()));
  out->blocks = std::move(*blocks);
  return out;
}

Res<wm::Row> row(const doc::Row& src, ExportContext& cx) {
  doc::Row shell;
  shell.props = src.props;
  shell.controls = src.controls;
  auto out = shared_model_convert<wm::Row>(shell);
  if (!out) return out;
  out->cells.reserve(src.cells.size());
  for (const doc::Cell& c : src.cells) {
    auto converted = cell(c, cx);
    if (!converted) return std::unexpected(std::move(converted.error()));
    out->cells.push_back(std::move(*converted));
  }
  return out;
}

Res<wm::Table> table(const doc::Table& src, ExportContext& cx) {
  doc::Table shell;
  shell.props = src.props;
  shell.controls = src.controls;
  auto out = shared_model_convert<wm::Table>(shell);
  if (!out) return out;
  out->grid = src.grid;
  out->rows.reserve(src.rows.size());
  for (const doc::Row& r : src.rows) {
    auto converted = row(r, cx);
    if (!converted) return std::unexpected(std::move(converted.error()));
    out->rows.push_back(std::move(*converted));
  }
  return out;
}

Res<wm::InlineObject> object(const doc::InlineObject& src, ExportContext& cx) {
  const auto* group = src.get<doc::object::Group>();
  if (!group) return shared_model_convert<wm::InlineObject>(src);
  doc::object::Group shell;
  shell.w = group->w;
  shell.h = group->h;
  shell.float_ = group->float_;
  shell.ch_w = group->ch_w;
  shell.ch_h = group->ch_h;
  shell.canvas = group->canvas;
  auto out = shared_model_convert<wm::InlineObject>(doc::InlineObject(std::move(shell)));
  if (!out) return out;
  auto* g = out->get_if<wm::ObjGroup>();
  if (!g) return std::unexpected(DocxError::conversion("a group did not convert to a group"));
  auto children = collect_group_children_export(group->children, cx);
  if (!children) return std::unexpected(std::move(children.error()));
  g->children = std::move(*children);
  return out;
}

}  // namespace

Res<wm::Block> convert_block_export(const doc::Block& src, ExportContext& cx) {
  if (const auto* p = src.para()) {
    auto r = paragraph(*p, cx);
    if (!r) return std::unexpected(std::move(r.error()));
    return wm::Block(std::move(*r));
  }
  auto r = table(*src.table(), cx);
  if (!r) return std::unexpected(std::move(r.error()));
  return wm::Block(std::move(*r));
}

Res<wm::BlockList> collect_blocks_export(const doc::Blocks& src, ExportContext& cx) {
  // Appended one by one: a list of references beside the tree would cost more than any record.
  wm::BlockList out;
  for (const doc::SharedBlock& b : src) {
    auto r = convert_block_export(*b, cx);
    if (!r) return std::unexpected(std::move(r.error()));
    out.push_back(wm::BlockRef::make(std::move(*r)));
  }
  return out;
}

Res<std::vector<wm::InlineObject>> collect_objects_export(const std::vector<doc::InlineObject>& src,
                                                         ExportContext& cx) {
  std::vector<wm::InlineObject> out;
  out.reserve(src.size());
  for (const doc::InlineObject& o : src) {
    auto r = object(o, cx);
    if (!r) return std::unexpected(std::move(r.error()));
    out.push_back(std::move(*r));
  }
  return out;
}

Res<std::vector<wm::GroupChild>> collect_group_children_export(const std::vector<doc::object::GroupChild>& src,
                                                              ExportContext& cx) {
  std::vector<wm::GroupChild> out;
  out.reserve(src.size());
  for (const doc::object::GroupChild& child : src) {
    auto r = object(child.obj, cx);
    if (!r) return std::unexpected(std::move(r.error()));
    out.push_back(wm::GroupChild{child.x, child.y, std::move(*r), std::nullopt});
  }
  return out;
}

Res<std::map<uint32_t, wm::Part>> collect_parts_export(const std::map<uint32_t, doc::Part>& src, ExportContext& cx) {
  std::map<uint32_t, wm::Part> out;
  for (const auto& [id, part] : src) {
    doc::Part shell;
    shell.kind = part.kind;
    shell.body = part.body;
    auto converted = shared_model_convert<wm::Part>(shell);
    if (!converted) return std::unexpected(std::move(converted.error()));
    auto blocks = collect_blocks_export(part.blocks, cx);
    if (!blocks) return std::unexpected(std::move(blocks.error()));
    converted->blocks = std::move(*blocks);
    out.emplace_hint(out.end(), id, std::move(*converted));
  }
  return out;
}

Res<std::vector<wm::BuildingBlock>> collect_building_blocks_export(const std::vector<doc::BuildingBlock>& src,
                                                                  ExportContext& cx) {
  std::vector<wm::BuildingBlock> out;
  out.reserve(src.size());
  for (const doc::BuildingBlock& entry : src) {
    doc::BuildingBlock shell = entry;
    shell.blocks = {};
    auto converted = shared_model_convert<wm::BuildingBlock>(shell);
    if (!converted) return std::unexpected(std::move(converted.error()));
    auto blocks = collect_blocks_export(entry.blocks, cx);
    if (!blocks) return std::unexpected(std::move(blocks.error()));
    converted->blocks = std::move(*blocks);
    out.push_back(std::move(*converted));
  }
  return out;
}

}  // namespace penloom::docx::detail
