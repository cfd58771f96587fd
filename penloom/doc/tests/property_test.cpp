// Random edit sequences: after every edit the document is in normal form, runs tile the text,
// markers and objects agree, a stamp always names one paragraph content, and an undo copy
// taken before the edit is unchanged.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "penloom/doc/document_json.hpp"
#include "test_util.hpp"

namespace penloom::doc {
namespace {

// A random valid position in the body (offsets on character boundaries).
Pos random_pos(const Document& d, std::mt19937& rng) {
  auto paths = d.paragraph_paths(StoryRef::body());
  const BlockPath& path = paths[rng() % paths.size()];
  const Paragraph& p = *d.paragraph_at(StoryRef::body(), path);
  std::size_t off = rng() % (p.text.size() + 1);
  while (!p.is_boundary(off)) --off;
  return Pos{StoryRef::body(), path, off};
}

void record_stamps(const Blocks& list, std::map<uint64_t, Paragraph>& seen, bool& consistent) {
  for (const SharedBlock& b : list)
    b->for_each_paragraph([&](const Paragraph& p) {
      auto [it, fresh] = seen.emplace(p.stamp, p);
      if (!fresh && !(it->second == p)) consistent = false;
    });
}

TEST(DocProperty, RandomEditsKeepTheInvariants) {
  const char* texts[] = {"a", "bc", "\xC3\xA9", "\xE2\x82\xAC", "xyz", " "};
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    Document d = Document::from_plain_text("one\ntwo\nthree");
    ASSERT_TRUE(d.insert_block(StoryRef::body(), {1}, Block{test::grid(2, 2)}));
    std::map<uint64_t, Paragraph> seen;
    int ok = 0;
    for (int step = 0; step < 60; ++step) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " step " << step);
      Document undo = d;
      Document snapshot = test::deep_copy(d);
      Pos a = random_pos(d, rng);
      CharProps props;
      if (rng() % 2) props.bold = true;
      switch (rng() % 8) {
        case 0:
        case 1: ok += !!d.insert_text(a, texts[rng() % 6], props); break;
        case 2: ok += !!d.insert_object(a, rng() % 2 ? test::field("f") : test::control_start(), props); break;
        case 3: ok += !!d.split_paragraph(a); break;
        case 4:
        case 5: ok += !!d.delete_range(a, random_pos(d, rng)); break;
        case 6:
          ok += !!d.update_runs_in_range(a, random_pos(d, rng), [&](CharProps& c) { c.italic = !c.italic.value_or(false); });
          break;
        case 7:
          if (rng() % 4 == 0 && d.body.size() > 2) {
            ok += !!d.remove_block(StoryRef::body(), {static_cast<uint32_t>(rng() % d.body.size())});
          } else {
            ok += !!d.insert_object(a, test::control_end(), props);
          }
          break;
      }
      d.ensure_final_paragraphs();
      ASSERT_TRUE(d.is_normal());
      EXPECT_TRUE(undo.content_eq(snapshot));
      bool consistent = true;
      record_stamps(d.body, seen, consistent);
      ASSERT_TRUE(consistent) << "a stamp names two different contents";
    }
    EXPECT_GT(ok, 30);  // most random edits are valid and do something
    auto back = read_document_json(write_document_json(d));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->content_eq(d));
  }
}

}  // namespace
}  // namespace penloom::doc
