// The paragraph formatting service every paragraph command edits through, and the paragraph
// commands whose handlers live here: line and page break flags, line spacing, East Asian
// typography and indent steps.

#include <cmath>
#include <functional>

#include "families.hpp"
#include "loom/json/record.hpp"
#include "penloom/doc/props_json.hpp"
#include "penloom/engine/params.hpp"
#include "penloom/engine/results.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

constexpr std::size_t kMaxStyleChain = 32;  // bounds a cyclic or runaway basedOn chain
constexpr float kMinTabStep = 1;
constexpr uint8_t kMaxListLevel = 8;

using ParaEdit = std::function<void(doc::ParaProps&)>;

// The direct properties laid over the paragraph style chain (root first).
doc::ParaProps resolved_props(const doc::Document& d, const doc::ParaProps& direct) {
  std::vector<const doc::Style*> chain;
  std::optional<std::string> id = direct.style;
  if (!id) if (const doc::Style* def = d.styles->get("Normal")) id = def->id;
  while (id && chain.size() < kMaxStyleChain) {
    const doc::Style* st = d.styles->get(*id);
    if (!st || std::find(chain.begin(), chain.end(), st) != chain.end()) break;
    chain.push_back(st);
    id = st->basedOn;
  }
  doc::ParaProps out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) out.apply((*it)->para);
  out.apply(direct);
  return out;
}

struct Selected {
  doc::StoryRef story;
  std::vector<doc::BlockPath> paths;
};

// The paragraphs from the selection's start to its end in the focus's story; a selection that
// ends at offset 0 of a later paragraph leaves that paragraph out.
Selected selected_paragraphs(const Session& s) {
  const doc::Document& d = s.cur.doc;
  Pos a = s.cur.anchor, f = s.cur.focus;
  if (!(a.story == f.story)) a = f;
  const Pos& start = std::min(a, f);
  const Pos& end = std::max(a, f);
  Selected out{f.story, {}};
  for (auto& path : d.paragraph_paths(f.story)) {
    if (path < start.path) continue;
    if (end.path < path) break;
    if (path == end.path && end.off == 0 && !(start.path == end.path)) break;
    out.paths.push_back(std::move(path));
  }
  return out;
}

CmdResult apply_to_selected_paragraphs(Session& s, const ParaEdit& edit) {
  Selected sel = selected_paragraphs(s);
  for (const auto& path : sel.paths) {
    auto p = s.cur.doc.paragraph_mut(sel.story, path);
    if (!p) return loom::fail(CmdError::message(p.error().message()));
    edit((*p)->props);
    (*p)->renew_stamp();
  }
  return selection_result(s);
}

// The paragraph the caret's formatting comes from: the focus's, or the last covered one when
// the focus ends the selection at offset 0 of a later paragraph.
doc::ParaProps effective_para_props_at_caret(const Session& s) {
  const doc::Document& d = s.cur.doc;
  const Pos& f = s.cur.focus;
  doc::BlockPath path = f.path;
  if (s.cur.anchor.story == f.story && s.cur.anchor.path < f.path && f.off == 0) {
    Selected sel = selected_paragraphs(s);
    if (!sel.paths.empty()) path = sel.paths.back();
  }
  const doc::Paragraph* p = d.paragraph_at(f.story, path);
  return resolved_props(d, p ? p->props : doc::ParaProps{});
}

using Flag = std::optional<bool> doc::ParaProps::*;

CmdResult toggle_paragraph_flag(Session& s, const Tree& params, Flag flag) {
  std::optional<bool> value;
  if (const Tree* v = params_member(params, "value"); v && v->kind() == loom::json::Kind::boolean)
    value = params_bool(params, "value");
  if (!value) {
    const doc::Paragraph* p = s.cur.doc.paragraph_at(s.cur.focus.story, s.cur.focus.path);
    const bool on = p && (p->props.*flag).value_or(false);
    value = !on;
  }
  return apply_to_selected_paragraphs(s, [&](doc::ParaProps& pp) { pp.*flag = *value; });
}

CmdResult keep_next(Session& s, const Tree& p) { return toggle_paragraph_flag(s, p, &doc::ParaProps::keepNext); }
CmdResult keep_lines(Session& s, const Tree& p) { return toggle_paragraph_flag(s, p, &doc::ParaProps::keepLines); }
CmdResult page_break_before(Session& s, const Tree& p) {
  return toggle_paragraph_flag(s, p, &doc::ParaProps::pageBreakBefore);
}
CmdResult widow_control(Session& s, const Tree& p) { return toggle_paragraph_flag(s, p, &doc::ParaProps::widowControl); }

std::optional<float> finite_f32(const Tree& params, std::string_view key) {
  if (!params_has_number(params, key)) return std::nullopt;
  auto v = params_f32(params, key);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return *v;
}

CmdResult line_spacing(Session& s, const Tree& params) {
  doc::LineSpacing ls;
  if (auto v = finite_f32(params, "atLeast")) {
    ls = {doc::LineRule::atLeast, std::clamp(*v, 0.0f, 1584.0f)};
  } else if (auto e = finite_f32(params, "exactly")) {
    ls = {doc::LineRule::exactly, std::clamp(*e, 0.7f, 1584.0f)};
  } else {
    auto m = params_f32(params, "value");
    if (!m) return loom::fail(m.error());
    if (!std::isfinite(*m)) return loom::fail(CmdError::bad_params("`value` (number) is required"));
    ls = {doc::LineRule::multiple, std::clamp(*m, 0.06f, 132.0f)};
  }
  return apply_to_selected_paragraphs(s, [&](doc::ParaProps& pp) { pp.lineSpacing = ls; });
}

constexpr std::pair<std::string_view, Flag> kAsianFlags[] = {
    {"autoSpaceDE", &doc::ParaProps::autoSpaceDE},     {"autoSpaceDN", &doc::ParaProps::autoSpaceDN},
    {"kinsoku", &doc::ParaProps::kinsoku},             {"overflowPunct", &doc::ParaProps::overflowPunct},
    {"topLinePunct", &doc::ParaProps::topLinePunct},   {"wordWrap", &doc::ParaProps::wordWrap},
};

CmdResult asian_typography(Session& s, const Tree& params) {
  std::vector<std::pair<Flag, bool>> given;
  for (const auto& [key, flag] : kAsianFlags)
    if (const Tree* v = params_member(params, key); v && v->kind() == loom::json::Kind::boolean)
      given.emplace_back(flag, *params_bool(params, key));
  CmdResult r = given.empty() ? CmdResult(selection_result(s)) : apply_to_selected_paragraphs(s, [&](doc::ParaProps& pp) {
    for (const auto& [flag, on] : given) pp.*flag = on;
  });
  if (!r) return r;
  // Unset flags take the defaults of a paragraph without East Asian settings.
  const doc::ParaProps eff = effective_para_props_at_caret(s);
  Tree flags = Tree::object();
  for (const auto& [key, flag] : kAsianFlags)
    flags.insert(std::string(key), Tree::boolean((eff.*flag).value_or(key != "topLinePunct")));
  Tree out = Tree::object();
  out.insert("anchor", pos_to_json(s.cur.anchor));
  out.insert("asianTypography", std::move(flags));
  out.insert("focus", pos_to_json(s.cur.focus));
  return out;
}

CmdResult indent_step(Session& s, bool in) {
  const float step = std::max(s.cur.doc.settings.defaultTab, kMinTabStep);
  const doc::StoryRef story = std::min(s.cur.anchor, s.cur.focus).story;
  Selected sel = selected_paragraphs(s);
  if (!(sel.story == story)) sel.paths.clear();
  for (const auto& path : sel.paths) {
    const doc::Paragraph* now = s.cur.doc.paragraph_at(story, path);
    if (!now) continue;
    const std::optional<doc::NumRef> num = now->props.numbering;
    const doc::ParaProps eff = resolved_props(s.cur.doc, now->props);
    const float left = eff.indentLeft.value_or(0);
    auto p = s.cur.doc.paragraph_mut(story, path);
    if (!p) return loom::fail(CmdError::message(p.error().message()));
    doc::ParaProps& pp = (*p)->props;
    if (num && num->num != 0) {
      const uint8_t level = in ? std::min<uint8_t>(num->level + 1, kMaxListLevel) : (num->level ? num->level - 1 : 0);
      if (level != num->level) {
        pp.numbering->level = level;
        pp.indentLeft.reset();
        pp.indentFirst.reset();
        pp.indentLeftChars.reset();
        pp.indentFirstChars.reset();
      }
    } else {
      pp.indentLeft = in ? (std::floor(left / step) + 1) * step : std::max((std::ceil(left / step) - 1) * step, 0.0f);
      pp.indentLeftChars = 0.0f;
    }
    (*p)->renew_stamp();
  }
  return selection_result(s);
}

CmdResult indent(Session& s, const Tree&) { return indent_step(s, true); }
CmdResult outdent(Session& s, const Tree&) { return indent_step(s, false); }

constexpr float kMaxIndent = 1584;

struct OnPage {
  std::optional<doc::Align> align;
  std::optional<float> left, right;
};

CmdResult para_set(Session& s, const Tree& params) {
  const Tree* props_tree = params_member(params, "props");
  auto props = loom::json::from_tree<doc::ParaProps>(props_tree ? *props_tree : Tree());
  if (!props) return loom::fail(CmdError::bad_params(props.error().message()));
  OnPage on;
  if (const Tree* op = params_member(params, "onPage"); op && op->kind() == loom::json::Kind::object) {
    if (auto a = params_str(*op, "align")) {
      if (*a == "left") on.align = doc::Align::left;
      else if (*a == "center") on.align = doc::Align::center;
      else if (*a == "right") on.align = doc::Align::right;
      else if (*a == "justify" || *a == "both") on.align = doc::Align::justify;
      else if (*a == "distribute") on.align = doc::Align::distribute;
      else return loom::fail(CmdError::bad_params("unknown alignment `" + std::string(*a) + "`"));
    }
    if (auto l = finite_f32(*op, "left")) on.left = std::clamp(*l, -kMaxIndent, kMaxIndent);
    if (auto r = finite_f32(*op, "right")) on.right = std::clamp(*r, -kMaxIndent, kMaxIndent);
  }
  const doc::ParaProps& over = *props;
  Selected sel = selected_paragraphs(s);
  for (const auto& path : sel.paths) {
    const doc::Paragraph* now = s.cur.doc.paragraph_at(sel.story, path);
    if (!now) continue;
    doc::ParaProps after = now->props;
    after.apply(over);
    const bool rtl = resolved_props(s.cur.doc, after).bidi.value_or(false);
    std::optional<bool> kept_lock;
    if (over.frame && !over.frame->anchorLock && now->props.frame) kept_lock = now->props.frame->anchorLock;
    auto p = s.cur.doc.paragraph_mut(sel.story, path);
    if (!p) return loom::fail(CmdError::message(p.error().message()));
    doc::ParaProps& pp = (*p)->props;
    pp.apply(over);
    if (kept_lock && pp.frame) pp.frame->anchorLock = kept_lock;
    if (on.align) {
      doc::Align a = *on.align;
      if (rtl && a == doc::Align::left) a = doc::Align::right;
      else if (rtl && a == doc::Align::right) a = doc::Align::left;
      pp.align = a;
    }
    if (on.left) (rtl ? pp.indentRight : pp.indentLeft) = on.left;
    if (on.right) (rtl ? pp.indentLeft : pp.indentRight) = on.right;
    (*p)->renew_stamp();
    // A point indent set here wins over a character indent the paragraph would otherwise keep.
    const doc::ParaProps eff = resolved_props(s.cur.doc, pp);
    const bool left_set = over.indentLeft || (rtl ? on.right : on.left);
    const bool right_set = over.indentRight || (rtl ? on.left : on.right);
    if (left_set && !over.indentLeftChars && eff.indentLeftChars.value_or(0) != 0) pp.indentLeftChars = 0.0f;
    if (right_set && !over.indentRightChars && eff.indentRightChars.value_or(0) != 0) pp.indentRightChars = 0.0f;
    if (over.indentFirst && !over.indentFirstChars && eff.indentFirstChars.value_or(0) != 0) pp.indentFirstChars = 0.0f;
  }
  return selection_result(s);
}

constexpr std::string_view kBreaks = "Home › Paragraph › Line and Page Breaks";

const CommandRecord kTable[] = {
    {"para.set", "Paragraph Settings", "Home › Paragraph", "",
     "{\"props\": ParaProps, \"onPage\"?: {\"align\"?: \"left|center|right|justify|distribute\", \"left\"?: pt, "
     "\"right\"?: pt} (alignment and indents as seen on the page: each paragraph's own direction, after `props`, says "
     "which edge is its start)}",
     always_available, para_set, true},
    {"para.keepNext", "Keep with Next", kBreaks, "", "{\"value\"?: bool}", always_available, keep_next, true},
    {"para.keepLines", "Keep Lines Together", kBreaks, "", "{\"value\"?: bool}", always_available, keep_lines, true},
    {"para.pageBreakBefore", "Page Break Before", kBreaks, "", "{\"value\"?: bool}", always_available,
     page_break_before, true},
    {"para.widowControl", "Widow/Orphan Control", kBreaks, "", "{\"value\"?: bool}", always_available, widow_control,
     true},
    {"para.lineSpacing", "Line Spacing", "Home › Paragraph", "",
     "{\"value\": number (multiple) } | {\"atLeast\": pt} | {\"exactly\": pt}", always_available, line_spacing, true},
    {"para.asianTypography", "Asian Typography", "Home › Paragraph", "",
     "{\"kinsoku\"?: bool (East Asian line-breaking rules), \"wordWrap\"?: bool (false: Latin words may break at any "
     "character), \"overflowPunct\"?: bool (hanging punctuation), \"topLinePunct\"?: bool (compress punctuation at the "
     "start of a line), \"autoSpaceDE\"?: bool (space between Asian and Latin text), \"autoSpaceDN\"?: bool (space "
     "between Asian text and numbers)} — flags left out stay as they are; returns the flags at the caret",
     always_available, asian_typography, true},
    {"para.indent", "Increase Indent", "Home › Paragraph", "", "{}", always_available, indent, true},
    {"para.outdent", "Decrease Indent", "Home › Paragraph", "", "{}", always_available, outdent, true},
};

}  // namespace

std::span<const CommandRecord> paragraph_command_table() { return kTable; }

}  // namespace penloom::engine
