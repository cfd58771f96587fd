// Opening pages, advancing columns, and finishing pages: vertical alignment, the footnote area
// with its separator and the splitting of notes that do not fit, headers and footers.

#include <algorithm>
#include <cmath>

#include "pass_state.hpp"

namespace penloom::layout {

namespace {

float fin(float v, float dflt = 0) { return std::isfinite(v) ? v : dflt; }
float gap_clamp(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1584.f) : 0.f; }

// min and max that pass over a NaN operand.
float nmin(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
float nmax(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

std::vector<PageItem> moved(const std::vector<PageItem>& items, float dx, float dy) {
  std::vector<PageItem> out = items;
  for (PageItem& it : out) layout_item_translate(it, dx, dy);
  return out;
}

// Lays the page's header and footer out and places them.
void place_header_footer(PassState& st, LaidOutPage& page, bool first_of_section) {
  const doc::SectionProps& s = *st.pb.section;
  if (st.pb.endless || view_kind(st.options) != ViewKind::print) return;
  const float w = text_width(s);
  const float x = fin(s.marginLeft) + fin(s.gutter);
  if (auto h = chosen_header(st, s, first_of_section, page.number, false)) {
    if (auto laid = layout_part(st, *h, w)) {
      page.header_part = h;
      page.header_items = moved(laid->items, x, gap_clamp(s.header));
    }
  }
  if (auto f = chosen_header(st, s, first_of_section, page.number, true)) {
    if (auto laid = layout_part(st, *f, w)) {
      page.footer_part = f;
      const float top = fin(s.pageH) - gap_clamp(s.footer) - laid->height;
      page.footer_items = moved(laid->items, x, top);
    }
  }
}

}  // namespace

float text_width(const doc::SectionProps& s) {
  return std::max(18.f, fin(s.pageW) - fin(s.marginLeft) - fin(s.marginRight) - fin(s.gutter));
}

float notes_height(const std::vector<LaidNote>& notes) {
  float h = 0;
  for (const LaidNote& n : notes) h += n.story.height;
  return h;
}

float separator_height(const PageBuilder& pb, const std::vector<LaidNote>& notes) {
  if (notes.empty()) return 0;
  const auto& sep = notes.front().continuation ? pb.continuation_separator : pb.note_separator;
  return sep ? sep->height : 12.f;
}

std::optional<uint32_t> chosen_header(const PassState& st, const doc::SectionProps& s, bool first_of_section,
                                      uint32_t number, bool footer) {
  const doc::HeaderSet& set = footer ? s.footers : s.headers;
  if (first_of_section && s.titlePage) return set.first;
  if (st.doc.settings.evenOddHeaders && number != kNoPageNumber && number % 2 == 0)
    return set.even ? set.even : set.default_;
  return set.default_;
}

float header_body_top(PassState& st, const doc::SectionProps& s, std::optional<uint32_t> header) {
  const float top = fin(s.marginTop, 72);
  if (top < 0) return std::abs(top);
  if (!header || view_kind(st.options) != ViewKind::print) return top;
  auto laid = layout_part(st, *header, text_width(s));
  if (!laid) return top;
  return nmax(top, gap_clamp(s.header) + laid->height + gap_clamp(s.headerGap));
}

void column_rules_begin(PassState& st, std::size_t first_block) {
  PageBuilder& pb = st.pb;
  const doc::SectionProps& s = *pb.section;
  pb.column_rules.reset();
  if (pb.endless || !s.columns.separator || s.columns.count <= 1 || pb.pages.empty()) return;
  std::vector<std::pair<float, float>> spans = pb.columns;
  std::sort(spans.begin(), spans.end());
  if (spans.size() < 2) return;
  ColumnRules r;
  for (std::size_t i = 0; i + 1 < spans.size(); ++i) {
    const float right = spans[i].first + spans[i].second;
    r.xs.push_back(fin(s.marginLeft) + fin(s.gutter) + (right + spans[i + 1].first) / 2);
  }
  r.page = pb.pages.size() - 1;
  r.first_block = first_block;
  r.top = pb.column_top;
  pb.column_rules = std::move(r);
}

void column_rules_finish(PassState& st) {
  PageBuilder& pb = st.pb;
  if (!pb.column_rules || pb.pages.empty() || pb.column_rules->page != pb.pages.size() - 1) {
    pb.column_rules.reset();
    return;
  }
  const ColumnRules r = *pb.column_rules;
  pb.column_rules.reset();
  LaidOutPage& page = pb.pages.back();
  float top = FLT_MAX, bottom = -FLT_MAX;
  for (const PageItem& it : page.items) {
    const doc::BlockPath* path = nullptr;
    if (const auto* p = it.get<item::Paragraph>(); p && p->story.is_body() && p->path.size() == 1) path = &p->path;
    if (const auto* c = it.get<item::CellRegion>(); c && c->story.is_body()) path = &c->path;
    if (!path || path->empty() || (*path)[0] < r.first_block) continue;
    const auto [t, b] = layout_item_vertical_span(it);
    if (!std::isfinite(t) || !std::isfinite(b)) continue;
    top = std::min(top, t);
    bottom = std::max(bottom, b);
  }
  if (top > bottom) return;
  const float from = std::max(top, r.top);
  const float to = std::min(std::max(pb.y, pb.deepest_y), bottom);
  if (to - from <= 0.5f) return;
  for (float x : r.xs) page.items.push_back(PageItem{item::Line{0.5f, x, from, x, to}});
}

void page_finish(PassState& st) {
  PageBuilder& pb = st.pb;
  if (pb.pages.empty()) return;
  column_rules_finish(st);
  LaidOutPage& page = pb.pages.back();
  const doc::SectionProps& s = *pb.section;
  // Vertical alignment of the body.
  const float a = pb.page_notes.empty() ? 0.f : separator_height(pb, pb.page_notes) + notes_height(pb.page_notes);
  const float room = std::max(0.f, pb.bottom - a - std::max(pb.y, pb.deepest_y));
  if (!pb.endless && room > 0) {
    const std::size_t from = std::min(pb.decoration_count, page.items.size());
    if (pb.pending_valign == doc::PageVAlign::center || pb.pending_valign == doc::PageVAlign::bottom) {
      const float dy = pb.pending_valign == doc::PageVAlign::center ? room * 0.5f : room;
      for (std::size_t i = from; i < page.items.size(); ++i) layout_item_translate(page.items[i], 0, dy);
    } else if (pb.pending_valign == doc::PageVAlign::justify && pb.columns.size() <= 1) {
      const std::size_t base = pb.section_item_starts.empty() ? 0 : pb.section_item_starts.back();
      const std::size_t count = page.items.size() > base ? page.items.size() - base : 0;
      std::vector<std::size_t> gaps;
      for (std::size_t b : pb.block_starts)
        if (b > pb.decoration_count && b < count) gaps.push_back(b);
      std::sort(gaps.begin(), gaps.end());
      gaps.erase(std::unique(gaps.begin(), gaps.end()), gaps.end());
      if (!gaps.empty()) {
        const float step = room / static_cast<float>(gaps.size());
        for (std::size_t p = 0; p < count; ++p) {
          const auto k = static_cast<std::size_t>(std::upper_bound(gaps.begin(), gaps.end(), p) - gaps.begin());
          if (k) layout_item_translate(page.items[base + p], 0, step * static_cast<float>(k));
        }
      }
    }
  }
  pb.pending_valign = doc::PageVAlign::top;
  if (pb.page_notes.empty()) return;
  // The footnote area.
  const float x0 = fin(s.marginLeft) + fin(s.gutter);
  const bool first_continues = pb.page_notes.front().continuation;
  const float sep = separator_height(pb, pb.page_notes);
  const float need = sep + notes_height(pb.page_notes);
  float content_bottom = pb.column_top;
  for (std::size_t i = pb.decoration_count; i < page.items.size(); ++i) {
    const PageItem& it = page.items[i];
    const bool body = (it.get<item::Paragraph>() && it.get<item::Paragraph>()->story.is_body()) ||
                      (it.get<item::CellRegion>() && it.get<item::CellRegion>()->story.is_body());
    if (!body) continue;
    content_bottom = nmax(content_bottom, layout_item_vertical_span(it).second);
  }
  const float start = std::max(pb.content_limit, content_bottom);
  const bool fits = pb.bottom - start + kFit >= need;
  const float top = fits ? (pb.notes_beneath_text ? std::min(content_bottom, pb.bottom - need) : pb.bottom - need) : start;
  float o = top + sep;
  std::vector<std::pair<const LaidStory*, float>> placed;
  std::vector<LaidStory> pieces;  // owned first pieces of split notes
  pieces.reserve(1);
  std::optional<float> notice_at;
  std::vector<LaidNote> carried;
  const float notice_h = pb.continuation_notice ? pb.continuation_notice->height : 0.f;
  for (std::size_t i = 0; i < pb.page_notes.size(); ++i) {
    LaidNote& n = pb.page_notes[i];
    if (fits || n.story.height <= pb.bottom - o + kFit) {
      placed.emplace_back(&n.story, o);
      o += n.story.height;
      continue;
    }
    const float room_for = pb.bottom - o - notice_h + kFit;
    float cut = -1;
    for (float c : n.story.cuts)
      if (c <= room_for && c > 0 && c < n.story.height) cut = std::max(cut, c);
    if (cut < 0) {
      if (!placed.empty()) {
        for (std::size_t k = i; k < pb.page_notes.size(); ++k) carried.push_back(std::move(pb.page_notes[k]));
        break;
      }
      // The first note of the page: the first line break that fits, else the first one.
      for (float c : n.story.cuts)
        if (c > 0 && c < n.story.height) {
          if (cut < 0) cut = c;
          if (c <= pb.bottom - o + kFit) cut = std::max(cut, c);
        }
      if (cut < 0) {
        placed.emplace_back(&n.story, o);
        o += n.story.height;
        continue;
      }
    }
    auto [head, rest] = split_story(n.story, cut);
    pieces.push_back(std::move(head));
    placed.emplace_back(&pieces.back(), o);
    o += pieces.back().height;
    notice_at = o;
    o += notice_h;
    carried.push_back(LaidNote{std::move(rest), n.part, true});
    for (std::size_t k = i + 1; k < pb.page_notes.size(); ++k) carried.push_back(std::move(pb.page_notes[k]));
    break;
  }
  float shift = 0;
  if (!fits && !pb.notes_beneath_text) shift = std::max(0.f, pb.bottom - o);
  const float t = top + shift;
  const auto& chosen = first_continues ? pb.continuation_separator : pb.note_separator;
  if (!chosen) {
    const float len = first_continues ? text_width(s) : 144.f;
    page.items.push_back(PageItem{item::Line{0.5f, x0, t + 6, x0 + len, t + 6}});
  } else {
    for (PageItem it : chosen->items) {
      layout_item_translate(it, x0, t);
      page.items.push_back(std::move(it));
    }
  }
  for (const auto& [story, y] : placed)
    for (PageItem it : story->items) {
      layout_item_translate(it, x0, y + shift);
      page.items.push_back(std::move(it));
    }
  if (notice_at && pb.continuation_notice)
    for (PageItem it : pb.continuation_notice->items) {
      layout_item_translate(it, x0, *notice_at + shift);
      page.items.push_back(std::move(it));
    }
  pb.page_notes.clear();
  for (LaidNote& n : carried) pb.carried_notes.push_back(std::move(n));
}

void page_begin(PassState& st, std::size_t first_block, float top) {
  page_finish(st);
  PageBuilder& pb = st.pb;
  pb.exclusions.clear();
  const doc::SectionProps& s = *pb.section;
  const bool first_of_section = st.section_first_page_pending;
  st.section_first_page_pending = false;
  pb.notes_beneath_text = st.doc.note_props(s, false).pos == doc::NotePos::beneathText;
  if (s.lineNumbers && s.lineNumbers->restart == doc::LineNumberRestart::page) pb.line_number = 0;
  if (pb.restart_numbering) {
    pb.page_number = *pb.restart_numbering;
    pb.restart_numbering.reset();
  } else if (pb.page_number != kNoPageNumber) {
    pb.page_number += 1;
  }
  const float page_h = pb.endless ? kEndlessPageHeight : fin(s.pageH, 792);
  const float mb = fin(s.marginBottom, 72);
  if (pb.endless) pb.bottom = kEndlessBottom;
  else if (mb < 0) pb.bottom = page_h - std::abs(mb);
  else pb.bottom = nmin(page_h - mb, nmax(pb.footer_limit - gap_clamp(s.footerGap), top + 36));
  pb.footer_floor = nmin(page_h - std::abs(mb), pb.footer_limit);
  pb.block_starts.clear();
  pb.pending_valign = s.valign;
  LaidOutPage page;
  page.sections.emplace_back(pb.section_index, pb.section);
  page.section = pb.section_index;
  page.first_block = first_block;
  page.width = fin(s.pageW, 612);
  page.height = page_h;
  page.number = pb.page_number;
  page.number_format = pb.page_format;
  page.body_x = fin(s.marginLeft) + fin(s.gutter);
  page.body_y = fin(top);
  page.body_w = text_width(s);
  page.body_h = fin(std::max(36.f, pb.bottom - top));
  pb.decoration_count = 0;
  pb.pages.push_back(std::move(page));
  if (!pb.endless && s.pageBorders) {
    // A frame of the page borders: their spaces from the page edge, 24 points for a side without one.
    const auto inset = [](const std::optional<doc::Border>& b) {
      return b && std::isfinite(b->space) ? b->space : 24.f;
    };
    const doc::Borders& b = *s.pageBorders;
    const float l = inset(b.left), t = inset(b.top);
    const float r = fin(s.pageW) - inset(b.right), bt = page_h - inset(b.bottom);
    std::vector<PageItem>& items = pb.pages.back().items;
    if (b.top) items.push_back(PageItem{item::Line{b.top->width, l, t, r, t}});
    if (b.left) items.push_back(PageItem{item::Line{b.left->width, l, t, l, bt}});
    if (b.bottom) items.push_back(PageItem{item::Line{b.bottom->width, l, bt, r, bt}});
    if (b.right) items.push_back(PageItem{item::Line{b.right->width, r, t, r, bt}});
    pb.decoration_count = items.size();
  }
  st.fields.page = static_cast<int32_t>(pb.page_number);
  st.fields.page_format = pb.page_format;
  st.fields.styleref = StyleRefLocation{StyleRefLocation::Kind::before_page, first_block, 0};
  place_header_footer(st, pb.pages.back(), first_of_section);
  pb.section_item_starts.push_back(0);
  pb.column_index = 0;
  pb.columns = s.column_spans();
  if (pb.columns.empty()) pb.columns.emplace_back(0.f, text_width(s));
  pb.column_top = pb.y = top;
  pb.content_limit = pb.bottom;
  if (!pb.endless && !pb.carried_notes.empty()) {
    pb.page_notes = std::move(pb.carried_notes);
    pb.carried_notes.clear();
  }
  pb.deepest_y = top;
  if (!pb.page_notes.empty())
    pb.content_limit = pb.bottom - (separator_height(pb, pb.page_notes) + notes_height(pb.page_notes));
  if (pb.height_limit && pb.height_limit->first == pb.pages.size() - 1)
    pb.content_limit = std::min(pb.content_limit, pb.column_top + pb.height_limit->second);
  st.prev_para.reset();
  column_rules_begin(st, first_block);
}

void page_next_column(PassState& st, std::size_t first_block, float top) {
  PageBuilder& pb = st.pb;
  if (pb.column_index + 1 < pb.columns.size()) {
    pb.deepest_y = std::max(pb.deepest_y, pb.y);
    pb.column_index += 1;
    pb.y = pb.column_top;
    return;
  }
  page_begin(st, first_block, top);
}

}  // namespace penloom::layout
