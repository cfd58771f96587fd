// Flow paragraphs into shared-model paragraphs: run and paragraph properties, run assembly,
// bookmarks, fields, rubies, equations, notes and comments.
#include <algorithm>
#include <cmath>

#include "loom/flow/text.hpp"
#include "loom/flow/to_wordmodel.hpp"
#include "loom/flow/utilities.hpp"

namespace loom::flow {

namespace {

constexpr float kMaxFontSize = 1638;
constexpr std::size_t kMaxKeptTabs = 64;
constexpr std::size_t kCustomMarkChars = 10;

std::optional<float> bounded(const std::optional<float>& v, float lo, float hi) {
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return std::clamp(*v, lo, hi);
}

std::optional<std::string> clean_name(const std::string* s, std::size_t max) {
  if (!s) return std::nullopt;
  std::string c = flow_text_clean(*s);
  if (c.empty() || c.size() > max) return std::nullopt;
  return c;
}

std::string trim_white(std::string_view s) {
  std::vector<FlowInline> one;
  one.push_back(inl::Text{FlowRunStyle{}, std::string(s)});
  static const std::u32string kWhite = U"\t\n\v\f\r \u0085\u00A0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006"
                                       U"\u2007\u2008\u2009\u200A\u2028\u2029\u202F\u205F\u3000";
  flow_trim_inlines(one, kWhite, kWhite);
  return one.empty() ? std::string() : one.front().get_if<inl::Text>()->text;
}

bool quiet(const FlowInline& i) {
  switch (i.kind()) {
    case FlowInlineKind::Text: case FlowInlineKind::Control: case FlowInlineKind::Equation:
    case FlowInlineKind::Ruby: case FlowInlineKind::Field: case FlowInlineKind::NoteRef:
    case FlowInlineKind::Comment:
      return false;
    default:
      return true;
  }
}

bool object_kind(const FlowInline& i) {
  auto k = i.kind();
  return k == FlowInlineKind::Image || k == FlowInlineKind::AltText || k == FlowInlineKind::GraphicPicture ||
         k == FlowInlineKind::Shape || k == FlowInlineKind::Drawing;
}

}  // namespace

wm::CharProps flow_char_props(const FlowRunStyle& s) {
  wm::CharProps p;
  if (s.monospace)
    p.font = std::string("Courier New");
  else if (s.font && !(*s.font)->empty())
    p.font = **s.font;
  if (s.size && std::isfinite(*s.size) && *s.size >= 1 && *s.size <= kMaxFontSize) p.size = s.size;
  auto tri = [](FlowTri t) -> std::optional<bool> {
    if (t == FlowTri::On) return true;
    if (t == FlowTri::Off) return false;
    return std::nullopt;
  };
  p.bold = tri(s.bold);
  p.italic = tri(s.italic);
  p.strike = tri(s.strike);
  if (s.underline) p.underline = wm::Underline::Single;
  if (s.color) p.color = wm::Color::of(*s.color);
  p.shading = s.background;
  if (s.superscript)
    p.vertAlign = wm::VertAlign::Superscript;
  else if (s.subscript)
    p.vertAlign = wm::VertAlign::Subscript;
  if (s.link && !(*s.link)->empty()) p.link = **s.link;
  return flow_apply_kept_char_props(std::move(p), s);
}

wm::CharProps flow_apply_kept_char_props(wm::CharProps p, const FlowRunStyle& s) {
  if (!s.char_props) return p;
  const wm::CharProps& k = *s.char_props;
  if (s.underline) {
    if (k.underline) p.underline = k.underline;
    p.underlineColor = k.underlineColor;
  } else if (k.underline == wm::Underline::None) {
    p.underline = wm::Underline::None;
  }
  if (s.bold == FlowTri::Unset && k.bold == false) p.bold = false;
  if (s.italic == FlowTri::Unset && k.italic == false) p.italic = false;
  if (s.strike == FlowTri::Unset && k.strike == false) {
    p.strike = false;
    p.doubleStrike = false;
  }
  if (k.doubleStrike == true) {
    p.strike.reset();
    p.doubleStrike = true;
  }
  if (auto st = clean_name(k.style.get(), SIZE_MAX))
    p.style = *st;
  else
    p.style = nullptr;
  p.caps = k.caps;
  p.smallCaps = k.smallCaps;
  p.hidden = k.hidden;
  p.spacing = bounded(k.spacing, -kMaxLength, kMaxLength);
  p.scale = bounded(k.scale, 1, 600);
  p.kern = bounded(k.kern, 0, kMaxFontSize);
  p.position = bounded(k.position, -kMaxLength, kMaxLength);
  p.emphasis = k.emphasis;
  p.outline = k.outline;
  p.shadow = k.shadow;
  p.emboss = k.emboss;
  p.engrave = k.engrave;
  if (k.border && k.border->style != wm::BorderStyle::None && std::isfinite(k.border->width) && k.border->width > 0) {
    wm::Border b = *k.border;
    b.width = std::min(b.width, 12.0f);
    b.space = std::isfinite(b.space) ? std::clamp(b.space, 0.0f, 31.0f) : 0.0f;
    p.border = b;
  } else {
    p.border = nullptr;
  }
  auto name = [](const Owned<std::string>& v, std::size_t max) -> Owned<std::string> {
    if (auto c = clean_name(v.get(), max)) return Owned<std::string>(*c);
    return nullptr;
  };
  p.lang = name(k.lang, 64);
  p.fontCs = name(k.fontCs, 256);
  p.fontEa = name(k.fontEa, 256);
  p.sizeCs = bounded(k.sizeCs, 1, kMaxFontSize);
  p.boldCs = k.boldCs;
  p.italicCs = k.italicCs;
  p.langBidi = name(k.langBidi, 64);
  p.langEa = name(k.langEa, 64);
  return p;
}

wm::CharProps flow_charge_text_budget(FlowImportContext& ctx, wm::CharProps props) {
  const uint64_t n = (props.link ? props.link->size() : 0) + (props.font ? props.font->size() : 0);
  const uint64_t total = ctx.text_budget_used + n;
  if (total > kImportTextBudget || total < n) {
    if (props.link || props.font) flow_import_warn_once(ImportNotice::LinkTextBudget);
    props.link = nullptr;
    props.font = nullptr;
    return props;
  }
  ctx.text_budget_used = total;
  return props;
}

void flow_para_append(wm::Paragraph& p, std::string_view text, const wm::CharProps& props,
                      std::optional<wm::InlineObject> object) {
  std::string owned;
  std::string_view add;
  if (object) {
    p.objects.push_back(std::move(*object));
    add = wm::kObjectMarker;
  } else if (text.find(wm::kObjectMarker) != std::string_view::npos) {
    owned = flow_text_strip_object_marks(text);
    add = owned;
  } else {
    add = text;
  }
  if (add.empty()) return;
  p.text.append(add);
  if (!p.runs.empty() && *p.runs.back().props == props) {
    p.runs.back().len += add.size();
  } else {
    p.runs.push_back(wm::Run{add.size(), Shared<wm::CharProps>(props)});
  }
}

wm::ParaProps flow_para_props(const FlowParagraph& fp, bool with_list, uint32_t num_id) {
  wm::ParaProps p;
  switch (fp.kind) {
    case FlowParaKind::Heading:
      p.style = "Heading" + std::to_string(std::clamp<unsigned>(fp.heading_level, 1, 6));
      break;
    case FlowParaKind::Title: p.style = "Title"; break;
    case FlowParaKind::Quote: p.style = "Quote"; break;
    case FlowParaKind::Code: p.style = "Code"; break;
    default: break;
  }
  if (fp.kind == FlowParaKind::Rule) {
    wm::Borders b;
    b.bottom = wm::Border{wm::BorderStyle::Single, 0.75f, Rgb{160, 160, 160}, 1.0f};
    p.borders = b;
  } else if (fp.borders) {
    p.borders = *fp.borders;
  }
  if (fp.list && with_list) {
    if (!p.style) p.style = "ListParagraph";
    p.numbering = wm::NumRef{num_id, std::min<uint8_t>(fp.list->level, 8)};
  } else if (!fp.list && fp.list_continuation) {
    p.listItem = std::min<uint8_t>(fp.list_continuation_level, 8);
  }
  if (fp.align && *fp.align <= 4) p.align = static_cast<wm::Align>(*fp.align);
  if (fp.rtl) p.bidi = true;
  p.spaceBefore = fp.space_before;
  p.spaceAfter = fp.space_after;
  p.indentLeft = fp.indent_left;
  p.indentRight = fp.indent_right;
  p.indentFirst = fp.indent_first;
  p.lineSpacing = fp.line_spacing;
  if (fp.space_before_auto) p.spaceBeforeAuto = true;
  if (fp.space_after_auto) p.spaceAfterAuto = true;
  if (fp.page_break_before) p.pageBreakBefore = true;
  if (fp.kept_props) {
    const wm::ParaProps& k = *fp.kept_props;
    if (k.style) p.style = k.style;
    if (k.contextualSpacing) p.contextualSpacing = k.contextualSpacing;
    if (k.keepLines) p.keepLines = k.keepLines;
    if (k.widowControl) p.widowControl = k.widowControl;
    if (k.suppressHyphens) p.suppressHyphens = k.suppressHyphens;
    if (k.bidi == true) p.bidi = true;
    if (k.dropCap && *k.dropCap >= 2) {
      p.dropCap = std::min<uint8_t>(*k.dropCap, 10);
      p.dropCapDistance = bounded(k.dropCapDistance, 0, kMaxLength);
    }
    if (k.shading) p.shading = k.shading;
    if (k.outlineLevel) p.outlineLevel = std::min<uint8_t>(*k.outlineLevel, 8);
    if (k.tabs) p.tabs = flow_import_kept_tab_stops(*k.tabs, kMaxKeptTabs);
  }
  return p;
}

wm::InlineObject flow_ruby_object(std::string base, std::string ruby, float x) {
  wm::ObjRuby r;
  r.base_size = std::isfinite(x) ? std::clamp(x, 1.0f, kMaxLength) : 10.5f;
  r.size = std::max(std::floor(r.base_size) / 2, 1.0f);
  r.raise = std::clamp(0.8f * r.base_size + 0.2f * r.size, 0.0f, kMaxLength);
  r.base = std::move(base);
  r.ruby = std::move(ruby);
  r.align = wm::RubyAlign::Center;
  return wm::InlineObject(std::move(r));
}

namespace {

wm::CharProps run_props(FlowImportContext& ctx, const FlowRunStyle& s) {
  wm::CharProps p = flow_charge_text_budget(ctx, flow_char_props(s));
  if (s.inserted) p.ins = flow_revision_index(ctx, 0, *s.inserted);
  if (s.deleted) p.del = flow_revision_index(ctx, 1, *s.deleted);
  if (s.former) {
    wm::CharProps old = flow_charge_text_budget(ctx, flow_char_props(s.former->style));
    p.fmtChange = wm::PropChange<wm::CharProps>{flow_revision_index(ctx, 2, s.former->mark), std::move(old)};
  }
  return p;
}

void convert_note(FlowImportContext& ctx, const inl::NoteRef& n, wm::Paragraph& para) {
  const uint8_t kind = std::min<uint8_t>(n.note_kind, 1);
  const std::string custom = flow_text_printable_prefix(flow_text_clean(n.custom), kCustomMarkChars);
  wm::WordDocument& doc = *ctx.document;
  auto part = doc.add_part(kind == 0 ? wm::PartKind::Footnote : wm::PartKind::Endnote, {});
  if (!part) return;
  const uint32_t id = *part;
  std::vector<wm::BlockRef> blocks = flow_convert_blocks(ctx, n.blocks, 1);
  if (blocks.empty()) blocks.push_back(wm::make_block(wm::Paragraph()));
  const std::string text_style = kind == 0 ? "FootnoteText" : "EndnoteText";
  const std::string ref_style = kind == 0 ? "FootnoteReference" : "EndnoteReference";
  wm::ObjNoteRef ref{kind == 0 ? wm::NoteKind::Footnote : wm::NoteKind::Endnote, id, custom};
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    wm::Block& b = blocks[i].make_mut();
    wm::Paragraph* p = b.para();
    if (!p) continue;
    if (!p->props.style) p->props.style = text_style;
    if (i == 0) {
      const bool spaced = p->text.starts_with(' ') || p->text.starts_with('\t');
      wm::CharProps mark;
      mark.style = ref_style;
      if (p->insert_object(0, wm::InlineObject(ref), mark) && !spaced) (void)p->insert_text(3, " ", wm::CharProps{});
    }
  }
  doc.parts[id].blocks.assign(blocks);
  wm::CharProps props = flow_charge_text_budget(ctx, flow_char_props(n.style));
  props.style = ref_style;
  flow_para_append(para, {}, props, wm::InlineObject(ref));
}

void convert_comment(FlowImportContext& ctx, const inl::Comment& c, wm::Paragraph& para) {
  if (ctx.comment_ids.contains(c.id) || !c.comment) return;
  const FlowComment& fc = *c.comment;
  wm::WordDocument& doc = *ctx.document;
  std::vector<wm::BlockRef> blocks = flow_convert_blocks(ctx, fc.blocks, 1);
  auto part = doc.add_part(wm::PartKind::Comment, wm::BlockList(blocks.begin(), blocks.end()));
  if (!part) return;
  auto key = flow_next_comment_key(doc.comments, 0);
  if (!key) {
    doc.parts.erase(*part);
    return;
  }
  const bool reply = fc.reply != 0;
  wm::Comment rec;
  rec.author = flow_text_clean(fc.author);
  rec.initials = flow_text_clean(fc.initials);
  rec.date = flow_text_clean(fc.date);
  rec.part = *part;
  rec.resolved = fc.resolved;
  if (reply)
    if (auto it = ctx.comment_ids.find(fc.thread); it != ctx.comment_ids.end()) rec.parent = it->second;
  doc.comments[*key] = std::move(rec);
  ctx.comment_ids[c.id] = *key;
  if (!reply) flow_para_append(para, {}, wm::CharProps{}, wm::InlineObject(wm::ObjCommentStart{*key}));
}

}  // namespace

wm::BlockRef flow_convert_paragraph(FlowImportContext& ctx, const FlowParagraph& fp, bool in_list, uint32_t num_id) {
  wm::Paragraph para;
  para.props = flow_para_props(fp, in_list, num_id);
  if (fp.prop_change) {
    const FlowParagraph& former = fp.prop_change->former;
    wm::ParaProps old;
    if (former.list) {
      uint32_t id = in_list && fp.list && former.list->ordered == fp.list->ordered
                        ? num_id
                        : flow_list_numbering(*ctx.document, ctx.numbering_ids, {*former.list});
      old = flow_para_props(former, true, id);
    } else {
      old = flow_para_props(former, false, 0);
    }
    para.props.fmtChange = wm::PropChange<wm::ParaProps>{flow_revision_index(ctx, 2, fp.prop_change->mark), old};
  }
  if (fp.keep_next) para.props.keepNext = true;
  if (fp.section) para.section = *fp.section;
  const bool is_quiet = std::all_of(fp.inlines.begin(), fp.inlines.end(), quiet);
  const bool object_only =
      is_quiet && std::count_if(fp.inlines.begin(), fp.inlines.end(), object_kind) == 1;
  auto mark_base = [&]() {
    wm::CharProps m;
    if (fp.mark_props && is_quiet) {
      m = *fp.mark_props;
      m.ins.reset();
      m.del.reset();
      m.fmtChange = nullptr;
    }
    return m;
  };
  for (const FlowInline& i : fp.inlines) {
    if (const auto* t = i.get_if<inl::Text>()) {
      wm::CharProps p = run_props(ctx, t->style);
      if (fp.kind == FlowParaKind::Code) {
        if (p.font && *p.font == "Courier New") p.font = nullptr;
        if (p.fmtChange && p.fmtChange->old.font && *p.fmtChange->old.font == "Courier New")
          p.fmtChange->old.font = nullptr;
      }
      flow_para_append(para, flow_text_clean(t->text), p);
    } else if (const auto* bs = i.get_if<inl::BookmarkStart>()) {
      if (!ctx.bookmarks_started.insert(bs->name).second) continue;
      flow_para_append(para, {}, {}, wm::InlineObject(wm::ObjBookmarkStart{bs->name}));
      if (!ctx.bookmarks_with_end.contains(bs->name))
        flow_para_append(para, {}, {}, wm::InlineObject(wm::ObjBookmarkEnd{bs->name}));
    } else if (const auto* be = i.get_if<inl::BookmarkEnd>()) {
      if (ctx.bookmarks_with_end.contains(be->name) && ctx.bookmarks_started.contains(be->name) &&
          ctx.bookmarks_ended.insert(be->name).second)
        flow_para_append(para, {}, {}, wm::InlineObject(wm::ObjBookmarkEnd{be->name}));
    } else if (i.get_if<inl::AltText>()) {
      continue;
    } else if (i.get_if<inl::Image>() || i.get_if<inl::GraphicPicture>() || i.get_if<inl::Shape>() ||
               i.get_if<inl::Drawing>()) {
      auto obj = flow_inline_object(ctx, i, 0);
      if (!obj) continue;
      wm::CharProps p = mark_base();
      std::optional<std::string> own;
      if (const auto* im = i.get_if<inl::Image>()) own = im->link;
      if (const auto* sh = i.get_if<inl::Shape>()) own = sh->link;
      if (const auto* d = i.get_if<inl::Drawing>()) own = d->link;
      if (!i.get_if<inl::GraphicPicture>()) {
        if (own) {
          std::string l = trim_white(*own);
          p.link = nullptr;
          if (l.size() > kLinkLimit)
            flow_import_warn_once(ImportNotice::LinkTooLong);
          else if (!l.empty())
            p.link = l;
        } else if (object_only) {
          if (p.link && p.link->size() > kLinkLimit) {
            flow_import_warn_once(ImportNotice::LinkTooLong);
            p.link = nullptr;
          }
        } else {
          p.link = nullptr;
        }
      }
      p = flow_charge_text_budget(ctx, std::move(p));
      // An inline object raised or lowered becomes a raised run.
      wm::Float* fl = nullptr;
      if (auto* x = obj->get_if<wm::ObjImage>()) fl = &x->float_;
      if (auto* x = obj->get_if<wm::ObjGraphic>()) fl = &x->float_;
      if (auto* x = obj->get_if<wm::ObjShape>()) fl = &x->float_;
      if (auto* x = obj->get_if<wm::ObjGroup>()) fl = &x->float_;
      if (fl && fl->wrap == wm::WrapKind::Inline && fl->y != 0 && std::isfinite(fl->y)) {
        p.position = std::clamp(fl->y, -kMaxLength, kMaxLength);
        fl->y = 0;
      }
      flow_para_append(para, {}, p, std::move(*obj));
    } else if (const auto* c = i.get_if<inl::Control>()) {
      wm::CharProps p = flow_charge_text_budget(ctx, flow_char_props(c->style));
      wm::ContentControl cc = c->control ? *c->control : wm::ContentControl{};
      cc.block = false;
      flow_para_append(para, {}, p, wm::InlineObject(wm::ObjControlStart{Owned<wm::ContentControl>(std::move(cc))}));
      flow_para_append(para, flow_text_clean(c->text), p);
      flow_para_append(para, {}, p, wm::InlineObject(wm::ObjControlEnd{}));
    } else if (const auto* e = i.get_if<inl::Equation>()) {
      std::string src = flow_text_clean(e->text);
      if (src.empty()) continue;
      wm::ObjEquation eq;
      eq.linear = std::move(src);
      eq.display = e->display;
      flow_para_append(para, {}, {}, wm::InlineObject(std::move(eq)));
    } else if (const auto* r = i.get_if<inl::Ruby>()) {
      std::string base = flow_text_clean(r->base), ann = flow_text_clean(r->ruby);
      wm::CharProps p = flow_charge_text_budget(ctx, flow_char_props(r->style));
      if (!base.empty() && !ann.empty())
        flow_para_append(para, {}, p, flow_ruby_object(std::move(base), std::move(ann), p.size.value_or(10.5f)));
      else
        flow_para_append(para, base.empty() ? ann : base, p);
    } else if (const auto* f = i.get_if<inl::Field>()) {
      wm::CharProps p = run_props(ctx, f->style);
      std::string instr = flow_text_clean(f->instr), result = flow_text_clean(f->result);
      if (!trim_white(instr).empty()) {
        wm::ObjField fo;
        fo.instr = std::move(instr);
        fo.result = std::move(result);
        fo.locked = f->locked;
        flow_para_append(para, {}, p, wm::InlineObject(std::move(fo)));
      } else {
        flow_para_append(para, result, p);
      }
    } else if (const auto* n = i.get_if<inl::NoteRef>()) {
      convert_note(ctx, *n, para);
    } else if (const auto* cm = i.get_if<inl::Comment>()) {
      convert_comment(ctx, *cm, para);
    } else if (const auto* ce = i.get_if<inl::CommentEnd>()) {
      if (auto it = ctx.comment_ids.find(ce->id); it != ctx.comment_ids.end())
        flow_para_append(para, {}, {}, wm::InlineObject(wm::ObjCommentEnd{it->second}));
    } else if (const auto* fs = i.get_if<inl::FieldStart>()) {
      flow_para_append(para, {}, {}, wm::InlineObject(wm::ObjFieldStart{flow_text_clean(fs->instr), false, false}));
    } else if (i.get_if<inl::FieldEnd>()) {
      flow_para_append(para, {}, {}, wm::InlineObject(wm::ObjFieldEnd{}));
    }
  }
  wm::CharProps mark = mark_base();
  if (fp.mark_props && is_quiet) mark = flow_charge_text_budget(ctx, std::move(mark));
  if (fp.mark_insert) mark.ins = flow_revision_index(ctx, 0, *fp.mark_insert);
  if (fp.mark_delete) mark.del = flow_revision_index(ctx, 1, *fp.mark_delete);
  para.mark = mark;
  para.normalize_runs();
  para.stamp = wm::next_paragraph_stamp();
  return wm::make_block(std::move(para));
}

}  // namespace loom::flow
