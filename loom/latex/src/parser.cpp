#include <unicode/unorm2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "loom/flow/text.hpp"
#include "loom/flow/to_wordmodel.hpp"
#include "loom/latex/reader.hpp"
#include "loom/math/latex.hpp"

namespace loom::latex {

namespace {

using namespace loom::flow;

// Letters with an accent command composed into one character where Unicode has one.
std::string compose(std::string_view text) {
  UErrorCode err = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&err);
  if (U_FAILURE(err)) return std::string(text);
  std::u16string in;
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = utf8::decode(text, i);
    if (c >= 0x10000) {
      in.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      in.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      in.push_back(static_cast<char16_t>(c));
    }
  }
  std::u16string out(in.size() * 2 + 4, u'\0');
  const int32_t n = unorm2_normalize(nfc, reinterpret_cast<const UChar*>(in.data()), static_cast<int32_t>(in.size()),
                                     reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &err);
  if (U_FAILURE(err)) return std::string(text);
  std::string r;
  for (int32_t k = 0; k < n; ++k) {
    char32_t c = out[static_cast<std::size_t>(k)];
    if (c >= 0xD800 && c <= 0xDBFF && k + 1 < n) c = 0x10000 + ((c - 0xD800) << 10) + (out[static_cast<std::size_t>(++k)] - 0xDC00);
    utf8::append(r, c);
  }
  return r;
}

// TeX's ligatures of plain text: dashes and quotes.
std::string ligatures(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 3, "---") == 0) out += "\u2014", i += 2;
    else if (s.compare(i, 2, "--") == 0) out += "\u2013", i += 1;
    else if (s.compare(i, 2, "``") == 0) out += "\u201C", i += 1;
    else if (s.compare(i, 2, "''") == 0) out += "\u201D", i += 1;
    else if (s[i] == '`') out += "\u2018";
    else if (s[i] == '\'') out += "\u2019";
    else out.push_back(s[i]);
  }
  return out;
}

const char* symbol(std::string_view n) {
  static const std::pair<std::string_view, const char*> table[] = {
      {"&", "&"}, {"%", "%"}, {"$", "$"}, {"#", "#"}, {"_", "_"}, {"{", "{"}, {"}", "}"}, {" ", " "},
      {",", "\u2009"}, {";", "\u2005"}, {":", "\u2005"}, {"!", ""}, {"-", "\u00AD"}, {"@", ""}, {"/", ""},
      {"ldots", "\u2026"}, {"dots", "\u2026"}, {"textellipsis", "\u2026"}, {"LaTeX", "LaTeX"}, {"TeX", "TeX"},
      {"textbackslash", "\\"}, {"textasciitilde", "~"}, {"textasciicircum", "^"}, {"S", "\u00A7"},
      {"P", "\u00B6"}, {"copyright", "\u00A9"}, {"textcopyright", "\u00A9"}, {"textregistered", "\u00AE"},
      {"texttrademark", "\u2122"}, {"textbar", "|"}, {"textless", "<"}, {"textgreater", ">"},
      {"textendash", "\u2013"}, {"textemdash", "\u2014"}, {"textquoteleft", "\u2018"},
      {"textquoteright", "\u2019"}, {"textquotedblleft", "\u201C"}, {"textquotedblright", "\u201D"},
      {"textbullet", "\u2022"}, {"textdegree", "\u00B0"}, {"euro", "\u20AC"}, {"pounds", "\u00A3"},
      {"quad", "\u2003"}, {"qquad", "\u2003\u2003"}, {"enspace", "\u2002"}, {"thinspace", "\u2009"},
      {"space", " "}, {"ss", "\u00DF"}, {"ae", "\u00E6"}, {"AE", "\u00C6"}, {"oe", "\u0153"}, {"OE", "\u0152"},
      {"o", "\u00F8"}, {"O", "\u00D8"}, {"aa", "\u00E5"}, {"AA", "\u00C5"}, {"l", "\u0142"}, {"L", "\u0141"},
      {"i", "\u0131"}, {"slash", "/"}, {"textunderscore", "_"}, {"nobreakspace", "\u00A0"},
      {"textdollar", "$"}, {"textpercent", "%"}, {"&", "&"}};
  for (const auto& [k, v] : table)
    if (k == n) return v;
  return nullptr;
}

std::optional<char32_t> accent_mark(std::string_view n) {
  static const std::pair<std::string_view, char32_t> table[] = {
      {"'", 0x301}, {"`", 0x300}, {"^", 0x302}, {"\"", 0x308}, {"~", 0x303}, {"=", 0x304}, {".", 0x307},
      {"c", 0x327}, {"v", 0x30C}, {"u", 0x306}, {"H", 0x30B}, {"k", 0x328}, {"r", 0x30A}, {"d", 0x323}, {"b", 0x331}};
  for (const auto& [k, v] : table)
    if (k == n) return v;
  return std::nullopt;
}

std::optional<uint8_t> heading_level(std::string_view n) {
  if (!n.empty() && n.back() == '*') n.remove_suffix(1);
  if (n == "part" || n == "chapter" || n == "section") return 1;
  if (n == "subsection") return 2;
  if (n == "subsubsection") return 3;
  if (n == "paragraph") return 4;
  if (n == "subparagraph") return 5;
  return std::nullopt;
}

// Commands whose arguments are settings, not text: how many braced arguments they take.
int dropped_arguments(std::string_view n) {
  static const std::pair<std::string_view, int> table[] = {
      {"label", 1}, {"ref", 1}, {"eqref", 1}, {"pageref", 1}, {"cite", 1}, {"usepackage", 1},
      {"documentclass", 1}, {"newcommand", 2}, {"renewcommand", 2}, {"providecommand", 2}, {"setlength", 2},
      {"addtolength", 2}, {"vspace", 1}, {"vspace*", 1}, {"hspace", 1}, {"hspace*", 1}, {"includegraphics", 1},
      {"bibliographystyle", 1}, {"bibliography", 1}, {"pagestyle", 1}, {"thispagestyle", 1}, {"setcounter", 2},
      {"addcontentsline", 3}, {"hypersetup", 1}, {"color", 1}, {"definecolor", 3}, {"rowcolor", 1},
      {"columncolor", 1}, {"cline", 1}, {"cmidrule", 1}, {"geometry", 1}, {"pagenumbering", 1}, {"input", 1},
      {"include", 1}, {"newenvironment", 3}, {"setcounter", 2}, {"fontsize", 2}, {"selectfont", 0},
      {"arrayrulecolor", 1}, {"linespread", 1}, {"urlstyle", 1}};
  for (const auto& [k, v] : table)
    if (k == n) return v;
  return -1;
}

std::optional<Rgb> named_color(std::string_view model, std::string_view spec) {
  auto hex = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  if (model == "HTML" && spec.size() == 6 && std::all_of(spec.begin(), spec.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return Rgb{static_cast<uint8_t>(hex(spec[0]) * 16 + hex(spec[1])), static_cast<uint8_t>(hex(spec[2]) * 16 + hex(spec[3])),
               static_cast<uint8_t>(hex(spec[4]) * 16 + hex(spec[5]))};
  if (model == "gray") {
    const float g = std::clamp(std::strtof(std::string(spec).c_str(), nullptr), 0.0f, 1.0f);
    const auto v = static_cast<uint8_t>(std::lround(g * 255));
    return Rgb{v, v, v};
  }
  if (model == "rgb" || model == "RGB") {
    float v[3] = {0, 0, 0};
    std::size_t k = 0, i = 0;
    while (k < 3 && i <= spec.size()) {
      const std::size_t comma = std::min(spec.find(',', i), spec.size());
      v[k++] = std::strtof(std::string(spec.substr(i, comma - i)).c_str(), nullptr);
      i = comma + 1;
    }
    const float scale = model == "rgb" ? 255.0f : 1.0f;
    auto b = [&](float x) { return static_cast<uint8_t>(std::clamp(std::lround(x * scale), 0L, 255L)); };
    return Rgb{b(v[0]), b(v[1]), b(v[2])};
  }
  static const std::pair<std::string_view, Rgb> names[] = {
      {"red", {255, 0, 0}}, {"green", {0, 255, 0}}, {"blue", {0, 0, 255}}, {"yellow", {255, 255, 0}},
      {"cyan", {0, 255, 255}}, {"magenta", {255, 0, 255}}, {"black", {0, 0, 0}}, {"white", {255, 255, 255}},
      {"gray", {128, 128, 128}}, {"lightgray", {191, 191, 191}}, {"darkgray", {64, 64, 64}},
      {"orange", {255, 128, 0}}, {"purple", {191, 0, 64}}, {"brown", {191, 128, 64}}};
  // xcolor's mixes such as gray!20: the named colour tinted with white.
  const std::size_t bang = spec.find('!');
  const std::string_view base = spec.substr(0, bang);
  for (const auto& [k, c] : names)
    if (k == base) {
      if (bang == std::string_view::npos) return c;
      const float pct = std::clamp(std::strtof(std::string(spec.substr(bang + 1)).c_str(), nullptr), 0.0f, 100.0f) / 100.0f;
      auto mix = [&](uint8_t x) { return static_cast<uint8_t>(std::lround(x * pct + 255 * (1 - pct))); };
      return Rgb{mix(c.r), mix(c.g), mix(c.b)};
    }
  return std::nullopt;
}

struct ListFrame {
  bool ordered = false;
  uint32_t count = 0;
  uint32_t id = 0;
};

class Parser {
 public:
  explicit Parser(std::vector<LatexToken> t) : t_(std::move(t)) {}

  FlowDocument run() {
    // The preamble gives only the document information.
    std::size_t body = t_.size();
    for (std::size_t i = 0; i < t_.size(); ++i)
      if (auto* b = std::get_if<tok::EnvBegin>(&t_[i]); b && b->name == "document") {
        body = i + 1;
        break;
      }
    if (body < t_.size()) {
      for (cur_ = 0; cur_ < body - 1;) {
        if (auto* c = std::get_if<tok::ControlSeq>(&t_[cur_]); c && (c->name == "title" || c->name == "author" || c->name == "date")) {
          ++cur_;
          info(c->name) = arg_text();
        } else {
          ++cur_;
        }
      }
      cur_ = body;
    } else {
      cur_ = 0;
    }
    parse(t_.size(), "document", 0);
    end_paragraph();
    FlowDocument d;
    d.blocks = std::move(blocks_);
    if (d.blocks.empty()) d.blocks.emplace_back(FlowParagraph{});
    d.title = title_;
    d.author = author_;
    return d;
  }

 private:
  std::string& info(std::string_view n) { return n == "title" ? title_ : n == "author" ? author_ : date_; }

  // ---- paragraphs
  void add_text(std::string_view text) {
    if (text.empty()) return;
    // Leading spaces of a paragraph and doubled spaces are dropped.
    if (para_.inlines.empty() && text.front() == ' ') {
      text.remove_prefix(1);
      if (text.empty()) return;
    }
    flow_push_text(para_.inlines, text, style_);
  }

  void end_paragraph() {
    flow_trim_inlines(para_.inlines, U" ", U" ");
    bool empty = true;
    for (const auto& i : para_.inlines) {
      const auto* t = i.get_if<inl::Text>();
      if (!t || !t->text.empty()) empty = false;
    }
    if (!empty) {
      FlowParagraph p = std::move(para_);
      if (kind_ != FlowParaKind::Normal && p.kind == FlowParaKind::Normal) p.kind = kind_;
      if (align_) p.align = align_;
      if (pending_list_) {
        p.list = *pending_list_;
        pending_list_.reset();
      } else if (!lists_.empty()) {
        p.list_continuation = true;
        p.list_continuation_level = static_cast<uint8_t>(std::min<std::size_t>(lists_.size() - 1, 8));
      }
      blocks_.emplace_back(std::move(p));
    }
    para_ = FlowParagraph{};
  }

  // ---- arguments
  void skip_spaces() {
    while (cur_ < t_.size()) {
      auto* c = std::get_if<tok::Chars>(&t_[cur_]);
      if (!c || !utf8::trim_white_space(c->text).empty()) return;
      ++cur_;
    }
  }

  // The next argument: a braced group's token range [a, b), or one token, or the first
  // character of a text run (held in `text`; the run keeps the rest). The cursor moves past it.
  struct Arg {
    std::size_t a = 0, b = 0;
    std::optional<std::string> text;
  };
  Arg next_arg() {
    skip_spaces();
    if (cur_ >= t_.size()) return {cur_, cur_, std::nullopt};
    if (std::holds_alternative<tok::GroupOpen>(t_[cur_])) {
      const std::size_t first = ++cur_;
      std::size_t depth = 1;
      while (cur_ < t_.size()) {
        if (std::holds_alternative<tok::GroupOpen>(t_[cur_])) ++depth;
        else if (std::holds_alternative<tok::GroupClose>(t_[cur_]) && --depth == 0) break;
        ++cur_;
      }
      const std::size_t last = cur_;
      if (cur_ < t_.size()) ++cur_;
      return {first, last, std::nullopt};
    }
    if (auto* c = std::get_if<tok::Chars>(&t_[cur_])) {
      std::string& s = c->text;
      std::size_t k = 0;
      while (k < s.size() && s[k] == ' ') ++k;
      const std::size_t len = std::max<std::size_t>(1, utf8::sequence_length(s, k));
      std::string one = s.substr(k, len);
      s.erase(0, std::min(s.size(), k + len));
      if (s.empty()) ++cur_;
      return {cur_, cur_, std::move(one)};
    }
    ++cur_;
    return {cur_ - 1, cur_, std::nullopt};
  }

  // An optional [..] argument at the cursor, as text. It must close within the text runs that
  // follow; a "[" that is not closed there is plain text.
  std::optional<std::string> optional_arg() {
    if (cur_ >= t_.size()) return std::nullopt;
    auto* c = std::get_if<tok::Chars>(&t_[cur_]);
    if (!c || c->text.empty() || c->text.front() != '[') return std::nullopt;
    std::size_t end = cur_;
    while (end < t_.size()) {
      auto* ch = std::get_if<tok::Chars>(&t_[end]);
      if (!ch) return std::nullopt;
      if (ch->text.find(']') != std::string::npos) break;
      ++end;
    }
    if (end >= t_.size()) return std::nullopt;
    std::string out;
    for (; cur_ < end; ++cur_) out += std::get<tok::Chars>(t_[cur_]).text;
    std::string& last = std::get<tok::Chars>(t_[end]).text;
    const std::size_t close = last.find(']');
    out += last.substr(0, close);
    last.erase(0, close + 1);
    if (last.empty()) ++cur_;
    return out.substr(1);
  }

  // The plain text of a token range (math as its source, commands left out but symbols kept).
  std::string range_text(std::size_t a, std::size_t b) const {
    std::string s;
    for (std::size_t i = a; i < b && i < t_.size(); ++i) {
      if (auto* c = std::get_if<tok::Chars>(&t_[i])) s += c->text;
      else if (auto* m = std::get_if<tok::MathSource>(&t_[i])) s += m->source;
      else if (auto* v = std::get_if<tok::VerbText>(&t_[i])) s += v->text;
      else if (std::holds_alternative<tok::Tie>(t_[i])) s += ' ';
      else if (auto* cs = std::get_if<tok::ControlSeq>(&t_[i])) {
        if (const char* sym = symbol(cs->name)) s += sym;
        else if (cs->name == "\\") s += ' ';
      }
    }
    return std::string(utf8::trim_white_space(s));
  }

  std::string arg_text(const Arg& x) const { return x.text ? *x.text : range_text(x.a, x.b); }
  std::string arg_text() {
    optional_arg();
    return arg_text(next_arg());
  }

  // Parses an argument's tokens in the current paragraph with a style that ends with it.
  void parse_arg_styled(const FlowRunStyle& st, std::size_t depth) {
    const Arg x = next_arg();
    const FlowRunStyle saved = style_;
    style_ = st;
    parse_arg(x, depth + 1);
    style_ = saved;
  }

  void parse_arg(const Arg& x, std::size_t depth) {
    if (x.text) add_text(ligatures(*x.text));
    else parse_range(x.a, x.b, depth);
  }

  void parse_range(std::size_t a, std::size_t b, std::size_t depth) {
    const std::size_t after = cur_;
    cur_ = a;
    parse(b, "", depth);
    cur_ = std::max(after, cur_);
  }

  // Blocks of their own (a note, a cell): parsed with a fresh paragraph and list state.
  FlowBlocks parse_blocks(const Arg& x, std::size_t depth) {
    FlowBlocks saved_blocks = std::move(blocks_);
    FlowParagraph saved_para = std::move(para_);
    std::vector<ListFrame> saved_lists = std::move(lists_);
    auto saved_pending = std::move(pending_list_);
    const FlowRunStyle saved_style = style_;
    const FlowParaKind saved_kind = kind_;
    blocks_.clear();
    para_ = FlowParagraph{};
    lists_.clear();
    pending_list_.reset();
    kind_ = FlowParaKind::Normal;
    parse_arg(x, depth);
    end_paragraph();
    FlowBlocks out = std::move(blocks_);
    blocks_ = std::move(saved_blocks);
    para_ = std::move(saved_para);
    lists_ = std::move(saved_lists);
    pending_list_ = std::move(saved_pending);
    style_ = saved_style;
    kind_ = saved_kind;
    return out;
  }

  // ---- the main loop: up to token `end`, or the end of environment `env`
  void parse(std::size_t end, std::string_view env, std::size_t depth) {
    if (depth > kMaxDepth) {
      // Too deep to read as structure: the text of what is left in this range.
      add_text(range_text(cur_, std::min(end, t_.size())));
      cur_ = std::min(end, t_.size());
      return;
    }
    std::vector<FlowRunStyle> groups;
    while (cur_ < end && cur_ < t_.size()) {
      LatexToken& tk = t_[cur_];
      if (auto* e = std::get_if<tok::EnvEnd>(&tk)) {
        ++cur_;
        if (!env.empty() && e->name == env) break;
        continue;
      }
      ++cur_;
      if (auto* c = std::get_if<tok::Chars>(&tk)) {
        add_text(ligatures(c->text));
      } else if (std::holds_alternative<tok::GroupOpen>(tk)) {
        groups.push_back(style_);
      } else if (std::holds_alternative<tok::GroupClose>(tk)) {
        if (!groups.empty()) {
          style_ = groups.back();
          groups.pop_back();
        }
      } else if (std::holds_alternative<tok::ParBreak>(tk)) {
        end_paragraph();
      } else if (std::holds_alternative<tok::Tie>(tk)) {
        add_text("\u00A0");
      } else if (std::holds_alternative<tok::AlignTab>(tk)) {
        add_text("\t");
      } else if (auto* m = std::get_if<tok::MathSource>(&tk)) {
        std::string linear = math::latex_to_linear(utf8::trim_white_space(m->source));
        if (!linear.empty()) {
          para_.inlines.emplace_back(inl::Equation{m->display, std::move(linear)});
        }
      } else if (auto* v = std::get_if<tok::VerbatimBlock>(&tk)) {
        end_paragraph();
        std::string_view body = v->text;
        if (body.ends_with('\n')) body.remove_suffix(1);
        std::size_t i = 0;
        while (i <= body.size()) {
          const std::size_t lf = std::min(body.find('\n', i), body.size());
          FlowParagraph p;
          p.kind = FlowParaKind::Code;
          FlowRunStyle mono;
          mono.monospace = true;
          flow_push_text(p.inlines, body.substr(i, lf - i), mono);
          blocks_.emplace_back(std::move(p));
          i = lf + 1;
        }
      } else if (auto* vt = std::get_if<tok::VerbText>(&tk)) {
        FlowRunStyle mono = style_;
        mono.monospace = true;
        flow_push_text(para_.inlines, vt->text, mono);
      } else if (auto* b = std::get_if<tok::EnvBegin>(&tk)) {
        environment(b->name, depth);
      } else if (auto* cs = std::get_if<tok::ControlSeq>(&tk)) {
        command(cs->name, depth);
      }
    }
    if (!groups.empty()) style_ = groups.front();
  }

  void command(const std::string& n, std::size_t depth) {
    if (const char* s = symbol(n)) return add_text(s);
    if (n == "\\" || n == "newline" || n == "linebreak") {
      optional_arg();
      return add_text("\n");
    }
    if (n == "par") return end_paragraph();
    if (auto mark = accent_mark(n)) {
      std::string base = arg_text(next_arg());
      // A dotless i under an accent is the plain letter in Unicode's composed forms.
      if (base.empty()) base.push_back(' ');
      else if (base == "\u0131") base.assign(1, 'i');
      utf8::append(base, *mark);
      return add_text(compose(base));
    }
    if (auto level = heading_level(n)) {
      optional_arg();
      end_paragraph();
      const Arg x = next_arg();
      const FlowRunStyle saved = style_;
      parse_arg(x, depth + 1);
      style_ = saved;
      para_.kind = FlowParaKind::Heading;
      para_.heading_level = *level;
      return end_paragraph();
    }
    if (n == "title" || n == "author" || n == "date") return void(info(n) = arg_text());
    if (n == "maketitle") {
      end_paragraph();
      for (const std::string* s : {&title_, &author_, &date_}) {
        if (s->empty()) continue;
        FlowParagraph p;
        if (s == &title_) p.kind = FlowParaKind::Title;
        flow_push_text(p.inlines, *s, FlowRunStyle{});
        blocks_.emplace_back(std::move(p));
      }
      return;
    }
    FlowRunStyle st = style_;
    if (n == "textbf") return st.bold = FlowTri::On, parse_arg_styled(st, depth);
    if (n == "textit" || n == "emph" || n == "textsl") return st.italic = FlowTri::On, parse_arg_styled(st, depth);
    if (n == "underline" || n == "uline" || n == "uuline") return st.underline = true, parse_arg_styled(st, depth);
    if (n == "sout" || n == "st" || n == "xout") return st.strike = FlowTri::On, parse_arg_styled(st, depth);
    if (n == "texttt") return st.monospace = true, parse_arg_styled(st, depth);
    if (n == "textsuperscript") return st.superscript = true, parse_arg_styled(st, depth);
    if (n == "textsubscript") return st.subscript = true, parse_arg_styled(st, depth);
    if (n == "textrm" || n == "textsf" || n == "textup" || n == "textnormal" || n == "textsc" || n == "textmd" ||
        n == "mbox" || n == "hbox" || n == "text" || n == "caption" || n == "textcolor" || n == "colorbox") {
      if (n == "textcolor" || n == "colorbox") {
        const std::string model = optional_arg().value_or("");
        const std::optional<Rgb> c = named_color(model, arg_text(next_arg()));
        if (n == "textcolor") st.color = c;
        else st.background = c;
      }
      if (n == "caption") {
        optional_arg();
        end_paragraph();
      }
      parse_arg_styled(st, depth);
      if (n == "caption") end_paragraph();
      return;
    }
    if (n == "bfseries" || n == "bf") return void(style_.bold = FlowTri::On);
    if (n == "itshape" || n == "em" || n == "it" || n == "slshape") return void(style_.italic = FlowTri::On);
    if (n == "ttfamily" || n == "tt") return void(style_.monospace = true);
    if (n == "normalfont" || n == "rmfamily" || n == "upshape" || n == "mdseries") return void(style_ = FlowRunStyle{});
    if (n == "href") {
      st.link = flow_checked_link(arg_text(next_arg()));
      return parse_arg_styled(st, depth);
    }
    if (n == "url" || n == "nolinkurl") {
      const std::string u = arg_text(next_arg());
      st.link = flow_checked_link(u);
      return void(flow_push_text(para_.inlines, u, st));
    }
    if (n == "hyperref") {
      optional_arg();
      return parse_arg_styled(st, depth);
    }
    if (n == "footnote") {
      optional_arg();
      const Arg x = next_arg();
      inl::NoteRef ref;
      ref.blocks = parse_blocks(x, depth + 1);
      para_.inlines.emplace_back(std::move(ref));
      return;
    }
    if (n == "item") {
      if (lists_.empty()) return;
      end_paragraph();
      ListFrame& l = lists_.back();
      ++l.count;
      FlowListInfo info;
      info.ordered = l.ordered;
      info.level = static_cast<uint8_t>(std::min<std::size_t>(lists_.size() - 1, 8));
      info.num_id = l.id;
      info.start = l.count;
      pending_list_ = info;
      if (auto label = optional_arg(); label && !l.ordered) {
        FlowRunStyle b = style_;
        b.bold = FlowTri::On;
        flow_push_text(para_.inlines, *label + " ", b);
      }
      return;
    }
    if (n == "hline" || n == "toprule" || n == "midrule" || n == "bottomrule" || n == "centering" ||
        n == "raggedright" || n == "raggedleft" || n == "noindent" || n == "indent" || n == "clearpage" ||
        n == "newpage" || n == "tableofcontents" || n == "smallskip" || n == "medskip" || n == "bigskip" ||
        n == "small" || n == "large" || n == "Large" || n == "LARGE" || n == "huge" || n == "Huge" ||
        n == "footnotesize" || n == "scriptsize" || n == "tiny" || n == "normalsize" || n == "protect" ||
        n == "relax" || n == "hfill" || n == "vfill" || n == "null" || n == "endhead" || n == "endfirsthead" ||
        n == "endfoot" || n == "endlastfoot")
      return;
    if (const int k = dropped_arguments(n); k >= 0) {
      optional_arg();
      for (int i = 0; i < k; ++i) {
        next_arg();
        optional_arg();
      }
      return;
    }
    // Any other command: its braced arguments are read as text where they stand.
  }

  void environment(const std::string& name, std::size_t depth) {
    if (name == "itemize" || name == "enumerate" || name == "description") {
      optional_arg();
      end_paragraph();
      if (lists_.size() < 9) lists_.push_back(ListFrame{name == "enumerate", 0, ++list_ids_});
      const std::size_t level = lists_.size();
      parse(t_.size(), name, depth + 1);
      end_paragraph();
      if (lists_.size() == level) lists_.pop_back();
      return;
    }
    if (name == "quote" || name == "quotation" || name == "verse") {
      end_paragraph();
      const FlowParaKind saved = kind_;
      kind_ = FlowParaKind::Quote;
      parse(t_.size(), name, depth + 1);
      end_paragraph();
      kind_ = saved;
      return;
    }
    if (name == "center" || name == "flushleft" || name == "flushright") {
      end_paragraph();
      const auto saved = align_;
      align_ = name == "center" ? 1 : name == "flushright" ? 2 : 0;
      parse(t_.size(), name, depth + 1);
      end_paragraph();
      align_ = saved;
      return;
    }
    if (name == "tabular" || name == "tabular*" || name == "tabularx" || name == "longtable" || name == "tabulary" ||
        name == "array") {
      return tabular(name, depth);
    }
    if (name == "thebibliography") next_arg();
    // Other environments (document, figure, table, abstract, minipage ...) are read through.
    if (name == "minipage" || name == "figure" || name == "table") {
      optional_arg();
      if (name == "minipage") next_arg();
    }
    parse(t_.size(), name, depth + 1);
  }

  void tabular(const std::string& name, std::size_t depth) {
    end_paragraph();
    if (name == "tabular*" || name == "tabularx" || name == "tabulary") next_arg();
    optional_arg();
    next_arg();  // the column layout argument: the cells say how many columns there are
    // Cut the body into rows and cells at the top level.
    struct CellRange { std::size_t a, b; };
    std::vector<std::vector<CellRange>> rows(1);
    std::size_t start = cur_, nest = 0, env_nest = 0;
    std::size_t i = cur_;
    for (; i < t_.size(); ++i) {
      const LatexToken& tk = t_[i];
      if (std::holds_alternative<tok::GroupOpen>(tk)) ++nest;
      else if (std::holds_alternative<tok::GroupClose>(tk)) nest -= nest > 0;
      else if (auto* b = std::get_if<tok::EnvBegin>(&tk)) env_nest += b->name == name;
      else if (auto* e = std::get_if<tok::EnvEnd>(&tk); e && e->name == name) {
        if (env_nest == 0) break;
        --env_nest;
      } else if (nest == 0 && env_nest == 0) {
        if (std::holds_alternative<tok::AlignTab>(tk)) {
          if (rows.back().size() < kMaxColumns) rows.back().push_back({start, i});
          start = i + 1;
        } else if (auto* cs = std::get_if<tok::ControlSeq>(&tk); cs && (cs->name == "\\" || cs->name == "tabularnewline")) {
          rows.back().push_back({start, i});
          rows.emplace_back();
          start = i + 1;
        }
      }
    }
    rows.back().push_back({start, std::min(i, t_.size())});
    const std::size_t end = std::min(i + 1, t_.size());
    FlowTable table;
    std::vector<uint32_t> pending_rowspan;  // per column: rows still covered from above
    for (auto& r : rows) {
      FlowRow row;
      std::size_t col = 0;
      for (const CellRange& c : r) {
        while (col < pending_rowspan.size() && pending_rowspan[col] > 0) {
          // A cell covered by a \multirow above: an empty continuation.
          FlowCell cont;
          cont.merged_from_above = true;
          --pending_rowspan[col];
          row.cells.push_back(std::move(cont));
          ++col;
          if (row.cells.size() >= kMaxColumns) break;
        }
        if (row.cells.size() >= kMaxColumns) break;
        FlowCell cell = read_cell(c.a, c.b, depth);
        if (cell.row_span > 1) {
          if (pending_rowspan.size() < col + 1) pending_rowspan.resize(col + 1, 0);
          pending_rowspan[col] = cell.row_span - 1;
        }
        col += cell.col_span;
        row.cells.push_back(std::move(cell));
      }
      // A row of nothing but rules (the text after the last \\) is no row.
      bool empty = true;
      for (const FlowCell& c : row.cells)
        if (!c.blocks.empty() || c.merged_from_above) empty = false;
      if (!empty) table.rows.push_back(std::move(row));
    }
    cur_ = end;
    if (!table.rows.empty()) blocks_.emplace_back(std::move(table));
  }

  FlowCell read_cell(std::size_t a, std::size_t b, std::size_t depth) {
    FlowCell cell;
    const std::size_t saved = cur_;
    cur_ = a;
    std::optional<Arg> content;
    // Leading \multicolumn, \multirow and \cellcolor give the cell's span and shading.
    for (;;) {
      skip_spaces();
      if (cur_ >= b) break;
      auto* cs = std::get_if<tok::ControlSeq>(&t_[cur_]);
      if (!cs) break;
      if (cs->name == "hline" || cs->name == "toprule" || cs->name == "midrule" || cs->name == "bottomrule") {
        ++cur_;
        continue;
      }
      if (cs->name == "cline" || cs->name == "cmidrule") {
        ++cur_;
        optional_arg();
        next_arg();
        continue;
      }
      if (cs->name == "multicolumn") {
        ++cur_;
        cell.col_span = static_cast<uint32_t>(std::clamp(std::atoi(arg_text(next_arg()).c_str()), 1, int(kMaxColumns)));
        next_arg();
        content = next_arg();
        break;
      }
      if (cs->name == "multirow") {
        ++cur_;
        optional_arg();
        cell.row_span = static_cast<uint32_t>(std::clamp(std::atoi(arg_text(next_arg()).c_str()), 1, 32767));
        optional_arg();
        next_arg();
        optional_arg();
        content = next_arg();
        break;
      }
      if (cs->name == "cellcolor") {
        ++cur_;
        const std::string model = optional_arg().value_or("");
        cell.shading = named_color(model, arg_text(next_arg()));
        continue;
      }
      break;
    }
    // A \multicolumn or \multirow holds the content; otherwise the rest of the cell is it (and
    // text after a spanning command's argument joins it).
    cell.blocks = parse_blocks(content.value_or(Arg{cur_, b, std::nullopt}), depth + 1);
    cur_ = saved;
    return cell;
  }

  std::vector<LatexToken> t_;
  std::size_t cur_ = 0;
  FlowBlocks blocks_;
  FlowParagraph para_;
  FlowRunStyle style_;
  FlowParaKind kind_ = FlowParaKind::Normal;
  std::optional<uint8_t> align_;
  std::vector<ListFrame> lists_;
  std::optional<FlowListInfo> pending_list_;
  uint32_t list_ids_ = 0;
  std::string title_, author_, date_;
};

}  // namespace

flow::FlowDocument latex_parse_flow(std::string_view source) { return Parser(latex_tokenize(source)).run(); }

wordmodel::WordDocument latex_import_text(std::string_view source) {
  flow_import_warned_flags() = 0;
  if (source.size() > kMaxInputBytes) source = source.substr(0, utf8::floor_char_boundary(source, kMaxInputBytes));
  return flow_to_wordmodel(latex_parse_flow(source));
}

}  // namespace loom::latex
