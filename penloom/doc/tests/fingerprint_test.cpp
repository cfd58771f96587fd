// Content fingerprints: stamps do not count, the story walk follows text boxes and notes once.

#include "penloom/doc/fingerprint.hpp"

#include <gtest/gtest.h>

#include "loom/wordmodel/fingerprint.hpp"
#include "test_util.hpp"

namespace penloom::doc {
namespace {

TEST(DocFingerprint, ParagraphsAndTables) {
  Paragraph a = test::para("same"), b = test::para("same");
  ASSERT_NE(a.stamp, b.stamp);
  EXPECT_EQ(paragraph_fingerprint(a), paragraph_fingerprint(b));
  EXPECT_NE(paragraph_fingerprint(a), paragraph_fingerprint(test::para("other")));
  EXPECT_NE(table_fingerprint(test::grid(1, 2)), table_fingerprint(test::grid(2, 1)));
}

TEST(DocFingerprint, Stories) {
  Document d;
  // A missing part: the hash of the one item [id,null].
  std::string item = "[42,null]";
  std::string stream(8, '\0');
  stream[0] = static_cast<char>(item.size());
  EXPECT_EQ(story_fingerprint(d, 42), loom::wordmodel::siphash13(stream + item));

  uint32_t note = *d.add_part(PartKind::footnote, Blocks{share(test::para("note"))});
  object::NoteRef ref;
  ref.id = note;
  uint32_t box = *d.add_part(PartKind::textBox, Blocks{share(test::para_with("@", {InlineObject{ref}}))});
  object::Shape sh;
  sh.story = box;
  uint32_t root = *d.add_part(PartKind::header, Blocks{share(test::para_with("@", {InlineObject{sh}}))});
  // A cycle: the box refers back to the header.
  object::Shape back;
  back.story = root;
  d.parts[box].blocks.push_back(share(test::para_with("@", {InlineObject{back}})));
  uint64_t before = story_fingerprint(d, root);
  d.parts[note].blocks[0] = share(test::para("changed note"));
  EXPECT_NE(story_fingerprint(d, root), before);  // the note reached through the box counts
}

TEST(DocFingerprint, CollectStopsEnteringTablesAtDepth16) {
  Blocks inner{share(test::para("deep")), share(test::grid(1, 1))};
  for (int i = 0; i < 16; ++i) {
    Table t = Table::new_grid(1, 1, 100);
    t.rows[0].cells[0].blocks = inner;
    inner = Blocks{share(std::move(t))};
  }
  std::vector<const Paragraph*> out;
  collect_paragraphs(inner, 0, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->text, "deep");
}

}  // namespace
}  // namespace penloom::doc
