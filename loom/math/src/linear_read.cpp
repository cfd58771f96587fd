// The linear format reader: the entry, sequences, fractions, scripts, limits, operands,
// arguments and postfix operators, bounded by a parse depth, a step budget and the tree-depth test.

#include "char_classes.hpp"
#include "linear_parser.hpp"
#include "loom/math/linear.hpp"

namespace loom::math {
namespace linear_detail {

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

MList Parser::rest_as_text() {
  MList l;
  if (!at_end()) l.push_back(mrun_text(uni::encode(cs_, pos_)));
  pos_ = cs_.size();
  return l;
}

MList Parser::sequence(const Stops& stops) {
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

void Parser::fraction(MList& list, const Stops& stops) {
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

void Parser::script(MList& list, const Stops& stops) {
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

void Parser::limit(MList& list, const Stops& stops) {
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

MList Parser::operand(const Stops& stops) {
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

MList Parser::script_chain(char32_t op, const Stops& stops, uint32_t link) {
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

MNode Parser::make_script(std::optional<MNode> base, bool is_sup, MList operand_nodes, bool after_close) {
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

MList Parser::argument(const Stops& stops) {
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

void Parser::postfix(MList& list, const Stops& stops, bool whole) {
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

namespace {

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
}  // namespace linear_detail

MList unicodemath_read(std::string_view text) {
  uint64_t steps = 0;
  linear_detail::Parser p(uni::decode(text, kLinearMaxChars), 0, steps);
  MList list;
  while (!p.at_end()) {
    linear_detail::append(list, p.sequence({}));
    if (!p.at_end()) {
      list.push_back(linear_detail::text_run(p.peek()));
      p.skip_one();
    }
  }
  list = linear_detail::normalize(std::move(list));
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
