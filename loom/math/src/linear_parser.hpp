#pragma once
// The linear format reader's parser state and shared helpers, used by its sequence grammar
// (linear_read.cpp) and its primaries and groups (linear_groups.cpp).

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/math/tree.hpp"
#include "unicode.hpp"

namespace loom::math::linear_detail {

// Parse levels and steps of one read; beyond them the rest of the input stays text.
constexpr uint32_t kMaxDepth = 64;
constexpr uint64_t kMaxSteps = 400000;

using Stops = std::vector<char32_t>;

// Character classes of the notation.
bool is_closing(char32_t c);
char32_t partner(char32_t c);     // the closing bracket of an opening one of a primary; 0 if none
char32_t opening_of(char32_t c);  // the opening bracket of a closing one; 0 if none
bool is_bracket_char(char32_t c);
bool is_group_chr(char32_t c);
bool group_chr_top(char32_t c);
bool is_sign(char32_t c);
bool is_radical(char32_t c);
bool is_lim_name(std::string_view w);  // function names whose "_" is a limit below

// Nodes the reader makes.
MNode text_run(char32_t c);
MNode fn_run(std::string name);
const MRun* text_run_of(const MNode& n);  // a run with only its text set, or null
bool run_is(const MNode& n, std::string_view t);
bool is_paren_or_invisible(const MNode& n);
MList unwrap(MNode n);  // a paren-or-invisible group's element, else the node alone
bool any_too_deep(const MList& l);
MDelim make_delim(std::optional<char32_t> beg, std::optional<char32_t> end, std::vector<MList> elems);
void append(MList& out, MList&& more);

// The state of one read (one more for the content of each open/close group). Every parse
// function counts steps against the shared budget and stays within the parse depth.
class Parser {
 public:
  Parser(std::vector<char32_t> cs, uint32_t depth, uint64_t& steps) : cs_(std::move(cs)), depth_(depth), steps_(steps) {}

  bool at_end() const { return pos_ >= cs_.size(); }
  void skip_one() { ++pos_; }
  char32_t peek(std::size_t k = 0) const { return pos_ + k < cs_.size() ? cs_[pos_ + k] : 0; }
  static bool in(const Stops& s, char32_t c) { return std::find(s.begin(), s.end(), c) != s.end(); }

  // The rest of the input as one text run.
  MList rest_as_text();

  // ---- the grammar (linear_read.cpp)
  MList sequence(const Stops& stops);
  void fraction(MList& list, const Stops& stops);
  void script(MList& list, const Stops& stops);
  void limit(MList& list, const Stops& stops);
  MList operand(const Stops& stops);
  MList script_chain(char32_t op, const Stops& stops, uint32_t link);
  static MNode make_script(std::optional<MNode> base, bool is_sup, MList operand_nodes, bool after_close);
  MList argument(const Stops& stops);
  void postfix(MList& list, const Stops& stops, bool whole);

  // ---- primaries and groups (linear_groups.cpp)
  MList primary(const Stops& stops);
  MList function_word(const Stops& stops);
  MNode bracket_group(std::optional<char32_t> open, Stops closers);
  std::optional<MNode> open_close_group();
  static MNode array(bool is_matrix, MList nodes);
  std::size_t number_length() const;

 private:
  std::vector<char32_t> cs_;
  std::size_t pos_ = 0;
  uint32_t depth_;
  uint32_t gdepth_ = 0;  // group-character arguments open
  uint64_t& steps_;
};

}  // namespace loom::math::linear_detail
