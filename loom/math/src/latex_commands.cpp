// The LaTeX math reader's command table, function application and environments.

#include <algorithm>
#include <array>
#include <charconv>

#include "char_classes.hpp"
#include "latex_parser.hpp"
#include "loom/math/latex.hpp"
#include "unicode.hpp"

namespace loom::math::latex_detail {

namespace {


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

MList join_cells(std::vector<MList>& row) {
  MList out;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i) out.push_back(run_of("&"));
    for (MNode& n : row[i]) out.push_back(std::move(n));
  }
  return math_merge_runs(std::move(out));
}

}  // namespace

MList Parser::parse_command(const std::string& name) {
  // Single characters.
  if (name.size() == 1 && !uni::is_ascii_letter(static_cast<unsigned char>(name[0]))) {
    switch (name[0]) {
      case ' ': return one(run_of(" "));
      case '!': return {};
      case '#': {
        MNode n = run_of(name);
        n.get_if<MRun>()->lit = true;
        return one(std::move(n));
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
      for (const MNode& n : args[2]) append_without_spaces(joined, n.get_if<MRun>()->text);
      std::string_view number = trim_trailing_ascii_letters(joined);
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

}  // namespace loom::math::latex_detail

namespace loom::math {

std::string_view trim_trailing_ascii_letters(std::string_view s) {
  while (!s.empty() && uni::is_ascii_letter(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

void append_without_spaces(std::string& out, std::string_view text) {
  for (char32_t c : uni::decode(text))
    if (!uni::is_white_space(c) && c != 0x2005 && c != 0x2009 && c != 0x205F) uni::append(out, c);
}

}  // namespace loom::math
