// Alternative-format chunks (`w:altChunk`): a chunk that is itself a WordprocessingML package
// is read as a nested document and its body appended to the host story. Nested reads draw on
// the host's budgets (chunks, chunk bytes, XML elements and the container's expansion budget),
// so nesting cannot multiply what a file may cost. Other formats have no importer here and are
// left out with a warning.
#include <fmt/format.h>

#include "loom/base/log.hpp"
#include "loom/docx/values.hpp"
#include "read_internal.hpp"

namespace loom::docx::read {

namespace {

constexpr std::string_view kChunkTarget = "loom_docx::read::chunk";
// The package itself and at most four levels of chunks inside it are read.
constexpr uint8_t kMaxChunkDepth = 3;

void warn(std::string message) { log::warn(kChunkTarget, message); }

// Moves the chunk's stories into the host and points the chunk's references at their new ids.
wm::BlockList adopt(Reader& r, wm::WordDocument& chunk) {
  std::map<uint32_t, uint32_t> part_ids, comment_ids;
  for (auto& [id, part] : chunk.parts) {
    if (r.story_parts >= kDocxMaxStoryParts) break;
    ++r.story_parts;
    part_ids[id] = r.doc.add_part_id(part.kind, part.blocks);
  }
  for (auto& [id, comment] : chunk.comments) {
    const auto number = static_cast<uint32_t>(r.doc.comments.empty() ? 0 : r.doc.comments.rbegin()->first + 1);
    comment_ids[id] = number;
    wm::Comment c = comment;
    if (auto it = part_ids.find(c.part); it != part_ids.end()) c.part = it->second;
    r.doc.comments[number] = std::move(c);
  }
  const auto revision_base = static_cast<uint32_t>(r.doc.revisions.size());
  for (auto& rev : chunk.revisions) r.doc.revisions.push_back(rev);
  for (auto& [name, bytes] : chunk.media)
    if (!r.doc.media.contains(name)) r.doc.media.insert_or_assign(name, bytes);

  auto fix = [&](wm::Paragraph& p) {
    p.section = nullptr;  // a chunk never adds a section to its host
    for (auto& obj : p.objects) {
      if (auto* n = obj.get_if<wm::ObjNoteRef>()) {
        if (auto it = part_ids.find(n->id); it != part_ids.end()) n->id = it->second;
      } else if (auto* s = obj.get_if<wm::ObjShape>()) {
        if (s->story) {
          auto it = part_ids.find(*s->story);
          s->story = it != part_ids.end() ? std::optional<uint32_t>(it->second) : std::nullopt;
        }
      } else if (auto* cs = obj.get_if<wm::ObjCommentStart>()) {
        if (auto it = comment_ids.find(cs->id); it != comment_ids.end()) cs->id = it->second;
      } else if (auto* ce = obj.get_if<wm::ObjCommentEnd>()) {
        if (auto it = comment_ids.find(ce->id); it != comment_ids.end()) ce->id = it->second;
      }
    }
    if (revision_base == 0) return;
    bool touched = false;
    for (const auto& run : p.runs) touched |= run.props->ins.has_value() || run.props->del.has_value();
    if (!touched) return;
    for (auto& run : p.runs) {
      if (!run.props->ins && !run.props->del) continue;
      auto& props = run.props.edit();
      if (props.ins) *props.ins += revision_base;
      if (props.del) *props.del += revision_base;
    }
  };
  for (std::size_t i = 0; i < chunk.body.size(); ++i) wm::for_each_paragraph_mut(chunk.body.make_mut(i), fix);
  for (const auto& [old_id, new_id] : part_ids) {
    auto& blocks = r.doc.parts[new_id].blocks;
    for (std::size_t i = 0; i < blocks.size(); ++i) wm::for_each_paragraph_mut(blocks.make_mut(i), fix);
  }
  return chunk.body;
}

}  // namespace

void read_alt_chunk(Reader& r, xml::XmlElement chunk, const opc::OpcRels& rels, std::vector<wm::BlockRef>& out,
                    uint64_t depth) {
  if (!r.package) return;
  const auto id = docx_xml_attr(chunk, "r:id");
  if (!id) return;
  const auto* rel = opc::opc_rels_by_id(rels, *id);
  if (!rel || rel->external || !docx_same_part_name(rel->rel_type, "aFChunk")) return;
  const auto stored = opc::opc_find_part(r.package->package, rel->target_part);
  const opc::PartBytes* bytes = stored ? r.package->package.part(*stored) : nullptr;
  if (!bytes) {
    warn(fmt::format("docx: alternative format chunk {} is missing", rel->target_part));
    return;
  }
  const auto& data = **bytes;
  if (r.limits.chunksLeft == 0 || r.limits.chunkBytesLeft < data.size()) {
    warn("docx: more than 256 alternative format chunks or 536870912 bytes of them; the rest are left out");
    return;
  }
  --r.limits.chunksLeft;
  r.limits.chunkBytesLeft -= data.size();
  if (!r.content_types) r.content_types = opc::opc_read_content_types(r.package->package);
  const std::string content_type(opc::opc_content_type(*r.content_types, rel->target_part).value_or(""));
  const auto no_document = [&] {
    warn(fmt::format("docx: alternative format chunk {} ({}) is in a format Penloom can't bring in", rel->target_part,
                     content_type));
  };
  const bool is_zip = data.size() > 3 && data.data()[0] == 'P' && data.data()[1] == 'K' && data.data()[2] == 3 &&
                      data.data()[3] == 4;
  if (!is_zip) {
    if (!r.limits.importer) return no_document();
    auto imported = r.limits.importer->import(
        ChunkInput{content_type, rel->target_part, std::span<const uint8_t>(data.data(), data.size())});
    if (!imported) return no_document();
    wm::BlockList blocks = adopt(r, *imported);
    for (const auto& block : blocks) out.push_back(block);
    return;
  }
  if (r.limits.chunkDepth > kMaxChunkDepth) {
    warn("docx: alternative format chunks nest deeper than 4; the inner ones are left out");
    return no_document();
  }
  opc::OpcReadLimits limits = docx_package_limits();
  limits.max_read_bytes = r.limits.chunkBytesLeft;
  limits.max_charged_bytes = r.limits.chunkBytesLeft;
  // The nested package draws on the container's expansion budget as well as its own.
  auto opened = opc::opc_read_package(std::span<const uint8_t>(data.data(), data.size()), limits,
                                      r.package->package.budget());
  if (!opened) {
    warn("docx: unreadable nested document chunk: " + opened.error().message());
    return no_document();
  }
  uint64_t size = 0;
  for (const auto& [name, part] : opened->parts()) size += (*part).size();
  r.limits.chunkBytesLeft -= std::min(r.limits.chunkBytesLeft, size);
  const uint64_t elements = std::min(r.limits.chunkElementsLeft, r.package->elementsLeft);
  PackageBudget nested{std::move(*opened), elements, elements};
  DocxReadLimits inner = r.limits;
  inner.blockDepthBase = depth + 1;
  inner.chunkDepth = static_cast<uint8_t>(r.limits.chunkDepth + 1);
  auto result = docx_read_main(nested, inner);
  r.limits.chunkElementsLeft = nested.elementsLeft;
  const uint64_t spent = elements - std::min(elements, nested.elementsLeft);
  r.package->elementsLeft -= std::min(r.package->elementsLeft, spent);
  if (!result) {
    warn("docx: unreadable nested document chunk: " + result.error().message());
    return no_document();
  }
  r.limits.chunksLeft = result->chunksLeft;
  r.limits.chunkBytesLeft = result->chunkBytesLeft;
  r.limits.drawingItems = result->drawingItems;
  wm::BlockList blocks = adopt(r, result->document);
  for (const auto& block : blocks) out.push_back(block);
}

}  // namespace loom::docx::read
