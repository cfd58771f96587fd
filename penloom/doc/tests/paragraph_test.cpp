// Paragraph edits: results, run tiling, object anchoring and stamps.

#include "penloom/doc/paragraph.hpp"

#include <gtest/gtest.h>

#include "test_util.hpp"

namespace penloom::doc {
namespace {

using test::bold;
using test::italic;
using test::para;

std::vector<uint64_t> run_lengths(const Paragraph& p) {
  std::vector<uint64_t> out;
  for (const Run& r : p.runs) out.push_back(r.len);
  return out;
}

TEST(DocParagraph, InsertTextAppendsAndMergesEqualRuns) {
  Paragraph p = para("abc");
  uint64_t before = p.stamp;
  ASSERT_EQ(*p.insert_text(3, "de", CharProps{}), 2u);
  EXPECT_EQ(p.text, "abcde");
  EXPECT_EQ(run_lengths(p), (std::vector<uint64_t>{5}));
  EXPECT_GT(p.stamp, before);
}

TEST(DocParagraph, InsertNothingKeepsStamp) {
  Paragraph p = para("abc");
  uint64_t before = p.stamp;
  EXPECT_EQ(*p.insert_text(1, "", CharProps{}), 0u);
  EXPECT_EQ(*p.insert_text(1, kObjectMark, CharProps{}), 0u);
  EXPECT_EQ(p.stamp, before);
  EXPECT_EQ(*p.insert_text(1, std::string("a") + std::string(kObjectMark) + "b", CharProps{}), 2u);
  EXPECT_EQ(p.text, "aabbc");
}

TEST(DocParagraph, BadOffsetsFailBeforeAnyChange) {
  Paragraph p = para("a\xC3\xA9z");  // a, é (two bytes), z
  Paragraph copy = p;
  for (std::size_t off : {std::size_t{2}, std::size_t{9}}) {
    auto r = p.insert_text(off, "x", CharProps{});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "offset " + std::to_string(off) + " is not a character boundary in the paragraph");
    EXPECT_FALSE(p.insert_object(off, test::field("1"), CharProps{}));
    EXPECT_FALSE(p.split_off(off));
  }
  auto d = p.delete_range(9, 2);  // lo is checked first
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().message(), "offset 2 is not a character boundary in the paragraph");
  EXPECT_EQ(p, copy);
  EXPECT_EQ(p.stamp, copy.stamp);
}

TEST(DocParagraph, InsertAtRunBoundaryKeepsItsOwnProperties) {
  Paragraph p = para("ab");
  ASSERT_TRUE(p.insert_text(2, "cd", italic()));
  ASSERT_TRUE(p.insert_text(2, "X", bold()));
  EXPECT_EQ(run_lengths(p), (std::vector<uint64_t>{2, 1, 2}));
  EXPECT_EQ(p.runs[1].props, bold());
  ASSERT_TRUE(p.insert_text(3, "Y", CharProps{}));
  EXPECT_EQ(run_lengths(p), (std::vector<uint64_t>{2, 1, 1, 2}));
  ASSERT_TRUE(p.insert_text(2, "Z", CharProps{}));  // joins the plain run before
  EXPECT_EQ(run_lengths(p), (std::vector<uint64_t>{3, 1, 1, 2}));
}

TEST(DocParagraph, ObjectsFollowTheirMarkers) {
  Paragraph p = test::para_with("a@b@c", {test::field("1"), test::field("2")});
  ASSERT_TRUE(p.insert_object(0, test::field("0"), CharProps{}));
  EXPECT_EQ(p.display_text(), "0a1b2c");
  EXPECT_EQ(p.object_at(0)->get<object::Field>()->result, "0");
  EXPECT_EQ(p.object_at(4)->get<object::Field>()->result, "1");
}

TEST(DocParagraph, DeleteRangeRemovesObjectsInside) {
  Paragraph p = test::para_with("@x@y@", {test::field("1"), test::field("2"), test::field("3")});
  ASSERT_TRUE(p.delete_range(0, 7));  // two markers and x
  EXPECT_EQ(p.objects.size(), 1u);
  ASSERT_EQ(p.display_text(), "y3");
  EXPECT_EQ(p.object_at(1)->get<object::Field>()->result, "3");
  EXPECT_EQ(p.object_at(0), nullptr);
  EXPECT_EQ(p.object_at(2), nullptr);  // inside the marker
}

TEST(DocParagraph, DeleteEmptyOrReversedRange) {
  Paragraph p = para("abcdef");
  uint64_t s = p.stamp;
  ASSERT_TRUE(p.delete_range(3, 3));
  EXPECT_EQ(p.stamp, s);
  ASSERT_TRUE(p.delete_range(5, 2));
  EXPECT_EQ(p.text, "abf");
}

TEST(DocParagraph, DeletingAllTextMovesFormattingToMark) {
  Paragraph p = Paragraph::from_text("bold", bold());
  p.mark = CharProps{};
  p.mark.edit().ins = 4;
  ASSERT_TRUE(p.delete_range(0, 4));
  EXPECT_TRUE(p.runs.empty());
  EXPECT_EQ(p.mark->bold, true);
  EXPECT_EQ(p.mark->ins, 4u);
}

TEST(DocParagraph, FormatMiddleAndBack) {
  Paragraph p = para("abcdef");
  ASSERT_TRUE(p.update_runs_in_range(2, 4, [](CharProps& c) { c.bold = true; }));
  EXPECT_EQ(run_lengths(p), (std::vector<uint64_t>{2, 2, 2}));
  ASSERT_TRUE(p.update_runs_in_range(4, 2, [](CharProps& c) { c.bold.reset(); }));
  EXPECT_EQ(run_lengths(p), (std::vector<uint64_t>{6}));
}

TEST(DocParagraph, SplitAtZeroMovesEverything) {
  Paragraph p = test::para_with("a@b", {test::field("1")});
  p.props.align = Align::center;
  p.mark.edit().italic = true;
  p.section = SectionProps{};
  auto tail = p.split_off(0);
  ASSERT_TRUE(tail);
  EXPECT_TRUE(p.text.empty());
  EXPECT_TRUE(p.runs.empty());
  EXPECT_EQ(p.props.align, Align::center);
  EXPECT_FALSE(p.section);
  EXPECT_EQ(tail->text, std::string("a") + std::string(kObjectMark) + "b");
  EXPECT_EQ(tail->objects.size(), 1u);
  EXPECT_TRUE(tail->section);
  EXPECT_EQ(tail->props.align, Align::center);
  EXPECT_EQ(tail->mark->italic, true);
  EXPECT_LT(tail->stamp, p.stamp);
}

TEST(DocParagraph, SplitAfterHyperlinkDoesNotContinueIt) {
  CharProps link;
  link.link = "https://example.org";
  link.style = "Hyperlink";
  Paragraph p = Paragraph::from_text("go", link);
  p.section = SectionProps{};
  auto tail = p.split_off(2);
  ASSERT_TRUE(tail);
  EXPECT_TRUE(tail->text.empty());
  EXPECT_TRUE(tail->runs.empty());
  EXPECT_FALSE(tail->mark->link);
  EXPECT_FALSE(tail->mark->style);
  EXPECT_TRUE(tail->section);
  EXPECT_FALSE(p.section);
}

TEST(DocParagraph, PropsAt) {
  Paragraph p = para("ab");
  ASSERT_TRUE(p.insert_text(2, "cd", bold()));
  EXPECT_EQ(p.props_at(2), CharProps{});
  EXPECT_EQ(p.props_at(0), CharProps{});
  EXPECT_EQ(p.props_at(3), bold());
  Paragraph e;
  e.mark = italic();
  EXPECT_EQ(e.props_at(0), italic());
}

TEST(DocParagraph, DisplayTexts) {
  struct Case {
    std::optional<InlineObject> obj;
    std::string want;
  };
  object::PositionalTab tab;
  Case cases[] = {{test::field("12"), "A12B"}, {test::bookmark("x"), "AB"}, {InlineObject{tab}, "A\tB"}, {std::nullopt, "AB"}};
  for (auto& c : cases) {
    Paragraph p = para("AB");
    p.text.insert(1, kObjectMark);
    p.runs[0].len = 5;
    if (c.obj) p.objects.push_back(*c.obj);
    EXPECT_EQ(p.display_text(), c.want);
  }
  Paragraph p = para("abc");
  EXPECT_EQ(p.display_text_without({{1, 2}}), "ac");
}

TEST(DocParagraph, DisplayTextMapsSymbolFonts) {
  CharProps sym;
  sym.font = "Symbol";
  Paragraph p = Paragraph::from_text("a", sym);
  ASSERT_TRUE(p.insert_text(1, "a", CharProps{}));
  EXPECT_EQ(p.display_text_mapped(), "\xCE\xB1" "a");  // alpha, then a plain a
}

TEST(DocParagraph, NormalizeRuns) {
  struct Case {
    std::string text;
    std::vector<std::pair<uint64_t, bool>> runs;  // (len, bold)
    std::vector<uint64_t> want;
  };
  Case cases[] = {
      {"abcde", {{3, false}, {0, true}, {2, false}}, {5}},
      {"abc", {{2, false}, {5, true}}, {2, 1}},
      {"abcde", {{2, false}, {1, true}}, {2, 3}},
      {"a\xC3\xA9", {{2, false}, {1, true}}, {3}},  // a run ending inside é is stretched over it
      {"abc", {}, {3}},
      {"", {{3, true}}, {}},
  };
  for (auto& c : cases) {
    Paragraph p;
    p.text = c.text;
    for (auto [len, b] : c.runs) p.runs.push_back(doc::Run{len, b ? bold() : CharProps{}});
    p.normalize_runs();
    EXPECT_EQ(run_lengths(p), c.want) << c.text;
  }
}

TEST(DocParagraph, DropOrphanMarkers) {
  Paragraph a;
  a.text = std::string(kObjectMark) + std::string(kObjectMark);
  a.runs = {doc::Run{6, bold()}};
  a.drop_orphan_markers();
  EXPECT_TRUE(a.text.empty());
  EXPECT_TRUE(a.runs.empty());
  EXPECT_EQ(a.mark->bold, true);

  Paragraph b = test::para_with("x@", {test::field("1")});
  b.objects.push_back(test::field("2"));
  uint64_t s = b.stamp;
  b.drop_orphan_markers();
  EXPECT_EQ(b.objects.size(), 1u);
  EXPECT_EQ(b.text, "x" + std::string(kObjectMark));
  EXPECT_NE(b.stamp, s);
}

TEST(DocParagraph, FromTextDropsMarkers) {
  Paragraph p = Paragraph::from_text(kObjectMark, bold());
  EXPECT_TRUE(p.text.empty());
  EXPECT_TRUE(p.runs.empty());
  EXPECT_EQ(p.mark, bold());
}

TEST(DocParagraph, KeepingMarkersDeletesAroundThem) {
  Paragraph p = test::para_with("ab@cd@ef", {test::control_start(), test::control_end()});
  ASSERT_TRUE(p.delete_range_keeping_markers(1, 11, std::vector<std::size_t>{2}));
  EXPECT_EQ(p.text, "a" + std::string(kObjectMark) + "f");
  ASSERT_EQ(p.objects.size(), 1u);
  EXPECT_TRUE(p.objects[0].is<object::ControlStart>());
}

TEST(DocParagraph, AppendTakesSectionAndKeepsOwnProps) {
  Paragraph a = para("ab");
  a.props.align = Align::right;
  Paragraph b = Paragraph::from_text("cd", bold());
  b.props.align = Align::center;
  b.section = SectionProps{};
  a.append(std::move(b));
  EXPECT_EQ(a.text, "abcd");
  EXPECT_EQ(a.props.align, Align::right);
  EXPECT_TRUE(a.section);
  EXPECT_EQ(run_lengths(a), (std::vector<uint64_t>{2, 2}));
}

TEST(DocParagraph, ExcerptKeepsTheSlice) {
  Paragraph p = test::para_with("ab@cd", {test::field("1")});
  p.section = SectionProps{};
  Paragraph e = p.excerpt(1, 6, true);
  EXPECT_EQ(e.display_text(), "b1c");
  EXPECT_FALSE(e.section);
  EXPECT_EQ(p.display_text(), "ab1cd");
}

}  // namespace
}  // namespace penloom::doc
