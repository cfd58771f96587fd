// Word counts: the words of a story's paragraphs, their list labels included, counted in
// document order so the labels are numbered as they appear.

#include <unicode/uchar.h>

#include "loom/base/saturating.hpp"
#include "loom/base/utf8.hpp"
#include "penloom/doc/document.hpp"
#include "penloom/doc/list_counters.hpp"
#include "penloom/doc/word_count.hpp"

namespace penloom::doc {

namespace {

bool white(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }
bool alnum(char32_t c) {
  auto u = static_cast<UChar32>(c);
  return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(u) & U_GC_N_MASK) != 0;
}

uint64_t count(std::string_view text, bool ideographs_alone) {
  uint64_t words = 0;
  bool counts = false;  // the current piece holds a letter or digit
  auto end_piece = [&] {
    if (counts) words = loom::saturating_add<uint64_t>(words, 1);
    counts = false;
  };
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = loom::utf8::decode(text, i);
    if (white(c) || c == 0xFFFC) {
      end_piece();
    } else if (ideographs_alone && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_IDEOGRAPHIC)) {
      end_piece();
      words = loom::saturating_add<uint64_t>(words, 1);
    } else {
      counts |= alnum(c);
    }
  }
  end_piece();
  return words;
}

uint64_t blocks_words(const Blocks& blocks, const Numbering& numbering, const StyleSheet& styles,
                      ListCounters& counters, uint32_t depth) {
  if (depth > kMaxWalkDepth) return 0;
  uint64_t total = 0;
  for (const SharedBlock& b : blocks) {
    if (const Table* t = b->table()) {
      for (const Row& r : t->rows)
        for (const Cell& c : r.cells)
          total = loom::saturating_add(total, blocks_words(c.blocks, numbering, styles, counters, depth + 1));
      continue;
    }
    const Paragraph& p = *b->para();
    std::optional<NumRef> list = p.props.numbering;
    if (!list) list = styles.effective_para_props(p.props, nullptr).numbering;
    if (list && list->num != 0)
      if (auto label = counters.next_label_in(numbering, list->num, list->level))
        if (label->definition.format != NumFormat::Bullet && label->definition.format != NumFormat::None)
          total = loom::saturating_add(total, count(label->labelText, false));
    total = loom::saturating_add(total, count_words(p.display_text()));
    if (p.section) counters.restart_at_section_break(numbering);
  }
  return total;
}

}  // namespace

uint64_t count_words(std::string_view text) { return count(text, true); }

uint64_t count_non_whitespace_chars(std::string_view text) {
  uint64_t n = 0;
  for (std::size_t i = 0; i < text.size();) n += !white(loom::utf8::decode(text, i));
  return n;
}

uint64_t blocks_word_count(const Blocks& blocks, const Numbering& numbering, const StyleSheet& styles) {
  ListCounters counters;
  return blocks_words(blocks, numbering, styles, counters, 0);
}

uint64_t Document::word_count(const StoryRef& story) const {
  const Blocks* blocks = story_blocks(story);
  return blocks ? blocks_word_count(*blocks, *numbering, *styles) : 0;
}

}  // namespace penloom::doc
