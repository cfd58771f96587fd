// The LaTeX math reader: tokens, a recursive-descent parser with one shared nesting counter, and
// two clean-ups (operands of n-ary operators, merging of runs). Whatever it does not understand
// stays text: an unknown command is kept as a run of its backslash and name. A sequence opened at
// nesting 64 drops the rest of the tokens, and scripts, function arguments and operator bodies are
// not attached below 31 tree levels, so any input is read in one bounded pass.

#include <algorithm>
#include <charconv>
#include <optional>

#include "equation_text_common.hpp"
#include "loom/base/utf8.hpp"
#include "loom/math/latex.hpp"
#include "loom/math/linear.hpp"
#include "penloom/doc/equation_text.hpp"

namespace penloom::doc::math_latex {

namespace {

using namespace loom::math;
using eqtext::run_of;

struct Token {
  enum Kind : uint8_t { Open, Close, Sup, Sub, Amp, RowBreak, Char, Command } kind;
  char32_t ch = 0;
  std::string name;
};

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool letters_only(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return is_ascii_letter(static_cast<unsigned char>(c)); });
}

bool arms_text_mode(std::string_view name) {
  return name == "text" || name == "textrm" || name == "textbf" || name == "textit" || name == "textnormal" ||
         name == "mbox";
}

std::vector<Token> tokenize(std::string_view text) {
  std::u32string chars = eqtext::decode_prefix(text, kEquationTextMaxChars);
  std::vector<Token> out;
  bool armed = false, in_text = false;
  uint64_t braces = 0;
  auto push = [&](Token t) {
    armed = false;
    out.push_back(std::move(t));
  };
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    switch (c) {
      case U'\t': case U'\n': case U'\r': case U' ':
        // White space keeps a text command armed; in text it is one space per run.
        if (in_text && !(!out.empty() && out.back().kind == Token::Char && out.back().ch == U' ')) {
          out.push_back({Token::Char, U' ', {}});
        }
        continue;
      case U'{':
        if (armed) {
          in_text = true;
          braces = 0;
        } else if (in_text) {
          ++braces;
        }
        push({Token::Open, 0, {}});
        continue;
      case U'}':
        if (in_text) {
          if (braces == 0) in_text = false;
          else --braces;
        }
        push({Token::Close, 0, {}});
        continue;
      case U'^': push({Token::Sup, 0, {}}); continue;
      case U'_': push({Token::Sub, 0, {}}); continue;
      case U'&': push({Token::Amp, 0, {}}); continue;
      case U'~': push({Token::Char, 0x00A0, {}}); continue;
      case U'\\': {
        if (i + 1 >= chars.size()) continue;
        char32_t n = chars[i + 1];
        if (n == U'\\') {
          push({Token::RowBreak, 0, {}});
          ++i;
        } else if (is_ascii_letter(n)) {
          std::string name;
          std::size_t j = i + 1;
          while (j < chars.size() && is_ascii_letter(chars[j])) name.push_back(static_cast<char>(chars[j++]));
          i = j - 1;
          bool arms = !in_text && arms_text_mode(name);
          push({Token::Command, 0, std::move(name)});
          armed = arms;
        } else {
          std::string name;
          eqtext::append_char(name, n);
          push({Token::Command, 0, std::move(name)});
          ++i;
        }
        continue;
      }
      default: push({Token::Char, c, {}}); continue;
    }
  }
  return out;
}

bool is_nary_char(char32_t c) {
  return (c >= 0x220F && c <= 0x2211) || (c >= 0x222B && c <= 0x2233) || (c >= 0x22C0 && c <= 0x22C3) ||
         c == 0x2A00 || c == 0x2A01 || c == 0x2A02 || c == 0x2A04 || c == 0x2A06 || c == 0x2A0C;
}

// Characters that end the operand of an n-ary operator: the linear form's operators except
// closers, separators and the structure characters.
bool ends_operand(char32_t c) {
  switch (c) {
    case U' ': case U'#': case U')': case U'/': case U'@': case U']': case U'}': case 0x00A6: case 0x2044:
    case 0x2061: case 0x2215: case 0x2309: case 0x230B: case 0x2502: case 0x2524: case 0x2592: case 0x27E7:
    case 0x27E9: case 0x3009: case 0x3017: return false;
    default: return um_is_operator_char(c);
  }
}

void append(MList& to, MList&& from) {
  for (MNode& n : from) to.push_back(std::move(n));
}

MList one(MNode n) {
  MList out;
  out.push_back(std::move(n));
  return out;
}

MNode delim(std::optional<char32_t> beg, std::optional<char32_t> end, std::vector<MList> elems,
            std::optional<char32_t> sep = std::nullopt) {
  MDelim d;
  d.beg = beg;
  d.end = end;
  d.sep = sep;
  d.grow = true;
  d.shp_match = false;
  d.elems = std::move(elems);
  return MNode(std::move(d));
}

MNode attach_script(std::optional<MNode> base, bool is_sup, MList script) {
  if (base) {
    if (auto* s = base->get_if<MScript>()) {
      if (s->kind == ScriptKind::sup && !is_sup) {
        s->kind = ScriptKind::subSup;
        s->sub = std::move(script);
        return std::move(*base);
      }
      if (s->kind == ScriptKind::sub && is_sup) {
        s->kind = ScriptKind::subSup;
        s->sup = std::move(script);
        return std::move(*base);
      }
    }
    if (auto* n = base->get_if<MNary>(); n && n->e.empty()) {
      (is_sup ? n->sup : n->sub) = std::move(script);
      (is_sup ? n->sup_hide : n->sub_hide) = false;
      return std::move(*base);
    }
  }
  MScript s;
  s.kind = is_sup ? ScriptKind::sup : ScriptKind::sub;
  if (base) s.base.push_back(std::move(*base));
  (is_sup ? s.sup : s.sub) = std::move(script);
  return MNode(std::move(s));
}

void restyle(MList& list, std::optional<Sty> sty, Scr scr) {
  for (MNode& n : list) {
    if (auto* r = n.get_if<MRun>()) {
      if (sty) r->sty = sty;
      if (scr != Scr::roman) r->scr = scr;
    } else {
      eqtext::for_each_child_list(n, [&](MList& l) { restyle(l, sty, scr); });
    }
  }
}

MList attach_nary_operands(MList list, uint64_t level) {
  if (level > 31) return list;
  MList out;
  for (std::size_t i = 0; i < list.size();) {
    auto* nary = list[i].get_if<MNary>();
    if (!nary || !nary->e.empty()) {
      out.push_back(std::move(list[i++]));
      continue;
    }
    std::size_t j = i + 1;
    for (; j < list.size(); ++j) {
      auto* r = list[j].get_if<MRun>();
      if (!r || r->text.empty()) continue;
      std::size_t k = 0;
      if (ends_operand(loom::utf8::decode(r->text, k))) break;
    }
    MList body(std::make_move_iterator(list.begin() + static_cast<std::ptrdiff_t>(i + 1)),
               std::make_move_iterator(list.begin() + static_cast<std::ptrdiff_t>(j)));
    body = merge_runs(attach_nary_operands(std::move(body), level + 1));
    MNode op = std::move(list[i]);
    if (std::none_of(body.begin(), body.end(), exceeds_depth)) {
      op.get_if<MNary>()->e = std::move(body);
      out.push_back(std::move(op));
    } else {
      out.push_back(std::move(op));
      append(out, std::move(body));
    }
    i = j;
  }
  return out;
}

// A unit thickness of zero ("0pt") makes a fraction without a bar.
bool is_zero_thickness(const MList& arg) {
  std::string text;
  for (const MNode& n : arg) {
    auto* r = n.get_if<MRun>();
    if (!r) return false;
    text += r->text;
  }
  std::string_view number = trim_trailing_ascii_letters(text);
  std::string_view unit = std::string_view(text).substr(number.size());
  static constexpr std::string_view kUnits[] = {"pt", "em", "ex", "mm", "cm", "in", "bp", "pc", "sp", "mu"};
  if (number.empty() || std::find(std::begin(kUnits), std::end(kUnits), unit) == std::end(kUnits)) return false;
  double value = 1;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  return ec == std::errc() && end == number.data() + number.size() && value == 0;
}

// A delimiter given as an argument: one run of one character other than ".".
std::optional<char32_t> single_char(const MList& arg) {
  if (arg.size() != 1) return std::nullopt;
  auto* r = arg[0].get_if<MRun>();
  if (!r) return std::nullopt;
  std::u32string t = eqtext::decode_prefix(r->text, 2);
  if (t.size() != 1 || t[0] == U'.' || loom::utf8::count_chars(r->text) != 1) return std::nullopt;
  return t[0];
}

class LatexParser {
 public:
  explicit LatexParser(std::vector<Token> tokens, uint64_t depth = 0) : toks_(std::move(tokens)), depth_(depth) {}

  bool at_end() const { return pos_ >= toks_.size(); }
  const Token& peek() const { return toks_[pos_]; }
  void skip() { ++pos_; }

  MList parse_sequence() {
    if (++depth_ > kEquationReadMaxDepth) {
      pos_ = toks_.size();
      --depth_;
      return {};
    }
    MList list;
    while (!at_end()) {
      const Token& t = peek();
      if (t.kind == Token::Command) {
        if (t.name == "end" || t.name == "right" || t.name == "middle") break;
        if (t.name == "limits" || t.name == "nolimits") {
          bool limits = t.name == "limits";
          skip();
          if (!list.empty())
            if (auto* n = list.back().get_if<MNary>()) n->lim_loc = limits ? LimLoc::undOvr : LimLoc::subSup;
          continue;
        }
        if (t.name == "textstyle" || t.name == "displaystyle") {
          skip();
          continue;
        }
      }
      if (t.kind == Token::Close || t.kind == Token::Amp || t.kind == Token::RowBreak) break;
      if (t.kind == Token::Sup || t.kind == Token::Sub) {
        bool sup = t.kind == Token::Sup;
        skip();
        MList script = read_script();
        if (!list.empty() && exceeds_depth(list.back())) {
          append(list, std::move(script));
        } else {
          std::optional<MNode> base;
          if (!list.empty()) {
            base = std::move(list.back());
            list.pop_back();
          }
          list.push_back(attach_script(std::move(base), sup, std::move(script)));
        }
        continue;
      }
      append(list, nested_item());
    }
    --depth_;
    return attach_nary_operands(std::move(list), depth_);
  }

 private:
  bool next_is(Token::Kind k) const { return !at_end() && peek().kind == k; }
  bool next_is_char(char32_t c) const { return next_is(Token::Char) && peek().ch == c; }

  // An item read one level deeper; at the depth limit the rest of the tokens is dropped.
  MList nested_item() {
    if (depth_ >= kEquationReadMaxDepth + 1) {
      pos_ = toks_.size();
      return {};
    }
    ++depth_;
    MList out = parse_item();
    --depth_;
    return out;
  }

  MList read_script() {
    if (next_is(Token::Open)) {
      skip();
      MList s = parse_sequence();
      if (next_is(Token::Close)) skip();
      return s;
    }
    return nested_item();
  }

  MList parse_item() {
    if (at_end()) return {};
    const Token& t = peek();
    switch (t.kind) {
      case Token::Open: {
        skip();
        MList s = parse_sequence();
        if (next_is(Token::Close)) skip();
        return s;
      }
      case Token::Command: {
        std::string name = t.name;
        skip();
        return parse_command(name);
      }
      case Token::Char: {
        char32_t c = t.ch;
        skip();
        return one(run_of(c));
      }
      default: skip(); return {};
    }
  }

  MList parse_argument() {
    if (at_end()) return {};
    if (next_is(Token::Open)) return parse_item();
    return nested_item();
  }

  std::optional<MList> parse_optional_argument() {
    if (!next_is_char(U'[')) return std::nullopt;
    skip();
    std::vector<Token> inner;
    uint64_t braces = 0;
    while (!at_end()) {
      const Token& t = peek();
      if (t.kind == Token::Char && t.ch == U']' && braces == 0) {
        skip();
        break;
      }
      if (t.kind == Token::Open) ++braces;
      if (t.kind == Token::Close && braces > 0) --braces;
      inner.push_back(t);
      skip();
    }
    LatexParser sub(std::move(inner), depth_);
    return sub.parse_sequence();
  }

  std::string read_raw_argument() {
    std::string text;
    if (next_is(Token::Char)) {
      eqtext::append_char(text, peek().ch);
      skip();
      return text;
    }
    if (!next_is(Token::Open)) return text;
    skip();
    uint64_t braces = 0;
    while (!at_end()) {
      const Token& t = peek();
      switch (t.kind) {
        case Token::Open:
          if (pos_ > 0 && toks_[pos_ - 1].kind == Token::Command && letters_only(toks_[pos_ - 1].name) &&
              pos_ + 1 < toks_.size() && toks_[pos_ + 1].kind == Token::Close) {
            pos_ += 2;  // "\alpha{}" leaves no braces
            continue;
          }
          text += '{';
          ++braces;
          break;
        case Token::Close:
          if (braces == 0) {
            skip();
            return text;
          }
          text += '}';
          --braces;
          break;
        case Token::Sup: text += '^'; break;
        case Token::Sub: text += '_'; break;
        case Token::Amp: text += '&'; break;
        case Token::RowBreak: text += '\n'; break;
        case Token::Char: eqtext::append_char(text, t.ch); break;
        case Token::Command:
          if (auto c = letters_only(t.name) ? symbol_for_name(t.name) : std::nullopt) {
            eqtext::append_char(text, *c);
          } else {
            text += t.name;
            if (t.name == " ") text += ' ';
          }
          break;
      }
      skip();
    }
    return text;
  }

  std::optional<char32_t> read_delimiter() {
    if (at_end()) return std::nullopt;
    Token t = peek();
    skip();
    if (t.kind == Token::Char) return t.ch == U'.' ? std::nullopt : std::optional<char32_t>(t.ch);
    if (t.kind != Token::Command) return std::nullopt;
    if (t.name == "{") return U'{';
    if (t.name == "|") return 0x2016;
    if (t.name == "}") return U'}';
    return symbol_for_name(t.name);
  }

  MList apply_function(MList name) {
    MList arg = nested_item();
    while (next_is(Token::Sup) || next_is(Token::Sub)) {
      bool sup = peek().kind == Token::Sup;
      skip();
      MList script = read_script();
      if (std::any_of(arg.begin(), arg.end(), exceeds_depth)) {
        append(arg, std::move(script));
        continue;
      }
      MNode base = arg.size() == 1 ? std::move(arg[0]) : delim(std::nullopt, std::nullopt, {std::move(arg)});
      arg = one(attach_script(std::move(base), sup, std::move(script)));
    }
    if (arg.empty()) return name;
    MFunc f;
    f.name = std::move(name);
    f.e = std::move(arg);
    return one(MNode(std::move(f)));
  }

  MList text_run(Sty sty) {
    MRun r;
    r.text = read_raw_argument();
    r.nor = true;
    r.sty = sty;
    return one(MNode(std::move(r)));
  }

  MList styled(std::optional<Sty> sty, Scr scr) {
    MList arg = parse_argument();
    restyle(arg, sty, scr);
    return arg;
  }

  template <class T> MList body_node(T node) {
    node.e = parse_argument();
    return one(MNode(std::move(node)));
  }

  MList accent(char32_t chr) {
    MAcc a;
    a.chr = chr;
    return body_node(std::move(a));
  }

  MList group_chr(char32_t chr, bool top) {
    MGroupChr g;
    g.chr = chr;
    g.top = top;
    g.e = parse_argument();
    if (next_is(top ? Token::Sup : Token::Sub)) {
      skip();
      MLim l;
      l.upper = top;
      l.e = one(MNode(std::move(g)));
      l.lim = parse_argument();
      return one(MNode(std::move(l)));
    }
    return one(MNode(std::move(g)));
  }

  MList left() {
    std::optional<char32_t> beg = read_delimiter();
    std::vector<MList> elems;
    elems.push_back(parse_sequence());
    std::optional<char32_t> end, sep;
    while (next_is(Token::Command)) {
      std::string name = peek().name;
      skip();
      if (name == "middle") {
        sep = read_delimiter().value_or(U'|');
        elems.push_back(parse_sequence());
      } else {
        if (name == "right") end = read_delimiter();
        break;
      }
    }
    return one(delim(beg, end, std::move(elems), sep));
  }

  MList genfrac() {
    std::optional<char32_t> beg = single_char(parse_argument());
    std::optional<char32_t> end = single_char(parse_argument());
    bool no_bar = is_zero_thickness(parse_argument());
    parse_argument();
    MFrac f;
    f.kind = no_bar ? FracKind::noBar : FracKind::bar;
    f.num = parse_argument();
    f.den = parse_argument();
    if (!beg && !end) return one(MNode(std::move(f)));
    return one(delim(beg, end, {one(MNode(std::move(f)))}));
  }

  MList environment(std::string name) {
    while (!name.empty() && name.back() == '*') name.pop_back();
    std::vector<ColJc> col_jc;
    if (name == "tabular" || name == "array") {
      parse_optional_argument();
      for (char c : read_raw_argument()) {
        if (c == 'c' || c == 'C') col_jc.push_back(ColJc::center);
        else if (c == 'l' || c == 'L') col_jc.push_back(ColJc::left);
        else if (c == 'r' || c == 'R') col_jc.push_back(ColJc::right);
      }
    } else if (name == "aligned") {
      parse_optional_argument();
    }
    std::vector<std::vector<MList>> rows(1);
    for (;;) {
      rows.back().push_back(parse_sequence());
      if (at_end()) break;
      const Token& t = peek();
      if (t.kind == Token::RowBreak) {
        skip();
        rows.emplace_back();
      } else if (t.kind == Token::Command && t.name == "end") {
        skip();
        read_raw_argument();
        break;
      } else {
        skip();
      }
    }
    if (rows.size() > 1 && std::all_of(rows.back().begin(), rows.back().end(), [](const MList& c) { return c.empty(); }))
      rows.pop_back();
    auto matrix = [&](std::vector<ColJc> jc) {
      MMatrix m;
      m.rows = std::move(rows);
      m.col_jc = std::move(jc);
      return MNode(std::move(m));
    };
    auto eq_array = [&] {
      MEqArr a;
      for (auto& row : rows) {
        MList line;
        for (std::size_t i = 0; i < row.size(); ++i) {
          if (i > 0) line.push_back(run_of(std::string("&")));
          append(line, std::move(row[i]));
        }
        a.rows.push_back(merge_runs(line));
      }
      return MNode(std::move(a));
    };
    if (name == "array" || name == "matrix" || name == "smallmatrix" || name == "tabular")
      return one(matrix(std::move(col_jc)));
    struct Fence {
      std::string_view name;
      char32_t beg, end;
    };
    static constexpr Fence kFences[] = {{"pmatrix", U'(', U')'}, {"bmatrix", U'[', U']'}, {"Bmatrix", U'{', U'}'},
                                        {"vmatrix", U'|', U'|'}, {"Vmatrix", 0x2016, 0x2016}};
    for (const Fence& f : kFences)
      if (name == f.name) return one(delim(f.beg, f.end, {one(matrix({}))}));
    if (name == "cases" || name == "dcases") return one(delim(U'{', std::nullopt, {one(eq_array())}));
    if (name == "rcases") return one(delim(std::nullopt, U'}', {one(eq_array())}));
    return one(eq_array());
  }

  MList parse_command(const std::string& name) {
    if (name.size() <= 1 || !letters_only(name)) {
      if (name == " ") return one(run_of(U' '));
      if (name == "!") return {};
      if (name.size() == 1 && std::string_view("#$%&_{}").find(name[0]) != std::string_view::npos) {
        MRun r;
        r.text = name;
        r.lit = name == "#";
        return one(MNode(std::move(r)));
      }
      if (name == ",") return one(run_of(char32_t{0x2009}));
      if (name == ":" || name == ">") return one(run_of(char32_t{0x205F}));
      if (name == ";") return one(run_of(char32_t{0x2005}));
      if (name == "|") return one(run_of(char32_t{0x2016}));
    }
    if (name == "negthinspace") return {};
    if (name == "thinspace") return one(run_of(char32_t{0x2009}));
    if (name == "medspace") return one(run_of(char32_t{0x205F}));
    if (name == "thickspace") return one(run_of(char32_t{0x2005}));
    if (name == "qquad") return one(run_of(std::string("\u2003\u2003")));
    if (name == "frac" || name == "dfrac" || name == "tfrac" || name == "cfrac") {
      MFrac f;
      f.num = parse_argument();
      f.den = parse_argument();
      return one(MNode(std::move(f)));
    }
    if (name == "binom" || name == "dbinom" || name == "tbinom") {
      MFrac f;
      f.kind = FracKind::noBar;
      f.num = parse_argument();
      f.den = parse_argument();
      return one(delim(U'(', U')', {one(MNode(std::move(f)))}));
    }
    if (name == "genfrac") return genfrac();
    if (name == "sqrt") {
      MRad r;
      r.deg = parse_optional_argument().value_or(MList{});
      r.deg_hide = r.deg.empty();
      r.e = parse_argument();
      return one(MNode(std::move(r)));
    }
    if (name == "left") return left();
    if (name == "overline" || name == "underline") {
      MBar b;
      b.top = name == "overline";
      return body_node(std::move(b));
    }
    if (name == "overbrace") return group_chr(0x23DE, true);
    if (name == "overparen") return group_chr(0x23DC, true);
    if (name == "overbracket") return group_chr(0x23B4, true);
    if (name == "underbrace") return group_chr(0x23DF, false);
    if (name == "underparen") return group_chr(0x23DD, false);
    if (name == "underbracket") return group_chr(0x23B5, false);
    if (name == "overset" || name == "stackrel" || name == "underset") {
      MLim l;
      l.upper = name != "underset";
      l.lim = parse_argument();
      l.e = parse_argument();
      return one(MNode(std::move(l)));
    }
    if (name == "fbox" || name == "boxed") return body_node(MBorderBox{});
    if (name == "phantom") {
      MPhant p;
      p.show = false;
      return body_node(std::move(p));
    }
    struct Accent {
      std::string_view name;
      char32_t chr;
    };
    static constexpr Accent kAccents[] = {
        {"hat", 0x0302},   {"widehat", 0x0302}, {"check", 0x030C},    {"tilde", 0x0303},         {"widetilde", 0x0303},
        {"acute", 0x0301}, {"grave", 0x0300},   {"dot", 0x0307},      {"ddot", 0x0308},          {"dddot", 0x20DB},
        {"breve", 0x0306}, {"bar", 0x0305},     {"vec", 0x20D7},      {"mathring", 0x030A},      {"overleftarrow", 0x20D6},
        {"overrightarrow", 0x20D7},             {"overleftrightarrow", 0x20E1}};
    for (const Accent& a : kAccents)
      if (name == a.name) return accent(a.chr);
    static constexpr std::string_view kBig[] = {"big",  "Big",  "bigl",  "Bigl",  "bigr",  "Bigr",
                                                "bigg", "Bigg", "biggl", "Biggl", "biggr", "Biggr"};
    if (std::find(std::begin(kBig), std::end(kBig), name) != std::end(kBig)) {
      if (auto d = read_delimiter()) return one(run_of(*d));
      return {};
    }
    if (name == "mathrm" || name == "rm") return styled(Sty::plain, Scr::roman);
    if (name == "mathbf" || name == "bf") return styled(Sty::bold, Scr::roman);
    if (name == "mathit") return styled(Sty::italic, Scr::roman);
    if (name == "boldsymbol" || name == "bm") return styled(Sty::boldItalic, Scr::roman);
    if (name == "mathbb") return styled(std::nullopt, Scr::doubleStruck);
    if (name == "mathsf") return styled(std::nullopt, Scr::sansSerif);
    if (name == "mathtt") return styled(std::nullopt, Scr::monospace);
    if (name == "mathcal" || name == "mathscr") return styled(std::nullopt, Scr::script);
    if (name == "mathfrak") return styled(std::nullopt, Scr::fraktur);
    if (name == "text" || name == "textrm" || name == "mbox" || name == "textnormal") return text_run(Sty::plain);
    if (name == "textbf") return text_run(Sty::bold);
    if (name == "textit") return text_run(Sty::italic);
    if (name == "operatorname") {
      bool star = next_is_char(U'*');
      if (star) skip();
      MRun r;
      r.text = read_raw_argument();
      r.sty = Sty::plain;
      if (star && next_is(Token::Sub)) {
        skip();
        MLim l;
        l.e = one(MNode(std::move(r)));
        l.lim = parse_argument();
        return one(MNode(std::move(l)));
      }
      return apply_function(one(MNode(std::move(r))));
    }
    if (name == "tag") {
      bool star = next_is_char(U'*');
      if (star) skip();
      std::string t = read_raw_argument();
      return one(run_of(star ? "#" + t : "# (" + t + ")"));
    }
    if (name == "begin") return environment(read_raw_argument());
    if (is_function_name(name)) {
      MNode fn = run_of(name);
      static constexpr std::string_view kLimitNames[] = {"lim", "liminf", "limsup", "max", "min",
                                                         "sup", "inf",    "det",    "gcd", "Pr"};
      bool takes_limit = std::find(std::begin(kLimitNames), std::end(kLimitNames), name) != std::end(kLimitNames);
      if (takes_limit && next_is(Token::Sub)) {
        skip();
        MLim l;
        l.e = one(std::move(fn));
        l.lim = parse_argument();
        return apply_function(one(MNode(std::move(l))));
      }
      if (next_is(Token::Sup) || next_is(Token::Sub)) {
        bool sup = peek().kind == Token::Sup;
        skip();
        MList script = read_script();
        return apply_function(one(attach_script(std::move(fn), sup, std::move(script))));
      }
      return apply_function(one(std::move(fn)));
    }
    if (auto c = symbol_for_name(name)) {
      if (is_nary_char(*c)) {
        MNary n;
        n.chr = *c;
        n.grow = false;
        n.sub_hide = true;
        n.sup_hide = true;
        return one(MNode(std::move(n)));
      }
      return one(run_of(*c));
    }
    MRun r;
    r.text = "\\" + name;
    return one(MNode(std::move(r)));
  }

  std::vector<Token> toks_;
  std::size_t pos_ = 0;
  uint64_t depth_ = 0;
};

}  // namespace

MList from_latex(std::string_view text) {
  LatexParser parser(tokenize(text));
  MList result;
  while (!parser.at_end()) {
    append(result, parser.parse_sequence());
    if (parser.at_end()) break;
    if (parser.peek().kind == Token::Amp) result.push_back(run_of(std::string("&")));
    parser.skip();
  }
  result = merge_runs(result);
  bool numbered = std::any_of(result.begin(), result.end(), [](const MNode& n) {
    auto* r = n.get_if<MRun>();
    return r && !r->nor && r->text.find('#') != std::string::npos;
  });
  if (numbered) {
    MEqArr a;
    a.rows.push_back(std::move(result));
    result.clear();
    result.push_back(MNode(std::move(a)));
  }
  return result;
}

}  // namespace penloom::doc::math_latex
