// The linear format reader: a recursive descent over the characters, bounded by a parse depth,
// a step budget and the tree-depth test.

#include <algorithm>

#include "char_classes.hpp"
#include "loom/math/linear.hpp"
#include "unicode.hpp"

namespace loom::math {

namespace {

constexpr uint32_t kMaxDepth = 64;
constexpr uint64_t kMaxSteps = 400000;

using Stops = std::vector<char32_t>;

bool is_closing(char32_t c) {
  switch (c) {
    case ')': case ']': case '}': case 0x2309: case 0x230B: case 0x2524: case 0x27E7: case 0x27E9: case 0x3009:
    case 0x3017:
      return true;
    default: return false;
  }
}
// The partner of an opening bracket of a primary; 0 when `c` opens nothing.
char32_t partner(char32_t c) {
  switch (c) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    case 0x2308: return 0x2309;
    case 0x230A: return 0x230B;
    case 0x27E6: return 0x27E7;
    case 0x27E8: return 0x27E9;
    case 0x3008: return 0x3009;
    case 0x3016: return 0x3017;
    default: return 0;
  }
}
char32_t opening_of(char32_t c) {
  switch (c) {
    case ')': return '(';
    case ']': return '[';
    case '}': return '{';
    case 0x2309: return 0x2308;
    case 0x230B: return 0x230A;
    case 0x27E7: return 0x27E6;
    case 0x27E9: return 0x27E8;
    default: return 0;
  }
}
bool is_bracket_char(char32_t c) {
  return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}' || c == '|' || c == 0x2016 ||
         (c >= 0x2308 && c <= 0x230B) || (c >= 0x27E6 && c <= 0x27E9);
}
bool is_group_chr(char32_t c) {
  return c == 0x23B4 || c == 0x23DC || c == 0x23DE || c == 0x23B5 || c == 0x23DD || c == 0x23DF;
}
bool group_chr_top(char32_t c) { return c == 0x23B4 || c == 0x23DC || c == 0x23DE; }
bool is_sign(char32_t c) { return c == '+' || c == '-' || c == 0xB1 || c == 0x2212 || c == 0x2213; }
bool is_radical(char32_t c) { return c == 0x221A || c == 0x221B || c == 0x221C; }
bool is_lim_name(std::string_view w) {
  return w == "lim" || w == "max" || w == "min" || w == "sup" || w == "inf" || w == "det" || w == "gcd" ||
         w == "liminf" || w == "limsup" || w == "Pr";
}

MNode text_run(char32_t c) { return mrun_from_char(c); }
MNode fn_run(std::string name) {
  MRun r;
  r.text = std::move(name);
  r.sty = Sty::plain;
  return MNode(std::move(r));
}
// A run made by this reader with only its text set.
const MRun* text_run_of(const MNode& n) {
  const MRun* r = n.get_if<MRun>();
  return r && !r->sty ? r : nullptr;
}
bool run_is(const MNode& n, std::string_view t) {
  const MRun* r = text_run_of(n);
  return r && r->text == t;
}
bool is_paren_or_invisible(const MNode& n) {
  const MDelim* d = n.get_if<MDelim>();
  if (!d || d->elems.size() != 1) return false;
  return (!d->beg && !d->end) || (d->beg == U'(' && d->end == U')');
}
MList unwrap(MNode n) {
  if (is_paren_or_invisible(n)) return std::move(n.get_if<MDelim>()->elems[0]);
  MList l;
  l.push_back(std::move(n));
  return l;
}
bool any_too_deep(const MList& l) {
  return std::any_of(l.begin(), l.end(), [](const MNode& n) { return math_depth_exceeds(n); });
}
MDelim make_delim(std::optional<char32_t> beg, std::optional<char32_t> end, std::vector<MList> elems) {
  MDelim d;
  d.beg = beg;
  d.end = end;
  d.sep = elems.size() >= 2 ? std::optional<char32_t>(U'|') : std::nullopt;
  d.grow = true;
  d.shp_match = false;
  d.elems = std::move(elems);
  return d;
}
void append(MList& out, MList&& more) {
  for (MNode& n : more) out.push_back(std::move(n));
}

class Parser {
 public:
  Parser(std::vector<char32_t> cs, uint32_t depth, uint64_t& steps) : cs_(std::move(cs)), depth_(depth), steps_(steps) {}

  bool at_end() const { return pos_ >= cs_.size(); }
  void skip_one() { ++pos_; }
  char32_t peek(std::size_t k = 0) const { return pos_ + k < cs_.size() ? cs_[pos_ + k] : 0; }
  static bool in(const Stops& s, char32_t c) { return std::find(s.begin(), s.end(), c) != s.end(); }

  MList rest_as_text() {
    MList l;
    if (!at_end()) l.push_back(mrun_text(uni::encode(cs_, pos_)));
    pos_ = cs_.size();
    return l;
  }

  MList sequence(const Stops& stops) {
    if (++steps_ > kMaxSteps) return rest_as_text();
    if (++depth_ > kMaxDepth) {
      --depth_;
      return rest_as_text();
    }
    MList list;
    while (!at_end()) {
      char32_t c = peek();
      if (in(stops, c)) break;
      if (is_closing(c) && !stops.empty()) break;
      if (++steps_ > kMaxSteps) {
        append(list, rest_as_text());
        break;
      }
      if (c == '/' || c == 0xA6 || c == 0x2044 || c == 0x2215) {
        fraction(list, stops);
      } else if (c == '^' || c == '_') {
        script(list, stops);
      } else if (c == 0x252C || c == 0x2534) {
        limit(list, stops);
      } else if (cls::is_combining(c)) {
        ++pos_;
        if (list.empty()) {
          list.emplace_back(MAcc{c, {}});
        } else if (math_depth_exceeds(list.back())) {
          list.push_back(text_run(c));
        } else {
          MNode last = std::move(list.back());
          list.pop_back();
          list.emplace_back(MAcc{c, unwrap(std::move(last))});
        }
      } else if (c == ' ') {
        ++pos_;
        list.push_back(text_run(' '));
      } else if (c == 0x2061 || c == 0x2592) {
        ++pos_;
      } else {
        append(list, primary(stops));
      }
    }
    --depth_;
    return list;
  }

  void fraction(MList& list, const Stops& stops) {
    char32_t op = peek();
    ++pos_;
    std::size_t start = 0;
    for (std::size_t i = list.size(); i-- > 0;) {
      const MRun* r = text_run_of(list[i]);
      if (r && !r->text.empty()) {
        auto cs = uni::decode(r->text);
        if (std::all_of(cs.begin(), cs.end(), um_is_operator_char)) {
          start = i + 1;
          break;
        }
      }
    }
    MList num(std::make_move_iterator(list.begin() + static_cast<std::ptrdiff_t>(start)),
              std::make_move_iterator(list.end()));
    if (any_too_deep(num)) {
      // Put the numerator back untouched.
      list.resize(start);
      append(list, std::move(num));
      list.push_back(text_run(op));
      return;
    }
    list.resize(start);
    if (num.size() == 1 && is_paren_or_invisible(num[0])) num = unwrap(std::move(num[0]));
    MList den = argument(stops);
    FracKind k = op == '/' ? FracKind::bar : op == 0x2044 ? FracKind::skewed : op == 0x2215 ? FracKind::linear : FracKind::noBar;
    list.emplace_back(MFrac{k, std::move(num), std::move(den)});
  }

  void script(MList& list, const Stops& stops) {
    char32_t c = peek();
    bool pre = list.empty();
    if (!pre) {
      if (const MRun* r = text_run_of(list.back())) {
        auto cs = uni::decode(r->text);
        pre = r->text == " " ||
              (!cs.empty() && std::all_of(cs.begin(), cs.end(), [](char32_t x) { return x != '#' && um_is_operator_char(x); }));
      }
    }
    if (pre) {
      MList sub, sup;
      while (!at_end()) {
        char32_t x = peek();
        if (x == '^' || x == '_') {
          ++pos_;
          (x == '^' ? sup : sub) = operand(stops);
        } else {
          if (x == 0x2592) ++pos_;
          break;
        }
      }
      MList base = argument(stops);
      list.emplace_back(MScript{ScriptKind::pre, std::move(base), std::move(sub), std::move(sup)});
      return;
    }
    bool after_close = pos_ > 0 && cs_[pos_ - 1] == 0x3017;
    ++pos_;
    MList op = script_chain(c, stops, 0);
    if (math_depth_exceeds(list.back())) {
      list.push_back(text_run(c));
      append(list, std::move(op));
      return;
    }
    MNode last = std::move(list.back());
    list.pop_back();
    list.push_back(make_script(std::move(last), c == '^', std::move(op), after_close));
  }

  void limit(MList& list, const Stops& stops) {
    char32_t c = peek();
    ++pos_;
    MList lim = operand(stops);
    MList base;
    if (!list.empty()) {
      if (math_depth_exceeds(list.back())) {
        list.push_back(text_run(c));
        append(list, std::move(lim));
        return;
      }
      base = unwrap(std::move(list.back()));
      list.pop_back();
    }
    list.emplace_back(MLim{c == 0x2534, std::move(base), std::move(lim)});
  }

  MList primary(const Stops& stops) {
    MList out;
    if (at_end()) return out;
    char32_t c = peek();
    if (char32_t p = partner(c)) {
      ++pos_;
      out.push_back(bracket_group(c == 0x3016 ? std::nullopt : std::optional<char32_t>(c), {p}));
      return out;
    }
    if ((c == '|' || c == 0x2016) && std::find(cs_.begin() + static_cast<std::ptrdiff_t>(pos_) + 1, cs_.end(), c) != cs_.end()) {
      ++pos_;
      out.push_back(bracket_group(c, {c}));
      return out;
    }
    if (c == 0x251C) {
      ++pos_;
      if (auto g = open_close_group()) {
        out.push_back(std::move(*g));
      } else {
        out.push_back(bracket_group(std::nullopt, {')', ']', '}', 0x27E9, 0x2309, 0x230B, '|', 0x2016}));
      }
      return out;
    }
    if (is_radical(c)) {
      ++pos_;
      MList deg;
      if (c == 0x221B) deg.push_back(mrun_text("3"));
      if (c == 0x221C) deg.push_back(mrun_text("4"));
      MList e = argument(stops);
      for (std::size_t i = 0; i < e.size(); ++i) {
        if (run_is(e[i], "&")) {
          deg.assign(std::make_move_iterator(e.begin()), std::make_move_iterator(e.begin() + static_cast<std::ptrdiff_t>(i)));
          e.erase(e.begin(), e.begin() + static_cast<std::ptrdiff_t>(i) + 1);
          break;
        }
      }
      bool hide = deg.empty();
      out.emplace_back(MRad{std::move(deg), hide, std::move(e)});
      return out;
    }
    if (c == 0xAF || c == 0x2581 || c == 0x25A1 || c == 0x25AD || c == 0x27E1) {
      ++pos_;
      MList e = argument(stops);
      if (c == 0xAF || c == 0x2581) out.emplace_back(MBar{c == 0xAF, std::move(e)});
      else if (c == 0x25A1) out.emplace_back(MBoxed{std::move(e)});
      else if (c == 0x25AD) out.emplace_back(MBorderBox{{}, {}, std::move(e)});
      else out.emplace_back(MPhant{false, false, false, false, std::move(e)});
      return out;
    }
    if (c == 0x2588 || c == 0x25A0) {
      if (peek(1) == '(') {
        pos_ += 2;
        MList nodes = sequence({')'});
        if (peek() == ')') ++pos_;
        out.push_back(array(c == 0x25A0, std::move(nodes)));
      } else {
        ++pos_;
        out.push_back(text_run(c));
      }
      return out;
    }
    if (is_group_chr(c)) {
      ++pos_;
      ++gdepth_;
      MList e = argument(stops);
      --gdepth_;
      out.emplace_back(MGroupChr{c, group_chr_top(c), std::move(e)});
      return out;
    }
    if (cls::is_nary(c)) {
      ++pos_;
      MList sub, sup;
      bool had_sub = false, had_sup = false;
      while (!at_end()) {
        char32_t x = peek();
        if (x == '^' || x == '_') {
          ++pos_;
          if (x == '^') {
            sup = operand(stops);
            had_sup = true;
          } else {
            sub = operand(stops);
            had_sub = true;
          }
        } else {
          if (x == 0x2592) ++pos_;
          break;
        }
      }
      MList body;
      if (peek() != ' ') body = argument(stops);
      MNary n;
      n.chr = c;
      n.grow = false;
      n.sub_hide = !had_sub;
      n.sup_hide = !had_sup;
      n.sub = std::move(sub);
      n.sup = std::move(sup);
      n.e = std::move(body);
      out.emplace_back(std::move(n));
      return out;
    }
    if (uni::is_ascii_letter(c)) return function_word(stops);
    if (std::size_t n = number_length()) {
      out.push_back(mrun_text(uni::encode(cs_, pos_, pos_ + n)));
      pos_ += n;
      return out;
    }
    ++pos_;
    out.push_back(text_run(c));
    return out;
  }

  MList operand(const Stops& stops) {
    if (depth_ > kMaxDepth || ++steps_ > kMaxSteps) return rest_as_text();
    MList out;
    if (at_end()) return out;
    ++depth_;
    char32_t c = peek();
    if (c == '(' || c == 0x3016) {
      ++pos_;
      MNode g = c == '(' ? bracket_group(U'(', {')'}) : bracket_group(std::nullopt, {0x3017});
      MDelim& d = *g.get_if<MDelim>();
      if (d.elems.size() == 1 && (c == 0x3016 || d.end == U')')) out = std::move(d.elems[0]);
      else out.push_back(std::move(g));
    } else if (c == '[' || c == '{' || c == 0xAF || cls::is_nary(c) || is_radical(c) || c == 0x2308 || c == 0x230A ||
               is_group_chr(c) || c == 0x2581 || c == 0x2588 || c == 0x25A0 || c == 0x25A1 || c == 0x25AD ||
               c == 0x27E1 || c == 0x27E6 || c == 0x27E8 || c == 0x3008) {
      out = primary(stops);
    } else if (uni::is_ascii_digit(c) || number_length() != 0) {
      std::size_t start = pos_;
      while (!at_end()) {
        char32_t x = peek();
        if (cls::is_alnum(x)) ++pos_;
        else if ((x == '.' || x == ',') && uni::is_ascii_digit(peek(1))) pos_ += 2;
        else break;
      }
      out.push_back(mrun_text(uni::encode(cs_, start, pos_)));
    } else if (is_sign(c) && pos_ + 1 < cs_.size() && !um_is_operator_char(peek(1))) {
      ++pos_;
      out.push_back(text_run(c));
      append(out, operand(stops));
    } else if (uni::is_letter(c)) {
      std::size_t start = pos_;
      while (!at_end() && cls::is_alnum(peek())) ++pos_;
      std::string word = uni::encode(cs_, start, pos_);
      out.push_back(is_math_function_name(word) ? fn_run(std::move(word)) : mrun_text(std::move(word)));
    } else if (c == ' ' || in(stops, c) || is_closing(c)) {
      // nothing
    } else {
      ++pos_;
      out.push_back(text_run(c));
    }
    --depth_;
    return out;
  }

  MList script_chain(char32_t op, const Stops& stops, uint32_t link) {
    MList operand_nodes = operand(stops);
    if (peek() == op && !at_end() && !operand_nodes.empty() && link + 1 < 32 && ++steps_ <= kMaxSteps &&
        depth_ <= kMaxDepth && !any_too_deep(operand_nodes)) {
      ++pos_;
      ++depth_;
      MList rest = script_chain(op, stops, link + 1);
      --depth_;
      MScript s;
      s.kind = op == '^' ? ScriptKind::sup : ScriptKind::sub;
      s.base = operand_nodes;
      (op == '^' ? s.sup : s.sub) = rest;
      MNode node(std::move(s));
      if (math_depth_exceeds(node)) {
        operand_nodes.push_back(text_run(op));
        append(operand_nodes, std::move(rest));
        return operand_nodes;
      }
      MList l;
      l.push_back(std::move(node));
      return l;
    }
    return operand_nodes;
  }

  static MNode make_script(std::optional<MNode> base, bool is_sup, MList operand_nodes, bool after_close) {
    if (base) {
      if (MScript* s = base->get_if<MScript>()) {
        if (s->kind == ScriptKind::sub && is_sup) {
          s->sup = std::move(operand_nodes);
          s->kind = ScriptKind::subSup;
          return std::move(*base);
        }
        if (s->kind == ScriptKind::sup && !is_sup) {
          s->sub = std::move(operand_nodes);
          s->kind = ScriptKind::subSup;
          return std::move(*base);
        }
      }
    }
    MScript s;
    s.kind = is_sup ? ScriptKind::sup : ScriptKind::sub;
    if (base) {
      const MDelim* d = base->get_if<MDelim>();
      if (d && !d->beg && !d->end && d->elems.size() == 1 && after_close) s.base = std::move(base->get_if<MDelim>()->elems[0]);
      else s.base.push_back(std::move(*base));
    }
    (is_sup ? s.sup : s.sub) = std::move(operand_nodes);
    return MNode(std::move(s));
  }

  MList argument(const Stops& stops) {
    if (depth_ > kMaxDepth || ++steps_ > kMaxSteps) return rest_as_text();
    ++depth_;
    MList list;
    char32_t c = peek();
    if (!at_end() && (c == '(' || c == 0x3016)) {
      ++pos_;
      MNode g = c == '(' ? bracket_group(U'(', {')'}) : bracket_group(std::nullopt, {0x3017});
      MDelim& d = *g.get_if<MDelim>();
      if (d.elems.size() == 1 && (c == 0x3016 || d.end == U')')) list = std::move(d.elems[0]);
      else list.push_back(std::move(g));
      postfix(list, stops, true);
      --depth_;
      return list;
    }
    if (!at_end() && is_sign(c) && pos_ + 1 < cs_.size() && !um_is_operator_char(peek(1))) {
      ++pos_;
      list.push_back(text_run(c));
    }
    while (!at_end()) {
      char32_t x = peek();
      if (in(stops, x) || um_is_operator_char(x)) break;
      if (++steps_ > kMaxSteps) break;
      MList p = primary(stops);
      if (p.empty()) break;
      append(list, std::move(p));
      postfix(list, stops, false);
    }
    if (list.empty() && !at_end()) {
      char32_t x = peek();
      static constexpr char32_t excluded[] = {'#', '&', ')', '/', '@', ']', '}', 0xA6, 0x2044, 0x2215, 0x2309, 0x230B,
                                              0x2502, 0x2524, 0x2592, 0x27E7, 0x27E9, 0x3009, 0x3017};
      if (x != ' ' && !in(stops, x) && std::find(std::begin(excluded), std::end(excluded), x) == std::end(excluded)) {
        ++pos_;
        list.push_back(text_run(x));
      }
    }
    --depth_;
    return list;
  }

  MList function_word(const Stops& stops) {
    std::size_t n = 0;
    while (n < 7 && uni::is_ascii_letter(peek(n))) ++n;
    std::string word = n < 7 ? uni::encode(cs_, pos_, pos_ + n) : std::string();
    MList out;
    if (n >= 7 || !is_math_function_name(word)) {
      out.push_back(text_run(peek()));
      ++pos_;
      return out;
    }
    pos_ += n;
    MList name;
    name.push_back(fn_run(word));
    if (!at_end()) {
      char32_t c = peek();
      if (c == '_' && is_lim_name(word)) {
        ++pos_;
        MList lim = operand(stops);
        MLim l{false, std::move(name), std::move(lim)};
        name.clear();
        name.emplace_back(std::move(l));
      } else if (c == 0x252C || c == 0x2534) {
        ++pos_;
        MList lim = operand(stops);
        MLim l{c == 0x2534, std::move(name), std::move(lim)};
        name.clear();
        name.emplace_back(std::move(l));
      } else if (c == '^' || c == '_') {
        ++pos_;
        MList s = script_chain(c, stops, 0);
        MNode node = make_script(fn_run(word), c == '^', std::move(s), false);
        char32_t other = c == '^' ? U'_' : U'^';
        if (peek() == other && !at_end()) {
          ++pos_;
          MList s2 = script_chain(other, stops, 0);
          node = make_script(std::move(node), other == '^', std::move(s2), false);
        }
        name.clear();
        name.push_back(std::move(node));
      }
    }
    if (!at_end() && (peek() == ' ' || peek() == 0x2061 || peek() == 0x2592)) ++pos_;
    if (!at_end()) {
      char32_t c = peek();
      if (!in(stops, c) && !is_closing(c) && c != '^' && c != '_' &&
          (!um_is_operator_char(c) || c == '+' || c == '-' || c == 0x2212)) {
        MList arg = argument(stops);
        if (!arg.empty()) {
          out.emplace_back(MFunc{std::move(name), std::move(arg)});
          return out;
        }
      }
    }
    return name;
  }

  void postfix(MList& list, const Stops& stops, bool whole) {
    while (true) {
      if (at_end() || ++steps_ > kMaxSteps || depth_ > kMaxDepth) return;
      char32_t c = peek();
      bool lim = (c == 0x252C || c == 0x2534) && gdepth_ == 0;
      if (!(c == '^' || c == '_' || cls::is_combining(c) || lim)) return;
      bool too_deep = false;
      if (!list.empty()) too_deep = whole ? any_too_deep(list) : math_depth_exceeds(list.back());
      if (too_deep) {
        ++pos_;
        list.push_back(text_run(c));
        if (!cls::is_combining(c)) append(list, operand(stops));
        continue;
      }
      bool after_close = pos_ > 0 && cs_[pos_ - 1] == 0x3017;
      ++pos_;
      std::optional<MNode> base;
      if (!whole) {
        if (!list.empty()) {
          base = std::move(list.back());
          list.pop_back();
        }
      } else if (list.size() == 1) {
        base = std::move(list[0]);
        list.clear();
      } else if (!list.empty()) {
        base = MNode(make_delim(std::nullopt, std::nullopt, {std::move(list)}));
        list.clear();
      }
      if (c == '^' || c == '_') {
        MList s = script_chain(c, stops, 0);
        list.push_back(make_script(std::move(base), c == '^', std::move(s), after_close));
      } else if (lim) {
        MList e;
        if (base) e.push_back(std::move(*base));
        MList l = operand(stops);
        list.emplace_back(MLim{c == 0x2534, std::move(e), std::move(l)});
      } else {
        MList e;
        if (base) e = unwrap(std::move(*base));
        list.emplace_back(MAcc{c, std::move(e)});
      }
    }
  }

  MNode bracket_group(std::optional<char32_t> open, Stops closers) {
    Stops stops = closers;
    stops.push_back(0x2524);
    stops.push_back(0x2502);
    std::vector<MList> elems;
    std::optional<char32_t> end;
    while (true) {
      elems.push_back(sequence(stops));
      if (at_end()) break;
      char32_t c = peek();
      if (c == 0x2502) {
        ++pos_;
        if (++steps_ > kMaxSteps) break;
        continue;
      }
      if (c == 0x2524) {
        ++pos_;
        break;
      }
      if (in(closers, c)) {
        ++pos_;
        if (c != 0x3017) end = c;
        break;
      }
      break;
    }
    return MNode(make_delim(open, end, std::move(elems)));
  }

  std::optional<MNode> open_close_group() {
    std::size_t count = 1, k = pos_;
    for (; k < cs_.size(); ++k) {
      if (cs_[k] == 0x251C) ++count;
      else if (cs_[k] == 0x2524) {
        if (count == 1) break;
        --count;
      }
    }
    if (k >= cs_.size()) return std::nullopt;
    std::vector<char32_t> content(cs_.begin() + static_cast<std::ptrdiff_t>(pos_), cs_.begin() + static_cast<std::ptrdiff_t>(k));
    pos_ = k + 1;
    std::optional<char32_t> beg, end;
    if (!content.empty() && is_bracket_char(content.front())) {
      beg = content.front();
      content.erase(content.begin());
    }
    if (!content.empty() && is_bracket_char(content.back())) {
      char32_t last = content.back();
      bool keep = false;
      if (char32_t o = opening_of(last)) {
        auto opens = std::count(content.begin(), content.end() - 1, o);
        auto closes = std::count(content.begin(), content.end() - 1, last);
        keep = opens > closes;
      }
      if (!keep) {
        end = last;
        content.pop_back();
      }
    }
    Parser sub(std::move(content), depth_ + 1, steps_);
    std::vector<MList> elems(1);
    while (!sub.at_end()) {
      append(elems.back(), sub.sequence({0x2502}));
      if (!sub.at_end()) {
        char32_t c = sub.peek();
        ++sub.pos_;
        if (c == 0x2502) elems.emplace_back();
        else elems.back().push_back(text_run(c));
        if (++steps_ > kMaxSteps) break;
      }
    }
    return MNode(make_delim(beg, end, std::move(elems)));
  }

  static MNode array(bool is_matrix, MList nodes) {
    std::vector<std::vector<MList>> rows(1, std::vector<MList>(1));
    for (MNode& n : nodes) {
      if (run_is(n, "@")) {
        rows.emplace_back(1);
      } else if (is_matrix && run_is(n, "&")) {
        rows.back().emplace_back();
      } else {
        rows.back().back().push_back(std::move(n));
      }
    }
    if (is_matrix) return MNode(MMatrix{std::move(rows), {}});
    MEqArr a;
    for (auto& row : rows) {
      MList joined;
      for (auto& cell : row) append(joined, std::move(cell));
      a.rows.push_back(std::move(joined));
    }
    return MNode(std::move(a));
  }

  std::size_t number_length() const {
    char32_t c = peek();
    if (at_end() || !(uni::is_ascii_digit(c) || (c == '.' && uni::is_ascii_digit(peek(1))))) return 0;
    std::size_t n = 0;
    while (pos_ + n < cs_.size()) {
      char32_t x = cs_[pos_ + n];
      if (uni::is_ascii_digit(x) ||
          ((x == '.' || x == ',') && pos_ + n + 1 < cs_.size() && uni::is_ascii_digit(cs_[pos_ + n + 1])))
        ++n;
      else
        break;
    }
    return n;
  }

  std::vector<char32_t> cs_;
  std::size_t pos_ = 0;
  uint32_t depth_;
  uint32_t gdepth_ = 0;
  uint64_t& steps_;
};

bool droppable(const MNode& n) {
  const MRun* r = n.get_if<MRun>();
  if (!r) return false;
  if (r->text.empty() || r->text == " ") return true;
  for (char32_t c : uni::decode(r->text))
    if (c != 0x2B1A) return false;
  return true;
}

MList normalize(MList l) {
  MList out;
  out.reserve(l.size());
  for (MNode& n : l) {
    if (droppable(n)) continue;
    if (n.get_if<MRun>()) out.push_back(std::move(n));
    else out.push_back(math_map_children(n, [](const MList& c) { return normalize(c); }));
  }
  return math_merge_runs(std::move(out));
}

}  // namespace

MList unicodemath_read(std::string_view text) {
  uint64_t steps = 0;
  Parser p(uni::decode(text, kLinearMaxChars), 0, steps);
  MList list;
  while (!p.at_end()) {
    append(list, p.sequence({}));
    if (!p.at_end()) {
      list.push_back(text_run(p.peek()));
      p.skip_one();
    }
  }
  list = normalize(std::move(list));
  bool numbered = std::any_of(list.begin(), list.end(), [](const MNode& n) {
    const MRun* r = n.get_if<MRun>();
    return r && r->text.find('#') != std::string::npos;
  });
  if (!numbered) return list;
  MList one;
  one.emplace_back(MEqArr{{std::move(list)}});
  return one;
}

}  // namespace loom::math
