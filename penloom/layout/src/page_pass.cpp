// One page pass: set-up, the walk over sections and blocks, endnotes, column balancing, and the
// result (pages, or a request to run again with the page counts this pass found).

#include "page_pass.hpp"

#include <algorithm>
#include <cmath>

#include "loom/json/writer.hpp"
#include "loom/wordmodel/fingerprint.hpp"
#include "penloom/doc/content_json.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/doc/form_fields.hpp"

namespace penloom::layout {

namespace {

float fin(float v, float dflt = 0) { return std::isfinite(v) ? v : dflt; }

// A paragraph that shows nothing and whose mark is hidden: the pass leaves it out.
bool is_empty_hidden_paragraph(const doc::Document& d, const LayoutOptions& options, const doc::Paragraph& p) {
  if (!p.mark->hidden.value_or(false) || !p.display_text().empty()) return false;
  // Objects anchored in hidden runs are hidden unless hidden text is shown.
  std::vector<bool> hidden_anchor;
  std::size_t off = 0;
  for (const doc::Run& run : p.runs) {
    const std::size_t end = std::min<std::size_t>(p.text.size(), off + run.len);
    const bool hidden = !options.show_hidden && run.props->hidden.value_or(false);
    for (std::size_t at = p.text.find("\xEF\xBF\xBC", off); at != std::string::npos && at < end;
         at = p.text.find("\xEF\xBF\xBC", at + 3))
      hidden_anchor.push_back(hidden);
    off = end;
  }
  (void)d;
  for (std::size_t i = 0; i < p.objects.size(); ++i) {
    if (i < hidden_anchor.size() && hidden_anchor[i]) continue;
    const doc::InlineObject& o = p.objects[i];
    const doc::Float* fl = nullptr;
    if (const auto* x = o.get<doc::object::Image>()) fl = &x->float_;
    else if (const auto* x = o.get<doc::object::Graphic>()) fl = &x->float_;
    else if (const auto* x = o.get<doc::object::Shape>()) fl = &x->float_;
    else if (const auto* x = o.get<doc::object::Group>()) fl = &x->float_;
    if (fl) {
      if (fl->hidden) continue;
      if (fl->wrap == doc::WrapKind::inline_) return false;
      continue;
    }
    if (o.is<doc::object::NoteRef>()) return false;
    if (const auto* f = o.get<doc::object::Field>()) {
      if (f->code != options.show_field_codes) return false;
      if (auto form = doc::parse_legacy_form_field(f->form)) {
        if (std::holds_alternative<doc::form::CheckBox>(*form)) return false;
        if (const auto* dd = std::get_if<doc::form::DropDown>(&*form);
            dd && dd->selected < dd->entries.size() && !dd->entries[dd->selected].empty())
          return false;
      }
    }
  }
  return true;
}

// Removes the last page when a page break opened it and nothing was placed on it since.
bool drop_empty_break_page(PassState& st) {
  PageBuilder& pb = st.pb;
  if (!pb.break_page || pb.y > pb.column_top + kFit || !pb.page_notes.empty() || pb.pages.size() < 2 ||
      pb.pages.back().items.size() != pb.decoration_count)
    return false;
  pb.pages.pop_back();
  if (!pb.section_item_starts.empty()) pb.section_item_starts.pop_back();
  if (pb.page_number != kNoPageNumber && pb.page_number > 0) --pb.page_number;
  pb.break_page = false;
  pb.decoration_count = pb.pages.back().items.size();
  return true;
}

// The mark each note reference shows: numbers in reference order per kind, restarting per
// section or per page (with the pages the previous pass found) where the settings say so.
std::shared_ptr<const std::map<uint32_t, std::string>> note_marks(const doc::Document& d,
                                                                  const std::vector<SectionEntry>& sections,
                                                                  const FootnotePageMap& pages,
                                                                  std::vector<uint32_t>& endnotes) {
  auto marks = std::make_shared<std::map<uint32_t, std::string>>();
  uint32_t foot = 0, end = 0;
  std::size_t section = 0;
  std::optional<uint64_t> last_page;
  std::size_t block = 0;
  std::vector<const doc::Paragraph*> paras;
  for (const doc::SharedBlock& b : d.body) {
    while (section + 1 < sections.size() && block > sections[section].last_block) {
      ++section;
      const doc::NoteProps fp = d.note_props(*sections[section].props, false);
      if (fp.numRestart == doc::NoteRestart::eachSect) foot = 0;
      const doc::NoteProps ep = d.note_props(*sections[section].props, true);
      if (ep.numRestart == doc::NoteRestart::eachSect) end = 0;
    }
    paras.clear();
    b->for_each_paragraph([&](const doc::Paragraph& p) { paras.push_back(&p); });
    const doc::SectionProps& sp = sections.empty() ? d.lastSection : *sections[std::min(section, sections.size() - 1)].props;
    const doc::NoteProps fp = d.note_props(sp, false), ep = d.note_props(sp, true);
    for (const doc::Paragraph* p : paras)
      for (const doc::InlineObject& o : p->objects) {
        const auto* n = o.get<doc::object::NoteRef>();
        if (!n || marks->contains(n->id)) continue;
        if (n->kind == doc::NoteKind::footnote) {
          if (fp.numRestart == doc::NoteRestart::eachPage) {
            auto it = pages.find(n->id);
            const std::optional<uint64_t> page = it == pages.end() ? std::nullopt : std::optional<uint64_t>(it->second);
            if (page != last_page) foot = 0;
            last_page = page;
          }
          ++foot;
          const uint32_t v = fp.numStart.value_or(1) + foot - 1;
          (*marks)[n->id] = doc::format_list_number(fp.numFmt.value_or(doc::NumFormat::Decimal), v);
        } else {
          ++end;
          endnotes.push_back(n->id);
          const uint32_t v = ep.numStart.value_or(1) + end - 1;
          (*marks)[n->id] = doc::format_list_number(ep.numFmt.value_or(doc::NumFormat::LowerRoman), v);
        }
      }
    ++block;
  }
  return marks;
}

// Places a laid-out story at the cursor, cut between lines across columns and pages.
void place_story_in_flow(PassState& st, LaidStory piece, std::size_t block) {
  PageBuilder& pb = st.pb;
  for (uint32_t attempt = 0;; ++attempt) {
    const float x = fin(pb.section->marginLeft) + fin(pb.section->gutter) +
                    (pb.column_index < pb.columns.size() ? pb.columns[pb.column_index].first : 0.f);
    const float available = pb.content_limit - pb.y + kFit;
    const auto place = [&](LaidStory& s) {
      if (!pb.pages.empty())
        for (PageItem& it : s.items) {
          layout_item_translate(it, x, pb.y);
          pb.pages.back().items.push_back(std::move(it));
        }
      pb.y += s.height;
    };
    if (attempt >= kMaxCarriedNotePages || piece.height <= available) {
      place(piece);
      return;
    }
    std::optional<float> cut;
    for (auto it = piece.cuts.rbegin(); it != piece.cuts.rend(); ++it)
      if (*it <= available && *it > 0.01f && *it < piece.height - 0.01f) {
        cut = *it;
        break;
      }
    const bool empty_column = pb.y <= pb.column_top + kFit;
    if (!cut && empty_column)
      for (float c : piece.cuts)
        if (c > 0.01f && c < piece.height - 0.01f) {
          cut = c;
          break;
        }
    if (!cut) {
      if (empty_column) {
        place(piece);
        return;
      }
      page_next_column(st, block, pb.column_top);
      continue;
    }
    auto [head, rest] = split_story(piece, *cut);
    place(head);
    page_next_column(st, block, pb.column_top);
    piece = std::move(rest);
  }
}

void layout_endnotes(PassState& st, const std::vector<uint32_t>& ids, std::size_t block) {
  PageBuilder& pb = st.pb;
  if (ids.empty() || pb.endless) return;
  const float width = pb.column_index < pb.columns.size() ? pb.columns[pb.column_index].second : text_width(*pb.section);
  const float x = fin(pb.section->marginLeft) + fin(pb.section->gutter) +
                  (pb.column_index < pb.columns.size() ? pb.columns[pb.column_index].first : 0.f);
  if (!st.doc.endnoteSeparators.separator) {
    pb.y += 12;
    if (!pb.pages.empty()) pb.pages.back().items.push_back(PageItem{item::Line{0.5f, x, pb.y, x + 144, pb.y}});
    pb.y += 8;
  } else {
    LaidStory sep = layout_block_flow(st, *st.doc.endnoteSeparators.separator, doc::StoryRef::part(0xFFFFFFFEu), {}, width, 0);
    for (PageItem& it : sep.items) {
      layout_item_translate(it, x, pb.y);
      if (!pb.pages.empty()) pb.pages.back().items.push_back(std::move(it));
    }
    pb.y += sep.height;
  }
  for (uint32_t id : ids) {
    auto laid = layout_part(st, id, width);
    if (!laid) continue;
    st.placed_endnotes.insert(id);
    place_story_in_flow(st, std::move(*laid), block);
  }
  st.prev_para.reset();
}

std::vector<uint32_t> endnotes_of_section(const PassState& st, std::size_t first, std::size_t last) {
  std::vector<uint32_t> out;
  for (std::size_t b = first; b <= last && b < st.doc.body.size(); ++b)
    st.doc.body[b]->for_each_paragraph([&](const doc::Paragraph& p) {
      for (const doc::InlineObject& o : p.objects)
        if (const auto* n = o.get<doc::object::NoteRef>(); n && n->kind == doc::NoteKind::endnote &&
                                                             !st.placed_endnotes.contains(n->id) &&
                                                             std::find(out.begin(), out.end(), n->id) == out.end())
          out.push_back(n->id);
    });
  return out;
}

// A note separator story: laid out as text, each separator mark kept from the source drawn as a
// rule as wide as the mark.
std::optional<LaidStory> separator_story(PassState& st, const std::optional<doc::Blocks>& blocks, float width) {
  if (!blocks) return std::nullopt;
  LaidStory laid = layout_block_flow(st, *blocks, doc::StoryRef::part(0xFFFFFFFFu), {}, width, 0);
  std::vector<PageItem> rules;
  for (const PageItem& it : laid.items) {
    const auto* p = it.get<item::Paragraph>();
    if (!p || p->rotation != 0 || p->path.size() != 1 || p->path[0] >= blocks->size() || !p->layout->layout) continue;
    const doc::Paragraph* para = (*blocks)[p->path[0]]->para();
    if (!para) continue;
    const ParaLayout& pl = **p->layout->layout;
    const auto& lines = p->layout->lines;
    for (uint64_t k = p->first_line; k < p->end_line && k < pl.lines.size(); ++k) {
      const ParaLine& line = pl.lines[k];
      for (uint32_t i = line.first_item; i < line.end_item && i < pl.items.size(); ++i) {
        const LayoutItem& item = pl.items[i];
        if (item.kind != LayoutItemKind::object || item.object_index >= para->objects.size()) continue;
        const auto* op = para->objects[item.object_index].get<doc::object::Opaque>();
        if (!op || op->format != "docx" ||
            (op->xml != "<w:r><w:separator/></w:r>" && op->xml != "<w:r><w:continuationSeparator/></w:r>"))
          continue;
        const std::size_t at = i - line.first_item;
        if (at + 1 >= line.item_xs.size()) continue;
        const float a = line.left + line.item_xs[at], b = line.left + line.item_xs[at + 1];
        const float y = (lines[k].top - lines[p->first_line].top) + p->y + lines[k].height / 2;
        rules.push_back(PageItem{item::Line{0.5f, p->x + std::min(a, b), y, p->x + std::max(a, b), y}});
      }
    }
  }
  for (PageItem& r : rules) laid.items.push_back(std::move(r));
  return laid;
}

// What a balancing trial restores: the page builder's state at a block's start.
struct Checkpoint {
  std::size_t block = 0;
  std::size_t page_count = 0;
  LaidOutPage last_page;
  PageBuilder scalars;  // pages left empty
  std::optional<PrevPara> prev;
  bool suppressed = false;
  uint64_t count = 0;
  doc::ListCounters counters;
};

Checkpoint take_checkpoint(const PassState& st, std::size_t block) {
  Checkpoint c;
  c.block = block;
  c.page_count = st.pb.pages.size();
  if (!st.pb.pages.empty()) c.last_page = st.pb.pages.back();
  PageBuilder copy;
  const PageBuilder& pb = st.pb;
  copy = PageBuilder{};
  copy.columns = pb.columns;
  copy.column_index = pb.column_index;
  copy.y = pb.y;
  copy.column_top = pb.column_top;
  copy.bottom = pb.bottom;
  copy.content_limit = pb.content_limit;
  copy.deepest_y = pb.deepest_y;
  copy.page_number = pb.page_number;
  copy.restart_numbering = pb.restart_numbering;
  copy.line_number = pb.line_number;
  copy.footer_limit = pb.footer_limit;
  copy.footer_floor = pb.footer_floor;
  copy.endless = pb.endless;
  copy.notes_beneath_text = pb.notes_beneath_text;
  copy.pending_valign = pb.pending_valign;
  copy.page_notes = pb.page_notes;
  copy.carried_notes = pb.carried_notes;
  copy.note_separator = pb.note_separator;
  copy.continuation_separator = pb.continuation_separator;
  copy.continuation_notice = pb.continuation_notice;
  copy.decoration_count = pb.decoration_count;
  copy.block_starts = pb.block_starts;
  copy.section_item_starts = pb.section_item_starts;
  copy.section = pb.section;
  copy.section_index = pb.section_index;
  copy.page_format = pb.page_format;
  copy.column_rules = pb.column_rules;
  copy.height_limit = pb.height_limit;
  c.scalars = std::move(copy);
  c.prev = st.prev_para;
  c.suppressed = st.top_space_suppressed;
  c.count = st.layout_count;
  c.counters = st.counters;
  return c;
}

void restore_checkpoint(PassState& st, const Checkpoint& c) {
  std::vector<LaidOutPage> pages = std::move(st.pb.pages);
  pages.resize(c.page_count);
  if (!pages.empty()) pages.back() = c.last_page;
  st.pb = c.scalars;
  st.pb.pages = std::move(pages);
  st.prev_para = c.prev;
  st.top_space_suppressed = c.suppressed;
  st.layout_count = c.count;  // a trial's work does not count
  st.counters = c.counters;
}

// Mirrored margins: the content of even pages moves across by the difference of the margins.
void mirror_even_pages(LaidOutDocument& laid) {
  for (LaidOutPage& page : laid.pages) {
    if (page.number == kNoPageNumber || page.number % 2 != 0 || page.sections.empty()) continue;
    const doc::SectionProps& s = *page.sections.front().second;
    const float d = s.marginRight - s.marginLeft - s.gutter;
    if (!std::isfinite(d) || std::abs(d) < 0.001f) continue;
    const std::size_t borders = s.pageBorders ? (s.pageBorders->top.has_value() + s.pageBorders->left.has_value() +
                                                 s.pageBorders->bottom.has_value() + s.pageBorders->right.has_value())
                                              : 0;
    for (std::size_t i = std::min(borders, page.items.size()); i < page.items.size(); ++i)
      layout_item_translate(page.items[i], d, 0);
    for (PageItem& it : page.header_items) layout_item_translate(it, d, 0);
    for (PageItem& it : page.footer_items) layout_item_translate(it, d, 0);
    page.body_x += d;
  }
}

}  // namespace

PassResult page_pass(const doc::Document& document, LayoutContext& ctx, const LayoutOptions& options,
                     const Carried& carried, const PageCounts& counts, bool restart_allowed) {
  PassState st(document, ctx, options);
  // 1. Cache validity: a new styles fingerprint empties the paragraph caches.
  ctx.begin_pass(layout_styles_fingerprint(document, ctx, options));
  st.line_options = LineOptions{options.show_hidden, options.show_field_codes};
  // Sections.
  for (auto& [last, props] : document.section_ends())
    st.sections.push_back(SectionEntry{last, loom::Arc<doc::SectionProps>::make(std::move(props))});
  if (st.sections.empty())
    st.sections.push_back(SectionEntry{document.body.size() ? document.body.size() - 1 : 0,
                                       loom::Arc<doc::SectionProps>::make(document.lastSection)});
  // Headers and footers a section does not give are the previous section's.
  for (std::size_t i = 1; i < st.sections.size(); ++i)
    st.sections[i].props.make_mut().fill_headers_from(*st.sections[i - 1].props);
  // 2-4. Note numbers, document texts, page references.
  st.fields.note_marks = note_marks(document, st.sections, carried.footnote_pages, st.endnotes);
  st.fields.title = document.core.title;
  st.fields.author = document.core.creator;
  st.fields.file_name = options.file_name;
  st.fields.file_path = options.file_path;
  st.fields.undefined_bookmark_text = options.bookmark_error.value_or(std::string(kBookmarkErrorText));
  st.float_memory = &carried.floats;
  st.fields.bookmarks = carried.bookmarks ? carried.bookmarks : std::make_shared<const BookmarkPageMap>();
  st.fields.report_undefined = carried.bookmarks && options.page_references;
  if (options.page_references) st.fields.defined_bookmarks = defined_bookmarks(document);
  if (doc_has_styleref_field(document))
    st.fields.styleref_index = std::make_shared<const StyleRefIndex>(layout_styleref_index(document));
  // 5. Page counts.
  st.counts = counts;
  st.fields.num_pages = counts.total;
  // 9. Hidden empty paragraphs.
  if (!options.show_hidden) {
    std::size_t b = 0;
    for (const doc::SharedBlock& blk : document.body) {
      if (const doc::Paragraph* p = blk->para(); p && is_empty_hidden_paragraph(document, options, *p))
        st.hidden_blocks.push_back(b);
      ++b;
    }
  }
  // 10. Outline view filter.
  const bool outline = view_kind(options) == ViewKind::outline && !options.outline_filter_off;
  std::vector<uint8_t> levels;
  std::vector<bool> hidden_in_outline;
  if (outline) {
    levels = layout_outline_levels(document, document.body);
    std::set<uint64_t> collapsed;
    for (const doc::BlockPath& p : options.outline_collapsed)
      if (p.size() == 1) collapsed.insert(p[0]);
    hidden_in_outline = layout_outline_hidden_flags(levels, 0, options.outline_levels, collapsed);
  }
  // 11. Page geometry of the views without pages.
  const bool paged = st.paged();
  std::optional<loom::Arc<doc::SectionProps>> view_section;
  if (!paged || view_kind(options) == ViewKind::reading) {
    doc::SectionProps s = *st.sections.front().props;
    const float w = options.page_width;
    s.pageW = std::isfinite(w) ? std::clamp(w, 144.f, 20000.f) : 300.f;
    if (view_kind(options) == ViewKind::reading) {
      const float h = options.page_height;
      s.pageH = std::isfinite(h) ? std::clamp(h, 144.f, 20000.f) : 500.f;
      s.marginBottom = 18;
      s.pageBorders.reset();
      s.lineNumbers.reset();
    }
    s.marginTop = s.marginLeft = s.marginRight = 18;
    s.gutter = 0;
    s.columns = doc::Columns{};
    s.valign = doc::PageVAlign::top;
    view_section = loom::Arc<doc::SectionProps>::make(std::move(s));
  }
  PageBuilder& pb = st.pb;
  pb.endless = !paged;
  // The section loop.
  std::size_t next_block = 0;
  for (std::size_t si = 0; si < st.sections.size(); ++si) {
    const SectionEntry& entry = st.sections[si];
    const loom::Arc<doc::SectionProps> props = view_section ? *view_section : entry.props;
    const doc::SectionProps& s = *props;
    const doc::SectionStart start = si == 0 ? doc::SectionStart::nextPage : entry.props->start;
    // 2. Section break.
    const bool continuous = start == doc::SectionStart::continuous;
    if (paged && !pb.pages.empty() && !continuous) page_finish(st);
    // 3. Notes.
    const float tw = text_width(s);
    if (paged) {
      pb.note_separator = separator_story(st, document.footnoteSeparators.separator, tw);
      pb.continuation_separator = separator_story(st, document.footnoteSeparators.continuationSeparator, tw);
      pb.continuation_notice = separator_story(st, document.footnoteSeparators.continuationNotice, tw);
    }
    // 4. Field values.
    st.fields.section = static_cast<uint32_t>(std::min<std::size_t>(si + 1, UINT32_MAX));
    st.fields.section_pages = si < counts.sections.size() ? counts.sections[si] : 1;
    // 5. Header extents: the first page's and the other pages'.
    pb.section = props;
    pb.section_index = si;
    pb.page_format = entry.props->pageNumFormat;
    const bool evenodd = document.settings.evenOddHeaders;
    st.fresh_top = header_body_top(st, s, chosen_header(st, s, false, evenodd ? 1 : kNoPageNumber, false));
    st.first_top = s.titlePage ? header_body_top(st, s, chosen_header(st, s, true, 1, false)) : st.fresh_top;
    if (std::abs(fin(s.marginTop)) != fin(s.marginTop)) st.fresh_top = st.first_top = std::abs(fin(s.marginTop));
    // 6. The section's document grid; line numbers restarting per section.
    st.line_options.grid = layout_doc_grid(document, s);
    if (s.lineNumbers && s.lineNumbers->restart == doc::LineNumberRestart::section) pb.line_number = 0;
    // 7. The section's page.
    std::optional<uint32_t> restart;
    if (entry.props->pageNumStart) {
      uint32_t v = *entry.props->pageNumStart;
      if ((start == doc::SectionStart::oddPage && v % 2 == 0) || (start == doc::SectionStart::evenPage && v % 2 == 1))
        if (v != UINT32_MAX) ++v;
      restart = v;
    }
    if (!paged) {
      if (si == 0) {
        pb.restart_numbering = restart;
        st.section_first_page_pending = true;
        page_begin(st, 0, fin(s.marginTop, 18));
      }
    } else if (!pb.pages.empty() && continuous) {
      LaidOutPage& page = pb.pages.back();
      page.sections.emplace_back(si, props);
      column_rules_finish(st);
      pb.columns = s.column_spans();
      if (pb.columns.empty()) pb.columns.emplace_back(0.f, tw);
      pb.column_index = 0;
      pb.y = pb.column_top = std::max(pb.y, pb.deepest_y);
      pb.deepest_y = pb.y;
      pb.section_item_starts.back() = page.items.size();
      column_rules_begin(st, next_block);
    } else {
      if (!pb.pages.empty() && drop_empty_break_page(st)) pb.column_rules.reset();
      const std::size_t p = pb.pages.size();
      const uint32_t n = pb.page_number == kNoPageNumber ? kNoPageNumber : pb.page_number + 1;
      bool blank = false;
      if (start == doc::SectionStart::nextPage) {
        blank = p > 0 && restart && evenodd && ((p + 1) % 2 != *restart % 2);
      } else if (start == doc::SectionStart::evenPage || start == doc::SectionStart::oddPage) {
        const uint32_t want = start == doc::SectionStart::oddPage ? 1 : 0;
        blank = p > 0 && n != kNoPageNumber && n % 2 != want &&
                (!restart || evenodd || document.settings.mirrorMargins);
      }
      if (blank) {
        // A blank page in the previous section's look.
        const loom::Arc<doc::SectionProps> cur = pb.section;
        const std::size_t cur_index = pb.section_index;
        pb.section = si > 0 ? st.sections[si - 1].props : props;
        pb.section_index = si > 0 ? si - 1 : si;
        page_begin(st, next_block, st.fresh_top);
        pb.section = cur;
        pb.section_index = cur_index;
      }
      if (restart) pb.restart_numbering = restart;
      st.section_first_page_pending = true;
      page_begin(st, next_block, st.first_top);
    }
    // 8. Blocks.
    const bool balance = paged && s.columns.count >= 2 && s.valign == doc::PageVAlign::top &&
                         ((s.balanceColumns.value_or(true) && si + 1 < st.sections.size() &&
                           st.sections[si + 1].props->start == doc::SectionStart::continuous) ||
                          (s.balanceColumns.value_or(false) && si + 1 == st.sections.size()));
    std::optional<Checkpoint> checkpoint;
    const std::size_t last = std::min(entry.last_block, document.body.size() ? document.body.size() - 1 : 0);
    const auto place_block = [&](std::size_t b) {
      if (std::binary_search(st.hidden_blocks.begin(), st.hidden_blocks.end(), b)) return;
      const doc::Block& blk = *document.body[b];
      if (outline) {
        if (const doc::Paragraph* p = blk.para()) layout_outline_paragraph(st, *p, b, levels, hidden_in_outline);
        else if (b < hidden_in_outline.size() && !hidden_in_outline[b]) layout_body_table(st, *blk.table(), b);
        return;
      }
      if (const doc::Paragraph* p = blk.para()) layout_body_paragraph(st, *p, b);
      else if (const doc::Table* t = blk.table()) layout_body_table(st, *t, b);
      // Lists that restart after a section break.
      if (const doc::Paragraph* p = blk.para(); p && p->section) st.counters.restart_at_section_break(*document.numbering);
    };
    for (std::size_t b = next_block; b <= last && b < document.body.size(); ++b) {
      std::optional<Checkpoint> before;
      if (balance) before = take_checkpoint(st, b);
      const std::size_t pages_before = pb.pages.size();
      place_block(b);
      if (before && (pb.pages.size() != pages_before || !checkpoint)) checkpoint = std::move(before);
    }
    next_block = last + 1;
    // 9. Column balancing of the section's last page.
    if (balance && checkpoint && !pb.height_limit && checkpoint->page_count > 0 &&
        pb.pages.size() - checkpoint->page_count < kMaxBalancePages) {
      const std::size_t page_index = pb.pages.size() - 1;
      const std::size_t pages_now = pb.pages.size();
      const float cols = static_cast<float>(pb.columns.size());
      const float available = pb.content_limit - pb.column_top;
      const float used = static_cast<float>(pb.column_index) * available + (pb.y - pb.column_top);
      const auto trial = [&](float height) {
        restore_checkpoint(st, *checkpoint);
        pb.height_limit = std::make_pair(page_index, height);
        if (pb.pages.size() == page_index + 1)
          pb.content_limit = std::min(pb.content_limit, pb.column_top + height);
        for (std::size_t b = checkpoint->block; b <= last && b < document.body.size(); ++b) place_block(b);
        const bool fits = pb.pages.size() == pages_now;
        return fits;
      };
      float lo = std::max(0.f, used / cols - 1), hi = available;
      uint32_t trials = 0;
      if (used < available - 0.5f && trial(used)) hi = used;
      ++trials;
      while (hi - lo > 1 && trials < kMaxBalanceTrials) {
        const float mid = (lo + hi) / 2;
        if (trial(mid)) hi = mid;
        else lo = mid;
        ++trials;
      }
      if (trials >= kMaxBalanceTrials) st.balance_limit_hit = true;
      if (!trial(hi)) {
        if (!trial(available)) {
          pb.final_trial = true;
          trial(available);
          pb.final_trial = false;
        }
      }
      pb.height_limit.reset();
      pb.content_limit = pb.bottom - (pb.page_notes.empty() ? 0.f
                                                             : separator_height(pb, pb.page_notes) + notes_height(pb.page_notes));
    }
    // 10. Endnotes at the section's end.
    if (paged && document.note_props(*entry.props, true).pos == doc::NotePos::sectEnd)
      layout_endnotes(st, endnotes_of_section(st, 0, last), last);
  }
  // After the last section.
  if (pb.pages.empty()) {
    st.section_first_page_pending = true;
    page_begin(st, 0, std::abs(fin(pb.section->marginTop, 72)));
  }
  std::vector<uint32_t> waiting;
  for (uint32_t id : st.endnotes)
    if (!st.placed_endnotes.contains(id)) waiting.push_back(id);
  layout_endnotes(st, waiting, document.body.size());
  page_finish(st);
  uint32_t carried_pages = 0;
  while (!pb.carried_notes.empty() && carried_pages < kMaxCarriedNotePages) {
    page_begin(st, document.body.size(), pb.column_top);
    page_finish(st);
    ++carried_pages;
  }
  if (!pb.carried_notes.empty()) {
    st.carried_limit_hit = true;
    pb.carried_notes.clear();
  }
  // Results.
  PassResult result;
  LaidOutDocument laid;
  laid.pages = std::move(pb.pages);
  if (!paged || view_kind(options) != ViewKind::print) {
    if (!paged && !laid.pages.empty()) {
      float lowest = 0;
      bool any = false;
      for (const PageItem& it : laid.pages.front().items)
        if (it.get<item::Paragraph>()) {
          lowest = std::max(lowest, layout_item_vertical_span(it).second);
          any = true;
        }
      laid.pages.front().height = any ? lowest + 36 : 36;
    }
  } else {
    const PageCounts found = page_counts_from_pages(laid, document);
    if (restart_allowed && st.page_count_fields_seen && found != counts) {
      result.restart = found;
      return result;
    }
    // Page-dependent results shown with the final counts.
    st.track_page_counts = false;
    refresh_page_fields(st, laid, found);
    if (document.settings.mirrorMargins) mirror_even_pages(laid);
  }
  ctx.end_pass();
  // Paragraph index.
  for (std::size_t p = 0; p < laid.pages.size(); ++p)
    for (std::size_t i = 0; i < laid.pages[p].items.size(); ++i)
      if (const auto* para = laid.pages[p].items[i].get<item::Paragraph>())
        laid.block_index[StoryPathKey{para->story, para->path}].emplace_back(p, i);
  laid.layout_count = st.layout_count;
  if (st.balance_limit_hit) laid.report.limits.push_back("balancing trials");
  if (st.carried_limit_hit) laid.report.limits.push_back("carried note pages");
  result.pages = std::move(laid);
  result.floats = std::move(st.float_report);
  result.floats_reach_back = st.floats_reach_back;
  return result;
}

}  // namespace penloom::layout
