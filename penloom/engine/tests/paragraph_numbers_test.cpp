// Paragraph numbers as cross-references show them, and the REF fields that show them.

#include "penloom/engine/paragraph_numbers.hpp"

#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "penloom/engine/field_update.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;

doc::Level level(doc::NumFormat f, std::string text) {
  doc::Level l;
  l.format = f;
  l.text = std::move(text);
  return l;
}

// A body of (list, level, text) paragraphs; list 0 is not numbered. List 1 is "1." over "(a)";
// list 2 is "1." over "1.1"; list 3 is "1" over "a" (no punctuation).
doc::Document numbered(const std::vector<std::tuple<int, int, std::string>>& paras) {
  doc::Document d = doc_of({});
  d.body.clear();
  auto& n = d.numbering_mut();
  const uint32_t l1 = *n.add_list_with_levels(std::nullopt, {level(doc::NumFormat::Decimal, "%1."),
                                                             level(doc::NumFormat::LowerLetter, "(%2)")});
  const uint32_t l2 = *n.add_list_with_levels(std::nullopt, {level(doc::NumFormat::Decimal, "%1."),
                                                             level(doc::NumFormat::Decimal, "%1.%2")});
  const uint32_t l3 = *n.add_list_with_levels(std::nullopt, {level(doc::NumFormat::Decimal, "%1"),
                                                             level(doc::NumFormat::LowerLetter, "%2")});
  const uint32_t ids[] = {0, l1, l2, l3};
  for (const auto& [list, lv, text] : paras) {
    doc::Paragraph p = doc::Paragraph::from_text(text, doc::CharProps{});
    if (list) p.props.numbering = doc::NumRef{ids[list], static_cast<uint8_t>(lv)};
    d.body.push_back(doc::share(std::move(p)));
  }
  return d;
}

TEST(EngineParagraphNumbers, ReferenceTexts) {
  const doc::Document d = numbered({{1, 0, "one"},    // 0: 1.
                                    {1, 0, "two"},    // 1: 2.
                                    {1, 1, "a"},      // 2: (a)
                                    {1, 1, "b"},      // 3: (b)
                                    {1, 0, "three"},  // 4: 3.
                                    {1, 1, "c"},      // 5: (a) under 3.
                                    {2, 0, "x"},      // 6: 1.
                                    {2, 1, "y"},      // 7: 1.1
                                    {3, 0, "p"},      // 8: 1
                                    {3, 1, "q"},      // 9: a
                                    {0, 0, "plain"}});
  const NumberingRecords recs = body_numbering_records(d);
  struct Case {
    uint32_t target;
    std::optional<uint32_t> from;
    char which;
    std::optional<std::string> expected;
  } const cases[] = {
      {4, std::nullopt, 'n', "3"},      {4, std::nullopt, 'w', "3"},      {4, 0u, 'r', "3"},
      {3, std::nullopt, 'n', "(b)"},    {3, std::nullopt, 'w', "2(b)"},   {3, 2u, 'r', "(b)"},
      {3, 5u, 'r', "2(b)"},             {3, 6u, 'r', "2(b)"},             {5, std::nullopt, 'w', "3(a)"},
      {7, std::nullopt, 'w', "1.1"},    {7, std::nullopt, 'n', "1.1"},    {9, std::nullopt, 'w', std::nullopt},
      {9, std::nullopt, 'n', "a"},      {10, std::nullopt, 'w', std::nullopt}, {10, std::nullopt, 'n', std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<doc::BlockPath> from;
    if (c.from) from = doc::BlockPath{*c.from};
    EXPECT_EQ(reference_paragraph_number(recs, {c.target}, from, c.which), c.expected)
        << c.target << " " << c.which;
  }
}

TEST(EngineParagraphNumbers, RefFieldsShowThem) {
  doc::Document d = numbered({{1, 0, "one"}, {1, 0, "two"}, {1, 1, "b"}, {0, 0, ""}});
  {
    auto p = d.paragraph_mut(doc::StoryRef::body(), {2});
    ASSERT_TRUE((*p)->insert_object(0, doc::object::BookmarkStart{"bm"}, doc::CharProps{}));
    ASSERT_TRUE((*p)->insert_object((*p)->text.size(), doc::object::BookmarkEnd{"bm"}, doc::CharProps{}));
  }
  const char* codes[] = {"REF bm \\w", "REF bm \\n", "REF bm \\r", "REF bm \\w \\t", "REF nowhere \\w"};
  auto p = d.paragraph_mut(doc::StoryRef::body(), {3});
  for (const char* code : codes) {
    doc::object::Field f;
    f.instr = code;
    f.result = "old";
    ASSERT_TRUE((*p)->insert_object((*p)->text.size(), f, doc::CharProps{}));
  }
  Session s = Session::create(std::move(d));
  ASSERT_TRUE(s.execute("references.updateFields", loom::json::Tree::object()));
  std::vector<std::string> got;
  for (const auto& o : s.cur.doc.paragraph_at(doc::StoryRef::body(), {3})->objects)
    got.push_back(std::get<doc::object::Field>(o.value).result);
  // The referring paragraph is not in the list: relative context is full context.
  EXPECT_EQ(got, (std::vector<std::string>{"2(a)", "(a)", "2(a)", "old", "old"}));
}

}  // namespace
}  // namespace penloom::engine
