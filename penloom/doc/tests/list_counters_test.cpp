// List counters and labels: each case is a sequence of list paragraphs in document order.

#include <gtest/gtest.h>

#include "penloom/doc/list_counters.hpp"

namespace penloom::doc {
namespace {

Level level(std::string text, NumFormat f = NumFormat::Decimal, uint32_t start = 1) {
  Level l;
  l.text = std::move(text);
  l.format = f;
  l.start = start;
  return l;
}

Numbering list(std::vector<Level> levels) {
  Numbering n;
  n.abstracts.push_back(AbstractNum{.id = 1, .levels = std::move(levels)});
  n.nums.push_back(Num{.id = 1, .abstractId = 1});
  return n;
}

// The labels of paragraphs at the given (instance, level) steps; "-" where none is given.
std::vector<std::string> labels(const Numbering& n, std::vector<std::pair<uint32_t, uint8_t>> steps) {
  ListCounters c;
  std::vector<std::string> out;
  for (auto [num, lvl] : steps) {
    auto l = c.next_label_in(n, num, lvl);
    out.push_back(l ? l->labelText : "-");
  }
  return out;
}

using V = std::vector<std::string>;

TEST(DocListCounters, LevelsCountAndRestart) {
  Numbering two = list({level("%1."), level("%1.%2.")});
  EXPECT_EQ(labels(two, {{1, 0}, {1, 1}, {1, 1}, {1, 0}, {1, 1}}), (V{"1.", "1.1.", "1.2.", "2.", "2.1."}));

  Numbering three = list({level("%1."), level("%1.%2."), level("%1.%2.%3.")});
  EXPECT_EQ(labels(three, {{1, 2}, {1, 0}}), (V{"1.1.1.", "2."}));

  Numbering keeps = list({level("%1."), level("%2)")});
  keeps.abstracts[0].levels[1].restart = false;
  EXPECT_EQ(labels(keeps, {{1, 0}, {1, 1}, {1, 0}, {1, 1}}), (V{"1.", "1)", "2.", "2)"}));

  Numbering after = list({level("%1."), level("%2."), level("%3.")});
  after.abstracts[0].levels[2].restartAfter = 1;
  EXPECT_EQ(labels(after, {{1, 2}, {1, 1}, {1, 2}, {1, 0}, {1, 2}}), (V{"1.", "2.", "2.", "2.", "1."}));

  // A level without a definition gives no label and changes nothing.
  EXPECT_EQ(labels(two, {{1, 0}, {1, 5}, {1, 0}, {9, 0}}), (V{"1.", "-", "2.", "-"}));
}

TEST(DocListCounters, InstancesShareTheAbstractListsCounters) {
  Numbering n = list({level("%1.")});
  n.nums.push_back(Num{.id = 2, .abstractId = 1});
  EXPECT_EQ(labels(n, {{1, 0}, {1, 0}, {2, 0}}), (V{"1.", "2.", "3."}));
  n.nums[1].startOverrides = {{0, 1}};
  EXPECT_EQ(labels(n, {{1, 0}, {1, 0}, {2, 0}, {2, 0}, {1, 0}}), (V{"1.", "2.", "1.", "2.", "3."}));
}

TEST(DocListCounters, LabelText) {
  struct Case {
    Level def;
    std::string want;
  };
  Level legal = level("%1.%2.");
  legal.legal = true;
  std::vector<Case> cases{
      {level("(%1)", NumFormat::LowerLetter), "(a)"},
      {level("%%1", NumFormat::Decimal), "%1"},
      {level("%0%", NumFormat::Decimal), "%0%"},
      {level("\xE2\x80\xA2", NumFormat::Bullet), "\xE2\x80\xA2"},
      {level("%9", NumFormat::Decimal), "1"},
      {level(std::string(70, 'x'), NumFormat::Decimal), std::string(64, 'x')},
  };
  for (const Case& c : cases) {
    Numbering n = list({c.def});
    EXPECT_EQ(labels(n, {{1, 0}}), V{c.want}) << c.def.text;
  }
  Numbering roman = list({level("%1.", NumFormat::UpperRoman), legal});
  EXPECT_EQ(labels(roman, {{1, 0}, {1, 1}}), (V{"I.", "1.1."}));

  Numbering top = list({level("%1.", NumFormat::Decimal, UINT32_MAX)});
  EXPECT_EQ(labels(top, {{1, 0}, {1, 0}}), (V{"4294967295.", "4294967295."}));
}

TEST(DocListCounters, SectionBreaksAndQueries) {
  Numbering n = list({level("%1."), level("%2.", NumFormat::Bullet)});
  n.abstracts.push_back(AbstractNum{.id = 2, .levels = {level("%1)")}, .restart_after_section_break = true});
  n.nums.push_back(Num{.id = 2, .abstractId = 2, .startOverrides = {{0, 5}}});
  ListCounters c;
  EXPECT_EQ(c.current_text(n, 1, 0), std::optional<std::string>("1."));
  EXPECT_EQ(c.counters_of(n, 1), (std::array<uint32_t, 9>{}));
  c.next_label_in(n, 1, 0);
  c.next_label_in(n, 2, 0);
  c.next_label_in(n, 2, 0);
  EXPECT_EQ(c.current_text(n, 2, 0), std::optional<std::string>("6)"));
  c.restart_at_section_break(n);
  EXPECT_EQ(c.next_label_in(n, 1, 0)->labelText, "2.");
  // Restarts at its start value; the override already applied once.
  EXPECT_EQ(c.next_label_in(n, 2, 0)->labelText, "1)");
  c.next_label_in(n, 1, 1);
  EXPECT_EQ(c.current_text(n, 1, 1), std::nullopt);
  EXPECT_EQ(c.labelled_levels(n, 1), (std::array<bool, 9>{true}));
  EXPECT_EQ(c.referenced_levels(n, 1, 0), (std::vector<uint8_t>{0}));
  NumberingIndex index(n);
  auto snap = c.snapshot(index, 1);
  EXPECT_EQ(snap[0], (std::pair<bool, uint32_t>{true, 2}));
  EXPECT_TRUE(index.has_level(1, 1));
  EXPECT_FALSE(index.has_level(1, 2));
}

}  // namespace
}  // namespace penloom::doc
