#pragma once
// The LaTeX math reader's tokens and parser state, shared by its grammar (latex_parser.cpp) and its
// command table and environments (latex_commands.cpp).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/math/tree.hpp"

namespace loom::math::latex_detail {

// Characters read at most; sequences and atoms nest at most this deep.
constexpr std::size_t kMaxChars = 20000;
constexpr uint32_t kMaxNesting = 64;

struct Tok {
  enum Kind : uint8_t { Command, BeginGroup, EndGroup, Superscript, Subscript, Align, RowBreak, Char } kind = Char;
  std::string name;  // Command
  char32_t ch = 0;   // Char
};

std::vector<Tok> tokenize(const std::vector<char32_t>& cs);

// A run of the text with every property unset (but the style, when given).
MNode run_of(std::string text, std::optional<Sty> sty = std::nullopt);
MList one(MNode n);
// A delimiter of one element with the given sides, growing, without separator.
MNode bracket(std::optional<char32_t> b, std::optional<char32_t> e, MList inner);
bool any_too_deep(const MList& l);

// The state of one read: the tokens, a forward cursor, the nesting counter, the first warning
// and the colour announced for the enclosing sequence.
class Parser {
 public:
  Parser(std::vector<Tok> tokens, uint32_t nesting) : toks_(std::move(tokens)), nesting_(nesting) {}

  std::optional<std::string> warning;  // the first warning recorded
  std::optional<Rgb> pending_color;    // announced by a colour command, for the enclosing sequence

  bool at_end() const { return pos_ >= toks_.size(); }
  bool is(Tok::Kind k) const { return !at_end() && toks_[pos_].kind == k; }
  bool is_cmd(std::string_view n) const { return is(Tok::Command) && toks_[pos_].name == n; }
  bool is_char(char32_t c) const { return is(Tok::Char) && toks_[pos_].ch == c; }
  // Keeps the text when no warning is stored yet.
  void set_warning(std::string text);

  // ---- grammar
  MList top();
  bool at_sequence_end() const;
  MList parse_sequence();
  MList read_atom();  // one atom under the nesting bound
  MList parse_atom();
  MList parse_argument();
  std::optional<MList> parse_optional_argument();
  static MNode attach_script(std::optional<MNode> base, bool sup, MList script);
  static MList collect_nary_bodies(MList nodes, uint32_t level);

  // ---- colours
  std::optional<Rgb> parse_color();
  std::optional<Rgb> take_color_commands();
  MList apply_color(MList nodes, Rgb c, uint32_t guard = 0);
  MList color_opt(MList l, std::optional<Rgb> c) { return c ? apply_color(std::move(l), *c) : l; }

  // ---- raw text and delimiters
  std::string read_text_argument(bool resolve);
  std::optional<char32_t> read_delimiter();

  // ---- commands and environments
  MList parse_command(const std::string& name);
  MList make_function(MList name, std::optional<Rgb> color);
  MList parse_environment(std::string name);

 private:
  std::vector<Tok> toks_;
  std::size_t pos_ = 0;
  uint32_t nesting_;
};

}  // namespace loom::math::latex_detail
