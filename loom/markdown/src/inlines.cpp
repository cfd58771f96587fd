#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "loom/flow/text.hpp"
#include "loom/html/char_refs.hpp"
#include "loom/markdown/reader.hpp"

namespace loom::markdown {

namespace {

using flow::FlowRunStyle;
using flow::FlowTri;

bool ascii_punct(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

bool unicode_space(char32_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}
// Punctuation for flanking: punctuation and symbols (currency signs included), from ASCII, Latin-1,
// the general punctuation, currency, letterlike, arrow, mathematical and symbol blocks, and CJK.
bool unicode_punct(char32_t c) {
  if (c < 0x80) return ascii_punct(static_cast<char>(c));
  return (c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xAD && c != 0xB2 && c != 0xB3 && c != 0xB5 && c != 0xB9 &&
          c != 0xBA && c != 0xBC && c != 0xBD && c != 0xBE) ||
         c == 0xD7 || c == 0xF7 || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) ||
         (c >= 0x20A0 && c <= 0x20CF) || (c >= 0x2100 && c <= 0x214F && c != 0x2102 && c != 0x2107) ||
         (c >= 0x2190 && c <= 0x2BFF) || (c >= 0x3001 && c <= 0x3003) || (c >= 0x3008 && c <= 0x3011) ||
         (c >= 0xFF01 && c <= 0xFF0F);
}

char32_t char_before(std::string_view s, std::size_t i) {
  if (i == 0) return U'\n';
  std::size_t start = i - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  return utf8::decode(s, start);
}
char32_t char_at(std::string_view s, std::size_t i) {
  if (i >= s.size()) return U'\n';
  return utf8::decode(s, i);
}

enum class Kind : uint8_t { Text, Delim, Inline, Bracket };

struct Item {
  Kind kind = Kind::Text;
  std::string text;
  FlowRunStyle style;
  std::unique_ptr<flow::FlowInline> inline_;
  // Delimiter runs
  char ch = 0;
  uint32_t length = 0, remaining = 0;
  bool can_open = false, can_close = false;
  std::vector<uint8_t> opens, closes;  // 0 emphasis, 1 strong, 2 strikethrough
  // Brackets
  bool image = false, active = true;
  std::size_t text_start = 0;  // byte after the bracket
  bool removed = false;
  // Links set over a range: a run inside a link carries the destination
  std::optional<flow::SharedText> link;
};

class Parser {
 public:
  Parser(std::string_view text, const FlowRunStyle& style, uint32_t depth, const LinkDefinitions& defs)
      : s_(text), style_(style), depth_(depth), defs_(defs), link_budget_(65536 + 16 * uint64_t(text.size())) {
    for (std::size_t i = 0; i < s_.size();) {
      if (s_[i] != '`') {
        ++i;
        continue;
      }
      const std::size_t start = i;
      while (i < s_.size() && s_[i] == '`') ++i;
      backticks_[i - start].push_back(start);
    }
  }

  std::vector<flow::FlowInline> run();

 private:
  void push_text(std::string_view t) {
    if (t.empty()) return;
    if (!items_.empty() && items_.back().kind == Kind::Text && !items_.back().link && items_.back().style == style_) {
      items_.back().text.append(t);
      return;
    }
    Item it;
    it.text = std::string(t);
    it.style = style_;
    items_.push_back(std::move(it));
  }
  void push_styled(std::string t, FlowRunStyle st) {
    Item it;
    it.text = std::move(t);
    it.style = std::move(st);
    items_.push_back(std::move(it));
  }
  void flush(std::size_t to) {
    if (to > pending_) push_text(s_.substr(pending_, to - pending_));
  }
  std::optional<std::size_t> find_run(std::size_t from, std::size_t length) const {
    auto it = backticks_.find(length);
    if (it == backticks_.end()) return std::nullopt;
    auto pos = std::lower_bound(it->second.begin(), it->second.end(), from);
    if (pos == it->second.end()) return std::nullopt;
    return *pos;
  }
  bool code_span(std::size_t& i);
  bool angle(std::size_t& i);
  void delimiter_run(std::size_t& i);
  void close_bracket(std::size_t& i);
  std::optional<std::pair<std::string, std::size_t>> inline_destination(std::size_t after);
  void process_emphasis(std::size_t bottom);

  std::string_view s_;
  FlowRunStyle style_;
  uint32_t depth_;
  const LinkDefinitions& defs_;
  std::map<std::size_t, std::vector<std::size_t>> backticks_;
  std::vector<Item> items_;
  std::vector<std::size_t> brackets_;  // item indices of open brackets
  std::size_t pending_ = 0;
  // Bytes that looking after closing brackets may still read: a fixed share of the text, so a
  // text of many unfinished links stays linear.
  uint64_t link_budget_ = 0;
  // Where the next ">" and "-->" lie at or after a position, found once and reused while the
  // scan stays before them, so a text of many "<" is read once.
  std::size_t next_gt_ = 0, next_gt_from_ = 1, next_comment_end_ = 0, next_comment_from_ = 1, next_nl_ = 0,
              next_nl_from_ = 1;
  std::size_t next_of(std::string_view what, std::size_t from, std::size_t& cached, std::size_t& cached_from) {
    if (cached_from > from || (cached != std::string_view::npos && cached < from)) {
      cached = s_.find(what, from);
      cached_from = from;
    }
    return cached;
  }
};

bool Parser::code_span(std::size_t& i) {
  std::size_t j = i;
  while (j < s_.size() && s_[j] == '`') ++j;
  const std::size_t n = j - i;
  auto close = find_run(j, n);
  flush(i);
  if (!close) {
    push_text(s_.substr(i, n));
    i = j;
    pending_ = i;
    return true;
  }
  std::string content(s_.substr(j, *close - j));
  for (char& c : content)
    if (c == '\n') c = ' ';
  if (content.size() >= 2 && content.front() == ' ' && content.back() == ' ' &&
      content.find_first_not_of(' ') != std::string::npos)
    content = content.substr(1, content.size() - 2);
  FlowRunStyle st = style_;
  st.monospace = true;
  push_styled(std::move(content), std::move(st));
  i = *close + n;
  pending_ = i;
  return true;
}

// The value of attribute `name` (lower case) in a start tag's text, quoted or bare.
std::optional<std::string> html_attr(std::string_view tag, std::string_view name) {
  const std::string lower = ascii_lowercase(tag);
  auto space_at = [&](std::size_t k, std::size_t& next) {
    std::size_t j = k;
    char32_t c = utf8::decode(tag, j);
    next = j;
    return utf8::is_white_space(c);
  };
  auto space_before = [&](std::size_t k) {
    if (k == 0) return false;
    std::size_t start = utf8::floor_char_boundary(tag, k - 1), next = 0;
    return space_at(start, next);
  };
  for (std::size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
    if (!space_before(at)) continue;
    std::size_t k = at + name.size(), next = 0;
    while (k < tag.size() && space_at(k, next)) k = next;
    if (k >= tag.size() || tag[k] != '=') continue;
    ++k;
    while (k < tag.size() && space_at(k, next)) k = next;
    if (k >= tag.size()) return std::nullopt;
    if (tag[k] == '"' || tag[k] == '\'') {
      const std::size_t close = tag.find(tag[k], k + 1);
      if (close == std::string_view::npos) return std::nullopt;
      return std::string(tag.substr(k + 1, close - k - 1));
    }
    std::size_t end = k;
    while (end < tag.size() && tag[end] != '>' && !space_at(end, next)) end = next;
    return std::string(tag.substr(k, end - k));
  }
  return std::nullopt;
}

bool is_scheme_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '.' || c == '-';
}

// Autolinks, comments, <br> and empty anchors (bookmarks); other mark-up stays text.
bool Parser::angle(std::size_t& i) {
  const std::string_view rest = s_.substr(i);
  if (rest.starts_with("<!--")) {
    const std::size_t end = next_of("-->", i + 4, next_comment_end_, next_comment_from_);
    if (end == std::string_view::npos) return false;
    flush(i);
    i = end + 3;
    pending_ = i;
    return true;
  }
  for (std::string_view br : {"<br>", "<br/>", "<br />", "<BR>", "<BR/>", "<BR />"})
    if (rest.starts_with(br)) {
      flush(i);
      push_text("\n");
      i += br.size();
      pending_ = i;
      return true;
    }
  const std::size_t gt_at = next_of(">", i, next_gt_, next_gt_from_);
  if (gt_at == std::string_view::npos) return false;
  const std::size_t gt = gt_at - i;
  const std::string_view inner = rest.substr(1, gt - 1);
  if (gt <= 4096 && inner.size() > 1 && ascii_lower(inner[0]) == 'a' && inner[1] == ' ' &&
      ascii_iequals(rest.substr(gt + 1, 4), "</a>")) {
    flush(i);
    std::optional<std::string> name = html_attr(inner, "id");
    if (!name) name = html_attr(inner, "name");
    if (name) {
      Item it;
      it.kind = Kind::Inline;
      it.inline_ = std::make_unique<flow::FlowInline>(flow::FlowInline{flow::inl::BookmarkStart{std::move(*name)}});
      items_.push_back(std::move(it));
    }
    i += gt + 5;
    pending_ = i;
    return true;
  }
  if (inner.find_first_of(" \t\n<") != std::string_view::npos || inner.empty()) return false;
  bool uri = false;
  const std::size_t colon = inner.find(':');
  if (colon != std::string_view::npos && colon >= 2 && colon <= 32 &&
      ((inner[0] >= 'a' && inner[0] <= 'z') || (inner[0] >= 'A' && inner[0] <= 'Z'))) {
    uri = std::all_of(inner.begin(), inner.begin() + static_cast<std::ptrdiff_t>(colon), is_scheme_char);
  }
  bool email = false;
  if (!uri) {
    const std::size_t at = inner.find('@');
    email = at != std::string_view::npos && at > 0 && at + 1 < inner.size() &&
            inner.find('@', at + 1) == std::string_view::npos && inner.find('\\') == std::string_view::npos;
  }
  if (!uri && !email) return false;
  flush(i);
  FlowRunStyle st = style_;
  const std::string target = email ? "mailto:" + std::string(inner) : std::string(inner);
  if (auto l = flow::flow_checked_link(target)) st.link = *l;
  push_styled(std::string(inner), std::move(st));
  i += gt + 1;
  pending_ = i;
  return true;
}

void Parser::delimiter_run(std::size_t& i) {
  const char c = s_[i];
  std::size_t j = i;
  while (j < s_.size() && s_[j] == c) ++j;
  const char32_t before = char_before(s_, i), after = char_at(s_, j);
  const bool left = !unicode_space(after) && (!unicode_punct(after) || unicode_space(before) || unicode_punct(before));
  const bool right = !unicode_space(before) && (!unicode_punct(before) || unicode_space(after) || unicode_punct(after));
  flush(i);
  Item d;
  d.kind = Kind::Delim;
  d.ch = c;
  d.length = d.remaining = static_cast<uint32_t>(j - i);
  d.style = style_;
  if (c == '_') {
    d.can_open = left && (!right || unicode_punct(before));
    d.can_close = right && (!left || unicode_punct(after));
  } else {
    d.can_open = left;
    d.can_close = right;
  }
  if (c == '~' && d.length > 2) d.can_open = d.can_close = false;
  items_.push_back(std::move(d));
  i = j;
  pending_ = i;
}

// "(dest "title")" after a closing bracket: the destination and the position after ")".
std::optional<std::pair<std::string, std::size_t>> Parser::inline_destination(std::size_t p) {
  if (p >= s_.size() || s_[p] != '(' || link_budget_ == 0) return std::nullopt;
  std::size_t i = p + 1;
  struct Charge {
    const std::size_t& at;
    std::size_t from;
    uint64_t& budget;
    ~Charge() { budget -= std::min<uint64_t>(budget, at - from); }
  } charge{i, p, link_budget_};
  auto skip_ws = [&] {
    while (i < s_.size() && (s_[i] == ' ' || s_[i] == '\t' || s_[i] == '\n')) ++i;
  };
  skip_ws();
  std::string dest;
  if (i < s_.size() && s_[i] == '<') {
    const std::size_t gt = std::min(next_of(">", i + 1, next_gt_, next_gt_from_),
                                    next_of("\n", i + 1, next_nl_, next_nl_from_));
    if (gt == std::string_view::npos || s_[gt] != '>') {
      i = gt == std::string_view::npos ? s_.size() : gt;
      return std::nullopt;
    }
    dest = std::string(s_.substr(i + 1, gt - i - 1));
    i = gt + 1;
  } else {
    int parens = 0;
    const std::size_t start = i;
    while (i < s_.size()) {
      const char c = s_[i];
      if (c == '\\' && i + 1 < s_.size() && ascii_punct(s_[i + 1])) {
        i += 2;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\n' || static_cast<unsigned char>(c) < 0x20) break;
      if (c == '(') {
        if (++parens > 32) return std::nullopt;
      } else if (c == ')') {
        if (parens == 0) break;
        --parens;
      }
      ++i;
    }
    if (parens != 0) return std::nullopt;
    dest = std::string(s_.substr(start, i - start));
  }
  skip_ws();
  if (i < s_.size() && (s_[i] == '"' || s_[i] == '\'' || s_[i] == '(')) {
    const char close = s_[i] == '(' ? ')' : s_[i];
    std::size_t j = i + 1;
    while (j < s_.size() && s_[j] != close) j += (s_[j] == '\\' && j + 1 < s_.size()) ? 2 : 1;
    if (j >= s_.size()) {
      i = s_.size();
      return std::nullopt;
    }
    i = j + 1;
    skip_ws();
  }
  if (i >= s_.size() || s_[i] != ')') return std::nullopt;
  // Backslash escapes and character references in the destination.
  std::string out;
  for (std::size_t k = 0; k < dest.size(); ++k) {
    if (dest[k] == '\\' && k + 1 < dest.size() && ascii_punct(dest[k + 1])) {
      out.push_back(dest[++k]);
    } else {
      out.push_back(dest[k]);
    }
  }
  return std::pair{html::html_decode_char_refs(out, html::CharRefMode::Text), i + 1};
}

void Parser::close_bracket(std::size_t& i) {
  if (brackets_.empty()) {
    ++i;
    return;
  }
  const std::size_t oi = brackets_.back();
  // items_ grows below, so the opener is always reached through its index.
auto opener = [&]() -> Item& { return items_[oi]; };
  if (!opener().active) {
    brackets_.pop_back();
    opener().removed = true;
    flush(i);
    push_text("]");
    opener().kind = Kind::Text;
    opener().text = opener().image ? "![" : "[";
    ++i;
    pending_ = i;
    return;
  }
  std::optional<std::string> dest;
  std::size_t after = i + 1;
  if (auto d = inline_destination(i + 1)) {
    dest = std::move(d->first);
    after = d->second;
  } else {
    // Reference forms: [text][label], [text][], [text].
    std::string label;
    bool has_label = false;
    if (i + 1 < s_.size() && s_[i + 1] == '[') {
      // Labels are at most 999 bytes, so the search for the "]" stops there.
      const std::size_t found = s_.substr(i + 2, 1000).find(']');
      const std::size_t close = found == std::string_view::npos ? found : i + 2 + found;
      if (close != std::string_view::npos &&
          s_.substr(i + 2, close - i - 2).find('[') == std::string_view::npos) {
        label = std::string(s_.substr(i + 2, close - i - 2));
        has_label = !label.empty();
        if (has_label || close == i + 2) after = close + 1;
      }
    }
    if (!has_label) label = std::string(s_.substr(opener().text_start, i - opener().text_start));
    if (label.size() <= 999) {
      auto it = defs_.find(markdown_normalize_label(label));
      if (it != defs_.end()) dest = *it->second;
    }
    if (!dest) after = i + 1;
  }
  brackets_.pop_back();
  flush(i);
  if (!dest) {
    opener().kind = Kind::Text;
    opener().text = opener().image ? "![" : "[";
    push_text("]");
    ++i;
    pending_ = i;
    return;
  }
  // Emphasis inside the brackets is closed off before the link takes its text.
  process_emphasis(oi + 1);
  opener().kind = Kind::Text;
  opener().text.clear();
  if (opener().image) {
    std::string alt;
    for (std::size_t k = oi + 1; k < items_.size(); ++k) {
      if (items_[k].kind == Kind::Text) alt += items_[k].text;
      else if (items_[k].kind == Kind::Delim) alt.append(items_[k].remaining, items_[k].ch);
    }
    items_.resize(oi + 1);
    std::optional<std::vector<uint8_t>> data;
    if (dest->starts_with("data:")) data = flow::flow_decode_data_uri(*dest);
    if (data && data->size() >= 4) {
      std::string format;
      const auto& b = *data;
      if (b[0] == 0x89 && b[1] == 'P') format = "png";
      else if (b[0] == 0xFF && b[1] == 0xD8) format = "jpeg";
      else if (b[0] == 'G' && b[1] == 'I') format = "gif";
      if (!format.empty()) {
        Item it;
        it.kind = Kind::Inline;
        it.inline_ = std::make_unique<flow::FlowInline>(flow::flow_image_new(flow::SharedBytes::make(std::move(*data)), format, std::nullopt,
                                          std::nullopt, std::nullopt, alt));
        items_.push_back(std::move(it));
        i = after;
        pending_ = i;
        return;
      }
    }
    push_text(alt);
  } else {
    auto link = flow::flow_checked_link(*dest);
    for (std::size_t k = oi + 1; k < items_.size(); ++k)
      if (!items_[k].link && link) items_[k].link = *link;
    // No link inside a link: earlier link openers can no longer make one.
    for (std::size_t b : brackets_)
      if (!items_[b].image) items_[b].active = false;
  }
  i = after;
  pending_ = i;
}

// CommonMark's delimiter pairing above `bottom`, with the openers-bottom table keeping it linear.
void Parser::process_emphasis(std::size_t bottom) {
  std::vector<std::size_t> stack;  // delimiter items still able to pair, in order
  // openers_bottom[char][closer can open][length % 3]: stack size below which no opener was found.
  std::map<std::tuple<char, bool, uint32_t>, std::size_t> openers_bottom;
  for (std::size_t k = bottom; k < items_.size(); ++k) {
    Item& d = items_[k];
    if (d.kind != Kind::Delim || d.remaining == 0) continue;
    if (d.can_close) {
      const auto key = std::tuple{d.ch, d.can_open, d.ch == '~' ? d.length : d.length % 3};
      auto ob = openers_bottom.find(key);
      std::size_t floor = ob == openers_bottom.end() ? 0 : ob->second;
      bool paired = true;
      while (d.remaining > 0 && paired) {
        paired = false;
        for (std::size_t s = stack.size(); s-- > floor;) {
          Item& o = items_[stack[s]];
          if (o.ch != d.ch || !o.can_open || o.remaining == 0) continue;
          if (d.ch == '~') {
            if (o.remaining != d.remaining) continue;
          } else if ((o.can_close || d.can_open) && (o.length + d.length) % 3 == 0 &&
                     !(o.length % 3 == 0 && d.length % 3 == 0)) {
            continue;
          }
          uint8_t kind;
          uint32_t used;
          if (d.ch == '~') {
            kind = 2;
            used = d.remaining;
          } else if (o.remaining >= 2 && d.remaining >= 2) {
            kind = 1;
            used = 2;
          } else {
            kind = 0;
            used = 1;
          }
          o.remaining -= used;
          d.remaining -= used;
          o.opens.push_back(kind);
          d.closes.push_back(kind);
          stack.resize(s + (o.remaining > 0 ? 1 : 0));
          floor = std::min(floor, stack.size());
          paired = true;
          break;
        }
      }
      if (d.remaining > 0 && !paired) openers_bottom[key] = stack.size();
      if (d.remaining > 0 && d.can_open) stack.push_back(k);
    } else if (d.can_open) {
      stack.push_back(k);
    }
  }
  // Delimiters left over above the bottom are text from here on.
  for (std::size_t k = bottom; k < items_.size(); ++k)
    if (items_[k].kind == Kind::Delim) items_[k].can_open = items_[k].can_close = false;
}

std::vector<flow::FlowInline> Parser::run() {
  std::size_t i = 0;
  while (i < s_.size()) {
    const char c = s_[i];
    switch (c) {
      case '\\':
        if (i + 1 < s_.size() && ascii_punct(s_[i + 1])) {
          flush(i);
          push_text(s_.substr(i + 1, 1));
          i += 2;
          pending_ = i;
        } else {
          ++i;
        }
        break;
      case '`':
        code_span(i);
        break;
      case '&':
        if (auto ref = html::html_decode_char_ref(s_.substr(i + 1), html::CharRefMode::Text);
            ref && (s_.substr(i + 1, ref->second).ends_with(';'))) {
          flush(i);
          std::string cp;
          utf8::append(cp, ref->first);
          push_text(cp);
          i += 1 + ref->second;
          pending_ = i;
        } else {
          ++i;
        }
        break;
      case '<':
        if (!angle(i)) ++i;
        break;
      case '*':
      case '_':
      case '~':
        delimiter_run(i);
        break;
      case '!':
      case '[':
        if (depth_ < kMaxDepth && (c == '[' || (i + 1 < s_.size() && s_[i + 1] == '['))) {
          flush(i);
          Item b;
          b.kind = Kind::Bracket;
          b.image = c == '!';
          i += c == '!' ? 2 : 1;
          b.text_start = i;
          b.text = b.image ? "![" : "[";
          items_.push_back(std::move(b));
          brackets_.push_back(items_.size() - 1);
          pending_ = i;
        } else {
          ++i;
        }
        break;
      case ']':
        if (depth_ < kMaxDepth && !brackets_.empty()) close_bracket(i);
        else ++i;
        break;
      default:
        ++i;
    }
  }
  flush(s_.size());
  process_emphasis(0);

  // Emphasis counters walk the items once: closes end emphasis, leftovers are text, opens start.
  std::vector<flow::FlowInline> out;
  int counts[3] = {0, 0, 0};
  auto styled = [&](const Item& it) {
    FlowRunStyle st = it.style;
    if (counts[1] > 0) st.bold = FlowTri::On;
    if (counts[0] > 0) st.italic = FlowTri::On;
    if (counts[2] > 0) st.strike = FlowTri::On;
    if (it.link) st.link = *it.link;
    return st;
  };
  for (const Item& it : items_) {
    switch (it.kind) {
      case Kind::Text:
      case Kind::Bracket:
        if (!it.text.empty()) flow::flow_push_text(out, it.text, styled(it));
        break;
      case Kind::Inline:
        out.push_back(*it.inline_);
        break;
      case Kind::Delim:
        for (uint8_t k : it.closes) --counts[k];
        if (it.remaining > 0) flow::flow_push_text(out, std::string(it.remaining, it.ch), styled(it));
        for (auto k = it.opens.rbegin(); k != it.opens.rend(); ++k) ++counts[*k];
        break;
    }
  }
  return out;
}

}  // namespace

std::string markdown_normalize_label(std::string_view label) {
  std::string out;
  bool space = false;
  for (std::size_t i = 0; i < label.size();) {
    const char32_t c = utf8::decode(label, i);
    if (unicode_space(c)) {
      space = !out.empty();
      continue;
    }
    if (space) out.push_back(' ');
    space = false;
    char32_t l = c;
    if (c >= 'A' && c <= 'Z') l = c + 32;
    else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) l = c + 32;
    else if (c >= 0x391 && c <= 0x3A9) l = c + 32;
    else if (c >= 0x410 && c <= 0x42F) l = c + 32;
    utf8::append(out, l);
  }
  return out;
}

std::vector<flow::FlowInline> markdown_parse_inlines(std::string_view text, const FlowRunStyle& style, uint32_t depth,
                                                     const LinkDefinitions& definitions) {
  Parser p(text, style, depth, definitions);
  return p.run();
}

}  // namespace loom::markdown
