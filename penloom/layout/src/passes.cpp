// `layout_document`: page passes repeated until page counts, footnote pages and page references
// settle, within fixed bounds; and the small services around the laid-out document.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "page_pass.hpp"

namespace penloom::layout {

namespace {

// Bounds of the repeated passes: a restart for new page counts, a footnote pass for new note
// pages and a page-reference pass for new bookmark pages each run at most this often.
constexpr uint32_t kMaxRestarts = 3;
constexpr uint32_t kMaxFootnotePasses = 3;
// Passes run again for floats that reach above their anchors, at most.
constexpr uint32_t kMaxFloatPasses = 3;
constexpr uint32_t kMaxPagerefPasses = 3;

double now_ms() {
  static const auto base = std::chrono::steady_clock::now();
  const auto d = std::chrono::steady_clock::now() - base;
  return std::chrono::duration<double, std::milli>(d).count();
}

void for_each_paragraph(const doc::Blocks& blocks, uint32_t depth, const std::function<void(const doc::Paragraph&)>& f) {
  for (const doc::SharedBlock& b : blocks) {
    if (const doc::Paragraph* p = b->para()) f(*p);
    else if (depth < doc::kMaxWalkDepth)
      for (const doc::Row& r : b->table()->rows)
        for (const doc::Cell& c : r.cells) for_each_paragraph(c.blocks, depth + 1, f);
  }
}

void for_each_story_paragraph(const doc::Document& d, const std::function<void(const doc::Paragraph&)>& f) {
  for_each_paragraph(d.body, 0, f);
  for (const auto& [id, part] : d.parts) for_each_paragraph(part.blocks, 0, f);
}

}  // namespace

std::size_t StoryPathHash::operator()(const StoryPathKey& k) const noexcept {
  std::size_t h = static_cast<std::size_t>(k.story.kind) * 31 + k.story.id;
  for (uint32_t v : k.path) h = h * 1000003u ^ v;
  return h;
}

bool PassReport::hit(std::string_view name) const { return std::find(limits.begin(), limits.end(), name) != limits.end(); }

void layout_item_translate(PageItem& it, float dx, float dy) {
  std::visit(
      [&](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, item::Line>) {
          v.x1 += dx, v.x2 += dx, v.y1 += dy, v.y2 += dy;
        } else {
          v.x += dx, v.y += dy;
        }
      },
      it.value);
}

std::pair<float, float> layout_item_vertical_span(const PageItem& it) {
  if (const auto* p = it.get<item::Paragraph>()) {
    const auto& lines = p->layout->lines;
    if (p->first_line >= p->end_line || p->end_line > lines.size()) return {p->y, p->y};
    const PageLine& last = lines[p->end_line - 1];
    return {p->y, p->y + last.top + last.height - lines[p->first_line].top};
  }
  if (const auto* l = it.get<item::Line>()) {
    const float a = std::isnan(l->y1) ? l->y2 : l->y1, b = std::isnan(l->y2) ? l->y1 : l->y2;
    return {std::min(a, b), std::max(a, b)};
  }
  if (const auto* r = it.get<item::Rect>()) return {r->y, r->y + r->h};
  if (const auto* o = it.get<item::Object>()) return {o->y, o->y + o->h};
  const auto* c = it.get<item::CellRegion>();
  return {c->y, c->y + c->h};
}

std::vector<PageItem> layout_items_clip_at(std::vector<PageItem> items, float limit) {
  const float L = limit + 0.5f;
  bool split_seen = false;
  std::vector<PageItem> kept;
  kept.reserve(items.size());
  for (PageItem& it : items) {
    if (auto* p = it.get<item::Paragraph>()) {
      const auto& lines = p->layout->lines;
      const uint64_t e = std::min<uint64_t>(p->end_line, lines.size());
      if (p->first_line >= e) continue;
      if (p->rotation != 0) {
        if (L > p->y) kept.push_back(std::move(it));
        continue;
      }
      const float base = lines[p->first_line].top;
      const auto bottom = [&](uint64_t k) { return p->y + (lines[k].top - base) + lines[k].height; };
      if (split_seen && bottom(p->first_line) > L) continue;
      uint64_t o = p->first_line + 1;
      while (o < e && bottom(o) <= L) ++o;
      p->end_line = o;
      split_seen = true;
      kept.push_back(std::move(it));
    } else if (auto* r = it.get<item::Rect>()) {
      if (!(std::isfinite(r->x) && std::isfinite(r->y) && std::isfinite(r->w) && std::isfinite(r->h))) *r = item::Rect{};
      if (!(r->y < L)) continue;
      r->h = std::max(0.f, std::min(r->h, L - r->y));
      kept.push_back(std::move(it));
    } else if (auto* l = it.get<item::Line>()) {
      if (!(L > std::min(l->y1, l->y2))) continue;
      l->y1 = std::min(l->y1, L);
      l->y2 = std::min(l->y2, L);
      kept.push_back(std::move(it));
    } else if (layout_item_vertical_span(it).first < L) {
      kept.push_back(std::move(it));
    }
  }
  return kept;
}

uint64_t items_line_count(const PageItem& it) {
  if (const auto* p = it.get<item::Paragraph>()) return std::max<uint64_t>(1, p->end_line > p->first_line ? p->end_line - p->first_line : 0);
  return 1;
}


PageCounts page_counts_from_pages(const LaidOutDocument& laid, const doc::Document& document) {
  const auto ends = document.section_ends();
  PageCounts c;
  c.sections.assign(std::max<std::size_t>(1, ends.size()), 0);
  for (const LaidOutPage& page : laid.pages) {
    std::vector<bool> on(c.sections.size(), false);
    on[std::min<std::size_t>(page.section, on.size() - 1)] = true;
    for (const PageItem& it : page.items) {
      const doc::BlockPath* path = nullptr;
      if (const auto* p = it.get<item::Paragraph>(); p && p->story.is_body()) path = &p->path;
      if (const auto* r = it.get<item::CellRegion>(); r && r->story.is_body()) path = &r->path;
      if (!path || path->empty()) continue;
      const uint32_t b = (*path)[0];
      const auto s = std::lower_bound(ends.begin(), ends.end(), b,
                                      [](const auto& e, uint32_t v) { return e.first < v; });
      if (s != ends.end()) on[static_cast<std::size_t>(s - ends.begin())] = true;
    }
    for (std::size_t i = 0; i < on.size(); ++i)
      if (on[i]) ++c.sections[i];
  }
  for (uint32_t& v : c.sections) v = std::max<uint32_t>(v, 1);
  c.total = static_cast<uint32_t>(std::clamp<std::size_t>(laid.pages.size(), 1, UINT32_MAX));
  return c;
}

FootnotePageMap footnote_page_map(const doc::Document& document, const std::vector<LaidOutPage>& pages) {
  FootnotePageMap map;
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (const PageItem& it : pages[p].items) {
      std::optional<uint32_t> id;
      if (const auto* para = it.get<item::Paragraph>(); para && para->story.is_part()) id = para->story.id;
      if (const auto* cell = it.get<item::CellRegion>(); cell && cell->story.is_part()) id = cell->story.id;
      if (!id) continue;
      auto part = document.parts.find(*id);
      if (part == document.parts.end() || part->second.kind != doc::PartKind::footnote) continue;
      map.emplace(*id, p);
    }
  return map;
}

BookmarkPageMap layout_bookmark_pages(const doc::Document& document, const std::vector<LaidOutPage>& pages) {
  BookmarkPageMap map;
  for (const LaidOutPage& page : pages)
    for (const PageItem& it : page.items) {
      const auto* p = it.get<item::Paragraph>();
      if (!p) continue;
      const doc::Paragraph* para = document.paragraph_at(p->story, p->path);
      if (!para || para->objects.empty()) continue;
      const auto& lines = p->layout->lines;
      if (p->first_line >= p->end_line || p->end_line > lines.size()) continue;
      const uint32_t from = lines[p->first_line].start;
      const uint32_t to = p->end_line == lines.size() ? UINT32_MAX : lines[p->end_line - 1].end;
      std::size_t object = 0;
      for (std::size_t at = para->text.find("\xEF\xBF\xBC"); at != std::string::npos;
           at = para->text.find("\xEF\xBF\xBC", at + 3), ++object) {
        if (object >= para->objects.size()) break;
        const auto* bm = para->objects[object].get<doc::object::BookmarkStart>();
        if (!bm || at < from || at >= to) continue;
        map.emplace(bm->name, BookmarkPage{static_cast<int32_t>(page.number), page.number_format});
      }
    }
  return map;
}

bool doc_has_pageref_field(const doc::Document& document) {
  bool found = false;
  for_each_story_paragraph(document, [&](const doc::Paragraph& p) {
    if (found) return;
    for (const doc::InlineObject& o : p.objects) {
      if (const auto* f = o.get<doc::object::Field>(); f && !f->locked && field_name(f->instr) == "PAGEREF") found = true;
      if (const auto* f = o.get<doc::object::FieldStart>(); f && !f->locked && field_name(f->instr) == "PAGEREF") found = true;
    }
  });
  return found;
}

bool doc_has_styleref_field(const doc::Document& document) {
  bool found = false;
  for_each_story_paragraph(document, [&](const doc::Paragraph& p) {
    if (found) return;
    for (const doc::InlineObject& o : p.objects) {
      if (const auto* f = o.get<doc::object::Field>(); f && field_name(f->instr) == "STYLEREF") found = true;
      if (const auto* f = o.get<doc::object::FieldStart>(); f && field_name(f->instr) == "STYLEREF") found = true;
    }
  });
  return found;
}

std::shared_ptr<const std::set<std::string>> defined_bookmarks(const doc::Document& document) {
  auto names = std::make_shared<std::set<std::string>>();
  for_each_story_paragraph(document, [&](const doc::Paragraph& p) {
    for (const doc::InlineObject& o : p.objects)
      if (const auto* b = o.get<doc::object::BookmarkStart>()) names->insert(b->name);
  });
  return names;
}

std::vector<uint8_t> layout_outline_levels(const doc::Document& document, const doc::Blocks& blocks) {
  std::vector<uint8_t> levels;
  levels.reserve(blocks.size());
  for (const doc::SharedBlock& b : blocks) {
    uint8_t level = 10;
    if (const doc::Paragraph* p = b->para()) {
      const doc::ParaFormat pf = document.styles->effective_para_props(p->props, nullptr);
      if (pf.outlineLevel && *pf.outlineLevel < 9) level = static_cast<uint8_t>(*pf.outlineLevel + 1);
    }
    levels.push_back(level);
  }
  return levels;
}

std::vector<bool> layout_outline_hidden_flags(const std::vector<uint8_t>& levels, uint64_t first,
                                              std::optional<uint8_t> max_level, const std::set<uint64_t>& collapsed) {
  const uint8_t limit = max_level && *max_level >= 1 && *max_level <= 9 ? *max_level : 10;
  std::vector<bool> hidden;
  hidden.reserve(levels.size());
  bool in_range = false;
  uint8_t range_level = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const uint8_t v = levels[i];
    if (in_range && v > range_level) {
      hidden.push_back(true);
      continue;
    }
    in_range = false;
    if (v > limit) {
      hidden.push_back(true);
      continue;
    }
    if (v != 10 && !collapsed.empty() && collapsed.contains(first + i)) {
      in_range = true;
      range_level = v;
    }
    hidden.push_back(false);
  }
  return hidden;
}

void refresh_page_fields(PassState& st, LaidOutDocument& laid, const PageCounts& counts) {
  st.fields.num_pages = counts.total;
  std::size_t page_index = 0;
  for (LaidOutPage& page : laid.pages) {
    st.fields.page = static_cast<int32_t>(page.number);
    st.fields.page_format = page.number_format;
    st.fields.section = static_cast<uint32_t>(std::min<uint64_t>(page.section + 1, UINT32_MAX));
    st.fields.section_pages = page.section < counts.sections.size() ? counts.sections[page.section] : 1;
    // The body blocks the page shows, for style references in its header and footer.
    std::size_t first = SIZE_MAX, last = 0;
    for (const PageItem& it : page.items)
      if (const auto* p = it.get<item::Paragraph>(); p && p->story.is_body() && !p->path.empty()) {
        first = std::min<std::size_t>(first, p->path[0]);
        last = std::max<std::size_t>(last, p->path[0]);
      }
    const StyleRefLocation page_at = first == SIZE_MAX
                                         ? StyleRefLocation{StyleRefLocation::Kind::before_page, page.first_block, 0}
                                         : StyleRefLocation{StyleRefLocation::Kind::on_page, first, last};
    for (std::vector<PageItem>* list : {&page.items, &page.header_items, &page.footer_items})
      for (PageItem& it : *list) {
        auto* p = it.get<item::Paragraph>();
        if (!p || !p->layout->page_dependent) continue;
        const doc::Paragraph* para = st.doc.paragraph_at(p->story, p->path);
        if (!para) continue;
        FieldContext f = st.fields;
        f.styleref = p->story.is_body() && !p->path.empty()
                         ? StyleRefLocation{StyleRefLocation::Kind::in_body, p->path[0], 0}
                         : page_at;
        loom::Arc<ParaLines> again = para_lines(st.ctx, st.doc, *para, p->layout->width, f, st.line_options);
        // The new results keep the pieces' line ranges only when the lines still match.
        if (again->lines.size() == p->layout->lines.size()) p->layout = again;
      }
    ++page_index;
  }
}

LaidOutDocument layout_document(const doc::Document& document, LayoutContext& context, const LayoutOptions& options) {
  const double start = now_ms();
  const auto ends = document.section_ends();
  bool footnote_check = false;
  if (view_kind(options) == ViewKind::print)
    for (const auto& [last, props] : ends)
      if (document.note_props(props, false).numRestart == doc::NoteRestart::eachPage) {
        footnote_check = true;
        break;
      }
  const bool pageref_check = options.page_references && doc_has_pageref_field(document);
  PageCounts counts;
  counts.sections.assign(std::max<std::size_t>(1, ends.size()), 1);
  Carried carried;
  PassReport report;
  uint32_t restarts = 0;
  for (;;) {
    ++report.passes;
    const bool restart_allowed = restarts < kMaxRestarts;
    PassResult r = page_pass(document, context, options, carried, counts, restart_allowed);
    if (r.restart) {
      counts = *r.restart;
      ++restarts;
      ++report.restarts;
      continue;
    }
    LaidOutDocument laid = std::move(*r.pages);
    // Floats that landed where the pass did not expect them: run again against the widened memory.
    if (r.floats_reach_back && !float_exclusions_unchanged(r.floats, carried.floats)) {
      if (report.float_passes < kMaxFloatPasses) {
        float_memory_merge(carried.floats, std::move(r.floats));
        ++report.float_passes;
        continue;
      }
      if (!report.hit("float passes")) report.limits.push_back("float passes");
    }
    if (!restart_allowed && !report.hit("restarts") && page_counts_from_pages(laid, document) != counts)
      report.limits.push_back("restarts");
    if (footnote_check) {
      FootnotePageMap map = footnote_page_map(document, laid.pages);
      if (map != carried.footnote_pages) {
        if (report.footnote_passes < kMaxFootnotePasses) {
          carried.footnote_pages = std::move(map);
          ++report.footnote_passes;
          continue;
        }
        if (!report.hit("footnote passes")) report.limits.push_back("footnote passes");
      }
    }
    if (pageref_check) {
      BookmarkPageMap map = layout_bookmark_pages(document, laid.pages);
      if (!carried.bookmarks || *carried.bookmarks != map) {
        if (report.pageref_passes < kMaxPagerefPasses) {
          carried.bookmarks = std::make_shared<const BookmarkPageMap>(std::move(map));
          ++report.pageref_passes;
          report.footnote_passes = 1;
          restarts = 0;
          continue;
        }
        if (!report.hit("page reference passes")) report.limits.push_back("page reference passes");
      }
    }
    for (std::string& l : laid.report.limits)
      if (!report.hit(l)) report.limits.push_back(std::move(l));
    laid.report = std::move(report);
    laid.elapsed_ms = now_ms() - start;
    return laid;
  }
}

std::optional<uint8_t> numeral_mode_from_name(std::string_view name) {
  std::string s = field_case_convert(name, CaseSwitch::lower);
  if (s == "arabic") return 0;
  if (s == "hindi") return 1;
  if (s == "context") return 2;
  if (s == "system") return 3;
  return std::nullopt;
}

uint8_t resolve_numeral_mode(uint8_t mode, std::optional<std::string_view> locale) {
  if (mode != 3) return mode;
  if (!locale) return 0;
  std::string_view lang = locale->substr(0, locale->find_first_of("-.@_"));
  std::string l(lang);
  for (char& c : l)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return l == "ar" || l == "fa" || l == "ur" || l == "ps" || l == "sd" || l == "ku" || l == "ckb" ? 1 : 0;
}

}  // namespace penloom::layout
