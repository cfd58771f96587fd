// The session's layouts: the two-slot cache of the active document's view, fresh layouts for
// output, and the answers derived from a layout.

#include <algorithm>
#include <cmath>

#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

layout::LayoutOptions options_for(const ViewState& view, const std::pair<std::string, std::string>& title) {
  layout::LayoutOptions o;
  const ViewMode mode = view.read_mode ? ViewMode::read : view.mode;
  switch (mode) {
    case ViewMode::print: o.view = static_cast<uint8_t>(layout::ViewKind::print); break;
    case ViewMode::web: o.view = static_cast<uint8_t>(layout::ViewKind::web); break;
    case ViewMode::draft: o.view = static_cast<uint8_t>(layout::ViewKind::draft); break;
    case ViewMode::read: o.view = static_cast<uint8_t>(layout::ViewKind::reading); break;
    case ViewMode::outline: o.view = static_cast<uint8_t>(layout::ViewKind::outline); break;
  }
  o.page_width = static_cast<float>(mode == ViewMode::read ? view.read_width : view.web_width);
  o.page_height = static_cast<float>(view.read_height);
  if (mode == ViewMode::outline) {
    o.outline_levels = view.outline_state.shown_levels;
    o.outline_collapsed = view.outline_state.collapsed;
  }
  o.show_hidden = view.display.hidden_text;
  o.show_field_codes = view.display.field_codes;
  o.markup_balloons = view.display.markup_balloons;
  o.numerals = view.display.context_numerals ? 2 : 0;
  o.file_name = title.first;
  o.file_path = title.second;
  return o;
}

}  // namespace

layout::LayoutOptions Session::layout_options() const { return options_for(cur.view, document_title()); }

std::shared_ptr<const layout::LaidOutDocument> Session::layout() {
  const LayoutKey key = layout_key();
  auto& slots = cur.layout_slots;
  if (slots[0] && layout_keys_match(slots[0]->key, key)) return slots[0]->layout;
  if (slots[1] && layout_keys_match(slots[1]->key, key)) {
    std::swap(slots[0], slots[1]);
    return slots[0]->layout;
  }
  if (!cur.layout_context) cur.layout_context = std::make_shared<layout::LayoutContext>(layout::layout_context_new());
  auto laid = std::make_shared<const layout::LaidOutDocument>(
      layout::layout_document(cur.doc, *cur.layout_context, layout_options()));
  std::optional<DocState::LayoutSlot> old = std::move(slots[0]);
  slots[1].reset();
  if (old && old->key.revision == key.revision && old->key.proofing_generation == key.proofing_generation)
    slots[1] = std::move(old);
  slots[0] = DocState::LayoutSlot{key, laid};
  return laid;
}

std::shared_ptr<const layout::LaidOutDocument> Session::layout_for_output(const doc::Document& document, bool markup,
                                                                          bool printing) const {
  (void)printing;
  layout::LayoutOptions o = options_for(cur.view, document_title());
  // Output is always paged as printed.
  o.view = static_cast<uint8_t>(layout::ViewKind::print);
  o.markup_balloons = markup;
  layout::LayoutContext ctx = layout::layout_context_new();
  return std::make_shared<const layout::LaidOutDocument>(layout::layout_document(document, ctx, o));
}

void Session::invalidate_render_caches() {
  cur.layout_slots[0].reset();
  cur.layout_slots[1].reset();
  if (cur.layout_context) *cur.layout_context = layout::layout_context_new();
}

std::pair<bool, bool> Session::hidden_text_flags() const {
  return {cur.view.display.hidden_text, cur.view.display.field_codes};
}

float Session::available_width_at(const Pos& pos) {
  float narrowest = 4000;
  for (const auto& [last, s] : cur.doc.section_ends()) {
    const float w = s.pageW - s.marginLeft - s.marginRight - s.gutter;
    narrowest = std::min(narrowest, std::isfinite(w) ? std::max(w, 18.f) : 18.f);
  }
  const float fallback = std::clamp(narrowest, 36.f, 4000.f);
  const bool paged = !cur.view.read_mode && cur.view.mode == ViewMode::print;
  const std::shared_ptr<const layout::LaidOutDocument> laid =
      paged ? layout() : layout_for_output(cur.doc, false, false);
  auto it = laid->block_index.find(layout::StoryPathKey{pos.story, pos.path});
  if (it == laid->block_index.end()) return fallback;
  float widest = 0;
  for (auto [page, index] : it->second) {
    const auto* p = laid->pages[page].items[index].get<layout::item::Paragraph>();
    if (p && p->layout->width >= 1) widest = std::max(widest, p->layout->width);
  }
  return widest >= 1 ? widest : fallback;
}

}  // namespace penloom::engine
