// The flow import's entry and frame, block lists and list runs, list definitions, revision
// records and comment keys.
#include <algorithm>
#include <set>

#include "loom/flow/lists.hpp"
#include "loom/flow/from_wordmodel.hpp"
#include "loom/flow/text.hpp"
#include "loom/flow/to_wordmodel.hpp"

namespace loom::flow {

namespace {

constexpr std::string_view kRevisionKinds[3] = {"insert", "delete", "format"};
constexpr std::size_t kMaxTextBoxes = 10000;

uint8_t revision_kind_code(std::string_view kind) {
  for (uint8_t i = 0; i < 3; ++i)
    if (kRevisionKinds[i] == kind) return i;
  return 255;
}

wm::Style code_style() {
  wm::Style s;
  s.id = "Code";
  s.name = "Code";
  s.kind = wm::StyleKind::Paragraph;
  s.basedOn = "Normal";
  s.para.spaceBefore = 0;
  s.para.spaceAfter = 0;
  s.para.lineSpacing = wm::LineSpacing{wm::LineSpacingRule::Multiple, 1.0f};
  s.chr.font = std::string("Courier New");
  s.chr.size = 10;
  return s;
}

void resolve_chains(FlowImportContext& ctx) {
  wm::WordDocument& doc = *ctx.document;
  std::set<uint32_t> claimed;
  for (const auto& [h, name] : ctx.chain_requests) {
    auto it = ctx.text_box_names.find(name);
    if (it == ctx.text_box_names.end() || it->second == h || claimed.contains(it->second)) continue;
    claimed.insert(it->second);
    if (auto p = doc.parts.find(h); p != doc.parts.end()) p->second.body.next = it->second;
  }
  // A chain that closes on itself is cut where a walk first comes back.
  for (const auto& [name, m] : ctx.text_box_names) {
    std::set<uint32_t> visited;
    uint32_t cur = m;
    for (;;) {
      auto p = doc.parts.find(cur);
      if (p == doc.parts.end() || !p->second.body.next) break;
      if (!visited.insert(cur).second || visited.size() > kMaxTextBoxes) {
        p->second.body.next.reset();
        break;
      }
      cur = *p->second.body.next;
    }
  }
}

}  // namespace

FlowImportContext flow_import_context_new(wm::WordDocument& doc, const FlowBlocks& blocks) {
  FlowImportContext ctx;
  ctx.document = &doc;
  for (std::size_t i = 0; i < doc.revisions.size(); ++i) {
    const auto& r = doc.revisions[i];
    if (!r.move_name.empty()) continue;
    ctx.revision_index.emplace(std::make_tuple(revision_kind_code(r.kind), r.author, r.date, std::nullopt),
                               static_cast<uint32_t>(std::min<std::size_t>(i, UINT32_MAX)));
  }
  ctx.bookmarks_with_end = flow_closed_bookmarks(blocks);
  return ctx;
}

wm::WordDocument flow_to_wordmodel(const FlowDocument& flow) { return flow_import_blocks(flow, wm::SectionProps{}); }

wm::WordDocument flow_import_blocks(const FlowDocument& flow, wm::SectionProps section) {
  wm::WordDocument doc;
  doc.last_section = std::move(section);
  doc.numbering = Arc<wm::Numbering>::make();
  if (flow_blocks_have_kind(flow.blocks, FlowParaKind::Code, 0, 0)) wm::wordmodel_style_sheet_upsert(doc.styles_mut(), code_style());
  FlowImportContext ctx = flow_import_context_new(doc, flow.blocks);
  std::vector<wm::BlockRef> body = flow_convert_blocks(ctx, flow.blocks, 0);
  doc.body.assign(body);
  resolve_chains(ctx);
  doc.core.title = flow.title;
  doc.core.creator = flow.author;
  doc.core.subject = flow.subject;
  doc.core.keywords = flow.keywords;
  doc.core.description = flow.description;
  doc.core.created = flow.created;
  doc.ensure_trailing_paragraphs();
  return doc;
}

std::vector<wm::BlockRef> flow_blocks_for_document(wm::WordDocument& doc, const FlowBlocks& blocks) {
  FlowImportContext ctx = flow_import_context_new(doc, blocks);
  std::vector<wm::BlockRef> out = flow_convert_blocks(ctx, blocks, 0);
  if (out.empty()) out.push_back(wm::make_block(wm::Paragraph()));
  return out;
}

namespace {

bool is_continuation(const FlowParagraph& p) {
  return !p.list && (p.kind == FlowParaKind::Normal || p.kind == FlowParaKind::Heading) && p.list_continuation;
}

}  // namespace

std::vector<wm::BlockRef> flow_convert_blocks(FlowImportContext& ctx, const FlowBlocks& blocks, std::size_t depth) {
  // Pass 1: every item of each named list in this block list.
  std::map<uint32_t, std::vector<FlowListInfo>> named;
  for (const auto& b : blocks)
    if (const auto* p = b.para(); p && p->list && p->list->num_id != 0) named[p->list->num_id].push_back(*p->list);
  std::vector<wm::BlockRef> out;
  for (std::size_t i = 0; i < blocks.size();) {
    const FlowBlock& b = blocks[i];
    if (const auto* t = b.table()) {
      if (depth > 7) {
        for (const auto& row : t->rows)
          for (const auto& cell : row.cells) {
            auto inner = flow_convert_blocks(ctx, cell.blocks, 8);
            for (auto& x : inner) out.push_back(std::move(x));
          }
      } else if (auto tt = flow_convert_table(ctx, *t, depth)) {
        out.push_back(wm::make_block(std::move(*tt)));
      }
      ++i;
      continue;
    }
    const FlowParagraph& p = *b.para();
    if (!p.list) {
      out.push_back(flow_convert_paragraph(ctx, p, false, 0));
      ++i;
      continue;
    }
    // A run of one list: its items, and continuation paragraphs between them.
    const uint32_t u = p.list->num_id;
    std::optional<bool> level0_ordered;
    if (p.list->level == 0) level0_ordered = p.list->ordered;
    std::vector<FlowListInfo> items{*p.list};
    std::size_t end = i + 1;
    for (; end < blocks.size(); ++end) {
      const FlowParagraph* q = blocks[end].para();
      if (!q) break;
      if (q->list) {
        if (q->list->num_id != u) break;
        if (u == 0 && q->list->level == 0) {
          if (level0_ordered && *level0_ordered != q->list->ordered) break;
          level0_ordered = q->list->ordered;
        }
        items.push_back(*q->list);
      } else if (!is_continuation(*q)) {
        break;
      }
    }
    uint32_t f;
    if (u != 0 && ctx.list_numbering.contains(u)) {
      f = ctx.list_numbering[u];
    } else if (u != 0) {
      auto it = named.find(u);
      std::vector<FlowListInfo> all = it != named.end() ? std::move(it->second) : items;
      if (it != named.end()) named.erase(it);
      f = flow_list_numbering(*ctx.document, ctx.numbering_ids, all);
      ctx.list_numbering[u] = f;
    } else {
      f = flow_list_numbering(*ctx.document, ctx.numbering_ids, items);
    }
    for (std::size_t k = i; k < end; ++k) out.push_back(flow_convert_paragraph(ctx, *blocks[k].para(), true, f));
    i = end;
  }
  return out;
}

uint32_t flow_list_numbering(wm::WordDocument& doc, FlowNumberingIds& ids, const std::vector<FlowListInfo>& items) {
  std::array<uint8_t, 9> kinds;
  kinds.fill(2);
  std::array<std::optional<uint32_t>, 9> starts;
  std::array<const FlowListInfo*, 9> level_items{};
  for (const auto& it : items) {
    const unsigned L = std::min<unsigned>(it.level, 8);
    if (kinds[L] != 2) continue;
    kinds[L] = it.ordered ? 1 : 0;
    starts[L] = it.start;
    level_items[L] = &it;
  }
  const uint8_t default_kind = !items.empty() && items.front().ordered ? 1 : 0;
  std::vector<wm::Level> levels =
      flow_list_levels(kinds, default_kind, flow_numbered_levels(), flow_bullet_levels(), starts, level_items);
  wm::Numbering& n = doc.numbering_mut();
  // Definitions are only ever appended during an import; a shorter list means another owner
  // replaced them, so the scan starts over.
  if (n.abstracts.size() < ids.abstracts_seen || n.nums.size() < ids.nums_seen) ids = FlowNumberingIds{};
  for (std::size_t k = ids.abstracts_seen; k < n.abstracts.size(); ++k)
    ids.next_abstract = std::max(ids.next_abstract, n.abstracts[k].id + 1);
  for (std::size_t k = ids.nums_seen; k < n.nums.size(); ++k) ids.next_num = std::max(ids.next_num, n.nums[k].id + 1);
  const uint32_t abs_id = ids.next_abstract;
  const uint32_t num_id = ids.next_num == 0 ? 1 : ids.next_num;
  n.abstracts.push_back(wm::AbstractNum{abs_id, {}, std::move(levels)});
  n.nums.push_back(wm::Num{num_id, abs_id, {}});
  ids.abstracts_seen = n.abstracts.size();
  ids.nums_seen = n.nums.size();
  ids.next_abstract = std::max(ids.next_abstract, abs_id + 1);
  ids.next_num = std::max(ids.next_num, num_id + 1);
  return num_id;
}

uint32_t flow_revision_index(FlowImportContext& ctx, uint8_t kind, const FlowRevisionMark& mark) {
  std::optional<uint32_t> id;
  if (mark.known) id = mark.revision;
  auto key = std::make_tuple(kind, mark.author, mark.date, id);
  if (auto it = ctx.revision_index.find(key); it != ctx.revision_index.end()) return it->second;
  auto& revs = ctx.document->revisions;
  const uint32_t pos = static_cast<uint32_t>(std::min<std::size_t>(revs.size(), UINT32_MAX));
  wm::Revision r;
  r.kind = std::string(kRevisionKinds[std::min<uint8_t>(kind, 2)]);
  r.author = mark.author;
  r.date = mark.date;
  revs.push_back(std::move(r));
  ctx.revision_index.emplace(std::move(key), pos);
  return pos;
}

std::optional<uint32_t> flow_next_comment_key(const std::map<uint32_t, wm::Comment>& comments, uint32_t start) {
  if (comments.empty()) return start;
  const uint32_t largest = comments.rbegin()->first;
  if (largest < UINT32_MAX) return std::max(largest + 1, start);
  uint64_t candidate = start;
  for (auto it = comments.lower_bound(start); it != comments.end() && it->first == candidate; ++it) ++candidate;
  if (candidate > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(candidate);
}

}  // namespace loom::flow
