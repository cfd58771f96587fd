// The style sheet every new document starts with: the document defaults and 54 built-in
// paragraph, character and table styles, in a fixed order. Readers of stored sheets take missing
// keys from it and the heading commands copy headings out of it, so ids, names and values are
// fixed.

#include <string>

#include "penloom/doc/records.hpp"

namespace penloom::doc {

namespace {

constexpr Rgb hex(uint32_t v) {
  return Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}
Color color(uint32_t v) { return ColorRgb{hex(v)}; }

Style style(std::string id, std::string name, StyleKind kind, std::optional<uint32_t> priority, bool quick) {
  Style s;
  s.id = std::move(id);
  s.name = std::move(name);
  s.kind = kind;
  s.priority = priority;
  s.quick = quick;
  s.builtin = true;
  return s;
}

Style paragraph(std::string id, std::string name, uint32_t priority, bool quick, bool next_normal = true) {
  Style s = style(std::move(id), std::move(name), StyleKind::paragraph, priority, quick);
  s.basedOn = "Normal";
  if (next_normal) s.next = "Normal";
  return s;
}

Style character(std::string id, std::string name, uint32_t priority, CharProps chr) {
  Style s = style(std::move(id), std::move(name), StyleKind::character, priority, true);
  s.basedOn = "DefaultParagraphFont";
  s.chr = std::move(chr);
  return s;
}

void single_spaced(ParaProps& p, float after) {
  p.spaceAfter = after;
  p.lineSpacing = LineSpacing{LineRule::multiple, 1};
}

Style table_style(std::string id, std::string name, TableStyleParts parts) {
  Style s = style(std::move(id), std::move(name), StyleKind::table, 60, false);
  s.basedOn = "TableNormal";
  single_spaced(s.para, 0);
  parts.bandSize = 1;
  parts.colBandSize = 1;
  s.table = std::move(parts);
  return s;
}

Border thin(std::optional<Rgb> c) { return Border{BorderStyle::single, 0.5f, c, 0}; }
Borders all_six(std::optional<Rgb> c) { return Borders{thin(c), thin(c), thin(c), thin(c), thin(c), thin(c)}; }

CharProps bold() {
  CharProps c;
  c.bold = true;
  c.boldCs = true;
  return c;
}
CharProps italic(std::optional<uint32_t> rgb = std::nullopt) {
  CharProps c;
  c.italic = true;
  c.italicCs = true;
  if (rgb) c.color = color(*rgb);
  return c;
}

}  // namespace

StyleSheet StyleSheet::builtin() {
  StyleSheet s;
  s.defaultChr.font = "Aptos";
  s.defaultChr.lang = "en-US";
  s.defaultChr.size = 12;
  s.defaultChr.kern = 1;
  s.defaultPara.spaceBefore = 0;
  s.defaultPara.spaceAfter = 8;
  s.defaultPara.lineSpacing = LineSpacing{LineRule::multiple, 1.15f};
  s.defaultPara.widowControl = true;
  s.defaultParaPresent = true;
  auto& out = s.styles;

  out.push_back(style("Normal", "Normal", StyleKind::paragraph, 0, true));
  Style dpf = style("DefaultParagraphFont", "Default Paragraph Font", StyleKind::character, 1, false);
  dpf.hidden = true;
  out.push_back(std::move(dpf));
  Style nospacing = paragraph("NoSpacing", "No Spacing", 1, true, false);
  single_spaced(nospacing.para, 0);
  out.push_back(std::move(nospacing));

  struct Heading {
    const char* font;
    float size, before, after;
    bool italic;
    uint32_t color;
  };
  static constexpr Heading kHeadings[9] = {
      {"Aptos Display", 20, 18, 4, false, 0x0F4761}, {"Aptos Display", 16, 8, 4, false, 0x0F4761},
      {"Aptos", 14, 8, 4, false, 0x0F4761},          {"Aptos", 12, 4, 2, true, 0x0F4761},
      {"Aptos", 12, 4, 2, false, 0x0F4761},          {"Aptos", 12, 2, 0, true, 0x595959},
      {"Aptos", 12, 2, 0, false, 0x595959},          {"Aptos", 12, 0, 0, true, 0x272727},
      {"Aptos", 12, 0, 0, false, 0x272727}};
  for (uint32_t n = 1; n <= 9; ++n) {
    const Heading& h = kHeadings[n - 1];
    Style st = paragraph("Heading" + std::to_string(n), "Heading " + std::to_string(n), 9 + n, n <= 3);
    st.linked = "Heading" + std::to_string(n) + "Char";
    st.para.spaceBefore = h.before;
    st.para.spaceAfter = h.after;
    st.para.keepNext = true;
    st.para.keepLines = true;
    st.para.outlineLevel = static_cast<uint8_t>(n - 1);
    st.chr.font = h.font;
    st.chr.size = h.size;
    st.chr.color = color(h.color);
    if (h.italic) {
      st.chr.italic = true;
      st.chr.italicCs = true;
    }
    out.push_back(std::move(st));
  }

  Style title = paragraph("Title", "Title", 10, true);
  single_spaced(title.para, 4);
  title.para.contextualSpacing = true;
  title.chr.font = "Aptos Display";
  title.chr.size = 28;
  title.chr.spacing = -0.5f;
  title.chr.kern = 14;
  out.push_back(std::move(title));
  Style subtitle = paragraph("Subtitle", "Subtitle", 11, true);
  subtitle.chr.size = 14;
  subtitle.chr.spacing = 0.75f;
  subtitle.chr.color = color(0x595959);
  out.push_back(std::move(subtitle));
  out.push_back(character("SubtleEmphasis", "Subtle Emphasis", 19, italic(0x404040)));
  out.push_back(character("Emphasis", "Emphasis", 20, italic()));
  out.push_back(character("IntenseEmphasis", "Intense Emphasis", 21, italic(0x0F4761)));
  out.push_back(character("Strong", "Strong", 22, bold()));
  Style quote = paragraph("Quote", "Quote", 29, true);
  quote.para.spaceBefore = 8;
  quote.para.align = Align::center;
  quote.chr = italic(0x404040);
  out.push_back(std::move(quote));
  Style intense = paragraph("IntenseQuote", "Intense Quote", 30, true);
  intense.para.indentLeft = 43.2f;
  intense.para.indentRight = 43.2f;
  intense.para.spaceBefore = 18;
  intense.para.spaceAfter = 18;
  intense.para.align = Align::center;
  intense.para.borders = Borders{};
  intense.para.borders->top = Border{BorderStyle::single, 0.5f, hex(0x0F4761), 10};
  intense.para.borders->bottom = intense.para.borders->top;
  intense.chr = italic(0x0F4761);
  out.push_back(std::move(intense));
  CharProps subtle_ref;
  subtle_ref.color = color(0x5A5A5A);
  subtle_ref.smallCaps = true;
  out.push_back(character("SubtleReference", "Subtle Reference", 31, subtle_ref));
  CharProps intense_ref = bold();
  intense_ref.spacing = 0.25f;
  intense_ref.color = color(0x0F4761);
  intense_ref.smallCaps = true;
  out.push_back(character("IntenseReference", "Intense Reference", 32, intense_ref));
  CharProps book = bold();
  book.spacing = 0.25f;
  book.italic = true;
  book.italicCs = true;
  out.push_back(character("BookTitle", "Book Title", 33, book));
  Style list = paragraph("ListParagraph", "List Paragraph", 34, true, false);
  list.para.indentLeft = 36;
  list.para.contextualSpacing = true;
  out.push_back(std::move(list));
  CharProps link;
  link.color = color(0x467886);
  link.underline = Underline::single;
  out.push_back(character("Hyperlink", "Hyperlink", 99, link));
  out.back().quick = false;
  Style caption = paragraph("Caption", "Caption", 35, false);
  single_spaced(caption.para, 10);
  caption.chr = italic(0x0E2841);
  caption.chr.size = 9;
  out.push_back(std::move(caption));
  for (const char* id : {"Header", "Footer"}) {
    Style hf = paragraph(id, id, 99, false, false);
    hf.para.tabs = std::vector<TabStop>{{234, TabAlign::center, TabLeader::none}, {468, TabAlign::right, TabLeader::none}};
    single_spaced(hf.para, 0);
    out.push_back(std::move(hf));
  }
  CharProps superscript;
  superscript.vertAlign = VertAlign::superscript;
  for (const char* kind : {"Footnote", "Endnote"}) {
    Style text = paragraph(std::string(kind) + "Text", std::string(kind) + " Text", 99, false, false);
    single_spaced(text.para, 0);
    text.chr.size = 10;
    out.push_back(std::move(text));
    out.push_back(character(std::string(kind) + "Reference", std::string(kind) + " Reference", 99, superscript));
    out.back().quick = false;
  }
  Style toc_heading = paragraph("TOCHeading", "TOC Heading", 39, false);
  toc_heading.basedOn = "Heading1";
  toc_heading.para.spaceBefore = 12;
  toc_heading.para.outlineLevel = 9;
  out.push_back(std::move(toc_heading));
  for (uint32_t n = 1; n <= 9; ++n) {
    Style toc = paragraph("TOC" + std::to_string(n), "TOC " + std::to_string(n), 39, false);
    toc.para.indentLeft = 12.0f * static_cast<float>(n - 1);
    toc.para.spaceAfter = 5;
    out.push_back(std::move(toc));
  }

  Style grid = style("TableGrid", "Table Grid", StyleKind::table, 59, false);
  single_spaced(grid.para, 0);
  grid.table = TableStyleParts{};
  grid.table->borders = all_six(std::nullopt);
  out.push_back(std::move(grid));
  Style normal_table = style("TableNormal", "Normal Table", StyleKind::table, std::nullopt, false);
  normal_table.hidden = true;
  out.push_back(std::move(normal_table));
  TableStyleParts plain;
  plain.borders = all_six(hex(0xBFBFBF));
  plain.bandFill = hex(0xF2F2F2);
  plain.headerChr = bold();
  plain.firstColChr = bold();
  out.push_back(table_style("PlainTable1", "Plain Table 1", plain));
  TableStyleParts light;
  light.borders = all_six(hex(0x999999));
  light.headerChr = bold();
  light.firstColChr = bold();
  out.push_back(table_style("GridTable1Light", "Grid Table 1 Light", light));

  struct Accent {
    const char* word;
    uint32_t accent, light;
  };
  static constexpr Accent kAccents[] = {
      {"Blue", 0x156082, 0xC1E4F5}, {"Orange", 0xE97132, 0xFBE2D5}, {"Green", 0x196B24, 0xC1F0C8}, {"Purple", 0x712E8D, 0xE5D2EE}};
  CharProps white_bold = bold();
  white_bold.color = color(0xFFFFFF);
  for (const Accent& a : kAccents) {
    const std::string word = a.word;
    TableStyleParts g;
    g.borders = all_six(hex(a.light));
    g.headerFill = hex(a.accent);
    g.bandFill = hex(a.light);
    g.headerChr = white_bold;
    g.firstColChr = bold();
    out.push_back(table_style("GridTable4Accent" + word, "Grid Table 4 \xE2\x80\x93 " + word, g));
    TableStyleParts l;
    l.borders = Borders{thin(hex(a.accent)), thin(hex(a.accent)), thin(hex(a.accent)), thin(hex(a.accent)), std::nullopt, std::nullopt};
    l.totalBorderTop = thin(hex(a.accent));
    l.headerFill = hex(a.accent);
    l.headerChr = white_bold;
    out.push_back(table_style("ListTable3Accent" + word, "List Table 3 \xE2\x80\x93 " + word, l));
  }
  return s;
}

}  // namespace penloom::doc
