// The Office Math reader's runs: their text (symbol fonts translated) and their math,
// WordprocessingML and DrawingML properties.

#include <cmath>

#include "loom/math/color.hpp"
#include "omml_reader.hpp"

namespace loom::math::omml {

namespace {

struct Piece {
  enum Kind : uint8_t { text, literal, sym } kind = text;
  std::string s;            // text, literal
  char32_t code = 0;        // sym
  std::optional<std::string> font;  // sym: its own font
};

void apply_wprops(MRun& run, const Props& p) {
  if (auto v = p.val(E::w_sz, "w:val")) {
    if (auto d = parse_double(uni::trim(*v))) {
      double pt = *d / 2;
      if (std::isfinite(pt) && pt >= 1 && pt <= 1638) run.size = static_cast<float>(pt);
    }
  }
  if (auto v = p.val(E::w_color, "w:val"))
    if (auto c = parse_hex_rgb(*v)) run.color = c;
  if (!run.nor) return;
  if (const Attrs* f = p.get(E::w_rFonts)) {
    auto name = attr(*f, "w:ascii");
    if (!name) name = attr(*f, "w:hAnsi");
    if (name && !symbol_font_by_name(*name)) run.font = std::string(*name);
  }
  const Attrs* b = p.get(E::w_b);
  const Attrs* i = p.get(E::w_i);
  bool bv = b && onoff_text(attr(*b, "w:val"));
  bool iv = i && onoff_text(attr(*i, "w:val"));
  if (b && i) {
    if (bv || iv) run.sty = bv && iv ? Sty::boldItalic : bv ? Sty::bold : Sty::italic;
  } else if (b && bv) {
    run.sty = Sty::bold;
  } else if (i && iv) {
    run.sty = Sty::italic;
  }
}

std::optional<bool> xml_bool(std::optional<std::string_view> v) {
  if (!v) return std::nullopt;
  std::string_view t = uni::trim(*v);
  if (t == "1" || t == "t" || t == "on" || t == "true") return true;
  if (t == "0" || t == "f" || t == "off" || t == "false") return false;
  return std::nullopt;
}

struct DrawingProps {
  Attrs self;
  std::optional<std::string> fill;
  std::optional<std::string> latin;
};
void apply_aprops(MRun& run, const DrawingProps& a) {
  if (auto sz = exact_attr(a.self, "sz"))
    if (auto v = parse_unsigned(*sz); v && *v >= 100 && *v <= 400000) run.size = static_cast<float>(*v) / 100.0f;
  if (a.fill)
    if (auto c = parse_hex_rgb(*a.fill)) run.color = c;
  if (!run.nor) return;
  if (a.latin && !a.latin->empty()) run.font = *a.latin;
  auto b = xml_bool(exact_attr(a.self, "b"));
  auto i = xml_bool(exact_attr(a.self, "i"));
  if (!b && !i) return;
  bool bb = b.value_or(false), ii = i.value_or(false);
  run.sty = bb && ii ? Sty::boldItalic : bb ? Sty::bold : ii ? Sty::italic : Sty::plain;
}

}  // namespace

void Reader::run(bool math, MList& out) {
  std::vector<Piece> pieces;
  Props mprops, wprops;
  bool have_m = false, have_w = false, have_a = false;
  DrawingProps aprops;
  children([&](E id) {
    switch (id) {
      case E::m_t: case E::w_t: pieces.push_back(Piece{Piece::text, text(), 0, {}}); return;
      case E::w_tab: pieces.push_back(Piece{Piece::literal, "\t", 0, {}}); return skip();
      case E::w_noBreakHyphen: pieces.push_back(Piece{Piece::literal, "\u2011", 0, {}}); return skip();
      case E::w_sym: {
        Attrs a = take_attrs();
        skip();
        auto ch = attr(a, "w:char");
        if (!ch) return;
        std::string_view t = uni::trim(*ch);
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        uint32_t code = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), code, 16);
        if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return;
        if (code < 0x20 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return;
        Piece s{Piece::sym, {}, 0, {}};
        s.code = code;
        if (auto f = attr(a, "w:font")) s.font = std::string(*f);
        pieces.push_back(std::move(s));
        return;
      }
      case E::m_rPr:
        if (!have_m && math) {
          have_m = true;
          mprops = props();
          return;
        }
        return skip();
      case E::w_rPr:
        if (!have_w) {
          have_w = true;
          wprops = props();
          return;
        }
        return skip();
      case E::a_rPr:
        if (!have_a && math) {
          have_a = true;
          aprops.self = take_attrs();
          children([&](E c) {
            if (c == E::a_solidFill && !aprops.fill) {
              bool got = false;
              children([&](E g) {
                if (g == E::a_srgbClr && !got) {
                  got = true;
                  if (auto v = exact_attr(event().attributes, "val")) aprops.fill = std::string(*v);
                }
                skip();
              });
              return;
            }
            if (c == E::a_latin && !aprops.latin) {
              if (auto v = exact_attr(event().attributes, "typeface")) aprops.latin = std::string(*v);
            }
            skip();
          });
          return;
        }
        return skip();
      default: return skip();
    }
  });
  if (error) return;

  // The run font translates symbol-font codes.
  std::optional<std::string_view> run_font;
  if (const Attrs* f = wprops.get(E::w_rFonts)) {
    run_font = attr(*f, "w:ascii");
    if (!run_font) run_font = attr(*f, "w:hAnsi");
  }
  const SymbolTable* table = run_font ? symbol_font_table(*run_font) : nullptr;
  std::string text;
  for (Piece& p : pieces) {
    switch (p.kind) {
      case Piece::text:
        if (table) text += symbol_text_to_unicode(*run_font, p.s);
        else text += p.s;
        break;
      case Piece::literal: text += p.s; break;
      case Piece::sym: {
        std::optional<char32_t> c;
        if (p.font) c = symbol_char_to_unicode(*p.font, p.code);
        else if (run_font) c = symbol_char_to_unicode(*run_font, p.code);
        uni::append(text, c.value_or(p.code));
        break;
      }
    }
  }
  if (text.empty()) return;

  MRun r;
  r.text = std::move(text);
  if (!math) {
    r.nor = true;
    r.sty = Sty::plain;
    if (have_w) apply_wprops(r, wprops);
    out.emplace_back(std::move(r));
    return;
  }
  if (auto s = mprops.val(E::m_sty)) {
    if (*s == "p") r.sty = Sty::plain;
    else if (*s == "b") r.sty = Sty::bold;
    else if (*s == "i") r.sty = Sty::italic;
    else if (*s == "bi") r.sty = Sty::boldItalic;
  }
  if (auto s = mprops.val(E::m_scr)) {
    if (*s == "script") r.scr = Scr::script;
    else if (*s == "fraktur") r.scr = Scr::fraktur;
    else if (*s == "double-struck") r.scr = Scr::doubleStruck;
    else if (*s == "sans-serif") r.scr = Scr::sansSerif;
    else if (*s == "monospace") r.scr = Scr::monospace;
  }
  r.nor = mprops.onoff(E::m_nor, false);
  r.lit = mprops.onoff(E::m_lit, false);
  if (const Attrs* b = mprops.get(E::m_brk)) {
    uint64_t v = 0;
    if (auto a = attr(*b, "m:alnAt"))
      if (auto n = parse_unsigned(*a)) v = std::min<uint64_t>(*n, 255);
    r.brk = static_cast<uint8_t>(v);
  }
  if (have_w) apply_wprops(r, wprops);
  else if (have_a) apply_aprops(r, aprops);
  out.emplace_back(std::move(r));
}

}  // namespace loom::math::omml
