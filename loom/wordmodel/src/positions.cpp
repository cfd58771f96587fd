#include "loom/wordmodel/positions.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <tuple>

#include "loom/base/saturating.hpp"
#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "loom/wordmodel/resolve.hpp"

namespace loom::wordmodel {

namespace {

bool before(const Pos& a, const Pos& b) {
  // An empty story part is the body, which comes first; paths compare lexicographically, prefix first.
  return std::tie(a.story.part, a.path, a.offset) < std::tie(b.story.part, b.path, b.offset);
}

// Compares the paths on their common length only: 0 when one is a prefix of the other.
int compare_prefix(const BlockPath& a, const BlockPath& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

bool is_alphanumeric(char32_t c) {
  auto u = static_cast<UChar32>(c);
  return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool is_east_asian(char32_t c) {
  return (c >= 0x3005 && c <= 0x3007) || (c >= 0x3031 && c <= 0x3035) || c == 0x303B ||
         (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF66 && c <= 0xFF9D) ||
         (c >= 0x1B000 && c <= 0x1B16F) || (c >= 0x20000 && c <= 0x3FFFF);
}

constexpr char32_t kMarker = 0xFFFC;

uint64_t label_words(std::string_view label) {
  uint64_t words = 0;
  bool in_token = false, has_alnum = false;
  for (char32_t c : utf8::CodePoints(label)) {
    if (utf8::is_white_space(c)) {
      if (in_token && has_alnum) ++words;
      in_token = has_alnum = false;
      continue;
    }
    in_token = true;
    has_alnum = has_alnum || is_alphanumeric(c);
  }
  return words + (in_token && has_alnum ? 1 : 0);
}

}  // namespace

std::pair<Pos, Pos> wordmodel_order_positions(const Pos& a, const Pos& b) {
  if (before(b, a)) return {b, a};
  return {a, b};
}

void wordmodel_paragraph_paths(const BlockList& blocks, BlockPath& work, std::vector<BlockPath>& out, uint32_t depth) {
  if (depth > kMaxPathTableDepth) return;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    work.push_back(static_cast<uint32_t>(i));
    const Block& b = *blocks[i];
    if (b.para()) {
      out.push_back(work);
    } else if (const Table* t = b.table()) {
      for (std::size_t r = 0; r < t->rows.size(); ++r)
        for (std::size_t c = 0; c < t->rows[r].cells.size(); ++c) {
          work.push_back(static_cast<uint32_t>(r));
          work.push_back(static_cast<uint32_t>(c));
          wordmodel_paragraph_paths(t->rows[r].cells[c].blocks, work, out, depth + 1);
          work.resize(work.size() - 2);
        }
    }
    work.pop_back();
  }
}

void wordmodel_paragraph_paths_in_range(const BlockList& blocks, BlockPath& work, std::vector<BlockPath>& out,
                                        uint32_t depth, const BlockPath& start, const BlockPath& end) {
  if (depth > kMaxPathTableDepth) return;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    work.push_back(static_cast<uint32_t>(i));
    if (compare_prefix(end, work) < 0) {  // the rest of this list lies past the end
      work.pop_back();
      return;
    }
    if (compare_prefix(work, start) >= 0) {
      const Block& b = *blocks[i];
      if (b.para()) {
        if (!(work < start) && !(end < work)) out.push_back(work);
      } else if (const Table* t = b.table()) {
        for (std::size_t r = 0; r < t->rows.size(); ++r)
          for (std::size_t c = 0; c < t->rows[r].cells.size(); ++c) {
            work.push_back(static_cast<uint32_t>(r));
            work.push_back(static_cast<uint32_t>(c));
            if (compare_prefix(work, start) >= 0 && compare_prefix(work, end) <= 0)
              wordmodel_paragraph_paths_in_range(t->rows[r].cells[c].blocks, work, out, depth + 1, start, end);
            work.resize(work.size() - 2);
          }
      }
    }
    work.pop_back();
  }
}

uint64_t wordmodel_count_words(std::string_view text) {
  uint64_t words = 0;
  bool token_counts = false;
  for (char32_t c : utf8::CodePoints(text)) {
    bool alnum = is_alphanumeric(c);
    if (utf8::is_white_space(c) || c == kMarker || (alnum && is_east_asian(c))) {
      if (token_counts) words = saturating_add(words, uint64_t{1});
      token_counts = false;
      if (alnum && c != kMarker && !utf8::is_white_space(c)) words = saturating_add(words, uint64_t{1});
      continue;
    }
    // The half-width voiced sound marks do not make a word on their own.
    if (alnum && c != 0xFF9E && c != 0xFF9F) token_counts = true;
  }
  if (token_counts) words = saturating_add(words, uint64_t{1});
  return words;
}

uint64_t wordmodel_count_words_in_blocks(const BlockList& blocks, const Numbering& numbering, const StyleSheet& styles,
                                         ListCounterState& counters, uint32_t depth) {
  if (depth > kMaxPathTableDepth) return 0;
  uint64_t words = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Block& b = *blocks[i];
    if (const Table* t = b.table()) {
      for (const auto& row : t->rows)
        for (const auto& cell : row.cells)
          words = saturating_add(words, wordmodel_count_words_in_blocks(cell.blocks, numbering, styles, counters, depth + 1));
      continue;
    }
    const Paragraph* p = b.para();
    if (!p) continue;
    std::optional<NumRef> num = p->props.numbering;
    if (!num) num = wordmodel_effective_para_props(styles, p->props).numbering;
    if (num && num->num != 0) {
      auto label = wordmodel_next_list_label(counters, numbering, num->num, num->level);
      if (label && label->level.format != NumFormat::Bullet && label->level.format != NumFormat::None)
        words = saturating_add(words, label_words(label->text));
    }
    words = saturating_add(words, wordmodel_count_words(p->plain_text()));
  }
  return words;
}

}  // namespace loom::wordmodel
