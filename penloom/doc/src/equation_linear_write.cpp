// The linear equation writer: a node list as one line of the linear notation. Operands are
// parenthesised unless they are one simple item; lists nested more than 64 levels deep are cut off.

#include <algorithm>

#include "equation_text_common.hpp"
#include "loom/base/utf8.hpp"
#include "penloom/doc/equation_text.hpp"

namespace penloom::doc::math_latex {

namespace {

using namespace loom::math;
using eqtext::append_char;

bool is_letter_digit_or_dot(char32_t c) { return c == U'.' || eqtext::is_letter_or_digit(c); }

bool is_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0x80 && eqtext::is_alphabetic(c));
}
bool is_digit_char(char32_t c) { return (c >= '0' && c <= '9') || (c >= 0x80 && eqtext::is_numeric(c)); }

std::u32string chars_of(std::string_view s) { return eqtext::decode_prefix(s, s.size()); }

void write_operand(const MList& list, std::string& out, uint32_t level) {
  std::string scratch;
  write_linear_list(list, scratch, level);
  bool bare = false;
  if (list.size() == 1 && !scratch.empty()) {
    if (list[0].get_if<MDelim>()) {
      bare = true;
    } else if (auto* r = list[0].get_if<MRun>()) {
      std::u32string t = chars_of(r->text);
      if (t.size() == 1) {
        static constexpr std::u32string_view kNotBare = U" +-/=^_\u2212";
        bare = kNotBare.find(t[0]) == std::u32string_view::npos;
      } else if (t.size() >= 2) {
        bare = std::all_of(t.begin(), t.end(), is_letter_digit_or_dot);
      }
    }
  }
  if (bare) {
    out += scratch;
  } else {
    out += '(';
    out += scratch;
    out += ')';
  }
}

void write_script_operand(const MList& list, std::string& out, uint32_t level) {
  if (list.size() == 1) {
    if (auto* r = list[0].get_if<MRun>()) {
      std::u32string t = chars_of(r->text);
      if (t.size() >= 2) {
        bool plain = r->sty == Sty::plain;
        bool bare = false;
        if (is_letter(t[0]) && std::all_of(t.begin(), t.end(), [](char32_t c) { return is_letter(c) || is_digit_char(c); }))
          bare = !plain || is_function_name(r->text);
        else if (is_digit_char(t[0]) && std::all_of(t.begin(), t.end(), is_letter_digit_or_dot))
          bare = !plain;
        if (bare) {
          out += r->text;
        } else {
          out += '(';
          out += r->text;
          out += ')';
        }
        return;
      }
    }
  }
  write_operand(list, out, level);
}

// Whether the node, entered through its first child lists, starts with a letter, digit or ".".
bool starts_with_word_char(const MNode* node) {
  while (node) {
    const MList* first = nullptr;
    if (auto* r = node->get_if<MRun>()) {
      if (r->text.empty()) return false;
      std::size_t i = 0;
      return is_letter_digit_or_dot(loom::utf8::decode(r->text, i));
    }
    if (auto* f = node->get_if<MFrac>()) first = &f->num;
    else if (auto* fn = node->get_if<MFunc>()) first = &fn->name;
    else if (auto* l = node->get_if<MLim>()) first = &l->e;
    else if (auto* s = node->get_if<MScript>(); s && s->kind != ScriptKind::pre) first = &s->base;
    if (!first || first->empty()) return false;
    node = &(*first)[0];
  }
  return false;
}

bool ends_with_word_char(const std::string& out) {
  if (out.empty()) return false;
  std::size_t i = loom::utf8::floor_char_boundary(out, out.size() - 1);
  return is_letter_digit_or_dot(loom::utf8::decode(out, i));
}

bool has_number_row(const MEqArr& a) {
  if (a.rows.size() != 1) return false;
  for (const MNode& n : a.rows[0])
    if (auto* r = n.get_if<MRun>(); r && !r->lit && !r->nor && r->text.find('#') != std::string::npos) return true;
  return false;
}

bool is_matched_pair(char32_t b, char32_t e) {
  static constexpr char32_t kPairs[][2] = {{U'(', U')'},     {U'[', U']'},     {U'{', U'}'},
                                           {0x2308, 0x2309}, {0x230A, 0x230B}, {0x27E6, 0x27E7},
                                           {0x27E8, 0x27E9}, {0x3008, 0x3009}, {0x3016, 0x3017}};
  for (const auto& p : kPairs)
    if (p[0] == b && p[1] == e) return true;
  return false;
}

void write_node(const MNode& node, std::string& out, uint32_t level) {
  const uint32_t child = level + 1;
  std::visit(
      [&](const auto& n) {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, MRun>) {
          out += n.text;
        } else if constexpr (std::is_same_v<T, MFrac>) {
          write_operand(n.num, out, child);
          switch (n.kind) {
            case FracKind::bar: out += '/'; break;
            case FracKind::skewed: append_char(out, 0x2044); break;
            case FracKind::linear: append_char(out, 0x2215); break;
            case FracKind::noBar: append_char(out, 0x00A6); break;
          }
          write_operand(n.den, out, child);
        } else if constexpr (std::is_same_v<T, MScript>) {
          if (n.kind == ScriptKind::pre) {
            out += '_';
            write_script_operand(n.sub, out, child);
            out += '^';
            write_script_operand(n.sup, out, child);
            append_char(out, 0x2592);
            write_operand(n.base, out, child);
            return;
          }
          write_operand(n.base, out, child);
          if (n.kind != ScriptKind::sup) {
            out += '_';
            write_script_operand(n.sub, out, child);
          }
          if (n.kind != ScriptKind::sub) {
            out += '^';
            write_script_operand(n.sup, out, child);
          }
        } else if constexpr (std::is_same_v<T, MRad>) {
          append_char(out, 0x221A);
          if (!n.deg_hide && !n.deg.empty()) {
            out += '(';
            write_linear_list(n.deg, out, child);
            out += '&';
            write_linear_list(n.e, out, child);
            out += ')';
          } else {
            write_operand(n.e, out, child);
          }
        } else if constexpr (std::is_same_v<T, MNary>) {
          append_char(out, n.chr);
          if (!n.sub_hide) {
            out += '_';
            write_script_operand(n.sub, out, child);
          }
          if (!n.sup_hide) {
            out += '^';
            write_script_operand(n.sup, out, child);
          }
          append_char(out, 0x2592);
          write_operand(n.e, out, child);
        } else if constexpr (std::is_same_v<T, MDelim>) {
          bool pair = n.beg && n.end && is_matched_pair(*n.beg, *n.end);
          bool none = !n.beg && !n.end;
          if (pair) append_char(out, *n.beg);
          else if (none) append_char(out, 0x3016);
          else {
            append_char(out, 0x251C);
            if (n.beg) append_char(out, *n.beg);
          }
          for (std::size_t i = 0; i < n.elems.size(); ++i) {
            if (i > 0) append_char(out, 0x2502);
            write_linear_list(n.elems[i], out, child);
          }
          if (pair) append_char(out, *n.end);
          else if (none) append_char(out, 0x3017);
          else {
            if (n.end) append_char(out, *n.end);
            append_char(out, 0x2524);
          }
        } else if constexpr (std::is_same_v<T, MFunc>) {
          write_linear_list(n.name, out, child);
          append_char(out, 0x2061);
          write_operand(n.e, out, child);
        } else if constexpr (std::is_same_v<T, MLim>) {
          write_operand(n.e, out, child);
          append_char(out, n.upper ? 0x2534 : 0x252C);
          write_script_operand(n.lim, out, child);
        } else if constexpr (std::is_same_v<T, MAcc>) {
          write_operand(n.e, out, child);
          append_char(out, n.chr);
        } else if constexpr (std::is_same_v<T, MBar>) {
          append_char(out, n.top ? 0x00AF : 0x2581);
          write_operand(n.e, out, child);
        } else if constexpr (std::is_same_v<T, MBorderBox>) {
          append_char(out, 0x25AD);
          write_operand(n.e, out, child);
        } else if constexpr (std::is_same_v<T, MBoxed>) {
          append_char(out, 0x25A1);
          write_operand(n.e, out, child);
        } else if constexpr (std::is_same_v<T, MGroupChr>) {
          append_char(out, n.chr);
          write_operand(n.e, out, child);
        } else if constexpr (std::is_same_v<T, MEqArr>) {
          if (has_number_row(n)) {
            write_linear_list(n.rows[0], out, child);
            return;
          }
          append_char(out, 0x2588);
          out += '(';
          for (std::size_t i = 0; i < n.rows.size(); ++i) {
            if (i > 0) out += '@';
            write_linear_list(n.rows[i], out, child);
          }
          out += ')';
        } else if constexpr (std::is_same_v<T, MMatrix>) {
          append_char(out, 0x25A0);
          out += '(';
          for (std::size_t i = 0; i < n.rows.size(); ++i) {
            if (i > 0) out += '@';
            for (std::size_t j = 0; j < n.rows[i].size(); ++j) {
              if (j > 0) out += '&';
              write_linear_list(n.rows[i][j], out, child);
            }
          }
          out += ')';
        } else {
          append_char(out, 0x27E1);
          write_operand(n.e, out, child);
        }
      },
      node.base());
}

}  // namespace

void write_linear_list(const MList& nodes, std::string& out, uint32_t level) {
  if (level > kEquationReadMaxDepth) return;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    write_node(nodes[i], out, level);
    auto* s = nodes[i].get_if<MScript>();
    bool spaced = (s && s->kind != ScriptKind::pre) || nodes[i].get_if<MLim>();
    if (spaced && i + 1 < nodes.size() && ends_with_word_char(out) && starts_with_word_char(&nodes[i + 1]))
      out += ' ';
  }
}

std::string to_linear(const MList& nodes) {
  std::string out;
  write_linear_list(nodes, out, 0);
  return out;
}

}  // namespace penloom::doc::math_latex
