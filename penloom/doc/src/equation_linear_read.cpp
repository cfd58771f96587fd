// The linear equation reader: one-line notation (a/b, x^2, √x, ∑_(i=1)^n▒x, ■(a&b@c&d)) into the
// equation tree. A recursive-descent reader over code points; every nested reader raises a depth
// counter and a step counter, and past either limit the rest of the text becomes one run, so
// hostile text costs bounded stack and time. Spaces steer the reading (they end numerators,
// operands and function arguments) and are dropped by the final tidy.

#include <algorithm>
#include <optional>
#include <span>

#include "equation_text_common.hpp"
#include "loom/math/linear.hpp"
#include "penloom/doc/equation_text.hpp"

namespace penloom::doc {

namespace {

using loom::math::MList;
using loom::math::MNode;
using namespace loom::math;
using eqtext::run_of;

using Stops = std::span<const char32_t>;

bool is_op(char32_t c) { return loom::math::um_is_operator_char(c); }

bool is_closing(char32_t c) {
  switch (c) {
    case U')': case U']': case U'}': case 0x2309: case 0x230B: case 0x2524: case 0x27E7: case 0x27E9:
    case 0x3009: case 0x3017: return true;
    default: return false;
  }
}

// The closing partner of a bracket that opens a group.
std::optional<char32_t> partner_of(char32_t c) {
  switch (c) {
    case U'(': return U')';
    case U'[': return U']';
    case U'{': return U'}';
    case 0x2308: return 0x2309;
    case 0x230A: return 0x230B;
    case 0x27E6: return 0x27E7;
    case 0x27E8: return 0x27E9;
    case 0x3008: return 0x3009;
    case 0x3016: return 0x3017;
    default: return std::nullopt;
  }
}

bool is_delim_char(char32_t c) {
  switch (c) {
    case U'(': case U')': case U'[': case U']': case U'{': case U'}': case U'|': case 0x2016: return true;
    default: return (c >= 0x2308 && c <= 0x230B) || (c >= 0x27E6 && c <= 0x27E9);
  }
}

bool is_nary(char32_t c) {
  return (c >= 0x220F && c <= 0x2211) || (c >= 0x222B && c <= 0x2233) || (c >= 0x22C0 && c <= 0x22C3) ||
         c == 0x2A00 || c == 0x2A01 || c == 0x2A02 || c == 0x2A04 || c == 0x2A06 || c == 0x2A0C;
}

bool is_accent(char32_t c) { return (c >= 0x0300 && c <= 0x036F) || (c >= 0x20D0 && c <= 0x20FF); }
bool is_radical(char32_t c) { return c >= 0x221A && c <= 0x221C; }
bool is_group_above(char32_t c) { return c == 0x23B4 || c == 0x23DC || c == 0x23DE; }
bool is_group_below(char32_t c) { return c == 0x23B5 || c == 0x23DD || c == 0x23DF; }
bool is_grouping(char32_t c) { return is_group_above(c) || is_group_below(c); }
bool is_frac_char(char32_t c) { return c == U'/' || c == 0x2044 || c == 0x2215 || c == 0x00A6; }
bool is_sign(char32_t c) { return c == U'+' || c == U'-' || c == 0x00B1 || c == 0x2212 || c == 0x2213; }
bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Function names that take a limit when "_" follows them directly.
bool is_limit_name(std::u32string_view w) {
  static constexpr std::u32string_view kNames[] = {U"Pr",  U"lim", U"max", U"min",    U"sup",
                                                   U"inf", U"det", U"gcd", U"liminf", U"limsup"};
  return std::find(std::begin(kNames), std::end(kNames), w) != std::end(kNames);
}

bool too_deep(const MNode& n) { return math_latex::exceeds_depth(n); }

// A `Delim` of one element between nothing or parentheses gives up its element.
MList unwrap(MNode node) {
  if (auto* d = node.get_if<MDelim>(); d && d->elems.size() == 1 &&
                                       ((!d->beg && !d->end) || (d->beg == U'(' && d->end == U')')))
    return std::move(d->elems[0]);
  MList out;
  out.push_back(std::move(node));
  return out;
}

void append(MList& to, MList&& from) {
  for (MNode& n : from) to.push_back(std::move(n));
}

MNode make_delim(std::optional<char32_t> beg, std::optional<char32_t> end, std::vector<MList> elems) {
  MDelim d;
  d.beg = beg;
  d.end = end;
  d.sep = elems.size() >= 2 ? std::optional<char32_t>(U'|') : std::nullopt;
  d.grow = true;
  d.shp_match = false;
  d.elems = std::move(elems);
  return MNode(std::move(d));
}

MNode attach_script(std::optional<MNode> base, bool is_sup, MList script) {
  if (base) {
    if (auto* s = base->get_if<MScript>()) {
      if (s->kind == ScriptKind::sub && is_sup) {
        s->kind = ScriptKind::subSup;
        s->sup = std::move(script);
        return std::move(*base);
      }
      if (s->kind == ScriptKind::sup && !is_sup) {
        s->kind = ScriptKind::subSup;
        s->sub = std::move(script);
        return std::move(*base);
      }
    }
  }
  MScript s;
  s.kind = is_sup ? ScriptKind::sup : ScriptKind::sub;
  if (base) s.base.push_back(std::move(*base));
  (is_sup ? s.sup : s.sub) = std::move(script);
  return MNode(std::move(s));
}

MNode build_array(MList nodes, bool is_matrix) {
  std::vector<std::vector<MList>> rows(1, std::vector<MList>(1));
  for (MNode& n : nodes) {
    if (auto* r = n.get_if<MRun>()) {
      if (r->text == "@") {
        rows.emplace_back(1);
        continue;
      }
      if (is_matrix && r->text == "&") {
        rows.back().emplace_back();
        continue;
      }
    }
    rows.back().back().push_back(std::move(n));
  }
  if (is_matrix) {
    MMatrix m;
    m.rows = std::move(rows);
    return MNode(std::move(m));
  }
  MEqArr a;
  for (auto& r : rows) a.rows.push_back(std::move(r[0]));
  return MNode(std::move(a));
}

class LinearReader {
 public:
  LinearReader(std::u32string_view chars, uint32_t depth, uint64_t steps)
      : chars_(chars), depth_(depth), steps_(steps) {}

  uint64_t steps() const { return steps_; }
  bool at_end() const { return pos_ >= chars_.size(); }
  char32_t peek() const { return chars_[pos_]; }
  void consume() { ++pos_; }

  MList rest_as_run() {
    MList out;
    if (pos_ < chars_.size()) {
      out.push_back(run_of(eqtext::encode(chars_.substr(pos_))));
      pos_ = chars_.size();
    }
    return out;
  }

  bool past_limits() const { return depth_ > kEquationReadMaxDepth || steps_ > kLinearReadMaxSteps; }

  MList sequence(Stops stops) {
    if (depth_ + 1 > kEquationReadMaxDepth || steps_ > kLinearReadMaxSteps) return rest_as_run();
    ++depth_;
    MList seq;
    while (!at_end()) {
      char32_t c = peek();
      if (is_stop(c, stops)) break;
      if (is_closing(c) && !stops.empty()) break;
      if (++steps_ > kLinearReadMaxSteps) {
        append(seq, rest_as_run());
        break;
      }
      if (is_frac_char(c)) fraction(seq, c, stops);
      else if (c == U'^' || c == U'_') script(seq, c, stops);
      else if (c == 0x252C || c == 0x2534) limit(seq, c, stops);
      else if (is_accent(c)) accent(seq, c);
      else if (c == U' ') {
        consume();
        seq.push_back(run_of(U' '));
      } else if (c == 0x2061 || c == 0x2592) consume();
      else append(seq, primary(stops));
    }
    --depth_;
    return seq;
  }

 private:
  static bool is_stop(char32_t c, Stops stops) { return std::find(stops.begin(), stops.end(), c) != stops.end(); }

  bool enter() {
    if (++steps_ > kLinearReadMaxSteps || depth_ + 1 > kEquationReadMaxDepth) return false;
    ++depth_;
    return true;
  }

  void fraction(MList& seq, char32_t c, Stops stops) {
    consume();
    std::size_t start = 0;
    for (std::size_t i = seq.size(); i-- > 0;) {
      auto* r = seq[i].get_if<MRun>();
      if (!r) continue;
      std::u32string t = eqtext::decode_prefix(r->text, r->text.size());
      if (std::all_of(t.begin(), t.end(), is_op)) {
        start = i + 1;
        break;
      }
    }
    for (std::size_t i = start; i < seq.size(); ++i) {
      if (too_deep(seq[i])) {
        seq.push_back(run_of(c));
        return;
      }
    }
    MList num(std::make_move_iterator(seq.begin() + static_cast<std::ptrdiff_t>(start)),
              std::make_move_iterator(seq.end()));
    seq.resize(start);
    if (num.size() == 1) num = unwrap(std::move(num[0]));
    MFrac f;
    f.kind = c == U'/' ? FracKind::bar : c == 0x2044 ? FracKind::skewed : c == 0x2215 ? FracKind::linear : FracKind::noBar;
    f.num = std::move(num);
    f.den = operand(stops);
    seq.push_back(MNode(std::move(f)));
  }

  static bool attaches_to(const MNode& last) {
    auto* r = last.get_if<MRun>();
    if (!r) return true;
    if (r->text == " ") return false;
    std::u32string t = eqtext::decode_prefix(r->text, r->text.size());
    return std::any_of(t.begin(), t.end(), [](char32_t ch) { return ch == U'#' || !is_op(ch); });
  }

  void script(MList& seq, char32_t c, Stops stops) {
    if (!seq.empty() && attaches_to(seq.back())) {
      consume();
      MList arg = script_arg(stops);
      if (too_deep(seq.back())) {
        seq.push_back(run_of(c));
        append(seq, std::move(arg));
        return;
      }
      MNode base = std::move(seq.back());
      seq.pop_back();
      seq.push_back(attach_script(std::move(base), c == U'^', std::move(arg)));
      return;
    }
    MScript s;
    s.kind = ScriptKind::pre;
    while (!at_end() && (peek() == U'^' || peek() == U'_')) {
      bool sup = peek() == U'^';
      consume();
      (sup ? s.sup : s.sub) = script_arg(stops);
    }
    if (!at_end() && peek() == 0x2592) consume();
    s.base = operand(stops);
    seq.push_back(MNode(std::move(s)));
  }

  void limit(MList& seq, char32_t c, Stops stops) {
    consume();
    MList arg = script_arg(stops);
    MLim l;
    l.upper = c == 0x2534;
    if (!seq.empty()) {
      if (too_deep(seq.back())) {
        seq.push_back(run_of(c));
        append(seq, std::move(arg));
        return;
      }
      MNode base = std::move(seq.back());
      seq.pop_back();
      l.e = unwrap(std::move(base));
    }
    l.lim = std::move(arg);
    seq.push_back(MNode(std::move(l)));
  }

  void accent(MList& seq, char32_t c) {
    consume();
    MAcc a;
    a.chr = c;
    if (!seq.empty()) {
      if (too_deep(seq.back())) {
        seq.push_back(run_of(c));
        return;
      }
      MNode base = std::move(seq.back());
      seq.pop_back();
      a.e = unwrap(std::move(base));
    }
    seq.push_back(MNode(std::move(a)));
  }

  // A group in parentheses or U+3016 brackets, as an argument: one element gives its nodes.
  MList paren_argument(char32_t open) {
    consume();
    bool invisible = open == 0x3016;
    const char32_t closer = invisible ? char32_t{0x3017} : U')';
    MNode g = bracket_group(invisible ? std::nullopt : std::optional<char32_t>(open), std::span(&closer, 1));
    auto& d = *g.get_if<MDelim>();
    if (d.elems.size() == 1 && (invisible || d.end == U')')) return std::move(d.elems[0]);
    MList out;
    out.push_back(std::move(g));
    return out;
  }

  std::size_t stretch(bool (*pred)(char32_t)) const {
    std::size_t j = pos_;
    while (j < chars_.size() && pred(chars_[j])) ++j;
    return j - pos_;
  }

  MList take_run(std::size_t len) {
    MList out;
    out.push_back(run_of(eqtext::encode(chars_.substr(pos_, len))));
    pos_ += len;
    return out;
  }

  bool sign_ahead() const {
    return !at_end() && is_sign(peek()) && pos_ + 1 < chars_.size() && !is_op(chars_[pos_ + 1]);
  }

  MList script_arg(Stops stops) {
    if (!enter()) return rest_as_run();
    MList out;
    if (!at_end()) {
      char32_t c = peek();
      if (c == U'(' || c == 0x3016) {
        out = paren_argument(c);
      } else if (c == U'[' || c == U'{' || c == 0x2308 || c == 0x230A || c == 0x27E6 || c == 0x27E8 ||
                 c == 0x3008 || c == 0x00AF || is_nary(c) || is_radical(c) || is_grouping(c) || c == 0x2581 ||
                 c == 0x2588 || c == 0x25A0 || c == 0x25A1 || c == 0x25AD || c == 0x27E1) {
        out = primary(stops);
      } else if (eqtext::is_digit(c)) {
        out = take_run(stretch([](char32_t ch) { return ch == U'.' || eqtext::is_letter_or_digit(ch); }));
      } else if (sign_ahead()) {
        consume();
        out.push_back(run_of(c));
        append(out, script_arg(stops));
      } else if (is_ascii_letter(c) || eqtext::is_alphabetic(c)) {
        out = take_run(stretch(eqtext::is_letter_or_digit));
      } else if (c == U' ' || is_stop(c, stops) || is_closing(c)) {
        // empty argument
      } else {
        consume();
        out.push_back(run_of(c));
      }
    }
    --depth_;
    return out;
  }

  static bool ends_empty_operand(char32_t c) {
    switch (c) {
      case U'#': case U'&': case U')': case U'/': case U'@': case U']': case U'}': case 0x00A6: case 0x2044:
      case 0x2215: case 0x2309: case 0x230B: case 0x2502: case 0x2524: case 0x2592: case 0x27E7: case 0x27E9:
      case 0x3009: case 0x3017: return true;
      default: return false;
    }
  }

  MList operand(Stops stops) {
    if (!enter()) return rest_as_run();
    MList out;
    if (!at_end() && (peek() == U'(' || peek() == 0x3016)) {
      out = paren_argument(peek());
      trailing(out, stops, true);
      --depth_;
      return out;
    }
    if (sign_ahead()) {
      out.push_back(run_of(peek()));
      consume();
    }
    while (!at_end()) {
      char32_t c = peek();
      if (is_stop(c, stops) || is_op(c) || ++steps_ > kLinearReadMaxSteps) break;
      MList p = primary(stops);
      if (p.empty()) break;
      append(out, std::move(p));
      trailing(out, stops, false);
    }
    if (out.empty() && !at_end()) {
      char32_t c = peek();
      if (c != U' ' && !is_stop(c, stops) && !ends_empty_operand(c)) {
        consume();
        out.push_back(run_of(c));
      }
    }
    --depth_;
    return out;
  }

  void trailing(MList& list, Stops stops, bool whole) {
    for (;;) {
      if (at_end() || ++steps_ > kLinearReadMaxSteps) return;
      char32_t c = peek();
      bool is_script = c == U'^' || c == U'_';
      bool is_limit = (c == 0x252C || c == 0x2534) && over_under_ == 0;
      if (!is_script && !is_limit && !is_accent(c)) return;
      if (!list.empty() &&
          (whole ? std::any_of(list.begin(), list.end(), too_deep) : too_deep(list.back()))) {
        consume();
        MList arg;
        if (!is_accent(c)) arg = script_arg(stops);
        list.push_back(run_of(c));
        append(list, std::move(arg));
        continue;
      }
      consume();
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
        std::vector<MList> elems;
        elems.push_back(std::move(list));
        list.clear();
        MNode d = make_delim(std::nullopt, std::nullopt, std::move(elems));
        base = std::move(d);
      }
      if (is_script) {
        list.push_back(attach_script(std::move(base), c == U'^', script_arg(stops)));
      } else if (is_limit) {
        MLim l;
        l.upper = c == 0x2534;
        if (base) l.e.push_back(std::move(*base));
        l.lim = script_arg(stops);
        list.push_back(MNode(std::move(l)));
      } else {
        MAcc a;
        a.chr = c;
        if (base) a.e = unwrap(std::move(*base));
        list.push_back(MNode(std::move(a)));
      }
    }
  }

  MNode bracket_group(std::optional<char32_t> open, Stops closers) {
    std::vector<char32_t> stops(closers.begin(), closers.end());
    stops.push_back(0x2524);
    stops.push_back(0x2502);
    std::vector<MList> elems;
    std::optional<char32_t> end;
    for (;;) {
      elems.push_back(sequence(stops));
      if (at_end()) break;
      char32_t c = peek();
      if (c == 0x2502) {
        consume();
        if (++steps_ > kLinearReadMaxSteps || depth_ > kEquationReadMaxDepth) break;
        continue;
      }
      if (c == 0x2524) {
        consume();
        break;
      }
      if (is_stop(c, closers)) {
        consume();
        if (c != 0x3017) end = c;
        break;
      }
      break;
    }
    return make_delim(open, end, std::move(elems));
  }

  std::optional<MNode> open_close() {
    std::size_t count = 1, j = pos_;
    for (; j < chars_.size(); ++j) {
      if (chars_[j] == 0x251C) ++count;
      else if (chars_[j] == 0x2524 && --count == 0) break;
    }
    if (j >= chars_.size()) return std::nullopt;
    std::u32string_view content = chars_.substr(pos_, j - pos_);
    pos_ = j + 1;
    std::optional<char32_t> beg, end;
    if (!content.empty() && is_delim_char(content.front())) {
      beg = content.front();
      content.remove_prefix(1);
    }
    if (!content.empty() && is_delim_char(content.back())) {
      char32_t last = content.back();
      std::u32string_view before = content.substr(0, content.size() - 1);
      char32_t opener = 0;
      switch (last) {
        case U')': opener = U'('; break;
        case U']': opener = U'['; break;
        case U'}': opener = U'{'; break;
        case 0x2309: opener = 0x2308; break;
        case 0x230B: opener = 0x230A; break;
        case 0x27E7: opener = 0x27E6; break;
        case 0x27E9: opener = 0x27E8; break;
        default: break;
      }
      bool inner = opener != 0 && std::count(before.begin(), before.end(), opener) >
                                      std::count(before.begin(), before.end(), last);
      if (!inner) {
        end = last;
        content = before;
      }
    }
    LinearReader sub(content, depth_ + 1, steps_);
    std::vector<MList> elems(1);
    static constexpr char32_t kBar = 0x2502;
    while (!sub.at_end()) {
      append(elems.back(), sub.sequence(std::span(&kBar, 1)));
      if (sub.at_end()) break;
      char32_t c = sub.peek();
      sub.consume();
      if (c == kBar) elems.emplace_back();
      else elems.back().push_back(run_of(c));
      if (++sub.steps_ > kLinearReadMaxSteps || sub.depth_ > kEquationReadMaxDepth) {
        append(elems.back(), sub.rest_as_run());
        break;
      }
    }
    steps_ = sub.steps_;
    return make_delim(beg, end, std::move(elems));
  }

  MList word(Stops stops) {
    std::size_t k = stretch(is_ascii_letter);
    std::u32string_view w = chars_.substr(pos_, k);
    bool name = k >= 1 && k <= 6 && math_latex::is_function_name(eqtext::encode(w));
    MList out;
    if (!name) {
      out.push_back(run_of(peek()));
      consume();
      return out;
    }
    pos_ += k;
    MNode node = run_of(eqtext::encode(w));
    if (!at_end()) {
      char32_t c = peek();
      if (c == U'_' && is_limit_name(w)) {
        consume();
        MLim l;
        l.e.push_back(std::move(node));
        l.lim = script_arg(stops);
        node = MNode(std::move(l));
      } else if (c == 0x252C || c == 0x2534) {
        consume();
        MLim l;
        l.upper = c == 0x2534;
        l.e.push_back(std::move(node));
        l.lim = script_arg(stops);
        node = MNode(std::move(l));
      } else if (c == U'^' || c == U'_') {
        consume();
        node = attach_script(std::move(node), c == U'^', script_arg(stops));
        if (!at_end() && (peek() == U'^' || peek() == U'_')) {
          bool sup = peek() == U'^';
          consume();
          node = attach_script(std::move(node), sup, script_arg(stops));
        }
      }
    }
    if (!at_end() && (peek() == U' ' || peek() == 0x2061 || peek() == 0x2592)) consume();
    if (!at_end()) {
      char32_t c = peek();
      if (!is_stop(c, stops) && !is_closing(c) && (!is_op(c) || c == U'+' || c == U'-' || c == 0x2212)) {
        MList e = operand(stops);
        if (!e.empty()) {
          MFunc f;
          f.name.push_back(std::move(node));
          f.e = std::move(e);
          out.push_back(MNode(std::move(f)));
          return out;
        }
      }
    }
    out.push_back(std::move(node));
    return out;
  }

  MList primary(Stops stops) {
    MList out;
    if (at_end()) return out;
    char32_t c = peek();
    if (auto partner = partner_of(c)) {
      consume();
      const char32_t closer = *partner;
      out.push_back(bracket_group(c == 0x3016 ? std::nullopt : std::optional<char32_t>(c), std::span(&closer, 1)));
      return out;
    }
    if (c == U'|' || c == 0x2016) {
      consume();
      if (chars_.find(c, pos_) != std::u32string_view::npos) out.push_back(bracket_group(c, std::span(&c, 1)));
      else out.push_back(run_of(c));
      return out;
    }
    if (c == 0x251C) {
      consume();
      if (auto g = open_close()) {
        out.push_back(std::move(*g));
      } else {
        static constexpr char32_t kClosers[] = {U')', U']', U'}', 0x27E9, 0x2309, 0x230B, U'|', 0x2016};
        out.push_back(bracket_group(std::nullopt, kClosers));
      }
      return out;
    }
    if (c == 0x2588 || c == 0x25A0) {
      if (pos_ + 1 < chars_.size() && chars_[pos_ + 1] == U'(') {
        pos_ += 2;
        static constexpr char32_t kClose = U')';
        MList nodes = sequence(std::span(&kClose, 1));
        if (!at_end() && peek() == U')') consume();
        out.push_back(build_array(std::move(nodes), c == 0x25A0));
      } else {
        consume();
        out.push_back(run_of(c));
      }
      return out;
    }
    if (c == 0x2581 || c == 0x00AF) {
      consume();
      MBar b;
      b.top = c == 0x00AF;
      b.e = operand(stops);
      out.push_back(MNode(std::move(b)));
      return out;
    }
    if (c == 0x25A1) {
      consume();
      MBoxed b;
      b.e = operand(stops);
      out.push_back(MNode(std::move(b)));
      return out;
    }
    if (c == 0x25AD) {
      consume();
      MBorderBox b;
      b.e = operand(stops);
      out.push_back(MNode(std::move(b)));
      return out;
    }
    if (c == 0x27E1) {
      consume();
      MPhant p;
      p.show = false;
      p.e = operand(stops);
      out.push_back(MNode(std::move(p)));
      return out;
    }
    if (is_grouping(c)) {
      consume();
      MGroupChr g;
      g.chr = c;
      g.top = is_group_above(c);
      ++over_under_;
      g.e = operand(stops);
      --over_under_;
      out.push_back(MNode(std::move(g)));
      return out;
    }
    if (is_radical(c)) {
      consume();
      MRad r;
      if (c == 0x221B) r.deg.push_back(run_of(std::string("3")));
      if (c == 0x221C) r.deg.push_back(run_of(std::string("4")));
      MList e = operand(stops);
      auto amp = std::find_if(e.begin(), e.end(), [](const MNode& n) {
        auto* run = n.get_if<MRun>();
        return run && run->text == "&";
      });
      if (amp != e.end()) {
        r.deg.assign(std::make_move_iterator(e.begin()), std::make_move_iterator(amp));
        r.e.assign(std::make_move_iterator(amp + 1), std::make_move_iterator(e.end()));
      } else {
        r.e = std::move(e);
      }
      r.deg_hide = r.deg.empty();
      out.push_back(MNode(std::move(r)));
      return out;
    }
    if (is_nary(c)) {
      consume();
      MNary n;
      n.chr = c;
      n.grow = false;
      bool had_sub = false, had_sup = false;
      while (!at_end() && (peek() == U'^' || peek() == U'_')) {
        bool sup = peek() == U'^';
        consume();
        (sup ? n.sup : n.sub) = script_arg(stops);
        (sup ? had_sup : had_sub) = true;
      }
      if (!at_end() && peek() == 0x2592) consume();
      if (!at_end() && peek() != U' ') n.e = operand(stops);
      n.sub_hide = !had_sub;
      n.sup_hide = !had_sup;
      out.push_back(MNode(std::move(n)));
      return out;
    }
    if (is_ascii_letter(c)) return word(stops);
    consume();
    out.push_back(run_of(c));
    return out;
  }

  std::u32string_view chars_;
  std::size_t pos_ = 0;
  uint32_t depth_ = 0;
  uint32_t over_under_ = 0;
  uint64_t steps_ = 0;
};

bool is_dropped_run(const MNode& n) {
  auto* r = n.get_if<MRun>();
  if (!r) return false;
  if (r->text.empty() || r->text == " ") return true;
  // U+2B1A, the empty-slot placeholder, is E2 AC 9A in UTF-8.
  if (r->text.size() % 3 != 0) return false;
  for (std::size_t i = 0; i < r->text.size(); i += 3)
    if (r->text.compare(i, 3, "\xE2\xAC\x9A") != 0) return false;
  return true;
}

void drop_blank_runs(MList& list) {
  std::erase_if(list, is_dropped_run);
  for (MNode& n : list) eqtext::for_each_child_list(n, drop_blank_runs);
}

}  // namespace

MList math_from_linear_text(std::string_view text) {
  std::u32string chars = eqtext::decode_prefix(text, kEquationTextMaxChars);
  LinearReader reader(chars, 0, 0);
  MList result;
  while (!reader.at_end()) {
    append(result, reader.sequence({}));
    if (!reader.at_end()) {
      result.push_back(run_of(reader.peek()));
      reader.consume();
    }
  }
  drop_blank_runs(result);
  result = math_latex::merge_runs(result);
  bool numbered = std::any_of(result.begin(), result.end(), [](const MNode& n) {
    auto* r = n.get_if<MRun>();
    return r && r->text.find('#') != std::string::npos;
  });
  if (numbered) {
    MEqArr a;
    a.rows.push_back(std::move(result));
    result.clear();
    result.push_back(MNode(std::move(a)));
  }
  return result;
}

}  // namespace penloom::doc
