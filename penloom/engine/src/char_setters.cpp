// The character-format family: the shared targeting of character commands, the generic setter
// that runs the declared rows, and the family's table.

#include "penloom/engine/char_setters.hpp"

#include <algorithm>
#include <cmath>

#include "families.hpp"
#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "penloom/doc/boundaries.hpp"
#include "penloom/engine/char_format.hpp"
#include "penloom/engine/params.hpp"
#include "penloom/engine/results.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

using doc::Pos;

// The character that ends at `off`, or 0 at the start.
char32_t char_before(std::string_view text, std::size_t off) {
  if (off == 0 || off > text.size()) return 0;
  std::size_t i = off - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80 && off - i < 4) --i;
  return loom::utf8::decode(text, i);
}

char32_t char_after(std::string_view text, std::size_t off) {
  if (off >= text.size()) return 0;
  return loom::utf8::decode(text, off);
}

bool word_char(char32_t c) { return c != 0 && (c == U'\u2019' || doc::is_word_char(c)); }

TargetRange ordered(const Pos& a, const Pos& b) { return a < b ? TargetRange{a, b} : TargetRange{b, a}; }

// The column selection's rows that lie within one paragraph and hold text.
std::vector<TargetRange> column_ranges(const Session& s) {
  std::vector<TargetRange> out;
  if (const auto* rows = s.column_ranges())
    for (const DocState::ColumnRow& r : *rows) {
      TargetRange t = ordered(r.start, r.end);
      if (t.start.story == t.end.story && t.start.path == t.end.path && t.start.off != t.end.off) out.push_back(t);
    }
  return out;
}

CmdResult core_failure(const doc::DocError& e) { return loom::fail(CmdError::message(e.message())); }

doc::CharFormat resolved(const Session& s, const doc::Paragraph* p, const doc::CharProps& props) {
  static const std::optional<std::string> kNoStyle;
  return s.cur.doc.styles->effective_char_props(p ? p->props.style : kNoStyle, nullptr, props);
}

// The runs of `p` that overlap [from, to), resolved, appended to `out`.
void add_runs(const Session& s, const doc::Paragraph& p, std::size_t from, std::size_t to,
              std::vector<doc::CharFormat>& out) {
  std::size_t at = 0;
  for (const doc::Run& r : p.runs) {
    const std::size_t end = at + r.len;
    if (end > from && at < to) out.push_back(resolved(s, &p, *r.props));
    at = end;
  }
}

}  // namespace

std::optional<TargetRange> format_target_range(const Session& s) {
  const Pos& a = s.cur.anchor;
  const Pos& f = s.cur.focus;
  if (a != f) return ordered(a, f);
  const doc::Paragraph* p = s.cur.doc.paragraph_at(f.story, f.path);
  if (!p || !word_char(char_before(p->text, f.off)) || !word_char(char_after(p->text, f.off))) return std::nullopt;
  // The word without the spaces after it.
  auto [from, to] = doc::word_range_at(p->text, f.off);
  while (to > from && p->text[to - 1] == ' ') --to;
  return TargetRange{Pos{f.story, f.path, from}, Pos{f.story, f.path, to}};
}

CmdResult apply_to_selected_runs(Session& s, const doc::CharPropsEdit& edit) {
  if (const auto rows = column_ranges(s); !rows.empty()) {
    for (const TargetRange& r : rows)
      if (auto done = s.cur.doc.update_runs_in_range(r.start, r.end, edit); !done) return core_failure(done.error());
    return selection_result(s);
  }
  if (const auto range = format_target_range(s)) {
    if (auto done = s.cur.doc.update_runs_in_range(range->start, range->end, edit); !done)
      return core_failure(done.error());
    if (s.cur.anchor == s.cur.focus && s.cur.pending_props) edit(*s.cur.pending_props);
    return selection_result(s);
  }
  doc::CharProps props = s.typing_props();
  edit(props);
  s.cur.pending_props = std::move(props);
  s.cur.pending_props_at = s.cur.focus;
  const Pos& f = s.cur.focus;
  if (const doc::Paragraph* p = s.cur.doc.paragraph_at(f.story, f.path); p && p->text.empty())
    if (auto para = s.cur.doc.paragraph_mut(f.story, f.path)) {
      edit((*para)->mark.edit());
      (*para)->renew_stamp();
    }
  return selection_result(s);
}

std::vector<doc::CharFormat> selection_run_formats(const Session& s) {
  std::vector<doc::CharFormat> out;
  const doc::Document& d = s.cur.doc;
  for (const TargetRange& r : column_ranges(s)) {
    if (out.size() > kMaxRunFormats) break;
    if (const doc::Paragraph* p = d.paragraph_at(r.start.story, r.start.path)) add_runs(s, *p, r.start.off, r.end.off, out);
  }
  if (!out.empty()) return out;
  const Pos& f = s.cur.focus;
  const doc::Paragraph* at_focus = d.paragraph_at(f.story, f.path);
  if (s.cur.anchor == f && s.valid_pending_props()) return {resolved(s, at_focus, s.typing_props())};
  if (const auto range = format_target_range(s)) {
    for (const doc::BlockPath& path : d.paragraphs_in_range(range->start, range->end)) {
      if (out.size() > kMaxRunFormats) break;
      const doc::Paragraph* p = d.paragraph_at(range->start.story, path);
      if (!p) continue;
      const std::size_t from = path == range->start.path ? range->start.off : 0;
      const std::size_t to = path == range->end.path ? range->end.off : p->text.size();
      add_runs(s, *p, from, to, out);
    }
    if (!out.empty()) return out;
    return {resolved(s, d.paragraph_at(range->start.story, range->start.path), s.typing_props())};
  }
  return {resolved(s, at_focus, s.typing_props())};
}

bool toggled_flag(const Session& s, const Tree& params, const std::function<bool(const doc::CharFormat&)>& state) {
  if (auto value = params_bool(params, "value")) return *value;
  const std::vector<doc::CharFormat> formats = selection_run_formats(s);
  if (s.cur.anchor == s.cur.focus)
    return std::any_of(formats.begin(), formats.end(), [&](const doc::CharFormat& f) { return !state(f); });
  return formats.empty() || !state(formats.front());
}

namespace {

CmdResult run_toggle(Session& s, const Tree& params, const CharSetter& k) {
  const bool on = toggled_flag(s, params, [&k](const doc::CharFormat& f) {
    return k.state_cs && (f.rtl || f.cs) ? f.*k.state_cs : f.*k.state;
  });
  return apply_to_selected_runs(s, [&k, on](doc::CharProps& c) {
    c.*k.flag = on;
    if (k.flag2) c.*k.flag2 = on;
  });
}

CmdResult run_choice(Session& s, const Tree& params, const CharSetter& k) {
  std::size_t index = k.absent;
  if (auto text = params_str(params, k.key)) {
    const std::string_view name = loom::utf8::trim_white_space(*text);
    auto it = std::find_if(k.names.begin(), k.names.end(), [&](std::string_view n) { return loom::ascii_iequals(n, name); });
    if (it == k.names.end()) {
      std::string listed;
      for (std::string_view n : k.names) listed += (listed.empty() ? "" : ", ") + std::string(n);
      return loom::fail(CmdError::bad_params("unknown " + std::string(k.what) + " `" + std::string(*text) + "` (" + listed + ")"));
    }
    index = static_cast<std::size_t>(it - k.names.begin());
  }
  return apply_to_selected_runs(s, [&k, index](doc::CharProps& c) { k.choose(c, index); });
}

CmdResult run_number(Session& s, const Tree& params, const CharSetter& k) {
  auto read = params_f32(params, k.key);
  if (!read) return loom::fail(std::move(read.error()));
  float value = *read;
  if (!k.range_error.empty() && (value < k.min || value > k.max))
    return loom::fail(CmdError::bad_params(std::string(k.range_error)));
  value = std::clamp(value, k.min, k.max);
  if (k.halves) value = std::round(value * 2) / 2;
  return apply_to_selected_runs(s, [&k, value](doc::CharProps& c) { k.write(c, value); });
}

float stepped(const CharSetter& k, float size) {
  const float next = k.by_point ? size + static_cast<float>(k.direction) : step_font_size(size, k.direction);
  return std::clamp(next, kMinFontSize, kMaxFontSize);
}

// Each run steps from its own size under its paragraph's style, so runs of different sizes stay
// different; a caret outside a word steps the typing properties.
CmdResult run_step(Session& s, const CharSetter& k) {
  std::vector<TargetRange> ranges = column_ranges(s);
  if (ranges.empty())
    if (auto r = format_target_range(s)) ranges.push_back(*r);
  if (ranges.empty()) {
    const float next = stepped(k, selection_run_formats(s).front().size);
    return apply_to_selected_runs(s, [next](doc::CharProps& c) { set_size(c, next); });
  }
  doc::Document& d = s.cur.doc;
  const loom::Arc<doc::StyleSheet> styles = d.styles;
  for (const TargetRange& r : ranges)
    for (const doc::BlockPath& path : d.paragraphs_in_range(r.start, r.end)) {
      const doc::Paragraph* p = d.paragraph_at(r.start.story, path);
      if (!p) continue;
      const std::size_t from = path == r.start.path ? r.start.off : 0;
      const std::size_t to = path == r.end.path ? r.end.off : p->text.size();
      const std::optional<std::string> style = p->props.style;
      auto edit = [&](doc::CharProps& c) { set_size(c, stepped(k, styles->effective_char_props(style, nullptr, c).size)); };
      if (auto done = d.update_runs_in_range(Pos{r.start.story, path, from}, Pos{r.start.story, path, to}, edit); !done)
        return core_failure(done.error());
    }
  return selection_result(s);
}

}  // namespace

CmdResult run_char_setter(Session& s, const Tree& params, const CharSetter& setter) {
  switch (setter.kind) {
    case SetterKind::Toggle: return run_toggle(s, params, setter);
    case SetterKind::Choice: return run_choice(s, params, setter);
    case SetterKind::Number: return run_number(s, params, setter);
    case SetterKind::Step: return run_step(s, setter);
  }
  return loom::fail(CmdError::message("unknown setter"));
}

namespace {

using CP = doc::CharProps;
using CF = doc::CharFormat;

constexpr CharSetter toggle(std::optional<bool> CP::* flag, bool CF::* state, std::optional<bool> CP::* flag2 = nullptr,
                            bool CF::* state_cs = nullptr) {
  CharSetter k;
  k.kind = SetterKind::Toggle;
  k.key = "value";
  k.flag = flag;
  k.flag2 = flag2;
  k.state = state;
  k.state_cs = state_cs;
  return k;
}

constexpr CharSetter number(std::string_view key, float min, float max, void (*write)(CP&, float),
                            std::string_view range_error = {}, bool halves = false) {
  CharSetter k;
  k.kind = SetterKind::Number;
  k.key = key;
  k.min = min;
  k.max = max;
  k.write = write;
  k.range_error = range_error;
  k.halves = halves;
  return k;
}

constexpr CharSetter step(int direction, bool by_point) {
  CharSetter k;
  k.kind = SetterKind::Step;
  k.direction = direction;
  k.by_point = by_point;
  return k;
}

constexpr std::string_view kEmphasisNames[] = {"none", "dot", "comma", "circle", "underDot"};

constexpr CharSetter emphasis() {
  CharSetter k;
  k.kind = SetterKind::Choice;
  k.key = "mark";
  k.names = kEmphasisNames;
  k.absent = 1;  // dot
  k.what = "emphasis mark";
  k.choose = [](CP& c, std::size_t i) { set_emphasis(c, static_cast<doc::EmphasisMark>(i)); };
  return k;
}

constexpr CharSetter kBold = toggle(&CP::bold, &CF::bold, &CP::boldCs, &CF::boldCs);
constexpr CharSetter kItalic = toggle(&CP::italic, &CF::italic, &CP::italicCs, &CF::italicCs);
constexpr CharSetter kStrike = toggle(&CP::strike, &CF::strike);
constexpr CharSetter kDoubleStrike = toggle(&CP::doubleStrike, &CF::doubleStrike);
constexpr CharSetter kCaps = toggle(&CP::caps, &CF::caps);
constexpr CharSetter kSmallCaps = toggle(&CP::smallCaps, &CF::smallCaps);
constexpr CharSetter kHidden = toggle(&CP::hidden, &CF::hidden);
constexpr CharSetter kOutline = toggle(&CP::outline, &CF::outline);
constexpr CharSetter kShadow = toggle(&CP::shadow, &CF::shadow);
constexpr CharSetter kEmboss = toggle(&CP::emboss, &CF::emboss);
constexpr CharSetter kEngrave = toggle(&CP::engrave, &CF::engrave);
constexpr CharSetter kSize =
    number("size", kMinFontSize, kMaxFontSize, set_size, "size must be between 1 and 1638", true);
constexpr CharSetter kGrow = step(1, false);
constexpr CharSetter kShrink = step(-1, false);
constexpr CharSetter kGrow1 = step(1, true);
constexpr CharSetter kShrink1 = step(-1, true);
constexpr CharSetter kSpacing = number("points", -100, 100, set_spacing);
constexpr CharSetter kScale = number("percent", 1, 600, set_scale);
constexpr CharSetter kPosition = number("points", -1584, 1584, set_position);
constexpr CharSetter kEmphasis = emphasis();

const CommandRecord kTable[] = {
    {"format.bold", "Bold", "Home › Font", "Mod+B", "{\"value\"?: bool}",
     always_available, char_setter_handler<kBold>, true},
    {"format.italic", "Italic", "Home › Font", "Mod+I", "{\"value\"?: bool}",
     always_available, char_setter_handler<kItalic>, true},
    {"format.underline", "Underline", "Home › Font", "Mod+U", "{\"value\"?: bool, \"style\"?: \"single|double|thick|dotted|dash|dotDash|dotDotDash|wave|words\"}",
     not_built, refuse_not_built, true},
    {"format.doubleUnderline", "Double Underline", "Home › Font › Underline", "Mod+Shift+D", "{}",
     not_built, refuse_not_built, true},
    {"format.wordUnderline", "Underline Words Only", "Home › Font › Underline", "Mod+Shift+W", "{}",
     not_built, refuse_not_built, true},
    {"format.strikethrough", "Strikethrough", "Home › Font", "Mod+Shift+X", "{\"value\"?: bool}",
     always_available, char_setter_handler<kStrike>, true},
    {"format.border", "Character Border", "Home › Font", "", "{\"value\"?: bool}",
     not_built, refuse_not_built, true},
    {"format.doubleStrikethrough", "Double Strikethrough", "Home › Font › Font", "", "{}",
     always_available, char_setter_handler<kDoubleStrike>, true},
    {"format.subscript", "Subscript", "Home › Font", "Mod+=", "{}",
     not_built, refuse_not_built, true},
    {"format.superscript", "Superscript", "Home › Font", "Mod+Shift+=", "{}",
     not_built, refuse_not_built, true},
    {"format.allCaps", "All Caps", "Home › Font › Font", "Mod+Shift+A", "{}",
     always_available, char_setter_handler<kCaps>, true},
    {"format.smallCaps", "Small Caps", "Home › Font › Font", "Mod+Shift+K", "{}",
     always_available, char_setter_handler<kSmallCaps>, true},
    {"format.hidden", "Hidden", "Home › Font › Font", "Mod+Shift+H", "{}",
     always_available, char_setter_handler<kHidden>, true},
    {"format.outline", "Outline", "Home › Font › Text Effects", "", "{}",
     always_available, char_setter_handler<kOutline>, true},
    {"format.shadow", "Shadow", "Home › Font › Text Effects", "", "{}",
     always_available, char_setter_handler<kShadow>, true},
    {"format.emboss", "Emboss", "Home › Font › Font", "", "{}",
     always_available, char_setter_handler<kEmboss>, true},
    {"format.engrave", "Engrave", "Home › Font › Font", "", "{}",
     always_available, char_setter_handler<kEngrave>, true},
    {"format.font", "Font", "Home › Font", "Mod+Shift+F", "{\"name\"?: string, \"eastAsia\"?: string}",
     not_built, refuse_not_built, true},
    {"format.size", "Font Size", "Home › Font", "Mod+Shift+P", "{\"size\": number}",
     always_available, char_setter_handler<kSize>, true},
    {"format.growFont", "Increase Font Size", "Home › Font", "Mod+Shift+. / Mod+Shift+>", "{}",
     always_available, char_setter_handler<kGrow>, true},
    {"format.shrinkFont", "Decrease Font Size", "Home › Font", "Mod+Shift+, / Mod+Shift+<", "{}",
     always_available, char_setter_handler<kShrink>, true},
    {"format.growFont1", "Grow Font 1 Point", "Home › Font", "Mod+]", "{}",
     always_available, char_setter_handler<kGrow1>, true},
    {"format.shrinkFont1", "Shrink Font 1 Point", "Home › Font", "Mod+[", "{}",
     always_available, char_setter_handler<kShrink1>, true},
    {"format.color", "Font Color", "Home › Font", "", "{\"color\": \"RRGGBB\" | \"auto\"}",
     not_built, refuse_not_built, true},
    {"format.underlineColor", "Underline Color", "Home › Font › Underline", "", "{\"color\": \"RRGGBB\" | \"auto\"} (the underline's own colour; \"auto\" follows the text colour)",
     not_built, refuse_not_built, true},
    {"format.highlight", "Text Highlight Color", "Home › Font", "Mod+Alt+H", "{\"color\"?: \"yellow|brightGreen|turquoise|pink|blue|red|darkBlue|teal|green|violet|darkRed|darkYellow|gray50|gray25|black|none\"} (explicit colour sets it; omitted toggles the last chosen colour, initially yellow)",
     not_built, refuse_not_built, true},
    {"format.shading", "Character Shading", "Home › Font", "", "{\"color\": \"RRGGBB\" | null}",
     not_built, refuse_not_built, true},
    {"format.changeCase", "Change Case", "Home › Font", "Shift+F3", "{\"mode\"?: \"sentence|lower|upper|title|toggle\"}",
     not_built, refuse_not_built, true},
    {"format.clear", "Clear All Formatting", "Home › Font", "", "{}",
     not_built, refuse_not_built, true},
    {"format.resetChar", "Reset Character Formatting", "Home › Font", "Mod+Space", "{}",
     not_built, refuse_not_built, true},
    {"format.spacing", "Character Spacing", "Home › Font › Font › Advanced", "", "{\"points\": number}",
     always_available, char_setter_handler<kSpacing>, true},
    {"format.scale", "Character Scale", "Home › Font › Font › Advanced", "", "{\"percent\": number}",
     always_available, char_setter_handler<kScale>, true},
    {"format.position", "Character Position", "Home › Font › Font › Advanced", "", "{\"points\": number}",
     always_available, char_setter_handler<kPosition>, true},
    {"format.emphasisMark", "Emphasis Mark", "Home › Font › Font", "", "{\"mark\"?: \"none\" | \"dot\" | \"comma\" | \"circle\" | \"underDot\"}",
     always_available, char_setter_handler<kEmphasis>, true},
    {"format.charStyle", "Apply Character Style", "Home › Styles", "", "{\"style\": string}",
     not_built, refuse_not_built, true},
    {"format.set", "Set Character Formatting", "Home › Font › Font", "", "{\"props\": CharProps}",
     not_built, refuse_not_built, true},
    {"format.fontDialog", "Font Dialog", "Home › Font", "Mod+D", "{}",
     not_built, refuse_not_built, false},
    {"format.enclose", "Enclose Characters", "Home › Font", "", "{\"shape\": \"circle|square|triangle|diamond\" | null, \"style\"?: \"shrink|enlarge\", \"text\"?: string}",
     not_built, refuse_not_built, true},
    {"format.state", "Formatting at Selection", "Home › Font", "", "{}",
     not_built, refuse_not_built, false},
};

}  // namespace

std::span<const CommandRecord> format_command_table() { return kTable; }

}  // namespace penloom::engine
