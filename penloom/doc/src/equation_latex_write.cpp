// The LaTeX equation writer: a node list as LaTeX math, without dollar signs. Every command and
// brace is written even for empty parts; below nesting level 64 the braces stay empty.

#include <algorithm>

#include "equation_text_common.hpp"
#include "loom/base/utf8.hpp"
#include "penloom/doc/equation_text.hpp"

namespace penloom::doc::math_latex {

namespace {

using namespace loom::math;
using eqtext::append_char;

void write_node(const MNode& node, std::string& out, uint64_t level);

// The nodes of a child list of a node at `level`; nothing below the nesting limit.
void write_children(const MList& list, std::string& out, uint64_t level) {
  if (level > kEquationReadMaxDepth) return;
  for (const MNode& n : list) write_node(n, out, level + 1);
}

void write_group(const MList& list, std::string& out, uint64_t level) {
  out += '{';
  write_children(list, out, level);
  out += '}';
}

void escape_math(std::string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = loom::utf8::decode(text, i);
    switch (c) {
      case U'#': case U'$': case U'%': case U'&': case U'_': case U'{': case U'}':
        out += '\\';
        out += static_cast<char>(c);
        continue;
      case U'\\': out += "\\backslash "; continue;
      case 0x2212: out += '-'; continue;
      default: break;
    }
    if (c > 0x7F) {
      auto name = name_for_symbol(c);
      // Names of the linear form's structure characters are not LaTeX commands.
      static constexpr std::string_view kLinearOnly[] = {"of", "box", "sqrt", "rect", "above", "below", "matrix"};
      if (name && std::find(std::begin(kLinearOnly), std::end(kLinearOnly), *name) == std::end(kLinearOnly)) {
        out += '\\';
        out += *name;
        out += ' ';
        continue;
      }
    }
    append_char(out, c);
  }
}

void escape_text(std::string_view text, std::string& out) {
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\backslash{}"; break;
      case '#': case '$': case '%': case '&': case '_': case '{': case '}': case '~':
        out += '\\';
        out += c;
        break;
      default: out += c;
    }
  }
}

bool has_letter(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = loom::utf8::decode(text, i);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c > 0xA9 && eqtext::is_alphabetic(c))) return true;
  }
  return false;
}

void write_run(const MRun& r, std::string& out) {
  if (r.nor) {
    out += "\\text{";
    escape_text(r.text, out);
    out += '}';
    return;
  }
  const char* wrapper = nullptr;
  switch (r.scr) {
    case Scr::script: wrapper = "\\mathcal{"; break;
    case Scr::fraktur: wrapper = "\\mathfrak{"; break;
    case Scr::doubleStruck: wrapper = "\\mathbb{"; break;
    case Scr::sansSerif: wrapper = "\\mathsf{"; break;
    case Scr::monospace: wrapper = "\\mathtt{"; break;
    case Scr::roman:
      if (r.sty == Sty::plain) {
        if (!has_letter(r.text)) break;
        if (is_function_name(r.text)) {
          out += '\\';
          out += r.text;
          out += ' ';
          return;
        }
        wrapper = "\\mathrm{";
      } else if (r.sty == Sty::bold) {
        wrapper = "\\mathbf{";
      } else if (r.sty == Sty::boldItalic) {
        wrapper = "\\boldsymbol{";
      }
      break;
  }
  if (wrapper) out += wrapper;
  escape_math(r.text, out);
  if (wrapper) out += '}';
}

std::string delimiter_text(std::optional<char32_t> c) {
  if (!c) return ".";
  switch (*c) {
    case U'{': return "\\{";
    case U'}': return "\\}";
    case 0x2016: return "\\|";
    default: break;
  }
  std::string out;
  if (*c > 0x7F) {
    if (auto name = name_for_symbol(*c)) return "\\" + std::string(*name) + " ";
  }
  append_char(out, *c);
  return out;
}

const char* grouping_command(const MGroupChr& g) {
  switch (g.chr) {
    case 0x23B4: return "\\overbracket";
    case 0x23B5: return "\\underbracket";
    case 0x23DC: return "\\overparen";
    case 0x23DD: return "\\underparen";
    default: return g.top ? "\\overbrace" : "\\underbrace";
  }
}

const char* accent_name(char32_t c) {
  switch (c) {
    case 0x0305: case 0x00AF: return "bar";
    case 0x0300: return "grave";
    case 0x0301: return "acute";
    case 0x0302: return "hat";
    case 0x0303: return "tilde";
    case 0x0306: return "breve";
    case 0x0307: return "dot";
    case 0x0308: return "ddot";
    case 0x030C: return "check";
    case 0x20D6: return "overleftarrow";
    case 0x20DB: return "dddot";
    case 0x20E1: return "overleftrightarrow";
    default: return "vec";
  }
}

bool has_number_row(const MEqArr& a) {
  if (a.rows.size() != 1) return false;
  for (const MNode& n : a.rows[0])
    if (auto* r = n.get_if<MRun>(); r && !r->lit && !r->nor && r->text.find('#') != std::string::npos) return true;
  return false;
}

void write_lim(const MLim& l, std::string& out, uint64_t level) {
  if (l.e.size() == 1) {
    if (auto* g = l.e[0].get_if<MGroupChr>()) {
      out += grouping_command(*g);
      write_group(g->e, out, level + 1);
      out += l.upper ? '^' : '_';
      write_group(l.lim, out, level);
      return;
    }
    if (auto* r = l.e[0].get_if<MRun>(); r && r->sty == Sty::plain && is_function_name(r->text) && !l.upper) {
      write_run(*r, out);
      out += '_';
      write_group(l.lim, out, level);
      return;
    }
  }
  out += l.upper ? "\\overset{" : "\\underset{";
  write_children(l.lim, out, level);
  out += "}{";
  write_children(l.e, out, level);
  out += '}';
}

void write_node(const MNode& node, std::string& out, uint64_t level) {
  auto body = [&](const MList& e) {
    out += '{';
    write_children(e, out, level);
    out += '}';
  };
  std::visit(
      [&](const auto& n) {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, MRun>) {
          write_run(n, out);
        } else if constexpr (std::is_same_v<T, MFrac>) {
          if (n.kind == FracKind::bar || n.kind == FracKind::noBar) {
            out += n.kind == FracKind::bar ? "\\frac" : "\\genfrac{}{}{0pt}{}";
            write_group(n.num, out, level);
            write_group(n.den, out, level);
          } else {
            body(n.num);
            out += '/';
            body(n.den);
          }
        } else if constexpr (std::is_same_v<T, MScript>) {
          switch (n.kind) {
            case ScriptKind::sup:
              body(n.base);
              out += '^';
              body(n.sup);
              break;
            case ScriptKind::sub:
              body(n.base);
              out += '_';
              write_group(n.sub, out, level);
              break;
            case ScriptKind::subSup:
              body(n.base);
              out += '_';
              write_group(n.sub, out, level);
              out += '^';
              body(n.sup);
              break;
            case ScriptKind::pre:
              out += "{}_";
              body(n.sub);
              out += '^';
              body(n.sup);
              body(n.base);
              break;
          }
        } else if constexpr (std::is_same_v<T, MRad>) {
          out += "\\sqrt";
          if (!n.deg.empty() && !n.deg_hide) {
            out += '[';
            write_children(n.deg, out, level);
            out += ']';
          }
          body(n.e);
        } else if constexpr (std::is_same_v<T, MNary>) {
          if (auto name = name_for_symbol(n.chr)) {
            out += '\\';
            out += *name;
          } else {
            append_char(out, n.chr);
          }
          bool integral = (n.chr >= 0x222B && n.chr <= 0x2233) || n.chr == 0x2A0C;
          if (n.lim_loc == LimLoc::undOvr) out += "\\limits";
          else if (n.lim_loc == LimLoc::subSup && !integral) out += "\\nolimits";
          if (!n.sub_hide && !n.sub.empty()) {
            out += '_';
            write_group(n.sub, out, level);
          }
          if (!n.sup_hide && !n.sup.empty()) {
            out += '^';
            write_group(n.sup, out, level);
          }
          out += ' ';
          body(n.e);
        } else if constexpr (std::is_same_v<T, MDelim>) {
          out += "\\left";
          out += delimiter_text(n.beg);
          for (std::size_t i = 0; i < n.elems.size(); ++i) {
            if (i > 0) out += n.sep ? "\\middle" + delimiter_text(n.sep) : std::string("\\middle|");
            write_children(n.elems[i], out, level);
          }
          out += "\\right";
          out += delimiter_text(n.end);
        } else if constexpr (std::is_same_v<T, MFunc>) {
          write_children(n.name, out, level);
          body(n.e);
        } else if constexpr (std::is_same_v<T, MLim>) {
          write_lim(n, out, level);
        } else if constexpr (std::is_same_v<T, MAcc>) {
          out += '\\';
          out += accent_name(n.chr);
          body(n.e);
        } else if constexpr (std::is_same_v<T, MBar>) {
          out += n.top ? "\\overline" : "\\underline";
          body(n.e);
        } else if constexpr (std::is_same_v<T, MBorderBox>) {
          out += "\\boxed";
          body(n.e);
        } else if constexpr (std::is_same_v<T, MBoxed>) {
          body(n.e);
        } else if constexpr (std::is_same_v<T, MGroupChr>) {
          out += grouping_command(n);
          body(n.e);
        } else if constexpr (std::is_same_v<T, MEqArr>) {
          if (has_number_row(n)) {
            write_children(n.rows[0], out, level);
            return;
          }
          out += "\\begin{aligned}";
          for (std::size_t i = 0; i < n.rows.size(); ++i) {
            if (i > 0) out += "\\\\";
            if (level > kEquationReadMaxDepth) continue;
            for (const MNode& cell : n.rows[i]) {
              auto* r = cell.get_if<MRun>();
              if (!r || r->lit || r->text.find('&') == std::string::npos) {
                write_node(cell, out, level + 1);
                continue;
              }
              // Alignment marks stay bare between the escaped pieces of the run.
              std::string_view text = r->text;
              for (std::size_t start = 0;;) {
                std::size_t amp = text.find('&', start);
                MRun piece = *r;
                piece.text = std::string(text.substr(start, amp == std::string_view::npos ? amp : amp - start));
                write_run(piece, out);
                if (amp == std::string_view::npos) break;
                out += '&';
                start = amp + 1;
              }
            }
          }
          out += "\\end{aligned}";
        } else if constexpr (std::is_same_v<T, MMatrix>) {
          out += "\\begin{matrix}";
          for (std::size_t i = 0; i < n.rows.size(); ++i) {
            if (i > 0) out += "\\\\";
            for (std::size_t j = 0; j < n.rows[i].size(); ++j) {
              if (j > 0) out += '&';
              write_children(n.rows[i][j], out, level);
            }
          }
          out += "\\end{matrix}";
        } else {
          out += "\\phantom";
          body(n.e);
        }
      },
      node.base());
}

}  // namespace

std::string to_latex(const MList& nodes) {
  std::string out;
  for (const MNode& n : nodes) write_node(n, out, 1);
  std::size_t begin = 0, end = out.size();
  while (begin < end) {
    std::size_t i = begin;
    if (!eqtext::is_white_space(loom::utf8::decode(out, i))) break;
    begin = i;
  }
  while (end > begin) {
    std::size_t start = loom::utf8::floor_char_boundary(out, end - 1);
    std::size_t i = start;
    if (!eqtext::is_white_space(loom::utf8::decode(out, i))) break;
    end = start;
  }
  return out.substr(begin, end - begin);
}

}  // namespace penloom::doc::math_latex
