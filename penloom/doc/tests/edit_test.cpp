// Edits at positions, each checked four ways: the result, the normal form afterwards, a clone
// taken before the edit unchanged and still sharing every block the edit left alone, and (in
// json_test) a JSON round trip.

#include <gtest/gtest.h>

#include <functional>

#include "penloom/doc/document_json.hpp"
#include "test_util.hpp"

namespace penloom::doc {
namespace {

using test::para;
using test::show;

const StoryRef B = StoryRef::body();

// "ab|cd§|{r0c0,r0c1;r1c0,r1c1}|ef|g[h]i"
Document main_fixture() {
  Document d;
  d.body.clear();
  d.body.push_back(share(para("ab")));
  Paragraph cd = para("cd");
  SectionProps s;
  s.headers.default_ = 7;
  s.footers.first = 8;
  cd.section = s;
  d.body.push_back(share(std::move(cd)));
  d.body.push_back(share(test::grid(2, 2)));
  d.body.push_back(share(para("ef")));
  d.body.push_back(share(test::para_with("g@h@i", {test::control_start(), test::control_end()})));
  return d;
}

// "a[b|c]d|ef": a control whose end marker lies in a middle paragraph.
Document control_fixture() {
  Document d;
  d.body.clear();
  d.body.push_back(share(test::para_with("a@b", {test::control_start()})));
  d.body.push_back(share(test::para_with("c@d", {test::control_end()})));
  d.body.push_back(share(para("ef")));
  return d;
}

// "ab|{x|{r0c0}|}|cd": a table whose cell holds a nested table.
Document nested_fixture() {
  Document d;
  d.body.clear();
  d.body.push_back(share(para("ab")));
  Table t = Table::new_grid(1, 1, 100);
  Cell& cell = t.rows[0].cells[0];
  cell.blocks[0] = share(para("x"));
  cell.blocks.push_back(share(test::grid(1, 1)));
  cell.blocks.push_back(share(Paragraph{}));
  d.body.push_back(share(std::move(t)));
  d.body.push_back(share(para("cd")));
  return d;
}

struct EditCase {
  std::string name;
  std::function<Document()> fixture;
  std::function<DocResult<Pos>(Document&)> op;
  std::string want;                                      // the body afterwards
  std::optional<Pos> want_pos;                           // the caret afterwards
  std::vector<std::pair<std::size_t, std::size_t>> kept;  // (old index, new index) still shared
  std::string want_error;                                // instead of a result

  EditCase(std::string n, std::function<Document()> f, std::function<DocResult<Pos>(Document&)> o, std::string w,
           std::optional<Pos> p, std::vector<std::pair<std::size_t, std::size_t>> k, std::string e = {})
      : name(std::move(n)), fixture(std::move(f)), op(std::move(o)), want(std::move(w)), want_pos(std::move(p)),
        kept(std::move(k)), want_error(std::move(e)) {}
};

DocResult<Pos> del(Document& d, Pos a, Pos b) { return d.delete_range(a, b); }
Pos at(BlockPath p, std::size_t off) { return Pos{B, std::move(p), off}; }

std::vector<EditCase> cases() {
  auto M = main_fixture;
  auto C = control_fixture;
  const std::string table = "{r0c0,r0c1;r1c0,r1c1}";
  return {
      {"insert text", M, [](Document& d) { return d.insert_text(at({0}, 1), "X", CharProps{}); },
       "aXb|cd§|" + table + "|ef|g[h]i", at({0}, 2), {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {"insert text drops object marks", M,
       [](Document& d) { return d.insert_text(at({3}, 2), "Y\xEF\xBF\xBCZ", CharProps{}); },
       "ab|cd§|" + table + "|efYZ|g[h]i", at({3}, 4), {{0, 0}, {1, 1}, {2, 2}, {4, 4}}},
      {"insert text in a cell", M, [](Document& d) { return d.insert_text(at({2, 1, 0, 0}, 0), "X", CharProps{}); },
       "ab|cd§|{r0c0,r0c1;Xr1c0,r1c1}|ef|g[h]i", at({2, 1, 0, 0}, 1), {{0, 0}, {1, 1}, {3, 3}, {4, 4}}},
      {"insert object", M, [](Document& d) { return d.insert_object(at({0}, 0), test::field("1"), CharProps{}); },
       "#ab|cd§|" + table + "|ef|g[h]i", at({0}, 3), {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {"split middle", M, [](Document& d) { return d.split_paragraph(at({0}, 1)); },
       "a|b|cd§|" + table + "|ef|g[h]i", at({1}, 0), {{1, 2}, {2, 3}, {3, 4}, {4, 5}}},
      {"split at start", M, [](Document& d) { return d.split_paragraph(at({1}, 0)); },
       "ab||cd§|" + table + "|ef|g[h]i", at({2}, 0), {{0, 0}, {2, 3}, {3, 4}, {4, 5}}},
      {"split moves the section break", M, [](Document& d) { return d.split_paragraph(at({1}, 1)); },
       "ab|c|d§|" + table + "|ef|g[h]i", at({2}, 0), {{0, 0}, {2, 3}, {3, 4}, {4, 5}}},
      {"split in a cell", M, [](Document& d) { return d.split_paragraph(at({2, 0, 1, 0}, 2)); },
       "ab|cd§|{r0c0,r0|c1;r1c0,r1c1}|ef|g[h]i", at({2, 0, 1, 1}, 0), {{0, 0}, {1, 1}, {3, 3}, {4, 4}}},
      {"delete within a paragraph", M, [](Document& d) { return del(d, at({3}, 1), at({3}, 0)); },
       "ab|cd§|" + table + "|f|g[h]i", at({3}, 0), {{0, 0}, {1, 1}, {2, 2}, {4, 4}}},
      {"join two paragraphs", M, [](Document& d) { return del(d, at({0}, 2), at({1}, 0)); },
       "abcd§|" + table + "|ef|g[h]i", at({0}, 2), {{2, 1}, {3, 2}, {4, 3}}},
      {"delete across paragraphs", M, [](Document& d) { return del(d, at({1}, 1), at({0}, 1)); },
       "ad§|" + table + "|ef|g[h]i", at({0}, 1), {{2, 1}, {3, 2}, {4, 3}}},
      {"delete into a cell clears text only", M, [](Document& d) { return del(d, at({0}, 1), at({2, 0, 0, 0}, 2)); },
       "a|§|{c0,r0c1;r1c0,r1c1}|ef|g[h]i", at({0}, 1), {{3, 3}, {4, 4}}},
      {"delete from a table's start removes it", M, [](Document& d) { return del(d, at({2, 0, 0, 0}, 0), at({3}, 1)); },
       "ab|cd§|f|g[h]i", at({2}, 0), {{0, 0}, {1, 1}, {4, 3}}},
      {"delete around a table joins the ends", M, [](Document& d) { return del(d, at({1}, 1), at({3}, 1)); },
       "ab|cf|g[h]i", at({1}, 1), {{0, 0}, {4, 2}}},
      {"delete across cells clears text only", M,
       [](Document& d) { return del(d, at({2, 0, 0, 0}, 2), at({2, 1, 1, 0}, 2)); },
       "ab|cd§|{r0,;,c1}|ef|g[h]i", at({2, 0, 0, 0}, 2), {{0, 0}, {1, 1}, {3, 3}, {4, 4}}},
      {"delete a whole table between paragraphs", M, [](Document& d) { return del(d, at({1}, 2), at({3}, 0)); },
       "ab|cdef|g[h]i", at({1}, 2), {{0, 0}, {4, 2}}},
      {"control cut at its end keeps the end marker", M, [](Document& d) { return del(d, at({4}, 4), at({4}, 9)); },
       "ab|cd§|" + table + "|ef|g[]", at({4}, 4), {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"control wholly inside goes", M, [](Document& d) { return del(d, at({4}, 0), at({4}, 9)); },
       "ab|cd§|" + table + "|ef|", at({4}, 0), {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"control cut at its start keeps the start marker", M, [](Document& d) { return del(d, at({3}, 1), at({4}, 4)); },
       "ab|cd§|" + table + "|e[h]i", at({3}, 1), {{0, 0}, {1, 1}, {2, 2}}},
      {"end marker in a middle paragraph is rescued", C, [](Document& d) { return del(d, at({0}, 4), at({2}, 1)); },
       "a[]f", at({0}, 4), {}},
      {"a whole table selected inside keeps the table", M,
       [](Document& d) { return del(d, at({2, 0, 0, 0}, 0), at({2, 1, 1, 0}, 4)); }, "ab|cd§|{,;,}|ef|g[h]i",
       at({2, 0, 0, 0}, 0), {{0, 0}, {1, 1}, {3, 3}, {4, 4}}},
      {"delete to a table's end removes it and joins", M,
       [](Document& d) { return del(d, at({1}, 1), at({2, 1, 1, 0}, 4)); }, "ab|cef|g[h]i", at({1}, 1),
       {{0, 0}, {4, 2}}},
      {"delete into a nested table clears text only", nested_fixture,
       [](Document& d) { return del(d, at({0}, 1), at({1, 0, 0, 1, 0, 0, 0}, 2)); }, "a|{|{c0}|}|cd", at({0}, 1),
       {{2, 2}}},
      {"insert text in a nested table", nested_fixture,
       [](Document& d) { return d.insert_text(at({1, 0, 0, 1, 0, 0, 0}, 4), "!", CharProps{}); },
       "ab|{x|{r0c0!}|}|cd", at({1, 0, 0, 1, 0, 0, 0}, 5), {{0, 0}, {2, 2}}},
      {"equal positions change nothing", M, [](Document& d) { return del(d, at({4}, 4), at({4}, 4)); },
       "ab|cd§|" + table + "|ef|g[h]i", at({4}, 4), {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {"remove the last block leaves a paragraph", M,
       [](Document& d) -> DocResult<Pos> {
         auto r = d.remove_block(B, {2, 0, 0, 0});
         if (!r) return loom::fail(r.error());
         return at({0}, 0);
       },
       "ab|cd§|{,r0c1;r1c0,r1c1}|ef|g[h]i", at({0}, 0), {{0, 0}, {1, 1}, {3, 3}, {4, 4}}},
      {"remove the paragraph after a table", M,
       [](Document& d) -> DocResult<Pos> {
         (void)d.remove_block(B, {4});
         auto r = d.remove_block(B, {3});
         if (!r) return loom::fail(r.error());
         return at({0}, 0);
       },
       "ab|cd§|" + table + "|", at({0}, 0), {{0, 0}, {1, 1}, {2, 2}}},
      {"insert a block at the end", M,
       [](Document& d) -> DocResult<Pos> {
         if (auto r = d.insert_block(B, {5}, Block{para("z")}); !r) return loom::fail(r.error());
         return at({5}, 0);
       },
       "ab|cd§|" + table + "|ef|g[h]i|z", at({5}, 0), {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {"insert a block past the end", M,
       [](Document& d) -> DocResult<Pos> {
         if (auto r = d.insert_block(B, {6}, Block{para("z")}); !r) return loom::fail(r.error());
         return at({0}, 0);
       },
       "", std::nullopt, {}, "no paragraph at 6"},
      {"range spans stories", M,
       [](Document& d) {
         uint32_t id = *d.add_part(PartKind::header, {});
         return del(d, at({0}, 0), Pos{StoryRef::part(id), {0}, 0});
       },
       "", std::nullopt, {}, "range spans stories"},
      {"bad offset", M, [](Document& d) { return del(d, at({0}, 0), at({4}, 2)); }, "", std::nullopt, {},
       "offset 2 is not a character boundary in the paragraph"},
      {"missing paragraph", M, [](Document& d) { return del(d, at({2}, 0), at({3}, 0)); }, "", std::nullopt, {},
       "no paragraph at 2"},
      {"insert into a table", M, [](Document& d) { return d.insert_text(at({2}, 0), "x", CharProps{}); }, "",
       std::nullopt, {}, "no paragraph at 2"},
  };
}

TEST(DocEdit, Table) {
  for (const EditCase& c : cases()) {
    SCOPED_TRACE(c.name);
    Document d = c.fixture();
    Document clone = d;
    Document snapshot = test::deep_copy(d);
    std::string before = show(d.body);
    auto r = c.op(d);
    EXPECT_TRUE(clone.content_eq(snapshot));  // the clone never sees the edit
    EXPECT_EQ(show(clone.body), before);
    if (!c.want_error.empty()) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), c.want_error);
      EXPECT_EQ(show(d.body), before);  // failed edits change nothing
      continue;
    }
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(show(d.body), c.want);
    if (c.want_pos) {
      EXPECT_EQ(*r, *c.want_pos);
    }
    EXPECT_TRUE(d.is_normal());  // without help from ensure_final_paragraphs
    auto back = read_document_json(write_document_json(d));
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(back->content_eq(d));
    EXPECT_EQ(write_document_json(*back), write_document_json(d));
    for (auto [o, n] : c.kept) {
      ASSERT_LT(n, d.body.size());
      EXPECT_TRUE(ptr_eq(clone.body[o], d.body[n])) << o << " -> " << n;
    }
  }
}

TEST(DocEdit, JoinAcrossSectionBreakKeepsNearestHeaders) {
  Document d = main_fixture();
  d.lastSection.headers.default_ = 9;
  ASSERT_TRUE(d.delete_range(at({1}, 1), at({3}, 1)));
  // The surviving section keeps its own header, fills the missing first footer.
  EXPECT_EQ(d.lastSection.headers.default_, 9u);
  EXPECT_EQ(d.lastSection.footers.first, 8u);
}

TEST(DocEdit, JoinFromEmptyParagraphTakesTheSecondsProperties) {
  Document d;
  d.body.clear();
  d.body.push_back(share(Paragraph{}));
  Paragraph second = para("xy");
  second.props.align = Align::center;
  d.body.push_back(share(std::move(second)));
  ASSERT_TRUE(d.delete_range(at({0}, 0), at({1}, 1)));
  EXPECT_EQ(d.body[0]->para()->props.align, Align::center);
  EXPECT_EQ(d.body[0]->para()->text, "y");
}

TEST(DocEdit, SplitDropCapStaysWithText) {
  for (std::size_t off : {std::size_t{0}, std::size_t{1}}) {
    Document d;
    Paragraph p = para("ab");
    p.props.dropCap = 2;
    p.props.dropCapFont = "Serif";
    d.body[0] = share(std::move(p));
    ASSERT_TRUE(d.split_paragraph(at({0}, off)));
    EXPECT_EQ(d.body[0]->para()->props.dropCap, 2);
    EXPECT_EQ(d.body[1]->para()->props.dropCap.has_value(), off == 0);
    EXPECT_EQ(d.body[1]->para()->props.dropCapFont.has_value(), off == 0);
  }
}

TEST(DocEdit, TableNestingLimit) {
  Table inner = test::grid(1, 1);
  inner.rows[0].cells[0].blocks.push_back(share(test::grid(1, 1)));  // depth 2
  Document d;
  // Build a chain of tables 16 levels deep and try to insert at levels 16 and 17.
  Table t = test::grid(1, 1);
  for (int i = 0; i < 16; ++i) {
    Table outer = test::grid(1, 1);
    outer.rows[0].cells[0].blocks.insert(outer.rows[0].cells[0].blocks.begin(), share(std::move(t)));
    t = std::move(outer);
  }
  d.body.insert(d.body.begin(), share(std::move(t)));
  BlockPath level16{0};
  for (int i = 0; i < 16; ++i) level16.insert(level16.end(), {0, 0, 0});
  level16.back() = 0;
  EXPECT_TRUE(d.insert_block(B, level16, Block{inner}));
  BlockPath level17 = level16;
  level17.insert(level17.end(), {0, 0, 0});
  auto r = d.insert_block(B, level17, Block{inner});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "tables can't nest more than 18 deep");
}

TEST(DocEdit, SetStoryBlocks) {
  Document d;
  ASSERT_TRUE(d.set_story_blocks(B, {}));
  EXPECT_EQ(d.body.size(), 1u);
  EXPECT_EQ(d.set_story_blocks(StoryRef::part(3), {}).error().message(), "no story Part(3)");
}

TEST(DocEdit, ParagraphsInRangeAndSelection) {
  Document d = main_fixture();
  EXPECT_EQ(d.paragraphs_in_range(at({0}, 1), at({1}, 0)), (std::vector<BlockPath>{{0}, {1}}));
  EXPECT_EQ(d.selected_paragraphs(at({0}, 1), at({1}, 0)), (std::vector<BlockPath>{{0}}));
  EXPECT_EQ(d.selected_paragraphs(at({0}, 0), at({0}, 0)), (std::vector<BlockPath>{{0}}));
  EXPECT_EQ(d.paragraphs_in_range(at({1}, 1), at({2, 1, 0, 0}, 1)),
            (std::vector<BlockPath>{{1}, {2, 0, 0, 0}, {2, 0, 1, 0}, {2, 1, 0, 0}}));
  EXPECT_TRUE(d.paragraphs_in_range(at({0}, 0), Pos{StoryRef::part(1), {0}, 0}).empty());
}

TEST(DocEdit, RunUpdatesReachTheMarkOnlyForWholeParagraphs) {
  Document d = main_fixture();
  auto set_bold = [](CharProps& c) { c.bold = true; };
  ASSERT_TRUE(d.update_runs_in_range(at({0}, 1), at({0}, 2), set_bold));
  EXPECT_FALSE(d.body[0]->para()->mark->bold);
  ASSERT_TRUE(d.update_runs_in_range(at({3}, 0), at({3}, 2), set_bold));
  EXPECT_EQ(d.body[3]->para()->mark->bold, true);

  Document h = main_fixture();
  make_unique(h.body[0]).para()->mark.edit().style = "Hyperlink";
  make_unique(h.body[3]).para()->mark.edit().style = "Quote";
  auto link = [](CharProps& c) {
    c.link = "https://example.org";
    c.style = "Hyperlink";
  };
  ASSERT_TRUE(h.update_runs_in_range(at({0}, 0), at({3}, 2), link));
  EXPECT_FALSE(h.body[0]->para()->mark->link);
  EXPECT_FALSE(h.body[0]->para()->mark->style);
  EXPECT_EQ(h.body[3]->para()->mark->style, "Quote");
  EXPECT_EQ(h.body[0]->para()->runs[0].props->link, "https://example.org");
  // Paragraph properties go to the selected paragraphs only.
  ASSERT_TRUE(h.update_paragraphs_in_range(at({0}, 1), at({1}, 0), [](ParaProps& p) { p.align = Align::right; }));
  EXPECT_EQ(h.body[0]->para()->props.align, Align::right);
  EXPECT_FALSE(h.body[1]->para()->props.align);
}

}  // namespace
}  // namespace penloom::doc
