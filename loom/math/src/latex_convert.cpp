// The text converters between LaTeX math and the linear format: no tree, tokens and characters
// only; whatever they do not know passes through as text.

#include <algorithm>

#include "latex_text_tables.hpp"
#include "loom/math/latex.hpp"
#include "unicode.hpp"

namespace loom::math {

namespace {

struct LTok {
  enum Kind : uint8_t { Command, BeginGroup, EndGroup, BeginOpt, EndOpt, Char } kind = Char;
  std::string name;
  char32_t ch = 0;
};

std::optional<char32_t> latex_symbol_char(std::string_view name) {
  for (auto [n, c] : kLatexTextSymbols)
    if (n == name) return c;
  for (auto [n, c] : kLatexTextAliases)
    if (n == name) return c;
  return std::nullopt;
}
bool is_function(std::string_view n) {
  return std::find(std::begin(kLatexFunctionNames), std::end(kLatexFunctionNames), n) != std::end(kLatexFunctionNames);
}

std::string operand(std::string_view x) {
  std::string_view t = uni::trim(x);
  std::size_t len = uni::length(t);
  bool digits = !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (len == 1 || digits) return std::string(t);
  return "(" + std::string(t) + ")";
}

class Converter {
 public:
  explicit Converter(std::vector<LTok> t) : toks_(std::move(t)) {}

  std::string convert(std::size_t& pos, uint32_t depth, bool opt) {
    std::string out;
    while (pos < toks_.size()) {
      const LTok& t = toks_[pos];
      if (t.kind == LTok::EndGroup) break;
      if (opt && t.kind == LTok::EndOpt) break;
      ++pos;
      switch (t.kind) {
        case LTok::Char:
          if (t.ch == '^' || t.ch == '_') {
            std::string arg = depth > 31 ? std::string() : read_arg(pos, depth);
            uni::append(out, t.ch);
            out += operand(arg);
          } else if (t.ch == '&' || t.ch == '~') {
            out += ' ';
          } else {
            uni::append(out, t.ch);
          }
          break;
        case LTok::BeginGroup:
          if (depth < 32) {
            out += convert(pos, depth + 1, false);
            if (pos < toks_.size() && toks_[pos].kind == LTok::EndGroup) ++pos;
          }
          break;
        case LTok::BeginOpt: out += '['; break;
        case LTok::EndOpt: if (!opt) out += ']'; break;
        case LTok::Command:
          if (depth <= 31) out += command(t.name, pos, depth);
          break;
        default: break;
      }
    }
    return out;
  }

 private:
  bool at(std::size_t pos, LTok::Kind k) const { return pos < toks_.size() && toks_[pos].kind == k; }

  std::string read_arg(std::size_t& pos, uint32_t depth) {
    while (pos < toks_.size() && toks_[pos].kind == LTok::Char && toks_[pos].ch == ' ') ++pos;
    if (pos >= toks_.size() || toks_[pos].kind == LTok::EndGroup) return {};
    if (toks_[pos].kind == LTok::BeginGroup) {
      ++pos;
      std::string s = convert(pos, depth + 1, false);
      if (at(pos, LTok::EndGroup)) ++pos;
      return s;
    }
    Converter single({toks_[pos]});
    ++pos;
    std::size_t p = 0;
    return single.convert(p, depth + 1, false);
  }
  std::optional<std::string> read_opt(std::size_t& pos, uint32_t depth) {
    if (!at(pos, LTok::BeginOpt)) return std::nullopt;
    ++pos;
    std::string s = convert(pos, depth + 1, true);
    if (at(pos, LTok::EndOpt)) ++pos;
    return s;
  }

  std::string command(const std::string& n, std::size_t& pos, uint32_t depth) {
    if (n == "frac" || n == "dfrac" || n == "tfrac" || n == "cfrac") {
      std::string a = read_arg(pos, depth), b = read_arg(pos, depth);
      return operand(a) + "/" + operand(b);
    }
    if (n == "sqrt") {
      std::optional<std::string> deg = read_opt(pos, depth);
      std::string x = read_arg(pos, depth);
      return deg ? "\u221A(" + *deg + "&" + x + ")" : "\u221A(" + x + ")";
    }
    if (n == "binom" || n == "dbinom" || n == "tbinom") {
      std::string a = read_arg(pos, depth), b = read_arg(pos, depth);
      return "(" + a + "\u00A6" + b + ")";
    }
    if (n == "bar" || n == "overline") return operand(read_arg(pos, depth)) + "\u00AF";
    static constexpr std::pair<std::string_view, std::string_view> accents[] = {
        {"hat", "\u0302"},   {"widehat", "\u0302"}, {"tilde", "\u0303"}, {"widetilde", "\u0303"},
        {"vec", "\u20D7"},   {"dot", "\u0307"},     {"ddot", "\u0308"},  {"acute", "\u0301"},
        {"grave", "\u0300"}, {"breve", "\u0306"},   {"check", "\u030C"}};
    for (auto [k, v] : accents)
      if (k == n) return read_arg(pos, depth) + std::string(v);
    if (n == "pmod") return " (mod " + read_arg(pos, depth) + ")";
    if (n == "bmod") return " mod ";
    static constexpr std::string_view plain_args[] = {
        "text",   "mbox",   "hbox",   "bm",     "pmb",     "textrm",  "textit",   "textbf",     "mathrm",
        "mathit", "mathbf", "mathsf", "mathtt", "mathbb",  "mathcal", "mathfrak", "boldsymbol", "operatorname"};
    if (std::find(std::begin(plain_args), std::end(plain_args), n) != std::end(plain_args)) return read_arg(pos, depth);
    if (n == "textstyle" || n == "scriptstyle" || n == "displaystyle")
      return at(pos, LTok::BeginGroup) ? read_arg(pos, depth) : std::string();
    static constexpr std::string_view sizing[] = {"left", "right", "middle", "big",  "Big", "bigg",
                                                  "Bigg", "bigl",  "bigr",   "Bigl", "Bigr"};
    if (std::find(std::begin(sizing), std::end(sizing), n) != std::end(sizing)) {
      if (at(pos, LTok::Char) && toks_[pos].ch == '.') ++pos;
      return {};
    }
    static constexpr std::string_view spaces[] = {" ", ",", ":", ";", "quad", "qquad", "enspace", "thinspace", "\\", "cr"};
    if (std::find(std::begin(spaces), std::end(spaces), n) != std::end(spaces)) return " ";
    if (n == "!" || n == "limits" || n == "nolimits" || n == "notag" || n == "nonumber") return {};
    if (n == "#" || n == "$" || n == "%" || n == "&" || n == "_" || n == "{" || n == "}") return n;
    if (n == "begin") {
      read_arg(pos, depth);
      read_opt(pos, depth);
      return {};
    }
    if (n == "end" || n == "tag" || n == "label") {
      read_arg(pos, depth);
      return {};
    }
    if (is_function(n)) return n + " ";
    if (auto c = latex_symbol_char(n)) return uni::encode(*c);
    return "\\" + n + " ";
  }

  std::vector<LTok> toks_;
};

std::vector<LTok> tokenize(std::string_view text) {
  auto cs = uni::decode(text);
  std::vector<LTok> out;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    char32_t c = cs[i];
    if (c == '%') {
      while (i + 1 < cs.size() && cs[i + 1] != '\n') ++i;
      continue;
    }
    if (c == '{') out.push_back({LTok::BeginGroup, {}, 0});
    else if (c == '}') out.push_back({LTok::EndGroup, {}, 0});
    else if (c == '[') out.push_back({LTok::BeginOpt, {}, 0});
    else if (c == ']') out.push_back({LTok::EndOpt, {}, 0});
    else if (c == '\\') {
      if (i + 1 >= cs.size()) break;
      std::size_t j = i + 1;
      while (j < cs.size() && uni::is_ascii_letter(cs[j])) ++j;
      if (j > i + 1) {
        out.push_back({LTok::Command, uni::encode(cs, i + 1, j), 0});
        i = j - 1;
      } else {
        out.push_back({LTok::Command, uni::encode(cs[i + 1]), 0});
        ++i;
      }
    } else if (uni::is_white_space(c)) {
      out.push_back({LTok::Char, {}, ' '});
    } else {
      out.push_back({LTok::Char, {}, c});
    }
  }
  return out;
}


std::string latex_plain_text(std::string_view text) {
  std::string out;
  for (char32_t c : uni::decode(text)) {
    if (c == '#' || c == '$' || c == '%' || c == '&' || c == '\\' || c == '{' || c == '}' || c == 0x3016 ||
        c == 0x3017 || uni::is_control(c))
      continue;
    if (c == '^' && !out.empty() && out.back() == '^') continue;
    uni::append(out, c);
  }
  return out;
}

}  // namespace

std::vector<std::optional<std::size_t>> match_brackets(const std::u32string& cs, char32_t open, char32_t close) {
  std::vector<std::optional<std::size_t>> m(cs.size());
  std::vector<std::size_t> stack;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    if (cs[i] == open) {
      stack.push_back(i);
    } else if (cs[i] == close && !stack.empty()) {
      m[stack.back()] = i;
      stack.pop_back();
    }
  }
  return m;
}

std::string latex_to_linear(std::string_view latex) {
  Converter c(tokenize(latex));
  std::size_t pos = 0;
  std::string raw = c.convert(pos, 0, false);
  std::string out;
  std::string word;
  for (char32_t ch : uni::decode(raw)) {
    if (uni::is_white_space(ch)) {
      if (!word.empty()) {
        if (!out.empty()) out += ' ';
        out += word;
        word.clear();
      }
    } else {
      uni::append(word, ch);
    }
  }
  if (!word.empty()) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

std::string linear_to_latex(std::string_view linear, uint32_t depth) {
  auto cs = uni::decode(linear);
  const std::u32string text(cs.begin(), cs.end());
  auto paren = match_brackets(text, '(', ')');
  auto invisible = match_brackets(text, 0x3016, 0x3017);
  auto sub = [&](std::size_t from, std::size_t to) { return uni::encode(cs, from, to); };
  auto convert = [&](const std::string& x) { return depth <= 31 ? linear_to_latex(x, depth + 1) : latex_plain_text(x); };
  auto next_is_letter = [&](std::size_t i) { return i < cs.size() && uni::is_ascii_letter(cs[i]); };
  std::string out;
  bool after_command = false;  // the result ends with a command name
  auto put_command = [&](std::string_view name, std::size_t next) {
    out += '\\';
    out += name;
    after_command = true;
    if (next_is_letter(next)) {
      out += ' ';
      after_command = false;
    }
  };
  for (std::size_t i = 0; i < cs.size();) {
    char32_t c = cs[i];
    if (c == '(') {
      if (paren[i] && *paren[i] + 2 < cs.size() && cs[*paren[i] + 1] == '/' && cs[*paren[i] + 2] == '(' &&
          paren[*paren[i] + 2]) {
        std::size_t j = *paren[i];
        std::size_t k = *paren[j + 2];
        out += "\\frac{" + convert(sub(i + 1, j)) + "}{" + convert(sub(j + 3, k)) + "}";
        after_command = false;
        i = k + 1;
        continue;
      }
      out += '(';
      after_command = false;
      ++i;
      continue;
    }
    if (c == '\\') {
      std::size_t j = i + 1;
      while (j < cs.size() && uni::is_ascii_letter(cs[j])) ++j;
      if (j == i + 1) {
        out += "\\backslash ";
        after_command = false;
        ++i;
        continue;
      }
      std::string name = sub(i + 1, j);
      static constexpr std::string_view kept[] = {
          "not",    "left",   "right",  "quad",     "qquad",  "mathbb", "mathbf",     "mathit",
          "mathrm", "mathsf", "mathtt", "mathcal",  "mathfrak", "limits", "nolimits", "textstyle",
          "boldsymbol", "displaystyle"};
      if (latex_symbol_char(name) || is_function(name) ||
          std::find(std::begin(kept), std::end(kept), name) != std::end(kept)) {
        put_command(name, j);
      } else {
        out += "\\backslash " + name;
        after_command = false;
      }
      i = j;
      continue;
    }
    if (c == '^' || c == '_') {
      if (c == '^' && !out.empty() && out.back() == '^') out += "{}";
      uni::append(out, c);
      after_command = false;
      ++i;
      if (i < cs.size() && cs[i] == '(' && paren[i]) {
        std::size_t k = *paren[i];
        out += "{" + convert(sub(i + 1, k)) + "}";
        i = k + 1;
      }
      continue;
    }
    after_command = false;
    if (c == '{') { out += "\\{"; ++i; continue; }
    if (c == '}') { out += "\\}"; ++i; continue; }
    if (c == '~') { out += "\\sim "; ++i; continue; }
    if (c == '#' || c == '$' || c == '%' || c == '&') {
      out += '\\';
      uni::append(out, c);
      ++i;
      continue;
    }
    if (c == 0x221A) {
      if (i + 1 < cs.size() && cs[i + 1] == '(' && paren[i + 1]) {
        std::size_t k = *paren[i + 1];
        std::string content = sub(i + 2, k);
        auto amp = content.find('&');
        if (amp == std::string::npos) out += "\\sqrt{" + convert(content) + "}";
        else out += "\\sqrt[" + convert(content.substr(0, amp)) + "]{" + convert(content.substr(amp + 1)) + "}";
        i = k + 1;
      } else {
        out += "\\surd ";
        ++i;
      }
      continue;
    }
    if (c == 0x3016) {
      if (invisible[i]) {
        std::size_t k = *invisible[i];
        out += "{" + convert(sub(i + 1, k)) + "}";
        i = k + 1;
      } else {
        ++i;
      }
      continue;
    }
    if (c == 0x3017) {
      ++i;
      continue;
    }
    bool symbol = false;
    for (auto [n, ch] : kLatexTextSymbols) {
      if (ch != c) continue;
      put_command(n, i + 1);
      symbol = true;
      break;
    }
    ++i;
    if (symbol) continue;
    if (uni::is_control(c)) continue;
    if (uni::is_ascii_letter(c)) {
      if (!out.empty() && out.back() != ' ' && after_command) out += ' ';
      after_command = false;
    }
    uni::append(out, c);
  }
  return std::string(uni::trim(out));
}

}  // namespace loom::math
