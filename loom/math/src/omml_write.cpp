// The Office Math writer: one element per node, property containers closed by the control
// properties, runs with their WordprocessingML properties.

#include <cmath>

#include "loom/math/color.hpp"
#include "loom/math/linear.hpp"
#include "loom/math/omml.hpp"
#include "unicode.hpp"

namespace loom::math {

namespace {

constexpr std::string_view kCtrlPr =
    "<m:ctrlPr><w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/><w:i/></w:rPr></m:ctrlPr>";
constexpr std::size_t kMaxRows = 1000;
constexpr std::size_t kMaxColumns = 64;

void put_chr(std::string& out, std::string_view name, std::optional<char32_t> c) {
  out += '<';
  out += name;
  out += " m:val=\"";
  if (c) {
    std::string s;
    uni::append(s, *c);
    xml_escape_text(out, s);
  }
  out += "\"/>";
}
void put_val(std::string& out, std::string_view name, std::string_view val) {
  out += '<';
  out += name;
  out += " m:val=\"";
  out += val;
  out += "\"/>";
}
void put_on(std::string& out, std::string_view name, bool on) {
  if (on) put_val(out, name, "1");
}

void args(std::string& out, std::string_view name, const MList& l, uint32_t depth) {
  out += '<';
  out += name;
  if (l.empty() || depth + 1 > 64) {
    out += "/>";
    return;
  }
  out += '>';
  omml_write(out, l, depth + 1);
  out += "</";
  out += name;
  out += '>';
}

// Opens `<el><elPr>`; the caller writes the properties, then `close_props`.
void open(std::string& out, std::string_view el) {
  out += '<';
  out += el;
  out += "><";
  out += el;
  out += "Pr>";
}
void close_props(std::string& out, std::string_view el) {
  out += kCtrlPr;
  out += "</";
  out += el;
  out += "Pr>";
}
void close(std::string& out, std::string_view el) {
  out += "</";
  out += el;
  out += '>';
}

void write_run(std::string& out, const MRun& r) {
  out += "<m:r>";
  if (r.nor || r.lit || r.brk || r.sty || r.scr != Scr::roman) {
    out += "<m:rPr>";
    if (r.lit) out += "<m:lit/>";
    if (r.nor) out += "<m:nor/>";
    if (!r.nor) {
      static constexpr std::string_view scr[] = {"", "script", "fraktur", "double-struck", "sans-serif", "monospace"};
      if (r.scr != Scr::roman) put_val(out, "m:scr", scr[static_cast<int>(r.scr)]);
      static constexpr std::string_view sty[] = {"p", "b", "i", "bi"};
      if (r.sty) put_val(out, "m:sty", sty[static_cast<int>(*r.sty)]);
    }
    if (r.brk) {
      if (*r.brk) {
        out += "<m:brk m:alnAt=\"";
        out += std::to_string(*r.brk);
        out += "\"/>";
      } else {
        out += "<m:brk/>";
      }
    }
    out += "</m:rPr>";
  }
  out += "<w:rPr><w:rFonts w:ascii=\"";
  std::string_view font = r.nor && r.font ? std::string_view(*r.font) : std::string_view("Cambria Math");
  std::size_t at = out.size();
  xml_escape_text(out, font);
  std::string escaped = out.substr(at);
  out += "\" w:hAnsi=\"";
  out += escaped;
  out += "\"/>";
  if (r.nor && r.sty && (*r.sty == Sty::bold || *r.sty == Sty::boldItalic)) out += "<w:b/>";
  if (r.nor && r.sty && (*r.sty == Sty::italic || *r.sty == Sty::boldItalic)) out += "<w:i/>";
  if (r.color) {
    out += "<w:color w:val=\"";
    out += format_hex_rgb(*r.color);
    out += "\"/>";
  }
  if (r.size) {
    double half = std::round(static_cast<double>(*r.size) * 2);
    if (!(half >= 2)) half = 2;  // also a NaN size
    if (half > 3276) half = 3276;
    std::string v = std::to_string(static_cast<int>(half));
    out += "<w:sz w:val=\"" + v + "\"/><w:szCs w:val=\"" + v + "\"/>";
  }
  out += "</w:rPr><m:t xml:space=\"preserve\">";
  xml_escape_text(out, r.text);
  out += "</m:t></m:r>";
}

void write_node(std::string& out, const MNode& node, uint32_t depth) {
  std::visit(
      [&](const auto& n) {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, MRun>) {
          write_run(out, n);
        } else if constexpr (std::is_same_v<T, MFrac>) {
          open(out, "m:f");
          static constexpr std::string_view kinds[] = {"", "skw", "lin", "noBar"};
          if (n.kind != FracKind::bar) put_val(out, "m:type", kinds[static_cast<int>(n.kind)]);
          close_props(out, "m:f");
          args(out, "m:num", n.num, depth);
          args(out, "m:den", n.den, depth);
          close(out, "m:f");
        } else if constexpr (std::is_same_v<T, MScript>) {
          static constexpr std::string_view els[] = {"m:sSup", "m:sSub", "m:sSubSup", "m:sPre"};
          std::string_view el = els[static_cast<int>(n.kind)];
          open(out, el);
          close_props(out, el);
          switch (n.kind) {
            case ScriptKind::sup: args(out, "m:e", n.base, depth); args(out, "m:sup", n.sup, depth); break;
            case ScriptKind::sub: args(out, "m:e", n.base, depth); args(out, "m:sub", n.sub, depth); break;
            case ScriptKind::subSup:
              args(out, "m:e", n.base, depth); args(out, "m:sub", n.sub, depth); args(out, "m:sup", n.sup, depth);
              break;
            case ScriptKind::pre:
              args(out, "m:sub", n.sub, depth); args(out, "m:sup", n.sup, depth); args(out, "m:e", n.base, depth);
              break;
          }
          close(out, el);
        } else if constexpr (std::is_same_v<T, MRad>) {
          open(out, "m:rad");
          put_on(out, "m:degHide", n.deg_hide);
          close_props(out, "m:rad");
          args(out, "m:deg", n.deg, depth);
          args(out, "m:e", n.e, depth);
          close(out, "m:rad");
        } else if constexpr (std::is_same_v<T, MNary>) {
          open(out, "m:nary");
          if (n.chr != U'\u222B') put_chr(out, "m:chr", n.chr);
          if (n.lim_loc) put_val(out, "m:limLoc", *n.lim_loc == LimLoc::undOvr ? "undOvr" : "subSup");
          put_on(out, "m:grow", n.grow);
          put_on(out, "m:subHide", n.sub_hide);
          put_on(out, "m:supHide", n.sup_hide);
          close_props(out, "m:nary");
          args(out, "m:sub", n.sub, depth);
          args(out, "m:sup", n.sup, depth);
          args(out, "m:e", n.e, depth);
          close(out, "m:nary");
        } else if constexpr (std::is_same_v<T, MDelim>) {
          open(out, "m:d");
          if (n.beg != U'(') put_chr(out, "m:begChr", n.beg);
          if (n.sep != U'|') put_chr(out, "m:sepChr", n.sep);
          if (n.end != U')') put_chr(out, "m:endChr", n.end);
          if (!n.grow) put_val(out, "m:grow", "0");
          if (n.shp_match) put_val(out, "m:shp", "match");
          close_props(out, "m:d");
          for (const MList& e : n.elems) args(out, "m:e", e, depth);
          close(out, "m:d");
        } else if constexpr (std::is_same_v<T, MFunc>) {
          open(out, "m:func");
          close_props(out, "m:func");
          args(out, "m:fName", n.name, depth);
          args(out, "m:e", n.e, depth);
          close(out, "m:func");
        } else if constexpr (std::is_same_v<T, MLim>) {
          std::string_view el = n.upper ? "m:limUpp" : "m:limLow";
          open(out, el);
          close_props(out, el);
          args(out, "m:e", n.e, depth);
          args(out, "m:lim", n.lim, depth);
          close(out, el);
        } else if constexpr (std::is_same_v<T, MAcc>) {
          open(out, "m:acc");
          put_chr(out, "m:chr", n.chr);
          close_props(out, "m:acc");
          args(out, "m:e", n.e, depth);
          close(out, "m:acc");
        } else if constexpr (std::is_same_v<T, MBar>) {
          open(out, "m:bar");
          put_val(out, "m:pos", n.top ? "top" : "bot");
          close_props(out, "m:bar");
          args(out, "m:e", n.e, depth);
          close(out, "m:bar");
        } else if constexpr (std::is_same_v<T, MBorderBox>) {
          open(out, "m:borderBox");
          static constexpr std::string_view hide[] = {"m:hideTop", "m:hideBot", "m:hideLeft", "m:hideRight"};
          static constexpr std::string_view strike[] = {"m:strikeH", "m:strikeV", "m:strikeBLTR", "m:strikeTLBR"};
          for (int i = 0; i < 4; ++i) put_on(out, hide[i], n.hide[i]);
          for (int i = 0; i < 4; ++i) put_on(out, strike[i], n.strike[i]);
          close_props(out, "m:borderBox");
          args(out, "m:e", n.e, depth);
          close(out, "m:borderBox");
        } else if constexpr (std::is_same_v<T, MBoxed>) {
          open(out, "m:box");
          close_props(out, "m:box");
          args(out, "m:e", n.e, depth);
          close(out, "m:box");
        } else if constexpr (std::is_same_v<T, MGroupChr>) {
          open(out, "m:groupChr");
          put_chr(out, "m:chr", n.chr);
          put_val(out, "m:pos", n.top ? "top" : "bot");
          put_val(out, "m:vertJc", n.top ? "bot" : "top");
          close_props(out, "m:groupChr");
          args(out, "m:e", n.e, depth);
          close(out, "m:groupChr");
        } else if constexpr (std::is_same_v<T, MEqArr>) {
          open(out, "m:eqArr");
          bool numbered = false;
          for (const MList& row : n.rows) numbered = numbered || has_number_mark(row);
          if (numbered) put_val(out, "m:maxDist", "1");
          close_props(out, "m:eqArr");
          for (const MList& row : n.rows) args(out, "m:e", row, depth);
          close(out, "m:eqArr");
        } else if constexpr (std::is_same_v<T, MMatrix>) {
          std::size_t rows = std::min(n.rows.size(), kMaxRows);
          std::size_t cols = 0;
          for (std::size_t i = 0; i < rows; ++i) cols = std::max(cols, n.rows[i].size());
          cols = std::clamp<std::size_t>(cols, 1, kMaxColumns);
          out += "<m:m><m:mPr><m:mcs>";
          static constexpr std::string_view jc[] = {"center", "left", "right"};
          for (std::size_t c = 0; c < cols; ++c) {
            out += "<m:mc><m:mcPr><m:count m:val=\"1\"/>";
            put_val(out, "m:mcJc", jc[static_cast<int>(c < n.col_jc.size() ? n.col_jc[c] : ColJc::center)]);
            out += "</m:mcPr></m:mc>";
          }
          out += "</m:mcs>";
          close_props(out, "m:m");
          static const MList empty;
          for (std::size_t i = 0; i < rows; ++i) {
            out += "<m:mr>";
            for (std::size_t c = 0; c < cols; ++c) args(out, "m:e", c < n.rows[i].size() ? n.rows[i][c] : empty, depth);
            out += "</m:mr>";
          }
          close(out, "m:m");
        } else if constexpr (std::is_same_v<T, MPhant>) {
          open(out, "m:phant");
          put_val(out, "m:show", n.show ? "1" : "0");
          put_on(out, "m:zeroWid", n.zero_wid);
          put_on(out, "m:zeroAsc", n.zero_asc);
          put_on(out, "m:zeroDesc", n.zero_desc);
          close_props(out, "m:phant");
          args(out, "m:e", n.e, depth);
          close(out, "m:phant");
        }
      },
      node.base());
}

xml::XmlReadOptions kept_options() {
  xml::XmlReadOptions o;
  o.max_bytes = 268'435'456;
  o.max_depth = 256;
  o.max_nodes = 500'000;
  o.max_attributes_per_element = 1024;
  o.max_attributes = 4'000'000;
  return o;
}

// The prefixes kept equation XML may use without declaring them.
constexpr std::pair<std::string_view, std::string_view> kKnownPrefixes[] = {
    {"m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {"xml", "http://www.w3.org/XML/1998/namespace"}};

}  // namespace

void xml_escape_text(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '\'': out += "&apos;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default:
        if (c < 0x20) break;
        // U+FFFE and U+FFFF are not XML characters.
        if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(text[i + 2]) == 0xBE || static_cast<unsigned char>(text[i + 2]) == 0xBF)) {
          i += 2;
          break;
        }
        out += static_cast<char>(c);
    }
  }
}

void omml_write(std::string& out, const MList& nodes, uint32_t depth) {
  if (depth > 64) return;
  for (const MNode& n : nodes) write_node(out, n, depth);
}

bool omml_is_kept_omath(std::string_view text) {
  if (text.size() <= 8 || !text.starts_with("<m:oMath")) return false;
  char after = text[8];
  if (after != '\t' && after != '\n' && after != '\r' && after != ' ' && after != '>') return false;
  xml::XmlReadOptions o = kept_options();
  o.strict = true;
  o.check_end_tags = true;
  xml::XmlPullReader pull(o, text);
  struct Binding {
    std::string prefix, uri;
    std::size_t depth;
  };
  std::vector<Binding> bindings;
  for (auto [p, u] : kKnownPrefixes) bindings.push_back({std::string(p), std::string(u), 0});
  auto lookup = [&](std::string_view prefix) -> const std::string* {
    for (auto it = bindings.rbegin(); it != bindings.rend(); ++it)
      if (it->prefix == prefix) return &it->uri;
    return nullptr;
  };
  std::size_t depth = 0;
  bool root_done = false;
  xml::XmlEvent ev;
  while (true) {
    auto more = pull.next_into(ev);
    if (!more) return false;
    if (!*more) break;
    if (root_done) return false;  // anything after the element, whitespace included
    if (ev.kind == xml::XmlEventKind::Start) {
      ++depth;
      for (const auto& a : ev.attributes) {
        if (a.name == "xmlns") bindings.push_back({"", a.value, depth});
        else if (a.name.starts_with("xmlns:")) bindings.push_back({a.name.substr(6), a.value, depth});
      }
      auto prefix_of = [](std::string_view n) {
        auto c = n.find(':');
        return c == std::string_view::npos ? std::string_view{} : n.substr(0, c);
      };
      std::string_view ep = prefix_of(ev.name);
      if (!ep.empty() && !lookup(ep)) return false;
      for (const auto& a : ev.attributes) {
        std::string_view ap = prefix_of(a.name);
        if (!ap.empty() && ap != "xmlns" && !lookup(ap)) return false;
      }
      if (depth == 1) {
        const std::string* uri = lookup(ep);
        if (ep != "m" || !uri || *uri != kKnownPrefixes[0].second) return false;
      }
    } else if (ev.kind == xml::XmlEventKind::End) {
      while (!bindings.empty() && bindings.back().depth == depth) bindings.pop_back();
      if (--depth == 0) root_done = true;
    } else if (depth == 0) {
      return false;
    }
  }
  return root_done;
}

void omml_write_equation(std::string& out, std::string_view linear, bool display, const Math& math,
                         std::optional<Rgb> color) {
  std::optional<Rgb> kept_color;
  if (!math.omml.empty()) {
    if (auto kept = omml_read_first_math(math.omml, kept_options()); kept && *kept) kept_color = (*kept)->take_common_color();
  }
  const Math* use = &math;
  Math copy;
  if (kept_color != color) {
    copy = math;
    copy.omml.clear();
    if (copy.nodes.empty()) copy.nodes = unicodemath_read(linear);
    if (color) math_fill_color(copy.nodes, *color);
    use = &copy;
  }
  if (display) {
    out += "<m:oMathPara>";
    if (use->jc != Jc::centerGroup) {
      static constexpr std::string_view jc[] = {"", "center", "left", "right"};
      out += "<m:oMathParaPr>";
      put_val(out, "m:jc", jc[static_cast<int>(use->jc)]);
      out += "</m:oMathParaPr>";
    }
  }
  if (omml_is_kept_omath(use->omml)) {
    out += use->omml;
  } else {
    out += "<m:oMath>";
    if (!use->nodes.empty()) omml_write(out, use->nodes, 0);
    else omml_write(out, unicodemath_read(linear), 0);
    out += "</m:oMath>";
  }
  if (display) out += "</m:oMathPara>";
}

std::optional<Math> omml_number_rows(const Math& math, bool display, uint32_t& counter) {
  if (!display || math.nodes.size() != 1) return std::nullopt;
  const MEqArr* arr = math.nodes[0].get_if<MEqArr>();
  if (!arr) return std::nullopt;
  MEqArr out = *arr;
  bool any = false;
  for (MList& row : out.rows) {
    if (has_number_mark(row) && counter != UINT32_MAX) ++counter;
    // The first "#" of the row's runs must end its run, and that run must end the row.
    for (std::size_t i = 0; i < row.size(); ++i) {
      const MRun* r = row[i].get_if<MRun>();
      if (!r) continue;
      auto at = r->text.find('#');
      if (at == std::string::npos) continue;
      if (at + 1 == r->text.size() && i + 1 == row.size()) {
        MDelim d;
        d.beg = U'(';
        d.end = U')';
        d.sep.reset();
        d.elems = {{mrun_text(std::to_string(counter))}};
        row.emplace_back(std::move(d));
        any = true;
      }
      break;
    }
  }
  if (!any) return std::nullopt;
  Math m;
  m.nodes.emplace_back(std::move(out));
  m.jc = math.jc;
  m.linear = math.linear;
  return m;
}

void omml_write_math_pr(std::string& out, const MathProps& p) {
  static constexpr std::string_view bin[] = {"before", "after", "repeat"};
  static constexpr std::string_view sub[] = {"--", "-+", "+-"};
  out += "<m:mathPr>";
  put_val(out, "m:brkBin", bin[static_cast<int>(p.brkBin)]);
  put_val(out, "m:brkBinSub", sub[static_cast<int>(p.brkBinSub)]);
  if (p.wrapRight) {
    out += "<m:wrapRight/>";
  } else {
    double indent = std::isfinite(p.wrapIndent) ? std::clamp(static_cast<double>(p.wrapIndent), 0.0, 1584.0) : 72.0;
    put_val(out, "m:wrapIndent", std::to_string(static_cast<long>(std::round(indent * 20))));
  }
  out += "</m:mathPr>";
}

}  // namespace loom::math
