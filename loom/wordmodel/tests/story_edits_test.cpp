// Story access by block path, range formatting and object rewrites across a document.

#include <gtest/gtest.h>

#include "loom/wordmodel/document.hpp"
#include "loom/wordmodel/field_ranges.hpp"
#include "loom/wordmodel/table.hpp"

namespace wm = loom::wordmodel;

namespace {

using Kind = wm::EditError::Kind;

loom::Shared<wm::CharProps> plain() { return loom::Shared<wm::CharProps>(wm::CharProps{}); }
wm::BlockRef para(std::string text) { return wm::make_block(wm::Paragraph::from_text(text, plain())); }
wm::BlockRef table_of(std::vector<std::vector<wm::BlockList>> cells) {
  wm::Table t = wm::Table::create(static_cast<uint32_t>(cells.size()), static_cast<uint32_t>(cells[0].size()), 100);
  for (std::size_t r = 0; r < cells.size(); ++r)
    for (std::size_t c = 0; c < cells[r].size(); ++c) t.rows[r].cells[c].blocks = cells[r][c];
  return wm::make_block(std::move(t));
}
wm::Pos at(std::vector<uint32_t> path, uint64_t offset) { return wm::Pos{wm::StoryRef::body(), std::move(path), offset}; }

// Body: "alpha", a 1x2 table ("x" | "y", "z"), "gamma"; part 4 holds "note".
wm::WordDocument sample() {
  wm::WordDocument d;
  d.body = wm::BlockList{para("alpha"), table_of({{wm::BlockList{para("x")}, wm::BlockList{para("y"), para("z")}}}),
                         para("gamma")};
  d.parts[4] = wm::Part{wm::PartKind::TextBox, wm::BlockList{para("note")}, {}};
  return d;
}

const wm::Paragraph& body_para(const wm::WordDocument& d, std::size_t i) { return *d.body[i]->para(); }

TEST(WordmodelStoryEdits, PathsResolveOrFail) {
  wm::WordDocument d = sample();
  auto top = d.blocks_mut(wm::StoryRef::body(), {2});
  ASSERT_TRUE(top);
  EXPECT_EQ(*top, &d.body);
  auto cell = d.paragraph_mut(wm::StoryRef::body(), {1, 0, 1, 1});
  ASSERT_TRUE(cell);
  EXPECT_EQ((*cell)->text, "z");
  EXPECT_EQ(d.paragraph_mut(wm::StoryRef::of_part(4), {0}).value()->text, "note");

  struct Bad {
    wm::StoryRef story;
    std::vector<uint32_t> path;
    wm::EditError want;
  };
  const Bad bad[] = {
      {wm::StoryRef::body(), {1, 0}, wm::EditError::no_paragraph({1, 0})},          // neither an index nor a step
      {wm::StoryRef::body(), {1, 0, 1}, wm::EditError::no_paragraph({1, 0, 1})},
      {wm::StoryRef::body(), {0, 0, 0, 0}, wm::EditError::no_paragraph({0, 0, 0, 0})},  // a paragraph, no table
      {wm::StoryRef::body(), {1, 1, 0, 0}, wm::EditError::no_paragraph({1, 1, 0, 0})},  // no such row
      {wm::StoryRef::body(), {1, 0, 2, 0}, wm::EditError::no_paragraph({1, 0, 2, 0})},  // no such cell
      {wm::StoryRef::body(), {3}, wm::EditError::no_paragraph({3})},                // index equal to the length
      {wm::StoryRef::body(), {1}, wm::EditError::no_paragraph({1})},                // a table, not a paragraph
      {wm::StoryRef::of_part(9), {0}, wm::EditError::no_story(9)},
  };
  for (const Bad& b : bad) {
    auto got = d.paragraph_mut(b.story, b.path);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), b.want) << got.error().text;
  }
  EXPECT_EQ(wm::EditError::no_paragraph({1, 0}).text, "1/0");
  EXPECT_EQ(d.body.size(), 3u);  // nothing was created
}

TEST(WordmodelStoryEdits, PathsOfStoriesAndRanges) {
  const wm::WordDocument d = sample();
  using Paths = std::vector<std::vector<uint32_t>>;
  EXPECT_EQ(d.paragraph_paths(wm::StoryRef::body()), (Paths{{0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 0, 1, 1}, {2}}));
  EXPECT_EQ(d.paragraph_paths(wm::StoryRef::of_part(4)), (Paths{{0}}));
  EXPECT_TRUE(d.paragraph_paths(wm::StoryRef::of_part(5)).empty());
  EXPECT_EQ(d.paragraphs_in_range(at({2}, 1), at({1, 0, 1, 0}, 0)), (Paths{{1, 0, 1, 0}, {1, 0, 1, 1}, {2}}));
  EXPECT_TRUE(d.paragraphs_in_range(at({0}, 0), wm::Pos{wm::StoryRef::of_part(4), {0}, 0}).empty());
  EXPECT_TRUE(d.paragraphs_in_range(wm::Pos{wm::StoryRef::of_part(7), {0}, 0}, wm::Pos{wm::StoryRef::of_part(7), {0}, 1})
                  .empty());
}

TEST(WordmodelStoryEdits, FormatRangeRunsAndMarks) {
  wm::WordDocument d;
  d.body = wm::BlockList{para("aaaa"), para("bbbb"), para("cccc")};
  auto bold = [](wm::CharProps& c) { c.bold = true; };
  ASSERT_TRUE(d.format_range(at({2}, 2), at({0}, 2), bold));  // either order
  EXPECT_EQ(body_para(d, 0).runs.size(), 2u);
  EXPECT_FALSE(body_para(d, 0).runs[0].props->bold);
  EXPECT_TRUE(body_para(d, 0).runs[1].props->bold);
  EXPECT_TRUE(body_para(d, 1).runs[0].props->bold);
  EXPECT_TRUE(body_para(d, 2).runs[0].props->bold);
  EXPECT_FALSE(body_para(d, 2).runs[1].props->bold);
  // Only the paragraph covered from before it to its end has its mark changed.
  EXPECT_FALSE(body_para(d, 0).mark->bold);
  EXPECT_TRUE(body_para(d, 1).mark->bold);
  EXPECT_FALSE(body_para(d, 2).mark->bold);

  // A whole paragraph from offset 0 to its end takes the mark along.
  auto italic = [](wm::CharProps& c) { c.italic = true; };
  ASSERT_TRUE(d.format_range(at({2}, 0), at({2}, 4), italic));
  EXPECT_TRUE(body_para(d, 2).mark->italic);

  // Positions in different stories: an empty range, nothing changes, success.
  const wm::WordDocument before = d;
  ASSERT_TRUE(d.format_range(at({0}, 0), wm::Pos{wm::StoryRef::of_part(1), {0}, 0}, italic));
  EXPECT_TRUE(same_content(d.body, before.body));

  // A bad offset fails; the paragraphs before it keep their change.
  auto err = d.format_range(at({0}, 0), at({1}, 9), italic);
  ASSERT_FALSE(err);
  EXPECT_EQ(err.error(), wm::EditError::bad_offset(9));
  EXPECT_TRUE(body_para(d, 0).mark->italic);
}

TEST(WordmodelStoryEdits, MarksNeverKeepALink) {
  wm::WordDocument d;
  d.body = wm::BlockList{para("one"), para("two"), para("three")};
  auto styled = [&](std::size_t i, const char* style) {
    wm::CharProps m;
    m.style = std::string(style);
    d.body.make_mut(i).para()->mark = loom::Shared<wm::CharProps>(m);
  };
  styled(0, "Hyperlink");
  styled(1, "Strong");
  ASSERT_TRUE(d.format_range(at({0}, 0), at({2}, 5), [](wm::CharProps& c) {
    c.link = std::string("https://example.com/");
    c.style = std::string("Hyperlink");
  }));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(body_para(d, i).mark->link) << i;
    EXPECT_EQ(*body_para(d, i).runs[0].props->link, "https://example.com/") << i;
  }
  EXPECT_FALSE(body_para(d, 0).mark->style);  // was "Hyperlink": no style at all
  EXPECT_EQ(*body_para(d, 1).mark->style, "Strong");
  EXPECT_FALSE(body_para(d, 2).mark->style);
}

TEST(WordmodelStoryEdits, RewriteObjectsTouchesOnlyWhatItSelects) {
  wm::WordDocument d = sample();
  auto with_note = [](std::string text, uint32_t id) {
    wm::Paragraph p = wm::Paragraph::from_text(text, plain());
    EXPECT_TRUE(p.insert_object(p.text.size(), wm::ObjCommentStart{id}, plain()));
    return wm::make_block(std::move(p));
  };
  d.body.insert(0, with_note("first", 1));
  d.body.make_mut(2).table()->rows[0].cells[1].blocks.insert(0, with_note("cell", 2));
  d.parts[4].blocks.push_back(with_note("part", 3));
  const wm::WordDocument original = d;

  auto is_comment = [](const wm::InlineObject& o) { return o.get_if<wm::ObjCommentStart>() != nullptr; };
  d.rewrite_objects([](const wm::InlineObject&) { return false; }, [](wm::InlineObject&) {});
  for (std::size_t i = 0; i < d.body.size(); ++i) EXPECT_EQ(d.body[i].get(), original.body[i].get()) << i;

  d.rewrite_objects(is_comment, [](wm::InlineObject& o) { o.get_if<wm::ObjCommentStart>()->id += 100; });
  EXPECT_EQ(body_para(d, 0).objects[0].get_if<wm::ObjCommentStart>()->id, 101u);
  EXPECT_NE(body_para(d, 0).stamp, body_para(original, 0).stamp);
  const wm::Paragraph& cell = *d.body[2]->table()->rows[0].cells[1].blocks[0]->para();
  EXPECT_EQ(cell.objects[0].get_if<wm::ObjCommentStart>()->id, 102u);
  EXPECT_EQ(d.parts.at(4).blocks[1]->para()->objects[0].get_if<wm::ObjCommentStart>()->id, 103u);
  // Blocks without a selected object stay shared; the original document is unchanged.
  EXPECT_EQ(d.body[1].get(), original.body[1].get());
  EXPECT_EQ(d.body[3].get(), original.body[3].get());
  EXPECT_EQ(d.parts.at(4).blocks[0].get(), original.parts.at(4).blocks[0].get());
  EXPECT_EQ(body_para(original, 0).objects[0].get_if<wm::ObjCommentStart>()->id, 1u);
}

}  // namespace
