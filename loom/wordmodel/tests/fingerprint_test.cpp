#include <gtest/gtest.h>

#include "loom/wordmodel/document.hpp"
#include "loom/wordmodel/fingerprint.hpp"

namespace wm = loom::wordmodel;

namespace {

wm::BlockList text_blocks(const char* text) {
  return wm::BlockList{wm::make_block(wm::Paragraph::from_text(text, loom::Shared<wm::CharProps>(wm::CharProps{})))};
}

TEST(WordmodelFingerprint, PageCoversPagesNotBody) {
  wm::WordDocument doc;
  uint32_t header = doc.add_part_id(wm::PartKind::Header, text_blocks("head"));
  const uint64_t base = wm::page_fingerprint(doc);
  wm::WordDocument edited_body = doc;
  edited_body.body = text_blocks("other body");
  EXPECT_EQ(wm::page_fingerprint(edited_body), base);
  wm::WordDocument edited_header = doc;
  edited_header.parts.at(header).blocks = text_blocks("new head");
  EXPECT_NE(wm::page_fingerprint(edited_header), base);
  wm::WordDocument blank_mark = doc;
  blank_mark.settings.watermark = wm::Watermark{"   ", "Arial", {}, false, false, std::nullopt};
  EXPECT_EQ(wm::page_fingerprint(blank_mark), base);
  blank_mark.settings.watermark->text = "DRAFT";
  EXPECT_NE(wm::page_fingerprint(blank_mark), base);
  wm::WordDocument notes = doc;
  notes.settings.footnoteFormat = wm::NumFormat::Chicago;
  EXPECT_NE(wm::page_fingerprint(notes), base);
}

TEST(WordmodelFingerprint, StoriesFollowNotesAndTextBoxesOnce) {
  wm::WordDocument doc;
  uint32_t inner = doc.add_part_id(wm::PartKind::TextBox, text_blocks("box"));
  wm::Paragraph p;
  wm::ObjShape shape;
  shape.story = inner;
  (void)p.insert_object(0, shape, loom::Shared<wm::CharProps>(wm::CharProps{}));
  wm::ObjNoteRef self;
  self.id = 2;  // the note refers to itself
  (void)p.insert_object(p.text.size(), self, loom::Shared<wm::CharProps>(wm::CharProps{}));
  uint32_t note = doc.add_part_id(wm::PartKind::Footnote, wm::BlockList{wm::make_block(p)});
  ASSERT_EQ(note, 2u);
  const uint64_t base = wm::story_fingerprint(doc, note);
  wm::WordDocument edited = doc;
  edited.parts.at(inner).blocks = text_blocks("changed box");
  EXPECT_NE(wm::story_fingerprint(edited, note), base);
  EXPECT_EQ(wm::story_fingerprint(doc, 99), wm::story_fingerprint(edited, 99));  // no part: [99,null]
  // Equal paragraphs give equal fingerprints whatever their stamps.
  auto a = wm::Paragraph::from_text("same", loom::Shared<wm::CharProps>(wm::CharProps{}));
  auto b = wm::Paragraph::from_text("same", loom::Shared<wm::CharProps>(wm::CharProps{}));
  EXPECT_EQ(wm::paragraph_fingerprint(a), wm::paragraph_fingerprint(b));
  EXPECT_NE(wm::blocks_fingerprint({&a, &b}), wm::blocks_fingerprint({&a}));
}

TEST(WordmodelFingerprint, CommentThreadsAndMemo) {
  wm::WordDocument doc;
  for (uint32_t i = 0; i < 4; ++i) {
    wm::Comment c;
    c.part = doc.add_part_id(wm::PartKind::Comment, text_blocks("c"));
    if (i == 1 || i == 2) c.parent = 0;
    if (i == 0) c.parent = 2;  // a cycle still ends
    doc.comments[i] = c;
  }
  auto [fp, count] = wm::comment_thread_fingerprint(doc, 0);
  EXPECT_EQ(count, 3u);
  auto index = wm::comment_reply_index(doc);
  EXPECT_EQ(index[0], (std::vector<uint32_t>{1, 2}));
  uint64_t page = wm::page_fingerprint(doc);
  wm::with_fingerprint_memo(doc, [&] {
    EXPECT_EQ(wm::memo_page_fingerprint(doc), page);
    EXPECT_EQ(wm::memo_comment_thread_fingerprint(doc, 0).first, fp);
    // Within the armed write the page fingerprint is computed once and then reused.
    doc.settings.evenOddHeaders = true;
    EXPECT_EQ(wm::memo_page_fingerprint(doc), page);
    return 0;
  });
  EXPECT_NE(wm::memo_page_fingerprint(doc), page);  // the memo is disarmed again
}

TEST(WordmodelFingerprint, CollectParagraphsStopsDescendingDeepTables) {
  wm::BlockList inner = text_blocks("deep");
  for (int d = 0; d < 18; ++d) {
    wm::Table t = wm::Table::create(1, 1, 100);
    t.rows[0].cells[0].blocks = inner;
    inner = wm::BlockList{wm::make_block(std::move(t))};
  }
  std::vector<const wm::Paragraph*> out;
  wm::collect_paragraphs(inner, 0, out);
  EXPECT_TRUE(out.empty());
  wm::Table shallow = wm::Table::create(2, 2, 100);
  out.clear();
  wm::collect_paragraphs(wm::BlockList{wm::make_block(std::move(shallow))}, 0, out);
  EXPECT_EQ(out.size(), 4u);
}

}  // namespace
