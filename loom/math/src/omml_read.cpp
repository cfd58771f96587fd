// The Office Math reader: a recursive descent over pull-reader events, one function per element
// kind. Each function is entered right after its element's Start event and returns after its End.

#include <cmath>

#include "loom/math/omml.hpp"
#include "omml_reader.hpp"

namespace loom::math {

namespace omml {

// Reads a structure of one property container and the named arguments; `args` maps each
// argument name to its slot.
struct ArgSlot {
  E name;
  MList* slot;
  bool seen = false;
};
template <std::size_t N>
Props structure(Reader& rd, uint32_t nesting, E container, ArgSlot (&&args)[N]) {
  Props p;
  bool have_props = false;
  rd.children([&](E id) {
    if (id == container && !have_props) {
      have_props = true;
      p = rd.props();
      return;
    }
    for (ArgSlot& a : args)
      if (a.name == id) return rd.arg(nesting, *a.slot, a.seen);
    rd.skip();
  });
  return p;
}

void Reader::delim(uint32_t nesting, MList& out) {
  MDelim d;
  Props p;
  bool have_props = false;
  children([&](E id) {
    if (id == E::m_dPr && !have_props) {
      have_props = true;
      p = props();
    } else if (id == E::m_e) {
      MList& el = d.elems.emplace_back();
      if (nesting + 1 <= kMaxNesting) list(nesting + 1, el);
      else skip();
    } else {
      skip();
    }
  });
  auto ch = [&](E id, char32_t dflt) -> std::optional<char32_t> {
    auto c = p.chr(id);
    if (!c.present) return dflt;
    return c.value ? std::optional<char32_t>(c.value) : std::nullopt;
  };
  d.beg = ch(E::m_begChr, U'(');
  d.end = ch(E::m_endChr, U')');
  d.sep = ch(E::m_sepChr, U'|');
  d.grow = p.onoff(E::m_grow, true);
  d.shp_match = p.val(E::m_shp) == std::optional<std::string_view>("match");
  if (d.elems.empty()) d.elems.emplace_back();
  out.emplace_back(std::move(d));
}

void Reader::matrix(uint32_t nesting, MList& out) {
  MMatrix m;
  bool have_props = false;
  children([&](E id) {
    if (id == E::m_mPr && !have_props) {
      have_props = true;
      bool have_mcs = false;
      children([&](E c) {
        if (c != E::m_mcs || have_mcs) return skip();
        have_mcs = true;
        children([&](E mc) {
          if (mc != E::m_mc) return skip();
          Props jc;
          bool have_pr = false;
          children([&](E pr) {
            if (pr == E::m_mcPr && !have_pr) {
              have_pr = true;
              jc = props();
            } else {
              skip();
            }
          });
          ColJc j = ColJc::center;
          if (auto v = jc.val(E::m_mcJc)) j = *v == "right" ? ColJc::right : *v == "left" ? ColJc::left : ColJc::center;
          uint64_t count = 1;
          if (auto v = jc.val(E::m_count))
            if (auto n = parse_unsigned(*v); n && *n > 0) count = std::min<uint64_t>(*n, 64);
          for (uint64_t k = 0; k < count && m.col_jc.size() < kMaxColumnJc; ++k) m.col_jc.push_back(j);
        });
      });
      return;
    }
    if (id != E::m_mr || m.rows.size() >= kMaxMatrixRows) return skip();
    auto& row = m.rows.emplace_back();
    children([&](E c) {
      if (c != E::m_e || row.size() >= kMaxMatrixCells) return skip();
      MList& cell = row.emplace_back();
      if (nesting + 1 <= kMaxNesting) list(nesting + 1, cell);
      else skip();
    });
  });
  out.emplace_back(std::move(m));
}

void Reader::node(E id, uint32_t nesting, MList& out) {
  switch (id) {
    case E::m_r: return run(true, out);
    case E::w_r: return run(false, out);
    case E::m_f: {
      MFrac f;
      Props p = structure(*this, nesting, E::m_fPr, {{E::m_num, &f.num}, {E::m_den, &f.den}});
      if (auto t = p.val(E::m_type)) {
        if (*t == "skw") f.kind = FracKind::skewed;
        else if (*t == "lin") f.kind = FracKind::linear;
        else if (*t == "noBar") f.kind = FracKind::noBar;
      }
      out.emplace_back(std::move(f));
      return;
    }
    case E::m_sSup: case E::m_sSub: case E::m_sSubSup: case E::m_sPre: {
      MScript s;
      s.kind = id == E::m_sSup ? ScriptKind::sup : id == E::m_sSub ? ScriptKind::sub
             : id == E::m_sSubSup ? ScriptKind::subSup : ScriptKind::pre;
      const E pr = E::count_;  // script properties hold nothing this reader keeps
      if (s.kind == ScriptKind::sup)
        structure(*this, nesting, pr, {{E::m_e, &s.base}, {E::m_sup, &s.sup}});
      else if (s.kind == ScriptKind::sub)
        structure(*this, nesting, pr, {{E::m_e, &s.base}, {E::m_sub, &s.sub}});
      else
        structure(*this, nesting, pr, {{E::m_e, &s.base}, {E::m_sub, &s.sub}, {E::m_sup, &s.sup}});
      out.emplace_back(std::move(s));
      return;
    }
    case E::m_rad: {
      MRad r;
      Props p = structure(*this, nesting, E::m_radPr, {{E::m_deg, &r.deg}, {E::m_e, &r.e}});
      r.deg_hide = p.onoff(E::m_degHide, false);
      out.emplace_back(std::move(r));
      return;
    }
    case E::m_nary: {
      MNary n;
      Props p = structure(*this, nesting, E::m_naryPr, {{E::m_sub, &n.sub}, {E::m_sup, &n.sup}, {E::m_e, &n.e}});
      auto c = p.chr(E::m_chr);
      n.chr = c.value ? c.value : U'\u222B';
      if (auto l = p.val(E::m_limLoc)) {
        if (*l == "undOvr") n.lim_loc = LimLoc::undOvr;
        else if (*l == "subSup") n.lim_loc = LimLoc::subSup;
      }
      n.grow = p.onoff(E::m_grow, false);
      n.sub_hide = p.onoff(E::m_subHide, false);
      n.sup_hide = p.onoff(E::m_supHide, false);
      out.emplace_back(std::move(n));
      return;
    }
    case E::m_d: return delim(nesting, out);
    case E::m_func: {
      MFunc f;
      structure(*this, nesting, E::count_, {{E::m_fName, &f.name}, {E::m_e, &f.e}});
      out.emplace_back(std::move(f));
      return;
    }
    case E::m_limLow: case E::m_limUpp: {
      MLim l;
      l.upper = id == E::m_limUpp;
      structure(*this, nesting, E::count_, {{E::m_e, &l.e}, {E::m_lim, &l.lim}});
      out.emplace_back(std::move(l));
      return;
    }
    case E::m_acc: {
      MAcc a;
      Props p = structure(*this, nesting, E::m_accPr, {{E::m_e, &a.e}});
      auto c = p.chr(E::m_chr);
      a.chr = c.value ? c.value : U'\u0302';
      out.emplace_back(std::move(a));
      return;
    }
    case E::m_bar: {
      MBar b;
      Props p = structure(*this, nesting, E::m_barPr, {{E::m_e, &b.e}});
      b.top = p.val(E::m_pos) == std::optional<std::string_view>("top");
      out.emplace_back(std::move(b));
      return;
    }
    case E::m_borderBox: {
      MBorderBox b;
      Props p = structure(*this, nesting, E::m_borderBoxPr, {{E::m_e, &b.e}});
      b.hide = {p.onoff(E::m_hideTop, false), p.onoff(E::m_hideBot, false), p.onoff(E::m_hideLeft, false),
                p.onoff(E::m_hideRight, false)};
      b.strike = {p.onoff(E::m_strikeH, false), p.onoff(E::m_strikeV, false), p.onoff(E::m_strikeBLTR, false),
                  p.onoff(E::m_strikeTLBR, false)};
      out.emplace_back(std::move(b));
      return;
    }
    case E::m_box: {
      MBoxed b;
      structure(*this, nesting, E::count_, {{E::m_e, &b.e}});
      out.emplace_back(std::move(b));
      return;
    }
    case E::m_groupChr: {
      MGroupChr g;
      Props p = structure(*this, nesting, E::m_groupChrPr, {{E::m_e, &g.e}});
      auto c = p.chr(E::m_chr);
      g.chr = c.value ? c.value : U'\u23DF';
      g.top = p.val(E::m_pos) == std::optional<std::string_view>("top");
      out.emplace_back(std::move(g));
      return;
    }
    case E::m_eqArr: {
      MEqArr a;
      children([&](E c) {
        if (c != E::m_e) return skip();
        MList& row = a.rows.emplace_back();
        if (nesting + 1 <= kMaxNesting) list(nesting + 1, row);
        else skip();
      });
      out.emplace_back(std::move(a));
      return;
    }
    case E::m_m: return matrix(nesting, out);
    case E::m_phant: {
      MPhant ph;
      Props p = structure(*this, nesting, E::m_phantPr, {{E::m_e, &ph.e}});
      ph.show = p.onoff(E::m_show, true);
      ph.zero_wid = p.onoff(E::m_zeroWid, false);
      ph.zero_asc = p.onoff(E::m_zeroAsc, false);
      ph.zero_desc = p.onoff(E::m_zeroDesc, false);
      out.emplace_back(std::move(ph));
      return;
    }
    case E::m_oMath: case E::w_ins: case E::w_moveTo: case E::w_dir: case E::w_bdo: case E::w_smartTag:
    case E::w_customXml: case E::w_hyperlink: case E::w_fldSimple:
      return transparent(nesting, out);
    case E::w_sdt: {
      if (nesting > kMaxNesting) return skip();
      bool seen = false;
      children([&](E c) {
        if (c == E::w_sdtContent && !seen) {
          seen = true;
          list(nesting + 1, out);
        } else {
          skip();
        }
      });
      return;
    }
    case E::mc_AlternateContent: {
      if (nesting > kMaxNesting) return skip();
      MList choice, fallback;
      bool have_choice = false, have_fallback = false;
      children([&](E c) {
        if (c == E::mc_Choice && !have_choice) {
          have_choice = true;
          list(nesting + 1, choice);
        } else if (c == E::mc_Fallback && !have_fallback) {
          have_fallback = true;
          list(nesting + 1, fallback);
        } else {
          skip();
        }
      });
      MList& use = have_choice ? choice : fallback;
      for (MNode& n : use) out.push_back(std::move(n));
      return;
    }
    default: return skip();
  }
}

Jc para_jc(const Props& p) {
  auto v = p.val(E::m_jc);
  if (!v) return Jc::centerGroup;
  if (*v == "left") return Jc::left;
  if (*v == "right") return Jc::right;
  if (*v == "center") return Jc::center;
  return Jc::centerGroup;
}

// A length in twentieths of a point or with a unit, in points.
std::optional<float> parse_length(std::string_view text) {
  std::string_view t = uni::trim(text);
  if (t.empty() || t.size() > 40) return std::nullopt;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  while (i < t.size() && (uni::is_ascii_digit(t[i]) || t[i] == '.')) ++i;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    std::size_t k = j;
    while (k < t.size() && uni::is_ascii_digit(t[k])) ++k;
    if (k > j) i = k;
  }
  auto num = parse_double(t.substr(0, i));
  if (!num) return std::nullopt;
  std::string unit(uni::trim(t.substr(i)));
  for (char& c : unit) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  double v = *num;
  if (unit.empty()) v /= 20;
  else if (unit == "pt") {}
  else if (unit == "in") v *= 72;
  else if (unit == "cm") v *= 72 / 2.54;
  else if (unit == "mm") v *= 72 / 25.4;
  else if (unit == "pc" || unit == "pi") v *= 12;
  else if (unit == "px") v *= 0.75;
  else if (unit == "emu") v /= 12700;
  else return std::nullopt;
  float f = static_cast<float>(v);
  if (!std::isfinite(f)) return std::nullopt;
  return f;
}

MathProps math_props(const Props& p) {
  MathProps m;
  if (auto v = p.val(E::m_brkBin)) m.brkBin = *v == "repeat" ? BrkBin::repeat : *v == "after" ? BrkBin::after : BrkBin::before;
  if (auto v = p.val(E::m_brkBinSub))
    m.brkBinSub = *v == "-+" ? BrkBinSub::minusPlus : *v == "+-" ? BrkBinSub::plusMinus : BrkBinSub::minusMinus;
  m.wrapIndent = 72;
  if (auto v = p.val(E::m_wrapIndent))
    if (auto len = parse_length(*v); len && *len >= 0) m.wrapIndent = std::min(*len, 1584.0f);
  m.wrapRight = p.onoff(E::m_wrapRight, false);
  return m;
}

Math read_math_at(Reader& rd, Jc jc);

// The equations of an m:oMathPara; its properties may stand anywhere among them.
std::vector<Math> read_para(Reader& rd) {
  std::vector<Math> out;
  Jc jc = Jc::centerGroup;
  bool have_pr = false;
  rd.children([&](E c) {
    if (c == E::m_oMathParaPr && !have_pr) {
      have_pr = true;
      jc = para_jc(rd.props());
    } else if (c == E::m_oMath) {
      out.push_back(read_math_at(rd, Jc::centerGroup));
    } else {
      rd.skip();
    }
  });
  for (Math& m : out) m.jc = jc;
  return out;
}

Math read_math_at(Reader& rd, Jc jc) {
  const uint64_t start = rd.pull().event_start();
  Math m;
  m.jc = jc;
  rd.list(0, m.nodes);
  if (rd.error) return m;
  m.nodes = math_merge_runs(std::move(m.nodes));
  math_clip_depth(m.nodes);  // the kept XML below still holds what lay deeper
  const uint64_t end = rd.pull().event_end();
  std::string_view all = rd.pull().text();
  if (start <= end && end <= all.size()) m.omml.assign(all.substr(start, end - start));
  return m;
}

}  // namespace omml

using omml::E;
using omml::Reader;
using omml::XmlEventKind;

xml::XmlReadOptions omml_default_options() {
  xml::XmlReadOptions o;
  // Word nests equations inside runs, paragraphs, tables and content controls: room for 64
  // equation levels (two elements each) under a deep document.
  o.max_depth = 512;
  return o;
}

Result<Math, xml::XmlError> omml_read_math(xml::XmlPullReader& reader, Jc jc) {
  Reader rd(reader);
  Math m = read_math_at(rd, jc);
  if (rd.error) return loom::fail(std::move(*rd.error));
  return m;
}

Result<std::optional<Math>, xml::XmlError> omml_read_first_math(std::string_view text,
                                                                const xml::XmlReadOptions& options) {
  if (text.size() > options.max_bytes) return loom::fail(xml::XmlError::limit_exceeded(xml::XmlErrorKind::TooLarge, options.max_bytes));
  xml::XmlPullReader pull(options, text);
  Reader rd(pull);
  while (rd.next()) {
    if (rd.event().kind == XmlEventKind::Start && rd.event().name == "m:oMath") {
      Math m = read_math_at(rd, Jc::centerGroup);
      if (rd.error) break;
      return std::optional<Math>(std::move(m));
    }
  }
  if (rd.error) return loom::fail(std::move(*rd.error));
  return std::optional<Math>();
}

Result<std::vector<OmmlEquation>, xml::XmlError> omml_read_part(std::string_view text,
                                                               const xml::XmlReadOptions& options) {
  if (text.size() > options.max_bytes) return loom::fail(xml::XmlError::limit_exceeded(xml::XmlErrorKind::TooLarge, options.max_bytes));
  xml::XmlPullReader pull(options, text);
  pull.set_report_end_names(false);
  Reader rd(pull);
  std::vector<OmmlEquation> out;
  while (rd.next()) {
    if (rd.event().kind != XmlEventKind::Start) continue;
    E id = omml::element_id(rd.event().name);
    if (id == E::m_oMath) {
      out.push_back({read_math_at(rd, Jc::centerGroup), false});
    } else if (id == E::m_oMathPara) {
      for (Math& m : read_para(rd)) out.push_back({std::move(m), true});
    }
    if (rd.error) break;
  }
  if (rd.error) return loom::fail(std::move(*rd.error));
  return out;
}

Result<std::vector<Math>, xml::XmlError> omml_read_para(xml::XmlPullReader& reader) {
  Reader rd(reader);
  std::vector<Math> out = read_para(rd);
  if (rd.error) return loom::fail(std::move(*rd.error));
  return out;
}

Result<MathProps, xml::XmlError> omml_read_math_props(xml::XmlPullReader& reader) {
  Reader rd(reader);
  MathProps p = math_props(rd.props());
  if (rd.error) return loom::fail(std::move(*rd.error));
  return p;
}

Result<MathProps, xml::XmlError> omml_read_math_props(std::string_view text) {
  xml::XmlPullReader pull(omml_default_options(), text);
  Reader rd(pull);
  while (rd.next()) {
    if (rd.event().kind == XmlEventKind::Start && rd.event().name == "m:mathPr") return math_props(rd.props());
  }
  if (rd.error) return loom::fail(std::move(*rd.error));
  return MathProps{};
}

}  // namespace loom::math
