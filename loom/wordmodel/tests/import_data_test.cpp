#include <gtest/gtest.h>

#include "loom/wordmodel/document.hpp"
#include "loom/wordmodel/fingerprint.hpp"

namespace wm = loom::wordmodel;

namespace {

std::vector<uint8_t> bytes(const char* s) { return {s, s + std::char_traits<char>::length(s)}; }

TEST(WordmodelMediaStore, InternReusesNamesOfIdenticalBytes) {
  wm::WordDocument doc;
  EXPECT_EQ(doc.intern_media(bytes("png-1"), "png"), "image1.png");
  EXPECT_EQ(doc.intern_media(bytes("png-1"), "png"), "image1.png");
  EXPECT_EQ(doc.media.size(), 1u);
  EXPECT_EQ(doc.intern_media(bytes("png-2"), "png"), "image2.png");
  // Items a reader named itself: the index is rebuilt and free names are found past them.
  wm::WordDocument other;
  other.media.insert_or_assign("a.png", wm::SharedBytes::make(bytes("A")));
  other.media.insert_or_assign("b.png", wm::SharedBytes::make(bytes("B")));
  other.media.insert_or_assign("image3.png", wm::SharedBytes::make(bytes("C")));
  EXPECT_EQ(other.intern_media(bytes("B"), "png"), "b.png");
  EXPECT_EQ(other.intern_media(bytes("D"), "png"), "image4.png");
  other.media.insert_or_assign("image5.png", wm::SharedBytes::make(bytes("E")));
  other.media.insert_or_assign("image6.png", wm::SharedBytes::make(bytes("F")));
  EXPECT_EQ(other.intern_media(bytes("G"), "jpeg"), "image7.jpeg");
  // A name whose bytes were replaced is not reused for the old bytes.
  other.media.insert_or_assign("b.png", wm::SharedBytes::make(bytes("Z")));
  other.media_index_len = other.media.size();
  EXPECT_NE(other.intern_media(bytes("B"), "png"), "b.png");
}

TEST(WordmodelImportNotes, BoundedDistinctNotesAndRemainders) {
  wm::ImportNotes n;
  n.record({"dropped", "p1", 1});
  n.record({"dropped", "p1", 1});
  n.record({"dropped", "p1", 2});
  EXPECT_EQ(n.notes.size(), 2u);
  EXPECT_EQ(n.total, 2u);
  for (int i = 0; n.notes.size() < 256; ++i) n.record({"note " + std::to_string(i), "", 0});
  EXPECT_FALSE(n.truncated);
  n.record({"one more", "", 0});
  EXPECT_TRUE(n.truncated);
  EXPECT_EQ(n.total, 257u);
  n.record({"one more", "", 0});
  n.record({"dropped", "p1", 1});
  EXPECT_EQ(n.total, 257u);
  EXPECT_EQ(n.notes.size(), 256u);
  n.merge_remainder("chunk1", 5);
  n.merge_remainder("chunk1", 5);
  n.merge_remainder("chunk2", 0);
  EXPECT_EQ(n.total, 262u);
  wm::ImportNotes cut;
  cut.record({std::string(2000, 'a'), "", 0});
  std::string wide;
  for (int i = 0; i < 600; ++i) wide += "\u20ac";
  cut.record({wide, "", 0});
  EXPECT_EQ(cut.notes[0].text.size(), 1024u);
  EXPECT_EQ(cut.notes[1].text, wide);
  std::string wider = wide + wide;  // 1200 characters: cut to 1024 of them
  cut.record({wider, "", 0});
  EXPECT_EQ(cut.notes[2].text.size(), 1024u * 3);
}

TEST(WordmodelKeptSource, KeepsWithinTheLimitAndFirstNameWins) {
  wm::KeptSource k;
  auto text = [](std::size_t n) { return wm::SharedText::make(std::string(n, 'x')); };
  const std::size_t MiB = 1 << 20;
  k.keep_paragraph_xml(1, text(40 * MiB));
  k.keep_paragraph_xml(2, text(30 * MiB));
  EXPECT_EQ(k.kept_bytes, 40 * MiB);
  EXPECT_FALSE(k.pending_paragraph_xml.contains(2));
  k.keep_text("t", std::string(24 * MiB, 'y'));
  EXPECT_EQ(k.kept_bytes, 64 * MiB);
  k.keep_block_texts(3, {}, 1);  // size 0 fits at exactly the limit
  EXPECT_EQ(k.block_text_lists.size(), 1u);

  wm::KeptSource p;
  p.keep_part("styles.xml", wm::SharedBytes::make(bytes("first")));
  p.keep_part("styles.xml", wm::SharedBytes::make(bytes("second, longer")));
  EXPECT_EQ(p.part_order, std::vector<std::string>{"styles.xml"});
  EXPECT_EQ(*p.named_parts.at("styles.xml"), bytes("first"));
  EXPECT_EQ(p.kept_bytes, 5u);
  p.keep_paragraph_xml(9, text(3));
  p.keep_paragraph_xml(9, text(4));
  EXPECT_EQ(p.pending_paragraph_xml.at(9)->size(), 4u);
  EXPECT_EQ(p.kept_bytes, 12u);
  EXPECT_FALSE(p.keep_paragraph_pair(5, 1, 2));
  auto old = p.keep_paragraph_pair(5, 3, 4);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->first, 1u);
  // Copies share the kept bytes.
  wm::WordDocument doc;
  doc.kept_source = loom::Arc<wm::KeptSource>::make(std::move(p));
  wm::WordDocument copy = doc;
  copy.kept_source->make_mut().keep_text("more", "z");
  EXPECT_FALSE((*doc.kept_source)->named_texts.contains("more"));
}

loom::Shared<wm::CharProps> plain() { return loom::Shared<wm::CharProps>(wm::CharProps{}); }

TEST(WordmodelKeptSource, SettlingKeysMarkupByContent) {
  auto a = wm::Paragraph::from_text("same", plain());
  auto b = wm::Paragraph::from_text("same", plain());
  auto c = wm::Paragraph::from_text("left out", plain());
  wm::KeptSource k;
  k.keep_paragraph_xml(a.stamp, wm::SharedText::make("<p>a</p>"));
  k.keep_paragraph_xml(b.stamp, wm::SharedText::make("<p>b</p>"));
  k.keep_paragraph_xml(c.stamp, wm::SharedText::make("<p>c</p>"));
  std::optional<loom::Arc<wm::KeptSource>> kept = loom::Arc<wm::KeptSource>::make(std::move(k));
  auto shared = kept;
  wm::KeptSource::settle_paragraph_xml(kept, {&a, &b});
  const auto& settled = **kept;
  EXPECT_TRUE(settled.pending_paragraph_xml.empty());
  ASSERT_EQ(settled.paragraph_xml.size(), 1u);
  EXPECT_EQ(*settled.paragraph_xml.at(wm::paragraph_fingerprint(a)), "<p>a</p>");
  EXPECT_EQ((*shared)->pending_paragraph_xml.size(), 3u);  // the other holder kept its copy
}

TEST(WordmodelKeptSource, WriterChecksOfStoriesAndAnnotations) {
  wm::WordDocument doc;
  uint32_t box = doc.add_part_id(wm::PartKind::TextBox, {});
  wm::Paragraph with_shape;
  wm::ObjShape s;
  s.story = box;
  (void)with_shape.insert_object(0, s, plain());
  wm::Paragraph with_note;
  wm::ObjNoteRef n;
  n.id = box;
  (void)with_note.insert_object(0, n, plain());
  wm::KeptSource k;
  k.story_fingerprints[box] = wm::story_fingerprint(doc, box);
  EXPECT_TRUE(k.stories_unchanged(doc, with_shape));
  EXPECT_FALSE(k.stories_unchanged(doc, with_note));  // no page fingerprint kept
  k.page_fingerprint = wm::page_fingerprint(doc);
  EXPECT_TRUE(k.stories_unchanged(doc, with_note));
  doc.parts.at(box).blocks = wm::BlockList{wm::make_block(wm::Paragraph::from_text("edited", plain()))};
  EXPECT_FALSE(k.stories_unchanged(doc, with_shape));

  wm::Paragraph bare = wm::Paragraph::from_text("text", plain());
  EXPECT_FALSE(k.annotations_unchanged(doc, bare, "<text:p><office:annotation>x</office:annotation></text:p>"));
  EXPECT_TRUE(k.annotations_unchanged(doc, bare, "<text:p/>"));
  for (uint32_t i = 0; i < 3; ++i) {
    wm::Comment c;
    if (i) c.parent = 0;
    doc.comments[i] = c;
  }
  wm::Paragraph anchored;
  (void)anchored.insert_object(0, wm::ObjCommentStart{0}, plain());
  k.comment_fingerprints[0] = wm::comment_thread_fingerprint(doc, 0).first;
  std::string three = "<office:annotation>1</office:annotation><office:annotation a=''/><office:annotation>3";
  EXPECT_TRUE(k.annotations_unchanged(doc, anchored, three));
  EXPECT_FALSE(k.annotations_unchanged(doc, anchored, "<office:annotation>1"));
}

TEST(WordmodelImportExtras, RebindMovesEntriesToContentHashes) {
  wm::WordDocument doc;
  auto p = [](const char* t) { return wm::Paragraph::from_text(t, plain()); };
  wm::Paragraph a = p("a"), b = p("b"), same1 = p("same"), same2 = p("same"), seven = p("own");
  wm::Table t1 = wm::Table::create(1, 1, 100), t2 = t1;
  doc.body = wm::BlockList{wm::make_block(a), wm::make_block(b), wm::make_block(t1), wm::make_block(same1),
                           wm::make_block(same2), wm::make_block(t2), wm::make_block(seven)};
  wm::WordDocument untouched = doc;
  untouched.rebind_import_extras();  // no extras: nothing happens
  EXPECT_FALSE(untouched.import_extras);

  wm::ImportExtras x;
  auto data = [](const char* s) { return wm::SharedText::make(std::string(s)); };
  x.runs.insert_or_assign(a.stamp, wm::ImportExtras::Run{2, data("ab")});  // a, b: kept
  x.runs.insert_or_assign(b.stamp, wm::ImportExtras::Run{2, data("b+table")});  // then a table: dropped
  x.runs.insert_or_assign(seven.stamp, wm::ImportExtras::Run{2, data("past end")});
  x.table_data = {{0, data("first")}, {1, data("second")}, {5, data("none")}};
  x.table_values = {{0, "v0"}};
  x.values[same1.stamp] = "s1";
  x.values[same2.stamp] = "s2";
  x.values[a.stamp] = "va";
  x.number_pairs[same1.stamp] = {7, 1};
  x.number_pairs[same2.stamp] = {7, 2};
  x.number_pairs[seven.stamp] = {7, 3};
  x.number_pairs[b.stamp] = {8, 4};
  for (const auto* q : {&same1, &same2, &seven, &b})
    ASSERT_TRUE(x.keep_fragment(q->stamp, wm::SharedBytes::make(std::vector<uint8_t>{1})));
  doc.import_extras = loom::Arc<wm::ImportExtras>::make(std::move(x));
  doc.rebind_import_extras();
  const auto& r = **doc.import_extras;
  ASSERT_EQ(r.settled_runs.size(), 1u);
  EXPECT_EQ(r.settled_runs.at(wm::paragraph_content_hash(a)).length, 2u);
  EXPECT_TRUE(r.runs.empty());
  uint64_t th = wm::table_fingerprint(t1);
  ASSERT_EQ(r.settled_table_data.size(), 1u);
  EXPECT_EQ(*r.settled_table_data.at(th), "first");  // equal tables: the earlier entry stays
  EXPECT_TRUE(r.settled_table_values.empty());      // the hash is not unique
  uint64_t sh = wm::paragraph_content_hash(same1);
  EXPECT_EQ(r.settled_values.at(wm::paragraph_content_hash(a)), "va");
  EXPECT_EQ(r.settled_values_by_stamp.at({sh, same1.stamp}), "s1");
  EXPECT_EQ(r.settled_values_by_stamp.at({sh, same2.stamp}), "s2");
  // First number 7 is ambiguous (equal paragraphs carry it): all three lose fragments and pairs.
  EXPECT_EQ(r.settled_number_pairs.size(), 1u);
  EXPECT_EQ(r.settled_number_pairs.at(wm::paragraph_content_hash(b)).second, 4u);
  EXPECT_EQ(r.settled_fragments.size(), 1u);
  EXPECT_TRUE(r.settled_fragments.contains(wm::paragraph_content_hash(b)));

  // Without fragments and values the number pairs stay as the importer left them.
  wm::ImportExtras y;
  y.number_pairs[a.stamp] = {1, 1};
  doc.import_extras = loom::Arc<wm::ImportExtras>::make(std::move(y));
  doc.rebind_import_extras();
  EXPECT_EQ((*doc.import_extras)->number_pairs.size(), 1u);
}

}  // namespace
