// Paragraphs, runs and tables of a story.
#include "loom/docx/toc.hpp"
#include "story_writer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "loom/docx/parts.hpp"
#include "loom/docx/bidi_split.hpp"
#include "loom/docx/props_writer.hpp"
#include "loom/docx/revision_marks.hpp"
#include "loom/docx/sdt_plan.hpp"
#include "loom/docx/sdt_writer.hpp"
#include "loom/docx/values.hpp"
#include "loom/docx/xml_writer.hpp"
#include "loom/math/omml.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

void write_reference(StoryWriterContext& ctx, std::string& out, std::optional<uint32_t> part, bool header,
                     std::string_view type) {
  if (!part || !ctx.doc || !(ctx.doc->parts.contains(*part) || (header && part == ctx.watermark_header))) return;
  const HeaderFooterEntry* entry = nullptr;
  for (const auto& e : ctx.header_footers)
    if (e.part == *part && e.header == header) entry = &e;
  if (!entry) {
    const uint32_t n = header ? ++ctx.headers : ++ctx.footers;
    ctx.header_footers.push_back({std::string(header ? "header" : "footer") + int_text(n) + ".xml", *part, header});
    entry = &ctx.header_footers.back();
  }
  const std::string& id =
      ctx.doc_rels->add(std::string(kRelNs) + (header ? "header" : "footer"), entry->file);
  xml_push_empty_tag(out, header ? "w:headerReference" : "w:footerReference", {{"w:type", type}, {"r:id", id}});
}

// Text of one run without its object markers, tabs and breaks: as "w:t" elements.
// Deleted text is "w:delText".
void write_text(std::string& out, std::string_view text, bool deleted = false) {
  if (text.empty()) return;
  const bool preserve = text.front() == ' ' || text.back() == ' ';
  out += deleted ? "<w:delText" : "<w:t";
  if (preserve) out += " xml:space=\"preserve\"";
  out += '>';
  xml_escape(out, text);
  out += deleted ? "</w:delText>" : "</w:t>";
}

// Bytes that end a stretch of plain run text: tab, breaks, and the lead byte of U+FFFC.
constexpr std::array<bool, 256> make_run_stops() {
  std::array<bool, 256> s{};
  s['\t'] = s['\n'] = s['\v'] = s['\f'] = s[0x0E] = s[0xC2] = s[0xE2] = s[0xEF] = true;
  return s;
}
constexpr std::array<bool, 256> kRunStop = make_run_stops();

// The run formatting of a linked run: the link goes into the hyperlink around it (its character
// style stays).
wm::CharProps link_free(const wm::CharProps& props) {
  wm::CharProps r = props;
  r.link.reset();
  r.linkTooltip.reset();
  r.linkHistory.reset();
  return r;
}

// An equation: its kept Office Math while that still reads, else the tree built from its linear
// form (or, without one, from its run texts).
void write_equation(std::string& out, const wm::ObjEquation& eq, const wm::CharProps& props) {
  math::Math m;
  if (!eq.math.omml.empty()) {
    auto read = math::omml_read_first_math(eq.math.omml);
    if (read && *read) m = std::move(**read);
  }
  m.jc = eq.math.jc;
  m.linear = eq.math.linear;
  std::string linear = eq.linear;
  if (linear.empty())
    for (const auto& node : eq.math.nodes)
      if (const auto* r = std::get_if<wm::MRun>(&node)) linear += r->text;
  // The colour the reader lifted off the equation's runs goes back onto them.
  std::optional<math::Rgb> color;
  if (props.color && props.color->rgb) color = math::Rgb{props.color->rgb->r, props.color->rgb->g, props.color->rgb->b};
  math::omml_write_equation(out, linear, eq.display, m, color);
}

class ParagraphWriter {
 public:
  ParagraphWriter(StoryWriterContext& ctx, std::string& out, PartRels& rels, const std::vector<std::size_t>* inline_sdt)
      : ctx_(ctx), out_(out), rels_(rels), inline_sdt_(inline_sdt) {}

  void write(const wm::Paragraph& p) {
    ended_move_[0].clear();
    ended_move_[1].clear();
    if (ctx_.count_words) {
      ++ctx_.paragraphs;
      ctx_.words += docx_paragraph_words(p);
    }
    if (const auto id = ctx_.para_ids.find(&p); id != ctx_.para_ids.end()) {
      out_ += "<w:p w14:paraId=\"";
      out_ += id->second;
      out_ += "\"><w:pPr>";
    } else {
      out_ += "<w:p><w:pPr>";
    }
    const std::size_t ppr_start = out_.size();
    write_para_props(out_, p.props, true);
    write_mark_props(*p.mark);
    if (p.section) docx_write_sectpr(ctx_, out_, *p.section);
    if (out_.size() == ppr_start)
      out_.resize(ppr_start - 7);  // nothing to say: no "w:pPr"
    else
      out_ += "</w:pPr>";
    if (std::exchange(ctx_.toc_start_pending, false) && ctx_.captured_toc) {
      const auto held = std::move(*ctx_.captured_toc);
      ctx_.captured_toc.reset();
      write_field_start(held.props, held.instr, held.locked, held.dirty, {});
    }
    const bool toc_end = std::exchange(ctx_.toc_end_pending, false);
    std::size_t offset = 0, object = 0;
    if (ctx_.doc && docx_has_rtl_chars(p.text)) {
      // Right-to-left text is marked run by run: runs are cut where the direction changes.
      const wm::StyleSheet& sheet = *ctx_.doc->styles;
      const std::optional<std::string_view> style =
          p.props.style ? std::optional<std::string_view>(*p.props.style) : std::nullopt;
      bool rtl = p.props.bidi.value_or(false);
      if (!p.props.bidi) {
        const std::string_view id = style.value_or("Normal");
        rtl = wm::wordmodel_resolve_paragraph_style(sheet.styles, id, sheet.defaultPara, sheet.defaultChr)
                  .para.bidi.value_or(false);
      }
      const auto pieces = docx_split_bidi_runs(p.text, rtl, p.runs, sheet, docx_style_has_bidi_lang(sheet, style));
      for (const auto& piece : pieces) {
        cacheable_ = !piece.owned;
        write_run(p, piece.props(), std::string_view(p.text).substr(piece.start, piece.len), piece.start, object);
      }
      cacheable_ = true;
    } else {
      for (const auto& run : p.runs) {
        const std::string_view text = std::string_view(p.text).substr(offset, run.len);
        write_run(p, *run.props, text, offset, object);
        offset += run.len;
      }
    }
    close_all();
    close_mark_moves(*p.mark);
    if (toc_end) out_ += "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    out_ += "</w:p>";
  }

 private:
  void open(const wm::CharProps& props) {
    wrap(props);
    if (open_) return;
    out_ += "<w:r>";
    write_rpr_cached(props);
    open_ = true;
  }

  // The hyperlink (outer) and tracked change (inner) that the run with `props` sits in: opened,
  // closed or changed before its run.
  void wrap(const wm::CharProps& props) {
    const std::string* link = props.link ? &*props.link : nullptr;
    const std::string* tooltip = props.linkTooltip ? &**props.linkTooltip : nullptr;
    const bool same_link = (link == nullptr) == (link_ == nullptr) &&
                           (!link || (*link == link_target_ && (tooltip ? *tooltip : std::string()) == link_tooltip_ &&
                                      props.linkHistory == link_history_));
    if (!same_link) {
      close_all();
      if (link) open_link(*link, tooltip, props.linkHistory);
    }
    const std::optional<uint32_t> ins = props.del ? std::nullopt : props.ins;
    if (ins != ins_ || props.del != del_) {
      close();
      close_revision();
      if (props.del) open_revision(*props.del, true);
      else if (ins) open_revision(*ins, false);
    }
  }

  void open_link(const std::string& target, const std::string* tooltip, std::optional<wm::LinkHistory> history) {
    link_ = &target;
    link_target_ = target;
    link_tooltip_ = tooltip ? *tooltip : std::string();
    link_history_ = history;
    XmlAttr attrs[4];
    std::size_t n = 0;
    std::string_view id;
    if (target.starts_with('#')) {
      attrs[n++] = {"w:anchor", std::string_view(target).substr(1)};
    } else {
      id = rels_.add(std::string(kRelNs) + "hyperlink", target, true);
      attrs[n++] = {"r:id", id};
    }
    if (tooltip && !tooltip->empty()) attrs[n++] = {"w:tooltip", *tooltip};
    if (!history) attrs[n++] = {"w:history", "1"};
    else if (*history == wm::LinkHistory::Off) attrs[n++] = {"w:history", "0"};
    xml_push_start_tag(out_, "w:hyperlink", std::span<const XmlAttr>(attrs, n));
  }

  std::span<const wm::Revision> revisions() const {
    return ctx_.doc ? std::span<const wm::Revision>(ctx_.doc->revisions) : std::span<const wm::Revision>();
  }

  // The revision wrapper of the runs that follow; a move stands inside its range markers, which
  // name the move so that the two halves find each other.
  void open_revision(uint32_t rev, bool deleted) {
    if (deleted) del_ = rev;
    else ins_ = rev;
    const MoveSide side = deleted ? MoveSide::From : MoveSide::To;
    const std::pair<std::optional<uint32_t>, MoveSide> ref{rev, side};
    if (!move_revision_refs(revisions(), std::span(&ref, 1)).empty()) {
      move_range_ = std::pair(side, open_move_range(side, revisions()[rev]));
    }
    const MarkCandidate candidate{rev, deleted ? "w:del" : "w:ins"};
    const auto marks = revision_mark_elements(revisions(), std::span(&candidate, 1));
    if (marks.empty()) return;
    const std::string_view element = marks.front().element;
    xml_push_start_tag_owned(out_, element, revision_attrs(rev));
    revision_element_ = element;
  }

  void close_revision() {
    if (!revision_element_.empty()) xml_push_end_tag(out_, revision_element_);
    revision_element_ = {};
    if (move_range_) {
      close_move_range(move_range_->first, move_range_->second);
      move_range_.reset();
    }
    ins_.reset();
    del_.reset();
  }

  // "w:moveFromRangeStart" or "w:moveToRangeStart" for the move of `r`; gives the range's id.
  std::string open_move_range(MoveSide side, const wm::Revision& r) {
    const uint32_t rev = static_cast<uint32_t>(&r - revisions().data());
    auto attrs = revision_attrs(rev);
    attrs.insert(attrs.begin() + 1, XmlOwnedAttr("w:name", r.move_name));
    std::string id = attrs.front().second;
    xml_push_empty_tag_owned(out_, side == MoveSide::From ? "w:moveFromRangeStart" : "w:moveToRangeStart", attrs);
    ended_move_[static_cast<int>(side)] = r.move_name;
    return id;
  }
  void close_move_range(MoveSide side, const std::string& id) {
    xml_push_empty_tag(out_, side == MoveSide::From ? "w:moveFromRangeEnd" : "w:moveToRangeEnd", {{"w:id", id}});
  }

  // A moved paragraph mark takes its move's name from a range ended in its paragraph: one is
  // written for it when the paragraph's runs ended none of that name.
  void close_mark_moves(const wm::CharProps& mark) {
    const std::pair<std::optional<uint32_t>, MoveSide> refs[] = {{mark.del, MoveSide::From}, {mark.ins, MoveSide::To}};
    for (const auto& m : move_revision_refs(revisions(), refs)) {
      const wm::Revision& r = revisions()[m.rev];
      if (ended_move_[static_cast<int>(m.side)] == r.move_name) continue;
      close_move_range(m.side, open_move_range(m.side, r));
    }
  }

  // Text that is deleted and not moved is written as deleted text.
  bool plain_deleted() const { return del_ && *del_ < revisions().size() && revisions()[*del_].move_name.empty(); }

  void close_all() {
    close();
    close_revision();
    if (link_) {
      out_ += "</w:hyperlink>";
      link_ = nullptr;
    }
  }

  // "w:id", "w:author" and "w:date" of one revision element; every element takes a new id.
  std::vector<XmlOwnedAttr> revision_attrs(uint32_t rev) {
    const wm::Revision* r = ctx_.doc && rev < ctx_.doc->revisions.size() ? &ctx_.doc->revisions[rev] : nullptr;
    const bool personal = ctx_.doc && ctx_.doc->settings.removePersonalInfo;
    const bool dates = ctx_.doc && ctx_.doc->settings.removeDateTime;
    std::vector<XmlOwnedAttr> attrs;
    attrs.emplace_back("w:id", int_text(++ctx_.next_revision_id));
    attrs.emplace_back("w:author", personal ? std::string("Author")
                                   : !r || r->author.empty() ? std::string("Unknown")
                                                             : r->author);
    if (r && !r->date.empty() && !dates) attrs.emplace_back("w:date", r->date);
    return attrs;
  }

  // A run format with its tracked property change: "w:rPr" with the new properties and
  // "w:rPrChange" with the old ones.
  void write_rpr_with_change(const wm::CharProps& props) {
    out_ += "<w:rPr>";
    if (props.link || props.linkTooltip) write_run_props(out_, link_free(props));
    else write_run_props(out_, props);
    xml_push_start_tag_owned(out_, "w:rPrChange", revision_attrs(props.fmtChange->rev));
    out_ += "<w:rPr>";
    write_run_props(out_, props.fmtChange->old);
    out_ += "</w:rPr></w:rPrChange></w:rPr>";
  }

  // The paragraph mark's properties with its own tracked insertion or deletion and property
  // change.
  void write_mark_props(const wm::CharProps& mark) {
    const MarkCandidate candidates[] = {{mark.ins, "w:ins"}, {mark.del, "w:del"}};
    const auto marks = revision_mark_elements(revisions(), candidates);
    if (marks.empty() && !mark.fmtChange) {
      write_rpr_cached(mark);
      return;
    }
    out_ += "<w:rPr>";
    for (const auto& m : marks) xml_push_empty_tag_owned(out_, m.element, revision_attrs(m.rev));
    write_run_props(out_, mark);
    if (mark.fmtChange) {
      xml_push_start_tag_owned(out_, "w:rPrChange", revision_attrs(mark.fmtChange->rev));
      out_ += "<w:rPr>";
      write_run_props(out_, mark.fmtChange->old);
      out_ += "</w:rPr></w:rPrChange>";
    }
    out_ += "</w:rPr>";
  }

  void write_rpr_cached(const wm::CharProps& props) {
    if (props.fmtChange) {
      // Each change element takes a new revision id: not cached.
      write_rpr_with_change(props);
      return;
    }
    // Formats past this many are written each time: a document of unshared formats gains nothing.
    constexpr std::size_t kMaxCachedFormats = 4096;
    if (!cacheable_) {
      // A piece's own amended copy: its address is not a lasting key.
      if (props.link || props.linkTooltip) write_rpr_if_not_empty(out_, link_free(props));
      else write_rpr_if_not_empty(out_, props);
      return;
    }
    if (auto it = ctx_.rpr_cache.find(&props); it != ctx_.rpr_cache.end()) {
      out_ += it->second;
      return;
    }
    if (ctx_.rpr_cache.size() >= kMaxCachedFormats) {
      if (props.link || props.linkTooltip) write_rpr_if_not_empty(out_, link_free(props));
      else write_rpr_if_not_empty(out_, props);
      return;
    }
    std::string text;
    // The link is written as the hyperlink around the run, not as run formatting.
    if (props.link || props.linkTooltip) write_rpr_if_not_empty(text, link_free(props));
    else write_rpr_if_not_empty(text, props);
    out_ += text;
    ctx_.rpr_cache.emplace(&props, std::move(text));
  }
  void close() {
    if (!open_) return;
    out_ += "</w:r>";
    open_ = false;
  }

  void write_run(const wm::Paragraph& p, const wm::CharProps& props, std::string_view text, std::size_t run_offset,
                 std::size_t& object) {
    if (props.symFont && !docx_trim(*props.symFont).empty()) return write_symbol_run(p, props, text, run_offset, object);
    std::size_t start = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!kRunStop[bytes[i]]) continue;
      const char c = text[i];
      const bool marker = static_cast<uint8_t>(c) == 0xEF && text.compare(i, 3, wm::kObjectMarker) == 0;
      const bool soft = static_cast<uint8_t>(c) == 0xC2 && text.compare(i, 2, "\xC2\xAD") == 0;
      const bool no_break = static_cast<uint8_t>(c) == 0xE2 && text.compare(i, 3, "\xE2\x80\x91") == 0;
      if (c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != 0x0E && !marker && !soft && !no_break) continue;
      if (i > start) {
        open(props);
        write_text(out_, text.substr(start, i - start), plain_deleted());
      }
      if (soft || no_break) {
        open(props);
        out_ += soft ? "<w:softHyphen/>" : "<w:noBreakHyphen/>";
        i += soft ? 1 : 2;
      } else if (marker) {
        if (object < p.objects.size()) write_object(p.objects[object], props, run_offset + i);
        ++object;
        i += 2;
      } else {
        open(props);
        out_ += c == '\t'   ? "<w:tab/>"
                : c == '\f' ? "<w:br w:type=\"page\"/>"
                : c == 0x0E ? "<w:br w:type=\"column\"/>"
                            : "<w:br/>";
      }
      start = i + 1;
    }
    if (start < text.size()) {
      open(props);
      write_text(out_, text.substr(start), plain_deleted());
    }
    close();
  }

  // A run in a symbol font: each character a "w:sym" of that font (objects, tabs and breaks as
  // elsewhere; characters above U+FFFF as text).
  void write_symbol_run(const wm::Paragraph& p, const wm::CharProps& props, std::string_view text,
                        std::size_t run_offset, std::size_t& object) {
    const std::string& font = *props.symFont;
    std::size_t i = 0;
    while (i < text.size()) {
      const auto b = static_cast<uint8_t>(text[i]);
      const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      const std::string_view ch = text.substr(i, len);
      if (ch == wm::kObjectMarker) {
        if (object < p.objects.size()) write_object(p.objects[object], props, run_offset + i);
        ++object;
      } else {
        open(props);
        char32_t cp = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        for (std::size_t k = 1; k < len && i + k < text.size(); ++k) cp = (cp << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        if (cp == '\t') out_ += "<w:tab/>";
        else if (cp == '\n') out_ += "<w:br/>";
        else if (cp == '\f') out_ += "<w:br w:type=\"page\"/>";
        else if (cp == 0x0E) out_ += "<w:br w:type=\"column\"/>";
        else if (cp == 0xAD) out_ += "<w:softHyphen/>";
        else if (cp == 0x2011) out_ += "<w:noBreakHyphen/>";
        else if (cp >= 0x20 && cp <= 0xFFFF) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(cp));
          xml_push_empty_tag(out_, "w:sym", {{"w:font", font}, {"w:char", hex}});
        } else {
          write_text(out_, ch, plain_deleted());
        }
      }
      i += len;
    }
    close();
  }

  bool inline_sdt_at(std::size_t offset) const {
    return inline_sdt_ && std::binary_search(inline_sdt_->begin(), inline_sdt_->end(), offset);
  }

  void write_object(const wm::InlineObject& obj, const wm::CharProps& props, std::size_t offset) {
    if (const auto* cs = obj.get_if<wm::ObjControlStart>()) {
      // Only controls planned inside this paragraph; the others are written around blocks or
      // not at all (unmatched).
      if (!cs->control || !inline_sdt_at(offset)) return;
      close_all();
      docx_write_sdt_start(out_, *cs->control);
    } else if (obj.get_if<wm::ObjControlEnd>()) {
      if (!inline_sdt_at(offset)) return;
      close_all();
      out_ += "</w:sdtContent></w:sdt>";
    } else if (const auto* b = obj.get_if<wm::ObjBookmarkStart>()) {
      // Marks between runs stand inside the hyperlink and tracked change of their own anchor.
      wrap(props);
      close();
      const uint32_t id = bookmark_id(b->name);
      const std::string ids = int_text(id);
      xml_push_empty_tag(out_, "w:bookmarkStart", {{"w:id", ids}, {"w:name", b->name}});
    } else if (const auto* e = obj.get_if<wm::ObjBookmarkEnd>()) {
      wrap(props);
      close();
      const std::string ids = int_text(bookmark_id(e->name));
      xml_push_empty_tag(out_, "w:bookmarkEnd", {{"w:id", ids}});
    } else if (const auto* f = obj.get_if<wm::ObjField>()) {
      if (ctx_.toc_capture_pending && docx_first_word_is_toc(f->instr)) {
        // Held over: written around the entry paragraphs that follow.
        ctx_.toc_capture_pending = false;
        ctx_.captured_toc = StoryWriterContext::CapturedToc{f->instr, f->locked, f->dirty, props};
        return;
      }
      write_field_start(props, f->instr, f->locked, f->dirty, f->form);
      if (!f->result.empty()) {
        out_ += "<w:r>";
        write_rpr_cached(props);
        write_text(out_, f->result, plain_deleted());
        out_ += "</w:r>";
      }
      write_field_end(props);
    } else if (const auto* fs = obj.get_if<wm::ObjFieldStart>()) {
      write_field_start(props, fs->instr, fs->locked, fs->dirty, {});
    } else if (obj.get_if<wm::ObjFieldEnd>()) {
      wrap(props);
      close();
      write_field_end(props);
    } else if (const auto* ps = obj.get_if<wm::ObjPermStart>()) {
      close();
      const std::string id = int_text(ps->id);
      XmlAttr attrs[3];
      std::size_t n = 0;
      attrs[n++] = {"w:id", id};
      if (!ps->group.empty()) attrs[n++] = {"w:edGrp", ps->group};
      if (!ps->editor.empty()) attrs[n++] = {"w:ed", ps->editor};
      xml_push_empty_tag(out_, "w:permStart", std::span<const XmlAttr>(attrs, n));
    } else if (const auto* pe = obj.get_if<wm::ObjPermEnd>()) {
      close();
      const std::string id = int_text(pe->id);
      xml_push_empty_tag(out_, "w:permEnd", {{"w:id", id}});
    } else if (const auto* ruby = obj.get_if<wm::ObjRuby>()) {
      write_ruby(*ruby, props);
    } else if (const auto* o = obj.get_if<wm::ObjOpaque>()) {
      if (o->format == "docx" && xml::xml_parse_document(xml::xml_default_options(), o->xml)) {
        close_all();
        out_ += o->xml;
      } else if (!o->text.empty()) {
        open(props);
        write_text(out_, o->text, plain_deleted());
      }
    } else if (const auto* n = obj.get_if<wm::ObjNoteRef>()) {
      write_note_ref(*n, props);
    } else if (const auto* cs = obj.get_if<wm::ObjCommentStart>()) {
      wrap(props);
      close();
      const std::string id = int_text(cs->id);
      xml_push_empty_tag(out_, "w:commentRangeStart", {{"w:id", id}});
    } else if (const auto* ce = obj.get_if<wm::ObjCommentEnd>()) {
      wrap(props);
      close();
      const std::string id = int_text(ce->id);
      xml_push_empty_tag(out_, "w:commentRangeEnd", {{"w:id", id}});
      out_ += "<w:r>";
      xml_push_empty_tag(out_, "w:commentReference", {{"w:id", id}});
      out_ += "</w:r>";
    } else if (const auto* eq = obj.get_if<wm::ObjEquation>()) {
      // Office Math stands between runs, outside hyperlinks and tracked changes.
      close_all();
      write_equation(out_, *eq, props);
    } else if (const auto* t = obj.get_if<wm::ObjPositionalTab>()) {
      (void)t;
      open(props);
      out_ += "<w:tab/>";
    } else if (obj.get_if<wm::ObjImage>() || obj.get_if<wm::ObjShape>() || obj.get_if<wm::ObjGraphic>() ||
               obj.get_if<wm::ObjGroup>()) {
      wrap(props);
      close();
      const std::size_t before = out_.size();
      out_ += "<w:r>";
      write_rpr_cached(props);
      if (docx_write_drawing(ctx_, out_, obj, props, rels_))
        out_ += "</w:r>";
      else
        out_.resize(before);
    }
    // Drawings, notes, comments, controls, equations and the other objects are written by their
    // own writers; without them the object is left out and its anchor with it.
  }

  // Ruby text over its base, in one run; sizes in half points.
  void write_ruby(const wm::ObjRuby& ruby, const wm::CharProps& props) {
    static constexpr std::string_view kAlign[] = {"center", "distributeLetter", "distributeSpace", "left", "right",
                                                  "rightVertical"};
    const auto half_points = [](float pt) { return int_text(static_cast<int64_t>(std::round(pt * 2.0f))); };
    const float size = std::clamp(std::isfinite(ruby.size) ? ruby.size : 5.0f, 1.0f, 1584.0f);
    const float raise = std::clamp(std::isfinite(ruby.raise) ? ruby.raise : 0.0f, 0.0f, 1584.0f);
    float base = std::isfinite(ruby.base_size) && ruby.base_size > 0 ? ruby.base_size : props.size.value_or(10.5f);
    if (!std::isfinite(base)) base = 10.5f;
    base = std::clamp(base, 1.0f, 1584.0f);
    open(props);
    const bool deleted = plain_deleted();
    out_ += "<w:ruby><w:rubyPr>";
    xml_push_val_element(out_, "w:rubyAlign", kAlign[static_cast<std::size_t>(ruby.align)]);
    xml_push_val_element(out_, "w:hps", half_points(size));
    xml_push_val_element(out_, "w:hpsRaise", half_points(raise));
    xml_push_val_element(out_, "w:hpsBaseText", half_points(base));
    xml_push_val_element(out_, "w:lid", ruby.lang.empty() ? std::string_view("ja-JP") : std::string_view(ruby.lang));
    out_ += "</w:rubyPr><w:rt><w:r>";
    wm::CharProps top = props;
    if (ruby.props) top.apply(*ruby.props);
    top.size = size;
    write_rpr_if_not_empty(out_, top);
    write_text(out_, ruby.ruby, deleted);
    out_ += "</w:r></w:rt><w:rubyBase><w:r>";
    write_rpr_if_not_empty(out_, props);
    write_text(out_, ruby.base, deleted);
    out_ += "</w:r></w:rubyBase></w:ruby>";
    close();
  }

  // The begin mark (with kept form-field data), the instruction and the separate mark, each in
  // a run of its own.
  void write_field_start(const wm::CharProps& props, std::string_view instr, bool locked, bool dirty,
                         std::string_view form) {
    wrap(props);
    close();
    out_ += "<w:r>";
    write_rpr_cached(props);
    out_ += "<w:fldChar w:fldCharType=\"begin\"";
    if (locked) out_ += " w:fldLock=\"1\"";
    if (dirty) out_ += " w:dirty=\"true\"";
    if (form.empty()) {
      out_ += "/>";
    } else {
      out_ += '>';
      out_ += form;
      out_ += "</w:fldChar>";
    }
    out_ += "</w:r><w:r>";
    write_rpr_cached(props);
    // A plain deletion: a tracked deletion that is not part of a move.
    const bool deleted = del_ && !(ctx_.doc && *del_ < ctx_.doc->revisions.size() &&
                                   !ctx_.doc->revisions[*del_].move_name.empty());
    out_ += deleted ? "<w:delInstrText xml:space=\"preserve\"> " : "<w:instrText xml:space=\"preserve\"> ";
    xml_escape(out_, docx_trim(instr));
    out_ += deleted ? " </w:delInstrText></w:r><w:r>" : " </w:instrText></w:r><w:r>";
    write_rpr_cached(props);
    out_ += "<w:fldChar w:fldCharType=\"separate\"/></w:r>";
  }

  void write_field_end(const wm::CharProps& props) {
    out_ += "<w:r>";
    write_rpr_cached(props);
    out_ += "<w:fldChar w:fldCharType=\"end\"/></w:r>";
  }

  void write_note_ref(const wm::ObjNoteRef& n, const wm::CharProps& props) {
    const bool foot = n.kind == wm::NoteKind::Footnote;
    wrap(props);
    close();
    out_ += "<w:r>";
    if (!props.style && !props.vertAlign) {
      // A reference without a character style of its own is raised.
      wm::CharProps raised = props;
      raised.vertAlign = wm::VertAlign::Superscript;
      cacheable_ = false;
      write_rpr_cached(raised);
      cacheable_ = true;
    } else {
      write_rpr_cached(props);
    }
    if (ctx_.note_kind == n.kind && ctx_.note_story == n.id) {
      // The note's own mark inside its text.
      out_ += foot ? "<w:footnoteRef/>" : "<w:endnoteRef/>";
    } else {
      auto& list = foot ? ctx_.footnotes : ctx_.endnotes;
      auto at = std::find(list.begin(), list.end(), n.id);
      if (at == list.end()) at = list.insert(list.end(), n.id);
      const bool notice = foot ? ctx_.footnote_notice : ctx_.endnote_notice;
      const std::string id = int_text(static_cast<int64_t>(at - list.begin()) + (notice ? 2 : 1));
      if (n.custom.empty()) {
        xml_push_empty_tag(out_, foot ? "w:footnoteReference" : "w:endnoteReference", {{"w:id", id}});
      } else {
        xml_push_empty_tag(out_, foot ? "w:footnoteReference" : "w:endnoteReference",
                           {{"w:customMarkFollows", "1"}, {"w:id", id}});
        write_text(out_, n.custom);
      }
    }
    out_ += "</w:r>";
  }

  uint32_t bookmark_id(const std::string& name) {
    // Ids in order of first use: a name's start and end share one.
    auto [it, added] = ctx_.bookmark_ids.try_emplace(name, static_cast<uint32_t>(ctx_.bookmark_ids.size()));
    return it->second;
  }

  StoryWriterContext& ctx_;
  std::string& out_;
  PartRels& rels_;
  const std::vector<std::size_t>* inline_sdt_;
  bool open_ = false;
  bool cacheable_ = true;  // the run's properties may be cached by address
  // The open hyperlink (by the link text of the run that opened it) and tracked change.
  const std::string* link_ = nullptr;
  std::string link_target_, link_tooltip_;
  std::optional<wm::LinkHistory> link_history_;
  std::optional<uint32_t> ins_, del_;
  std::string_view revision_element_;
  // The move range around the open revision wrapper (its side and id), and the name of the last
  // move range written per side in this paragraph.
  std::optional<std::pair<MoveSide, std::string>> move_range_;
  std::string ended_move_[2];
};

void write_table(StoryWriterContext& ctx, std::string& out, const wm::Table& t, PartRels& rels) {
  out += "<w:tbl>";
  write_tblpr(out, t.props);
  out += "<w:tblGrid>";
  for (float w : t.grid) {
    const std::string ws = twips_text(w, 0.0f, 14400.0f);
    xml_push_empty_tag(out, "w:gridCol", {{"w:w", ws}});
  }
  out += "</w:tblGrid>";
  for (const auto& row : t.rows) {
    out += "<w:tr>";
    write_row_and_exceptions(out, row.props);
    for (const auto& cell : row.cells) {
      out += "<w:tc>";
      write_tcpr(out, cell.props);
      // A cell must end with a paragraph.
      const bool ends_with_paragraph = !cell.blocks.empty() && cell.blocks.back()->para();
      docx_write_blocks(ctx, out, cell.blocks, rels);
      if (!ends_with_paragraph) out += "<w:p/>";
      out += "</w:tc>";
    }
    out += "</w:tr>";
  }
  out += "</w:tbl>";
}

}  // namespace

void docx_write_blocks(StoryWriterContext& ctx, std::string& out, const wm::BlockList& blocks, PartRels& rels) {
  const SdtPlan plan = docx_plan_sdt(blocks);
  // The main story's table of contents goes back into its building-block control, unless a
  // block-level control opens or closes inside its range (they would cross).
  std::optional<std::pair<std::size_t, std::size_t>> toc;
  if (&blocks == ctx.toc_story) toc = find_toc_block_range(blocks);
  if (toc)
    for (std::size_t k = toc->first; k <= toc->second && toc; ++k)
      if ((k > toc->first && !plan.open_before[k].empty()) || (k < toc->second && plan.close_after[k] != 0)) toc.reset();
  bool toc_captured = false;
  std::size_t i = 0;
  for (auto it = blocks.begin(); it != blocks.end(); ++it, ++i) {
    for (const wm::ContentControl* c : plan.open_before[i]) docx_write_sdt_start(out, *c);
    if (toc && i == toc->first) {
      out += "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/><w:docPartUnique/>"
             "</w:docPartObj></w:sdtPr><w:sdtContent>";
      ctx.toc_capture_pending = true;
      ctx.captured_toc.reset();
    }
    ctx.toc_start_pending = toc && i == toc->first + 1 && toc_captured;
    ctx.toc_end_pending = toc && i == toc->second && toc_captured;
    if (const auto* p = (*it)->para()) {
      const auto& offsets = plan.inline_offsets[i];
      ParagraphWriter(ctx, out, rels, offsets.empty() ? nullptr : &offsets).write(*p);
    } else if (const auto* t = (*it)->table()) {
      write_table(ctx, out, *t, rels);
    }
    if (toc && i == toc->first) {
      ctx.toc_capture_pending = false;
      toc_captured = ctx.captured_toc.has_value();
    }
    if (toc && i == toc->second) out += "</w:sdtContent></w:sdt>";
    for (uint32_t k = 0; k < plan.close_after[i]; ++k) out += "</w:sdtContent></w:sdt>";
  }
}

void docx_write_sectpr(StoryWriterContext& ctx, std::string& out, const wm::SectionProps& s) {
  std::string refs;
  write_reference(ctx, refs, s.headers.default_, true, "default");
  write_reference(ctx, refs, s.headers.first, true, "first");
  write_reference(ctx, refs, s.headers.even, true, "even");
  write_reference(ctx, refs, s.footers.default_, false, "default");
  write_reference(ctx, refs, s.footers.first, false, "first");
  write_reference(ctx, refs, s.footers.even, false, "even");
  out += "<w:sectPr>";
  write_section_props(out, s, refs);
  out += "</w:sectPr>";
}

}  // namespace loom::docx
