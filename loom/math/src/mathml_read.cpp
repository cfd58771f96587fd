// The MathML reader: an element tree converted into equation nodes, then into linear text.

#include <algorithm>

#include "char_classes.hpp"
#include "loom/math/latex.hpp"
#include "loom/math/linear.hpp"
#include "loom/math/mathml.hpp"
#include "loom/xml/pull_reader.hpp"
#include "unicode.hpp"

namespace loom::math {

namespace {

constexpr uint32_t kMaxDepth = 64;
constexpr uint32_t kBudget = 20000;
constexpr std::size_t kMaxTableRows = 256;
constexpr std::size_t kMaxTableCells = 256;

using Node = MathXmlNode;
using Elems = std::vector<const Node*>;

std::string_view local(const Node& n) {
  std::string_view s = n.name;
  auto c = s.rfind(':');
  return c == std::string_view::npos ? s : s.substr(c + 1);
}
std::optional<std::string_view> attr(const Node& n, std::string_view name) {
  for (const auto& [k, v] : n.attributes)
    if (k == name) return std::string_view(v);
  return std::nullopt;
}
Elems elements(const Node& n) {
  Elems out;
  for (const Node& c : n.children)
    if (!c.is_text) out.push_back(&c);
  return out;
}
void text_into(const Node& n, std::string& out, uint32_t level) {
  for (const Node& c : n.children) {
    if (c.is_text) out += c.text;
    else if (level < 64) text_into(c, out, level + 1);
  }
}
std::string text_content(const Node& n) {
  std::string s;
  text_into(n, s, 0);
  return s;
}
bool ascii_ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lo = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lo(a[i]) != lo(b[i])) return false;
  }
  return true;
}
std::string ascii_lower(std::string_view s) {
  std::string o(s);
  for (char& c : o) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return o;
}

// The one character of a list that is exactly one run of one trimmed character.
std::optional<char32_t> single_char(const MList& l) {
  if (l.size() != 1) return std::nullopt;
  const MRun* r = l[0].get_if<MRun>();
  if (!r) return std::nullopt;
  auto cs = uni::decode(uni::trim(r->text));
  if (cs.size() != 1) return std::nullopt;
  return cs[0];
}
bool is_word(const MList& l) {
  if (l.size() != 1) return false;
  const MRun* r = l[0].get_if<MRun>();
  if (!r) return false;
  auto cs = uni::decode(r->text);
  return cs.size() >= 2 && std::all_of(cs.begin(), cs.end(), [](char32_t c) { return uni::is_letter(c); });
}

std::optional<char32_t> accent_combining_char(char32_t c) {
  switch (c) {
    case 0x5E: case 0x2C6: case 0x302: return 0x302;
    case 0x60: return 0x300;
    case 0x7E: case 0x2DC: case 0x303: return 0x303;
    case 0xA8: case 0x308: return 0x308;
    case 0xAF: return 0x304;
    case 0xB4: return 0x301;
    case 0x2C7: return 0x30C;
    case 0x2D8: return 0x306;
    case 0x2D9: case 0x307: return 0x307;
    case 0x2DA: return 0x30A;
    case 0x203E: return 0x305;
    case 0x2190: return 0x20D6;
    case 0x2192: case 0x20D7: return 0x20D7;
    case 0x2194: return 0x20E1;
    case 0x21BC: return 0x20D0;
    case 0x21C0: return 0x20D1;
    default: return std::nullopt;
  }
}

bool zero_thickness(std::string_view v) {
  std::string_view t = uni::trim(v);
  if (ascii_ieq(t, "none")) return true;
  auto cs = uni::decode(t);
  while (!cs.empty()) {
    char32_t c = cs.back();
    if (uni::is_ascii_letter(c) || c == '%' || (c >= 170 && uni::is_alphabetic(c))) cs.pop_back();
    else break;
  }
  return uni::trim(uni::encode(cs)) == "0";
}

class Converter {
 public:
  uint32_t budget = kBudget;

  MList read(const Node& e, uint32_t depth);
  MList row(const Elems& es, uint32_t depth);
  MList child(const Elems& es, std::size_t i, uint32_t depth) {
    return i < es.size() ? read(*es[i], depth) : MList{};
  }
  MList children_row(const Node& e, uint32_t depth) { return row(elements(e), depth); }

 private:
  MList scripts(const Node& e, std::string_view name, uint32_t depth);
  MList under_over(const Node& e, std::string_view name, uint32_t depth);
  MList multiscripts(const Node& e, uint32_t depth);
  MList table(const Node& e, uint32_t depth);
  MList enclose(const Node& e, uint32_t depth);
  MList padded(const Node& e, uint32_t depth);
};

MList one(MNode n) {
  MList l;
  l.push_back(std::move(n));
  return l;
}

std::optional<char32_t> nary_base(const MList& base) {
  auto c = single_char(base);
  if (c && cls::is_nary(*c)) return c;
  return std::nullopt;
}

MList Converter::read(const Node& e, uint32_t depth) {
  if (depth > kMaxDepth || budget == 0) return {};
  --budget;
  std::string_view n = local(e);
  if (n == "mi" || n == "mn" || n == "mo" || n == "ms") {
    std::string text(uni::trim(text_content(e)));
    if (text.empty()) return {};
    MRun r;
    if (n == "mi" && attr(e, "mathvariant") == std::optional<std::string_view>("normal") && uni::length(text) == 1)
      r.sty = Sty::plain;
    r.text = std::move(text);
    return one(MNode(std::move(r)));
  }
  if (n == "mtext") {
    std::string text = text_content(e);
    if (uni::trim(text).empty()) return {};
    MRun r;
    r.text = std::move(text);
    r.nor = true;
    return one(MNode(std::move(r)));
  }
  Elems es = elements(e);
  if (n == "mfrac") {
    MFrac f;
    f.num = child(es, 0, depth + 1);
    f.den = child(es, 1, depth + 1);
    if (auto lt = attr(e, "linethickness"); lt && zero_thickness(*lt)) f.kind = FracKind::noBar;
    if (auto b = attr(e, "bevelled"); b && ascii_ieq(*b, "true")) f.kind = FracKind::skewed;
    return one(MNode(std::move(f)));
  }
  if (n == "msqrt") return one(MNode(MRad{{}, true, row(es, depth + 1)}));
  if (n == "mroot") {
    MRad r;
    r.e = child(es, 0, depth + 1);
    r.deg = child(es, 1, depth + 1);
    return one(MNode(std::move(r)));
  }
  if (n == "msub" || n == "msup" || n == "msubsup") return scripts(e, n, depth);
  if (n == "mover" || n == "munder" || n == "munderover") return under_over(e, n, depth);
  if (n == "mmultiscripts") return multiscripts(e, depth);
  if (n == "mtable") return table(e, depth);
  if (n == "menclose") return enclose(e, depth);
  if (n == "mfenced") {
    auto ch = [&](std::string_view name, char32_t dflt) -> std::optional<char32_t> {
      auto v = attr(e, name);
      if (!v) return dflt;
      std::string_view t = uni::trim(*v);
      if (t.empty()) return std::nullopt;
      return uni::first_char(t);
    };
    MDelim d;
    d.beg = ch("open", '(');
    d.end = ch("close", ')');
    d.sep = ch("separators", ',');
    d.grow = true;
    for (const Node* c : es) d.elems.push_back(read(*c, depth + 1));
    return one(MNode(std::move(d)));
  }
  if (n == "mpadded") return padded(e, depth);
  if (n == "mphantom") return one(MNode(MPhant{false, false, false, false, row(es, depth + 1)}));
  if (n == "semantics") return es.empty() ? MList{} : read(*es[0], depth + 1);
  if (n == "none" || n == "mspace" || n == "mprescripts" || n == "annotation" || n == "annotation-xml" ||
      n == "malignmark" || n == "maligngroup")
    return {};
  return row(es, depth + 1);
}

MList Converter::row(const Elems& es, uint32_t depth) {
  MList out;
  for (std::size_t i = 0; i < es.size(); ++i) {
    const Node& e = *es[i];
    if (local(e) == "mi" && i + 1 < es.size() && local(*es[i + 1]) != "mo") {
      std::string name(uni::trim(text_content(e)));
      if (is_math_function_name(name) && budget > 0 && depth <= kMaxDepth) {
        --budget;
        MRun r;
        r.text = std::move(name);
        r.sty = Sty::plain;
        MList arg = read(*es[i + 1], depth + 1);
        out.emplace_back(MFunc{one(MNode(std::move(r))), std::move(arg)});
        ++i;
        continue;
      }
    }
    MList got = read(e, depth);
    if (got.size() == 1 && i + 1 < es.size())
      if (MNary* nary = got[0].get_if<MNary>(); nary && nary->e.empty()) {
        nary->e = read(*es[i + 1], depth);
        ++i;
      }
    for (MNode& x : got) out.push_back(std::move(x));
  }
  return out;
}

MList Converter::scripts(const Node& e, std::string_view name, uint32_t depth) {
  Elems es = elements(e);
  MList base = child(es, 0, depth + 1);
  MList sub, sup;
  if (name == "msub") sub = child(es, 1, depth + 1);
  else if (name == "msup") sup = child(es, 1, depth + 1);
  else {
    sub = child(es, 1, depth + 1);
    sup = child(es, 2, depth + 1);
  }
  if (auto c = nary_base(base)) {
    MNary n;
    n.chr = *c;
    if (!cls::is_integral(*c)) n.lim_loc = LimLoc::subSup;
    n.sub_hide = sub.empty();
    n.sup_hide = sup.empty();
    n.sub = std::move(sub);
    n.sup = std::move(sup);
    return one(MNode(std::move(n)));
  }
  ScriptKind k = name == "msub" ? ScriptKind::sub : name == "msup" ? ScriptKind::sup : ScriptKind::subSup;
  return one(MNode(MScript{k, std::move(base), std::move(sub), std::move(sup)}));
}

MList Converter::under_over(const Node& e, std::string_view name, uint32_t depth) {
  Elems es = elements(e);
  MList base = child(es, 0, depth + 1);
  MList over, under;
  if (name == "mover") over = child(es, 1, depth + 1);
  else if (name == "munder") under = child(es, 1, depth + 1);
  else {
    under = child(es, 1, depth + 1);
    over = child(es, 2, depth + 1);
  }
  if (auto c = nary_base(base)) {
    MNary n;
    n.chr = *c;
    if (cls::is_integral(*c)) n.lim_loc = LimLoc::undOvr;
    n.sub_hide = under.empty();
    n.sup_hide = over.empty();
    n.sub = std::move(under);
    n.sup = std::move(over);
    return one(MNode(std::move(n)));
  }
  if (name == "munderover")
    return one(MNode(MLim{true, one(MNode(MLim{false, std::move(base), std::move(under)})), std::move(over)}));
  bool is_over = name == "mover";
  MList& script = is_over ? over : under;
  auto c = single_char(script);
  if (!c) return one(MNode(MLim{is_over, std::move(base), std::move(script)}));
  if (*c == '_' && !is_over) return one(MNode(MBar{false, std::move(base)}));
  if (*c == 0xAF || *c == 0x203E) return one(MNode(MBar{is_over, std::move(base)}));
  static constexpr char32_t arrows[] = {0x2190, 0x2192, 0x2194, 0x21D0, 0x21D2, 0x21D4,
                                        0x23B4, 0x23B5, 0x23DC, 0x23DD, 0x23DE, 0x23DF};
  if (std::find(std::begin(arrows), std::end(arrows), *c) != std::end(arrows) && !is_word(base))
    return one(MNode(MGroupChr{*c, is_over, std::move(base)}));
  if (is_over)
    if (auto acc = accent_combining_char(*c)) return one(MNode(MAcc{*acc, std::move(base)}));
  return one(MNode(MLim{is_over, std::move(base), std::move(script)}));
}

MList Converter::multiscripts(const Node& e, uint32_t depth) {
  Elems es = elements(e);
  if (es.empty()) return {};
  MList base = read(*es[0], depth + 1);
  auto at = [&](std::size_t i) -> MList {
    if (i >= es.size() || local(*es[i]) == "none") return {};
    return read(*es[i], depth + 1);
  };
  auto post = [&](MNode inner_or_base, bool wrap_node, MList base_list) -> MList {
    MList sub = at(1), sup = at(2);
    if (sub.empty() && sup.empty()) return wrap_node ? one(std::move(inner_or_base)) : base_list;
    ScriptKind k = !sub.empty() && !sup.empty() ? ScriptKind::subSup : !sub.empty() ? ScriptKind::sub : ScriptKind::sup;
    MList b = wrap_node ? one(std::move(inner_or_base)) : std::move(base_list);
    return one(MNode(MScript{k, std::move(b), std::move(sub), std::move(sup)}));
  };
  std::optional<std::size_t> pre;
  for (std::size_t i = 0; i < es.size(); ++i)
    if (local(*es[i]) == "mprescripts") {
      pre = i;
      break;
    }
  if (pre) {
    MNode prescript(MScript{ScriptKind::pre, std::move(base), at(*pre + 1), at(*pre + 2)});
    if (*pre <= 1) return one(std::move(prescript));
    return post(std::move(prescript), true, {});
  }
  return post(MNode(), false, std::move(base));
}

bool has_align_mark(const Node& n, int levels) {
  std::string_view l = local(n);
  if (l == "malignmark" || l == "maligngroup") return true;
  if (levels == 0) return false;
  for (const Node& c : n.children)
    if (!c.is_text && has_align_mark(c, levels - 1)) return true;
  return false;
}

MList Converter::table(const Node& e, uint32_t depth) {
  Elems es = elements(e);
  std::vector<std::vector<MList>> rows;
  const Node* first_row = nullptr;
  for (const Node* c : es) {
    if (rows.size() >= kMaxTableRows) break;
    std::string_view l = local(*c);
    if (l != "mtr" && l != "mlabeledtr") continue;
    if (!first_row) first_row = c;
    auto& row_cells = rows.emplace_back();
    for (const Node* cell : elements(*c)) {
      if (row_cells.size() >= kMaxTableCells) break;
      if (local(*cell) != "mtd") continue;
      row_cells.push_back(row(elements(*cell), depth + 1));
    }
  }
  if (rows.empty()) return {};
  bool candidate = false;
  if (auto d = attr(e, "displaystyle"); d && uni::trim(*d) == "true") candidate = true;
  for (const Node* c : es) {
    if (local(*c) == "mlabeledtr" || has_align_mark(*c, 4)) candidate = true;
  }
  bool single = std::all_of(rows.begin(), rows.end(), [](const auto& r) { return r.size() <= 1; });
  if (candidate && single) {
    MEqArr a;
    for (auto& r : rows) a.rows.push_back(r.empty() ? MList{} : std::move(r[0]));
    return one(MNode(std::move(a)));
  }
  MMatrix m;
  m.rows = std::move(rows);
  std::vector<ColJc> jc;
  if (auto ca = attr(e, "columnalign")) {
    std::string_view s = *ca;
    std::size_t i = 0;
    auto cs = uni::decode(s);
    std::string word;
    auto flush = [&] {
      if (word.empty()) return;
      jc.push_back(word == "left" ? ColJc::left : word == "right" ? ColJc::right : ColJc::center);
      word.clear();
    };
    for (; i < cs.size(); ++i) {
      if (uni::is_white_space(cs[i])) flush();
      else uni::append(word, cs[i]);
    }
    flush();
  }
  if (jc.empty() && first_row) {
    for (const Node* cell : elements(*first_row)) {
      if (local(*cell) != "mtd") continue;
      auto a = attr(*cell, "columnalign");
      jc.push_back(a == std::optional<std::string_view>("left")    ? ColJc::left
                   : a == std::optional<std::string_view>("right") ? ColJc::right
                                                                   : ColJc::center);
    }
    if (std::all_of(jc.begin(), jc.end(), [](ColJc j) { return j == ColJc::center; })) jc.clear();
  }
  m.col_jc = std::move(jc);
  return one(MNode(std::move(m)));
}

MList Converter::enclose(const Node& e, uint32_t depth) {
  std::string_view notation = attr(e, "notation").value_or("longdiv");
  std::vector<std::string> tokens;
  {
    std::string word;
    for (char32_t c : uni::decode(notation)) {
      if (uni::is_white_space(c)) {
        if (!word.empty()) tokens.push_back(std::move(word));
        word.clear();
      } else {
        uni::append(word, c);
      }
    }
    if (!word.empty()) tokens.push_back(std::move(word));
  }
  auto has = [&](std::string_view n) {
    return std::any_of(tokens.begin(), tokens.end(), [&](const std::string& t) { return ascii_ieq(t, n); });
  };
  Elems es = elements(e);
  if (has("radical")) return one(MNode(MRad{{}, true, row(es, depth + 1)}));
  bool boxed = has("box") || has("roundedbox") || has("circle");
  bool top = has("top") || has("actuarial"), right = has("right") || has("actuarial");
  bool bottom = has("bottom"), left = has("left");
  bool horizontal = has("horizontalstrike"), vertical = has("verticalstrike");
  bool rising = has("updiagonalstrike") || has("cross"), falling = has("downdiagonalstrike") || has("cross");
  bool side = boxed || top || right || bottom || left;
  bool strike = horizontal || vertical || rising || falling;
  MList content = row(es, depth + 1);
  if (!side && !strike) return content;
  MBorderBox b;
  b.e = std::move(content);
  b.strike = {horizontal, vertical, rising, falling};
  if (boxed) b.hide = {false, false, false, false};
  else if (side) b.hide = {!top, !bottom, !left, !right};
  else b.hide = {true, true, true, true};
  return one(MNode(std::move(b)));
}

MList Converter::padded(const Node& e, uint32_t depth) {
  auto zero = [&](std::string_view name) {
    auto v = attr(e, name);
    return v && uni::trim(*v) == "0";
  };
  bool w = zero("width"), h = zero("height"), d = zero("depth");
  MList content = row(elements(e), depth + 1);
  if (!w && !h && !d) return content;
  if (content.size() == 1)
    if (MPhant* p = content[0].get_if<MPhant>()) return one(MNode(MPhant{p->show, w, h, d, std::move(p->e)}));
  return one(MNode(MPhant{true, w, h, d, std::move(content)}));
}

std::string strip_controls(std::string_view s) {
  std::string out;
  for (char32_t c : uni::decode(s))
    if (!uni::is_control(c)) uni::append(out, c);
  return out;
}

const Node* find_annotation(const Node& semantics, bool tex) {
  for (const Node* c : elements(semantics)) {
    if (local(*c) != "annotation") continue;
    auto enc = attr(*c, "encoding");
    if (!enc) continue;
    std::string lower = ascii_lower(*enc);
    if (tex ? lower.find("tex") != std::string::npos : lower == "application/x-unicodemath") return c;
  }
  return nullptr;
}

}  // namespace

MList mathml_read_math(const MathXmlNode& element) {
  Converter c;
  MList nodes = math_merge_runs(c.row(elements(element), 0));
  math_clip_depth(nodes);
  return nodes;
}

std::optional<std::pair<std::string, bool>> mathml_to_unicodemath(const MathXmlNode& math) {
  bool display = false;
  if (auto d = attr(math, "display"); d && ascii_ieq(*d, "block")) display = true;
  else if (auto m = attr(math, "mode"); m && ascii_ieq(*m, "display")) display = true;
  const Node* semantics = nullptr;
  for (const Node* c : elements(math))
    if (local(*c) == "semantics") {
      semantics = c;
      break;
    }
  std::string text;
  if (semantics) {
    bool done = false;
    if (const Node* a = find_annotation(*semantics, false)) {
      std::string t = text_content(*a);
      if (!uni::trim(t).empty()) {
        text = std::move(t);
        done = true;
      }
    }
    if (!done) {
      MList l = mathml_read_math(math);
      if (!l.empty()) {
        text = unicodemath_string(l);
      } else if (const Node* a = find_annotation(*semantics, true)) {
        std::string t = text_content(*a);
        if (!uni::trim(t).empty()) text = unicodemath_string(latex_math_nodes(t));
      }
    }
  } else {
    text = unicodemath_string(mathml_read_math(math));
  }
  std::string clean(uni::trim(strip_controls(text)));
  if (clean.empty()) return std::nullopt;
  return std::make_pair(std::move(clean), display);
}

Result<MathXmlNode, xml::XmlError> mathml_parse(std::string_view text, const xml::XmlReadOptions& options) {
  if (text.size() > options.max_bytes)
    return loom::fail(xml::XmlError::limit_exceeded(xml::XmlErrorKind::TooLarge, options.max_bytes));
  xml::XmlPullReader pull(options, text);
  pull.set_report_end_names(false);
  xml::XmlEvent ev;
  MathXmlNode root;
  std::vector<MathXmlNode*> stack;
  uint64_t nodes = 0;
  while (true) {
    auto more = pull.next_into(ev);
    if (!more) return loom::fail(more.error());
    if (!*more) break;
    if (ev.kind == xml::XmlEventKind::Start) {
      if (++nodes > options.max_nodes) return loom::fail(xml::XmlError::limit_exceeded(xml::XmlErrorKind::TooManyNodes, options.max_nodes));
      MathXmlNode* n;
      if (stack.empty()) {
        n = &root;
      } else {
        n = &stack.back()->children.emplace_back();
      }
      n->name = ev.name;
      for (auto& a : ev.attributes) n->attributes.emplace_back(std::move(a.name), std::move(a.value));
      stack.push_back(n);
    } else if (ev.kind == xml::XmlEventKind::End) {
      if (stack.empty()) continue;
      stack.pop_back();
      if (stack.empty()) return root;
    } else if ((ev.kind == xml::XmlEventKind::Text || ev.kind == xml::XmlEventKind::CData) && !stack.empty()) {
      auto& kids = stack.back()->children;
      if (!kids.empty() && kids.back().is_text) {
        kids.back().text += ev.text;
      } else {
        if (++nodes > options.max_nodes) return loom::fail(xml::XmlError::limit_exceeded(xml::XmlErrorKind::TooManyNodes, options.max_nodes));
        MathXmlNode t;
        t.is_text = true;
        t.text = ev.text;
        kids.push_back(std::move(t));
      }
    }
  }
  if (stack.empty()) return loom::fail(xml::XmlError::no_root());
  return root;  // unclosed elements, read leniently
}

}  // namespace loom::math
