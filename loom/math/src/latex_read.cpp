// The LaTeX math reader: tokens, the sequence grammar, the command table, environments and
// colours. One parser object per call; a single forward cursor over the tokens.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "char_classes.hpp"
#include "latex_symbols.hpp"
#include "loom/math/color.hpp"
#include "loom/math/latex.hpp"
#include "loom/math/mathml.hpp"
#include "unicode.hpp"

namespace loom::math {

namespace {

constexpr std::size_t kMaxChars = 20000;
constexpr uint32_t kMaxNesting = 64;

struct Tok {
  enum Kind : uint8_t { Command, BeginGroup, EndGroup, Superscript, Subscript, Align, RowBreak, Char } kind = Char;
  std::string name;  // Command
  char32_t ch = 0;   // Char
};

bool is_text_command(std::string_view n) {
  return n == "text" || n == "mbox" || n == "hbox" || n == "emph" || n == "textrm" || n == "textbf" ||
         n == "textit" || n == "textsf" || n == "textnormal";
}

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

MNode run_of(std::string text, std::optional<Sty> sty = std::nullopt) {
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

std::string_view trailing_letters_trimmed(std::string_view s) {
  while (!s.empty() && uni::is_ascii_letter(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

class Parser {
 public:
  Parser(std::vector<Tok> tokens, uint32_t nesting) : toks_(std::move(tokens)), nesting_(nesting) {}

  std::optional<std::string> warning;
  std::optional<Rgb> pending_color;

  bool at_end() const { return pos_ >= toks_.size(); }
  const Tok* cur() const { return at_end() ? nullptr : &toks_[pos_]; }
  bool is(Tok::Kind k) const { return !at_end() && toks_[pos_].kind == k; }
  bool is_cmd(std::string_view n) const { return is(Tok::Command) && toks_[pos_].name == n; }
  bool is_char(char32_t c) const { return is(Tok::Char) && toks_[pos_].ch == c; }
  void set_warning(std::string text) {
    if (!warning) warning = std::move(text);
  }

  MList top() {
    MList out;
    while (!at_end()) {
      MList s = parse_sequence();
      for (MNode& n : s) out.push_back(std::move(n));
      if (is(Tok::Align)) out.push_back(run_of("&"));
      ++pos_;
    }
    return out;
  }

  bool at_sequence_end() const {
    if (at_end()) return true;
    const Tok& t = toks_[pos_];
    if (t.kind == Tok::EndGroup || t.kind == Tok::Align || t.kind == Tok::RowBreak) return true;
    return t.kind == Tok::Command && (t.name == "end" || t.name == "right" || t.name == "middle");
  }

  MList parse_sequence() {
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

  MList read_atom() {
    if (nesting_ >= 65) {
      pos_ = toks_.size();
      return {};
    }
    ++nesting_;
    MList l = parse_atom();
    --nesting_;
    return l;
  }

  MList parse_atom() {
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

  MList parse_argument() {
    if (at_sequence_end()) return {};
    if (is(Tok::BeginGroup)) {
      ++pos_;
      MList s = parse_sequence();
      if (is(Tok::EndGroup)) ++pos_;
      return s;
    }
    return read_atom();
  }

  std::optional<MList> parse_optional_argument() {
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

  static MNode attach_script(std::optional<MNode> base, bool sup, MList script) {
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

  static MList collect_nary_bodies(MList nodes, uint32_t level) {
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

  // ---- colours

  std::optional<Rgb> parse_color() {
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

  std::optional<Rgb> take_color_commands() {
    std::optional<Rgb> last;
    while (is_cmd("color")) {
      ++pos_;
      if (auto c = parse_color()) last = c;
    }
    if (last) pending_color = last;
    return last;
  }

  MList apply_color(MList nodes, Rgb c, uint32_t guard = 0) {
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
  MList color_opt(MList l, std::optional<Rgb> c) { return c ? apply_color(std::move(l), *c) : l; }

  // ---- raw text and delimiters

  std::string read_text_argument(bool resolve) {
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

  std::optional<char32_t> read_delimiter() {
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

  // ---- commands

  MList parse_command(const std::string& name);
  MList make_function(MList name, std::optional<Rgb> color);
  MList parse_environment(std::string name);

 private:
  std::vector<Tok> toks_;
  std::size_t pos_ = 0;
  uint32_t nesting_;
};

MList apply_style(const MList& nodes, std::optional<Sty> sty, Scr scr, bool normal, uint32_t guard = 0) {
  MList out;
  out.reserve(nodes.size());
  for (const MNode& n : nodes) {
    if (const MRun* r = n.get_if<MRun>()) {
      MRun x = *r;
      if (sty) x.sty = sty;
      if (scr != Scr::roman) x.scr = scr;
      x.nor = x.nor || normal;
      out.emplace_back(std::move(x));
    } else if (guard < 128) {
      out.push_back(math_map_children(n, [&](const MList& l) { return apply_style(l, sty, scr, normal, guard + 1); }));
    } else {
      out.push_back(n);
    }
  }
  return out;
}

MNode text_run(std::string text, Sty sty, Scr scr = Scr::roman) {
  MRun r;
  r.text = std::move(text);
  r.nor = true;
  r.sty = sty;
  r.scr = scr;
  return MNode(std::move(r));
}

bool is_lim_function(std::string_view n) {
  return n == "lim" || n == "liminf" || n == "limsup" || n == "max" || n == "min" || n == "sup" || n == "inf" ||
         n == "det" || n == "gcd" || n == "Pr";
}

std::optional<char32_t> accent_of(std::string_view n) {
  static constexpr std::pair<std::string_view, char32_t> t[] = {
      {"hat", 0x302},   {"widehat", 0x302}, {"check", 0x30C}, {"tilde", 0x303}, {"widetilde", 0x303},
      {"acute", 0x301}, {"grave", 0x300},   {"dot", 0x307},   {"ddot", 0x308},  {"dddot", 0x20DB},
      {"breve", 0x306}, {"bar", 0x305},     {"mathring", 0x30A}, {"vec", 0x20D7}, {"overrightarrow", 0x20D7},
      {"overleftarrow", 0x20D6}, {"overleftrightarrow", 0x20E1}};
  for (auto [k, v] : t)
    if (k == n) return v;
  return std::nullopt;
}

MList Parser::parse_command(const std::string& name) {
  // Single characters.
  if (name.size() == 1 && !uni::is_ascii_letter(static_cast<unsigned char>(name[0]))) {
    switch (name[0]) {
      case ' ': return one(run_of(" "));
      case '!': return {};
      case '#': {
        MRun r;
        r.text = "#";
        r.lit = true;
        return one(MNode(std::move(r)));
      }
      case '$': case '%': case '&': case '_': case '{': case '}': return one(run_of(name));
      case ',': return one(run_of("\u2009"));
      case ':': case '>': return one(run_of("\u205F"));
      case ';': return one(run_of("\u2005"));
      case '|': return one(run_of("\u2016"));
      default: break;
    }
  }
  if (name == "frac" || name == "dfrac" || name == "tfrac" || name == "cfrac") {
    MList a = parse_argument();
    MList b = parse_argument();
    return one(MNode(MFrac{FracKind::bar, std::move(a), std::move(b)}));
  }
  if (name == "binom" || name == "dbinom" || name == "tbinom") {
    MList a = parse_argument();
    MList b = parse_argument();
    return one(bracket(U'(', U')', one(MNode(MFrac{FracKind::noBar, std::move(a), std::move(b)}))));
  }
  if (name == "genfrac") {
    std::array<MList, 6> args;
    for (auto& a : args) a = parse_argument();
    auto delim = [](const MList& l) -> std::optional<char32_t> {
      if (l.size() != 1) return std::nullopt;
      const MRun* r = l[0].get_if<MRun>();
      if (!r || uni::length(r->text) != 1 || r->text == ".") return std::nullopt;
      return uni::first_char(r->text);
    };
    FracKind kind = FracKind::bar;
    if (std::all_of(args[2].begin(), args[2].end(), [](const MNode& n) { return n.get_if<MRun>() != nullptr; })) {
      std::string joined;
      for (const MNode& n : args[2])
        for (char32_t c : uni::decode(n.get_if<MRun>()->text))
          if (!uni::is_white_space(c) && c != 0x2005 && c != 0x2009 && c != 0x205F) uni::append(joined, c);
      std::string_view number = trailing_letters_trimmed(joined);
      std::string_view unit = std::string_view(joined).substr(number.size());
      static constexpr std::string_view units[] = {"pt", "em", "ex", "mm", "cm", "in", "bp", "pc", "sp", "mu"};
      if (!number.empty() && std::find(std::begin(units), std::end(units), unit) != std::end(units)) {
        std::string_view num = number;
        if (!num.empty() && num.front() == '+') num.remove_prefix(1);
        double v = 1;
        auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
        if (ec == std::errc() && p == num.data() + num.size() && v == 0) kind = FracKind::noBar;
      }
    }
    std::optional<char32_t> l = delim(args[0]), r = delim(args[1]);
    MNode f(MFrac{kind, std::move(args[4]), std::move(args[5])});
    if (l || r) return one(bracket(l, r, one(std::move(f))));
    return one(std::move(f));
  }
  if (name == "sqrt") {
    MList deg = parse_optional_argument().value_or(MList{});
    MList e = parse_argument();
    bool hide = deg.empty();
    return one(MNode(MRad{std::move(deg), hide, std::move(e)}));
  }
  if (auto acc = accent_of(name)) return one(MNode(MAcc{*acc, parse_argument()}));
  if (name == "overline" || name == "underline") return one(MNode(MBar{name == "overline", parse_argument()}));
  static constexpr std::pair<std::string_view, char32_t> group_chars[] = {
      {"overbrace", 0x23DE},  {"underbrace", 0x23DF},  {"overparen", 0x23DC},
      {"underparen", 0x23DD}, {"overbracket", 0x23B4}, {"underbracket", 0x23B5}};
  for (auto [gname, gc] : group_chars) {
    if (gname != name) continue;
    bool top = name.starts_with("over");
    MNode g(MGroupChr{gc, top, parse_argument()});
    std::optional<Rgb> c = take_color_commands();
    if ((top && is(Tok::Superscript)) || (!top && is(Tok::Subscript))) {
      ++pos_;
      MList label = color_opt(parse_argument(), c);
      return one(MNode(MLim{top, one(std::move(g)), std::move(label)}));
    }
    return one(std::move(g));
  }
  if (name == "underleftarrow" || name == "underrightarrow" || name == "underleftrightarrow") {
    char32_t c = name == "underleftarrow" ? 0x2190 : name == "underrightarrow" ? 0x2192 : 0x2194;
    return one(MNode(MGroupChr{c, false, parse_argument()}));
  }
  if (name == "overset" || name == "stackrel" || name == "underset") {
    MList lim = parse_argument();
    MList e = parse_argument();
    return one(MNode(MLim{name != "underset", std::move(e), std::move(lim)}));
  }
  if (name == "boxed" || name == "fbox") return one(MNode(MBorderBox{{}, {}, parse_argument()}));
  if (name == "phantom") return one(MNode(MPhant{false, false, false, false, parse_argument()}));
  if (name == "abs") return one(bracket(U'|', U'|', parse_argument()));
  if (name == "left") {
    MDelim d;
    d.beg = read_delimiter();
    d.end.reset();
    d.sep.reset();
    d.elems.push_back(parse_sequence());
    while (is(Tok::Command)) {
      std::string cmd = toks_[pos_].name;
      ++pos_;
      if (cmd == "middle") {
        d.sep = read_delimiter().value_or(U'|');
        d.elems.push_back(parse_sequence());
        continue;
      }
      if (cmd == "right") d.end = read_delimiter();
      break;
    }
    return one(MNode(std::move(d)));
  }
  static constexpr std::string_view bigs[] = {"big",  "Big",  "bigl",  "Bigl",  "bigr",  "Bigr",
                                              "bigg", "Bigg", "biggl", "Biggl", "biggr", "Biggr"};
  if (std::find(std::begin(bigs), std::end(bigs), name) != std::end(bigs)) {
    auto c = read_delimiter();
    if (!c) return {};
    return one(mrun_from_char(*c));
  }
  if (name == "text" || name == "mbox" || name == "hbox" || name == "textrm" || name == "textnormal")
    return one(text_run(read_text_argument(true), Sty::plain));
  if (name == "textbf") return one(text_run(read_text_argument(true), Sty::bold));
  if (name == "textit" || name == "emph") return one(text_run(read_text_argument(true), Sty::italic));
  if (name == "textsf") return one(text_run(read_text_argument(true), Sty::plain, Scr::sansSerif));
  struct Restyle {
    std::string_view name;
    std::optional<Sty> sty;
    Scr scr;
  };
  static constexpr Restyle restyles[] = {
      {"mathrm", Sty::plain, Scr::roman},      {"rm", Sty::plain, Scr::roman},
      {"mathbf", Sty::bold, Scr::roman},       {"bf", Sty::bold, Scr::roman},
      {"pmb", Sty::bold, Scr::roman},          {"bm", Sty::boldItalic, Scr::roman},
      {"boldsymbol", Sty::boldItalic, Scr::roman}, {"mathit", Sty::italic, Scr::roman},
      {"mathbb", std::nullopt, Scr::doubleStruck}, {"mathcal", std::nullopt, Scr::script},
      {"mathscr", std::nullopt, Scr::script},  {"mathfrak", std::nullopt, Scr::fraktur},
      {"mathsf", std::nullopt, Scr::sansSerif}, {"mathtt", std::nullopt, Scr::monospace}};
  for (const Restyle& r : restyles)
    if (r.name == name) return apply_style(parse_argument(), r.sty, r.scr, false);
  if (name == "mathnormal") return parse_argument();
  static constexpr std::string_view op_groups[] = {"mathop",   "mathord",   "mathbin",   "mathrel",
                                                   "mathopen", "mathclose", "mathpunct", "mathinner"};
  if (std::find(std::begin(op_groups), std::end(op_groups), name) != std::end(op_groups)) {
    MList arg = parse_argument();
    take_color_commands();
    if (arg.size() >= 2 && (is(Tok::Superscript) || is(Tok::Subscript)))
      return one(bracket(std::nullopt, std::nullopt, std::move(arg)));
    return arg;
  }
  if (name == "operatorname") {
    bool starred = is_char('*');
    if (starred) ++pos_;
    MNode nrun = run_of(read_text_argument(true), Sty::plain);
    std::optional<Rgb> c = take_color_commands();
    if (starred && is(Tok::Subscript)) {
      ++pos_;
      MList lim = color_opt(parse_argument(), c);
      return one(MNode(MLim{false, one(std::move(nrun)), std::move(lim)}));
    }
    if (is(Tok::Superscript) || is(Tok::Subscript)) {
      bool sup = is(Tok::Superscript);
      ++pos_;
      MList s = color_opt(parse_argument(), c);
      nrun = attach_script(std::move(nrun), sup, std::move(s));
    }
    return make_function(one(std::move(nrun)), c);
  }
  if (name == "imaginaryI") return one(run_of("i", Sty::plain));
  if (name == "exponentialE") return one(run_of("e", Sty::plain));
  if (name == "differentialD") return one(run_of("d"));
  if (name == "qquad") return one(run_of("\u2003\u2003"));
  if (name == "thinspace") return one(run_of("\u2009"));
  if (name == "medspace") return one(run_of("\u205F"));
  if (name == "thickspace") return one(run_of("\u2005"));
  if (name == "negthinspace") return {};
  if (name == "nobreakspace") return one(run_of("\u00A0"));
  if (name == "tag") {
    bool starred = is_char('*');
    if (starred) ++pos_;
    std::string t = read_text_argument(true);
    return one(run_of(starred ? "#" + t : "# (" + t + ")"));
  }
  if (name == "textcolor") {
    std::optional<Rgb> c = parse_color();
    return color_opt(parse_argument(), c);
  }
  if (name == "begin") return parse_environment(std::string(uni::trim(read_text_argument(false))));

  if (is_math_function_name(name)) {
    MNode nrun = run_of(name, Sty::plain);
    std::optional<Rgb> c = take_color_commands();
    if (is_lim_function(name) && is(Tok::Subscript)) {
      ++pos_;
      MList lim = color_opt(parse_argument(), c);
      nrun = MNode(MLim{false, one(std::move(nrun)), std::move(lim)});
    } else if (is(Tok::Superscript) || is(Tok::Subscript)) {
      bool sup = is(Tok::Superscript);
      ++pos_;
      MList s = color_opt(parse_argument(), c);
      nrun = attach_script(std::move(nrun), sup, std::move(s));
    }
    return make_function(one(std::move(nrun)), c);
  }
  if (auto c = latex_symbol_lookup(name)) {
    if (cls::is_nary(*c)) {
      MNary n;
      n.chr = *c;
      n.grow = false;
      n.sub_hide = n.sup_hide = true;
      return one(MNode(std::move(n)));
    }
    return one(mrun_from_char(*c));
  }
  set_warning(unsupported_command_warning(name));
  return one(run_of("\\" + name));
}

MList Parser::make_function(MList name, std::optional<Rgb> color) {
  if (auto c = take_color_commands()) color = c;
  if (at_sequence_end()) return name;
  MList arg = color_opt(read_atom(), color);
  while (true) {
    if (auto c = take_color_commands()) color = c;
    if (!is(Tok::Superscript) && !is(Tok::Subscript)) break;
    bool sup = is(Tok::Superscript);
    ++pos_;
    MList s = color_opt(parse_argument(), color);
    if (any_too_deep(arg)) {
      for (MNode& n : s) arg.push_back(std::move(n));
      continue;
    }
    MNode base = arg.size() == 1 ? std::move(arg[0]) : bracket(std::nullopt, std::nullopt, std::move(arg));
    arg = one(attach_script(std::move(base), sup, std::move(s)));
  }
  if (arg.empty()) return name;
  return one(MNode(MFunc{std::move(name), std::move(arg)}));
}

MList join_cells(std::vector<MList>& row) {
  MList out;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i) out.push_back(run_of("&"));
    for (MNode& n : row[i]) out.push_back(std::move(n));
  }
  return math_merge_runs(std::move(out));
}

MList Parser::parse_environment(std::string written) {
  std::string name = written;
  while (!name.empty() && name.back() == '*') name.pop_back();
  static constexpr std::string_view known[] = {
      "math",    "array",   "cases",   "align",   "split",   "matrix",   "dcases",   "rcases",
      "gather",  "pmatrix", "bmatrix", "Bmatrix", "vmatrix", "Vmatrix",  "tabular",  "aligned",
      "flalign", "gathered", "equation", "multline", "eqnarray", "smallmatrix", "displaymath"};
  if (std::find(std::begin(known), std::end(known), name) == std::end(known))
    set_warning("The environment " + written);
  std::vector<ColJc> col_jc;
  if (name == "array" || name == "tabular") {
    parse_optional_argument();
    for (char32_t c : uni::decode(read_text_argument(false))) {
      if (c == 'c' || c == 'C') col_jc.push_back(ColJc::center);
      else if (c == 'l' || c == 'L') col_jc.push_back(ColJc::left);
      else if (c == 'r' || c == 'R') col_jc.push_back(ColJc::right);
    }
  } else if (name == "aligned") {
    parse_optional_argument();
  }
  std::vector<std::vector<MList>> rows(1);
  while (true) {
    rows.back().push_back(parse_sequence());
    if (at_end()) break;
    const Tok& t = toks_[pos_];
    if (t.kind == Tok::Command && t.name == "end") {
      ++pos_;
      read_text_argument(false);
      break;
    }
    if (t.kind == Tok::Align || t.kind == Tok::EndGroup) {
      ++pos_;
    } else if (t.kind == Tok::RowBreak) {
      ++pos_;
      rows.emplace_back();
    } else {
      ++pos_;  // a stray \right or \middle
    }
  }
  if (rows.size() > 1 &&
      std::all_of(rows.back().begin(), rows.back().end(), [](const MList& c) { return c.empty(); }))
    rows.pop_back();
  auto matrix = [&](std::vector<ColJc> jc) { return MNode(MMatrix{std::move(rows), std::move(jc)}); };
  auto eq_arr = [&] {
    MEqArr a;
    for (auto& r : rows) a.rows.push_back(join_cells(r));
    return MNode(std::move(a));
  };
  if (name == "matrix" || name == "smallmatrix") return one(matrix({}));
  if (name == "array" || name == "tabular") return one(matrix(std::move(col_jc)));
  if (name == "pmatrix") return one(bracket(U'(', U')', one(matrix({}))));
  if (name == "bmatrix") return one(bracket(U'[', U']', one(matrix({}))));
  if (name == "Bmatrix") return one(bracket(U'{', U'}', one(matrix({}))));
  if (name == "vmatrix") return one(bracket(U'|', U'|', one(matrix({}))));
  if (name == "Vmatrix") return one(bracket(U'\u2016', U'\u2016', one(matrix({}))));
  if (name == "cases" || name == "dcases") return one(bracket(U'{', std::nullopt, one(eq_arr())));
  if (name == "rcases") return one(bracket(std::nullopt, U'}', one(eq_arr())));
  return one(eq_arr());
}

}  // namespace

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
