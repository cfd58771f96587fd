// Placing a body paragraph: space before and after with their collapsing rules, page break
// before, the keep rules with their look-ahead, line fitting with footnotes, widow and orphan
// control, hard page and column breaks, and line numbers.

#include <algorithm>
#include <cmath>

#include "float_place.hpp"
#include "paragraph_items.hpp"
#include "pass_state.hpp"
#include "table_layout.hpp"

namespace penloom::layout {

namespace {

float fin(float v, float dflt = 0) { return std::isfinite(v) ? v : dflt; }

// Following paragraphs the keep-with-next look-ahead measures, at most.
constexpr uint32_t kMaxKeepDepth = 8;
// Re-layouts of one paragraph for a new page number, at most.
constexpr uint32_t kMaxPageRelayouts = 64;

bool is_list_item(const ParaLines& l) { return l.props.numbering && l.props.numbering->num != 0; }

float column_width(const PassState& st) {
  const PageBuilder& pb = st.pb;
  return pb.column_index < pb.columns.size() ? pb.columns[pb.column_index].second : text_width(*pb.section);
}

bool at_page_body_top(const PassState& st) {
  const PageBuilder& pb = st.pb;
  return pb.y <= pb.column_top + kFit && !pb.pages.empty() && pb.column_top <= pb.pages.back().body_y + kFit;
}

// Moves to the next column or page.
void move_on(PassState& st, std::size_t block) { page_next_column(st, block, st.fresh_top); }

FieldContext page_fields(const PassState& st) {
  FieldContext f = st.fields;
  f.page = static_cast<int32_t>(st.pb.page_number);
  f.page_format = st.pb.page_format;
  f.styleref = StyleRefLocation{StyleRefLocation::Kind::in_body, st.current_block, 0};
  return f;
}

loom::Arc<ParaLines> lines_for(PassState& st, const doc::Paragraph& para, float width,
                               const std::optional<ListLabel>& label = std::nullopt) {
  loom::Arc<ParaLines> l = para_lines(st.ctx, st.doc, para, width, page_fields(st), st.line_options, label);
  if (l->page_count_fields && st.track_page_counts) st.page_count_fields_seen = true;
  return l;
}

const LaidNote& note_for(PassState& st, uint32_t part) {
  const auto width = static_cast<uint32_t>(text_width(*st.pb.section) * 8);
  const uint64_t key = (static_cast<uint64_t>(part) << 32) | width;
  auto it = st.notes_laid.find(key);
  if (it == st.notes_laid.end()) it = st.notes_laid.emplace(key, layout_note(st, part)).first;
  return it->second;
}

// Height the keep-with-next chain after `index` adds (the next paragraphs' first lines, or more).
float keep_next_height(PassState& st, std::size_t index, float width, uint32_t depth) {
  const std::size_t n = index + 1;
  if (n >= st.doc.body.size() || n > st.sections.back().last_block) return 0;
  const doc::Block& b = *st.doc.body[n];
  if (const doc::Table* t = b.table()) {
    if (t->props.float_) return 24;
    return table_leading_height(st, *t, n, column_width(st));
  }
  const doc::Paragraph& p = *b.para();
  const doc::Paragraph& cur = *st.doc.body[index]->para();
  loom::Arc<ParaLines> l = lines_for(st, p, width);
  const ParaLines& L = *l;
  float s = fin(L.props.spaceBefore);
  if (cur.props.style.value_or("Normal") == L.props.style && L.props.contextualSpacing) s = 0;
  const float total = L.height();
  if (depth >= kMaxKeepDepth || !L.props.keepNext || p.section) {
    float body = 0;
    if (L.props.keepLines) body = total;
    else if (L.props.widowControl && L.lines.size() >= 2) {
      const std::size_t k = L.lines.size() == 3 ? 2 : 1;
      body = L.lines[k].top + L.lines[k].height - L.lines[0].top;
    } else if (!L.lines.empty()) body = L.lines[0].top + L.lines[0].height;
    return s + body;
  }
  return s + total + std::max(0.f, fin(L.props.spaceAfter)) + keep_next_height(st, n, width, depth + 1);
}

// The keep rules before the first line is placed: move to the next column or page when the
// paragraph (with its keep-with-next chain) does not fit here but would in a fresh column.
void fit_check(PassState& st, const doc::Paragraph& para, const ParaLines& L, std::size_t block) {
  PageBuilder& pb = st.pb;
  if (L.lines.empty()) return;
  float d = L.height();
  if (L.props.lineSpacing.rule == doc::LineRule::multiple && L.props.lineSpacing.value > 1 && pb.page_notes.empty() &&
      pb.content_limit >= pb.bottom - kFit)
    d -= std::clamp(L.lines.back().extra_leading, 0.f, L.lines.back().height);
  const bool keep = L.props.keepLines || (L.props.keepNext && pb.y + d <= pb.content_limit + kFit);
  if (!keep) return;
  if (L.props.keepNext && !para.section) {
    const bool next_table = block + 1 < st.doc.body.size() && st.doc.body[block + 1]->is_table();
    d += (next_table ? std::max(0.f, fin(L.props.spaceAfter)) : 0.f) + keep_next_height(st, block, L.width, 0);
  }
  if (pb.y + d <= pb.content_limit + kFit) return;
  if (at_page_body_top(st)) return;  // moving on would not help
  // Only when it fits a fresh column.
  const float fresh = pb.column_index + 1 < pb.columns.size()
                          ? pb.bottom - (pb.page_notes.empty() ? 0.f : separator_height(pb, pb.page_notes) + notes_height(pb.page_notes)) - pb.column_top
                          : (pb.endless ? kEndlessBottom : pb.bottom) - st.fresh_top;
  if (d > fresh + kFit) return;
  move_on(st, block);
}

struct Fit {
  std::size_t end = 0;
  std::vector<uint32_t> notes;
  PageLineEnd kind = PageLineEnd::wrapped;
  bool swallowed = false;  // a page break's last line of marker anchors went along
};

// Whether the text range holds only anchors of marker objects (fields' and controls' ends,
// bookmarks, comment and permission ranges); an empty range does.
bool range_only_anchors(const doc::Paragraph& p, std::size_t start, std::size_t end) {
  if (start > end || end > p.text.size()) return false;
  std::size_t object = 0;
  for (std::size_t at = p.text.find("\xEF\xBF\xBC"); at != std::string::npos && at < start;
       at = p.text.find("\xEF\xBF\xBC", at + 3))
    ++object;
  for (std::size_t at = start; at < end; at += 3, ++object) {
    if (p.text.compare(at, 3, "\xEF\xBF\xBC") != 0 || object >= p.objects.size()) return false;
    using namespace doc::object;
    const doc::InlineObject& o = p.objects[object];
    if (!(o.is<FieldStart>() || o.is<FieldEnd>() || o.is<ControlStart>() || o.is<ControlEnd>() ||
          o.is<BookmarkStart>() || o.is<BookmarkEnd>() || o.is<CommentStart>() || o.is<CommentEnd>() ||
          o.is<PermStart>() || o.is<PermEnd>()))
      return false;
  }
  return true;
}

Fit fit_lines(PassState& st, const doc::Paragraph& para, const ParaLines& L, std::size_t first, float first_offset) {
  PageBuilder& pb = st.pb;
  Fit f;
  f.end = first;
  const std::size_t at = L.lines.size();
  const float sep_default = pb.note_separator ? pb.note_separator->height : 12.f;
  const bool page_has_notes = !pb.page_notes.empty();
  float pend = 0;
  for (std::size_t i = first; i < at; ++i) {
    const PageLine& line = L.lines[i];
    float own = 0;
    std::vector<uint32_t> line_notes;
    for (uint32_t n : line.notes) {
      if (std::find(f.notes.begin(), f.notes.end(), n) != f.notes.end()) continue;
      bool on_page = false;
      for (const LaidNote& pn : pb.page_notes) on_page |= pn.part == n && !pn.continuation;
      if (on_page) continue;
      own += note_for(st, n).story.height;
      line_notes.push_back(n);
    }
    const bool quiet = line_notes.empty() && !page_has_notes && f.notes.empty();
    float avail;
    if (f.notes.empty()) avail = pb.content_limit - own - (!line_notes.empty() && !page_has_notes ? sep_default : 0.f);
    else avail = pb.content_limit - pend - (page_has_notes ? 0.f : sep_default) - own;
    float h = line.height;
    if (L.props.lineSpacing.rule == doc::LineRule::multiple && L.props.lineSpacing.value > 1 && quiet &&
        pb.content_limit >= pb.bottom - kFit)
      h = std::max(0.f, h - line.extra_leading);
    float bottom = pb.y + first_offset + line.top + h - L.lines[first].top;
    const float bare = bottom;
    if (i + 1 == at && !quiet) bottom += std::max(0.f, fin(L.props.spaceAfter));
    bool take = bottom <= avail + kFit;
    bool stop_after = false;
    if (!take) {
      // The line with its note pieces: the notes' first lines follow it, the rest continues.
      bool split_ok = false;
      if (!line_notes.empty() && bare <= pb.content_limit + kFit) {
        float head = 0;
        const LaidStory& last = note_for(st, line_notes.back()).story;
        head = last.cuts.empty() ? last.height : std::min(last.height, last.cuts.front());
        float others = 0;
        for (std::size_t k = 0; k + 1 < line_notes.size(); ++k) others += note_for(st, line_notes[k]).story.height;
        const float notice = pb.continuation_notice ? pb.continuation_notice->height : 0.f;
        split_ok = bare + separator_height(pb, pb.page_notes) + (page_has_notes ? 0.f : sep_default) + notes_height(pb.page_notes) + pend + others + head + notice <=
                   pb.bottom + kFit;
      }
      if (i > first) {
        if (!split_ok) break;
        take = true;
        stop_after = true;
      } else if (at_page_body_top(st)) {
        take = true;
      } else if (split_ok) {
        take = true;
        stop_after = true;
      } else if (line.end_kind == PageLineEnd::page_break || line.end_kind == PageLineEnd::column_break) {
        bool only_breaks = true;
        for (std::size_t k = line.start; k < line.end && k < para.text.size(); ++k)
          if (para.text[k] != '\f' && para.text[k] != '\x0E') only_breaks = false;
        if (only_breaks && !(line.end_kind == PageLineEnd::page_break && i + 2 >= at)) take = true;
        else break;
      } else if (para.section && para.text.empty()) {
        take = true;
      } else {
        break;
      }
    }
    if (!take) break;
    for (uint32_t n : line_notes) {
      f.notes.push_back(n);
      pend += note_for(st, n).story.height;
    }
    f.end = i + 1;
    if ((line.end_kind == PageLineEnd::page_break || line.end_kind == PageLineEnd::column_break) && !st.pb.endless) {
      f.kind = line.end_kind;
      if (line.end_kind == PageLineEnd::page_break && i + 2 == at &&
          range_only_anchors(para, L.lines[i + 1].start, L.lines[i + 1].end)) {
        f.end = at;
        f.swallowed = true;
      }
      break;
    }
    if (stop_after) break;
  }
  return f;
}

// Widow and orphan control: how many of the fitting lines go here.
std::size_t choose_break(const PassState& st, const ParaLines& L, std::size_t first, const Fit& f) {
  const std::size_t at = L.lines.size(), hi = f.end;
  std::size_t end = hi;
  if (f.kind == PageLineEnd::wrapped && hi < at && at >= 2 && L.props.widowControl) {
    const std::size_t n = hi - first;
    const bool top = at_page_body_top(st);
    if (first == 0 && n == 1) {
      end = top ? hi : 0;
    } else if (at - hi == 1) {
      if (n >= 3 || (first > 0 && n == 2)) end = hi - 1;
      else if (first == 0 && n == 2) end = top ? hi : 0;
    }
  }
  std::size_t e = end;
  while (e > first && e < at && L.lines[e].glued) --e;
  return std::max(e, first);
}

void add_line_numbers(PassState& st, const ParaLines& L, std::size_t from, std::size_t to, float y0) {
  const doc::SectionProps& s = *st.pb.section;
  if (!s.lineNumbers || L.props.style == "Header" || L.props.suppressLineNumbers) return;
  const doc::LineNumbering& ln = *s.lineNumbers;
  PageBuilder& pb = st.pb;
  const float col_x = pb.column_index < pb.columns.size() ? pb.columns[pb.column_index].first : 0.f;
  for (std::size_t i = from; i < to; ++i) {
    const PageLine& line = L.lines[i];
    if (line.glued) continue;
    if (pb.line_number < UINT32_MAX) ++pb.line_number;
    const uint64_t n64 = static_cast<uint64_t>(pb.line_number) + (ln.start == 0 ? 1 : ln.start) - 1;
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(n64, UINT32_MAX));
    if (ln.countBy >= 2 && n % ln.countBy != 0) continue;
    loom::Arc<ParaLines> num = line_number_layout(st.ctx, st.doc, n);
    const float w = num->lines.empty() ? 10.f : num->lines.front().right;
    const float b = num->lines.empty() ? 10.f : num->lines.front().baseline;
    const float d = ln.distance > 0 && std::isfinite(ln.distance) ? ln.distance : 18.f;
    const float x = col_x + fin(s.marginLeft) + fin(s.gutter) - d - w;
    const float y = (line.top - L.lines[from].top) + y0 + (line.baseline - line.top) - b;
    item::Paragraph it{{}, doc::StoryRef::part(0xFFFFFFFFu), num, 0, 1, x, y, 0};
    pb.pages.back().items.push_back(PageItem{std::move(it)});
  }
}

}  // namespace

void layout_body_paragraph(PassState& st, const doc::Paragraph& para, std::size_t block) {
  PageBuilder& pb = st.pb;
  st.current_block = block;
  pb.break_page = false;
  const float start_width = column_width(st);
  const std::optional<ListLabel> label = next_list_label(st, para);
  loom::Arc<ParaLines> lines = lines_for(st, para, start_width, label);
  uint32_t laid_page = pb.page_number;
  uint32_t page_relayouts = 0;
  // `lines` is replaced when the paragraph is laid out again for a new page or width; the first
  // layout stays alive so that its format can be read throughout.
  const loom::Arc<ParaLines> first_layout = lines;
  const doc::ParaFormat& pf = first_layout->props;
  const bool compat15 = st.doc.settings.compatMode >= 15;
  const bool sum = st.doc.settings.sumParagraphSpacing;
  // Page break before.
  bool broke_before = false;
  if (pf.pageBreakBefore && !at_page_body_top(st) && !pb.endless) {
    page_begin(st, block, st.fresh_top);
    broke_before = true;
  }
  // Space before.
  float sb = fin(pf.spaceBefore);
  const float pa = st.prev_para ? std::max(0.f, st.prev_para->space_after) : 0.f;
  const bool suppressed = st.top_space_suppressed;
  st.top_space_suppressed = false;
  float space = 0;
  if (pb.y <= pb.column_top + kFit) {
    if (suppressed || (broke_before && compat15)) space = 0;
    else space = st.prev_para && !sum ? std::max(0.f, sb - pa) : sb;
  } else if (!st.prev_para) {
    space = sb;
  } else {
    float after = st.prev_para->space_after;
    bool done = false;
    if (st.prev_para->style == pf.style) {
      if (st.prev_para->contextual) {
        pb.y -= after;
        sb = std::max(0.f, sb - after);
        after = 0;
      }
      if (pf.contextualSpacing) sb = 0;
    }
    if (st.prev_para->was_list_item && is_list_item(*lines)) {
      if (st.prev_para->after_auto) {
        pb.y -= after;
        after = 0;
      }
      if (pf.spaceBeforeAuto) {
        space = 0;
        done = true;
      }
    }
    if (!done) {
      if (sb > 0 && after > 0 && !sum) sb = std::max(0.f, sb - after);
      space = sb;
    }
  }
  st.prev_para.reset();
  if (pf.spaceBeforeAuto && block == 0) space = 0;
  pb.y += space;
  // Keep rules.
  const std::size_t pages_before = pb.pages.size(), column_before = pb.column_index;
  fit_check(st, para, *lines, block);
  if (pb.pages.size() != pages_before || pb.column_index != column_before) {
    if (std::abs(column_width(st) - start_width) > 0.5f || (lines->page_dependent && pb.page_number != laid_page)) {
      lines = lines_for(st, para, column_width(st), label);
      laid_page = pb.page_number;
    }
  }
  // Border boxes shared with the neighbours leave out the sides between them.
  const bool boxed = lines->props.borders.has_value();  // without borders nothing joins
  const bool joined_prev = boxed && para_borders_join(st.doc, st.doc.body, block, block != 0, block - 1);
  const bool joined_next = boxed && para_borders_join(st.doc, st.doc.body, block, true, block + 1);
  const auto border_spaces = [&](const ParaLines& l) {
    const std::optional<doc::Borders>& b = l.props.borders;
    return std::make_pair(joined_prev || !b ? 0.f : border_extent(b->top), joined_next || !b ? 0.f : border_extent(b->bottom));
  };
  float bottom_applied = border_spaces(*lines).second;
  std::size_t next = 0;
  float carried = 0;
  const std::vector<ParaFloat> floats = paragraph_floats(st, para);
  std::vector<bool> floats_placed(floats.size(), false);
  while (next < lines->lines.size()) {
    // A paragraph showing its page number is laid out again for a new page.
    if (lines->page_dependent && pb.page_number != laid_page && page_relayouts < kMaxPageRelayouts) {
      ++page_relayouts;
      loom::Arc<ParaLines> again = lines_for(st, para, lines->width, label);
      const uint32_t start = lines->lines[next].start;
      for (std::size_t k = 0; k < again->lines.size(); ++k)
        if (again->lines[k].start == start) {
          lines = again;
          next = k;
          break;
        }
      laid_page = pb.page_number;
    }
    // The floats of the page and those this piece anchors shape its lines.
    std::optional<FloatPiece> piece;
    if (floats_in_reach(st, floats)) {
      const float col_page_x = fin(pb.section->marginLeft) + fin(pb.section->gutter) +
                               (pb.column_index < pb.columns.size() ? pb.columns[pb.column_index].first : 0.f);
      const float piece_y = pb.y + carried + (next == 0 ? border_spaces(*lines).first : 0.f);
      const float width = lines->width;
      const auto relayout = [&](const std::vector<WrapArea>& areas) {
        LineOptions o = st.line_options;
        o.exclusions = areas;
        return para_lines(st.ctx, st.doc, para, width, page_fields(st), o, label);
      };
      piece = float_piece(st, floats, floats_placed, block, lines, next, col_page_x, piece_y, false, relayout);
      // A float too tall for the page would push its own anchor off every page: at the top of
      // a page its text runs over it instead.
      const PageLine& shown = piece->lines->lines[piece->first];
      if (!piece->own.empty() && at_page_body_top(st) &&
          piece_y + piece->push + shown.height > pb.content_limit + kFit)
        piece = float_piece(st, floats, floats_placed, block, lines, next, col_page_x, piece_y, true, relayout);
      lines = piece->lines;
      next = piece->first;
      if (next > 0) pb.y += piece->push;
    }
    const ParaLines& L = *lines;
    const auto [top_applied, bottom_space] = border_spaces(L);
    bottom_applied = bottom_space;
    const float first_offset = next == 0 ? std::max(0.f, L.lines[0].top) + top_applied : 0.f;
    Fit f = fit_lines(st, para, L, next, first_offset);
    std::size_t end = choose_break(st, L, next, f);
    if (end < f.end) {
      f.kind = PageLineEnd::wrapped;
      f.swallowed = false;
    }
    bool force_one = false;
    if (end == next && at_page_body_top(st)) force_one = true;
    if (end == next) {
      if (!force_one) {
        move_on(st, block);
        continue;
      }

      end = next + 1;
      f.kind = L.lines[next].end_kind == PageLineEnd::page_break || L.lines[next].end_kind == PageLineEnd::column_break
                   ? L.lines[next].end_kind
                   : PageLineEnd::wrapped;
    }
    // Notes of the placed lines join the page's note area.
    for (std::size_t i = next; i < end; ++i)
      for (uint32_t n : L.lines[i].notes) {
        bool on_page = false;
        for (const LaidNote& pn : pb.page_notes) on_page |= pn.part == n && !pn.continuation;
        if (on_page || pb.endless) continue;
        pb.page_notes.push_back(note_for(st, n));
        pb.content_limit = pb.bottom - (separator_height(pb, pb.page_notes) + notes_height(pb.page_notes));
        if (pb.height_limit && pb.height_limit->first == pb.pages.size() - 1)
          pb.content_limit = std::min(pb.content_limit, pb.column_top + pb.height_limit->second);
      }
    const float col_x = pb.column_index < pb.columns.size() ? pb.columns[pb.column_index].first : 0.f;
    const doc::SectionProps& s = *pb.section;
    float shift = 0;
    if (pf.mirrorIndents && pb.page_number % 2 == 0) shift = fin(pf.indentRight) - fin(pf.indentLeft);
    const float x0 = fin(s.marginLeft) + fin(s.gutter) + col_x + shift;
    const float y0 = pb.y + first_offset + carried;
    carried = 0;
    LaidOutPage& page = pb.pages.back();
    const std::size_t base = pb.section_item_starts.empty() ? 0 : pb.section_item_starts.back();
    if (next == 0) pb.block_starts.push_back(page.items.size() - base);
    const std::size_t behind_at = page.items.size();
    ParaDecoration deco;
    deco.top_space = next == 0 ? top_applied : 0.f;
    deco.bottom_space = end == L.lines.size() ? bottom_applied : 0.f;
    deco.join_prev = next == 0 && joined_prev;
    deco.join_next = end == L.lines.size() && joined_next;
    emit_paragraph_items(page.items, doc::StoryRef::body(), {static_cast<uint32_t>(block)}, lines, next, end, x0, y0,
                         start_width, deco);
    if (piece) commit_float_piece(st, *piece, end, floats, floats_placed, behind_at);
    ++st.layout_count;
    add_line_numbers(st, L, next, end, y0);
    pb.y = L.lines[end - 1].top + L.lines[end - 1].height - L.lines[next].top + y0;
    next = end;
    if (f.kind == PageLineEnd::page_break && !pb.endless) {
      const bool only_break = end == 1 && L.has_page_break_only_first;
      page_begin(st, block, st.fresh_top);
      pb.break_page = true;
      if (f.swallowed) {
        st.top_space_suppressed = true;
      } else if (only_break) {
        carried = std::max(0.f, fin(pf.spaceBefore));
        pb.y += carried;
        carried = 0;
      }
    } else if (f.kind == PageLineEnd::column_break && !pb.endless) {
      move_on(st, block);
      if (next < L.lines.size() && std::abs(column_width(st) - L.width) > 0.5f) {
        loom::Arc<ParaLines> again = lines_for(st, para, column_width(st), label);
        const uint32_t start = L.lines[next].start;
        for (std::size_t k = 0; k < again->lines.size(); ++k)
          if (again->lines[k].start == start) {
            lines = again;
            next = k;
            break;
          }
      }
    } else if (next < L.lines.size()) {
      move_on(st, block);
    }
  }
  const float after = fin(lines->props.spaceAfter);
  if (!st.top_space_suppressed) pb.y += bottom_applied + after;
  st.prev_para = PrevPara{lines->props.style, after, lines->props.contextualSpacing, lines->props.spaceAfterAuto,
                          is_list_item(*lines)};
}

}  // namespace penloom::layout

namespace penloom::layout {

void layout_outline_paragraph(PassState& st, const doc::Paragraph& para, std::size_t block,
                              const std::vector<uint8_t>& levels, const std::vector<bool>& hidden) {
  // Indent of a level, the marker column and the narrowest text.
  constexpr float kLevelIndent = 21.6f, kMarker = 16, kMinText = 72;
  const std::optional<ListLabel> label = next_list_label(st, para);  // counts even when hidden
  if (block < hidden.size() && hidden[block]) return;
  PageBuilder& pb = st.pb;
  st.current_block = block;
  const uint8_t level = block < levels.size() ? levels[block] : 10;
  uint8_t c = 0;
  if (level <= 9) {
    c = static_cast<uint8_t>(level - 1);
  } else {
    for (std::size_t k = std::min(block, levels.size()); k-- > 0;)
      if (levels[k] < 10) {
        c = levels[k];
        break;
      }
  }
  const float h = static_cast<float>(c) * kLevelIndent;
  const float col_x = fin(pb.section->marginLeft) + fin(pb.section->gutter) +
                      (pb.column_index < pb.columns.size() ? pb.columns[pb.column_index].first : 0.f);
  const float width = std::max(column_width(st) - h - kMarker, kMinText);
  const float x = col_x + h + kMarker;
  loom::Arc<ParaLines> lines = lines_for(st, para, width, label);
  const ParaLines& L = *lines;
  if (L.props.spaceBefore > 0 && std::isfinite(L.props.spaceBefore)) pb.y += L.props.spaceBefore;
  if (L.lines.empty()) return;
  const float y = pb.y + std::max(0.f, L.lines[0].top);
  LaidOutPage& page = pb.pages.back();
  page.items.push_back(PageItem{item::Paragraph{{static_cast<uint32_t>(block)}, doc::StoryRef::body(), lines, 0,
                                                L.lines.size(), x, y, 0}});
  ++st.layout_count;
  const PageLine& first = L.lines[0];
  const float mx = x - kMarker + 6;
  const float my = y + 0.62f * std::max(first.baseline - first.top, 4.f);
  if (level <= 9) {
    page.items.push_back(PageItem{item::Rect{mx - 4.6f, my - 4.6f, 9.2f, 9.2f, 0x5B7FA6, 1}});
    page.items.push_back(PageItem{item::Line{1.1f, mx - 2.6f, my, mx + 2.6f, my, 0xFFFFFF, 1}});
    const bool subordinate = block + 1 < levels.size() && levels[block + 1] > level;
    if (subordinate) page.items.push_back(PageItem{item::Line{1.1f, mx, my - 2.6f, mx, my + 2.6f, 0xFFFFFF, 1}});
    if (subordinate && block + 1 < hidden.size() && hidden[block + 1]) {
      const float uy = y + (first.baseline - first.top) + 3;
      page.items.push_back(PageItem{item::Line{0.75f, x, uy, x + std::max(first.right - first.left, 12.f), uy, 0x6E6E6E, 8}});
    }
  } else {
    page.items.push_back(PageItem{item::Rect{mx - 2, my - 2, 4, 4, 0x808080, 0}});
  }
  pb.y = y + (L.lines.back().top + L.lines.back().height - first.top) + std::max(0.f, fin(L.props.spaceAfter));
}

}  // namespace penloom::layout
