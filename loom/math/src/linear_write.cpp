// The linear format writer.

#include <algorithm>

#include "char_classes.hpp"
#include "loom/math/linear.hpp"
#include "unicode.hpp"

namespace loom::math {

bool um_is_operator_char(char32_t c) {
  switch (c) {
    case ' ': case '#': case '&': case ')': case '*': case '+': case ',': case '-': case '/': case ':': case ';':
    case '<': case '=': case '>': case '@': case ']': case '}': case 0xA6: case 0xB1: case 0xB7: case 0xD7:
    case 0xF7: case 0x2044: case 0x2061: case 0x2215: case 0x2309: case 0x230B: case 0x2502: case 0x2524:
    case 0x2592: case 0x27E7: case 0x27E9: case 0x3009: case 0x3017: case 0x2A3F: case 0x2A7D: case 0x2A7E:
      return true;
    default: break;
  }
  return cls::is_relation(c) || (c >= 0x27F5 && c <= 0x27FA) || c == 0x27FC;
}

namespace {

bool is_number_text(std::string_view t) {
  auto cs = uni::decode(t);
  if (cs.empty()) return false;
  if (!uni::is_ascii_digit(cs[0]) && !(cs[0] == '.' && cs.size() > 1 && uni::is_ascii_digit(cs[1]))) return false;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    if (uni::is_ascii_digit(cs[i])) continue;
    if (cs[i] != ',' && cs[i] != '.') return false;
    bool next_digit = i + 1 < cs.size() && uni::is_ascii_digit(cs[i + 1]);
    bool prev_ok = i == 0 ? cs[i] == '.' : uni::is_ascii_digit(cs[i - 1]);
    if (!next_digit || !prev_ok) return false;
  }
  return true;
}

bool is_atomic(const MList& l) {
  if (l.size() != 1) return false;
  if (l[0].get_if<MDelim>()) return true;
  const MRun* r = l[0].get_if<MRun>();
  if (!r) return false;
  auto cs = uni::decode(r->text);
  if (cs.empty()) return true;
  if (cs.size() == 1) {
    char32_t c = cs[0];
    return !(c == '+' || c == '-' || c == 0x2212 || c == '=' || c == '/' || c == '^' || c == '_' || c == ' ');
  }
  for (char32_t c : cs)
    if (!cls::is_alnum(c) && c != '.') return false;
  return true;
}

void operand(const MList& l, std::string& out, uint32_t depth) {
  std::string t;
  unicodemath_write(l, t, depth);
  if (is_atomic(l) && !t.empty()) {
    out += t;
  } else {
    out += '(';
    out += t;
    out += ')';
  }
}

void script_operand(const MList& l, std::string& out, uint32_t depth) {
  const MRun* r = l.size() == 1 ? l[0].get_if<MRun>() : nullptr;
  auto cs = r ? uni::decode(r->text) : std::vector<char32_t>{};
  if (!r || cs.size() <= 1) return operand(l, out, depth);
  bool plain = r->sty == Sty::plain;
  bool as_operand = false;
  if (uni::is_letter(cs[0]) && std::all_of(cs.begin(), cs.end(), [](char32_t c) { return cls::is_alnum(c); })) {
    as_operand = !plain || is_math_function_name(r->text);
  } else {
    as_operand = !plain && uni::is_ascii_digit(cs[0]) &&
                 std::all_of(cs.begin(), cs.end(), [](char32_t c) { return cls::is_alnum(c) || c == '.'; });
  }
  if (as_operand) return operand(l, out, depth);
  out += '(';
  out += r->text;
  out += ')';
}

void plainly(const MList& l, std::string& out, uint32_t depth) { unicodemath_write(l, out, depth); }

void script_base(const MList& base, std::string& out, uint32_t depth) {
  std::string b;
  unicodemath_write(base, b, depth);
  const MRun* r = base.size() == 1 ? base[0].get_if<MRun>() : nullptr;
  bool wrap = b.empty();
  if (!wrap && !is_atomic(base) && !(r && is_number_text(r->text))) wrap = true;
  if (!wrap && r) {
    auto cs = uni::decode(r->text);
    if (cs.empty() || std::all_of(cs.begin(), cs.end(), um_is_operator_char)) wrap = true;
    else if (cs.size() > 1 && !is_number_text(r->text) && !(r->sty == Sty::plain && is_math_function_name(r->text)))
      wrap = true;
  }
  if (!wrap && base.size() == 1)
    if (const MDelim* d = base[0].get_if<MDelim>(); d && !d->beg && !d->end && d->elems.size() == 1) wrap = true;
  if (!wrap && !out.empty()) {
    char last = out.back();
    char32_t first = uni::first_char(b);
    if ((uni::is_ascii_digit(static_cast<unsigned char>(last)) || last == '.' || last == ',') &&
        (uni::is_ascii_digit(first) || first == '.'))
      wrap = true;
  }
  if (wrap) {
    out += "\u3016";
    out += b;
    out += "\u3017";
  } else {
    out += b;
  }
}

bool is_matched_pair(char32_t b, char32_t e) {
  static constexpr std::pair<char32_t, char32_t> pairs[] = {
      {'(', ')'}, {'[', ']'}, {'{', '}'}, {0x2308, 0x2309}, {0x230A, 0x230B},
      {0x27E6, 0x27E7}, {0x27E8, 0x27E9}, {0x3008, 0x3009}, {0x3016, 0x3017}};
  for (auto [o, c] : pairs)
    if (o == b && c == e) return true;
  return false;
}

// The first character of a node, for the spacing rule.
char32_t first_char_of(const MNode& n, int guard = 0) {
  if (guard > 64) return 0;
  auto of_list = [&](const MList& l) { return l.empty() ? char32_t{0} : first_char_of(l[0], guard + 1); };
  if (const MRun* r = n.get_if<MRun>()) return uni::first_char(r->text);
  if (const MFrac* f = n.get_if<MFrac>()) return of_list(f->num);
  if (const MScript* s = n.get_if<MScript>()) return s->kind == ScriptKind::pre ? 0 : of_list(s->base);
  if (const MFunc* f = n.get_if<MFunc>()) return of_list(f->name);
  if (const MLim* l = n.get_if<MLim>()) return of_list(l->e);
  return 0;
}

bool spacing_wanted(const MList& l, std::size_t i, const std::string& out) {
  if (out.empty()) return false;
  char32_t last = uni::last_char(out);
  if (!cls::is_alnum(last) && last != '.') return false;
  if (i + 1 >= l.size()) return false;
  char32_t f = first_char_of(l[i + 1]);
  if (f && (cls::is_alnum(f) || f == '.')) return true;
  std::string follow;
  for (std::size_t j = i + 1; j < l.size() && follow.size() < 2; ++j) {
    const MRun* r = l[j].get_if<MRun>();
    if (!r) break;
    follow += r->text;
  }
  return follow.size() >= 2 && follow[0] == ',' && uni::is_ascii_digit(static_cast<unsigned char>(follow[1]));
}

void write_node(const MNode& node, std::string& out, uint32_t depth) {
  const uint32_t d = depth + 1;
  std::visit(
      [&](const auto& n) {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, MRun>) {
          out += n.text;
        } else if constexpr (std::is_same_v<T, MFrac>) {
          operand(n.num, out, d);
          static constexpr std::string_view ops[] = {"/", "\u2044", "\u2215", "\u00A6"};
          out += ops[static_cast<int>(n.kind)];
          operand(n.den, out, d);
        } else if constexpr (std::is_same_v<T, MScript>) {
          if (n.kind == ScriptKind::pre) {
            out += '_';
            script_operand(n.sub, out, d);
            out += '^';
            script_operand(n.sup, out, d);
            out += "\u2592";
            operand(n.base, out, d);
            return;
          }
          script_base(n.base, out, d);
          if (n.kind != ScriptKind::sup) {
            out += '_';
            script_operand(n.sub, out, d);
          }
          if (n.kind != ScriptKind::sub) {
            out += '^';
            script_operand(n.sup, out, d);
          }
        } else if constexpr (std::is_same_v<T, MRad>) {
          out += "\u221A";
          if (n.deg_hide || n.deg.empty()) return operand(n.e, out, d);
          out += '(';
          plainly(n.deg, out, d);
          out += '&';
          plainly(n.e, out, d);
          out += ')';
        } else if constexpr (std::is_same_v<T, MNary>) {
          uni::append(out, n.chr);
          if (!n.sub_hide) {
            out += '_';
            script_operand(n.sub, out, d);
          }
          if (!n.sup_hide) {
            out += '^';
            script_operand(n.sup, out, d);
          }
          out += "\u2592";
          operand(n.e, out, d);
        } else if constexpr (std::is_same_v<T, MDelim>) {
          auto elems = [&] {
            for (std::size_t i = 0; i < n.elems.size(); ++i) {
              if (i) out += "\u2502";
              plainly(n.elems[i], out, d);
            }
          };
          if (n.beg && n.end && is_matched_pair(*n.beg, *n.end)) {
            uni::append(out, *n.beg);
            elems();
            uni::append(out, *n.end);
          } else if (!n.beg && !n.end) {
            out += "\u3016";
            elems();
            out += "\u3017";
          } else {
            out += "\u251C";
            if (n.beg) uni::append(out, *n.beg);
            elems();
            if (n.end) uni::append(out, *n.end);
            out += "\u2524";
          }
        } else if constexpr (std::is_same_v<T, MFunc>) {
          plainly(n.name, out, d);
          out += "\u2061";
          operand(n.e, out, d);
        } else if constexpr (std::is_same_v<T, MLim>) {
          operand(n.e, out, d);
          out += n.upper ? "\u2534" : "\u252C";
          script_operand(n.lim, out, d);
        } else if constexpr (std::is_same_v<T, MAcc>) {
          operand(n.e, out, d);
          uni::append(out, n.chr);
        } else if constexpr (std::is_same_v<T, MBar>) {
          out += n.top ? "\u00AF" : "\u2581";
          operand(n.e, out, d);
        } else if constexpr (std::is_same_v<T, MBorderBox>) {
          out += "\u25AD";
          operand(n.e, out, d);
        } else if constexpr (std::is_same_v<T, MBoxed>) {
          out += "\u25A1";
          operand(n.e, out, d);
        } else if constexpr (std::is_same_v<T, MGroupChr>) {
          uni::append(out, n.chr);
          operand(n.e, out, d);
        } else if constexpr (std::is_same_v<T, MEqArr>) {
          if (n.rows.size() == 1 && has_number_mark(n.rows[0])) return plainly(n.rows[0], out, d);
          out += "\u2588(";
          for (std::size_t i = 0; i < n.rows.size(); ++i) {
            if (i) out += '@';
            plainly(n.rows[i], out, d);
          }
          out += ')';
        } else if constexpr (std::is_same_v<T, MMatrix>) {
          out += "\u25A0(";
          for (std::size_t i = 0; i < n.rows.size(); ++i) {
            if (i) out += '@';
            for (std::size_t j = 0; j < n.rows[i].size(); ++j) {
              if (j) out += '&';
              plainly(n.rows[i][j], out, d);
            }
          }
          out += ')';
        } else if constexpr (std::is_same_v<T, MPhant>) {
          out += "\u27E1";
          operand(n.e, out, d);
        }
      },
      node.base());
}

// A fraction's numerator reaches back over every operand character before it ("xa/b" reads as
// the fraction of xa, and "x(a)/b" as that of x(a)): after text that could continue an operand,
// a space ends the operand so that the fraction reads back as written.
bool fraction_needs_space(const std::string& out) {
  if (out.empty()) return false;
  const char32_t last = uni::last_char(out);
  if (cls::is_alnum(last) || last == '.') return true;
  switch (last) {
    case ')': case ']': case '}': case 0x3017: case 0x27E9: case 0x3009: case 0x2309: case 0x230B: case 0x27E7:
    case 0x2524:
      return true;
    default:
      return false;
  }
}

}  // namespace

void unicodemath_write(const MList& nodes, std::string& out, uint32_t depth) {
  if (depth > 64 || nodes.empty()) return;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].get_if<MFrac>() && fraction_needs_space(out)) out += ' ';
    write_node(nodes[i], out, depth);
    const MScript* s = nodes[i].get_if<MScript>();
    if ((s && s->kind != ScriptKind::pre) || nodes[i].get_if<MLim>())
      if (spacing_wanted(nodes, i, out)) out += ' ';
  }
}

std::string unicodemath_string(const MList& nodes) {
  std::string out;
  unicodemath_write(nodes, out, 0);
  return out;
}

}  // namespace loom::math
