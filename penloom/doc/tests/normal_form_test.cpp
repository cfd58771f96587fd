// Repair of documents read from JSON, the normal form, and the walks over story references.

#include <gtest/gtest.h>

#include "penloom/doc/document_json.hpp"
#include "test_util.hpp"

#include <random>

namespace penloom::doc {
namespace {

using test::para;
using test::show;

const char* kMarker = "\\uFFFC";

std::string doc_with_body(const std::string& blocks) { return R"({"body":[)" + blocks + "]}"; }

TEST(DocRepair, DamagedDocumentsComeBackNormal) {
  struct Case {
    std::string name;
    std::string json;
    std::string want;  // the body afterwards
  };
  std::string m = kMarker;
  std::string field = R"({"type":"field","instr":"","result":"F","locked":false})";
  Case cases[] = {
      {"runs longer than the text", doc_with_body(R"({"kind":"para","text":"abcdef","runs":[{"len":10}]})"), "abcdef"},
      {"no runs", doc_with_body(R"({"kind":"para","text":"abc","runs":[]})"), "abc"},
      {"run ends inside a character", doc_with_body(R"({"kind":"para","text":"a\u00e9","runs":[{"len":2},{"len":1,"props":{"bold":true}}]})"), "a\xC3\xA9"},
      {"more markers than objects",
       doc_with_body(R"({"kind":"para","text":"a)" + m + m + R"(","runs":[{"len":7}],"objects":[)" + field + "]}"), "a#"},
      {"more objects than markers",
       doc_with_body(R"({"kind":"para","text":"a","runs":[{"len":1}],"objects":[)" + field + "," + field + "]}"), "a"},
      {"only orphan markers", doc_with_body(R"({"kind":"para","text":")" + m + R"(","runs":[{"len":3}]})"), ""},
      {"empty body", doc_with_body(""), ""},
      {"body ending in a table",
       doc_with_body(R"({"kind":"table","props":{},"grid":[],"rows":[{"props":{},"cells":[{"props":{},"blocks":[]}]}]})"),
       "{}|"},
      {"cell ending in a nested table",
       doc_with_body(R"({"kind":"table","props":{},"grid":[],"rows":[{"props":{},"cells":[{"props":{},"blocks":[)"
                     R"({"kind":"table","props":{},"grid":[],"rows":[]}]}]}]},{"kind":"para","text":"","runs":[]})"),
       "{{}|}|"},
      {"span and grid out of range",
       doc_with_body(R"({"kind":"table","props":{},"grid":[1e30],"rows":[{"props":{"gridBefore":4000000000},"cells":[{"props":{"span":4000000000,"vmerge":"continue"},"blocks":[]}]}]},{"kind":"para","text":"x","runs":[]})"),
       "{}|x"},
      {"damaged paragraph in a cell",
       doc_with_body(R"({"kind":"table","props":{},"grid":[],"rows":[{"props":{},"cells":[{"props":{},"blocks":[)"
                     R"({"kind":"para","text":"ab","runs":[{"len":1},{"len":1},{"len":5}]}]}]}]},{"kind":"para","text":"x","runs":[]})"),
       "{ab}|x"},
      {"damaged paragraph in a header",
       R"({"parts":{"4":{"kind":"header","blocks":[{"kind":"para","text":"h)" + m + R"(","runs":[{"len":1}]}]}},"body":[]})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = read_document_json(c.json);
    ASSERT_TRUE(d) << d.error();
    EXPECT_TRUE(d->is_normal());
    EXPECT_EQ(show(d->body), c.want);
    auto again = read_document_json(write_document_json(*d));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->content_eq(*d));
  }
}

TEST(DocRepair, EmptyPartsAndMissingReferencesAreHarmless) {
  auto d = read_document_json(R"({"parts":{"4":{"kind":"header","blocks":[]}},"lastSection":{"headers":{"default":99}}})");
  ASSERT_TRUE(d) << d.error();
  EXPECT_TRUE(d->is_normal());
  EXPECT_EQ(d->parts.at(4).blocks.size(), 1u);
  EXPECT_EQ(d->story_text(StoryRef::part(99)), "");
  EXPECT_FALSE(d->paragraph_at(StoryRef::part(99), {0}));
}

TEST(DocRepair, BadJsonIsAnErrorNotACrash) {
  for (const char* text : {"", "{", "3", R"({"body":3})", R"({"body":[{"kind":"nope"}]})",
                           R"({"body":[{"kind":"para","text":"a","runs":[{"len":-1}]}]})",
                           R"({"parts":{"x":{}}})"}) {
    auto d = read_document_json(text);
    EXPECT_FALSE(d) << text;
  }
}

TEST(DocRepair, RepairUnsharesAndRenewsStamps) {
  Document d;
  Paragraph p = para("a");
  p.text += std::string(kObjectMark) + std::string(kObjectMark);
  p.runs[0].len = 7;
  p.objects.push_back(test::field("1"));
  uint64_t before = p.stamp;
  d.body[0] = share(std::move(p));
  Document copy = d;
  d.repair();
  EXPECT_FALSE(ptr_eq(d.body[0], copy.body[0]));
  EXPECT_NE(d.body[0]->para()->stamp, before);
  EXPECT_EQ(d.body[0]->para()->text, "a" + std::string(kObjectMark));
}

TEST(DocNormalForm, EnsureFinalParagraphsIsIdempotent) {
  Document d;
  d.body.clear();
  d.body.push_back(share(test::grid(1, 1)));
  make_unique(d.body[0]).table()->rows[0].cells[0].blocks.push_back(share(test::grid(1, 1)));
  d.parts[3] = Part{PartKind::footer, {}, {}};
  Blocks ending_table{share(test::grid(1, 1))};
  d.parts[4] = Part{PartKind::header, ending_table, {}};
  d.ensure_final_paragraphs();
  EXPECT_EQ(show(d.body), "{r0c0|{r0c0}|}|");
  EXPECT_EQ(d.parts[3].blocks.size(), 1u);
  EXPECT_EQ(show(d.parts[4].blocks), "{r0c0}");  // a part may end with a table
  Document copy = d;
  d.ensure_final_paragraphs();
  EXPECT_TRUE(ptr_eq(d.body[0], copy.body[0]));  // nothing to do: nothing unshared
  EXPECT_EQ(show(d.body), show(copy.body));
}

// In a long body whose facts were already asked for, a table whose cell lost its last paragraph
// is found again after the edit (in a copy sharing every other chunk), and the copy it was made
// from keeps its own state.
TEST(DocNormalForm, EnsureFinalParagraphsAfterFactsWereAsked) {
  Document d;
  d.body.clear();
  for (int i = 0; i < 3000; ++i) d.body.push_back(share(Paragraph::from_text("p", CharProps{})));
  d.body.insert(d.body.begin() + 2500, share(test::grid(1, 1)));
  ASSERT_TRUE(d.is_normal());
  Document copy = d;
  Table& t = *make_unique(copy.body[2500]).table();
  t.rows[0].cells[0].blocks.clear();
  t.rows[0].cells[0].blocks.push_back(share(test::grid(1, 1)));
  EXPECT_FALSE(copy.is_normal());
  copy.ensure_final_paragraphs();
  EXPECT_TRUE(copy.is_normal());
  EXPECT_EQ(show(Blocks{copy.body[2500]}), "{{r0c0}|}");
  EXPECT_TRUE(d.is_normal());
  EXPECT_TRUE(copy.body.shares_chunk_at(d.body, 0));
  // A body made only of a table gets its final paragraph.
  Document only;
  only.body.clear();
  only.body.push_back(share(test::grid(1, 1)));
  only.ensure_final_paragraphs();
  EXPECT_EQ(show(only.body), "{r0c0}|");
}

TEST(DocNormalForm, FromPlainText) {
  EXPECT_EQ(show(Document::from_plain_text("a\r\nb\n").body), "a|b|");
  EXPECT_EQ(show(Document::from_plain_text("").body), "");
  EXPECT_EQ(show(Document::from_plain_text("x\r\r").body), "x");
}

InlineObject shape_with_story(uint32_t id) {
  object::Shape s;
  s.story = id;
  return InlineObject{s};
}

TEST(DocStories, OrphanTextBoxesAreRemoved) {
  Document d;
  uint32_t anchored = *d.add_part(PartKind::textBox, {});
  uint32_t nested = *d.add_part(PartKind::textBox, {});
  uint32_t orphan = *d.add_part(PartKind::textBox, {});
  uint32_t linked = *d.add_part(PartKind::textBox, {});
  d.parts[linked].body.next = orphan;
  ASSERT_TRUE(d.insert_object(Pos{StoryRef::body(), {0}, 0}, shape_with_story(anchored), CharProps{}));
  ASSERT_TRUE(d.insert_object(Pos{StoryRef::part(anchored), {0}, 0}, shape_with_story(nested), CharProps{}));
  EXPECT_EQ(d.remove_orphan_text_boxes(), 2u);  // orphan and linked
  EXPECT_TRUE(d.parts.contains(anchored));
  EXPECT_TRUE(d.parts.contains(nested));
  Document none;
  EXPECT_EQ(none.remove_orphan_text_boxes(), 0u);
}

TEST(DocStories, TextBoxChains) {
  auto make = [](std::vector<std::pair<uint32_t, std::optional<uint32_t>>> links) {
    Document d;
    for (auto [id, next] : links) {
      Part p{PartKind::textBox, {share(Paragraph{})}, {}};
      p.body.next = next;
      d.parts[id] = p;
    }
    return d.text_box_chains();
  };
  using C = std::vector<std::vector<uint32_t>>;
  EXPECT_EQ(make({{3, 5}, {5, 3}}), C{});
  EXPECT_EQ(make({{2, 3}, {3, 5}, {5, 3}}), (C{{2, 3, 5}}));
  EXPECT_EQ(make({{4, 7}, {6, 7}, {7, std::nullopt}}), (C{{4, 7}}));
}

TEST(DocStories, ReachableFollowsNotesAndTextBoxes) {
  Document d;
  uint32_t note = *d.add_part(PartKind::footnote, {});
  uint32_t box = *d.add_part(PartKind::textBox, {});
  object::NoteRef ref;
  ref.id = note;
  ASSERT_TRUE(d.insert_object(Pos{StoryRef::body(), {0}, 0}, InlineObject{ref}, CharProps{}));
  ASSERT_TRUE(d.insert_object(Pos{StoryRef::part(note), {0}, 0}, shape_with_story(box), CharProps{}));
  auto r = d.reachable_stories({StoryRef::body()}, Document::note_and_text_box_visitor());
  EXPECT_EQ(r, (std::vector<StoryRef>{StoryRef::body(), StoryRef::part(note), StoryRef::part(box)}));
  auto t = d.reachable_stories({StoryRef::body()}, Document::text_box_visitor());
  EXPECT_EQ(t, (std::vector<StoryRef>{StoryRef::body()}));
}

TEST(DocStories, RewriteObjectsTouchesOnlyMatches) {
  Document d = Document::from_plain_text("a\nb");
  ASSERT_TRUE(d.insert_object(Pos{StoryRef::body(), {1}, 0}, test::field("1"), CharProps{}));
  ASSERT_TRUE(d.insert_object(Pos{StoryRef::body(), {1}, 0}, test::field("2"), CharProps{}));
  Document copy = d;
  uint64_t s = d.body[1]->para()->stamp;
  d.rewrite_objects([](const InlineObject& o) { return o.is<object::Field>(); },
                    [](InlineObject& o) { o.get<object::Field>()->result = "x"; });
  EXPECT_TRUE(ptr_eq(d.body[0], copy.body[0]));
  EXPECT_EQ(d.body[1]->para()->display_text(), "xxb");
  EXPECT_NE(d.body[1]->para()->stamp, s);
  EXPECT_EQ(copy.body[1]->para()->display_text(), "21b");
}

}  // namespace
}  // namespace penloom::doc

namespace penloom::doc {
namespace {

TEST(DocStories, InUseFollowsSectionHeaders) {
  Document d = Document::from_plain_text("a\nb");
  uint32_t first = *d.add_part(PartKind::header, {});
  uint32_t dflt = *d.add_part(PartKind::header, {});
  uint32_t even = *d.add_part(PartKind::header, {});
  uint32_t note = *d.add_part(PartKind::footnote, {});
  SectionProps s1;
  s1.titlePage = true;
  s1.headers.first = first;
  s1.headers.default_ = dflt;
  s1.headers.even = even;
  make_unique(d.body[0]).para()->section = s1;
  object::NoteRef ref;
  ref.id = note;
  ASSERT_TRUE(d.insert_object(Pos{StoryRef::part(dflt), {0}, 0}, InlineObject{ref}, CharProps{}));
  auto used = d.stories_in_use();
  EXPECT_EQ(used, (std::vector<StoryRef>{StoryRef::body(), StoryRef::part(first), StoryRef::part(dflt),
                                         StoryRef::part(note)}));
  d.settings.evenOddHeaders = true;
  EXPECT_EQ(d.stories_in_use().size(), 5u);
}

TEST(DocStories, AnchorsAndDescent) {
  Document d;
  std::vector<uint32_t> boxes;
  for (int i = 0; i < 6; ++i) boxes.push_back(*d.add_part(PartKind::textBox, {}));
  object::Shape s;
  s.story = boxes[0];
  ASSERT_TRUE(d.insert_text(Pos{StoryRef::body(), {0}, 0}, "ab", CharProps{}));
  ASSERT_TRUE(d.insert_object(Pos{StoryRef::body(), {0}, 1}, InlineObject{s}, CharProps{}));
  // Each box anchors the next, five deep; every box holds a note reference.
  for (int i = 0; i < 5; ++i) {
    object::Shape inner;
    inner.story = boxes[i + 1];
    ASSERT_TRUE(d.insert_object(Pos{StoryRef::part(boxes[i]), {0}, 0}, InlineObject{inner}, CharProps{}));
  }
  for (int i = 0; i < 6; ++i) {
    object::NoteRef n;
    n.id = 100 + i;
    ASSERT_TRUE(d.insert_object(Pos{StoryRef::part(boxes[i]), {0}, 0}, InlineObject{n}, CharProps{}));
  }
  EXPECT_EQ(d.text_box_anchor(boxes[0]), (Pos{StoryRef::body(), {0}, 4}));
  EXPECT_EQ(d.text_box_anchor(boxes[2]), (Pos{StoryRef::part(boxes[1]), {0}, 6}));
  EXPECT_FALSE(d.text_box_anchor(999));
  // Entered at most four deep: the notes of boxes 0 to 3.
  EXPECT_EQ(d.notes_in_text_box(boxes[0]), (std::vector<uint32_t>{100, 101, 102, 103}));
  std::size_t visited = 0;
  d.for_each_object_deep([&](std::size_t top, const Paragraph&, std::size_t) {
    EXPECT_EQ(top, 0u);
    ++visited;
    return true;
  });
  EXPECT_EQ(visited, 1u + 4 * 2);  // the body's shape, then shape and note of boxes 0 to 3
  // A box that carries itself is visited once.
  Document self;
  uint32_t b = *self.add_part(PartKind::textBox, {});
  object::Shape loop;
  loop.story = b;
  ASSERT_TRUE(self.insert_object(Pos{StoryRef::part(b), {0}, 0}, InlineObject{loop}, CharProps{}));
  EXPECT_TRUE(self.notes_in_text_box(b).empty());
}

}  // namespace
}  // namespace penloom::doc

namespace penloom::doc {
namespace {

// A document with something of everything, for the robustness tests.
Document rich() {
  Document d = Document::from_plain_text("first line\nsecond \xC3\xA9 line\nthird");
  (void)d.insert_object(Pos{StoryRef::body(), {1}, 3}, test::control_start(false, "t"), test::bold());
  (void)d.insert_object(Pos{StoryRef::body(), {2}, 2}, test::control_end(), CharProps{});
  (void)d.insert_block(StoryRef::body(), {1}, Block{test::grid(2, 2)});
  (void)d.update_runs_in_range(Pos{StoryRef::body(), {0}, 2}, Pos{StoryRef::body(), {0}, 7},
                               [](CharProps& c) { c.italic = true; });
  uint32_t box = *d.add_part(PartKind::textBox, {});
  object::Shape s;
  s.story = box;
  (void)d.insert_object(Pos{StoryRef::body(), {0}, 0}, InlineObject{s}, CharProps{});
  make_unique(d.body[2]).para()->section = SectionProps{};
  return d;
}

TEST(DocRepair, TruncatedAndMutatedJsonNeverCrashes) {
  std::string text = write_document_json(rich());
  ASSERT_TRUE(read_document_json(text));
  std::size_t accepted = 0;
  for (std::size_t n = 0; n < text.size(); n += 7) {
    auto d = read_document_json(text.substr(0, n));
    if (d) {
      ++accepted;
      EXPECT_TRUE(d->is_normal());
    }
  }
  // Numbers and lengths changed to hostile values, bytes swapped for others.
  std::mt19937 rng(3);
  const char* replacements[] = {"0", "4294967295", "18446744073709551615", "-1", "1e308", "null", "\"\"", "[]", "{}"};
  for (int i = 0; i < 400; ++i) {
    std::string m = text;
    std::size_t at = rng() % m.size();
    if (i % 2) {
      m.replace(at, 1 + rng() % 3, replacements[rng() % 9]);
    } else {
      m[at] = static_cast<char>(rng() % 256);
    }
    auto d = read_document_json(m);
    if (d) {
      EXPECT_TRUE(d->is_normal());
      (void)write_document_json(*d);
      (void)d->story_text(StoryRef::body());
      (void)d->delete_range(d->story_start(StoryRef::body()), d->story_end(StoryRef::body()));
      d->ensure_final_paragraphs();
      EXPECT_TRUE(d->is_normal());
    }
  }
  (void)accepted;
}

}  // namespace
}  // namespace penloom::doc

namespace penloom::doc {
namespace {

TEST(DocStories, TextBoxFrameSizes) {
  Document d;
  object::Shape s;
  s.story = 5;
  s.w = 100;
  s.h = 50;
  object::Group g;
  g.w = 200;
  g.h = 100;
  g.ch_w = 100;
  g.ch_h = 0;  // scale 1 vertically
  object::Shape member;
  member.story = 6;
  member.w = 40;
  member.h = 20000;
  g.children.push_back(object::GroupChild{0, 0, InlineObject{member}});
  ASSERT_TRUE(d.insert_object(Pos{StoryRef::body(), {0}, 0}, InlineObject{g}, CharProps{}));
  ASSERT_TRUE(d.insert_object(Pos{StoryRef::body(), {0}, 0}, InlineObject{s}, CharProps{}));
  s.w = 1;  // a later shape for the same story does not win
  ASSERT_TRUE(d.insert_object(Pos{StoryRef::body(), {0}, 6}, InlineObject{s}, CharProps{}));
  auto sizes = d.text_box_frame_sizes({5, 6, 7});
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[5], (std::pair<float, float>{100, 50}));
  EXPECT_EQ(sizes[6], (std::pair<float, float>{80, 15840}));
}

}  // namespace
}  // namespace penloom::doc
