#include <algorithm>

#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "loom/latex/reader.hpp"

namespace loom::latex {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  std::vector<LatexToken> run() {
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (is_space(c)) {
        if (count_newlines() >= 2) out_.emplace_back(tok::ParBreak{});
        else push_text(" ");
        continue;
      }
      switch (c) {
        case '{': out_.emplace_back(tok::GroupOpen{}); ++pos_; continue;
        case '}': out_.emplace_back(tok::GroupClose{}); ++pos_; continue;
        case '~': out_.emplace_back(tok::Tie{}); ++pos_; continue;
        case '&': out_.emplace_back(tok::AlignTab{}); ++pos_; continue;
        case '%': {
          const std::size_t lf = s_.find('\n', pos_);
          pos_ = lf == std::string_view::npos ? s_.size() : lf + 1;
          while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
          blank_line();
          continue;
        }
        case '$':
          ++pos_;
          if (pos_ < s_.size() && s_[pos_] == '$') {
            ++pos_;
            out_.emplace_back(tok::MathSource{std::string(read_until("$$")), true});
          } else {
            out_.emplace_back(tok::MathSource{std::string(read_until("$")), false});
          }
          continue;
        case '\\': backslash(); continue;
        default: break;
      }
      const std::size_t start = pos_;
      while (pos_ < s_.size()) {
        const char d = s_[pos_];
        if (is_space(d) || d == '$' || d == '%' || d == '&' || d == '\\' || d == '{' || d == '}' || d == '~') break;
        ++pos_;
      }
      push_text(s_.substr(start, pos_ - start));
    }
    return std::move(out_);
  }

 private:
  void push_text(std::string_view t) {
    if (!out_.empty())
      if (auto* c = std::get_if<tok::Chars>(&out_.back())) {
        c->text.append(t);
        return;
      }
    out_.emplace_back(tok::Chars{std::string(t)});
  }

  std::string_view read_until(std::string_view delim) {
    const std::size_t at = s_.find(delim, pos_);
    std::string_view r;
    if (at == std::string_view::npos) {
      r = s_.substr(pos_);
      pos_ = s_.size();
    } else {
      r = s_.substr(pos_, at - pos_);
      pos_ = at + delim.size();
    }
    return r;
  }

  std::size_t count_newlines() {
    std::size_t n = 0;
    while (pos_ < s_.size() && is_space(s_[pos_])) n += s_[pos_++] == '\n';
    return n;
  }

  void blank_line() {
    if (pos_ < s_.size() && s_[pos_] == '\n') {
      while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n')) ++pos_;
      out_.emplace_back(tok::ParBreak{});
    }
  }

  std::optional<std::string> env_name() {
    const std::size_t save = pos_;
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    if (pos_ >= s_.size() || s_[pos_] != '{') {
      pos_ = save;
      return std::nullopt;
    }
    const std::size_t close = s_.substr(pos_ + 1, kMaxEnvNameBytes + 1).find('}');
    if (close == std::string_view::npos) {
      pos_ = save;
      return std::nullopt;
    }
    std::string name(utf8::trim_white_space(s_.substr(pos_ + 1, close)));
    pos_ += close + 2;
    return name;
  }

  void backslash() {
    ++pos_;
    if (pos_ >= s_.size()) return;
    const char c = s_[pos_];
    if (!is_letter(c)) {
      if (c == '\n' || c == '\r' || c == ' ' || c == '\t') {
        out_.emplace_back(tok::ControlSeq{" "});
        if (c == ' ' || c == '\t') ++pos_;
        if (count_newlines() >= 2) out_.emplace_back(tok::ParBreak{});
        return;
      }
      ++pos_;
      if (c == '(') return void(out_.emplace_back(tok::MathSource{std::string(read_until("\\)")), false}));
      if (c == '[') return void(out_.emplace_back(tok::MathSource{std::string(read_until("\\]")), true}));
      if (c == '\\') {
        if (pos_ < s_.size() && s_[pos_] == '*') ++pos_;
        return void(out_.emplace_back(tok::ControlSeq{"\\"}));
      }
      // A control symbol named by the whole character.
      const std::size_t start = pos_ - 1;
      const std::size_t len = std::max<std::size_t>(1, utf8::sequence_length(s_, start));
      pos_ = std::min(s_.size(), start + len);
      return void(out_.emplace_back(tok::ControlSeq{std::string(s_.substr(start, pos_ - start))}));
    }
    const std::size_t start = pos_;
    while (pos_ < s_.size() && is_letter(s_[pos_])) ++pos_;
    std::string name(s_.substr(start, pos_ - start));
    if (pos_ < s_.size() && s_[pos_] == '*') {
      name.push_back('*');
      ++pos_;
    }
    if (name == "end") {
      if (auto n = env_name()) return void(out_.emplace_back(tok::EnvEnd{std::move(*n)}));
      return void(out_.emplace_back(tok::ControlSeq{"end"}));
    }
    if (name == "begin") {
      auto n = env_name();
      if (!n) return void(out_.emplace_back(tok::ControlSeq{"begin"}));
      static const std::string_view verbatim[] = {"verbatim", "Verbatim", "verbatim*", "alltt", "minted", "lstlisting",
                                                  "comment"};
      static const std::string_view math[] = {"equation", "equation*", "align", "align*", "alignat", "alignat*",
                                              "gather", "gather*", "multline", "multline*", "flalign", "flalign*",
                                              "eqnarray", "eqnarray*", "math", "displaymath"};
      const std::string end = "\\end{" + *n + "}";
      if (std::find(std::begin(verbatim), std::end(verbatim), *n) != std::end(verbatim)) {
        read_until("\n");
        std::string body(read_until(end));
        if (*n != "comment") out_.emplace_back(tok::VerbatimBlock{std::move(body)});
        return;
      }
      if (std::find(std::begin(math), std::end(math), *n) != std::end(math)) {
        out_.emplace_back(tok::MathSource{std::string(read_until(end)), *n != "math"});
        return;
      }
      return void(out_.emplace_back(tok::EnvBegin{std::move(*n)}));
    }
    if (name == "verb" || name == "verb*") {
      if (pos_ >= s_.size()) return;
      std::size_t i = pos_;
      const char32_t d = utf8::decode(s_, i);
      const std::string delim(s_.substr(pos_, i - pos_));
      pos_ = i;
      if ((d < 0x80 && is_letter(static_cast<char>(d))) || utf8::is_white_space(d)) return;
      out_.emplace_back(tok::VerbText{std::string(read_until(delim))});
      return;
    }
    out_.emplace_back(tok::ControlSeq{std::move(name)});
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    if (pos_ < s_.size() && s_[pos_] == '\n') {
      ++pos_;
      while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
      blank_line();
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  std::vector<LatexToken> out_;
};

}  // namespace

std::vector<LatexToken> latex_tokenize(std::string_view source) {
  std::string text;
  text.reserve(source.size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '\r') {
      text.push_back('\n');
      if (i + 1 < source.size() && source[i + 1] == '\n') ++i;
    } else {
      text.push_back(source[i]);
    }
  }
  return Lexer(text).run();
}

}  // namespace loom::latex
