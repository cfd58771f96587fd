#include "loom/rtf/writer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "loom/flow/from_wordmodel.hpp"
#include "loom/flow/lists.hpp"
#include "loom/flow/text.hpp"
#include "loom/wordmodel/ooxml_names.hpp"

namespace loom::rtf {

namespace {

using namespace loom::flow;

constexpr std::size_t kMaxWriteDepth = 8;
constexpr float kHeadingSizes[6] = {20, 16, 14, 12, 12, 11};

// Points to twips, nearest, halves away from zero, saturating; NaN gives 0.
int64_t tw(float points) {
  const double v = std::round(static_cast<double>(points) * 20.0);
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(v);
}

std::string num(int64_t v) { return std::to_string(v); }

void escape_into(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 8);
  std::size_t i = 0;
  while (i < text.size()) {
    // Plain printable ASCII is copied as it stands, a run at a time.
    std::size_t j = i;
    while (j < text.size()) {
      const auto b = static_cast<unsigned char>(text[j]);
      if (b < 0x20 || b >= 0x7F || b == '{' || b == '}' || b == '\\') break;
      ++j;
    }
    if (j > i) {
      out.append(text.substr(i, j - i));
      i = j;
      continue;
    }
    const char32_t c = utf8::decode(text, i);
    switch (c) {
      case '{': out += "\\{"; continue;
      case '}': out += "\\}"; continue;
      case '\\': out += "\\\\"; continue;
      case 0xA0: out += "\\~"; continue;
      case 0xAD: out += "\\-"; continue;
      case 0x2011: out += "\\_"; continue;
      case '\t': out += "\\tab "; continue;
      case '\n': case 0x0B: case 0x2028: out += "\\line "; continue;
      case 0x0C: out += "\\page "; continue;
      case 0x0E: out += "\\column "; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) continue;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    auto unit = [&](uint32_t u) { out += "\\u" + std::to_string(static_cast<int16_t>(static_cast<uint16_t>(u))) + "?"; };
    if (c >= 0x10000) {
      const uint32_t v = c - 0x10000;
      unit(0xD800 + (v >> 10));
      unit(0xDC00 + (v & 0x3FF));
    } else {
      unit(c);
    }
  }
}



struct Writer {
  std::vector<std::string> fonts;
  std::unordered_map<std::string, std::size_t> font_index;
  std::vector<Rgb> colors;
  std::map<std::array<uint8_t, 3>, std::size_t> color_index;
  std::vector<std::array<uint8_t, 9>> lists;
  std::optional<std::vector<std::string>> authors;
  std::unordered_map<std::string, std::size_t> author_index;

  std::size_t font(std::string_view name) {
    std::string key = ascii_lowercase(name);
    if (auto it = font_index.find(key); it != font_index.end()) return it->second;
    fonts.emplace_back(name);
    font_index.emplace(std::move(key), fonts.size() - 1);
    return fonts.size() - 1;
  }
  std::size_t color(const Rgb& c) {
    const std::array<uint8_t, 3> k{c.r, c.g, c.b};
    if (auto it = color_index.find(k); it != color_index.end()) return it->second;
    colors.push_back(c);
    color_index.emplace(k, colors.size() - 1);
    return colors.size() - 1;
  }
  std::size_t author(const std::string& name) {
    if (!authors) authors.emplace();
    if (name.empty()) return 0;
    if (auto it = author_index.find(name); it != author_index.end()) return it->second + 1;
    authors->push_back(name);
    author_index.emplace(name, authors->size() - 1);
    return authors->size();
  }
};

void write_blocks(Writer& w, const FlowBlocks& blocks, bool in_table, std::string_view terminator, std::string& out,
                  std::size_t depth);

// "\revised\revauthN\revdttmD" and "\deleted\revauthdelN\revdttmdelD" for the marks present.
std::string revision_marks(Writer& w, const FlowRevisionMark* ins, const FlowRevisionMark* del) {
  std::string s;
  if (ins) s += "\\revised\\revauth" + num(static_cast<int64_t>(w.author(ins->author)));
  if (del) s += "\\deleted\\revauthdel" + num(static_cast<int64_t>(w.author(del->author)));
  return s;
}

void write_run(Writer& w, std::string_view text, const FlowRunStyle& st, std::string& out) {
  if (text.empty()) return;
  std::string f;
  if (st.font) f += "\\f" + num(static_cast<int64_t>(w.font(**st.font)));
  else if (st.monospace) f += "\\f" + num(static_cast<int64_t>(w.font("Courier New")));
  if (st.size && std::isfinite(*st.size) && *st.size > 0)
    f += "\\fs" + num(std::clamp<int64_t>(std::llround(*st.size * 2), 2, 3276));
  if (st.is_bold()) f += "\\b";
  else if (st.bold == FlowTri::Off) f += "\\b0";
  if (st.is_italic()) f += "\\i";
  else if (st.italic == FlowTri::Off) f += "\\i0";
  if (st.underline) f += "\\ul";
  if (st.is_strike()) f += "\\strike";
  if (st.superscript) f += "\\super";
  else if (st.subscript) f += "\\sub";
  if (st.color) f += "\\cf" + num(static_cast<int64_t>(w.color(*st.color) + 1));
  if (st.background) f += "\\chcbpat" + num(static_cast<int64_t>(w.color(*st.background) + 1));
  f += revision_marks(w, st.inserted.get(), st.deleted.get());
  const bool link = st.link && !(*st.link)->empty();
  if (link) {
    std::string target;
    for (char c : **st.link) target += c == '"' ? std::string("%22") : std::string(1, c);
    out += "{\\field{\\*\\fldinst HYPERLINK \"";
    escape_into(out, target);
    out += "\"}{\\fldrslt ";
  }
  if (f.empty()) {
    escape_into(out, text);
  } else {
    out += '{';
    out += f;
    out += ' ';
    escape_into(out, text);
    out += '}';
  }
  if (link) out += "}}";
}

std::string hex_of(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2 + bytes.size() / 64 + 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 64 == 0) s.push_back('\n');
    s.push_back(digits[bytes[i] >> 4]);
    s.push_back(digits[bytes[i] & 15]);
  }
  return s;
}

void write_picture(const inl::Image& img, std::string& out) {
  std::string word = img.format == "png" ? "\\pngblip" : (img.format == "jpeg" || img.format == "jpg") ? "\\jpegblip"
                     : img.format == "emf" ? "\\emfblip" : "";
  std::vector<uint8_t> wmf;
  const std::vector<uint8_t>* data = &*img.media;
  // A Windows metafile goes without its placeable header, which RTF does not carry.
  if (img.format == "wmf" && img.media->size() > 22 && (*img.media)[0] == 0xD7 && (*img.media)[1] == 0xCD) {
    wmf.assign(img.media->begin() + 22, img.media->end());
    data = &wmf;
    word = "\\wmetafile8";
  }
  if (word.empty() || data->empty()) return;
  const float wpt = std::isfinite(img.size[0]) && img.size[0] > 0 ? img.size[0] : 72;
  const float hpt = std::isfinite(img.size[1]) && img.size[1] > 0 ? img.size[1] : 72;
  out += "{\\pict" + std::string(word) + "\\picw" + num(std::llround(wpt / 0.75f)) + "\\pich" +
         num(std::llround(hpt / 0.75f)) + "\\picwgoal" + num(tw(wpt)) + "\\pichgoal" + num(tw(hpt)) +
         hex_of(*data) + "\n}";
}

void write_inlines(Writer& w, const std::vector<FlowInline>& inlines, std::string& out, std::size_t depth) {
  std::size_t open_fields = 0;
  for (const FlowInline& i : inlines) {
    if (const auto* t = i.get_if<inl::Text>()) {
      write_run(w, t->text, t->style, out);
    } else if (const auto* img = i.get_if<inl::Image>()) {
      write_picture(*img, out);
    } else if (const auto* b = i.get_if<inl::BookmarkStart>()) {
      out += "{\\*\\bkmkstart " + rtf_escape_text(b->name) + "}";
    } else if (const auto* e = i.get_if<inl::BookmarkEnd>()) {
      out += "{\\*\\bkmkend " + rtf_escape_text(e->name) + "}";
    } else if (const auto* c = i.get_if<inl::Control>()) {
      write_run(w, c->text, c->style, out);
    } else if (const auto* eq = i.get_if<inl::Equation>()) {
      out += rtf_escape_text(eq->text);
    } else if (const auto* r = i.get_if<inl::Ruby>()) {
      write_run(w, r->base, r->style, out);
    } else if (const auto* f = i.get_if<inl::Field>()) {
      std::string result;
      write_run(w, f->result, f->style, result);
      out += "{\\field" + std::string(f->locked ? "{\\fldlock}" : "") + "{\\*\\fldinst " + rtf_escape_text(f->instr) +
             "}{\\fldrslt " + result + "}}";
    } else if (const auto* fs = i.get_if<inl::FieldStart>()) {
      out += "{\\field{\\*\\fldinst " + rtf_escape_text(fs->instr) + "}{\\fldrslt ";
      ++open_fields;
    } else if (i.get_if<inl::FieldEnd>()) {
      if (open_fields > 0) {
        out += "}}";
        --open_fields;
      }
    } else if (const auto* n = i.get_if<inl::NoteRef>()) {
      if (depth >= 1) continue;  // notes inside notes have no place in RTF
      std::string body;
      write_blocks(w, n->blocks, false, "\\par", body, depth + 1);
      out += "{\\super\\chftn}{\\footnote" + std::string(n->note_kind == 1 ? "\\ftnalt" : "") +
             "\\pard\\plain{\\super\\chftn} " + body + "}";
    } else if (const auto* cm = i.get_if<inl::Comment>()) {
      if (depth >= 1 || !cm->comment) continue;
      std::string body;
      write_blocks(w, cm->comment->blocks, false, "\\par", body, depth + 1);
      out += "{\\*\\atnid " + rtf_escape_text(cm->comment->initials) + "}{\\*\\atnauthor " +
             rtf_escape_text(cm->comment->author) + "}\\chatn{\\*\\annotation{\\*\\atnref " + num(cm->id) + "}" + body +
             "}";
    } else if (const auto* sh = i.get_if<inl::Shape>()) {
      // A text box's words stay readable as text of the paragraph.
      const std::string text = flow_blocks_text(sh->blocks);
      if (!text.empty()) out += rtf_escape_text(text);
    }
  }
  for (; open_fields > 0; --open_fields) out += "}}";
}

std::string paragraph_properties(Writer& w, const FlowParagraph& p, bool in_table) {
  std::string s = "\\pard\\plain";
  if (in_table) s += "\\intbl";
  const unsigned level = std::clamp<unsigned>(p.heading_level == 0 ? 1 : p.heading_level, 1, 6);
  switch (p.kind) {
    case FlowParaKind::Heading: s += "\\s" + num(level) + "\\outlinelevel" + num(level - 1); break;
    case FlowParaKind::Title: s += "\\s7"; break;
    case FlowParaKind::Quote: s += "\\s8"; break;
    case FlowParaKind::Code: s += "\\s9"; break;
    default: break;
  }
  const uint8_t a = p.align.value_or(0);
  s += a == 1 ? "\\qc" : a == 2 ? "\\qr" : a == 3 ? "\\qj" : a == 4 ? "\\qd" : "\\ql";
  if (p.rtl) s += "\\rtlpar";
  if (p.page_break_before) s += "\\pagebb";
  switch (p.kind) {
    case FlowParaKind::Heading: s += "\\sb240\\sa80\\keepn\\b\\fs" + num(std::llround(kHeadingSizes[level - 1] * 2)); break;
    case FlowParaKind::Title: s += "\\sa80\\fs56"; break;
    case FlowParaKind::Quote: s += "\\li720\\ri720\\i"; break;
    case FlowParaKind::Code: s += "\\sa0\\f" + num(static_cast<int64_t>(w.font("Courier New"))) + "\\fs20"; break;
    case FlowParaKind::Rule: s += "\\brdrb\\brdrs\\brdrw15\\brsp20"; break;
    default: break;
  }
  return s;
}

std::string border_word(Writer& w, std::string_view prefix, std::string_view side, const wm::Border& b) {
  const float width = b.width == 0 ? 0.125f : b.width;
  std::string s = "\\" + std::string(prefix) + std::string(side);
  s += b.style == wm::BorderStyle::Double ? "\\brdrdb" : b.style == wm::BorderStyle::Dotted ? "\\brdrdot"
       : b.style == wm::BorderStyle::Dashed ? "\\brdrdash" : b.style == wm::BorderStyle::Thick ? "\\brdrth" : "\\brdrs";
  s += "\\brdrw" + num(std::clamp<int64_t>(tw(width), 1, 255));
  if (b.color) s += "\\brdrcf" + num(static_cast<int64_t>(w.color(*b.color) + 1));
  return s;
}

void write_table(Writer& w, const FlowTable& t, std::string& out) {
  std::size_t cols = 1;
  for (const FlowRow& r : t.rows) {
    std::size_t sum = 0;
    for (const FlowCell& c : r.cells) sum += std::min<uint32_t>(c.col_span == 0 ? 1 : c.col_span, 63);
    cols = std::max(cols, sum);
  }
  std::vector<double> widths;
  bool usable = t.column_widths.size() == cols;
  for (float x : t.column_widths) usable = usable && std::isfinite(x) && x > 0;
  if (usable)
    for (float x : t.column_widths) widths.push_back(static_cast<double>(x) * 20.0);
  else
    widths.assign(cols, 9360.0 / static_cast<double>(cols));
  for (const FlowRow& r : t.rows) {
    out += "\\trowd\\trgaph108\\trleft0";
    if (!r.cells.empty() && std::all_of(r.cells.begin(), r.cells.end(), [](const FlowCell& c) { return c.header; }))
      out += "\\trhdr";
    std::size_t col = 0;
    double edge = 0;
    for (const FlowCell& c : r.cells) {
      if (c.merged_from_above) out += "\\clvmrg";
      else if (c.row_span > 1) out += "\\clvmgf";
      if (c.valign) {
        out += *c.valign == wm::CellVAlign::Top ? "\\clvertalt" : *c.valign == wm::CellVAlign::Center ? "\\clvertalc" : "\\clvertalb";
      }
      if (c.borders) {
        const std::pair<const std::optional<wm::Border>*, const char*> sides[] = {
            {&c.borders->top, "t"}, {&c.borders->left, "l"}, {&c.borders->bottom, "b"}, {&c.borders->right, "r"}};
        for (const auto& [b, name] : sides)
          if (*b && (*b)->style != wm::BorderStyle::None && std::isfinite((*b)->width) && (*b)->width >= 0)
            out += border_word(w, "clbrdr", name, **b);
      } else if (!t.borderless) {
        out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
      }
      if (c.shading) out += "\\clcbpat" + num(static_cast<int64_t>(w.color(*c.shading) + 1));
      const std::size_t span = std::min<uint32_t>(c.col_span == 0 ? 1 : c.col_span, 63);
      for (std::size_t k = 0; k < span && col < cols; ++k, ++col) edge += widths[col];
      out += "\\cellx" + num(static_cast<int64_t>(std::llround(edge)));
    }
    out += "\n";
    for (const FlowCell& c : r.cells) {
      if (c.merged_from_above) out += "\\pard\\plain\\intbl \\cell\n";
      else write_blocks(w, c.blocks, true, "\\cell", out, 0);
    }
    out += "\\row\n";
  }
}

// Flattened content of a table that cannot be written as one: every cell's blocks in order.
FlowBlocks flatten_table(const FlowTable& t) {
  FlowBlocks out;
  for (const FlowRow& r : t.rows)
    for (const FlowCell& c : r.cells) out.insert(out.end(), c.blocks.begin(), c.blocks.end());
  return out;
}

void write_blocks(Writer& w, const FlowBlocks& blocks, bool in_table, std::string_view terminator, std::string& out,
                  std::size_t depth) {
  bool list_open = false;
  bool list_ordered = false;
  std::size_t list_no = 0;
  FlowListCounters counters;
  for (std::size_t bi = 0; bi < blocks.size(); ++bi) {
    const std::string_view term = bi + 1 == blocks.size() ? terminator : std::string_view("\\par");
    if (const FlowTable* t = blocks[bi].table()) {
      list_open = false;
      if (!in_table && depth == 0) {
        write_table(w, *t, out);
        if (bi + 1 == blocks.size() && !terminator.empty()) out += "\\pard\\plain " + std::string(terminator) + "\n";
      } else if (depth + 1 < kMaxWriteDepth) {
        write_blocks(w, flatten_table(*t), in_table, term, out, depth + 1);
      }
      continue;
    }
    const FlowParagraph& p = *blocks[bi].para();
    std::string list_text = " ";
    if (p.list) {
      const uint8_t level = std::min<uint8_t>(p.list->level, 8);
      if (!list_open || (level == 0 && p.list->ordered != list_ordered)) {
        // A new list: each level takes the kind of the first paragraph met at it.
        std::array<uint8_t, 9> kinds;
        kinds.fill(p.list->ordered ? 1 : 0);
        std::array<bool, 9> seen{};
        const bool kind0 = p.list->ordered;
        for (std::size_t k = bi; k < blocks.size(); ++k) {
          const FlowParagraph* q = blocks[k].para();
          if (!q || !q->list) break;
          const uint8_t l = std::min<uint8_t>(q->list->level, 8);
          if (k > bi && l == 0 && q->list->ordered != kind0) break;
          if (!seen[l]) kinds[l] = q->list->ordered ? 1 : 0, seen[l] = true;
        }
        w.lists.push_back(kinds);
        list_no = w.lists.size();
        list_open = true;
        list_ordered = p.list->ordered;
        counters = FlowListCounters{};
      }
      const std::string label = flow_list_marker_text(counters, *p.list);
      list_text = "\\ls" + num(static_cast<int64_t>(list_no)) + "\\ilvl" + num(level) + "\\fi-360\\li" +
                  num((level + 1) * 720) + " {\\listtext\\pard\\plain " + rtf_escape_text(label) + "\\tab}";
    } else {
      list_open = false;
    }
    out += paragraph_properties(w, p, in_table);
    out += list_text;
    write_inlines(w, p.inlines, out, depth);
    const std::string marks = revision_marks(w, p.mark_insert ? &*p.mark_insert : nullptr,
                                             p.mark_delete ? &*p.mark_delete : nullptr);
    if (!marks.empty() && term == "\\par") out += "{" + marks + " \\par}";
    else out += term;
    out += "\n";
  }
  if (blocks.empty() && !terminator.empty())
    out += "\\pard\\plain" + std::string(in_table ? "\\intbl" : "") + " " + std::string(terminator) + "\n";
}

std::optional<std::string> creation_time(std::string_view text) {
  auto field = [&](std::size_t from, std::size_t to, bool required) -> std::optional<uint64_t> {
    if (text.size() < to || !utf8::is_char_boundary(text, from) || !utf8::is_char_boundary(text, to)) {
      if (required) return std::nullopt;
      return 0;
    }
    std::string_view s = text.substr(from, to - from);
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty() || s.size() > 18 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      if (required) return std::nullopt;
      return 0;
    }
    return std::stoull(std::string(s));
  };
  const auto y = field(0, 4, true), mo = field(5, 7, true), d = field(8, 10, true);
  if (!y || !mo || !d) return std::nullopt;
  const auto h = field(11, 13, false), mi = field(14, 16, false);
  return "\\yr" + std::to_string(*y) + "\\mo" + std::to_string(*mo) + "\\dy" + std::to_string(*d) + "\\hr" +
         std::to_string(*h) + "\\min" + std::to_string(*mi);
}

}  // namespace

std::string rtf_escape_text(std::string_view text) {
  std::string out;
  escape_into(out, text);
  return out;
}

std::string rtf_escape_table_name(std::string_view text) {
  std::string kept;
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = utf8::decode(text, i);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
    utf8::append(kept, c);
  }
  std::string esc = rtf_escape_text(kept), out;
  for (char c : esc) {
    if (c == ';') out += "\\'3b";
    else out.push_back(c);
  }
  return out;
}

std::string rtf_writer_entry(const wordmodel::WordDocument& doc, std::string_view generator) {
  FlowExportOptions options;
  options.fields = true;
  options.notes = true;
  options.comments = true;
  options.revisions = true;
  const FlowDocument flow = wordmodel_to_flow(doc, options);

  Writer w;
  std::string default_font = "Aptos";
  if (doc.styles->defaultChr.font && !doc.styles->defaultChr.font->empty())
    default_font = *doc.styles->defaultChr.font;
  w.font(default_font);

  std::string body;
  write_blocks(w, flow.blocks, false, "\\par", body, 0);
  if (flow.blocks.empty()) body += "\\pard\\plain \\par\n";

  std::string h = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\uc1\n{\\fonttbl";
  for (std::size_t k = 0; k < w.fonts.size(); ++k)
    h += "{\\f" + num(static_cast<int64_t>(k)) + (wordmodel::font_name_is_monospace(w.fonts[k]) ? "\\fmodern" : "\\fswiss") +
         "\\fcharset0 " + rtf_escape_table_name(w.fonts[k]) + ";}";
  h += "}\n{\\colortbl;";
  for (const Rgb& c : w.colors) h += "\\red" + num(c.r) + "\\green" + num(c.g) + "\\blue" + num(c.b) + ";";
  h += "}";
  const std::string gen(utf8::trim_white_space(flow_text_printable_prefix(generator, 255)));
  if (!gen.empty()) h += "\n{\\*\\generator " + rtf_escape_table_name(gen) + ";}";
  h += "\n{\\stylesheet{\\s0\\snext0 Normal;}";
  for (int i = 1; i <= 6; ++i)
    h += "{\\s" + num(i) + "\\sbasedon0\\snext0\\outlinelevel" + num(i - 1) + "\\keepn\\b\\fs" +
         num(std::llround(kHeadingSizes[i - 1] * 2)) + " heading " + num(i) + ";}";
  h += "{\\s7\\sbasedon0\\snext0\\fs56 Title;}{\\s8\\sbasedon0\\snext0\\li720\\ri720\\i Quote;}"
       "{\\s9\\sbasedon0\\snext9\\sa0\\fs20 Code;}}\n";
  if (!w.lists.empty()) {
    h += "{\\*\\listtable";
    for (std::size_t n = 1; n <= w.lists.size(); ++n) {
      h += "\n{\\list\\listtemplateid" + num(static_cast<int64_t>(n)) + "\\listhybrid";
      for (int i = 0; i < 9; ++i) {
        const std::string L = num((i + 1) * 720);
        if (w.lists[n - 1][static_cast<std::size_t>(i)] == 1) {
          const int f = i % 3 == 0 ? 0 : i % 3 == 1 ? 4 : 2;
          static const char* hex = "0123456789abcdef";
          h += "{\\listlevel\\levelnfc" + num(f) + "\\levelnfcn" + num(f) +
               "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1\\levelspace0\\levelindent0{\\leveltext\\'02\\'0" +
               std::string(1, hex[i]) + ".;}{\\levelnumbers\\'01;}\\fi-360\\li" + L + "\\lin" + L + "}";
        } else {
          const int c = i % 3 == 0 ? 8226 : i % 3 == 1 ? 9702 : 9642;
          h += "{\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1\\levelspace0"
               "\\levelindent0{\\leveltext\\'01\\u" + num(c) + "?;}{\\levelnumbers;}\\fi-360\\li" + L + "\\lin" + L + "}";
        }
      }
      h += "{\\listname ;}\\listid" + num(static_cast<int64_t>(n)) + "}";
    }
    h += "}\n{\\*\\listoverridetable";
    for (std::size_t n = 1; n <= w.lists.size(); ++n)
      h += "{\\listoverride\\listid" + num(static_cast<int64_t>(n)) + "\\listoverridecount0\\ls" +
           num(static_cast<int64_t>(n)) + "}";
    h += "}\n";
  }
  if (w.authors) {
    h += "{\\*\\revtbl {Unknown;}";
    for (std::string a : *w.authors) {
      std::replace(a.begin(), a.end(), ';', ',');
      h += "{" + rtf_escape_text(a) + ";}";
    }
    h += "}\n";
  }
  h += "{\\info";
  const std::pair<const char*, const std::string*> infos[] = {{"title", &flow.title},
                                                              {"author", &flow.author},
                                                              {"subject", &flow.subject},
                                                              {"keywords", &flow.keywords},
                                                              {"doccomm", &flow.description}};
  for (const auto& [key, value] : infos)
    if (!value->empty()) h += "{\\" + std::string(key) + " " + rtf_escape_text(*value) + "}";
  if (auto t = creation_time(flow.created)) h += "{\\creatim" + *t + "}";
  h += "}\n";
  const wm::SectionProps& s = doc.last_section;
  h += "\\paperw" + num(tw(s.pageW)) + "\\paperh" + num(tw(s.pageH)) + "\\margl" + num(tw(s.marginLeft)) + "\\margr" +
       num(tw(s.marginRight)) + "\\margt" + num(tw(s.marginTop)) + "\\margb" + num(tw(s.marginBottom));
  if (s.landscape) h += "\\landscape";
  h += "\\viewkind4\n";
  return h + body + "}\n";
}

}  // namespace loom::rtf
