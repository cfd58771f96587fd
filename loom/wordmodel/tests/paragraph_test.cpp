#include <gtest/gtest.h>

#include <random>

#include "loom/wordmodel/paragraph.hpp"

namespace wm = loom::wordmodel;
using wm::CharProps;
using wm::Paragraph;

namespace {

const std::string kFffc = "\xEF\xBF\xBC";

CharProps bold() {
  CharProps c;
  c.bold = true;
  return c;
}
CharProps italic() {
  CharProps c;
  c.italic = true;
  return c;
}

wm::InlineObject field(std::string result) {
  wm::ObjField f;
  f.instr = "PAGE";
  f.result = std::move(result);
  return wm::InlineObject(std::move(f));
}

// The paragraph invariants every operation must keep.
void expect_invariants(const Paragraph& p) {
  uint64_t total = 0;
  for (std::size_t i = 0; i < p.runs.size(); ++i) {
    ASSERT_GT(p.runs[i].len, 0u) << "empty run " << i;
    total += p.runs[i].len;
    ASSERT_TRUE(p.valid_offset(total)) << "run " << i << " ends inside a character";
    if (i > 0) {
      ASSERT_FALSE(p.runs[i - 1].props == p.runs[i].props) << "equal neighbours at " << i;
    }
  }
  ASSERT_EQ(total, p.text.size());
  ASSERT_EQ(p.markers_before(p.text.size()), p.objects.size());
}

TEST(WordmodelParagraph, NewParagraphsAreEmptyWithIncreasingStamps) {
  Paragraph a, b;
  EXPECT_TRUE(a.text.empty());
  EXPECT_TRUE(a.runs.empty());
  EXPECT_TRUE(a.objects.empty());
  EXPECT_NE(a.stamp, 0u);
  EXPECT_GT(b.stamp, a.stamp);
}

TEST(WordmodelParagraph, FromTextDropsMarkers) {
  auto p = Paragraph::from_text(kFffc + kFffc, bold());
  EXPECT_EQ(p.text, "");
  EXPECT_TRUE(p.runs.empty());
  EXPECT_EQ(p.mark, bold());
  auto q = Paragraph::from_text("a" + kFffc + "b", bold());
  EXPECT_EQ(q.text, "ab");
  ASSERT_EQ(q.runs.size(), 1u);
  EXPECT_EQ(q.runs[0].len, 2u);
}

TEST(WordmodelParagraph, CopyKeepsStampUntilEdited) {
  auto p = Paragraph::from_text("abc", {});
  Paragraph c = p;
  EXPECT_EQ(c.stamp, p.stamp);
  uint64_t before = p.stamp;
  ASSERT_TRUE(c.insert_text(0, "x", {}));
  EXPECT_NE(c.stamp, p.stamp);
  EXPECT_EQ(p.stamp, before);
}

TEST(WordmodelParagraph, OffsetsMustBeCharacterBoundaries) {
  auto p = Paragraph::from_text("\xC3\xA9", {});  // é
  EXPECT_TRUE(p.valid_offset(0));
  EXPECT_TRUE(p.valid_offset(2));
  auto r = p.insert_text(1, "x", {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), wm::EditError::bad_offset(1));
  r = p.insert_text(3, "x", {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().offset, 3u);
  // delete_range reports the smaller bad offset first and changes nothing.
  uint64_t stamp = p.stamp;
  auto d = p.delete_range(9, 1);
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().offset, 1u);
  EXPECT_EQ(p.stamp, stamp);
  EXPECT_EQ(p.text, "\xC3\xA9");
}

TEST(WordmodelParagraph, InsertText) {
  Paragraph p;
  ASSERT_EQ(*p.insert_text(0, "ab", bold()), 2u);
  ASSERT_EQ(p.runs.size(), 1u);
  EXPECT_EQ(p.runs[0].props, bold());
  ASSERT_EQ(*p.insert_text(2, "cd", bold()), 2u);  // extends the equal run
  ASSERT_EQ(p.runs.size(), 1u);
  EXPECT_EQ(p.runs[0].len, 4u);

  uint64_t stamp = p.stamp;
  EXPECT_EQ(*p.insert_text(1, kFffc, bold()), 0u);  // a lone marker inserts nothing
  EXPECT_EQ(p.stamp, stamp);
  EXPECT_EQ(*p.insert_text(1, "x" + kFffc + "y", bold()), 2u);
  EXPECT_EQ(p.text, "axybcd");
}

TEST(WordmodelParagraph, InsertBetweenRunsGoesBetweenThem) {
  auto p = Paragraph::from_text("ab", bold());
  ASSERT_TRUE(p.insert_text(2, "cd", {}));
  ASSERT_TRUE(p.insert_text(2, "XY", italic()));
  ASSERT_EQ(p.runs.size(), 3u);
  EXPECT_EQ(p.runs[0].props, bold());
  EXPECT_EQ(p.runs[1].props, italic());
  EXPECT_EQ(p.runs[1].len, 2u);
  EXPECT_EQ(p.text, "abXYcd");
}

TEST(WordmodelParagraph, InsertObject) {
  auto p = Paragraph::from_text("ab", {});
  ASSERT_TRUE(p.insert_object(0, field("1"), bold()));
  EXPECT_EQ(p.text, kFffc + "ab");
  ASSERT_EQ(p.runs.size(), 2u);
  EXPECT_EQ(p.runs[0].len, 3u);
  ASSERT_TRUE(p.insert_object(5, field("2"), {}));
  ASSERT_EQ(p.objects.size(), 2u);
  EXPECT_EQ(p.plain_text(), "1ab2");
  auto bad = p.insert_object(1, field("3"), {});
  ASSERT_FALSE(bad);
  EXPECT_EQ(p.objects.size(), 2u);
}

TEST(WordmodelParagraph, DeleteRange) {
  auto p = Paragraph::from_text("abcd", bold());
  uint64_t stamp = p.stamp;
  ASSERT_TRUE(p.delete_range(2, 2));
  EXPECT_EQ(p.stamp, stamp);
  ASSERT_TRUE(p.delete_range(3, 1));
  EXPECT_EQ(p.text, "ad");
  EXPECT_NE(p.stamp, stamp);

  // Deleting everything hands the first run's formatting to the mark, keeping its revisions.
  auto q = Paragraph::from_text("xy", bold());
  q.mark = CharProps{};
  q.mark.edit().ins = 4;
  ASSERT_TRUE(q.delete_range(0, 2));
  EXPECT_TRUE(q.runs.empty());
  EXPECT_EQ(q.mark->bold, true);
  EXPECT_EQ(q.mark->ins, 4u);
}

TEST(WordmodelParagraph, DeleteRemovesObjectsInRange) {
  Paragraph p;
  ASSERT_TRUE(p.insert_text(0, "a", {}));
  for (const char* r : {"1", "2", "3", "4"}) ASSERT_TRUE(p.insert_object(p.text.size(), field(r), {}));
  // text: a M1 M2 M3 M4; delete M2 and M3
  ASSERT_TRUE(p.delete_range(4, 10));
  ASSERT_EQ(p.objects.size(), 2u);
  EXPECT_EQ(p.plain_text(), "a14");
}

TEST(WordmodelParagraph, UpdateRunsInRange) {
  auto p = Paragraph::from_text("abcdef", {});
  ASSERT_TRUE(p.update_runs_in_range(4, 2, [](CharProps& c) { c.bold = true; }));
  ASSERT_EQ(p.runs.size(), 3u);
  EXPECT_EQ(p.runs[1].len, 2u);
  EXPECT_EQ(p.runs[1].props->bold, true);
  ASSERT_TRUE(p.update_runs_in_range(2, 4, [](CharProps& c) { c.bold.reset(); }));
  EXPECT_EQ(p.runs.size(), 1u);  // equal neighbours merge again
}

TEST(WordmodelParagraph, SplitOff) {
  auto p = Paragraph::from_text("ab", bold());
  p.section = wm::SectionProps{};
  p.props.align = wm::Align::Center;
  auto tail = p.split_off(0);
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->text, "ab");
  EXPECT_TRUE(tail->section.has_value());
  EXPECT_FALSE(p.section.has_value());
  EXPECT_EQ(tail->props.align, wm::Align::Center);
  EXPECT_TRUE(p.text.empty());
  EXPECT_TRUE(p.runs.empty());

  auto q = Paragraph::from_text("xy", italic());
  auto end = q.split_off(2);
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->text.empty());
  EXPECT_TRUE(end->runs.empty());
  EXPECT_EQ(end->mark, italic());
  EXPECT_GT(q.stamp, end->stamp);  // the tail is stamped first
}

// Pieces of a run keep sharing its format; changing one piece's format changes only that piece.
TEST(WordmodelParagraph, RunPiecesShareTheirFormat) {
  loom::Shared<CharProps> b = bold();
  auto p = Paragraph::from_text("abcdef", b);
  EXPECT_TRUE(ptr_eq(p.runs[0].props, b));
  EXPECT_TRUE(ptr_eq(p.mark, b));
  auto tail = p.split_off(3);
  ASSERT_TRUE(tail);
  EXPECT_TRUE(ptr_eq(p.runs[0].props, tail->runs[0].props));
  EXPECT_TRUE(ptr_eq(tail->mark, b));

  ASSERT_TRUE(p.update_runs_in_range(1, 2, [](CharProps& c) { c.italic = true; }));
  ASSERT_EQ(p.runs.size(), 3u);
  EXPECT_TRUE(ptr_eq(p.runs[0].props, b));
  EXPECT_TRUE(ptr_eq(p.runs[2].props, b));
  EXPECT_EQ(p.runs[1].props->italic, true);
  EXPECT_FALSE(b->italic.has_value());
}

TEST(WordmodelParagraph, AppendKeepsOrTakesSection) {
  auto a = Paragraph::from_text("a", {});
  auto b = Paragraph::from_text("b", bold());
  b.props.align = wm::Align::Right;
  a.append(b);
  EXPECT_EQ(a.text, "ab");
  EXPECT_FALSE(a.props.align.has_value());
  wm::SectionProps s;
  s.pageW = 100;
  auto c = Paragraph::from_text("c", {});
  c.section = s;
  a.append(c);
  ASSERT_TRUE(a.section.has_value());
  EXPECT_EQ(a.section->pageW, 100);
}

TEST(WordmodelParagraph, NormalizeRuns) {
  auto p = Paragraph::from_text("abc", {});
  p.runs = {{1, bold()}, {0, italic()}, {5, CharProps{}}};
  p.normalize_runs();
  ASSERT_EQ(p.runs.size(), 2u);
  EXPECT_EQ(p.runs[0].len, 1u);
  EXPECT_EQ(p.runs[1].len, 2u);
  p.runs.clear();
  p.mark = italic();
  p.normalize_runs();
  ASSERT_EQ(p.runs.size(), 1u);
  EXPECT_EQ(p.runs[0].props, italic());
}

TEST(WordmodelParagraph, PlainTextAndObjectAt) {
  Paragraph p;
  ASSERT_TRUE(p.insert_text(0, "xy", {}));
  ASSERT_TRUE(p.insert_object(1, field("12"), {}));
  EXPECT_EQ(p.plain_text(), "x12y");
  ASSERT_TRUE(p.insert_object(4, wm::InlineObject(wm::ObjPositionalTab{}), {}));
  EXPECT_EQ(p.plain_text(), "x12\ty");
  ASSERT_TRUE(p.insert_object(0, wm::InlineObject(wm::ObjBookmarkStart{"b"}), {}));
  EXPECT_EQ(p.plain_text(), "x12\ty");
  ASSERT_NE(p.object_at(4), nullptr);
  EXPECT_NE(p.object_at(4)->get_if<wm::ObjField>(), nullptr);
  EXPECT_EQ(p.object_at(5), nullptr);
}

// Random edit sequences keep every invariant and renew the stamp exactly on change.
TEST(WordmodelParagraph, RandomEditSequencesKeepInvariants) {
  std::mt19937 rng(12345);
  const std::vector<std::string> pieces = {"a", "bc", "\xC3\xA9", "\xE2\x82\xAC", "xyz", ""};
  const std::vector<CharProps> formats = {CharProps{}, bold(), italic()};
  auto any_offset = [&](const Paragraph& p) { return std::uniform_int_distribution<uint64_t>(0, p.text.size() + 1)(rng); };
  for (int round = 0; round < 40; ++round) {
    Paragraph p;
    for (int step = 0; step < 120; ++step) {
      Paragraph before = p;
      bool changed = false;
      switch (rng() % 6) {
        case 0: {
          auto r = p.insert_text(any_offset(p), pieces[rng() % pieces.size()], formats[rng() % 3]);
          changed = r && *r > 0;
          break;
        }
        case 1: changed = bool(p.insert_object(any_offset(p), field(std::to_string(step)), formats[rng() % 3])); break;
        case 2: {
          uint64_t a = any_offset(p), b = any_offset(p);
          changed = p.delete_range(a, b) && a != b;
          break;
        }
        case 3: {
          uint64_t a = any_offset(p), b = any_offset(p);
          changed = p.update_runs_in_range(a, b, [](CharProps& c) { c.italic = !c.italic.value_or(false); }) && a != b;
          break;
        }
        case 4: {
          auto t = p.split_off(any_offset(p));
          if (t) {
            changed = true;
            expect_invariants(*t);
            if (rng() % 2) p.append(std::move(*t));
          }
          break;
        }
        default: p.normalize_runs(); break;
      }
      expect_invariants(p);
      if (changed) {
        EXPECT_NE(p.stamp, before.stamp);
      } else {
        EXPECT_EQ(p.stamp, before.stamp);
        EXPECT_TRUE(p.same_content(before));
      }
    }
  }
}

}  // namespace
