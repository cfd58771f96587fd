// The linear format reader's primaries: brackets and open/close groups, radicals, bars and
// boxes, arrays, group characters, n-ary operators, function names and numbers.

#include "char_classes.hpp"
#include "linear_parser.hpp"
#include "loom/math/linear.hpp"

namespace loom::math::linear_detail {

MList Parser::primary(const Stops& stops) {
  MList out;
  if (at_end()) return out;
  char32_t c = peek();
  if (char32_t p = partner(c)) {
    ++pos_;
    out.push_back(bracket_group(c == 0x3016 ? std::nullopt : std::optional<char32_t>(c), {p}));
    return out;
  }
  if ((c == '|' || c == 0x2016) && std::find(cs_.begin() + static_cast<std::ptrdiff_t>(pos_) + 1, cs_.end(), c) != cs_.end()) {
    ++pos_;
    out.push_back(bracket_group(c, {c}));
    return out;
  }
  if (c == 0x251C) {
    ++pos_;
    if (auto g = open_close_group()) {
      out.push_back(std::move(*g));
    } else {
      out.push_back(bracket_group(std::nullopt, {')', ']', '}', 0x27E9, 0x2309, 0x230B, '|', 0x2016}));
    }
    return out;
  }
  if (is_radical(c)) {
    ++pos_;
    MList deg;
    if (c == 0x221B) deg.push_back(mrun_text("3"));
    if (c == 0x221C) deg.push_back(mrun_text("4"));
    MList e = argument(stops);
    for (std::size_t i = 0; i < e.size(); ++i) {
      if (run_is(e[i], "&")) {
        deg.assign(std::make_move_iterator(e.begin()), std::make_move_iterator(e.begin() + static_cast<std::ptrdiff_t>(i)));
        e.erase(e.begin(), e.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        break;
      }
    }
    bool hide = deg.empty();
    out.emplace_back(MRad{std::move(deg), hide, std::move(e)});
    return out;
  }
  if (c == 0xAF || c == 0x2581 || c == 0x25A1 || c == 0x25AD || c == 0x27E1) {
    ++pos_;
    MList e = argument(stops);
    if (c == 0xAF || c == 0x2581) out.emplace_back(MBar{c == 0xAF, std::move(e)});
    else if (c == 0x25A1) out.emplace_back(MBoxed{std::move(e)});
    else if (c == 0x25AD) out.emplace_back(MBorderBox{{}, {}, std::move(e)});
    else out.emplace_back(MPhant{false, false, false, false, std::move(e)});
    return out;
  }
  if (c == 0x2588 || c == 0x25A0) {
    if (peek(1) == '(') {
      pos_ += 2;
      MList nodes = sequence({')'});
      if (peek() == ')') ++pos_;
      out.push_back(array(c == 0x25A0, std::move(nodes)));
    } else {
      ++pos_;
      out.push_back(text_run(c));
    }
    return out;
  }
  if (is_group_chr(c)) {
    ++pos_;
    ++gdepth_;
    MList e = argument(stops);
    --gdepth_;
    out.emplace_back(MGroupChr{c, group_chr_top(c), std::move(e)});
    return out;
  }
  if (cls::is_nary(c)) {
    ++pos_;
    MList sub, sup;
    bool had_sub = false, had_sup = false;
    while (!at_end()) {
      char32_t x = peek();
      if (x == '^' || x == '_') {
        ++pos_;
        if (x == '^') {
          sup = operand(stops);
          had_sup = true;
        } else {
          sub = operand(stops);
          had_sub = true;
        }
      } else {
        if (x == 0x2592) ++pos_;
        break;
      }
    }
    MList body;
    if (peek() != ' ') body = argument(stops);
    MNary n;
    n.chr = c;
    n.grow = false;
    n.sub_hide = !had_sub;
    n.sup_hide = !had_sup;
    n.sub = std::move(sub);
    n.sup = std::move(sup);
    n.e = std::move(body);
    out.emplace_back(std::move(n));
    return out;
  }
  if (uni::is_ascii_letter(c)) return function_word(stops);
  if (std::size_t n = number_length()) {
    out.push_back(mrun_text(uni::encode(cs_, pos_, pos_ + n)));
    pos_ += n;
    return out;
  }
  ++pos_;
  out.push_back(text_run(c));
  return out;
}

MList Parser::function_word(const Stops& stops) {
  std::size_t n = 0;
  while (n < 7 && uni::is_ascii_letter(peek(n))) ++n;
  std::string word = n < 7 ? uni::encode(cs_, pos_, pos_ + n) : std::string();
  MList out;
  if (n >= 7 || !is_math_function_name(word)) {
    out.push_back(text_run(peek()));
    ++pos_;
    return out;
  }
  pos_ += n;
  MList name;
  name.push_back(fn_run(word));
  if (!at_end()) {
    char32_t c = peek();
    if (c == '_' && is_lim_name(word)) {
      ++pos_;
      MList lim = operand(stops);
      MLim l{false, std::move(name), std::move(lim)};
      name.clear();
      name.emplace_back(std::move(l));
    } else if (c == 0x252C || c == 0x2534) {
      ++pos_;
      MList lim = operand(stops);
      MLim l{c == 0x2534, std::move(name), std::move(lim)};
      name.clear();
      name.emplace_back(std::move(l));
    } else if (c == '^' || c == '_') {
      ++pos_;
      MList s = script_chain(c, stops, 0);
      MNode node = make_script(fn_run(word), c == '^', std::move(s), false);
      char32_t other = c == '^' ? U'_' : U'^';
      if (peek() == other && !at_end()) {
        ++pos_;
        MList s2 = script_chain(other, stops, 0);
        node = make_script(std::move(node), other == '^', std::move(s2), false);
      }
      name.clear();
      name.push_back(std::move(node));
    }
  }
  if (!at_end() && (peek() == ' ' || peek() == 0x2061 || peek() == 0x2592)) ++pos_;
  if (!at_end()) {
    char32_t c = peek();
    if (!in(stops, c) && !is_closing(c) && c != '^' && c != '_' &&
        (!um_is_operator_char(c) || c == '+' || c == '-' || c == 0x2212)) {
      MList arg = argument(stops);
      if (!arg.empty()) {
        out.emplace_back(MFunc{std::move(name), std::move(arg)});
        return out;
      }
    }
  }
  return name;
}

MNode Parser::bracket_group(std::optional<char32_t> open, Stops closers) {
  Stops stops = closers;
  stops.push_back(0x2524);
  stops.push_back(0x2502);
  std::vector<MList> elems;
  std::optional<char32_t> end;
  while (true) {
    elems.push_back(sequence(stops));
    if (at_end()) break;
    char32_t c = peek();
    if (c == 0x2502) {
      ++pos_;
      if (++steps_ > kMaxSteps) break;
      continue;
    }
    if (c == 0x2524) {
      ++pos_;
      break;
    }
    if (in(closers, c)) {
      ++pos_;
      if (c != 0x3017) end = c;
      break;
    }
    break;
  }
  return MNode(make_delim(open, end, std::move(elems)));
}

std::optional<MNode> Parser::open_close_group() {
  std::size_t count = 1, k = pos_;
  for (; k < cs_.size(); ++k) {
    if (cs_[k] == 0x251C) ++count;
    else if (cs_[k] == 0x2524) {
      if (count == 1) break;
      --count;
    }
  }
  if (k >= cs_.size()) return std::nullopt;
  std::vector<char32_t> content(cs_.begin() + static_cast<std::ptrdiff_t>(pos_), cs_.begin() + static_cast<std::ptrdiff_t>(k));
  pos_ = k + 1;
  std::optional<char32_t> beg, end;
  if (!content.empty() && is_bracket_char(content.front())) {
    beg = content.front();
    content.erase(content.begin());
  }
  if (!content.empty() && is_bracket_char(content.back())) {
    char32_t last = content.back();
    bool keep = false;
    if (char32_t o = opening_of(last)) {
      auto opens = std::count(content.begin(), content.end() - 1, o);
      auto closes = std::count(content.begin(), content.end() - 1, last);
      keep = opens > closes;
    }
    if (!keep) {
      end = last;
      content.pop_back();
    }
  }
  Parser sub(std::move(content), depth_ + 1, steps_);
  std::vector<MList> elems(1);
  while (!sub.at_end()) {
    append(elems.back(), sub.sequence({0x2502}));
    if (!sub.at_end()) {
      char32_t c = sub.peek();
      ++sub.pos_;
      if (c == 0x2502) elems.emplace_back();
      else elems.back().push_back(text_run(c));
      if (++steps_ > kMaxSteps) break;
    }
  }
  return MNode(make_delim(beg, end, std::move(elems)));
}

MNode Parser::array(bool is_matrix, MList nodes) {
  std::vector<std::vector<MList>> rows(1, std::vector<MList>(1));
  for (MNode& n : nodes) {
    if (run_is(n, "@")) {
      rows.emplace_back(1);
    } else if (is_matrix && run_is(n, "&")) {
      rows.back().emplace_back();
    } else {
      rows.back().back().push_back(std::move(n));
    }
  }
  if (is_matrix) return MNode(MMatrix{std::move(rows), {}});
  MEqArr a;
  for (auto& row : rows) {
    MList joined;
    for (auto& cell : row) append(joined, std::move(cell));
    a.rows.push_back(std::move(joined));
  }
  return MNode(std::move(a));
}

std::size_t Parser::number_length() const {
  char32_t c = peek();
  if (at_end() || !(uni::is_ascii_digit(c) || (c == '.' && uni::is_ascii_digit(peek(1))))) return 0;
  std::size_t n = 0;
  while (pos_ + n < cs_.size()) {
    char32_t x = cs_[pos_ + n];
    if (uni::is_ascii_digit(x) ||
        ((x == '.' || x == ',') && pos_ + n + 1 < cs_.size() && uni::is_ascii_digit(cs_[pos_ + n + 1])))
      ++n;
    else
      break;
  }
  return n;
}

}  // namespace loom::math::linear_detail
