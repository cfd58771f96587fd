// The built-in style sheet of a new document: body text in "Aptos" 12 pt with 8 pt after each
// paragraph and 1.15 line spacing, headings in "Aptos Display" or "Aptos" coloured 0F4761, and
// a few table styles in four accent colours.
#include <string>

#include "loom/wordmodel/style.hpp"

namespace loom::wordmodel {

namespace {

Rgb hex(uint32_t v) {
  return Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}
Color color(uint32_t v) { return Color::of(hex(v)); }
LineSpacing single() { return LineSpacing{LineSpacingRule::Multiple, 1}; }

Style base(std::string id, std::string name, StyleKind kind, std::optional<uint32_t> priority, bool quick,
           bool hidden = false) {
  Style s;
  s.id = std::move(id);
  s.name = std::move(name);
  s.kind = kind;
  s.priority = priority;
  s.quick = quick;
  s.hidden = hidden;
  s.builtin = true;
  return s;
}

Style para_style(std::string id, std::string name, uint32_t priority, bool quick, bool next_normal) {
  Style s = base(std::move(id), std::move(name), StyleKind::Paragraph, priority, quick);
  s.basedOn = "Normal";
  if (next_normal) s.next = "Normal";
  return s;
}

Style char_style(std::string id, std::string name, uint32_t priority, CharProps chr) {
  Style s = base(std::move(id), std::move(name), StyleKind::Character, priority, true);
  s.basedOn = "DefaultParagraphFont";
  s.chr = std::move(chr);
  return s;
}

Borders full_grid(std::optional<Rgb> c) {
  Border b{BorderStyle::Single, 0.5f, c, 0};
  return Borders{b, b, b, b, b, b};
}
Borders outer(Rgb c) {
  Border b{BorderStyle::Single, 0.5f, c, 0};
  Borders s;
  s.top = s.left = s.bottom = s.right = b;
  return s;
}

Style table_style(std::string id, std::string name, TableStyleParts parts) {
  Style s = base(std::move(id), std::move(name), StyleKind::Table, 60, false);
  s.basedOn = "TableNormal";
  s.para.spaceAfter = 0;
  s.para.lineSpacing = single();
  parts.bandSize = 1;
  parts.colBandSize = 1;
  s.table = std::move(parts);
  return s;
}

CharProps bold() {
  CharProps c;
  c.bold = true;
  return c;
}

}  // namespace

StyleSheet default_style_sheet() {
  StyleSheet sheet;
  sheet.defaultChr.font = "Aptos";
  sheet.defaultChr.size = 12;
  sheet.defaultChr.kern = 1;
  sheet.defaultChr.lang = "en-US";
  sheet.defaultPara.spaceBefore = 0;
  sheet.defaultPara.spaceAfter = 8;
  sheet.defaultPara.lineSpacing = LineSpacing{LineSpacingRule::Multiple, 1.15f};
  sheet.defaultPara.widowControl = true;
  sheet.defaultParaPresent = true;
  auto& v = sheet.styles;
  v.reserve(54);

  v.push_back(base("Normal", "Normal", StyleKind::Paragraph, 0, true));
  v.push_back(base("DefaultParagraphFont", "Default Paragraph Font", StyleKind::Character, 1, false, true));
  {
    Style s = para_style("NoSpacing", "No Spacing", 1, true, false);
    s.para.spaceAfter = 0;
    s.para.lineSpacing = single();
    v.push_back(std::move(s));
  }
  struct Heading {
    float before, after, size;
    bool italic;
    uint32_t color;
    const char* font;
  };
  const Heading headings[9] = {
      {18, 4, 20, false, 0x0F4761, "Aptos Display"}, {8, 4, 16, false, 0x0F4761, "Aptos Display"},
      {8, 4, 14, false, 0x0F4761, "Aptos"},          {4, 2, 12, true, 0x0F4761, "Aptos"},
      {4, 2, 12, false, 0x0F4761, "Aptos"},          {2, 0, 12, true, 0x595959, "Aptos"},
      {2, 0, 12, false, 0x595959, "Aptos"},          {0, 0, 12, true, 0x272727, "Aptos"},
      {0, 0, 12, false, 0x272727, "Aptos"}};
  for (uint32_t level = 1; level <= 9; ++level) {
    const Heading& h = headings[level - 1];
    std::string n = std::to_string(level);
    Style s = para_style("Heading" + n, "Heading " + n, level + 9, level <= 3, true);
    s.linked = "Heading" + n + "Char";
    s.para.spaceBefore = h.before;
    s.para.spaceAfter = h.after;
    s.para.keepNext = true;
    s.para.keepLines = true;
    s.para.outlineLevel = static_cast<uint8_t>(level - 1);
    s.chr.font = h.font;
    s.chr.size = h.size;
    if (h.italic) s.chr.italic = true;
    s.chr.color = color(h.color);
    v.push_back(std::move(s));
  }
  {
    Style s = para_style("Title", "Title", 10, true, true);
    s.para.spaceAfter = 4;
    s.para.lineSpacing = single();
    s.para.contextualSpacing = true;
    s.chr.font = "Aptos Display";
    s.chr.size = 28;
    s.chr.spacing = -0.5f;
    s.chr.kern = 14;
    v.push_back(std::move(s));
  }
  {
    Style s = para_style("Subtitle", "Subtitle", 11, true, true);
    s.chr.size = 14;
    s.chr.color = color(0x595959);
    s.chr.spacing = 0.75f;
    v.push_back(std::move(s));
  }
  {
    CharProps c;
    c.italic = true;
    c.color = color(0x404040);
    v.push_back(char_style("SubtleEmphasis", "Subtle Emphasis", 19, c));
    CharProps e;
    e.italic = true;
    v.push_back(char_style("Emphasis", "Emphasis", 20, e));
    CharProps ie;
    ie.italic = true;
    ie.color = color(0x0F4761);
    v.push_back(char_style("IntenseEmphasis", "Intense Emphasis", 21, ie));
    v.push_back(char_style("Strong", "Strong", 22, bold()));
  }
  {
    Style s = para_style("Quote", "Quote", 29, true, true);
    s.para.align = Align::Center;
    s.para.spaceBefore = 8;
    s.chr.italic = true;
    s.chr.color = color(0x404040);
    v.push_back(std::move(s));
  }
  {
    Style s = para_style("IntenseQuote", "Intense Quote", 30, true, true);
    s.para.align = Align::Center;
    s.para.indentLeft = 43.2f;
    s.para.indentRight = 43.2f;
    s.para.spaceBefore = 18;
    s.para.spaceAfter = 18;
    Border b{BorderStyle::Single, 0.5f, hex(0x0F4761), 10};
    Borders bs;
    bs.top = b;
    bs.bottom = b;
    s.para.borders = bs;
    s.chr.italic = true;
    s.chr.color = color(0x0F4761);
    v.push_back(std::move(s));
  }
  {
    CharProps sr;
    sr.color = color(0x5A5A5A);
    sr.smallCaps = true;
    v.push_back(char_style("SubtleReference", "Subtle Reference", 31, sr));
    CharProps ir;
    ir.bold = true;
    ir.color = color(0x0F4761);
    ir.smallCaps = true;
    ir.spacing = 0.25f;
    v.push_back(char_style("IntenseReference", "Intense Reference", 32, ir));
    CharProps bt;
    bt.bold = true;
    bt.italic = true;
    bt.spacing = 0.25f;
    v.push_back(char_style("BookTitle", "Book Title", 33, bt));
  }
  {
    Style s = para_style("ListParagraph", "List Paragraph", 34, true, false);
    s.para.indentLeft = 36;
    s.para.contextualSpacing = true;
    v.push_back(std::move(s));
  }
  {
    CharProps c;
    c.underline = Underline::Single;
    c.color = color(0x467886);
    Style s = char_style("Hyperlink", "Hyperlink", 99, c);
    s.quick = false;
    v.push_back(std::move(s));
  }
  {
    Style s = para_style("Caption", "Caption", 35, false, true);
    s.para.spaceAfter = 10;
    s.para.lineSpacing = single();
    s.chr.size = 9;
    s.chr.italic = true;
    s.chr.color = color(0x0E2841);
    v.push_back(std::move(s));
  }
  for (const char* id : {"Header", "Footer"}) {
    Style s = para_style(id, id, 99, false, false);
    s.para.spaceAfter = 0;
    s.para.lineSpacing = single();
    s.para.tabs = std::vector<TabStop>{{234, TabAlign::Center, TabLeader::None}, {468, TabAlign::Right, TabLeader::None}};
    v.push_back(std::move(s));
  }
  auto note_text = [&](const char* id, const char* name) {
    Style s = para_style(id, name, 99, false, false);
    s.para.spaceAfter = 0;
    s.para.lineSpacing = single();
    s.chr.size = 10;
    v.push_back(std::move(s));
  };
  auto note_ref = [&](const char* id, const char* name) {
    CharProps c;
    c.vertAlign = VertAlign::Superscript;
    Style s = char_style(id, name, 99, c);
    s.quick = false;
    v.push_back(std::move(s));
  };
  note_text("FootnoteText", "Footnote Text");
  note_ref("FootnoteReference", "Footnote Reference");
  note_text("EndnoteText", "Endnote Text");
  note_ref("EndnoteReference", "Endnote Reference");
  {
    Style s = base("TOCHeading", "TOC Heading", StyleKind::Paragraph, 39, false);
    s.basedOn = "Heading1";
    s.next = "Normal";
    s.para.spaceBefore = 12;
    s.para.outlineLevel = 9;
    v.push_back(std::move(s));
  }
  for (uint32_t level = 1; level <= 9; ++level) {
    std::string n = std::to_string(level);
    Style s = para_style("TOC" + n, "TOC " + n, 39, false, true);
    s.para.indentLeft = 12.0f * static_cast<float>(level - 1);
    s.para.spaceAfter = 5;
    v.push_back(std::move(s));
  }
  {
    Style s = base("TableGrid", "Table Grid", StyleKind::Table, 59, false);
    s.para.spaceAfter = 0;
    s.para.lineSpacing = single();
    TableStyleParts p;
    p.borders = full_grid(std::nullopt);
    s.table = std::move(p);
    v.push_back(std::move(s));
  }
  v.push_back(base("TableNormal", "Normal Table", StyleKind::Table, std::nullopt, false, true));
  {
    TableStyleParts p;
    p.borders = full_grid(hex(0xBFBFBF));
    p.headerChr = bold();
    p.bandFill = hex(0xF2F2F2);
    p.firstColChr = bold();
    v.push_back(table_style("PlainTable1", "Plain Table 1", std::move(p)));
  }
  {
    TableStyleParts p;
    p.borders = full_grid(hex(0x999999));
    p.headerChr = bold();
    p.firstColChr = bold();
    v.push_back(table_style("GridTable1Light", "Grid Table 1 Light", std::move(p)));
  }
  struct Accent {
    const char* word;
    uint32_t strong, light;
  };
  const Accent accents[4] = {
      {"Blue", 0x156082, 0xC1E4F5}, {"Orange", 0xE97132, 0xFBE2D5}, {"Green", 0x196B24, 0xC1F0C8},
      {"Purple", 0x712E8D, 0xE5D2EE}};
  for (const Accent& a : accents) {
    CharProps header = bold();
    header.color = color(0xFFFFFF);
    {
      TableStyleParts p;
      p.borders = full_grid(hex(a.light));
      p.headerFill = hex(a.strong);
      p.headerChr = header;
      p.bandFill = hex(a.light);
      p.firstColChr = bold();
      v.push_back(table_style(std::string("GridTable4Accent") + a.word,
                              std::string("Grid Table 4 \u2013 ") + a.word, std::move(p)));
    }
    {
      TableStyleParts p;
      p.borders = outer(hex(a.strong));
      p.headerFill = hex(a.strong);
      p.headerChr = header;
      p.totalBorderTop = Border{BorderStyle::Single, 0.5f, hex(a.strong), 0};
      v.push_back(table_style(std::string("ListTable3Accent") + a.word,
                              std::string("List Table 3 \u2013 ") + a.word, std::move(p)));
    }
  }
  return sheet;
}

}  // namespace loom::wordmodel
