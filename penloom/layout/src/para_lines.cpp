// Paragraph lines: measuring a paragraph's text with the font database and filling lines.

#include "penloom/layout/para_lines.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "loom/wordmodel/fingerprint.hpp"
#include "penloom/fonts/font_database.hpp"
#include "penloom/fonts/resolve.hpp"
#include "loom/base/utf8.hpp"
#include "penloom/layout/layout.hpp"

namespace penloom::layout {

namespace {

constexpr std::string_view kAnchor = "\xEF\xBF\xBC";

enum class Kind : uint8_t { text, space, tab, line_break, page_break, column_break, hidden };

// One measured piece of the paragraph: a character or an object's shown text.
struct Atom {
  uint32_t start = 0, end = 0;
  float width = 0;
  float ascent = 0, descent = 0;
  Kind kind = Kind::text;
  bool break_after = false;            // a line may end after this atom
  std::optional<uint32_t> note;        // footnote part referenced here
};

struct Metrics {
  const LayoutContext::Face* face = nullptr;
  float size = 11;
  float spacing = 0;
  float scale = 1;
};

const LayoutContext::Face& face_for(LayoutContext& ctx, const std::string& family, bool bold, bool italic) {
  std::string key = family;
  key += '\x1F';
  key += bold ? '1' : '0';
  key += italic ? '1' : '0';
  auto it = ctx.faces.find(key);
  if (it != ctx.faces.end()) return it->second;
  fonts::FontDatabase& db = fonts::fontdb_global();
  fonts::ResolvedFont r = fonts::fontdb_resolve_family(db, family.empty() ? std::string_view("Calibri") : family, bold, italic);
  LayoutContext::Face f{r.face};
  const double upem = r.face->units_per_em() > 0 ? r.face->units_per_em() : 1000.0;
  const auto [a, d] = fonts::fontdb_face_metrics_cached(db, *r.face);
  if (std::isfinite(a) && std::isfinite(d) && a + d > 0) {
    f.ascent = static_cast<float>(a / upem);
    f.descent = static_cast<float>(std::abs(d) / upem);
  }
  return ctx.faces.emplace(std::move(key), std::move(f)).first->second;
}

float advance_em(LayoutContext& ctx, const LayoutContext::Face& f, uint32_t cp) {
  const uint64_t key = (static_cast<uint64_t>(f.face->id()) << 32) | cp;
  auto it = ctx.advances.find(key);
  if (it != ctx.advances.end()) return it->second;
  const double upem = f.face->units_per_em() > 0 ? f.face->units_per_em() : 1000.0;
  const uint32_t glyph = f.face->glyph_index(cp);
  float adv = glyph ? static_cast<float>(f.face->glyph_advance(glyph) / upem) : 0.5f;
  if (!std::isfinite(adv) || adv < 0) adv = 0;
  ctx.advances.emplace(key, adv);
  return adv;
}

Metrics metrics_for(LayoutContext& ctx, const doc::CharFormat& fmt) {
  Metrics m;
  float size = std::isfinite(fmt.size) && fmt.size > 0 ? std::min(fmt.size, 1638.f) : 11.f;
  if (fmt.vertAlign != doc::VertAlign::baseline) size = std::round(size * 0.65f * 2.f) / 2.f;
  m.size = size;
  m.spacing = std::isfinite(fmt.spacing) ? fmt.spacing : 0.f;
  m.scale = std::isfinite(fmt.scale) && fmt.scale > 0 ? fmt.scale / 100.f : 1.f;
  m.face = &face_for(ctx, fmt.font, fmt.bold, fmt.italic);
  return m;
}

float text_width(LayoutContext& ctx, const Metrics& m, std::string_view text) {
  float w = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const uint32_t cp = static_cast<uint32_t>(loom::utf8::decode(text, i));
    w += advance_em(ctx, *m.face, cp) * m.size * m.scale + m.spacing;
  }
  return w;
}

bool is_page_field_name(std::string_view name) {
  return name == "PAGE" || name == "NUMPAGES" || name == "SECTIONPAGES" || name == "SECTION" ||
         name == "PAGEREF" || name == "STYLEREF";
}

// Hash of what a paragraph's lines depend on beyond its stamp and width: the page values of its
// page fields and the marks of its note references.
uint64_t dependent_key(const doc::Paragraph& para, const FieldContext& fields, const LineOptions& options,
                       bool& page_dependent, bool& count_fields) {
  std::string s;
  s += options.show_hidden ? 'h' : '-';
  s += options.field_codes ? 'c' : '-';
  for (const doc::InlineObject& o : para.objects) {
    if (const auto* f = o.get<doc::object::Field>()) {
      const std::string name = field_name(f->instr);
      if (!is_page_field_name(name)) continue;
      page_dependent = true;
      if (name == "NUMPAGES" || name == "SECTIONPAGES") count_fields = true;
      s += std::to_string(fields.page) + "/" + std::to_string(fields.num_pages) + "/" +
           std::to_string(fields.section_pages) + "/" + std::to_string(fields.section) + "/" +
           std::to_string(static_cast<int>(fields.page_format)) + "/" + std::to_string(fields.styleref_block) + "/" +
           std::to_string(fields.report_undefined);
      if (name == "PAGEREF" && fields.bookmarks) {
        if (auto bm = field_argument(f->instr)) {
          auto it = fields.bookmarks->find(*bm);
          if (it != fields.bookmarks->end())
            s += "@" + std::to_string(it->second.number) + ":" + std::to_string(static_cast<int>(it->second.format));
        }
      }
    } else if (const auto* n = o.get<doc::object::NoteRef>()) {
      if (fields.note_marks) {
        auto it = fields.note_marks->find(n->id);
        if (it != fields.note_marks->end()) s += "#" + it->second;
      }
    }
  }
  return loom::wordmodel::siphash13(s);
}

struct Builder {
  LayoutContext& ctx;
  const doc::Document& doc;
  const doc::Paragraph& para;
  const FieldContext& fields;
  const LineOptions& options;
  std::vector<Atom> atoms;
  float mark_ascent = 0, mark_descent = 0;
  bool page_dependent = false;
  const std::vector<doc::TabStop>* tabs = nullptr;

  void add_text(std::string_view text, uint32_t start, uint32_t end, const Metrics& m, std::optional<uint32_t> note) {
    // A replaced text (a field result or a note mark) is one unbreakable atom over its anchor.
    Atom a{start, end, text_width(ctx, m, text), m.face->ascent * m.size, m.face->descent * m.size, Kind::text};
    a.note = note;
    atoms.push_back(a);
  }

  void measure() {
    const doc::StyleSheet& sheet = *doc.styles;
    const doc::CharFormat mark = sheet.effective_char_props(para.props.style, nullptr, *para.mark);
    const Metrics mm = metrics_for(ctx, mark);
    mark_ascent = mm.face->ascent * mm.size;
    mark_descent = mm.face->descent * mm.size;
    const std::string& text = para.text;
    std::size_t object = 0;
    std::size_t off = 0;
    for (const doc::Run& run : para.runs) {
      const std::size_t run_end = std::min<std::size_t>(text.size(), off + run.len);
      if (off >= run_end) continue;
      const doc::CharFormat fmt = sheet.effective_char_props(para.props.style, nullptr, *run.props);
      const bool hidden = fmt.hidden && !options.show_hidden;
      const Metrics m = metrics_for(ctx, fmt);
      const float asc = m.face->ascent * m.size, desc = m.face->descent * m.size;
      std::size_t i = off;
      while (i < run_end) {
        const std::size_t at = i;
        const uint32_t cp = static_cast<uint32_t>(loom::utf8::decode(text, i));
        const auto s = static_cast<uint32_t>(at), e = static_cast<uint32_t>(i);
        if (cp == 0xFFFC) {
          const doc::InlineObject* obj = object < para.objects.size() ? &para.objects[object] : nullptr;
          ++object;
          if (hidden || !obj) {
            atoms.push_back({s, e, 0, 0, 0, Kind::hidden});
            continue;
          }
          add_object(*obj, s, e, m, asc, desc);
          continue;
        }
        if (hidden) {
          atoms.push_back({s, e, 0, 0, 0, Kind::hidden});
          continue;
        }
        Atom a{s, e, 0, asc, desc, Kind::text};
        switch (cp) {
          case '\n':
          case 0x0B: a.kind = Kind::line_break; break;
          case '\f': a.kind = Kind::page_break; break;
          case 0x0E: a.kind = Kind::column_break; break;
          case '\t': a.kind = Kind::tab; break;
          case ' ':
          case 0x3000:
            a.kind = Kind::space;
            a.width = advance_em(ctx, *m.face, cp) * m.size * m.scale + m.spacing;
            a.break_after = true;
            break;
          case '\r': a.kind = Kind::hidden; break;
          default:
            a.width = advance_em(ctx, *m.face, cp) * m.size * m.scale + m.spacing;
            // After a hyphen, a dash, or any ideograph a line may end.
            a.break_after = cp == '-' || cp == 0x2013 || cp == 0x2014 || cp == 0x200B || (cp >= 0x2E80 && cp <= 0x9FFF) ||
                            (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
        }
        atoms.push_back(a);
      }
      off = run_end;
    }
  }

  void add_object(const doc::InlineObject& obj, uint32_t s, uint32_t e, const Metrics& m, float asc, float desc) {
    using namespace doc::object;
    if (const auto* f = obj.get<Field>()) {
      if (options.field_codes) {
        std::string shown = "{ " + std::string(f->instr) + " }";
        add_text(shown, s, e, m, std::nullopt);
        return;
      }
      const FieldResult r = layout_field_result(f->instr, f->result, fields, fields.page);
      if (r.page_dependent) page_dependent = true;
      add_text(r.text, s, e, m, std::nullopt);
      return;
    }
    if (const auto* n = obj.get<NoteRef>()) {
      std::string mark = n->custom;
      if (mark.empty()) {
        mark = "*";
        if (fields.note_marks) {
          auto it = fields.note_marks->find(n->id);
          if (it != fields.note_marks->end()) mark = it->second;
        }
      }
      Metrics small = m;
      small.size = std::round(m.size * 0.65f * 2.f) / 2.f;
      add_text(mark, s, e, small, n->kind == doc::NoteKind::footnote ? std::optional<uint32_t>(n->id) : std::nullopt);
      atoms.back().ascent = asc;
      atoms.back().descent = desc;
      return;
    }
    const auto inline_box = [&](float w, float h, const doc::Float& fl) {
      if (fl.wrap != doc::WrapKind::inline_) {
        atoms.push_back({s, e, 0, 0, 0, Kind::hidden});
        return;
      }
      const float ww = std::isfinite(w) ? std::clamp(w, 0.f, 15840.f) : 0.f;
      const float hh = std::isfinite(h) ? std::clamp(h, 0.f, 15840.f) : 0.f;
      atoms.push_back({s, e, ww, hh, desc * 0.f, Kind::text});
    };
    if (const auto* im = obj.get<Image>()) return inline_box(im->w, im->h, im->float_);
    if (const auto* g = obj.get<doc::object::Graphic>()) return inline_box(g->w, g->h, g->float_);
    if (const auto* sh = obj.get<Shape>()) return inline_box(sh->w, sh->h, sh->float_);
    if (const auto* gr = obj.get<Group>()) return inline_box(gr->w, gr->h, gr->float_);
    if (const auto* eq = obj.get<Equation>()) {
      add_text(eq->linear, s, e, m, std::nullopt);
      return;
    }
    if (const auto* rb = obj.get<Ruby>()) {
      add_text(rb->base, s, e, m, std::nullopt);
      atoms.back().ascent = asc * 1.5f;
      return;
    }
    if (const auto* op = obj.get<Opaque>()) {
      if (!op->text.empty()) {
        add_text(op->text, s, e, m, std::nullopt);
        return;
      }
    }
    atoms.push_back({s, e, 0, 0, 0, Kind::hidden});
  }

  float next_tab(float x, float indent_left) const {
    if (tabs)
      for (const doc::TabStop& t : *tabs)
        if (t.pos > x + 0.01f && t.align != doc::TabAlign::clear) return t.pos;
    (void)indent_left;
    const float b = doc.settings.defaultTab > 1 ? doc.settings.defaultTab : 36.f;
    const float n = std::floor((x + 0.01f) / b) + 1;
    return std::min(n * b, 1000000.f);
  }
};

void finish_line(std::vector<PageLine>& lines, PageLine line, float asc, float desc, const doc::ParaFormat& pf, float& y) {
  const doc::LineSpacing& ls = pf.lineSpacing;
  const float natural = asc + desc;
  float height = natural;
  float baseline = asc;
  float extra = 0;
  const float v = std::isfinite(ls.value) ? ls.value : 1.f;
  switch (ls.rule) {
    case doc::LineRule::exactly:
      height = std::clamp(v, 0.f, 1584.f);
      baseline = height - desc;
      break;
    case doc::LineRule::atLeast:
      height = std::max(std::clamp(v, 0.f, 1584.f), natural);
      baseline = height - desc;
      break;
    case doc::LineRule::multiple: {
      const float f = std::clamp(v, 0.06f, 132.f);
      height = natural * f;
      baseline = std::max(std::min(f, 1.f) * asc, std::min(asc, height - desc));
      if (f > 1) extra = height - natural;
      break;
    }
  }
  line.top = y;
  line.height = height;
  line.baseline = y + baseline;
  line.ascent = asc;
  line.descent = desc;
  line.extra_leading = extra;
  y += height;
  lines.push_back(std::move(line));
}

loom::Arc<ParaLines> build(LayoutContext& ctx, const doc::Document& document, const doc::Paragraph& para, float width,
                           const FieldContext& fields, const LineOptions& options) {
  ParaLines out;
  out.props = document.styles->effective_para_props(para.props, nullptr);
  Builder b{ctx, document, para, fields, options, {}};
  b.tabs = &out.props.tabs;
  b.measure();
  out.width = width;
  const doc::ParaFormat& pf = out.props;
  const auto fin = [](float v) { return std::isfinite(v) ? v : 0.f; };
  const float left = fin(pf.indentLeft), right_indent = fin(pf.indentRight), first = fin(pf.indentFirst);
  const float limit = std::max(width - right_indent, left + 1.f);
  float y = 0;
  std::size_t i = 0;
  const std::vector<Atom>& atoms = b.atoms;
  bool first_line = true;
  while (true) {
    PageLine line;
    const float start_x = first_line ? left + first : left;
    float x = start_x;
    line.start = i < atoms.size() ? atoms[i].start : static_cast<uint32_t>(para.text.size());
    float asc = 0, desc = 0;
    bool content = false;
    std::size_t last_break = SIZE_MAX;  // index after which the line may end
    float asc_at_break = 0, desc_at_break = 0, x_at_break = 0;
    std::size_t j = i;
    PageLineEnd end = PageLineEnd::paragraph_end;
    for (; j < atoms.size(); ++j) {
      const Atom& a = atoms[j];
      if (a.kind == Kind::hidden) continue;
      if (a.kind == Kind::line_break || a.kind == Kind::page_break || a.kind == Kind::column_break) {
        end = a.kind == Kind::line_break ? PageLineEnd::line_break
              : a.kind == Kind::page_break ? PageLineEnd::page_break : PageLineEnd::column_break;
        ++j;
        break;
      }
      if (a.kind == Kind::tab) {
        x = std::max(x, b.next_tab(x, left));
        content = true;
        continue;
      }
      if (a.kind == Kind::space) {
        x += a.width;
        last_break = j;
        asc_at_break = asc, desc_at_break = desc, x_at_break = x;
        continue;
      }
      if (content && x + a.width > limit + 0.01f && last_break != SIZE_MAX) {
        // Wrap after the last break opportunity.
        j = last_break + 1;
        asc = asc_at_break, desc = desc_at_break, x = x_at_break;
        end = PageLineEnd::wrapped;
        break;
      }
      if (content && x + a.width > limit + 0.01f) {
        end = PageLineEnd::wrapped;  // one word wider than the line: cut it here
        break;
      }
      x += a.width;
      asc = std::max(asc, a.ascent);
      desc = std::max(desc, a.descent);
      content = true;
      if (a.note) line.notes.push_back(*a.note);
      if (a.break_after) {
        last_break = j;
        asc_at_break = asc, desc_at_break = desc, x_at_break = x;
      }
    }
    // Notes referenced in the part of the line kept after a wrap only.
    if (end == PageLineEnd::wrapped) {
      line.notes.clear();
      for (std::size_t k = i; k < j; ++k)
        if (atoms[k].note) line.notes.push_back(*atoms[k].note);
    }
    if (asc + desc <= 0) {
      asc = b.mark_ascent;
      desc = b.mark_descent;
    }
    line.end = j < atoms.size() ? atoms[j].start : static_cast<uint32_t>(para.text.size());
    if (j >= atoms.size() && end == PageLineEnd::wrapped) end = PageLineEnd::paragraph_end;
    line.left = start_x;
    line.right = x;
    line.end_kind = end;
    if (first_line && end == PageLineEnd::page_break) {
      bool only = true;
      for (std::size_t k = i; k + 1 < j; ++k)
        if (atoms[k].kind != Kind::hidden) only = false;
      out.has_page_break_only_first = only;
    }
    finish_line(out.lines, std::move(line), asc, desc, pf, y);
    first_line = false;
    i = j;
    if (i >= atoms.size()) {
      // Content ending in a break is followed by one empty line.
      if (end == PageLineEnd::line_break || end == PageLineEnd::page_break || end == PageLineEnd::column_break) {
        PageLine empty;
        empty.start = empty.end = static_cast<uint32_t>(para.text.size());
        empty.left = empty.right = left;
        empty.end_kind = PageLineEnd::paragraph_end;
        finish_line(out.lines, std::move(empty), b.mark_ascent, b.mark_descent, pf, y);
      }
      break;
    }
  }
  out.page_dependent = b.page_dependent;
  return loom::Arc<ParaLines>::make(std::move(out));
}

}  // namespace

std::string field_display_text(const doc::object::Field& field, const FieldContext& fields) {
  return layout_field_result(field.instr, field.result, fields, fields.page).text;
}

loom::Arc<ParaLines> para_lines(LayoutContext& ctx, const doc::Document& document, const doc::Paragraph& para,
                                float width, const FieldContext& fields, const LineOptions& options) {
  bool page_dependent = false, count_fields = false;
  const uint64_t dep = dependent_key(para, fields, options, page_dependent, count_fields);
  uint32_t wbits = 0;
  const float w = std::isfinite(width) ? std::max(width, 1.f) : 1.f;
  std::memcpy(&wbits, &w, 4);
  uint64_t key = para.stamp * 0x9E3779B97F4A7C15ull;
  key ^= (static_cast<uint64_t>(wbits) << 1) + 0x632BE59BD9B4E019ull + (key << 6) + (key >> 2);
  key ^= dep + 0x94D049BB133111EBull + (key << 6) + (key >> 2);
  ctx.used_keys.insert(key);
  auto it = ctx.para_cache.find(key);
  if (it != ctx.para_cache.end()) {
    ++ctx.hits;
    return it->second;
  }
  ++ctx.misses;
  loom::Arc<ParaLines> lines = build(ctx, document, para, w, fields, options);
  if (count_fields) lines.make_mut().page_count_fields = true;
  ctx.para_cache.emplace(key, lines);
  return lines;
}

}  // namespace penloom::layout

namespace penloom::layout {

loom::Arc<ParaLines> line_number_layout(LayoutContext& ctx, const doc::Document& document, uint32_t n) {
  auto it = ctx.line_numbers.find(n);
  if (it != ctx.line_numbers.end()) return it->second;
  const doc::CharFormat fmt = document.styles->effective_char_props(std::nullopt, nullptr, doc::CharProps{});
  const Metrics m = metrics_for(ctx, fmt);
  ParaLines out;
  out.text = std::to_string(n);
  PageLine line;
  line.end = static_cast<uint32_t>(out.text.size());
  line.right = text_width(ctx, m, out.text);
  line.ascent = m.face->ascent * m.size;
  line.descent = m.face->descent * m.size;
  line.height = line.ascent + line.descent;
  line.baseline = line.ascent;
  line.end_kind = PageLineEnd::paragraph_end;
  out.lines.push_back(line);
  out.width = line.right;
  auto laid = loom::Arc<ParaLines>::make(std::move(out));
  if (ctx.line_numbers.size() < 100000) ctx.line_numbers.emplace(n, laid);
  return laid;
}

}  // namespace penloom::layout
