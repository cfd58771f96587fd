// Field results in layout and the number formats and switches they are written with.

#include "penloom/layout/fields.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

#include <cmath>

#include "loom/base/utf8.hpp"
#include "penloom/doc/document.hpp"

#include <algorithm>

namespace penloom::layout {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::vector<std::string_view> split_white(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_space(s[i])) ++i;
    std::size_t j = i;
    while (j < s.size() && !is_space(s[j])) ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

std::string ascii_upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string ascii_lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

std::string to_utf8(const icu::UnicodeString& u) {
  std::string out;
  u.toUTF8String(out);
  return out;
}

// Capital of one character for the caps and first-capital modes.
void append_capital(std::string& out, UChar32 c) {
  if (c >= 'a' && c <= 'z') {
    out.push_back(static_cast<char>(c - 32));
    return;
  }
  icu::UnicodeString u;
  if (c <= 0xB4) {
    u.append(c);
  } else if (c == 0xB5) {
    u.append(static_cast<UChar32>(0x39C));
  } else if (c == 0xDF) {
    u.append(static_cast<UChar32>('S')).append(static_cast<UChar32>('S'));
  } else if (c == 0xFF) {
    u.append(static_cast<UChar32>(0x178));
  } else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
    u.append(c - 0x20);
  } else if (c <= 0xFF) {
    u.append(c);
  } else {
    u.append(c);
    u.toUpper(icu::Locale::getRoot());
  }
  out += to_utf8(u);
}

bool word_char(UChar32 c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  if (c > 0xA9 && u_isalpha(c)) return true;
  if (c > 0xB1 && u_hasBinaryProperty(c, UCHAR_POSIX_ALNUM) && !u_isalpha(c)) return true;
  return false;
}

// Lower-case cardinal words; the shared style capitalises each word, and its words are ASCII.
std::string cardinal_words(uint32_t n) { return ascii_lower(doc::format_list_number(doc::NumFormat::CardinalText, n)); }

}  // namespace

std::string field_case_convert(std::string_view text, CaseSwitch mode) {
  if (mode == CaseSwitch::upper || mode == CaseSwitch::lower) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (mode == CaseSwitch::upper) u.toUpper(icu::Locale::getRoot());
    else u.toLower(icu::Locale::getRoot());
    return to_utf8(u);
  }
  std::string out;
  out.reserve(text.size());
  bool word_start = true, done = false;
  int32_t i = 0;
  const int32_t n = static_cast<int32_t>(text.size());
  while (i < n) {
    const int32_t at = i;
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, n, c);
    if (c < 0) {
      out.append(text.substr(at, i - at));
      continue;
    }
    if (u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) {
      out.append(text.substr(at, i - at));
      word_start = true;
      continue;
    }
    const bool wc = word_char(c);
    if (word_start && !done && wc) {
      append_capital(out, c);
      word_start = false;
      if (mode == CaseSwitch::firstcap) done = true;
      continue;
    }
    out.append(text.substr(at, i - at));
    if (wc) word_start = false;
  }
  return out;
}

std::optional<std::string> dollar_text(double amount) {
  const double cents = std::round(amount * 100.0);
  if (std::isnan(cents) || cents < 0 || cents > 100000000.0) return std::nullopt;
  const auto c = static_cast<uint32_t>(cents);
  const uint32_t whole = c / 100, rest = c % 100;
  std::string s = cardinal_words(whole) + " and ";
  s += static_cast<char>('0' + rest / 10);
  s += static_cast<char>('0' + rest % 10);
  return s + "/100";
}

std::optional<doc::NumFormat> numeric_format_switch(std::string_view instr) {
  using F = doc::NumFormat;
  const auto tokens = split_white(instr);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::string_view t = tokens[i];
    if (t.size() < 2 || t[0] != '\\' || t[1] != '*') continue;
    std::string_view word;
    if (t.size() == 2) {
      if (i + 1 >= tokens.size()) return std::nullopt;
      word = tokens[++i];
    } else {
      word = t.substr(2);
    }
    word = word.substr(0, word.find('\\'));
    if (word == "Arabic" || word == "arabic") return F::Decimal;
    if (word == "roman") return F::LowerRoman;
    if (word == "ROMAN" || word == "Roman") return F::UpperRoman;
    if (word == "alphabetic") return F::LowerLetter;
    if (word == "ALPHABETIC" || word == "Alphabetic") return F::UpperLetter;
    if (word == "Ordinal" || word == "ordinal") return F::Ordinal;
    if (word == "CardText" || word == "cardtext") return F::CardinalText;
    if (word == "OrdText" || word == "ordtext") return F::OrdinalText;
    if (word == "Hex" || word == "hex" || word == "HEX") return F::Hex;
    if (word == "ArabicDash" || word == "arabicdash" || word == "ARABICDASH") return F::NumberInDash;
    if (word == "DollarText" || word == "dollartext" || word == "DOLLARTEXT") return F::DollarText;
    const std::string low = ascii_lower(word);
    if (low == "chinesenum1") return F::ChineseCountingThousand;
    if (low == "chinesenum2") return F::ChineseLegalSimplified;
    if (low == "chinesenum3") return F::IdeographDigital;
  }
  return std::nullopt;
}

std::string apply_case_switches(std::string_view instr, std::string text) {
  std::vector<CaseSwitch> switches;
  bool quoted = false;
  for (std::size_t i = 0; i < instr.size(); ++i) {
    const char c = instr[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted) {
      if (c == '\\') ++i;
      continue;
    }
    if (c != '\\' || i + 1 >= instr.size() || instr[i + 1] != '*') continue;
    std::size_t j = i + 2;
    while (j < instr.size() && is_space(instr[j])) ++j;
    std::size_t k = j;
    while (k < instr.size() && !is_space(instr[k]) && instr[k] != '"' && instr[k] != '\\') ++k;
    const std::string word = ascii_lower(instr.substr(j, k - j));
    if (word == "upper") switches.push_back(CaseSwitch::upper);
    else if (word == "lower") switches.push_back(CaseSwitch::lower);
    else if (word == "caps") switches.push_back(CaseSwitch::caps);
    else if (word == "firstcap") switches.push_back(CaseSwitch::firstcap);
    i = k - 1;
  }
  for (CaseSwitch s : switches) text = field_case_convert(text, s);
  return text;
}

std::string format_number_by_numfmt(std::string_view instr, doc::NumFormat format, uint32_t value) {
  using F = doc::NumFormat;
  std::string text;
  if (format == F::CardinalText || format == F::OrdinalText) {
    text = value <= 999999 ? field_case_convert(doc::format_list_number(format, value), CaseSwitch::lower)
                           : std::to_string(value);
  } else if (format == F::DollarText) {
    text = value <= 999999 ? dollar_text(value).value_or(std::to_string(value)) : std::to_string(value);
  } else {
    // Hexadecimal and every list style come from the shared number styles.
    text = doc::format_list_number(format, value);
  }
  return apply_case_switches(instr, std::move(text));
}

std::string field_name(std::string_view instr) {
  const auto words = split_white(instr);
  if (words.empty()) return {};
  std::string_view w = words[0];
  while (!w.empty() && w.front() == '=') w.remove_prefix(1);
  return ascii_upper(w);
}

std::optional<std::string> field_argument(std::string_view instr) {
  const auto words = split_white(instr);
  if (words.empty()) return std::nullopt;
  std::string_view rest = instr.substr(instr.find(words[0]) + words[0].size());
  while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
  if (!rest.empty() && rest.front() == '"') {
    std::string_view q = rest.substr(1);
    q = q.substr(0, q.find('"'));
    if (!q.empty()) return std::string(q);
  }
  if (words.size() < 2) return std::nullopt;
  std::string_view a = words[1];
  a = a.substr(0, a.find('\\'));
  while (!a.empty() && a.front() == '"') a.remove_prefix(1);
  while (!a.empty() && a.back() == '"') a.remove_suffix(1);
  if (a.empty()) return std::nullopt;
  return std::string(a);
}

bool field_has_p_switch(std::string_view instr) {
  std::size_t at = instr.find('\\');
  while (at != std::string_view::npos) {
    const std::size_t next = instr.find('\\', at + 1);
    std::string_view piece = instr.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1);
    if (!piece.empty() && (piece[0] == 'p' || piece[0] == 'P')) {
      if (piece.size() == 1) return true;
      const unsigned char c = static_cast<unsigned char>(piece[1]);
      if (!std::isalnum(c)) return true;
    }
    at = next;
  }
  return false;
}

FieldResult layout_field_result(std::string_view instr, std::string_view stored, const FieldContext& ctx,
                                int32_t page) {
  const std::string name = field_name(instr);
  const std::optional<doc::NumFormat> over = numeric_format_switch(instr);
  const auto num = [&](doc::NumFormat dflt, uint32_t v) {
    return FieldResult{format_number_by_numfmt(instr, over.value_or(dflt), v), true};
  };
  if (name == "ASK" || name == "SET") return {};
  if (name == "PAGE") return num(ctx.page_format, static_cast<uint32_t>(page));
  if (name == "SECTION") return num(doc::NumFormat::Decimal, ctx.section);
  if (name == "NUMPAGES") return num(doc::NumFormat::Decimal, ctx.num_pages);
  if (name == "SECTIONPAGES") return num(doc::NumFormat::Decimal, ctx.section_pages);
  if (name == "PAGEREF") {
    const std::optional<std::string> bm = field_argument(instr);
    const bool p = field_has_p_switch(instr);
    if (bm && !p && ctx.bookmarks && !ctx.bookmarks->empty()) {
      auto it = ctx.bookmarks->find(*bm);
      if (it != ctx.bookmarks->end())
        return {format_number_by_numfmt(instr, over.value_or(it->second.format),
                                        static_cast<uint32_t>(it->second.number)),
                true};
    }
    if (ctx.report_undefined && !p && bm && !(ctx.bookmarks && ctx.bookmarks->contains(*bm)) &&
        !(ctx.defined_bookmarks && ctx.defined_bookmarks->contains(*bm))) {
      return {ctx.undefined_bookmark_text.empty() ? std::string(kBookmarkErrorText) : ctx.undefined_bookmark_text,
              true};
    }
    return {std::string(stored), false};
  }
  if (name == "STYLEREF") {
    if (!ctx.styleref_index || !ctx.styleref) return {std::string(stored), false};
    return {apply_case_switches(instr, fields_eval_ref(*ctx.styleref_index, instr, *ctx.styleref)), true};
  }
  if ((name == "TITLE" || name == "AUTHOR") && stored.empty())
    return {apply_case_switches(instr, name == "TITLE" ? ctx.title : ctx.author), false};
  if (name == "FILENAME" && stored.empty()) {
    std::string t = field_has_p_switch(instr) && ctx.file_path ? *ctx.file_path
                    : ctx.file_name                            ? *ctx.file_name
                                                               : std::string("Document1");
    return {apply_case_switches(instr, std::move(t)), false};
  }
  return {std::string(stored), false};
}

namespace {

struct StyleRefSwitches {
  std::string style_text;
  bool from_bottom = false, position = false, numbers_only = false;
  uint8_t number_mode = 0;
};

StyleRefSwitches styleref_parse(std::string_view instr) {
  struct Token {
    std::string text;
    bool quoted = false;
  };
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < instr.size()) {
    if (is_space(instr[i])) {
      ++i;
      continue;
    }
    Token t;
    if (instr[i] == '"') {
      t.quoted = true;
      ++i;
      while (i < instr.size() && instr[i] != '"') {
        if (instr[i] == '\\' && i + 1 < instr.size() && (instr[i + 1] == '"' || instr[i + 1] == '\\')) ++i;
        t.text.push_back(instr[i++]);
      }
      if (i < instr.size()) ++i;
    } else {
      while (i < instr.size() && !is_space(instr[i]) && instr[i] != '"') t.text.push_back(instr[i++]);
    }
    tokens.push_back(std::move(t));
  }
  StyleRefSwitches sw;
  for (std::size_t k = 1; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (!t.quoted && !t.text.empty() && t.text[0] == '\\') {
      if (t.text.size() < 2) continue;
      char c = t.text[1];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (c == '#' || c == '*' || c == '@') ++k;
      else if (c == 'l') sw.from_bottom = true;
      else if (c == 'n') sw.number_mode = 1;
      else if (c == 'p') sw.position = true;
      else if (c == 'r' || c == 'w') sw.number_mode = 2;
      else if (c == 's') sw.number_mode = 3;
      else if (c == 't') sw.numbers_only = true;
      continue;
    }
    if (sw.style_text.empty()) sw.style_text = t.text;
    else if (!t.quoted) sw.style_text += " " + t.text;
  }
  return sw;
}

std::string unicode_lower(std::string_view s) { return field_case_convert(s, CaseSwitch::lower); }

std::string trim_white(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string without_anchors(const std::string& t) {
  std::string out;
  for (std::size_t k = 0; k < t.size();) {
    if (t.compare(k, 3, "\xEF\xBF\xBC") == 0) {
      k += 3;
      continue;
    }
    out.push_back(t[k++]);
  }
  return out;
}

}  // namespace

StyleRefIndex layout_styleref_index(const doc::Document& d) {
  StyleRefIndex idx;
  for (const doc::Style& s : d.styles->styles) {
    const bool character = s.kind == doc::StyleKind::character;
    idx.by_name.emplace(unicode_lower(s.name), std::make_pair(s.id, character));
    idx.by_name.emplace(unicode_lower(s.id), std::make_pair(s.id, character));
  }
  std::size_t b = 0;
  idx.text.reserve(d.body.size());
  idx.char_text.resize(d.body.size());
  for (const doc::SharedBlock& blk : d.body) {
    std::string text;
    if (const doc::Paragraph* p = blk->para()) {
      idx.by_paragraph_style[p->props.style.value_or("Normal")].push_back(b);
      text = without_anchors(p->display_text());
      std::size_t off = 0;
      for (const doc::Run& run : p->runs) {
        const std::size_t end = std::min<std::size_t>(p->text.size(), off + run.len);
        if (run.props->style) {
          auto& slot = idx.char_text[b];
          if (!slot.contains(*run.props->style)) {
            slot.emplace(*run.props->style, trim_white(without_anchors(p->text.substr(off, end - off))));
            idx.by_character_style[*run.props->style].push_back(b);
          }
        }
        off = end;
      }
    }
    idx.text.push_back(std::move(text));
    ++b;
  }
  idx.count = b;
  return idx;
}

std::string fields_eval_ref(const StyleRefIndex& idx, std::string_view instr, const StyleRefLocation& at) {
  const StyleRefSwitches sw = styleref_parse(instr);
  const std::string name = trim_white(sw.style_text);
  std::string id;
  bool character = false;
  // A heading level: an optional "+" and digits, up to 255.
  std::string_view digits = name;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  const bool numeric = !digits.empty() && digits.size() <= 3 &&
                       std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                       std::stoi(std::string(digits)) <= 255;
  if (numeric) {
    const int level = std::stoi(std::string(digits));
    if (level < 1 || level > 9) return std::string(kStyleRefErrorText);
    auto it = idx.by_name.find("heading " + std::to_string(level));
    if (it == idx.by_name.end()) it = idx.by_name.find("heading" + std::to_string(level));
    id = it != idx.by_name.end() ? it->second.first : "Heading" + std::to_string(level);
  } else {
    auto it = idx.by_name.find(unicode_lower(name));
    if (it == idx.by_name.end()) return std::string(kStyleRefErrorText);
    id = it->second.first;
    character = it->second.second;
  }
  const auto& table = character ? idx.by_character_style : idx.by_paragraph_style;
  static const std::vector<std::size_t> kNone;
  auto found = table.find(id);
  const std::vector<std::size_t>& cands = found == table.end() ? kNone : found->second;
  const std::size_t count = idx.count;
  std::optional<std::size_t> r;
  const char* word = "below";
  const auto last_at_most = [&](std::size_t v) -> std::optional<std::size_t> {
    auto it = std::upper_bound(cands.begin(), cands.end(), v);
    if (it == cands.begin()) return std::nullopt;
    return *std::prev(it);
  };
  const auto first_at_least = [&](std::size_t v) -> std::optional<std::size_t> {
    auto it = std::lower_bound(cands.begin(), cands.end(), v);
    if (it == cands.end() || *it >= count) return std::nullopt;
    return *it;
  };
  std::size_t start = 0, after = 0;
  bool search = false;
  if (at.kind == StyleRefLocation::Kind::in_body) {
    if (count == 0) return std::string(kStyleRefErrorText);
    const std::size_t here = std::min(at.first, count - 1);
    if ((r = last_at_most(here))) word = "above";
    else if (auto b = first_at_least(here + 1)) r = b;
  } else if (at.kind == StyleRefLocation::Kind::on_page && at.first <= at.last && count > 0) {
    const std::size_t end = std::min(at.last, count - 1);
    if (!sw.from_bottom) {
      if (auto c = first_at_least(at.first); c && *c <= end) r = c;
    } else if (auto c = last_at_most(end); c && *c >= at.first) {
      r = c;
    }
    if (!r) {
      start = std::min(at.first, count);
      after = at.last == SIZE_MAX ? SIZE_MAX : at.last + 1;
      search = true;
    }
  } else {
    start = std::min(at.first, count);
    after = at.first;
    search = true;
  }
  if (search) {
    if (start > 0)
      if (auto c = last_at_most(start - 1)) {
        r = c;
        word = "above";
      }
    if (!r)
      if (auto c = first_at_least(after)) r = c;
  }
  if (!r || *r >= idx.text.size()) return std::string(kStyleRefErrorText);
  std::string text;
  if (character) {
    auto it = idx.char_text[*r].find(id);
    if (it == idx.char_text[*r].end()) return std::string(kStyleRefErrorText);
    text = it->second;
  } else {
    text = idx.text[*r];
  }
  std::string result;
  if (sw.number_mode != 0) {
    // Numbers: a paragraph without a list label shows its ordinal among its style's paragraphs.
    const auto pos = std::lower_bound(cands.begin(), cands.end(), *r) - cands.begin();
    result = std::to_string(pos + 1);
  } else if (!sw.position) {
    result = std::move(text);
  }
  if (sw.position) {
    if (!result.empty()) result += ' ';
    result += word;
  }
  return result;
}

}  // namespace penloom::layout
