// One shared-model paragraph to flow paragraphs: kinds and lists, direct and kept properties,
// the walk over runs and text, inline objects, content controls and form-feed splits.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "internal.hpp"
#include "loom/base/utf8.hpp"
#include "loom/flow/odf_objects.hpp"
#include "loom/flow/text.hpp"
#include "loom/wordmodel/resolve.hpp"

namespace loom::flow {

struct FlowExportCache {
  struct Key {
    const wm::CharProps* props;
    const wm::StyleSheet* sheet;
    bool in_code;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Hash {
    std::size_t operator()(const Key& k) const noexcept {
      return std::hash<const void*>()(k.props) ^ (std::hash<const void*>()(k.sheet) << 1) ^ k.in_code;
    }
  };
  struct Entry {
    Shared<wm::CharProps> pin;  // keeps the format alive, so that its address names it
    FlowRunStyle style;
  };
  std::unordered_map<Key, Entry, Hash> styles;
  // The effective properties of the last paragraph properties resolved: neighbours mostly agree.
  const wm::StyleSheet* last_sheet = nullptr;
  std::optional<wm::ParaProps> last_props;
  wm::ResolvedParaProps last_effective;
};

const wm::ResolvedParaProps& detail::effective_para_props(const wm::WordDocument& doc, const wm::ParaProps& props,
                                                          FlowTextBudget& budget) {
  if (!budget.cache) budget.cache = std::make_shared<FlowExportCache>();
  FlowExportCache& c = *budget.cache;
  if (c.last_sheet != doc.styles.get() || !c.last_props || !(*c.last_props == props)) {
    c.last_effective = wm::wordmodel_effective_para_props(*doc.styles, props);
    c.last_props = props;
    c.last_sheet = doc.styles.get();
  }
  return c.last_effective;
}

namespace detail {
std::string math_text(const wm::Math& m) {
  std::string out;
  for (const auto& n : m.nodes) out += std::get<wm::MRun>(n).text;
  return out;
}
}  // namespace detail

namespace {

bool border_shows(const std::optional<wm::Border>& b, bool spacing_counts) {
  if (!b) return false;
  if (b->style != wm::BorderStyle::None && b->width > 0) return true;
  return spacing_counts && std::isfinite(b->space) && b->space > 0;
}

bool carries_no_text(const FlowInline& i) {
  switch (i.kind()) {
    case FlowInlineKind::Image: case FlowInlineKind::BookmarkStart: case FlowInlineKind::BookmarkEnd:
    case FlowInlineKind::AltText: case FlowInlineKind::GraphicPicture: case FlowInlineKind::CommentEnd:
    case FlowInlineKind::Shape: case FlowInlineKind::FieldStart: case FlowInlineKind::FieldEnd:
    case FlowInlineKind::Drawing:
      return true;
    default:
      return false;
  }
}

struct OpenControl {
  std::string text;
  Owned<wm::ContentControl> control;
  std::optional<FlowRunStyle> style;
};

bool control_convertible(const wm::ContentControl& c) {
  if (c.block) return false;
  switch (c.kind.index()) {
    case 1: case 2: case 3: case 4: case 5:  // text, check box, combo box, drop-down, date
      return true;
    default:
      return false;
  }
}

class ParagraphConverter {
 public:
  ParagraphConverter(const wm::WordDocument& doc, const wm::Paragraph& p, FlowExportOptions o, FlowTextBudget& b)
      : doc_(doc), p_(p), o_(o), budget_(b) {}

  FlowBlocks run(const wm::ResolvedParaProps& eff) {
    const FlowClassification cls = detail::classify(doc_, p_.props, detail::paragraph_is_empty(p_), eff);
    FlowParagraph& cur = cur_;
    cur.kind = cls.kind;
    cur.heading_level = cls.heading_level;
    if (cls.list) cur.list = *cls.list;
    apply_list_rule(cur);
    // Borders.
    if (cls.kind != FlowParaKind::Rule && p_.props.borders) {
      const wm::Borders& b = *p_.props.borders;
      bool shows = border_shows(b.top, true) || border_shows(b.left, true) || border_shows(b.bottom, true) ||
                   border_shows(b.right, true) || border_shows(b.between, false) || border_shows(b.inside_v, false);
      if (shows) cur.borders = b;
    }
    const wm::ParaProps& own = p_.props;
    cur.space_before = own.spaceBefore;
    cur.space_after = own.spaceAfter;
    cur.indent_left = own.indentLeft;
    cur.indent_right = own.indentRight;
    cur.indent_first = own.indentFirst;
    cur.line_spacing = own.lineSpacing;
    cur.list_continuation = !cur.list && own.listItem.has_value();
    cur.list_continuation_level = std::min<uint8_t>(own.listItem.value_or(0), 8);
    cur.rtl = eff.bidi;
    cur.page_break_before = own.pageBreakBefore.value_or(false);
    cur.keep_next = own.keepNext.value_or(false);
    if (own.align) cur.align = static_cast<uint8_t>(*own.align);
    if (o_.fidelity) kept_props(cur, eff);
    walk_runs();
    finish();
    out_.emplace_back(std::move(cur_));
    return std::move(out_);
  }

 private:
  void apply_list_rule(FlowParagraph& cur) {
    if (!cur.list) return;
    if (!o_.list_identity) {
      cur.list->num_id = 0;
      cur.list->indent_state = FlowIndentState::Withheld;
      return;
    }
    if (cur.kind != FlowParaKind::Heading || cur.list->level >= 6) return;
    if (!p_.props.numbering) {
      cur.list.reset();
      return;
    }
    if (p_.props.outlineLevel && *p_.props.outlineLevel == cur.list->level) {
      const std::string id = "Heading" + std::to_string(cur.list->level + 1);
      const auto& sheet = *doc_.styles;
      auto r = wm::wordmodel_resolve_paragraph_style(sheet.styles, id, sheet.defaultPara, sheet.defaultChr);
      if (r.para.numbering && r.para.numbering->num == cur.list->num_id && r.para.numbering->level == cur.list->level)
        cur.list.reset();
    }
  }

  void kept_props(FlowParagraph& cur, const wm::ResolvedParaProps& eff) {
    const wm::ParaProps& own = p_.props;
    wm::ParaProps k;
    bool style_kept = false;
    if (own.style && flow_is_custom_para_style(doc_, *own.style)) {
      k.style = own.style;
      style_kept = true;
    }
    if (own.tabs && !own.tabs->empty()) {
      k.tabs = *own.tabs;
      if (doc_.settings.odf && doc_.settings.odf->tabsFromIndent)
        for (auto& t : *k.tabs) t.pos = std::clamp(t.pos - eff.indentLeft, -1584.0f, 1584.0f);
    }
    k.outlineLevel = style_kept ? (own.outlineLevel ? own.outlineLevel : eff.outlineLevel) : own.outlineLevel;
    if (own.dropCap && *own.dropCap >= 2) {
      k.dropCap = own.dropCap;
      k.dropCapDistance = own.dropCapDistance;
    }
    k.contextualSpacing = own.contextualSpacing;
    if (own.keepLines == true) k.keepLines = true;
    if (own.widowControl == false) k.widowControl = false;
    if (doc_.settings.autoHyphenation && own.suppressHyphens != true) k.suppressHyphens = false;
    if (own.bidi == true) k.bidi = true;
    k.shading = eff.shading;
    if (!(k == wm::ParaProps{})) cur.kept_props = std::move(k);
  }

  // ---- runs

  void walk_runs() {
    const std::string& text = p_.text;
    const bool in_code = cur_.kind == FlowParaKind::Code;
    uint64_t offset = 0;
    for (const wm::Run& run : p_.runs) {
      const uint64_t start = offset;
      const uint64_t end = start + run.len;
      const bool overflow = end < start;
      offset = end;
      if (overflow || end > text.size() || !utf8::is_char_boundary(text, start) || !utf8::is_char_boundary(text, end))
        continue;
      const wm::CharProps& props = *run.props;
      const bool hidden = props.hidden.value_or(false);
      const bool deleted = props.del.has_value();
      if (hidden && !o_.run_fidelity) {
        text_kept_ = false;
        objects_kept_ = false;
      } else {
        text_kept_ = !deleted || o_.revisions;
        objects_kept_ = !deleted;
      }
      const bool split = !hidden && !deleted;
      style_ = run_style(run.props, in_code);
      run_link_ = flow_checked_link(props.link ? std::optional<std::string>(*props.link) : std::nullopt, budget_);
      if (run_link_)
        style_.link = SharedText::make(*run_link_);
      else
        style_.link.reset();
      position_ = props.position;
      std::string pending;
      std::string_view range(text.data() + start, static_cast<std::size_t>(run.len));
      // Only form feeds (0C) and object marks (EF BF BC) stop the copy; the run's ends are
      // character boundaries, so text between them passes through in whole chunks.
      std::size_t i = 0;
      while (i < range.size()) {
        std::size_t j = i;
        // A byte loop: the library's find_first_of looks each byte up in the set with a call.
        for (; j < range.size(); ++j) {
          const char c = range[j];
          if (c == '\x0C' || (c == '\xEF' && range.substr(j, 3) == wm::kObjectMarker)) break;
        }
        if (text_kept_) pending.append(range.substr(i, j - i));
        if (j == range.size()) break;
        if (range[j] == '\x0C') {
          i = j + 1;
          if (!text_kept_ || !split) continue;
          flow_push_text(cur_.inlines, pending, style_);
          pending.clear();
          split_here();
        } else {
          i = j + 3;
          object(pending);
        }
      }
      if (!text_kept_) continue;
      if (!control_) {
        flow_push_text(cur_.inlines, pending, style_);
      } else {
        control_->text += pending;
        if (!control_->style) control_->style = style_;
      }
    }
    if (control_) {
      flow_push_text(cur_.inlines, control_->text, control_->style.value_or(FlowRunStyle{}));
      control_.reset();
    }
  }

  FlowRunStyle run_style(const Shared<wm::CharProps>& shared, bool in_code) {
    const wm::CharProps& props = *shared;
    if (!budget_.cache) budget_.cache = std::make_shared<FlowExportCache>();
    const FlowExportCache::Key key{&props, doc_.styles.get(), in_code};
    auto [it, fresh] = budget_.cache->styles.try_emplace(key);
    if (fresh) it->second = {shared, flow_run_style(*doc_.styles, props, in_code)};
    FlowRunStyle st = it->second.style;
    if (o_.run_fidelity) kept_char_props(props, in_code, st);
    if (o_.revisions) {
      auto [ins, del] = flow_revision_marks(props, doc_.revisions);
      st.inserted = ins ? Owned<FlowRevisionMark>(std::move(*ins)) : nullptr;
      st.deleted = del ? Owned<FlowRevisionMark>(std::move(*del)) : nullptr;
      if (props.fmtChange) {
        FlowFormerStyle former;
        former.mark = flow_revision_mark(props.fmtChange->rev, doc_.revisions);
        former.style = flow_run_style(*doc_.styles, props.fmtChange->old, in_code);
        st.former = std::move(former);
      }
    }
    return st;
  }

  void kept_char_props(const wm::CharProps& props, bool in_code, FlowRunStyle& st) {
    std::optional<std::string> kept_style;
    wm::CharProps base = props;
    if (props.style && flow_is_custom_char_style(doc_, *props.style)) {
      kept_style = *props.style;
      base.style = nullptr;
      FlowRunStyle rebuilt = flow_run_style(*doc_.styles, base, in_code);
      st = std::move(rebuilt);
    }
    const wm::CharProps e = flow_run_props(*doc_.styles, base);
    wm::CharProps k;
    k.lang = e.lang;
    k.fontCs = e.fontCs;
    k.fontEa = e.fontEa;
    k.langBidi = e.langBidi;
    k.langEa = e.langEa;
    k.underlineColor = e.underlineColor;
    k.caps = e.caps;
    k.smallCaps = e.smallCaps;
    k.boldCs = e.boldCs;
    k.italicCs = e.italicCs;
    auto nonzero = [](const std::optional<float>& v) { return v && std::isfinite(*v) && *v != 0; };
    if (nonzero(e.spacing)) k.spacing = e.spacing;
    if (nonzero(e.position)) k.position = e.position;
    if (e.scale && std::isfinite(*e.scale) && *e.scale != 100) k.scale = e.scale;
    if (e.sizeCs && std::isfinite(*e.sizeCs)) k.sizeCs = e.sizeCs;
    if (e.bold == false) k.bold = false;
    if (e.italic == false) k.italic = false;
    if (e.strike == false) k.strike = false;
    for (auto [src, dst] : {std::pair{&e.doubleStrike, &k.doubleStrike}, std::pair{&e.hidden, &k.hidden},
                            std::pair{&e.outline, &k.outline}, std::pair{&e.shadow, &k.shadow},
                            std::pair{&e.emboss, &k.emboss}, std::pair{&e.engrave, &k.engrave}})
      if (*src == true) *dst = true;
    if (e.underline && *e.underline != wm::Underline::Single) k.underline = e.underline;
    if (e.emphasis && *e.emphasis != wm::EmphasisMark::None) k.emphasis = e.emphasis;
    if (e.border && e.border->style != wm::BorderStyle::None && e.border->width >= 0) {
      wm::Border b = *e.border;
      if (b.width == 0) {
        b.width = 0.125f;
        b.color.reset();
      }
      k.border = b;
    }
    std::optional<wm::CharProps> kept;
    if (!k.is_empty()) kept = std::move(k);
    // Kerning differs from the document's.
    const auto& defaults = doc_.styles->defaultChr;
    auto kerned = [](const std::optional<float>& v) { return v && std::isfinite(*v) && *v > 0; };
    const bool run_kerned = kerned(e.kern ? e.kern : defaults.kern);
    if (run_kerned != kerned(defaults.kern)) {
      if (!kept) kept.emplace();
      kept->kern = run_kerned ? 1.0f : 0.0f;
    }
    if (kept_style) {
      if (!kept) kept.emplace();
      kept->style = *kept_style;
    }
    // Complex-script size.
    bool look = false;
    if (!kept_style) {
      look = props.size && !props.sizeCs;
    } else {
      bool style_sets_size = false;
      for (const wm::Style* s : wm::wordmodel_style_chain(doc_.styles->styles, *kept_style))
        style_sets_size = style_sets_size || s->chr.size.has_value();
      look = (props.size && !props.sizeCs) || (!props.size && !props.sizeCs && style_sets_size);
    }
    if (look && !(kept && kept->sizeCs)) {
      std::optional<std::string_view> pstyle;
      if (p_.props.style) pstyle = *p_.props.style;
      auto r = wm::wordmodel_effective_run_props(*doc_.styles, pstyle, nullptr, props);
      float s = props.sizeCs ? *props.sizeCs : (props.size ? *props.size : 11.0f);
      s = r.sizeCs > 0 ? r.sizeCs : s;
      s = std::clamp(s, 1.0f, 1638.0f);
      if (!st.size || *st.size != s) {
        if (!kept) kept.emplace();
        kept->sizeCs = s;
      }
    }
    if (kept) st.char_props = std::move(*kept);
  }

  // ---- objects

  void flush(std::string& pending) {
    flow_push_text(cur_.inlines, pending, style_);
    pending.clear();
  }

  void close_control_as_text() {
    flow_push_text(cur_.inlines, control_->text, control_->style.value_or(style_));
    control_.reset();
  }

  void object(std::string& pending) {
    const std::size_t n = next_object_++;
    const wm::InlineObject* obj = n < p_.objects.size() ? &p_.objects[n] : nullptr;
    if (control_ && (!obj || !obj->get_if<wm::ObjControlEnd>())) {
      flush(pending);
      close_control_as_text();
    }
    if (!obj || !objects_kept_) return;
    const wm::Float* fl = nullptr;
    if (auto* i = obj->get_if<wm::ObjImage>()) fl = &i->float_;
    if (auto* g = obj->get_if<wm::ObjGraphic>()) fl = &g->float_;
    if (auto* s = obj->get_if<wm::ObjShape>()) fl = &s->float_;
    if (auto* g = obj->get_if<wm::ObjGroup>()) fl = &g->float_;
    if (fl && fl->hidden) return;
    first_ = SIZE_MAX;
    dispatch(*obj, pending);
    if (first_ != SIZE_MAX && o_.fidelity && position_ && std::isfinite(*position_) && *position_ != 0)
      flow_shift_objects(cur_.inlines, first_, true, *position_);
  }

  void push(std::string& pending, FlowInline i) {
    flush(pending);
    if (first_ == SIZE_MAX) first_ = cur_.inlines.size();
    cur_.inlines.push_back(std::move(i));
  }

  void dispatch(const wm::InlineObject& obj, std::string& pending) {
    if (const auto* im = obj.get_if<wm::ObjImage>()) return image(*im, pending);
    if (const auto* g = obj.get_if<wm::ObjGraphic>()) return graphic(*g, pending);
    if (obj.get_if<wm::ObjShape>() || obj.get_if<wm::ObjGroup>()) {
      if (!o_.drawings) return;
      auto fi = flow_export_object(doc_, obj, o_, 0, 1, 1, budget_);
      if (!fi) return;
      if (auto* s = fi->get_if<inl::Shape>()) s->link = run_link_;
      if (auto* d = fi->get_if<inl::Drawing>()) d->link = run_link_;
      return push(pending, std::move(*fi));
    }
    if (const auto* f = obj.get_if<wm::ObjField>()) {
      if (o_.fields) return push(pending, inl::Field{f->locked, style_, f->instr, f->result});
      if (!flow_field_is_set_or_ask(f->instr)) pending += f->result;
      return;
    }
    if (const auto* fs = obj.get_if<wm::ObjFieldStart>()) {
      if (o_.fields) push(pending, inl::FieldStart{fs->instr});
      return;
    }
    if (obj.get_if<wm::ObjFieldEnd>()) {
      if (o_.fields) push(pending, inl::FieldEnd{});
      return;
    }
    if (const auto* cs = obj.get_if<wm::ObjControlStart>()) {
      if (!o_.drawings || !cs->control || !control_convertible(*cs->control)) return;
      flush(pending);
      control_ = OpenControl{{}, *cs->control, std::nullopt};
      return;
    }
    if (obj.get_if<wm::ObjControlEnd>()) {
      if (!control_) return;
      OpenControl c = std::move(*control_);
      control_.reset();
      c.text += pending;
      pending.clear();
      cur_.inlines.push_back(inl::Control{std::move(c.control), c.style.value_or(style_), std::move(c.text)});
      return;
    }
    if (const auto* nr = obj.get_if<wm::ObjNoteRef>()) {
      if (o_.notes) note(*nr, pending);
      return;
    }
    if (const auto* bs = obj.get_if<wm::ObjBookmarkStart>()) {
      if (bs->name != "_GoBack") push(pending, inl::BookmarkStart{bs->name});
      return;
    }
    if (const auto* be = obj.get_if<wm::ObjBookmarkEnd>()) {
      if (o_.fields && be->name != "_GoBack") push(pending, inl::BookmarkEnd{be->name});
      return;
    }
    if (const auto* c = obj.get_if<wm::ObjCommentStart>()) {
      if (o_.comments) comment_thread(c->id, pending);
      return;
    }
    if (const auto* c = obj.get_if<wm::ObjCommentEnd>()) {
      if (o_.comments && doc_.comments.contains(c->id)) push(pending, inl::CommentEnd{c->id});
      return;
    }
    if (const auto* e = obj.get_if<wm::ObjEquation>()) {
      return push(pending, inl::Equation{e->display, e->linear.empty() ? detail::math_text(e->math) : e->linear});
    }
    if (const auto* r = obj.get_if<wm::ObjRuby>()) return push(pending, inl::Ruby{style_, r->base, r->ruby});
    if (obj.get_if<wm::ObjPositionalTab>()) {
      pending += '\t';
      return;
    }
    if (const auto* op = obj.get_if<wm::ObjOpaque>()) pending += op->text;
  }

  static bool flow_field_is_set_or_ask(std::string_view instr) { return flow_field_hides_result(instr); }

  void image(const wm::ObjImage& im, std::string& pending) {
    std::string alt = im.float_.alt.decorative ? std::string() : im.alt;
    auto it = doc_.media.find(im.media);
    if (it == doc_.media.end()) {
      pending += alt;
      return;
    }
    inl::Image fi;
    fi.format = flow_picture_format(im.media, *it->second);
    fi.alt = std::move(alt);
    fi.link = run_link_;
    fi.media = it->second;
    if (o_.fidelity) {
      fi.float_ = flow_float_if_needed(im.float_);
      fi.crop = im.crop;
    }
    if (o_.drawings && im.ole) fi.embedded = odf_object_from_embedded(doc_, **im.ole);
    fi.size = {im.w, im.h};
    push(pending, std::move(fi));
  }

  void graphic(const wm::ObjGraphic& g, std::string& pending) {
    // The shared model keeps no fallback picture for a graphic: only the drawn parts remain.
    if (o_.drawings && g.graphic) {
      const wm::Graphic& gr = *g.graphic;
      auto scale = [](float a, float b) {
        float s = a / b;
        return std::isfinite(s) && s > 0 ? s : 1.0f;
      };
      const float sx = scale(g.w, gr.w), sy = scale(g.h, gr.h);
      inl::Drawing d;
      std::size_t count = 0;
      for (const auto& item : gr.items) {
        if (++count > 10000) break;
        if (auto di = graphic_item(item, sx, sy)) d.items.push_back(std::move(*di));
      }
      if (!d.items.empty()) {
        d.size = {g.w, g.h};
        d.float_ = flow_float_if_needed(g.float_);
        return push(pending, std::move(d));
      }
    }
    if (!is_blank_text(g.alt)) push(pending, inl::AltText{g.alt});
  }

  static bool is_blank_text(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
  }

  std::optional<FlowDrawingItem> graphic_item(const wm::GraphicItem& item, float sx, float sy);

  void note(const wm::ObjNoteRef& nr, std::string& pending) {
    inl::NoteRef fr;
    fr.note_kind = static_cast<uint8_t>(nr.kind);
    fr.style = style_;
    fr.custom = nr.custom;
    if (auto it = doc_.parts.find(nr.id); it != doc_.parts.end()) {
      FlowExportOptions inner = o_;
      inner.notes = false;
      fr.blocks = flow_export_blocks(doc_, it->second.blocks, 0, inner, budget_);
      if (!fr.blocks.empty())
        if (auto* p = fr.blocks.front().para()) {
          auto& il = p->inlines;
          std::size_t k = 0;
          while (k < il.size() && il[k].get_if<inl::Text>() && il[k].get_if<inl::Text>()->text.empty()) ++k;
          il.erase(il.begin(), il.begin() + static_cast<std::ptrdiff_t>(k));
          if (!il.empty())
            if (auto* t = il.front().get_if<inl::Text>(); t && t->text.starts_with(' ')) t->text.erase(0, 1);
        }
    }
    push(pending, std::move(fr));
  }

  void comment_thread(uint32_t id, std::string& pending) {
    auto it = doc_.comments.find(id);
    if (it == doc_.comments.end()) return;
    std::vector<FlowInline> thread;
    std::set<uint32_t> seen{id};
    std::vector<uint32_t> order{id};
    thread.push_back(inl::Comment{id, flow_export_comment(doc_, it->second, 0, 0, o_, budget_)});
    for (std::size_t k = 0; k < order.size(); ++k) {
      const uint32_t x = order[k];
      for (const auto& [cid, c] : doc_.comments) {
        if (!c.parent || *c.parent != x || seen.contains(cid)) continue;
        seen.insert(cid);
        order.push_back(cid);
        thread.push_back(inl::Comment{cid, flow_export_comment(doc_, c, 1, id, o_, budget_)});
      }
    }
    flush(pending);
    for (auto& i : thread) cur_.inlines.push_back(std::move(i));
  }

  // ---- pieces

  void split_here() {
    FlowParagraph next;
    next.borders = cur_.borders;
    next.space_before = cur_.space_before;
    next.space_after = cur_.space_after;
    next.indent_left = cur_.indent_left;
    next.indent_right = cur_.indent_right;
    next.indent_first = cur_.indent_first;
    next.line_spacing = cur_.line_spacing;
    next.kind = cur_.kind;
    next.heading_level = cur_.heading_level;
    next.rtl = cur_.rtl;
    next.list_continuation = cur_.list_continuation;
    next.list_continuation_level = cur_.list_continuation_level;
    next.keep_next = cur_.keep_next;
    next.align = cur_.align;
    next.page_break_before = true;
    if (cur_.kept_props) {
      wm::ParaProps k = *cur_.kept_props;
      k.dropCap.reset();
      k.dropCapDistance.reset();
      if (!(k == wm::ParaProps{})) next.kept_props = std::move(k);
    }
    if (!cur_.inlines.empty()) {
      out_.emplace_back(std::move(cur_));
      split_ = true;
    } else {
      next.list = std::move(cur_.list);
    }
    cur_ = std::move(next);
  }

  void finish() {
    FlowParagraph& cur = cur_;
    if (o_.revisions) {
      auto [ins, del] = flow_revision_marks(*p_.mark, doc_.revisions);
      if (ins) cur.mark_insert = *ins;
      if (del) cur.mark_delete = *del;
      if (p_.props.fmtChange) {
        const wm::ParaProps& old = p_.props.fmtChange->old;
        FlowParaChange ch;
        ch.mark = flow_revision_mark(p_.props.fmtChange->rev, doc_.revisions);
        const wm::ResolvedParaProps e = wm::wordmodel_effective_para_props(*doc_.styles, old);
        const FlowClassification c = detail::classify(doc_, old, cur.inlines.empty(), e);
        FlowParagraph& f = ch.former;
        if (old.align) f.align = static_cast<uint8_t>(*old.align);
        f.page_break_before = old.pageBreakBefore.value_or(false);
        f.space_before = old.spaceBefore;
        f.space_after = old.spaceAfter;
        f.indent_left = old.indentLeft;
        f.indent_right = old.indentRight;
        f.indent_first = old.indentFirst;
        f.line_spacing = old.lineSpacing;
        f.rtl = e.bidi;
        if (old.borders) f.borders = *old.borders;
        f.kind = c.kind;
        f.heading_level = c.heading_level;
        if (c.list) f.list = *c.list;
        if (f.list && !o_.list_identity) {
          f.list->num_id = 0;
          f.list->indent_state = FlowIndentState::Withheld;
        }
        cur.prop_change = std::move(ch);
      }
    }
    if (p_.section) cur.section = *p_.section;
    if (o_.fidelity) {
      wm::CharProps mark = *p_.mark;
      mark.ins.reset();
      mark.del.reset();
      mark.fmtChange = nullptr;
      if (std::all_of(cur.inlines.begin(), cur.inlines.end(), carries_no_text) && !mark.is_empty())
        cur.mark_props = std::move(mark);
    }
    (void)split_;  // kept source markup would need the document's kept-markup store
  }

  const wm::WordDocument& doc_;
  const wm::Paragraph& p_;
  FlowExportOptions o_;
  FlowTextBudget& budget_;
  FlowBlocks out_;
  FlowParagraph cur_;
  bool split_ = false;
  std::size_t next_object_ = 0;
  std::size_t first_ = SIZE_MAX;  // the first inline made for the current object
  std::optional<OpenControl> control_;
  FlowRunStyle style_;
  std::optional<std::string> run_link_;
  std::optional<float> position_;
  bool text_kept_ = true, objects_kept_ = true;
};

}  // namespace

std::optional<FlowDrawingItem> ParagraphConverter::graphic_item(const wm::GraphicItem& item, float sx, float sy) {
  return flow_graphic_part_item(doc_, item, sx, sy);
}

FlowBlocks detail::paragraph_blocks(const wm::WordDocument& doc, const wm::Paragraph& p, FlowExportOptions options,
                                    FlowTextBudget& budget, const wm::ResolvedParaProps& effective) {
  return ParagraphConverter(doc, p, options, budget).run(effective);
}

FlowBlocks flow_paragraph_blocks(const wm::WordDocument& doc, const wm::Paragraph& p, FlowExportOptions options,
                                 FlowTextBudget& budget) {
  return ParagraphConverter(doc, p, options, budget).run(wm::wordmodel_effective_para_props(*doc.styles, p.props));
}

}  // namespace loom::flow
