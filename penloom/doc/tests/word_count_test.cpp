// Word counts of stories: text, list labels, tables and their depth limit.

#include <gtest/gtest.h>

#include "penloom/doc/word_count.hpp"
#include "test_util.hpp"

namespace penloom::doc {
namespace {

TEST(DocWordCount, WordRule) {
  struct Case {
    std::string text;
    uint64_t want;
  };
  for (const Case& c : std::vector<Case>{{"", 0},
                                         {"Hello world", 2},
                                         {"  a\tb\n", 2},
                                         {"- -- !", 0},
                                         {"(a)", 1},
                                         {"x\xEF\xBF\xBCy", 2},           // the object mark ends a word
                                         {"\xE4\xB8\xAD\xE6\x96\x87ok", 3},  // two ideographs and a word
                                         {"a\xC2\xA0" "b", 2}}) {           // no-break space
    EXPECT_EQ(count_words(c.text), c.want) << c.text;
  }
  EXPECT_EQ(count_non_whitespace_chars("a b\xC2\xA0" "c"), 3u);
  EXPECT_EQ(count_non_whitespace_chars(""), 0u);
}

Level level(std::string text, NumFormat f) {
  Level l;
  l.text = std::move(text);
  l.format = f;
  return l;
}

TEST(DocWordCount, StoriesWithListsAndTables) {
  Document d;
  d.numbering_mut().abstracts.push_back(
      AbstractNum{.id = 1, .levels = {level("%1.", NumFormat::Decimal), level("-", NumFormat::Bullet),
                                      level("(%3)", NumFormat::LowerLetter)}});
  d.numbering_mut().nums.push_back(Num{.id = 1, .abstractId = 1});
  auto item = [](std::string text, uint8_t lvl) {
    Paragraph p = test::para(std::move(text));
    p.props.numbering = NumRef{1, lvl};
    return p;
  };
  d.body.clear();
  d.body.push_back(share(item("Hello world", 0)));  // "1." counts
  d.body.push_back(share(item("bullet", 1)));       // a bullet adds nothing
  d.body.push_back(share(item("x", 2)));            // "(a)" counts
  d.body.push_back(share(test::grid(1, 2)));        // two cells of one word each
  EXPECT_EQ(d.word_count(StoryRef::body()), 3u + 1u + 2u + 2u);
  EXPECT_EQ(d.word_count(StoryRef::part(42)), 0u);

  // A list named by the paragraph style counts its label too.
  Style s;
  s.id = "ListPara";
  s.name = "ListPara";
  s.para.numbering = NumRef{1, 0};
  d.styles_mut().set_style(s);
  d.body.clear();
  d.body.push_back(share(test::para("one").with_style("ListPara")));
  EXPECT_EQ(d.word_count(StoryRef::body()), 2u);

  // Paragraphs more than 16 tables deep count nothing.
  auto nest = [](uint32_t levels) {
    Block b = Block(test::para("w"));
    for (uint32_t i = 0; i < levels; ++i) {
      Table t = Table::new_grid(1, 1, 100);
      t.rows[0].cells[0].blocks[0] = share(std::move(b));
      b = Block(std::move(t));
    }
    Blocks blocks;
    blocks.push_back(share(std::move(b)));
    return blocks;
  };
  Numbering none;
  StyleSheet sheet;
  EXPECT_EQ(blocks_word_count(nest(16), none, sheet), 1u);
  EXPECT_EQ(blocks_word_count(nest(17), none, sheet), 0u);
}

}  // namespace
}  // namespace penloom::doc
