// The LaTeX math reader: tokens, the sequence grammar, arguments, scripts, operator bodies,
// colours, raw text and delimiters. One parser object per call; a single forward cursor.

#include <algorithm>

#include "char_classes.hpp"
#include "latex_parser.hpp"
#include "latex_symbols.hpp"
#include "loom/math/color.hpp"
#include "loom/math/latex.hpp"
#include "loom/math/mathml.hpp"
#include "unicode.hpp"

namespace loom::math {
namespace latex_detail {

namespace {

bool is_text_command(std::string_view n) {
  return n == "text" || n == "mbox" || n == "hbox" || n == "emph" || n == "textrm" || n == "textbf" ||
         n == "textit" || n == "textsf" || n == "textnormal";
}

constexpr std::pair<std::string_view, Rgb> kNamedColors[] = {
    {"black", {0, 0, 0}},         {"blue", {0, 0, 255}},       {"brown", {0xBF, 0x80, 0x40}},
    {"cyan", {0, 255, 255}},      {"darkgray", {0x40, 0x40, 0x40}}, {"gray", {0x80, 0x80, 0x80}},
    {"green", {0, 255, 0}},       {"lightgray", {0xBF, 0xBF, 0xBF}}, {"lime", {0xBF, 0xFF, 0}},
    {"magenta", {255, 0, 255}},   {"olive", {0x80, 0x80, 0}},  {"orange", {0xFF, 0x80, 0}},
    {"pink", {0xFF, 0xBF, 0xBF}}, {"purple", {0xBF, 0, 0x40}}, {"red", {255, 0, 0}},
    {"teal", {0, 0x80, 0x80}},    {"violet", {0x80, 0, 0x80}}, {"white", {255, 255, 255}},
    {"yellow", {255, 255, 0}}};

std::string expand_short_hex(std::string_view s) {
  std::string o;
  for (char c : s) {
    o += c;
    o += c;
  }
  return o;
}

}  // namespace

std::vector<Tok> tokenize(const std::vector<char32_t>& cs) {
  std::vector<Tok> out;
  bool text = false, pending = false;
  uint32_t depth = 0;
  auto emit = [&](Tok t) {
    out.push_back(std::move(t));
  };
  std::size_t i = 0, n = cs.size();
  while (i < n) {
    char32_t c = cs[i];
    if (c == '%') {
      while (i < n && cs[i] != '\n' && cs[i] != '\r') ++i;
      if (i >= n) break;
      if (cs[i] == '\r' && i + 1 < n && cs[i + 1] == '\n') i += 2;
      else ++i;
      while (i < n && (cs[i] == ' ' || cs[i] == '\t')) ++i;
      continue;
    }
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
      if (text && !(!out.empty() && out.back().kind == Tok::Char && out.back().ch == ' ')) emit({Tok::Char, {}, ' '});
      ++i;
      continue;
    }
    if (c == '\\') {
      if (i + 1 >= n) break;
      if (uni::is_ascii_letter(cs[i + 1])) {
        std::size_t j = i + 1;
        while (j < n && uni::is_ascii_letter(cs[j])) ++j;
        std::string name = uni::encode(cs, i + 1, j);
        pending = !text && is_text_command(name);
        emit({Tok::Command, std::move(name), 0});
        i = j;
        continue;
      }
      pending = false;
      if (cs[i + 1] == '\\') emit({Tok::RowBreak, {}, 0});
      else emit({Tok::Command, uni::encode(cs[i + 1]), 0});
      i += 2;
      continue;
    }
    switch (c) {
      case '^': emit({Tok::Superscript, {}, 0}); break;
      case '_': emit({Tok::Subscript, {}, 0}); break;
      case '&': emit({Tok::Align, {}, 0}); break;
      case '~': emit({Tok::Char, {}, 0xA0}); break;
      case '{':
        if (!text) {
          if (pending) text = true;
          depth = 0;
        } else if (depth != UINT32_MAX) {
          ++depth;
        }
        emit({Tok::BeginGroup, {}, 0});
        break;
      case '}': {
        uint32_t before = depth;
        --depth;
        if (text && before == 0) text = false;
        emit({Tok::EndGroup, {}, 0});
        break;
      }
      default: emit({Tok::Char, {}, c}); break;
    }
    pending = false;
    ++i;
  }
  return out;
}

MNode run_of(std::string text, std::optional<Sty> sty) {
  MRun r;
  r.text = std::move(text);
  r.sty = sty;
  return MNode(std::move(r));
}
MList one(MNode n) {
  MList l;
  l.push_back(std::move(n));
  return l;
}
MNode bracket(std::optional<char32_t> b, std::optional<char32_t> e, MList inner) {
  MDelim d;
  d.beg = b;
  d.end = e;
  d.sep.reset();
  d.grow = true;
  d.shp_match = false;
  d.elems.push_back(std::move(inner));
  return MNode(std::move(d));
}
bool any_too_deep(const MList& l) {
  return std::any_of(l.begin(), l.end(), [](const MNode& n) { return math_depth_exceeds(n); });
}

void Parser::set_warning(std::string text) {
  if (!warning) warning = std::move(text);
}

MList Parser::top() {
  MList out;
  while (!at_end()) {
    MList s = parse_sequence();
    for (MNode& n : s) out.push_back(std::move(n));
    if (is(Tok::Align)) out.push_back(run_of("&"));
    ++pos_;
  }
  return out;
}

bool Parser::at_sequence_end() const {
  if (at_end()) return true;
  const Tok& t = toks_[pos_];
  if (t.kind == Tok::EndGroup || t.kind == Tok::Align || t.kind == Tok::RowBreak) return true;
  return t.kind == Tok::Command && (t.name == "end" || t.name == "right" || t.name == "middle");
}

MList Parser::parse_sequence() {
  if (++nesting_ > kMaxNesting) {
    --nesting_;
    pos_ = toks_.size();
    return {};
  }
  std::optional<Rgb> saved = pending_color;
  pending_color.reset();
  std::optional<Rgb> current;
  MList out;
  while (!at_end()) {
    if (pending_color) {
      current = pending_color;
      pending_color.reset();
    }
    const Tok& t = toks_[pos_];
    if (t.kind == Tok::Command) {
      if (t.name == "end" || t.name == "right" || t.name == "middle") break;
      if (t.name == "color") {
        ++pos_;
        if (auto c = parse_color()) current = c;
        continue;
      }
      if (t.name == "limits" || t.name == "nolimits") {
        LimLoc loc = t.name == "limits" ? LimLoc::undOvr : LimLoc::subSup;
        ++pos_;
        if (!out.empty())
          if (MNary* n = out.back().get_if<MNary>()) n->lim_loc = loc;
        continue;
      }
      if (t.name == "textstyle" || t.name == "displaystyle") {
        ++pos_;
        continue;
      }
    }
    if (t.kind == Tok::EndGroup || t.kind == Tok::Align || t.kind == Tok::RowBreak) break;
    if (t.kind == Tok::Superscript || t.kind == Tok::Subscript) {
      bool sup = t.kind == Tok::Superscript;
      ++pos_;
      MList script = parse_argument();
      if (current) script = apply_color(std::move(script), *current);
      if (!out.empty() && math_depth_exceeds(out.back())) {
        for (MNode& n : script) out.push_back(std::move(n));
      } else {
        std::optional<MNode> base;
        if (!out.empty()) {
          base = std::move(out.back());
          out.pop_back();
        }
        out.push_back(attach_script(std::move(base), sup, std::move(script)));
      }
      continue;
    }
    MList atom = read_atom();
    if (current) atom = apply_color(std::move(atom), *current);
    for (MNode& n : atom) out.push_back(std::move(n));
  }
  --nesting_;
  pending_color = saved;
  return collect_nary_bodies(std::move(out), nesting_);
}

MList Parser::read_atom() {
  if (nesting_ >= 65) {
    pos_ = toks_.size();
    return {};
  }
  ++nesting_;
  MList l = parse_atom();
  --nesting_;
  return l;
}

MList Parser::parse_atom() {
  if (at_end()) return {};
  const Tok& t = toks_[pos_];
  switch (t.kind) {
    case Tok::BeginGroup: {
      ++pos_;
      MList s = parse_sequence();
      if (is(Tok::EndGroup)) ++pos_;
      return s;
    }
    case Tok::Char: {
      ++pos_;
      return one(mrun_from_char(t.ch));
    }
    case Tok::Command: {
      std::string name = t.name;
      ++pos_;
      return parse_command(name);
    }
    default: ++pos_; return {};
  }
}

MList Parser::parse_argument() {
  if (at_sequence_end()) return {};
  if (is(Tok::BeginGroup)) {
    ++pos_;
    MList s = parse_sequence();
    if (is(Tok::EndGroup)) ++pos_;
    return s;
  }
  return read_atom();
}

std::optional<MList> Parser::parse_optional_argument() {
  if (!is_char('[')) return std::nullopt;
  ++pos_;
  std::vector<Tok> inner;
  int depth = 0;
  while (!at_end()) {
    const Tok& t = toks_[pos_];
    if (t.kind == Tok::Char && t.ch == ']' && depth == 0) {
      ++pos_;
      break;
    }
    if (t.kind == Tok::BeginGroup) ++depth;
    if (t.kind == Tok::EndGroup) --depth;
    inner.push_back(t);
    ++pos_;
  }
  Parser sub(std::move(inner), nesting_);
  MList l = sub.parse_sequence();
  if (sub.warning) set_warning(*sub.warning);
  return l;
}

MNode Parser::attach_script(std::optional<MNode> base, bool sup, MList script) {
  if (base) {
    if (MScript* s = base->get_if<MScript>()) {
      if (s->kind == ScriptKind::sup && !sup) {
        s->kind = ScriptKind::subSup;
        s->sub = std::move(script);
        return std::move(*base);
      }
      if (s->kind == ScriptKind::sub && sup) {
        s->kind = ScriptKind::subSup;
        s->sup = std::move(script);
        return std::move(*base);
      }
    }
    if (MNary* n = base->get_if<MNary>(); n && n->e.empty()) {
      if (sup) {
        n->sup = std::move(script);
        n->sup_hide = false;
      } else {
        n->sub = std::move(script);
        n->sub_hide = false;
      }
      return std::move(*base);
    }
  }
  MScript s;
  s.kind = sup ? ScriptKind::sup : ScriptKind::sub;
  if (base) s.base.push_back(std::move(*base));
  (sup ? s.sup : s.sub) = std::move(script);
  return MNode(std::move(s));
}

MList Parser::collect_nary_bodies(MList nodes, uint32_t level) {
  MList out;
  out.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    MNary* n = nodes[i].get_if<MNary>();
    if (!n || !n->e.empty() || level > 31) {
      out.push_back(std::move(nodes[i]));
      continue;
    }
    MList body;
    std::size_t j = i + 1;
    for (; j < nodes.size(); ++j) {
      if (const MRun* r = nodes[j].get_if<MRun>(); r && !r->text.empty() && cls::is_body_stop(uni::first_char(r->text)))
        break;
      body.push_back(std::move(nodes[j]));
    }
    body = math_merge_runs(collect_nary_bodies(std::move(body), level + 1));
    if (any_too_deep(body)) {
      out.push_back(std::move(nodes[i]));
      for (MNode& b : body) out.push_back(std::move(b));
    } else {
      n->e = std::move(body);
      out.push_back(std::move(nodes[i]));
    }
    i = j - 1;
  }
  return out;
}

std::optional<Rgb> Parser::parse_color() {
  std::optional<std::string> model;
  if (is_char('[')) {
    ++pos_;
    std::string m;
    while (is(Tok::Char)) {
      char32_t c = toks_[pos_].ch;
      ++pos_;
      if (c == ']') break;
      uni::append(m, c);
    }
    model = std::move(m);
  }
  std::string spec(uni::trim(read_text_argument(false)));
  auto hex_digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return uni::is_hex_digit(static_cast<unsigned char>(c)); });
  };
  enum { ok, unreadable, translucent } state = unreadable;
  std::optional<Rgb> color;
  if (!model) {
    if (spec.size() >= 2 && spec[0] == '#') {
      std::string_view digits = std::string_view(spec).substr(1);
      if (hex_digits(digits)) {
        if (digits.size() == 3) color = parse_hex_rgb(expand_short_hex(digits));
        else if (digits.size() == 6) color = parse_hex_rgb(digits);
        else if (digits.size() == 4 || digits.size() == 8) state = translucent;
      }
    } else if (spec == "transparent") {
      state = translucent;
    } else {
      for (const auto& [name, value] : kNamedColors)
        if (name == spec) color = value;
    }
  } else if (*model == "HTML" && spec.size() == 6 && hex_digits(spec)) {
    color = parse_hex_rgb(spec);
  }
  if (color) state = ok;
  if (state == unreadable) set_warning("The colour " + spec);
  if (state == translucent) set_warning("The translucent colour " + spec);
  return color;
}

std::optional<Rgb> Parser::take_color_commands() {
  std::optional<Rgb> last;
  while (is_cmd("color")) {
    ++pos_;
    if (auto c = parse_color()) last = c;
  }
  if (last) pending_color = last;
  return last;
}

MList Parser::apply_color(MList nodes, Rgb c, uint32_t guard) {
  for (MNode& n : nodes) {
    if (MRun* r = n.get_if<MRun>()) {
      if (!r->color) r->color = c;
      continue;
    }
    if (n.get_if<MRad>()) set_warning("The colour of a radical sign");
    if (guard < 128) n = math_map_children(n, [&](const MList& l) { return apply_color(l, c, guard + 1); });
  }
  return nodes;
}

std::string Parser::read_text_argument(bool resolve) {
  if (at_end()) return {};
  if (is(Tok::Char)) {
    std::string s = uni::encode(toks_[pos_].ch);
    ++pos_;
    return s;
  }
  if (!is(Tok::BeginGroup)) return {};
  ++pos_;
  std::string out;
  uint32_t depth = 0;
  while (!at_end()) {
    const Tok& t = toks_[pos_];
    switch (t.kind) {
      case Tok::Char: uni::append(out, t.ch); break;
      case Tok::Superscript: out += '^'; break;
      case Tok::Subscript: out += '_'; break;
      case Tok::Align: out += '&'; break;
      case Tok::RowBreak: out += '\n'; break;
      case Tok::BeginGroup: {
        const Tok* prev = pos_ > 0 ? &toks_[pos_ - 1] : nullptr;
        bool after_word = prev && prev->kind == Tok::Command && !prev->name.empty() &&
                          std::all_of(prev->name.begin(), prev->name.end(),
                                      [](char c) { return uni::is_ascii_letter(static_cast<unsigned char>(c)); });
        if (after_word && pos_ + 1 < toks_.size() && toks_[pos_ + 1].kind == Tok::EndGroup) {
          ++pos_;  // the pair is skipped
          break;
        }
        out += '{';
        ++depth;
        break;
      }
      case Tok::EndGroup:
        if (depth == 0) {
          ++pos_;
          return out;
        }
        out += '}';
        --depth;
        break;
      case Tok::Command: {
        bool word = std::all_of(t.name.begin(), t.name.end(),
                                [](char c) { return uni::is_ascii_letter(static_cast<unsigned char>(c)); });
        if (word) {
          if (resolve && t.name == "nobreakspace") {
            out += "\u00A0";
          } else if (auto c = latex_symbol_lookup(t.name)) {
            uni::append(out, *c);
          } else {
            out += t.name;
            if (resolve) set_warning(unsupported_command_warning(t.name));
          }
        } else {
          out += t.name;
          static constexpr std::string_view quiet[] = {" ", "#", "$", "%", "&", "_", "{", "}", "~"};
          if (resolve && std::find(std::begin(quiet), std::end(quiet), t.name) == std::end(quiet))
            set_warning(unsupported_command_warning(t.name));
        }
        break;
      }
    }
    ++pos_;
  }
  return out;
}

std::optional<char32_t> Parser::read_delimiter() {
  if (at_end()) return std::nullopt;
  const Tok& t = toks_[pos_];
  ++pos_;
  switch (t.kind) {
    case Tok::Char: return t.ch == '.' ? std::nullopt : std::optional<char32_t>(t.ch);
    case Tok::Command:
      if (t.name == "{") return U'{';
      if (t.name == "}") return U'}';
      if (t.name == "|") return U'\u2016';
      if (auto c = latex_symbol_lookup(t.name)) return c;
      set_warning(unsupported_command_warning(t.name));
      return std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace latex_detail

using latex_detail::kMaxChars;
using latex_detail::Parser;
using latex_detail::tokenize;

std::optional<char32_t> latex_symbol_lookup(std::string_view name) {
  if (auto c = latex_symbol_name(name)) return c;
  for (auto [prefix, scr] : {std::pair<std::string_view, Scr>{"double", Scr::doubleStruck},
                             {"script", Scr::script}, {"fraktur", Scr::fraktur}}) {
    if (name.size() != prefix.size() + 1 || !name.starts_with(prefix)) continue;
    char32_t c = static_cast<unsigned char>(name.back());
    if (!uni::is_ascii_letter(c) && !uni::is_ascii_digit(c)) return std::nullopt;
    char32_t m = math_alnum_char(c, false, false, scr);
    if (m != c) return m;
    return std::nullopt;
  }
  return std::nullopt;
}

std::string unsupported_command_warning(std::string_view name) {
  std::string_view kind = "command";
  static constexpr std::string_view sizes[] = {"tiny",  "small", "normalsize", "large",      "Large",
                                               "LARGE", "huge",  "Huge",       "scriptsize", "footnotesize"};
  if (name == "url" || name == "href") kind = "link";
  else if (std::find(std::begin(sizes), std::end(sizes), name) != std::end(sizes)) kind = "text size command";
  else if (name == "scriptstyle" || name == "scriptscriptstyle") kind = "script style command";
  return "The " + std::string(kind) + " \\" + std::string(name);
}

LatexMathResult latex_math_read(std::string_view text) {
  bool cut = false;
  std::vector<char32_t> cs = uni::decode(text, kMaxChars, &cut);
  Parser p(tokenize(cs), 0);
  MList nodes = p.top();
  if (cut) p.set_warning("The input past " + std::to_string(kMaxChars) + " characters");
  nodes = math_merge_runs(std::move(nodes));
  if (has_number_mark(nodes)) {
    MList one_row;
    one_row.emplace_back(MEqArr{{std::move(nodes)}});
    nodes = std::move(one_row);
  }
  return {std::move(nodes), std::move(p.warning)};
}

MList latex_math_nodes(std::string_view text) { return latex_math_read(text).nodes; }

}  // namespace loom::math
