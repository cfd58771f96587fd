// The MathML writer.

#include "char_classes.hpp"
#include "loom/math/color.hpp"
#include "loom/math/linear.hpp"
#include "loom/math/mathml.hpp"
#include "unicode.hpp"

namespace loom::math {

namespace {

bool is_mathml_letter(char32_t c) { return uni::is_ascii_letter(c) || (c > 0xA9 && uni::is_alphabetic(c)); }

bool is_mathml_operator(char32_t c) {
  switch (c) {
    case '!': case '(': case ')': case '*': case '+': case ',': case '-': case ':': case ';': case '<': case '=':
    case '>': case '[': case ']': case '{': case '}': case 0xB1: case 0xB7: case 0xD7: case 0xF7:
    case 0x2A3F: case 0x2A7D: case 0x2A7E: case 0x3008: case 0x3009: case 0x27FC: case 0x2061:
      return true;
    default: break;
  }
  if (cls::is_relation(c) || (c >= 0x2308 && c <= 0x230B) || (c >= 0x27E6 && c <= 0x27E9) ||
      (c >= 0x27F5 && c <= 0x27FA) || cls::is_nary(c))
    return true;
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

void escape_into(std::string& out, std::string_view text) {
  for (char ch : text) {
    switch (ch) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\x0C': case '\x0E': break;
      default: out += ch;
    }
  }
}
void escape_char(std::string& out, char32_t c) {
  std::string s;
  uni::append(s, c);
  escape_into(out, s);
}

void mo(std::string& out, char32_t c, std::string_view attrs = {}) {
  out += "<mo";
  out += attrs;
  out += '>';
  escape_char(out, c);
  out += "</mo>";
}

void row(const MList& l, std::string& out, uint32_t depth) {
  out += "<mrow>";
  mathml_write(l, out, depth + 1, false);
  out += "</mrow>";
}

void func_name(const MList& l, std::string& out, uint32_t depth) {
  if (l.size() == 1)
    if (const MRun* r = l[0].get_if<MRun>(); r && !r->nor && !r->text.empty()) {
      auto cs = uni::decode(r->text);
      if (std::all_of(cs.begin(), cs.end(), is_mathml_letter)) {
        out += "<mi>";
        escape_into(out, r->text);
        out += "</mi>";
        return;
      }
    }
  row(l, out, depth);
}

char32_t spacing_accent(char32_t c) {
  switch (c) {
    case 0x300: return 0x60;
    case 0x301: return 0xB4;
    case 0x302: return 0x5E;
    case 0x303: return 0x7E;
    case 0x304: return 0xAF;
    case 0x305: return 0x203E;
    case 0x306: return 0x2D8;
    case 0x307: return 0x2D9;
    case 0x308: return 0xA8;
    case 0x30A: return 0x2DA;
    case 0x30C: return 0x2C7;
    case 0x20D0: return 0x21BC;
    case 0x20D1: return 0x21C0;
    case 0x20D6: return 0x2190;
    case 0x20D7: return 0x2192;
    case 0x20E1: return 0x2194;
    default: return c;
  }
}

void write_run(const MRun& r, std::string& out, bool eq_array) {
  std::string color;
  if (r.color) color = " mathcolor=\"#" + format_hex_rgb(*r.color) + "\"";
  if (r.nor) {
    if (r.text.empty()) return;
    out += "<mtext" + color + ">";
    escape_into(out, r.text);
    out += "</mtext>";
    return;
  }
  bool bold = r.sty == Sty::bold || r.sty == Sty::boldItalic;
  bool italic = r.sty == Sty::italic || r.sty == Sty::boldItalic || (!r.sty && r.scr == Scr::roman);
  bool styled = bold || r.scr != Scr::roman;
  auto cs = uni::decode(r.text);
  for (std::size_t i = 0; i < cs.size();) {
    char32_t c = cs[i];
    if (uni::is_white_space(c)) {
      ++i;
      continue;
    }
    if (c == '&' && eq_array) {
      ++i;
      continue;
    }
    if (uni::is_ascii_digit(c) || (c == '.' && i + 1 < cs.size() && uni::is_ascii_digit(cs[i + 1]))) {
      std::size_t j = i + 1;
      while (j < cs.size() && (uni::is_ascii_digit(cs[j]) || cs[j] == '.' ||
                               (cs[j] == ',' && j + 1 < cs.size() && uni::is_ascii_digit(cs[j + 1]))))
        ++j;
      std::string num = uni::encode(cs, i, j);
      out += "<mn" + color + ">";
      escape_into(out, bold ? math_bold_digits(num) : num);
      out += "</mn>";
      i = j;
      continue;
    }
    if (is_mathml_letter(c)) {
      if (styled) {
        char32_t m = math_alnum_char(c, bold, italic, r.scr);
        out += "<mi";
        if (m == c && !italic) out += " mathvariant=\"normal\"";
        out += color + ">";
        escape_char(out, m);
      } else {
        out += italic ? "<mi" + color + ">" : "<mi mathvariant=\"normal\"" + color + ">";
        escape_char(out, c);
      }
      out += "</mi>";
    } else if (is_mathml_operator(c)) {
      out += "<mo" + color + ">";
      escape_char(out, c);
      out += "</mo>";
    } else {
      out += "<mi" + color + ">";
      escape_char(out, c);
      out += "</mi>";
    }
    ++i;
  }
}

void write_node(const MNode& node, std::string& out, uint32_t depth, bool eq_array) {
  std::visit(
      [&](const auto& n) {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, MRun>) {
          write_run(n, out, eq_array);
        } else if constexpr (std::is_same_v<T, MFrac>) {
          switch (n.kind) {
            case FracKind::bar: out += "<mfrac>"; row(n.num, out, depth); row(n.den, out, depth); out += "</mfrac>"; break;
            case FracKind::noBar:
              out += "<mfrac linethickness=\"0\">"; row(n.num, out, depth); row(n.den, out, depth); out += "</mfrac>";
              break;
            case FracKind::skewed: out += "<mrow>"; row(n.num, out, depth); mo(out, 0x2044); row(n.den, out, depth); out += "</mrow>"; break;
            case FracKind::linear: out += "<mrow>"; row(n.num, out, depth); mo(out, '/'); row(n.den, out, depth); out += "</mrow>"; break;
          }
        } else if constexpr (std::is_same_v<T, MScript>) {
          switch (n.kind) {
            case ScriptKind::sup: out += "<msup>"; row(n.base, out, depth); row(n.sup, out, depth); out += "</msup>"; break;
            case ScriptKind::sub: out += "<msub>"; row(n.base, out, depth); row(n.sub, out, depth); out += "</msub>"; break;
            case ScriptKind::subSup:
              out += "<msubsup>"; row(n.base, out, depth); row(n.sub, out, depth); row(n.sup, out, depth); out += "</msubsup>";
              break;
            case ScriptKind::pre:
              out += "<mmultiscripts>";
              row(n.base, out, depth);
              out += "<mprescripts/>";
              if (n.sub.empty()) out += "<none/>"; else row(n.sub, out, depth);
              if (n.sup.empty()) out += "<none/>"; else row(n.sup, out, depth);
              out += "</mmultiscripts>";
              break;
          }
        } else if constexpr (std::is_same_v<T, MRad>) {
          if (!n.deg_hide && !n.deg.empty()) {
            out += "<mroot>";
            row(n.e, out, depth);
            row(n.deg, out, depth);
            out += "</mroot>";
          } else {
            out += "<msqrt>";
            mathml_write(n.e, out, depth + 1, false);
            out += "</msqrt>";
          }
        } else if constexpr (std::is_same_v<T, MNary>) {
          bool scripts = n.lim_loc ? *n.lim_loc == LimLoc::subSup : cls::is_integral(n.chr);
          bool lower = !n.sub_hide && !n.sub.empty();
          bool upper = !n.sup_hide && !n.sup.empty();
          std::string_view el = lower && upper ? (scripts ? "msubsup" : "munderover")
                                : lower        ? (scripts ? "msub" : "munder")
                                : upper        ? (scripts ? "msup" : "mover")
                                               : "";
          out += "<mrow>";
          if (!el.empty()) out += "<" + std::string(el) + ">";
          mo(out, n.chr, " largeop=\"true\" movablelimits=\"false\"");
          if (lower) row(n.sub, out, depth);
          if (upper) row(n.sup, out, depth);
          if (!el.empty()) out += "</" + std::string(el) + ">";
          row(n.e, out, depth);
          out += "</mrow>";
        } else if constexpr (std::is_same_v<T, MDelim>) {
          std::string s = n.grow ? "" : " stretchy=\"false\"";
          out += "<mrow>";
          if (n.beg) mo(out, *n.beg, " fence=\"true\" form=\"prefix\"" + s);
          for (std::size_t i = 0; i < n.elems.size(); ++i) {
            if (i) mo(out, n.sep.value_or(U'|'), " separator=\"true\"" + s);
            row(n.elems[i], out, depth);
          }
          if (n.end) mo(out, *n.end, " fence=\"true\" form=\"postfix\"" + s);
          out += "</mrow>";
        } else if constexpr (std::is_same_v<T, MFunc>) {
          out += "<mrow>";
          func_name(n.name, out, depth);
          mo(out, 0x2061);
          row(n.e, out, depth);
          out += "</mrow>";
        } else if constexpr (std::is_same_v<T, MLim>) {
          out += n.upper ? "<mover>" : "<munder>";
          func_name(n.e, out, depth);
          row(n.lim, out, depth);
          out += n.upper ? "</mover>" : "</munder>";
        } else if constexpr (std::is_same_v<T, MAcc>) {
          out += "<mover accent=\"true\">";
          row(n.e, out, depth);
          mo(out, spacing_accent(n.chr));
          out += "</mover>";
        } else if constexpr (std::is_same_v<T, MBar>) {
          if (n.top) {
            out += "<mover accent=\"true\">";
            row(n.e, out, depth);
            mo(out, 0x203E);
            out += "</mover>";
          } else {
            out += "<munder accentunder=\"true\">";
            row(n.e, out, depth);
            mo(out, '_');
            out += "</munder>";
          }
        } else if constexpr (std::is_same_v<T, MBorderBox>) {
          std::vector<std::string_view> names;
          static constexpr std::string_view sides[] = {"top", "bottom", "left", "right"};
          for (int i = 0; i < 4; ++i)
            if (!n.hide[i]) names.push_back(sides[i]);
          if (names.size() == 4) names = {"box"};
          static constexpr std::string_view strikes[] = {"horizontalstrike", "verticalstrike", "updiagonalstrike",
                                                         "downdiagonalstrike"};
          for (int i = 0; i < 4; ++i)
            if (n.strike[i]) names.push_back(strikes[i]);
          out += "<menclose notation=\"";
          for (std::size_t i = 0; i < names.size(); ++i) {
            if (i) out += ' ';
            out += names[i];
          }
          out += "\">";
          mathml_write(n.e, out, depth + 1, false);
          out += "</menclose>";
        } else if constexpr (std::is_same_v<T, MBoxed>) {
          row(n.e, out, depth);
        } else if constexpr (std::is_same_v<T, MGroupChr>) {
          out += n.top ? "<mover>" : "<munder>";
          row(n.e, out, depth);
          mo(out, n.chr, " stretchy=\"true\"");
          out += n.top ? "</mover>" : "</munder>";
        } else if constexpr (std::is_same_v<T, MEqArr>) {
          out += "<mtable displaystyle=\"true\">";
          for (const MList& r : n.rows) {
            out += "<mtr><mtd>";
            mathml_write(r, out, depth + 1, true);
            out += "</mtd></mtr>";
          }
          out += "</mtable>";
        } else if constexpr (std::is_same_v<T, MMatrix>) {
          out += "<mtable>";
          for (const auto& r : n.rows) {
            out += "<mtr>";
            for (std::size_t c = 0; c < r.size(); ++c) {
              ColJc jc = c < n.col_jc.size() ? n.col_jc[c] : ColJc::center;
              out += jc == ColJc::left ? "<mtd columnalign=\"left\">" : jc == ColJc::right ? "<mtd columnalign=\"right\">" : "<mtd>";
              mathml_write(r[c], out, depth + 1, false);
              out += "</mtd>";
            }
            out += "</mtr>";
          }
          out += "</mtable>";
        } else if constexpr (std::is_same_v<T, MPhant>) {
          std::string attrs;
          if (n.zero_wid) attrs += " width=\"0\"";
          if (n.zero_asc) attrs += " height=\"0\"";
          if (n.zero_desc) attrs += " depth=\"0\"";
          if (!attrs.empty()) out += "<mpadded" + attrs + ">";
          if (n.show) {
            row(n.e, out, depth);
          } else {
            out += "<mphantom>";
            mathml_write(n.e, out, depth + 1, false);
            out += "</mphantom>";
          }
          if (!attrs.empty()) out += "</mpadded>";
        }
      },
      node.base());
}

// Offsets of the letters and digits of the Mathematical Alphanumeric Symbols block.
char32_t latin(char32_t c, char32_t upper_base) {
  return c >= 'a' ? upper_base + 26 + (c - 'a') : upper_base + (c - 'A');
}

}  // namespace

std::string mathml_escape(std::string_view text) {
  std::string out;
  escape_into(out, text);
  return out;
}

std::string math_bold_digits(std::string_view text) {
  std::string out;
  for (char32_t c : uni::decode(text)) uni::append(out, uni::is_ascii_digit(c) ? 0x1D7CE + (c - '0') : c);
  return out;
}

char32_t math_alnum_char(char32_t c, bool bold, bool italic, Scr scr) {
  if (uni::is_ascii_letter(c)) {
    switch (scr) {
      case Scr::roman:
        if (bold && italic) return latin(c, 0x1D468);
        if (bold) return latin(c, 0x1D400);
        if (italic) return c == 'h' ? 0x210E : latin(c, 0x1D434);
        return c;
      case Scr::script:
        if (bold) return latin(c, 0x1D4D0);
        switch (c) {
          case 'B': return 0x212C; case 'E': return 0x2130; case 'F': return 0x2131; case 'H': return 0x210B;
          case 'I': return 0x2110; case 'L': return 0x2112; case 'M': return 0x2133; case 'R': return 0x211B;
          case 'e': return 0x212F; case 'g': return 0x210A; case 'o': return 0x2134;
          default: return latin(c, 0x1D49C);
        }
      case Scr::fraktur:
        if (bold) return latin(c, 0x1D56C);
        switch (c) {
          case 'C': return 0x212D; case 'H': return 0x210C; case 'I': return 0x2111; case 'R': return 0x211C;
          case 'Z': return 0x2128;
          default: return latin(c, 0x1D504);
        }
      case Scr::doubleStruck:
        switch (c) {
          case 'C': return 0x2102; case 'H': return 0x210D; case 'N': return 0x2115; case 'P': return 0x2119;
          case 'Q': return 0x211A; case 'R': return 0x211D; case 'Z': return 0x2124;
          default: return latin(c, 0x1D538);
        }
      case Scr::sansSerif:
        if (bold && italic) return latin(c, 0x1D63C);
        if (bold) return latin(c, 0x1D5D4);
        if (italic) return latin(c, 0x1D608);
        return latin(c, 0x1D5A0);
      case Scr::monospace: return latin(c, 0x1D670);
    }
  }
  if (uni::is_ascii_digit(c)) {
    char32_t d = c - '0';
    switch (scr) {
      case Scr::roman: return bold ? 0x1D7CE + d : c;
      case Scr::doubleStruck: return 0x1D7D8 + d;
      case Scr::sansSerif: return (bold ? 0x1D7EC : 0x1D7E2) + d;
      case Scr::monospace: return 0x1D7F6 + d;
      default: return c;
    }
  }
  if (scr != Scr::roman || (!bold && !italic)) return c;
  char32_t base = bold && italic ? 0x1D71C : bold ? 0x1D6A8 : 0x1D6E2;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return base + (c - 0x391);
  if (c >= 0x3B1 && c <= 0x3C9) return base + 26 + (c - 0x3B1);
  if (!italic) return c;
  switch (c) {
    case 0x2202: return base + 51;
    case 0x3F5: return base + 52;
    case 0x3D1: return base + 53;
    case 0x3F0: return base + 54;
    case 0x3D5: return base + 55;
    case 0x3F1: return base + 56;
    case 0x3D6: return base + 57;
    default: return c;
  }
}

void mathml_write(const MList& nodes, std::string& out, uint32_t depth, bool eq_array) {
  if (depth > 64) return;
  for (const MNode& n : nodes) write_node(n, out, depth, eq_array);
}

std::string mathml_write_math(const MList& nodes, bool display, std::string_view annotation) {
  std::string out = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"";
  if (display) out += " display=\"block\"";
  out += "><semantics><mrow>";
  mathml_write(nodes, out, 0, false);
  out += "</mrow>";
  std::string linear = annotation.empty() ? unicodemath_string(nodes) : std::string(annotation);
  if (!linear.empty()) {
    out += "<annotation encoding=\"application/x-unicodemath\">";
    escape_into(out, linear);
    out += "</annotation>";
  }
  out += "</semantics></math>";
  return out;
}

std::string mathml_from_linear(std::string_view linear, bool display) {
  return mathml_write_math(unicodemath_read(linear), display, linear);
}

}  // namespace loom::math
