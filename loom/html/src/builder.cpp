#include "builder.hpp"

#include <algorithm>
#include <charconv>

#include "loom/base/utf8.hpp"
#include "loom/flow/color.hpp"
#include "loom/flow/text.hpp"
#include "loom/html/css.hpp"

namespace loom::html {

namespace {

using flow::FlowTri;

bool one_of(std::string_view n, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), n) != names.end();
}

bool fold_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool unicode_white(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const char32_t c = utf8::decode(s, i);
    if (!((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
          (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000))
      return false;
  }
  return true;
}

const std::string* attr(const HtmlAttributes& attrs, std::string_view name) {
  for (const auto& [n, v] : attrs)
    if (n == name) return &v;
  return nullptr;
}

std::optional<uint32_t> attr_uint(const HtmlAttributes& attrs, std::string_view name) {
  const std::string* v = attr(attrs, name);
  if (!v) return std::nullopt;
  std::string_view s = *v;
  while (!s.empty() && fold_space(s.front())) s.remove_prefix(1);
  uint32_t n = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || p == s.data()) return std::nullopt;
  return n;
}

bool is_block_name(std::string_view n) {
  return one_of(n, {"p", "div", "body", "html", "address", "article", "aside", "section", "nav", "header", "footer",
                    "main", "figure", "figcaption", "form", "fieldset", "center", "dl", "dt", "dd", "details",
                    "summary", "hgroup", "legend", "caption", "noframes", "search"});
}

std::optional<uint8_t> align_word(std::string_view v) {
  std::string l(v);
  for (char& c : l)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (l == "left") return 0;
  if (l == "center" || l == "middle") return 1;
  if (l == "right") return 2;
  if (l == "justify") return 3;
  return std::nullopt;
}

// Browser heading sizes for a whole document, h1 to h6.
constexpr float kHeadingSizes[6] = {24, 18, 14, 12, 10, 8};

// The natural size of a picture in points, from the header of the formats whose header gives it.
struct Sniffed {
  std::string format;
  std::optional<flow::FlowSize> size;
};
std::optional<Sniffed> sniff_picture(const std::vector<uint8_t>& b) {
  auto be32 = [&](std::size_t i) { return (uint32_t(b[i]) << 24) | (uint32_t(b[i + 1]) << 16) | (uint32_t(b[i + 2]) << 8) | b[i + 3]; };
  if (b.size() >= 24 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G')
    return Sniffed{"png", flow::FlowSize{be32(16) * 0.75f, be32(20) * 0.75f}};
  if (b.size() >= 10 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F')
    return Sniffed{"gif", flow::FlowSize{(b[6] | (b[7] << 8)) * 0.75f, (b[8] | (b[9] << 8)) * 0.75f}};
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Sniffed{"jpeg", std::nullopt};
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return Sniffed{"bmp", std::nullopt};
  if (b.size() >= 12 && std::equal(b.begin(), b.begin() + 4, "RIFF") && std::equal(b.begin() + 8, b.begin() + 12, "WEBP"))
    return Sniffed{"webp", std::nullopt};
  return std::nullopt;
}

}  // namespace

HtmlDocBuilder::HtmlDocBuilder(const ResourceResolver& resolver, bool document_defaults)
    : resolver_(resolver), document_defaults_(document_defaults), block_lists_(1) {}

flow::FlowRunStyle HtmlDocBuilder::current_style() const {
  if (!open_.empty()) return open_.back().run_props;
  flow::FlowRunStyle s;
  if (document_defaults_) {
    s.font = flow::SharedText::make("Times New Roman");
    s.size = 12;
  }
  return s;
}

bool HtmlDocBuilder::in_head() const {
  return std::any_of(open_.begin(), open_.end(), [](const OpenElement& e) { return e.kind == ElementKind::Head; });
}

void HtmlDocBuilder::before_start_tag(std::string_view name) {
  if (one_of(name, {"html", "head", "base", "link", "meta", "style", "title", "script", "bgsound", "basefont",
                    "noframes", "noscript", "template"}))
    return;
  for (std::size_t i = open_.size(); i-- > 0;)
    if (open_[i].kind == ElementKind::Head) {
      pop_to(i);
      return;
    }
}

std::optional<std::size_t> HtmlDocBuilder::find_from_top(std::string_view name, bool stop_at_table) const {
  for (std::size_t i = open_.size(); i-- > 0;) {
    if (open_[i].name == name) return i;
    if (stop_at_table && (open_[i].kind == ElementKind::Table || open_[i].kind == ElementKind::TableCell)) break;
  }
  return std::nullopt;
}

void HtmlDocBuilder::implied_closes(std::string_view name, ElementKind kind) {
  const bool block_like = kind != ElementKind::Inline && kind != ElementKind::TableRow &&
                          kind != ElementKind::TableCell && kind != ElementKind::Head;
  if (block_like || kind == ElementKind::Table)
    if (auto p = find_from_top("p", true)) pop_to(*p);
  if (kind == ElementKind::Heading) {
    for (std::size_t i = open_.size(); i-- > 0;) {
      if (open_[i].kind == ElementKind::Heading) {
        pop_to(i);
        break;
      }
      if (open_[i].kind != ElementKind::Inline) break;
    }
  }
  if (kind == ElementKind::ListItem) {
    for (std::size_t i = open_.size(); i-- > 0;) {
      if (open_[i].kind == ElementKind::ListItem) {
        pop_to(i);
        break;
      }
      if (open_[i].kind == ElementKind::List || open_[i].kind == ElementKind::Table ||
          open_[i].kind == ElementKind::TableCell)
        break;
    }
  }
  if (name == "dt" || name == "dd") {
    for (std::size_t i = open_.size(); i-- > 0;) {
      if (open_[i].name == "dt" || open_[i].name == "dd") {
        pop_to(i);
        break;
      }
      if (open_[i].name == "dl" || open_[i].kind == ElementKind::Table || open_[i].kind == ElementKind::TableCell)
        break;
    }
  }
  if (kind == ElementKind::TableRow || kind == ElementKind::TableCell) {
    // A new row closes the open row; a new cell the open cell, of the innermost table.
    const ElementKind target = kind;
    for (std::size_t i = open_.size(); i-- > 0;) {
      if (open_[i].kind == ElementKind::Table) break;
      if (open_[i].kind == target || (target == ElementKind::TableRow && open_[i].kind == ElementKind::TableRow)) {
        pop_to(i);
        break;
      }
      if (target == ElementKind::TableCell && open_[i].kind == ElementKind::TableRow) break;
    }
  }
}

void HtmlDocBuilder::push(OpenElement e) {
  if (e.kind != ElementKind::Inline) close_paragraph();
  open_.push_back(std::move(e));
}

void HtmlDocBuilder::start_tag(tok::StartTag& tag) {
  const std::string& name = tag.name;
  const HtmlAttributes& attrs = tag.attributes;
  if (name == "meta") {
    const std::string* n = attr(attrs, "name");
    const std::string* content = attr(attrs, "content");
    if (n && content) {
      std::string l = *n;
      for (char& c : l)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      const int slot = l == "author" ? 1 : l == "subject" ? 2 : l == "keywords" ? 3 : l == "description" ? 4 : -1;
      if (slot > 0) doc_strings_[static_cast<std::size_t>(slot)] = *content;
    }
    return;
  }
  if (name == "title" && !tag.self_closing) {
    title_text_ = std::string();
    return;
  }
  if (one_of(name, {"area", "base", "link", "embed", "input", "param", "track", "frame", "source", "basefont", "col",
                    "colgroup"}))
    return;
  if (in_head() && name != "head") return;
  if (name == "br") {
    auto& p = open_paragraph();
    flow::flow_push_text(p.inlines, "\n", current_style());
    return;
  }
  if (name == "wbr") return;
  if (name == "hr") {
    if (auto p = find_from_top("p", true)) pop_to(*p);
    close_paragraph();
    flow::FlowParagraph rule;
    rule.kind = flow::FlowParaKind::Rule;
    top_blocks().push_back(std::move(rule));
    return;
  }
  if (name == "img") {
    image(attrs);
    return;
  }

  OpenElement e;
  e.name = name;
  const bool in_table = !tables_.empty();
  if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
    e.kind = ElementKind::Heading;
    e.level = static_cast<uint8_t>(name[1] - '0');
  } else if (name == "blockquote") {
    e.kind = ElementKind::Quote;
  } else if (one_of(name, {"pre", "xmp", "listing", "plaintext"})) {
    e.kind = ElementKind::Preformatted;
  } else if (one_of(name, {"ul", "ol", "dir", "menu"})) {
    e.kind = ElementKind::List;
    e.level = name == "ol" ? 1 : 0;
    e.list_start = attr_uint(attrs, "start").value_or(1);
  } else if (name == "li") {
    e.kind = ElementKind::ListItem;
  } else if (name == "table") {
    e.kind = ElementKind::Table;
  } else if (name == "tr") {
    e.kind = in_table ? ElementKind::TableRow : ElementKind::Block;
  } else if (name == "td" || name == "th") {
    e.kind = in_table ? ElementKind::TableCell : ElementKind::Block;
  } else if (name == "head") {
    e.kind = ElementKind::Head;
  } else if (is_block_name(name)) {
    e.kind = ElementKind::Block;
  }

  implied_closes(name, e.kind);
  if (e.kind == ElementKind::TableRow || e.kind == ElementKind::TableCell) {
    // A row or cell whose table the implied closes finished is no longer in a table.
    if (tables_.empty()) e.kind = ElementKind::Block;
  }
  if (open_.size() >= kMaxOpenElements) return;
  if (tag.self_closing && e.kind == ElementKind::Inline && name != "span" && name != "a") return;

  // The run style: the parent's, then what the element itself says.
  flow::FlowRunStyle& s = e.run_props;
  s = current_style();
  const std::optional<flow::Rgb> inherited_bg = open_.empty() ? std::nullopt : open_.back().background;
  if (e.kind == ElementKind::Heading) {
    s.bold = FlowTri::On;
    if (document_defaults_) s.size = kHeadingSizes[e.level - 1];
  }
  if (one_of(name, {"b", "strong"})) s.bold = FlowTri::On;
  else if (one_of(name, {"i", "em", "cite", "var", "dfn"})) s.italic = FlowTri::On;
  else if (one_of(name, {"u", "ins"})) s.underline = true;
  else if (one_of(name, {"s", "strike", "del"})) s.strike = FlowTri::On;
  else if (one_of(name, {"code", "tt", "kbd", "samp"})) s.monospace = true;
  else if (name == "sup") s.superscript = true, s.subscript = false;
  else if (name == "sub") s.subscript = true, s.superscript = false;
  else if (name == "th") s.bold = FlowTri::On;
  else if (e.kind == ElementKind::Preformatted) s.monospace = true;
  if (name == "a") {
    if (const std::string* href = attr(attrs, "href")) {
      if (auto link = flow::flow_checked_link(*href)) s.link = *link;
    }
    const std::string* anchor = attr(attrs, "id");
    if (!anchor) anchor = attr(attrs, "name");
    if (anchor && !anchor->empty()) {
      auto& p = open_paragraph();
      p.inlines.push_back(flow::inl::BookmarkStart{*anchor});
      p.inlines.push_back(flow::inl::BookmarkEnd{*anchor});
    }
  }
  if (name == "font") {
    if (const std::string* c = attr(attrs, "color"))
      if (auto rgb = flow::css_color_parse(*c)) s.color = *rgb;
    if (const std::string* face = attr(attrs, "face")) {
      const std::string first = face->substr(0, face->find(','));
      if (!first.empty())
        if (auto f = flow::flow_checked_font_name(first)) s.font = *f;
    }
  }
  if (const std::string* a = attr(attrs, "align"))
    if (auto v = align_word(*a)) e.align = *v;
  if (const std::string* bg = attr(attrs, "bgcolor"))
    if (auto rgb = flow::css_color_parse(*bg)) e.background = *rgb;
  CssBlockTarget block;
  if (e.align != 255) block.align = e.align;
  block.preserve_white_space = e.kind == ElementKind::Preformatted || (!open_.empty() && open_.back().verbatim);
  if (const std::string* style = attr(attrs, "style")) {
    flow::FlowRunStyle before = s;
    s.background = e.background;
    css_apply_declarations(*style, s, block, inherited_bg);
    // A block's background shades its paragraphs; an inline element's shades its text.
    if (e.kind != ElementKind::Inline) {
      e.background = s.background;
      s.background = before.background;
    }
  }
  if (block.align) e.align = *block.align;
  e.verbatim = block.preserve_white_space;
  e.break_before = block.break_before;
  e.break_after = block.break_after;

  if (e.kind == ElementKind::Table) {
    tables_.push_back(TableContext{});
    if (attr(attrs, "border") == nullptr && attr(attrs, "style") == nullptr) tables_.back().table.borderless = false;
  } else if (e.kind == ElementKind::TableRow) {
    close_row();
    tables_.back().row.emplace();
  } else if (e.kind == ElementKind::TableCell) {
    if (!tables_.back().row) tables_.back().row.emplace();
    close_paragraph();
    flow::FlowCell cell;
    cell.header = name == "th";
    cell.col_span = std::clamp<uint32_t>(attr_uint(attrs, "colspan").value_or(1), 1, 1000);
    cell.row_span = std::clamp<uint32_t>(attr_uint(attrs, "rowspan").value_or(1), 1, 65534);
    if (e.background) cell.shading = e.background;
    cells_.push_back(std::move(cell));
    block_lists_.emplace_back();
  }
  push(std::move(e));
}

void HtmlDocBuilder::image(const HtmlAttributes& attrs) {
  if (in_head()) return;
  const std::string* src = attr(attrs, "src");
  const std::string* alt_attr = attr(attrs, "alt");
  const std::string alt = alt_attr ? *alt_attr : std::string();
  std::optional<SharedBytes> bytes;
  if (src) {
    if (src->starts_with("data:")) {
      if (auto d = flow::flow_decode_data_uri(*src)) bytes = SharedBytes::make(std::move(*d));
    } else if (resolver_) {
      bytes = resolver_(*src);
    }
  }
  std::optional<Sniffed> kind = bytes ? sniff_picture(**bytes) : std::nullopt;
  if (!kind) {
    if (!alt.empty()) flow::flow_push_text(open_paragraph().inlines, alt, current_style());
    return;
  }
  auto dimension = [&](std::string_view n) -> std::optional<float> {
    if (auto v = attr_uint(attrs, n)) return *v * 0.75f;
    return std::nullopt;
  };
  open_paragraph().inlines.push_back(
      flow::flow_image_new(*bytes, kind->format, kind->size, dimension("width"), dimension("height"), alt));
}

void HtmlDocBuilder::end_tag(std::string_view name) {
  auto close_kind = [&](ElementKind k) {
    for (std::size_t i = open_.size(); i-- > 0;) {
      if (open_[i].kind == ElementKind::Table) return;
      if (open_[i].kind == k) {
        pop_to(i);
        return;
      }
    }
  };
  if (name == "td" || name == "th") return close_kind(ElementKind::TableCell);
  if (name == "tr") return close_kind(ElementKind::TableRow);
  if (name == "title") {
    if (!title_text_) return;
    std::string folded;
    std::string_view t = *title_text_;
    std::size_t i = 0;
    while (i < t.size()) {
      while (i < t.size() && fold_space(t[i])) ++i;
      const std::size_t s = i;
      while (i < t.size() && !fold_space(t[i])) ++i;
      if (i > s) {
        if (!folded.empty()) folded.push_back(' ');
        folded.append(t.substr(s, i - s));
      }
    }
    doc_strings_[0] = std::move(folded);
    title_text_.reset();
    return;
  }
  if (name == "table") {
    for (std::size_t i = open_.size(); i-- > 0;)
      if (open_[i].name == "table") return pop_to(i);
    return;
  }
  for (std::size_t i = open_.size(); i-- > 0;) {
    if (open_[i].name == name) return pop_to(i);
    if (open_[i].kind == ElementKind::Table || open_[i].kind == ElementKind::TableCell) return;
  }
}

void HtmlDocBuilder::pop_to(std::size_t depth) {
  while (open_.size() > depth) {
    // An item that received nothing still makes its (empty) list paragraph.
    if (open_.back().kind == ElementKind::ListItem && !open_.back().has_content) open_paragraph();
    OpenElement e = std::move(open_.back());
    open_.pop_back();
    if (e.break_before || e.break_after) page_break_pending_ = true;
    if (e.kind == ElementKind::Inline) continue;
    close_paragraph();
    if (e.kind == ElementKind::TableCell) close_cell();
    else if (e.kind == ElementKind::TableRow) close_row();
    else if (e.kind == ElementKind::Table) finish_table();
  }
}

void HtmlDocBuilder::close_cell() {
  if (cells_.empty() || block_lists_.size() < 2 || tables_.empty()) return;
  flow::FlowCell cell = std::move(cells_.back());
  cells_.pop_back();
  cell.blocks = std::move(block_lists_.back());
  block_lists_.pop_back();
  TableContext& t = tables_.back();
  if (!t.row) t.row.emplace();
  t.row->cells.push_back(std::move(cell));
}

void HtmlDocBuilder::close_row() {
  if (tables_.empty()) return;
  TableContext& t = tables_.back();
  if (t.row && !t.row->cells.empty()) t.table.rows.push_back(std::move(*t.row));
  t.row.reset();
}

void HtmlDocBuilder::finish_table() {
  if (tables_.empty()) return;
  close_row();
  flow::FlowTable table = std::move(tables_.back().table);
  tables_.pop_back();
  if (!table.rows.empty()) top_blocks().push_back(std::move(table));
}

flow::FlowParagraph& HtmlDocBuilder::open_paragraph() {
  if (paragraph_) return *paragraph_;
  flow::FlowParagraph p;
  bool style_chosen = false, block_found = false;
  std::optional<uint8_t> align;
  std::optional<uint8_t> list_type;
  uint32_t list_depth = 0, list_start = 1;
  OpenElement* item = nullptr;
  for (std::size_t i = open_.size(); i-- > 0;) {
    OpenElement& e = open_[i];
    if (e.kind == ElementKind::Table) break;
    if (e.kind == ElementKind::TableCell) {
      if (!align) {
        for (std::size_t j = i + 1; j-- > 0;) {
          if (open_[j].kind == ElementKind::Table) {
            if (open_[j].align < 254) align = open_[j].align;
            break;
          }
          if (open_[j].align < 254) {
            align = open_[j].align;
            break;
          }
        }
      }
      break;
    }
    switch (e.kind) {
      case ElementKind::Heading:
        if (!style_chosen) {
          p.kind = flow::FlowParaKind::Heading;
          p.heading_level = std::clamp<uint8_t>(e.level, 1, 6);
          style_chosen = true;
        }
        break;
      case ElementKind::Quote:
        if (!style_chosen) p.kind = flow::FlowParaKind::Quote, style_chosen = true;
        break;
      case ElementKind::Preformatted:
        if (!style_chosen) p.kind = flow::FlowParaKind::Code, style_chosen = true;
        break;
      case ElementKind::List:
        if (!list_type) list_type = e.level, list_start = e.list_start;
        ++list_depth;
        break;
      case ElementKind::ListItem:
        if (!item) item = &e;
        break;
      default: break;
    }
    if (e.kind != ElementKind::Inline) {
      if (!align && e.align != 255) align = e.align;
      block_found = true;
    }
  }
  (void)block_found;
  if (align && *align <= 3) p.align = *align;
  if (list_type && item) {
    flow::FlowListInfo info;
    info.ordered = *list_type == 1;
    info.level = static_cast<uint8_t>(std::min<uint32_t>(list_depth - 1, 8));
    info.start = list_start;
    p.list = info;
    list_item_continues_ = item->has_content;
    item->has_content = true;
  } else {
    list_item_continues_ = false;
  }
  for (std::size_t i = open_.size(); i-- > 0;) {
    if (open_[i].kind == ElementKind::TableCell) break;
    if (open_[i].break_before) {
      open_[i].break_before = false;
      p.page_break_before = true;
      break;
    }
  }
  if (!p.page_break_before) p.page_break_before = page_break_pending_;
  page_break_pending_ = false;
  paragraph_ = std::move(p);
  return *paragraph_;
}

void HtmlDocBuilder::close_paragraph() {
  if (!paragraph_) return;
  flow::FlowParagraph p = std::move(*paragraph_);
  paragraph_.reset();
  const bool started_verbatim = paragraph_started_verbatim_ == Tri::Yes;
  const bool ended_verbatim = last_text_verbatim_;
  paragraph_started_verbatim_ = Tri::None;
  last_text_verbatim_ = false;
  if (p.kind != flow::FlowParaKind::Code) {
    flow::flow_trim_inlines(p.inlines, started_verbatim ? U"\r\n" : U" \t\r\n", ended_verbatim ? U"\r\n" : U" \t\r\n");
    if (unicode_white(flow::flow_paragraph_plain_text(p))) flow::flow_trim_inlines(p.inlines, U" \t\r\n", U" \t\r\n");
  }
  if (p.inlines.size() == 1 && flow::flow_paragraph_plain_text(p) == "\u00A0") {
    p.inlines.clear();
    list_item_continues_ = false;
    top_blocks().push_back(std::move(p));
    return;
  }
  const bool empty = std::all_of(p.inlines.begin(), p.inlines.end(), [](const flow::FlowInline& i) {
    const auto* t = i.get_if<flow::inl::Text>();
    return t && t->text.empty();
  });
  if (empty && p.kind != flow::FlowParaKind::Code && !p.list) return;
  const bool continues = list_item_continues_;
  list_item_continues_ = false;
  flow::FlowBlocks& blocks = top_blocks();
  if (continues && !blocks.empty() && p.list) {
    flow::FlowParagraph* prev = blocks.back().para();
    if (prev && prev->list && prev->list->level == p.list->level) {
      flow::flow_push_text(prev->inlines, "\n", flow::FlowRunStyle{});
      for (auto& i : p.inlines) prev->inlines.push_back(std::move(i));
      return;
    }
  }
  blocks.push_back(std::move(p));
}

void HtmlDocBuilder::text(std::string_view text) {
  if (title_text_) {
    title_text_->append(text);
    return;
  }
  if (in_head()) return;
  if (text.empty()) return;
  for (std::size_t i = open_.size(); i-- > 0;) {
    const ElementKind k = open_[i].kind;
    if (k == ElementKind::Table || k == ElementKind::TableRow) {
      if (unicode_white(text)) return;
      break;
    }
    if (k == ElementKind::TableCell) break;
  }
  const flow::FlowRunStyle style = current_style();
  std::optional<std::size_t> pre;
  for (std::size_t i = open_.size(); i-- > 0;)
    if (open_[i].kind == ElementKind::Preformatted) {
      pre = i;
      break;
    }
  if (!pre) {
    if (!open_.empty() && open_.back().verbatim) {
      if (!paragraph_ || paragraph_->inlines.empty()) paragraph_started_verbatim_ = Tri::Yes;
      last_text_verbatim_ = true;
      flow::flow_push_text(open_paragraph().inlines, text, style);
      return;
    }
    bool after_space = true;
    if (paragraph_ && !paragraph_->inlines.empty()) {
      const auto* t = paragraph_->inlines.back().get_if<flow::inl::Text>();
      after_space = t && !t->text.empty() && (t->text.back() == ' ' || t->text.back() == '\n');
    }
    std::string folded;
    folded.reserve(text.size());
    for (char c : text) {
      if (fold_space(c)) {
        if (!after_space) folded.push_back(' ');
        after_space = true;
      } else {
        folded.push_back(c);
        after_space = false;
      }
    }
    if (folded.empty()) return;
    flow::flow_push_text(open_paragraph().inlines, folded, style);
    return;
  }
  // Preformatted: every line its own paragraph.
  std::size_t start = 0;
  bool first = true;
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    const bool last = nl == std::string_view::npos;
    if (last) nl = text.size();
    if (!first) {
      const bool nothing = !paragraph_ || paragraph_->inlines.empty();
      if (!(nothing && !open_[*pre].has_content)) {
        open_paragraph();
        close_paragraph();
      }
    }
    first = false;
    std::string_view line = text.substr(start, nl - start);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) {
      flow::flow_push_text(open_paragraph().inlines, line, style);
      open_[*pre].has_content = true;
    }
    if (last) break;
    start = nl + 1;
  }
}

void HtmlDocBuilder::insert_ruby(std::string base, std::string annotation) {
  auto fold = [](const std::string& s) {
    std::string out;
    bool space = false;
    for (char c : s) {
      if (fold_space(c)) {
        space = true;
      } else {
        if (space && !out.empty()) out.push_back(' ');
        space = false;
        out.push_back(c);
      }
    }
    return out;
  };
  if (open_.empty() || !open_.back().verbatim) {
    base = fold(base);
    annotation = fold(annotation);
  }
  const flow::FlowRunStyle style = current_style();
  if (base.empty() || annotation.empty()) {
    const std::string& t = base.empty() ? annotation : base;
    if (!t.empty()) flow::flow_push_text(open_paragraph().inlines, t, style);
    return;
  }
  open_paragraph().inlines.push_back(flow::inl::Ruby{style, std::move(base), std::move(annotation)});
}

void HtmlDocBuilder::insert_equation(std::string linear, bool display) {
  open_paragraph().inlines.push_back(flow::inl::Equation{display, std::move(linear)});
}

flow::FlowDocument HtmlDocBuilder::finish() {
  pop_to(0);
  close_paragraph();
  while (tables_.size() > 0) finish_table();
  while (block_lists_.size() > 1) {
    flow::FlowBlocks top = std::move(block_lists_.back());
    block_lists_.pop_back();
    for (auto& b : top) block_lists_.back().push_back(std::move(b));
  }
  if (title_text_) doc_strings_[0] = *title_text_;
  flow::FlowDocument doc;
  doc.blocks = std::move(block_lists_.back());
  doc.title = std::move(doc_strings_[0]);
  doc.author = std::move(doc_strings_[1]);
  doc.subject = std::move(doc_strings_[2]);
  doc.keywords = std::move(doc_strings_[3]);
  doc.description = std::move(doc_strings_[4]);
  return doc;
}

}  // namespace loom::html
